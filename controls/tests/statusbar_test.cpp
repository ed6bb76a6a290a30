// CvnStatusBar: panes laid out from the right, their contents by pixels in
// a memory bitmap, repaints asked for by messages and timer ticks, and the
// refusals of the pane messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controls/cvnctl.h"
#include "platform/cvntools.h"
#include "testsupport/fakeclock.h"
#include "testsupport/testsupport.h"

using namespace testsupport;

namespace {

// Drives a status bar with messages and a settable clock, prints it into a memory canvas and reads
// the result back from pixels. Render() finds the panes by their black borders, Contents() gives
// the area inside them, and ShowsText() compares that area with a reference drawn by DrawText.
// Spans come leftmost first while the bar numbers its panes from the right, so with two panes
// spans[1] is pane 0. Timer ticks are sent by hand, under pane index + 1, after moving the clock.
// Validate() before a step lets UpdatePending() tell whether that step asked for a repaint.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kWidth = 600;
constexpr int kId = 118;
constexpr uint32_t kLeftCentred = STBF_HLEFT | STBF_VCENTRE;

struct Span {
    int left, right;  // the pane's rectangle, right outside
};

HFONT SystemFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

int Extent(const std::string& text, HFONT font = SystemFont()) { return TextExtent(font, text).cx; }

HBITMAP SolidBitmap(int w, int h, COLORREF colour) {
    // The 32-bit pixels hold red in the high colour byte and blue in the low one, the reverse of a
    // COLORREF: kBlue is 0xFF0000 as a COLORREF and becomes 0x0000FF here.
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h,
                               (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    return CreateBitmap(w, h, 1, 32, bits.data());
}

StatusPaneDesc TextPane(uint32_t flags, const char* text, COLORREF colour = 0) {
    StatusPaneDesc d = {};
    d.flags = STBF_TEXT | flags;
    d.text.colour = colour;
    // Copies at most one byte less than the field holds; the zeroed structure supplies the
    // terminator, so a longer text is cut short but still ends.
    std::strncpy(d.text.text, text, sizeof d.text.text - 1);
    return d;
}

class StatusBar : public ::testing::Test {
protected:
    // A failed load leaves library_ null, and the assertion in SetUp() then fails each test
    // instead of letting it go on without the window class.
    static void SetUpTestSuite() { library_ = LoadLibraryA("CVNCTL.DLL"); }
    static void TearDownTestSuite() {
        if (library_) FreeLibrary(library_);
    }

    void SetUp() override {
        ASSERT_NE(library_, nullptr);
        CVNINTL intl;
        // The date and time texts depend on these settings, so they are in place before the bar is
        // created; TearDown() takes them back after the bar is gone.
        DEFAULTINTLSETTINGS(&intl);
        SETINTLSETTINGS(&intl);
        ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
        // This is the height the bar is expected to report for its font through STB_GETHEIGHT; the
        // pane rows below are derived from it.
        height_ = MetricsOf(SystemFont()).tmHeight + 14;
        bar_ = parent_.CreateChild(STATUSBAR_CLASS, "", WS_CLIPSIBLINGS, 0, 0, kWidth, height_, kId);
        ASSERT_NE(bar_, nullptr);
        PumpMessages();
    }
    void TearDown() override {
        // Several tests destroy the bar themselves, to delete the bitmaps or font it uses, so the
        // window may already be gone.
        if (IsWindow(bar_)) DestroyWindow(bar_);
        SETINTLSETTINGS(nullptr);
    }

    int BarWidth() const {
        RECT r;
        GetClientRect(bar_, &r);
        return r.right;
    }
    int PaneTop() const { return 4; }
    // The bottom row is outside the pane, as in a RECT. It follows height_, so a test that resizes
    // the bar must update that member first.
    int PaneBottom() const { return height_ - 3; }

    // Draws the bar and reads its panes: on the first row inside the black
    // border a pane shows black only at the border's two columns.
    std::vector<Span> Render(Canvas& canvas) {
        // Magenta is used by nothing in the bar, so a spot left unpainted cannot be taken for
        // black border.
        canvas.Fill(RGB(255, 0, 255));
        canvas.PrintClient(bar_);
        std::vector<int> black;
        for (int x = 0; x < BarWidth(); ++x) {
            // The pane's top row is its sunken edge and the next its black border, so the third
            // row is the first where only the two side borders are black. Contents drawing black
            // on this row would upset the pairing.
            if (canvas.Pixel(x, PaneTop() + 2) == kBlack) black.push_back(x);
        }
        std::vector<Span> spans;
        // The left border is one column inside the pane and the right border two before its
        // excluded right end. Black at 448 and 595 therefore gives the span 447 to 597. An
        // unpaired last column is ignored.
        for (size_t i = 0; i + 1 < black.size(); i += 2) spans.push_back({black[i] - 1, black[i + 1] + 2});
        return spans;
    }

    // The contents rectangle of a pane: inside the sunken edge and the black border.
    RECT Contents(const Span& s) const { return RECT{s.left + 2, PaneTop() + 2, s.right - 2, PaneBottom() - 2}; }

    // Whether the pixels of `colour` in r are exactly those that DrawText
    // gives for the text in r with the flags, in the bar's font.
    ::testing::AssertionResult ShowsText(const Canvas& canvas, const RECT& r, RECT text_rect,
                                         const std::string& text, COLORREF colour,
                                         UINT flags = DT_LEFT | DT_VCENTER, HFONT font = SystemFont()) {
        // The reference has the size of the real canvas, so both use the same coordinates and can
        // be compared pixel by pixel.
        Canvas ref(canvas.width(), canvas.height(), kGrey);
        ref.Paint([&](HDC dc) {
            // Clipping to r keeps the reference within the compared area even when text_rect is
            // larger.
            IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, colour);
            DrawTextA(dc, text.c_str(), -1, &text_rect, DT_SINGLELINE | DT_NOPREFIX | flags);
        });
        int expected = ref.Count(r, colour);
        // Without this an empty reference would match an empty pane, and the check would pass with
        // no text shown.
        if (expected == 0) return ::testing::AssertionFailure() << "reference shows nothing of '" << text << "'";
        int differ = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                // Only membership of the one colour is compared, so a differing background or a
                // picture in other colours does not count as a difference.
                if ((canvas.Pixel(x, y) == colour) != (ref.Pixel(x, y) == colour)) ++differ;
            }
        }
        if (differ) {
            return ::testing::AssertionFailure() << differ << " pixels differ from '" << text << "' ("
                                                 << canvas.Count(r, colour) << " shown, " << expected
                                                 << " expected)";
        }
        return ::testing::AssertionSuccess();
    }

    bool UpdatePending(RECT* r = nullptr) {
        RECT u;
        // The query leaves the update region as it is, so a pending repaint stays pending until
        // Validate(). With none pending the rectangle comes back empty.
        bool pending = GetUpdateRect(bar_, &u, FALSE) != 0;
        if (r) *r = u;
        return pending;
    }
    void Validate() { ValidateRect(bar_, nullptr); }
    static bool Same(const RECT& r, const Span& s, int top, int bottom) {
        return r.left == s.left && r.right == s.right && r.top == top && r.bottom == bottom;
    }

    // The clock is read at the time of the call, so the expected text has to be taken after the
    // clock was moved, not before.
    std::string DateTimeText() const {
        char d[CVN_TEXT_MAX], t[CVN_TEXT_MAX];
        return std::string(STRDATE(TODAY(), d, DATE_FORM_LONG)) + "  " + STRTIME(NOW(), t);
    }

    static HMODULE library_;
    // Declared ahead of the parent and the bar, so the fake time is in force before the default
    // date pane first reads the clock.
    FakeClock clock_{1990, 1, 1, 9, 5, 0};  // Monday
    RecordingParent parent_;
    HWND bar_ = nullptr;
    int height_ = 0;
};

