// Calendar arithmetic, names, date texts and the date parser.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cvntools.h"

namespace {

// A wall clock the tests set.
CVNWALLTIME g_now;
// Has the signature SETCVNCLOCK takes for its wall clock and hands out a copy of g_now, so a test
// sets the time by changing that variable.
void CVNAPI FakeWall(CVNWALLTIME* out) { *out = g_now; }

// Installs the fake wall clock for the length of a scope. The destructor puts the real one back
// even when a failed ASSERT leaves the test early. Objects must not be nested, as they share g_now
// and the inner destructor would remove the clock for the outer one too.
class FakeClock {
public:
    FakeClock(int day, int month, int year, int hour = 12, int minute = 0) {
        std::memset(&g_now, 0, sizeof g_now);
        g_now.day = static_cast<int16_t>(day);
        g_now.month = static_cast<int16_t>(month);
        g_now.year = static_cast<int16_t>(year);
        g_now.hour = static_cast<int16_t>(hour);
        g_now.minute = static_cast<int16_t>(minute);
        // The first argument is the tick source; null leaves that one real.
        SETCVNCLOCK(nullptr, FakeWall);
    }
    ~FakeClock() { SETCVNCLOCK(nullptr, nullptr); }
};

// Starts from the default settings, so a test states just the order and separator it depends on
// and changes other fields, such as dayLeadingZero, afterwards.
CVNINTL Intl(int order, const char* sep) {
    CVNINTL intl;
    DEFAULTINTLSETTINGS(&intl);
    intl.dateOrder = static_cast<int16_t>(order);
    std::strncpy(intl.dateSep, sep, sizeof intl.dateSep - 1);
    return intl;
}

// Returns a std::string because the buffer dies with the call. Form 0 is the short date, 1 puts
// the short weekday in front and 2 spells out weekday and month.
std::string Date(const CVNINTL& intl, int32_t n, int form) {
    char out[CVN_TEXT_MAX];
    return STRDATEINTL(&intl, n, out, form);
}

// Gives -2 for a refused text. DATETOJULIAN answers -1 for dates outside the calendar, so a
// refusal cannot match a wrongly written expectation by accident. The value in given is what a
// text starting with "*" counts from.
int32_t Parse(const CVNINTL& intl, const char* text, bool* ok = nullptr, int32_t given = 0) {
    int32_t n = given;
    int r = PARSEDATEINTL(&intl, text, &n);
    if (ok) *ok = r != 0;
    return r ? n : -2;
}

// The number counts days from 1 January of year 1, which is day 0 and a Monday. The weekday is
// therefore the number modulo 7: 730738 leaves 1, a Tuesday.
struct Known {
    int day, month, year;
    int32_t number;
    int weekday;  // 0 Monday
};

// Day numbers and weekdays of the proleptic Gregorian calendar.
const Known kKnown[] = {
    {1, 1, 1, 0, 0},            {31, 12, 1, 364, 0},        {1, 3, 4, 1155, 0},
    {28, 2, 100, 36217, 6},     {1, 3, 100, 36218, 0},      {29, 2, 400, 145790, 1},
    {15, 10, 1582, 577735, 4},  {4, 10, 1582, 577724, 0},   {1, 1, 1600, 584022, 5},
    {29, 2, 1600, 584081, 1},   {28, 2, 1900, 693653, 2},   {1, 3, 1900, 693654, 3},
    {31, 12, 1899, 693594, 6},  {1, 1, 1970, 719162, 3},    {1, 1, 1990, 726467, 0},
    {29, 2, 2000, 730178, 1},   {1, 3, 2000, 730179, 2},    {11, 9, 2001, 730738, 1},
    {31, 12, 2099, 766643, 3},  {1, 1, 2100, 766644, 4},    {21, 12, 2026, 739970, 0},
    {31, 12, 9999, 3652058, 4},
};

TEST(Calendar, KnownDatesAcrossCenturies) {
    for (const Known& k : kKnown) {
        SCOPED_TRACE(testing::Message() << k.day << "." << k.month << "." << k.year);
        // Both directions are checked against fixed numbers, since a matching error in the two
        // conversions would cancel out in a round trip.
        EXPECT_EQ(DATETOJULIAN(k.day, k.month, k.year), k.number);
        int d, m, y;
        DATEFROMJULIAN(k.number, &d, &m, &y);
        EXPECT_EQ(d, k.day);
        EXPECT_EQ(m, k.month);
        EXPECT_EQ(y, k.year);
        EXPECT_EQ(DAYOFWEEK(k.number), k.weekday);
    }
    EXPECT_EQ(DATETOJULIAN(31, 12, 9999), CVN_DAY_MAX);
}

// Years divisible by 100 are leap years only when 400 divides them too, hence 1900 and 2100
// against 2000. DAYSINMONTH takes a month and year and gives 0 for a month that does not exist,
// while MONTHDAYS takes a day number.
TEST(Calendar, LeapYears) {
    EXPECT_FALSE(DATEISVALID(29, 2, 1900));
    EXPECT_TRUE(DATEISVALID(29, 2, 2000));
    EXPECT_TRUE(DATEISVALID(29, 2, 2024));
    EXPECT_FALSE(DATEISVALID(29, 2, 2100));
    EXPECT_FALSE(DATEISVALID(29, 2, 2023));
    EXPECT_EQ(ISLEAPYEAR(1600), 1);
    EXPECT_EQ(ISLEAPYEAR(1700), 0);
    EXPECT_EQ(DAYSINMONTH(2, 1900), 28);
    EXPECT_EQ(DAYSINMONTH(2, 2000), 29);
    EXPECT_EQ(DAYSINMONTH(13, 2000), 0);
    EXPECT_EQ(MONTHDAYS(DATETOJULIAN(10, 2, 2000)), 29);
    EXPECT_EQ(MONTHDAYS(DATETOJULIAN(10, 2, 1900)), 28);
    EXPECT_EQ(MONTHDAYS(DATETOJULIAN(30, 4, 1990)), 30);
}

// Pairs values just outside each limit with the last valid day. DATEISVALID is strict where
// DATETOJULIAN lets days and months run over.
TEST(Calendar, ValidityBounds) {
    EXPECT_FALSE(DATEISVALID(0, 1, 1990));
    EXPECT_FALSE(DATEISVALID(32, 1, 1990));
    EXPECT_FALSE(DATEISVALID(31, 4, 1990));
    EXPECT_FALSE(DATEISVALID(1, 0, 1990));
    EXPECT_FALSE(DATEISVALID(1, 13, 1990));
    EXPECT_FALSE(DATEISVALID(1, 1, 0));
    EXPECT_FALSE(DATEISVALID(1, 1, 10000));
    EXPECT_TRUE(DATEISVALID(31, 12, 9999));
}

TEST(Calendar, DaysRunOverIntoNeighbouringMonths) {
    // February 2001 has 28 days, so day 31 lies 3 days past its end and becomes 3 March; in the
    // leap year 2000 it becomes 2 March. Day 0 is the last day of the month before, and months 0
    // and 13 reach into the neighbouring years.
    EXPECT_EQ(DATETOJULIAN(31, 2, 2001), DATETOJULIAN(3, 3, 2001));
    EXPECT_EQ(DATETOJULIAN(31, 2, 2000), DATETOJULIAN(2, 3, 2000));
    EXPECT_EQ(DATETOJULIAN(0, 3, 2000), DATETOJULIAN(29, 2, 2000));
    EXPECT_EQ(DATETOJULIAN(1, 13, 1999), DATETOJULIAN(1, 1, 2000));
    EXPECT_EQ(DATETOJULIAN(1, 0, 2000), DATETOJULIAN(1, 12, 1999));
    EXPECT_EQ(DATETOJULIAN(31, 12, 0), -1);
    EXPECT_EQ(DATETOJULIAN(1, 1, 10000), -1);
    // A year this large would overflow 32 bits when multiplied by 365, so it has to be refused
    // before the arithmetic.
    EXPECT_EQ(DATETOJULIAN(1, 1, 2000000000), -1);
}

// Every day of the years 1 to 9999 follows the one before it.
TEST(Calendar, RoundTripOverTheWholeRange) {
    int pd, pm, py;
    DATEFROMJULIAN(0, &pd, &pm, &py);
    // Anchors day 0 at 1.1.1. The loop then compares each day with the one before, so together
    // they fix the whole calendar without a second implementation to compare with.
    ASSERT_EQ(pd * 10000 + pm * 100 + py, 1 * 10000 + 1 * 100 + 1);
    for (int32_t n = 1; n <= CVN_DAY_MAX; ++n) {
        int d, m, y;
        DATEFROMJULIAN(n, &d, &m, &y);
        // Either the next day of the same month, or the first of a month after the full length of
        // the previous one, with December leading to January of the next year.
        bool next = (d == pd + 1 && m == pm && y == py) ||
                    (d == 1 && pd == DAYSINMONTH(pm, py) &&
                     ((m == pm + 1 && y == py) || (m == 1 && pm == 12 && y == py + 1)));
        if (!next || DATETOJULIAN(d, m, y) != n || DAYOFWEEK(n) != (DAYOFWEEK(n - 1) + 1) % 7) {
            // FAIL leaves the test at the first bad day; one EXPECT per day could report millions
            // of failures.
            FAIL() << "day " << n << " gives " << d << "." << m << "." << y;
        }
        pd = d, pm = m, py = y;
    }
}

TEST(Calendar, OutOfRangeNumbersAreClamped) {
    int d, m, y;
    DATEFROMJULIAN(-5, &d, &m, &y);
    EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
    DATEFROMJULIAN(CVN_DAY_MAX + 100, &d, &m, &y);
    EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
    // DAYOFWEEK does not clamp like DATEFROMJULIAN: the day before Monday, day 0, is a Sunday,
    // where a plain % in C++ would give a negative result.
    EXPECT_EQ(DAYOFWEEK(-1), 6);
}

TEST(Calendar, WeekendIsSaturdayAndSunday) {
    // Monday 1 January 1990 and the week that follows, then a Sunday across
    // a year end and day 0 (a Monday).
    const int32_t monday = DATETOJULIAN(1, 1, 1990);
    const int want[7] = {0, 0, 0, 0, 0, 1, 1};
    // Two weeks are walked, so the pattern must also repeat after the first Sunday.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(ISWEEKEND(monday + i), want[i % 7]) << i;
    EXPECT_EQ(ISWEEKEND(DATETOJULIAN(31, 12, 2000)), 1);
    EXPECT_EQ(ISWEEKEND(DATETOJULIAN(1, 1, 2001)), 0);
    EXPECT_EQ(ISWEEKEND(0), 0);
    EXPECT_EQ(ISWEEKEND(-1), 1);
}

// These steps cut the day to the length of the target month, so 31 January 2000 goes to 29
// February, where DATETOJULIAN would run over into March. At the ends of the calendar they stop at
// its first or last day.
TEST(Calendar, MonthAndYearSteps) {
    struct Case {
        int32_t (*step)(int32_t);
        int from[3];
        int to[3];
    } cases[] = {
        {NEXTMONTH, {15, 1, 1990}, {15, 2, 1990}},  {NEXTMONTH, {31, 1, 2000}, {29, 2, 2000}},
        {NEXTMONTH, {31, 1, 2001}, {28, 2, 2001}},  {NEXTMONTH, {31, 12, 1999}, {31, 1, 2000}},
        {NEXTMONTH, {31, 3, 2000}, {30, 4, 2000}},  {PREVMONTH, {31, 3, 2000}, {29, 2, 2000}},
        {PREVMONTH, {1, 1, 2000}, {1, 12, 1999}},   {PREVMONTH, {31, 5, 1990}, {30, 4, 1990}},
        {NEXTYEAR, {29, 2, 2000}, {28, 2, 2001}},   {NEXTYEAR, {15, 6, 1999}, {15, 6, 2000}},
        {PREVYEAR, {29, 2, 2000}, {28, 2, 1999}},   {PREVYEAR, {1, 1, 1900}, {1, 1, 1899}},
        {NEXTMONTH, {15, 12, 9999}, {31, 12, 9999}}, {PREVMONTH, {15, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from[0] << "." << c.from[1] << "." << c.from[2]);
        EXPECT_EQ(c.step(DATETOJULIAN(c.from[0], c.from[1], c.from[2])),
                  DATETOJULIAN(c.to[0], c.to[1], c.to[2]));
    }
}

// The second argument of WEEKNO is the weekday a week starts on, with 0 for Monday. A week belongs
// to the year that holds at least four of its days. For 1 January 2005, a Saturday, the Monday
// week has two days in 2005 and is week 53 of 2004, while the Wednesday week, 29 December to 4
// January, has four and is week 1.
TEST(Calendar, WeekNumbers) {
    // day, month, year, Monday start (ISO 8601), Sunday start, Wednesday start
    const int cases[][6] = {
        {31, 12, 2004, 53, 52, 1}, {1, 1, 2005, 53, 52, 1},   {2, 1, 2005, 53, 1, 1},
        {3, 1, 2005, 1, 1, 1},     {29, 12, 2008, 1, 53, 52}, {3, 1, 2010, 53, 1, 1},
        {4, 1, 2010, 1, 1, 1},     {21, 12, 2026, 52, 51, 51}, {1, 1, 2026, 1, 53, 1},
        {1, 1, 2027, 53, 52, 1},   {31, 12, 2020, 53, 53, 1}, {3, 1, 2021, 53, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "." << c[1] << "." << c[2]);
        int32_t n = DATETOJULIAN(c[0], c[1], c[2]);
        EXPECT_EQ(WEEKNO(n, 0), c[3]);
        EXPECT_EQ(WEEKNO(n, 6), c[4]);
        EXPECT_EQ(WEEKNO(n, 2), c[5]);
    }
}

TEST(Calendar, LunarPhasesFollowEachOther) {
    // Mean new moon of 6 January 2000 and the full moon of 21 January 2000.
    EXPECT_EQ(LUNARPHASE(DATETOJULIAN(6, 1, 2000)), 1);
    // Phases run from 1 for the new moon through 3 for the full moon to 4; days without a phase
    // give 0.
    EXPECT_EQ(LUNARPHASE(DATETOJULIAN(21, 1, 2000)), 3);
    int last = 0, count = 0;
    int32_t prevDay = 0;
    for (int32_t n = DATETOJULIAN(1, 1, 2000); n < DATETOJULIAN(1, 1, 2002); ++n) {
        int p = LUNARPHASE(n);
        if (!p) continue;
        if (last) {
            // After phase 4 comes 1 again: 4 % 4 + 1 = 1. A quarter of a lunar month lasts about
            // 7.4 days, so neighbouring phases lie 7 or 8 days apart.
            EXPECT_EQ(p, last % 4 + 1) << n;
            EXPECT_GE(n - prevDay, 7);
            EXPECT_LE(n - prevDay, 8);
        }
        last = p, prevDay = n, ++count;
    }
    // The two years have 731 days, and 731 / 7.38 is about 99 phases; one either way allows for
    // where the span begins and ends.
    EXPECT_GE(count, 98);
    EXPECT_LE(count, 100);
}

// The fields follow the C library: months from 0, years from 1900, weekdays from Sunday and days
// of the year from 0. The last day of the leap year 2000 is its 366th, hence 365.
TEST(Calendar, DateToTm) {
    struct tm t;
    DATETOTM(726467, &t);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_year, 90);
    EXPECT_EQ(t.tm_wday, 1);  // Monday, counted from Sunday
    DATETOTM(DATETOJULIAN(31, 12, 2000), &t);
    EXPECT_EQ(t.tm_yday, 365);
}

// Months count from 0 here, unlike in DATETOJULIAN, so 8 is September. An index out of range gives
// an empty string.
TEST(Names, DaysAndMonths) {
    char out[CVN_NAME_MAX];
    EXPECT_STREQ(DAYNAME(0, out), "Monday");
    EXPECT_STREQ(DAYNAME(6, out), "Sunday");
    EXPECT_STREQ(DAYSHORTNAME(2, out), "Wed");
    EXPECT_STREQ(MONTHNAME(0, out), "January");
    EXPECT_STREQ(MONTHNAME(11, out), "December");
    EXPECT_STREQ(MONTHSHORTNAME(8, out), "Sep");
    EXPECT_STREQ(DAYNAME(7, out), "");
    EXPECT_STREQ(MONTHNAME(-1, out), "");
}

TEST(DateText, Forms) {
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/"), mdy = Intl(DATE_ORDER_MDY, "/"),
            ymd = Intl(DATE_ORDER_YMD, "-");
    // 1 February has a different day and month, so a mix-up of the orders shows, which 1 January
    // would hide.
    int32_t feb1 = DATETOJULIAN(1, 2, 1990);
    EXPECT_EQ(Date(dmy, 726467, 0), "01/01/1990");
    EXPECT_EQ(Date(dmy, 726467, 1), "Mon 01/01/1990");
    EXPECT_EQ(Date(ymd, 726467, 1), "Mon 1990-01-01");
    EXPECT_EQ(Date(dmy, feb1, 0), "01/02/1990");
    EXPECT_EQ(Date(mdy, feb1, 0), "02/01/1990");
    EXPECT_EQ(Date(ymd, feb1, 0), "1990-02-01");
    EXPECT_EQ(Date(mdy, feb1, 2), "Thursday, February 1, 1990");
    EXPECT_EQ(Date(dmy, feb1, 2), "Thursday, 1 February 1990");
    EXPECT_EQ(Date(ymd, feb1, 2), "Thursday, 1990 February 1");
    EXPECT_EQ(Date(dmy, DATETOJULIAN(5, 3, 5), 0), "05/03/0005");
    CVNINTL noZero = dmy;
    // The one setting drops the zero from the month as well as the day.
    noZero.dayLeadingZero = 0;
    EXPECT_EQ(Date(noZero, feb1, 0), "1/2/1990");
    // Day 0 is a real date to DATETOJULIAN but has no text, just like a number past the end.
    EXPECT_EQ(Date(dmy, 0, 1), "");
    EXPECT_EQ(Date(dmy, CVN_DAY_MAX + 1, 0), "");
}

TEST(DateText, CurrentSettingsAreUsed) {
    CVNINTL dmy = Intl(DATE_ORDER_DMY, ".");
    // STRDATE and PARSEDATE take no settings and use these shared ones, so the test passes null at
    // the end to keep its own from reaching later tests.
    SETINTLSETTINGS(&dmy);
    char out[CVN_TEXT_MAX];
    EXPECT_STREQ(STRDATE(726467, out, 0), "01.01.1990");
    int32_t n = 0;
    EXPECT_EQ(PARSEDATE("2.1.1990", &n), 1);
    EXPECT_EQ(n, 726468);
    SETINTLSETTINGS(nullptr);
}

TEST(DateParse, AbsoluteDates) {
    // The separator set here does not bind the parser, which takes "/", "." and "-" alike. The
    // order does matter: it decides how a run of digits such as 010290 is split. A year of one
    // digit is taken as written, so "1/2/5" is year 5.
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/"), mdy = Intl(DATE_ORDER_MDY, "/"),
            ymd = Intl(DATE_ORDER_YMD, "-");
    int32_t feb1 = DATETOJULIAN(1, 2, 1990);
    struct Case {
        const CVNINTL* intl;
        const char* text;
        int32_t want;
    } cases[] = {
        {&dmy, "1/2/90", feb1},
        {&dmy, "010290", feb1},
        {&dmy, "01021990", feb1},
        {&dmy, "1/2/1990", feb1},
        {&dmy, "1.2.1990", feb1},
        {&dmy, "1-2-1990", feb1},
        {&dmy, "  1/2/1990  ", feb1},
        {&dmy, "1/2/5", DATETOJULIAN(1, 2, 5)},
        {&dmy, "29/2/2000", DATETOJULIAN(29, 2, 2000)},
        {&mdy, "2/1/90", feb1},
        {&mdy, "020190", feb1},
        {&ymd, "1990-02-01", feb1},
        {&ymd, "19900201", feb1},
        {&ymd, "90/2/1", feb1},
        {&dmy, "Thu 01/02/1990", feb1},
        {&dmy, "Thursday, 1 February 1990", feb1},
        {&mdy, "Thursday, February 1, 1990", feb1},
        {&mdy, "feb 1 1990", feb1},
        {&ymd, "Thursday, 1990 February 1", feb1},
        {&dmy, "31/12/9999", CVN_DAY_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        EXPECT_EQ(Parse(*c.intl, c.text, &ok), c.want);
        EXPECT_TRUE(ok);
    }
}

TEST(DateParse, Errors) {
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/");
    const char* bad[] = {
        "",         "   ",         "29/2/1900", "31/4/1990", "0/1/1990",  "1/13/1990",
        "1/1/0",    "1/2/3/4",     "3X",        "abc",       "1/Foo/1990", "1/2/19901",
        "1;2;1990", "1/2/1990 pm", "+3Q",       "+3D4",      "1/1/0001",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Starts from a valid date, so the check for 0 proves that a refused text clears the
        // result. For the same reason "1/1/0001" is on the list: its day number 0 could not be
        // told from a failure.
        int32_t n = 726467;
        EXPECT_EQ(PARSEDATEINTL(&dmy, text, &n), 0);
        EXPECT_EQ(n, 0);
    }
    int32_t n = 5;
    EXPECT_EQ(PARSEDATEINTL(&dmy, nullptr, &n), 0);
    EXPECT_EQ(PARSEDATEINTL(&dmy, "1/1/1990", nullptr), 0);
    // A text longer than any date is refused, not read.
    std::string longText(300, '1');
    EXPECT_EQ(PARSEDATEINTL(&dmy, longText.c_str(), &n), 0);
}

TEST(DateParse, DayAndMonthAloneMeanThisYear) {
    // The missing year comes from the clock, so it has to be fixed for the expectation to hold.
    FakeClock clock(15, 6, 2001);
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/");
    EXPECT_EQ(Parse(dmy, "1/2"), DATETOJULIAN(1, 2, 2001));
    EXPECT_EQ(Parse(dmy, "3 March"), DATETOJULIAN(3, 3, 2001));
}

TEST(DateParse, TwoDigitYearsFallWithinEightyYearsBackAndTwentyAhead) {
    // With the clock in 2026, 46 is twenty years ahead and stays in this century, while 47 would
    // be 21 ahead and falls back to 1947. Four digits are taken literally, so 0026 is year 26.
    FakeClock clock(21, 12, 2026);
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/");
    struct Case {
        const char* text;
        int year;
    } cases[] = {
        {"1/2/26", 2026}, {"1/2/46", 2046}, {"1/2/47", 1947},
        {"1/2/90", 1990}, {"1/2/00", 2000}, {"1/2/0026", 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(dmy, c.text), DATETOJULIAN(1, 2, c.year));
    }
}

// A relative text is a sign, a number and an optional unit in either case, with days as the
// default, counted from today or, after "*", from the date passed in. Months and years run over
// through DATETOJULIAN's rule and are not cut as in NEXTMONTH: one month before 31 March 2001 is
// 31 February, that is 3 March.
TEST(DateParse, RelativeDates) {
    FakeClock clock(31, 3, 2001);
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/");
    int32_t today = DATETOJULIAN(31, 3, 2001);
    ASSERT_EQ(TODAY(), today);
    EXPECT_EQ(Parse(dmy, "+3W"), today + 21);
    EXPECT_EQ(Parse(dmy, "+3"), today + 3);
    EXPECT_EQ(Parse(dmy, "-10D"), today - 10);
    EXPECT_EQ(Parse(dmy, "+1d"), today + 1);
    EXPECT_EQ(Parse(dmy, "-1M"), DATETOJULIAN(3, 3, 2001));  // 31 February
    EXPECT_EQ(Parse(dmy, "+1Y"), DATETOJULIAN(31, 3, 2002));
    EXPECT_EQ(Parse(dmy, "+13M"), DATETOJULIAN(1, 5, 2002));  // 31 April
    int32_t given = DATETOJULIAN(29, 2, 2000);
    EXPECT_EQ(Parse(dmy, "*+1Y", nullptr, given), DATETOJULIAN(1, 3, 2001));
    EXPECT_EQ(Parse(dmy, "*-1W", nullptr, given), given - 7);
    EXPECT_EQ(Parse(dmy, "*", nullptr, given), given);
    // Begins as true, so the first check fails unless Parse really reports the refusal. Both texts
    // lead outside the calendar.
    bool ok = true;
    Parse(dmy, "-9999Y", &ok);
    EXPECT_FALSE(ok);
    Parse(dmy, "+99999999", &ok);
    EXPECT_FALSE(ok);
}

TEST(DateParse, LeapYearMonthStepFromMarch) {
    FakeClock clock(31, 3, 2000);
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/");
    // Same step as from March 2001, but February has 29 days here, so the 31st lands on 2 March.
    EXPECT_EQ(Parse(dmy, "-1M"), DATETOJULIAN(2, 3, 2000));
}

// Whatever STRDATE writes, PARSEDATE reads back.
TEST(DateParse, ReadsEveryFormItWrites) {
    CVNINTL intls[] = {Intl(DATE_ORDER_DMY, "/"), Intl(DATE_ORDER_MDY, "-"),
                       Intl(DATE_ORDER_YMD, "."), Intl(DATE_ORDER_DMY, "/")};
    intls[3].dayLeadingZero = 0;
    for (const CVNINTL& intl : intls) {
        // Starts at 1 because day 0 has no text. The stride of 997 leaves 3 when divided by 7, so
        // the samples pass through all weekdays while the loop stays short.
        for (int32_t n = 1; n <= CVN_DAY_MAX; n += 997) {
            for (int form = 0; form <= 2; ++form) {
                std::string text = Date(intl, n, form);
                int32_t back = 0;
                if (PARSEDATEINTL(&intl, text.c_str(), &back) != 1 || back != n) {
                    FAIL() << text << " (order " << intl.dateOrder << ") reads as " << back
                           << ", not " << n;
                }
            }
        }
    }
}

// A comma is the one separator in the table that replaces the point among the keys. The others
// leave it alone, even "T", which is already a key.
TEST(DateKeys, KeysAndTheUsersSeparator) {
    struct Case {
        const char* sep;
        const char* want;
    } cases[] = {{"/", "TCNP.WMY"}, {".", "TCNP.WMY"}, {"-", "TCNP.WMY"}, {" ", "TCNP.WMY"},
                 {",", "TCNP,WMY"}, {"T", "TCNP.WMY"}};
    for (const Case& c : cases) {
        CVNINTL intl = Intl(DATE_ORDER_DMY, c.sep);
        SETINTLSETTINGS(&intl);
        // Eight keys and a terminator.
        char keys[9] = {};
        GETDATECHARS(keys);
        EXPECT_STREQ(keys, c.want) << c.sep;
    }
    SETINTLSETTINGS(nullptr);
    // Every date a user can type with these keys reads, relative ones too.
    CVNINTL dmy = Intl(DATE_ORDER_DMY, "/");
    EXPECT_EQ(Parse(dmy, "1.2.1990"), DATETOJULIAN(1, 2, 1990));
    bool ok = false;
    Parse(dmy, "+2W", &ok);
    EXPECT_TRUE(ok);
}

TEST(Clock, FakeWallClockDrivesTodayAndNow) {
    {
        // The block ends this clock before the real one is checked below. NOW counts minutes since
        // midnight, so 13:45 is 825 and a real value stays below 1440.
        FakeClock clock(1, 1, 1990, 13, 45);
        EXPECT_EQ(TODAY(), 726467);
        EXPECT_EQ(NOW(), 13 * 60 + 45);
    }
    // The real clock again: some day after 2001.
    EXPECT_GT(TODAY(), DATETOJULIAN(1, 1, 2001));
    int16_t now = NOW();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 1440);
}

// Shared with FakeTicks, which hands it to CVNTICKS; the test moves time on by adding to it.
uint64_t g_ticks = 0;
uint64_t CVNAPI FakeTicks() { return g_ticks; }

TEST(Clock, TicksAreReplaceableAndMonotonic) {
    g_ticks = 123456789;
    SETCVNCLOCK(FakeTicks, nullptr);
    EXPECT_EQ(CVNTICKS(), 123456789u);
    g_ticks += 1500;
    EXPECT_EQ(CVNTICKS(), 123458289u);
    SETCVNCLOCK(nullptr, nullptr);
    // The two declarators are evaluated from left to right, so a is the earlier reading.
    uint64_t a = CVNTICKS(), b = CVNTICKS();
    EXPECT_LE(a, b);
    EXPECT_LT(b, 123456789u);  // the real source, not the fake
}

}  // namespace
