// ZTIMEMainClass: the time manager's MDI frame (frame.h).
#include "timemgr/views/frame.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/suitemsg.h"
#include "common/textload.h"
#include "platform/cvndlg.h"
#include "platform/cvndock.h"
#include "platform/cvnlink.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/service.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/contacttalk_win.h"
#include "timemgr/settings/dialog/prefsdlg.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/settings/world.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/logic/layout.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/statusbar.h"

namespace timemgr {

namespace {

// Runs the MDI frame window. MAINWNDPROC takes each message and handles it here, hands it to a
// service, forwards it through ToActive to the active calendar window, or leaves it to
// DefFrameProcA. Menu commands pass through OnCommand, which tries its own cases first, then
// ranges of ids. The state shared by these functions is the one Planner() instance: window
// handles, tools, bitmaps, preferences and flags. Creation order matters: bars and launch menu
// come before the MDI client, and the client before the first calendar window.
constexpr char kHelpFile[] = "ZTIME.HLP";
constexpr int kWindowMenu = 6;  // the Window pop-up, once the launch menu is in
constexpr int kLaunchMenuAt = 4;
constexpr int kMenuTextMax = 80;
constexpr int kHoverCode = 512;
constexpr int kTabHelpOffset = ID_TABS - CMD_VIEW_DAILY;  // 8192 + i shows text 300 + i

// The bitmap set, by the names of the resources.
const char* const kNavNames[4] = {"ReverseBitmap", "ForwardBitmap", "FastReverseBitmap", "FastForwardBitmap"};
const char* const kMoonNames[4] = {"NewMoonBitmap", "FirstQuarterBitmap", "FullMoonBitmap", "LastQuarterBitmap"};
const char* const kArrowNames[6] = {"SmallUpUpBitmap", "SmallUpDownBitmap", "SmallDownUpBitmap",
                                    "SmallDownDownBitmap", "UpBitmap", "DownBitmap"};
// The order must match kSmallMarkNames: LoadBitmaps puts the name at index n into slot n of both
// marks and smallMarks, so one mark number picks the large or the small picture.
const char* const kMarkNames[kMarks] = {
    "ReschedBitmap", "ReschedTentBitmap", "DelegatedBitmap", "DelegatedTentBitmap", "AlarmBitmap",
    "AlarmTentBitmap", "DoneBitmap", "DoneTentBitmap", "CancelledBitmap", "CancelledTentBitmap",
    "LinkedBitmap", "LinkedTentBitmap", "RecurringBitmap"};
const char* const kSmallMarkNames[kMarks] = {
    "SmallReschedBitmap", "SmallReschedTentBitmap", "SmallDelegBitmap", "SmallDelegTentBitmap",
    "SmallAlarmBitmap", "SmallAlarmTentBitmap", "SmallDoneBitmap", "SmallDoneTentBitmap",
    "SmallCancelBitmap", "SmallCancelTentBitmap", "SmallLinkBitmap", "SmallLinkTentBitmap",
    "SmallRecurringBitmap"};
// One name fewer than there are type icons, because slot 0 of the types gets no picture. Name n -
// 1 goes to slot n, so "Tel" at index 0 fills slot 1 with TelBitmap and its tentative twin with
// TelTentBitmap.
const char* const kTypeNames[kTypeIcons - 1] = {
    "Tel", "Tel2", "Meet", "Meet2", "Dollar", "Air", "Car", "Boat", "Brief", "Brief2", "Letter", "Letter2",
    "Meal", "Flash", "Party", "Face", "Face2", "Money", "Doctor", "Redcross", "Cross", "StarDavid", "Cres",
    "Heart", "Golf", "Cards", "Remind", "Graph", "Document", "Tree", "Opto", "Eyes", "Black", "News", "TV"};

PlannerInstanceState& P() { return Planner(); }

// Mixes stock objects with created ones. Just the two grey pens made by CreatePen here are owned,
// which is why FrameDeleteDrawing deletes those and leaves the stock pens and brushes alone.
void CreateDrawingTools() {
    PlannerTools& t = P().tools;
    t.whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    t.blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    t.lightGreyPen = CreatePen(PS_SOLID, 1, 0xC0C0C0);
    t.darkGreyPen = CreatePen(PS_SOLID, 1, 0x7F7F7F);
    t.whiteBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    t.lightGreyBrush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

// A resource that does not load leaves null in its slot and is not reported; DeleteAll passes over
// such slots later.
void LoadBitmaps() {
    PlannerBitmaps& b = P().bitmaps;
    HINSTANCE i = P().instance;
    for (int n = 0; n < 4; ++n) b.nav[n] = LoadBitmapA(i, kNavNames[n]);
    b.moonMask = LoadBitmapA(i, "MoonMaskBitmap");
    for (int n = 0; n < 4; ++n) b.moon[n] = LoadBitmapA(i, kMoonNames[n]);
    for (int n = 0; n < 6; ++n) b.arrows[n] = LoadBitmapA(i, kArrowNames[n]);
    for (int n = 0; n < kMarks; ++n) b.marks[n] = LoadBitmapA(i, kMarkNames[n]);
    for (int n = 0; n < kMarks; ++n) b.smallMarks[n] = LoadBitmapA(i, kSmallMarkNames[n]);
    b.rose = LoadBitmapA(i, "RoseBitmap");
    b.roseMask = LoadBitmapA(i, "RoseMask");
    for (int n = 1; n < kTypeIcons; ++n) {
        const std::string name = kTypeNames[n - 1];
        b.types[n] = LoadBitmapA(i, (name + "Bitmap").c_str());
        b.tentativeTypes[n] = LoadBitmapA(i, (name + "TentBitmap").c_str());
    }
}

// Taking the array by reference lets the compiler supply its length, so a set can grow without a
// change here. Each handle is cleared after deletion, so a second call finds nothing left to
// delete.
template <size_t N>
void DeleteAll(HBITMAP (&set)[N]) {
    for (HBITMAP& h : set) {
        if (h) DeleteObject(h);
        h = nullptr;
    }
}

HWND Active() { return P().activeCalendar; }

// Sends and waits for the calendar window's answer. Without an active calendar the answer is 0, so
// callers need no check of their own unless 0 has a meaning to them.
LRESULT ToActive(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND active = Active();
    return active ? SendMessageA(active, msg, wParam, lParam) : 0;
}

// A calendar window that may receive the next message: the active one, or
// a new one.
bool EnsureCalendarWindow(HWND frame) {
    if (Active()) return true;
    if (FrameNewCalendarWindow()) return true;
    FrameReportNoMemory(frame);
    return false;
}

// A failed creation leaves macroToolbar null, and FrameToolbarHeight then counts the bar as 0
// high. The bar is filled from the saved ToolbarName before it is shown, and SW_SHOWNA shows it
// without activating it.
void CreateMacroToolbar(HWND frame) {
    PlannerInstanceState& p = P();
    p.macroToolbar = CREATEMACROTOOLBAR(p.instance, frame, ID_MACRO_TOOLBAR, kProgramTimeManager);
    if (!p.macroToolbar) return;
    if (p.prefs) READMACROTOOLBAR(p.macroToolbar, p.prefs->ToolbarName);
    ShowWindow(p.macroToolbar, SW_SHOWNA);
}

// Walks the MDI client's children in Z order and skips those that are not calendar windows. The
// next sibling is fetched after the send, so the walk relies on the receiver neither destroying
// itself nor changing its place while it handles the message.
void ToEveryCalendarWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND mdi = P().mdiClient;
    if (!mdi) return;
    for (HWND c = GetWindow(mdi, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsCalendarWindow(c)) SendMessageA(c, msg, wParam, lParam);
}

// After OK in Preferences: the macro tool bar as Toolbar now says (read
// from or written to ToolbarName), the frame laid out again, and every
// calendar window told to take the new settings.
void ApplyPreferences(HWND frame) {
    PlannerInstanceState& p = P();
    if (p.prefs->Toolbar && !p.macroToolbar) {
        CreateMacroToolbar(frame);
    } else if (!p.prefs->Toolbar && p.macroToolbar) {
        // The bar's content is written before the window goes, as it is read from the window
        // itself. The handle is then cleared because FrameToolbarHeight and FrameLayout take a
        // non-null handle for a living bar.
        WRITEMACROTOOLBAR(p.macroToolbar, p.prefs->ToolbarName);
        DESTROYMACROTOOLBAR(p.macroToolbar);
        p.macroToolbar = nullptr;
    }
    // Runs after the bar has come or gone, since the toolbar height decides where the MDI client
    // starts.
    FrameLayout(frame);
    ToEveryCalendarWindow(PVM_RECONFIGURE, 0, 0);
}

// docking_only: opened for another program's request, on the Docking page.
void FramePreferences(HWND frame, bool docking_only) {
    PlannerInstanceState& p = P();
    // A modal dialog up already (Preferences among them) keeps the frame
    // disabled: a request meanwhile opens nothing over it.
    if (!p.prefs || !IsWindowEnabled(frame)) return;
    if (PrefDialog(frame, p.prefs.get(), docking_only, p.helpStack)) ApplyPreferences(frame);
}

const LaunchMenuEntry kLaunchEntries[] = {
    {350, kProgramContact, 0, "F6"},       {351, kProgramWordProcessor, 0, "Shift+F6"},
    {352, kProgramMail, 0, "Shift+F7"},     {0, 0, 0, nullptr},
    {353, kProgramGlobalClock, 0, "F8"},    {354, kProgramDialer, 0, "Shift+F8"},
    {355, kProgramCalculator, 0, "F9"},
};
// The 7 equals the number of rows in kLaunchEntries, the all-zero row included, so the two must
// change together.
const LaunchMenuDesc kLaunchMenu = {CMD_LAUNCH_USER_FIRST, 7, kLaunchEntries};

// Inserts the pop-up at position 4 of the menu bar, which moves the pop-ups from there on one
// place to the right; kWindowMenu already counts that shift. Without a menu bar or a launch menu
// the bar stays as it is.
void BuildLaunchMenu(HWND frame) {
    HMENU bar = GetMenu(frame);
    HMENU launch = CREATELAUNCHMENU(0, kProgramTimeManager, &kLaunchMenu);
    if (!bar || !launch) return;
    InsertMenuA(bar, kLaunchMenuAt, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(launch),
                TextLoad(IDS_MENU_OTHER));
}

// Needs the macro tool bar and the status bar height settled first, because both are taken off the
// client area: 600 pixels less a 30 pixel tool bar and a 20 pixel status bar leaves 550, starting
// at y = 30. FrameLayout moves the window again on each resize.
bool CreateMdiClient(HWND frame) {
    PlannerInstanceState& p = P();
    CLIENTCREATESTRUCT ccs = {};
    // The MDI client appends the list of open child windows to this menu and numbers the children
    // upwards from idFirstChild.
    ccs.hWindowMenu = GetSubMenu(GetMenu(frame), kWindowMenu);
    ccs.idFirstChild = ID_FIRST_MDI_CHILD;
    RECT c;
    GetClientRect(frame, &c);
    const int top = FrameToolbarHeight();
    p.mdiClient = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  0, top, c.right, c.bottom - top - p.statusBarHeight, frame, nullptr, p.instance,
                                  &ccs);
    return p.mdiClient != nullptr;
}

// Without a post office path there is no link store and linkStore is left as it was. Otherwise an
// existing store is opened, and one is created only when the opening fails. The handle is shared
// with Items(), which gets null if both attempts failed.
void OpenLinkStore() {
    WorldPrefs world;
    if (world.GetPostOfficePath(80).empty()) return;
    char path[kPrefLinkStorePathSize];
    PrefLinkStorePath(world, path);
    PlannerInstanceState& p = P();
    p.linkStore = CVNOPENLINK(path);
    if (!p.linkStore) p.linkStore = CVNCREATELINK(path);
    Items().linkStore = p.linkStore;
}

LRESULT OnCreate(HWND frame) {
    PlannerInstanceState& p = P();
    p.frame = frame;
    FrameCreateDrawing();
    if (p.prefs && p.prefs->Toolbar) CreateMacroToolbar(frame);
    FrameCreateStatusBar(frame);
    // Must come before CreateMdiClient, which finds the Window pop-up by a position that counts
    // this menu.
    BuildLaunchMenu(frame);
    // The order of the two tests matters: a calendar window is made through the MDI client, so it
    // is tried only once the client stands. Returning -1 from WM_CREATE makes Windows destroy the
    // frame, and the call that was creating it returns null.
    if (!CreateMdiClient(frame) || !FrameNewCalendarWindow()) {
        FrameReportNoMemory(frame);
        return -1;
    }
    OpenLinkStore();
    // The text tables of printing and of the Preferences pages belong to
    // parts of the program this build does not hold.
    return 0;
}

// Checks the right at the moment of the command and tells the user when it is missing. The rights
// are read anew on each call, so a change of user takes effect without any refresh.
bool RightOrRefuse(unsigned command) {
    if (RightAllows(command, FrameUserRights())) return true;
    FrameReportError(IDS_NO_RIGHT);
    return false;
}

void ToggleRecording(HWND frame) {
    PlannerInstanceState& p = P();
    // The menu says what the macro manager does: it changes only when the
    // manager took the request.
    const bool done = p.recording ? STOPMACRO(frame, p.macroToolbar) : RECORDMACRO(frame, p.macroToolbar);
    if (!done) return;
    p.recording = !p.recording;
    char text[kMenuTextMax + 1];
    lstrcpynA(text, TextLoad(p.recording ? IDS_MACRO_STOP : IDS_MACRO_RECORD), sizeof text);
    // Only the text changes. The item keeps the id CMD_MACRO_RECORD, so the next choice of it
    // comes back to ToggleRecording and stops the recording.
    ModifyMenuA(GetMenu(frame), CMD_MACRO_RECORD, MF_BYCOMMAND | MF_STRING, CMD_MACRO_RECORD, text);
}

void About(HWND frame) {
    char title[129];
    lstrcpynA(title, TextLoad(IDS_TITLE), sizeof title);
    HICON icon = LoadIconA(P().instance, "AppointIcon");
    ABOUTDIALOG(frame, title, nullptr, icon);
    if (icon) DestroyIcon(icon);
}

void NewWindow(HWND frame) {
    if (!FrameNewCalendarWindow()) {
        FrameReportNoMemory(frame);
        return;
    }
    HWND active = reinterpret_cast<HWND>(SendMessageA(P().mdiClient, WM_MDIGETACTIVE, 0, 0));
    // Goes straight to the child, not through the frame's own FRM_STARTED case, so the start-up
    // flags openingWords, startWaiting and started play no part for a window opened later.
    if (active) SendMessageA(active, FRM_STARTED, 0, 0);
    MacroAnnounceEvent(1250);
}

// The parameter how travels as wParam, whose meaning depends on the message, such as
// MDITILE_VERTICAL for WM_MDITILE. The macro event is announced whether or not there is an MDI
// client.
void Arrange(UINT msg, WPARAM how, uint32_t event) {
    if (P().mdiClient) SendMessageA(P().mdiClient, msg, how, 0);
    MacroAnnounceEvent(event);
}

// The commands the frame passes to the active calendar window: the
// calendar, item and view commands, and every view switch the execute
// strings send (the weekly one included).
bool ForCalendarWindow(UINT id) {
    // The ranges are inclusive at both ends. Id 155 lies between CMD_INSERT and CMD_PASTE but is
    // left out, so OnCommand goes on with its later tests for it. A new command inside one of
    // these ranges is forwarded without any further change here.
    return (id >= CMD_IMPORT && id <= CMD_PRINT) || (id >= CMD_UPLOAD && id <= CMD_DESCRIPTION) || id == CMD_MERGE ||
           (id >= CMD_INSERT && id <= CMD_PASTE && id != 155) || id == CMD_SEARCH_TEXT ||
           id == CMD_SEARCH_FREE || (id >= CMD_VIEW_DAILY && id <= CMD_SORT_DATE) || id == CMD_LINKED_CONTACT ||
           id == CMD_REFRESH || id == CMD_SHOW_DATE || (id >= CMD_EXEC_FIRST && id <= CMD_EXEC_LAST) ||
           id == CMD_EXEC_WEEKLY || id == CMD_EDIT_TYPE;
}

// The help commands go the way the help stack's calls go.
void ShowHelp(HWND frame, UINT command, ULONG_PTR data) {
    // SETWINHELPPROC answers with the handler it replaces, so setting null and putting the old one
    // back is how the current handler is read. With none set, FrameWinHelp is called directly.
    const CVNWINHELPPROC current = SETWINHELPPROC(nullptr);
    SETWINHELPPROC(current);
    (current ? current : FrameWinHelp)(frame, kHelpFile, command, data);
}

// Send Note and Phone message: the mail library's composer, loaded from
// the program folder the first time it is asked for and kept for the run
// (kind 1 a note, 2 a phone message); without the library the command beeps.
void ComposeMailItem(HWND frame, UINT kind) {
    using Compose = BOOL(WINAPI*)(HWND, UINT, UINT);
    // Stays null after a failed load, so the next command tries again; once loaded, the library is
    // never released here.
    static HMODULE mail = nullptr;
    char folder[MAX_PATH] = "";
    if (!mail && GETCVNPROGRAMPATH(folder, sizeof folder) && folder[0])
        mail = LoadLibraryA((std::string(folder) + "\\CVNMAIL.DLL").c_str());
    const auto compose = mail ? reinterpret_cast<Compose>(reinterpret_cast<void*>(GetProcAddress(mail, "COMPOSE_MAILITEM")))
                              : nullptr;
    // The beep also covers a library without the export and a composer that answers FALSE.
    if (!compose || !compose(frame, 0, kind)) MessageBeep(MB_ICONEXCLAMATION);
}

// The order of tests is the switch, the program launches, the tabs, the calendar window's commands
// and the installation's launch items; the first match ends the search. An id that matches none
// goes to DefFrameProcA.
LRESULT OnCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    PlannerInstanceState& p = P();
    switch (id) {
    case CMD_NEW:
    case CMD_OPEN:
        if (!RightOrRefuse(id)) return 0;
        if (!FrameNewCalendarWindow()) {
            FrameReportNoMemory(frame);
            return 0;
        }
        // The new window is made first and then given the command itself. This relies on its
        // having become activeCalendar during its creation; ToActive would otherwise reach another
        // window or none.
        ToActive(WM_COMMAND, id, 0);
        return 0;
    case CMD_REINDEX: CalReindexDialog(frame); return 0;
    case CMD_CHANGE_PASSWORD:
        if (RightOrRefuse(id)) FrameChangePassword(frame);
        return 0;
    case CMD_EXIT:
        // Announced before DestroyWindow, because WM_DESTROY runs the shut-down sequence before
        // that call returns.
        MacroAnnounceEvent(1059);
        DestroyWindow(frame);
        return 0;
    case CMD_CONVERT: CalConvertDialog(frame); return 0;
    case CMD_PREFERENCES: FramePreferences(frame, false); return 0;
    case CMD_DOCKING: CREATEDOCKWINDOW(frame, 0); return 0;
    case CMD_SEND_NOTE:
    case CMD_SEND_PHONE:
        ComposeMailItem(frame, id == CMD_SEND_NOTE ? 1 : 2);
        return 0;
    case CMD_MACRO_PLAY: PLAYMACRO(frame, p.macroToolbar); return 0;
    case CMD_MACRO_RECORD: ToggleRecording(frame); return 0;
    case CMD_MACRO_MANAGER:
        if (!FrameStartMacroManager()) FrameReportError(IDS_NO_MACRO_MANAGER);
        return 0;
    case CMD_MACRO_EDITBAR: EDITMACROTOOLBAR(frame, p.macroToolbar); return 0;
    case CMD_MACRO_LOADBAR: LOADMACROTOOLBAR(frame, p.macroToolbar); return 0;
    case CMD_WINDOW_NEW: NewWindow(frame); return 0;
    case CMD_CASCADE: Arrange(WM_MDICASCADE, MDITILE_SKIPDISABLED, 1251); return 0;
    case CMD_TILE_VERTICAL: Arrange(WM_MDITILE, MDITILE_VERTICAL, 1252); return 0;
    case CMD_TILE_HORIZONTAL: Arrange(WM_MDITILE, MDITILE_HORIZONTAL, 1253); return 0;
    case CMD_ARRANGE: Arrange(WM_MDIICONARRANGE, 0, 1254); return 0;
    case CMD_CLOSE:
        // An MDI child has to be closed through its client with WM_MDIDESTROY, so that the client
        // can update its child list and activate another window; DestroyWindow on the child would
        // bypass this.
        if (Active() && p.mdiClient) SendMessageA(p.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Active()), 0);
        return 0;
    case CMD_HELP_CONTENTS: ShowHelp(frame, HELP_INDEX, 0); return 0;
    case CMD_HELP_SEARCH: ShowHelp(frame, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>("")); return 0;
    case CMD_HELP_HELP: ShowHelp(frame, HELP_HELPONHELP, 0); return 0;
    case CMD_ABOUT: About(frame); return 0;
    case ID_MACRO_TOOLBAR:
    case ID_LAUNCHBAR:
        // For these two ids lParam is read as a pointer to the help text, so the sender must be in
        // this process and the text must still exist when the message is handled.
        FrameSetHelpText(reinterpret_cast<const char*>(lParam));
        return 0;
    default:
        break;
    }
    if (id >= CMD_LAUNCH_FIRST && id <= CMD_LAUNCH_LAST) {
        LAUNCHFROMMENU(0, FrameLaunchProgramCode(id));
        return 0;
    }
    if (id >= ID_TABS && id <= ID_TAB_LAST) {
        // Tab 8194 gives text 302 by the offset. Other notifications of the tabs are swallowed
        // without a change to the help text.
        if (HIWORD(lParam) == kHoverCode) FrameSetHelpText(TextLoad(id - kTabHelpOffset));
        return 0;
    }
    if (ForCalendarWindow(id)) return ToActive(WM_COMMAND, wParam, lParam);
    // The installation's own launch items, after the six programs.
    if (id >= CMD_LAUNCH_USER_FIRST && id < CMD_EXEC_FIRST) {
        LAUNCHFROMMENUUSER(static_cast<int>(id - CMD_LAUNCH_USER_FIRST));
        return 0;
    }
    // Must get what is left, since DefFrameProcA is what activates a child window chosen from the
    // list in the Window menu.
    return DefFrameProcA(frame, p.mdiClient, WM_COMMAND, wParam, lParam);
}