HMODULE StatusBar::library_ = nullptr;

TEST_F(StatusBar, DefaultPanesShowTheLongDateAndTimeInBlueOnTheRight) {
    EXPECT_EQ(SendMessageA(bar_, STB_GETHEIGHT, 0, 0), height_);
    Canvas canvas(kWidth, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 2u);
    const Span& text = spans[0];
    const Span& clock = spans[1];
    // Right ends are excluded: the clock pane ends at 600 - 3 = 597, and two columns separate it
    // from the text pane.
    EXPECT_EQ(clock.right, kWidth - 3) << "edge gap";
    EXPECT_EQ(text.right, clock.left - 2) << "pane gap";
    EXPECT_EQ(text.left, 3) << "the last pane takes the rest";
    // The date pane is wide enough for its text and its left inset.
    const std::string shown = DateTimeText();
    // The 9 is made of 2 pixels of border on the left, 5 of inset before the text and 2 of border
    // on the right.
    EXPECT_GE(clock.right - clock.left, Extent(shown) + 9);
    RECT c = Contents(clock);
    RECT at = {c.left + 5, c.top, c.right, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, c, at, shown, kBlue));
    EXPECT_EQ(canvas.Count(Contents(text), kBlue), 0);
    // The raised frame round the whole bar: white top-left, dark grey bottom-right.
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(kWidth - 1, height_ - 1), RGB(0x80, 0x80, 0x80));
    // Sunken panes: dark grey top-left edge.
    EXPECT_EQ(canvas.Pixel(clock.left, PaneTop()), RGB(0x80, 0x80, 0x80));
    // One timer for the timed pane, none for the text pane.
    EXPECT_TRUE(KillTimer(bar_, 1));
    EXPECT_FALSE(KillTimer(bar_, 2));
}

