// The time manager's frame and calendar windows in this process, started
// on a throw-away installation: what stands after start-up, the command
// line, menu states and rights, view switching and tab positions, New and
// Open, F1 help, the routing of changed items, the date pane, the password
// change and the settings written back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "common/textload.h"
#include "controls/cvnctl.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/holidays.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/logic/layout.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/statusbar.h"
#include "timemgr/views/tests/frame_util.h"
#include "timemgr/views/view.h"

using namespace timemgr;
using namespace ztimetest;
using testsupport::AllRights;
using testsupport::RightsWords;

namespace {

// The name is cut at 63 characters. If the call fails the buffer keeps its initial empty string,
// so a bad handle compares unequal to a real class name.
std::string ClassOf(HWND w) {
    char n[64] = "";
    GetClassNameA(w, n, sizeof n);
    return n;
}

// The child's rectangle in its parent's client coordinates. The count of 2 makes MapWindowPoints
// treat the RECT as two corner points and shift both from screen coordinates.
RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The same rectangle as a position and size, the form CalLayoutOf returns, so the two can be
// compared directly. Edges 10, 20, 110, 50 become 10, 20 with width 100 and height 30.
Place PlaceOf(HWND child) {
    RECT r = ChildRect(child);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Full rights with one bit cleared in the third word. Without(0x20) turns a word of 0xFFFF into
// 0xFFDF and leaves the other words alone. The cast is needed because the & and ~ work in int.
RightsWords Without(uint16_t bit) {
    RightsWords r = AllRights();
    r[2] = static_cast<uint16_t>(r[2] & ~bit);
    return r;
}

// Records what one window is sent, then lets it work on.
struct Spy {
    // Stands in for the window's own procedure. It finds its Spy through the window property,
    // since a window procedure gets no user pointer, and notes a message before passing it on, so
    // the window still behaves as usual.
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        Spy* s = static_cast<Spy*>(GetPropA(w, "TestSpy"));
        if (s->filter(m)) {
            s->got.push_back({m, wp, lp});
            // The description belongs to the sender and may be gone once the call returns, so the
            // structure is copied here. The raw lParam kept in got must not be followed later.
            if (m == STB_SETPANE && lp) s->panes.push_back(*reinterpret_cast<const StatusPaneDesc*>(lp));
        }
        return CallWindowProcA(s->old, w, m, wp, lp);
    }
    // The property is set before the procedure is swapped, because Proc uses the Spy it finds
    // there without checking for null. The property name is fixed, so a window can carry one Spy
    // at a time.
    Spy(HWND w, std::function<bool(UINT)> f) : window(w), filter(std::move(f)) {
        SetPropA(w, "TestSpy", this);
        old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    }
    // A window destroyed during the test has nothing left to restore. Otherwise the old procedure
    // goes back first: with the property removed while Proc was still installed, the next message
    // would find a null Spy.
    ~Spy() {
        if (!IsWindow(window)) return;
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(window, "TestSpy");
    }
    // The parameters as they arrived. Pointers in them are good for comparing but not for reading
    // after the message.
    struct Got {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    HWND window;
    // Chooses which messages are recorded; the others pass through unnoted.
    std::function<bool(UINT)> filter;
    WNDPROC old = nullptr;
    std::vector<Got> got;
    std::vector<StatusPaneDesc> panes;
};

// Adds nothing to the fixture and just gives the tests below their suite name.
class Frame : public FrameTest {};

}  // namespace

// Checks the windows and their geometry first, then the state block of the single calendar window.
// No command line is given, so the diary comes from the DefaultDiary setting written by SetUp.
TEST_F(Frame, StartsWithMenuBarsStatusBarAndTheDefaultDiary) {
    Start(AllRights());
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(ClassOf(frame()), "ZTIMEMainClass");
    // rfind with a start of 0 can match at the very beginning and nowhere else, so this tests a
    // prefix and leaves the rest of the caption free.
    EXPECT_EQ(Text(frame()).rfind("Corvane Time Manager", 0), 0u) << Text(frame());
    std::vector<std::string> names;
    HMENU bar = GetMenu(frame());
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char t[32] = "";
        GetMenuStringA(bar, i, t, sizeof t, MF_BYPOSITION);
        if (t[0]) names.push_back(t);  // a maximised child adds its system menu
    }
    EXPECT_EQ(names, (std::vector<std::string>{"&File", "&Edit", "&Search", "&View", "&Other", "&Macro", "&Window",
                                              "&Help"}));

    HWND status = GetDlgItem(frame(), ID_STATUSBAR);
    HWND launch = GetDlgItem(frame(), ID_LAUNCHBAR);
    HWND toolbar = GetDlgItem(frame(), ID_MACRO_TOOLBAR);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(launch, nullptr);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(ClassOf(status), STATUSBAR_CLASS);
    EXPECT_TRUE(IsWindowVisible(status) && IsWindowVisible(launch) && IsWindowVisible(toolbar));
    // All rectangles are relative to the frame's client area, so their edges can be compared with
    // each other. The expectations below say that the bars and the MDI client meet without gap or
    // overlap: launch bar at the left, status bar from its right edge, calendars between toolbar
    // and status bar.
    RECT client, s = ChildRect(status), l = ChildRect(launch), m = ChildRect(Planner().mdiClient);
    GetClientRect(frame(), &client);
    EXPECT_EQ(s.bottom, client.bottom);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(s.left, l.right);
    EXPECT_EQ(m.top, ChildRect(toolbar).bottom);
    EXPECT_EQ(m.bottom, s.top);
    // The clock pane shows the date and time in blue.
    testsupport::Canvas c(s.right - s.left, s.bottom - s.top);
    // The bar paints into a memory canvas of its own size, so windows lying over it on the screen
    // cannot change the count. A handful of blue pixels is enough, which keeps the check
    // independent of the font and of the time shown.
    c.PrintClient(status);
    EXPECT_GT(c.Count(RGB(0, 0, 255)), 5);

