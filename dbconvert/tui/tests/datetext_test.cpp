/*
 * Checks the conversions between day numbers or minutes since midnight and the fixed-width texts
 * shown for them. The tables run each case through small helpers that build the settings, lend a
 * buffer and return the text as a string. The later tests go the other way, from typed text, hour
 * and minute parts or a configuration record back to values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dbconvert/tui/datetext.h"

using namespace tui;

namespace {

TuiDateSettings Settings(int order, bool clock24, char dateSep = '/', char timeSep = ':') {
    TuiDateSettings s;
    s.dateOrder = static_cast<int16_t>(order);
    s.clock24 = clock24;
    s.dateSeparator = dateSep;
    s.timeSeparator = timeSep;
    return s;
}

// The result is copied into the string before the local buffer goes out of scope; the extra byte
// is for the NUL.
std::string Date(const TuiDateSettings& s, int32_t day) {
    char out[kDateTextLength + 1];
    return DateText(s, day, out);
}

std::string Time(const TuiDateSettings& s, int minutes, bool sep = true) {
    char out[kTimeTextLength + 1];
    return TimeText(s, out, minutes, sep);
}

}  // namespace

TEST(DateText, FourteenCharactersInTheSetOrder) {
    const int32_t jan1990 = 726467;
    struct Case {
        int order;
        char sep;
        int32_t day;
        const char* text;
    } cases[] = {
        {0, '/', jan1990, "Mon 01/01/1990"},
        {1, '/', DATETOJULIAN(2, 3, 2001), "Fri 03/02/2001"},
        {2, '-', jan1990, "Mon 1990-01-01"},
        {0, '.', DATETOJULIAN(29, 2, 2000), "Tue 29.02.2000"},
        {0, '/', 0, "              "},
        {7, '/', DATETOJULIAN(2, 3, 2001), "Fri 02/03/2001"},  // an unknown order: day-month-year
        {0, '\0', jan1990, "Mon 01 01 1990"},
    };
    // Day 0 means no date and gives fourteen blanks, so the width holds for it too.
    for (const Case& c : cases) {
        const std::string text = Date(Settings(c.order, false, c.sep), c.day);
        EXPECT_EQ(c.text, text) << "order " << c.order;
        EXPECT_EQ(kDateTextLength, text.size());
    }
}

TEST(TimeText, SevenCharactersOnEitherClock) {
    struct Case {
        bool clock24;
        int minutes;
        bool sep;
        const char* text;
    } cases[] = {
        {false, -1, true, "       "},  {false, 0, true, "12:00am"},  {true, 0, true, "00:00  "},
        {false, 780, true, " 1:00pm"}, {false, 719, true, "11:59am"}, {false, 720, true, "12:00pm"},
        {true, 1439, true, "23:59  "}, {true, 605, false, "10 05  "}, {false, 1440, true, "       "},
    };
    // Valid minutes run from 0 to 1439; -1 and 1440 give blanks. 780 is 13 * 60, hence " 1:00pm",
    // and the 24-hour clock leaves the am/pm columns blank.
    for (const Case& c : cases) EXPECT_EQ(c.text, Time(Settings(0, c.clock24), c.minutes, c.sep)) << c.minutes;
    char out[kTimeTextLength + 1];
    EXPECT_STREQ("21.30  ", TimeTextWithSep(Settings(0, true, '/', '.'), out, 1290));
}

TEST(TimeText, TypedTimesFillTheLayout) {
    struct Case {
        const char* typed;
        const char* layout;
    } cases[] = {
        {"9:30p", "9 :30pm"}, {"0930", "09:30  "}, {"", "  :    "}, {"12:5a", "12:5 am"}, {"x7", "7 :    "},
    };
    char out[kTimeTextLength + 1];
    // A separator moves on to the minutes early, so "9:30p" leaves the second hour column blank.
    for (const Case& c : cases) EXPECT_STREQ(c.layout, TimeParseText(c.typed, out)) << c.typed;
}

TEST(TimeText, PartsOfTheTwelveHourClock) {
    EXPECT_EQ(0, TimeFromParts(0, 0, false));
    EXPECT_EQ(30, TimeFromParts(12, 30, false));
    // Hour 12 counts as 0 before pm adds 720: 0 + 30 + 720 = 750.
    EXPECT_EQ(750, TimeFromParts(12, 30, true));
    EXPECT_EQ(1290, TimeFromParts(9, 30, true));
    int h, m;
    bool pm;
    EXPECT_TRUE(TimeToParts(h, m, pm, 1290));
    EXPECT_EQ(9, h);
    EXPECT_EQ(30, m);
    // Minute 5 is 12:05 am, so the answer is false and the hour 12.
    EXPECT_FALSE(TimeToParts(h, m, pm, 5));
    EXPECT_EQ(12, h);
    EXPECT_EQ("1/2.90:", DateKeepChars("Fri 1/2.90:ab"));
}

TEST(DateText, SettingsComeFromTheConfigurationRecord) {
    installset::Record record{};
    codec::put_u16(record.data(), 982, 2);
    codec::put_u16(record.data(), 984, 1);
    record[986] = '-';
    record[987] = '.';
    const TuiDateSettings s = DateSettingsFromConfig(record);
    EXPECT_EQ(2, s.dateOrder);
    EXPECT_EQ(1, s.clock24);
    EXPECT_EQ('-', s.dateSeparator);
    EXPECT_EQ('.', s.timeSeparator);
    const CVNINTL intl = DateSettingsIntl(s);
    int32_t day = 0;
    // Order 2 reads year, month, day, making this 1 February.
    ASSERT_TRUE(PARSEDATEINTL(&intl, "1990-02-01", &day));
    EXPECT_EQ(DATETOJULIAN(1, 2, 1990), day);
}
