// The macro manager's frame in this process, on a throw-away installation:
// menus, accelerators and the launch pop-up against the tables of the
// program's description, the recent files, the code view's rows drawn into
// a memory bitmap and its keys, mouse and scroll bar, the tool buttons'
// pictures, the status window, and the File commands with scripted dialogs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/textload.h"
#include "controls/cvnctl_button.h"
#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"
#include "macro/frame/codeview.h"
#include "macro/frame/filecmds.h"
#include "macro/frame/frame.h"
#include "macro/frame/logic/commandline.h"
#include "macro/frame/logic/toolrules.h"
#include "macro/frame/logic/viewrules.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "macro/frame/statuswindow.h"
#include "macro/frame/tests/test_frame.h"
#include "macro/frame/toolwindow.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/fakeclock.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace zmacro {
namespace {

using mtest::Bytes;

// Control ids of the outside libraries' dialogs: CVNFILE's file selection
// and creation, CVNDLG's password entry.
constexpr int kSelName = 1100, kSelFiles = 1101, kSelDescription = 1106, kSelNewDescription = 1108,
              kSelInfo = 1110;
constexpr int kPassword = 1301;

// ---------------------------------------------------------------- recorders

using namespace frametest;

// What the two recorders below were called with, in order. SetUp empties both lists, and a test
// that checks a second round empties them itself.
std::vector<std::pair<UINT, UINT>> g_launches;
std::vector<int> g_userLaunches;
// Takes the place of the world's launch call, so that a test can press the launch keys without
// starting a program. It keeps both arguments, and the tests expect the first to be 0.
BOOL WINAPI RecordLaunch(UINT reserved, UINT program) {
    g_launches.push_back({reserved, program});
    return TRUE;
}
BOOL WINAPI RecordUserLaunch(int index) {
    g_userLaunches.push_back(index);
    return FALSE;
}
// Behaves like a launch library that cannot make its pop-up; InsertLaunchMenu then leaves the menu
// bar unchanged.
HMENU WINAPI NoLaunchMenu(UINT, UINT, const LaunchMenuDesc*) { return nullptr; }

// Empties the thread's message queue after a run. A WM_QUIT left behind would end the first
// message loop of the next start in this process, so it is removed without being dispatched; other
// messages still reach their windows.
void DrainQuit() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT) DispatchMessageA(&m);
}

std::vector<uint8_t> ReadAll(const std::string& path) { return testsupport::Installation::ReadFileBytes(path); }
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is closed at the end of this statement and can be
    // read at once by the code under test.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A menu as lines: "id text", "-" for a separator, a pop-up by its title.
std::vector<std::string> MenuLines(HMENU menu) {
    std::vector<std::string> lines;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = "";
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        // Separators are recognised first because they have no text or useful id. A pop-up is
        // marked by its title, since GetMenuItemID answers -1 for it.
        if (state & MF_SEPARATOR) lines.push_back("-");
        else if (state & MF_POPUP) lines.push_back(std::string("> ") + text);
        else lines.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text);
    }
    return lines;
}
// The pop-up of the bar whose title is `title`.
HMENU Popup(HWND frame, const std::string& title) {
    HMENU bar = GetMenu(frame);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char text[64] = "";
        GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
        // The title is compared with its ampersand, so "&File" finds the pop-up and "File" does
        // not. Searching by title keeps the tests free of positions, which shift when a maximised
        // macro window puts its system menu into the bar.
        if (title == text) return GetSubMenu(bar, i);
    }
    return nullptr;
}
std::vector<std::string> PopupTitles(HWND frame) {
    std::vector<std::string> titles;
    HMENU bar = GetMenu(frame);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char text[64] = "";
        // An entry without text is left out: a maximised macro window adds its system menu to the
        // bar as a picture, and that is not one of the program's pop-ups.
        if (GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION) > 0) titles.push_back(text);
    }
    return titles;
}

// ---------------------------------------------------------------- fixture

class Frame : public ::testing::Test {
protected:
    // Prepares the installation and replaces the two launch calls before a test starts the frame.
    // The frame itself is not started here, so a test can still change the profile, the clock or
    // the launch calls first.
    void SetUp() override {
        dir_ = MacTestBegin(inst_);
        ASSERT_FALSE(dir_.empty());
        g_launches.clear();
        g_userLaunches.clear();
        CVNINTL intl;
        DEFAULTINTLSETTINGS(&intl);
        // Fixes the date format used by the clock test: the first day of a month shows as 01,
        // whatever the machine's own settings say.
        intl.dayLeadingZero = 1;
        SETINTLSETTINGS(&intl);
        Program().launch.fromMenu = RecordLaunch;
        Program().launch.fromMenuUser = RecordUserLaunch;
    }
    // The order matters: the frame is destroyed while the program's fonts, pictures and libraries
    // are still there, then MacShutDown releases them, and then the queue is emptied. The replaced
    // calls are put back last. A test may already have destroyed its frame, hence the IsWindow
    // check.
    void TearDown() override {
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        MacShutDown(GetModuleHandleA(nullptr));
        DrainQuit();
        Program().launch = MacLaunchCalls{};
        CvnMsgSetScript(nullptr, nullptr);
        SETWINHELPPROC(nullptr);
        SETINTLSETTINGS(nullptr);
    }
    // Runs the real start-up without MacWinMain, so no running copy is looked for and no message
    // loop is entered. If it fails, the text of the last message box is shown with the failure.
    void Start(const char* commandLine = "") {
        frame_ = MacStartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL, commandLine);
        ASSERT_NE(frame_, nullptr) << (g_boxes.empty() ? "" : g_boxes.back().text);
        // Lets posted messages run, such as the play command that MacRunCommandLine posts for
        // /play, so the test sees the frame at rest.
        testsupport::PumpMessages();
    }
    HWND Active() { return MacFrameActiveWindow(frame_); }
    // Needs an active macro window: the pointer is not checked. The document is that of the window
    // active at the moment of the call, so the answer changes when a test opens or switches
    // windows.
    MacroDocument& Doc() { return *MacWindowDocument(Active()); }
    HWND View() { return GetMacroWindowState(Active())->codeView; }
    std::string Path(const std::string& name) { return dir_ + "\\" + name; }
    std::string Title(HWND w) {
        char text[128] = "";
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    // Sends the command the way a menu item does. The handler, with any dialog it opens, has
    // finished when SendMessageA returns; the pump then runs what it posted. Scripts for its
    // dialogs must therefore be set before this call.
    void Command(UINT id) {
        SendMessageA(frame_, WM_COMMAND, id, 0);
        testsupport::PumpMessages();
    }
    // A macro file written through the engine: comment lines, a password.
    void WriteMacro(const std::string& path, const std::vector<std::string>& comments,
                    const std::string& password = "", const std::string& description = "") {
        MacroDocument doc(Program().env);
        for (const std::string& c : comments) {
            // A comment line's body is its text with a closing NUL, so "Go" becomes three bytes.
            // The NUL has to be added here because the string's range does not include it.
            Bytes body(c.begin(), c.end());
            body.push_back(0);
            ASSERT_GE(mtest::add_line(doc, mtest::line('!', body)), 0);
        }
        doc.password = password;
        doc.description = description;
        ASSERT_TRUE(MacDocWriteFile(doc, path));
    }
    // Scripts SELFILE (or NEWFILE) to take this name.
    void ChooseFile(testsupport::DialogDriver& driver, const std::string& caption, const std::string& name) {
        // The name is captured by value, because the script runs later, when the dialog opens, and
        // the caller's string may be gone by then.
        driver.Expect(caption, [name](testsupport::DialogControl& d) {
            d.SetText(kSelName, name);
            d.Click(IDOK);
        });
    }
    // Works like ChooseFile for the password question. Tests set it after the file choice, in the
    // order in which the two dialogs appear.
    void Password(testsupport::DialogDriver& driver, const std::string& typed) {
        driver.Expect("Macro password", [typed](testsupport::DialogControl& d) {
            d.SetText(kPassword, typed);
            d.Click(IDOK);
        });
    }

    testsupport::Installation inst_;
    HWND frame_ = nullptr;
    std::string dir_;
};

// ---------------------------------------------------------------- start, menus, keys

