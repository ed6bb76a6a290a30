// The tabbed-page engine and the Preferences dialog in this process, on a
// throw-away installation with the frame started.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "contact/card/preferences.h"
#include "contact/card/preferencesres.h"
#include "contact/card/tabpages.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/logic/selcriteria.h"
#include "controls/cvnctl_tabdialog.h"
#include "platform/cvnmacro.h"

namespace contact {
namespace {

// The name and description boxes of the file dialogs.
constexpr int kFileNameBox = 1100, kFileDescriptionBox = 1108;

using cardfixture::CardsFixture;
using testsupport::DialogControl;
using testsupport::DialogDriver;

// The messages the test pages received, in order. Being global it outlives a test, so SetUp
// empties it.
std::vector<UINT> g_pageCalls;
// Both rows of the table use this procedure, so the list tells which messages came but not to
// which page.
INT_PTR RecordingPage(HWND, UINT msg, WPARAM, LPARAM) {
    g_pageCalls.push_back(msg);
    return 0;
}

// Handles nothing beyond WM_INITDIALOG, so the dialog turns no pages by itself and each test calls
// the page engine directly.
INT_PTR CALLBACK BareDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The control's own visible flag (the test dialog itself is never shown).
bool Visible(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

// Reads at most 127 characters, which is enough for the captions compared here; a longer text
// would come back cut.
std::string TextOf(HWND w) {
    char text[128] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

// Runs the page engine on a real Preferences dialog, but with its own page table: two page rows
// and an untouched third that marks the end.
class TabPages : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        // The frame has to exist before the dialog, which takes frame_ as its owner.
        Start();
        dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), IDD_PREFERENCES, frame_, BareDialog, 0);
        ASSERT_NE(dialog_, nullptr);
        g_pageCalls.clear();
        // The end row must stay unfilled, since the engine gets the table without a length.
        table_[0].proc = RecordingPage;
        table_[0].templateId = IDD_PREF_DOCKING;
        table_[1].proc = RecordingPage;
        table_[1].templateId = IDD_PREF_SEARCH;
    }
    void TearDown() override {
        // The pages are released while the dialog that holds their controls still exists, and the
        // dialog goes before the fixture takes down the frame that owns it.
        DlgFreeTabPages(table_);
        if (dialog_) DestroyWindow(dialog_);
        CardsFixture::TearDown();
    }
    HWND dialog_ = nullptr;
    TabPageEntry table_[3];
};

// Building a page and showing it are separate steps. A build creates the controls hidden on the
// dialog, with the dialog's own font, and does not yet call the page procedure.
TEST_F(TabPages, BuildsAPageAtThePlaceholderWithTheDialogsFont) {
    ASSERT_TRUE(DlgBuildTabPage(dialog_, 0, table_));
    ASSERT_TRUE(table_[0].built);
    ASSERT_EQ(table_[0].controls.size(), 18u);
    EXPECT_EQ(table_[0].texts.size(), 18u);
    HWND shared = GetDlgItem(dialog_, IDC_PREF_SHARED);
    // Finding the control by id on the dialog shows that page controls are its direct children,
    // with no window for the page in between.
    ASSERT_EQ(shared, table_[0].controls[1]);
    EXPECT_FALSE(Visible(shared));
    EXPECT_EQ(SendMessageA(shared, WM_GETFONT, 0, 0), SendMessageA(dialog_, WM_GETFONT, 0, 0));

    // The placeholder sits at 10, 24 and the control at 46, 2 on its page, in dialog units; right
    // and bottom are 46 + 146 and 2 + 12. The two rectangles are turned into pixels separately and
    // then added, because converting the sum could round to a different pixel.
    RECT origin = {10, 24, 0, 0}, item = {46, 2, 146 + 46, 2 + 12};
    MapDialogRect(dialog_, &origin);
    MapDialogRect(dialog_, &item);
    RECT got;
    GetWindowRect(shared, &got);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, origin.left + item.left);
    EXPECT_EQ(got.top, origin.top + item.top);
    EXPECT_EQ(got.right - got.left, item.right - item.left);
    EXPECT_EQ(TextOf(table_[0].controls[2]), "B&rowse...");

    // Nothing for the end row, a negative page or a missing template.
    EXPECT_FALSE(DlgBuildTabPage(dialog_, 2, table_));
    EXPECT_FALSE(DlgBuildTabPage(dialog_, -1, table_));
    // A row with a template id that no resource has. The build must fail and leave the row
    // unbuilt.
    TabPageEntry missing[2];
    missing[0].templateId = 4321;
    EXPECT_FALSE(DlgBuildTabPage(dialog_, 0, missing));
    EXPECT_FALSE(missing[0].built);
    EXPECT_TRUE(g_pageCalls.empty());
}