TEST_F(StatusBar, DatePaneWidthFollowsTheDatesLength) {
    Canvas canvas(kWidth, height_);
    // The date pane's right end is fixed by the edge gap, so a change of its width shows as a move
    // of its left end.
    int first = Render(canvas)[1].left;
    char buf[CVN_TEXT_MAX];
    const std::string monday = std::string(STRDATE(TODAY(), buf, DATE_FORM_LONG));
    // Find a later date whose long text has another width.
    int32_t other = 0;
    std::string other_text;
    // Stops at the first day whose text has another width, leaving that text in other_text. If
    // none is found within the 3999 days tried, other stays 0 and the assertion below fails.
    for (int32_t day = TODAY() + 1; day < TODAY() + 4000 && !other; ++day) {
        other_text = STRDATE(day, buf, DATE_FORM_LONG);
        if (Extent(other_text) != Extent(monday)) other = day;
    }
    ASSERT_NE(other, 0);
    // 9 * 60 + 5 = 545 minutes is the time the fixture starts at, so only the date part of the
    // text changes its width.
    clock_.SetDay(other, 9 * 60 + 5);
    // The tick comes first so that the pane takes up the new date; the relayout then measures that
    // text.
    SendMessageA(bar_, WM_TIMER, 1, 0);
    SendMessageA(bar_, STB_RELAYOUT, 0, 0);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 2u);
    // A text wider by 10 moves the left end 10 to the left, and a narrower one gives a negative
    // number on both sides.
    EXPECT_EQ(first - spans[1].left, Extent(other_text) - Extent(monday));
}

TEST_F(StatusBar, ClockTickRepaintsWhenTheMinuteChanges) {
    Canvas canvas(kWidth, height_);
    const Span clock = Render(canvas)[1];
    // Clears what creation left to repaint, so that a pending update below can only come from the
    // ticks.
    Validate();
    clock_.Advance(20000);  // 9:05:20
    SendMessageA(bar_, WM_TIMER, 1, 0);
    EXPECT_FALSE(UpdatePending()) << "same minute, nothing to repaint";
    clock_.Advance(40000);  // 9:06:00
    SendMessageA(bar_, WM_TIMER, 1, 0);
    RECT u;
    ASSERT_TRUE(UpdatePending(&u));
    EXPECT_TRUE(Same(u, clock, PaneTop(), PaneBottom()));
    Render(canvas);
    RECT c = Contents(clock);
    RECT at = {c.left + 5, c.top, c.right, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, c, at, DateTimeText(), kBlue));
    EXPECT_NE(DateTimeText().find("9:06"), std::string::npos);
    // The tick set the timer again.
    EXPECT_TRUE(KillTimer(bar_, 1));
}

TEST_F(StatusBar, TimerWithoutAPaneIsKilled) {
    // Timer 9 would belong to pane 8, which a bar of two panes lacks. The period of 100 seconds
    // keeps it from running out during the test.
    ASSERT_TRUE(SetTimer(bar_, 9, 100000, nullptr));
    SendMessageA(bar_, WM_TIMER, 9, 0);
    EXPECT_FALSE(KillTimer(bar_, 9));
    // A text pane's tick only kills its timer.
    ASSERT_TRUE(SetTimer(bar_, 2, 100000, nullptr));
    SendMessageA(bar_, WM_TIMER, 2, 0);
    EXPECT_FALSE(KillTimer(bar_, 2));
}

