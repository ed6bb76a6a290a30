#include "store/scramble.h"

#include <cassert>

namespace store {

void StoreScrambleBlock(uint8_t* buf, size_t n, const uint8_t* key, uint16_t key_len, int mode) {
    if (key_len == 0) return;
    uint8_t carry = 0;
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t in = buf[i];
        uint8_t out = static_cast<uint8_t>(in ^ key[j] ^ carry);
        buf[i] = out;
        carry = mode ? out : in;
        if (++j > key_len) j = 0;
    }
}

void StoreScramblePassword(uint8_t* text, size_t len, std::string_view builtin_key) {
    // The built-in key is used with its terminating NUL as the last position.
    uint8_t key[16] = {};
    assert(builtin_key.size() < sizeof key);
    size_t n = builtin_key.size() < sizeof key ? builtin_key.size() : sizeof key - 1;
    for (size_t i = 0; i < n; ++i) key[i] = static_cast<uint8_t>(builtin_key[i]);
    StoreScrambleBlock(text, len, key, static_cast<uint16_t>(n), kScramble);
}

}  // namespace store
