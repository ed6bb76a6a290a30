// The contact program's frame in this process: start-up on a throw-away
// installation, menus and rights, commands, suite messages, help, progress
// and shut-down.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "common/textload.h"
#include "contact/card/frame.h"
#include "contact/card/card.h"
#include "contact/card/frameutil.h"
#include "contact/card/logic/menurules.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/suite.h"
#include "contact/card/toolbars.h"
#include "controls/cvnctl.h"
#include "platform/cvndb.h"
#include "platform/cvndde.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using testsupport::AllRights;
using testsupport::RightsWords;

// Texts of the message boxes shown since SetUp, in order. Tests read it both ways: empty proves
// that nothing complained, and a count of one proves that exactly one complaint came up.
std::vector<std::string> g_boxes;
// Installed with CvnMsgSetScript, so a box is answered with OK by code and no test waits for a
// user. A box without text still adds an entry, which keeps the count of boxes right.
int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void*) {
    g_boxes.push_back(shown->text ? shown->text : "");
    return IDOK;
}

// One recorded help request. For HELP_CONTEXT the data is the context number, which is how the F1
// test tells which topic was asked for.
struct HelpCall {
    UINT command;
    ULONG_PTR data;
};
std::vector<HelpCall> g_help;
// Takes the place of the help viewer, with WinHelp's parameters. TRUE reports success, so the
// caller goes on as if the help had been opened.
BOOL CVNAPI RecordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
    g_help.push_back({command, data});
    return TRUE;
}

// Empties the thread's queue between tests. PeekMessage, unlike GetMessage, returns true for
// WM_QUIT as well, so the loop drops a quit message and carries on with what is behind it. A quit
// left by one closed frame would otherwise be met by the next test's message loop.
void DrainQuit() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT) DispatchMessageA(&m);
}

// MF_BYCOMMAND looks through the pop-ups too, so the bar's handle is enough to find an item at any
// depth. The result is -1 when no item has the id.
UINT MenuState(HWND frame, UINT id) { return GetMenuState(GetMenu(frame), id, MF_BYCOMMAND); }
// The -1 of a missing item has every bit set, MF_GRAYED included, so it is ruled out before the
// bit is tested. A command that is not in the menu thus counts as not grey.
bool Grey(HWND frame, UINT id) {
    UINT s = MenuState(frame, id);
    return s != static_cast<UINT>(-1) && (s & MF_GRAYED);
}

// Gives each test its own installation and, once Start is called, a running frame. Profile values
// that start-up reads must be set between SetUp and Start; a test that needs no frame leaves Start
// out, and frame_ stays null.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        // Window classes are registered for the whole process, and registering a name twice fails.
        // The static runs the registration once, at the first test, and keeps its result for the
        // later ones.
        static bool registered = RegisterContactClasses(GetModuleHandleA(nullptr));
        ASSERT_TRUE(registered);
        CvnMsgSetScript(AnswerBoxes, nullptr);
        SETWINHELPPROC(RecordHelp);
        g_boxes.clear();
        g_help.clear();
        // Points the first tool bar at a file under the throw-away root. The closing test looks
        // for this very file after the frame has gone.
        inst_.SetProfile("Contact Manager", "sToolBar1", inst_.root() + "\\BAR1.TLB");
        inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
    }
    // The frame may be missing because Start was not called or failed, or already destroyed
    // because the test closed it; both are checked before DestroyWindow. FrameExitInstance runs in
    // all these cases, and the queue is emptied after it so that messages from the shut-down are
    // gone too.
    void TearDown() override {
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        FrameExitInstance(GetModuleHandleA(nullptr));
        DrainQuit();
        // Taken away last, so that a box raised while the window or the program shuts down is
        // still answered.
        CvnMsgSetScript(nullptr, nullptr);
        SETWINHELPPROC(nullptr);
    }
    // Signs ANNA in with the given rights and creates the frame. It returns void because the
    // ASSERT macros need that. Rights are fixed before the frame exists, so a test that wants
    // fewer must pass them in here.
    void Start(const RightsWords& rights) {
        inst_.AddUser("ANNA", "Anna Berg", rights);
        inst_.SignInAs("ANNA");
        // Without cards of a last session the database selection comes up
        // once the frame runs; it is cancelled here.
        testsupport::DialogDriver startup;
        // The driver above has to exist before this call and until the messages below are pumped,
        // since the selection dialog comes up in that time. It ends with Start, so a driver made
        // later by a test lists just that test's dialogs.
        frame_ = FrameInitInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr) << (g_boxes.empty() ? "" : g_boxes.back());
        testsupport::PumpMessages();
    }
    testsupport::Installation inst_;
    HWND frame_ = nullptr;
};

// Checks the frame as start-up leaves it, before any command: title, menu order, grey pop-ups,
// which bars are visible, and how the child windows share the client area.
TEST_F(Frame, StartsWithItsMenusBarsAndStatusBar) {
    Start(AllRights());
    EXPECT_TRUE(Program().ready);
    char title[64];
    GetWindowTextA(frame_, title, sizeof title);
    EXPECT_STREQ(title, "Corvane Contact Manager : ANNA");  // docking not in use

    HMENU bar = GetMenu(frame_);
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        // Cleared for each item, so an item without text adds an empty name rather than the name
        // before it, and the comparison shows the gap at its place.
        char t[32] = "";
        GetMenuStringA(bar, i, t, sizeof t, MF_BYPOSITION);
        names.push_back(t);
    }
    const std::vector<std::string> want = {"&File",  "&Edit",  "&Search", "&View", "&Print",
                                           "&Group", "&Other", "&Macro",  "&Card", "&Help"};
    EXPECT_EQ(names, want);
    // Without a card the card pop-ups are grey; File and the shared ones are not.
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(GetMenuState(bar, i, MF_BYPOSITION) & MF_GRAYED) << i;
    // For an item that opens a pop-up, GetMenuState returns the flags in the low byte and the
    // number of items in the high byte. MF_GRAYED lies in the low byte, so the item count cannot
    // disturb this test.
    EXPECT_FALSE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(bar, 7, MF_BYPOSITION) & MF_GRAYED);

    HWND status = GetDlgItem(frame_, ID_STATUSBAR);
    ASSERT_NE(status, nullptr);
    char cls[64];
    GetClassNameA(status, cls, sizeof cls);
    EXPECT_STREQ(cls, STATUSBAR_CLASS);
    EXPECT_TRUE(IsWindowVisible(status));
    EXPECT_NE(GetDlgItem(frame_, ID_LAUNCHBAR), nullptr);
    FrameState* s = GetFrameState(frame_);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(ISMACROTOOLBAR(s->shownToolbar));
    EXPECT_EQ(s->shownToolbar, s->toolbars[0]);
    // IsWindowVisible is true only if the parents are visible as well, so this count has a meaning
    // because Start shows the frame. The sum must be one: the tool bars share one place, and the
    // one shown is the first.
    int shown = 0;
    for (HWND t : s->toolbars) shown += IsWindowVisible(t) ? 1 : 0;
    EXPECT_EQ(shown, 1);

    // The status bar sits at the bottom, the tool bar at the top, the MDI
    // client between them, and the database tab strip under the client,
    // as high as font C and 4 pixels.
    RECT client, sb, mdi, tabs;
    GetClientRect(frame_, &client);
    GetWindowRect(status, &sb);
    GetWindowRect(s->mdiClient, &mdi);
    ASSERT_NE(s->tabStrip, nullptr);
    EXPECT_EQ(GetDlgCtrlID(s->tabStrip), 119);
    EXPECT_TRUE(IsWindowVisible(s->tabStrip));
    GetWindowRect(s->tabStrip, &tabs);
    // A RECT is two points in a row, so a count of 2 converts both corners from screen to frame
    // client coordinates. The rectangles can then be compared directly, and the equal edges below
    // prove that the windows meet without a gap or an overlap.
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&sb), 2);
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&mdi), 2);
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&tabs), 2);
    EXPECT_EQ(sb.bottom, client.bottom);
    EXPECT_EQ(mdi.top, CVNMACRO_TOOLBAR_HEIGHT);
    EXPECT_EQ(mdi.bottom, tabs.top);
    // The status panel lies between the tab strip and the status bar.
    ASSERT_NE(s->statusPanel, nullptr);
    RECT panel;
    GetWindowRect(s->statusPanel, &panel);
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&panel), 2);
    EXPECT_EQ(tabs.bottom, panel.top);
    EXPECT_EQ(panel.bottom, sb.top);
    // The expected height comes from the settings and card units the program holds now, so the
    // check holds for whatever panel setting is in force.
    EXPECT_EQ(panel.bottom - panel.top, StatusPanelHeight(Program().settings.statusPanel, CardUnitsNow().my));
    EXPECT_EQ(tabs.bottom - tabs.top, Program().metrics[kFontC].tmHeight + 4);

    // The launch pop-up: the programs, a separator before the clock.
    HMENU other = GetSubMenu(bar, 6);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(GetMenuItemID(other, 0), static_cast<UINT>(CMD_LAUNCH_WP));
    EXPECT_TRUE(GetMenuState(other, 3, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(other, 4), static_cast<UINT>(CMD_LAUNCH_CLOCK));
}

