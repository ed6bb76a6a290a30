#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 300;
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kDarkGray = RGB(0x7F, 0x7F, 0x7F);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class TabStripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        strip_ = parent_.CreateChild(TABSTRIP_CLASS, "", 0, 0, 0, 301, 30, kId);
        ASSERT_NE(strip_, nullptr);
    }
    SIZE ClientSize() const {
        RECT rc;
        GetClientRect(strip_, &rc);
        return {rc.right, rc.bottom};
    }
    void Click(int x, int y) {
        SendMessageA(strip_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(strip_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    int Thickness() const {
        TEXTMETRICA tm = testsupport::MetricsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
        return tm.tmHeight + tm.tmExternalLeading + 5;
    }

    RecordingParent parent_;
    HWND strip_ = nullptr;
};

TEST_F(TabStripTest, CreatedEmptyWithThicknessFromItsFont) {
    EXPECT_EQ(SendMessageA(strip_, TABS_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(strip_, TABS_GETSEL, 0, 0), 0);
    EXPECT_EQ(ClientSize().cy, Thickness());
    EXPECT_EQ(ClientSize().cx, 301);

    SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_OUTERMARGIN);
    EXPECT_EQ(ClientSize().cy, Thickness() + 1);
    SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_LEFT);  // beside the page: the width changes
    EXPECT_EQ(ClientSize().cx, Thickness());
    EXPECT_EQ(ClientSize().cy, Thickness() + 1);
}

TEST_F(TabStripTest, CountTabNumbersAndValues) {
    SendMessageA(strip_, TABS_SETCOUNT, 40, 0);
    EXPECT_EQ(SendMessageA(strip_, TABS_GETCOUNT, 0, 0), 32);
    SendMessageA(strip_, TABS_SETCOUNT, 3, 0);
    SendMessageA(strip_, TABS_SETTABDATA, 2, 0x12345678);
    SendMessageA(strip_, TABS_SETTABDATA, 3, 99);  // beyond the count: ignored
    EXPECT_EQ(SendMessageA(strip_, TABS_GETTABDATA, 2, 0), 0x12345678);
    EXPECT_EQ(SendMessageA(strip_, TABS_GETTABDATA, 3, 0), 0);
    EXPECT_EQ(SendMessageA(strip_, TABS_GETTABDATA, static_cast<WPARAM>(-1), 0), 0);
    SendMessageA(strip_, TABS_SETSEL, 5, 0);
    EXPECT_EQ(SendMessageA(strip_, TABS_GETSEL, 0, 0), 0);
    SendMessageA(strip_, TABS_SETSEL, 2, 0);
    EXPECT_EQ(SendMessageA(strip_, TABS_GETSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(strip_, WM_USER + 9, 0, 0), 0);
}

TEST_F(TabStripTest, ClicksAndMovesReportTheTabUnderTheMouse) {
    // 301 + 1 pixels shared by 4 tabs: borders at 0, 75, 150, 225, 300.
    SendMessageA(strip_, TABS_SETCOUNT, 4, 0);
    parent_.Clear();
    Click(10, 5);
    Click(75, 5);   // on a border
    Click(151, 5);
    SendMessageA(strip_, WM_MOUSEMOVE, 0, MAKELPARAM(299, 3));
    SendMessageA(strip_, WM_MOUSEMOVE, 0, MAKELPARAM(400, 3));  // outside the client area
    EXPECT_TRUE(parent_.Matches({
        Expected::Command(kId, TABSN_SELECT, 0),
        Expected::Command(kId, TABSN_SELECT, -1),
        Expected::Command(kId, TABSN_SELECT, 2),
        Expected::Command(kId, TABSN_HOVER, 3),
        Expected::Command(kId, TABSN_HOVER, -1),
    }));
    // Without style 0x80 a click leaves the selection alone.
    EXPECT_EQ(SendMessageA(strip_, TABS_GETSEL, 0, 0), 0);
}

TEST_F(TabStripTest, ClickSelectsWithStyle0x80) {
    SendMessageA(strip_, TABS_SETCOUNT, 4, 0);
    SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_CLICKSELECTS);
    Click(160, 5);
    EXPECT_EQ(SendMessageA(strip_, TABS_GETSEL, 0, 0), 2);
    Click(150, 5);  // between two tabs: none stays selected
    EXPECT_EQ(SendMessageA(strip_, TABS_GETSEL, 0, 0), -1);
}

TEST_F(TabStripTest, SizeToTextUsesTheTextExtent) {
    // The text as drawn: a mnemonic's '&' takes no room.
    for (const char* text : {"Contacts", "&Contacts"}) {
        SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_SIZETOTEXT);
        SendMessageA(strip_, TABS_SETCOUNT, 2, 0);
        SendMessageA(strip_, TABS_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        const int len =
            testsupport::TextExtent(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), "Contacts").cx + 10;
        parent_.Clear();
        Click(len - 1, 5);
        Click(len, 5);
        Click(len + 5, 5);  // the second tab has no text: 10 pixels long
        Click(len + 10, 5);
        EXPECT_TRUE(parent_.Matches({
            Expected::Command(kId, TABSN_SELECT, 0),
            Expected::Command(kId, TABSN_SELECT, -1),
            Expected::Command(kId, TABSN_SELECT, 1),
            Expected::Command(kId, TABSN_SELECT, -1),
        })) << text;
    }
}

