// ZmailWClass: the mail program's MDI frame. Its creation in ten steps,
// the deferred start-up, layout, closing and its end; the window procedure
// hands every message to one handler.
#include "mail/frame.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/suitemsg.h"
#include "controls/cvnctl_statusbar.h"
#include "mail/automation.h"
#include "mail/common.h"
#include "mail/logic/framerules.h"
#include "mail/mailboxes.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnmacro.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace zmail {

namespace {

constexpr int kStatusBarId = ID_STATUSBAR;
constexpr int kLaunchBarId = CMD_LAUNCHBAR;
constexpr int kToolbarId = CMD_MACRO_TOOLBAR;
constexpr uint16_t kLaunchBarWidth = 160;

// RegisterMdiClass must fill this before the first client window is created, since MAILMDIWNDPROC
// hands its messages on to it.
WNDPROC g_systemMdiProc = nullptr;  // the system MDICLIENT procedure, one per process

const LaunchBarEntry kLaunchBarEntries[] = {
    {1, 0}, {2, 0}, {3, 0}, {5, 0}, {6, 0}, {8, 0},
};
const LaunchBarDesc kLaunchBar = {kLaunchBarWidth, 0, 6, kLaunchBarEntries};

// The four panes: the clock, the item count, the mail pane's pictures and
// the message text.
void SetUpPanes(MailFrameState& s) {
    StatusPaneDesc* p = s.panes;
    p[kPaneClock] = {};
    p[kPaneClock].flags = 0x2142 | STBF_HLEFT | STBF_VCENTRE;
    p[kPaneClock].datetime.form = STB_FORM_DATETIME;
    p[kPaneClock].datetime.period = 1000;
    p[kPaneClock].datetime.date = TODAY();
    p[kPaneClock].datetime.time = NOW();
    p[kPaneCount] = {};
    p[kPaneCount].flags = 0x1111 | STBF_HLEFT | STBF_VCENTRE;
    p[kPaneCount].width = 55;
    p[kPaneMail] = {};
    p[kPaneMail].flags = 0x2214 | STBF_HCENTRE | STBF_VCENTRE;
    p[kPaneMail].width = 26;
    HBITMAP* pictures = MailStatusPictures(Program().instance);
    p[kPaneMail].picture.count = 3;
    const uint16_t times[3] = {400, 300, 200};
    for (int i = 0; i < 3; ++i) {
        p[kPaneMail].picture.bitmaps[i] = pictures[i];
        p[kPaneMail].picture.times[i] = times[i];
    }
    p[kPaneMessage] = {};
    p[kPaneMessage].flags = 0x1141 | STBF_HLEFT | STBF_VCENTRE;
}

// The size is provisional, as OnSize lays the client out later. It is created hidden, and
// FrameCreate shows it once the other parts exist.
HWND CreateMdiClient(HWND frame) {
    CLIENTCREATESTRUCT ccs = {};
    ccs.hWindowMenu = Program().windowPopup;
    ccs.idFirstChild = ID_FIRST_MDI_CHILD;
    RECT r;
    GetClientRect(frame, &r);
    return CreateWindowExA(0, kMdiClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0,
                           r.right, r.bottom, frame, nullptr, Program().instance, &ccs);
}

// Builds the program's client class from the system's MDICLIENT: the copied class data keeps the
// window extra bytes the system procedure relies on, while the procedure is swapped for
// MAILMDIWNDPROC.
bool RegisterMdiClass(HINSTANCE instance) {
    WNDCLASSA mdi = {};
    if (!GetClassInfoA(nullptr, "MDICLIENT", &mdi)) return false;
    // Must be read before the next line overwrites the field.
    g_systemMdiProc = mdi.lpfnWndProc;
    mdi.lpfnWndProc = MAILMDIWNDPROC;
    // Without this style Windows sends no WM_LBUTTONDBLCLK, and a double click on the background
    // would do nothing.
    mdi.style |= CS_DBLCLKS;
    mdi.hInstance = instance;
    mdi.lpszClassName = kMdiClass;
    // A class already registered in this process counts as success.
    return RegisterClassA(&mdi) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HFONT StatusFont() {
    HDC dc = GetDC(nullptr);
    // A negative height asks CreateFontA for a character height; a positive one would be taken as
    // the height of the whole cell.
    int height = -MailPointsToPixels(dc, 8);
    ReleaseDC(nullptr, dc);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Helv");
}

// MailFrameCreate: steps 1-10; false leaves nothing made.
bool FrameCreate(HWND frame, MailFrameState& s) {
    // On failure the parts made so far stay in `s`, and OnCreate has FrameRelease undo them. Each
    // new handle therefore has to be stored in `s` before the next step can fail.
    MailProgram& p = Program();
    s.mailbox = OPEN_MAILBOX(frame);
    if (!s.mailbox) return false;
    s.copyCursor = LoadCursorA(p.instance, "ZmailCopyCursor");
    s.moveCursor = LoadCursorA(p.instance, "ZmailMoveCursor");
    s.menuBar = p.menuBar;
    MailInterfaceMenuCreate(s);
    MailSendInterfaceMenuCreate(s);
    CHECK_MAILBOX(s.mailbox);
    s.launchPopup = MailLaunchMenuCreate(s);
    if (!RegisterMdiClass(p.instance) || !(s.mdiClient = CreateMdiClient(frame))) return false;
    p.mdiClient = s.mdiClient;
    s.launchBar = CREATELAUNCHBAR(p.instance, frame, kLaunchBarId, &kLaunchBar);
    if (!s.launchBar) return false;
    RECT client;
    GetClientRect(frame, &client);
    s.statusBar = CreateWindowExA(0, STATUSBAR_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS, 0, client.bottom - 20,
                                  client.right, 20, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)),
                                  p.instance, nullptr);
    if (!s.statusBar) return false;
    SetUpPanes(s);
    if (!SendMessageA(s.statusBar, STB_SETPANES, kPanes, reinterpret_cast<LPARAM>(s.panes))) return false;
    s.macroToolbar = CREATEMACROTOOLBAR(p.instance, frame, kToolbarId, kProgramMail);
    if (!s.macroToolbar) return false;
    RECT bar;
    GetWindowRect(s.macroToolbar, &bar);
    s.toolbarHeight = bar.bottom - bar.top;
    s.statusFont = StatusFont();
    // The font is set before the height is asked for, so that the answer is the height with this
    // font; OnSize works with that number.
    SendMessageA(s.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(s.statusFont), FALSE);
    s.statusHeight = static_cast<int>(SendMessageA(s.statusBar, STB_GETHEIGHT, 0, 0));
    GetWindowRect(s.launchBar, &bar);
    s.launchBarWidth = bar.right - bar.left;
    // Nothing is shown until all four parts exist, and SW_SHOWNA shows them without activating
    // them.
    for (HWND w : {s.launchBar, s.statusBar, s.macroToolbar, s.mdiClient}) ShowWindow(w, SW_SHOWNA);
    s.helpStack = CREATEHELPSTACK(frame, kHelpFile);
    MailHelpHookStart(frame, s);
    p.helpMode = false;
    s.mailContext = CREATE_MAILCONTEXT(p.instance, frame);
    MailFrameLoadSettings(s);
    // Needs the settings loaded on the line before. The inbox and outbox receive this font at the
    // deferred start.
    s.itemFont = MailQuickFont(s.settings.fontFace, s.settings.fontSize, s.settings.fontBold != 0);
    return true;
}

