/*
 * Drives a date field window through messages and checks its text, its value and the change
 * notices that reach its parent. Each test gets a new field under a recording parent, with a fixed
 * wall clock and known date settings, so typed text and "today" have predictable results. Changed
 * compares the notices recorded since the parent's last Clear with the expected number. Tests
 * therefore clear the record once their preparation has sent notices of its own.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "controls/cvnctl.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 100;
CVNWALLTIME g_wall = {};
// SETCVNCLOCK takes a plain function, so the time to report travels through the global g_wall.
void CVNAPI FakeWall(CVNWALLTIME* out) { *out = g_wall; }

class IntDateTest : public ::testing::Test {
protected:
    // Loading the DLL registers the field's window class, which CreateChild needs. The handle is
    // not freed here, so the class stays for the whole suite.
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        g_wall = {2026, 12, 21, 10, 30, 0, 0, 0, 0};
        SETCVNCLOCK(nullptr, FakeWall);
        CVNINTL intl;
        DEFAULTINTLSETTINGS(&intl);  // month/day/year with "/"
        SETINTLSETTINGS(&intl);
        // DATETOJULIAN takes day, month, year, while typed text follows the month/day/year
        // setting. This day must match the one in g_wall.
        today_ = DATETOJULIAN(21, 12, 2026);
        field_ = parent_.CreateChild(INTDATE_CLASS, "", WS_BORDER, 0, 0, 200, 24, kId);
        ASSERT_NE(field_, nullptr);
        parent_.Clear();
    }
    void TearDown() override {
        // Neither call names a field, so the fake clock and the settings would otherwise reach
        // past this test.
        SETCVNCLOCK(nullptr, nullptr);
        SETINTLSETTINGS(nullptr);
    }
    std::string Text() const {
        char text[128] = {};
        GetWindowTextA(field_, text, sizeof text);
        return text;
    }
    // The expected text comes from STRDATE itself, so the tests do not depend on the wording of
    // the long form.
    static std::string Formatted(int32_t day) {
        char text[CVN_TEXT_MAX] = {};
        return STRDATE(day, text, DATE_FORM_LONG);
    }
    void Type(const std::string& chars) {
        // Sent, not posted: each character is handled before the next one goes out. The BYTE cast
        // keeps characters above 127 from being sign-extended into wParam.
        for (char c : chars) SendMessageA(field_, WM_CHAR, static_cast<BYTE>(c), 1);
    }
    LRESULT Send(UINT msg, LPARAM lParam = 0) { return SendMessageA(field_, msg, 0, lParam); }
    // The change notices, `times` of them, against the parent's record.
    ::testing::AssertionResult Changed(size_t times) const {
        // lParam carries the field's handle, which lets a parent ask the sender for its date.
        const Expected notice = Expected::Command(kId, DATEN_CHANGED, reinterpret_cast<LPARAM>(field_));
        return parent_.Matches(std::vector<Expected>(times, notice), testsupport::NoticesOf(kId, {DATEN_CHANGED}));
    }

    RecordingParent parent_;
    HWND field_ = nullptr;
    int32_t today_ = 0;
};

TEST_F(IntDateTest, SettingShowsTheLongFormAndAlwaysNotifies) {
    const int32_t day = DATETOJULIAN(25, 2, 2026);
    EXPECT_EQ(Send(DATE_SETDATE, day), 1);
    EXPECT_EQ(Text(), Formatted(day));
    EXPECT_EQ(Send(DATE_SETDATE, day), 1);  // the same value notifies again
    EXPECT_EQ(Send(DATE_GETDATE), day);
    EXPECT_TRUE(Changed(2));
    DWORD start = 0, end = 0;
    SendMessageA(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, Formatted(day).size());  // caret after the last character
    EXPECT_EQ(end, Formatted(day).size());
    EXPECT_EQ(Send(DATE_CLEAR), 1);
    EXPECT_EQ(Text(), "");
    // 0 is the value for "no date".
    EXPECT_EQ(Send(DATE_GETDATE), 0);
}

TEST_F(IntDateTest, TypedTextReplacesTheShownDateAndIsParsedOnCommit) {
    Send(DATE_SETDATE, DATETOJULIAN(1, 1, 2020));
    Type("3");
    EXPECT_EQ(Text(), "3");  // the first digit cleared the shown date
    Type("/14/2026x");       // "x" is swallowed
    EXPECT_EQ(Text(), "3/14/2026");
    // The set above has already sent a notice; only the commit is to be counted.
    parent_.Clear();
    Type(" ");               // a blank commits
    // Changed is checked after this read, so it also shows that reading a committed date sends no
    // further notice.
    EXPECT_EQ(Send(DATE_GETDATE), DATETOJULIAN(14, 3, 2026));
    EXPECT_EQ(Text(), Formatted(DATETOJULIAN(14, 3, 2026)));
    EXPECT_TRUE(Changed(1));
}

TEST_F(IntDateTest, GetDateCommitsPendingText) {
    Type("7/4/2026");
    EXPECT_EQ(Send(DATE_GETDATE), DATETOJULIAN(4, 7, 2026));
    // The committed date is on show again, so the first 9 replaces it.
    Type("99/99");
    EXPECT_EQ(Send(DATE_GETDATE), 0);  // does not parse: no date
    EXPECT_EQ(Text(), "");
}

TEST_F(IntDateTest, DateKeysTable) {
    struct Case {
        int32_t start;
        WPARAM key;
        int32_t expected;
    };
    const int32_t d = DATETOJULIAN(10, 5, 2026);
    // A start of 0 is an empty field, from which next and previous count from today: with the
    // clock at 21 December 2026, 'N' gives 22 December and 'p' gives 20 December.
    const Case cases[] = {
        {0, 't', today_},     {d, 'T', today_},  {d, 'c', 0},     {d, 'C', 0},
        {d, 'n', d + 1},      {d, 'P', d - 1},   {0, 'N', today_ + 1}, {0, 'p', today_ - 1},
    };
    for (const auto& c : cases) {
        Send(DATE_SETDATE, c.start);
        parent_.Clear();
        SendMessageA(field_, WM_CHAR, c.key, 1);
        EXPECT_TRUE(Changed(1)) << "key " << static_cast<char>(c.key);
        EXPECT_EQ(Send(DATE_GETDATE), c.expected) << "key " << static_cast<char>(c.key);
    }
    Send(DATE_SETDATE, d);
    // Delete produces no WM_CHAR, so it has to arrive as a key press.
    SendMessageA(field_, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(Send(DATE_GETDATE), 0);
}

TEST_F(IntDateTest, SetSelIsTheEditSelectionAndSetDateIsNot) {
    Send(DATE_SETDATE, DATETOJULIAN(10, 5, 2026));
    SendMessageA(field_, DATE_SETSEL, 0, 3);
    // Starting at 9 makes an unanswered EM_GETSEL fail the checks below.
    DWORD start = 9, end = 9;
    SendMessageA(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    // An exact match: DLGC_HASSETSEL, which a plain EDIT control also reports, must be absent.
    EXPECT_EQ(SendMessageA(field_, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
    EXPECT_EQ(Send(DATE_SETTEXT, reinterpret_cast<LPARAM>("12/24/2026")), 1);
    EXPECT_EQ(Send(DATE_GETDATE), DATETOJULIAN(24, 12, 2026));
    Send(DATE_SETTEXT, reinterpret_cast<LPARAM>(""));
    EXPECT_EQ(Send(DATE_GETDATE), 0);
}

// A parent that reads the date while it handles the notice gets the value and
// no second notice, also for an empty field.
TEST_F(IntDateTest, ReadingTheDateInTheNoticeDoesNotRecurse) {
    // -1 tells "the handler never ran" apart from the 0 of an empty field.
    int32_t seen = -1;
    parent_.SetCommandReply(DATEN_CHANGED, [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
        seen = static_cast<int32_t>(SendMessageA(reinterpret_cast<HWND>(lParam), DATE_GETDATE, 0, 0));
        return 0;
    });
    Send(DATE_CLEAR);
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(Changed(1));
    Type("5/6/2026");
    parent_.Clear();
    // The outer read commits the text and sends the notice, and the handler reads again inside it.
    // For seen to hold the new date, the field must have stored it before notifying.
    EXPECT_EQ(Send(DATE_GETDATE), DATETOJULIAN(6, 5, 2026));
    EXPECT_EQ(seen, DATETOJULIAN(6, 5, 2026));
    EXPECT_TRUE(Changed(1));
}

}  // namespace

TEST_F(IntDateTest, ATooNarrowFieldShowsTheShortFormNeverACutWeekday) {
    const int32_t day = DATETOJULIAN(28, 12, 2026);
    char text[CVN_TEXT_MAX] = {};
    const std::string shorter = STRDATE(day, text, DATE_FORM_SHORT);
    HDC dc = GetDC(field_);
    // Measured in the field's own font, since the field's choice of form depends on the drawn
    // width.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(field_, WM_GETFONT, 0, 0)));
    SIZE longSize{}, shortSize{};
    GetTextExtentPoint32A(dc, Formatted(day).c_str(), static_cast<int>(Formatted(day).size()), &longSize);
    GetTextExtentPoint32A(dc, shorter.c_str(), static_cast<int>(shorter.size()), &shortSize);
    SelectObject(dc, old);
    ReleaseDC(field_, dc);
    // The middle case needs a width that lies strictly between the two forms.
    ASSERT_LT(shortSize.cx, longSize.cx);
    RECT rc{};
    SendMessageA(field_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    // 200 is the width SetUp gave the field, so frame is what must be added to get a wanted text
    // width.
    const int frame = 200 - (rc.right - rc.left);  // the border and margins around the text

    // If the long form were 150 wide and the short one 70, the text widths would be 154 (long
    // fits), 110 (only short fits) and 35 (neither fits).
    struct { int textWidth; std::string shown; bool caretAtEnd; } cases[] = {
        {static_cast<int>(longSize.cx) + 4, Formatted(day), true},
        {(static_cast<int>(longSize.cx) + static_cast<int>(shortSize.cx)) / 2, shorter, true},
        {static_cast<int>(shortSize.cx) / 2, shorter, false},  // even the short form is cut: its start shows
    };
    for (const auto& c : cases) {
        MoveWindow(field_, 0, 0, c.textWidth + frame, 24, FALSE);
        Send(DATE_SETDATE, day);
        EXPECT_EQ(Text(), c.shown) << c.textWidth;
        DWORD start = 0, end = 0;
        SendMessageA(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // With the caret at 0 the field does not scroll, so the start of the cut text stays in
        // view.
        EXPECT_EQ(start, c.caretAtEnd ? c.shown.size() : 0u) << c.textWidth;
        EXPECT_EQ(Send(DATE_GETDATE), day);
    }
    // Widened again, the shown value takes the long form back.
    MoveWindow(field_, 0, 0, 200 + frame, 24, FALSE);
    EXPECT_EQ(Text(), Formatted(day));
    EXPECT_EQ(Send(DATE_GETDATE), day);
}