// Gives two answers. With *opened false, the clipboard could not be opened, for example because
// another program holds it; with *opened true and a false result, it opened but has none of the
// four formats. It is closed again before returning, as an open clipboard blocks other programs.
bool ClipboardUsable(bool* opened) {
    PlannerInstanceState& p = P();
    *opened = OpenClipboard(p.frame) != 0;
    if (!*opened) return false;
    const bool usable = IsClipboardFormatAvailable(p.appointFormat) || IsClipboardFormatAvailable(p.taskFormat) ||
                        IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
    CloseClipboard();
    return usable;
}

// Gathers the state into MenuInputs, lets PlanMenu decide, then applies the plan to the menu. The
// rules for what is enabled therefore live in PlanMenu and not here. WM_INITMENU for a menu other
// than the frame's own bar is left alone.
LRESULT OnInitMenu(HWND frame, HMENU menu) {
    if (menu != GetMenu(frame)) return 0;
    MenuInputs in;
    in.clipboardUsable = ClipboardUsable(&in.clipboardOpened);
    HWND active = Active();
    in.calendarWindow = active != nullptr;
    if (const CalendarWindowBlock* b = CalBlock(active)) {
        HAPPDB calendar = CalCalendar(active);
        in.calendarOpen = calendar != 0;
        in.todoOpen = calendar && ISTODOOPEN(calendar);
        in.notesWindow = b->notes != nullptr;
        // The value -1 stands for a calendar window without a view.
        in.viewKind = b->view ? b->viewKind : -1;
    }
    in.dockStatus = CVNDOCKSTATUS();
    in.rights = FrameUserRights();
    const MenuPlan plan = PlanMenu(in);
    for (const auto& [id, on] : plan.enabled) EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    // Each view item is set or cleared, so the check left from the previous view goes away; a
    // plan.checked outside this range clears them all.
    for (UINT id = CMD_VIEW_DAILY; id <= CMD_VIEW_PEOPLE; ++id)
        CheckMenuItem(menu, id, MF_BYCOMMAND | (id == plan.checked ? MF_CHECKED : MF_UNCHECKED));
    // Sent last, so what the calendar window does to the menu is not overwritten by the plan.
    ToActive(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    return 1;
}

void OnMenuSelect(WPARAM wParam) {
    PlannerInstanceState& p = P();
    const UINT item = LOWORD(wParam), flags = HIWORD(wParam);
    char text[kMenuTextMax + 1] = "";
    // Flags of 0xFFFF report a closed menu, and with MF_POPUP the item is a position and not an
    // id, so neither may be used to look up a text. In those cases the text stays empty and clears
    // the help line.
    if (item != 0 && flags != 0xFFFF && !(flags & MF_POPUP)) {
        if (LoadStringA(p.instance, item, text, sizeof text) <= 0) text[0] = 0;
        if (p.helpStack) {
            // The previous item's context comes off before the new one goes on, so moving through
            // a menu leaves at most one menu context on the help stack. menuHelpPushed is false
            // after a failed push, which keeps the next pop from removing another caller's entry.
            if (p.menuHelpPushed) POPHELPCONTEXT(p.helpStack);
            p.menuHelpPushed = PUSHHELPCONTEXT(p.helpStack, item) != 0;
        }
    }
    FrameSetHelpText(text);
}

// Unlike ToEveryCalendarWindow, this sends to every child of the MDI client, whatever its class.
void RefillAll(WPARAM wParam, LPARAM lParam) {
    HWND mdi = P().mdiClient;
    if (!mdi) return;
    for (HWND c = GetWindow(mdi, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) SendMessageA(c, PVM_REFILL, wParam, lParam);
}

}  // namespace

bool FrameNewCalendarWindow() {
    PlannerInstanceState& p = P();
    if (!p.mdiClient) return false;
    MDICREATESTRUCTA mcs = {};
    // A local copy that holds the title until WM_MDICREATE has been handled; mcs.szTitle points
    // into it, and SendMessageA returns only after the child is made or refused.
    std::string title = TextLoad(IDS_UNTITLED);
    mcs.szClass = kCalendarClass;
    mcs.szTitle = title.c_str();
    mcs.hOwner = p.instance;
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    mcs.style = WS_MAXIMIZE;
    return SendMessageA(p.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)) != 0;
}