// What FrameCreate made, undone (its failure, and WM_DESTROY).
void FrameRelease(MailFrameState& s) {
    // Tests each handle because FrameCreate may have stopped at any step, and sets it to null
    // after freeing it.
    if (s.mailContext) DESTROY_MAILCONTEXT(s.mailContext);
    s.mailContext = 0;
    MailInterfaceMenusFree(s);
    if (s.macroToolbar) DESTROYMACROTOOLBAR(s.macroToolbar);
    s.macroToolbar = nullptr;
    for (HWND* w : {&s.statusBar, &s.launchBar}) {
        if (*w) DestroyWindow(*w);
        *w = nullptr;
    }
    // Freed after the status bar that was using it has been destroyed.
    if (s.statusFont) DeleteObject(s.statusFont);
    s.statusFont = nullptr;
    if (s.mailbox) CLOSE_MAILBOX(s.mailbox);
    s.mailbox = 0;
    if (s.itemFont) DeleteObject(s.itemFont);
    s.itemFont = nullptr;
    s.copyCursor = s.moveCursor = nullptr;  // cursors of the resources, not destroyed
    if (s.helpStack) DESTROYHELPSTACK(s.helpStack);
    s.helpStack = nullptr;
    MailHelpHookStop(s);
}

void DetachWorld(HWND frame) {
    MailProgram& p = Program();
    // The flag makes this run once: after a failed creation the later WM_DESTROY comes here again
    // and finds nothing to do.
    if (!p.world) return;
    DESTROYWORLD(frame);
    p.world = false;
    MailAnnounce(frame, suitemsg::kEnding);
    Sleep(0);
}

