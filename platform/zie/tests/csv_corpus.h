// Small CSV files as spreadsheets and address books write them, byte for
// byte, with what a reader must make of them.
#pragma once

#include <string>
#include <vector>

#include "platform/zie/csv.h"

namespace zie {
namespace corpus {

struct CsvSample {
    const char* name;
    std::string bytes;
    CsvOptions options;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<size_t> lines;  // where each row begins
};

inline std::vector<CsvSample> CsvSamples() {
    CsvOptions semicolon1252{';', CsvEncoding::kWindows1252};
    CsvOptions tab1252{'\t', CsvEncoding::kWindows1252};
    return {
        // "CSV UTF-8" of a spreadsheet: a byte order mark, CR LF rows, a
        // cell with Alt+Enter (LF alone), quotes doubled, a quoted comma.
        {"spreadsheet utf-8",
         "\xEF\xBB\xBF" "Company,Contact,Street,Notes\r\n"
         "Harbour Print,Tom Baxter,\"12 Quay St, Pier 3\",\"Asks for \"\"rush\"\" jobs\"\r\n"
         "Caf\xC3\xA9 M\xC3\xBCller,Jos\xC3\xA9 Garc\xC3\xAD" "a,\"Hauptstra\xC3\x9F" "e 5\nHinterhaus\",\r\n",
         {},
         {"Company", "Contact", "Street", "Notes"},
         {{"Harbour Print", "Tom Baxter", "12 Quay St, Pier 3", "Asks for \"rush\" jobs"},
          {"Caf\xC3\xA9 M\xC3\xBCller", "Jos\xC3\xA9 Garc\xC3\xAD" "a", "Hauptstra\xC3\x9F" "e 5\nHinterhaus", ""}},
         {2, 3}},
        // A German spreadsheet saving "CSV (semicolon)" in its ANSI code
        // page: decimal commas unquoted, the euro sign 0x80.
        {"semicolon windows-1252",
         "Firma;Ort;Umsatz;Bemerkung\r\n"
         "B\xE4" "ckerei Schulz;M\xFCnchen;1.250,50;\"Preis \x80 netto; ohne MwSt\"\r\n"
         "Stra\xDF" "enbau GmbH;K\xF6ln;;\r\n",
         semicolon1252,
         {"Firma", "Ort", "Umsatz", "Bemerkung"},
         {{"B\xC3\xA4" "ckerei Schulz", "M\xC3\xBCnchen", "1.250,50", "Preis \xE2\x82\xAC netto; ohne MwSt"},
          {"Stra\xC3\x9F" "enbau GmbH", "K\xC3\xB6ln", "", ""}},
         {2, 3}},
        // An address book's export: UTF-8 without a mark, LF rows, short
        // rows for empty trailing cells, a blank line at the end, a value
        // over three lines.
        {"address book utf-8",
         "First Name,Last Name,E-mail Address,Notes\n"
         "Lisa,Nguyen,lisa@harbour.example\n"
         "\"Sam\",Doyle,,\"line one\nline two\nline three\"\n"
         "Mark,Jensen\n"
         "\n",
         {},
         {"First Name", "Last Name", "E-mail Address", "Notes"},
         {{"Lisa", "Nguyen", "lisa@harbour.example"}, {"Sam", "Doyle", "", "line one\nline two\nline three"},
          {"Mark", "Jensen"}},
         {2, 3, 6}},
        // Tab separated text in the ANSI code page, CR LF, a typographic
        // quote (0x93 0x94) and a dash (0x96).
        {"tab windows-1252",
         "Company\tPhone\tTitle\r\n"
         "Swan Valley Computing\t5550 6000\t\x93" "Chief\x94 \x96 IT\r\n",
         tab1252,
         {"Company", "Phone", "Title"},
         {{"Swan Valley Computing", "5550 6000", "\xE2\x80\x9C" "Chief\xE2\x80\x9D \xE2\x80\x93 IT"}},
         {2}},
        // Old Macintosh line ends (CR alone) and a quoted CR LF inside.
        {"cr line ends",
         "Name,Note\r" "Adelaide Hills Bakery,\"two\r\nlines\"\r" "Blue Gum,\"\"\r",
         {},
         {"Name", "Note"},
         {{"Adelaide Hills Bakery", "two\r\nlines"}, {"Blue Gum", ""}},
         {2, 4}},
    };
}

}  // namespace corpus
}  // namespace zie