    // One calendar window with the default diary, for the signed-in user,
    // in the default (weekly) view with the tabs along its top.
    std::vector<HWND> windows = CalendarWindows();
    ASSERT_EQ(windows.size(), 1u);
    HWND cal = windows[0];
    EXPECT_EQ(ClassOf(cal), "AppChildWClass");
    EXPECT_EQ(Text(cal), "ANNA: WORK");
    EXPECT_EQ(Active(), cal);
    const CalendarWindowBlock* b = CalBlock(cal);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->signedInUser, "ANNA");
    EXPECT_EQ(b->viewKind, kViewWeekly);
    EXPECT_EQ(b->shownDate, TODAY());
    ASSERT_NE(b->tabStrip, nullptr);
    ASSERT_NE(b->view, nullptr);
    EXPECT_EQ(ClassOf(b->view), "AppViewWClass");
    EXPECT_EQ(GetDlgCtrlID(b->view), ID_VIEW);
    // Tabs count from 0, so 1 is the second of the seven: the weekly view.
    EXPECT_EQ(SendMessageA(b->tabStrip, TABS_GETSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(b->tabStrip, TABS_GETCOUNT, 0, 0), 7);
    // The streamed text is evaluated when the expectation fails, and then there is at least one
    // box, so front() is not called on an empty list.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The line holds a plain calendar, an over-long word and a calendar in another folder, with /P and
// /p between them. The last good word wins, and the one box allowed is the one for the long word.
TEST_F(Frame, CommandLineWordsOpenInTheFirstWindowAndStayOverTheDefaultDiary) {
    // The folder name has a dot of its own, while the file's extension is written out on the
    // command line. The expected result keeps ".OLD" and loses just ".APP".
    const std::string dotted = inst_.sharedDir() + "\\DIARY.OLD";
    CreateDirectoryA(dotted.c_str(), nullptr);
    ASSERT_TRUE(MakeCalendar(dotted + "\\HOME"));
    ASSERT_TRUE(MakeCalendar(inst_.sharedDir() + "\\TEAM"));
    const std::string long82(82, 'L');
    const std::string line = inst_.sharedDir() + "\\TEAM /P " + long82 + " /p " + dotted + "\\HOME.APP";
    Start(AllRights(), line.c_str());
    // The words were handled before FRM_STARTED, each replacing the one
    // before; the default diary did not take the window over.
    std::vector<HWND> windows = CalendarWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Text(windows[0]), "ANNA: HOME");
    EXPECT_NE(CalBlock(windows[0])->view, nullptr);
    // TEAM must have been closed when HOME replaced it. A handle left open would show up here as a
    // second path.
    EXPECT_EQ(OpenCalendars(), (std::vector<std::string>{dotted + "\\HOME"}));
    // The over-long word was refused whole, naming it.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find(long82), std::string::npos) << boxes_[0];
}

// The failed word costs one message box, after which start-up goes on as if no word had been
// given: one window with the default diary, and no other calendar open.
TEST_F(Frame, AWordThatOpensNothingLeavesTheWindowToTheDefaultDiary) {
    const std::string missing = inst_.sharedDir() + "\\NONE";
    Start(AllRights(), missing.c_str());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Unable to open calendar files");
    ASSERT_EQ(CalendarWindows().size(), 1u);
    EXPECT_EQ(Text(CalendarWindows()[0]), "ANNA: WORK");
    EXPECT_EQ(OpenCalendars(), (std::vector<std::string>{diary_}));
}