// Sets up state, world and frame parts in that order and undoes them on failure. Returning -1 from
// WM_CREATE makes Windows destroy the window and the creation call return null.
LRESULT OnCreate(HWND frame) {
    MailProgram& p = Program();
    auto* s = new (std::nothrow) MailFrameState;
    if (!s) return -1;
    p.frame = frame;
    if (CREATEWORLD(frame, "", 1)) {
        p.world = true;
        MailAnnounce(frame, suitemsg::kStarted);
        Sleep(0);
        // Stored before FrameCreate runs, because creating the child windows already sends
        // messages to the frame, and these need the state.
        SetWindowLongPtrA(frame, 0, reinterpret_cast<LONG_PTR>(s));
        if (FrameCreate(frame, *s)) {
            // Posted so that the boxes and folder windows open after the frame's creation has
            // returned.
            PostMessageA(frame, kFrameDeferredStart, 0, 0);
            p.ready = true;
            return 0;
        }
        // Cleared before the release, so that messages caused by destroying the parts go to
        // OnNoState instead of reaching half-freed state.
        SetWindowLongPtrA(frame, 0, 0);
        FrameRelease(*s);
    }
    delete s;
    DetachWorld(frame);
    p.frame = nullptr;
    return -1;
}

// Opens the inbox and outbox at their saved places, then the saved folder windows, and runs a
// waiting command last, when those windows are there.
void OnDeferredStart(HWND frame, MailFrameState& s) {
    MailProgram& p = Program();
    if (s.macroToolbar && s.settings.defaultToolbar[0]) READMACROTOOLBAR(s.macroToolbar, s.settings.defaultToolbar);
    MailFrameSetTitle(frame);
    const MailSettings& m = s.settings;
    s.inbox = InboxOpen(p.instance, s.mdiClient, m.inboxX, m.inboxY, m.inboxWidth, m.inboxHeight, m.inboxState);
    if (s.inbox) SendMessageA(s.inbox, WM_SETFONT, reinterpret_cast<WPARAM>(s.itemFont), FALSE);
    s.outbox = OutboxOpen(p.instance, s.mdiClient, m.outboxX, m.outboxY, m.outboxWidth, m.outboxHeight, m.outboxState);
    if (s.outbox) SendMessageA(s.outbox, WM_SETFONT, reinterpret_cast<WPARAM>(s.itemFont), FALSE);
    MailReopenFolderWindows(frame);
    // A command another program left while the program was not running.
    if (LPCSTR start = GET_STARTCOMMAND()) MailRunCommandString(frame, s, std::string(start).c_str());
}

// Frees what the state holds but not the state itself, as messages still arrive between WM_DESTROY
// and WM_NCDESTROY.
void OnDestroy(HWND frame, MailFrameState* s) {
    if (s) FrameRelease(*s);
    DetachWorld(frame);
    WinHelpA(frame, kHelpFile, HELP_QUIT, 0);
    PostQuitMessage(0);
}

void OnNcDestroy(HWND frame, MailFrameState* s) {
    // The pointer goes first, so that no later message can find the deleted state.
    SetWindowLongPtrA(frame, 0, 0);
    delete s;
    MailProgram& p = Program();
    // After a failed creation OnCreate has already reset the frame pointer, and the program's
    // fields are left alone.
    if (p.frame == frame) {
        p.frame = nullptr;
        p.mdiClient = nullptr;
        p.ready = false;
    }
}