// A hidden control still answers to the Alt key named in its text, so hiding a page empties the
// texts that can hold one and showing it puts them back. An edit box keeps what the user typed,
// and a static without a mnemonic prefix has nothing to clear.
TEST_F(TabPages, HidingKeepsEditAndPlainStaticTextsAndClearsTheRest) {
    DlgShowTabPage(1, dialog_, 0, table_);
    EXPECT_EQ(g_pageCalls, std::vector<UINT>({WM_INITDIALOG}));
    HWND shared = GetDlgItem(dialog_, IDC_PREF_SHARED);
    EXPECT_TRUE(Visible(shared));
    SetWindowTextA(shared, "c:\\net\\cards.cvn");
    CheckDlgButton(dialog_, IDC_PREF_UNDOCK_MERGE, BST_CHECKED);

    DlgShowTabPage(0, dialog_, 0, table_);
    // Hiding sends the page kTabPageStore, its chance to read its controls before the user moves
    // on.
    EXPECT_EQ(g_pageCalls, std::vector<UINT>({WM_INITDIALOG, kTabPageStore}));
    struct Case {
        int id;
        const char* hidden;
        const char* shown;
    };
    const Case cases[] = {
        {IDC_PREF_SHARED, "c:\\net\\cards.cvn", "c:\\net\\cards.cvn"},
        {IDC_PREF_SHARED_BROWSE, "", "B&rowse..."},
        {IDC_PREF_UNDOCK_MERGE, "", "&Merge with existing"},
        {IDC_PREF_UNDOCK_CRITERIA, "", "Edit selection criteria"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Visible(GetDlgItem(dialog_, c.id))) << c.id;
        EXPECT_EQ(TextOf(GetDlgItem(dialog_, c.id)), c.hidden) << c.id;
    }
    EXPECT_EQ(TextOf(table_[0].controls[0]), "Network");  // SS_NOPREFIX
    EXPECT_EQ(TextOf(table_[0].controls[6]), "");         // group box
    // Emptying the texts leaves check marks alone, so the page returns as the user left it.
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_PREF_UNDOCK_MERGE), BST_CHECKED);

    DlgShowTabPage(1, dialog_, 0, table_);
    // Still two messages: showing a built page again sends no second WM_INITDIALOG, which would
    // overwrite what the user had entered.
    EXPECT_EQ(g_pageCalls.size(), 2u);  // built once, initialised once
    for (const Case& c : cases) EXPECT_EQ(TextOf(GetDlgItem(dialog_, c.id)), c.shown) << c.id;
    EXPECT_EQ(TextOf(table_[0].controls[6]), "On Undocking");

    // Revealing shows a built page again; a page not built stays unbuilt.
    ShowWindow(shared, SW_HIDE);
    DlgRevealTabPage(dialog_, 0, table_);
    EXPECT_TRUE(Visible(shared));
    // Revealing a page that was not built does nothing; building is left to DlgShowTabPage.
    DlgRevealTabPage(dialog_, 1, table_);
    EXPECT_FALSE(table_[1].built);
}

TEST_F(TabPages, FreeingForgetsEveryPageSoTheNextOpeningBuildsAgain) {
    DlgShowTabPage(1, dialog_, 0, table_);
    // Page 0 is hidden before page 1 is shown, the same order a change of tab follows.
    DlgShowTabPage(0, dialog_, 0, table_);
    DlgShowTabPage(1, dialog_, 1, table_);
    ASSERT_TRUE(table_[0].built && table_[1].built);
    DlgFreeTabPages(table_);
    // After freeing, a row must look as it did before its first use: a built flag left set would
    // make the next opening skip the build and show nothing.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(table_[i].built);
        EXPECT_TRUE(table_[i].controls.empty());
        EXPECT_TRUE(table_[i].texts.empty());
    }
    DlgShowTabPage(1, dialog_, -1, table_);  // no page: nothing
    DlgShowTabPage(1, dialog_, 2, table_);   // the end row: nothing
    EXPECT_FALSE(table_[2].built);
}

// --- the Preferences dialog ------------------------------------------------------

