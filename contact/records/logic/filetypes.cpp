#include "contact/records/logic/filetypes.h"

#include <cstring>

#include "common/bytecodec.h"
#include "common/signature.h"

namespace contact {

namespace {

// The signature field's text up to its first NUL.
std::string SignatureText(const uint8_t* bytes) {
    return codec::get_text(bytes, 0, sig::kSignatureSize);
}

}  // namespace

bool DbFileHeaderValid(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kDbFileHeaderBytes) return false;
    std::string text = SignatureText(bytes);
    uint16_t version = static_cast<uint16_t>(codec::get<sig::StoreHeader::Version>(bytes));
    if (text == "ZWSET Vers 2.0\x1A") return version == 0x0200;
    if (text == "Z6SET Vers 1.0\x1A")
        return version == 0x0121 || version == 0x0120 || version == 0x0110 || version == 0x0100;
    return false;
}

std::string DbFileDescription(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kDbFileHeaderBytes) return {};
    return codec::get_text(bytes, kDbFileDescriptionOffset, 41).substr(0, 40);
}

}  // namespace contact
