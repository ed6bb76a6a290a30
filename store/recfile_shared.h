// Header handling shared by the fixed- and variable-length record files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/env.h"
#include "store/file.h"
#include "store/header.h"

namespace store {

enum class RecHeaderRead { kOk, kNoLock, kNoRead };

// Takes the header lock and reads the header; a failed read lets the lock go.
inline RecHeaderRead RecLockAndReadHeader(StoreFile& file, uint8_t* hdr, size_t size, const StoreEnv& env) {
    if (!StoreLockRange(file, 0, size, env.lock_wait)) return RecHeaderRead::kNoLock;
    if (!file.read_at(0, hdr, size)) {
        file.unlock(0, size);
        return RecHeaderRead::kNoRead;
    }
    return RecHeaderRead::kOk;
}

// Writes the header back and lets its lock go; false when the write failed.
inline bool RecWriteHeaderUnlock(StoreFile& file, const uint8_t* hdr, size_t size) {
    bool ok = file.write_at(0, hdr, size);
    file.unlock(0, size);
    return ok;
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