void FrameReportNoMemory(HWND) { FrameReportError(IDS_NO_MEMORY); }

BOOL CVNAPI FrameWinHelp(HWND frame, const char* file, UINT command, ULONG_PTR data) {
    char folder[MAX_PATH] = "";
    // An empty folder has to count as a failure: joined with a backslash and the file name, it
    // would name a file in the root of the current drive.
    if (!file || !GETCVNPROGRAMPATH(folder, sizeof folder) || !folder[0]) return FALSE;
    const std::string path = std::string(folder) + "\\" + file;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return FALSE;
    return WinHelpA(frame, path.c_str(), command, data);
}

// Answers 0 without a bar. A bar that exists but has no height yet counts with its standard
// height, so the space below it is reserved correctly before it is first sized.
int FrameToolbarHeight() {
    HWND bar = P().macroToolbar;
    if (!bar) return 0;
    RECT r;
    GetClientRect(bar, &r);
    return r.bottom ? r.bottom : CVNMACRO_TOOLBAR_HEIGHT;
}

void FrameLayout(HWND frame) {
    PlannerInstanceState& p = P();
    RECT c;
    GetClientRect(frame, &c);
    const FramePlaces places = FrameLayoutOf(c.right, c.bottom, FrameToolbarHeight(), p.launchBarWidth,
                                             p.statusBar ? p.statusBarHeight : 0);
    // Null windows are skipped, so the layout can run while some of the bars do not exist.
    auto move = [](HWND w, const Place& at) {
        if (w) MoveWindow(w, at.x, at.y, at.width, at.height, TRUE);
    };
    move(p.macroToolbar, places.toolbar);
    move(p.launchBar, places.launchBar);
    move(p.statusBar, places.statusBar);
    move(p.mdiClient, places.mdiClient);
}

