// The record selection criteria (SelCriteria) every card carries, their
// reset and the restriction queries, and the selection criteria file (SEL)
// that keeps them. Window-free.
//
// SelCriteria, 10,060 stored bytes, little-endian, texts NUL-terminated
// (ANSI); field n is a card field 0-75:
//       0     4  two reserved words (kept as a file held them)
//       4     2  name-part selector: 2 tests field 2's bounds against the
//                surname key (field 37)
//       6     2  sort field 0-75, -1 first name, -2 last name (field 2)
//       8 3,116  from text of each field (76 x 41; dates in the short form)
//   3,124 3,116  to texts
//   6,240 3,116  contents texts (operator and value)
//   9,356   136  keywords, include any (8 x 17)
//   9,492   136  include all
//   9,628   136  exclude any
//   9,764   136  exclude all
//   9,900    41  notes search text
//   9,941    20  ten notepad flags (nonzero: notepad searched)
//   9,961     2  tagged records only
//   9,963     2  user-tagged records only
//   9,965    41  history from date text
//  10,006    41  history to date text
//  10,047     9  history user name
//  10,056     4  history kinds (bits)
// In memory four words follow (never stored): don't sort, restricted,
// current record only, contacts mode (1 all, 0 primary only, 2 secondary).
//
// SEL file: a 59-byte header, then the body.
//       0    16  "Z6SEL Vers 1.0", 0x1A, NUL
//      16     2  version: 0x0130 written; 0x0100, 0x0110, 0x0120, 0x0121
//                and 0x0130 read
//      18    41  description (OEM), NUL-terminated
//      59        body: 0x0130 and 0x0120 10,060 bytes (0x0120 with date
//                slots as 32-bit day numbers and no valid history part);
//                0x0121 the first 9,965 bytes; 0x0110 3,673 bytes and
//                0x0100 3,655 bytes of the older 37-field layout: words at
//                0, from texts at 8, to texts at 1,525, the four keyword
//                lists at 3,042, 3,178, 3,314, 3,450, notes text at 3,586,
//                notepad flags at 3,627.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bytecodec.h"

