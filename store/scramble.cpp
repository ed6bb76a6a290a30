#include "store/scramble.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace store {

namespace {

// The key bytes from position j on, for n bytes: the key repeats with
// period key_len + 1.
void KeyStream(const uint8_t* key, size_t period, size_t j, uint8_t* out, size_t n) {
    size_t first = std::min(n, period - j);
    std::memcpy(out, key + j, first);
    size_t have = first;
    if (have < n) {
        size_t rest = std::min(n - have, j);
        std::memcpy(out + have, key, rest);
        have += rest;
    }
    // The first period is there (or all of n): double it.
    while (have < n) {
        size_t more = std::min(have - have % period, n - have);
        std::memcpy(out + have, out, more);
        have += more;
    }
}

uint64_t Load(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
void Store(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace

// Eight bytes at a time (little-endian words): unscrambling XORs each byte
// with its key byte and the input byte before it; scrambling XORs the
// running XOR of every input and key byte so far (the carry is the last
// output byte).
void StoreScrambleBlock(uint8_t* buf, size_t n, const uint8_t* key, uint16_t key_len, int mode) {
    if (key_len == 0) return;
    const size_t period = key_len + 1u;
    constexpr size_t kChunk = 1024;
    uint8_t ks[kChunk];
    uint8_t carry = 0;
    size_t j = 0;
    for (size_t at = 0; at < n;) {
        size_t m = std::min(n - at, kChunk);
        KeyStream(key, period, j, ks, m);
        j = (j + m) % period;
        uint8_t* p = buf + at;
        size_t i = 0;
        for (; i + 8 <= m; i += 8) {
            uint64_t in = Load(p + i);
            uint64_t x = in ^ Load(ks + i);
            uint64_t out;
            if (mode) {
                x ^= x << 8;
                x ^= x << 16;
                x ^= x << 32;
                out = x ^ (carry * 0x0101010101010101ull);
                carry = static_cast<uint8_t>(out >> 56);
            } else {
                out = x ^ (in << 8) ^ carry;
                carry = static_cast<uint8_t>(in >> 56);
            }
            Store(p + i, out);
        }
        for (; i < m; ++i) {
            uint8_t in = p[i];
            uint8_t out = static_cast<uint8_t>(in ^ ks[i] ^ carry);
            p[i] = out;
            carry = mode ? out : in;
        }
        at += m;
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