TEST_F(Frame, StartsWithItsWindowsAndTheMenusOfTheTables) {
    Start();
    char text[64] = "";
    GetWindowTextA(frame_, text, sizeof text);
    // The frame's own title is set in CreateMdiClient through WM_SETTEXT; the part in brackets is
    // added by the default frame procedure while the macro window is maximised.
    EXPECT_STREQ(text, "Corvane Macro Manager - [<Untitled>]");   // and the maximised window's name
    FrameState* s = GetFrameState(frame_);
    ASSERT_TRUE(s && s->mdiClient && s->toolBar && s->status && s->floating);
    EXPECT_TRUE(s->started);
    GetClassNameA(s->mdiClient, text, sizeof text);
    EXPECT_STREQ(text, "MDICLIENT");
    // MacRegisterClasses adds this style to its copy of the system's MDI class. Without it the
    // client area would get no double-click messages.
    EXPECT_EQ(GetClassLongPtrA(s->mdiClient, GCL_STYLE) & CS_DBLCLKS, static_cast<ULONG_PTR>(CS_DBLCLKS));
    EXPECT_TRUE(IsWindowVisible(s->toolBar) && IsWindowVisible(s->status) && IsWindowVisible(s->mdiClient));
    EXPECT_FALSE(IsWindowVisible(s->floating));
    GetWindowTextA(s->floating, text, sizeof text);
    EXPECT_STREQ(text, "CvnMacro");

    // One maximized, empty window titled "<Untitled>".
    HWND w = Active();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Title(w), "<Untitled>");
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_EQ(MacWindowNext(frame_, nullptr), nullptr);
    EXPECT_EQ(MacWindowFirst(frame_, nullptr), w);

    // Layout: the tool bar on top, the status window at the bottom, the
    // MDI client between; line height and status height from the metrics.
    RECT client, tool, status, mdi;
    GetClientRect(frame_, &client);
    GetWindowRect(s->toolBar, &tool);
    GetWindowRect(s->status, &status);
    GetWindowRect(s->mdiClient, &mdi);
    // GetWindowRect answers in screen coordinates. A RECT is converted as two points, which gives
    // rectangles relative to the frame's client area that can be compared with 0 and 28.
    for (RECT* r : {&tool, &status, &mdi}) MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(r), 2);
    const TEXTMETRICA code = testsupport::MetricsOf(Program().fonts[kFontNormal]);
    EXPECT_EQ(Program().statusHeight, code.tmHeight + 10);
    EXPECT_EQ(tool.top, 0);
    EXPECT_EQ(tool.bottom, 28);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.bottom - status.top, code.tmHeight + 10);
    EXPECT_EQ(mdi.top, 28);
    EXPECT_EQ(mdi.bottom, status.top);
    // The frame's line height is compared with the font that a fresh DC of the frame has, not with
    // the program's normal font, so the measure is taken here without selecting a font.
    HDC dc = GetDC(frame_);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    ReleaseDC(frame_, dc);
    EXPECT_EQ(s->lineHeight, tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(Program().clockWidth, testsupport::TextExtent(Program().fonts[kFontNormal], "XXXXX 00/00/0000  00:00XX").cx);

    // "&Other" stands third from the end, which checks the position worked out in
    // InsertLaunchMenu: seven pop-ups before the insertion, so position 5, and Window and Help
    // after it.
    const std::vector<std::string> titles = {"&File", "&Edit", "&Insert", "&Label", "&Run", "&Other", "&Window",
                                             "&Help"};
    EXPECT_EQ(PopupTitles(frame_), titles);
    // The expected lines in the form that MenuLines makes: the id, a space and the text with its
    // tab and key name. The last line of the Window pop-up is not from the menu resource; the MDI
    // client adds it for the open window, with the id 2000.
    const std::vector<std::pair<std::string, std::vector<std::string>>> menus = {
        {"&File",
         {"100 &New\tShift+F3", "101 &Open...\tF3", "102 &Save\tF2", "103 Save &as...\tShift+F2", "-",
          "108 &Description...", "-", "104 &Write block to file...", "105 &Read block from file...", "-",
          "106 &Print...\tCtrl+P", "-", "901 E&xit\tAlt+F4"}},
        {"&Edit",
         {"210 &Cut\tCtrl+X", "211 C&opy\tCtrl+C", "212 &Paste\tCtrl+V", "-", "221 &Amend line...\tEnter",
          "222 &Delete block\tDel", "-", "220 &Variables...\tCtrl+Space"}},
        {"&Insert",
         {"200 &Function...\tCtrl+F", "201 &Calculation...\tEquals", "-", "203 &Branch...\tCtrl+B",
          "204 &End\tCtrl+E", "205 &Return\tCtrl+R", "206 &Stop\tCtrl+S", "209 &Pause\tCtrl+A", "-",
          "208 Co&mment...\tSpace", "207 Blank &line\tIns"}},
        {"&Label", {"320 &Place\tCtrl+L", "321 &Rename", "322 &Delete", "-", "323 Move &up\tCtrl+Up",
                    "324 Move &down\tCtrl+Down"}},
        {"&Run", {"300 &Play\tF4", "301 &Record\tShift+F4", "-", "302 Stop\tF5", "303 Pause\tShift+F5"}},
        {"&Other",
         {"850 &Contact Manager\tF6", "851 &Word Processor\tShift+F6", "852 &Time Manager\tF7",
          "853 &Mail Manager\tShift+F7", "-", "854 &Global Clock", "855 &Dialer\tShift+F8", "856 Ca&lculator\tF9"}},
        {"&Window",
         {"800 &Open", "801 C&lose", "-", "802 &Cascade", "803 &Tile horizontally", "805 Tile &vertically",
          "804 &Arrange icons", "-", "2000 &1 <Untitled>"}},
        {"&Help", {"8001 &Contents\tF1", "8002 &Search for Help on...", "8003 &How to use Help", "-",
                   "990 &About Macro Manager..."}},
    };
    for (const auto& [title, lines] : menus) {
        HMENU popup = Popup(frame_, title);
        ASSERT_NE(popup, nullptr) << title;
        EXPECT_EQ(MenuLines(popup), lines) << title;
    }

    // The Run, File, editing, block, label and print commands are live.
    SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
    // GetMenuState answers -1 for an id that is not in the menu. That value has the grey bit set,
    // so a missing command fails this check just as a greyed one does.
    for (UINT id : {300, 301, 302, 303, 100, 101, 102, 103, 104, 105, 106, 108, 200, 201, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212,
                    220, 221, 222, 320, 321, 322, 323, 324, 901, 800, 801, 850, 990})
        EXPECT_FALSE(GetMenuState(GetMenu(frame_), id, MF_BYCOMMAND) & MF_GRAYED) << id;
    // Record with no server running records nothing and Stop ends it; Play
    // on the empty macro ends at once, Pause shows nothing.
    testsupport::DialogDriver driver;
    // The id 303 appears twice because Pause works as a switch and must be quiet in both
    // directions. No dialog, no message box and no line in the macro may come of the whole row.
    for (UINT id : {300, 301, 302, 303, 303}) Command(id);
    EXPECT_TRUE(driver.shown().empty());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Doc().line_count(), 0u);
}

