/*
 * Writes and checks the fixed header in front of a packed mail item. A reader calls
 * CheckMessageHeader first, then MessageItemLength, and passes that length to CheckMessageLength
 * before reading the item.
 */
#include "mail/logic/msgfile.h"

#include <cassert>
#include <cstring>

namespace zmail {

namespace {
constexpr char kSignature[] = "Corvane Mail Message";
constexpr uint16_t kMagic = 0x5AA5;
constexpr uint16_t kVersion = 200;
}  // namespace

void BuildMessageHeader(uint8_t* h, std::string_view description, uint32_t length) {
    using L = MessageFileLayout;
    // Clearing first provides both zero words and the NUL padding that the check compares.
    std::memset(h, 0, L::kSize);
    codec::put_text<L::Signature>(h, kSignature);
    codec::put_text<L::Description>(h, description.substr(0, kMessageDescriptionMax));
    codec::put<L::Magic>(h, kMagic);
    codec::put<L::Version>(h, kVersion);
    codec::put<L::Length>(h, length);
    assert(CheckMessageHeader(h));
}

bool CheckMessageHeader(const uint8_t* h) {
    using L = MessageFileLayout;
    uint8_t signature[L::Signature::width] = {};
    // Copies the text without its terminator into a zeroed field, so the comparison covers all 32
    // bytes.
    std::memcpy(signature, kSignature, sizeof kSignature - 1);
    return std::memcmp(h + L::Signature::offset, signature, sizeof signature) == 0 &&
           codec::get<L::Magic>(h) == kMagic && codec::get<L::Zero1>(h) == 0 &&
           codec::get<L::Version>(h) == kVersion && codec::get<L::Zero2>(h) == 0;
}

uint32_t MessageItemLength(const uint8_t* h) { return codec::get<MessageFileLayout::Length>(h); }

std::string MessageDescription(const uint8_t* h) {
    return codec::get_text<MessageFileLayout::Description>(h).substr(0, kMessageDescriptionMax);
}

unsigned CheckMessageLength(uint32_t length, uint64_t fileSize) {
    if (fileSize < kMessageHeaderSize) return 524;
    // The test above keeps this subtraction from wrapping. A 208-byte file leaves 100 bytes:
    // length 100 passes, 101 gives 524.
    if (length > fileSize - kMessageHeaderSize || !MessageFits(length)) return 524;
    return 0;
}

}  // namespace zmail
