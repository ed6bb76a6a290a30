// Preferences in ZTIME.EXE, a process of its own on a throw-away
// installation: the dialog opened from the menu and driven from this
// process changes a field on several pages; OK moves the calendar
// window's tab strip at once and the profile holds the new values after exit, Cancel leaves it as it was; the
// docking request of another program (suite message code 7) opens the
// Docking page alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "controls/cvnctl_tabdialog.h"
#include "platform/cvnappdb.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/settings/tests/prefs_script.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"

using testsupport::DialogControl;
using prefstest::Choose;
using prefstest::ShowPage;

namespace {

constexpr UINT kMenuPreferences = 106;
constexpr char kSection[] = "Time Manager";

using testsupport::ProgramDir;

struct Process : testsupport::ProgramProcess {
    bool Start() { return ProgramProcess::Start("ZTIME.EXE"); }
};

HWND ReadyFrame() {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramTimeManager);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, kProgramTimeManager)) {
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        if (codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()) != 1) continue;
        return suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
    }
    return nullptr;
}

// The dialog once the page it opens on stands (its control first).
HWND PreferencesOf(HWND frame, int first) {
    HWND dialog = nullptr;
    testsupport::WaitFor(
        [&] {
            dialog = FindWindowA("#32770", "Preferences");
            return dialog && GetWindow(dialog, GW_OWNER) == frame && GetDlgItem(dialog, first);
        },
        10000);
    return dialog;
}

using prefstest::Shown;


// One field on each of General, Display, Editing, Merging, Docking and two
// view pages, then the closing button.
void ChangeSeveralPages(HWND dialog, int closing) {
    DialogControl d(dialog);
    ASSERT_EQ(Shown(dialog), 0);
    Choose(d, PREF_WORK_WEEK_START, 2);
    ShowPage(d, 1);
    Choose(d, PREF_COLOUR, 3);
    CheckRadioButton(dialog, PREF_TABS_TOP, PREF_TABS_RIGHT, 382);  // tabs at the bottom
    ShowPage(d, 9);
    d.SetText(PREF_DURATION, "45");
    ShowPage(d, 10);
    d.Click(PREF_MERGE_NOTES);
    ShowPage(d, 11);
    d.Click(PREF_DOCK_MERGE_LOCAL);
    ShowPage(d, 2);
    d.SetText(PREF_DAY_INTERVAL, "15");
    ShowPage(d, 3);
    Choose(d, PREF_WEEK_DAYS, 4);
    d.Click(closing);
}

const char* const kChangedKeys[] = {"WorkWeekStart", "Colour", "TabPosition", "DefaultDuration",
                                    "MergeNotes",    "DockMergeLocal", "DayInterval", "DayColumns"};

std::map<std::string, int> ChangedKeys() {
    std::map<std::string, int> values;
    for (const char* k : kChangedKeys) values[k] = GETCVNPROFILEINT(kSection, k, -99);
    return values;
}

class PreferencesProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(suitemsg::RegisterMessages());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        const std::string diary = inst_.sharedDir() + "\\WORK";
        HAPPDB h = CREATE_APPOINT(diary.c_str(), "Work", "", "");
        ASSERT_NE(h, 0u);
        CLOSE_APPOINT(h);
        inst_.SetProfile(kSection, "DefaultDiary", diary);
        inst_.SetProfile(kSection, "Toolbar", "0");
        inst_.SetProfile(kSection, "WindowMaximised", "0");
        inst_.SetProfile(kSection, "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
        inst_.SetProfile(kSection, "Tabs", "1");
        inst_.SetProfile(kSection, "TabPosition", "0");
        inst_.SetProfile(kSection, "Colour", "0");
        inst_.SetProfile(kSection, "WeekNotes", "0");
        inst_.SetProfile(kSection, "WeekSidePanel", "0");
    }
    // Starts the program and waits for its calendar window's tab strip.
    HWND Start(Process& p) {
        if (!p.Start()) return nullptr;
        HWND frame = nullptr;
        testsupport::WaitFor([&] { return (frame = ReadyFrame()) != nullptr; }, 30000);
        if (!frame) return nullptr;
        testsupport::WaitFor([&] { return Tabs(frame) && View(frame); }, 10000);
        return frame;
    }
    static HWND Calendar(HWND frame) {
        HWND mdi = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
        return mdi ? FindWindowExA(mdi, nullptr, "AppChildWClass", nullptr) : nullptr;
    }
    static HWND Tabs(HWND frame) {
        HWND c = Calendar(frame);
        return c ? FindWindowExA(c, nullptr, "TabbedWClass", nullptr) : nullptr;
    }
    static HWND View(HWND frame) {
        HWND c = Calendar(frame);
        return c ? FindWindowExA(c, nullptr, "AppViewWClass", nullptr) : nullptr;
    }
    // The tab strip's top edge in the calendar window's client area.
    static int TabsTop(HWND frame) {
        RECT r;
        GetWindowRect(Tabs(frame), &r);
        POINT at = {r.left, r.top};
        ScreenToClient(Calendar(frame), &at);
        return at.y;
    }
    static void Close(Process& p, HWND frame) {
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p.Ended(30000));
    }
    testsupport::Installation inst_;
};

}  // namespace

