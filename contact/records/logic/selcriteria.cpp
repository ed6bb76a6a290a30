/*
 * Reads and writes the slots of a criteria record held as raw bytes, answers which restrictions it
 * holds, and converts it to and from selection files. Slot access goes through FieldSlot and
 * KeywordSlot, which check no range, so the public accessors test field and slot numbers first.
 * Loading runs from SelLoadFile to SelDecodeFile, which checks the header, converts the body in a
 * work copy and only then writes to the caller's record. Saving runs from SelSaveFile to
 * SelEncodeFile, which writes just the newest version.
 */
#include "contact/records/logic/selcriteria.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>

#include "contact/card/logic/fieldmap.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using L = SelCriteriaLayout;

// Slots of one kind lie 41 bytes apart: the to text of field 2 starts at 3,124 + 2 * 41 = 3,206.
size_t FieldSlot(int field, SelBound which) {
    size_t base = which == SelBound::kFrom ? L::From::offset : which == SelBound::kTo ? L::To::offset
                                                                                     : L::Contents::offset;
    return base + static_cast<size_t>(field) * kSelTextSize;
}

size_t KeywordSlot(SelKeywordList list, int slot) {
    // The order must follow SelKeywordList, whose value is the index: slot 3 of kExcludeAny is at
    // 9,628 + 3 * 17 = 9,679.
    static constexpr size_t kBase[] = {L::IncludeAny::offset, L::IncludeAll::offset, L::ExcludeAny::offset,
                                       L::ExcludeAll::offset};
    return kBase[static_cast<int>(list)] + static_cast<size_t>(slot) * kSelKeywordSize;
}

// A slot counts as filled when its first byte is not NUL; bytes after a leading NUL are ignored.
bool AnyText(SelConstBytes c, size_t offset, int count, size_t width) {
    for (int i = 0; i < count; ++i)
        if (c[offset + static_cast<size_t>(i) * width]) return true;
    return false;
}

// Slot widths are the same in both layouts, so whole blocks can be copied and fields 0-36 keep
// their numbers. Fields 37-75, the contents texts and the tag words are not filled here, so the
// caller must have reset c first.
void ConvertOldBody(const uint8_t* old, uint8_t* c) {
    using O = SelOldBodyLayout;
    std::memcpy(c, old, O::Words::width);
    std::memcpy(c + L::From::offset, old + O::From::offset, O::From::width);
    std::memcpy(c + L::To::offset, old + O::To::offset, O::To::width);
    std::memcpy(c + L::IncludeAny::offset, old + O::IncludeAny::offset, O::IncludeAny::width);
    std::memcpy(c + L::IncludeAll::offset, old + O::IncludeAll::offset, O::IncludeAll::width);
    std::memcpy(c + L::ExcludeAny::offset, old + O::ExcludeAny::offset, O::ExcludeAny::width);
    std::memcpy(c + L::ExcludeAll::offset, old + O::ExcludeAll::offset, O::ExcludeAll::width);
    std::memcpy(c + L::Notes::offset, old + O::Notes::offset, O::Notes::width);
    std::memcpy(c + L::NotepadFlags::offset, old + O::NotepadFlags::offset, O::NotepadFlags::width);
}

// Older files keep dates as day numbers in the first four bytes of a slot.
void DatesToTexts(uint8_t* c) {
    for (int field = 0; field < kFieldCount; ++field) {
        if (!FieldIsDate(field)) continue;
        for (SelBound which : {SelBound::kFrom, SelBound::kTo, SelBound::kContents}) {
            const size_t at = FieldSlot(field, which);
            // The day has to be read before put_text overwrites the same slot. Day 0 means an
            // empty slot, which stays empty.
            int32_t day = codec::get_i32(c, at);
            if (!day) continue;
            char text[64] = "";
            STRDATE(day, text, 0);
            codec::put_text(c, at, kSelTextSize, std::string(text).substr(0, kSelTextSize - 1));
        }
    }
}

}  // namespace

