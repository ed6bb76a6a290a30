// The frame's item commands as a user reaches them: Holidays and Types
// edit the holidays file and the calendar's types, the legend's command
// edits one type, Link and Linked contact reach a stand-in contact
// program, Copy puts an appointment's text on the clipboard with its
// quotes doubled in "Csv", a group appointment dragged to another day stays the group's
// with a key per member, a task commencing after its completion is refused, Delete range removes the shown user's own appointments of the
// range and leaves group items and day notes, Search by description selects the shown user's appointment
// found, Search for free time offers the gaps of the shown user's days
// and inserts the one taken, Another user asks a
// password-protected user's password, and Change password keeps only a
// hash of the new password.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "controls/cvnctl_date.h"
#include "platform/cvnappdb.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "platform/cvndde.h"
#include "platform/cvnlink.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/holidays.h"
#include "timemgr/items/records.h"
#include "timemgr/items/walk.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"
#include "timemgr/views/weeklist.h"

using namespace timemgr;
using namespace ztimetest;
using testsupport::DialogControl;

namespace {

using ItemCommands = FrameTest;

// Setting the selection by message does not make Windows notify the dialog. For a combo box the
// notice a user's choice would cause is sent by hand, so that whatever depends on it is filled
// again.
void Choose(const DialogControl& d, int id, int index, bool combo) {
    SendMessageA(d.Item(id), combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (combo) SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d.Item(id)));
}