// Each macro window has its caption, system menu and sizing frame: it can be
// restored, maximised again and closed, and after Cascade and Tile every
// window shows its name in its caption; a maximised one shows it in the
// frame's title.
TEST_F(Frame, MacroWindowsCanBeRestoredMaximisedArrangedAndClosed) {
    Start();
    const HWND first = Active();
    ASSERT_NE(first, nullptr);
    HWND mdi = GetFrameState(frame_)->mdiClient;
    auto frameTitle = [&] { return Title(frame_); };
    // The styles a macro window needs for its caption, system menu, sizing frame and the two size
    // boxes. They are compared as a group, so one missing style fails the test.
    const LONG_PTR needed = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    EXPECT_EQ(GetWindowLongPtrA(first, GWL_STYLE) & needed, needed);
    ASSERT_TRUE(IsZoomed(first));
    EXPECT_NE(frameTitle().find("[<Untitled>]"), std::string::npos) << frameTitle();

    SendMessageA(mdi, WM_MDIRESTORE, reinterpret_cast<WPARAM>(first), 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsZoomed(first));
    // Restored, the macro window shows its name in its own caption, and the frame's title loses
    // the part in brackets again.
    EXPECT_EQ(frameTitle(), "Corvane Macro Manager");
    // Goes through the system command, as a click on the maximise box does, and not through the
    // MDI message used for restoring; both ways must leave the frame's title right.
    SendMessageA(first, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testsupport::PumpMessages();
    EXPECT_TRUE(IsZoomed(first));
    EXPECT_NE(frameTitle().find("[<Untitled>]"), std::string::npos) << frameTitle();

    Command(CMD_WINDOW_OPEN);
    const HWND second = Active();
    ASSERT_NE(second, first);
    EXPECT_EQ(GetWindowLongPtrA(second, GWL_STYLE) & needed, needed);
    // The commands run one after the other on the same two windows, so each starts from the
    // arrangement left by the one before; the first starts from maximised windows.
    for (UINT arrange : {CMD_WINDOW_CASCADE, CMD_WINDOW_TILEH, CMD_WINDOW_TILEV}) {
        SCOPED_TRACE(arrange);
        Command(arrange);
        for (HWND w : {first, second}) {
            EXPECT_FALSE(IsZoomed(w));
            EXPECT_TRUE(IsWindowVisible(w));
            EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
            EXPECT_EQ(Title(w), "<Untitled>");
            RECT outer, inner;
            GetWindowRect(w, &outer);
            GetClientRect(w, &inner);
            // The height outside the client area must be at least that of a caption: with a
            // caption of 23 pixels the difference has to be greater than 22. This shows that the
            // caption takes up room and is not just a style bit.
            EXPECT_GT(outer.bottom - outer.top - inner.bottom, GetSystemMetrics(SM_CYCAPTION) - 1);
        }
    }
    SendMessageA(second, WM_SYSCOMMAND, SC_CLOSE, 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(second));
    // With the second window gone the first must become the active one, since commands go to the
    // active window.
    EXPECT_EQ(Active(), first);
}

// The floating Stop, Pause and Play window holds its three buttons whole,
// and shows them painted from the first time it appears.
TEST_F(Frame, TheFloatingToolWindowHoldsItsButtonsAndPaintsThemWhenShown) {
    Start();
    FrameState* f = GetFrameState(frame_);
    RECT client;
    GetClientRect(f->floating, &client);
    // Three buttons side by side: the third begins two steps from the left and is one button wide.
    // The client area must end exactly there, so that no button is cut off and no strip is left
    // over.
    EXPECT_EQ(client.right, 2 * kMacButtonStep + kMacButtonWidth);
    EXPECT_EQ(client.bottom, kMacButtonHeight);
    // Set by hand because MacToolShowRemote shows the window only while this setting is on, and
    // the start takes it from the profile.
    Program().remoteOn = true;
    MacToolShowRemote(frame_, true);
    ASSERT_TRUE(IsWindowVisible(f->floating));
    // Above the frame, which would hide it.
    EXPECT_TRUE(GetWindowLongPtrA(f->floating, GWL_EXSTYLE) & WS_EX_TOPMOST);
    for (int id : {TOOL_STOP, TOOL_PAUSE, TOOL_PLAY}) {
        SCOPED_TRACE(id);
        HWND button = GetDlgItem(f->floating, id);
        ASSERT_NE(button, nullptr);
        RECT r;
        GetWindowRect(button, &r);
        // Brings the button's rectangle from the screen into the floating window's coordinates,
        // where it can be compared with the client area.
        MapWindowPoints(nullptr, f->floating, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, client.right);
        EXPECT_LE(r.bottom, client.bottom);
        // A paint is still to come once the window is on the screen.
        EXPECT_TRUE(GetUpdateRect(button, nullptr, FALSE));
    }
    MacToolShowRemote(frame_, false);
}

// Every command of the menus has its handler and is enabled in each of the
// frame's states (the menu table greys none). Commands run on an untitled
// window with one comment line; their dialogs are closed as a careful user
// would. Record, which connects every module's program, and Exit are only
// looked up.
TEST_F(Frame, EveryMenuCommandHasAHandlerAndIsEnabledInEachState) {
    Start();
    // A maximised window would put its system menu into the frame's bar, and the walk below would
    // meet that too. Restored, the bar holds the program's pop-ups alone.
    SendMessageA(GetFrameState(frame_)->mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(Active()), 0);
    auto commands = [&] {
        std::vector<UINT> ids;
        // A std::function and not a plain lambda, because the walk calls itself for a pop-up
        // inside a pop-up.
        std::function<void(HMENU)> walk = [&](HMENU menu) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                if (HMENU sub = GetSubMenu(menu, i)) {
                    walk(sub);
                    continue;
                }
                const UINT id = GetMenuItemID(menu, i);
                // Separators have the id 0 and pop-ups -1. The limit of 2000 leaves out the list
                // of open windows and with it the help ids from 8001 up, so those are not among
                // the commands run below.
                if (id != 0 && id != static_cast<UINT>(-1) && id < ID_FIRST_MDI_CHILD) ids.push_back(id);
            }
        };
        walk(GetMenu(frame_));
        return ids;
    };
    auto enabled = [&](UINT id) {
        // An id that is missing from the menu answers -1, which has both bits set and so counts as
        // not enabled.
        return (GetMenuState(GetMenu(frame_), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    };
    struct State {
        const char* what;
        std::function<void()> reach;
    };
    // The states build on each other and must keep their order: the start leaves one window, the
    // second closes it, and the third opens one again.
    const State states[] = {
        {"a macro window", [] {}},
        {"no macro window",
         [&] {
             // Asks for the first window again after each closing, because the handle just closed
             // cannot be used to find the next one. The documents are unmodified here, so no
             // question about saving gets in the way.
             for (HWND w = MacWindowFirst(frame_, nullptr); w; w = MacWindowFirst(frame_, nullptr)) MacWindowClose(w);
         }},
        {"a macro window again", [&] { Command(CMD_WINDOW_OPEN); }},
    };
    for (const State& st : states) {
        SCOPED_TRACE(st.what);
        st.reach();
        const std::vector<UINT> ids = commands();
        // Guards against a walk that finds nothing and so passes without checking anything. The
        // menu tables of the start test give 47 ids below 2000.
        EXPECT_GT(ids.size(), 40u);
        for (UINT id : ids) EXPECT_TRUE(enabled(id)) << id;
    }
    FrameState* f = GetFrameState(frame_);
    testsupport::DialogDriver driver;
    // The list is taken once, before the first command runs, so items that come and go in the
    // menus meanwhile do not disturb the loop.
    for (UINT id : commands()) {
        if (id == CMD_RUN_RECORD || id == CMD_FILE_EXIT) continue;
        SCOPED_TRACE(id);
        // A command before this one, such as Close, may have left no macro window; the next one
        // must again find the same starting point.
        if (!Active()) Command(CMD_WINDOW_OPEN);
        if (MacroDocument* doc = MacWindowDocument(Active())) {
            if (doc->line_count() == 0) {
                const char comment[] = "a comment";
                ASSERT_GE(mtest::add_line(*doc, mtest::line('!', Bytes(comment, comment + sizeof comment))), 0);
            }
            // Keeps commands like New and Close from asking whether to save, as that question is
            // not what is tested here.
            doc->modified = false;
        }
        // Cleared before the command, so a count above 0 belongs to this id alone and the failure
        // names the right command.
        f->unhandled = 0;
        Command(id);
        ASSERT_TRUE(IsWindow(frame_));
        EXPECT_EQ(f->unhandled, 0u) << "command " << id << " reached no handler";
    }
    // Exit ends the frame.
    if (Active()) MacWindowDocument(Active())->modified = false;
    Command(CMD_FILE_EXIT);
    EXPECT_FALSE(IsWindow(frame_));
    // The frame is gone, so TearDown must not try to destroy it a second time.
    frame_ = nullptr;
}

TEST_F(Frame, AcceleratorsAreTheTableAndTheLaunchKeysReachTheWorld) {
    Start();
    // The accelerators in the order of the resource, since they are compared by index; a new key
    // has to be added here at the same place. The 40 entries fit into the table of 64 below. The
    // equals sign has no FVIRTKEY because it is matched as a character, whatever key produces it.
    const std::vector<std::tuple<BYTE, WORD, WORD>> want = {
        {FVIRTKEY | FCONTROL, 'X', 210},   {FVIRTKEY | FCONTROL, 'C', 211},  {FVIRTKEY | FCONTROL, 'V', 212},
        {FVIRTKEY | FSHIFT, VK_DELETE, 210}, {FVIRTKEY | FCONTROL, VK_INSERT, 211},
        {FVIRTKEY | FSHIFT, VK_INSERT, 212}, {0, '=', 201},                   {FVIRTKEY | FCONTROL, 'P', 106},
        {FVIRTKEY | FCONTROL, 'F', 200},   {FVIRTKEY | FCONTROL, 'B', 203},  {FVIRTKEY | FCONTROL, 'E', 204},
        {FVIRTKEY | FCONTROL, 'R', 205},   {FVIRTKEY | FCONTROL, 'S', 206},  {FVIRTKEY | FCONTROL, 'A', 209},
        {FVIRTKEY | FCONTROL, 'L', 320},   {FVIRTKEY | FCONTROL, 'Q', 901},  {FVIRTKEY | FCONTROL, 'T', 999},
        {FVIRTKEY, VK_F4, 300},            {FVIRTKEY | FSHIFT, VK_F4, 301},  {FVIRTKEY, VK_F5, 302},
        {FVIRTKEY | FSHIFT, VK_F5, 303},   {FVIRTKEY, VK_F6, 850},           {FVIRTKEY | FSHIFT, VK_F6, 851},
        {FVIRTKEY, VK_F7, 852},            {FVIRTKEY | FSHIFT, VK_F7, 853},  {FVIRTKEY, VK_F8, 854},
        {FVIRTKEY | FSHIFT, VK_F8, 855},   {FVIRTKEY, VK_F9, 856},           {FVIRTKEY, VK_SPACE, 208},
        {FVIRTKEY | FCONTROL, VK_SPACE, 220}, {FVIRTKEY, VK_INSERT, 207},    {FVIRTKEY, VK_RETURN, 221},
        {FVIRTKEY, VK_DELETE, 222},        {FVIRTKEY | FCONTROL, VK_UP, 323}, {FVIRTKEY | FCONTROL, VK_DOWN, 324},
        {FVIRTKEY, VK_F2, 102},            {FVIRTKEY | FSHIFT, VK_F2, 103},  {FVIRTKEY, VK_F3, 101},
        {FVIRTKEY | FSHIFT, VK_F3, 100},   {FVIRTKEY, VK_F1, 8001},
    };
    ACCEL table[64];
    const int n = CopyAcceleratorTableA(Program().accel, table, 64);
    ASSERT_EQ(n, static_cast<int>(want.size()));
    for (int i = 0; i < n; ++i) {
        // The bit 0x80 marks the last entry of an accelerator table and is no property of the key,
        // so it is masked out. FNOINVERT is expected in each entry in addition to the flags listed
        // above.
        EXPECT_EQ(table[i].fVirt & ~0x80, std::get<0>(want[i]) | FNOINVERT) << i;
        EXPECT_EQ(table[i].key, std::get<1>(want[i])) << i;
        EXPECT_EQ(table[i].cmd, std::get<2>(want[i])) << i;
    }

    // F6 to F9 through the message loop's filters: the world's launch call
    // with the programs 1, 2, 3, 4, 5, 6 and 8; Ctrl+T its user item 139.
    struct Key {
        UINT vk;
        unsigned modifiers;
    };
    for (const Key& k : {Key{VK_F6, 0}, Key{VK_F6, testsupport::kShift}, Key{VK_F7, 0}, Key{VK_F7, testsupport::kShift},
                         Key{VK_F8, 0}, Key{VK_F8, testsupport::kShift}, Key{VK_F9, 0}, Key{'T', testsupport::kCtrl}}) {
        // TranslateAcceleratorA reads Shift and Ctrl from the thread's key state and not from the
        // message, so the state is set for as long as this key is handled.
        testsupport::KeyboardState state(k.modifiers);
        MSG msg = {View(), WM_KEYDOWN, k.vk, testsupport::KeyLParam(k.vk, false, false)};
        // True shows that the key was taken as an accelerator and would not go on to the code view
        // as an ordinary key.
        EXPECT_TRUE(MacTranslateMessage(frame_, &msg)) << k.vk;
    }
    const std::vector<std::pair<UINT, UINT>> programs = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 8}};
    EXPECT_EQ(g_launches, programs);
    // Ctrl+T sends the command 999, which is treated as a user item: 999 - 860 = 139.
    EXPECT_EQ(g_userLaunches, std::vector<int>{139});

    // The pop-up's items send the same commands; a user item its index.
    g_launches.clear();
    g_userLaunches.clear();
    Command(856);
    // The id 862 is the user item 2, counted from 860. The recorder answers FALSE, and still just
    // one call is expected.
    Command(CMD_LAUNCH_USER_FIRST + 2);
    EXPECT_EQ(g_launches, (std::vector<std::pair<UINT, UINT>>{{0, 8}}));
    EXPECT_EQ(g_userLaunches, std::vector<int>{2});
}

