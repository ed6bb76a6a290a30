// The record, the import block's field information and the fitting rules.
#include "platform/zie/record.h"

#include <cstdio>

#include "platform/cvntools.h"
#include "platform/zie.h"
#include "platform/zie/text.h"

namespace zie {

namespace {

// Text widths of the 38 fields a level-0 database has, and of the same
// fields in databases of the other levels (one more for fields 2 and 12-16).
constexpr uint8_t kLevelZeroWidth[kLevelZeroFieldCount] = {
    38, 9,  22, 30, 30, 30, 30, 10, 18, 18, 18, 18, 22, 22, 22, 22, 22, 20, 20,
    20, 20, 30, 42, 30, 30, 10, 23, 23, 23, 23, 23, 23, 36, 36, 36, 36, 76, 12,
};
// Indexed by field number like the table above, so an entry's position is its meaning.
// ReadDatabase uses this table for every level but 0.
constexpr uint8_t kStoredWidth[kLevelZeroFieldCount] = {
    38, 9,  23, 30, 30, 30, 30, 10, 18, 18, 18, 18, 23, 23, 23, 23, 23, 20, 20,
    20, 20, 30, 42, 30, 30, 10, 23, 23, 23, 23, 23, 23, 36, 36, 36, 36, 76, 12,
};

// The result is a view into the caller's text, so it must not outlive it. Only blanks and tabs go;
// line breaks stay.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Two blank names never match, so a column without a heading cannot land in a field or notepad
// that has no name.
bool SameName(std::string_view a, std::string_view b) {
    a = Trimmed(a);
    b = Trimmed(b);
    return !a.empty() && AsciiUpper(a) == AsciiUpper(b);
}

}  // namespace

std::string NoteLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR before LF is dropped and the LF copied on the next turn; any other CR becomes LF.
        // "a\r\nb\rc" gives "a\nb\nc".
        if (text[i] != '\r') out.push_back(text[i]);
        else if (i + 1 >= text.size() || text[i + 1] != '\n') out.push_back('\n');
    }
    return out;
}

bool ReadDatabase(const uint8_t* block, size_t size, Database* out) {
    using P = ImpExpParams;
    // The block is checked before any read, and the result is built in a local, so *out is
    // untouched when this returns false.
    if (!block || size < P::kSize) return false;
    Database db;
    db.file = codec::get_text<P::DbFile>(block);
    db.description = codec::get_text<P::DbDescription>(block);
    db.level = static_cast<int>(codec::get<P::DbLevel>(block));
    // Each entry holds a 2-byte date flag, then the name. A width of 0 marks a field the level
    // lacks; LevelFields, FieldOfName and the Fitter all go by that mark.
    for (int f = 0; f < kFieldCount; ++f) {
        const size_t at = P::Fields::offset + static_cast<size_t>(f) * P::kFieldEntry;
        FieldInfo& info = db.fields[static_cast<size_t>(f)];
        info.date = codec::get_u16(block, at) == 1;
        info.name = codec::get_text(block, at + 2, P::kFieldNameWidth);
        // The record and contact files keep the first 38 fields at about
        // their level-0 widths whatever the level.
        if (f < kLevelZeroFieldCount) info.width = db.level == 0 ? kLevelZeroWidth[f] : kStoredWidth[f];
        else info.width = db.level == 0 ? 0 : kSlotTextMax;
    }
    for (size_t n = 0; n < P::kNotepadNames; ++n)
        db.notepads[n] = codec::get_text(block, P::NotepadNames::offset + n * P::kNotepadNameWidth, P::kNotepadNameWidth);
    *out = std::move(db);
    return true;
}

// Gives 0 to 37 at level 0 and 0 to 75 at the other levels.
std::vector<int> LevelFields(const Database& db) {
    std::vector<int> out;
    for (int f = 0; f < kFieldCount; ++f)
        if (db.fields[static_cast<size_t>(f)].width) out.push_back(f);
    return out;
}

int FieldOfName(const Database& db, std::string_view name) {
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldInfo& info = db.fields[static_cast<size_t>(f)];
        // When two fields share a name, the lower number wins.
        if (info.width && SameName(info.name, name)) return f;
    }
    return -1;
}

int NotepadOfName(const Database& db, std::string_view name) {
    for (int n = 0; n < kNotepadCount; ++n)
        if (SameName(db.notepads[static_cast<size_t>(n)], name)) return n;
    return -1;
}