// With a frame of 800 by 600, a toolbar of 30, a status height of 20 and a launch bar of 160, the
// status bar lies at 160, 580 and is 640 wide, and the MDI client starts at y 30 and is 550 high.
// A minimised frame keeps its last layout.
void OnSize(MailFrameState& s, WPARAM type, int width, int height) {
    if (type == SIZE_MINIMIZED) return;
    int top = s.macroToolbar ? s.toolbarHeight : 0;
    int status = s.statusHeight;
    if (s.macroToolbar) MoveWindow(s.macroToolbar, 0, 0, width, top, TRUE);
    if (s.launchBar) MoveWindow(s.launchBar, 0, height - status, s.launchBarWidth, status, TRUE);
    if (s.statusBar) MoveWindow(s.statusBar, s.launchBarWidth, height - status, width - s.launchBarWidth, status, TRUE);
    if (s.mdiClient) {
        // A very low frame would give a negative height: 40 - 30 - 20 is -10, which becomes 0.
        MoveWindow(s.mdiClient, 0, top, width, height - top - status > 0 ? height - top - status : 0, TRUE);
        SendMessageA(s.mdiClient, WM_MDIICONARRANGE, 0, 0);
    }
}

void OnWindowPosChanged(HWND frame, MailFrameState& s, const WINDOWPOS* pos) {
    bool iconic = IsIconic(frame) != 0, zoomed = IsZoomed(frame) != 0;
    MailSettings& m = s.settings;
    // Place and size are kept from the normal state alone, so a minimised or maximised frame does
    // not overwrite them. A set SWP_NOMOVE or SWP_NOSIZE means that the matching numbers in `pos`
    // do not count.
    if (!iconic && !zoomed && !(pos->flags & SWP_NOMOVE)) {
        m.frameX = static_cast<int16_t>(pos->x);
        m.frameY = static_cast<int16_t>(pos->y);
    }
    if (!iconic && !zoomed && !(pos->flags & SWP_NOSIZE)) {
        m.frameWidth = static_cast<int16_t>(pos->cx);
        m.frameHeight = static_cast<int16_t>(pos->cy);
    }
    m.frameState = static_cast<int16_t>(iconic ? 1 : zoomed ? 2 : 0);
}

void OnWinIniChange(MailFrameState& s, const char* section) {
    // The section may be null, and only a change to "intl" matters, as it affects how the clock
    // pane shows date and time.
    if (!section || lstrcmpiA(section, "intl") != 0) return;
    INTERNATIONALTIMECHANGE();
    SendMessageA(s.statusBar, STB_RELAYOUT, 0, 0);
}

void OnClose(HWND frame) {
    // Saved while the child windows still exist, and before they are asked, so the state is
    // written even when one of them refuses to close.
    MailFrameSaveState(frame);
    if (MailFrameQueryClose(frame)) DestroyWindow(frame);
}

void OnAccelerator(WPARAM kind) {
    MailProgram& p = Program();
    // A kind without a name switches child accelerators off.
    const char* name = AcceleratorName(static_cast<int>(kind));
    if (!name) {
        p.accelInForce = nullptr;
        return;
    }
    // Kinds count from 1 and the array from 0, so kind 1 uses entry 0. A table is loaded at its
    // first use and kept.
    HACCEL& table = p.childAccels[kind - 1];
    if (!table) table = LoadAcceleratorsA(p.instance, name);
    p.accelInForce = table;
}