// Covers the two barriers a command meets: the grey item in the menu, and the refusal when
// WM_COMMAND arrives anyway. Keys and macros reach the frame without passing the menu, so greying
// alone would not be enough.
TEST_F(Frame, CardCommandsAreGreyWithoutACardAndDoNothing) {
    Start(AllRights());
    testsupport::DialogDriver driver;
    for (UINT id : {CMD_CARD_CLOSE, CMD_DB_CONFIG, CMD_IMPORT}) {
        // Windows sends WM_INITMENU when the user opens a menu. Nobody opens one here, so it is
        // sent by hand to bring the grey states up to date before they are read.
        SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
        EXPECT_TRUE(Grey(frame_, id)) << id;
        SendMessageA(frame_, WM_COMMAND, id, 0);
    }
    testsupport::PumpMessages();
    EXPECT_TRUE(driver.shown().empty());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_FALSE(Grey(frame_, CMD_EXIT));
    EXPECT_FALSE(Grey(frame_, CMD_ABOUT));
    EXPECT_FALSE(Grey(frame_, CMD_LAUNCH_TIME));
}

// Every command of every menu bar is carried out: it is built, and the
// card view bar's are in one of the frame's two tables (or the user launch
// items). The mail forms and the search window switch are enabled without
// a card, the card commands grey.
TEST_F(Frame, EveryMenuCommandHasItsHandler) {
    Start(AllRights());
    FrameState* s = GetFrameState(frame_);
    ASSERT_NE(s, nullptr);
    std::vector<UINT> unbuilt, unhandled;
    // A std::function, because the lambda has to call itself by name. A null menu ends the loop at
    // once, and the depth limit stops the descent at five levels.
    std::function<void(HMENU, bool, int)> walk = [&](HMENU menu, bool cardView, int depth) {
        for (int i = 0; menu && depth < 5 && i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                walk(sub, cardView, depth + 1);
                continue;
            }
            const UINT id = GetMenuItemID(menu, i);
            // Separators have id 0, and GetMenuItemID gives -1 for a pop-up. Neither is a command,
            // and ids from ID_FIRST_MDI_CHILD up are left out of the check as well.
            if (id == 0 || id == static_cast<UINT>(-1) || id >= ID_FIRST_MDI_CHILD) continue;
            if (!CommandIsBuilt(static_cast<uint16_t>(id))) unbuilt.push_back(id);
            // User launch items need no entry in the two tables, but they have already passed the
            // CommandIsBuilt check above.
            const bool user = id >= CMD_LAUNCH_USER_FIRST && id <= CMD_LAUNCH_USER_LAST;
            if (cardView && !user && !IsFrameCommand(static_cast<uint16_t>(id)) &&
                !IsCardCommand(static_cast<uint16_t>(id)))
                unhandled.push_back(id);
        }
    };
    // The four bars are all walked for built commands, while the table check applies to the card
    // view bar alone. The ids are collected and compared with an empty list, so a failure prints
    // all the offending commands at once.
    for (int set = 0; set < 4; ++set) walk(s->bars[set], set == kSetCardView, 0);
    EXPECT_EQ(unbuilt, std::vector<UINT>{});
    EXPECT_EQ(unhandled, std::vector<UINT>{});

    SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
    const struct {
        UINT id;
        bool grey;
    } noCard[] = {
        {CMD_SEND_NOTE, false},  {CMD_SEND_PHONE, false}, {CMD_SEND_MERGE, false}, {CMD_SEARCH_WINDOW, false},
        {CMD_FILE_OPEN, false},  {CMD_FILE_NEW, false},   {CMD_EXIT, false},       {CMD_PREFERENCES, false},
        {CMD_CARD_CLOSE, true},  {CMD_DB_CONFIG, true},   {CMD_IMPORT, true},      {CMD_EXPORT, true},
        {CMD_SEARCH_OPEN, true}, {CMD_INSERT, true},      {CMD_FILE_MERGE, true},  {CMD_NOTEPAD, true},
    };
    // The ids are read from the bar the frame shows without a card, after the WM_INITMENU above
    // has set the states.
    for (const auto& c : noCard) EXPECT_EQ(Grey(frame_, c.id), c.grey) << c.id;
}

