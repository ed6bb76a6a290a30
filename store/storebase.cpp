#include "store/storebase.h"

#include <cstring>

namespace store {

int StoreResultOfIdx(int r) {
    switch (r) {
    case kIdxOk: return kStoreOk;
    case kIdxIo: return kStoreIo;
    case kIdxNoMemory: return kStoreNoMemory;
    case kIdxNotFound: return kStoreNotFound;
    case kIdxLockFailed: return kStoreLocked;
    case kIdxReadOnly: return kStoreReadOnly;
    case kIdxBadKeyLen: return kStoreTooLong;
    default: return kStoreDamaged;
    }
}

int StoreResultOfVar(int r) {
    switch (r) {
    case kVarOk: return kStoreOk;
    case kVarNoMemory: return kStoreNoMemory;
    case kVarIo: return kStoreIo;
    case kVarBadSignature: return kStoreBadFile;
    case kVarBadPassword: return kStoreBadPassword;
    case kVarLockFailed: return kStoreLocked;
    case kVarReadOnly: return kStoreReadOnly;
    default: return kStoreIo;
    }
}

int StoreResultOfIdxOpen(IdxOpenError why) {
    switch (why) {
    case IdxOpenError::kNone: return kStoreOk;
    case IdxOpenError::kNoMemory: return kStoreNoMemory;
    case IdxOpenError::kCannotOpen: return kStoreIo;
    case IdxOpenError::kBadSignature:
    case IdxOpenError::kBadVersion: return kStoreBadFile;
    case IdxOpenError::kBadPassword: return kStoreBadPassword;
    case IdxOpenError::kLockFailed: return kStoreLocked;
    default: return kStoreDamaged;
    }
}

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

int StoreInsertKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec) {
    for (size_t i = 0; i < n; ++i) {
        int r = IdxInsertKey(h, keys[i].index, keys[i].bytes, keys[i].length, rec, false);
        if (r) {
            while (i-- > 0) IdxDeleteKey(h, keys[i].index, keys[i].bytes, keys[i].length, rec);
            return StoreResultOfIdx(r);
        }
    }
    return kStoreOk;
}

int StoreDeleteKeys(IdxHandle& h, const StoreKey* keys, size_t n, uint32_t rec) {
    int result = kStoreOk;
    for (size_t i = 0; i < n; ++i) {
        int r = IdxDeleteKey(h, keys[i].index, keys[i].bytes, keys[i].length, rec);
        if (r && r != kIdxNotFound && !result) result = StoreResultOfIdx(r);
    }
    return result;
}

int StoreApplyKeyChanges(IdxHandle& h, const StoreKeyChange* ch, size_t n, uint32_t rec) {
    // Which deletes took a key out, for the undo.
    bool done[64] = {};
    if (n > sizeof done / sizeof done[0]) return kStoreDamaged;
    for (size_t i = 0; i < n; ++i) {
        const StoreKey& k = ch[i].key;
        int r = ch[i].insert ? IdxInsertKey(h, k.index, k.bytes, k.length, rec, false)
                             : IdxDeleteKey(h, k.index, k.bytes, k.length, rec);
        if (r == kIdxNotFound && !ch[i].insert) continue;  // nothing to put back
        if (r == kIdxOk) {
            done[i] = true;
            continue;
        }
        while (i-- > 0) {
            if (!done[i]) continue;
            const StoreKey& u = ch[i].key;
            if (ch[i].insert) IdxDeleteKey(h, u.index, u.bytes, u.length, rec);
            else IdxInsertKey(h, u.index, u.bytes, u.length, rec, false);
        }
        return StoreResultOfIdx(r);
    }
    return kStoreOk;
}

// --- cursor ----------------------------------------------------------------

int StoreIndexCursor::took(int index, int r, const IdxKey& got) {
    batch_.clear();
    batch_pos_ = 0;
    index_ = index;
    moved_ = false;
    at_end_ = r == kIdxNotFound;
    if (r == 0) at_ = got;
    else if (r != kIdxNotFound) index_ = -1;
    return r;
}

int StoreIndexCursor::find(int index, const void* key, int len, IdxKey& out) {
    return took(index, IdxFindKey(h_, index, key, len, out), out);
}

int StoreIndexCursor::edge(int index, bool last, IdxKey& out) {
    return took(index, last ? IdxLastKey(h_, index, out) : IdxFirstKey(h_, index, out), out);
}

int StoreIndexCursor::position(int index, const void* key, int len, uint32_t rec) {
    int r = IdxFindEntry(h_, index, key, len, rec);
    if (r > 1) {
        index_ = -1;
        return r;
    }
    IdxKey got;
    int c = IdxCurrentKey(h_, index, got);
    took(index, c, got);
    return r;
}

// A forward step from at_ with the handle's cursor on it: from the batch
// while the file is unchanged, else a new batch.
int StoreIndexCursor::step_on(int index, IdxKey& out) {
    if (batch_pos_ < batch_.size()) {
        uint32_t t;
        uint16_t w;
        if (IdxPeekStamp(h_, &t, &w) && t == batch_time_ && w == batch_word_) {
            out = batch_[batch_pos_++];
            at_ = out;
            return 0;
        }
        // Changed: find the entry handed out last and go on from there.
        batch_.clear();
        batch_pos_ = 0;
        int r = IdxFindEntry(h_, index, at_.bytes, at_.length, at_.rec);
        if (r > 1) {
            index_ = -1;
            return r;
        }
        if (r == 1) return took(index, IdxCurrentKey(h_, index, out), out);
    }
    IdxKey got[kBatch];
    int n = 0;
    int r = IdxNextKeys(h_, index, got, kBatch, &n);
    if (n == 0) return r;
    out = got[0];
    took(index, 0, out);
    batch_.assign(got + 1, got + n);
    batch_time_ = h_.stamp_time();
    batch_word_ = h_.stamp_word();
    return 0;
}

int StoreIndexCursor::step(int index, bool forward, IdxKey& out) {
    if (forward && index == index_ && !moved_ && !at_end_) {
        int r = step_on(index, out);
        if (r == kIdxNotFound) at_end_ = true;
        return r;
    }
    // With entries of the batch still to come the file's cursor is ahead
    // of at_: it must be found again.
    if (batch_pos_ < batch_.size()) moved_ = true;
    batch_.clear();
    batch_pos_ = 0;
    if (index != index_) return took(index, forward ? IdxFirstKey(h_, index, out) : IdxLastKey(h_, index, out), out);
    if (at_end_) {
        if (forward) return kIdxNotFound;
        return took(index, IdxLastKey(h_, index, out), out);
    }
    if (moved_) {
        int r = IdxFindEntry(h_, index, at_.bytes, at_.length, at_.rec);
        if (r > 1) {
            index_ = -1;
            return r;
        }
        if (r == 1) {
            // The entry went; the cursor stands on the one behind it.
            int c = IdxCurrentKey(h_, index, out);
            if (forward) return took(index, c, out);
            if (c == kIdxNotFound) return took(index, IdxLastKey(h_, index, out), out);
            if (c) return took(index, c, out);
        }
    }
    int r = forward ? IdxNextKey(h_, index, out) : IdxPrevKey(h_, index, out);
    if (r == kIdxNotFound) {
        // Off the end a step back gives the last entry; off the start a
        // step on gives the first.
        if (forward) at_end_ = true;
        else index_ = -1;
        return r;
    }
    return took(index, r, out);
}

}  // namespace store
