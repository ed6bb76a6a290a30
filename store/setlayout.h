// The set file (.CVN) and the field menu file (.MDT) of a database: their
// headers and the parts of the set body the store reads.
//
// SetFileHeader, 78 bytes:
//   offset 0  37 bytes  StoreFileHeader: "Z6SET Vers 1.0", password slot and
//                       length, version 0x0110 (0x0100, 0x0120 and 0x0121
//                       are read as well)
//   offset 37 41 bytes  database description, NUL-padded OEM text
// SetFileBody, 1,705 bytes at offset 78, scrambled as one unit with the
// header's password slot when the password length is not 0:
//   offset 0     37 x 21  field names
//   offset 777   674      field definition area
//   offset 1451  10 x 21  notepad names
//   offset 1661  10 x 2   ten words
//   offset 1681  4        zero
//   offset 1685  2, 1687 2 words
//   offset 1689  2        index flags: bit k enables index 5 + k of the
//                         card index file (k = 0-11)
//   offset 1691  4, 1695 4 values; offset 1699 6 bytes
// MenuFileHeader: a StoreFileHeader with "Z6MNU Vers 1.0" and version
// 0x0100; an empty menu file is that header and 222 zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bytecodec.h"
#include "common/signature.h"
#include "store/header.h"

namespace store {

inline constexpr char kSetSignature[] = "Z6SET Vers 1.0";
constexpr uint16_t kSetVersion = 0x0110;
inline constexpr char kMenuSignature[] = "Z6MNU Vers 1.0";
constexpr uint16_t kMenuVersion = 0x0100;

struct SetFileHeader {
    using Store = codec::Field<0, sig::StoreHeader::kSize>;
    using Description = codec::Field<37, 41>;
    static constexpr size_t kSize = codec::end_of<Description>;
};
static_assert(SetFileHeader::kSize == 78);

struct SetFileBody {
    using FieldNames = codec::Field<0, 37 * 21>;
    using FieldDefinitions = codec::Field<777, 674>;
    using NotepadNames = codec::Field<1451, 10 * 21>;
    using Words = codec::Field<1661, 10 * 2>;
    using Zero = codec::Field<1681, 4>;
    using Word1685 = codec::Field<1685, 2>;
    using Word1687 = codec::Field<1687, 2>;
    using IndexFlags = codec::Field<1689, 2>;
    using Value1691 = codec::Field<1691, 4>;
    using Value1695 = codec::Field<1695, 4>;
    using Tail = codec::Field<1699, 6>;
    static constexpr size_t kSize = codec::end_of<Tail>;
    static constexpr size_t kNameSize = 21;
};
static_assert(SetFileBody::FieldDefinitions::offset == codec::end_of<SetFileBody::FieldNames>);
static_assert(SetFileBody::NotepadNames::offset == codec::end_of<SetFileBody::FieldDefinitions>);
static_assert(SetFileBody::kSize == 1705);

struct MenuFileHeader {
    static constexpr size_t kSize = sig::StoreHeader::kSize;
    static constexpr size_t kEmptyBody = 222;
};
static_assert(MenuFileHeader::kSize + MenuFileHeader::kEmptyBody == 259);

// Index flags of the optional card indexes.
inline uint16_t StoreSetIndexFlags(const uint8_t* body) {
    return static_cast<uint16_t>(codec::get<SetFileBody::IndexFlags>(body));
}
// Whether index number index (5-16) of the card index file is enabled.
inline bool StoreSetIndexEnabled(const uint8_t* body, int index) {
    return index >= 5 && index <= 16 && (StoreSetIndexFlags(body) >> (index - 5)) & 1;
}

// Checks a set file's 78 header bytes: signature, one of the versions
// read, password length.
inline Result StoreSetHeaderCheck(const uint8_t* hdr) {
    return StoreHeaderCheck(hdr, kStoreShape, kSetSignature, {0x0100, 0x0110, 0x0120, 0x0121});
}

}  // namespace store
