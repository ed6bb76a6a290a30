// SHA-256, HMAC-SHA256 and PBKDF2-HMAC-SHA256 for the password hashes of the
// users file. Window-free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace world {

using Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void update(const void* data, size_t size);
    Digest finish();

private:
    void block(const uint8_t* p);
    uint32_t h_[8];
    uint8_t buf_[64];
    size_t fill_ = 0;
    uint64_t total_ = 0;
};

Digest sha256(const void* data, size_t size);
Digest hmac_sha256(const void* key, size_t keySize, const void* data, size_t size);
// Derives outSize bytes from password and salt with the given iterations.
void pbkdf2_hmac_sha256(std::string_view password, const uint8_t* salt, size_t saltSize,
                        uint32_t iterations, uint8_t* out, size_t outSize);

}  // namespace world