namespace contact {

constexpr size_t kSelTextSize = 41;
constexpr size_t kSelKeywordSize = 17;
constexpr int kSelKeywordSlots = 8;
constexpr int kSelNotepads = 10;

struct SelCriteriaLayout {
    using Reserved = codec::Field<0, 4>;
    using NamePart = codec::Field<4, 2>;
    using SortField = codec::Field<6, 2>;
    using From = codec::Field<8, 76 * kSelTextSize>;
    using To = codec::Field<From::end, 76 * kSelTextSize>;
    using Contents = codec::Field<To::end, 76 * kSelTextSize>;
    using IncludeAny = codec::Field<Contents::end, kSelKeywordSlots * kSelKeywordSize>;
    using IncludeAll = codec::Field<IncludeAny::end, kSelKeywordSlots * kSelKeywordSize>;
    using ExcludeAny = codec::Field<IncludeAll::end, kSelKeywordSlots * kSelKeywordSize>;
    using ExcludeAll = codec::Field<ExcludeAny::end, kSelKeywordSlots * kSelKeywordSize>;
    using Notes = codec::Field<ExcludeAll::end, kSelTextSize>;
    using NotepadFlags = codec::Field<Notes::end, 2 * kSelNotepads>;
    using Tagged = codec::Field<NotepadFlags::end, 2>;
    using UserTagged = codec::Field<Tagged::end, 2>;
    using HistoryFrom = codec::Field<UserTagged::end, kSelTextSize>;
    using HistoryTo = codec::Field<HistoryFrom::end, kSelTextSize>;
    using HistoryUser = codec::Field<HistoryTo::end, 9>;
    using HistoryKinds = codec::Field<HistoryUser::end, 4>;
    static constexpr size_t kSize = codec::end_of<HistoryKinds>;
    // The selection mode words of memory.
    using DontSort = codec::Field<kSize, 2>;
    using Restricted = codec::Field<DontSort::end, 2>;
    using Current = codec::Field<Restricted::end, 2>;
    using ContactsMode = codec::Field<Current::end, 2>;
    static constexpr size_t kMemorySize = codec::end_of<ContactsMode>;
};
static_assert(SelCriteriaLayout::To::offset == 3124 && SelCriteriaLayout::Contents::offset == 6240);
static_assert(SelCriteriaLayout::IncludeAny::offset == 9356 && SelCriteriaLayout::ExcludeAll::offset == 9764);
static_assert(SelCriteriaLayout::Notes::offset == 9900 && SelCriteriaLayout::NotepadFlags::offset == 9941);
static_assert(SelCriteriaLayout::Tagged::offset == 9961 && SelCriteriaLayout::HistoryFrom::offset == 9965);
static_assert(SelCriteriaLayout::HistoryUser::offset == 10047 && SelCriteriaLayout::HistoryKinds::offset == 10056);
static_assert(SelCriteriaLayout::kSize == 10060 && SelCriteriaLayout::kMemorySize == 10068);

struct SelFileHeaderLayout {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    using Description = codec::Field<18, 41>;
    static constexpr size_t kSize = codec::end_of<Description>;
};
static_assert(SelFileHeaderLayout::kSize == 59);

// The older 37-field body (versions 0x0100 and 0x0110).
struct SelOldBodyLayout {
    static constexpr int kFields = 37;
    using Words = codec::Field<0, 8>;
    using From = codec::Field<8, kFields * kSelTextSize>;
    using To = codec::Field<From::end, kFields * kSelTextSize>;
    using IncludeAny = codec::Field<To::end, kSelKeywordSlots * kSelKeywordSize>;
    using IncludeAll = codec::Field<IncludeAny::end, kSelKeywordSlots * kSelKeywordSize>;
    using ExcludeAny = codec::Field<IncludeAll::end, kSelKeywordSlots * kSelKeywordSize>;
    using ExcludeAll = codec::Field<ExcludeAny::end, kSelKeywordSlots * kSelKeywordSize>;
    using Notes = codec::Field<ExcludeAll::end, kSelTextSize>;
    using NotepadFlags = codec::Field<Notes::end, 2 * kSelNotepads>;
    static constexpr size_t kSize = codec::end_of<NotepadFlags>;
};
static_assert(SelOldBodyLayout::To::offset == 1525 && SelOldBodyLayout::IncludeAny::offset == 3042);
static_assert(SelOldBodyLayout::Notes::offset == 3586 && SelOldBodyLayout::kSize == 3647);

constexpr uint16_t kSelVersion = 0x0130;
constexpr size_t kSelHistoryStart = SelCriteriaLayout::HistoryFrom::offset;  // 9,965
constexpr char kSelSignature[] = "Z6SEL Vers 1.0\x1A";

// The body bytes of an accepted version; 0 for any other.
size_t SelBodySize(uint16_t version);

// A criteria record: the stored part and the four mode words. Every
// function below takes its bytes (at least kMemorySize).
using SelBytes = uint8_t*;
using SelConstBytes = const uint8_t*;

// Clears the stored part and searches all ten notepads; the mode words stay.
void SelResetCriteria(SelBytes c);

// Slot texts, at most 40 characters each (a slot without its NUL reads up
// to its end). Field and slot numbers out of range give "".
enum class SelBound { kFrom, kTo, kContents };
std::string SelFieldText(SelConstBytes c, int field, SelBound which);
bool SelFieldTextEmpty(SelConstBytes c, int field, SelBound which);
// False (nothing changed) for a field out of 0-75 or a text over 40.
bool SelSetFieldText(SelBytes c, int field, SelBound which, const std::string& text);
enum class SelKeywordList { kIncludeAny, kIncludeAll, kExcludeAny, kExcludeAll };
std::string SelKeyword(SelConstBytes c, SelKeywordList list, int slot);
bool SelSetKeyword(SelBytes c, SelKeywordList list, int slot, const std::string& text);
bool SelNotepadFlag(SelConstBytes c, int notepad);  // notepad 0-9
bool SelSetNotepadFlag(SelBytes c, int notepad, bool on);
std::string SelText(SelConstBytes c, size_t offset, size_t width);

// Sort field and mode words.
int16_t SelSortField(SelConstBytes c);
inline bool SelDontSort(SelConstBytes c) { return codec::get<SelCriteriaLayout::DontSort>(c) != 0; }
inline bool SelRestricted(SelConstBytes c) { return codec::get<SelCriteriaLayout::Restricted>(c) != 0; }
inline bool SelCurrentOnly(SelConstBytes c) { return codec::get<SelCriteriaLayout::Current>(c) != 0; }
inline int SelContactsMode(SelConstBytes c) {
    return static_cast<int16_t>(codec::get<SelCriteriaLayout::ContactsMode>(c));
}

// Which restrictions the criteria hold.
bool SelHasFieldRange(SelConstBytes c);
bool SelHasKeywords(SelConstBytes c);
bool SelHasNoteSearch(SelConstBytes c);
bool SelHasContents(SelConstBytes c);
bool SelHasHistory(SelConstBytes c);
// Field ranges, keywords, notes or contents (not history, tags, contacts).
bool SelHasRestriction(SelConstBytes c);

// The header check of selection files: the signature up to its NUL and an
// accepted version. size is the bytes available.
bool SelHeaderValid(const uint8_t* bytes, size_t size);
// The header's description as stored (OEM), at most 40 characters.
std::string SelHeaderDescription(const uint8_t* bytes, size_t size);

enum class SelFileResult { kOk, kCannotOpen, kNotSelection, kShort, kCannotWrite };

// Decodes a whole SEL file's bytes into c: converted from older versions,
// dates of versions up to 0x0120 turned into texts, the history part of
// versions up to 0x0121 cleared. Anything but kOk leaves c untouched; the
// mode words always stay.
SelFileResult SelDecodeFile(const uint8_t* bytes, size_t size, SelBytes c);
// The file's bytes (10,119): header with version 0x0130 and the
// description (already OEM, cut at 40), then the stored part.
std::vector<uint8_t> SelEncodeFile(SelConstBytes c, const std::string& oemDescription);

// The file operations on a path as given (the caller adds the extension).
SelFileResult SelLoadFile(SelBytes c, const std::string& path);
SelFileResult SelSaveFile(SelConstBytes c, const std::string& path, const std::string& oemDescription);

}  // namespace contact
