// Header handling shared by the fixed- and variable-length record files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/env.h"
#include "store/file.h"
#include "store/header.h"
#include "store/result.h"
#include "store/txn.h"

namespace store {

// Takes the header lock (kLocked when it cannot be had) and reads the
// header (kIo when it cannot; the lock is then let go). With known, the
// epoch (store/txn.h) at which the handle last had the header under the
// lock: in a change of that epoch no other program changed the file since,
// and the header the handle holds is handed to the change instead of read.
inline Result RecLockAndReadHeader(StoreFile& file, uint8_t* hdr, size_t size, const StoreEnv& env,
                                   uint64_t* known = nullptr) {
    if (!file.is_open()) return Result::kIo;
    if (!StoreLockRange(file, 0, size, env.lock_wait)) return Result::kLocked;
    const StoreTxn* txn = env.txn;
    if (known && *known && txn && txn->active() && txn->epoch() == *known) {
        file.holds(0, hdr, size);
        return Result::kOk;
    }
    if (!file.read_at(0, hdr, size)) {
        file.unlock(0, size);
        if (known) *known = 0;
        return Result::kIo;
    }
    if (known) *known = txn && txn->settled() ? txn->epoch() : 0;
    return Result::kOk;
}

// Writes the header back and lets its lock go.
inline Result RecWriteHeaderUnlock(StoreFile& file, const uint8_t* hdr, size_t size) {
    bool ok = file.write_at(0, hdr, size);
    file.unlock(0, size);
    return ok ? Result::kOk : Result::kIo;
}

// The answer of first or last: the read of the header field, then
// kNotFound when the field names no record. addr is read after the read
// (a reference), whatever order the arguments are evaluated in.
inline Result RecListEnd(Result read, const uint32_t& addr) {
    if (read) return read;
    return addr ? Result::kOk : Result::kNotFound;
}

// The store part of a new file's header.
inline void RecNewHeader(uint8_t* hdr, std::string_view signature, uint16_t version, std::string_view password,
                         const StoreEnv& env) {
    StoredPassword pw = StoreMakePassword(password, PasswordCase::kAscii, nullptr, env.builtin_key);
    StoreHeaderWrite(hdr, kStoreShape, signature, pw, version);
}

// Whether password opens the file with header hdr.
inline bool RecPasswordOpens(const uint8_t* hdr, std::string_view password, const StoreEnv& env) {
    StoredPassword pw = StoreMakePassword(password, PasswordCase::kAscii, nullptr, env.builtin_key);
    return StorePasswordMatches(hdr, kStoreShape, pw);
}

}  // namespace store
