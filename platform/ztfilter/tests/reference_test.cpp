// Our repeat-rule expansion against libical's icalrecur_iterator and our
// CSV field splitting against libcsv, on the rules and files of the filter
// tests and on generated tables. Differences with a known reason are listed
// with it, singly or by kind of rule: a listed case must still differ, a
// kind must show its difference at least once, and every other case must
// agree. The counts of each are printed.
#include <gtest/gtest.h>

#include <csv.h>
#include <libical/ical.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/ztfilter.h"
#include "platform/ztfilter/lines.h"
#include "platform/ztfilter/rrule.h"

namespace ztfilter {
namespace {

constexpr int kMinute = 9 * 60;   // every series starts at 09:00
constexpr int kWindowDays = 1200;  // expansion window from the start
constexpr size_t kMax = 400;

struct Series {
    std::string start;  // yyyymmdd
    std::string rule;
};

int32_t DayText8(const std::string& s) {
    return DayOf(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)));
}

std::string Text8(int32_t day) { return DayText(day, ""); }

std::vector<std::string> Ours(const Series& s) {
    RepeatRule rule;
    std::string reason;
    if (!ParseRepeatRule(s.rule, &rule, &reason)) return {"refused: " + reason};
    int64_t until = -1;
    if (!rule.until.empty()) {
        until = static_cast<int64_t>(DayText8(rule.until)) * 1440;
        if (rule.until.size() >= 15) until += std::stoi(rule.until.substr(9, 2)) * 60 + std::stoi(rule.until.substr(11, 2));
        else until += 1439;
    }
    const int32_t first = DayText8(s.start);
    bool more = false;
    std::vector<std::string> out;
    for (int32_t d : ExpandRepeatRule(rule, first, kMinute, until, first + kWindowDays, kMax, &more))
        out.push_back(Text8(d));
    return out;
}

// libical's days; a date UNTIL is handed over as the day's last second.
std::vector<std::string> Libical(const Series& s, bool whole_day_until) {
    std::string text = s.rule;
    const size_t u = text.find("UNTIL=");
    if (whole_day_until && u != std::string::npos && (u + 14 >= text.size() || text[u + 14] != 'T'))
        text.insert(u + 14, "T235959");
    const icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
    if (rule.freq == ICAL_NO_RECURRENCE) return {"refused by libical"};
    const icaltimetype start = icaltime_from_string((s.start + "T090000").c_str());
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (!it) return {"refused by libical"};
    const int32_t last = DayText8(s.start) + kWindowDays;
    std::vector<std::string> out;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && out.size() < kMax;
         t = icalrecur_iterator_next(it)) {
        const int32_t day = DayOf(t.year, t.month, t.day);
        if (day > last) break;
        out.push_back(Text8(day));
    }
    icalrecur_iterator_free(it);
    return out;
}

// libical's days with the start put first when libical leaves it out, and
// COUNT then cutting the last.
std::vector<std::string> WithStart(const Series& s, std::vector<std::string> days) {
    if (!days.empty() && days[0] == s.start) return days;
    days.insert(days.begin(), s.start);
    const size_t c = s.rule.find("COUNT=");
    const size_t count = c == std::string::npos ? kMax : std::stoul(s.rule.substr(c + 6));
    if (days.size() > count || days.size() > kMax) days.pop_back();
    return days;
}

std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (size_t i = 0; i < v.size() && i < 12; ++i) out += (i ? " " : "") + v[i];
    return v.size() > 12 ? out + " ... (" + std::to_string(v.size()) + ")" : out;
}