// Frame message 1068 and 1072: to every top-level MDI child.
void Relay(MailFrameState& s, UINT msg, LPARAM lParam) {
    for (HWND c = GetWindow(s.mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!GetWindow(c, GW_OWNER)) SendMessageA(c, msg, 0, lParam);
}

// Starts a possible drag; it counts as one once OnMouseMove has seen enough movement. `point` has
// to be in the frame's client coordinates, since later mouse positions are compared with it.
void OnStartDrag(HWND frame, MailFrameState& s, HWND source, LPARAM point) {
    s.dragSource = source;
    s.dragStart = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    s.dragCaptured = true;
    s.dragMoved = false;
    // With the capture, mouse moves and the button release reach the frame even over its child
    // windows.
    SetCapture(frame);
}

void OnDragCursor(MailFrameState& s, bool copy) {
    if (s.dragCaptured && s.dragMoved) SetCursor(copy ? s.copyCursor : s.moveCursor);
}

void OnMouseMove(MailFrameState& s, LPARAM point) {
    if (!s.dragCaptured || s.dragMoved) return;
    int x = static_cast<short>(LOWORD(point)), y = static_cast<short>(HIWORD(point));
    // Both directions must differ by more than one pixel: from 100, 100 the point 102, 102 starts
    // the drag, while 103, 100 does not.
    if (std::abs(x - s.dragStart.x) > 1 && std::abs(y - s.dragStart.y) > 1) {
        s.dragMoved = true;
        SetCursor(GetAsyncKeyState(VK_CONTROL) < 0 ? s.copyCursor : s.moveCursor);
    }
}

// The first child of the MDI client (in Z order) whose window holds the
// point strictly inside its edges.
HWND ChildAt(MailFrameState& s, POINT screen) {
    for (HWND c = GetWindow(s.mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        // A window from 10 to 110 takes x from 11 to 108.
        if (screen.x > r.left && screen.x < r.right - 1 && screen.y > r.top && screen.y < r.bottom - 1) return c;
    }
    return nullptr;
}

void OnLeftButtonUp(HWND frame, MailFrameState& s, LPARAM point) {
    if (!s.dragCaptured) return;
    s.dragCaptured = false;
    ReleaseCapture();
    // A press and release without enough movement is a plain click and drops nothing.
    if (!s.dragMoved) return;
    s.dragMoved = false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // Read as signed 16-bit numbers, since a captured mouse may be left of or above the frame and
    // give negative values. ChildAt compares screen coordinates, hence the conversion.
    POINT p = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    ClientToScreen(frame, &p);
    HWND target = ChildAt(s, p);
    // The source window does the work: it receives the target and, as 1 or 0, whether Ctrl was
    // down at the release. Dropping a window on itself is turned down in MailWndDrop.
    if (target && s.dragSource)
        SendMessageA(s.dragSource, kChildDrop, reinterpret_cast<WPARAM>(target), GetKeyState(VK_CONTROL) < 0 ? 1 : 0);
}

// Finds the first folder window that says it shows the folder of `record`, or 0. FolderOpenChecked
// uses it to borrow that window's password.
LRESULT OnFindFolderWindow(MailFrameState& s, LPARAM record) {
    for (HWND c = GetWindow(s.mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (MailChildType(c) == kTypeFolder && SendMessageA(c, kChildShowsFolder, 0, record)) return reinterpret_cast<LRESULT>(c);
    return 0;
}

void OnHelpRequest(MailFrameState& s) {
    MailProgram& p = Program();
    if (p.helpMode) {
        p.helpMode = false;
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }
    if (s.helpStack) SHOWHELPCONTEXT(s.helpStack, 0);
}

void OnKeyDown(HWND frame, WPARAM key) {
    MailProgram& p = Program();
    // Shift+F1 starts help mode and Esc leaves it. The cursor is loaded the first time it is
    // needed.
    if (key == VK_F1 && GetKeyState(VK_SHIFT) < 0) {
        p.helpMode = true;
        if (!p.helpCursor) p.helpCursor = LoadCursorA(p.instance, "ZmailHelpCursor");
        SetCursor(p.helpCursor);
    } else if (key == VK_ESCAPE && p.helpMode) {
        p.helpMode = false;
        SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrA(frame, GCLP_HCURSOR)));
    }
}

void OnInitMenu(bool popup, HWND frame, MailFrameState& s, HMENU menu) {
    MailProgram& p = Program();
    if (p.helpMode && p.helpCursor) SetCursor(p.helpCursor);
    if (popup) MailMenuInitPopup(frame, s, menu);
}

LRESULT OnPreferencesRequest(HWND frame, MailFrameState& s, LPARAM page) {
    // The flag stops a second request from opening the dialog again while it is up.
    if (!s.prefsOpen) MailPreferencesDialog(frame, static_cast<int>(page));
    return 0;
}

LRESULT OnDockRequest(HWND frame, MailFrameState& s, bool undock, LPARAM packed) {
    // Two 32-bit values share the parameter, the window in the upper half: 0x0000123400000005
    // means window 0x1234 and value 5.
    auto v = static_cast<uint64_t>(packed);
    MailDockRequest(frame, s, undock, suitemsg::WindowFromWire(static_cast<uint32_t>(v >> 32)),
                    static_cast<uint32_t>(v));
    return 0;
}

// Messages that reach the frame without its state: before WM_CREATE made
// it, after a failed creation and at the very end.
LRESULT OnNoState(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Without state there is nothing to save, so the session may end.
    case WM_QUERYENDSESSION: return TRUE;
    case WM_DESTROY: OnDestroy(frame, nullptr); return 0;
    case WM_NCDESTROY: OnNcDestroy(frame, nullptr); break;
    default: break;
    }
    return DefFrameProcA(frame, nullptr, msg, wParam, lParam);
}

}  // namespace