TEST_F(TabStripTest, PaintsGroundTabsAndThePageEdge) {
    SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_SIZETOTEXT);
    SendMessageA(strip_, TABS_SETCOUNT, 2, 0);  // two empty tabs, 10 pixels each: 0-10, 10-20
    SendMessageA(strip_, TABS_SETBKCOLOR, 0, RGB(0, 128, 0));
    SendMessageA(strip_, TABS_SETTABCOLOR, 1, RGB(255, 255, 0));
    const SIZE size = ClientSize();
    const int t = size.cy;
    Canvas canvas(size.cx, size.cy);
    canvas.PrintClient(strip_);
    EXPECT_EQ(canvas.Pixel(200, 0), RGB(0, 128, 0));       // ground of the strip
    EXPECT_EQ(canvas.Pixel(200, t - 1), kWhite);            // page edge above the page
    EXPECT_EQ(canvas.Pixel(200, t - 2), kBlack);
    EXPECT_EQ(canvas.Pixel(5, t - 1), kLightGray);          // selected tab joins the page
    EXPECT_EQ(canvas.Pixel(5, t - 2), kLightGray);
    EXPECT_EQ(canvas.Pixel(15, t - 1), kWhite);             // unselected tab: the edge line
    EXPECT_EQ(canvas.Pixel(15, t - 2), kBlack);
    EXPECT_EQ(canvas.Pixel(15, t / 2), RGB(255, 255, 0));   // its own ground
    EXPECT_EQ(canvas.Pixel(5, 0), kBlack);                  // outline on the outer side
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 128, 0));          // cut corner
    EXPECT_EQ(canvas.Pixel(9, t / 2), kDarkGray);           // trailing shadow
    EXPECT_EQ(canvas.Pixel(1, t / 2), kWhite);              // leading highlight

    SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_SIZETOTEXT | TABS_BELOW);
    canvas.PrintClient(strip_);
    EXPECT_EQ(canvas.Pixel(200, 0), kDarkGray);             // page edge below the page
    EXPECT_EQ(canvas.Pixel(200, 1), kBlack);
    EXPECT_EQ(canvas.Pixel(5, t - 1), kBlack);              // outer side at the bottom
}

TEST_F(TabStripTest, BesideThePageTheTextIsTurned) {
    MoveWindow(strip_, 0, 0, 10, 200, FALSE);
    SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_LEFT);  // the strip takes its own width
    SendMessageA(strip_, TABS_SETCOUNT, 2, 0);
    SendMessageA(strip_, TABS_SETTEXT, 0, reinterpret_cast<LPARAM>("Contacts"));
    SendMessageA(strip_, TABS_SETSEL, 1, 0);
    const SIZE size = ClientSize();
    ASSERT_EQ(size.cx, Thickness());
    Canvas canvas(size.cx, size.cy);
    canvas.PrintClient(strip_);
    // 201 pixels shared by two tabs: tab 0 from 0 to 100 along the height.
    const SIZE extent = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), "Contacts");
    int top = size.cy, bottom = -1;
    for (int y = 3; y < 98; ++y)
        for (int x = 2; x < size.cx - 3; ++x)
            if (canvas.Pixel(x, y) == kBlack) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GE(bottom - top + 1, extent.cx - 4);  // the text runs along the strip
    EXPECT_LE(bottom - top + 1, extent.cx + 1);
    EXPECT_EQ(canvas.Pixel(size.cx - 1, 50), kWhite);  // unselected tab 0: the page edge
    EXPECT_EQ(canvas.Pixel(size.cx - 1, 150), kLightGray);  // selected tab 1 joins the page
}

}  // namespace

