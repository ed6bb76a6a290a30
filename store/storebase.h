// What the record, contact and keyword stores share: their result codes,
// the keys of one record, and a cursor per store that remembers which
// index it stands on.
//
// An index file has one cursor for all its indexes, and every insert or
// delete of a key moves it. The store therefore keeps its own copy of the
// entry it stands on (index, key, record address); a step after a change,
// or on another index than the last one, first finds that entry again.
// Forward steps take the entries that follow in batches under one header
// lock and hand them out while the file's change stamp stays as it was
// (read without the lock); any change of the file drops the batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include <string_view>

#include "store/index.h"
#include "store/varfile.h"

namespace store {

// Results of the stores (0 success).
enum StoreResult {
    kStoreOk = 0,
    kStoreNotFound = 1,    // no such record, key or entry
    kStoreNoMemory = 2,
    kStoreIo = 3,          // cannot create or open; a read or write failed
    kStoreBadFile = 4,     // wrong signature or version
    kStoreBadPassword = 5,
    kStoreLocked = 6,      // a header lock could not be had
    kStoreReadOnly = 7,
    kStoreTooLong = 8,     // a text does not fit its field
    kStoreDamaged = 9,     // a record or index does not hold together
};

int StoreResultOfIdx(int idx_result);
int StoreResultOfVar(int var_result);
int StoreResultOfIdxOpen(IdxOpenError why);

// Whether the program instance holding a claim is still active.
using ClaimHolderActive = std::function<bool(uint32_t holder)>;

// One key of a record: index number, key bytes and length.
struct StoreKey {
    int index = 0;
    uint8_t bytes[kIdxMaxKey] = {};
    int length = 0;
};
StoreKey StoreTextKey(int index, std::string_view text);
StoreKey StoreIntKey(int index, int32_t value);

// Inserts the keys of record rec; on a failure the keys already inserted
// are taken out again. Returns a store result.
int StoreInsertKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec);
// Deletes the keys; a key that is missing already is no failure.
int StoreDeleteKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec);

// One step of an update's key changes: a key of record rec to delete or
// to insert.
struct StoreKeyChange {
    bool insert = false;
    StoreKey key;
};
// Makes the changes in the order given (an index's old key goes before its
// new one comes, index by index, so pages are freed and taken in that
// order). A missing old key is no failure; on a failure the changes made
// so far are undone. Returns a store result.
int StoreApplyKeyChanges(IdxHandle& h, const StoreKeyChange* changes, size_t n, uint32_t rec);

class StoreIndexCursor {
public:
    explicit StoreIndexCursor(IdxHandle& h) : h_(h) {}
    // The first entry not less than key; 0 or an index result.
    int find(int index, const void* key, int len, IdxKey& out);
    int step(int index, bool forward, IdxKey& out);
    // The first (or last) entry of the index.
    int edge(int index, bool last, IdxKey& out);
    // Stands on the entry (key, rec): 0 found, 1 not (then on the next).
    int position(int index, const void* key, int len, uint32_t rec);
    // Keys were inserted or deleted: the next step finds its place again.
    void touched() { moved_ = true; }
    void clear() { index_ = -1; }

private:
    static constexpr int kBatch = 32;
    int took(int index, int r, const IdxKey& got);
    int step_on(int index, IdxKey& out);
    IdxHandle& h_;
    std::vector<IdxKey> batch_;  // entries behind at_, in order
    size_t batch_pos_ = 0;
    uint32_t batch_time_ = 0;
    uint16_t batch_word_ = 0;
    int index_ = -1;
    IdxKey at_;
    bool moved_ = false;
    bool at_end_ = false;
};

}  // namespace store
