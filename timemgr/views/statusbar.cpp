// The launch bar, the status bar and its date pane (statusbar.h).
#include "timemgr/views/statusbar.h"

#include <cstring>

#include "common/programs.h"
#include "controls/cvnctl_statusbar.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/items/holidays.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

// Builds the launch bar and, starting at its right edge, the status bar with a clock pane and a
// date pane. FrameCreateStatusBar keeps the windows, font and height in the planner state, and
// FrameDestroyStatusBar clears the status bar's share of it. In between, help texts go to the bar
// as plain text, while FrameShowDatePane replaces the whole of pane 1. Both do nothing when there
// is no status bar window.
constexpr uint16_t kLaunchBarWidth = 160;
constexpr int kStatusStartHeight = 20;
constexpr uint16_t kClockPeriod = 1000;
constexpr uint16_t kDatePaneGap = 4;
// The panes' alignment: left, centred vertically.
constexpr uint32_t kAlign = STBF_HLEFT | STBF_VCENTRE;
constexpr uint32_t kClockFlags = STBF_DATETIME | STBF_REMEASURE | STBF_TIMER | STBF_AUTO | kAlign;
constexpr uint32_t kDateFlags = STBF_TEXTPICTURE | STBF_FIXED | STBF_TIMER | STBF_AUTOGROUP | kAlign;

const LaunchBarEntry kLaunchPrograms[] = {
    {kProgramContact, 0}, {kProgramWordProcessor, 0}, {kProgramMail, 0},
    {kProgramGlobalClock, 0}, {kProgramDialer, 0}, {kProgramCalculator, 0},
};
// The 6 is the number of rows in kLaunchPrograms; change the two together.
const LaunchBarDesc kLaunchBar = {kLaunchBarWidth, 0, 6, kLaunchPrograms};

HFONT MakeStatusFont() {
    const PrefRecord* prefs = Planner().prefs.get();
    LOGFONTA lf = {};
    // A positive lfHeight asks for a character cell height, not a point size. Without preferences
    // the font is 8 high in Helv. The caller owns the font.
    lf.lfHeight = prefs ? prefs->StatusFontSize : 8;
    lstrcpynA(lf.lfFaceName, prefs ? prefs->StatusFontName : "Helv", LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

}  // namespace

void FrameCreateStatusBar(HWND frame) {
    PlannerInstanceState& p = Planner();
    p.launchBar = CREATELAUNCHBAR(p.instance, frame, ID_LAUNCHBAR, &kLaunchBar);
    if (p.launchBar) {
        RECT r;
        GetWindowRect(p.launchBar, &r);
        p.launchBarWidth = r.right - r.left;
        ShowWindow(p.launchBar, SW_SHOWNA);
    }
    RECT client;
    GetClientRect(frame, &client);
    p.statusBar = CreateWindowExA(0, STATUSBAR_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS, p.launchBarWidth,
                                  client.bottom - kStatusStartHeight, client.right, kStatusStartHeight, frame,
                                  reinterpret_cast<HMENU>(ID_STATUSBAR), p.instance, nullptr);
    if (!p.statusBar) return;  // no controls library: no status bar
    StatusPaneDesc panes[2] = {};
    panes[0].flags = kClockFlags;
    panes[0].datetime.form = STB_FORM_DATETIME;
    panes[0].datetime.period = kClockPeriod;
    panes[0].datetime.date = TODAY();
    panes[0].datetime.time = NOW();
    panes[1].flags = kDateFlags;
    SendMessageA(p.statusBar, STB_SETPANES, 2, reinterpret_cast<LPARAM>(panes));
    // An existing font is reused, so creating the bar again does not leak one.
    if (!p.statusFont) p.statusFont = MakeStatusFont();
    SendMessageA(p.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(p.statusFont), FALSE);
    // Read after the font is set so that it can take the font into account; the 20 used at
    // creation is only provisional.
    p.statusBarHeight = static_cast<int>(SendMessageA(p.statusBar, STB_GETHEIGHT, 0, 0));
    ShowWindow(p.statusBar, SW_SHOWNA);
}

void FrameDestroyStatusBar() {
    PlannerInstanceState& p = Planner();
    // The window goes first: WM_SETFONT does not hand the font over, and deleting it earlier would
    // leave the bar drawing with a dead handle.
    if (p.statusBar) DestroyWindow(p.statusBar);
    p.statusBar = nullptr;
    p.statusBarHeight = 0;
    if (p.statusFont) DeleteObject(p.statusFont);
    p.statusFont = nullptr;
}

void FrameSetHelpText(const char* text) {
    HWND bar = Planner().statusBar;
    if (bar) SendMessageA(bar, STB_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void FrameShowDatePane(HWND statusBar, int32_t day, int week_start, int show_week_numbers) {
    if (!statusBar) return;
    const DatePane pane = DatePaneOf(day, week_start, show_week_numbers);
    StatusPaneDesc d = {};
    d.flags = STBF_TEXTPICTURE;
    d.textpicture.gap = kDatePaneGap;
    d.textpicture.colour = pane.colour;
    lstrcpynA(d.textpicture.first, pane.text.c_str(), STB_HALFTEXT_MAX);
    const PlannerBitmaps& b = Planner().bitmaps;
    // Phases count from 1 and 0 means no picture, so phase 1 uses moon[0].
    if (pane.phase) {
        d.textpicture.bitmap = b.moon[pane.phase - 1];
        d.textpicture.mask = b.moonMask;
    }
    // Day 0 skips the lookup, and the zeroed descriptor leaves the second text empty. The holiday
    // is looked up by day and month; the year takes no part.
    if (day) {
        int dd = 0, mm = 0, yy = 0;
        DATEFROMJULIAN(day, &dd, &mm, &yy);
        const PrefRecord* prefs = Planner().prefs.get();
        AnniRecord holiday;
        if (AnniReadDay(AnniPathOf(prefs ? prefs->AnniversaryPath : nullptr), dd, mm, &holiday))
            lstrcpynA(d.textpicture.second, reinterpret_cast<const char*>(holiday.data() + AnniDayRecord::Text::offset),
                      STB_HALFTEXT_MAX);
    }
    SendMessageA(statusBar, STB_SETPANE, 1, reinterpret_cast<LPARAM>(&d));
}

}  // namespace timemgr
