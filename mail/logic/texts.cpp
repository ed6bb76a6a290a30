/*
 * Turns mail data into the short texts the program shows or stores, and reads two of the stored
 * forms back. TextSlots is the only part that keeps state: the pointers it returns lead into its
 * own buffers, so a later load can overwrite or free them. The other functions depend only on
 * their arguments and the callbacks passed in. ReadViewFilter and WriteViewFilter share the
 * FilterRecord layout, and ParseWindowListLine reads what FormatWindowListLine writes.
 */
#include "mail/logic/texts.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "common/bytecodec.h"
#include "platform/cvnmail.h"

namespace zmail {

namespace {

// Stored without padding: 2 + 4 + 4 + 128 = 138 bytes. ViewFilter itself holds a std::string, so
// it can only reach the record field by field.
struct FilterRecord {
    using Kind = codec::Field<0, 2>;
    using From = codec::Field<2, 4>;
    using To = codec::Field<6, 4>;
    using Text = codec::Field<10, 128>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(FilterRecord::kSize == kViewFilterSize);
static_assert(kViewFilterSize == MAIL_FILTER_SIZE);

// One less than TextSlots::kTextSize, so a description and its NUL fit a text buffer.
constexpr size_t kDescriptionMax = 254;
constexpr size_t kFilterTextShown = 24;

std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

// The format comes from this program's string table; its one %s takes
// the argument.
std::string Formatted(const char* format, const char* argument) {
    if (!format) return {};
    std::string f = format;
    // Substituted by hand instead of by printf, so a percent sign in a caller's name is copied as
    // plain text.
    size_t at = f.find("%s");
    std::string s = at == std::string::npos ? f : f.substr(0, at) + argument + f.substr(at + 2);
    return Cut(s, kDescriptionMax);
}

}  // namespace

const char* TextSlots::Load(unsigned id, int slot) {
    static const char kEmpty[] = "";
    if (slot > kSlots) return kEmpty;
    // Negative slots are treated as 0. Pointers handed out earlier for slots 1 to 8 are dead after
    // this.
    if (slot <= 0) {
        for (auto& s : slots_) s.reset();
        shared_[0] = 0;
        if (loader_ && loader_(id, shared_, kTextSize) <= 0) shared_[0] = 0;
        return shared_;
    }
    auto& s = slots_[static_cast<size_t>(slot - 1)];
    // When memory runs out the slot ends up empty and the caller still gets a valid empty text.
    s.reset(new (std::nothrow) char[kTextSize]);
    if (!s) return kEmpty;
    s[0] = 0;
    if (loader_ && loader_(id, s.get(), kTextSize) <= 0) s[0] = 0;
    return s.get();
}

ViewFilter ReadViewFilter(const uint8_t* r) {
    ViewFilter f;
    f.kind = static_cast<uint16_t>(codec::get<FilterRecord::Kind>(r));
    f.from = static_cast<int32_t>(codec::get<FilterRecord::From>(r));
    f.to = static_cast<int32_t>(codec::get<FilterRecord::To>(r));
    f.text = codec::get_text<FilterRecord::Text>(r);
    return f;
}

// Clearing the record first leaves no old bytes behind a shorter text. The text is cut to 127
// characters to keep a byte of its 128 for the NUL.
void WriteViewFilter(const ViewFilter& f, uint8_t* r) {
    std::memset(r, 0, kViewFilterSize);
    codec::put<FilterRecord::Kind>(r, f.kind);
    codec::put<FilterRecord::From>(r, static_cast<uint32_t>(f.from));
    codec::put<FilterRecord::To>(r, static_cast<uint32_t>(f.to));
    codec::put_text<FilterRecord::Text>(r, Cut(f.text, FilterRecord::Text::width - 1));
}

bool SameViewFilter(const ViewFilter& a, const ViewFilter& b) {
    if (a.kind != b.kind) return false;
    // The days are ignored for the other kinds, but the text below counts for every kind, dates
    // included.
    if (a.kind == 3 && (a.from != b.from || a.to != b.to)) return false;
    if (a.text.size() != b.text.size()) return false;
    for (size_t i = 0; i < a.text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a.text[i])) != std::tolower(static_cast<unsigned char>(b.text[i])))
            return false;
    return true;
}