// Null for a null frame, before OnCreate stores the state, and after OnNcDestroy or a failed
// creation cleared it.
MailFrameState* GetFrameState(HWND frame) {
    return frame ? reinterpret_cast<MailFrameState*>(GetWindowLongPtrA(frame, 0)) : nullptr;
}

// Runs on closing and when Windows asks to end the session, in both cases before the child windows
// are asked. The program may therefore go on afterwards, and nothing needed later may be freed
// here.
void MailFrameSaveState(HWND frame) {
    MailFrameState* s = GetFrameState(frame);
    if (!s) return;
    if (s->settings.saveOnExit && s->macroToolbar && s->settings.defaultToolbar[0])
        WRITEMACROTOOLBAR(s->macroToolbar, s->settings.defaultToolbar);
    COMPACT_MAILBOX(s->mailbox);
    MailFrameSaveSettings(*s);
    MailSaveFolderWindows(frame);
    // The two boxes get the session-end message on an ordinary close as well.
    if (s->outbox) SendMessageA(s->outbox, WM_ENDSESSION, 1, 0);
    if (s->inbox) SendMessageA(s->inbox, WM_ENDSESSION, 1, 0);
}

bool MailFrameQueryClose(HWND frame) {
    MailFrameState* s = GetFrameState(frame);
    if (!s) return true;
    for (HWND c = GetWindow(s->mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindow(c, GW_OWNER)) continue;
        int type = MailChildType(c);
        // The range test relies on the type numbers running from inbox to item without foreign
        // ones between. The first refusal ends the walk, and the remaining windows are not asked.
        if (type >= kTypeInbox && type <= kTypeItem && !SendMessageA(c, kChildMayClose, 0, 0)) return false;
    }
    return true;
}

