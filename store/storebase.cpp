/*
 * Builds index keys, puts the key changes of one record into an index file as a unit, and walks an
 * index entry by entry. The key functions undo their own work in reverse when a step fails, so a
 * caller sees all changes or the first error. The cursor funnels nearly every landing through
 * took(), which records index and entry; step() then decides whether the file's cursor still
 * matches that record, may be served from a batch, or must first be found again.
 */
#include "store/storebase.h"

#include <cstring>

namespace store {

// The key ends at the first NUL or after kIdxMaxKey - 1 bytes, and its length counts one closing
// NUL, which is there because StoreKey starts zeroed. "KEY" gives length 4, an empty text length
// 1.
StoreKey StoreTextKey(int index, std::string_view text) {
    StoreKey k;
    k.index = index;
    size_t n = text.find('\0');
    if (n == std::string_view::npos) n = text.size();
    if (n >= kIdxMaxKey) n = kIdxMaxKey - 1;
    std::memcpy(k.bytes, text.data(), n);
    k.length = static_cast<int>(n + 1);
    return k;
}

StoreKey StoreIntKey(int index, int32_t value) {
    StoreKey k;
    k.index = index;
    codec::put_i32(k.bytes, 0, value);
    k.length = 4;
    return k;
}

Result StoreInsertKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec) {
    for (size_t i = 0; i < n; ++i) {
        if (Result r = IdxInsertKey(h, keys[i].index, keys[i].bytes, keys[i].length, rec, false)) {
            while (i-- > 0) (void)IdxDeleteKey(h, keys[i].index, keys[i].bytes, keys[i].length, rec);
            return r;
        }
    }
    return Result::kOk;
}

Result StoreDeleteKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec) {
    Result result;
    for (size_t i = 0; i < n; ++i) {
        Result r = IdxDeleteKey(h, keys[i].index, keys[i].bytes, keys[i].length, rec);
        // Goes on after an error so that as many keys as possible are removed; the first real
        // error is what comes back.
        if (r && r != Result::kNotFound && !result) result = r;
    }
    return result;
}

Result StoreApplyKeyChanges(IdxHandle& h, const StoreKeyChange* ch, size_t n, uint32_t rec) {
    // Which deletes took a key out, for the undo.
    bool done[64] = {};
    // Tested before the first change, so a list of more than 64 leaves the index untouched.
    if (n > sizeof done / sizeof done[0]) return Result::kBadArgument;
    for (size_t i = 0; i < n; ++i) {
        const StoreKey& k = ch[i].key;
        Result r = ch[i].insert ? IdxInsertKey(h, k.index, k.bytes, k.length, rec, false)
                                : IdxDeleteKey(h, k.index, k.bytes, k.length, rec);
        if (r == Result::kNotFound && !ch[i].insert) continue;  // nothing to put back
        if (!r) {
            done[i] = true;
            continue;
        }
        // Backwards from the step before the failed one. Steps without done are skipped: putting
        // back a key that was missing beforehand would add an entry the file never had.
        while (i-- > 0) {
            if (!done[i]) continue;
            const StoreKey& u = ch[i].key;
            if (ch[i].insert) (void)IdxDeleteKey(h, u.index, u.bytes, u.length, rec);
            else (void)IdxInsertKey(h, u.index, u.bytes, u.length, rec, false);
        }
        return r;
    }
    return Result::kOk;
}

// --- cursor ----------------------------------------------------------------

Result StoreIndexCursor::took(int index, Result r, const IdxKey& got) {
    batch_.clear();
    batch_pos_ = 0;
    index_ = index;
    moved_ = false;
    // At the end the index stays known, so that a step back can give the last entry. After any
    // other error index_ is -1, and the next step starts afresh at an edge of its index.
    at_end_ = r == Result::kNotFound;
    if (!r) at_ = got;
    else if (r != Result::kNotFound) index_ = -1;
    return r;
}

Result StoreIndexCursor::find(int index, const void* key, int len, IdxKey& out) {
    return took(index, IdxFindKey(h_, index, key, len, out), out);
}