namespace {

// The strip drawn with one tab of this text.
std::vector<COLORREF> RenderOneTab(HWND strip, const char* text) {
    SendMessageA(strip, TABS_SETCOUNT, 1, 0);
    SendMessageA(strip, TABS_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    RECT rc;
    GetClientRect(strip, &rc);
    Canvas canvas(rc.right, rc.bottom);
    canvas.PrintClient(strip);
    std::vector<COLORREF> out;
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x) out.push_back(canvas.Pixel(x, y));
    return out;
}

// The rows of the picture in which a and b differ.
std::vector<int> RowsDiffering(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int width) {
    std::vector<int> rows;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int row = static_cast<int>(i) / width;
        if (a[i] != b[i] && (rows.empty() || rows.back() != row)) rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST_F(TabStripTest, MnemonicIsUnderlinedUnlessTheCuesAreHidden) {
    const int width = ClientSize().cx;
    SendMessageA(strip_, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    const auto plain = RenderOneTab(strip_, "Daily");
    const auto marked = RenderOneTab(strip_, "&Daily");
    // The same text with one underline: the pictures differ in one row only.
    const auto rows = RowsDiffering(plain, marked, width);
    EXPECT_EQ(rows.size(), 1u) << "the ampersand is drawn, or no underline";
    SendMessageA(strip_, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
    EXPECT_EQ(RowsDiffering(plain, RenderOneTab(strip_, "&Daily"), width), std::vector<int>{}) << "cues hidden";
}

TEST_F(TabStripTest, AltAndTheLetterChooseTheTab) {
    static const char* const kTexts[] = {"&Daily", "&Weekly", "&Free time"};
    SendMessageA(strip_, TABS_SETCOUNT, 3, 0);
    for (int i = 0; i < 3; ++i) SendMessageA(strip_, TABS_SETTEXT, i, reinterpret_cast<LPARAM>(kTexts[i]));
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "&File");
    SetMenu(parent_.hwnd(), bar);
    ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    HWND focus = parent_.hwnd();  // the window the key is for; its own key menu is left out
    parent_.SetReply(WM_SYSCOMMAND, 0);
    parent_.RecordAll(true);
    struct Case {
        char key;
        bool strip_visible;
        int chosen;  // -1: the key goes on to the window
    } cases[] = {
        {'w', true, 1}, {'D', true, 0}, {'f', true, -1},  // the menu bar's letter stays the menu's
        {'x', true, -1}, {'d', false, -1},
    };
    for (const Case& c : cases) {
        ShowWindow(strip_, c.strip_visible ? SW_SHOWNA : SW_HIDE);
        parent_.Clear();
        PostMessageA(focus, WM_SYSCHAR, static_cast<WPARAM>(c.key), 0x20000001);
        testsupport::PumpMessages();
        std::vector<Expected> want;
        if (c.chosen >= 0) want.push_back(Expected::Command(kId, TABSN_SELECT, c.chosen));
        EXPECT_TRUE(parent_.Matches(want, testsupport::NoticesOf(kId))) << c.key;
        EXPECT_EQ(parent_.Count(WM_SYSCOMMAND), c.chosen >= 0 ? 0u : 1u) << c.key;
    }
    // With style 0x80 the strip selects the tab itself.
    ShowWindow(strip_, SW_SHOWNA);
    SendMessageA(strip_, TABS_SETSTYLE, 0, TABS_CLICKSELECTS);
    PostMessageA(focus, WM_SYSCHAR, 'W', 0x20000001);
    testsupport::PumpMessages();
    EXPECT_EQ(SendMessageA(strip_, TABS_GETSEL, 0, 0), 1);
    SetMenu(parent_.hwnd(), nullptr);
    DestroyMenu(bar);
}

// A text wider than its tab keeps its start: two texts that begin alike
// draw alike at the tab's left end, however long they are.
TEST_F(TabStripTest, ATextWiderThanItsTabKeepsItsStart) {
    MoveWindow(strip_, 0, 0, 40, ClientSize().cy, FALSE);
    const int width = ClientSize().cx;
    const auto a = RenderOneTab(strip_, "Deliveries");
    const auto b = RenderOneTab(strip_, "Deliveries and returns");
    int same = 0, inked = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (static_cast<int>(i) % width >= 14) continue;  // the first letters only
        if (a[i] == kBlack) ++inked;
        if (a[i] == b[i]) ++same;
    }
    EXPECT_GT(inked, 0) << "no text at the tab's start";
    const int left = static_cast<int>(a.size() / width) * 14;
    EXPECT_EQ(same, left) << "the start of a long text moved: centred and cut at both ends";
}