// Adds the background's own behaviour to the system client: status text, a new window on double
// click, and Enter to restore a minimised active child. WM_CHAR still goes on to the system
// procedure afterwards.
extern "C" LRESULT CALLBACK MAILMDIWNDPROC(HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEMOVE:
        MailFrameSetStatusText(GetParent(client), IDS_MDI_BACKGROUND);
        return 0;
    case WM_LBUTTONDBLCLK:
        PostMessageA(GetParent(client), WM_COMMAND, CMD_NEW_WINDOW, 0);
        return 0;
    case WM_CHAR:
        if (wParam == VK_RETURN) {
            HWND active = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
            if (active && IsIconic(active)) SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(g_systemMdiProc, client, msg, wParam, lParam);
}

extern "C" LRESULT CALLBACK ZMAILWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    MailFrameState* s = GetFrameState(frame);
    HWND mdi = s ? s->mdiClient : nullptr;
    // Handled before the test for state, which this very message creates.
    if (msg == WM_CREATE) return OnCreate(frame);
    // If the timer message were 0, WM_NULL would match it; the second test rules that out.
    if (msg == suitemsg::CvnTimerMessage() && msg != 0) {
        if (reinterpret_cast<HWND>(wParam) != frame) KICKSTARTTIMER(frame);
        return DefFrameProcA(frame, mdi, msg, wParam, lParam);
    }
    if (!s) return OnNoState(frame, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY: OnDestroy(frame, s); return 0;
    // `s` is deleted by the handler, so the return must follow at once and the MDI client is no
    // longer passed on.
    case WM_NCDESTROY: OnNcDestroy(frame, s); return DefFrameProcA(frame, nullptr, msg, wParam, lParam);
    case WM_COPYDATA: return MailFrameSuiteMessage(frame, *s, wParam, lParam);
    case WM_SIZE: OnSize(*s, wParam, LOWORD(lParam), HIWORD(lParam)); return 0;
    // Must go on to the default procedure, which sends WM_SIZE from this message; returning here
    // would leave OnSize without a call.
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(frame, *s, reinterpret_cast<const WINDOWPOS*>(lParam)); break;
    case WM_WININICHANGE: OnWinIniChange(*s, reinterpret_cast<const char*>(lParam)); break;
    case WM_CLOSE: OnClose(frame); return 0;
    case WM_QUERYENDSESSION:
        MailFrameSaveState(frame);
        // The answer decides whether the session may end, so one child that refuses to close holds
        // it up.
        return MailFrameQueryClose(frame);
    case WM_ENDSESSION:
        // wParam is zero when the session goes on after all, and the frame then stays.
        if (wParam) DestroyWindow(frame);
        return 0;
    case WM_COMMAND: return MailFrameCommand(frame, *s, wParam, lParam);
    case WM_MENUSELECT: MailFrameMenuSelect(frame, *s, wParam, lParam); break;
    case WM_INITMENU: OnInitMenu(false, frame, *s, reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam)) break;  // the system menu
        OnInitMenu(true, frame, *s, reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MOUSEMOVE: OnMouseMove(*s, lParam); return 0;
    case WM_LBUTTONUP: OnLeftButtonUp(frame, *s, lParam); return 0;
    case WM_KEYDOWN: OnKeyDown(frame, wParam); break;
    case kFrameDeferredStart: OnDeferredStart(frame, *s); return 0;
    case kFrameGetMailbox: return s->mailbox;
    case kFrameGetInbox: return reinterpret_cast<LRESULT>(s->inbox);
    case kFrameGetOutbox: return reinterpret_cast<LRESULT>(s->outbox);
    // The way of the notices from MailNotifyFolder: each child window without an owner gets the
    // same pointer before this returns.
    case kFrameRelayChange: Relay(*s, kChildChange, lParam); return 0;
    case kFrameShowHelp: OnHelpRequest(*s); return 0;
    case kFrameCheckView: MailMenuCheckView(frame, static_cast<int>(lParam)); return 0;
    case kFrameRelay: Relay(*s, kChildRelay, lParam); return 0;
    case kFrameGetContext: return s->mailContext;
    case kFrameStartDrag: OnStartDrag(frame, *s, reinterpret_cast<HWND>(wParam), lParam); return 0;
    case kFrameDragCursor: OnDragCursor(*s, GetKeyState(VK_CONTROL) < 0); return 0;
    case kFrameLauncherWord: return MailLauncherWord(frame, reinterpret_cast<const char*>(lParam)) ? 1 : 0;
    case kFrameGetHelpStack: return reinterpret_cast<LRESULT>(s->helpStack);
    case kFrameDragCopyCursor:
        // Only the window that started the drag may change its cursor.
        if (reinterpret_cast<HWND>(wParam) == s->dragSource) OnDragCursor(*s, lParam != 0);
        return 0;
    case kFrameFindFolderWindow: return OnFindFolderWindow(*s, lParam);
    case kFramePreferences: return OnPreferencesRequest(frame, *s, lParam);
    case kFrameDock: return OnDockRequest(frame, *s, false, lParam);
    case kFrameUndock: return OnDockRequest(frame, *s, true, lParam);
    case kFrameAccelerator: OnAccelerator(wParam); return 0;
    case kFrameOpenHandedItem: MailOpenHandedItem(frame, reinterpret_cast<HGLOBAL>(wParam)); return 0;
    case kFrameMacroRequest: MailRunMacroBlock(frame, *s, wParam, lParam); return 0;
    case kFrameCommandString: MailRunCommandString(frame, *s, reinterpret_cast<const char*>(lParam)); return 0;
    default: break;
    }
    // Messages that break out of the switch end here too. An MDI frame must use DefFrameProcA with
    // its client window instead of DefWindowProcA, or child activation and the window menu stop
    // working.
    return DefFrameProcA(frame, mdi, msg, wParam, lParam);
}

}  // namespace zmail
