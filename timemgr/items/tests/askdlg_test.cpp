// The small question dialogs under the dialog driver: what each shows from
// its block and reads back on OK, the block kept under the dialog's
// property, Cancel leaving the block as it was, and the filter choice
// listing only the program folder's filters that support the kinds asked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/cvnctl_date.h"
#include "controls/cvnctl_time.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/tests/boxes.h"
#include "timemgr/items/askdlg_win.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/filterdlg_win.h"

using namespace timemgr;
using testsupport::DialogControl;

namespace {

using itemtest::g_boxes;

// Drives the question dialogs through a scripted driver: a test queues a handler under the
// dialog's caption, then calls the modal function, which runs the handler on the live window
// before it returns. Handlers therefore set controls and note what they see in locals, and the
// checks on the block follow the call. AskDialogs provides three users with ANNA signed in;
// FilterChoice adds filter files and a current folder of its own. Dates travel as day numbers and
// times as minutes of the day, through messages to the date and time controls.
uint32_t DateOf(const DialogControl& d, int id) {
    return static_cast<uint32_t>(SendMessageA(d.Item(id), DATE_GETDATE, 0, 0));
}
void SetDate(const DialogControl& d, int id, uint32_t day) { SendMessageA(d.Item(id), DATE_SETDATE, 0, day); }
int16_t TimeOf(const DialogControl& d, int id) {
    return static_cast<int16_t>(SendMessageA(d.Item(id), TIME_GETTIME, 0, 0));
}
// The minutes go in the low word with the high word zero, so 600 stands for 10:00.
void SetTime(const DialogControl& d, int id, int minutes) {
    SendMessageA(d.Item(id), TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(minutes), 0));
}

// host_ is declared first and so destroyed last, which keeps the controls library loaded while the
// installation and the driver are taken down. A host that is not ready stops the test before any
// dialog is tried.
class AskDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ready());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.AddUser("BERT", "Bert Olsen", testsupport::AllRights());
        inst_.AddUser("CARL", "Carl Dahl", testsupport::AllRights());
        inst_.SignInAs("ANNA");
    }
    itemtest::DialogHost host_;
    testsupport::Installation inst_;
    testsupport::DialogDriver driver_;
};

}  // namespace