// On failure *process is left untouched. On success the caller owns the handle it asked for and
// must close it; when none was asked for, it is closed here, which does not end the program.
bool FrameStartProgram(const std::string& folder, const char* file, HANDLE* process) {
    if (folder.empty() || !file) return false;
    std::string path = folder;
    if (path.back() != '\\') path += '\\';
    path += file;
    // The quotes keep a path with spaces together as the new program's first argument.
    // CreateProcessA gets a writable buffer through line.data(), and the separate path argument
    // decides which file is run.
    std::string line = "\"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    if (process) *process = pi.hProcess;
    else CloseHandle(pi.hProcess);
    return true;
}

bool FrameStartMacroManager() {
    char folder[MAX_PATH] = "";
    if (!GETCVNPROGRAMPATH(folder, sizeof folder)) return false;
    return FrameStartProgram(folder, "ZMACRO.EXE", nullptr);
}

// A failed lookup answers 0, a rights word with no bits set.
uint16_t FrameUserRights() {
    UserRightsRecord rights = {};
    if (!USER_RIGHTS(CURRENT_USER(), &rights)) return 0;
    return rights.words[2];
}

void FrameCreateDrawing() {
    CreateDrawingTools();
    LoadBitmaps();
    // Lends the item code a pointer to the bitmap array itself, not a copy, so FrameDeleteDrawing
    // has to withdraw it.
    Items().typeIcons = P().bitmaps.types;
}