TEST_F(Frame, AnOldCalendarOpenedByNameIsConvertedAfterTheQuestion) {
    const std::string old = inst_.sharedDir() + "\\OLD";
    ASSERT_TRUE(MakeCalendar(old));
    // 256 is 0x0100, which stands for an old format here; the converted calendar reports 512,
    // 0x0200. The file is closed at this point, as MakeCalendar closes what it creates.
    SetCalendarVersion(old, 256);
    {
        // The driver must exist before Start, because the question comes up while the command line
        // is handled inside it. The block ends this driver before the second one is made.
        testsupport::DialogDriver driver;
        driver.ExpectClick("Incorrect Version", IDOK);
        Start(AllRights(), old.c_str());
        // No script left over proves that the question was really asked; without this check a
        // silent conversion would pass as well.
        EXPECT_EQ(driver.PendingScripts(), 0u);
    }
    ASSERT_EQ(CalendarWindows().size(), 1u);
    HWND cal = CalendarWindows()[0];
    EXPECT_EQ(Text(cal), "ANNA: OLD");
    EXPECT_EQ(APPOINT_VERSION(CalCalendar(cal)), 512);

    // Answered with Cancel, nothing is opened and the window has none.
    const std::string older = inst_.sharedDir() + "\\OLDER";
    ASSERT_TRUE(MakeCalendar(older));
    SetCalendarVersion(older, 256);
    testsupport::DialogDriver driver;
    driver.ExpectClick("Incorrect Version", IDCANCEL);
    // The path goes without its extension. SendMessageA returns after the window has dealt with
    // it, so the pointer into the string stays valid for as long as it is needed.
    SendMessageA(frame(), FRM_OPENCALENDAR, 0, reinterpret_cast<LPARAM>(older.c_str()));
    EXPECT_EQ(driver.PendingScripts(), 0u);
    // The window still had OLD open. A cancelled conversion does not fall back to it: the handle
    // is 0, the caption is untitled and OLD is closed too.
    EXPECT_EQ(CalCalendar(cal), 0u);
    EXPECT_EQ(Text(cal), "ANNA: <untitled>");
    EXPECT_EQ(OpenCalendars(), std::vector<std::string>{});
    EXPECT_TRUE(boxes_.empty());
    // A window without a calendar hands the store nothing: no description.
    InitMenu();
    EXPECT_TRUE(Grey(CMD_DESCRIPTION));
    SendMessageA(frame(), WM_COMMAND, CMD_DESCRIPTION, 0);
    testsupport::PumpMessages();
    // The one dialog seen is the version question. The description command, sent although its item
    // is grey, brought up no second one.
    EXPECT_EQ(driver.shown().size(), 1u);
}

TEST_F(Frame, MenuStatesWithoutAndWithACalendarWindow) {
    Start(AllRights());
    // Paste follows the clipboard: nothing on it to paste.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    // Menu states are worked out when the frame gets WM_INITMENU, so this has to be repeated after
    // each change and before Grey or Checked is asked.
    InitMenu();
    for (UINT id : {CMD_VIEW_DAILY, CMD_VIEW_WEEKLY, CMD_VIEW_TASKS, CMD_VIEW_PEOPLE, CMD_DESCRIPTION, CMD_CLOSE,
                    CMD_CASCADE, CMD_NEW, CMD_OPEN, CMD_CHANGE_PASSWORD, CMD_EXIT, CMD_ABOUT, CMD_REINDEX,
                    CMD_TYPES, CMD_HOLIDAYS, CMD_ANOTHER_USER, CMD_TODAY, CMD_PREFERENCES, CMD_INSERT, CMD_NOTES, CMD_PRINT,
                    CMD_UPLOAD, CMD_DOWNLOAD, CMD_MERGE, CMD_IMPORT, CMD_EXPORT, CMD_SEND_NOTE, CMD_SEND_PHONE})
        EXPECT_FALSE(Grey(id)) << id;
    // Edit wants a selected entry, Docking docking in use.
    for (UINT id : {CMD_DOCKING, CMD_EDIT, CMD_PASTE})
        EXPECT_TRUE(Grey(id)) << id;
    EXPECT_TRUE(Checked(CMD_VIEW_WEEKLY));
    EXPECT_FALSE(Checked(CMD_VIEW_DAILY));

    // Sent and not posted, so the calendar window is already gone when the next line looks.
    SendMessageA(frame(), WM_COMMAND, CMD_CLOSE, 0);
    ASSERT_TRUE(CalendarWindows().empty());
    EXPECT_EQ(Active(), nullptr);
    InitMenu();
    for (UINT id : {CMD_VIEW_DAILY, CMD_VIEW_TASKS, CMD_DESCRIPTION, CMD_CLOSE, CMD_CASCADE, CMD_PASTE, CMD_INSERT, CMD_NOTES,
                    CMD_UPLOAD, CMD_DOWNLOAD, CMD_MERGE})
        EXPECT_TRUE(Grey(id)) << id;
    // These do not depend on an open calendar: each makes or opens a window, or concerns the user.
    for (UINT id : {CMD_NEW, CMD_OPEN, CMD_CHANGE_PASSWORD, CMD_WINDOW_NEW}) EXPECT_FALSE(Grey(id)) << id;
    EXPECT_FALSE(Checked(CMD_VIEW_WEEKLY));
    // Commands for a calendar window do nothing without one.
    SendMessageA(frame(), WM_COMMAND, CMD_VIEW_DAILY, 0);
    SendMessageA(frame(), WM_COMMAND, CMD_DESCRIPTION, 0);
    EXPECT_TRUE(CalendarWindows().empty());
}

// A command and the bit that allows it, counted in the third rights word, where Without clears it.
struct RightCase {
    UINT command;
    uint16_t bit;
};
class FrameRights : public FrameTest, public ::testing::WithParamInterface<RightCase> {};

