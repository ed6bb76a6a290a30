// Preferences through the frame in this process: Cancel sends nothing, OK
// takes the macro tool bar away as Toolbar says, and the calendar window
// takes the tab position and its view the background colour at once.
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/cvnctl_tabdialog.h"
#include "testsupport/testsupport.h"
#include "timemgr/settings/tests/prefs_script.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"

using testsupport::DialogControl;
using testsupport::DialogDriver;

namespace {

class PrefFrame : public ztimetest::FrameTest {
protected:
    // The centre pixel of the active calendar window's view.
    COLORREF ViewGround() {
        const timemgr::CalendarWindowBlock* b = timemgr::CalBlock(Active());
        if (!b || !b->view) return CLR_INVALID;
        RECT r;
        GetClientRect(b->view, &r);
        testsupport::Canvas canvas(r.right, r.bottom);
        canvas.Paint([&](HDC dc) { SendMessageA(b->view, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0); });
        return canvas.Pixel(r.right / 2, r.bottom / 2);
    }
    RECT TabsPlace() {
        RECT r = {};
        const timemgr::CalendarWindowBlock* b = timemgr::CalBlock(Active());
        if (!b || !b->tabStrip) return r;
        GetWindowRect(b->tabStrip, &r);
        MapWindowPoints(nullptr, Active(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Preferences from the menu: colour 3, tabs on the left, no tool bar.
    void Edit(int closing) {
        DialogDriver driver;
        driver.Expect("Preferences", [closing](DialogControl& d) {
            prefstest::ShowPage(d, 1);
            SendMessageA(d.Item(PREF_COLOUR), CB_SETCURSEL, 3, 0);
            CheckRadioButton(d.hwnd(), PREF_TABS_TOP, PREF_TABS_RIGHT, 383);
            if (d.IsChecked(PREF_TOOLBAR)) d.Click(PREF_TOOLBAR);
            d.Click(closing);
        });
        SendMessageA(frame(), WM_COMMAND, CMD_PREFERENCES, 0);
        EXPECT_EQ(driver.PendingScripts(), 0u);
        testsupport::PumpMessages();
    }
};

}  // namespace

TEST_F(PrefFrame, OkReachesTheFrameAndEveryCalendarWindowCancelNothing) {
    inst_.SetProfile("Time Manager", "Toolbar", "1");
    inst_.SetProfile("Time Manager", "Tabs", "1");
    inst_.SetProfile("Time Manager", "TabPosition", "0");
    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    ASSERT_NE(timemgr::Planner().macroToolbar, nullptr);
    const COLORREF ground = ViewGround();
    const RECT top = TabsPlace();
    EXPECT_EQ(top.top, 0);
    EXPECT_GT(top.right - top.left, top.bottom - top.top);

    Edit(IDCANCEL);
    EXPECT_EQ(ViewGround(), ground);
    const RECT still = TabsPlace();
    EXPECT_TRUE(EqualRect(&top, &still) != 0);
    EXPECT_NE(timemgr::Planner().macroToolbar, nullptr);
    EXPECT_EQ(timemgr::Planner().prefs->Colour, 0);

    Edit(IDOK);
    EXPECT_EQ(timemgr::Planner().prefs->Colour, 3);
    EXPECT_EQ(timemgr::Planner().prefs->TabPosition, 2);
    EXPECT_EQ(ViewGround(), timemgr::PrefBackgroundColours[3][0]);
    const RECT left = TabsPlace();
    RECT client;
    GetClientRect(Active(), &client);
    EXPECT_LT(left.right, client.right / 2);  // at the left, beside the side panel
    EXPECT_GT(left.bottom - left.top, left.right - left.left);
    EXPECT_EQ(timemgr::Planner().macroToolbar, nullptr);
    RECT mdi;
    GetWindowRect(timemgr::Planner().mdiClient, &mdi);
    POINT at = {mdi.left, mdi.top};
    ScreenToClient(frame(), &at);
    EXPECT_EQ(at.y, 0);  // laid out again without the tool bar
}