// The status panel's scroll buttons point the way they move the bar: the
// earlier one left, the later one right, pressed or not. The triangle's
// tip is its column with the fewest black pixels.
TEST(StatusPanelButtons, EarlierPointsLeftAndLaterRight) {
    // Needs no frame: the bitmaps are read straight from the resources of the test's own module.
    const struct {
        const char* name;
        bool left;
    } cases[] = {{"PrevYearBmp", true}, {"SelPrevYearBmp", true}, {"NextYearBmp", false}, {"SelNextYearBmp", false}};
    for (const auto& c : cases) {
        HBITMAP bmp = LoadBitmapA(GetModuleHandleA(nullptr), c.name);
        ASSERT_NE(bmp, nullptr) << c.name;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 16;
        // A negative height asks for the rows from the top down, so px[y * 16 + x] is column x of
        // row y. At 32 bits a pixel the rows need no padding.
        bi.bmiHeader.biHeight = -16;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        uint32_t px[16 * 16] = {};
        HDC dc = GetDC(nullptr);
        // GetDIBits returns the number of rows it copied, so 16 means the whole picture arrived.
        // The DC serves just for the conversion; the bitmap must not be selected into one during
        // the call.
        ASSERT_EQ(GetDIBits(dc, bmp, 0, 16, px, &bi, DIB_RGB_COLORS), 16) << c.name;
        ReleaseDC(nullptr, dc);
        DeleteObject(bmp);
        // Example: columns 5, 6 and 7 with 1, 3 and 5 black pixels give tip 5 and base 7, so the
        // arrow points left. With 5, 3 and 1 the tip is 7, the base 5, and it points right. The
        // start value 99 is above the 12 rows a column can count.
        int tip = -1, base = -1, fewest = 99, most = 0;
        for (int x = 2; x < 14; ++x) {  // inside the button's edges
            int n = 0;
            for (int y = 2; y < 14; ++y) n += (px[y * 16 + x] & 0xFFFFFF) == 0;
            // A column without black lies outside the triangle. Counted, its 0 would win as the
            // fewest and put the tip beside the arrow.
            if (n == 0) continue;
            if (n < fewest) fewest = n, tip = x;
            if (n > most) most = n, base = x;
        }
        ASSERT_GE(tip, 0) << c.name;
        EXPECT_EQ(tip < base, c.left) << c.name << " tip " << tip << " base " << base;
    }
}

// "Use search window" switches the automatic search list and its check mark.
TEST_F(Frame, UseSearchWindowSwitchesTheSearchList) {
    Start(AllRights());
    FrameState* s = GetFrameState(frame_);
    ASSERT_NE(s, nullptr);
    // Two rounds cover both directions whatever the setting was at first, and leave it as it was
    // found. The check mark is read without a WM_INITMENU in between, so the command itself has to
    // set it.
    for (int round = 0; round < 2; ++round) {
        const bool before = Program().settings.showList != 0;
        SendMessageA(frame_, WM_COMMAND, CMD_SEARCH_WINDOW, 0);
        EXPECT_EQ(Program().settings.showList != 0, !before);
        EXPECT_EQ((GetMenuState(s->bars[kSetCardView], CMD_SEARCH_WINDOW, MF_BYCOMMAND) & MF_CHECKED) != 0, !before);
    }
}

// The menu texts carry their key after a tab.
TEST_F(Frame, AcceleratorTextsFollowATab) {
    Start(AllRights());
    char text[96] = "";
    GetMenuStringA(GetMenu(frame_), CMD_SEARCH_OPEN, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Open search &window\tSpace");
}

TEST_F(Frame, PlayIsGreyWithoutThePlayRight) {
    RightsWords rights = AllRights();
    // Clears bit 5 of the second rights word and leaves the others: 1 << 5 is 0x20, and its
    // complement cut to 16 bits is 0xFFDF. Play needs this bit; recording does not, as the checks
    // below show.
    rights[1] &= static_cast<uint16_t>(~(1u << 5));
    Start(rights);
    SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
    EXPECT_TRUE(Grey(frame_, CMD_MACRO_PLAY));
    EXPECT_FALSE(Grey(frame_, CMD_MACRO_RECORD));
    // The key or a macro does nothing either: no Play Macro dialog.
    testsupport::DialogDriver driver;
    SendMessageA(frame_, WM_COMMAND, CMD_MACRO_PLAY, 0);
    testsupport::PumpMessages();
    EXPECT_TRUE(driver.shown().empty());
}

// The counterpart of the test above: the same command, with the right in place, brings up the
// dialog. Together they show that the right decides, and not some other state of the frame.
TEST_F(Frame, PlayAsksForTheMacroWithThePlayRight) {
    Start(AllRights());
    SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
    EXPECT_FALSE(Grey(frame_, CMD_MACRO_PLAY));
    testsupport::DialogDriver driver;
    SendMessageA(frame_, WM_COMMAND, CMD_MACRO_PLAY, 0);
    testsupport::PumpMessages();
    // Asserted rather than expected, because the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(driver.shown().size(), 1u);
    EXPECT_EQ(driver.shown()[0].caption, "Play Macro");
}

TEST_F(Frame, RecordRightGreysRecordAndToolbarItems) {
    RightsWords rights = AllRights();
    // Clears bit 6 (mask 0xFFBF). This right covers recording and also editing and loading tool
    // bars, while playing and the macro manager stay open without it.
    rights[1] &= static_cast<uint16_t>(~(1u << 6));
    Start(rights);
    SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
    for (UINT id : {CMD_MACRO_RECORD, CMD_MACRO_EDITBAR, CMD_MACRO_LOADBAR}) EXPECT_TRUE(Grey(frame_, id)) << id;
    EXPECT_FALSE(Grey(frame_, CMD_MACRO_PLAY));
    EXPECT_FALSE(Grey(frame_, CMD_MACRO_MANAGER));
}

TEST_F(Frame, MenuSelectionKeepsTheItemsHelpContext) {
    Start(AllRights());
    HANDLE help = Program().helpStack;
    ASSERT_NE(help, nullptr);
    // The context in force before a menu opens. It must come back when the menu closes, or F1
    // would go on showing help for the last item touched.
    DWORD before = GETHELPCONTEXT(help);
    HMENU file = GetSubMenu(GetMenu(frame_), 0);
    // WM_MENUSELECT as Windows sends it: the low word is the command, the high word the flags, and
    // lParam the menu. The messages are sent by hand, so no menu has to be opened on the screen.
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(CMD_EXIT, MF_STRING), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(CMD_EXIT));
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(CMD_FILE_NEW, MF_STRING), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(CMD_FILE_NEW));
    // A pop-up keeps the last item's context.
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(7, MF_POPUP), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(CMD_FILE_NEW));
    // Flags of 0xFFFF with a null menu are Windows' sign that the menu has closed.
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(GETHELPCONTEXT(help), before);

    // F1 in a menu: the hook eats it and asks the frame for help, which
    // shows the context then current.
    PUSHHELPCONTEXT(help, CMD_EXIT);
    MSG key = {frame_, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    // The hook's result follows the rule for message filters: 1 keeps the message from going
    // further, 0 passes it on. F1 is swallowed, and F2 below is left to the dialog.
    EXPECT_EQ(HELPMSGFILTER(MSGF_MENU, 0, reinterpret_cast<LPARAM>(&key)), 1);
    MSG other = {frame_, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    EXPECT_EQ(HELPMSGFILTER(MSGF_DIALOGBOX, 0, reinterpret_cast<LPARAM>(&other)), 0);
    MSG posted;
    // The filter takes kFrameShowHelp alone out of the queue. Finding it there shows that the hook
    // posts the request; the help call follows when the message is dispatched.
    ASSERT_TRUE(PeekMessageA(&posted, frame_, kFrameShowHelp, kFrameShowHelp, PM_REMOVE));
    DispatchMessageA(&posted);
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(g_help[0].data, static_cast<ULONG_PTR>(CMD_EXIT));
    POPHELPCONTEXT(help);
}

// Follows one progress window through its life: opening disables the frame, text and percentage
// are read back from the control, a cancel is noticed by polling, and closing enables the frame
// and forgets the window.
TEST_F(Frame, ProgressDisablesTheFrameUntilClosedAndReportsCancel) {
    Start(AllRights());
    HWND w = ProgressOpen(frame_, TRUE);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ProgressWindowOf(frame_), w);
    EXPECT_FALSE(IsWindowEnabled(frame_));
    ProgressSetText(frame_, "Copying");
    ProgressSetPercent(frame_, 40);
    char text[32] = "";
    SendMessageA(w, CVNSTATUS_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Copying");
    EXPECT_EQ(SendMessageA(w, CVNSTATUS_GETSCALE, 0, 0), 40);
    // A poll of 1 means go on and 0 means the user has cancelled, so a long operation can use the
    // result as its loop condition.
    EXPECT_EQ(ProgressPoll(frame_), 1);
    // Posted, not sent: the cancel waits in the queue until the next poll handles messages. That
    // is how a click reaches an operation that runs no message loop of its own.
    PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(ProgressPoll(frame_), 0);
    EXPECT_EQ(ProgressPoll(frame_), 0);  // stays cancelled
    ProgressClose(frame_);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(ProgressWindowOf(frame_), nullptr);
    // Without a window the calls do nothing and polling goes on.
    ProgressSetText(frame_, "x");
    EXPECT_EQ(ProgressPoll(frame_), 1);
}

TEST_F(Frame, ProgressScopeEnablesTheFrameOnEveryWayOut) {
    Start(AllRights());
    // The scope object opens the progress window and closes it when it is destroyed, so the early
    // return needs no clean-up of its own. In the other path the poll is evaluated before the
    // scope ends, while the window is still there.
    auto operation = [&](bool fail) -> bool {
        ProgressScope progress(frame_, TRUE);
        EXPECT_FALSE(IsWindowEnabled(frame_));
        if (fail) return false;
        return ProgressPoll(frame_) != 0;
    };
    EXPECT_FALSE(operation(true));
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_TRUE(operation(false));
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(Frame, AnswersPresenceForTheContactProgramOnly) {
    Start(AllRights());
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    // The asker fills in the program it looks for and leaves the rest zero. The reply is a record
    // of the same size in which the frame has put its window and its two flags.
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramContact);
    suitemsg::Answer a;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kPresence, q, sizeof q, &a));
    EXPECT_EQ(a.result, 1);
    ASSERT_TRUE(a.replied);
    ASSERT_EQ(a.reply.size(), sizeof q);
    EXPECT_EQ(suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data())), frame_);
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::One>(a.reply.data()), 1u);
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()), 1u);

    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramTimeManager);
    suitemsg::Answer b;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kPresence, q, sizeof q, &b));
    // The message was delivered, as the assertion before shows, but a frame asked about another
    // program answers 0 and sends no record back.
    EXPECT_EQ(b.result, 0);
    EXPECT_FALSE(b.replied);
    // A short record is not read.
    suitemsg::Answer c;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kPresence, q, 4, &c));
    EXPECT_EQ(c.result, 0);

    suitemsg::Answer live;
    // The liveness question carries no record; a frame that answers at all answers 1.
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kLiveness, nullptr, 0, &live));
    EXPECT_EQ(live.result, 1);
}