// Every member keeps its block under its own property while it runs, and
// Cancel answers 0 with the block untouched.
TEST_F(AskDialogs, EachKeepsItsBlockAndCancelLeavesItAsItWas) {
    // The cases below capture these blocks by reference, and several dialogs share range or
    // taskRange, so a block changed by one case would also reach the next.
    AlarmBlock alarm{1, 15};
    RescheduleBlock resched{740000, 540, 0};
    DelegateBlock delegate{"", "ANNA", 0, 0};
    SearchDescBlock search{0, 740000, 740010, "lunch"};
    FreeTimeRequest free{740000, 740006, 60, 0, 0};
    DateRangeBlock range{0, 740000, 740031};
    DateRangeBlock taskRange{1, 740000, 740031};
    uint32_t date = 740000;
    struct Case {
        const char* caption;
        const char* prop;
        const void* block;
        std::function<int()> run;
    };
    // Four dialogs use the same property name, Range; the caption tells the driver which one is
    // open.
    const std::vector<Case> cases = {
        {"Alarm", "Alarm", &alarm, [&] { return AlarmDialog(nullptr, &alarm); }},
        {"Reschedule", "Resched", &resched, [&] { return RescheduleDialog(nullptr, &resched); }},
        {"Delegate", "Delegate", &delegate, [&] { return DelegateDialog(nullptr, &delegate); }},
        {"Search by Description", "Search", &search, [&] { return SearchDescDialog(nullptr, &search); }},
        {"Find Free Time", "FindFree", &free, [&] { return FindFreeDialog(nullptr, &free); }},
        {"Date range", "DateRange", &range, [&] { return DateRangeDialog(nullptr, &range); }},
        {"Delete Appointments", "Range", &range, [&] { return AppRangeDialog(nullptr, "APPOINTRANGE", &range); }},
        {"Copy Appointments", "Range", &range, [&] { return AppRangeDialog(nullptr, "COPYAPPOINTRANGE", &range); }},
        {"Delete Tasks", "Range", &taskRange, [&] { return TaskRangeDialog(nullptr, "TASKRANGE", &taskRange); }},
        {"Copy Tasks", "Range", &taskRange, [&] { return TaskRangeDialog(nullptr, "COPYTASKRANGE", &taskRange); }},
        {"Select Date", "Date", &date, [&] { return SelectDateDialog(nullptr, &date); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Starts as null, so a handler that never ran fails the comparison with the block's
        // address.
        const void* kept = nullptr;
        bool openAfterHelp = false;
        driver_.Expect(c.caption, [&](DialogControl& d) {
            kept = GetPropA(d.hwnd(), c.prop);
            // Ids 100, 182 and 300 are the date fields of the range, single date and reschedule
            // dialogs in the tests below. One handler sends to all three instead of carrying an id
            // for each case.
            SetDate(d, 100, 750000);  // a changed date the block must not see
            SetDate(d, 182, 750000);
            SetDate(d, 300, 750000);
            d.Click(998);
            // Button 998 must leave the dialog open; the IDCANCEL click that follows is what ends
            // it.
            openAfterHelp = IsWindow(d.hwnd()) != 0;
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(c.run(), 0);
        // Compares addresses: the property has to hold the caller's own block and not a copy.
        EXPECT_EQ(kept, c.block);
        EXPECT_TRUE(openAfterHelp);
    }
    // Had Cancel written the fields back, the dates here would read 750000 instead of 740000.
    EXPECT_EQ(alarm.lead, 15);
    EXPECT_EQ(resched.date, 740000u);
    EXPECT_EQ(search.from, 740000u);
    EXPECT_EQ(free.from, 740000u);
    EXPECT_EQ(range.from, 740000u);
    EXPECT_EQ(taskRange.from, 740000u);
    EXPECT_EQ(date, 740000u);
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

// Without a block the dialog shows its defaults and OK still answers 1.
TEST_F(AskDialogs, WithoutABlockOkStillAnswersOne) {
    driver_.ExpectClick("Alarm", IDOK);
    EXPECT_EQ(AlarmDialog(nullptr, nullptr), 1);
    driver_.ExpectClick("Select Date", IDOK);
    EXPECT_EQ(SelectDateDialog(nullptr, nullptr), 1);
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

// Clicks the box twice, from set to cleared and back to set, and notes after the first click
// whether the lead field is enabled. The new lead of 20 is typed only once the box is on again, so
// OK reads both an alarm and a changed lead.
TEST_F(AskDialogs, AlarmLeadTimeFollowsTheAlarmBox) {
    AlarmBlock b{1, 15};
    // Both flags start opposite to what is expected, so a handler that did not run cannot pass.
    bool leadWhenSet = false, leadWhenCleared = true;
    std::string shown;
    driver_.Expect("Alarm", [&](DialogControl& d) {
        leadWhenSet = IsWindowEnabled(d.Item(106)) != 0;
        shown = d.Text(106);
        d.Click(105);
        leadWhenCleared = IsWindowEnabled(d.Item(106)) != 0;
        d.Click(105);
        d.SetText(106, "20");
        d.Click(IDOK);
    });
    ASSERT_EQ(AlarmDialog(nullptr, &b), 1);
    EXPECT_TRUE(leadWhenSet);
    EXPECT_FALSE(leadWhenCleared);
    EXPECT_EQ(shown, "15");
    EXPECT_EQ(b.alarm, 1);
    EXPECT_EQ(b.lead, 20);
}

// Opens four dialogs in turn. Each handler changes some fields and leaves others alone, so the
// checks cover both the values read back and those that must survive OK.
TEST_F(AskDialogs, RescheduleFindFreeAndRangesReadTheirFields) {
    RescheduleBlock r{740000, 540, 0};
    driver_.Expect("Reschedule", [&](DialogControl& d) {
        EXPECT_EQ(DateOf(d, 300), 740000u);
        EXPECT_EQ(TimeOf(d, 301), 540);
        SetDate(d, 300, 740003);
        SetTime(d, 301, 600);
        // Box 302 starts clear from leaveReminder 0, so one click makes it 1.
        d.Click(302);
        d.Click(IDOK);
    });
    ASSERT_EQ(RescheduleDialog(nullptr, &r), 1);
    EXPECT_EQ(r.date, 740003u);
    EXPECT_EQ(r.time, 600);
    EXPECT_EQ(r.leaveReminder, 1);

    // The fourth value is the working week and the fifth the working hours, shown by boxes 452 and
    // 451. They start as 1 and 0 and each box is clicked once, so they must come back as 0 and 1;
    // a mix-up of the two would show.
    FreeTimeRequest f{740000, 740006, 60, 1, 0};
    driver_.Expect("Find Free Time", [&](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(452));
        EXPECT_FALSE(d.IsChecked(451));
        d.SetText(450, "45");
        d.Click(451);
        d.Click(452);
        // Only the end date is moved, so from must come back as 740000.
        SetDate(d, 103, 740013);
        d.Click(IDOK);
    });
    ASSERT_EQ(FindFreeDialog(nullptr, &f), 1);
    EXPECT_EQ(f.from, 740000u);
    EXPECT_EQ(f.to, 740013u);
    EXPECT_EQ(f.minutes, 45);
    EXPECT_EQ(f.workingHoursOnly, 1);
    EXPECT_EQ(f.workingWeekOnly, 0);

    DateRangeBlock t{1, 740000, 740031};
    driver_.Expect("Copy Tasks", [&](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(111));
        // Sets button 110 and clears 111 in one call, which takes byCompletion from 1 to 0.
        CheckRadioButton(d.hwnd(), 110, 111, 110);  // as a click on the group's other button
        SetDate(d, 100, 739990);
        d.Click(IDOK);
    });
    ASSERT_EQ(TaskRangeDialog(nullptr, "COPYTASKRANGE", &t), 1);
    EXPECT_EQ(t.byCompletion, 0);
    EXPECT_EQ(t.from, 739990u);
    EXPECT_EQ(t.to, 740031u);

    uint32_t day = 740000;
    driver_.Expect("Select Date", [&](DialogControl& d) {
        SetDate(d, 182, 740100);
        d.Click(IDOK);
    });
    ASSERT_EQ(SelectDateDialog(nullptr, &day), 1);
    EXPECT_EQ(day, 740100u);
}

// The owner is given as bert in small letters while the user is BERT, so leaving the owner out
// must not depend on case. ANNA stays in the list although she is signed in, because only the
// owner is left out.
TEST_F(AskDialogs, DelegateListsEveryUserButTheOwner) {
    DelegateBlock b{"", "bert", 1, 0};
    std::vector<std::string> listed;
    int selected = -1;
    driver_.Expect("Delegate", [&](DialogControl& d) {
        HWND box = d.Item(350);
        for (int i = 0; i < SendMessageA(box, CB_GETCOUNT, 0, 0); ++i) {
            char text[64] = "";
            SendMessageA(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        // With an empty to in the block the first row, index 0, is expected to be selected.
        selected = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
        EXPECT_TRUE(d.IsChecked(122));
        // The row is picked by full name, but the block must receive the login CARL.
        d.SelectString(350, "Carl Dahl");
        d.Click(302);
        d.Click(IDOK);
    });
    ASSERT_EQ(DelegateDialog(nullptr, &b), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"Anna Berg", "Carl Dahl"}));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(b.to, "CARL");
    EXPECT_EQ(b.notify, 1);
    EXPECT_EQ(b.leaveReminder, 1);
}

// A first field of 1 means no date range and disables both date controls; 0 in the second round
// enables them again.
TEST_F(AskDialogs, SearchWithoutRangeDisablesTheDatesAndKeepsTheText) {
    SearchDescBlock b{1, 740000, 740010, ""};
    bool fromOn = true, toOn = true;
    driver_.Expect("Search by Description", [&](DialogControl& d) {
        fromOn = IsWindowEnabled(d.Item(100)) != 0;
        toOn = IsWindowEnabled(d.Item(103)) != 0;
        // Types 100 letters; the block must come back with exactly kSearchTextMax of them.
        d.SetText(400, std::string(100, 'x'));
        d.Click(IDOK);
    });
    ASSERT_EQ(SearchDescDialog(nullptr, &b), 1);
    EXPECT_FALSE(fromOn);
    EXPECT_FALSE(toOn);
    EXPECT_EQ(b.text, std::string(kSearchTextMax, 'x'));

    // The second round starts from a filled text and changes nothing, so the text must be shown
    // and returned whole and the end date kept.
    b = SearchDescBlock{0, 740000, 740010, "Budget"};
    driver_.Expect("Search by Description", [&](DialogControl& d) {
        fromOn = IsWindowEnabled(d.Item(100)) != 0;
        EXPECT_EQ(d.Text(400), "Budget");
        d.Click(IDOK);
    });
    ASSERT_EQ(SearchDescDialog(nullptr, &b), 1);
    EXPECT_TRUE(fromOn);
    EXPECT_EQ(b.text, "Budget");
    EXPECT_EQ(b.to, 740010u);
}

// The expected texts come from STRTIME and STRDATE rather than from literals, so the test does not
// depend on the date and time format in force. The start of 14 * 60 = 840 minutes is 14:00.
TEST_F(AskDialogs, FoundFreeShowsTheTimeFoundAndAnswersByButton) {
    const FoundFreeBlock found{740000, 14 * 60, 30};
    char start[CVN_TEXT_MAX], day[CVN_TEXT_MAX];
    STRTIME(14 * 60, start);
    STRDATE(740000, day, DATE_FORM_LONG);
    std::string minutes, from, on;
    driver_.Expect("Found Free Time", [&](DialogControl& d) {
        minutes = d.Text(700);
        from = d.Text(701);
        on = d.Text(702);
        d.Click(IDCANCEL);  // Escape
    });
    EXPECT_EQ(FoundFreeDialog(nullptr, found), kFoundDontSet);
    EXPECT_EQ(minutes, "30");
    EXPECT_EQ(from, start);
    EXPECT_EQ(on, day);
    // Two empty strings would also compare equal above, so the shown day is checked to hold text.
    EXPECT_FALSE(on.empty());
    // Each button is tried on a newly opened dialog, since one click ends it; the id printed on
    // failure tells which one gave the wrong answer.
    const std::pair<int, int> buttons[] = {{IDOK, kFoundSet}, {703, kFoundFindNext}, {704, kFoundNextDay}};
    for (auto [button, answer] : buttons) {
        driver_.ExpectClick("Found Free Time", button);
        EXPECT_EQ(FoundFreeDialog(nullptr, found), answer) << button;
    }
}

// The test filters: ZT_TST1 supports kinds 0x03, ZT_TST2 kind 0x01. They
// stand in the program folder for the test's while.
class FilterChoice : public AskDialogs {
protected:
    // The base SetUp comes first because the copies below need the installation it prepares, among
    // them the root under which HERE is made.
    void SetUp() override {
        AskDialogs::SetUp();
        char folder[MAX_PATH] = "";
        ASSERT_TRUE(GETCVNPROGRAMPATH(folder, sizeof folder));
        for (const char* f : {"ZT_TST1.DLL", "ZT_TST2.DLL"}) {
            // The path is noted before the copy, so TearDown also tries to delete a file whose
            // copy failed. The FALSE in CopyFileA lets the copy replace one left by an earlier
            // run.
            placed_.push_back(std::string(folder) + "\\" + f);
            ASSERT_TRUE(CopyFileA((std::string(TEST_FILTER_DIR) + "/" + f).c_str(), placed_.back().c_str(), FALSE));
        }
        // A filter in the current folder only is never taken.
        here_ = inst_.root() + "\\HERE";
        CreateDirectoryA(here_.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA((std::string(TEST_FILTER_DIR) + "/ZT_TST1.DLL").c_str(), (here_ + "\\ZT_HERE.DLL").c_str(), FALSE));
        // The current folder belongs to the whole process, so it is saved here for TearDown to
        // restore.
        GetCurrentDirectoryA(sizeof before_, before_);
        SetCurrentDirectoryA(here_.c_str());
    }
    void TearDown() override {
        // Leaves HERE before anything else is taken down, as Windows does not remove a folder that
        // is the current one of a running process.
        SetCurrentDirectoryA(before_);
        for (const std::string& f : placed_) DeleteFileA(f.c_str());
    }
    // Opens the choice for the kinds in flags and returns the test filters listed. A null choose
    // presses OK without selecting a row; chosen is both passed in and written by the dialog.
    std::vector<std::string> Listed(uint16_t flags, std::string* chosen, const char* choose) {
        std::vector<std::string> listed;
        driver_.Expect("Select File Type", [&](DialogControl& d) {
            HWND list = d.Item(800);
            for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
                char text[MAX_PATH] = "";
                SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                if (std::strncmp(text, "ZT_TST", 6) == 0) listed.push_back(text);  // not the program's own
            }
            if (choose) d.SelectString(800, choose);
            d.Click(IDOK);
        });
        EXPECT_EQ(FilterChooseDialog(nullptr, chosen, flags), 1);
        return listed;
    }
    std::vector<std::string> placed_;
    std::string here_;
    char before_[MAX_PATH] = "";
};

// A filter is listed when its kinds include the one asked: 0x01 is in both 0x03 and 0x01, so both
// appear, while 0x02 is only in 0x03, so ZT_TST1 stands alone.
TEST_F(FilterChoice, ListsOnlyTheProgramFoldersFiltersWithEveryKindAsked) {
    std::string chosen = "ZT_OLD.DLL";
    EXPECT_EQ(Listed(0x01, &chosen, "ZT_TST2.DLL"), (std::vector<std::string>{"ZT_TST1.DLL", "ZT_TST2.DLL"}));
    EXPECT_EQ(chosen, "ZT_TST2.DLL");
    EXPECT_EQ(Listed(0x02, &chosen, nullptr), std::vector<std::string>{"ZT_TST1.DLL"});
    EXPECT_EQ(chosen, "ZT_TST2.DLL");  // no choice keeps the record

    // Neither 0x03 nor 0x01 contains 0x10, so a message box takes the place of the dialog and the
    // answer is 0; no handler is queued for it.
    EXPECT_EQ(FilterChooseDialog(nullptr, &chosen, 0x10), 0);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"No import/export filters installed"});

    EXPECT_EQ(FilterDescription("ZT_TST1.DLL", 0x03), "Test filter one");
    // ZT_TST2 exists but lacks kind 0x02, and a filter that does not fit the kinds gives an empty
    // description.
    EXPECT_EQ(FilterDescription("ZT_TST2.DLL", 0x02), "");
    EXPECT_EQ(FilterHasFlags("ZT_TST2.DLL", 0x01), 1);
    // The file lies in the current folder, where a plain library search by name could find it; it
    // must be refused by bare name and by full path alike.
    EXPECT_EQ(FilterHasFlags("ZT_HERE.DLL", 0x01), 0);
    EXPECT_EQ(FilterHasFlags(here_ + "\\ZT_HERE.DLL", 0x01), 0);
}

// Sends WM_DRAWITEM to the dialog itself with an off-screen canvas as the target, so the drawing
// can be read back pixel by pixel without depending on what is on the screen.
TEST_F(FilterChoice, ItemsAreDrawnByTheirDescription) {
    testsupport::Canvas canvas(200, 16);
    std::string chosen;
    bool drewSelected = false, drewPlain = false;
    driver_.Expect("Select File Type", [&](DialogControl& d) {
        HWND list = d.Item(800);
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        for (bool selected : {true, false}) {
            // The grey is neither of the two colours looked for, and filling again before each
            // pass keeps the first drawing from satisfying the second.
            canvas.Fill(RGB(128, 128, 128));
            DRAWITEMSTRUCT di = {};
            di.CtlType = ODT_LISTBOX;
            di.CtlID = 800;
            di.itemID = 0;
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = selected ? ODS_SELECTED : 0;
            di.hwndItem = list;
            di.hDC = canvas.dc();
            di.rcItem = {0, 0, 200, 16};
            SendMessageA(d.hwnd(), WM_DRAWITEM, 800, reinterpret_cast<LPARAM>(&di));
            const COLORREF back = selected ? RGB(0, 0, 0) : RGB(255, 255, 255);
            const COLORREF ink = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
            // The bottom right corner must have the background colour, which shows that the whole
            // row was painted. The text must leave more than 20 pixels of ink from x = 4 on and
            // none in the strip from 0 to 3 at the left edge.
            const bool ok = canvas.Pixel(199, 15) == back && canvas.Count({4, 0, 120, 16}, ink) > 20 &&
                            canvas.Count({0, 0, 3, 16}, ink) == 0;
            (selected ? drewSelected : drewPlain) = ok;
        }
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(FilterChooseDialog(nullptr, &chosen, 0x01), 0);
    EXPECT_TRUE(drewSelected);
    EXPECT_TRUE(drewPlain);
}