TEST_F(StatusBar, SetTextShowsTheTextAndRepaintsOnlyOnChange) {
    Canvas canvas(kWidth, height_);
    const Span pane = Render(canvas)[0];
    Validate();
    EXPECT_EQ(SendMessageA(bar_, STB_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready")), 0);
    RECT u;
    ASSERT_TRUE(UpdatePending(&u));
    EXPECT_TRUE(Same(u, pane, PaneTop(), PaneBottom()));
    Render(canvas);
    RECT c = Contents(pane);
    // A text pane's drawing rectangle ends 4 pixels before the right of the contents, whereas the
    // date pane's reaches to it.
    RECT at = {c.left + 5, c.top, c.right - 4, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, c, at, "Ready", kBlack));
    Validate();
    SendMessageA(bar_, STB_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready"));
    EXPECT_FALSE(UpdatePending()) << "the same text repaints nothing";
    // A null text clears it.
    SendMessageA(bar_, STB_SETTEXT, 0, 0);
    EXPECT_TRUE(UpdatePending());
    Render(canvas);
    EXPECT_EQ(canvas.Count(c, kBlack), 0);
}

TEST_F(StatusBar, TextPaneWidthGrowsOrIsTakenAnew) {
    const std::string wide = "Wide wide text";
    // The empty third pane takes the remaining room, which leaves the first two free to show their
    // measured widths. From the left the spans are pane 2, pane 1, pane 0.
    StatusPaneDesc panes[3] = {
        TextPane(kLeftCentred, wide.c_str(), kGreen),                  // only grows
        TextPane(kLeftCentred | STBF_REMEASURE, wide.c_str(), kGreen), // taken anew
        TextPane(kLeftCentred, "", 0),
    };
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANES, 3, reinterpret_cast<LPARAM>(panes)), 1);
    Canvas canvas(kWidth, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[2].right - spans[2].left, Extent(wide) + 9);
    EXPECT_EQ(spans[1].right - spans[1].left, Extent(wide) + 9);
    RECT c = Contents(spans[2]);
    RECT at = {c.left + 5, c.top, c.right - 4, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, c, at, wide, kGreen)) << "the whole text fits its pane";

    // Only the kind is named in the flags. That leaves the other settings of both panes as they
    // were, including the remeasuring of pane 1 on which the last check rests.
    StatusPaneDesc shorter = TextPane(0, "ab", kGreen);
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANE, 0, reinterpret_cast<LPARAM>(&shorter)), 1);
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANE, 1, reinterpret_cast<LPARAM>(&shorter)), 1);
    spans = Render(canvas);
    EXPECT_EQ(spans[1].right - spans[1].left, Extent(wide) + 9) << "STB_SETPANE lays nothing out";
    // Both panes now hold "ab", so the layout measures the same text twice and only the flag can
    // make their widths differ.
    SendMessageA(bar_, STB_RELAYOUT, 0, 0);
    spans = Render(canvas);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[2].right - spans[2].left, Extent(wide) + 9) << "without 0x40 the width only grows";
    EXPECT_EQ(spans[1].right - spans[1].left, Extent("ab") + 9) << "with 0x40 it follows the text";
}

TEST_F(StatusBar, FixedAndTextPicturePanesTakeTheirWidths) {
    StatusPaneDesc panes[3] = {};
    panes[0] = TextPane(STBF_FIXED | kLeftCentred, "12");
    // The width is given, not measured: pane 0 runs from 542 to 597, the empty text-picture pane
    // with its 50 pixels from 490 to 540, and the last from 3 to 488.
    panes[0].width = 55;
    panes[1].flags = STBF_TEXTPICTURE | kLeftCentred;
    panes[2] = TextPane(kLeftCentred, "");
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANES, 3, reinterpret_cast<LPARAM>(panes)), 1);
    Canvas canvas(kWidth, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[2].right - spans[2].left, 55);
    EXPECT_EQ(spans[1].right - spans[1].left, 50);
    EXPECT_EQ(spans[0].left, 3);
}

