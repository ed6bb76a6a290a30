// The CSV reader on files as spreadsheets and address books write them,
// its refusals with the line named, the writer and the round trip, the
// options of the request text and the text checks under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zie/csv.h"
#include "platform/zie/tests/csv_corpus.h"
#include "platform/zie/tests/refusal.h"
#include "platform/zie/text.h"

namespace zie {
namespace {

std::vector<std::vector<std::string>> Values(const CsvTable& t) {
    std::vector<std::vector<std::string>> out;
    for (const CsvRow& r : t.rows) out.push_back(r.values);
    return out;
}

TEST(CsvRead, SamplesAsTheyAreWritten) {
    for (const corpus::CsvSample& s : corpus::CsvSamples()) {
        CsvTable t;
        Fault fault;
        // A refused sample ends the whole test here, since the comparisons below would say nothing
        // about an empty table.
        ASSERT_TRUE(CsvRead(s.bytes, s.options, &t, &fault)) << s.name << ": line " << fault.line << " " << fault.what;
        EXPECT_EQ(t.header, s.header) << s.name;
        EXPECT_EQ(Values(t), s.rows) << s.name;
        std::vector<size_t> lines;
        for (const CsvRow& r : t.rows) lines.push_back(r.line);
        EXPECT_EQ(lines, s.lines) << s.name;
    }
}

TEST(CsvRead, BadFilesAreRefusedWithTheirLineAndNothingIsGiven) {
    const std::string wide(1025, ',');
    const std::string big(kCsvMaxRowBytes + 1, 'x');
    const Refusal cases[] = {
        {"unclosed quote", "a,b\r\n1,2\r\n3,\"open\r\nstill open\r\n", 3, "an unclosed quote"},
        {"text after a quote", "a,b\n\"x\"y,2\n", 2, "text after a closing quote"},
        {"wider row", "a,b\n1,2\n\"1,5\",2,3\n", 3, "a row wider than its header"},
        {"1,025 columns", wide + "\n", 1, "a row over 1,024 columns"},
        {"cut UTF-8", "a\nok\n\xC3(\n", 3, "bad UTF-8"},
        {"overlong UTF-8", "a\n\xC0\xAF\n", 2, "bad UTF-8"},
        {"surrogate", "a\n\"x\ny\xED\xA0\x80\"\n", 3, "bad UTF-8"},
        {"UTF-8 cut at the end", "a\nb\xE2\x82", 2, "bad UTF-8"},
        {"a marked file in 1252", "\xEF\xBB\xBF" "a\n\xE9t\xE9\n", 2, "bad UTF-8"},
        {"row over 1 MiB", "a\n" + big + "\n", 2, "a row over 1 MiB"},
        {"quoted row over 1 MiB", "a\n\"" + big + "\"\n", 2, "a row over 1 MiB"},
        {"empty", "", 1, "no header row"},
        {"mark only", "\xEF\xBB\xBF\r\n", 1, "no header row"},
    };
    for (const Refusal& c : cases) {
        CsvTable t;
        // Old content goes in first, so that the last check of the loop proves a refusal empties
        // the caller's table.
        t.header = {"left over"};
        Fault fault;
        CsvOptions o;
        // The byte order mark outranks the encoding asked for: this file is still checked as
        // UTF-8, where \xE9 followed by "t" is no valid sequence.
        if (std::string(c.name) == "a marked file in 1252") o.encoding = CsvEncoding::kWindows1252;
        EXPECT_FALSE(CsvRead(c.bytes, o, &t, &fault)) << c.name;
        EXPECT_EQ(fault.line, c.line) << c.name;
        EXPECT_EQ(fault.what, c.what) << c.name;
        EXPECT_TRUE(t.header.empty() && t.rows.empty()) << c.name;
    }
    // The bounds themselves are allowed.
    CsvTable t;
    Fault fault;
    // A row of n commas has n + 1 values, so 1,023 commas give 1,024 empty columns, exactly the
    // limit.
    EXPECT_TRUE(CsvRead(std::string(1023, ',') + "\n", {}, &t, &fault));
    EXPECT_EQ(t.header.size(), kCsvMaxColumns);
    EXPECT_TRUE(CsvRead("a\n" + std::string(kCsvMaxRowBytes, 'x') + "\n", {}, &t, &fault));
    EXPECT_EQ(t.rows.at(0).values.at(0).size(), kCsvMaxRowBytes);
    // The same bytes in 1252 are read, not refused.
    EXPECT_TRUE(CsvRead("a\n\xC3(\n", {',', CsvEncoding::kWindows1252}, &t, &fault));
    // Byte \xC3 is U+00C3 in the code page, which UTF-8 writes as \xC3\x83. Values in a table are
    // UTF-8 whatever the file's encoding was.
    EXPECT_EQ(t.rows.at(0).values.at(0), "\xC3\x83(");
}

TEST(CsvWrite, QuotesWhereNeededAndReadsBackEqual) {
    CsvTable t;
    t.header = {"Company", "Notes", "Phone"};
    t.rows = {{0, {"Harbour Print", "say \"hi\"", " 5550 4410"}},
              {0, {"Comma, Inc", "two\r\nlines", ""}},
              {0, {"Semi;colon", "tab\there", "\xE2\x82\xAC 5"}}};
    // A value is quoted when it holds the separator, a quote or a line break, or starts with a
    // space. A tab or semicolon needs no quotes while the comma separates.
    EXPECT_EQ(CsvWrite(t),
              "\xEF\xBB\xBF" "Company,Notes,Phone\r\n"
              "Harbour Print,\"say \"\"hi\"\"\",\" 5550 4410\"\r\n"
              "\"Comma, Inc\",\"two\r\nlines\",\r\n"
              "Semi;colon,tab\there,\xE2\x82\xAC 5\r\n");
    // With the semicolon as separator the quotes move: "Comma, Inc" loses them and "Semi;colon"
    // gains them.
    EXPECT_EQ(CsvWrite(t, ';'),
              "\xEF\xBB\xBF" "Company;Notes;Phone\r\n"
              "Harbour Print;\"say \"\"hi\"\"\";\" 5550 4410\"\r\n"
              "Comma, Inc;\"two\r\nlines\";\r\n"
              "\"Semi;colon\";tab\there;\xE2\x82\xAC 5\r\n");
    // A row of one empty value is not lost as a blank line.
    CsvTable one;
    one.header = {"Only"};
    one.rows = {{0, {""}}, {0, {"x"}}};
    EXPECT_EQ(CsvWrite(one), "\xEF\xBB\xBF" "Only\r\n\"\"\r\nx\r\n");
    for (const char sep : {',', ';', '\t'}) {
        CsvTable back;
        Fault fault;
        // The reader must get the separator the file was written with. With the tab, the value
        // holding a tab is the one that depends on quoting.
        ASSERT_TRUE(CsvRead(CsvWrite(t, sep), {sep, CsvEncoding::kUtf8}, &back, &fault)) << fault.what;
        EXPECT_EQ(back.header, t.header) << sep;
        EXPECT_EQ(Values(back), Values(t)) << sep;
    }
}

TEST(CsvOptions, FromTheRequestText) {
    struct Case {
        const char* text;
        bool ok;
        char separator;
        CsvEncoding encoding;
    };
    const Case cases[] = {
        {"", true, ',', CsvEncoding::kUtf8},
        {"windows-1252 semicolon", true, ';', CsvEncoding::kWindows1252},
        {"TAB, ANSI", true, '\t', CsvEncoding::kWindows1252},
        {"utf-8,comma", true, ',', CsvEncoding::kUtf8},
        {"semicolon latin-9", false, ',', CsvEncoding::kUtf8},
    };
    for (const Case& c : cases) {
        CsvOptions o;
        std::string unknown;
        // Words may be parted by spaces or commas and are matched without regard to case, so "TAB,
        // ANSI" gives a tab and Windows-1252.
        EXPECT_EQ(CsvOptionsFromText(c.text, &o, &unknown), c.ok) << c.text;
        // One unknown word spoils the whole text: "semicolon latin-9" leaves the separator at the
        // comma, although its first word is known.
        EXPECT_EQ(o.separator, c.separator) << c.text;
        EXPECT_EQ(o.encoding, c.encoding) << c.text;
        EXPECT_EQ(unknown, c.ok ? "" : "latin-9") << c.text;
    }
}

TEST(Text, Utf8CheckAndTheCodePage) {
    const struct {
        std::string text;
        size_t bad;
    } checks[] = {
        {"plain", std::string::npos},
        {"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", std::string::npos},
        {"ab\x80", 2},
        {"\xE0\x9F\x80", 0},  // overlong
        {"a\xF4\x90\x80\x80", 1},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"ok\xC2", 2},
    };
    // The offset is that of the first byte of the bad sequence, not the byte where decoding gave
    // up: "ok\xC2" ends too early and gives 2, the place of \xC2.
    for (const auto& c : checks) EXPECT_EQ(Utf8BadOffset(c.text), c.bad) << c.text;
    // Byte \x81 has no character in the code page and passes through as U+0081, so the conversion
    // loses no byte.
    EXPECT_EQ(Cp1252ToUtf8("\x80\x81\x9F\xA0\xFC"), "\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xBC");
    EXPECT_EQ(LineOfOffset("a\r\nb\rc\nd", 7), 4u);
}

}  // namespace
}  // namespace zie