// Runs once for each pair in the list at the end. For CMD_CHANGE_PASSWORD and 0x20 the user has
// all rights but that bit, so that item is grey while New and Open stay usable.
TEST_P(FrameRights, EachRightGreysItsCommandAndIsCheckedWhenItRuns) {
    const RightCase r = GetParam();
    Start(Without(r.bit));
    InitMenu();
    EXPECT_TRUE(Grey(r.command));
    for (UINT other : {CMD_NEW, CMD_OPEN, CMD_CHANGE_PASSWORD}) {
        // The command under test was just found grey, so the loop checks the other two: one
        // missing right must not take neighbouring commands with it.
        if (other == r.command) continue;
        EXPECT_FALSE(Grey(other)) << other;
    }
    // Sent anyway (by a key or a macro), the command is refused.
    testsupport::DialogDriver driver;
    SendMessageA(frame(), WM_COMMAND, r.command, 0);
    testsupport::PumpMessages();
    // The right is checked before any dialog opens. The single refusal box went to the fixture's
    // script and not to the driver, which saw nothing.
    EXPECT_TRUE(driver.shown().empty());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "You do not have the right to use this command.");
    EXPECT_EQ(CalendarWindows().size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(Rights, FrameRights,
                         ::testing::Values(RightCase{CMD_NEW, 0x01}, RightCase{CMD_OPEN, 0x02},
                                           RightCase{CMD_CHANGE_PASSWORD, 0x20}));

// Three stages: both file dialogs cancelled, New cancelled at its second dialog, and New carried
// through. Until the last one the window list and the calendar handle must stay as they were.
TEST_F(Frame, NewAndOpenCancelledChangeNothing) {
    Start(AllRights());
    HWND cal = Active();
    const HAPPDB calendar = CalCalendar(cal);
    for (UINT command : {CMD_OPEN, CMD_NEW}) {
        // A new driver for each command, so shown() starts empty and index 0 is the dialog of this
        // round.
        testsupport::DialogDriver driver;  // closes the file dialog with Cancel
        SendMessageA(frame(), WM_COMMAND, command, 0);
        testsupport::PumpMessages();
        ASSERT_EQ(driver.shown().size(), 1u) << command;
        EXPECT_EQ(driver.shown()[0].caption, command == CMD_OPEN ? "Open Appointments Calendar"
                                                                 : "New Appointments Calendar");
        EXPECT_EQ(CalendarWindows(), std::vector<HWND>{cal});
        EXPECT_EQ(CalCalendar(cal), calendar);
    }
    // New with a file chosen and the description cancelled makes nothing.
    const std::string made = inst_.sharedDir() + "\\FRESH";
    testsupport::DialogDriver driver;
    // The scripts answer the dialogs in turn: the file dialog takes the path in control 1100, then
    // the description dialog is cancelled.
    driver.Expect("New Appointments Calendar", [&](testsupport::DialogControl& d) {
        d.SetText(1100, made + ".APP");
        d.Click(IDOK);
    });
    driver.ExpectClick("Appointments Calendar description", IDCANCEL);
    SendMessageA(frame(), WM_COMMAND, CMD_NEW, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    // Choosing a name must not create the file; that waits until the description is confirmed.
    EXPECT_EQ(GetFileAttributesA((made + ".APP").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(CalendarWindows(), std::vector<HWND>{cal});
    EXPECT_TRUE(boxes_.empty());

    // Confirmed, it makes the calendar in a window of its own.
    EventLog events;
    driver.Expect("New Appointments Calendar", [&](testsupport::DialogControl& d) {
        d.SetText(1100, made + ".APP");
        d.Click(IDOK);
    });
    driver.Expect("Appointments Calendar description", [](testsupport::DialogControl& d) {
        d.SetText(153, "Fresh start");
        d.Click(IDOK);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_NEW, 0);
    testsupport::PumpMessages();
    ASSERT_EQ(CalendarWindows().size(), 2u);
    EXPECT_EQ(Text(Active()), "ANNA: FRESH");
    EXPECT_EQ(events.numbers, std::vector<uint32_t>{1050});
}

// Each row is sent, then the block, the selected tab, the recorded event and the menu tick are
// compared, so the four ways of showing the current view cannot drift apart.
TEST_F(Frame, TabsAndViewCommandsSwitchKindCaptionAndEvent) {
    Start(AllRights());
    HWND cal = Active();
    CalendarWindowBlock* b = CalBlock(cal);
    EventLog events;
    // For a command wParam is its number. For the tab strip it holds ID_TABS in the low half and
    // the notice in the high half, with the tab's index in lParam.
    struct Row {
        WPARAM wParam;
        LPARAM lParam;
        int kind;
        uint32_t event;
    };
    // Each row names a view other than the one before it, beginning from the weekly view at
    // start-up. This matters because the loop expects a new view window every time, and a repeated
    // kind would keep the old one.
    const Row rows[] = {
        {CMD_VIEW_DAILY, 0, kViewDaily, 1200},
        {MAKEWPARAM(ID_TABS, TABSN_SELECT), 2, kViewMonthly, 1201},  // the strip's notice of tab 2
        {CMD_VIEW_TASKS, 0, kViewTaskList, 1203},
        {CMD_EXEC_YEARLY, 0, kViewYearly, 1202},
        {CMD_EXEC_FREE, 0, kViewFreeTime, 1204},
        {MAKEWPARAM(ID_TABS, TABSN_SELECT), 6, kViewPeople, 1211},
        {CMD_EXEC_WEEKLY, 0, kViewWeekly, 1210},
        {CMD_EXEC_DAILY, 0, kViewDaily, 1200},
    };
    for (const Row& r : rows) {
        // Kept to show that a switch replaces the view window. Take the second row: lParam 2
        // selects the third tab, so the kind becomes monthly, the strip reports 2 and the last
        // event is 1201.
        HWND before = b->view;
        // Menu and execute commands come through the frame, the strip's
        // notices straight to the calendar window.
        SendMessageA(LOWORD(r.wParam) == ID_TABS ? cal : frame(), WM_COMMAND, r.wParam, r.lParam);
        EXPECT_EQ(b->viewKind, r.kind) << r.wParam;
        EXPECT_NE(b->view, before);
        EXPECT_EQ(SendMessageA(b->tabStrip, TABS_GETSEL, 0, 0), ViewKindOf(r.kind)->tab);
        EXPECT_EQ(Text(cal), "ANNA: WORK");
        ASSERT_FALSE(events.numbers.empty());
        // Just the last number is compared, so this does not depend on how many events came before
        // it.
        EXPECT_EQ(events.numbers.back(), r.event);
        InitMenu();
        EXPECT_TRUE(Checked(ViewKindOf(r.kind)->command));
    }
    // The view shown already stays, and the event is recorded again.
    HWND same = b->view;
    // Cleared so that the repeated command's single 1200 can be told from those of the table.
    events.numbers.clear();
    SendMessageA(cal, WM_COMMAND, CMD_VIEW_DAILY, 0);
    EXPECT_EQ(b->view, same);
    EXPECT_EQ(events.numbers, std::vector<uint32_t>{1200});
    // Moving over a tab switches nothing.
    SendMessageA(cal, WM_COMMAND, MAKEWPARAM(ID_TABS, TABSN_HOVER), 4);
    // Neither message may replace the view or record an event, so the count stays at the 1 left by
    // the repeated command above.
    SendMessageA(cal, WM_COMMAND, ID_TABS + 4, MAKELPARAM(0, 512));
    EXPECT_EQ(b->view, same);
    EXPECT_EQ(events.numbers.size(), 1u);
}

// Measures the real windows, feeds the sizes to CalLayoutOf and compares its answer with where the
// windows stand. It therefore tests that the calendar window applies the calculated layout, not
// that the calculation itself is right.
TEST_F(Frame, TheFourTabPositionsLayTheWindowOut) {
    Start(AllRights());
    HWND cal = Active();
    CalendarWindowBlock* b = CalBlock(cal);
    for (int position : {kTabsTop, kTabsBottom, kTabsLeft, kTabsRight}) {
        Planner().prefs->TabPosition = static_cast<int16_t>(position);
        // The setting alone moves nothing; the window takes it up on this message. The block's
        // handles are read again afterwards, because the strip may be a different window by then.
        SendMessageA(cal, PVM_RECONFIGURE, 0, 0);
        ASSERT_NE(b->tabStrip, nullptr);
        // The strip's thickness is what the window keeps of it.
        const bool across = position == kTabsLeft || position == kTabsRight;
        RECT client, strip;
        GetClientRect(cal, &client);
        GetClientRect(b->tabStrip, &strip);
        EXPECT_EQ(across ? b->tabWidth : b->tabHeight, across ? strip.right : strip.bottom) << position;
        CalendarMeasures m;
        m.width = client.right;
        m.height = client.bottom;
        m.tabHeight = b->tabHeight;
        m.tabWidth = b->tabWidth;
        m.side = Planner().prefs->WeekSidePanel;
        // The panel may be absent; sideWidth then keeps its default.
        if (b->sidePanel) {
            RECT panel;
            GetClientRect(b->sidePanel, &panel);
            m.sideWidth = panel.right;
        }
        ASSERT_NE(b->notes, nullptr);
        RECT notes;
        GetClientRect(b->notes, &notes);
        // The notes area and the strip give their measured thickness, and CalLayoutOf settles
        // their position and the view's rectangle from these.
        m.notesHeight = notes.bottom;
        m.tabs = true;
        m.position = position;
        const CalendarPlaces want = CalLayoutOf(m);
        EXPECT_EQ(PlaceOf(b->notes), want.notes) << position;
        EXPECT_EQ(PlaceOf(b->tabStrip), want.tabs) << position;
        EXPECT_EQ(PlaceOf(b->view), want.view) << position;
        // Guards against agreement on nothing: a strip of no thickness on both sides would pass
        // the comparisons above.
        EXPECT_GT(across ? want.tabs.width : want.tabs.height, 5) << position;
    }
    // Tabs switched off: the strip goes and the view takes the room.
    Planner().prefs->Tabs = 0;
    SendMessageA(cal, PVM_RECONFIGURE, 0, 0);
    // The handle is cleared along with the window, and the height is 0, so no strip's room stays
    // reserved.
    EXPECT_EQ(b->tabStrip, nullptr);
    EXPECT_EQ(b->tabHeight, 0);
}

// F1 is tried in two foreign message loops, a dialog's and a menu's. In both it must end up in the
// help list, with the context that is current at that moment.
TEST_F(Frame, F1InADialogOrAMenuShowsTheCurrentHelpAndNeverReachesTheDialog) {
    Start(AllRights());
    // A menu item highlighted makes its command the current help context.
    SendMessageA(frame(), WM_MENUSELECT, MAKEWPARAM(CMD_OPEN, MF_STRING), reinterpret_cast<LPARAM>(GetMenu(frame())));
    EXPECT_EQ(GETHELPCONTEXT(Planner().helpStack), static_cast<DWORD>(CMD_OPEN));

    // A dialog whose edit records the keys that reach it; the second key
    // closes it.
    std::vector<WPARAM> keys;
    testsupport::DialogDriver driver;
    driver.Expect("Appointments Calendar description", [&](testsupport::DialogControl& d) {
        HWND edit = d.Item(153);
        // The replacement procedure is a lambda without captures, as a window procedure must be,
        // so the list and the old procedure travel as window properties.
        SetPropA(edit, "Keys", &keys);
        SetPropA(edit, "Old", reinterpret_cast<HANDLE>(GetWindowLongPtrA(edit, GWLP_WNDPROC)));
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_KEYDOWN) {
                static_cast<std::vector<WPARAM>*>(GetPropA(w, "Keys"))->push_back(wp);
                // Posted, so the dialog closes after this key has been handled and not in the
                // middle of it.
                PostMessageA(GetParent(w), WM_COMMAND, IDCANCEL, 0);
            }
            return CallWindowProcA(reinterpret_cast<WNDPROC>(GetPropA(w, "Old")), w, m, wp, lp);
        }));
        SetFocus(edit);
        // Both keys are posted because F1 has to be caught in the message loop; a sent key would
        // go straight to the edit. F1 comes first: if it got through, it would stand before VK_END
        // in the list.
        PostMessageA(edit, WM_KEYDOWN, VK_F1, 0);
        PostMessageA(edit, WM_KEYDOWN, VK_END, 0);
    });
    std::string text;
    // Does not return until the dialog is closed, so everything above had to be prepared
    // beforehand. The result does not matter here.
    DlgGetDescription(frame(), "Appointments Calendar description", &text);
    testsupport::PumpMessages();
    EXPECT_EQ(keys, std::vector<WPARAM>{VK_END});
    // Shown while the dialog was up: the dialog's own context.
    ASSERT_EQ(help_.size(), 1u);
    EXPECT_EQ(help_[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(help_[0].data, 31u);
    // The dialog's context, 31, was on top just while it was open; the menu item's is back.
    EXPECT_EQ(GETHELPCONTEXT(Planner().helpStack), static_cast<DWORD>(CMD_OPEN));

    // In a menu's loop: F1 goes to help, not to the menu.
    help_.clear();
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, CMD_ABOUT, "About");
    // Queued in advance, because TrackPopupMenu runs its own loop and does not return before the
    // menu ends. Escape is what ends it.
    PostMessageA(frame(), WM_KEYDOWN, VK_F1, 0);
    PostMessageA(frame(), WM_KEYDOWN, VK_ESCAPE, 0);
    TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, frame(), nullptr);
    DestroyMenu(popup);
    testsupport::PumpMessages();
    ASSERT_EQ(help_.size(), 1u);
    EXPECT_EQ(help_[0].command, static_cast<UINT>(HELP_CONTEXT));
    // The context is still CMD_OPEN from the highlighted item above, not CMD_ABOUT from the popup.
    EXPECT_EQ(help_[0].data, static_cast<ULONG_PTR>(CMD_OPEN));

    // Help's menu items go the same way; without ZTIME.HLP beside the
    // program nothing opens.
    help_.clear();
    SendMessageA(frame(), WM_COMMAND, CMD_HELP_CONTENTS, 0);
    ASSERT_EQ(help_.size(), 1u);
    EXPECT_EQ(help_[0].command, static_cast<UINT>(HELP_INDEX));
    // Called directly, because the fixture's recording procedure answers TRUE whatever the file.
    EXPECT_FALSE(FrameWinHelp(frame(), "ZTIME.HLP", HELP_INDEX, 0));
}

TEST_F(Frame, ChangedItemsRefillTheOtherCalendarWindowsNotTheSender) {
    ASSERT_TRUE(MakeCalendar(inst_.sharedDir() + "\\OTHER"));
    Start(AllRights());
    // The three windows come about in steps: the default diary's, a second one that is given
    // OTHER, and a third.
    SendMessageA(frame(), WM_COMMAND, CMD_WINDOW_NEW, 0);
    SendMessageA(frame(), FRM_OPENCALENDAR, 0, reinterpret_cast<LPARAM>((inst_.sharedDir() + "\\OTHER").c_str()));
    SendMessageA(frame(), WM_COMMAND, CMD_WINDOW_NEW, 0);
    std::vector<HWND> windows = CalendarWindows();
    ASSERT_EQ(windows.size(), 3u);
    // Held by pointer because each window stores its Spy's address; growing the vector must not
    // move the objects.
    std::vector<std::unique_ptr<Spy>> spies;
    for (HWND w : windows) {
        ASSERT_NE(CalBlock(w)->view, nullptr);
        spies.push_back(std::make_unique<Spy>(CalBlock(w)->view, [](UINT m) { return m == PVM_REFILL; }));
    }
    HWND sender = CalBlock(windows[1])->view;
    const HAPPDB calendar = CalCalendar(windows[1]);
    // Must reach each other view once, whichever calendar it shows. The message carries the
    // calendar and the sender, so a receiver can tell what changed and who changed it.
    ViewNotifyItemsChanged(sender, calendar);
    for (size_t i = 0; i < spies.size(); ++i) {
        if (spies[i]->window == sender) {
            EXPECT_TRUE(spies[i]->got.empty());
            continue;
        }
        ASSERT_EQ(spies[i]->got.size(), 1u) << i;
        EXPECT_EQ(spies[i]->got[0].wParam, calendar);
        EXPECT_EQ(spies[i]->got[0].lParam, reinterpret_cast<LPARAM>(sender));
    }
}

TEST_F(Frame, TheDatePaneShowsColourWeekMoonAndHoliday) {
    AnniRecord christmas{};
    codec::put_text<AnniDayRecord::Text>(christmas.data(), "Christmas Day");
    // Written before Start, to the file that SetUp names as AnniversaryPath, so the holiday is in
    // place when the program starts.
    ASSERT_EQ(AnniWriteDay(inst_.root() + "\\CORVANE.ANN", 25, 12, christmas), 13u);
    Start(AllRights());
    HWND status = GetDlgItem(frame(), ID_STATUSBAR);
    // Set after Start, so panes shown during start-up are not counted among the six.
    Spy spy(status, [](UINT m) { return m == STB_SETPANE; });
    // Day numbers run on by one a day; 726467 is Monday, January 1, 1990. Adding 5 and 6 gives
    // that week's Saturday and Sunday, and 358 gives December 25, since 358 is 51 weeks and one
    // day.
    const int32_t monday = 726467, sunday = monday + 6, saturday = monday + 5;
    const int32_t christmas1990 = monday + 358;  // a Tuesday
    int32_t phaseDay = monday;
    while (!LUNARPHASE(phaseDay)) ++phaseDay;
    // The panes recorded below follow this order, 0 to 5. The last day, 0, stands for no date and
    // must give an empty pane.
    for (int32_t day : {monday, sunday, saturday, christmas1990, phaseDay, 0}) FrameShowDatePane(status, day, 1, 1);
    ASSERT_EQ(spy.panes.size(), 6u);
    for (const StatusPaneDesc& d : spy.panes) EXPECT_EQ(d.flags & STBF_KINDMASK, STBF_TEXTPICTURE);
    EXPECT_STREQ(spy.panes[0].textpicture.first, "Monday, January 1, 1990 [1]");
    EXPECT_EQ(spy.panes[0].textpicture.colour, 0u);
    EXPECT_EQ(spy.panes[1].textpicture.colour, RGB(255, 0, 0));
    EXPECT_EQ(spy.panes[2].textpicture.colour, RGB(0, 0, 255));
    EXPECT_STREQ(spy.panes[3].textpicture.second, "Christmas Day");
    EXPECT_STREQ(spy.panes[0].textpicture.second, "");
    const PlannerBitmaps& bm = Planner().bitmaps;
    // LUNARPHASE gives 0 for a day without a phase and otherwise counts from 1, hence the minus 1
    // for the array.
    EXPECT_EQ(spy.panes[4].textpicture.bitmap, bm.moon[LUNARPHASE(phaseDay) - 1]);
    EXPECT_EQ(spy.panes[4].textpicture.mask, bm.moonMask);
    // The first Monday may or may not have a phase, so the test asks that the picture is missing
    // exactly when the phase is 0.
    EXPECT_EQ(spy.panes[0].textpicture.bitmap == nullptr, LUNARPHASE(monday) == 0);
    EXPECT_STREQ(spy.panes[5].textpicture.first, "");
    EXPECT_EQ(spy.panes[5].textpicture.bitmap, nullptr);
}

TEST_F(Frame, ChangePasswordChecksTheOldOneAndStoresTheNewOne) {
    Start(AllRights());
    testsupport::DialogDriver driver;
    // Scripts the dialog first and then sends the command, which does not return while the dialog
    // is up. The new password goes into both fields, so what is being tried is the old one.
    auto change = [&](const char* old, const char* typed) {
        driver.Expect("Change password", [=](testsupport::DialogControl& d) {
            d.SetText(1310, old);
            d.SetText(1311, typed);
            d.SetText(1312, typed);
            d.Click(IDOK);
            // A refused old password keeps the dialog up.
            if (IsWindow(d.hwnd())) d.Click(IDCANCEL);
        });
        SendMessageA(frame(), WM_COMMAND, CMD_CHANGE_PASSWORD, 0);
        testsupport::PumpMessages();
    };
    // The user starts without a password, so an empty old one is accepted.
    change("", "secret");
    EXPECT_TRUE(USER_HASPASSWORD(CURRENT_USER()));
    EXPECT_TRUE(CHECK_USER_PASSWORD(CURRENT_USER(), "secret"));
    // The refusal is shown by the stored password: it must still be "secret", and the next change
    // relies on that.
    change("wrong", "other");
    EXPECT_TRUE(CHECK_USER_PASSWORD(CURRENT_USER(), "secret"));
    change("secret", "other");
    EXPECT_TRUE(CHECK_USER_PASSWORD(CURRENT_USER(), "other"));
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(Frame, ClosingWritesTheSettingsBack) {
    Start(AllRights());
    MoveWindow(frame(), 40, 30, 600, 450, TRUE);
    Planner().prefs->DefaultView = kViewMonthly;
    // The settings are written while the frame is destroyed, so they can be read back straight
    // afterwards. TearDown then finds no window left to destroy.
    DestroyWindow(frame());
    EXPECT_FALSE(IsWindow(frame()));
    // The default of -1 cannot be mistaken for a stored value, so a setting that was not written
    // fails the comparison.
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "WindowX", -1), 40);
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "WindowWidth", -1), 600);
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "DefaultView", -1), kViewMonthly);
    EXPECT_TRUE(OpenCalendars().empty());
}

