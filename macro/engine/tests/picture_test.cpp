// Date and time pictures.
#include <gtest/gtest.h>

#include "macro/engine/picture.h"
#include "platform/cvntools.h"

TEST(Pictures, DatesByPicture) {
    // Some results are less obvious. "yy" writes the year less 1900, so 2005 gives 105. Three d's
    // give the ordinal, with "th" for 11 and 12. A separator is one character: in "MMM D, YYYY"
    // the blank after the comma is lost, while a weekday always gets a blank behind it.
    struct Case {
        const char* picture;
        int day, month, year;
        const char* want;
    } cases[] = {
        {"ddd mmmm yyyy", 1, 3, 1996, "1st March 1996"},
        {"ddd mmmm yyyy", 12, 3, 1996, "12th March 1996"},
        {"ddd mmmm yyyy", 22, 3, 1996, "22nd March 1996"},
        {"ddd", 23, 3, 1996, "23rd"},
        {"ddd", 11, 3, 1996, "11th"},
        {"ddd", 30, 3, 1996, "30th"},
        {"wwww, d/m/yy", 7, 5, 1995, "Sunday, 7/5/95"},
        {"www d", 7, 5, 1995, "Sun  7"},   // the blank as separator, then one more
        {"wwww", 7, 5, 1995, "Sunday "},
        {"yy", 1, 1, 2005, "105"},
        {"m/d/yy", 7, 5, 1995, "5/7/95"},
        {"mm/dd/yy", 7, 5, 1995, "05/07/95"},
        {"yyyy-mm-dd", 7, 5, 1995, "1995-05-07"},
        {"MMM D, YYYY", 7, 5, 1995, "May 7,1995"},
        {"d.m", 7, 5, 1995, "7.5"},
        {"Dd", 7, 5, 1995, "7"},
        {"qqq", 7, 5, 1995, ""},
        {"", 7, 5, 1995, ""},
    };
    for (const Case& c : cases) {
        MacDateFormat f = MacReadDatePicture(c.picture);
        EXPECT_EQ(c.want, MacWriteDate(f, DATETOJULIAN(c.day, c.month, c.year))) << c.picture;
    }
    MacDateFormat f = MacReadDatePicture("wwww, d mmmm yyyy");
    // Order tells which part comes first: 0 the day, 1 the month, 2 the year.
    EXPECT_EQ(0, f.order);
    EXPECT_EQ(1, f.weekday);
    EXPECT_EQ(',', f.weekday_sep);
    EXPECT_EQ(1, f.day);
    EXPECT_EQ(' ', f.day_sep);
    EXPECT_EQ(3, f.month);
    EXPECT_EQ(2, f.year);
    // Nothing follows the year in the picture, so its separator stays 0.
    EXPECT_EQ(0, f.year_sep);
    EXPECT_EQ(2, MacReadDatePicture("yy/mm/dd").order);
    EXPECT_EQ(1, MacReadDatePicture("mmm d").order);
}

TEST(Pictures, TimesByPicture) {
    // Times are minutes since midnight: 13 * 60 + 5 = 785 is 13:05 with "hhh" and 01:05PM with
    // "hh" and "AA". Minute 0 shows as 12 in the half-day form, and "h" alone drops the minutes
    // without rounding, so 9:59 gives 9.
    struct Case {
        const char* picture;
        int minutes;
        const char* want;
    } cases[] = {
        {"h:mma", 0, "12:00am"},
        {"h:mm a", 0, "12:00am"},
        {"hhh:mm", 13 * 60 + 5, "13:05"},
        {"hh:mmAA", 13 * 60 + 5, "01:05PM"},
        {"h.mm", 12 * 60, "12.00"},
        {"h", 9 * 60 + 59, "9"},
        {"mm", 9 * 60 + 7, "07"},
        {"ha", 23 * 60, "11pm"},
        {"xyz", 600, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, MacWriteTime(MacReadTimePicture(c.picture), c.minutes)) << c.picture;
    MacTimeFormat f = MacReadTimePicture("hh:mm aa");
    EXPECT_EQ(2, f.hours);
    EXPECT_EQ(':', f.separator);
    EXPECT_EQ(1, f.minutes);
    EXPECT_EQ(2, f.day_half);
}