TEST_F(PreferencesProgram, OkAppliesAtOnceAndIsSavedCancelChangesNothing) {
    Process p;
    HWND frame = Start(p);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Tabs(frame), nullptr);
    EXPECT_EQ(TabsTop(frame), 0);

    // Cancel: nothing reaches the calendar window.
    PostMessageA(frame, WM_COMMAND, kMenuPreferences, 0);
    HWND dialog = PreferencesOf(frame, PREF_WEEK_START);
    ASSERT_NE(dialog, nullptr);
    ChangeSeveralPages(dialog, IDCANCEL);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_EQ(TabsTop(frame), 0);

    // OK: the tab strip moves to the bottom (the views' ground is read in
    // the in-process frame test: another process's class is out of reach).
    PostMessageA(frame, WM_COMMAND, kMenuPreferences, 0);
    dialog = PreferencesOf(frame, PREF_WEEK_START);
    ASSERT_NE(dialog, nullptr);
    ChangeSeveralPages(dialog, IDOK);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog); }, 5000));
    // The frame applies the settings once the dialog's loop has returned.
    RECT client;
    GetClientRect(Calendar(frame), &client);
    EXPECT_TRUE(testsupport::WaitFor([&] { return TabsTop(frame) > client.bottom / 2; }, 5000)) << TabsTop(frame);
    Close(p, frame);

    const std::map<std::string, int> expected = {{"WorkWeekStart", 2}, {"Colour", 3},      {"TabPosition", 1},
                                                 {"DefaultDuration", 45}, {"MergeNotes", 0}, {"DockMergeLocal", 0},
                                                 {"DayInterval", 15},     {"DayColumns", 4}};
    EXPECT_EQ(ChangedKeys(), expected);
}

TEST_F(PreferencesProgram, CancelLeavesTheProfileAsItWas) {
    Process p;
    HWND frame = Start(p);
    ASSERT_NE(frame, nullptr);
    Close(p, frame);
    const std::map<std::string, int> before = ChangedKeys();  // as the program writes them

    Process again;
    frame = Start(again);
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, kMenuPreferences, 0);
    HWND dialog = PreferencesOf(frame, PREF_WEEK_START);
    ASSERT_NE(dialog, nullptr);
    ChangeSeveralPages(dialog, IDCANCEL);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog); }, 5000));
    Close(again, frame);
    EXPECT_EQ(ChangedKeys(), before);
}

TEST_F(PreferencesProgram, DockingRequestOfAnotherProgramOpensTheDockingPageAlone) {
    Process p;
    HWND frame = Start(p);
    ASSERT_NE(frame, nullptr);
    uint8_t record[4];
    codec::put_u32(record, 0, kProgramTimeManager);
    ASSERT_TRUE(suitemsg::Send(frame, suitemsg::kDockPreferences, record, sizeof record));
    HWND dialog = PreferencesOf(frame, PREF_DOCKING);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Shown(dialog), 11);
    // A second request while it is up opens no second dialog over it.
    ASSERT_TRUE(suitemsg::Send(frame, suitemsg::kDockPreferences, record, sizeof record));
    SendMessageA(frame, WM_NULL, 0, 0);  // the posted request has been handled
    Sleep(200);
    int open = 0;
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "#32770", "Preferences")) != nullptr;) ++open;
    EXPECT_EQ(open, 1);

    HWND tabs = GetDlgItem(dialog, PREF_TABS);
    for (WPARAM key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END}) {
        SendMessageA(tabs, WM_KEYDOWN, key, 0);
        SendMessageA(tabs, WM_KEYUP, key, 0);
    }
    RECT r;
    GetClientRect(tabs, &r);
    for (int y = 2; y < 60; y += 8)
        for (int x = 4; x < r.right; x += 16) {
            SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageA(tabs, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }
    EXPECT_EQ(Shown(dialog), 11);
    EXPECT_EQ(GetDlgItem(dialog, PREF_WEEK_START), nullptr);  // the General page was never built
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog); }, 5000));
    Close(p, frame);
}