TEST_F(StatusBar, NarrowBarLeavesTheLeftPanesUndrawn) {
    // The size change alone lays the bar out again; no STB_RELAYOUT is sent. With 60 pixels the
    // right end is at 57, and the date pane's left end is raised to 3, which leaves nothing for
    // the text pane.
    SetWindowPos(bar_, nullptr, 0, 0, 60, height_, SWP_NOMOVE | SWP_NOZORDER);
    Canvas canvas(60, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 1u) << "only the date pane is drawn";
    EXPECT_EQ(spans[0].left, 3) << "no pane starts left of 3 pixels";
    EXPECT_EQ(spans[0].right, 57);
}

TEST_F(StatusBar, SetPanesStartsTimersAndRefusesBadCalls) {
    StatusPaneDesc panes[2] = {};
    panes[0] = TextPane(kLeftCentred, "left");
    panes[1].flags = STBF_DATETIME | STBF_AUTO | STBF_TIMER | kLeftCentred;
    panes[1].datetime.period = 1000;
    // Starts the parent's record afresh here, so the check at the end covers all the messages sent
    // in this test.
    parent_.Clear();
    // A count of zero and a null array are both refused with 0, and the default panes stay in
    // place until the valid call that follows.
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANES, 0, reinterpret_cast<LPARAM>(panes)), 0);
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANES, 2, 0), 0);
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANES, 2, reinterpret_cast<LPARAM>(panes)), 1);
    EXPECT_FALSE(KillTimer(bar_, 1)) << "the old date pane's timer is gone";
    // The date pane now has index 1 and so timer 2. The check also stops that timer, so the rest
    // of the test runs without it.
    EXPECT_TRUE(KillTimer(bar_, 2)) << "the new date pane runs timer index + 1";
    Canvas canvas(kWidth, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 2u);
    // The date pane is the last one here, so it is the leftmost span and takes the remaining
    // width.
    RECT c = Contents(spans[0]);
    RECT at = {c.left + 5, c.top, c.right, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, c, at, DateTimeText(), kBlue)) << "the new pane read the clock";

    Validate();
    // A text description does not fit pane 1, which is a date pane, and with two panes the indexes
    // 2 and 5 are past the end. A null description is refused as well.
    StatusPaneDesc wrong_kind = TextPane(0, "x");
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANE, 1, reinterpret_cast<LPARAM>(&wrong_kind)), 0);
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANE, 2, reinterpret_cast<LPARAM>(&wrong_kind)), 0);
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANEFLAGS, 1, reinterpret_cast<LPARAM>(&wrong_kind)), 0);
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANEFLAGS, 5, reinterpret_cast<LPARAM>(&wrong_kind)), 0);
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANE, 0, 0), 0);
    EXPECT_FALSE(UpdatePending()) << "refused calls change nothing";

    // The date pane's forms.
    StatusPaneDesc form = {};
    form.flags = STBF_DATETIME;
    form.datetime.form = STB_FORM_DATE;
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANE, 1, reinterpret_cast<LPARAM>(&form)), 1);
    EXPECT_TRUE(UpdatePending());
    Render(canvas);
    char d[CVN_TEXT_MAX];
    EXPECT_TRUE(ShowsText(canvas, c, at, STRDATE(TODAY(), d, DATE_FORM_LONG), kBlue));
    form.datetime.form = STB_FORM_TIME;
    // Times are minutes after midnight: 14 * 60 + 30 = 870 stands for half past two in the
    // afternoon.
    form.datetime.time = 14 * 60 + 30;
    SendMessageA(bar_, STB_SETPANE, 1, reinterpret_cast<LPARAM>(&form));
    Render(canvas);
    EXPECT_TRUE(ShowsText(canvas, c, at, STRTIME(14 * 60 + 30, d), kBlue));
    EXPECT_TRUE(parent_.Matches({})) << "the bar sends its parent nothing";
}

