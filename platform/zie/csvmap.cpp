// The CSV mapping.
#include "platform/zie/csvmap.h"

#include <cstdlib>

namespace zie {

namespace {

// Both words are in capitals because ColumnOf compares them with a header it has already put in
// capitals.
constexpr char kFieldPrefix[] = "FIELD ";
constexpr char kKeywords[] = "KEYWORDS";

// A notepad's column: its name, "Notepad n" (counted from 1) for one
// without a name.
std::string NotepadHeader(const Database& db, int notepad) {
    const std::string& name = db.notepads[static_cast<size_t>(notepad)];
    return name.empty() ? "Notepad " + std::to_string(notepad + 1) : Cp1252ToUtf8(name);
}

// An unnamed field is numbered from 0, unlike the notepads: field 7 becomes "Field 7", which
// ColumnOf turns back into 7.
std::string FieldHeader(const Database& db, int field) {
    const std::string& name = db.fields[static_cast<size_t>(field)].name;
    return name.empty() ? "Field " + std::to_string(field) : Cp1252ToUtf8(name);
}

// What a column feeds: a field, a notepad, the keywords or notepad 1.
// Worked out once for the header, not for every value.
struct Column {
    enum Kind { kNone, kField, kNotepad, kKeywords } kind = kNone;
    // Holds an index only for kField and kNotepad; otherwise it is negative and must not be used.
    int field = -1;  // or the notepad
};

// The first match wins: a field's name, a notepad's name, an unnamed notepad, the keywords, then
// "Field n". A field therefore hides a notepad of the same name. A header that matches nothing
// stays kNone, and CsvImport sends its values to Overflow.
Column ColumnOf(const Database& db, const std::string& header) {
    Column c;
    // The database names are in the ANSI code page, so the UTF-8 header is converted before it is
    // compared.
    const std::string ansi = Utf8ToAnsi(header, nullptr);
    if ((c.field = FieldOfName(db, ansi)) >= 0) {
        c.kind = Column::kField;
        return c;
    }
    if ((c.field = NotepadOfName(db, ansi)) >= 0 || (c.field = UnnamedNotepadOf(db, ansi)) >= 0) {
        c.kind = Column::kNotepad;
        return c;
    }
    std::string upper = AsciiUpper(ansi);
    while (!upper.empty() && upper.back() == ' ') upper.pop_back();
    while (!upper.empty() && upper.front() == ' ') upper.erase(upper.begin());
    if (upper == kKeywords) {
        c.kind = Column::kKeywords;
        return c;
    }
    const std::string prefix = kFieldPrefix;
    // Allows one or two characters after the prefix, so "FIELD 40" passes and "FIELD 100" does
    // not. With the digits check below, this keeps atoi within 0 to 99.
    if (upper.size() > prefix.size() && upper.size() <= prefix.size() + 2 && upper.compare(0, prefix.size(), prefix) == 0) {
        const std::string digits = upper.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") == std::string::npos) {
            const int f = std::atoi(digits.c_str());
            // The range test must come first, as it guards the index. A field of width 0 is not
            // taken, and its column stays kNone.
            if (f < kFieldCount && db.fields[static_cast<size_t>(f)].width) {
                c.kind = Column::kField;
                c.field = f;
            }
        }
    }
    return c;
}

// Splits at semicolons and commas, so "a;b" gives "a" and "b". Blanks are not trimmed here, and
// empty pieces are passed on too: "a;" gives "a" and an empty text, and an empty value gives one
// empty text.
void PutKeywords(Fitter& fit, const std::string& header, const std::string& value) {
    size_t begin = 0;
    while (begin <= value.size()) {
        size_t end = value.find_first_of(";,", begin);
        if (end == std::string::npos) end = value.size();
        fit.Keyword(header, value.substr(begin, end - begin));
        begin = end + 1;
    }
}

}  // namespace

