// Time-of-day texts, the time parser and the clock-face helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cvntools.h"

namespace {

// Checks time texts, the parser and the clock-face helpers against tables of minutes and expected
// strings. Clock starts from the default settings and changes the clock type, leading zero and
// separator, and Time formats one value with such a record. Some calls take the record as an
// argument, while others use the one installed with SETINTLSETTINGS. The tests that install a
// record end by resetting it with nullptr, because it would otherwise carry over into later tests.
CVNINTL Clock(bool h24, bool leadingZero = false, const char* sep = ":") {
    CVNINTL intl;
    DEFAULTINTLSETTINGS(&intl);
    intl.clock24 = h24;
    intl.hourLeadingZero = leadingZero;
    std::strncpy(intl.timeSep, sep, sizeof intl.timeSep - 1);
    return intl;
}

std::string Time(const CVNINTL& intl, int minutes) {
    char out[CVN_TEXT_MAX];
    // The returned pointer is turned into a std::string before the local buffer goes out of scope.
    return STRTIMEINTL(&intl, static_cast<int16_t>(minutes), out);
}

TEST(TimeText, TwelveAndTwentyFourHourClocks) {
    CVNINTL h12 = Clock(false), h24 = Clock(true, true), h12z = Clock(false, true, ".");
    // The last three cases lie outside 0 to 1439, on both sides, and must give an empty text on
    // either clock.
    struct Case {
        const CVNINTL* intl;
        int minutes;
        const char* want;
    } cases[] = {
        {&h12, 0, "12:00am"},    {&h12, 59, "12:59am"},  {&h12, 9 * 60 + 5, "9:05am"},
        {&h12, 720, "12:00pm"},  {&h12, 780, "1:00pm"},  {&h12, 1439, "11:59pm"},
        {&h24, 0, "00:00"},      {&h24, 780, "13:00"},   {&h24, 9 * 60 + 5, "09:05"},
        {&h12z, 9 * 60 + 5, "09.05am"},
        {&h12, -1, ""},          {&h12, 1440, ""},       {&h24, -30, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Time(*c.intl, c.minutes), c.want) << c.minutes;
}

TEST(TimeText, ShortFormOnTheHour) {
    CVNINTL h12 = Clock(false);
    // STRSHORTTIME and STRTIME take no record, so the settings under test have to be installed
    // first.
    SETINTLSETTINGS(&h12);
    char out[CVN_TEXT_MAX];
    EXPECT_STREQ(STRSHORTTIME(720, out), "12pm");
    EXPECT_STREQ(STRSHORTTIME(9 * 60, out), "9am");
    EXPECT_STREQ(STRSHORTTIME(9 * 60 + 30, out), "9:30am");
    EXPECT_STREQ(STRTIME(780, out), "1:00pm");
    CVNINTL h24 = Clock(true);
    SETINTLSETTINGS(&h24);
    // The 24-hour clock keeps its minutes in the short form; only the 12-hour clock drops them on
    // the hour.
    EXPECT_STREQ(STRSHORTTIME(13 * 60, out), "13:00");
    SETINTLSETTINGS(nullptr);
}

TEST(TimeParse, TypedTimes) {
    CVNINTL h12 = Clock(false);
    struct Case {
        const char* text;
        int want;  // -1: refused
    } cases[] = {
        {"9:30p", 21 * 60 + 30}, {"9:30 pm", 21 * 60 + 30}, {"9:30am", 9 * 60 + 30},
        {"12am", 0},             {"12:15pm", 12 * 60 + 15}, {"21:30", 21 * 60 + 30},
        {"930", 9 * 60 + 30},    {"1230", 12 * 60 + 30},    {"9", 9 * 60},
        {" 7 a ", 7 * 60},       {"0:00", 0},               {"23:59", 1439},
        {"24:00", -1},           {"13pm", -1},              {"0am", -1},
        {"9:60", -1},            {"9:5", -1},               {"", -1},
        {"x", -1},               {"9:30 pmx", -1},          {"12345", -1},
    };
    for (const Case& c : cases) {
        // 77 is neither a wanted result nor the refused value, so the check on m also proves that
        // a refusal overwrites the output with -1.
        int16_t m = 77;
        int ok = PARSETIMEINTL(&h12, c.text, &m);
        EXPECT_EQ(ok, c.want >= 0 ? 1 : 0) << c.text;
        EXPECT_EQ(m, c.want) << c.text;
    }
}

TEST(TimeParse, ReadsWhatItWrites) {
    CVNINTL intls[] = {Clock(false), Clock(true, true), Clock(false, true, ".")};
    for (const CVNINTL& intl : intls) {
        // Runs through all 1440 minutes of the day, so midnight, noon and the change from one to
        // two hour digits are covered for each record.
        for (int m = 0; m < 1440; ++m) {
            int16_t back = -1;
            std::string text = Time(intl, m);
            // ASSERT ends the test at the first mismatch, where EXPECT could report up to 1440
            // failures for one record.
            ASSERT_EQ(PARSETIMEINTL(&intl, text.c_str(), &back), 1) << text;
            ASSERT_EQ(back, m) << text;
        }
    }
}

TEST(ClockFace, TimeStringAndLengths) {
    CVNINTL h12 = Clock(false), h24 = Clock(true, true);
    struct tm t {};
    t.tm_hour = 14;
    t.tm_min = 7;
    char out[64];
    EXPECT_EQ(INTERNATIONALTIMESTRING(&h12, &t, out, sizeof out), 6);
    EXPECT_STREQ(out, "2:07pm");
    EXPECT_EQ(INTERNATIONALTIMESTRING(&h24, &t, out, sizeof out), 5);
    EXPECT_STREQ(out, "14:07");
    // "14:07" has 5 characters and needs 6 bytes with the NUL, so a size of 5 is refused and not
    // cut.
    EXPECT_EQ(INTERNATIONALTIMESTRING(&h24, &t, out, 5), 0);  // no room for the NUL
    t.tm_hour = 24;
    EXPECT_EQ(INTERNATIONALTIMESTRING(&h24, &t, out, sizeof out), 0);
    EXPECT_EQ(INTERNATIONALTIMELENGTH(&h12), 7);  // "12:59am"
    EXPECT_EQ(INTERNATIONALTIMELENGTH(&h24), 5);
    EXPECT_EQ(INTERNATIONALDATELENGTH(&h12, DATE_FORM_SHORT), 10);
    EXPECT_EQ(INTERNATIONALDATELENGTH(&h12, DATE_FORM_LONG), 14);
    // "Wednesday, September 27, 2000"
    EXPECT_EQ(INTERNATIONALDATELENGTH(&h12, DATE_FORM_FULL), 29);
}

TEST(Intl, InstalledRecordIsKeptUntilReset) {
    CVNINTL mine = Clock(true);
    // A text unlike the usual marks, so that its absence after the reset shows that the installed
    // record is gone.
    std::strcpy(mine.am, "AM!");
    SETINTLSETTINGS(&mine);
    INTERNATIONALTIMECHANGE();  // does not override an installed record
    CVNINTL got;
    GETINTLSETTINGS(&got);
    EXPECT_EQ(std::memcmp(&got, &mine, sizeof got), 0);
    SETINTLSETTINGS(nullptr);
    GETINTLSETTINGS(&got);
    EXPECT_NE(std::string(got.am), "AM!");
}

TEST(Intl, UnterminatedFieldsAreCut) {
    CVNINTL bad = Clock(false);
    // Fills the whole field and leaves no NUL, so reading has to stop at the field's size. Minute
    // 60 is 1:00 in the morning, which selects am; a 'p' in the result would mean that reading ran
    // into other text.
    std::memset(bad.am, 'a', sizeof bad.am);
    std::memset(bad.pm, 'p', sizeof bad.pm);
    std::string t = Time(bad, 60);
    EXPECT_EQ(t, "1:00" + std::string(sizeof bad.am, 'a'));
}

}  // namespace