TEST_F(Frame, FreesNoLibraryItDidNotLoadOrStillUses) {
    Start(AllRights());
    HMODULE controls = GetModuleHandleA("CVNCTL.DLL");
    ASSERT_NE(controls, nullptr);
    // This load belongs to the test, which gives it back with FreeLibrary at the end. The frame
    // knows nothing of it and so must not release it.
    HMODULE other = LoadLibraryA("CVNLINK.DLL");
    ASSERT_NE(other, nullptr);
    for (HMODULE m : {controls, other}) {
        uint64_t v = reinterpret_cast<UINT_PTR>(m);
        uint8_t rec[suitemsg::FreeLibraryRecord::kSize];
        // The handle travels as two 32-bit halves so that the record is the same for 32-bit and
        // 64-bit programs: 0x7FF812340000 goes as low 0x12340000 and high 0x7FF8. The value is
        // widened to 64 bits first, because shifting a 32-bit value by 32 is undefined.
        codec::put<suitemsg::FreeLibraryRecord::ModuleLow>(rec, static_cast<uint32_t>(v));
        codec::put<suitemsg::FreeLibraryRecord::ModuleHigh>(rec, static_cast<uint32_t>(v >> 32));
        // Many times over: a count that dropped would unload the library.
        for (int i = 0; i < 5; ++i) suitemsg::Send(frame_, suitemsg::kFreeLibrary, rec, sizeof rec);
    }
    // GetModuleHandle does not raise the load count, so the check does not itself keep the library
    // loaded. An unloaded library would give null here.
    EXPECT_EQ(GetModuleHandleA("CVNCTL.DLL"), controls);
    EXPECT_EQ(GetModuleHandleA("CVNLINK.DLL"), other);
    // The status bar of the library still works.
    EXPECT_GT(SendMessageA(GetDlgItem(frame_, ID_STATUSBAR), STB_GETHEIGHT, 0, 0), 0);
    FreeLibrary(other);
}

TEST_F(Frame, MacroPlayDisablesTheFrameAndItsEndEnablesIt) {
    Start(AllRights());
    // The call a starting macro makes on the frame. The frame is disabled so that the user's input
    // does not mix with what the macro plays; FrameMacroStopped undoes this and is also the end of
    // a recording.
    FrameMacroPlayStarted(frame_);
    EXPECT_TRUE(Program().playing);
    EXPECT_FALSE(IsWindowEnabled(frame_));
    SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
    EXPECT_TRUE(Grey(frame_, CMD_MACRO_RECORD));
    FrameMacroStopped(frame_);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_FALSE(Program().playing);

    // Recording turns Record into Stop recording and greys Play.
    FrameMacroRecordStarted(frame_);
    HMENU macro = GetFrameState(frame_)->macroPopup;
    char t[64];
    // Looked up by position because the id changes with the text: item 1 is Record or Stop
    // recording, and item 0 is Play. No WM_INITMENU is sent here, so the change has to be made
    // when the recording starts.
    GetMenuStringA(macro, 1, t, sizeof t, MF_BYPOSITION);
    EXPECT_STREQ(t, "&Stop recording\tShift+F4");
    EXPECT_EQ(GetMenuItemID(macro, 1), static_cast<UINT>(CMD_MACRO_STOP));
    EXPECT_TRUE(GetMenuState(macro, 0, MF_BYPOSITION) & MF_GRAYED);
    FrameMacroStopped(frame_);
    GetMenuStringA(macro, 1, t, sizeof t, MF_BYPOSITION);
    EXPECT_STREQ(t, "&Record\tShift+F4");
    EXPECT_FALSE(GetMenuState(macro, 0, MF_BYPOSITION) & MF_GRAYED);

    // A macro manager that ends while it plays leaves no disabled frame.
    FrameMacroPlayStarted(frame_);
    // The ending message carries the identity of the program that ends. The frame must treat the
    // macro manager's end like a stop, since no other call to enable it would follow.
    std::vector<uint8_t> ending = suitemsg::BuildProgramIdentity(suitemsg::kProgramMacro, "ZMACRO");
    suitemsg::Send(frame_, suitemsg::kEnding, ending.data(), ending.size());
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_FALSE(Program().playing);
}

