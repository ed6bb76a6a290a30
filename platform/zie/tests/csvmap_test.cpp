// The CSV driver's mapping: columns to fields by name, keywords and
// notepads, what has no field kept in notepad 1, export then import
// giving equal records, and refused input giving nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zie/csvmap.h"
#include "platform/zie/tests/csv_corpus.h"
#include "platform/zie/tests/recordfixture.h"

namespace zie {
namespace {

// Runs whole CSV files through CsvImport and CsvExport against the fixture database and checks
// where each value lands in the records. Import takes UTF-8 or Windows-1252 bytes and leaves ANSI
// text in the records, so the checks convert one side before comparing. A value that fits no field
// goes to notepad 1 with a label, and a FitReport tells why. The same database must serve both
// directions, because columns are matched to fields by the names it holds. "Notepad 1" in the
// reports is index 0 in the code.
TEST(CsvMap, ColumnsFindTheirFieldsAndTheRestIsKept) {
    const Database db = fixture::DatabaseOf(2);
    const std::string file =
        "company; NAME ;Field 40;Keywords;orders;Hobby;Birthday;\r\n"
        "Acme;Ann Lee;x40;vip, press;first order;chess;1990-01-01;loose\r\n"
        ";;;;;;;\r\n"
        "\"Caf\xC3\xA9\";;;;;;soon;\r\n";
    std::vector<Record> records;
    std::vector<FitReport> report;
    Fault fault;
    ASSERT_TRUE(CsvImport(file, "semicolon", db, &records, &report, &fault)) << fault.what;
    ASSERT_EQ(records.size(), 2u);  // the empty row is no record
    const Record& a = records[0];
    EXPECT_EQ(a.text[0], "Acme");
    EXPECT_EQ(a.text[2], "Ann Lee");
    EXPECT_EQ(a.text[40], "x40");
    // The cell is split at the comma, and each keyword is trimmed and put in capitals.
    EXPECT_EQ(a.keywords, (std::vector<std::string>{"VIP", "PRESS"}));
    // The column "orders" matches the notepad named "Orders", index 1, so its text goes there
    // without a label or a report.
    EXPECT_EQ(a.NotepadText(1), "first order");
    EXPECT_EQ(a.day[17], 726467);
    // The eighth header cell is empty, so its value is labelled by position, counted from 1.
    EXPECT_EQ(a.NotepadText(0), "Hobby: chess\nColumn 8: loose");
    EXPECT_EQ(records[1].text[0], "Caf\xE9");
    EXPECT_EQ(records[1].NotepadText(0), "Birthday: soon");
    std::vector<std::string> lines;
    for (const FitReport& r : report) lines.push_back(FitReportText(r));
    // Reports follow the rows, and within a row the columns. Values that found a field, a keyword
    // or a notepad leave none.
    EXPECT_EQ(lines, (std::vector<std::string>{"Line 2: \"Hobby\" has no field; kept in notepad 1",
                                               "Line 2: \"Column 8\" has no field; kept in notepad 1",
                                               "Line 4: \"Birthday\" is not a date (YYYY-MM-DD); kept in notepad 1"}));
}

TEST(CsvMap, TheCorpusImportsWithNothingLost) {
    const Database db = fixture::DatabaseOf(2);
    for (const corpus::CsvSample& s : corpus::CsvSamples()) {
        // The sample's options are turned back into request words, because CsvImport takes text
        // rather than CsvOptions. An empty text stands for comma and UTF-8.
        std::string text2 = s.options.separator == ';' ? "semicolon" : s.options.separator == '\t' ? "tab" : "";
        if (s.options.encoding == CsvEncoding::kWindows1252) text2 += " windows-1252";
        std::vector<Record> records;
        std::vector<FitReport> report;
        Fault fault;
        ASSERT_TRUE(CsvImport(s.bytes, text2, db, &records, &report, &fault)) << s.name << ": " << fault.what;
        // Records and rows are paired by index below, so an equal count comes first. An empty row
        // would give no record and shift the pairs.
        ASSERT_EQ(records.size(), s.rows.size()) << s.name;
        // Each value lands in a field of its column's name or whole in notepad 1.
        for (size_t i = 0; i < records.size(); ++i) {
            const std::string pad = Cp1252ToUtf8(records[i].NotepadText(0));
            for (size_t c = 0; c < s.rows[i].size(); ++c) {
                const std::string& v = s.rows[i][c];
                // An empty value leaves no trace in a record, not even a label in notepad 1, so
                // there is nothing to look for.
                if (v.empty()) continue;
                const std::string name = Utf8ToAnsi(s.header[c], nullptr);
                const int f = FieldOfName(db, name);
                // The value takes the same way as in the import, through ANSI and the notepad's
                // line breaks, so a character the code page lacks is looked for as "?".
                const std::string lines = Cp1252ToUtf8(NoteLines(Utf8ToAnsi(v, nullptr)));
                if (f >= 0) EXPECT_EQ(Cp1252ToUtf8(records[i].text[static_cast<size_t>(f)]), v) << s.name;
                else if (NotepadOfName(db, name) >= 0) EXPECT_NE(pad.find(lines), std::string::npos) << s.name;
                else EXPECT_NE(pad.find(s.header[c] + ": " + lines), std::string::npos) << s.name << " " << v;
            }
        }
    }
}

TEST(CsvMap, ExportThenImportGivesEqualRecords) {
    // Level 0 has 38 fields and level 2 has 76, so field 60 below can be filled only at level 2.
    for (const int level : {0, 2}) {
        Database db = fixture::DatabaseOf(level);
        db.fields[1].name.clear();  // an unnamed field travels as "Field 1"
        Record a, b;
        a.text[1] = "Ms";
        a.text[0] = "Harbour \"Print\", Ltd";
        a.text[2] = "Tom Baxter";
        // Records hold code page bytes: \xF6 and \x80 must become UTF-8 in the file and come back
        // as the same single bytes.
        a.text[5] = "K\xF6ln \x80";
        // The outer spaces belong to the value and must survive both the writer and the import.
        a.text[12] = " padded ";
        a.day[17] = 730178;
        a.keywords = {"VIP", "K\xD6LN"};
        a.notepads[0] = "two\nlines";
        b.notepads[1] = "an order, \"quoted\"";
        b.text[36] = "only a note field";
        if (level) b.text[60] = "level two";
        std::string bytes;
        Fault fault;
        ASSERT_TRUE(CsvExport(db, {a, b}, "", &bytes, &fault));
        EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        // Columns stand in field order, so the unnamed field 1 comes right after Company. The
        // import finds it again by the name "Field 1".
        EXPECT_EQ(bytes.substr(3, 17), "Company,Field 1,N");
        std::vector<Record> back;
        std::vector<FitReport> report;
        ASSERT_TRUE(CsvImport(bytes, "", db, &back, &report, &fault)) << fault.what;
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].text, a.text) << level;
        EXPECT_EQ(back[0].day, a.day) << level;
        EXPECT_EQ(back[1].text, b.text) << level;
        EXPECT_EQ(back[0].keywords, a.keywords) << level;
        EXPECT_TRUE(back[1].keywords.empty()) << level;
        for (int n = 0; n < kNotepadCount; ++n) {
            EXPECT_EQ(back[0].NotepadText(n), a.NotepadText(n)) << level << " notepad " << n;
            EXPECT_EQ(back[1].NotepadText(n), b.NotepadText(n)) << level << " notepad " << n;
        }
        // The message is built only when the check fails, so report[0] is not touched while the
        // report is empty.
        EXPECT_TRUE(report.empty()) << FitReportText(report[0]);
    }
}