// The rules of the filter tests.
const std::vector<Series> kCorpus = {
    {"20270129", "FREQ=MONTHLY;BYDAY=-1FR;COUNT=4"},
    {"20270101", "FREQ=DAILY;INTERVAL=3;UNTIL=20270110"},
    {"20270104", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=5"},
    {"20270131", "FREQ=MONTHLY;COUNT=3"},
    {"20270131", "FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=3"},
    {"20270101", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=3"},
    {"20271125", "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=3"},
    {"20280229", "FREQ=YEARLY;COUNT=2"},
    {"20270101", "FREQ=YEARLY;BYYEARDAY=1,-1;COUNT=3"},
    {"20270104", "FREQ=YEARLY;BYWEEKNO=1;COUNT=2"},
    {"20270105", "FREQ=WEEKLY;WKST=SU;BYDAY=TU,SU;INTERVAL=2;COUNT=4"},
    {"20270104", "FREQ=DAILY;COUNT=5"},
    {"20270104", "FREQ=DAILY;COUNT=9"},
    {"20270101", "FREQ=DAILY"},
    {"20270308", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU"},
    {"20271101", "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU"},
};

// FREQ x INTERVAL x BYDAY (with ordinals where the frequency allows them)
// x BYMONTHDAY x COUNT or UNTIL x starts on a Monday, a 31st, 29 February
// and the last day of a year.
std::vector<Series> Generated() {
    const char* const freqs[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    const char* const intervals[] = {"", ";INTERVAL=2", ";INTERVAL=3"};
    const char* const plain[] = {"", ";BYDAY=MO,WE,FR", ";BYDAY=SU", ";BYMONTHDAY=1,15,-1", ";BYMONTHDAY=31"};
    const char* const ordinals[] = {";BYDAY=1MO", ";BYDAY=-1FR", ";BYDAY=2TU,-2TH", ";BYDAY=FR;BYMONTHDAY=13"};
    const char* const ends[] = {";COUNT=7", ";UNTIL=20280301T090000", ";UNTIL=20270915"};
    const char* const starts[] = {"20270104", "20270131", "20280229", "20261231"};
    std::vector<Series> out;
    for (const char* f : freqs) {
        std::vector<const char*> parts(std::begin(plain), std::end(plain));
        if (f[0] == 'M' || f[0] == 'Y') parts.insert(parts.end(), std::begin(ordinals), std::end(ordinals));
        for (const char* i : intervals)
            for (const char* p : parts)
                for (const char* e : ends)
                    for (const char* s : starts) out.push_back({s, std::string("FREQ=") + f + i + p + e});
    }
    return out;
}

// Where we part from libical 3.0 on purpose. A case matching none of these
// and not listed below fails.
constexpr const char* kDateUntil =
    "UNTIL as a date: libical ends the series at that day's 00:00, we keep the whole day";
constexpr const char* kStartOffRule =
    "a start off the rule: we count DTSTART as the first occurrence (RFC 5545), libical 3.0 leaves it out";

bool Has(const Series& s, const char* part) { return s.rule.find(part) != std::string::npos; }

// Kinds of rule where libical 3.0 gives what RFC 5545 does not; the cases
// of a kind are counted as differing or agreeing, and each kind must show
// its difference at least once.
struct Kind {
    bool (*is)(const Series&);
    const char* reason;
};
const Kind kLibicalKinds[] = {
    {[](const Series& s) { return Has(s, "FREQ=DAILY") && Has(s, "BYMONTHDAY=") && Has(s, ",-"); },
     "FREQ=DAILY with a BYMONTHDAY below zero: libical 3.0 drops the negative days"},
    {[](const Series& s) { return Has(s, "FREQ=WEEKLY") && Has(s, "BYMONTHDAY="); },
     "BYMONTHDAY with FREQ=WEEKLY, which RFC 5545 forbids: libical refuses the rule, we expand it"},
    {[](const Series& s) { return Has(s, "FREQ=YEARLY") && Has(s, "BYMONTHDAY=") && !Has(s, "BYMONTH="); },
     "FREQ=YEARLY with BYMONTHDAY and no BYMONTH: libical 3.0 keeps to the start's month, RFC 5545 takes every "
     "month"},
    {[](const Series& s) { return Has(s, "FREQ=WEEKLY") && Has(s, "INTERVAL=") && Has(s, "BYDAY=SU"); },
     "FREQ=WEEKLY, INTERVAL over 1, BYDAY after the start in the start's week: libical 3.0 counts the weeks from "
     "the first match, RFC 5545 from the start's week (WKST=MO)"},
};

// Single cases, with why.
const std::map<std::string, const char*> kListedRuleDifferences = {
    {"20270104 FREQ=YEARLY;BYWEEKNO=1;COUNT=2",
     "BYWEEKNO without BYDAY: we keep the start's weekday (Monday), libical 3.0 gives the Friday of the week"},
};

TEST(ReferenceRepeatRules, ExpansionAgreesWithLibical) {
    std::vector<Series> all = kCorpus;
    const std::vector<Series> generated = Generated();
    all.insert(all.end(), generated.begin(), generated.end());
    std::map<std::string, size_t> counts;
    size_t listed = 0;
    for (const Series& s : all) {
        const std::string key = s.start + " " + s.rule;
        const std::vector<std::string> ours = Ours(s);
        const auto known = kListedRuleDifferences.find(key);
        if (known != kListedRuleDifferences.end()) {
            EXPECT_NE(ours, WithStart(s, Libical(s, true))) << key << " is listed (" << known->second << ") but agrees";
            ++listed;
            continue;
        }
        const Kind* kind = nullptr;
        for (const Kind& k : kLibicalKinds)
            if (k.is(s)) kind = &k;
        const std::vector<std::string> theirs = Libical(s, false), whole = Libical(s, true);
        const char* why = ours == theirs                                                   ? "agree"
                          : ours == whole                                                  ? kDateUntil
                          : ours == WithStart(s, theirs) || ours == WithStart(s, whole)  ? kStartOffRule
                                                                                         : nullptr;
        if (kind) {
            ++counts[std::string(why ? "  agree: " : "differ: ") + kind->reason];
            continue;
        }
        if (why) { ++counts[why]; continue; }
        ADD_FAILURE() << key << "\n ours:    " << Join(ours) << "\n libical: " << Join(theirs);
    }
    EXPECT_EQ(listed, kListedRuleDifferences.size()) << "a listed difference is no longer generated";
    for (const Kind& k : kLibicalKinds) EXPECT_GT(counts[std::string("differ: ") + k.reason], 0u) << k.reason;
    std::printf("repeat rules: %zu cases, %zu listed differences\n", all.size(), listed);
    for (const auto& [what, n] : counts) std::printf("  %zu %s\n", n, what.c_str());
}

// libcsv's rows: every field as it stands (no trimming of spaces or tabs).
using Rows = std::vector<std::vector<std::string>>;

struct Collect {
    Rows rows;
    std::vector<std::string> row;
};

Rows Libcsv(const std::string& text, char sep) {
    csv_parser p;
    EXPECT_EQ(csv_init(&p, 0), 0);
    csv_set_delim(&p, static_cast<unsigned char>(sep));
    csv_set_space_func(&p, [](unsigned char) { return 0; });
    Collect c;
    auto field = [](void* s, size_t n, void* data) {
        static_cast<Collect*>(data)->row.emplace_back(static_cast<const char*>(s), n);
    };
    auto row = [](int, void* data) {
        Collect* c = static_cast<Collect*>(data);
        c->rows.push_back(std::move(c->row));
        c->row.clear();
    };
    EXPECT_EQ(csv_parse(&p, text.data(), text.size(), field, row, &c), text.size());
    csv_fini(&p, field, row, &c);
    csv_free(&p);
    return c.rows;
}

Rows OursCsv(const std::string& text, char sep) {
    std::vector<CsvRow> rows;
    ReadFault fault;
    EXPECT_TRUE(CsvSplitRows(text, sep, &rows, &fault)) << fault.line << ": " << fault.reason;
    Rows out;
    for (CsvRow& r : rows) out.push_back(std::move(r.fields));
    return out;
}

// The files of the CSV tests and hand-picked edges.
const std::vector<std::string> kCsvCorpus = {
    "Subject;Start Date;Start Time;End Date;End Time;All day event;Description;Location;Categories\r\n"
    "\"Caf\xE9; \"\"big\"\" one\";05.01.2027;2:30 PM;05.01.2027;3:15 pm;False;\"two\r\nlines\";Hall;Work\r\n"
    "Holiday;2027-01-07;;2027-01-09;;True;;;\r\n"
    "\r\n"
    "Late;2027-01-08T22:00;;2027-01-09;01:00;;;;\r\n",
    "\xEF\xBB\xBF" "Title,Start,Start Time,End Time,Reminder On/Off,Reminder Date,Reminder Time,Priority,Notes\n"
    "Call \xE2\x82\xAC \xE2\x98\x83,2027-03-01,09:00,09:30,True,2027-03-01,08:45,High,\n"
    "Plan,2027-03-02,,,,,,Low,\"x,y\"\n",
    "Subject\tStart Date\tNotes\n a \t2027-01-05\t\"tab\there\"\n",
    "a,b\rc,d\r",
    "a,\"\",b\n,,\n\"\"\"\",\"x\"\"\"\n",
    "no newline,at \"the\" end",
};

// Fields of every kind, joined with ",", ";" or tab, rows ended with
// CR LF, LF or nothing.
std::vector<std::string> GeneratedCsv(char sep) {
    const std::string s(1, sep);
    const std::vector<std::string> fields = {
        "plain", "", "\"quoted\"", "\"dou\"\"bled\"", "\"with" + s + "separator\"", "\"two\r\nlines\"",
        "\"lf\nonly\"", "\"\"", "\"\"\"\"", "mid\"quote", " spaced ", "\"a,b;c\td\"", "Caf\xC3\xA9",
    };
    const char* const ends[] = {"\r\n", "\n"};
    std::vector<std::string> out;
    for (size_t n = 1; n <= 3; ++n)
        for (size_t a = 0; a < fields.size(); ++a)
            for (const char* end : ends) {
                std::string text;
                for (size_t r = 0; r < 3; ++r) {
                    for (size_t k = 0; k < n; ++k) text += (k ? s : "") + fields[(a + r * 5 + k * 3) % fields.size()];
                    text += end;
                }
                out.push_back(text);
                out.push_back(text.substr(0, text.size() - std::string(end).size()));
            }
    return out;
}

// A row of one empty field ("" alone, or an empty line): we drop it as
// blank, libcsv hands over a row of one empty field for "" and skips an
// empty line.
bool OnlyBlankRowsDiffer(const Rows& ours, const Rows& theirs) {
    Rows kept;
    for (const auto& r : theirs)
        if (!(r.size() == 1 && r[0].find_first_not_of(" \t") == std::string::npos)) kept.push_back(r);
    return ours == kept;
}

TEST(ReferenceCsv, FieldsAgreeWithLibcsv) {
    size_t agreed = 0, blank = 0;
    auto check = [&](const std::string& text, char sep) {
        const Rows ours = OursCsv(text, sep), theirs = Libcsv(text, sep);
        if (ours == theirs) { ++agreed; return; }
        // The one listed difference: rows of a single empty field.
        EXPECT_TRUE(OnlyBlankRowsDiffer(ours, theirs)) << "separator " << int(sep) << ":\n" << text;
        ++blank;
    };
    for (const std::string& text : kCsvCorpus) check(text, CsvSeparator(text));
    for (const char sep : {',', ';', '\t'})
        for (const std::string& text : GeneratedCsv(sep)) check(text, sep);
    std::printf("csv: %zu files agree with libcsv, %zu differ only by rows of one empty field\n", agreed, blank);
}

}  // namespace
}  // namespace ztfilter