void FrameDeleteDrawing() {
    PlannerBitmaps& b = P().bitmaps;
    DeleteAll(b.nav);
    DeleteAll(b.moon);
    DeleteAll(b.arrows);
    DeleteAll(b.marks);
    DeleteAll(b.smallMarks);
    // Withdrawn before the icons are deleted, so that item code is not left with a pointer to
    // deleted bitmaps.
    Items().typeIcons = nullptr;
    DeleteAll(b.types);
    DeleteAll(b.tentativeTypes);
    for (HBITMAP* h : {&b.moonMask, &b.rose, &b.roseMask}) {
        if (*h) DeleteObject(*h);
        *h = nullptr;
    }
    PlannerTools& t = P().tools;
    if (t.lightGreyPen) DeleteObject(t.lightGreyPen);
    if (t.darkGreyPen) DeleteObject(t.darkGreyPen);
    if (t.viewBackground) DeleteObject(t.viewBackground);
    // Clears the stock handles too, so no deleted pen stays within reach and a second call has
    // nothing to delete.
    t = PlannerTools{};
}

extern "C" LRESULT CALLBACK MAINWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    PlannerInstanceState& p = P();
    switch (msg) {
    case WM_CREATE:
        return OnCreate(frame);
    case WM_SIZE:
        // Returns without DefFrameProcA, which would otherwise stretch the MDI client over the
        // whole client area and cover the bars.
        FrameLayout(frame);
        return 0;
    case WM_SETFOCUS:
        if (Active()) SetFocus(Active());
        return 0;
    case WM_DESTROY:
        FrameShutDown(frame);
        return 0;
    case WM_ENDSESSION:
        // A wParam of zero means that the end of the session was called off, and the program goes
        // on running.
        if (wParam) FrameShutDown(frame);
        return 0;
    case WM_COMMAND:
        return OnCommand(frame, wParam, lParam);
    case WM_INITMENU:
        return OnInitMenu(frame, reinterpret_cast<HMENU>(wParam));
    case WM_MENUSELECT:
        OnMenuSelect(wParam);
        return 0;
    case WM_COPYDATA:
        return FrameOnSuiteMessage(frame, wParam, lParam);
    case WM_SETFONT:
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
    case PLM_SETLINECOLOUR:
    case PLM_SETDAYCOLUMNS:
    case PLM_SETWORKHOURS:
    case PLM_SETWORKWEEK:
    case PVM_USERCHANGED:
    case PLM_SELECTRECORD:
    case PLM_SETDATE:
    case FRM_MERGECLIPFILE:
    case FRM_VIEWLINK:
    case FRM_REFRESH:
        // The calendar window's answer is dropped: the sender gets 0 for these messages in any
        // case.
        ToActive(msg, wParam, lParam);
        return 0;
    case PVM_ITEMSCHANGED:
        RefillAll(wParam, lParam);
        return 0;
    case PLN_APPDROPPED:
    case PLN_TASKDROPPED:
    case PLN_APPDROPCOPY:
    case PLN_TASKDROPCOPY:
        // The lParam that came with the drop is replaced by kDropNoList. Here the active
        // calendar's answer does go back to the sender, and it is 0 when there is none.
        return ToActive(msg, wParam, kDropNoList);
    case FRM_CONTACTSTARTED:
        DdeConnectContacts();
        return 0;
    case FRM_CONTACTENDED:
        DdeDisconnectContacts();
        return 0;
    case FRM_LINKCHANGED:
        // Posted, so the frame does not wait for the dialog; wParam and lParam must still be valid
        // when the dialog gets to them.
        if (HWND link = Items().linkDialog) PostMessageA(link, msg, wParam, lParam);
        return 0;
    case FRM_SHOWHELP:
        if (p.helpStack) SHOWHELPCONTEXT(p.helpStack, 0);
        return 0;
    case FRM_RUNMACROCALL:
        MacroPerformCall(frame);
        return 0;
    case FRM_MACROVALUE:
        MacroValueRequested(frame);
        return 0;
    case FRM_MACROCONVERT:
        MacroTakeConvert(frame);
        return 0;
    case FRM_RUNEXECUTE:
        DdeRunExecuteString(frame);
        return 0;
    case FRM_DOCK:
        FrameDock(frame);
        return 0;
    case FRM_UNDOCK:
        FrameUndock(frame);
        return 0;
    case FRM_PREFERENCES:
        FramePreferences(frame, true);
        return 0;
    case FRM_OPENCALENDAR:
        if (!EnsureCalendarWindow(frame)) return 0;
        return ToActive(msg, wParam, lParam);
    case FRM_STARTED:
        // Posted by start-up: the words of the command line come first,
        // also when one of them asks a question in a dialog.
        if (p.openingWords) {
            // Only notes that the message arrived early; the calendar window is not told and
            // started is not set on this path.
            p.startWaiting = true;
            return 0;
        }
        ToActive(msg, 0, 0);
        p.started = true;
        return 0;
    default:
        break;
    }
    // The timer message's number is known only at run time, so it cannot be a case of the switch.
    // The test against 0 keeps WM_NULL from matching when no number could be obtained. A message
    // that carries this frame's own handle starts nothing.
    if (msg != 0 && msg == suitemsg::CvnTimerMessage()) {
        if (reinterpret_cast<HWND>(wParam) != frame) KICKSTARTTIMER(frame);
        return 0;
    }
    return DefFrameProcA(frame, p.mdiClient, msg, wParam, lParam);
}

}  // namespace timemgr
