// The records of an old database, little-endian, as the converter reads
// them and the fixture writer writes them.
//
// Prospect record (<base>A.DAT, 378 bytes). Text fields hold their text
// NUL-terminated, or without a NUL when it fills the field; the converter
// reads each up to its NUL and at most the count given:
//   0   39 company name (38 read)       39  10 title (9)
//   49  24 contact name (23)            73  31 street address 1 (30)
//   104 31 street address 2 (30)        135 31 suburb (30)
//   166 31 state (30)                   197 11 postcode (10)
//   208 19 office telephone (18)        227 19 facsimile (18)
//   246 21 position (20)                267 21 department (20)
//   288 21 type of business (20)        309 21 size of business (20)
//   330 21 representative (20)
//   351 4, 355 4, 359 4  first, last and next contact (day numbers)
//   363 2  card flag word               365 13 contact search key (12)
// Note record (<base>B.DAT, 18 to 626 bytes; key 0 begins with owner and
// notepad):
//   0 4 position of the owning prospect record   4 2 notepad 0-9
//   6 4 date of the entry (day number, 0 none)   10 2 time of the entry
//   12 6 further key bytes (not read)            18 .. text of the entry
// Keyword record (<base>C.DAT, 26 bytes; key 0 begins with the owner):
//   0 4 position of the owning prospect record   4 6 not read
//   10 16 keyword (NUL-terminated when shorter)
// Configuration record (<base>D.DAT, a plain file of 852 bytes):
//   0 18 x 21 field names; 378 264 not read; 642 10 x 21 notepad names
#pragma once

#include <cstddef>

#include "common/bytecodec.h"

namespace conv {

struct OldProspectLayout {
    using Company = codec::Field<0, 39>;
    using Title = codec::Field<39, 10>;
    using Contact = codec::Field<49, 24>;
    using Street1 = codec::Field<73, 31>;
    using Street2 = codec::Field<104, 31>;
    using Suburb = codec::Field<135, 31>;
    using State = codec::Field<166, 31>;
    using Postcode = codec::Field<197, 11>;
    using Office = codec::Field<208, 19>;
    using Facsimile = codec::Field<227, 19>;
    using Position = codec::Field<246, 21>;
    using Department = codec::Field<267, 21>;
    using BusinessType = codec::Field<288, 21>;
    using BusinessSize = codec::Field<309, 21>;
    using Representative = codec::Field<330, 21>;
    using FirstContact = codec::Field<351, 4>;
    using LastContact = codec::Field<355, 4>;
    using NextContact = codec::Field<359, 4>;
    using Flag = codec::Field<363, 2>;
    using SearchKey = codec::Field<365, 13>;
    static constexpr size_t kSize = codec::end_of<SearchKey>;
};
static_assert(OldProspectLayout::kSize == 378);

struct OldNoteLayout {
    using Owner = codec::Field<0, 4>;
    using Notepad = codec::Field<4, 2>;
    using Date = codec::Field<6, 4>;
    using Time = codec::Field<10, 2>;
    using KeyBytes = codec::Field<12, 6>;
    static constexpr size_t kTextOffset = codec::end_of<KeyBytes>;
    static constexpr size_t kMaxSize = 626;
    static constexpr size_t kMaxText = kMaxSize - kTextOffset;
    // The key 0 the converter searches with: owner, notepad, twelve zeros.
    static constexpr size_t kKeySize = kTextOffset;
};
static_assert(OldNoteLayout::kTextOffset == 18);

struct OldKeywordLayout {
    using Owner = codec::Field<0, 4>;
    using Unread = codec::Field<4, 6>;
    using Keyword = codec::Field<10, 16>;
    static constexpr size_t kSize = codec::end_of<Keyword>;
};
static_assert(OldKeywordLayout::kSize == 26);

struct OldConfigLayout {
    static constexpr size_t kNameSize = 21;
    static constexpr int kFieldNames = 18;
    static constexpr int kNotepadNames = 10;
    using FieldNames = codec::Field<0, kFieldNames * kNameSize>;
    using Unread = codec::Field<378, 264>;
    using NotepadNames = codec::Field<642, kNotepadNames * kNameSize>;
    static constexpr size_t kSize = codec::end_of<NotepadNames>;
    // What a name is read up to: the field less the NUL it may lack.
    static constexpr size_t kNameRead = kNameSize - 1;
};
static_assert(OldConfigLayout::Unread::offset == codec::end_of<OldConfigLayout::FieldNames>);
static_assert(OldConfigLayout::NotepadNames::offset == codec::end_of<OldConfigLayout::Unread>);
static_assert(OldConfigLayout::kSize == 852);

}  // namespace conv