TEST_F(Frame, OtherProgramsMessagesReachTheFrame) {
    Start(AllRights());
    CalendarWindowBlock* b = CalBlock(Active());
    // The presence query of the time manager is answered with its frame.
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramTimeManager);
    suitemsg::Answer a;
    // Send reports whether the message was delivered; the program's own answer is in a.result. The
    // reply holds the frame in its wire form, which has to be converted back before comparing.
    ASSERT_TRUE(suitemsg::Send(frame(), suitemsg::kPresence, q, sizeof q, &a));
    EXPECT_EQ(a.result, 1);
    ASSERT_TRUE(a.replied);
    EXPECT_EQ(suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data())), frame());
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()), 1u);
    // Asked for the contact program, it keeps quiet.
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramContact);
    ASSERT_TRUE(suitemsg::Send(frame(), suitemsg::kPresence, q, sizeof q, &a));
    EXPECT_EQ(a.result, 0);
    // A history event of an appointment shows its day in the daily view;
    // one of a task the task list; one of mail nothing.
    std::vector<uint8_t> event(suitemsg::HistoryEventHeader::kSize, 0);
    // 726467 is January 1, 1990, so 40 days on is February 10. The shown date must move there
    // along with the view.
    codec::put<suitemsg::HistoryEventHeader::Date>(event.data(), 726467 + 40);
    codec::put<suitemsg::HistoryEventHeader::Kind>(event.data(), 21);
    ASSERT_TRUE(suitemsg::Send(frame(), suitemsg::kOpenHistoryItem, event.data(), event.size()));
    EXPECT_EQ(b->viewKind, kViewDaily);
    EXPECT_EQ(b->shownDate, 726467 + 40);
    // Kind 23 is the mail one. It is sent while the daily view is up, so the unchanged kind shows
    // that it did nothing; kind 22, the task, then switches.
    codec::put<suitemsg::HistoryEventHeader::Kind>(event.data(), 23);
    ASSERT_TRUE(suitemsg::Send(frame(), suitemsg::kOpenHistoryItem, event.data(), event.size()));
    EXPECT_EQ(b->viewKind, kViewDaily);
    codec::put<suitemsg::HistoryEventHeader::Kind>(event.data(), 22);
    ASSERT_TRUE(suitemsg::Send(frame(), suitemsg::kOpenHistoryItem, event.data(), event.size()));
    EXPECT_EQ(b->viewKind, kViewTaskList);
    // A record cut short is not read.
    ASSERT_TRUE(suitemsg::Send(frame(), suitemsg::kOpenHistoryItem, event.data(), 30));
    EXPECT_EQ(b->viewKind, kViewTaskList);
}