size_t SelBodySize(uint16_t version) {
    switch (version) {
    case 0x0130:
    case 0x0120: return L::kSize;
    case 0x0121: return kSelHistoryStart;
    case 0x0110: return 3673;
    case 0x0100: return 3655;
    // The 0 for an unknown version is what makes SelHeaderValid refuse the file.
    default: return 0;
    }
}

// Must write nothing past kSize, as SelDecodeFile passes a work buffer without room for the mode
// words. The sort field comes out as 0.
void SelResetCriteria(SelBytes c) {
    std::memset(c, 0, L::kSize);
    for (int i = 0; i < kSelNotepads; ++i) codec::put_u16(c, L::NotepadFlags::offset + 2 * i, 1);
}

std::string SelText(SelConstBytes c, size_t offset, size_t width) {
    // The cut matters for a slot without a NUL: its last byte is dropped, so 41 bytes give at most
    // 40 characters.
    return codec::get_text(c, offset, width).substr(0, width - 1);
}

std::string SelFieldText(SelConstBytes c, int field, SelBound which) {
    if (field < 0 || field >= kFieldCount) return {};
    return SelText(c, FieldSlot(field, which), kSelTextSize);
}

bool SelFieldTextEmpty(SelConstBytes c, int field, SelBound which) {
    return field < 0 || field >= kFieldCount || c[FieldSlot(field, which)] == 0;
}

bool SelSetFieldText(SelBytes c, int field, SelBound which, const std::string& text) {
    if (field < 0 || field >= kFieldCount) return false;
    return codec::put_text(c, FieldSlot(field, which), kSelTextSize, text);
}

std::string SelKeyword(SelConstBytes c, SelKeywordList list, int slot) {
    if (slot < 0 || slot >= kSelKeywordSlots) return {};
    return SelText(c, KeywordSlot(list, slot), kSelKeywordSize);
}

bool SelSetKeyword(SelBytes c, SelKeywordList list, int slot, const std::string& text) {
    if (slot < 0 || slot >= kSelKeywordSlots) return false;
    return codec::put_text(c, KeywordSlot(list, slot), kSelKeywordSize, text);
}

bool SelNotepadFlag(SelConstBytes c, int notepad) {
    return notepad >= 0 && notepad < kSelNotepads && codec::get_u16(c, L::NotepadFlags::offset + 2 * notepad);
}

bool SelSetNotepadFlag(SelBytes c, int notepad, bool on) {
    if (notepad < 0 || notepad >= kSelNotepads) return false;
    codec::put_u16(c, L::NotepadFlags::offset + 2 * notepad, on ? 1 : 0);
    return true;
}

// The cast restores the sign: a stored 0xFFFF is -1 and 0xFFFE is -2, the two name orders.
int16_t SelSortField(SelConstBytes c) { return static_cast<int16_t>(codec::get<L::SortField>(c)); }

bool SelHasFieldRange(SelConstBytes c) {
    return AnyText(c, L::From::offset, kFieldCount, kSelTextSize) || AnyText(c, L::To::offset, kFieldCount, kSelTextSize);
}

bool SelHasKeywords(SelConstBytes c) {
    // The four lists lie back to back with equal slots, so one pass over 32 slots covers them all;
    // this depends on their order in the layout.
    return AnyText(c, L::IncludeAny::offset, 4 * kSelKeywordSlots, kSelKeywordSize);
}

bool SelHasNoteSearch(SelConstBytes c) {
    if (!c[L::Notes::offset]) return false;
    for (int i = 0; i < kSelNotepads; ++i)
        if (SelNotepadFlag(c, i)) return true;
    return false;
}

bool SelHasContents(SelConstBytes c) { return AnyText(c, L::Contents::offset, kFieldCount, kSelTextSize); }

// Date texts alone are no history restriction; SelMatchHistory likewise passes every record when
// neither kinds nor a user are set.
bool SelHasHistory(SelConstBytes c) {
    return codec::get<L::HistoryKinds>(c) != 0 || c[L::HistoryUser::offset] != 0;
}