std::string Describe(const ContactSettings& s) {
    // Joins the settings into one string, so a before and after comparison is a single check and a
    // failure prints both. A setting missing from this list is not covered by the Cancel test, so
    // new ones belong here too.
    return testing::PrintToString(std::vector<int>{s.saveOnExit, s.toolBar, s.cardList, s.statusBar, s.statusPanel,
                                                   s.noteSize, s.historySize, s.showType, s.showList, s.dockAction,
                                                   s.undockAction, s.undockMerge}) +
           s.sharedDb + "|" + s.localDb;
}

// The user picks a page tab.
void Turn(DialogControl& d, int page) {
    HWND tabs = d.Item(IDC_PREF_TABS);
    // The selection is set first and the notification sent by hand after it, since the dialog
    // reads the new page from the tab control when it is told of the change.
    SendMessageA(tabs, TABDLG_SETSEL, page, 0);
    SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_PREF_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
}

// Reports which tab is selected, not which controls can be seen; tests that care about both also
// check Visible.
int ShownPage(DialogControl& d) { return static_cast<int>(SendMessageA(d.Item(IDC_PREF_TABS), TABDLG_GETSEL, 0, 0)); }

// Alt+key as the dialog's message loop hands it on.
void AltKey(DialogControl& d, char key) {
    HWND focus = GetFocus();
    // Bit 29 of the last parameter says that Alt is held down. The message goes to the focused
    // control if it lies in the dialog and to the dialog otherwise.
    MSG m = {focus && IsChild(d.hwnd(), focus) ? focus : d.hwnd(), WM_SYSCHAR, static_cast<WPARAM>(key), 1 << 29, 0, {}};
    IsDialogMessageA(d.hwnd(), &m);
}

std::vector<ULONG_PTR> g_help;
// Keeps the context numbers of HELP_CONTEXT requests and claims success, so no help window opens
// during a test.
BOOL CVNAPI RecordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
    if (command == HELP_CONTEXT) g_help.push_back(data);
    return TRUE;
}

class Preferences : public CardsFixture {
protected:
    void TearDown() override {
        // The help hook is global; left in place it would go on recording in the tests that
        // follow.
        SETWINHELPPROC(nullptr);
        CardsFixture::TearDown();
    }
    // Writes the profile entries before Start, so the program comes up with them.
    void StartWith(const std::vector<std::pair<const char*, const char*>>& profile) {
        for (const auto& kv : profile) inst_.SetProfile(kContactSection, kv.first, kv.second);
        Start();
    }
    std::string Profile(const char* key) {
        char text[200] = "";
        GETCVNPROFILESTRING(kContactSection, key, "<none>", text, sizeof text);
        return text;
    }
    ContactSettings& Settings() { return Program().settings; }
};

// Turning away from a page writes its choices into the live settings at once, so Cancel has to put
// back the whole earlier state and not merely skip a save.
TEST_F(Preferences, CancelAfterVisitingEveryPageLeavesEverySetting) {
    StartWith({{"iUndockAction", "2"}, {"iDockAction", "1"}, {"sSharedDB", "c:\\net\\cards.cvn"}});
    // These two are changed in memory after the start. Cancel must restore the values held when
    // the dialog opened, not those last read from the profile.
    Settings().noteSize = 1;
    Settings().statusPanel = 1;
    const std::string before = Describe(Settings());
    DialogDriver driver;
    // The script is registered before the command, because the dialog is modal and Command does
    // not return until the script has closed it.
    driver.Expect("Preferences", [](DialogControl& d) {
        d.SetCheck(IDC_PREF_TOOLBAR, false);
        d.SetCheck(IDC_PREF_NOTE_FULL, false);
        d.SetCheck(IDC_PREF_NOTE_HALF, true);
        Turn(d, kPrefPageSearch);
        d.SetCheck(IDC_PREF_SHOWLIST, false);
        d.SetCheck(IDC_PREF_SORT_FROM_LIST, true);
        d.SetCheck(IDC_PREF_SORT_ON_CARD, false);
        Turn(d, kPrefPageDocking);
        d.SetText(IDC_PREF_SHARED, "c:\\other.cvn");
        d.SetCheck(IDC_PREF_UNDOCK_SELECTED, false);
        d.SetCheck(IDC_PREF_UNDOCK_NOTHING, true);
        Turn(d, kPrefPageDisplay);  // leaving the pages stored them
        // Confirms that the live settings really changed, so the comparison after Cancel proves a
        // restore.
        EXPECT_EQ(Program().settings.showList, 0);
        EXPECT_EQ(Program().settings.undockAction, 0);
        d.Click(IDCANCEL);
    });
    Command(CMD_PREFERENCES);
    testsupport::PumpMessages();
    // A script still pending would mean that the dialog did not come up and that the checks inside
    // it did not run.
    ASSERT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(Describe(Settings()), before);
    // The profile, too, keeps its old values: Cancel may not leave behind what turning the pages
    // stored.
    EXPECT_EQ(Profile("iUndockAction"), "2");
    EXPECT_EQ(Profile("sSharedDB"), "c:\\net\\cards.cvn");
}

