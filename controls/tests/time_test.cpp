/*
 * Runs the time field as a real window from CVNCTL.DLL, with its profile values coming from g_intl
 * through a replaced reader. SetIntl has to run before a field is made, because a field reads its
 * format once, at creation. The tests then send messages and check the stored minutes, the text
 * that WM_COPY puts on the real clipboard, the change notices in the parent's record and the drawn
 * pixels.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 77;
constexpr int kWidth = 120, kHeight = 24;

TimeIntlValues g_intl;
// Has the reader's signature and hands back whatever SetIntl stored last.
void WINAPI FakeIntl(TimeIntlValues* out) { *out = g_intl; }

// Starts from zeroed values; strcpy needs texts that fit the fixed arrays.
void SetIntl(int i_time, int i_tlzero, const char* am = "am", const char* pm = "pm", const char* sep = ":") {
    g_intl = {};
    g_intl.iTime = i_time;
    g_intl.iTLZero = i_tlzero;
    strcpy(g_intl.s1159, am);
    strcpy(g_intl.s2359, pm);
    strcpy(g_intl.sTime, sep);
}

std::string ClipboardText() {
    std::string text;
    // This text marks a clipboard that could not be opened, so it is not taken for an empty one.
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

void PutOnClipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // The system owns the block once this succeeds, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

class TimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        HMODULE lib = LoadLibraryA("CVNCTL.DLL");
        ASSERT_NE(lib, nullptr);
        set_reader_ = reinterpret_cast<SetTimeIntlReaderProc>(
            reinterpret_cast<void*>(GetProcAddress(lib, "SETTIMEINTLREADER")));
        ASSERT_NE(set_reader_, nullptr);
    }
    void SetUp() override {
        SetIntl(0, 0);
        set_reader_(FakeIntl);
        ShowWindow(parent_.hwnd(), SW_SHOW);
        SetForegroundWindow(parent_.hwnd());
    }
    // The reader is one variable in the DLL, shared by all time fields, so it goes back to win.ini
    // here.
    void TearDown() override { set_reader_(nullptr); }
    HWND Make() {
        HWND h = parent_.CreateChild(TIME_CLASS, "", 0, 0, 0, kWidth, kHeight, kId);
        EXPECT_NE(h, nullptr);
        // Drops what the parent recorded during creation, so later checks count only the test's
        // own notices.
        parent_.Clear();
        return h;
    }
    // The field's change notices, `times` of them, against the parent's record.
    ::testing::AssertionResult Changed(HWND h, size_t times) const {
        const Expected notice = Expected::Command(kId, EN_CHANGE, reinterpret_cast<LPARAM>(h));
        // With times at 0 the expected list is empty, which checks that nothing was notified.
        return parent_.Matches(std::vector<Expected>(times, notice));
    }
    static LRESULT Get(HWND h) { return SendMessageA(h, TIME_GETTIME, 0, 0); }
    static void Set(HWND h, int minutes) { SendMessageA(h, TIME_SETTIME, 0, MAKELPARAM(minutes, 0)); }
    static void Type(HWND h, const std::string& chars) {
        for (char c : chars) SendMessageA(h, WM_CHAR, static_cast<BYTE>(c), 1);
    }
    static std::string Copied(HWND h) {
        // A field with no time leaves the clipboard alone, and then this returns its earlier
        // contents.
        SendMessageA(h, WM_COPY, 0, 0);
        return ClipboardText();
    }
    // The rightmost column drawn in the text colour (or another colour).
    static int TextRight(HWND h, COLORREF ink) {
        Canvas canvas(kWidth, kHeight);
        canvas.PrintClient(h);
        // The result is one past the last matching column; 0 means that none matched.
        int right = 0;
        // The two outer rings are left out because the frame has black and 0xC0 grey of its own,
        // which would pass for normal or disabled text.
        for (int x = 2; x < kWidth - 2; ++x)
            for (int y = 2; y < kHeight - 2; ++y)
                if (canvas.Pixel(x, y) == ink) right = x + 1;
        return right;
    }

    static SetTimeIntlReaderProc set_reader_;
    RecordingParent parent_;
};
SetTimeIntlReaderProc TimeTest::set_reader_ = nullptr;

TEST_F(TimeTest, EmptyUntilSetAndFormatsFromTheIntlValues) {
    HWND h = Make();
    EXPECT_EQ(Get(h), -1);
    EXPECT_EQ(SendMessageA(h, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
    PutOnClipboard("unchanged");
    EXPECT_EQ(Copied(h), "unchanged");  // no time: the clipboard is left alone
    struct { int i_time, i_tlzero; int value; const char* text; } cases[] = {
        {1, 0, 545, " 9:05"}, {1, 1, 545, "09:05"}, {0, 0, 0, " 0:00am"},
        {0, 0, 750, "12:30pm"}, {0, 0, 1020, " 5:00pm"}, {0, 1, 1020, "05:00pm"},
    };
    for (const auto& c : cases) {
        SetIntl(c.i_time, c.i_tlzero);
        HWND t = Make();
        Set(t, c.value);
        EXPECT_EQ(Get(t), c.value);
        EXPECT_EQ(Copied(t), c.text) << c.i_time << c.i_tlzero << " " << c.value;
        EXPECT_TRUE(parent_.Matches({}));  // setting does not notify
        DestroyWindow(t);
    }
    SetIntl(0, 0, "VORM", "NACHM", ".");
    HWND t = Make();
    Set(t, 1020);
    EXPECT_EQ(Copied(t), " 5.00nachm");
}

TEST_F(TimeTest, TypedDigitsAreBoundedAndNotified) {
    HWND h = Make();
    Type(h, "1730");
    EXPECT_EQ(Get(h), 1050);
    EXPECT_TRUE(Changed(h, 4));
    // The field shows 17:30pm after this typing, but the copied text is on the 12-hour clock.
    EXPECT_EQ(Copied(h), " 5:30pm");
    Type(h, "9");  // beyond the field: refused
    EXPECT_EQ(Get(h), 1050);
    parent_.Clear();
    // Home and two steps right put the caret on place 2, the tens of minutes. None of these keys
    // notifies, and neither does the refused digit.
    SendMessageA(h, WM_KEYDOWN, VK_HOME, 1);
    SendMessageA(h, WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageA(h, WM_KEYDOWN, VK_RIGHT, 1);
    Type(h, "6");  // tens of minutes above 5
    EXPECT_EQ(Get(h), 1050);
    EXPECT_TRUE(Changed(h, 0));
    Type(h, "a");  // the morning marker
    EXPECT_EQ(Get(h), 1050);  // an hour of 17 stays in the afternoon
    Set(h, 750);
    Type(h, "A");
    EXPECT_EQ(Get(h), 30);
    Type(h, "p");
    EXPECT_EQ(Get(h), 750);
    EXPECT_TRUE(Changed(h, 3));  // each marker letter notifies

    // A one-digit hour: a first digit above 2, or one digit and the separator.
    parent_.Clear();
    SendMessageA(h, WM_KEYDOWN, VK_HOME, 1);
    // The 9 fills the hour and moves to the minutes, so the four notices come from 9, 1, 5 and a.
    Type(h, "9:15a");
    EXPECT_EQ(Get(h), 555);
    EXPECT_EQ(Copied(h), " 9:15am");
    EXPECT_TRUE(Changed(h, 4));  // the separator after the minutes' place changes nothing
    SendMessageA(h, WM_KEYDOWN, VK_HOME, 1);
    Type(h, "1:05p");
    EXPECT_EQ(Get(h), 785);
    EXPECT_EQ(Copied(h), " 1:05pm");
}

TEST_F(TimeTest, ClickPlacesTheCaretBeforeTyping) {
    HWND h = Make();
    Set(h, 600);
    const TEXTMETRICA tm = testsupport::MetricsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    const int digit = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), "0").cx - tm.tmOverhang;
    const int sep = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), ":").cx - tm.tmOverhang;
    // Two digits, the separator and one pixel more fall on place 2, so 4 and 5 replace the
    // minutes: 10 * 60 + 45 is 645.
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 * digit + sep + 1, 2));
    EXPECT_EQ(GetFocus(), h);
    Type(h, "45");
    EXPECT_EQ(Get(h), 645);
}

TEST_F(TimeTest, ClipboardCutClearAndPaste) {
    HWND h = Make();
    struct { const char* text; int value; } cases[] = {
        {"10:30pm", 1350}, {"10:00", -1}, {"no digits", -1}, {"23:59", 1439},
        {"25:10", -1}, {"10:75", -1}, {"123:45", -1},
    };
    for (const auto& c : cases) {
        Set(h, 100);
        PutOnClipboard(c.text);
        SendMessageA(h, WM_PASTE, 0, 0);
        EXPECT_EQ(Get(h), c.value) << c.text;
    }
    Set(h, 615);
    SendMessageA(h, WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(), "10:15am");
    EXPECT_EQ(Get(h), -1);
    Set(h, 615);
    SendMessageA(h, WM_CLEAR, 0, 0);
    EXPECT_EQ(Get(h), -1);
    // Paste, cut, clear and TIME_SETTIME change the time without a notice; the parent hears of
    // typing only.
    EXPECT_TRUE(Changed(h, 0));
}

TEST_F(TimeTest, PaintsTheTimeAtTheLeftAndGreysItWhenDisabled) {
    HWND h = Make();
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(TextRight(h, ink), 0);  // no time: no text
    Set(h, 1020);
    const HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    const int width = testsupport::TextExtent(font, " 5:00pm").cx;
    const int right = TextRight(h, ink);
    // The text starts at x 2. The last letter may end in a few empty columns, so the right edge
    // may fall up to 3 pixels short.
    EXPECT_GT(right, 2 + width - 4);
    EXPECT_LE(right, 2 + width);
    EnableWindow(h, FALSE);
    EXPECT_EQ(TextRight(h, ink), 0);
    EXPECT_GT(TextRight(h, RGB(0xC0, 0xC0, 0xC0)), 2 + width - 4);
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(h);
    EXPECT_EQ(canvas.Pixel(0, kHeight / 2), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.Pixel(1, kHeight / 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(kWidth - 1, kHeight / 2), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(kWidth - 2, kHeight / 2), RGB(0xC0, 0xC0, 0xC0));
}

TEST_F(TimeTest, ReadsWinIniWhenNotReplaced) {
    // Null puts the win.ini reader back, so the profile strings written below are what the next
    // field reads.
    set_reader_(nullptr);
    WriteProfileStringA("intl", "iTime", "1");
    WriteProfileStringA("intl", "iTLZero", "1");
    HWND h = Make();
    Set(h, 545);
    EXPECT_EQ(Copied(h), "09:05");
    WriteProfileStringA("intl", "iTime", "0");
    WriteProfileStringA("intl", "iTLZero", "0");
    HWND t = Make();
    Set(t, 545);
    EXPECT_EQ(Copied(t), " 9:05am");
    EXPECT_EQ(Copied(h), "09:05");  // read once, at creation
}

}  // namespace