TEST_F(Frame, WithoutTheLaunchPopupTheWindowMenuStillListsTheMacroWindows) {
    // Has to be replaced before Start, because the launch pop-up is made once, while the frame is
    // built.
    Program().launch.createMenu = NoLaunchMenu;
    Start();
    EXPECT_EQ(PopupTitles(frame_), (std::vector<std::string>{"&File", "&Edit", "&Insert", "&Label", "&Run",
                                                             "&Window", "&Help"}));
    // GetMenuState answers -1 for an unknown id, so this shows that Window holds the item 2000 and
    // the next line that Help does not. It checks the count in CreateMdiClient: with seven
    // pop-ups, 7 - 2 is 5, which is still Window.
    EXPECT_NE(GetMenuState(Popup(frame_, "&Window"), ID_FIRST_MDI_CHILD, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(Popup(frame_, "&Help"), ID_FIRST_MDI_CHILD, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(Frame, MenuSelectionSetsTheHelpContext) {
    Start();
    HANDLE help = Program().helpStack;
    ASSERT_NE(help, nullptr);
    HMENU file = Popup(frame_, "&File");
    // The message is made by hand: the low word is the item's id, the high word its flags. The
    // help context should then be the command's own id.
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(CMD_FILE_SAVE, MF_STRING), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(CMD_FILE_SAVE));
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(CMD_FILE_OPEN, MF_STRING), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(CMD_FILE_OPEN));
    // For a pop-up the low word is a position and not a command id, so it must not become a help
    // context; the context of the last command stays.
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(GetMenu(frame_)));
    EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(CMD_FILE_OPEN));
    // Flags of 0xFFFF with no menu are the way Windows says that the menu was closed; the context
    // has to go back to 0.
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(GETHELPCONTEXT(help), 0u);
}

// F1 in a dialog or menu: the filter swallows the key and asks the frame,
// which shows help once, even when asked again while it shows it.
std::vector<HWND> g_helpShown;
BOOL CVNAPI RecordHelp(HWND frame, const char*, UINT, ULONG_PTR) {
    g_helpShown.push_back(frame);
    // Asks the frame for help again while the first request is still being answered, as a second
    // F1 would. Without a guard in the frame this would call the recorder again and again.
    SendMessageA(frame, kFrameShowHelp, 0, 0);
    return TRUE;
}

TEST_F(Frame, F1InADialogOrMenuShowsHelpOnce) {
    Start();
    ASSERT_NE(Program().helpHook, nullptr);
    MSG key = {frame_, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    // The answer 1 tells Windows that the message is used up, so the menu does not see the F1.
    // Another key, below, must come back with 0 and go its normal way.
    EXPECT_EQ(MACROMSGFILTER(MSGF_MENU, 0, reinterpret_cast<LPARAM>(&key)), 1);
    MSG other = {frame_, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    EXPECT_EQ(MACROMSGFILTER(MSGF_DIALOGBOX, 0, reinterpret_cast<LPARAM>(&other)), 0);
    MSG posted;
    // The filter posts its request instead of showing help from inside the hook. The first call
    // takes the message out, and the second shows that there was just one.
    ASSERT_TRUE(PeekMessageA(&posted, frame_, kFrameShowHelp, kFrameShowHelp, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&posted, frame_, kFrameShowHelp, kFrameShowHelp, PM_NOREMOVE));
    g_helpShown.clear();
    // The recorder is in place only while the request is dispatched, so the count below belongs to
    // this one message.
    SETWINHELPPROC(RecordHelp);
    DispatchMessageA(&posted);
    SETWINHELPPROC(NoHelp);
    EXPECT_EQ(g_helpShown.size(), 1u);
}

// ---------------------------------------------------------------- recent files

TEST_F(Frame, RecentFilesFollowTheOpensAndGoToTheProfile) {
    Start();
    // Five files for a list with four places, so that the last opening has to push a name out.
    for (const char* name : {"A", "B", "C", "D", "E"}) WriteMacro(Path(std::string(name) + ".MAC"), {name});
    testsupport::DialogDriver driver;
    auto open = [&](const char* name) {
        ChooseFile(driver, "Open macro file", Path(name));
        Command(CMD_FILE_OPEN);
        EXPECT_EQ(Title(Active()), Path(name));
    };
    auto recent = [&] {
        std::vector<std::string> items;
        // Picks the recent files out of the File pop-up by their ids, 115 to 118: three digits
        // that begin with 11, then a space. The other commands there have ids from 100 to 108 and
        // 901, so they do not match.
        for (const std::string& line : MenuLines(Popup(frame_, "&File")))
            if (line.rfind("11", 0) == 0 && line.size() > 4 && line[3] == ' ') items.push_back(line);
        return items;
    };
    auto item = [&](int slot, int shown, const char* name) {
        // Recent files are listed in upper case, so the expected path is converted by the same
        // Windows call. For example, item(1, 2, "B.MAC") gives "116 &2 " and then the path.
        std::string path = Path(name);
        CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
        return std::to_string(115 + slot) + " &" + std::to_string(shown) + " " + path;
    };
    open("A.MAC");
    open("B.MAC");
    open("C.MAC");
    EXPECT_EQ(recent(), (std::vector<std::string>{item(0, 1, "C.MAC"), item(1, 2, "B.MAC"), item(2, 3, "A.MAC")}));
    // The items stand between Print and Exit with a separator of their own.
    std::vector<std::string> file = MenuLines(Popup(frame_, "&File"));
    // Eleven lines up to Print, a separator, three files, another separator and Exit make 17, so
    // the indexes used below exist.
    ASSERT_GE(file.size(), 17u);
    EXPECT_EQ(file[10], "106 &Print...\tCtrl+P");
    EXPECT_EQ(file[11], "-");
    EXPECT_EQ(file[15], "-");
    EXPECT_EQ(file[16], "901 E&xit\tAlt+F4");
    open("A.MAC");   // third: first, the others keep their order
    open("D.MAC");
    open("E.MAC");   // a fifth name: the oldest goes
    // Traced through: after C, B, A the opening of A gives A, C, B; D gives D, A, C, B; E gives E,
    // D, A, C, and B has dropped out.
    EXPECT_EQ(recent(), (std::vector<std::string>{item(0, 1, "E.MAC"), item(1, 2, "D.MAC"), item(2, 3, "A.MAC"),
                                                  item(3, 4, "C.MAC")}));
    EXPECT_TRUE(IsZoomed(Active()));   // the maximized window's system menu does not move them

    // Destroying the frame saves the settings, so the profile can be read back. TearDown sees that
    // the handle is no longer a window and leaves it alone.
    DestroyWindow(frame_);
    const std::vector<const char*> order = {"E.MAC", "D.MAC", "A.MAC", "C.MAC"};
    for (int slot = 0; slot < 4; ++slot) {
        char value[128] = "";
        GETCVNPROFILESTRING("Macro Manager", MacRecentKey(slot).c_str(), "", value, sizeof value);
        std::string want = Path(order[slot]);
        // The profile must hold the names as the menu showed them, in upper case and in the same
        // order, with slot 0 the newest.
        CharUpperBuffA(want.data(), static_cast<DWORD>(want.size()));
        EXPECT_EQ(value, want) << slot;
    }
}

// ---------------------------------------------------------------- code view

class CodeView : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        Start();
        // The line height is the unit for the rows and mouse positions in these tests. A height of
        // 0 would make them meaningless, so the test stops there.
        h_ = GetFrameState(frame_)->lineHeight;
        ASSERT_GT(h_, 0);
    }
    // The view shows exactly `rows` whole rows.
    void Rows(int rows) {
        RECT r;
        GetClientRect(View(), &r);
        // The extra half line is not a whole row and must not be counted: with a line of 16
        // pixels, 8 rows give a height of 136, and the view still has to report 8.
        MoveWindow(View(), 0, 0, r.right, rows * h_ + h_ / 2, TRUE);
        ASSERT_EQ(GetCodeViewState(View())->rows, rows);
    }
    void Lines(int n, uint16_t code = ' ') {
        // Inserts at index 0 each time, which is enough because the lines are alike; blank ones by
        // default.
        for (int i = 0; i < n; ++i) ASSERT_GE(MacDocInsertLine(Doc(), 0, code, 0, nullptr), 0);
    }
    // Takes the top of a row from the view's own rule, so a test does not repeat that calculation.
    int y(int row) const { return MacViewRowTop(row, h_); }
    int h_ = 0;
};

