// The CSV driver's mapping between a table and the contact program's
// records. Window-free.
//
// Import: the header row names the columns. A column named as a field of
// the level (ignoring case and blanks at either end), or "Field n" for
// field n when no field bears that name, fills that field; one named as a
// notepad fills the notepad; "Keywords" (unless a field is named so) gives
// keywords apart by ';' or ','. Any other column, and a value too long for
// its field, is kept in notepad 1 (the fitting rules of record.h). Rows
// without any value are not records.
// Export: a header row of the level's field names ("Field n" for a field
// without a name), then one row per record; dates as YYYY-MM-DD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/zie/csv.h"
#include "platform/zie/record.h"
#include "platform/zie/text.h"

namespace zie {

// Reads and fits the whole file (the options from the second request
// text); false, with nothing given, when the file or the text is refused
// (the fault names the line; line 0 for the request text).
bool CsvImport(std::string_view file, std::string_view text2, const Database& db, std::vector<Record>* out,
               std::vector<FitReport>* report, Fault* fault);

// The table of the records as CSV bytes (UTF-8, CR LF); false with the
// fault when the request text names an option not known.
bool CsvExport(const Database& db, const std::vector<Record>& records, std::string_view text2, std::string* out,
               Fault* fault);

}  // namespace zie
