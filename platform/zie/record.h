// What both drivers share between a file and the contact program: the
// database's fields as the import block describes them, one record of
// field values by field number, and the rules that fit a value from a file
// into a field. Window-free.
//
// Fitting a value (UTF-8 from the readers) into a record:
//   - the value goes into the ANSI code page (Windows-1252); a character it
//     lacks becomes "?" and is reported;
//   - a date field takes "YYYY-MM-DD" or "YYYYMMDD" as a day number;
//   - a value with no field (no field of that name, a field of this level
//     already filled, a date that does not read), or longer than its field
//     at the database level, is kept whole in notepad 1 as a line
//     "name: value" and reported;
//   - a value with a line break (CR, LF) for a field, all of which hold
//     one line, is kept whole in notepad 1 as "field name: value", its
//     line breaks kept, and reported;
//   - every case lands in the report list with the line it came from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zie {

constexpr int kFieldCount = 76;
constexpr int kNotepadCount = 10;
constexpr int kLevelZeroFieldCount = 38;
constexpr size_t kSlotTextMax = 255;  // a field's text at levels 1 and 2
constexpr size_t kKeywordMax = 16;

// The fixed fields of the field map that both mappings place by meaning.
constexpr int kFieldCompany = 0;
constexpr int kFieldName = 2;
constexpr int kFieldSurnameKey = 37;
constexpr int kFieldAddress1[5] = {3, 4, 5, 6, 7};
constexpr int kFieldAddress2[5] = {21, 22, 23, 24, 25};
constexpr int kFieldPhones[4] = {8, 9, 10, 11};
constexpr int kFieldPosition = 12;
constexpr int kFieldDepartment = 13;

struct FieldInfo {
    std::string name;  // ANSI, as the database names it
    bool date = false;
    size_t width = 0;  // longest text the field keeps; 0: not at this level
};

// The database as the import and export block describes it.
struct Database {
    std::string file;
    std::string description;
    int level = 0;
    std::array<FieldInfo, kFieldCount> fields;
    std::array<std::string, kNotepadCount> notepads;
};

// Reads the 3,166-byte block (false when size is shorter); widths follow
// the level: the 38 fields of level 0 each its own width, at levels 1 and
// 2 the width the database's files keep them at (one more for fields 2 and
// 12-16), the further fields 255 at levels 1 and 2.
bool ReadDatabase(const uint8_t* block, size_t size, Database* out);
// The fields a record of this level has, in field order.
std::vector<int> LevelFields(const Database& db);
// The field whose name equals name, ignoring case and blanks at either
// end; -1 for none, and for a field the level does not have.
int FieldOfName(const Database& db, std::string_view name);
// The notepad whose name equals name in the same way; -1 for none.
int NotepadOfName(const Database& db, std::string_view name);
// The notepad "Notepad n" names (n from 1) when that notepad has no name;
// -1 otherwise.
int UnnamedNotepadOf(const Database& db, std::string_view name);

// One record. Texts are ANSI; a date field's value is its day number
// (0 empty) and its text stays empty.
struct Record {
    size_t line = 0;  // where the record begins in its file (0: not from a file)
    std::array<std::string, kFieldCount> text;
    std::array<int32_t, kFieldCount> day{};
    std::vector<std::string> keywords;                 // trimmed, upper case
    std::array<std::string, kNotepadCount> notepads;   // by notepad name
    std::vector<std::string> overflow;                 // "name: value" lines for notepad 1

    // A notepad's text as it is sent; notepad 1 has its own text, then the
    // overflow lines. Lines end with LF alone (a notepad's hard break; CR
    // there would start a stamp).
    std::string NotepadText(int notepad) const;
    bool Empty() const;
};

enum class FitCase {
    kNoField,      // no field took the value: kept in notepad 1
    kTooLong,      // longer than its field: kept in notepad 1
    kBadDate,      // a date field's value did not read as a date: kept in notepad 1
    kLineBreak,    // a line break a one-line field cannot hold: kept in notepad 1 by the field's name
    kReplaced,     // characters the code page lacks became "?"
    kNotStored,    // left out on purpose (a photo, a sound)
};

struct FitReport {
    size_t line = 0;  // where the record begins in the file
    FitCase what = FitCase::kNoField;
    std::string name;   // the column or property, UTF-8
    std::string value;  // the value as read, UTF-8 (empty for kNotStored)
};
// One line of the closing report, e.g. `Line 4: "Fax 2" has no field; kept in notepad 1`.
std::string FitReportText(const FitReport& r);

// CR LF and lone CR as LF, the line break of notepads.
std::string NoteLines(std::string_view text);
// "YYYY-MM-DD" or "YYYYMMDD" as a day number; 0 when it is not a date.
int32_t DayOfText(std::string_view text);
// A day number as "YYYY-MM-DD"; empty for 0.
std::string TextOfDay(int32_t day);

// Fits the values of one record after another, collecting the report.
class Fitter {
public:
    Fitter(const Database& db, std::vector<FitReport>* report) : db_(db), report_(report) {}

    // A new record from the file's line: the record is emptied.
    void Start(Record* record, size_t line);
    // Into a field by number (the fixed fields, or a field the caller
    // found); name is what the file calls the value. False when the value
    // went to notepad 1 instead. An empty value is nothing to fit.
    bool Field(int field, std::string_view name, std::string_view value);
    // The first of fields that is empty takes the value (a second phone);
    // with none free it goes to notepad 1.
    bool FirstFree(const int* fields, size_t count, std::string_view name, std::string_view value);
    // By name: a field, then a notepad of that name; else notepad 1.
    bool Named(std::string_view name, std::string_view value);
    // A notepad's text (0-9); a notepad already holding text gets it on a
    // new line.
    void Notepad(int notepad, std::string_view name, std::string_view value);
    // A keyword; one longer than 16 characters goes to notepad 1.
    bool Keyword(std::string_view name, std::string_view value);
    // A value kept only in notepad 1 ("name: value").
    void Overflow(std::string_view name, std::string_view value, FitCase why = FitCase::kNoField);
    // A value left out on purpose.
    void NotStored(std::string_view name);

private:
    std::string Ansi(std::string_view name, std::string_view value);
    void Report(FitCase what, std::string_view name, std::string_view value);

    const Database& db_;
    std::vector<FitReport>* report_;
    Record* record_ = nullptr;
    size_t line_ = 0;
};

}  // namespace zie
