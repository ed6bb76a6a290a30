// SHA-256 (FIPS 180-4), HMAC (RFC 2104) and PBKDF2 (RFC 8018) over it.
#include "platform/cvnworld/sha256.h"

#include <cassert>
#include <cstring>

namespace world {

namespace {

// Hashes bytes in 64-byte blocks and builds a keyed hash and a password derivation on that single
// step. update() cuts input into blocks, block() folds each one into the eight words of h_, and
// finish() pads, then writes those words out as the digest. HMAC nests two such hashes, and the
// PBKDF2 routine repeats HMAC from saved copies of the hash state.
constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must stay within 1 to 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::block(const uint8_t* p) {
    uint32_t w[64];
    // Words are read big-endian whatever the host's byte order, so bytes 61 62 63 80 give
    // 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(p[4 * i]) << 24) | (uint32_t(p[4 * i + 1]) << 16) | (uint32_t(p[4 * i + 2]) << 8) |
               uint32_t(p[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Each word needs only earlier ones: w[16] comes from w[0], w[1], w[9] and w[14]. Sums
        // wrap modulo 2^32, as the algorithm requires.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        uint32_t ch = (e & f) ^ (~e & g);
        uint32_t t1 = h + S1 + ch + kK[i] + w[i];
        uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = S0 + maj;
        // The order matters: each variable is copied onward before it is overwritten, and e takes
        // the old d before d becomes c.
        h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d; h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
}

// Input may arrive in pieces of any length with the same result. With 60 bytes buffered, a 10-byte
// piece gives 4 to complete the block and leaves 6 in buf_. Size 0 reads nothing.
void Sha256::update(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    total_ += size;
    while (size > 0) {
        // Whole blocks are hashed straight from the input, but only while the buffer is empty;
        // otherwise bytes would be hashed out of order.
        if (fill_ == 0 && size >= 64) {
            block(p);
            p += 64;
            size -= 64;
            continue;
        }
        size_t n = 64 - fill_ < size ? 64 - fill_ : size;
        std::memcpy(buf_ + fill_, p, n);
        fill_ += n;
        p += n;
        size -= n;
        if (fill_ == 64) {
            block(buf_);
            fill_ = 0;
        }
    }
}

// Consumes the state: the padding passes through update(), so the object can't go on hashing the
// same message afterwards.
Digest Sha256::finish() {
    // Taken before padding, because update() also adds the padding bytes to total_.
    uint64_t bits = total_ * 8;
    uint8_t pad = 0x80;
    update(&pad, 1);
    uint8_t zero = 0;
    while (fill_ != 56) update(&zero, 1);
    // The length fills bytes 56 to 63 of the last block. A 3-byte message gets 0x80 and 52 zeros
    // first; a 60-byte one spills into a second block.
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    update(len, 8);
    assert(fill_ == 0);
    Digest d;
    for (int i = 0; i < 8; ++i) {
        d[4 * i] = static_cast<uint8_t>(h_[i] >> 24);
        d[4 * i + 1] = static_cast<uint8_t>(h_[i] >> 16);
        d[4 * i + 2] = static_cast<uint8_t>(h_[i] >> 8);
        d[4 * i + 3] = static_cast<uint8_t>(h_[i]);
    }
    return d;
}

Digest sha256(const void* data, size_t size) {
    Sha256 s;
    s.update(data, size);
    return s.finish();
}

Digest hmac_sha256(const void* key, size_t keySize, const void* data, size_t size) {
    uint8_t k[64] = {};
    // Keys over 64 bytes are replaced by their 32-byte digest; shorter ones are zero-filled to the
    // block size.
    if (keySize > 64) {
        Digest kd = sha256(key, keySize);
        std::memcpy(k, kd.data(), kd.size());
    } else if (keySize > 0) {
        std::memcpy(k, key, keySize);
    }
    uint8_t ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = static_cast<uint8_t>(k[i] ^ 0x36);
        opad[i] = static_cast<uint8_t>(k[i] ^ 0x5c);
    }
    Sha256 inner;
    inner.update(ipad, 64);
    inner.update(data, size);
    Digest ih = inner.finish();
    Sha256 outer;
    outer.update(opad, 64);
    outer.update(ih.data(), ih.size());
    std::memset(k, 0, sizeof k);
    return outer.finish();
}

void pbkdf2_hmac_sha256(std::string_view password, const uint8_t* salt, size_t saltSize,
                        uint32_t iterations, uint8_t* out, size_t outSize) {
    assert(iterations >= 1);
    // Keyed states are computed once; each iteration then costs two blocks.
    uint8_t k[64] = {};
    if (password.size() > 64) {
        Digest kd = sha256(password.data(), password.size());
        std::memcpy(k, kd.data(), kd.size());
    } else if (!password.empty()) {
        std::memcpy(k, password.data(), password.size());
    }
    uint8_t ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = static_cast<uint8_t>(k[i] ^ 0x36);
        opad[i] = static_cast<uint8_t>(k[i] ^ 0x5c);
    }
    Sha256 innerBase, outerBase;
    innerBase.update(ipad, 64);
    outerBase.update(opad, 64);
    // Works on copies, so the base states stay reusable. Each copy has already counted its 64-byte
    // pad block in total_, which keeps the final length right.
    auto prf = [&](const uint8_t* a, size_t an, const uint8_t* b, size_t bn) {
        Sha256 in = innerBase;
        in.update(a, an);
        if (bn) in.update(b, bn);
        Digest ih = in.finish();
        Sha256 o = outerBase;
        o.update(ih.data(), ih.size());
        return o.finish();
    };
    // Block numbers start at 1 and enter the hash big-endian after the salt.
    uint32_t blockNo = 1;
    size_t done = 0;
    while (done < outSize) {
        uint8_t be[4] = {static_cast<uint8_t>(blockNo >> 24), static_cast<uint8_t>(blockNo >> 16),
                         static_cast<uint8_t>(blockNo >> 8), static_cast<uint8_t>(blockNo)};
        Digest u = prf(salt, saltSize, be, 4);
        Digest t = u;
        // The first prf call above is iteration 1. Each later one hashes the previous result, and
        // t gathers the XOR of them all.
        for (uint32_t i = 1; i < iterations; ++i) {
            u = prf(u.data(), u.size(), nullptr, 0);
            for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
        }
        // The last block may be cut: 50 bytes of output take 32 from block 1 and 18 from block 2.
        size_t n = outSize - done < t.size() ? outSize - done : t.size();
        std::memcpy(out + done, t.data(), n);
        done += n;
        ++blockNo;
    }
    std::memset(k, 0, sizeof k);
    std::memset(ipad, 0, sizeof ipad);
    std::memset(opad, 0, sizeof opad);
}

}  // namespace world