TEST_F(StatusBar, AnimatedPaneStartsShowsAndStopsByItsFlags) {
    HBITMAP pictures[3] = {SolidBitmap(16, 16, kRed), SolidBitmap(16, 16, kGreen), SolidBitmap(16, 16, kBlue)};
    StatusPaneDesc panes[2] = {};
    panes[1] = TextPane(kLeftCentred, "");
    panes[0].flags = 0x2214 | STBF_HCENTRE | STBF_VTOP;  // picture, fixed, hidden, automatic
    panes[0].width = 26;
    panes[0].picture.count = 3;
    const uint16_t times[3] = {400, 300, 200};
    for (int i = 0; i < 3; ++i) {
        panes[0].picture.bitmaps[i] = pictures[i];
        panes[0].picture.times[i] = times[i];
    }
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANES, 2, reinterpret_cast<LPARAM>(panes)), 1);
    EXPECT_FALSE(KillTimer(bar_, 1)) << "animations do not start with STB_SETPANES";
    Canvas canvas(kWidth, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 2u);
    const Span pic = spans[1];
    const RECT c = Contents(pic);
    EXPECT_EQ(pic.right - pic.left, 26);
    EXPECT_EQ(canvas.Count(c, kRed), 0) << "hidden";

    StatusPaneDesc flags = {};
    // A zero digit leaves its group alone: 0x2104 names the kind 4, shows the pane and makes it
    // automatic, while the zero in the width digit keeps the pane fixed at 26.
    flags.flags = 0x2104;
    Validate();
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANEFLAGS, 0, reinterpret_cast<LPARAM>(&flags)), 1);
    EXPECT_TRUE(UpdatePending());
    Render(canvas);
    EXPECT_EQ(canvas.Count(c, kRed), 16 * 16) << "shows the first picture whole";
    // Centred in the contents by its width + 2, at the top.
    const int x = c.left + ((c.right - c.left) - 18) / 2;
    EXPECT_EQ(canvas.Pixel(x, c.top), kRed);
    EXPECT_NE(canvas.Pixel(x - 1, c.top), kRed);
    const COLORREF order[] = {kGreen, kBlue, kRed, kGreen};  // back to the first after the last
    for (COLORREF next : order) {
        // Each tick sent by hand moves on by one picture, so the display times set above need not
        // pass.
        SendMessageA(bar_, WM_TIMER, 1, 0);
        Render(canvas);
        EXPECT_EQ(canvas.Count(c, next), 16 * 16);
    }
    flags.flags = 0x1204;  // hidden, automatic off: stops
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANEFLAGS, 0, reinterpret_cast<LPARAM>(&flags)), 1);
    EXPECT_FALSE(KillTimer(bar_, 1));
    Render(canvas);
    EXPECT_EQ(canvas.Count(c, kRed), 0);
    flags.flags = 0x2104;  // and again from the first picture
    SendMessageA(bar_, STB_SETPANEFLAGS, 0, reinterpret_cast<LPARAM>(&flags));
    EXPECT_TRUE(KillTimer(bar_, 1));
    Render(canvas);
    // The pane stood at the green picture when it was stopped, so red here shows that starting
    // again begins at the first.
    EXPECT_EQ(canvas.Count(c, kRed), 16 * 16);
    flags.flags = 0x2101;  // another kind: refused
    EXPECT_EQ(SendMessageA(bar_, STB_SETPANEFLAGS, 0, reinterpret_cast<LPARAM>(&flags)), 0);
    // The test made the bitmaps and deletes them itself, after the bar that draws them is gone.
    DestroyWindow(bar_);
    for (HBITMAP b : pictures) DeleteObject(b);
}

TEST_F(StatusBar, PictureCountAboveEightReadsOnlyEight) {
    HBITMAP red = SolidBitmap(8, 8, kRed);
    StatusPaneDesc panes[2] = {};
    panes[1] = TextPane(kLeftCentred, "");
    panes[0].flags = STBF_PICTURE | STBF_FIXED | STBF_TIMER | STBF_AUTO | kLeftCentred;
    panes[0].width = 26;
    // The description has room for eight pictures, so a count of 40 and an index of 30 both point
    // past its end; the bar has to limit them before it reads a bitmap or a time.
    panes[0].picture.count = 40;
    panes[0].picture.index = 30;
    for (auto& b : panes[0].picture.bitmaps) b = red;
    for (auto& t : panes[0].picture.times) t = 100;
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANES, 2, reinterpret_cast<LPARAM>(panes)), 1);
    Canvas canvas(kWidth, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(canvas.Count(Contents(spans[1]), kRed), 64) << "an index past the count shows the first";
    // Twenty ticks go round eight pictures more than twice. All eight are the same red square, so
    // any valid index gives 8 * 8 = 64 pixels and one past the end would not.
    for (int i = 0; i < 20; ++i) SendMessageA(bar_, WM_TIMER, 1, 0);
    Render(canvas);
    EXPECT_EQ(canvas.Count(Contents(spans[1]), kRed), 64);
    DestroyWindow(bar_);
    DeleteObject(red);
}

