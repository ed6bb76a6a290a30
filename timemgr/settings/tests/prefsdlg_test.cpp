// The Preferences dialog in this process, scripted with the dialog driver:
// lists after pages are shown again, what OK stores from each page and
// Cancel drops, the Display page's per-view tab fields, the Docking
// categories, interval clamping, Browse paths, the people page's groups,
// the docking-only opening and the swatch lists' pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "controls/cvnctl_tabdialog.h"
#include "platform/cvndlg.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/settings/tests/prefs_script.h"
#include "timemgr/settings/dialog/prefsdlg.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"
#include "timemgr/settings/prefsdlg_logic.h"

using namespace timemgr;
using testsupport::DialogControl;
using prefstest::Choose;
using prefstest::ShowPage;
using testsupport::DialogDriver;

namespace {

// Opens the real dialog on a PrefRecord and plays scripts against it. The fixture signs a user in
// on a test installation and fills rec_ with known values; Run queues a script and then makes the
// modal call during which it plays. Scripts work the controls and check what they show, and after
// the dialog closes the tests read rec_ to see what was stored. The swatch test at the end needs
// no dialog and paints straight onto a canvas.
constexpr int kFileNameField = 1100;  // the file dialog's name field


// CheckRadioButton moves the mark within first..last but sends the dialog no click notification.
// The click that follows gives the dialog its chance to react, for example by enabling fields.
void Radio(DialogControl& d, int first, int last, int id) {
    CheckRadioButton(d.hwnd(), first, last, id);
    d.Click(id);
}

int Count(DialogControl& d, int id) { return static_cast<int>(SendMessageA(d.Item(id), CB_GETCOUNT, 0, 0)); }
// Gives CB_ERR, which is -1, when the list has no selection.
int Selected(DialogControl& d, int id) { return static_cast<int>(SendMessageA(d.Item(id), CB_GETCURSEL, 0, 0)); }
bool Enabled(DialogControl& d, int id) { return IsWindowEnabled(d.Item(id)) != 0; }
// The control's own visibility: the modal dialog may not be on screen yet.
bool Visible(DialogControl& d, int id) { return (GetWindowLongA(d.Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
int Shown(DialogControl& d) { return prefstest::Shown(d.hwnd()); }

// Starts from an all-zero record, so whatever is not set here is 0 or empty: docking is off, the
// tab texts are black and no group is named. The tests count on these values, such as colour 8 for
// the daily tab and 2 for the yearly one, so a change here changes what they must expect.
PrefRecord Defaults() {
    PrefRecord r = {};
    r.Tabs = 1;
    r.DayInterval = 30;
    r.FreeInterval = 60;
    r.DayColumns = 3;
    r.FreeColumns = 1;
    r.YearFirstMonth = 0;
    r.DailyTabColour = 8;
    r.YearlyTabColour = 2;
    r.PeopleViewUsers = 1;
    r.DockMergeNetwork = 1;
    r.TaskPastColour = 12;
    r.TaskRestrictOld = 1;
    r.TaskOldDays = 7;
    std::strcpy(r.DefaultDiary, "C:\\DIARY");
    std::strcpy(r.NetworkDiary, "N:\\DIARY");
    std::strcpy(r.LocalDiary, "C:\\LOCAL");
    return r;
}

class PrefDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        controls_ = LoadLibraryA("CVNCTL.DLL");
        // A failed load ends SetUp here, and the test body is then not run.
        ASSERT_NE(controls_, nullptr);
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        rec_ = Defaults();
    }
    void TearDown() override {
        // TearDown runs even after SetUp has failed, so the handle may still be null.
        if (controls_) FreeLibrary(controls_);
    }
    // Runs the dialog on rec_ with a script; the dialog's result.
    bool Run(DialogDriver::Script script, bool docking_only = false) {
        DialogDriver driver;
        // The script has to be queued first, because PrefDialog is modal and returns only once the
        // script has closed the dialog.
        driver.Expect("Preferences", std::move(script));
        const bool ok = PrefDialog(nullptr, &rec_, docking_only, nullptr);
        // A script that never ran would leave its checks unmade without any failure; the count of
        // pending scripts brings that to light.
        EXPECT_EQ(driver.PendingScripts(), 0u);
        return ok;
    }
    testsupport::Installation inst_;
    HMODULE controls_ = nullptr;
    // Carries over from one Run to the next within a test, so a second Run opens on what the first
    // one stored. Each test gets a fresh fixture and starts from Defaults again.
    PrefRecord rec_;
};

}  // namespace

TEST_F(PrefDialogTest, ListsHoldEachChoiceOnceAndCancelKeepsTheRecord) {
    const PrefRecord before = rec_;
    const struct {
        int page, id, count;
    } lists[] = {
        {0, PREF_WEEK_START, 7},  {0, PREF_WORK_WEEK_END, 7}, {1, PREF_COLOUR, 7},          {1, PREF_LINE_COLOUR, 3},
        {1, PREF_FONT_SIZE, 3},   {1, PREF_TAB_VIEW, 7},      {1, PREF_TAB_COLOUR, 16},     {3, PREF_WEEK_DAYS, 5},
        {5, PREF_YEAR_FIRST_MONTH, 12}, {6, PREF_FREE_DAYS, 5}, {8, PREF_TASK_FUTURE_COLOUR, 16},
        {11, PREF_DOCK_CATEGORY, 8},
    };
    std::string sunday;
    const bool ok = Run([&](DialogControl& d) {
        EXPECT_EQ(Shown(d), 0);
        // The second round shows pages that have been visited before. A page that filled its lists
        // at every showing would add to them, giving 14 week days instead of 7 in the counts
        // below.
        for (int round = 0; round < 2; ++round)
            for (int page = 0; page < kPrefPages; ++page) {
                ShowPage(d, page);
                d.SetText(PREF_DAY_INTERVAL, "5");  // typed, then dropped by Cancel
            }
        for (const auto& l : lists) {
            ShowPage(d, l.page);
            EXPECT_EQ(Count(d, l.id), l.count) << l.id;
        }
        ShowPage(d, 0);
        char text[64] = "";
        SendMessageA(d.Item(PREF_WEEK_START), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        sunday = text;
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(sunday, "Sunday");
    // Compares the whole record, so a change to a field that no test names is caught as well.
    EXPECT_EQ(std::memcmp(&rec_, &before, sizeof rec_), 0);
}

TEST_F(PrefDialogTest, OkStoresWhatEachPageShows) {
    const bool ok = Run([&](DialogControl& d) {
        Radio(d, PREF_VIEW_DAILY, PREF_VIEW_PEOPLE, PREF_VIEW_DAILY);
        d.SetText(PREF_LEGEND, "C:\\LEGEND");
        Choose(d, PREF_WORK_WEEK_START, 2);
        ShowPage(d, 1);
        Choose(d, PREF_COLOUR, 4);
        // Button 383 is the third of the group that starts at 381, so the stored position is 383 -
        // 381 = 2.
        Radio(d, PREF_TABS_TOP, PREF_TABS_RIGHT, 383);
        ShowPage(d, 3);
        // The record takes the list index and not the number of days shown, so the fifth entry is
        // stored as 4.
        Choose(d, PREF_WEEK_DAYS, 4);
        ShowPage(d, 8);
        // The record starts with the restriction on, so this click turns it off and the days field
        // goes grey. SetText still reaches a disabled field, which lets the script check that its
        // text is stored regardless.
        d.Click(PREF_TASK_RESTRICT_OLD);
        EXPECT_FALSE(Enabled(d, PREF_TASK_OLD_DAYS));
        d.SetText(PREF_TASK_OLD_DAYS, "12");
        Choose(d, PREF_TASK_PAST_COLOUR, 3);
        ShowPage(d, 9);
        d.SetText(PREF_DURATION, "45");
        Radio(d, PREF_MINUTES, PREF_HOURS, PREF_HOURS);
        ShowPage(d, 10);
        Radio(d, PREF_MERGE_CURRENT_USER, PREF_MERGE_ALL_USERS, PREF_MERGE_ALL_USERS);
        d.Click(PREF_MERGE_NOTES);
        ShowPage(d, 11);
        Radio(d, PREF_UNDOCK_NOTHING, PREF_UNDOCK_COPY, PREF_UNDOCK_COPY);
        d.Click(IDOK);  // stores the Docking page, in view
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(rec_.DefaultView, kViewDaily);
    EXPECT_STREQ(rec_.DefaultLegend, "C:\\LEGEND");
    EXPECT_EQ(rec_.WorkWeekStart, 2);
    EXPECT_EQ(rec_.Colour, 4);
    EXPECT_EQ(rec_.TabPosition, 2);
    EXPECT_EQ(rec_.DayColumns, 4);  // "14"
    EXPECT_EQ(rec_.TaskRestrictOld, 0);
    EXPECT_EQ(rec_.TaskOldDays, 12);  // stored also while its field is disabled
    EXPECT_EQ(rec_.TaskPastColour, 3);
    EXPECT_EQ(rec_.DefaultDuration, 45);
    EXPECT_EQ(rec_.DefaultUnits, 1);
    EXPECT_EQ(rec_.merge.MergeUsers, 1);
    EXPECT_EQ(rec_.merge.MergeNotes, 1);
    EXPECT_EQ(rec_.DockMergeNetwork, 2);
    EXPECT_STREQ(rec_.DefaultDiary, "C:\\DIARY");  // shown, not changed
}

TEST_F(PrefDialogTest, WeeklyPlannerButtonStoresViewZero) {
    // The weekly view is stored as 0, so the record starts from another view. Otherwise a dialog
    // that stored nothing, or took 0 for no choice, could pass.
    rec_.DefaultView = kViewDaily;
    ASSERT_TRUE(Run([&](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(PREF_VIEW_DAILY));
        Radio(d, PREF_VIEW_DAILY, PREF_VIEW_PEOPLE, 301);
        d.Click(IDOK);
    }));
    EXPECT_EQ(rec_.DefaultView, kViewWeekly);
}

TEST_F(PrefDialogTest, IntervalsAreHeldToOneTo480) {
    const struct {
        const char* typed;
        int16_t stored;
    } cases[] = {{"0", 1}, {"1000", 480}, {"40000", 1}, {"45", 45}, {"480", 480}};
    // The cases share rec_, and each expects a value other than the one before it left: 30 and 60
    // at first, then 1, 480, 1, 45, 480. A page that stored nothing would therefore fail at every
    // step.
    for (const auto& c : cases) {
        ASSERT_TRUE(Run([&](DialogControl& d) {
            ShowPage(d, 2);
            d.SetText(PREF_DAY_INTERVAL, c.typed);
            // Showing page 6 leaves page 2, so the day interval is stored by the page change,
            // while the free interval is stored by OK with its page in view.
            ShowPage(d, 6);
            d.SetText(PREF_FREE_INTERVAL, c.typed);
            d.Click(IDOK);
        }));
        EXPECT_EQ(rec_.DayInterval, c.stored) << c.typed;
        EXPECT_EQ(rec_.FreeInterval, c.stored) << c.typed;
    }
}

TEST_F(PrefDialogTest, DisplayTabFieldsFollowTheChosenView) {
    ASSERT_TRUE(Run([&](DialogControl& d) {
        ShowPage(d, 1);
        EXPECT_EQ(Selected(d, PREF_TAB_VIEW), 0);
        EXPECT_EQ(Selected(d, PREF_TAB_COLOUR), 8);
        // One colour list and one pair of text buttons serve all the views, so a new choice here
        // must reload them from that view's own fields.
        Choose(d, PREF_TAB_VIEW, 3);  // yearly
        EXPECT_EQ(Selected(d, PREF_TAB_COLOUR), 2);
        EXPECT_TRUE(d.IsChecked(PREF_TAB_BLACK));
        Choose(d, PREF_TAB_COLOUR, 5);
        Radio(d, PREF_TAB_BLACK, PREF_TAB_WHITE, PREF_TAB_WHITE);
        ShowPage(d, 0);  // leaving stores the yearly view's choices
        ShowPage(d, 1);
        // A page shown again starts at the first view, so the daily colour 8 is back. The yearly 5
        // appears only after that view is chosen again, which proves it went to its own field.
        EXPECT_EQ(Selected(d, PREF_TAB_VIEW), 0);
        EXPECT_EQ(Selected(d, PREF_TAB_COLOUR), 8);
        Choose(d, PREF_TAB_VIEW, 3);
        EXPECT_EQ(Selected(d, PREF_TAB_COLOUR), 5);
        EXPECT_TRUE(d.IsChecked(PREF_TAB_WHITE));
        Choose(d, PREF_TAB_VIEW, 6);  // people: a change there, stored by OK
        Choose(d, PREF_TAB_COLOUR, 1);
        d.Click(PREF_TABS_SHOWN);  // tabs off: their controls are disabled
        // Greyed controls still count: the people tab's colour 1, chosen just before, is expected
        // in the record together with Tabs at 0.
        EXPECT_FALSE(Enabled(d, PREF_TAB_COLOUR));
        EXPECT_FALSE(Enabled(d, 382));
        d.Click(IDOK);
    }));
    EXPECT_EQ(rec_.YearlyTabColour, 5);
    EXPECT_EQ(rec_.YearlyTabText, 1);
    EXPECT_EQ(rec_.DailyTabColour, 8);
    EXPECT_EQ(rec_.PeopleTabColour, 1);
    EXPECT_EQ(rec_.Tabs, 0);
}

TEST_F(PrefDialogTest, DockingCategoriesKeepWhatWasTyped) {
    ASSERT_TRUE(Run([&](DialogControl& d) {
        ShowPage(d, 11);
        EXPECT_EQ(d.Text(PREF_DOCK_PATH), "N:\\DIARY");
        EXPECT_FALSE(Enabled(d, PREF_DOCK_PATH));  // docking off
        d.Click(PREF_DOCKING);
        EXPECT_TRUE(Enabled(d, PREF_DOCK_PATH));
        d.SetText(PREF_DOCK_PATH, "N:\\SHARED\\OFFICE");
        // Changing the category first keeps the typed path for the category being left, and then
        // loads the path of the new one. In the other order the text typed for the network diary
        // would be lost.
        Choose(d, PREF_DOCK_CATEGORY, 1);
        EXPECT_EQ(d.Text(PREF_DOCK_PATH), "C:\\LOCAL");
        d.SetText(PREF_DOCK_PATH, std::string(90, 'L'));  // more than a field holds
        // This change, not OK, keeps the long local path, since category 0 is in view when the
        // dialog closes. The 90 characters come out as kPrefTextMax of them.
        Choose(d, PREF_DOCK_CATEGORY, 0);
        EXPECT_EQ(d.Text(PREF_DOCK_PATH), "N:\\SHARED\\OFFICE");
        d.Click(IDOK);
    }));
    EXPECT_EQ(rec_.Docking, 1);
    EXPECT_STREQ(rec_.NetworkDiary, "N:\\SHARED\\OFFICE");
    EXPECT_EQ(std::string(rec_.LocalDiary), std::string(kPrefTextMax, 'L'));
}

TEST_F(PrefDialogTest, BrowseKeepsTheFolderAndCutsOnlyCalendarExtensions) {
    // The folder name has a dot of its own: a cut at the first dot of the path would leave only
    // "\\DATA" and lose the file name.
    const std::string folder = inst_.sharedDir() + "\\DATA.V2";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"\\OFFICE.APP", "\\HOLIDAYS.ANN"}) std::ofstream(folder + name).put('x');
    DialogDriver driver;
    // The returned script holds its own copy of the path, because it runs long after the temporary
    // string passed in here is gone.
    auto choose = [](const std::string& path) {
        return [path](DialogControl& f) {
            f.SetText(kFileNameField, path);
            f.Click(IDOK);
        };
    };
    // All four scripts are queued before the dialog opens, since the file dialogs appear in the
    // middle of this one, at its Browse clicks. Run is not used here because it queues a single
    // script on a driver of its own.
    driver.Expect("Preferences", [&](DialogControl& d) {
        d.Click(PREF_DIARY_BROWSE);
        EXPECT_EQ(d.Text(PREF_DIARY), folder + "\\OFFICE");
        ShowPage(d, 11);
        d.Click(PREF_DOCKING);
        Choose(d, PREF_DOCK_CATEGORY, 4);
        d.Click(PREF_DOCK_BROWSE);
        // The anniversary file keeps its .ANN, whereas the calendar above lost its .APP.
        EXPECT_EQ(d.Text(PREF_DOCK_PATH), folder + "\\HOLIDAYS.ANN");
        Choose(d, PREF_DOCK_CATEGORY, 5);
        d.Click(PREF_DOCK_BROWSE);  // nothing chosen: the field stays
        EXPECT_EQ(d.Text(PREF_DOCK_PATH), "");
        d.Click(IDOK);
    });
    driver.Expect("Select Default Appointments Calendar", choose(folder + "\\OFFICE.APP"));
    driver.Expect("Default network anniversaries", choose(folder + "\\HOLIDAYS.ANN"));
    driver.ExpectClick("Default local anniversaries", IDCANCEL);
    ASSERT_TRUE(PrefDialog(nullptr, &rec_, false, nullptr));
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(std::string(rec_.DefaultDiary), folder + "\\OFFICE");
    EXPECT_EQ(std::string(rec_.NetworkAnniversary), folder + "\\HOLIDAYS.ANN");
}

TEST_F(PrefDialogTest, PeoplePageListsTheWorldsGroups) {
    inst_.AddGroup("SALES", "Sales", {});
    inst_.AddGroup("STAFF", "Staff", {});
    // Lower case on purpose: the group is listed as "STAFF" and must still be found, at index 1.
    std::strcpy(rec_.PeopleViewOnlyGroup, "staff");
    ASSERT_TRUE(Run([&](DialogControl& d) {
        // As with the fixed lists, showing the page again must not add the groups a second time;
        // the count would then be 4.
        for (int round = 0; round < 2; ++round) {
            ShowPage(d, 7);
            EXPECT_EQ(Count(d, PREF_PEOPLE_GROUP), 2);
            ShowPage(d, 0);
        }
        ShowPage(d, 7);
        EXPECT_EQ(Selected(d, PREF_PEOPLE_GROUP), 1);
        EXPECT_TRUE(d.IsChecked(PREF_PEOPLE_ALL));
        EXPECT_FALSE(Enabled(d, PREF_PEOPLE_GROUP));
        Radio(d, PREF_PEOPLE_ALL, PREF_PEOPLE_GROUP_ONLY, PREF_PEOPLE_GROUP_ONLY);
        EXPECT_TRUE(Enabled(d, PREF_PEOPLE_GROUP));
        Choose(d, PREF_PEOPLE_GROUP, 0);
        d.Click(IDOK);
    }));
    EXPECT_EQ(rec_.PeopleViewUsers, 0);
    EXPECT_STREQ(rec_.PeopleViewOnlyGroup, "SALES");

    // A group that does not exist: no selection, and the field stays.
    std::strcpy(rec_.PeopleViewOnlyGroup, "GONE");
    // PeopleViewUsers is still 0 from the first run, so the group list is enabled here without a
    // click on its button.
    ASSERT_TRUE(Run([&](DialogControl& d) {
        ShowPage(d, 7);
        EXPECT_EQ(Selected(d, PREF_PEOPLE_GROUP), CB_ERR);
        EXPECT_TRUE(Enabled(d, PREF_PEOPLE_GROUP));
        d.Click(IDOK);
    }));
    EXPECT_STREQ(rec_.PeopleViewOnlyGroup, "GONE");
}

TEST_F(PrefDialogTest, DockingOnlyOpeningKeepsToTheDockingPage) {
    ASSERT_TRUE(Run(
        [&](DialogControl& d) {
            HWND tabs = d.Item(PREF_TABS);
            EXPECT_EQ(Shown(d), kPrefDockingPage);
            EXPECT_TRUE(Visible(d, PREF_DOCKING));
            SetFocus(tabs);
            // Tries the keys that could move between tabs; after each one the Docking page must
            // still be the one shown.
            for (WPARAM key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END}) {
                SendMessageA(tabs, WM_KEYDOWN, key, 0);
                SendMessageA(tabs, WM_KEYUP, key, 0);
                EXPECT_EQ(Shown(d), kPrefDockingPage) << key;
            }
            RECT r;
            GetClientRect(tabs, &r);
            // Clicks a grid over the top of the tab control, every 16 pixels across and 8 down, so
            // that tabs are hit without the test knowing their layout.
            for (int y = 2; y < 60; y += 8)
                for (int x = 4; x < r.right; x += 16) {
                    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                    SendMessageA(tabs, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
                }
            // Lets posted messages run first, so a page change that was only queued by the clicks
            // would show in the checks below.
            testsupport::PumpMessages();
            EXPECT_EQ(Shown(d), kPrefDockingPage);
            EXPECT_TRUE(Visible(d, PREF_DOCKING));
            EXPECT_EQ(d.Item(PREF_WEEK_START), nullptr);  // no other page was built
            // Docking starts at 0, so the stored 1 shows that OK still works in this restricted
            // opening.
            d.Click(PREF_DOCKING);
            d.Click(IDOK);
        },
        true));
    EXPECT_EQ(rec_.Docking, 1);
}

TEST(PrefSwatches, ItemsDrawTheTablesColours) {
    testsupport::Canvas canvas(kPrefSwatchWidth, kPrefSwatchHeight);
    auto draw = [&](void (*paint)(const DRAWITEMSTRUCT*), int item, UINT state) {
        // Magenta makes unpainted pixels stand out. The last check, which wants white in every
        // pixel, would fail if the paint function left a part of the item alone.
        canvas.Fill(RGB(0xFF, 0x00, 0xFF));
        canvas.Paint([&](HDC dc) {
            DRAWITEMSTRUCT d = {};
            d.CtlType = ODT_COMBOBOX;
            // Item -1 turns into 0xFFFFFFFF, the id Windows passes when a combo box has no item to
            // draw. A paint function must not use it as an index into its table.
            d.itemID = static_cast<UINT>(item);
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = state;
            d.hDC = dc;
            d.rcItem = {0, 0, kPrefSwatchWidth, kPrefSwatchHeight};
            paint(&d);
        });
    };
    MEASUREITEMSTRUCT m = {};
    PrefMeasureSwatch(&m);
    EXPECT_EQ(m.itemWidth, 64u);
    EXPECT_EQ(m.itemHeight, 16u);
    // The frame spans 4..59 × 3..12; its inside 5..58 × 4..11.
    for (int i = 0; i < kPrefPaletteSize; ++i) {
        draw(PrefDrawPaletteColour, i, 0);
        EXPECT_EQ(canvas.Pixel(1, 1), RGB(255, 255, 255)) << i;
        EXPECT_EQ(canvas.Pixel(4, 3), RGB(0, 0, 0)) << i;  // the pen
        // The right and bottom edges are exclusive: columns 5..58 are 54 and rows 4..11 are 8, so
        // the colour must fill all 432 pixels inside the frame.
        EXPECT_EQ(canvas.Count({5, 4, 59, 12}, PrefPalette[i]), 54 * 8) << i;
    }
    // Selection turns the ground black, but the colour inside the frame must stay that of the
    // table, or the chosen entry would show a wrong colour.
    for (int i = 0; i < kPrefLineColours; ++i) {
        draw(PrefDrawLineColour, i, ODS_SELECTED);
        EXPECT_EQ(canvas.Pixel(1, 1), RGB(0, 0, 0)) << i;
        EXPECT_EQ(canvas.Count({5, 4, 59, 12}, PrefLineColours[i]), 54 * 8) << i;
    }
    for (int i = 0; i < kPrefBackgrounds; ++i) {
        draw(PrefDrawBackground, i, 0);
        // h = 28: the light half 5..31, the dark half 32..58.
        EXPECT_EQ(canvas.Count({5, 4, 32, 12}, PrefBackgroundColours[i][0]), 27 * 8) << i;
        EXPECT_EQ(canvas.Count({32, 4, 59, 12}, PrefBackgroundColours[i][1]), 27 * 8) << i;
    }
    // No item (the closed list without a choice): the ground only.
    draw(PrefDrawPaletteColour, -1, 0);
    EXPECT_EQ(canvas.Count(RGB(255, 255, 255)), kPrefSwatchWidth * kPrefSwatchHeight);
}