TEST_F(Frame, ClosingWritesTheSettingsBack) {
    Start(AllRights());
    // Sizes that are easy to recognise in the profile afterwards. SWP_NOZORDER makes the null
    // window argument count for nothing.
    SetWindowPos(frame_, nullptr, 40, 30, 500, 400, SWP_NOZORDER);
    SendMessageA(frame_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame_));
    // The default of -1 tells a missing entry from a stored value, a stored 0 included. WM_CLOSE
    // was sent, not posted, so the settings have been written by the time it returns.
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iXpos", -1), 40);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iYpos", -1), 30);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iWidth", -1), 500);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iHeight", -1), 400);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iIsZoomed", -1), 0);
    EXPECT_NE(GetFileAttributesA((inst_.root() + "\\BAR1.TLB").c_str()), INVALID_FILE_ATTRIBUTES);
    MSG quit;
    // Closing the frame must also end the program's message loop, which takes a WM_QUIT in the
    // queue. It is removed here.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Frame, KeysPassTheQuickKeysThenTheAcceleratorTable) {
    Start(AllRights());
    FrameState* s = GetFrameState(frame_);
    // A button with a quick key, put on the tool bar that is shown. Modifiers of 0 mean F11
    // without Shift or Ctrl.
    CvnMacroButton button = {};
    lstrcpyA(button.caption, "Dial");
    lstrcpyA(button.macro, "DIALOUT");
    button.key = VK_F11;
    button.modifiers = 0;
    ASSERT_TRUE(CvnMacroSetButtons(s->shownToolbar, &button, 1));

    // F4 is Play in the table: the Play Macro dialog asks for a name.
    testsupport::DialogDriver driver;
    // The key goes straight to FrameTranslateMessage, the step the message loop takes for each
    // message, so the order of quick keys and accelerators is tested without running the loop.
    MSG f4 = {frame_, WM_KEYDOWN, VK_F4, testsupport::KeyLParam(VK_F4, false, false), 0, {0, 0}};
    FrameTranslateMessage(frame_, &f4);
    testsupport::PumpMessages();
    ASSERT_EQ(driver.shown().size(), 1u);
    EXPECT_EQ(driver.shown()[0].caption, "Play Macro");

    // F11 is the button's quick key: the bar plays its macro (the macro
    // manager does not run here, which the bar reports) and the key goes no
    // further.
    driver.Clear();
    // The lists are cleared so that the single box counted below can come from F11 alone and not
    // from the F4 part.
    g_boxes.clear();
    MSG f11 = {frame_, WM_KEYDOWN, VK_F11, testsupport::KeyLParam(VK_F11, false, false), 0, {0, 0}};
    FrameTranslateMessage(frame_, &f11);
    testsupport::PumpMessages();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("macro manager is not running"), std::string::npos) << g_boxes[0];
}

TEST_F(Frame, FontsAndColoursFollowTheProfileWithTheirDefaults) {
    // Set before Start because the values are read at start-up. Expected below: a first number
    // above 255 drops the whole entry, so "300 1 1" gives 128, 0, 32; a bad second number is
    // replaced alone, so "10 400 20" gives 10, 192, 20; an entry without numbers gives the
    // default.
    inst_.SetProfile("Contact Manager", "sClrCardName1", "1 2 3");
    inst_.SetProfile("Contact Manager", "sClrCardName2", "300 1 1");
    inst_.SetProfile("Contact Manager", "sClrCardInfo", "none");
    inst_.SetProfile("Contact Manager", "sClrTabNotes", "10 400 20");
    inst_.SetProfile("Contact Manager", "nNoteFontSize", "14");
    Start(AllRights());
    const ContactProgram& p = Program();
    EXPECT_EQ(p.colours[kClrCardBack], RGB(192, 192, 192));
    EXPECT_EQ(p.colours[kClrCardName1], RGB(1, 2, 3));
    EXPECT_EQ(p.colours[kClrCardName2], RGB(128, 0, 32));
    EXPECT_EQ(p.colours[kClrCardInfo], RGB(0, 0, 0));
    EXPECT_EQ(p.colours[kClrTabNotes], RGB(10, 192, 20));
    EXPECT_EQ(p.colours[kClrTabSide4], RGB(0, 255, 0));
    LOGFONTA a = {}, d = {};
    // Font D takes the note size of 14 from the profile, while font A keeps its height of 10, so
    // the setting touches the note font and not the card font.
    ASSERT_TRUE(GetObjectA(p.fonts[kFontA], sizeof a, &a));
    ASSERT_TRUE(GetObjectA(p.fonts[kFontD], sizeof d, &d));
    EXPECT_STREQ(a.lfFaceName, "HELV");
    EXPECT_EQ(a.lfHeight, 10);
    EXPECT_EQ(a.lfWeight, FW_NORMAL);
    EXPECT_EQ(d.lfHeight, 14);
    EXPECT_EQ(d.lfWeight, FW_BOLD);
    EXPECT_GT(p.sampleWidth, 0);
    EXPECT_EQ(p.noteTabStop, 8);
    // Indicator bitmaps: every state is there.
    for (int set = 0; set < kIndicatorSets; ++set)
        for (int state = 0; state < kIndicatorStates; ++state) EXPECT_NE(IndicatorBitmap(set, state), nullptr);
    EXPECT_NE(p.dragCursors[0], nullptr);
    EXPECT_NE(p.dragCursors[1], nullptr);
    // The OEM/ANSI tables are inverse on the plain characters.
    EXPECT_EQ(p.oemToAnsi['A'], 'A');
    EXPECT_EQ(p.ansiToOem['z'], 'z');
}

TEST_F(Frame, AnotherStartShowsAHiddenFrameAndRestoresAnIconicOne) {
    Start(AllRights());
    // Hidden, disabled and marked in its slot: the state in which the frame stays behind when it
    // is closed over a working card. It is built by hand here to test the way back by itself.
    ShowWindow(frame_, SW_HIDE);
    EnableWindow(frame_, FALSE);
    SetWindowLongPtrA(frame_, kFrameHiddenSlot, 1);
    EXPECT_TRUE(ActivatePreviousInstance());
    EXPECT_TRUE(IsWindowVisible(frame_));
    EXPECT_TRUE(IsWindowEnabled(frame_));
    // Cleared by hand, so the second call meets a frame that is merely minimised and has to take
    // the other path.
    SetWindowLongPtrA(frame_, kFrameHiddenSlot, 0);
    ShowWindow(frame_, SW_MINIMIZE);
    EXPECT_TRUE(ActivatePreviousInstance());
    EXPECT_FALSE(IsIconic(frame_));
}

