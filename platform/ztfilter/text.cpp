// The shared pieces of the filters: the record, the report, the code page
// and the zones.
#include <algorithm>
#include <cstdio>

#include "platform/cvntools.h"
#include "platform/ztfilter.h"

namespace ztfilter {

// Clears all kSize bytes first, so whatever the caller's buffer held before does not show through
// where no field is written. ItemFromRecord reads the same fields back, so a field added to one
// must be added to the other.
void ItemToRecord(const Item& item, uint8_t* record) {
    std::fill(record, record + FilterRecord::kSize, uint8_t{0});
    codec::put<FilterRecord::Date>(record, static_cast<uint32_t>(item.date));
    codec::put<FilterRecord::EndDate>(record, static_cast<uint32_t>(item.end_date));
    codec::put_i16(record, FilterRecord::Start::offset, item.start);
    codec::put_i16(record, FilterRecord::End::offset, item.end);
    codec::put_i16(record, FilterRecord::Length::offset, item.length);
    codec::put<FilterRecord::Priority>(record, item.priority);
    codec::put<FilterRecord::AlarmSet>(record, item.alarm ? 1 : 0);
    codec::put<FilterRecord::AlarmAt>(record, item.alarm_at);
    codec::put<FilterRecord::AlarmLead>(record, item.lead);
    // Text beyond kTextMax bytes is dropped here without a count; a caller that wants the cut in
    // its Report must compare the sizes itself.
    const std::string_view text(item.text.data(), std::min(item.text.size(), FilterRecord::kTextMax));
    codec::put_text<FilterRecord::Text>(record, text);
}

Item ItemFromRecord(const uint8_t* record) {
    Item item;
    item.date = static_cast<int32_t>(codec::get<FilterRecord::Date>(record));
    item.end_date = static_cast<int32_t>(codec::get<FilterRecord::EndDate>(record));
    item.start = codec::get_i16(record, FilterRecord::Start::offset);
    item.end = codec::get_i16(record, FilterRecord::End::offset);
    item.length = codec::get_i16(record, FilterRecord::Length::offset);
    item.priority = static_cast<uint16_t>(codec::get<FilterRecord::Priority>(record));
    // Only the lowest bit decides: 1 and 3 read as set, 2 as not set.
    item.alarm = codec::get<FilterRecord::AlarmSet>(record) & 1;
    item.alarm_at = static_cast<uint16_t>(codec::get<FilterRecord::AlarmAt>(record));
    item.lead = static_cast<uint16_t>(codec::get<FilterRecord::AlarmLead>(record));
    item.text = codec::get_text<FilterRecord::Text>(record);
    return item;
}

// The shortest name that passes has eight characters, such as "zt_a.dll": three for the prefix,
// four for the extension and at least one between. Path separators, spaces and a second dot fail
// the loop over the middle part.
bool FilterFileNameAllowed(std::string_view name) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (name.size() < 8) return false;
    std::string up;
    for (const char c : name) up.push_back(upper(c));
    if (up.compare(0, 3, "ZT_") != 0 || up.compare(up.size() - 4, 4, ".DLL") != 0) return false;
    for (size_t i = 3; i < up.size() - 4; ++i) {
        const char c = up[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// Each call counts, but a name is kept once and only while fewer than 20 are held, so not_carried
// can be larger than the list suggests.
void Report::Leave(std::string_view what) {
    ++not_carried;
    if (std::find(left.begin(), left.end(), what) == left.end() && left.size() < 20) left.emplace_back(what);
}

std::string ReportText(const Report& r, bool import) {
    char line[256];
    std::string text;
    if (import)
        std::snprintf(line, sizeof line, "Items read: %zu\r\nItems imported: %zu\r\nOccurrences expanded: %zu\r\n",
                      r.read, r.delivered, r.expanded);
    else
        std::snprintf(line, sizeof line, "Items written: %zu\r\n", r.delivered);
    text = line;
    std::snprintf(line, sizeof line, "Texts cut: %zu\r\nCharacters replaced: %zu\r\nProperties not carried: %zu",
                  r.cut, r.replaced, r.not_carried);
    text += line;
    // The names are appended to the string and not printed into line, because their total length
    // is not bounded by its 256 bytes.
    if (!r.left.empty()) {
        text += " (";
        for (size_t i = 0; i < r.left.size(); ++i) text += (i ? ", " : "") + r.left[i];
        text += ")";
    }
    return text;
}

namespace {

// Windows-1252 0x80-0x9F; 0 where the code page has no character.
constexpr uint16_t k1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The code point at p (valid UTF-8 assumed checked); advances p.
uint32_t NextCodePoint(std::string_view s, size_t* p) {
    // Bytes are read as unsigned, since a plain char may be signed and a lead byte would then
    // compare as negative. For E2 82 AC the lead gives 2, then 0x82, then 0x20AC.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(*p);
    uint32_t cp;
    size_t n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    // A sequence cut off by the end of the text uses up the rest, so the caller's loop ends;
    // FromUtf8 turns the 0xFFFD into one counted '?'.
    if (*p + n > s.size()) { *p = s.size(); return 0xFFFD; }
    for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (b(*p + i) & 0x3F);
    *p += n;
    return cp;
}

// The lead byte carries the top bits and each further byte six more: 0xE9 becomes C3 A9.
void PutUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) out->push_back(static_cast<char>(cp));
    else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

class Cp1252 : public CodePage {
public:
    std::string FromUtf8(std::string_view s, size_t* replaced) const override {
        std::string out;
        out.reserve(s.size());
        for (size_t p = 0; p < s.size();) {
            const uint32_t cp = NextCodePoint(s, &p);
            char c = '?';
            if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) c = static_cast<char>(cp);
            else {
                // The position in the table gives the byte: 0x20AC at index 0 becomes 0x80, 0x2122
                // at index 25 becomes 0x99. U+0080 to U+009F are not in the table and are
                // replaced. The count is added to, not reset, so one counter can serve several
                // texts.
                const uint16_t* hit = std::find(std::begin(k1252High), std::end(k1252High), cp);
                if (cp != 0 && hit != std::end(k1252High)) c = static_cast<char>(0x80 + (hit - k1252High));
                else if (replaced) ++*replaced;
            }
            out.push_back(c);
        }
        return out;
    }
    std::string ToUtf8(std::string_view s) const override {
        std::string out;
        out.reserve(s.size());
        for (const char ch : s) {
            const unsigned char c = static_cast<unsigned char>(ch);
            uint32_t cp = c;
            // A byte without a character, such as 0x81, becomes '?', and unlike FromUtf8 this is
            // not counted.
            if (c >= 0x80 && c < 0xA0) cp = k1252High[c - 0x80] ? k1252High[c - 0x80] : '?';
            PutUtf8(&out, cp);
        }
        return out;
    }
};

class NoOffset : public Zone {
public:
    int OffsetAtUtc(int64_t) const override { return 0; }
};

}  // namespace

const CodePage& Windows1252() {
    static const Cp1252 page;
    return page;
}

// An empty text is valid. On failure bad gets the offset of the sequence's first byte, not of the
// byte that broke it; on success it is left untouched.
bool ValidUtf8(std::string_view s, size_t* bad) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    for (size_t p = 0; p < s.size();) {
        const unsigned char c = b(p);
        size_t n = 0;
        uint32_t min = 0;
        if (c < 0x80) { ++p; continue; }
        if (c >= 0xC2 && c <= 0xDF) { n = 2; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { n = 3; min = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 4; min = 0x10000; }
        // n is still 0 for a stray continuation byte, for C0 and C1, and for F5 upwards. The
        // length test comes before the loop so that b never reads past the end.
        bool ok = n != 0 && p + n <= s.size();
        uint32_t cp = ok ? (c & (0x7F >> n)) : 0;
        for (size_t i = 1; ok && i < n; ++i) {
            ok = (b(p + i) & 0xC0) == 0x80;
            cp = (cp << 6) | (b(p + i) & 0x3F);
        }
        // min catches encodings longer than needed: E0 80 80 gives 0, below 0x800. ED A0 80 gives
        // the surrogate 0xD800, and F4 90 80 80 gives 0x110000, past the last code point.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            if (bad) *bad = p;
            return false;
        }
        p += n;
    }
    return true;
}

int64_t Zone::ToUtc(int64_t local) const {
    // Offsets of the moments around: a wall time that exists has one of
    // them; a skipped one takes the offset before the change.
    const int before = OffsetAtUtc(local - 1440), after = OffsetAtUtc(local + 1440);
    // Each candidate is converted back and must give the same wall time. With a change from 120 to
    // 60, a repeated 02:30 matches the earlier offset first and becomes 00:30 UTC. With 60 to 120,
    // a skipped 02:30 matches neither and becomes 01:30 UTC, which shows as 03:30.
    if (local - before + OffsetAtUtc(local - before) == local) return local - before;
    if (local - after + OffsetAtUtc(local - after) == local) return local - after;
    return local - before;
}

const Zone& UtcZone() {
    static const NoOffset zone;
    return zone;
}

// The macros take day, month, year, the reverse of the order used here and in SplitDay.
int32_t DayOf(int year, int month, int day) { return DATETOJULIAN(day, month, year); }
void SplitDay(int32_t n, int* year, int* month, int* mday) { DATEFROMJULIAN(n, mday, month, year); }
// LastSunday in the tests' zone counts on Monday being 0 and Sunday 6.
int Weekday(int32_t n) { return DAYOFWEEK(n); }

}  // namespace ztfilter