TEST_F(CodeView, RowsShowArrowNumbersLabelsAndTheInvertedSelection) {
    MacroDocument& doc = Doc();
    // Builds a comment, a blank line and another comment, and the line after the loop makes the
    // fourth. Four lines have the indexes 0 to 3, so row 4 is the place after the last line.
    for (const char* c : {"One", "", "Three"}) {
        Bytes body(c, c + std::strlen(c) + 1);
        ASSERT_GE(mtest::add_line(doc, *c ? mtest::line('!', body) : mtest::line(' ')), 0);
    }
    ASSERT_GE(mtest::add_line(doc, mtest::line('.')), 0);
    ASSERT_NE(MacLabelAdd(doc, {2, "Top"}), 0);
    doc.current_line = 2;
    doc.block_selected = true;
    doc.anchor_line = 0;
    Rows(8);
    const int width = GetCodeViewState(View())->width;
    // Starts with a colour the view does not use, so a pixel that was not painted differs from
    // white and from black and shows up in the comparisons.
    testsupport::Canvas got(width, 8 * h_ + 2, RGB(9, 9, 9));
    got.PrintClient(View());

    // The number and the label column worked out on a canvas of our own.
    HFONT font = Program().fonts[kFontNormal];
    const int overhang = testsupport::MetricsOf(font).tmOverhang;
    // The overhang is what GDI adds to the extent of some made-up bold or slanted fonts; it must
    // not count, or the next piece of text would start too far to the right.
    auto width_of = [&](const std::string& t) { return testsupport::TextExtent(font, t).cx - overhang; };
    // Where the text of a line begins: after the arrow column, the number and a label column as
    // wide as its sample text. Pixels to the left are compared one by one, those to the right only
    // by colour.
    const int body = 11 + width_of("0001: ") + width_of("{A-Label}");
    auto expected = [&](int line, const char* label, bool arrow, bool selected) {
        auto canvas = std::make_unique<testsupport::Canvas>(width, h_, RGB(255, 255, 255));
        canvas->Paint([&](HDC dc) {
            if (arrow) {
                POINT p[3] = {{2, 1}, {8, 7}, {2, 13}};
                SelectObject(dc, GetStockObject(WHITE_BRUSH));
                SelectObject(dc, GetStockObject(BLACK_PEN));
                Polygon(dc, p, 3);
            }
            SetBkMode(dc, TRANSPARENT);
            HGDIOBJ old = SelectObject(dc, font);
            char number[16];
            std::snprintf(number, sizeof number, "%.4d: ", line + 1);
            TextOutA(dc, 11, 0, number, static_cast<int>(std::strlen(number)));
            if (label) {
                std::string l = std::string("{") + label + "} ";
                TextOutA(dc, 11 + width_of(number), 0, l.c_str(), static_cast<int>(l.size()));
            }
            SelectObject(dc, old);
            if (selected) {
                // The inversion starts to the right of the arrow column, so the arrow stays
                // readable in a selected row.
                RECT r = {kArrowColumn, 0, width, h_};
                InvertRect(dc, &r);
            }
        });
        return canvas;
    };
    // Counts the pixels that differ between a row of the view and its drawn pattern, up to the
    // given column. A count tells more in a failure than a plain yes or no.
    auto same = [&](int row, const testsupport::Canvas& want, int right) {
        int differ = 0;
        for (int yy = 0; yy < h_; ++yy)
            for (int x = 0; x < right; ++x) differ += got.Pixel(x, y(row) + yy) != want.Pixel(x, yy);
        return differ;
    };
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    EXPECT_EQ(same(0, *expected(0, nullptr, false, true), body), 0);
    EXPECT_EQ(same(1, *expected(1, nullptr, false, true), body), 0);
    EXPECT_EQ(same(2, *expected(2, "Top", true, false), body), 0);
    EXPECT_EQ(same(4, *expected(4, nullptr, false, false), body), 0);   // line n: the number only
    // Bodies: text on the comment lines, inverted white on the selected
    // blank line, nothing on n; nothing below n.
    RECT rest = {body, 0, width, 0};
    auto in_row = [&](int row) { return RECT{rest.left, y(row), rest.right, y(row) + h_}; };
    // On an inverted row the ground is black, so pixels of another colour are the text. The
    // selected blank line must be black throughout, and a row that is not selected is counted
    // against white.
    EXPECT_GT(got.CountOther(in_row(0), black), 0);
    EXPECT_EQ(got.CountOther(in_row(1), black), 0);
    EXPECT_GT(got.CountOther(in_row(2), white), 0);
    EXPECT_EQ(got.CountOther(in_row(4), white), 0);
    EXPECT_EQ(got.CountOther(RECT{0, y(5), width, y(5) + h_}, white), 0);
    EXPECT_EQ(got.Pixel(2, y(2) + 1), black);   // the arrow's corner
    EXPECT_EQ(got.Pixel(4, y(2) + 7), white);   // inside the arrow

    // A read-only window shows the arrow only.
    GetMacroWindowState(Active())->readOnly = true;
    testsupport::Canvas locked(width, 8 * h_ + 2, RGB(9, 9, 9));
    locked.PrintClient(View());
    EXPECT_EQ(locked.CountOther(RECT{kArrowColumn, y(0), width, y(8)}, white), 0);
    EXPECT_EQ(locked.Pixel(2, y(2) + 1), black);
}

TEST_F(CodeView, KeysMouseAndScrollBarMoveTheCurrentLineTopAndSelection) {
    // 100 lines give the positions 0 to 100, the last being the place after the final line. With
    // 20 rows the largest top is 100 - 19 = 81, the number that returns in the table below.
    Lines(100);
    Rows(20);
    HWND view = View(), w = Active();
    using testsupport::kShift;
    auto key = [view](UINT vk, unsigned mods = 0) { return [=] { testsupport::SendKey(view, vk, mods); }; };
    // Presses and releases at a row's top plus dy pixels, so a step can aim at the edge of a row.
    // The view is captured by value, because the returned step runs later, from the table.
    auto click = [view, this](int row, int dy, WPARAM keys = 0) {
        return [=] {
            SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(20, y(row) + dy));
            SendMessageA(view, WM_LBUTTONUP, keys, MAKELPARAM(20, y(row) + dy));
        };
    };
    auto scroll = [view](int code, int pos = 0) {
        return [=] { SendMessageA(view, WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
    };
    // The button goes down on one row, moves while held and is released on another. The selection
    // should run from the row of the press, which becomes the anchor, to the row of the release.
    auto drag = [view, this](int from, int to) {
        return [=] {
            SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y(from)));
            SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, y(to)));
            SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(20, y(to)));
        };
    };
    auto playing = [this](bool on) { return [=] { MacFrameSetRunState(frame_, on ? kRunPlaying : kRunIdle, false); }; };
    struct Step {
        const char* what;
        std::function<void()> act;
        int current, top;
        bool selecting;
        int anchor;
    };
    const Step steps[] = {
        {"Down", key(VK_DOWN), 1, 0, false, 0},
        {"Down", key(VK_DOWN), 2, 0, false, 0},
        {"Shift+Down", key(VK_DOWN, kShift), 3, 0, true, 2},
        {"Shift+Down", key(VK_DOWN, kShift), 4, 0, true, 2},
        {"Shift+Down", key(VK_DOWN, kShift), 5, 0, true, 2},
        {"Shift+Down", key(VK_DOWN, kShift), 6, 0, true, 2},
        {"Shift+Down", key(VK_DOWN, kShift), 7, 0, true, 2},
        {"Down drops the selection", key(VK_DOWN), 8, 0, false, 2},
        {"Page Down", key(VK_NEXT), 28, 9, false, 2},
        {"Page Up", key(VK_PRIOR), 8, 8, false, 2},
        {"End", key(VK_END), 100, 81, false, 2},
        {"Up", key(VK_UP), 99, 81, false, 2},
        {"Home", key(VK_HOME), 0, 0, false, 2},
        {"Shift+End", key(VK_END, kShift), 100, 81, true, 0},
        {"Shift+Home", key(VK_HOME, kShift), 0, 0, true, 0},
        {"click on the lowest pixel of row 3", click(3, h_ - 1), 3, 0, false, 0},
        {"Shift+click on row 6", click(6, 0, MK_SHIFT), 6, 0, true, 3},
        {"drag from row 1 to row 4", drag(1, 4), 4, 0, true, 1},
        {"click on row 2", click(2, 0), 2, 0, false, 1},
        {"Shift+click while a macro plays", [=] { playing(true)(); click(9, 0, MK_SHIFT)(); playing(false)(); },
         9, 0, false, 1},
        {"Shift+Up", key(VK_UP, kShift), 8, 0, true, 9},
        {"scroll line down drops the selection", scroll(SB_LINEDOWN), 9, 0, false, 9},
        {"scroll line up", scroll(SB_LINEUP), 8, 0, false, 9},
        {"scroll page down", scroll(SB_PAGEDOWN), 28, 9, false, 9},
        {"scroll page up", scroll(SB_PAGEUP), 8, 8, false, 9},
        {"scroll bottom", scroll(SB_BOTTOM), 100, 81, false, 9},
        {"click on the row of n", click(19, 0), 100, 81, false, 9},
        {"click below n does nothing", click(20, 1), 100, 81, false, 9},
        {"scroll top", scroll(SB_TOP), 0, 0, false, 9},
        {"thumb position", scroll(SB_THUMBPOSITION, 40), 40, 21, false, 9},
        {"thumb tracking does nothing", scroll(SB_THUMBTRACK, 10), 40, 21, false, 9},
    };
    for (const Step& s : steps) {
        s.act();
        const MacroDocument& doc = Doc();
        EXPECT_EQ(doc.current_line, s.current) << s.what;
        EXPECT_EQ(GetCodeViewState(view)->top, s.top) << s.what;
        EXPECT_EQ(doc.block_selected, s.selecting) << s.what;
        // The anchor has a meaning only while lines are selected; otherwise it keeps an old value,
        // so it is not compared then.
        if (s.selecting) EXPECT_EQ(doc.anchor_line, s.anchor) << s.what;
        EXPECT_EQ(GetScrollPos(view, SB_VERT), s.current) << s.what;   // the thumb follows the current line
        // A mouse step must have given the capture back by its end, or the view would go on taking
        // the mouse messages of other windows.
        EXPECT_NE(GetCapture(), view) << s.what;
    }
    int low = 0, high = 0;
    GetScrollRange(view, SB_VERT, &low, &high);
    // The scroll range ends at 100, not 99, because the current line may stand after the last one.
    EXPECT_EQ(high, 100);

    // A macro cut down under the top: line 44 of 45 lands on row 18.
    for (int i = 0; i < 55; ++i) ASSERT_TRUE(MacDocDeleteLine(Doc(), 0));
    Doc().current_line = 0;
    GetCodeViewState(view)->top = 50;
    MacViewSetCurrent(w, 44);
    EXPECT_EQ(GetCodeViewState(view)->top, 26);
}

TEST_F(CodeView, RewindAndForwardButtonsMoveToTheEnds) {
    Lines(30);
    Rows(10);
    HWND bar = GetFrameState(frame_)->toolBar;
    // Sends the tool bar the message that a clicked button sends its parent. With 30 lines and 10
    // rows, Forward goes to position 30 and the top to 30 - 9 = 21.
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(TOOL_FORWARD, BN_CLICKED), 0);
    EXPECT_EQ(Doc().current_line, 30);
    EXPECT_EQ(GetCodeViewState(View())->top, 21);
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(TOOL_REWIND, BN_CLICKED), 0);
    EXPECT_EQ(Doc().current_line, 0);
    EXPECT_EQ(GetCodeViewState(View())->top, 0);
}

// ---------------------------------------------------------------- tool and status windows

