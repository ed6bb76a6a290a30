// The iCalendar reader and writer: content lines, texts and code page,
// times and zones, repeat rules, alarms, to-dos, faults and round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ztfilter.h"
#include "platform/ztfilter/rrule.h"
#include "platform/ztfilter/tests/zones.h"

namespace ztfilter {
namespace {

using testing::At;
using testing::CentralEurope;

// The local zone for reading and writing in these tests. Expected minutes of the day are central
// European wall time, so 09:00 UTC is 600 in January and 660 in July. Options hold only a pointer
// to it, which is why it lives for the whole run.
const CentralEurope kEurope;

std::string Cal(const std::string& body) { return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n"; }
std::string Event(const std::string& props) { return "BEGIN:VEVENT\r\nUID:u1\r\n" + props + "END:VEVENT\r\n"; }

// Expects success and prints the fault if there is one. With expand_to left at 0 a series is not
// cut at day 0: the rules with COUNT below still give all their days.
ReadResult Read(const std::string& file, int32_t expand_to = 0) {
    ReadOptions options;
    options.zone = &kEurope;
    options.expand_to = expand_to;
    ReadResult out;
    ReadFault fault;
    EXPECT_TRUE(IcalRead(file, options, &out, &fault)) << fault.line << ": " << fault.reason;
    return out;
}

// A US Eastern VTIMEZONE as calendar services write it.
const std::string kNewYork =
    "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\nDTSTART:19700308T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\nDTSTART:19701101T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

TEST(IcalRead, UnfoldsEscapesAndConvertsTexts) {
    // The fold splits the two bytes of "é"; "☃" has no place in 1252.
    const std::string file = Cal(Event(
        "DTSTART;VALUE=DATE:20270105\r\nSUMMARY:Caf\xC3\r\n \xA9 meeting\\, room \\;1\r\n"
        "DESCRIPTION:Line one\\nLine two \xE2\x82\xAC \xE2\x98\x83\r\nLOCATION;LANGUAGE=\"en\":Hall \\\\ B\r\n"));
    const ReadResult r = Read(file);
    ASSERT_EQ(r.appointments.size(), 1u);
    // Unfolding has to join raw bytes before any decoding, or the split letter would be bad UTF-8.
    // The escapes for comma, semicolon, line break and backslash are undone, and the LANGUAGE
    // parameter leaves no trace in the text.
    EXPECT_EQ(r.appointments[0].text, "Caf\xE9 meeting, room ;1\r\nLine one\r\nLine two \x80 ?\r\nHall \\ B");
    // Only the snowman counts; the accented letter and the euro sign both exist in 1252.
    EXPECT_EQ(r.report.replaced, 1u);
    EXPECT_EQ(r.report.read, 1u);
}

TEST(IcalRead, TimesOfTheKindsOfEvents) {
    struct Case {
        const char* name;
        std::string props;
        Item want;
    };
    // Takes the first day, last day, start, end and length, the times in minutes.
    const auto T = [](int32_t d, int32_t e, int16_t s, int16_t en, int16_t len) {
        Item i;
        i.date = d, i.end_date = e, i.start = s, i.end = en, i.length = len;
        return i;
    };
    const int32_t jan5 = DayOf(2027, 1, 5);
    // DTEND of a whole-day event is the day after its last, while end_date is the last day itself,
    // so an end on the 8th gives the 7th. An event that runs past midnight has length 0 and ends
    // on the next day. One that ends exactly at midnight stays on its own day, with its end drawn
    // back to 1439 and so 119 minutes long, not 120. In New York 09:00 is 14:00 UTC in winter,
    // here 15:00 or 900.
    const std::vector<Case> cases = {
        {"all-day", "DTSTART;VALUE=DATE:20270105\r\nDTEND;VALUE=DATE:20270106\r\n", T(jan5, jan5, 0, 0, 0)},
        {"multi-day", "DTSTART;VALUE=DATE:20270105\r\nDTEND;VALUE=DATE:20270108\r\n", T(jan5, jan5 + 2, 0, 0, 0)},
        {"all-day without end", "DTSTART;VALUE=DATE:20270105\r\n", T(jan5, jan5, 0, 0, 0)},
        {"UTC in winter", "DTSTART:20270105T090000Z\r\nDTEND:20270105T100000Z\r\n", T(jan5, jan5, 600, 660, 60)},
        {"UTC in summer", "DTSTART:20270705T090000Z\r\nDURATION:PT45M\r\n",
         T(DayOf(2027, 7, 5), DayOf(2027, 7, 5), 660, 705, 45)},
        {"floating", "DTSTART:20270105T090000\r\nDTEND:20270105T093000\r\n", T(jan5, jan5, 540, 570, 30)},
        {"over midnight", "DTSTART:20270105T220000\r\nDTEND:20270106T020000\r\n", T(jan5, jan5 + 1, 1320, 120, 0)},
        {"to midnight", "DTSTART:20270105T220000\r\nDTEND:20270106T000000\r\n", T(jan5, jan5, 1320, 1439, 119)},
        {"New York", "DTSTART;TZID=America/New_York:20270105T090000\r\nDTEND;TZID=America/New_York:20270105T100000\r\n",
         T(jan5, jan5, 900, 960, 60)},
    };
    for (const Case& c : cases) {
        // The New York zone precedes each event, also those that do not name it, so an unused
        // description must do no harm.
        const ReadResult r = Read(Cal(kNewYork + Event(c.props)));
        ASSERT_EQ(r.appointments.size(), 1u) << c.name;
        Item got = r.appointments[0];
        // The wanted items have no text, so this limits the comparison to the times.
        got.text.clear();
        EXPECT_EQ(got, c.want) << c.name << ": " << got.date << " " << got.end_date << " " << got.start << " "
                               << got.end << " " << got.length;
    }
}

TEST(IcalRead, ZonedSeriesAcrossBothDaylightChanges) {
    // 09:00 New York each day around the spring and autumn changes, seen in
    // central Europe: the two zones change on different Sundays.
    const ReadResult r = Read(Cal(kNewYork + Event("DTSTART;TZID=America/New_York:20270313T090000\r\n"
                                                   "DURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\n")));
    ASSERT_EQ(r.appointments.size(), 3u);
    // On 13 March 09:00 EST is 14:00 UTC and 15:00 here. A day later New York is on EDT, so 09:00
    // is 13:00 UTC and 14:00 here. The series must therefore step in New York wall time; adding 24
    // hours in UTC would keep 15:00.
    EXPECT_EQ(r.appointments[0].start, 15 * 60);  // EST, CET
    EXPECT_EQ(r.appointments[1].start, 14 * 60);  // EDT, CET
    EXPECT_EQ(r.appointments[2].start, 14 * 60);
    // 02:30 on the spring day does not exist in New York: it maps past
    // the change, to 03:30 EDT.
    const ReadResult spring = Read(Cal(kNewYork + Event("DTSTART;TZID=America/New_York:20270314T023000\r\n")));
    ASSERT_EQ(spring.appointments.size(), 1u);
    // 03:30 EDT is 07:30 UTC, which is 08:30 CET.
    EXPECT_EQ(spring.appointments[0].start, 8 * 60 + 30);
    const ReadResult autumn = Read(Cal(kNewYork + Event("DTSTART;TZID=America/New_York:20271030T090000\r\n"
                                                        "DURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=9\r\n")));
    ASSERT_EQ(autumn.appointments.size(), 9u);
    // The gap is six hours on 30 October, five while only Europe is back on standard time, and six
    // again from 7 November, the ninth day.
    const int want[9] = {15, 14, 14, 14, 14, 14, 14, 14, 15};  // Europe back on 31 Oct, New York on 7 Nov
    for (int i = 0; i < 9; ++i) EXPECT_EQ(autumn.appointments[i].start, want[i] * 60) << i;
}

TEST(IcalRead, ZonesNamedWithoutTheirDescription) {
    // 15 January and 15 July, 09:00 in the named zone, seen in central Europe.
    struct Case {
        const char* tzid;
        int winter, summer;  // minutes of the day here
    };
    // Sydney is at +11 in January, so 09:00 there is 22:00 UTC and 23:00 here on the day before.
    // In July it is at +10, giving 23:00 UTC and 01:00 here. Kolkata keeps +5:30 all year, so only
    // the change here moves it, from 04:30 to 05:30.
    const std::vector<Case> cases = {
        {"Europe/Berlin", 9 * 60, 9 * 60},
        {"America/New_York", 15 * 60, 15 * 60},
        {"Australia/Sydney", 23 * 60, 1 * 60},  // the day before: summer there in January
        {"Asia/Kolkata", 4 * 60 + 30, 5 * 60 + 30},
        {"UTC", 10 * 60, 11 * 60},
    };
    for (const Case& c : cases) {
        const std::string tz = c.tzid;
        // There is no VTIMEZONE in this calendar, so the zone has to be found by its name alone.
        // The two events share a UID but have no RECURRENCE-ID, and both are kept.
        const ReadResult r = Read(Cal(Event("DTSTART;TZID=" + tz + ":20270115T090000\r\n") +
                                      Event("DTSTART;TZID=" + tz + ":20270715T090000\r\n")));
        ASSERT_EQ(r.appointments.size(), 2u) << c.tzid;
        EXPECT_EQ(r.appointments[0].start, c.winter) << c.tzid;
        EXPECT_EQ(r.appointments[1].start, c.summer) << c.tzid;
    }
}

// Writes the start days in the form the rules use, so a failed comparison can be read against the
// case. The order of the items is kept, not sorted, which lets tests check it too.
std::vector<std::string> Dates(const ReadResult& r) {
    std::vector<std::string> out;
    for (const Item& a : r.appointments) {
        int y, m, d;
        SplitDay(a.date, &y, &m, &d);
        char s[16];
        std::snprintf(s, sizeof s, "%04d%02d%02d", y, m, d);
        out.push_back(s);
    }
    return out;
}

TEST(IcalRead, RepeatRules) {
    struct Case {
        const char* start;
        const char* rule;
        std::vector<std::string> want;
    };
    // COUNT includes the first day, and the UNTIL day itself still belongs to the series. A
    // monthly rule on the 31st skips the short months, and a yearly one on 29 February waits from
    // 2028 to 2032. In the last case weeks start on Sunday: 5 January lies in the week of the 3rd,
    // so with INTERVAL=2 the next week starts on the 17th and gives the 17th and 19th, then the
    // 31st.
    const std::vector<Case> cases = {
        {"20270129", "FREQ=MONTHLY;BYDAY=-1FR;COUNT=4", {"20270129", "20270226", "20270326", "20270430"}},
        {"20270101", "FREQ=DAILY;INTERVAL=3;UNTIL=20270110", {"20270101", "20270104", "20270107", "20270110"}},
        {"20270104", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=5",
         {"20270104", "20270106", "20270118", "20270120", "20270201"}},
        {"20270131", "FREQ=MONTHLY;COUNT=3", {"20270131", "20270331", "20270531"}},
        {"20270131", "FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=3", {"20270131", "20270228", "20270331"}},
        {"20270101", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=3", {"20270101", "20270129", "20270226"}},
        {"20271125", "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=3", {"20271125", "20281123", "20291122"}},
        {"20280229", "FREQ=YEARLY;COUNT=2", {"20280229", "20320229"}},
        {"20270101", "FREQ=YEARLY;BYYEARDAY=1,-1;COUNT=3", {"20270101", "20271231", "20280101"}},
        {"20270104", "FREQ=YEARLY;BYWEEKNO=1;COUNT=2", {"20270104", "20280103"}},
        {"20270105", "FREQ=WEEKLY;WKST=SU;BYDAY=TU,SU;INTERVAL=2;COUNT=4", {"20270105", "20270117", "20270119", "20270131"}},
    };
    for (const Case& c : cases) {
        if (c.want.empty()) continue;
        // The far limit in 2040 lies beyond every wanted date, so COUNT or UNTIL ends each series
        // and not the expansion date.
        const ReadResult r = Read(Cal(Event(std::string("DTSTART;VALUE=DATE:") + c.start + "\r\nRRULE:" + c.rule + "\r\n")),
                                  DayOf(2040, 1, 1));
        EXPECT_EQ(Dates(r), c.want) << c.rule;
    }
}

TEST(IcalRead, ExceptionsMovedInstancesAndLimits) {
    const ReadResult r = Read(Cal(Event("DTSTART:20270104T090000Z\r\nDTEND:20270104T100000Z\r\n"
                                        "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20270105T090000Z,20270107T090000Z\r\n"
                                        "SUMMARY:Standup\r\n") +
                                  "BEGIN:VEVENT\r\nUID:u1\r\nRECURRENCE-ID:20270106T090000Z\r\n"
                                  "DTSTART:20270106T150000Z\r\nDTEND:20270106T153000Z\r\nSUMMARY:Standup moved\r\n"
                                  "END:VEVENT\r\n"));
    ASSERT_EQ(r.appointments.size(), 3u);
    // Of 4 to 8 January, EXDATE removes the 5th and 7th, and the event with RECURRENCE-ID takes
    // the place of the 6th. It comes after the rest of the series because it is an item of its
    // own, so the dates are not in order.
    EXPECT_EQ(Dates(r), (std::vector<std::string>{"20270104", "20270108", "20270106"}));
    // 15:00 UTC is 16:00 here in January.
    EXPECT_EQ(r.appointments[2].start, 16 * 60);
    EXPECT_EQ(r.appointments[2].text, "Standup moved");
    // Counts the two VEVENTs in the file, not the three appointments made from them.
    EXPECT_EQ(r.report.read, 2u);
    // A daily rule without end is cut at the expansion date, one forever at
    // 5,000 occurrences (and said so).
    const ReadResult year = Read(Cal(Event("DTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=DAILY\r\n")), DayOf(2027, 12, 31));
    // The expansion date itself is included, so the year is whole.
    EXPECT_EQ(year.appointments.size(), 365u);
    // About 12,000 days lie before this date, so the limit on occurrences is reached first.
    const ReadResult many = Read(Cal(Event("DTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=DAILY\r\n")), DayOf(2060, 1, 1));
    EXPECT_EQ(many.appointments.size(), kMaxOccurrencesPerEvent);
    // One for the series that was cut, not one for each lost day.
    EXPECT_EQ(many.report.not_carried, 1u);
}

TEST(IcalRead, AlarmsAndTasks) {
    const ReadResult r = Read(Cal(
        Event("DTSTART:20270105T090000\r\nDTEND:20270105T100000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
              "TRIGGER:-PT15M\r\nEND:VALARM\r\n") +
        Event("DTSTART:20270105T090000\r\nDTEND:20270105T100000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
              "TRIGGER;RELATED=END:-PT90M\r\nEND:VALARM\r\n") +
        Event("DTSTART:20270105T090000Z\r\nDTEND:20270105T100000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
              "TRIGGER;VALUE=DATE-TIME:20270105T084000Z\r\nEND:VALARM\r\n") +
        "BEGIN:VTODO\r\nUID:t1\r\nDTSTART;VALUE=DATE:20270105\r\nDUE;VALUE=DATE:20270110\r\nPRIORITY:3\r\n"
        "SUMMARY:Report\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:t2\r\nDUE:20270112T170000Z\r\nSUMMARY:Call\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:t3\r\nPRIORITY:9\r\nDTSTART;VALUE=DATE:20270101\r\nEND:VTODO\r\n"));
    ASSERT_EQ(r.appointments.size(), 3u);
    for (const Item& a : r.appointments) EXPECT_TRUE(a.alarm);
    // The lead is always measured back from the start.
    EXPECT_EQ(r.appointments[0].lead, 15);
    // 90 minutes before the end at 10:00 is 08:30, which is 30 minutes before the start at 09:00.
    EXPECT_EQ(r.appointments[1].lead, 30);
    // A trigger given as a moment is turned into a distance: 08:40 to 09:00 UTC.
    EXPECT_EQ(r.appointments[2].lead, 20);
    ASSERT_EQ(r.tasks.size(), 3u);
    EXPECT_EQ(r.tasks[0].date, DayOf(2027, 1, 5));
    EXPECT_EQ(r.tasks[0].end_date, DayOf(2027, 1, 10));
    // iCalendar priorities run from 1, the highest, to 9. Here 3 becomes 1, 9 becomes 3, and a
    // task without a priority also gets 3.
    EXPECT_EQ(r.tasks[0].priority, 1);
    // With only a DUE the task starts on that day; the last task shows the reverse, where DTSTART
    // alone also sets the end.
    EXPECT_EQ(r.tasks[1].date, DayOf(2027, 1, 12));
    EXPECT_EQ(r.tasks[1].priority, 3);
    EXPECT_EQ(r.tasks[2].end_date, DayOf(2027, 1, 1));
    EXPECT_EQ(r.tasks[2].priority, 3);
}

TEST(IcalRead, PropertiesNotCarriedAreReported) {
    const ReadResult r = Read(Cal(Event("DTSTART:20270105T090000\r\nATTENDEE:mailto:a@b.c\r\nRRULE:FREQ=DAILY;COUNT=2;BYHOUR=9,10\r\n") +
                                  "BEGIN:VJOURNAL\r\nUID:j\r\nEND:VJOURNAL\r\n"));
    // Only BYHOUR is dropped from the rule; FREQ and COUNT still apply and give two days.
    EXPECT_EQ(r.appointments.size(), 2u);
    // The comparison includes the order, which is not that of the file: the unread component comes
    // first and the attendee last.
    EXPECT_EQ(r.report.left, (std::vector<std::string>{"VJOURNAL", "RRULE BYHOUR", "ATTENDEE"}));
}

TEST(IcalRead, FaultsNameTheLine) {
    struct Case {
        std::string file;
        size_t line;
        const char* reason;
    };
    const std::string ok = "DTSTART:20270105T090000\r\n";
    const std::vector<Case> cases = {
        {Cal("BEGIN:VEVENT\r\n" + ok), 3, "BEGIN:VEVENT without its END"},
        {Cal(Event(ok) + "END:VTODO\r\n"), 7, "END:VTODO without its BEGIN"},
        {Cal(Event(ok + "SUMMARY no colon\r\n")), 6, "a line without a colon"},
        {" VERSION:2.0\r\n" + Cal(""), 1, "a continuation with nothing before it"},
        {Cal(Event("DTSTART:20271305T090000\r\n")), 5, "a bad date in DTSTART"},
        {Cal(Event(ok + "DTEND:20270105T080000\r\n")), 6, "an end before its start"},
        {Cal(Event("DTSTART;TZID=Mars/Olympus:20270105T090000\r\n")), 5, "unknown TZID Mars/Olympus"},
        {Cal(Event(ok + "RRULE:FREQ=FORTNIGHTLY\r\n")), 6, "unknown FREQ FORTNIGHTLY"},
        {Cal(Event(ok + "RRULE:FREQ=DAILY;COUNT=2;UNTIL=20270110\r\n")), 6, "a rule with both COUNT and UNTIL"},
        {Cal(Event(ok + "SUMMARY:bad \xC3\x28\r\n")), 6, "bad UTF-8"},
        {Cal(Event(ok + "SUMMARY;X=\"open:x\r\n")), 6, "an unclosed quote in a parameter"},
        {Cal(Event(ok + "SUMMARY:" + std::string(kMaxLineBytes, 'x') + "\r\n")), 6, "a line over 1 MiB"},
        {Cal(Event("SUMMARY:x\r\n")), 3, "a VEVENT without DTSTART"},
    };
    for (const Case& c : cases) {
        ReadResult out;
        ReadFault fault;
        EXPECT_FALSE(IcalRead(c.file, ReadOptions{}, &out, &fault)) << c.reason;
        EXPECT_EQ(fault.line, c.line) << c.reason;
        EXPECT_EQ(fault.reason, c.reason);
        // A fault must leave both lists empty, even when the event was good up to that point.
        EXPECT_TRUE(out.appointments.empty() && out.tasks.empty());
    }
}

TEST(IcalRead, CutsLongTextsAndRefusesHugeFiles) {
    const ReadResult r = Read(Cal(Event("DTSTART;VALUE=DATE:20270105\r\nSUMMARY:" + std::string(5000, 'x') + "\r\n")));
    ASSERT_EQ(r.appointments.size(), 1u);
    // The text is cut to the most a record can hold and the event is kept; the report counts the
    // one item, not the characters lost.
    EXPECT_EQ(r.appointments[0].text.size(), FilterRecord::kTextMax);
    EXPECT_EQ(r.report.cut, 1u);
    ReadResult out;
    ReadFault fault;
    // One byte over the limit. The spaces are no valid calendar either, so the reason shows that
    // the size is checked before the content.
    EXPECT_FALSE(IcalRead(std::string(kMaxFileBytes + 1, ' '), ReadOptions{}, &out, &fault));
    EXPECT_EQ(fault.reason, "a file over 64 MiB");
    EXPECT_FALSE(CsvRead(std::string(kMaxFileBytes + 1, ' '), ReadOptions{}, &out, &fault));
    EXPECT_EQ(fault.reason, "a file over 64 MiB");
}

TEST(IcalWrite, RoundTripsThroughTheReader) {
    const int32_t d = DayOf(2027, 7, 5);
    // The 200 accented letters take 400 bytes in UTF-8, so the line must be folded several times,
    // with two-byte characters at the folds. "Early" starts at 00:00 CET, which is 23:00 UTC on
    // the day before, so its date has to change on writing and change back on reading.
    std::vector<Item> apps = {
        {d, d, 600, 645, 45, 0, true, 600, 15, "Review\r\nWith \xE9quipe; long " + std::string(200, '\xE9')},
        {d, d + 2, 0, 0, 0, 0, false, 0, 0, "Holiday"},
        {d, d + 1, 1320, 90, 0, 0, false, 0, 0, "Night, shift"},
        {DayOf(2027, 1, 5), DayOf(2027, 1, 5), 0, 60, 60, 0, false, 0, 0, "Early"},
    };
    std::vector<Item> tasks = {{d, d + 3, 0, 0, 0, 2, false, 0, 0, "Task \\ one"}, {d, d, 0, 0, 0, 0, false, 0, 0, "Two"}};
    WriteOptions w;
    w.zone = &kEurope;
    // A fixed stamp keeps the output independent of the clock.
    w.stamp = At(2027, 1, 1, 0, 0);
    const std::string file = IcalWrite(apps, tasks, w);
    size_t at = 0;
    while (at < file.size()) {  // every line within 75 octets, whole characters
        const size_t end = file.find("\r\n", at);
        // Also proves that the last line ends with a line break, as the search would otherwise
        // find none.
        ASSERT_NE(end, std::string::npos);
        // The line break is not part of the 75 octets.
        EXPECT_LE(end - at, 75u);
        // Each physical line is checked alone, so a fold inside a character would fail here.
        EXPECT_TRUE(ValidUtf8(std::string_view(file).substr(at, end - at)));
        at = end + 2;
    }
    // 10:00 on 5 July is summer time here, two hours ahead of UTC.
    EXPECT_NE(file.find("DTSTART:20270705T080000Z\r\n"), std::string::npos);
    // The last day is the 7th, and DTEND names the day after it.
    EXPECT_NE(file.find("DTEND;VALUE=DATE:20270708\r\n"), std::string::npos);
    const ReadResult r = Read(file);
    apps[0].alarm_at = 0;  // the alarm comes back as its lead
    // Compares every field of the items, not only the texts.
    EXPECT_EQ(r.appointments, apps);
    EXPECT_EQ(r.tasks, tasks);
}

TEST(RepeatRuleParse, RefusesBadParts) {
    // Each string breaks one check: an interval below 1, numbers out of range, an unknown day, no
    // FREQ, a part without "=", and the ordinal 0.
    for (const char* bad : {"FREQ=DAILY;INTERVAL=0", "FREQ=MONTHLY;BYMONTHDAY=32", "FREQ=WEEKLY;BYDAY=XX",
                            "FREQ=YEARLY;BYMONTH=13", "INTERVAL=2", "FREQ=DAILY;COUNT", "FREQ=MONTHLY;BYDAY=0MO"}) {
        RepeatRule rule;
        std::string reason;
        EXPECT_FALSE(ParseRepeatRule(bad, &rule, &reason)) << bad;
        // Each refusal must also say why, since the reason is what reaches the reader's fault.
        EXPECT_FALSE(reason.empty());
    }
}

}  // namespace
}  // namespace ztfilter