// Dark pixels of the status bar's client area (its texts are drawn black).
int StatusInk(HWND status) {
    RECT r;
    GetClientRect(status, &r);
    // Has the bar paint itself into a bitmap of its own size and counts the black pixels. More ink
    // than before means a text came up, and the same amount means it went, without the test
    // knowing where the bar puts its texts.
    testsupport::Canvas canvas(r.right, r.bottom);
    canvas.PrintClient(status);
    return canvas.Count(r, RGB(0, 0, 0));
}

TEST_F(Frame, StatusBarShowsMenuHelpAndTheBarsTexts) {
    Start(AllRights());
    HWND status = GetDlgItem(frame_, ID_STATUSBAR);
    // Measured on the running bar rather than taken as zero, because other black pixels may be
    // there without a help text.
    const int empty = StatusInk(status);
    HMENU file = GetSubMenu(GetMenu(frame_), 0);
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(CMD_EXIT, MF_STRING), reinterpret_cast<LPARAM>(file));
    const int help = StatusInk(status);
    EXPECT_GT(help, empty);
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(StatusInk(status), empty);
    // The macro tool bar and the launch bar send their help texts.
    SendMessageA(frame_, WM_COMMAND, ID_LAUNCHBAR, reinterpret_cast<LPARAM>("Starts the Time Manager"));
    EXPECT_GT(StatusInk(status), empty);
    SendMessageA(frame_, WM_COMMAND, ID_MACRO_TOOLBAR, reinterpret_cast<LPARAM>(""));
    EXPECT_EQ(StatusInk(status), empty);
}

// An MDI child has to pass its messages to DefMDIChildProc and not to DefWindowProc, or the client
// could not activate and manage it. Nothing else is needed of a card here; its class is what
// counts.
LRESULT CALLBACK WorkingCardProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefMDIChildProcA(h, m, w, l); }

TEST_F(Frame, ClosingWithAWorkingCardHidesTheFrameInstead) {
    Start(AllRights());
    // A stand-in for a hidden working card of a DDE client.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WorkingCardProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kSpecialCardClass;
    RegisterClassA(&wc);
    HWND mdi = GetFrameState(frame_)->mdiClient;
    HWND card = CreateMDIWindowA(kSpecialCardClass, "work", 0, 0, 0, 100, 100, mdi, wc.hInstance, 0);
    ASSERT_NE(card, nullptr);
    // With the card open the frame must not go: it hides, disables itself and sets the slot to 1,
    // and a DDE client can go on using the card.
    SendMessageA(frame_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(frame_));
    EXPECT_FALSE(IsWindowVisible(frame_));
    EXPECT_FALSE(IsWindowEnabled(frame_));
    EXPECT_EQ(GetWindowLongPtrA(frame_, kFrameHiddenSlot), 1);
    // Another start shows it again.
    EXPECT_TRUE(ActivatePreviousInstance());
    EXPECT_TRUE(IsWindowVisible(frame_));
    EXPECT_TRUE(IsWindowEnabled(frame_));
    // An MDI child is closed through its client, which keeps account of its children. The card
    // must go first: its class cannot be unregistered while a window of it exists, and the frame's
    // next WM_CLOSE would again just hide it.
    SendMessageA(mdi, WM_MDIDESTROY, reinterpret_cast<WPARAM>(card), 0);
    UnregisterClassA(kSpecialCardClass, wc.hInstance);
    SendMessageA(frame_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame_));
}

// The strings received by ZtimeServer, with their full length. The test empties the list before
// the calls it counts.
std::vector<std::string> g_executes;
LONG WINAPI ZtimeServer(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR, UINT16*, void* data, DWORD length,
                        DWORD, DWORD) {
    // Accepts a conversation on the topic COMMAND, in capitals or not, and refuses other topics
    // with 0. Codes other than connect and execute also get 0.
    if (code == CVNDDE_CONNECT) return lstrcmpiA(topic, "COMMAND") == 0;
    if (code == CVNDDE_EXECUTE) {
        // Copied by length and not up to the first NUL, so the test can see whether the terminator
        // was sent and counted.
        g_executes.emplace_back(static_cast<const char*>(data), length);
        return 1;
    }
    return 0;
}

TEST_F(Frame, TimeManagerViewsGoAsExecuteStrings) {
    Start(AllRights());
    // The time manager is started first and takes the string on its
    // service; it is closed again before the stand-in below serves.
    EXPECT_EQ(TimeShowToday(frame_), 1);
    EXPECT_TRUE(g_boxes.empty());
    // Posted, so the test does not wait inside the other program's closing. The wait that follows
    // allows up to 30 seconds. The frames have to be gone before the service below is registered,
    // or the strings could go to the running program instead.
    for (HWND f : suitemsg::FindFrames(kProgramTimeManager)) PostMessageA(f, WM_CLOSE, 0, 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return suitemsg::FindFrames(kProgramTimeManager).empty(); }, 30000));

    const LPCSTR topics[] = {"COMMAND"};
    CVNDDESERVICE ztime = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZTIME", topics, 1, ZtimeServer, nullptr, nullptr);
    ASSERT_NE(ztime, 0u);
    // A frame of the time manager's class, so that none is started.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZTIMEMainClass";
    RegisterClassA(&wc);
    // The window is not shown and does nothing; its class name is enough for the frame to take the
    // time manager as running.
    HWND standIn = CreateWindowA("ZTIMEMainClass", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    g_executes.clear();
    EXPECT_EQ(TimeShowToday(frame_), 1);
    EXPECT_EQ(TimeShowTaskList(frame_), 1);
    // Window, class and service are taken down before the assertion, so that a failure there
    // leaves nothing behind to mislead later tests.
    DestroyWindow(standIn);
    UnregisterClassA("ZTIMEMainClass", wc.hInstance);
    DDEUNREGISTERSERVICE(ztime);
    ASSERT_EQ(g_executes.size(), 2u);
    // Sent with the terminating NUL counted.
    EXPECT_EQ(g_executes[0], std::string("[ViewToday]", 12));
    EXPECT_EQ(g_executes[1], std::string("[ViewTaskList]", 15));
}