// A quoted value with a line break: the field cannot hold it, so the whole
// value goes to notepad 1 under the field's name, and the report says so.
TEST(CsvMap, ALineBreakInAFieldGoesWholeToNotepadOne) {
    const Database db = fixture::DatabaseOf(2);
    const std::string file = "Company,City,Notes\r\n\"Acme\r\nPty\",\"K\xC3\xB6ln\",\"a\r\nb\"\r\n";
    std::vector<Record> back;
    std::vector<FitReport> report;
    Fault fault;
    ASSERT_TRUE(CsvImport(file, "", db, &back, &report, &fault)) << fault.what;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].text[0], "");
    EXPECT_EQ(back[0].text[5], "K\xF6ln");
    // The notepad's own text comes before the kept values, although the Company column stands
    // before Notes in the file.
    EXPECT_EQ(back[0].NotepadText(0), "a\nb\nCompany: Acme\nPty");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(FitReportText(report[0]), "Line 2: \"Company\" has line breaks its field cannot hold; kept in notepad 1");
}

TEST(CsvMap, RefusedInputGivesNothing) {
    const Database db = fixture::DatabaseOf(0);
    struct {
        std::string file;
        const char* text2;
        size_t line;
    } const cases[] = {
        {"a,b\n1,\"open\n", "", 2},
        {"a,b\n1,2\n1,2,3\n", "", 3},
        {"a\n\xC3(\n", "", 2},
        {"a\n1\n", "pipe", 0},
    };
    for (const auto& c : cases) {
        // One record is put in beforehand, so that the empty check below proves a refusal clears
        // the caller's list. The second case also has a valid row before the bad one, and that row
        // is not given either.
        std::vector<Record> records(1);
        std::vector<FitReport> report;
        Fault fault;
        EXPECT_FALSE(CsvImport(c.file, c.text2, db, &records, &report, &fault)) << c.file;
        EXPECT_EQ(fault.line, c.line) << c.file;
        EXPECT_TRUE(records.empty());
    }
    std::string out;
    Fault fault;
    // The option word is checked even when there is no record to write.
    EXPECT_FALSE(CsvExport(db, {}, "pipe", &out, &fault));
}

}  // namespace
}  // namespace zie
