// Salted password hashes of the users file: PBKDF2-HMAC-SHA256 with a
// random 16-byte salt. Window-free; the caller supplies the salt.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace world {

constexpr uint32_t kPasswordIterations = 100000;
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;

struct PasswordHash {
    uint32_t iterations = 0;  // 0: no password
    std::array<uint8_t, kSaltSize> salt{};
    std::array<uint8_t, kHashSize> hash{};
    bool empty() const { return iterations == 0; }
};

// The hash of a non-empty password.
PasswordHash make_password_hash(std::string_view password, const std::array<uint8_t, kSaltSize>& salt,
                                uint32_t iterations = kPasswordIterations);
// True when password matches; a hash without password matches only "".
// Compares in constant time.
bool verify_password(const PasswordHash& stored, std::string_view password);

}  // namespace world
