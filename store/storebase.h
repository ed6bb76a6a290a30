// What the record, contact and keyword stores share: the keys of one
// record, and a cursor per store that remembers which index it stands on.
//
// An index file has one cursor for all its indexes, and every insert or
// delete of a key moves it. The store therefore keeps its own copy of the
// entry it stands on (index, key, record address); a step after a change,
// or on another index than the last one, first finds that entry again.
// Forward steps take the entries that follow in batches under one header
// lock, which checks the file's change stamp once for the batch, and hand
// them out without looking at the file again; the store checks that the
// record an entry names carries the entry's key (StoreEntryRecord), and a
// record that does not makes the cursor look at its entry once more.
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

class StoreLang;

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
    // Looks under the index lock whether the entry last handed out is
    // still there: kOk, or kNotFound (the next step then goes on from
    // where it was).
    Result recheck(int index);

private:
    static constexpr int kBatch = 32;
    Result took(int index, Result r, const IdxKey& got);
    Result step_on(int index, IdxKey& out);
    IdxHandle& h_;
    std::vector<IdxKey> batch_;  // entries behind at_, in order
    size_t batch_pos_ = 0;
    int index_ = -1;
    IdxKey at_;
    bool moved_ = false;
    bool at_end_ = false;
};

// Whether a record's text carries a text key made from it: the key's text
// read back as the record's is (longer than width - 1: empty; characters
// below 32 as blanks), compared without case.
bool StoreTextCarries(const StoreLang& lang, std::string_view text, const IdxKey& key, size_t width);

// The record of the entry next() gives, checked to carry the entry's key:
// read(rec, addr) reads a record, carries(rec, key) checks it (both the
// store's). A record may change between the read of its entry and its own
// read, and a walk hands out entries of a batch taken earlier: a record
// that does not carry its key makes the cursor look at the entry again
// under the index lock. An entry still there is read once more, and is
// damage when its record still does not carry it; an entry that went is
// passed over for the next one next() gives.
template <class Rec, class Next, class Read, class Carries>
Result StoreEntryRecord(StoreIndexCursor& cursor, int index, Next next, Read read, Carries carries, Rec& out,
                        uint32_t& addr) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        IdxKey k;
        if (Result r = next(k)) return r;
        Rec rec;
        Result e = read(rec, k.rec);
        if (!e && carries(rec, k)) {
            out = std::move(rec);
            addr = k.rec;
            return Result::kOk;
        }
        if (e && e != Result::kNotFound && e != Result::kDamaged) return e;
        Result there = cursor.recheck(index);
        if (there == Result::kOk) {
            e = read(rec, k.rec);
            if (e || !carries(rec, k)) return Result::kDamaged;
            out = std::move(rec);
            addr = k.rec;
            return Result::kOk;
        }
        if (there != Result::kNotFound) return there;
    }
    return Result::kDamaged;
}

}  // namespace store
