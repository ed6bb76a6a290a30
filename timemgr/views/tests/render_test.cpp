// The time manager's windows in this process paint whole: the calendar
// window in each of its views, and the first page of the Preferences dialog.
// The view tabs answer Alt and their letters.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "controls/cvnctl_tabdialog.h"
#include "testsupport/testsupport.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"

namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Drives the time manager's real frame window through commands and keystrokes, then checks what is
// painted or which view is active. SetUp starts the program with its tab setting stored and
// requires an active calendar window, and each test builds on that state. Work goes through window
// messages, so the queue is pumped before results are read.
class TimeRender : public ztimetest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Stored before Start so the setting is already there when the calendar window opens.
        inst_.SetProfile("Time Manager", "Tabs", "1");
        Start(testsupport::AllRights());
        // A fatal failure here makes gtest skip the test body, so no test begins without a window.
        ASSERT_NE(Active(), nullptr);
        testsupport::PumpMessages();
    }
};

TEST_F(TimeRender, EveryViewOfTheCalendarWindowPaintsWhole) {
    const struct {
        UINT command;
        const char* name;
    } views[] = {
        {CMD_VIEW_DAILY, "daily"},   {CMD_VIEW_WEEKLY, "weekly"}, {CMD_VIEW_MONTHLY, "monthly"},
        {CMD_VIEW_YEARLY, "yearly"}, {CMD_VIEW_TASKS, "tasks"},   {CMD_VIEW_FREE, "free"},
        {CMD_VIEW_PEOPLE, "people"},
    };
    for (const auto& v : views) {
        SendMessageA(frame(), WM_COMMAND, v.command, 0);
        testsupport::PumpMessages();
        // Fetched anew on each pass, since a handle from before the command might not be the
        // window now active.
        HWND window = Active();
        ASSERT_NE(window, nullptr) << v.name;
        const std::string prefix = std::string("render-time-") + v.name;
        EXPECT_TRUE(testsupport::RepaintsWhole(window, prefix.c_str())) << v.name;
    }
    EXPECT_TRUE(testsupport::RepaintsWhole(frame(), "render-time-frame"));
}

TEST_F(TimeRender, AltAndATabsLetterShowsThatView) {
    const timemgr::CalendarWindowBlock* b = timemgr::CalBlock(Active());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->tabStrip, nullptr);
    SendMessageA(frame(), WM_COMMAND, CMD_VIEW_DAILY, 0);
    testsupport::PumpMessages();
    // "&Yearly" and "&Daily": no menu of the frame takes Y or D.
    PostMessageA(Active(), WM_SYSCHAR, 'y', 0x20000001);
    testsupport::PumpMessages();
    b = timemgr::CalBlock(Active());
    ASSERT_NE(b, nullptr);
    // Not yet proven to be the yearly kind. Had Alt+Y done nothing, this would hold the daily kind
    // and the check after Alt+D would fail.
    const int16_t yearly = b->viewKind;
    PostMessageA(Active(), WM_SYSCHAR, 'd', 0x20000001);
    testsupport::PumpMessages();
    b = timemgr::CalBlock(Active());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->viewKind, yearly) << "Alt+D after Alt+Y";
    // The menu command gives an independent yearly kind to compare with the one Alt+Y produced.
    SendMessageA(frame(), WM_COMMAND, CMD_VIEW_YEARLY, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(timemgr::CalBlock(Active())->viewKind, yearly) << "Alt+Y shows the yearly view";
}

TEST_F(TimeRender, ThePreferencesDialogShowsItsFirstPageWhole) {
    DialogDriver driver;
    // The checks in the callback count only if it runs; this flag fails the test when no dialog
    // appears.
    bool ran = false;
    driver.Expect("Preferences", [&](DialogControl& d) {
        ran = true;
        testsupport::ShowOpened(d.hwnd());
        EXPECT_EQ(SendMessageA(d.Item(PREF_TABS), TABDLG_GETSEL, 0, 0), 0);
        EXPECT_TRUE(testsupport::ShowsEveryControl(d.hwnd()));
        EXPECT_TRUE(testsupport::RepaintsWhole(d.hwnd(), "render-time-preferences"));
        d.Click(IDCANCEL);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_PREFERENCES, 0);
    testsupport::PumpMessages();
    EXPECT_TRUE(ran);
}

}  // namespace
