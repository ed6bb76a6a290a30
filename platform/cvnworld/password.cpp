/*
 * Derives a hash from password and salt, and checks a password by deriving again with the salt and
 * iteration count kept in the stored hash.
 */
#include "platform/cvnworld/password.h"

#include <cassert>

#include "platform/cvnworld/sha256.h"

namespace world {

PasswordHash make_password_hash(std::string_view password, const std::array<uint8_t, kSaltSize>& salt,
                                uint32_t iterations) {
    // Zero iterations would make the result count as "no password" in empty().
    assert(!password.empty() && iterations > 0);
    PasswordHash h;
    h.iterations = iterations;
    h.salt = salt;
    pbkdf2_hmac_sha256(password, salt.data(), salt.size(), iterations, h.hash.data(), h.hash.size());
    return h;
}

bool verify_password(const PasswordHash& stored, std::string_view password) {
    if (stored.empty()) return password.empty();
    if (password.empty()) return false;
    std::array<uint8_t, kHashSize> got{};
    pbkdf2_hmac_sha256(password, stored.salt.data(), stored.salt.size(), stored.iterations, got.data(),
                       got.size());
    uint8_t diff = 0;
    // Gathers the differences of all bytes instead of stopping at the first, so the time taken
    // does not tell where they begin.
    for (size_t i = 0; i < got.size(); ++i) diff |= static_cast<uint8_t>(got[i] ^ stored.hash[i]);
    return diff == 0;
}

}  // namespace world