TEST_F(Frame, ToolButtonsShowTheRunState) {
    Start();
    // The variant numbers used as the second index of MacPicture. They must agree with the order
    // of the variant names from which LoadPictures builds its resource names.
    enum { N = 0, Off = 1, On = 3 };
    struct State {
        const char* what;
        int mode;
        bool paused, window;
        // Pictures of the buttons 1 .. 9: Play, Stop, Pause, Record, Rewind, Forward, Func, Calc, Branch.
        int pictures[9];
    };
    const State states[] = {
        {"idle without a window", kRunIdle, false, false, {Off, Off, N, N, Off, Off, N, N, N}},
        {"idle with a window", kRunIdle, false, true, {N, Off, N, N, N, N, N, N, N}},
        {"playing", kRunPlaying, false, true, {On, N, N, Off, Off, Off, N, N, N}},
        {"playing, paused", kRunPlaying, true, true, {On, N, On, Off, Off, Off, N, N, N}},
        {"recording", kRunRecording, false, true, {Off, N, N, On, Off, Off, N, N, N}},
        {"a request pending", kRunPending, false, true, {N, Off, N, N, Off, Off, N, N, N}},
    };
    FrameState* f = GetFrameState(frame_);
    // Prints the button and copies the wanted bitmap onto a second canvas, then compares them
    // pixel by pixel. So what is tested is what the user sees, not the number of a picture kept
    // somewhere.
    auto shows = [](HWND button, HBITMAP picture) {
        testsupport::Canvas got(kMacButtonWidth, kMacButtonHeight), want(kMacButtonWidth, kMacButtonHeight);
        got.PrintClient(button);
        want.Paint([&](HDC dc) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, picture);
            BitBlt(dc, 0, 0, kMacButtonWidth, kMacButtonHeight, source, 0, 0, SRCCOPY);
            // The old bitmap is put back before the DC is deleted. The picture belongs to the
            // program and has to be free to be selected again for the next comparison.
            SelectObject(source, old);
            DeleteDC(source);
        });
        for (int y = 0; y < kMacButtonHeight; ++y)
            for (int x = 0; x < kMacButtonWidth; ++x)
                if (got.Pixel(x, y) != want.Pixel(x, y)) return false;
        return true;
    };
    // Each state as a run reaches it: from idle.
    for (const State& s : states) {
        MacFrameSetRunState(frame_, kRunIdle, false);
        // Closes or opens macro windows to reach the wanted state. This happens while the state is
        // idle, before the run state is set, because a run could refuse to let its window go.
        if (!s.window)
            for (HWND w = MacWindowFirst(frame_, nullptr); w; w = MacWindowFirst(frame_, nullptr)) MacWindowClose(w);
        else if (!Active())
            Command(CMD_WINDOW_OPEN);
        MacFrameSetRunState(frame_, s.mode, s.paused);
        for (uint16_t id = 1; id <= 9; ++id) {
            // Button ids begin at 1 and the table's pictures at index 0, hence id - 1. A missing
            // variant falls back to variant 0 inside MacPicture, here as in the program.
            HBITMAP picture = MacPicture(MacPictureSetOf(id), s.pictures[id - 1]);
            EXPECT_TRUE(shows(GetDlgItem(f->toolBar, id), picture)) << s.what << ": tool bar button " << id;
            // The floating window has just Stop, Pause and Play; for the other ids GetDlgItem
            // answers null and there is nothing to compare.
            if (HWND floating = GetDlgItem(f->floating, id))
                EXPECT_TRUE(shows(floating, picture)) << s.what << ": floating button " << id;
        }
    }
    // The floating window shows in runs only when fRemoteOn is set, where
    // the start put it.
    RECT before, after;
    GetWindowRect(f->floating, &before);
    Program().remoteOn = false;
    MacToolShowRemote(frame_, true);
    EXPECT_FALSE(IsWindowVisible(f->floating));
    Program().remoteOn = true;
    MacToolShowRemote(frame_, true);
    EXPECT_TRUE(IsWindowVisible(f->floating));
    GetWindowRect(f->floating, &after);
    // Showing the window must neither move it from the place that ApplyPlacement gave it nor, as
    // the next line checks, take the activation from the window the user works in.
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_NE(GetActiveWindow(), f->floating);
    MacToolShowRemote(frame_, false);
    EXPECT_FALSE(IsWindowVisible(f->floating));

    // The strip beside the buttons: dark grey, a line one pixel above its foot.
    testsupport::Canvas bar(400, kToolBarHeight);
    bar.PrintClient(f->toolBar);
    // The point at 350 lies to the right of the buttons, so this is the bar's own ground.
    EXPECT_EQ(bar.Pixel(350, 10), RGB(0x40, 0x40, 0x40));
    EXPECT_EQ(bar.Pixel(350, kToolBarHeight - 1), RGB(0, 0, 0));
}

TEST_F(Frame, StatusTextAndClock) {
    // The false clock has to be there before Start, because BuildFrame already reads the time for
    // the first display.
    testsupport::FakeClock clock(1990, 2, 1, 9, 5);
    Start();
    const StatusWindowState* shown = MacStatusShown(frame_);
    ASSERT_NE(shown, nullptr);
    // Shows how MacStatusTick joins the text: the long date, two spaces and the time. The 01 for
    // the day comes from the setting made in SetUp.
    EXPECT_EQ(shown->clock, "Thu 02/01/1990  9:05am");
    clock.AdvanceMinutes(1);
    SendMessageA(frame_, WM_TIMER, 1, 0);
    // The pointer taken before is still good: the state belongs to the status window and is
    // changed in place, so the new time can be read through it.
    EXPECT_EQ(shown->clock, "Thu 02/01/1990  9:06am");
    EXPECT_TRUE(shown->text.empty());
    MacStatusSetText(frame_, std::string(200, 'a').c_str());
    EXPECT_EQ(shown->text, std::string(127, 'a'));
    MacStatusSetText(frame_, nullptr);
    EXPECT_TRUE(shown->text.empty());
    // A window narrower than the clock box still paints.
    MoveWindow(frame_, 0, 0, 60, 300, TRUE);
    HWND status = GetFrameState(frame_)->status;
    RECT r;
    GetClientRect(status, &r);
    // In so narrow a frame the status window may have no width at all; the canvas must still be at
    // least one pixel wide.
    testsupport::Canvas canvas(r.right > 0 ? r.right : 1, r.bottom);
    canvas.PrintClient(status);
    // The pixel lies just below the black line at y = 0 and to the left of the boxes, which begin
    // at x = 5, so it must show the light grey ground.
    EXPECT_EQ(canvas.Pixel(0, 1), RGB(0xC0, 0xC0, 0xC0));
}

// ---------------------------------------------------------------- File commands

// The file Save as writes for the document below, byte by byte.
Bytes Field(const std::string& text, size_t width) {
    // A text field of fixed width, filled up with zeros. The text must not be longer than the
    // width, because it is copied without a check.
    Bytes b(width, 0);
    std::memcpy(b.data(), text.data(), text.size());
    return b;
}
Bytes HandWorkedFile() {
    using mtest::cat;
    using mtest::u16;
    // With their four-byte heads the lines take 7, 24, 18 and 8 bytes. The line index further down
    // holds the running sums 0, 7, 31 and 49, and the total of 57 stands among the counts.
    // Changing a line here means changing those numbers too.
    const Bytes lines = cat({
        {0x21, 0x00, 0x03, 0x00, 'G', 'o', 0x00},                                   // * Go
        {0x40, 0x00, 0x14, 0x00, 0x01, 0x00, 0x28, 0x00, 0x3A, 0x01, 0xFE, 0xFF, 0x08, 0x00,
         0, 0, 0, 0, 0, 0, 0, 0x40, 0x29, 0x00},                                    // Count := 2
        {0x40, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x28, 0x00, 0x3A, 0x04, 0x29, 0x23, 0x01, 0x00, 0x00, 0x00,
         0x29, 0x00},                                                               // Beep()
        {0x3E, 0x00, 0x04, 0x00, 0x3E, 0x21, 0x01, 0x00},                           // Goto {Top}
    });
    return cat({
        {'Z', 'W', 'M', 'A', 'C', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0x00}, u16(512),
        Field("Sample", 41), Field("Help text", 61), Field("", 17),
        u16(1), u16(0), u16(1), u16(0), u16(1), u16(4), {57, 0, 0, 0},              // counts
        u16(1), u16(0), u16(1), Field("CVNMACRO", 9),                               // module reference
        u16(1), u16(0), u16(1), Field("Count", 32), Field("NUMBER", 17),            // variable
        u16(1), u16(0), u16(1), u16(0), Field("Top", 32),                           // label
        {0, 0, 0, 0}, {7, 0, 0, 0}, {31, 0, 0, 0}, {49, 0, 0, 0},                   // line index
        lines,
    });
}

