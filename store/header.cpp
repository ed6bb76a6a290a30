/*
 * Builds and checks the leading fields of a store file: signature, password slot, password length
 * and format version, all placed by HeaderShape. A create turns a password into a StoredPassword
 * and writes it. An open checks the header first, then compares an offered password that was
 * prepared in the same way. The data key is taken from the header bytes themselves, so the header
 * must be filled in or read before the key is made. No state is kept between calls.
 */
#include "store/header.h"

#include <algorithm>
#include <cstring>

#include "common/bytecodec.h"
#include "store/lang.h"

namespace store {

StoredPassword StoreMakePassword(std::string_view password, PasswordCase how, const StoreLang* lang,
                                 std::string_view builtin_key) {
    std::string text(password.substr(0, std::min(password.size(), kPasswordSlotSize)));
    // Text behind a NUL is dropped: "ab", NUL, "cd" is kept as two bytes with length 2.
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    // With a null lang even kLanguage falls through to the ASCII rules.
    if (how == PasswordCase::kLanguage && lang) StoreStrUpper(*lang, text);
    else if (how != PasswordCase::kAsTyped) StoreAsciiUpper(text);
    StoredPassword pw;
    pw.length = static_cast<uint16_t>(text.size());
    std::memcpy(pw.slot, text.data(), text.size());
    StoreScramblePassword(pw.slot, pw.length, builtin_key);
    return pw;
}

void StoreHeaderWrite(uint8_t* hdr, HeaderShape shape, std::string_view signature, const StoredPassword& pw,
                      uint16_t version) {
    sig::write_signature(hdr, shape.sig_width, signature);
    std::memcpy(hdr + shape.slot(), pw.slot, kPasswordSlotSize);
    codec::put_u16(hdr, shape.length(), pw.length);
    codec::put_u16(hdr, shape.version(), version);
}

uint16_t StoreHeaderVersion(const uint8_t* hdr, HeaderShape shape) { return codec::get_u16(hdr, shape.version()); }

uint16_t StorePasswordLength(const uint8_t* hdr, HeaderShape shape) { return codec::get_u16(hdr, shape.length()); }

Result StoreHeaderCheck(const uint8_t* hdr, HeaderShape shape, std::string_view signature,
                        std::initializer_list<uint16_t> versions) {
    if (!sig::check_signature(hdr, shape.sig_width, signature)) return Result::kBadSignature;
    // An empty versions list accepts every version.
    bool known = versions.size() == 0;
    for (uint16_t v : versions) known = known || v == StoreHeaderVersion(hdr, shape);
    if (!known) return Result::kBadVersion;
    if (StorePasswordLength(hdr, shape) > kPasswordSlotSize) return Result::kDamaged;
    return Result::kOk;
}

bool StorePasswordMatches(const uint8_t* hdr, HeaderShape shape, const StoredPassword& offered) {
    uint16_t len = StorePasswordLength(hdr, shape);
    if (len == 0) return true;
    // The bound keeps the compare below inside the slot when the stored length is damaged.
    if (len > kPasswordSlotSize || offered.length != len) return false;
    return std::memcmp(hdr + shape.slot(), offered.slot, len) == 0;
}

DataKey StoreDataKey(const uint8_t* hdr, HeaderShape shape) {
    DataKey k;
    uint16_t len = StorePasswordLength(hdr, shape);
    if (len > kPasswordSlotSize) return k;  // damaged; the open refuses it
    // The one byte beyond the slot is the first byte of the length field: for kStoreShape the copy
    // covers offsets 16 to 33.
    std::memcpy(k.bytes.data(), hdr + shape.slot(), kPasswordSlotSize + 1);
    k.length = len;
    return k;
}

}  // namespace store
