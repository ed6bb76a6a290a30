// The time manager's process-wide values (one set per running instance):
// set by start-up and the frame, read by every window of the program.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/cvnlink.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

class PlannerItemOperations;

// The program's window classes.
constexpr char kFrameClass[] = "ZTIMEMainClass";
constexpr char kCalendarClass[] = "AppChildWClass";
constexpr char kViewClass[] = "AppViewWClass";
constexpr char kSwatchClass[] = "Swatch";

// The frame's bitmap set, loaded once; index 0 of the type tables is no icon.
constexpr int kTypeIcons = 36;
constexpr int kMarks = 13;  // six marks each with a tentative form, then recurring
struct PlannerBitmaps {
    HBITMAP nav[4] = {};     // reverse, forward, fast reverse, fast forward (buttons 1000-1003)
    HBITMAP moonMask = nullptr;
    HBITMAP moon[4] = {};    // new, first quarter, full, last quarter
    HBITMAP arrows[6] = {};  // small up-up, up-down, down-up, down-down, up, down
    HBITMAP marks[kMarks] = {};
    HBITMAP smallMarks[kMarks] = {};
    HBITMAP rose = nullptr;
    HBITMAP roseMask = nullptr;
    HBITMAP types[kTypeIcons] = {};
    HBITMAP tentativeTypes[kTypeIcons] = {};
};

// The shared pens and brushes of the three-dimensional look.
struct PlannerTools {
    HPEN whitePen = nullptr, blackPen = nullptr;  // stock
    HPEN lightGreyPen = nullptr;                  // 0xC0C0C0, created
    HPEN darkGreyPen = nullptr;                   // 0x7F7F7F, created
    HBRUSH whiteBrush = nullptr, lightGreyBrush = nullptr;  // stock
    HBRUSH viewBackground = nullptr;  // the views' class background once settings changed it, created
};

struct PlannerInstanceState {
    HINSTANCE instance = nullptr;
    HWND frame = nullptr;
    HWND mdiClient = nullptr;
    HWND activeCalendar = nullptr;      // created or activated last, 0 when none
    std::unique_ptr<PrefRecord> prefs;  // from PrefLoad, kept for the run
    HMODULE controls = nullptr;         // CVNCTL.DLL, 0 when it did not load
    UINT appointFormat = 0, taskFormat = 0, talkFormat = 0, textFormat = 0;
    HACCEL accelerators = nullptr;
    HANDLE helpStack = nullptr;
    HHOOK hook = nullptr;
    HWND macroToolbar = nullptr;
    HWND launchBar = nullptr;
    int launchBarWidth = 0;
    HWND statusBar = nullptr;
    int statusBarHeight = 0;
    HFONT statusFont = nullptr;
    CVNLINKSTORE linkStore = 0;
    bool recording = false;
    bool menuHelpPushed = false;
    PlannerTools tools;
    PlannerBitmaps bitmaps;
    // The grids' drag cursors, loaded once with their classes and never
    // destroyed: FourHeadArrow (moving), DragAppArrow (outside the grid),
    // CopyAppArrow (Ctrl held).
    HCURSOR dragCursors[3] = {};
    // The item layer's operations the views start; nullptr: the stand-in.
    PlannerItemOperations* itemOperations = nullptr;
    // The twinkle of the personal captions: its frame and where it plays
    // (outside every window until a caption sets it).
    int twinkleFrame = 0;
    int twinkleX = -100, twinkleY = -100;

    bool ctl3d = false;
    bool world = false;    // CREATEWORLD succeeded
    bool started = false;  // FRM_STARTED was handled: windows get their views at once
    // The command line's words are being opened; an FRM_STARTED that a
    // dialog's message loop meets meanwhile waits for them.
    bool openingWords = false;
    bool startWaiting = false;
    bool shutDown = false; // the shut-down sequence ran
};

PlannerInstanceState& Planner();

}  // namespace timemgr