TEST_F(Preferences, BarsSwitchedOffGiveTheMdiClientTheWholeClientArea) {
    Start();
    HWND client = GetFrameState(frame_)->mdiClient;
    // Gives the MDI client's rectangle in the frame's client coordinates, so it can be compared
    // directly with the frame's client area.
    auto clientRect = [&] {
        RECT r;
        GetWindowRect(client, &r);
        MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT area;
    GetClientRect(frame_, &area);
    const RECT shown = clientRect();
    // The test must begin with bars above and below the client; without them the later growth
    // would prove nothing.
    EXPECT_GT(shown.top, 0);
    EXPECT_LT(shown.bottom, area.bottom);

    DialogDriver driver;
    auto switchBars = [&](bool on) {
        // The flag is captured by value, so the script keeps its own copy for when the dialog
        // opens.
        driver.Expect("Preferences", [on](DialogControl& d) {
            for (int id : {IDC_PREF_TOOLBAR, IDC_PREF_CARDLIST, IDC_PREF_STATUSBAR}) d.SetCheck(id, on);
            // The two panel buttons exclude each other, so both are set: one on and the other off.
            d.SetCheck(IDC_PREF_PANEL_EXPANDED, on);
            d.SetCheck(IDC_PREF_PANEL_NONE, !on);
            d.Click(IDOK);
        });
        Command(CMD_PREFERENCES);
        testsupport::PumpMessages();
    };
    switchBars(false);
    const RECT whole = clientRect();
    EXPECT_EQ(std::vector<long>({whole.left, whole.top, whole.right, whole.bottom}),
              std::vector<long>({0, 0, area.right, area.bottom}));
    EXPECT_FALSE(IsWindowVisible(GetFrameState(frame_)->statusBar));
    EXPECT_EQ(Settings().statusPanel, 0);

    // Back on: the bars take their room again.
    switchBars(true);
    const RECT again = clientRect();
    // Switching the bars back on must give exactly the rectangle from the start, which catches a
    // bar whose height is counted twice or left out.
    EXPECT_EQ(std::vector<long>({again.left, again.top, again.right, again.bottom}),
              std::vector<long>({shown.left, shown.top, shown.right, shown.bottom}));
}

// A tool bar switched off stays hidden when another window kind brings
// its own bar, and shows again when switched back on.
TEST_F(Preferences, ASwitchedOffToolBarStaysHiddenAcrossMenuSets) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    FrameState* s = GetFrameState(frame_);
    DialogDriver driver;
    auto toolBar = [&](bool on) {
        driver.Expect("Preferences", [on](DialogControl& d) {
            d.SetCheck(IDC_PREF_TOOLBAR, on);
            d.Click(IDOK);
        });
        Command(CMD_PREFERENCES);
        testsupport::PumpMessages();
        // The assertion leaves only this lambda when it fails; the test itself goes on.
        ASSERT_EQ(driver.PendingScripts(), 0u);
    };
    auto visibleBars = [&] {
        int n = 0;
        // Looks at the bars of all menu sets, since the wrong one could be left visible while
        // shownToolbar points to another.
        for (HWND t : s->toolbars) n += IsWindowVisible(t) ? 1 : 0;
        return n;
    };
    auto clientTop = [&] {
        RECT r;
        GetWindowRect(s->mdiClient, &r);
        MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&r), 2);
        return r.top;
    };
    toolBar(false);
    EXPECT_EQ(Settings().toolBar, 0);
    EXPECT_EQ(visibleBars(), 0);
    // Remembered so that the test can prove, after CMD_HISTORY, that a different bar took over.
    // That bar was not the one hidden by the dialog, yet it has to obey the setting.
    HWND cardViewBar = s->shownToolbar;
    Command(CMD_HISTORY);
    testsupport::PumpMessages();
    ASSERT_EQ(CardGetKind(card), kChildHistory);
    EXPECT_NE(s->shownToolbar, cardViewBar);
    EXPECT_EQ(visibleBars(), 0);
    EXPECT_EQ(clientTop(), 0);

    toolBar(true);
    EXPECT_TRUE(IsWindowVisible(s->shownToolbar));
    EXPECT_EQ(visibleBars(), 1);
    // With one bar visible the client starts exactly one bar height down; a larger value would
    // mean that room was kept for a hidden bar too.
    EXPECT_EQ(clientTop(), CVNMACRO_TOOLBAR_HEIGHT);
}

