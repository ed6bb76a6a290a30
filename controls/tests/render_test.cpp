// Every control class of the library paints the same picture whether its
// whole window or only parts of it are painted, and after a window was shown
// and hidden over it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls/cvnctl.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

namespace {

// Puts sample contents into the library's controls and checks that they look the same after whole
// and partial repaints. kEveryClass holds class, text, style, size and an optional fill function
// for each control, and both tests read it: one makes a single control at a time under a recording
// parent, the other places them all in one dialog window. The fill functions send messages, so
// they run after the control has been created.
HFONT SystemFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// The columns take 70 + 110 + 80 = 260 of the control's 300 pixels, while 40 rows cannot fit
// legibly into 200 pixels of height, so part of the rows lies outside the view.
void FillTable(HWND table) {
    TableColumn cols[3] = {};
    lstrcpyA(cols[0].heading, "Name");
    cols[0].kind = TBL_CELL_TEXT;
    cols[0].width = 70;
    lstrcpyA(cols[1].heading, "When");
    cols[1].kind = TBL_CELL_DATETIME;
    cols[1].width = 110;
    lstrcpyA(cols[2].heading, "Note");
    cols[2].kind = TBL_CELL_TEXT;
    cols[2].width = 80;
    TableLayout layout = {SystemFont(), TBL_LAYOUT_SORTED, 0, 3, cols};
    SendMessageA(table, TBL_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    for (int i = 0; i < 40; ++i) {
        char name[16], note[32];
        std::snprintf(name, sizeof name, "Row %02d", i);
        std::snprintf(note, sizeof note, "Note of row %d", i);
        TableCell cells[3] = {};
        cells[0].text = name;
        // Days run from 730000 to 730039 and minutes from 60 to 99, so that no two rows show the
        // same cells.
        cells[1].day = static_cast<DWORD>(730000 + i);
        cells[1].minutes = 60 + i;
        cells[2].text = note;
        SendMessageA(table, TBL_ADDROWS, 0, reinterpret_cast<LPARAM>(cells));
    }
    SendMessageA(table, TBL_SETSEL, 2, 1);
}

void FillStatusBar(HWND bar) {
    // Pane 0 stands at the right end and the last pane takes the room left over, so "Ready to
    // send" appears to the right of "12 items".
    StatusPaneDesc panes[2] = {};
    panes[0].flags = STBF_TEXT | STBF_HLEFT | STBF_VCENTRE;
    lstrcpyA(panes[0].text.text, "Ready to send");
    panes[1].flags = STBF_TEXT | STBF_HRIGHT | STBF_VCENTRE;
    lstrcpyA(panes[1].text.text, "12 items");
    SendMessageA(bar, STB_SETPANES, 2, reinterpret_cast<LPARAM>(panes));
}

void FillTabStrip(HWND strip) {
    static const char* const kTexts[] = {"&Daily", "&Weekly", "&Monthly"};
    // The count goes first because the texts and the selection refer to tabs by index, 0 to 2.
    SendMessageA(strip, TABS_SETCOUNT, 3, 0);
    for (int i = 0; i < 3; ++i) SendMessageA(strip, TABS_SETTEXT, i, reinterpret_cast<LPARAM>(kTexts[i]));
    SendMessageA(strip, TABS_SETSEL, 1, 0);
}

void FillTabDialog(HWND tabs) {
    static const char* const kTitles[] = {"General", "Fields", "Keys", "Sort", "Users", "Groups"};
    // Three columns by two rows make room for exactly the six titles set below.
    SendMessageA(tabs, TABDLG_SETCOLUMNS, 3, 0);
    SendMessageA(tabs, TABDLG_SETROWS, 2, 0);
    for (int i = 0; i < 6; ++i) SendMessageA(tabs, TABDLG_SETTITLE, i, reinterpret_cast<LPARAM>(kTitles[i]));
}

void FillEditBox(HWND box) {
    SetWindowTextA(box, "First line of the note\r\nSecond line, longer than the first one\r\nThird");
}

void FillBigList(HWND list) {
    for (int i = 0; i < 4; ++i) SendMessageA(list, BIGL_SETITEM, i, 100 + i);
}

// Four 16 by 16 pictures of different colours (kept for the run).
void GiveBitmaps(HWND button) {
    static HBITMAP bitmaps[4] = {};
    static const COLORREF kColours[4] = {RGB(0, 0x80, 0), RGB(0x80, 0x80, 0x80), RGB(0, 0, 0x80), RGB(0x80, 0, 0)};
    // The first handle stands for all four: the pictures are made on the first call and used again
    // by later ones, so the buttons of both tests share them.
    if (!bitmaps[0]) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        for (int i = 0; i < 4; ++i) {
            // Made to match the screen, not the memory DC: a new memory DC holds a
            // one-colour-plane bitmap of a single pixel, and a bitmap matching it would be
            // monochrome.
            bitmaps[i] = CreateCompatibleBitmap(screen, 16, 16);
            HGDIOBJ old = SelectObject(dc, bitmaps[i]);
            RECT r = {0, 0, 16, 16};
            HBRUSH brush = CreateSolidBrush(kColours[i]);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            // The old bitmap goes back in before the DC is deleted, and a bitmap can be selected
            // into only one DC at a time, so each picture must be released here before a button
            // can draw it.
            SelectObject(dc, old);
        }
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    SendMessageA(button, BTN_SETBITMAPS, 0, reinterpret_cast<LPARAM>(bitmaps));
}

// An empty fill means the control shows enough with its text alone; both tests check for that
// before calling it, since calling an empty std::function throws.
struct ControlCase {
    const char* class_name;
    const char* text;
    DWORD style;
    int width, height;
    std::function<void(HWND)> fill;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ControlCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.class_name; }

class ControlRender : public ::testing::TestWithParam<ControlCase> {
protected:
    static void SetUpTestSuite() {
        ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr);
        CVNINTL intl;
        DEFAULTINTLSETTINGS(&intl);
        SETINTLSETTINGS(&intl);
    }
    static void TearDownTestSuite() { SETINTLSETTINGS(nullptr); }

    testsupport::RecordingParent parent_;
};

TEST_P(ControlRender, RepaintsWhole) {
    const ControlCase& c = GetParam();
    // The parent is sized from the case: with the control at 13, 11 there remain 47 pixels to its
    // right and 49 below, less the parent's own frame, so the control is not cut off.
    SetWindowPos(parent_.hwnd(), nullptr, 0, 0, c.width + 60, c.height + 60, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    HWND control = parent_.CreateChild(c.class_name, c.text, c.style, 13, 11, c.width, c.height, 400);
    ASSERT_NE(control, nullptr);
    if (c.fill) c.fill(control);
    std::string prefix = std::string("render-") + c.class_name;
    for (char& ch : prefix)
        if (ch == ' ') ch = '-';
    EXPECT_TRUE(testsupport::RepaintsWhole(control, prefix.c_str()));
    // Painting the parent as well covers the border between it and the control, which the check on
    // the control alone does not reach.
    EXPECT_TRUE(testsupport::RepaintsWhole(parent_.hwnd()));
    DestroyWindow(control);
}

// An entry added here takes part in both tests. Its position also fixes its id in the dialog test:
// the first gets 600, the owner control, tenth in the list, 609.
const ControlCase kEveryClass[] = {
    ControlCase{TABLE_CLASS, "", WS_VSCROLL, 300, 200, FillTable},
    ControlCase{TEXT_CLASS, "Some text", 0, 120, 24, nullptr},
    ControlCase{DATE_CLASS, "", 0, 140, 24, nullptr},
    ControlCase{INTDATE_CLASS, "", 0, 140, 24, nullptr},
    ControlCase{TIME_CLASS, "", 0, 90, 24, nullptr},
    ControlCase{KEY_CLASS, "Key", 0, 90, 24, nullptr},
    ControlCase{BUTTON_CLASS, "&Send", 0, 90, 28, nullptr},
    ControlCase{BMPBUTTON_CLASS, "Go", 0, 40, 40, GiveBitmaps},
    ControlCase{BIGLIST_CLASS, "", 0, 200, 120, FillBigList},
    ControlCase{OWNER_CLASS, "", 0, 60, 30, nullptr},
    ControlCase{SHADE_CLASS, "Shade", 0, 120, 24, nullptr},
    ControlCase{STOPWATCH_CLASS, "", 0, 120, 40, nullptr},
    ControlCase{CLOCKFACE_CLASS, "London", 0, 60, 60, nullptr},
    ControlCase{EDITBOX_CLASS, "", WS_VSCROLL, 260, 120, FillEditBox},
    ControlCase{STATUSBAR_CLASS, "", 0, 300, 30, FillStatusBar},
    ControlCase{TABSTRIP_CLASS, "", 0, 300, 30, FillTabStrip},
    ControlCase{CALENDAR_CLASS, "", 0, 200, 160, nullptr},
    ControlCase{CHECKBUTTON_CLASS, "&Private", 0, 120, 24, nullptr},
    ControlCase{ACTIONTIMER_CLASS, "", 0, 120, 40, nullptr},
    ControlCase{TABDIALOG_CLASS, "", 0, 300, 200, FillTabDialog}};

INSTANTIATE_TEST_SUITE_P(
    EveryClass, ControlRender, ::testing::ValuesIn(kEveryClass),
    [](const ::testing::TestParamInfo<ControlCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique, so two class names may not differ in punctuation alone.
        std::string name;
        for (const char* p = info.param.class_name; *p; ++p)
            if (isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// One control of each class in a dialog window, laid out in a grid: each
// shows something of its own once the dialog is up.
TEST(ControlsInADialog, EveryControlIsPaintedWhenTheDialogOpens) {
    // This test does not use the ControlRender fixture, so it has to load the library itself.
    ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr);
    HWND dialog = CreateWindowExA(0, "#32770", "Every control", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 1000,
                                  760, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    std::vector<int> blank;
    int x = 8, y = 8, row_height = 0, id = 600;
    for (const ControlCase& c : kEveryClass) {
        // A control that would pass 980 starts a new row below the tallest one so far. The first
        // six bring x to 936; the 90 wide button would end at 1026, so it goes to x = 8, y = 8 +
        // 200 + 8 = 216.
        if (x + c.width > 980) {
            x = 8;
            y += row_height + 8;
            row_height = 0;
        }
        HWND control = CreateWindowExA(0, c.class_name, c.text, WS_CHILD | WS_VISIBLE | c.style, x, y, c.width,
                                       c.height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       nullptr, nullptr);
        ASSERT_NE(control, nullptr) << c.class_name;
        if (c.fill) c.fill(control);
        // The owner-drawn control leaves its face to its parent.
        if (lstrcmpA(c.class_name, OWNER_CLASS) == 0) blank.push_back(id);
        x += c.width + 8;
        if (c.height > row_height) row_height = c.height;
        ++id;
    }
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    // Sends the pending paint message to the dialog at once, as no message loop runs here to
    // deliver it.
    UpdateWindow(dialog);
    EXPECT_TRUE(testsupport::ShowsEveryControl(dialog, GetSysColor(COLOR_3DFACE), blank));
    EXPECT_TRUE(testsupport::RepaintsWhole(dialog, "render-dialog"));
    // Destroying the dialog destroys its child controls too.
    DestroyWindow(dialog);
}

}  // namespace