TEST_F(StatusBar, TextPictureTextPaneAndSetTextOnIt) {
    HBITMAP red = SolidBitmap(10, 10, kRed);
    StatusPaneDesc panes[1] = {};
    panes[0].flags = STBF_TEXTPICTURE | kLeftCentred;
    // The pane is set up empty first and gets its contents through STB_SETPANE, which shows that
    // the call fills a text-picture pane already in place.
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANES, 1, reinterpret_cast<LPARAM>(panes)), 1);
    StatusPaneDesc content = {};
    content.flags = STBF_TEXTPICTURE;
    content.textpicture.gap = 4;
    content.textpicture.colour = kGreen;
    std::strcpy(content.textpicture.first, "Monday");
    content.textpicture.bitmap = red;
    std::strcpy(content.textpicture.second, "Xmas");
    Validate();
    ASSERT_EQ(SendMessageA(bar_, STB_SETPANE, 0, reinterpret_cast<LPARAM>(&content)), 1);
    EXPECT_TRUE(UpdatePending());
    Canvas canvas(kWidth, height_);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 1u);
    const RECT c = Contents(spans[0]);
    EXPECT_EQ(canvas.Count(c, kRed), 100);
    // The picture follows the 5 pixel inset, the width of the first text and the gap of 4; the
    // column before it must still be free of red.
    const int picture_x = c.left + 5 + Extent("Monday") + 4;
    const int middle = (c.top + c.bottom) / 2;
    EXPECT_EQ(canvas.Pixel(picture_x, middle), kRed);
    EXPECT_NE(canvas.Pixel(picture_x - 1, middle), kRed);
    // This area stops where the picture starts. The second text is green too, and its pixels would
    // otherwise count as differences from "Monday".
    RECT first = {c.left, c.top, picture_x, c.bottom};
    RECT first_at = {c.left + 5, c.top, c.right - 4, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, first, first_at, "Monday", kGreen));
    const int second_x = picture_x + 12 + 4;  // picture width + 2, then the gap
    RECT second = {second_x, c.top, c.right, c.bottom};
    RECT second_at = {second_x, c.top, c.right - 4, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, second, second_at, "Xmas", kGreen));

    // STB_SETTEXT keeps only the new first text, in black.
    SendMessageA(bar_, STB_SETTEXT, 0, reinterpret_cast<LPARAM>("Help"));
    Render(canvas);
    EXPECT_EQ(canvas.Count(c, kRed), 0);
    EXPECT_EQ(canvas.Count(c, kGreen), 0);
    // The new text is compared over the whole contents, at the place where "Monday" stood, so
    // leftover black elsewhere would show as well.
    EXPECT_TRUE(ShowsText(canvas, c, first_at, "Help", kBlack));
    DestroyWindow(bar_);
    DeleteObject(red);
}

TEST_F(StatusBar, SetFontSetsTheHeightAndTheLayout) {
    // A negative height asks for the size of the characters without internal leading, so the line
    // height is read from the font's metrics and not taken as 30.
    HFONT big = CreateFontA(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(big, nullptr);
    SendMessageA(bar_, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    const int height = MetricsOf(big).tmHeight + 14;
    EXPECT_EQ(SendMessageA(bar_, STB_GETHEIGHT, 0, 0), height);
    // The bar reports its new height but is not expected to resize itself; the test does that, as
    // the owner of the window would.
    SetWindowPos(bar_, nullptr, 0, 0, kWidth, height, SWP_NOMOVE | SWP_NOZORDER);
    // PaneTop() and PaneBottom() serve the checks below, and the latter uses this member, so the
    // old height would place the contents wrongly.
    height_ = height;
    Canvas canvas(kWidth, height);
    auto spans = Render(canvas);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_GE(spans[1].right - spans[1].left, Extent(DateTimeText(), big) + 9);
    RECT c = Contents(spans[1]);
    RECT at = {c.left + 5, c.top, c.right, c.bottom};
    EXPECT_TRUE(ShowsText(canvas, c, at, DateTimeText(), kBlue, DT_LEFT | DT_VCENTER, big));
    // The bar goes before the font, so that the font is not deleted while the bar still uses it.
    DestroyWindow(bar_);
    DeleteObject(big);
}

}  // namespace