TEST_F(Frame, SaveAsWritesTheFileWorkedOutByHand) {
    Start();
    MacroDocument& doc = Doc();
    // The module's number in the catalogue, which depends on what was loaded. The document gets a
    // reference of its own to it, and the expected file holds that reference and the module's
    // name.
    const uint16_t own = Program().catalogue.module_by_service("CVNMACRO");
    ASSERT_NE(own, 0);
    const int16_t module = MacRefAddModule(doc, own, 0);
    const int16_t count = MacVarAdd(doc, {mtype::kNumber, "Count"});
    const int16_t top = MacLabelAdd(doc, {0, "Top"});
    // References, variables and labels are numbered from 1 in a new document. The lines below and
    // the expected bytes use these numbers, so anything else would make the comparison useless.
    ASSERT_TRUE(module == 1 && count == 1 && top == 1);
    using namespace mtest;
    ASSERT_EQ(add_line(doc, line('!', {'G', 'o', 0})), 0);
    ASSERT_EQ(add_line(doc, line('@', expr(count, {number(':', 2)}))), 1);
    ASSERT_EQ(add_line(doc, line('@', expr(0, {call(':', 9001, module, {})}))), 2);
    ASSERT_EQ(add_line(doc, line('>', branch('>', '!', top))), 3);
    doc.modified = true;

    testsupport::DialogDriver driver;
    driver.Expect("Save macro file as", [this](testsupport::DialogControl& d) {
        // The name is typed without an extension; the saved file is expected to have gained .MAC.
        d.SetText(kSelName, Path("SAVED"));
        d.SetText(kSelNewDescription, "Sample");
        d.Click(IDOK);
    });
    std::string started;
    driver.Expect("Macro information", [&](testsupport::DialogControl& d) {
        // Read before anything is typed, to see what the dialog was opened with. It is checked
        // after the command, when the script has surely run.
        started = d.Text(IDC_INFO_DESCRIPTION);
        d.SetText(IDC_INFO_HELPLINE, "Help text");
        d.Click(IDOK);
    });
    Command(CMD_FILE_SAVE);   // untitled: Save as
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(started, "Sample");   // the description typed in the file dialog
    const std::string file = Path("SAVED.MAC");
    // Compared as hex text, so a failure shows the bytes that differ in readable form.
    EXPECT_EQ(mtest::hex(ReadAll(file)), mtest::hex(HandWorkedFile()));
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(Title(Active()), file);
    EXPECT_FALSE(Program().untouched);
    std::string first = file;
    CharUpperBuffA(first.data(), static_cast<DWORD>(first.size()));
    // The window's title keeps the name as it was made, while the recent files hold it in upper
    // case, so the two need different expected texts.
    EXPECT_EQ(Program().recent[0], first);
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(Frame, SaveAsCancelledInTheInfoDialogWritesNothingButKeepsTheName) {
    Start();
    Doc().modified = true;
    testsupport::DialogDriver driver;
    ChooseFile(driver, "Save macro file as", Path("KEPT"));
    // The name was already accepted in the first dialog when the second is cancelled. So the file
    // must not exist and the document must still be marked as changed, but the recent files do
    // keep the name.
    driver.ExpectClick("Macro information", IDCANCEL);
    Command(CMD_FILE_SAVEAS);
    EXPECT_EQ(GetFileAttributesA(Path("KEPT.MAC").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Title(Active()), "<Untitled>");
    EXPECT_TRUE(Doc().modified);
    EXPECT_EQ(Program().recent[0].find("KEPT.MAC") != std::string::npos, true);
}

TEST_F(Frame, WrongPasswordBeepsAndKeepsTheWindowButTheRecentFileOpensReadOnly) {
    Start();
    WriteMacro(Path("LOCKED.MAC"), {"hidden"}, "secret");
    WriteMacro(Path("PLAIN.MAC"), {"one", "two"});
    testsupport::DialogDriver driver;
    ChooseFile(driver, "Open macro file", Path("PLAIN.MAC"));
    Command(CMD_FILE_OPEN);
    ASSERT_EQ(Doc().line_count(), 2u);

    ChooseFile(driver, "Open macro file", Path("LOCKED.MAC"));
    // Set after the file choice because the password is asked for once the file is known. Two
    // scripts left at 0 show that both dialogs really came.
    Password(driver, "wrong");
    Command(CMD_FILE_OPEN);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(Beeps(), 1u);
    // The window, its title and its two lines must be those of the file opened before: a refused
    // file must not have replaced anything on the way.
    EXPECT_EQ(Title(Active()), Path("PLAIN.MAC"));
    EXPECT_EQ(Doc().line_count(), 2u);

    // From the recent files the same answer opens it read-only.
    Program().recent = {Path("LOCKED.MAC"), "", "", ""};
    MacFrameUpdateRecentMenu(frame_);
    Password(driver, "wrong");
    Command(CMD_FILE_RECENT_FIRST);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    MacroWindowState* s = GetMacroWindowState(Active());
    EXPECT_TRUE(s->readOnly);
    EXPECT_EQ(Doc().line_count(), 1u);
    std::string upper = Path("LOCKED.MAC");
    CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    EXPECT_EQ(Title(Active()), upper);
    // ... and cannot be saved.
    EXPECT_EQ(MacFileSave(Active()), 0);
    EXPECT_EQ(MacFileSaveAs(Active()), 0);

    // With the right password Open makes it editable again.
    ChooseFile(driver, "Open macro file", Path("LOCKED.MAC"));
    Password(driver, "secret");
    Command(CMD_FILE_OPEN);
    // The read-only mark must not outlive the file it was set for: loading the same file with its
    // password has to clear it.
    EXPECT_FALSE(GetMacroWindowState(Active())->readOnly);
}

TEST_F(Frame, AnOldMacroAndAForeignFileAreNamedInTheirMessages) {
    Start();
    // Only the first 16 bytes tell the older format; the rest are zeros that bring the file to 200
    // bytes, so it is not turned away for being too short.
    Bytes old = Field("Z6MAC Vers 1.0\x1A", 16);
    old.resize(200, 0);
    WriteAll(Path("OLD.MAC"), old);
    WriteAll(Path("notes.txt"), Bytes(300, 'x'));
    std::string oldName = Path("old"), foreignName = Path("notes.txt");
    // Sent and not posted, so the string is still alive while it is used, and the message boxes
    // are recorded when the call returns. "old" is given without its extension and must be found
    // as OLD.MAC.
    SendMessageA(frame_, kFrameLoadFile, 0, reinterpret_cast<LPARAM>(oldName.c_str()));
    SendMessageA(frame_, kFrameLoadFile, 0, reinterpret_cast<LPARAM>(foreignName.c_str()));
    std::vector<Box> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    std::string upperOld = Path("OLD.MAC"), upperForeign = Path("NOTES.TXT");
    // The messages show the full path in upper case, so the folder's part has to be converted too
    // and not just the file name.
    CharUpperBuffA(upperOld.data(), static_cast<DWORD>(upperOld.size()));
    CharUpperBuffA(upperForeign.data(), static_cast<DWORD>(upperForeign.size()));
    EXPECT_EQ(shown[0].caption, "Load macro file");
    EXPECT_EQ(shown[0].text,
              "File '" + upperOld + "' is a Corvane Professional VI macro. It cannot be used with Corvane for Windows.");
    EXPECT_EQ(shown[0].style, 0x141u);
    EXPECT_EQ(shown[1].caption, "Load macro file");
    EXPECT_EQ(shown[1].text, "File '" + upperForeign + "' is not a Corvane for Windows macro file.");
    EXPECT_EQ(shown[1].style, 0x841u);
    EXPECT_EQ(Beeps(), 2u);
    // Neither file may have touched the window, which is still the empty one from the start.
    EXPECT_EQ(Title(Active()), "<Untitled>");
}

// Found through sFilesPath, whether loaded by name or named on the command
// line: the window and the recent files show the name as given, and Save
// writes the file where it was found.
TEST_F(Frame, AMacroFoundInTheFilesFolderKeepsTheNameAsGivenAndIsSavedThere) {
    // Two complete runs in one test, each with its own start and shut-down, so the second also
    // shows that MacShutDown leaves the program fit for a new start.
    for (const bool commandLine : {false, true}) {
        SCOPED_TRACE(commandLine ? "named on the command line" : "loaded by name");
        inst_.SetProfile("Macro Manager", "sFilesPath", dir_);
        WriteMacro(Path("FOUND.MAC"), {"first"});
        // Kept to see later that Save changed this very file and did not write a new one somewhere
        // else.
        const Bytes before = ReadAll(Path("FOUND.MAC"));
        Start(commandLine ? "FOUND" : "");
        if (!commandLine) SendMessageA(frame_, kFrameLoadFile, 0, reinterpret_cast<LPARAM>("FOUND"));
        testsupport::PumpMessages();
        ASSERT_EQ(Doc().line_count(), 1u);
        // The name without folder or extension, just as it was given, although the file was found
        // through the folder in the settings.
        EXPECT_EQ(Title(Active()), "FOUND");
        ASSERT_TRUE(MacDocInsertLine(Doc(), 1, ' ', 0, nullptr) >= 0);
        Doc().modified = true;
        Command(CMD_FILE_SAVE);
        EXPECT_NE(ReadAll(Path("FOUND.MAC")), before);
        EXPECT_EQ(GetFileAttributesA("FOUND.MAC"), INVALID_FILE_ATTRIBUTES);   // nothing in the current folder
        EXPECT_FALSE(Doc().modified);
        // No folder may appear in a recent name, because the name was given without one.
        for (const std::string& r : Program().recent) EXPECT_EQ(r.find('\\'), std::string::npos) << r;
        DestroyWindow(frame_);
        // The run was ended by hand, so TearDown must not touch the old handle; the lines below do
        // what it would do between two tests.
        frame_ = nullptr;
        MacShutDown(GetModuleHandleA(nullptr));
        DrainQuit();
    }
}

TEST_F(Frame, TheUnsavedPromptsAnswers) {
    Start();
    WriteMacro(Path("ASK.MAC"), {"one"});
    // The path is a temporary that lives until the end of this statement; that is long enough
    // because the message is sent and not posted.
    SendMessageA(frame_, kFrameLoadFile, 0, reinterpret_cast<LPARAM>(Path("ASK").c_str()));
    const Bytes before = ReadAll(Path("ASK.MAC"));
    auto change = [&] {
        // Adds a line at the top and sets the mark itself, because the engine's call works on the
        // document alone and the prompt looks at modified. The file has one line, so a changed
        // document has two.
        ASSERT_TRUE(MacDocInsertLine(Doc(), 0, '*', 0, nullptr) >= 0);
        Doc().modified = true;
    };
    change();
    // The answers that the replaced message boxes give, set before the command, as the box opens
    // while it runs.
    g_answers = {IDCANCEL};
    Command(CMD_FILE_NEW);
    std::vector<Box> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Save macro file");
    EXPECT_EQ(shown[0].text, "Macro '" + Path("ASK") + "' has not been saved.\nDo you wish to save it?");
    EXPECT_EQ(shown[0].style, 0x210u);
    // The same value as HELP_ASKSAVE, written out so that a change of the id is noticed here.
    EXPECT_EQ(shown[0].help, 8015u);
    EXPECT_EQ(Doc().line_count(), 2u);   // Cancel keeps everything
    EXPECT_EQ(ReadAll(Path("ASK.MAC")), before);

    g_answers = {IDNO};
    Command(CMD_FILE_NEW);
    EXPECT_EQ(Doc().line_count(), 0u);   // No: not saved, reset
    EXPECT_EQ(Title(Active()), "<Untitled>");
    EXPECT_EQ(ReadAll(Path("ASK.MAC")), before);

    SendMessageA(frame_, kFrameLoadFile, 0, reinterpret_cast<LPARAM>(Path("ASK").c_str()));
    change();
    g_answers = {IDYES};
    Command(CMD_FILE_NEW);
    EXPECT_EQ(Doc().line_count(), 0u);   // Yes: saved, then reset
    // Read with a document of its own, straight from the disk, to show that the added line was
    // written before the window was reset.
    MacroDocument reread(Program().env);
    ASSERT_TRUE(MacDocReadFile(reread, Path("ASK.MAC")));
    EXPECT_EQ(reread.line_count(), 2u);

    // Closing the program asks too; Cancel keeps it.
    change();
    g_boxes.clear();
    g_answers = {IDCANCEL};
    SendMessageA(frame_, WM_CLOSE, 0, 0);
    // Cancel in the question must stop the closing, and the question must come once and not for
    // each step of the way out.
    EXPECT_TRUE(IsWindow(frame_));
    EXPECT_EQ(Shown().size(), 1u);
    // While a macro records, Exit is refused with a beep; the session's end is not.
    MacFrameSetRunState(frame_, kRunRecording, false);
    g_boxes.clear();
    Command(CMD_FILE_EXIT);
    EXPECT_TRUE(IsWindow(frame_));
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_TRUE(Shown().empty());
    g_answers = {IDNO};
    // The end of the Windows session may not be held up by a recording. The answer 1 lets it go
    // on, but the user is still asked once about the changed macro.
    EXPECT_EQ(SendMessageA(frame_, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(Frame, TheDescriptionDialogKeepsItsLimitsAndAsksNoSaving) {
    Start();
    testsupport::DialogDriver driver;
    std::vector<LRESULT> limits;
    driver.Expect("Macro information", [&](testsupport::DialogControl& d) {
        for (int id : {IDC_INFO_DESCRIPTION, IDC_INFO_HELPLINE, IDC_INFO_PASSWORD})
            limits.push_back(SendMessageA(d.Item(id), EM_GETLIMITTEXT, 0, 0));
        EXPECT_TRUE(GetWindowLongA(d.Item(IDC_INFO_PASSWORD), GWL_STYLE) & ES_PASSWORD);
        EXPECT_EQ(GetFocus(), d.Item(IDC_INFO_DESCRIPTION));
        d.SetText(IDC_INFO_DESCRIPTION, "Changed");
        d.Click(IDOK);
    });
    Command(CMD_FILE_DESCRIPTION);
    // One less than the widths of the fields in the file, 41, 61 and 17, which leaves room for the
    // closing NUL.
    EXPECT_EQ(limits, (std::vector<LRESULT>{40, 60, 16}));
    EXPECT_EQ(Doc().description, "Changed");
    // A new description alone does not count as a change, so closing the window afterwards asks
    // nothing and the test ends without a macro window.
    EXPECT_FALSE(Doc().modified);
    Command(CMD_WINDOW_CLOSE);   // no question
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Active(), nullptr);
}

TEST_F(Frame, TheHandlersAnswerInsideTheFileDialogs) {
    Start();
    WriteMacro(Path("GOOD.MAC"), {"x"}, "", "Weekly report");
    WriteAll(Path("BAD.MAC"), Bytes(64, 'z'));
    testsupport::DialogDriver driver;
    std::vector<std::string> files;
    std::string description;
    std::vector<std::string> info;
    driver.Expect("Open macro file", [&](testsupport::DialogControl& d) {
        HWND list = d.Item(kSelFiles);
        for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char name[MAX_PATH] = "";
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            files.push_back(name);
        }
        d.SelectString(kSelFiles, "GOOD.MAC");
        description = d.Text(kSelDescription);
        // Opens the information dialog from inside this script, so the second script runs before
        // this one goes on to Cancel. Both must be set before the command.
        d.Click(kSelInfo);
        d.Click(IDCANCEL);
    });
    driver.Expect("File Information", [&](testsupport::DialogControl& d) {
        for (int id : {IDC_FI_DESCRIPTION, IDC_FI_NAME, IDC_FI_DATE, IDC_FI_TIME, IDC_FI_SIZE})
            info.push_back(d.Text(id));
        d.Click(IDOK);
    });
    // The file dialog lists the folder named in the settings, so this has to be set before the
    // command opens it.
    inst_.SetProfile("Macro Manager", "sFilesPath", dir_);
    Command(CMD_FILE_OPEN);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(files, std::vector<std::string>{"GOOD.MAC"});   // MACVALID leaves the foreign file out
    EXPECT_EQ(description, "Weekly report");
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(info[0], "Weekly report");
    // This dialog shows the path in lower case, unlike the recent files and the messages.
    std::string lower = Path("GOOD.MAC");
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    EXPECT_EQ(info[1], lower);
    DWORD day = 0, size = 0;
    WORD minutes = 0;
    // Date, time and size are read by the tools library and formatted by its own functions, so the
    // expected texts follow the same international settings as the dialog.
    ASSERT_TRUE(FILEINFO(Path("GOOD.MAC").c_str(), &day, &minutes, &size));
    char text[CVN_TEXT_MAX];
    EXPECT_EQ(info[2], STRDATE(static_cast<int32_t>(day), text, DATE_FORM_SHORT));
    EXPECT_EQ(info[3], STRTIME(static_cast<int16_t>(minutes), text));
    EXPECT_EQ(info[4], std::to_string(size));
    EXPECT_EQ(MACINFO(Path("BAD.MAC").c_str()), FALSE);   // a foreign file: no dialog
    // The file dialogs offer creating, deleting and renaming; the three handlers must refuse all
    // of it, and the file must still be there afterwards.
    EXPECT_FALSE(MACCREATE(Path("GOOD.MAC").c_str()) || MACDELETE(Path("GOOD.MAC").c_str()) ||
                 MACRENAME(Path("GOOD.MAC").c_str()));
    EXPECT_NE(GetFileAttributesA(Path("GOOD.MAC").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Frame, TheDescriptionHandlerWritesAtMostFortyCharacters) {
    Start();
    WriteMacro(Path("LONG.MAC"), {"x"});
    Bytes bytes = ReadAll(Path("LONG.MAC"));
    // The description field begins right after the header and is 41 bytes wide. Filled to the end,
    // it has no NUL to stop a careless copy.
    std::memset(bytes.data() + MacroFileHeader::kSize, 'd', 41);   // a description field without its NUL
    WriteAll(Path("LONG.MAC"), bytes);
    char text[64];
    std::memset(text, '#', sizeof text);
    ASSERT_TRUE(MACDESCRIPTION(Path("LONG.MAC").c_str(), text));
    EXPECT_EQ(std::string(text), std::string(40, 'd'));
    // Forty characters and a NUL fill the places 0 to 40, so the mark at 41 must be untouched; a
    // changed mark would mean that the handler wrote past its limit.
    EXPECT_EQ(text[41], '#');
    EXPECT_FALSE(MACDESCRIPTION(Path("NONE.MAC").c_str(), text));
}

TEST_F(Frame, ASaveIntoAReadOnlyFolderLeavesTheOldFileWhole) {
    Start();
    const std::string locked = dir_ + "\\RO";
    CreateDirectoryA(locked.c_str(), nullptr);
    // The file is written and loaded while the folder still takes files; the folder is closed to
    // writing only after the document has been changed.
    const std::string file = locked + "\\KEEP.MAC";
    WriteMacro(file, {"old text"});
    const Bytes before = ReadAll(file);
    SendMessageA(frame_, kFrameLoadFile, 0, reinterpret_cast<LPARAM>(file.c_str()));
    ASSERT_EQ(Doc().line_count(), 1u);
    ASSERT_TRUE(MacDocInsertLine(Doc(), 1, '*', 0, nullptr) >= 0);
    Doc().modified = true;
    // The folder refuses new files. Wine lets a process that runs as root
    // write into a read-only folder, so a folder in the place of the
    // temporary file makes the folder refuse it the same way.
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    // This is the name under which a save first writes the new text. With a folder in its place
    // the temporary file cannot be made, and the old file must then stay as it is.
    CreateDirectoryA((file + ".~tmp").c_str(), nullptr);
    g_boxes.clear();
    Command(CMD_FILE_SAVE);
    // Undone before the checks, so that the folder can be removed after the test even when a check
    // fails.
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA((file + ".~tmp").c_str());
    EXPECT_EQ(ReadAll(file), before);
    // A failed save must leave the document marked as changed; otherwise it could be closed
    // without a question and the work would be lost.
    EXPECT_TRUE(Doc().modified);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(Frame, AHandedOverCommandLineRunsLaterAndIsLengthChecked) {
    Start();
    WriteMacro(Path("SECOND.MAC"), {"a", "b", "c"});
    const std::string line = Path("SECOND") + " /play";
    std::vector<uint8_t> bytes = MacMakeHandOver(line);
    // The same message that MacHandToRunningInstance sends, made in this process. The answer 1
    // only says that the text was taken; the window and the file come when the messages are
    // pumped.
    COPYDATASTRUCT cds = {kMacHandOverData, static_cast<DWORD>(bytes.size()), bytes.data()};
    EXPECT_EQ(SendMessageA(frame_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
    testsupport::PumpMessages();
    EXPECT_EQ(Title(Active()), Path("SECOND"));
    EXPECT_EQ(Doc().line_count(), 3u);

    // A text without its end, or longer than the hand-over takes, is refused.
    std::vector<uint8_t> unended(16, 'x');
    COPYDATASTRUCT bad = {kMacHandOverData, static_cast<DWORD>(unended.size()), unended.data()};
    EXPECT_EQ(SendMessageA(frame_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&bad)), 0);
    // The counterpart: the text is ended, but the data is one byte over the limit, so the length
    // alone must be enough to refuse it.
    std::vector<uint8_t> big(kMacHandOverMax + 1, 0);
    COPYDATASTRUCT large = {kMacHandOverData, static_cast<DWORD>(big.size()), big.data()};
    EXPECT_EQ(SendMessageA(frame_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&large)), 0);
    testsupport::PumpMessages();
    int windows = 0;
    for (HWND w = MacWindowFirst(frame_, nullptr); w; w = MacWindowNext(frame_, nullptr)) ++windows;
    // One window from the start and one for the command line that was accepted; the two refused
    // ones must not have opened any.
    EXPECT_EQ(windows, 2);
}

}  // namespace
}  // namespace zmacro