int UnnamedNotepadOf(const Database& db, std::string_view name) {
    const std::string upper = AsciiUpper(Trimmed(name));
    constexpr std::string_view kPrefix = "NOTEPAD ";
    // Allows one or two characters after the prefix, so with the digit check below std::stoi can
    // neither throw nor overflow.
    if (upper.size() <= kPrefix.size() || upper.size() > kPrefix.size() + 2 || upper.rfind(kPrefix, 0) != 0) return -1;
    const std::string digits = upper.substr(kPrefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int n = std::stoi(digits) - 1;
    // "Notepad 3" gives 2. "Notepad 0" and "Notepad 11" fall outside the range, and a notepad with
    // a name of its own is reached only by that name.
    return n >= 0 && n < kNotepadCount && Trimmed(db.notepads[static_cast<size_t>(n)]).empty() ? n : -1;
}

// The index is not checked and must be 0 to 9. Index 0 is the notepad the reports call notepad 1.
std::string Record::NotepadText(int notepad) const {
    std::string out = notepads[static_cast<size_t>(notepad)];
    if (notepad != 0) return out;
    for (const std::string& line : overflow) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

// The line number does not count, so a record fresh from Fitter::Start is empty.
bool Record::Empty() const {
    for (int f = 0; f < kFieldCount; ++f)
        if (!text[static_cast<size_t>(f)].empty() || day[static_cast<size_t>(f)]) return false;
    for (const std::string& n : notepads)
        if (!n.empty()) return false;
    return keywords.empty() && overflow.empty();
}

std::string FitReportText(const FitReport& r) {
    std::string out = "Line " + std::to_string(r.line) + ": \"" + r.name + "\" ";
    switch (r.what) {
    case FitCase::kNoField: return out + "has no field; kept in notepad 1";
    case FitCase::kTooLong: return out + "is too long for its field; kept in notepad 1";
    case FitCase::kBadDate: return out + "is not a date (YYYY-MM-DD); kept in notepad 1";
    case FitCase::kLineBreak: return out + "has line breaks its field cannot hold; kept in notepad 1";
    case FitCase::kReplaced: return out + "has characters the code page lacks; they became \"?\"";
    case FitCase::kNotStored: return out + "is not stored";
    }
    return out;
}

// Both forms are reduced to eight digits first: "2024-02-05" becomes "20240205", then year 2024,
// month 2, day 5. Ten characters with other separators leave no digits and give 0.
int32_t DayOfText(std::string_view text) {
    text = Trimmed(text);
    std::string digits;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    else if (text.size() == 8)
        digits = std::string(text);
    if (digits.size() != 8) return 0;
    for (const char c : digits)
        if (c < '0' || c > '9') return 0;
    const int year = std::stoi(digits.substr(0, 4));
    const int month = std::stoi(digits.substr(4, 2));
    const int day = std::stoi(digits.substr(6, 2));
    if (!DATEISVALID(day, month, year)) return 0;
    const int32_t n = DATETOJULIAN(day, month, year);
    // 0 stands for an empty date throughout, so a day number that is not positive counts as no
    // date.
    return n > 0 ? n : 0;
}

std::string TextOfDay(int32_t day) {
    if (day <= 0) return {};
    int d = 0, m = 0, y = 0;
    DATEFROMJULIAN(day, &d, &m, &y);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// Must come before any other call that stores a value, as record_ is null until then. The pointer
// is kept, so the record has to live until the next Start or the last value.
void Fitter::Start(Record* record, size_t line) {
    *record = Record{};
    record->line = line;
    record_ = record;
    line_ = line;
}

// Without a report list the values are still fitted and the cases are dropped.
void Fitter::Report(FitCase what, std::string_view name, std::string_view value) {
    if (report_) report_->push_back(FitReport{line_, what, std::string(name), std::string(value)});
}

std::string Fitter::Ansi(std::string_view name, std::string_view value) {
    size_t replaced = 0;
    std::string out = Utf8ToAnsi(value, &replaced);
    if (replaced) Report(FitCase::kReplaced, name, value);
    return out;
}

// One value can leave two reports: the reason it came here, and kReplaced when its name or text
// lost characters.
void Fitter::Overflow(std::string_view name, std::string_view value, FitCase why) {
    Report(why, name, value);
    size_t replaced = 0;
    std::string line = NoteLines(Utf8ToAnsi(name, &replaced) + ": " + Utf8ToAnsi(value, &replaced));
    if (replaced) Report(FitCase::kReplaced, name, value);
    record_->overflow.push_back(std::move(line));
}

void Fitter::NotStored(std::string_view name) { Report(FitCase::kNotStored, name, {}); }

bool Fitter::Field(int field, std::string_view name, std::string_view value) {
    if (value.empty()) return true;
    if (field < 0 || field >= kFieldCount || !db_.fields[static_cast<size_t>(field)].width) {
        Overflow(name, value);
        return false;
    }
    const auto f = static_cast<size_t>(field);
    const FieldInfo& info = db_.fields[f];
    // The first value keeps the field; a later one goes to the overflow lines rather than
    // replacing it.
    if (!record_->text[f].empty() || record_->day[f]) {
        Overflow(name, value);
        return false;
    }
    if (info.date) {
        const int32_t day = DayOfText(value);
        if (!day) {
            Overflow(name, value, FitCase::kBadDate);
            return false;
        }
        record_->day[f] = day;
        return true;
    }
    // Tested before the width, so a value that is also too long is reported only for its line
    // break.
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        // The field's own name heads the line, so that it can be put back.
        Report(FitCase::kLineBreak, name, value);
        // The database's name is ANSI and is turned to UTF-8 here because the next line converts
        // it back, as it must do for the caller's name.
        const std::string field = info.name.empty() ? std::string(name) : Cp1252ToUtf8(info.name);
        record_->overflow.push_back(NoteLines(Utf8ToAnsi(field, nullptr) + ": " + Ansi(name, value)));
        return false;
    }
    size_t replaced = 0;
    std::string ansi = Utf8ToAnsi(value, &replaced);
    // The width counts ANSI bytes, so an "é" takes one place though it has two bytes in UTF-8.
    // Replaced characters are reported only after this test, since Overflow converts again and
    // makes its own report.
    if (ansi.size() > info.width) {
        Overflow(name, value, FitCase::kTooLong);
        return false;
    }
    if (replaced) Report(FitCase::kReplaced, name, value);
    record_->text[f] = std::move(ansi);
    return true;
}

// The numbers in fields must be valid, as they index the arrays before Field can check them. Only
// the first free field is tried: a value too long for it goes to the overflow lines even if a
// later one is free.
bool Fitter::FirstFree(const int* fields, size_t count, std::string_view name, std::string_view value) {
    if (value.empty()) return true;
    for (size_t i = 0; i < count; ++i) {
        const auto f = static_cast<size_t>(fields[i]);
        if (db_.fields[f].width && record_->text[f].empty() && !record_->day[f])
            return Field(fields[i], name, value);
    }
    Overflow(name, value);
    return false;
}

bool Fitter::Named(std::string_view name, std::string_view value) {
    if (value.empty()) return true;
    // The database's names are ANSI, so the file's name is converted before comparing.
    const std::string ansiName = Utf8ToAnsi(name, nullptr);
    const int field = FieldOfName(db_, ansiName);
    // A field match is final: if that field is already filled, a notepad of the same name is not
    // tried.
    if (field >= 0) return Field(field, name, value);
    const int notepad = NotepadOfName(db_, ansiName);
    if (notepad >= 0) {
        Notepad(notepad, name, value);
        return true;
    }
    Overflow(name, value);
    return false;
}

void Fitter::Notepad(int notepad, std::string_view name, std::string_view value) {
    if (value.empty() || notepad < 0 || notepad >= kNotepadCount) return;
    std::string& text = record_->notepads[static_cast<size_t>(notepad)];
    if (!text.empty()) text += '\n';
    text += NoteLines(Ansi(name, value));
}

bool Fitter::Keyword(std::string_view name, std::string_view value) {
    const std::string_view trimmed = Trimmed(value);
    if (trimmed.empty()) return true;
    size_t replaced = 0;
    // Converted and upper-cased before the length test and the comparison, so "Red" and " RED "
    // are one keyword. A repeat is dropped without a report and still returns true.
    const std::string ansi = AsciiUpper(Utf8ToAnsi(trimmed, &replaced));
    if (ansi.size() > kKeywordMax) {
        Overflow(name, value, FitCase::kTooLong);
        return false;
    }
    if (replaced) Report(FitCase::kReplaced, name, value);
    for (const std::string& k : record_->keywords)
        if (k == ansi) return true;
    record_->keywords.push_back(ansi);
    return true;
}

}  // namespace zie