Result StoreIndexCursor::edge(int index, bool last, IdxKey& out) {
    return took(index, last ? IdxLastKey(h_, index, out) : IdxFirstKey(h_, index, out), out);
}

Result StoreIndexCursor::position(int index, const void* key, int len, uint32_t rec) {
    Result r = IdxFindEntry(h_, index, key, len, rec);
    if (r && r != Result::kNotFound) {
        index_ = -1;
        return r;
    }
    // Whatever the file's cursor stands on now, the entry itself or the one behind it, becomes
    // at_. The caller still gets the result of the search.
    IdxKey got;
    (void)took(index, IdxCurrentKey(h_, index, got), got);
    return r;
}

// A forward step from at_ with the handle's cursor on it: from the batch
// while the file is unchanged, else a new batch.
Result StoreIndexCursor::step_on(int index, IdxKey& out) {
    if (batch_pos_ < batch_.size()) {
        uint32_t t;
        uint16_t w;
        if (!IdxPeekStamp(h_, t, w) && t == batch_time_ && w == batch_word_) {
            out = batch_[batch_pos_++];
            at_ = out;
            return Result::kOk;
        }
        // Changed: find the entry handed out last and go on from there.
        batch_.clear();
        batch_pos_ = 0;
        Result r = IdxFindEntry(h_, index, at_.bytes, at_.length, at_.rec);
        // With the entry gone the cursor is already on the one behind it, which is the next entry;
        // stepping once more would skip it.
        if (r == Result::kNotFound) return took(index, IdxCurrentKey(h_, index, out), out);
        if (r) {
            index_ = -1;
            return r;
        }
    }
    IdxKey got[kBatch];
    int n = 0;
    Result r = IdxNextKeys(h_, index, got, kBatch, n);
    if (n == 0) return r;
    out = got[0];
    (void)took(index, Result::kOk, out);
    // Must follow took(), which empties the batch. One entry is handed out now and up to 31 wait,
    // valid for the stamp noted here.
    batch_.assign(got + 1, got + n);
    batch_time_ = h_.stamp_time();
    batch_word_ = h_.stamp_word();
    return Result::kOk;
}

Result StoreIndexCursor::step(int index, bool forward, IdxKey& out) {
    if (forward && index == index_ && !moved_ && !at_end_) {
        Result r = step_on(index, out);
        if (r == Result::kNotFound) at_end_ = true;
        return r;
    }
    // With entries of the batch still to come the file's cursor is ahead
    // of at_: it must be found again.
    if (batch_pos_ < batch_.size()) moved_ = true;
    batch_.clear();
    batch_pos_ = 0;
    // Another index, or none yet: a forward step begins at the first entry, a backward one at the
    // last.
    if (index != index_) return took(index, forward ? IdxFirstKey(h_, index, out) : IdxLastKey(h_, index, out), out);
    if (at_end_) {
        if (forward) return Result::kNotFound;
        return took(index, IdxLastKey(h_, index, out), out);
    }
    if (moved_) {
        Result r = IdxFindEntry(h_, index, at_.bytes, at_.length, at_.rec);
        if (r && r != Result::kNotFound) {
            index_ = -1;
            return r;
        }
        if (r == Result::kNotFound) {
            // The entry went; the cursor stands on the one behind it.
            Result c = IdxCurrentKey(h_, index, out);
            if (forward) return took(index, c, out);
            // Nothing lies behind the vanished entry, so the one before it is the last of the
            // index. Otherwise the cursor is one entry too far on, and the step back below lands
            // right.
            if (c == Result::kNotFound) return took(index, IdxLastKey(h_, index, out), out);
            if (c) return took(index, c, out);
        }
    }
    Result r = forward ? IdxNextKey(h_, index, out) : IdxPrevKey(h_, index, out);
    if (r == Result::kNotFound) {
        // Off the end a step back gives the last entry; off the start a
        // step on gives the first.
        if (forward) at_end_ = true;
        else index_ = -1;
        return r;
    }
    return took(index, r, out);
}

}  // namespace store