// A docking request from the suite opens the dialog with the docking page alone, while the menu
// command opens it with all pages. The test follows the help context through both and checks that
// it ends where it began.
TEST_F(Preferences, SuiteCodeSevenShowsTheDockingPageOnly) {
    Start();
    SETWINHELPPROC(RecordHelp);
    g_help.clear();
    HANDLE help = Program().helpStack;
    // Taken before a dialog opens and compared at the end, so a context pushed and not popped
    // shows up.
    const DWORD outside = GETHELPCONTEXT(help);
    DialogDriver driver;
    int opened = 0;
    driver.Expect("Preferences", [&](DialogControl& d) {
        ++opened;
        EXPECT_EQ(ShownPage(d), kPrefPageDocking);
        EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(HELP_PREF_DOCKING));
        d.Click(IDC_PREF_HELP);
        EXPECT_TRUE(Visible(d.Item(IDC_PREF_SHARED)));
        HWND tabs = d.Item(IDC_PREF_TABS);
        // Three steps left would reach the first page if the other tabs could be chosen.
        for (int i = 0; i < 3; ++i) SendMessageA(tabs, WM_KEYDOWN, VK_LEFT, 0);
        EXPECT_EQ(ShownPage(d), kPrefPageDocking);  // the other pages cannot be chosen
        // The controls are not merely hidden: the other pages were not built at all.
        EXPECT_EQ(d.Item(IDC_PREF_TOOLBAR), nullptr);
        EXPECT_EQ(d.Item(IDC_PREF_SHOWLIST), nullptr);
        // A second request from the docking window while it is open.
        SendMessageA(GetParent(d.hwnd()), kFrameDockingPreferences, 0, 0);
        d.Click(IDCANCEL);
    });
    uint8_t request[4] = {};
    // The request carries a four-byte program code, and the frame opens the dialog only for its
    // own.
    codec::put_u32(request, 0, kProgramContact);
    suitemsg::Answer a;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockPreferences, request, sizeof request, &a));
    testsupport::PumpMessages();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(driver.shown().size(), 1u);

    // Another program's request opens nothing; the menu opens the display
    // page with every page to choose.
    codec::put_u32(request, 0, kProgramTimeManager);
    // The message is answered even when the code names another program; the count of shown dialogs
    // proves that nothing opened.
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockPreferences, request, sizeof request, &a));
    testsupport::PumpMessages();
    EXPECT_EQ(driver.shown().size(), 1u);
    driver.Expect("Preferences", [&](DialogControl& d) {
        EXPECT_EQ(ShownPage(d), kPrefPageDisplay);
        EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(HELP_PREF_DISPLAY));
        SendMessageA(d.Item(IDC_PREF_TABS), WM_KEYDOWN, VK_RIGHT, 0);
        EXPECT_EQ(ShownPage(d), kPrefPageSearch);
        EXPECT_EQ(GETHELPCONTEXT(help), static_cast<DWORD>(HELP_PREF_SEARCH));
        d.Click(IDC_PREF_HELP);
        EXPECT_TRUE(Visible(d.Item(IDC_PREF_SHOWLIST)));
        // The display page was shown first, so its control exists here, but turning the page has
        // hidden it.
        EXPECT_FALSE(Visible(d.Item(IDC_PREF_TOOLBAR)));
        d.Click(IDCANCEL);
    });
    Command(CMD_PREFERENCES);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    // One entry for each click on Help, with the context of the page in view at the time.
    EXPECT_EQ(g_help, std::vector<ULONG_PTR>({HELP_PREF_DOCKING, HELP_PREF_SEARCH}));
    EXPECT_EQ(GETHELPCONTEXT(help), outside);
}

