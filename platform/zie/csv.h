// The CSV reader and writer of the CSV driver (RFC 4180): a header row,
// then one record a row; values come out and go in as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zie/text.h"

namespace zie {

constexpr size_t kCsvMaxColumns = 1024;
constexpr size_t kCsvMaxRowBytes = size_t{1} << 20;  // one row, its quoted line breaks included

enum class CsvEncoding { kUtf8, kWindows1252 };

struct CsvOptions {
    char separator = ',';  // ',', ';' or tab
    CsvEncoding encoding = CsvEncoding::kUtf8;  // a UTF-8 byte order mark overrides it
};

struct CsvRow {
    size_t line = 0;  // where the row begins
    std::vector<std::string> values;  // at most as many as the header has
};

struct CsvTable {
    std::vector<std::string> header;
    std::vector<CsvRow> rows;
};

// The options named by a request text: words apart by blanks or commas,
// "utf-8", "windows-1252" (or "cp1252", "ansi"), "comma", "semicolon",
// "tab"; an empty text keeps the defaults. False for a word not known.
bool CsvOptionsFromText(std::string_view text, CsvOptions* options, std::string* unknown);

// Reads the whole file; false (and an empty table) with the fault of the
// first line that breaks a rule, so nothing is handed on from a bad file.
bool CsvRead(std::string_view file, const CsvOptions& options, CsvTable* table, Fault* fault);

// The header and rows as UTF-8 with a byte order mark, CR LF after each
// row; a value holding the separator, a quote, a line break or a blank at
// either end is quoted, its quotes doubled; a row of one empty value is
// written as "" so that it is not read as a blank line.
std::string CsvWrite(const CsvTable& table, char separator = ',');

}  // namespace zie