TEST_F(Frame, TheTimerMessageRestartsTheAlarmsUnlessThisFrameSentIt) {
    Start(AllRights());
    // Watches the frame itself for WM_TIMER, the visible sign that the alarms were started again.
    Spy spy(frame(), [](UINT m) { return m == WM_TIMER; });
    const UINT timer = suitemsg::CvnTimerMessage();
    ASSERT_NE(timer, 0u);
    // wParam names the sender. With the frame's own handle in it the message is an echo of its
    // own, and no timer message may follow.
    SendMessageA(frame(), timer, reinterpret_cast<WPARAM>(frame()), 0);
    testsupport::PumpMessages();
    EXPECT_TRUE(spy.got.empty());
    // Any value other than the frame's handle counts as another sender; no such window needs to
    // exist.
    SendMessageA(frame(), timer, 0x1234, 0);
    testsupport::PumpMessages();
    ASSERT_FALSE(spy.got.empty());
    EXPECT_EQ(spy.got[0].wParam, static_cast<WPARAM>(CVNWORLD_ALARMTIMER));
    // Stops the alarm timer, so no more of its messages come in during the rest of the test.
    KillTimer(frame(), CVNWORLD_ALARMTIMER);
}

TEST_F(Frame, ProgramsStartOnlyByTheirFullPathInTheirFolder) {
    Start(AllRights());
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string bin(exe);
    // Cuts at the last backslash, leaving the folder of the running test program without a
    // trailing separator.
    bin.resize(bin.find_last_of('\\'));
    // A second time manager from the program folder finds this one and ends.
    HANDLE process = nullptr;
    ASSERT_TRUE(FrameStartProgram(bin, "ZTIME.EXE", &process));
    // Bounded at 30 seconds, so a second program that stays open fails the test and does not hang
    // it.
    ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    // Starts at a value other than 0, so a failed query is not taken for a clean exit.
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    // The caller owns the handle that FrameStartProgram gave out and has to close it.
    CloseHandle(process);
    EXPECT_EQ(code, 0u);
    // Nothing is looked for elsewhere: a folder without the file starts nothing.
    EXPECT_FALSE(FrameStartProgram(inst_.root(), "ZTIME.EXE", nullptr));
    EXPECT_FALSE(FrameStartProgram("", "ZTIME.EXE", nullptr));
}