TEST_F(Preferences, OkSwitchesTheAutomaticSearchListAndItsMenuItem) {
    Start();
    HMENU bar = GetFrameState(frame_)->bars[0];
    ASSERT_EQ(Settings().showList, 1);
    // The menu item has to start out ticked, in step with the setting, for the change at the end
    // to mean anything.
    ASSERT_TRUE(GetMenuState(bar, CMD_SEARCH_WINDOW, MF_BYCOMMAND) & MF_CHECKED);
    DialogDriver driver;
    driver.Expect("Preferences", [](DialogControl& d) {
        Turn(d, kPrefPageSearch);
        EXPECT_TRUE(d.IsChecked(IDC_PREF_SHOWLIST));
        EXPECT_TRUE(d.IsChecked(IDC_PREF_SORT_ON_CARD));
        d.SetCheck(IDC_PREF_SHOWLIST, false);
        d.SetCheck(IDC_PREF_SORT_ON_CARD, false);
        d.SetCheck(IDC_PREF_SORT_FROM_LIST, true);
        // No page is turned after the changes, so they reach the settings only if OK stores the
        // page in view.
        d.Click(IDOK);  // stores the page in view
    });
    Command(CMD_PREFERENCES);
    testsupport::PumpMessages();
    EXPECT_EQ(Settings().showList, 0);
    EXPECT_EQ(Settings().showType, 1);
    EXPECT_FALSE(GetMenuState(bar, CMD_SEARCH_WINDOW, MF_BYCOMMAND) & MF_CHECKED);
}

// Guards the clearing of hidden texts from the user's side: Alt+T belongs to the tool bar box and
// must do nothing while another page is in view.
TEST_F(Preferences, AHiddenPagesMnemonicDoesNothing) {
    Start();
    Settings().toolBar = 1;
    DialogDriver driver;
    driver.Expect("Preferences", [](DialogControl& d) {
        AltKey(d, 't');  // shown: Alt+T toggles "&Tool bar"
        EXPECT_FALSE(d.IsChecked(IDC_PREF_TOOLBAR));
        AltKey(d, 't');
        EXPECT_TRUE(d.IsChecked(IDC_PREF_TOOLBAR));
        Turn(d, kPrefPageSearch);
        // Three presses, an odd number: if the hidden box still answered, it would end up
        // unticked. Two would cancel out and hide the fault.
        AltKey(d, 't');
        AltKey(d, 't');
        AltKey(d, 't');
        EXPECT_TRUE(d.IsChecked(IDC_PREF_TOOLBAR));
        d.Click(IDOK);
    });
    Command(CMD_PREFERENCES);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(Settings().toolBar, 1);
}

// A stored undock action of 1 has no button on the page, so the page shows "nothing" and OK writes
// 0 in its place. The other profile values must survive the visit.
TEST_F(Preferences, WholeCopyFromTheProfileShowsDoNothingAndOkStoresNothing) {
    StartWith({{"iUndockAction", "1"}, {"iDockAction", "2"}, {"fUndockMerge", "1"},
               {"sLocalDB", "C:\\Local\\Cards.CVN"}});
    DialogDriver driver;
    driver.Expect("Preferences", [](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(IDC_PREF_UNDOCK_NOTHING));
        EXPECT_FALSE(d.IsChecked(IDC_PREF_UNDOCK_SELECTED));
        EXPECT_TRUE(d.IsChecked(IDC_PREF_DOCK_CHANGED));
        // The page shows the path in lower case, and OK later writes that form to the profile.
        EXPECT_EQ(d.Text(IDC_PREF_LOCAL), "c:\\local\\cards.cvn");
        // Nothing copied on undocking: its merge and buttons are off; merging
        // changed records keeps only the docking definition.
        struct Case {
            int id;
            bool enabled;
        };
        for (const Case& c : {Case{IDC_PREF_UNDOCK_MERGE, false}, Case{IDC_PREF_UNDOCK_CRITERIA, false},
                              Case{IDC_PREF_UNDOCK_MERGEDEF, false}, Case{IDC_PREF_DOCK_CRITERIA, false},
                              Case{IDC_PREF_DOCK_MERGEDEF, true}})
            EXPECT_EQ(IsWindowEnabled(d.Item(c.id)) != 0, c.enabled) << c.id;
        d.SetCheck(IDC_PREF_UNDOCK_NOTHING, false);
        d.SetCheck(IDC_PREF_UNDOCK_SELECTED, true);
        // SetCheck alters only the button's mark; the click is what makes the dialog work out
        // again which buttons are enabled.
        d.Click(IDC_PREF_UNDOCK_SELECTED);
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDC_PREF_UNDOCK_CRITERIA)));
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDC_PREF_UNDOCK_MERGEDEF)));  // merge is ticked
        d.SetCheck(IDC_PREF_UNDOCK_SELECTED, false);
        d.SetCheck(IDC_PREF_UNDOCK_NOTHING, true);
        d.Click(IDC_PREF_UNDOCK_NOTHING);
        d.Click(IDOK);
    });
    SendMessageA(frame_, kFrameDockingPreferences, 0, 0);
    // No messages are pumped here, as SendMessageA returns only after the dialog has closed.
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(Settings().undockAction, 0);
    EXPECT_EQ(Profile("iUndockAction"), "0");
    EXPECT_EQ(Profile("iDockAction"), "2");
    EXPECT_EQ(Profile("sLocalDB"), "c:\\local\\cards.cvn");
}

