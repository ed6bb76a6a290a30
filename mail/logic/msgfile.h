// Message files: one mail item behind a 108-byte header.
//
// Format (little-endian):
//   0   32  signature "Corvane Mail Message", NUL-padded to 32 bytes
//   32  64  description, NUL-terminated, at most 63 characters
//   96  2   0x5AA5
//   98  2   0
//   100 2   200
//   102 2   0
//   104 4   length of the packed item that follows
//   108 ... the packed item (PACK_MAILITEM)
// A header is valid when the signature (padding included) and the four
// words match; the length is checked against the file on reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytecodec.h"

namespace zmail {

struct MessageFileLayout {
    using Signature = codec::Field<0, 32>;
    using Description = codec::Field<32, 64>;
    using Magic = codec::Field<96, 2>;
    using Zero1 = codec::Field<98, 2>;
    using Version = codec::Field<100, 2>;
    using Zero2 = codec::Field<102, 2>;
    using Length = codec::Field<104, 4>;
    static constexpr size_t kSize = codec::end_of<Length>;
};
static_assert(MessageFileLayout::kSize == 108, "message file header");

constexpr size_t kMessageHeaderSize = MessageFileLayout::kSize;
constexpr size_t kMessageDescriptionMax = 63;
// A whole file (header and item) stays below 64 KB.
constexpr uint32_t kMessageFileLimit = 65536;
constexpr uint32_t kMessageItemMax = kMessageFileLimit - kMessageHeaderSize - 1;  // 65,427

// MailFileBuildHeader: the 108 bytes, the description cut to 63 characters.
void BuildMessageHeader(uint8_t* header, std::string_view description, uint32_t length);
// MailFileCheckHeader.
bool CheckMessageHeader(const uint8_t* header);
uint32_t MessageItemLength(const uint8_t* header);
std::string MessageDescription(const uint8_t* header);

// The length a header announces against the file it came from: 0 when an
// item of that length can be read, else 524 (longer than the bytes behind
// the header, or than a message file can hold). Checked before anything
// is allocated.
unsigned CheckMessageLength(uint32_t length, uint64_t fileSize);
// A packed item of `length` bytes fits a message file.
inline bool MessageFits(uint64_t length) { return length <= kMessageItemMax; }

}  // namespace zmail