bool SelHasRestriction(SelConstBytes c) {
    return SelHasFieldRange(c) || SelHasKeywords(c) || SelHasNoteSearch(c) || SelHasContents(c);
}

bool SelHeaderValid(const uint8_t* bytes, size_t size) {
    if (!bytes || size < SelFileHeaderLayout::kSize) return false;
    using H = SelFileHeaderLayout;
    if (codec::get_text(bytes, H::Signature::offset, H::Signature::width) != kSelSignature) return false;
    return SelBodySize(static_cast<uint16_t>(codec::get<H::Version>(bytes))) != 0;
}

std::string SelHeaderDescription(const uint8_t* bytes, size_t size) {
    if (!SelHeaderValid(bytes, size)) return {};
    return SelText(bytes, SelFileHeaderLayout::Description::offset, SelFileHeaderLayout::Description::width);
}

SelFileResult SelDecodeFile(const uint8_t* bytes, size_t size, SelBytes c) {
    if (!SelHeaderValid(bytes, size)) return SelFileResult::kNotSelection;
    const uint16_t version = static_cast<uint16_t>(codec::get<SelFileHeaderLayout::Version>(bytes));
    const size_t body = SelBodySize(version);
    // The subtraction cannot wrap, because SelHeaderValid has already refused anything under 59
    // bytes.
    if (size - SelFileHeaderLayout::kSize < body) return SelFileResult::kShort;
    const uint8_t* in = bytes + SelFileHeaderLayout::kSize;
    // Decoded aside, so that a refused file changes nothing.
    auto work = std::make_unique<uint8_t[]>(L::kSize);
    // The reset supplies what a shorter body lacks: for version 0x0121, 9,965 bytes are copied
    // over it and the last 95 stay zero.
    SelResetCriteria(work.get());
    if (version <= 0x0110) ConvertOldBody(in, work.get());
    else std::memcpy(work.get(), in, body);
    if (version <= 0x0120) DatesToTexts(work.get());
    // Needed for 0x0120, whose full-size body also brings bytes for the history part; after a
    // shorter body this part is already zero.
    if (version <= 0x0121) std::memset(work.get() + kSelHistoryStart, 0, L::kSize - kSelHistoryStart);
    std::memcpy(c, work.get(), L::kSize);
    return SelFileResult::kOk;
}

std::vector<uint8_t> SelEncodeFile(SelConstBytes c, const std::string& oemDescription) {
    using H = SelFileHeaderLayout;
    std::vector<uint8_t> out(H::kSize + L::kSize, 0);
    // sizeof counts the closing NUL, so 14 characters, 0x1A and NUL fill the 16-byte field
    // exactly.
    std::memcpy(out.data() + H::Signature::offset, kSelSignature, sizeof kSelSignature);
    codec::put<H::Version>(out.data(), kSelVersion);
    codec::put_text(out.data(), H::Description::offset, H::Description::width,
                    oemDescription.substr(0, H::Description::width - 1));
    std::memcpy(out.data() + H::kSize, c, L::kSize);
    assert(out.size() == 10119);
    return out;
}

SelFileResult SelLoadFile(SelBytes c, const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return SelFileResult::kCannotOpen;
    // Nothing past the largest body counts.
    std::vector<uint8_t> bytes(SelFileHeaderLayout::kSize + L::kSize);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    // A file under 59 bytes is reported as kShort before its signature is looked at.
    if (got < SelFileHeaderLayout::kSize) return SelFileResult::kShort;
    return SelDecodeFile(bytes.data(), got, c);
}

SelFileResult SelSaveFile(SelConstBytes c, const std::string& path, const std::string& oemDescription) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return SelFileResult::kCannotOpen;
    std::vector<uint8_t> bytes = SelEncodeFile(c, oemDescription);
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return SelFileResult::kCannotWrite;
    // Buffered bytes may reach the disk only on closing, so a failed close is a failed write.
    // release() keeps the smart pointer from closing the file a second time.
    return std::fclose(f.release()) == 0 ? SelFileResult::kOk : SelFileResult::kCannotWrite;
}

}  // namespace contact