// The warning is advice, not a refusal: naming one file as both databases brings a message and a
// beep, and OK still stores both names.
TEST_F(Preferences, TheSameFileTwiceWarnsButOkAcceptsIt) {
    Start();
    const std::string file = Set(base_);
    // The local picker names a file: an existing one is taken after Yes.
    cardfixture::g_reply = IDYES;
    CvnMsgSetScript(cardfixture::ReplyBoxes, nullptr);
    DialogDriver driver;
    driver.Expect("Preferences", [&](DialogControl& d) {
        // Both pickers get a script before the first opens, in the order in which the Browse
        // buttons are clicked.
        for (const char* title : {"Select shared database", "Select local database"})
            driver.Expect(title, [&](DialogControl& pick) {
                pick.SetText(1100, file);
                pick.Click(IDOK);
            });
        d.Click(IDC_PREF_SHARED_BROWSE);
        // No warning yet: the local name is still empty, and an empty name matches nothing.
        EXPECT_EQ(cardfixture::Boxes("Shared and local databases must be different."), 0);
        d.Click(IDC_PREF_LOCAL_BROWSE);
        EXPECT_EQ(cardfixture::Boxes("Shared and local databases must be different."), 1);
        EXPECT_EQ(cardfixture::Beeps(), 1);
        d.Click(IDOK);
    });
    SendMessageA(frame_, kFrameDockingPreferences, 0, 0);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    std::string lower = file;
    CharLowerA(lower.data());
    // Both settings hold the path in lower case, so the picked name is lowered before the
    // comparison.
    EXPECT_EQ(std::string(Settings().sharedDb), lower);
    EXPECT_EQ(std::string(Settings().localDb), lower);
    EXPECT_EQ(Profile("sSharedDB"), lower);
    // The reply is shared by the whole fixture, so it goes back to IDOK for the tests that follow.
    cardfixture::g_reply = IDOK;
}

// The local database may be one that does not exist yet: its picker names
// a new file (with a description), the shared one's only picks.
TEST_F(Preferences, TheLocalDatabaseMayBeANewFile) {
    Start();
    DialogDriver driver;
    std::string newDescription;
    driver.Expect("Preferences", [&](DialogControl& d) {
        driver.Expect("Select local database", [&](DialogControl& pick) {
            // Stored as a word, so an empty string at the end would show that the picker did not
            // open at all.
            newDescription = pick.Item(kFileDescriptionBox) ? "shown" : "none";
            // The name has no extension; the picker adds ".CVN", and the setting ends in
            // "laptop.cvn" in lower case.
            pick.SetText(kFileNameBox, Data() + "\\LAPTOP");
            pick.Click(IDOK);
        });
        d.Click(IDC_PREF_LOCAL_BROWSE);
        d.Click(IDOK);
    });
    SendMessageA(frame_, kFrameDockingPreferences, 0, 0);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(newDescription, "shown");
    std::string lower = Data() + "\\LAPTOP.CVN";
    CharLowerA(lower.data());
    EXPECT_EQ(std::string(Settings().localDb), lower);
}

