// The store's scrambler: a byte-wise cipher-feedback chain of XORs.
//
// Each output byte is input XOR key[j] XOR c, where c is the scrambled
// byte of the previous position (0 before the first) and j runs over the
// key positions 0..n (n + 1 positions: the byte after the n key bytes is
// used too) and starts again at 0. Mode 1 scrambles, mode 0 unscrambles.
// With n = 0 nothing changes.
//
// Passwords are stored upper-cased and scrambled with the built-in key
// (common/storekey.h); the data units of a file with a password are
// scrambled with the header's password slot as key (StoreDataKey).
//
// This is obfuscation, not encryption.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

constexpr size_t kPasswordSlotSize = 17;

enum ScrambleMode { kUnscramble = 0, kScramble = 1 };

// key must hold key_len + 1 bytes.
void StoreScrambleBlock(uint8_t* buf, size_t n, const uint8_t* key, uint16_t key_len, int mode);

// Scrambles the first len characters in place with the built-in key
// (six characters and the NUL behind them).
void StoreScramblePassword(uint8_t* text, size_t len, std::string_view builtin_key);

// The key of a file's data units: the 17 slot bytes as stored, then the
// byte behind the slot (the low byte of the length field), so that a
// password of 17 characters has its n + 1 positions.
struct DataKey {
    std::array<uint8_t, kPasswordSlotSize + 1> bytes{};
    uint16_t length = 0;  // 0: nothing is scrambled
    void apply(uint8_t* buf, size_t n, int mode) const {
        if (length) StoreScrambleBlock(buf, n, bytes.data(), length, mode);
    }
};

}  // namespace store
