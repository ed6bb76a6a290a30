// The system's settings and clock as Windows gives them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cvntools.h"

namespace {

// The library's settings and clock are compared with what the Windows calls report directly, so
// the tests hold for whatever locale the machine uses. The helper reads a numeric locale entry as
// text and converts it. Dates and times are also written and read back, which checks that
// formatting and parsing agree under the user's own separators and order. Both tests first pass
// null to drop any settings or clock set earlier in the process.
int LocaleInt(LCTYPE type) {
    char buf[16];
    GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf);
    return std::atoi(buf);
}

TEST(SystemIntl, FollowsTheUserLocale) {
    SETINTLSETTINGS(nullptr);
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    const int order[3] = {DATE_ORDER_MDY, DATE_ORDER_DMY, DATE_ORDER_YMD};  // by LOCALE_IDATE
    int idate = LocaleInt(LOCALE_IDATE);
    // Checked with ASSERT because idate indexes the three-element array below.
    ASSERT_GE(idate, 0);
    ASSERT_LE(idate, 2);
    EXPECT_EQ(intl.dateOrder, order[idate]);
    // Both sides are reduced to true or false, so any nonzero value counts as a 24-hour clock.
    EXPECT_EQ(intl.clock24 != 0, LocaleInt(LOCALE_ITIME) != 0);
    EXPECT_NE(intl.dateSep[0], '\0');
    EXPECT_NE(intl.timeSep[0], '\0');
    // Whatever the locale, the texts read back.
    for (int32_t n : {726467, 730178, 739970}) {
        for (int form = 0; form <= 2; ++form) {
            char text[CVN_TEXT_MAX];
            STRDATE(n, text, form);
            int32_t back = 0;
            EXPECT_EQ(PARSEDATE(text, &back), 1) << text;
            EXPECT_EQ(back, n) << text;
        }
    }
    // Minutes since midnight: 0 is 00:00, 720 is noon and 1439 is 23 * 60 + 59, the last minute of
    // the day. Midnight and noon are where 12-hour texts are easiest to confuse.
    for (int m : {0, 59, 720, 1439}) {
        char text[CVN_TEXT_MAX];
        STRTIME(static_cast<int16_t>(m), text);
        int16_t back = -1;
        EXPECT_EQ(PARSETIME(text, &back), 1) << text;
        EXPECT_EQ(back, m) << text;
    }
}

TEST(SystemClock, TodayIsTheLocalDate) {
    SETCVNCLOCK(nullptr, nullptr);
    SYSTEMTIME before, after;
    // The clock is read before and after TODAY, so the test still passes if midnight falls between
    // the calls.
    GetLocalTime(&before);
    int32_t today = TODAY();
    GetLocalTime(&after);
    int32_t a = DATETOJULIAN(before.wDay, before.wMonth, before.wYear);
    int32_t b = DATETOJULIAN(after.wDay, after.wMonth, after.wYear);
    EXPECT_TRUE(today == a || today == b) << today;
    CVNWALLTIME wall;
    CVNGETWALLTIME(&wall);
    EXPECT_GT(wall.utcSeconds, 978307200);  // after 1 January 2001
}

}  // namespace