// The edit buttons open the chosen database on a hidden working card that lasts as long as the
// editor. What an editor saves goes to a docking file at once, so cancelling Preferences
// afterwards does not take it back.
TEST_F(Preferences, EditButtonsKeepTheDockingFilesOnAHiddenWorkingCard) {
    StartWith({{"iUndockAction", "2"}, {"fUndockMerge", "1"}, {"iDockAction", "1"}});
    char folder[MAX_PATH] = "";
    ASSERT_TRUE(GETCVNLOCALDATAPATH(folder, sizeof folder));
    const std::string local = std::string(folder) + "\\";
    HWND client = GetFrameState(frame_)->mdiClient;
    DialogDriver driver;
    int criteriaShown = 0;
    driver.Expect("Preferences", [&](DialogControl& d) {
        d.SetText(IDC_PREF_SHARED, Set(base_));
        // A database that does not exist, so the docking criteria button must report it and open
        // no editor.
        d.SetText(IDC_PREF_LOCAL, Data() + "\\MISSING.CVN");
        driver.Expect("Records to copy/merge on undock", [&](DialogControl& rs) {
            ++criteriaShown;
            // The working card exists while the criteria dialog is up; the same search after the
            // clicks must find nothing, or a card would be left behind.
            EXPECT_NE(FindWindowExA(client, nullptr, kSpecialCardClass, nullptr), nullptr);
            rs.Click(IDOK);
        });
        d.Click(IDC_PREF_UNDOCK_CRITERIA);
        d.Click(IDC_PREF_UNDOCK_MERGEDEF);  // the editor comes up and is cancelled
        d.Click(IDC_PREF_DOCK_CRITERIA);    // the local database does not open
        EXPECT_EQ(FindWindowExA(client, nullptr, kSpecialCardClass, nullptr), nullptr);
        d.Click(IDCANCEL);
    });
    SendMessageA(frame_, kFrameDockingPreferences, 0, 0);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(criteriaShown, 1);
    // Preferences, the undock criteria and the merge editor. A fourth would mean that the docking
    // criteria opened without their database.
    ASSERT_EQ(driver.shown().size(), 3u);
    EXPECT_EQ(driver.shown()[2].caption, "Merge/Purge: sort field");  // closed with Cancel

    // Filled with 0xEE, so a load that failed to write the buffer would not pass for empty
    // criteria.
    std::vector<uint8_t> criteria(SelCriteriaLayout::kMemorySize, 0xEE);
    EXPECT_TRUE(SelLoadCriteria(criteria.data(), (local + "DOCKING.URS").c_str()));
    EXPECT_FALSE(SelHasRestriction(criteria.data()));
    // The first of these editors was cancelled, the second could not open and the third was not
    // asked for, so none may leave a file.
    for (const char* never : {"DOCKING.UMP", "DOCKING.DRS", "DOCKING.DMP"})
        EXPECT_EQ(GetFileAttributesA((local + never).c_str()), INVALID_FILE_ATTRIBUTES) << never;
    int cannotOpen = 0;
    for (const cardfixture::Shown& b : cardfixture::g_shown) cannotOpen += b.text.find("MISSING.CVN") != std::string::npos;
    EXPECT_EQ(cannotOpen, 1);
    EXPECT_EQ(FindWindowExA(client, nullptr, kSpecialCardClass, nullptr), nullptr);
}

TEST_F(Preferences, ACriteriaFileThatCannotBeWrittenIsReported) {
    StartWith({{"iUndockAction", "2"}});
    char folder[MAX_PATH] = "";
    ASSERT_TRUE(GETCVNLOCALDATAPATH(folder, sizeof folder));
    const std::string file = std::string(folder) + "\\DOCKING.URS";
    // A folder with the name of the criteria file makes the write fail without touching access
    // rights.
    ASSERT_TRUE(CreateDirectoryA(file.c_str(), nullptr));  // in the file's way
    DialogDriver driver;
    driver.Expect("Preferences", [&](DialogControl& d) {
        d.SetText(IDC_PREF_SHARED, Set(base_));
        driver.Expect("Records to copy/merge on undock", [](DialogControl& rs) { rs.Click(IDOK); });
        d.Click(IDC_PREF_UNDOCK_CRITERIA);
        d.Click(IDCANCEL);
    });
    SendMessageA(frame_, kFrameDockingPreferences, 0, 0);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    // The message must name the full path, and appear once.
    EXPECT_EQ(cardfixture::Boxes("The file " + file + " can't be written."), 1);
    // Removed again so that the name is free for a later test that writes this file.
    RemoveDirectoryA(file.c_str());
}

}  // namespace
}  // namespace contact
