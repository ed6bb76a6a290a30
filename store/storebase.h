// What the record, contact and keyword stores share: the keys of one
// record, and a cursor per store that remembers which index it stands on.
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
#include "store/result.h"
#include "store/varfile.h"

namespace store {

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
// are taken out again.
Result StoreInsertKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec);
// Deletes the keys; a key that is missing already is no failure.
Result StoreDeleteKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec);

// One step of an update's key changes: a key of record rec to delete or
// to insert.
struct StoreKeyChange {
    bool insert = false;
    StoreKey key;
};
// Makes the changes in the order given (an index's old key goes before its
// new one comes, index by index, so pages are freed and taken in that
// order). A missing old key is no failure; on a failure the changes made
// so far are undone.
Result StoreApplyKeyChanges(IdxHandle& h, const StoreKeyChange* changes, size_t n, uint32_t rec);

class StoreIndexCursor {
public:
    explicit StoreIndexCursor(IdxHandle& h) : h_(h) {}
    // The first entry not less than key.
    Result find(int index, const void* key, int len, IdxKey& out);
    Result step(int index, bool forward, IdxKey& out);
    // The first (or last) entry of the index.
    Result edge(int index, bool last, IdxKey& out);
    // Stands on the entry (key, rec): kNotFound when it is not there (the
    // cursor then stands on the entry behind it).
    Result position(int index, const void* key, int len, uint32_t rec);
    // Keys were inserted or deleted: the next step finds its place again.
    void touched() { moved_ = true; }
    void clear() { index_ = -1; }

private:
    static constexpr int kBatch = 32;
    Result took(int index, Result r, const IdxKey& got);
    Result step_on(int index, IdxKey& out);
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