TEST_F(Frame, TextsComeFromTheStringTable) {
    // This test does not call Start, so it names the module whose string table is read itself.
    TextLoadSetInstance(GetModuleHandleA(nullptr));
    struct Case {
        UINT id;
        const char* text;
    };
    // Pairs of number and exact text. The %s and %d are compared as they stand, since they mark
    // where a name or number is filled in. The sides' names have consecutive numbers, so
    // IDS_SIDE_FIRST + 3 is the fourth side.
    const Case cases[] = {
        {IDS_TITLE, "Corvane Contact Manager"},
        {IDS_MENU_MACRO, "&Macro"},
        {IDS_MENU_CARD, "&Card"},
        {IDS_MENU_HELP, "&Help"},
        {IDS_MENU_OTHER, "&Other"},
        {IDS_WINDOW_NOT_CREATED, "%s window not created."},
        {IDS_CLASS_NOT_REGISTERED, "%s class not registered."},
        {IDS_LIBRARY_NOT_LOADED, "Library not loaded %d."},
        {IDS_NO_DDE, "Can't initialise DDE."},
        {IDS_NO_GLOBAL_MESSAGE, "Can't initialise global message."},
        {IDS_MACRO_RECORD, "&Record\tShift+F4"},
        {IDS_MACRO_STOPRECORD, "&Stop recording\tShift+F4"},
        {IDS_NO_ZTIME, "Unable to connect to ZTIME.COMMAND"},
        {IDS_NO_DIALOG, "Can't open %s dialog window."},
        {IDS_CLASS_FRAME, "Card frame"},
        {IDS_CLASS_MDI, "Card MDI"},
        {IDS_WINDOW_STATUS, "Card status"},
        {IDS_CLASS_CARDLIST, "Card list"},
        {IDS_CANNOT_OPEN, "Cannot open %s database."},
        {IDS_IN_USE_BY, "Record in use by %s"},
        {IDS_HINT_FIELD, "Drag to move field, Ctrl+Drag to copy field, Double click to search by sort field, "
                         "Click+Hold to view whole field"},
        {IDS_SIDE_FIRST + 3, "Extended"},
        {IDS_VERSION_ONE, "This is not a Version 2 database and you cannot use\nnew features such as history. "
                          "Convert this database\nby choosing Database tools in the File menu."},
        // Status-line help at the command's id.
        {CMD_DB_REBUILD, "Rebuild (re-index) a database"},
        {CMD_DB_FIXPRIMARY, "Check and fix a database's primary contact flags"},
        {CMD_DB_CONFIG, "Change the database configuration"},
        {CMD_CLIP_UPLOAD, "Copy records to a clipfile"},
        {CMD_CLIP_DOWNLOAD, "Copy records from a clipfile"},
        {CMD_CLIP_COUNT, "Count records in a clipfile"},
        {CMD_CLIP_WIPE, "Remove all records from a clipfile"},
        {CMD_CUT, "Copy a record to the clipboard then delete it"},
        {CMD_COPY, "Copy a record to the clipboard"},
        {CMD_PASTE, "Copy a record from the clipboard"},
        {CMD_COPY_SELECTED, "Copy selected recordd to the clipboard"},
        {CMD_SIDE_NEXT, "View next side of card"},
        {CMD_SIDE1, "View front (1st) side of card"},
        {CMD_SIDE2, "View reverse (2nd) side of card"},
        {CMD_SIDE3, "View 3rd side of card"},
        {CMD_SIDE4, "View 4th side of card"},
        {CMD_GROUP_RESETTIMER, "Resets time to date for a set of records"},
        {59999, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(TextLoad(c.id), c.text) << c.id;
}

TEST(ContactTexts, OwnNumbersLeaveTheProgramsOtherTextsFree) {
    // Texts of the card windows, status panel and docking title by number.
    const UINT others[] = {111, 117, 121, 300, 301};
    // A module has one number space for its strings, so two texts under one number would mean that
    // one of them is lost or wrong. The frame's own numbers are compared with both other groups;
    // those two are not compared with each other.
    const UINT own[] = {IDS_CLASS_NOT_REGISTERED, IDS_WINDOW_NOT_CREATED, IDS_LIBRARY_NOT_LOADED,
                        IDS_NO_DDE,       IDS_NO_GLOBAL_MESSAGE, IDS_NO_ZTIME,
                        IDS_NO_DIALOG,    IDS_CLASS_FRAME,      IDS_CLASS_MDI,
                        IDS_WINDOW_STATUS, IDS_CLASS_CARDLIST,  IDS_CLASS_CARD};
    // The card texts keep their own numbers too.
    const UINT cards[] = {IDS_CONTACTS, IDS_KEYWORDS, IDS_OK, IDS_CANCEL, IDS_MESSAGE, IDS_NONE, IDS_HISTORY,
                          IDS_DETAILS, IDS_NO_MEMORY, IDS_NO_CARD_WINDOW, IDS_HINT_TAG, IDS_HINT_USERTAG,
                          IDS_HINT_APPOINTMENT, IDS_HINT_FIELD, IDS_HINT_SEARCH, IDS_HINT_CLIENT,
                          IDS_HINT_PREVIOUS, IDS_HINT_NEXT, IDS_HINT_LIST, IDS_HINT_CARDLIST, IDS_HINT_ACTION,
                          IDS_HINT_MENU, IDS_HINT_CALENDAR, IDS_HINT_DETAILS, IDS_HINT_HISTORY, IDS_HINT_VIEW,
                          IDS_IN_USE, IDS_IN_USE_BY, IDS_SIDE_FIRST, IDS_SIDE_FIRST + 3};
    for (UINT id : own)
        for (UINT card : cards) EXPECT_NE(id, card);
    for (UINT id : own)
        for (UINT other : others) EXPECT_NE(id, other);
}

TEST_F(Frame, MenuItemsCarryTheirTexts) {
    Start(AllRights());
    struct Case {
        UINT id;
        const char* text;
    };
    // The blanks before the tab in the two action items belong to the expected text, as does the
    // place of the ampersand, which sets the access key.
    const Case cases[] = {
        {CMD_DB_FIXPRIMARY, "Fix &primary contacts..."},
        {CMD_DB_CONVERT, "&Convert a database..."},
        {CMD_ACTION_START, "&Start action \tCtrl+Num+"},
        {CMD_ACTION_STOP, "Stop actio&n \tCtrl+Num-"},
        {CMD_KEYWORDS, "&Keywords\tCtrl+K"},
        {CMD_SEARCH_WINDOW, "&Use search window"},
        {CMD_MACRO_RECORD, "&Record\tShift+F4"},
    };
    HMENU bar = GetMenu(frame_);
    for (const Case& c : cases) {
        char t[64] = "";
        GetMenuStringA(bar, c.id, t, sizeof t, MF_BYCOMMAND);
        EXPECT_STREQ(t, c.text) << c.id;
    }
    // Use search window is the sixth item of Search, the third pop-up.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 2), 5), static_cast<UINT>(CMD_SEARCH_WINDOW));
}

std::vector<std::string> g_macroPokes;
// Plays the macro manager for the frame. The orders arrive as pokes whose item name is the order
// itself, such as "record" or "stop", so the item is what gets recorded.
LONG WINAPI MacroServer(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16*, void*, DWORD,
                        DWORD, DWORD) {
    if (code == CVNDDE_CONNECT) return lstrcmpiA(topic, "COMMAND") == 0;
    if (code == CVNDDE_POKE) {
        g_macroPokes.emplace_back(item ? item : "");
        return 1;
    }
    return 0;
}

// The state the frame is put into before the command or key. It is set through the frame's own
// calls; no macro is really recorded or played.
enum MacroRun { kIdle, kRecording, kPlaying };

// Runs one command (or key, when command is 0) in a macro state and gives
// the items poked to the macro manager.
std::vector<std::string> MacroPokes(HWND frame, MacroRun run, UINT command, UINT vk, unsigned modifiers) {
    const LPCSTR topics[] = {"COMMAND"};
    // Registered under the macro manager's service name for this one run, so the frame's pokes
    // come to MacroServer in the same process.
    CVNDDESERVICE manager =
        DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "CVNMACRO", topics, 1, MacroServer, nullptr, nullptr);
    EXPECT_NE(manager, 0u);
    g_macroPokes.clear();
    if (run == kRecording) FrameMacroRecordStarted(frame);
    if (run == kPlaying) FrameMacroPlayStarted(frame);
    if (command) {
        SendMessageA(frame, WM_COMMAND, command, 0);
    } else {
        // Holds Shift or the like down as long as the key is translated, and ends with this block
        // so that the messages pumped afterwards see the normal keyboard.
        testsupport::KeyboardState keys(modifiers);
        MSG key = {frame, WM_KEYDOWN, vk, testsupport::KeyLParam(vk, false, false), 0, {0, 0}};
        FrameTranslateMessage(frame, &key);
    }
    // Pokes still under way must arrive while the service exists, so the queue is emptied before
    // the state is reset and the service removed.
    testsupport::PumpMessages();
    // Puts the frame back to idle and, after a playing state, enables it again. The next run would
    // otherwise start from this one's state.
    if (run != kIdle) FrameMacroStopped(frame);
    DDEUNREGISTERSERVICE(manager);
    return g_macroPokes;
}

TEST_F(Frame, PlayAndRecordStopAMacroThatPlaysOrRecords) {
    Start(AllRights());
    struct Case {
        MacroRun run;
        UINT command;  // 0: the key
        UINT vk;
        unsigned modifiers;
        const char* poke;
    };
    // While something plays or records, both Play and Record mean stop, by menu or by key; when
    // idle, Record starts a recording. Playing disables the frame, but a disabled window still
    // gets messages sent to it, so the commands arrive.
    const Case cases[] = {
        {kRecording, CMD_MACRO_PLAY, 0, 0, "stop"},
        {kRecording, 0, VK_F4, testsupport::kNoModifiers, "stop"},
        {kRecording, 0, VK_F4, testsupport::kShift, "stop"},
        {kPlaying, CMD_MACRO_RECORD, 0, 0, "stop"},
        {kPlaying, CMD_MACRO_PLAY, 0, 0, "stop"},
        {kPlaying, 0, VK_F4, testsupport::kNoModifiers, "stop"},
        {kIdle, CMD_MACRO_RECORD, 0, 0, "record"},
        {kIdle, 0, VK_F4, testsupport::kShift, "record"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pokes = MacroPokes(frame_, c.run, c.command, c.vk, c.modifiers);
        // Exactly one poke: none would mean the macro runs on, and two could mean that the stop
        // was followed by a new start.
        ASSERT_EQ(pokes.size(), 1u) << c.run << " " << c.command << " " << c.vk;
        EXPECT_EQ(pokes[0], c.poke) << c.run << " " << c.command << " " << c.vk;
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Frame, F4StopsNothingWithoutThePlayRight) {
    RightsWords rights = AllRights();
    rights[1] &= static_cast<uint16_t>(~(1u << 5));
    Start(rights);
    testsupport::DialogDriver driver;
    // The right goes with the command and not with what is running: F4 is Play's key, so without
    // the Play right it does not even stop a recording.
    EXPECT_TRUE(MacroPokes(frame_, kRecording, 0, VK_F4, testsupport::kNoModifiers).empty());
    EXPECT_TRUE(MacroPokes(frame_, kRecording, CMD_MACRO_PLAY, 0, 0).empty());
    // Shift+F4 (the record right) still stops.
    std::vector<std::string> pokes = MacroPokes(frame_, kRecording, 0, VK_F4, testsupport::kShift);
    ASSERT_EQ(pokes.size(), 1u);
    EXPECT_EQ(pokes[0], "stop");
    EXPECT_TRUE(driver.shown().empty());
}

// A database with a password, written with another store key than the
// default; only an engine set to that key reads its password back.
std::string MakeKeyedDatabase(const std::string& dir) {
    // The key is set before the database is created and put back to the default afterwards, so a
    // caller finds the engine as if this function had not run. Creation is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::string base = dir + "\\KEYED";
    EXPECT_EQ(SET_DBSETTINGS("", "OTHERK"), cvndb::kDbOk);
    HDB db = CREATE_DB(base.c_str(), "pw", "", nullptr, 2, 0);
    EXPECT_NE(db, nullptr);
    if (db) CLOSE_DB(db);
    SET_DBSETTINGS("", nullptr);
    return base;
}

// False both when the database does not open and when the password reads back as something else,
// so either effect of a wrong key counts as a failure to open. The password was given as "pw" and
// is compared in capitals. The comparison is finished before the header is unlocked.
bool OpensWithItsPassword(const std::string& base) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return false;
    cvndb::DbHeader* h = LOCK_DBHEADER(db);
    bool ok = h && std::string(h->password) == "PW";
    if (h) UNLOCK_DBHEADER(db);
    CLOSE_DB(db);
    return ok;
}

TEST_F(Frame, StartUpGivesTheEngineTheInstallationsStoreKey) {
    std::string base = MakeKeyedDatabase(inst_.sharedDir());
    // Leaves the fitting key in the engine on purpose. If start-up did not set the key itself, the
    // database would still open and the expectation below would fail.
    SET_DBSETTINGS("", "OTHERK");
    Start(AllRights());  // no sStoreKey: the default key
    EXPECT_FALSE(OpensWithItsPassword(base));
}

TEST_F(Frame, StartUpTakesTheStoreKeySetting) {
    std::string base = MakeKeyedDatabase(inst_.sharedDir());
    // The reverse case: the engine holds the default key here, so the database can be read only if
    // start-up hands this setting on.
    inst_.SetProfile("Contact Manager", "sStoreKey", "OTHERK");
    Start(AllRights());
    EXPECT_TRUE(OpensWithItsPassword(base));
    // The engine's key outlasts the frame, so it is put back for the tests that follow.
    SET_DBSETTINGS("", nullptr);
}

TEST_F(Frame, StartUpFailsOnAStoreKeyTheEngineRefuses) {
    // Sixteen characters, a key the engine does not accept. Start-up has to stop there and name
    // the setting rather than go on with another key.
    inst_.SetProfile("Contact Manager", "sStoreKey", std::string(16, 'K'));
    inst_.AddUser("ANNA", "Anna Berg", AllRights());
    inst_.SignInAs("ANNA");
    // Called directly, because Start asserts that a frame comes up. frame_ stays null, so TearDown
    // destroys no window but still runs FrameExitInstance, which therefore has to cope with a
    // start-up that broke off.
    EXPECT_EQ(FrameInitInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL, ""), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("sStoreKey"), std::string::npos) << g_boxes[0];
}

}  // namespace
}  // namespace contact