std::string FilterDescription(const ViewFilter& f, const std::function<std::string(unsigned)>& text,
                              const std::function<std::string(int32_t)>& date) {
    switch (f.kind) {
    case 0: return {};
    case 1: return " [" + text(654) + Cut(f.text, kFilterTextShown) + "]";
    case 2: return " [" + text(655) + Cut(f.text, kFilterTextShown) + "]";
    case 4: return " [" + text(656) + Cut(f.text, kFilterTextShown) + "]";
    case 3:
        // An end day of 0 means a single day, just like an end equal to the start.
        if (f.to == 0 || f.to == f.from) return " [" + text(657) + date(f.from) + "]";
        return " [" + date(f.from) + text(658) + date(f.to) + "]";
    default: return " []";
    }
}

std::string ItemDescription(const MailItemHeader* header, const MailItemBody* body, const char* phoneFormat) {
    if (!header || !body) return {};
    const MailTextPart* part = body->text;
    // Only the first text part decides: none, or one of kind 0, makes the item a note; any other
    // kind is read as a phone message record.
    if (part == nullptr || part->kind == 0) return Cut(header->subject ? header->subject : "", kDescriptionMax);
    const auto* phone = static_cast<const MailPhoneMessage*>(part->text);
    return Formatted(phoneFormat, phone && phone->caller ? phone->caller : "");
}

std::string ItemDescriptionOfForm(bool phoneForm, std::optional<std::string_view> subjectOrCaller,
                                  const char* phoneFormat) {
    std::string t = subjectOrCaller ? Cut(*subjectOrCaller, kDescriptionMax) : std::string();
    return phoneForm ? Formatted(phoneFormat, t.c_str()) : t;
}

void StripCarriageReturns(char* text, bool (*isLead)(unsigned char)) {
    if (!text) return;
    char* out = text;
    for (char* p = text; *p;) {
        // Lead and trail byte move as a pair, so a trail byte equal to CR survives. The p[1] test
        // keeps a lead byte at the very end from carrying the loop past the NUL.
        if (isLead && isLead(static_cast<unsigned char>(*p)) && p[1]) {
            *out++ = *p++;
            *out++ = *p++;
            continue;
        }
        if (*p != '\r') *out++ = *p;
        ++p;
    }
    *out = 0;
}

unsigned SendResultText(int result) {
    switch (result) {
    case 0: return 234;
    case 1: return 499;
    case 2: return 512;
    case 20: return 513;
    case 29: return 715;
    case 32: return 511;
    default: return 520;
    }
}

std::optional<WindowListLine> ParseWindowListLine(std::string_view line) {
    WindowListLine l;
    size_t end = line.size();
    // Takes the five numbers from last to first: "My Box.fld 1 2 3 4 5" yields 5, 4, 3, 2, 1 and
    // leaves "My Box.fld".
    for (int i = 4; i >= 0; --i) {
        while (end > 0 && line[end - 1] == ' ') --end;
        size_t start = end;
        while (start > 0 && line[start - 1] != ' ') --start;
        // Fails when no word is left, or when the word begins the line and so leaves no file name.
        if (start == end || start == 0) return std::nullopt;
        auto r = std::from_chars(line.data() + start, line.data() + end, l.place[static_cast<size_t>(i)]);
        // from_chars stops at the first character it can't use, so "12a" is caught by the end
        // pointer, not by the error code.
        if (r.ec != std::errc() || r.ptr != line.data() + end) return std::nullopt;
        end = start;
    }
    while (end > 0 && line[end - 1] == ' ') --end;
    if (end == 0) return std::nullopt;
    size_t begin = 0;
    while (begin < end && line[begin] == ' ') ++begin;
    l.file = std::string(line.substr(begin, end - begin));
    return l;
}

std::string FormatWindowListLine(const WindowListLine& l) {
    std::string s = l.file;
    for (int v : l.place) s += " " + std::to_string(v);
    return s;
}

}  // namespace zmail
