// Our CSV reader against libcsv on the sample files and on generated
// input. libcsv runs with its spaces kept, in its lenient mode (its strict
// one refuses a quote inside a plain value, which spreadsheets read). It
// has no header rule, so a row wider than the header is left out of the
// comparison. Two kinds of difference are listed and counted: libcsv keeps
// text after a closing quote and takes an unclosed quote to the end of the
// file, where we refuse both.
#include <gtest/gtest.h>

#include <csv.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/zie/csv.h"
#include "platform/zie/tests/csv_corpus.h"
#include "platform/zie/text.h"

namespace zie {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Collect {
    Rows rows;
    std::vector<std::string> row;
};

void OnValue(void* s, size_t n, void* data) {
    static_cast<Collect*>(data)->row.emplace_back(s ? static_cast<const char*>(s) : "", n);
}
void OnRow(int, void* data) {
    Collect* c = static_cast<Collect*>(data);
    c->rows.push_back(std::move(c->row));
    c->row.clear();
}
int NoSpaces(unsigned char) { return 0; }

// libcsv's rows, header first; false when it refuses the bytes.
bool Libcsv(const std::string& bytes, char sep, Rows* out) {
    csv_parser p;
    if (csv_init(&p, 0) != 0) return false;
    csv_set_delim(&p, static_cast<unsigned char>(sep));
    csv_set_space_func(&p, NoSpaces);
    Collect c;
    bool ok = csv_parse(&p, bytes.data(), bytes.size(), OnValue, OnRow, &c) == bytes.size();
    ok = ok && csv_fini(&p, OnValue, OnRow, &c) == 0;
    csv_free(&p);
    *out = std::move(c.rows);
    return ok;
}

Rows Ours(const CsvTable& t) {
    Rows rows{t.header};
    for (const CsvRow& r : t.rows) rows.push_back(r.values);
    return rows;
}

TEST(CsvReference, SamplesReadAsLibcsvReadsThem) {
    for (const corpus::CsvSample& s : corpus::CsvSamples()) {
        std::string bytes = s.bytes;
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
        Rows theirs;
        ASSERT_TRUE(Libcsv(bytes, s.options.separator, &theirs)) << s.name;
        if (s.options.encoding == CsvEncoding::kWindows1252)
            for (auto& row : theirs)
                for (std::string& v : row) v = Cp1252ToUtf8(v);
        CsvTable t;
        Fault fault;
        ASSERT_TRUE(CsvRead(s.bytes, s.options, &t, &fault)) << s.name;
        EXPECT_EQ(Ours(t), theirs) << s.name;
    }
}

// Tables of awkward values written by our writer: both readers give the
// table back.
TEST(CsvReference, WrittenTablesReadBackInBoth) {
    const char* pieces[] = {"a", "Bb", " ", ",", ";", "\t", "\"", "\r", "\n", "\r\n", "\xC3\xA9", ""};
    std::mt19937 random(20261227);
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    int tables = 0;
    for (const char sep : {',', ';', '\t'}) {
        for (int n = 0; n < 300; ++n) {
            CsvTable t;
            const size_t columns = 1 + pick(5);
            for (size_t c = 0; c < columns; ++c) t.header.push_back("H" + std::to_string(c));
            for (size_t r = pick(6); r > 0; --r) {
                CsvRow row;
                for (size_t c = 1 + pick(columns); c > 0; --c) {
                    std::string v;
                    for (size_t k = pick(4); k > 0; --k) v += pieces[pick(std::size(pieces))];
                    row.values.push_back(v);
                }
                t.rows.push_back(row);
            }
            const std::string bytes = CsvWrite(t, sep);
            CsvTable back;
            Fault fault;
            ASSERT_TRUE(CsvRead(bytes, {sep, CsvEncoding::kUtf8}, &back, &fault)) << fault.what;
            Rows theirs;
            ASSERT_TRUE(Libcsv(bytes.substr(3), sep, &theirs));
            EXPECT_EQ(Ours(back), Ours(t));
            EXPECT_EQ(theirs, Ours(t));
            ++tables;
        }
    }
    std::printf("written tables read back equal in both: %d\n", tables);
}

// Bytes thrown together from the characters that matter.
TEST(CsvReference, GeneratedBytesSplitAlike) {
    const char alphabet[] = {'a', ',', '"', '\r', '\n', ' '};
    std::mt19937 random(1227);
    int agreed = 0, afterQuote = 0, unclosed = 0, wider = 0, empty = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        for (size_t k = random() % 24; k > 0; --k) bytes.push_back(alphabet[random() % sizeof alphabet]);
        CsvTable t;
        Fault fault;
        const bool ours = CsvRead(bytes, {}, &t, &fault);
        Rows theirs;
        const bool libcsv = Libcsv(bytes, ',', &theirs);
        if (ours) {
            ASSERT_TRUE(libcsv) << bytes;
            ASSERT_EQ(Ours(t), theirs) << bytes;
            ++agreed;
        } else if (fault.what == "text after a closing quote") {
            ++afterQuote;
        } else if (fault.what == "a row wider than its header") {
            ++wider;
        } else if (fault.what == "no header row") {
            ASSERT_TRUE(theirs.empty()) << bytes;
            ++empty;
        } else {
            ASSERT_EQ(fault.what, "an unclosed quote") << bytes;
            ++unclosed;
        }
    }
    std::printf("agreed %d, no rows in both %d; refused by us: text after a closing quote %d, an unclosed quote %d, "
                "a row wider than its header %d\n",
                agreed, empty, afterQuote, unclosed, wider);
    EXPECT_GT(afterQuote, 0);
    EXPECT_GT(unclosed, 0);
    EXPECT_GT(agreed, 1000);
}

}  // namespace
}  // namespace zie