// Clears the result first and fills it only at the end, so a refused option or a bad file leaves
// it empty.
bool CsvImport(std::string_view file, std::string_view text2, const Database& db, std::vector<Record>* out,
               std::vector<FitReport>* report, Fault* fault) {
    out->clear();
    CsvOptions options;
    std::string unknown;
    if (!CsvOptionsFromText(text2, &options, &unknown)) return Fail(fault, 0, "an option not known: " + unknown);
    CsvTable table;
    if (!CsvRead(file, options, &table, fault)) return false;
    std::vector<Column> columns;
    for (size_t i = 0; i < table.header.size(); ++i) {
        // Done before ColumnOf so that values from a column without a header still carry a label:
        // the third becomes "Column 3".
        if (table.header[i].empty()) table.header[i] = "Column " + std::to_string(i + 1);
        columns.push_back(ColumnOf(db, table.header[i]));
    }
    std::vector<Record> records;
    records.reserve(table.rows.size());
    Fitter fit(db, report);
    for (const CsvRow& row : table.rows) {
        Record r;
        // Must precede the calls for the row's values, since they do not name the record they
        // fill.
        fit.Start(&r, row.line);
        // A short row just leaves its last columns unset. The index into columns holds because
        // CsvRead refuses a row wider than the header.
        for (size_t i = 0; i < row.values.size(); ++i) {
            const std::string& v = row.values[i];
            switch (columns[i].kind) {
            case Column::kField: fit.Field(columns[i].field, table.header[i], v); break;
            case Column::kNotepad: fit.Notepad(columns[i].field, table.header[i], v); break;
            case Column::kKeywords: PutKeywords(fit, table.header[i], v); break;
            case Column::kNone:
                if (!v.empty()) fit.Overflow(table.header[i], v);
                break;
            }
        }
        // Rows that filled nothing are dropped, so a record's index need not match its row's.
        if (!r.Empty()) records.push_back(std::move(r));
    }
    *out = std::move(records);
    return true;
}

bool CsvExport(const Database& db, const std::vector<Record>& records, std::string_view text2, std::string* out,
               Fault* fault) {
    CsvOptions options;
    std::string unknown;
    // Only the separator matters for the export; CsvWrite puts out UTF-8 whichever encoding is
    // named.
    if (!CsvOptionsFromText(text2, &options, &unknown)) return Fail(fault, 0, "an option not known: " + unknown);
    CsvTable table;
    const std::vector<int> fields = LevelFields(db);
    for (const int f : fields) table.header.push_back(FieldHeader(db, f));
    // Then the keywords and each notepad some record has text for, under
    // the headers the import reads them by.
    bool keywords = false;
    std::vector<int> notepads;
    for (int n = 0; n < kNotepadCount; ++n)
        for (const Record& r : records)
            if (!r.NotepadText(n).empty()) {
                notepads.push_back(n);
                break;
            }
    for (const Record& r : records) keywords = keywords || !r.keywords.empty();
    // ColumnOf tries field names first, so a second column of that name would be imported into the
    // field.
    if (keywords && FieldOfName(db, "Keywords") >= 0) keywords = false;  // a field of that name takes the column
    if (keywords) table.header.push_back("Keywords");
    for (const int n : notepads) table.header.push_back(NotepadHeader(db, n));
    for (const Record& r : records) {
        CsvRow row;
        for (const int f : fields) {
            const auto i = static_cast<size_t>(f);
            row.values.push_back(db.fields[i].date ? TextOfDay(r.day[i]) : Cp1252ToUtf8(r.text[i]));
        }
        if (keywords) {
            std::string list;
            // Joined by a semicolon, at which PutKeywords splits again. If that is also the
            // separator, CsvWrite quotes the value.
            for (const std::string& k : r.keywords) list += (list.empty() ? "" : ";") + Cp1252ToUtf8(k);
            row.values.push_back(list);
        }
        // A record without text for this notepad still adds an empty value, which keeps the row in
        // step with the header.
        for (const int n : notepads) row.values.push_back(Cp1252ToUtf8(r.NotepadText(n)));
        table.rows.push_back(std::move(row));
    }
    *out = CsvWrite(table, options.separator);
    return true;
}

}  // namespace zie
