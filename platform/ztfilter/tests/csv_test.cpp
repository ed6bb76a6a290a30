// The CSV reader and writer: separators, quoting, encodings, dates and
// times of the common programs, faults and the round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ztfilter.h"

namespace ztfilter {
namespace {

// Day-month-year with "/" or ".", as PARSEDATE would read it here.
bool DayMonthYear(const char* text, int32_t* day) {
    int d, m, y;
    char a, b;
    // All five conversions must succeed and both separators agree: "05.01.2027" gives 5, '.', 1,
    // '.', 2027, while "05/01.2027" is refused.
    if (std::sscanf(text, "%d%c%d%c%d", &d, &a, &m, &b, &y) != 5 || a != b || (a != '/' && a != '.')) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    *day = DayOf(y, m, d);
    return true;
}

// For files that should read. It uses EXPECT because the ASSERT macros need a function returning
// void, so after a failure the caller still gets the result and must check its size before
// indexing.
ReadResult Read(const std::string& file) {
    ReadOptions options;
    options.parse_date = DayMonthYear;
    ReadResult out;
    ReadFault fault;
    EXPECT_TRUE(CsvRead(file, options, &out, &fault)) << fault.line << ": " << fault.reason;
    return out;
}

TEST(CsvRead, SpreadsheetFileWithSemicolonsQuotesAnd1252) {
    // As a spreadsheet saves it in Windows-1252 with ";" and a line break
    // in a quoted field.
    const std::string file =
        "Subject;Start Date;Start Time;End Date;End Time;All day event;Description;Location;Categories\r\n"
        "\"Caf\xE9; \"\"big\"\" one\";05.01.2027;2:30 PM;05.01.2027;3:15 pm;False;\"two\r\nlines\";Hall;Work\r\n"
        "Holiday;2027-01-07;;2027-01-09;;True;;;\r\n"
        "\r\n"
        "Late;2027-01-08T22:00;;2027-01-09;01:00;;;;\r\n";
    const ReadResult r = Read(file);
    // Three rows, as the blank one makes no item. ASSERT stops here, before an index could run
    // past the end.
    ASSERT_EQ(r.appointments.size(), 3u);
    const Item& a = r.appointments[0];
    // Subject, description and location are joined by line breaks. The doubled quotes become
    // single ones, the break inside the quoted field stays, and the 1252 byte passes through
    // unchanged.
    EXPECT_EQ(a.text, "Caf\xE9; \"big\" one\r\ntwo\r\nlines\r\nHall");
    EXPECT_EQ(a.date, DayOf(2027, 1, 5));
    // 2:30 PM is 14 * 60 + 30 = 870, and "pm" in small letters works too: 15 * 60 + 15 = 915.
    EXPECT_EQ(a.start, 870);
    EXPECT_EQ(a.end, 915);
    EXPECT_EQ(a.length, 45);
    const Item& h = r.appointments[1];
    EXPECT_EQ(h.end_date, DayOf(2027, 1, 9));
    EXPECT_EQ(h.start + h.end + h.length, 0);
    const Item& l = r.appointments[2];
    // The time comes from the date column, 22 * 60, because the start time field is empty.
    EXPECT_EQ(l.start, 1320);
    EXPECT_EQ(l.end_date, DayOf(2027, 1, 9));
    EXPECT_EQ(l.end, 60);
    EXPECT_EQ(r.report.read, 3u);
    EXPECT_EQ(r.report.left, std::vector<std::string>{"Categories"});
}

TEST(CsvRead, CalendarExportWithRemindersAndTasks) {
    const std::string file =
        "\xEF\xBB\xBF" "Title,Start,Start Time,End Time,Reminder On/Off,Reminder Date,Reminder Time,Priority,Notes\n"
        "Call \xE2\x82\xAC \xE2\x98\x83,2027-03-01,09:00,09:30,True,2027-03-01,08:45,High,\n"
        "Plan,2027-03-02,,,,,,Low,\"x,y\"\n";
    const ReadResult r = Read(file);
    ASSERT_EQ(r.appointments.size(), 2u);
    EXPECT_TRUE(r.appointments[0].alarm);
    // The reminder at 08:45 lies 15 minutes before the start at 09:00.
    EXPECT_EQ(r.appointments[0].lead, 15);
    // The euro sign has a place in Windows-1252, 0x80. The snowman has none, so it becomes "?" and
    // counts as replaced.
    EXPECT_EQ(r.appointments[0].text, "Call \x80 ?");
    EXPECT_EQ(r.report.replaced, 1u);
    // The same two rows are offered as tasks as well; High maps to 0 and Low to 3.
    EXPECT_EQ(r.tasks[0].priority, 0);
    EXPECT_EQ(r.tasks[1].priority, 3);
    EXPECT_EQ(r.tasks[1].text, "Plan\r\nx,y");
}

TEST(CsvRead, FaultsNameTheLine) {
    struct Case {
        std::string file;
        size_t line;
        const char* reason;
    };
    const std::string head = "Subject,Start Date,Start Time\r\n";
    const std::vector<Case> cases = {
        {head + "a,2027-01-01,09:00\r\n\"open,2027-01-02,10:00\r\n", 3, "an unclosed quote"},
        {head + "a,2027-01-01,09:00,extra\r\n", 2, "a row wider than its header"},
        {head + "a,2027-02-30,09:00\r\n", 2, "a bad date 2027-02-30"},
        {head + "a,someday,09:00\r\n", 2, "a bad date someday"},
        {head + "a,2027-01-01,25:00\r\n", 2, "a bad time 25:00"},
        {"Subject,Start Date,End Date\r\na,2027-01-05,2027-01-04\r\n", 2, "an end before its start"},
        {"\xEF\xBB\xBF" + head + "a\xC3,2027-01-01,\r\n", 2, "bad UTF-8"},
        {"Subject,Place\r\na,b\r\n", 1, "a header without a date column"},
        {head + "\"" + std::string(kMaxLineBytes + 1, 'x') + "\"\r\n", 2, "a row over 1 MiB"},
    };
    for (const Case& c : cases) {
        ReadResult out;
        ReadFault fault;
        // Default options, so DayMonthYear is not used here.
        EXPECT_FALSE(CsvRead(c.file, ReadOptions{}, &out, &fault)) << c.reason;
        EXPECT_EQ(fault.line, c.line) << c.reason;
        EXPECT_EQ(fault.reason, c.reason);
        // A fault leaves no partial result: the first case has a good row before the broken one,
        // and that row must not appear either.
        EXPECT_TRUE(out.appointments.empty());
    }
}

TEST(CsvWrite, RoundTripsThroughTheReader) {
    const int32_t d = DayOf(2027, 7, 5);
    const auto item = [](int32_t date, int32_t end, int16_t s, int16_t e, int16_t len, std::string text) {
        Item i;
        i.date = date, i.end_date = end, i.start = s, i.end = e, i.length = len, i.text = std::move(text);
        return i;
    };
    // Chosen for what is easily lost: quotes, a comma, a line break and an accented letter; an
    // event of three whole days; one that runs from 22:00 to 01:30 the next day; and spaces at
    // both ends of a text.
    std::vector<Item> apps = {item(d, d, 600, 645, 45, "Review, \"final\"\r\nWith \xE9quipe"),
                              item(d, d + 2, 0, 0, 0, "Holiday"), item(d, d + 1, 1320, 90, 0, " padded ")};
    apps[0].alarm = true;
    apps[0].lead = 10;
    WriteOptions w;
    const std::string file = CsvWrite(apps, false, w);
    // The file starts with the UTF-8 byte order mark, and the 1252 byte E9 must come out as C3 A9.
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(file.find("\"Review, \"\"final\"\"\",2027-07-05,10:00,2027-07-05,10:45,False,True,10,With \xC3\xA9quipe\r\n"),
              std::string::npos);
    const ReadResult back = Read(file);
    ASSERT_EQ(back.appointments.size(), apps.size());
    // Texts are compared one by one first, so a failure shows the text itself; the whole items
    // follow.
    for (size_t i = 0; i < apps.size(); ++i) EXPECT_EQ(back.appointments[i].text, apps[i].text);
    EXPECT_EQ(back.appointments, apps);
    std::vector<Item> tasks = {item(d, d + 3, 0, 0, 0, "Task"), item(d, d, 0, 0, 0, "Two\r\nlines")};
    tasks[0].priority = 2;
    tasks[1].priority = 0;
    // The flag selects the task form of the file, and the rows are then taken from the reader's
    // task list.
    EXPECT_EQ(Read(CsvWrite(tasks, true, w)).tasks, tasks);
}

}  // namespace
}  // namespace ztfilter