// Compares raw bytes, so the text is found at any position, with or without a NUL around it.
bool Contains(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

TEST_F(ItemCommands, HolidaysAndTypesEditTheFileAndTheCalendar) {
    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    testsupport::DialogDriver driver;
    driver.Expect("National Holidays", [](DialogControl& d) {
        // List positions count from 0: 11 is the twelfth month and 23 the twenty-fourth day, which
        // is the day read back from the file below.
        Choose(d, 181, 11, true);
        Choose(d, 180, 23, false);
        // Opens the edit dialog on top of this one. Its script is queued second and runs while
        // this click is still under way.
        d.Click(161);
        d.Click(IDOK);
    });
    driver.Expect("Edit National Holiday", [](DialogControl& d) {
        d.SetText(153, "Christmas Eve");
        d.Click(IDOK);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_HOLIDAYS, 0);
    AnniRecord r{};
    ASSERT_EQ(AnniReadDay(inst_.root() + "\\CORVANE.ANN", 24, 12, &r), 13u);
    EXPECT_EQ(codec::get_text<AnniDayRecord::Text>(r.data()), "Christmas Eve");

    driver.Expect("Appointment types", [](DialogControl& d) {
        Choose(d, 160, 3, false);
        // As above, the click brings up the edit dialog, and OK here comes after that one has
        // closed.
        d.Click(161);
        d.Click(IDOK);
    });
    driver.Expect("Edit Appointment Type", [](DialogControl& d) {
        d.SetText(153, "Visit");
        d.SetCheck(172, true);
        d.Click(IDOK);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_TYPES, 0);
    uint8_t t[cvnappdb::AppTypeRecord::kSize] = {};
    ASSERT_TRUE(GET_APPTYPE(CalCalendar(Active()), 3, t));
    EXPECT_EQ(codec::get_text<cvnappdb::AppTypeRecord::Description>(t), "Visit");
    // Box 172 sets the bit 0x02 of the type's switches; the other bits are not looked at.
    EXPECT_TRUE(codec::get<cvnappdb::AppTypeRecord::Switches>(t) & 0x02);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

// A double click on a legend row edits that type; one below the rows (-1)
// opens the list of types.
TEST_F(ItemCommands, TheLegendsTypeCommandEditsTheRowsType) {
    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    testsupport::DialogDriver driver;
    driver.Expect("Edit Appointment Type", [](DialogControl& d) {
        d.SetText(153, "Dentist");
        d.Click(IDOK);
    });
    // The row travels in the high word next to the command. Row 5 edits type 5, with no list of
    // types in between.
    SendMessageA(frame(), WM_COMMAND, MAKEWPARAM(CMD_EDIT_TYPE, 5), 0);
    uint8_t t[cvnappdb::AppTypeRecord::kSize] = {};
    ASSERT_TRUE(GET_APPTYPE(CalCalendar(Active()), 5, t));
    EXPECT_EQ(codec::get_text<cvnappdb::AppTypeRecord::Description>(t), "Dentist");

    driver.ExpectClick("Appointment types", IDCANCEL);
    // 0xFFFF is -1 as a signed 16-bit number, the value for a click below the rows.
    SendMessageA(frame(), WM_COMMAND, MAKEWPARAM(CMD_EDIT_TYPE, 0xFFFF), 0);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

// With a stand-in contact program serving ZCONTACT in another process, Link
// on the selected appointment stores its link and flag 0x80, and Linked
// contact makes the contact program find the record.
TEST_F(ItemCommands, LinkAndLinkedContactReachTheContactProgram) {
    // The link store lives in this directory, so it has to exist before the frame starts.
    CreateDirectoryA((inst_.sharedDir() + "\\POSTOFF").c_str(), nullptr);
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    // The appointment is put on today so that the frame, once started, has an entry for it in the
    // week it shows.
    const uint32_t today = static_cast<uint32_t>(TODAY());
    AppImage r = AppNewRecord(today, 600, 630, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Visit"));
    const uint32_t number = ADD_APP(cal, r.data(), 1);
    ASSERT_NE(number, 0u);
    CLOSE_APPOINT(cal);
    testsupport::HelperProgram standIn("CONTACTSTANDIN.EXE", "");
    ASSERT_TRUE(standIn.started());

    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    ASSERT_NE(Items().linkStore, 0u);
    CalendarWindowBlock* b = CalBlock(Active());
    HWND entry = nullptr;
    // Entries are windows that each hold a block in global memory. The record number is the link
    // back to the calendar, and the block is locked only while it is compared.
    for (HWND e : WeekListStateOf(b->list)->entries) {
        LockedEntry l(AppEntryBlock(e));
        if (l.block() && l.block()->recordNumber == number) entry = e;
    }
    ASSERT_NE(entry, nullptr);
    // Focus makes the entry the selected one, and the menu's state is worked out from the
    // selection. That is why InitMenu comes after it.
    SetFocus(entry);
    InitMenu();
    EXPECT_FALSE(Grey(CMD_LINK));
    testsupport::DialogDriver driver;
    driver.ExpectClick("Link Appointment", IDOK);
    SendMessageA(frame(), WM_COMMAND, CMD_LINK, 0);
    testsupport::PumpMessages();

    // Kind and number are enough to find the link; owner and day are then read from what was
    // stored.
    uint8_t link[ContactLinkBlock::kSize] = {};
    codec::put<ContactLinkBlock::ItemKind>(link, 1);
    codec::put<ContactLinkBlock::ItemNumber>(link, number);
    ASSERT_TRUE(CVNFIRSTLINK(Items().linkStore, link, 1));
    EXPECT_EQ(codec::get_text<ContactLinkBlock::ItemOwner>(link), "ANNA");
    EXPECT_EQ(codec::get<ContactLinkBlock::ItemDate>(link), today);
    AppImage back{};
    // Read from the calendar and not from the view, so the flag is known to have been written to
    // the record.
    ASSERT_TRUE(READ_APP(CalCalendar(Active()), back.data(), number));
    EXPECT_TRUE(codec::get<cvnappdb::AppRecord::Flags>(back.data()) & cvnappdb::kFlagLinked);

    // The view was refilled: select the entry again and show its contact.
    for (HWND e : WeekListStateOf(b->list)->entries) {
        LockedEntry l(AppEntryBlock(e));
        if (l.block() && l.block()->recordNumber == number) SetFocus(e);
    }
    SendMessageA(frame(), WM_COMMAND, CMD_LINKED_CONTACT, 0);
    char asked[128] = "";
    DDETRANSACTION(Items().talkCommand, CVNDDE_REQUEST, "last", CF_TEXT, asked, sizeof asked);
    EXPECT_STREQ(asked, "[RecordFind(CONTACTS,123,45)]");
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(ItemCommands, AnotherUserWithAPasswordIsShownOnlyWithIt) {
    // Added before the frame starts, so that Bob is in the list of users it offers.
    inst_.AddUser("BOB", "Bob Carr", testsupport::AllRights(), "secret");
    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    testsupport::DialogDriver driver;
    // The list shows full names, so Bob is picked by his and not by the user name BOB. A start of
    // -1 searches the whole list from the top.
    auto pickBob = [](DialogControl& d) {
        SendMessageA(d.Item(503), LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Bob Carr"));
        d.Click(IDOK);
    };
    // Builds a script that types one password up to three times. The right one closes the dialog
    // at the first try and ends the loop; the wrong one is entered until the dialog gives up or
    // three tries are spent.
    auto answer = [](const char* typed) {
        return [typed](DialogControl& d) {
            for (int i = 0; i < 3 && IsWindow(d.hwnd()); ++i) {
                d.SetText(1301, typed);
                d.Click(IDOK);
            }
        };
    };
    driver.Expect("Select User", pickBob);
    driver.Expect("Enter password", answer("guess"));
    SendMessageA(frame(), WM_COMMAND, CMD_ANOTHER_USER, 0);
    // After the wrong password the calendar must still show the user it showed before.
    EXPECT_STREQ(CalBlock(Active())->shownUser, "ANNA");
    driver.Expect("Select User", pickBob);
    driver.Expect("Enter password", answer("secret"));
    SendMessageA(frame(), WM_COMMAND, CMD_ANOTHER_USER, 0);
    EXPECT_STREQ(CalBlock(Active())->shownUser, "BOB");
    // A result of 0 from rfind with position 0 means the window title begins with BOB.
    EXPECT_EQ(Text(Active()).rfind("BOB", 0), 0u) << Text(Active());
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(ItemCommands, ChangePasswordKeepsOnlyAHash) {
    Start(testsupport::AllRights());
    testsupport::DialogDriver driver;
    driver.Expect("Change password", [](DialogControl& d) {
        d.SetText(1311, "Plain789");
        d.SetText(1312, "Plain789");
        d.Click(IDOK);
        // If the new password were refused the dialog would stay open and the command would not
        // return. Cancelling lets the checks below report it.
        if (IsWindow(d.hwnd())) d.Click(IDCANCEL);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_CHANGE_PASSWORD, 0);
    ASSERT_TRUE(CHECK_USER_PASSWORD(CURRENT_USER(), "Plain789"));
    EXPECT_FALSE(Contains(testsupport::Installation::ReadFileBytes(inst_.usersPath()), "Plain789"));
    // Also searched for in capitals, as a copy of the password stored in upper case would escape
    // the first search.
    EXPECT_FALSE(Contains(testsupport::Installation::ReadFileBytes(inst_.usersPath()), "PLAIN789"));
}

TEST_F(ItemCommands, SearchForFreeTimeOffersGapsAndInsertsTheOneTaken) {
    const uint32_t monday = static_cast<uint32_t>(DATETOJULIAN(3, 3, 1997));
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    // The one busy hour, 9:00 to 10:00, fills the start of the working day, so the first gap
    // begins at 10:00.
    AppImage r = AppNewRecord(monday, 540, 600, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Standup"));
    ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
    CLOSE_APPOINT(cal);

    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    // With these operations, taking a free time goes through the "Appointment" dialog that is
    // scripted below.
    SetPlannerItemOperations(&PlannerDialogItems());
    PrefRecord& p = *Planner().prefs;
    // The working day is 9:00 to 17:00, 480 minutes without a break, from Monday to Friday. The
    // results depend on these figures, so they are set here and not left to the stored
    // preferences.
    p.WorkDayStart = 540;
    p.WorkDayEnd = 1020;
    p.SiestaStart = p.SiestaEnd = -1;
    p.WorkWeekStart = 1;
    p.WorkWeekEnd = 5;
    p.DayInterval = 30;
    p.CheckConflicting = 0;
    p.WeekViewIncomplete = p.DayViewIncomplete = 1;
    CalendarWindowBlock* b = CalBlock(Active());
    b->shownDate = static_cast<int32_t>(monday - 2);  // a Saturday: the working week starts on Monday

    // 30 minutes in working hours: 10:00, Find next 10:30, taken there.
    testsupport::DialogDriver driver;
    driver.Expect("Find Free Time", [](DialogControl& d) {
        d.SetText(450, "30");
        // A click turns the box over, so it is clicked only when it is not yet checked.
        if (!d.IsChecked(451)) d.Click(451);
        if (!d.IsChecked(452)) d.Click(452);
        d.Click(IDOK);
    });
    std::vector<std::string> offered;
    driver.Expect("Found Free Time", [&](DialogControl& d) {
        offered.push_back(d.Text(701) + " " + d.Text(702));
        // Find next: the search goes on from the time just offered and comes up with 10:30, half
        // an hour later.
        d.Click(703);
    });
    driver.Expect("Found Free Time", [&](DialogControl& d) {
        offered.push_back(d.Text(701) + " " + d.Text(702));
        d.Click(IDOK);
    });
    driver.Expect("Appointment", [](DialogControl& d) {
        d.SetText(110, "Found");
        d.Click(IDOK);
    });
    SendMessageA(Active(), WM_COMMAND, CMD_SEARCH_FREE, 0);
    testsupport::PumpMessages();
    // The expected texts come from the functions that format times and dates, so the comparison
    // holds under any regional settings.
    char ten[CVN_TEXT_MAX], half_past[CVN_TEXT_MAX], day[CVN_TEXT_MAX];
    STRTIME(600, ten);
    STRTIME(630, half_past);
    STRDATE(static_cast<int32_t>(monday), day, DATE_FORM_LONG);
    EXPECT_EQ(offered, (std::vector<std::string>{std::string(ten) + " " + day, std::string(half_past) + " " + day}));
    EXPECT_EQ(b->shownDate, static_cast<int32_t>(monday));
    std::vector<std::array<int16_t, 2>> times;
    AppImage rec{};
    // The walk starts at midnight of the Monday and its first function ends it at a record of
    // another day.
    WalkKey key = AppWalkKey("ANNA", monday, 0);
    AppWalkFrom(CalCalendar(Active()), WalkOrder::kAppointments, rec.data(), key.data(),
                [&](const uint8_t* rr, const uint8_t*) { return codec::get<AppRecord::Date>(rr) == monday; },
                [&](uint32_t, const uint8_t* rr, const uint8_t*) {
                    times.push_back({codec::get_i16(rr, AppRecord::Start::offset), codec::get_i16(rr, AppRecord::End::offset)});
                    return true;
                });
    // The appointment already there and the new one, from the second offer at 630 and as long as
    // the 30 minutes asked for.
    EXPECT_EQ(times, (std::vector<std::array<int16_t, 2>>{{540, 600}, {630, 660}}));

    // More minutes than a working day holds: nothing is offered, once told.
    boxes_.clear();
    driver.Expect("Find Free Time", [](DialogControl& d) {
        // 600 minutes are more than the 480 of the working day, so no day can hold them and the
        // search has to come to an end by itself.
        d.SetText(450, "600");
        d.Click(IDOK);
    });
    SendMessageA(Active(), WM_COMMAND, CMD_SEARCH_FREE, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(boxes_, std::vector<std::string>{"No free time found"});
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(ItemCommands, SearchByDescriptionShowsAndSelectsTheAppointmentFound) {
    const uint32_t monday = static_cast<uint32_t>(DATETOJULIAN(3, 3, 1997));
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    // On the Tuesday, inside the range searched, which ends on the Monday after.
    AppImage r = AppNewRecord(monday + 1, 600, 660, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Budget review"));
    const uint32_t number = ADD_APP(cal, r.data(), 1);
    ASSERT_NE(number, 0u);
    CLOSE_APPOINT(cal);

    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    SetPlannerItemOperations(&PlannerDialogItems());
    Planner().prefs->WeekViewIncomplete = Planner().prefs->DayViewIncomplete = 1;
    CalendarWindowBlock* b = CalBlock(Active());
    // Far from the appointment, so the shown date can only be right if the search moved it.
    b->shownDate = static_cast<int32_t>(monday - 20);
    // Each search gets a driver of its own, so a dialog that did not appear is reported for the
    // search that missed it.
    auto search = [&](const char* text) {
        testsupport::DialogDriver driver;
        driver.Expect("Search by Description", [&](DialogControl& d) {
            d.SetText(400, text);
            SendMessageA(d.Item(103), DATE_SETDATE, 0, static_cast<LPARAM>(monday + 7));
            d.Click(IDOK);
        });
        SendMessageA(Active(), WM_COMMAND, CMD_SEARCH_TEXT, 0);
        testsupport::PumpMessages();
        EXPECT_EQ(driver.UnexpectedCount(), 0u);
        EXPECT_EQ(driver.PendingScripts(), 0u);
    };
    // The stored text is "Budget review": capitals do not matter, and part of the text is enough.
    search("BUDGET");
    EXPECT_EQ(b->shownDate, static_cast<int32_t>(monday + 1));
    // The list's answer is turned into the handle of the selected entry, whose block then gives
    // the record number to compare.
    const uintptr_t entry = PlannerSelectedEntry(SendMessageA(b->list, PLM_GETSELITEM, 0, 0));
    ASSERT_NE(entry, 0u);
    {
        LockedEntry l(reinterpret_cast<HGLOBAL>(entry));
        ASSERT_NE(l.block(), nullptr);
        EXPECT_EQ(l.block()->recordNumber, number);
    }
    boxes_.clear();
    search("holiday");
    EXPECT_EQ(boxes_, std::vector<std::string>{"No matching entries found"});
    // A search without a result leaves the view where the last one put it.
    EXPECT_EQ(b->shownDate, static_cast<int32_t>(monday + 1));
}

TEST_F(ItemCommands, DeleteRangeRemovesOwnAppointmentsAndLeavesGroupItemsAndNotes) {
    const uint32_t monday = static_cast<uint32_t>(DATETOJULIAN(3, 3, 1997));
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    // Stores one appointment of an hour, or a day note when start is negative, with -1 for both
    // times. A key of 1 files the record under its owner. With 0 it is stored without a key, and
    // ANNA's is added by hand.
    auto add = [&](uint32_t day, int16_t start, const char* owner, const char* text, int key) {
        AppImage r = AppNewRecord(day, start, static_cast<int16_t>(start < 0 ? -1 : start + 60),
                                  cvnappdb::kFlagConfirmed, owner, "ANNA");
        EXPECT_TRUE(WRITE_APPNOTES(cal, r.data(), text));
        const uint32_t n = ADD_APP(cal, r.data(), key);
        if (key == 0) {  // a group item's key for ANNA
            // Changes the local image only, after the record was stored. The key reads ANNA while
            // the record itself stays the group's, and that difference is what the deletion has to
            // respect.
            codec::put_text<AppRecord::Owner>(r.data(), "ANNA");
            EXPECT_TRUE(ADD_APPINDEXES(cal, r.data(), n));
        }
        return n;
    };
    add(monday, 540, "ANNA", "first", 1);
    add(monday, -1, "ANNA", "notes", 1);
    add(monday + 1, 480, cvnappdb::kGroupOwner, "group", 0);
    // Comes after the group item in key order, so it goes only if the deletion passes over that
    // item and carries on.
    add(monday + 1, 600, "ANNA", "after the group item", 1);
    add(monday + 2, 540, "ANNA", "after the range", 1);
    CLOSE_APPOINT(cal);

    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    SetPlannerItemOperations(&PlannerDialogItems());
    // The dialog's first date is not set by the script; the range is meant to start on the day
    // shown.
    CalBlock(Active())->shownDate = static_cast<int32_t>(monday);
    testsupport::DialogDriver driver;
    driver.Expect("Delete Appointments", [&](DialogControl& d) {
        // The last day belongs to the range: the ten o'clock appointment on it goes, and the one a
        // day later stays.
        SendMessageA(d.Item(103), DATE_SETDATE, 0, static_cast<LPARAM>(monday + 1));
        d.Click(IDOK);
    });
    SendMessageA(Active(), WM_COMMAND, CMD_DELETE_RANGE, 0);
    testsupport::PumpMessages();
    std::vector<std::string> left;
    AppImage rec{};
    // Day notes have a start of -1, so a walk from 0 would pass them by. Starting at -10 includes
    // them.
    WalkKey key = AppWalkKey("ANNA", monday, -10);
    std::vector<char> text(30000);
    AppWalkFrom(CalCalendar(Active()), WalkOrder::kAppointments, rec.data(), key.data(), nullptr,
                [&](uint32_t, const uint8_t* r, const uint8_t*) {
                    // The buffer is used for each record in turn. Emptying it when there is no
                    // text keeps the one before from being listed twice.
                    if (!READ_APPNOTES(CalCalendar(Active()), r, text.data())) text[0] = 0;
                    left.push_back(text.data());
                    return true;
                });
    EXPECT_EQ(left, (std::vector<std::string>{"notes", "group", "after the range"}));
    // An upside-down range is refused with its message and deletes nothing.
    boxes_.clear();
    driver.Expect("Delete Appointments", [&](DialogControl& d) {
        SendMessageA(d.Item(100), DATE_SETDATE, 0, static_cast<LPARAM>(monday + 2));
        SendMessageA(d.Item(103), DATE_SETDATE, 0, static_cast<LPARAM>(monday));
        d.Click(IDOK);
    });
    SendMessageA(Active(), WM_COMMAND, CMD_DELETE_RANGE, 0);
    testsupport::PumpMessages();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("TO date must be the same as or later than FROM date"), std::string::npos) << boxes_[0];
    // The day note, the group item and the one after the range. The group item counts once, as
    // records are counted and not keys.
    EXPECT_EQ(COUNT_APPOINTMENTS(CalCalendar(Active())), 3u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(ItemCommands, ATaskCommencingAfterItsCompletionIsRefusedAndNothingStored) {
    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    CalendarWindowBlock* b = CalBlock(Active());
    // The insert function is called directly, so this gathers what it works on: the view, its
    // calendar, the preferences and the window's block.
    const ItemContext c{b->view, CalCalendar(Active()), Planner().prefs.get(), b};
    const uint32_t day = static_cast<uint32_t>(DATETOJULIAN(2, 6, 1997));
    const uint32_t before = COUNT_TODOS(c.calendar);
    testsupport::DialogDriver driver;
    // The dates are captured by value, because the script runs after this function has returned.
    auto dates = [&](uint32_t commence, uint32_t complete) {
        driver.Expect("Task", [=](DialogControl& d) {
            SendMessageA(d.Item(100), DATE_SETDATE, 0, static_cast<LPARAM>(commence));
            SendMessageA(d.Item(103), DATE_SETDATE, 0, static_cast<LPARAM>(complete));
            d.SetText(110, "Report");
            d.Click(IDOK);
        });
    };
    boxes_.clear();
    dates(day + 1, day);
    // A result of 0 says nothing was inserted; the count of tasks confirms it.
    EXPECT_EQ(TaskInsertItem(c, static_cast<int32_t>(day)), 0);
    EXPECT_EQ(COUNT_TODOS(c.calendar), before);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("TO date must be the same as or later than FROM date"), std::string::npos) << boxes_[0];
    // Commencing and completing on one day is allowed, which marks the edge of the rule.
    dates(day, day);
    EXPECT_EQ(TaskInsertItem(c, static_cast<int32_t>(day)), 1);
    EXPECT_EQ(COUNT_TODOS(c.calendar), before + 1);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

TEST_F(ItemCommands, AGroupAppointmentDraggedToAnotherDayKeepsItsMembersKeys) {
    const uint32_t today = static_cast<uint32_t>(TODAY());
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    AppImage r = AppNewRecord(today, 600, 660, cvnappdb::kFlagConfirmed, cvnappdb::kGroupOwner, "ANNA");
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
    ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Board"));
    // A key argument of 0 stores the record without a key. Filing it under the group's own name
    // would put it in nobody's calendar, so the members' keys are added one by one below.
    const uint32_t number = ADD_APP(cal, r.data(), 0);
    std::vector<uint8_t> list(AppUserList::SizeFor(2), 0);
    codec::put<AppUserList::Count>(list.data(), 2);
    codec::put_text(list.data(), AppUserList::NameAt(0), 9, "ANNA");
    codec::put_text(list.data(), AppUserList::NameAt(1), 9, "BERT");
    ASSERT_TRUE(WRITE_APPUSERLIST(cal, r.data(), list.data(), static_cast<uint32_t>(list.size())));
    // Written a second time, so that whatever storing the member list left in the image is in the
    // calendar's record as well.
    ASSERT_TRUE(WRITE_APP(cal, r.data(), number));
    for (const char* m : {"ANNA", "BERT"}) {
        // The owner is changed in a copy that serves only to build the key. Both keys carry the
        // same record number, so they lead to one record owned by the group.
        AppImage k = r;
        codec::put_text<AppRecord::Owner>(k.data(), m);
        ASSERT_TRUE(ADD_APPINDEXES(cal, k.data(), number));
    }
    CLOSE_APPOINT(cal);

    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    // Group items appear in the view only when the preferences ask for them, so these are switched
    // on and the view refilled before the entry is looked for.
    Planner().prefs->WeekViewGroup = Planner().prefs->DayViewGroup = 1;
    Planner().prefs->WeekViewIncomplete = Planner().prefs->DayViewIncomplete = 1;
    SendMessageA(Active(), WM_COMMAND, CMD_REFRESH, 0);
    CalendarWindowBlock* b = CalBlock(Active());
    const ItemContext c{b->view, CalCalendar(Active()), Planner().prefs.get(), b};
    HGLOBAL entry = nullptr;
    for (HWND e : WeekListStateOf(b->list)->entries) {
        LockedEntry l(AppEntryBlock(e));
        if (l.block() && l.block()->recordNumber == number) entry = AppEntryBlock(e);
    }
    ASSERT_NE(entry, nullptr);
    int32_t first = 0;
    {
        LockedEntry l(entry);
        // Works out the date of the first column. If today is in column 2, the first day is today
        // - 2, and column 3 below stands for tomorrow.
        first = static_cast<int32_t>(today) - l.block()->dayIndex;
        // Stands in for the mouse: the block is left as a drop one day on would leave it, from
        // 10:00 to 12:00 and still an hour long. The lock is given up before DragMove gets the
        // handle.
        l.block()->dayIndex = static_cast<int16_t>(l.block()->dayIndex + 1);
        l.block()->start = 720;
        l.block()->end = 780;
    }
    const uint32_t before = COUNT_APPOINTMENTS(c.calendar);
    ASSERT_EQ(PlannerStoreItems().DragMove(c, entry, first), 1);
    // The same count means the item was moved and not copied.
    EXPECT_EQ(COUNT_APPOINTMENTS(c.calendar), before);
    // Each member's key leads to the one moved record, owned by the group.
    uint32_t found[2] = {};
    for (int i = 0; i < 2; ++i) {
        AppImage rec{};
        // Starts at the day dropped on, for each member in turn. The callback stops the walk at
        // the first record past that day.
        WalkKey key = AppWalkKey(i ? "BERT" : "ANNA", today + 1, 0);
        AppWalkFrom(c.calendar, WalkOrder::kAppointments, rec.data(), key.data(), nullptr,
                    [&](uint32_t n, const uint8_t* rr, const uint8_t*) {
                        if (codec::get<AppRecord::Date>(rr) == today + 1 && codec::get_i16(rr, AppRecord::Start::offset) == 720 &&
                            codec::get_text<AppRecord::Owner>(rr) == cvnappdb::kGroupOwner)
                            found[i] = n;
                        return codec::get<AppRecord::Date>(rr) <= today + 1;
                    });
    }
    EXPECT_NE(found[0], 0u);
    // Equal numbers show that both members still share one record and did not each receive a copy.
    EXPECT_EQ(found[0], found[1]);
    AppImage old{};
    // The old number may be gone or in use again. What must not be found under it is an item at
    // the old day and time.
    EXPECT_FALSE(READ_APP(c.calendar, old.data(), number) &&
                 codec::get<AppRecord::Date>(old.data()) == today && codec::get_i16(old.data(), AppRecord::Start::offset) == 600);
}

namespace {

// The repeating appointments keyed (user, 0, 0) in a calendar: record
// number and record.
std::vector<std::pair<uint32_t, AppImage>> RepeatingOf(HAPPDB cal, const char* user) {
    std::vector<std::pair<uint32_t, AppImage>> out;
    AppImage rec{};
    // Day 0 and start 0 sort ahead of the user's dated appointments, so the repeating ones come
    // first. The condition ends the walk at the first key with another day or user.
    WalkKey key = AppWalkKey(user, 0, 0);
    AppWalkFrom(cal, WalkOrder::kAppointments, rec.data(), key.data(),
                [user](const uint8_t*, const uint8_t* k) {
                    return codec::get<cvnappdb::AppIndexKey::Date>(k) == 0 &&
                           codec::get_text<cvnappdb::AppIndexKey::User>(k) == user;
                },
                [&](uint32_t n, const uint8_t* r, const uint8_t*) {
                    AppImage copy{};
                    std::copy_n(r, copy.size(), copy.begin());
                    out.emplace_back(n, copy);
                    return true;
                });
    return out;
}

}  // namespace

TEST_F(ItemCommands, ARepeatingAppointmentDroppedStaysWholeWithItsRuleAndItsKey) {
    const uint32_t week = static_cast<uint32_t>(TODAY()) - 20;  // the week shown, a daily rule from its first day
    const std::string other = inst_.sharedDir() + "\\OTHER";
    ASSERT_TRUE(MakeCalendar(other));
    {
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        AppImage r = AppNewRecord(week, 600, 660, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
        // The rule is written into the record directly: daily, ending on a fixed date 40 days
        // after the first. Each drop must carry that end date over unchanged.
        codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
        codec::put<AppRecord::RuleKind>(r.data(), kRuleDaily);
        codec::put<AppRecord::EndKind>(r.data(), kEndDate);
        codec::put<AppRecord::EndDate>(r.data(), week + 40);
        ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Stand-up"));
        ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
        CLOSE_APPOINT(cal);
    }
    Start(testsupport::AllRights());
    SendMessageA(frame(), WM_COMMAND, CMD_WINDOW_NEW, 0);
    SendMessageA(frame(), FRM_OPENCALENDAR, 0, reinterpret_cast<LPARAM>(other.c_str()));
    HWND home = nullptr, away = nullptr;
    // The windows are told apart by what they hold: only the diary has a repeating appointment so
    // far, so the window without one shows the other calendar.
    for (HWND w : CalendarWindows()) (RepeatingOf(CalCalendar(w), "ANNA").empty() ? away : home) = w;
    ASSERT_TRUE(home && away);
    Planner().prefs->WeekViewRepeating = Planner().prefs->DayViewRepeating = 1;
    CalendarWindowBlock* b = CalBlock(home);
    const HAPPDB from = CalCalendar(home);

    // Moved a day on within its calendar, copied and then moved to the other
    // one, each a day further.
    struct Case {
        bool otherCalendar;
        bool move;
    } cases[] = {{false, true}, {true, false}, {true, true}};
    // The day whose entry is dragged next. The first move makes the rule start on week + 1. The
    // copy leaves it in place, but as it repeats daily there is also an entry on week + 2, and the
    // last case drags that one to week + 3.
    uint32_t day = week;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.otherCalendar << k.move);
        // The view is set to start on this day each time, so an entry's column is simply its
        // distance from week.
        b->firstDate = static_cast<int32_t>(week);
        SendMessageA(b->view, WM_COMMAND, CMD_REFRESH, 0);
        const auto source = RepeatingOf(from, "ANNA");
        ASSERT_EQ(source.size(), 1u);
        HGLOBAL entry = nullptr;
        for (HWND e : WeekListStateOf(b->list)->entries) {
            LockedEntry l(AppEntryBlock(e));
            // A repeating appointment has an entry on each day it falls, so the column is needed
            // to pick the right one.
            if (l.block() && l.block()->repeat && l.block()->dayIndex == static_cast<int16_t>(day - week)) entry = AppEntryBlock(e);
        }
        ASSERT_NE(entry, nullptr);
        {
            LockedEntry l(entry);
            l.block()->dayIndex = static_cast<int16_t>(l.block()->dayIndex + 1);
            l.block()->start = 720;
            l.block()->end = 750;
        }
        ++day;
        HWND target = k.otherCalendar ? away : home;
        const ItemContext c{CalBlock(target)->view, CalCalendar(target), Planner().prefs.get(), CalBlock(target)};
        const size_t before = RepeatingOf(c.calendar, "ANNA").size();
        PlannerItemOperations& items = PlannerStoreItems();
        // Either operation works out the new date from the entry's column and the first day passed
        // with it.
        ASSERT_EQ(k.move ? items.DragMove(c, entry, static_cast<int32_t>(week)) : items.DragCopy(c, entry, static_cast<int32_t>(week)), 1);
        // Still a rule keyed (ANNA, 0, 0) with its text, from the day dropped
        // on to where its repeats ended.
        const auto now = RepeatingOf(c.calendar, "ANNA");
        // The target gains one item, except when the move stays within one calendar, where the old
        // one goes as the new one comes.
        ASSERT_EQ(now.size(), k.otherCalendar || !k.move ? before + 1 : before);
        // Items with the same key are expected in the order they were added, so the last one is
        // the one just dropped. The check of its first day below would show any other.
        const uint8_t* r = now.back().second.data();
        EXPECT_EQ(codec::get<AppRecord::Kind>(r), cvnappdb::kItemRepeating);
        EXPECT_EQ(codec::get<AppRecord::RuleKind>(r), kRuleDaily);
        EXPECT_EQ(codec::get<AppRecord::EndDate>(r), week + 40);
        EXPECT_EQ(codec::get<AppRecord::Date>(r), day);
        EXPECT_EQ(codec::get_i16(r, AppRecord::Start::offset), 720);
        std::vector<char> text(30000, 0);
        ASSERT_TRUE(READ_APPNOTES(c.calendar, r, text.data()));
        EXPECT_STREQ(text.data(), "Stand-up");
        // Moved, the one it came from is gone; copied, it stays.
        AppImage old{};
        // Looked up by the number it had before the drop: a move must remove that record and a
        // copy must leave it readable.
        EXPECT_EQ(READ_APP(from, old.data(), source[0].first) != 0, !k.move);
    }
    EXPECT_TRUE(RepeatingOf(from, "ANNA").empty());
    // One came from the copy and one from the last move, which also emptied the first calendar.
    EXPECT_EQ(RepeatingOf(CalCalendar(away), "ANNA").size(), 2u);
}

TEST_F(ItemCommands, CopyPutsTheTextInCsvWithItsQuotesDoubled) {
    const uint32_t today = static_cast<uint32_t>(TODAY());
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    AppImage r = AppNewRecord(today, 540, 600, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Say \"hello\""));
    const uint32_t number = ADD_APP(cal, r.data(), 1);
    CLOSE_APPOINT(cal);

    Start(testsupport::AllRights());
    ASSERT_NE(Active(), nullptr);
    CalendarWindowBlock* b = CalBlock(Active());
    for (HWND e : WeekListStateOf(b->list)->entries) {
        LockedEntry l(AppEntryBlock(e));
        // Copy works on the selected entry, and focus is what selects it.
        if (l.block() && l.block()->recordNumber == number) SetFocus(e);
    }
    SendMessageA(frame(), WM_COMMAND, CMD_COPY, 0);
    ASSERT_TRUE(OpenClipboard(frame()));
    std::string csv;
    if (HANDLE h = GetClipboardData(Planner().textFormat)) {
        // The text is copied out while the memory is locked; after that the handle belongs to the
        // clipboard again.
        csv = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    const bool appoint = IsClipboardFormatAvailable(Planner().appointFormat);
    // Closed before the checks, so that one which ends the test early does not leave the clipboard
    // open and shut to other programs.
    CloseClipboard();
    EXPECT_TRUE(appoint);
    ASSERT_GE(csv.size(), 2u);
    // Compared from the first comma followed by a quote, so the fields before the text do not
    // matter. The text is put in quotes and each quote inside it doubled, which leaves three at
    // the end: two for the one after hello and one to close the field.
    EXPECT_EQ(csv.substr(csv.find(",\"")), ",\"Say \"\"hello\"\"\"\r\n");
}
