// The clipboard block, new identifiers and text routines (records.h).
#include "timemgr/items/records.h"

#include <cstring>

namespace timemgr {

namespace {

// Turns items into the clipboard block and back, and holds small helpers for filling records and
// measuring text. AppClipWrite and AppClipRead mirror each other field by field and share
// ListFits, so a layout change must be made in both. AppNewRecord leaves the identifier zero;
// AppNewId stamps it in a separate step from an AppIdSource.
constexpr size_t kRecord = AppRecord::kSize;

// The size must match the list's own count exactly: 3 members need 3 x 13 + 17 = 56 bytes. The
// fixed part is checked first because the count is read from it.
bool ListFits(const uint8_t* list, size_t size) {
    if (size < AppUserList::kFixed) return false;
    size_t count = codec::get<AppUserList::Count>(list);
    return size == AppUserList::SizeFor(count);
}

}  // namespace

// Items gather in a local vector and are moved out only after the last check, so on an error the
// caller's vector keeps what it held.
ClipError AppClipRead(const uint8_t* data, size_t size, std::vector<ClipItem>* items) {
    codec::Reader in(data, size);
    uint16_t count = in.u16();
    if (!in.ok()) return ClipError::kShort;
    std::vector<ClipItem> got;
    // Each item takes at least its record and two lengths.
    if (count > in.remaining() / (kRecord + 4)) return ClipError::kShort;
    // The check above bounds the count by the bytes present, so a false count cannot force a huge
    // allocation: 500 bytes left allow at most 4 items of 116.
    got.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        ClipItem item;
        in.bytes(item.record.data(), kRecord);
        uint16_t n = in.u16();
        if (!in.ok() || !in.need(n)) return ClipError::kShort;
        // The zero test must come first, since n - 1 is used as an index.
        if (n == 0 || n > cvnappdb::kTextMax || in.here()[n - 1] != 0) return ClipError::kBadText;
        // Stops at the first NUL: the 5 bytes a, b, NUL, c, NUL give "ab".
        item.text.assign(reinterpret_cast<const char*>(in.here()), strnlen(reinterpret_cast<const char*>(in.here()), n));
        in.skip(n);
        uint16_t m = in.u16();
        if (!in.ok() || !in.need(m)) return ClipError::kShort;
        if (m && !ListFits(in.here(), m)) return ClipError::kBadList;
        item.list.assign(in.here(), in.here() + m);
        in.skip(m);
        got.push_back(std::move(item));
    }
    if (in.remaining()) return ClipError::kTrailing;
    *items = std::move(got);
    return ClipError::kNone;
}

std::string AppCsvQuoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        out += ch;
        if (ch == '"') out += '"';
    }
    return out + "\"";
}

std::vector<uint8_t> AppClipWrite(const std::vector<ClipItem>& items) {
    // The first pass checks every item and adds up the exact size, the second only writes. One
    // item with text "abc" and no list takes 2 + 112 + 2 + 4 + 2 = 122 bytes. No items at all
    // still give a block of two bytes, which differs from the empty vector of a failure.
    size_t size = 2;
    for (const ClipItem& it : items) {
        // A NUL inside the text is refused because AppClipRead would cut the text there.
        if (it.text.size() + 1 > cvnappdb::kTextMax || it.text.find('\0') != std::string::npos) return {};
        if (!it.list.empty() && !ListFits(it.list.data(), it.list.size())) return {};
        size += kRecord + 2 + it.text.size() + 1 + 2 + it.list.size();
    }
    if (items.size() > 0xFFFF) return {};
    std::vector<uint8_t> out(size);
    codec::Writer w(out.data(), out.size());
    w.u16(static_cast<uint16_t>(items.size()));
    for (const ClipItem& it : items) {
        w.bytes(it.record.data(), kRecord);
        w.u16(static_cast<uint16_t>(it.text.size() + 1));
        w.bytes(it.text.c_str(), it.text.size() + 1);
        w.u16(static_cast<uint16_t>(it.list.size()));
        if (!it.list.empty()) w.bytes(it.list.data(), it.list.size());
    }
    return w.ok() ? out : std::vector<uint8_t>{};
}

AppIdSource::AppIdSource(uint64_t time, uint64_t process, const std::string& workstation) {
    std::seed_seq seed{static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32), static_cast<uint32_t>(process),
                       static_cast<uint32_t>(process >> 32), static_cast<uint32_t>(std::hash<std::string>{}(workstation)),
                       static_cast<uint32_t>(workstation.size())};
    gen_.seed(seed);
}

uint32_t AppIdSource::Next() {
    // Two statements fix the order of the draws: 0x1234ABCD then 0x56780001 give 0x12345678.
    uint32_t high = gen_() >> 16;
    uint32_t low = gen_() >> 16;
    return high << 16 | low;
}

void AppNewId(uint8_t* record, AppIdSource& ids) { codec::put<AppRecord::Id>(record, ids.Next()); }

AppImage AppNewRecord(uint32_t date, int16_t start, int16_t end, uint16_t flags, std::string_view owner,
                      std::string_view set_by) {
    AppImage r{};
    codec::put<AppRecord::Date>(r.data(), date);
    codec::put_i16(r.data(), AppRecord::Start::offset, start);
    codec::put<AppRecord::EndDate>(r.data(), date);
    codec::put_i16(r.data(), AppRecord::End::offset, end);
    codec::put<AppRecord::Flags>(r.data(), flags);
    codec::put_text<AppRecord::Owner>(r.data(), owner);
    codec::put_text<AppRecord::SetBy>(r.data(), set_by);
    return r;
}

uint16_t AppCountTextChars(const char* text) {
    size_t n = 0;
    for (const char* p = text; *p; ++p)
        if (*p != '\r') ++n;
    return static_cast<uint16_t>(n);
}

size_t AppFlattenText(char* out, size_t size, const char* text) {
    if (size == 0) return 0;
    size_t n = 0;
    // One byte is kept for the NUL: with size 4, "a", CR, LF, "bcd" becomes "a b" and 3 is
    // returned.
    for (const char* p = text; *p && n + 1 < size; ++p) {
        if (*p == '\r') continue;
        out[n++] = *p == '\n' ? ' ' : *p;
    }
    out[n] = 0;
    return n;
}

}  // namespace timemgr
