// The notes for the day in a started frame: typed notes stored under the
// day, the shown user and the calendar they were typed for, across day
// steps, view switches, another user, another calendar and a restart; the
// store's one record per day; the window's date title; Notes for the day
// and the Edit menu's clipboard commands routed to its edit.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/daynotes.h"
#include "timemgr/items/records.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/notes.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"

using namespace timemgr;
using testsupport::DialogControl;

namespace {

const int32_t kMonday = DATETOJULIAN(5, 2, 1990);

class NotesForTheDay : public ztimetest::FrameTest {
protected:
    void ShowMonday() {
        window_ = Active();
        ASSERT_NE(window_, nullptr);
        b_ = CalBlock(window_);
        ASSERT_NE(b_, nullptr);
        ASSERT_NE(b_->notes, nullptr);
        b_->shownDate = kMonday;
        SendMessageA(window_, WM_COMMAND, CMD_SHOW_DATE, 0);
        testsupport::PumpMessages();
        ASSERT_EQ(NotesDay(), kMonday);
    }
    HWND Edit() const { return GetWindow(b_->notes, GW_CHILD); }
    void Type(const char* text) const { SetWindowTextA(Edit(), text); }
    std::string Shown() const { return Text(Edit()); }
    int32_t NotesDay() const { return static_cast<int32_t>(SendMessageA(b_->notes, NTM_GETDATE, 0, 0)); }
    HAPPDB Calendar() const { return CalCalendar(window_); }
    // The stored notes of a day, "-" when there is no record.
    std::string Stored(const char* user, int32_t day) const {
        AppImage rec{};
        if (!DayNotesFind(Calendar(), user, static_cast<uint32_t>(day), &rec)) return "-";
        EXPECT_EQ(codec::get_i16(rec.data(), AppRecord::Start::offset), -1);
        EXPECT_EQ(codec::get_text<AppRecord::Owner>(rec.data()), user);
        return DayNotesLoad(Calendar(), user, static_cast<uint32_t>(day));
    }
    void ToView(UINT id) {
        SendMessageA(b_->view, WM_COMMAND, id, 0);
        testsupport::PumpMessages();
    }
    void ToFrame(UINT id) {
        SendMessageA(frame(), WM_COMMAND, id, 0);
        testsupport::PumpMessages();
    }

    HWND window_ = nullptr;
    CalendarWindowBlock* b_ = nullptr;
};

TEST_F(NotesForTheDay, TypedNotesStayWithTheirDayUserAndCalendar) {
    inst_.AddUser("BOB", "Bob Carr", testsupport::AllRights());
    Start(testsupport::AllRights());
    ShowMonday();
    const uint32_t records = COUNT_APPOINTMENTS(Calendar());
    EXPECT_EQ(Shown(), "");

    // A day step stores Monday's notes; stepping back brings them again.
    Type("Call the bank");
    ToView(CMD_NAV_FORWARD);
    EXPECT_EQ(NotesDay(), kMonday + 1);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Stored("ANNA", kMonday), "Call the bank");
    ToView(CMD_NAV_BACK);
    EXPECT_EQ(Shown(), "Call the bank");

    // Saved again and again: still one record for the day.
    Type("Call the bank\r\nand Bob");
    ToView(CMD_NAV_PAGE_FORWARD);
    ToView(CMD_NAV_PAGE_BACK);
    EXPECT_EQ(COUNT_APPOINTMENTS(Calendar()), records + 1);
    EXPECT_EQ(Shown(), "Call the bank\r\nand Bob");

    // Switching to the daily view and back keeps the day and its text.
    ToFrame(CMD_VIEW_DAILY);
    EXPECT_EQ(NotesDay(), kMonday);
    EXPECT_EQ(Shown(), "Call the bank\r\nand Bob");
    Type("Daily typed");
    ToFrame(CMD_VIEW_WEEKLY);
    EXPECT_EQ(Shown(), "Daily typed");

    // Another user: ANNA's text is stored as hers, BOB's day is his own.
    testsupport::DialogDriver driver;
    ztimetest::EventLog events;
    auto pick = [](const char* name) {
        return [name](DialogControl& d) {
            SendMessageA(d.Item(503), LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
            d.Click(IDOK);
        };
    };
    driver.Expect("Select User", pick("Bob Carr"));
    ToFrame(CMD_ANOTHER_USER);
    ASSERT_STREQ(b_->shownUser, "BOB");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Stored("ANNA", kMonday), "Daily typed");
    Type("Bob's own");
    driver.ExpectClick("Select User", 501);  // back to the signed-in user's own
    ToFrame(CMD_ANOTHER_USER);
    EXPECT_EQ(Shown(), "Daily typed");
    EXPECT_EQ(Stored("BOB", kMonday), "Bob's own");
    EXPECT_EQ(Stored("ANNA", kMonday + 1), "-");
    EXPECT_EQ(std::count(events.numbers.begin(), events.numbers.end(), 1205u), 2);

    // An emptied text leaves no record.
    Type("");
    ToView(CMD_NAV_FORWARD);
    EXPECT_EQ(Stored("ANNA", kMonday), "-");
    ToView(CMD_NAV_BACK);

    // Another calendar opened in the window: the notes typed go into the
    // calendar that closes, the new one shows its own.
    const std::string other = inst_.sharedDir() + "\\HOME";
    ASSERT_TRUE(ztimetest::MakeCalendar(other, "Home"));
    Type("Before the switch");
    SendMessageA(window_, FRM_OPENCALENDAR, 0, reinterpret_cast<LPARAM>(other.c_str()));
    testsupport::PumpMessages();
    EXPECT_EQ(Shown(), "");
    HAPPDB work = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(work, 0u);
    EXPECT_EQ(DayNotesLoad(work, "ANNA", kMonday), "Before the switch");
    CLOSE_APPOINT(work);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(NotesForTheDay, NotesComeBackAfterARestart) {
    Start(testsupport::AllRights());
    ShowMonday();
    Type("Kept over the night");
    // The program ends as a user closes it: its windows go, then it starts again.
    DestroyWindow(frame());
    FrameExitInstance(GetModuleHandleA(nullptr));
    testsupport::PumpMessages();
    ASSERT_TRUE(FrameInitPlannerInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    testsupport::PumpMessages();
    ShowMonday();
    EXPECT_EQ(Shown(), "Kept over the night");
    EXPECT_EQ(Stored("ANNA", kMonday), "Kept over the night");
}

TEST_F(NotesForTheDay, TheFocusAndTheEditMenuGoToTheNotesEdit) {
    Start(testsupport::AllRights());
    ShowMonday();
    // Notes for the day toggles the focus between the view and the notes.
    ToFrame(CMD_NOTES);
    EXPECT_EQ(GetFocus(), Edit());
    EXPECT_EQ(SendMessageA(b_->notes, NTM_HASFOCUS, 0, 0), 1);
    ToFrame(CMD_NOTES);
    EXPECT_NE(GetFocus(), Edit());
    EXPECT_EQ(SendMessageA(b_->notes, NTM_HASFOCUS, 0, 0), 0);

    ToFrame(CMD_NOTES);
    Type("abcdef");
    SendMessageA(Edit(), EM_SETSEL, 4, 4);  // a caret, no selection
    EXPECT_EQ(SendMessageA(b_->notes, NTM_HASSELECTION, 0, 0), 0);
    InitMenu();
    EXPECT_TRUE(Grey(CMD_CUT));
    EXPECT_TRUE(Grey(CMD_COPY));
    EXPECT_FALSE(Grey(CMD_NOTES));

    SendMessageA(Edit(), EM_SETSEL, 0, 3);
    EXPECT_EQ(SendMessageA(b_->notes, NTM_HASSELECTION, 0, 0), 1);
    InitMenu();
    EXPECT_FALSE(Grey(CMD_CUT));
    EXPECT_FALSE(Grey(CMD_COPY));
    ToFrame(CMD_COPY);
    InitMenu();
    EXPECT_FALSE(Grey(CMD_PASTE));
    SendMessageA(Edit(), EM_SETSEL, 6, 6);
    ToFrame(CMD_PASTE);
    EXPECT_EQ(Shown(), "abcdefabc");
    SendMessageA(Edit(), EM_SETSEL, 0, 3);
    ToFrame(CMD_CUT);
    EXPECT_EQ(Shown(), "defabc");
    SendMessageA(Edit(), EM_SETSEL, 3, 6);
    ToFrame(CMD_DELETE);  // Delete with the notes focused clears their selection
    EXPECT_EQ(Shown(), "def");
    // Away from the notes, the Edit menu is the view's again: Paste offers
    // the clipboard's text as a new appointment.
    testsupport::DialogDriver driver;
    std::string offered;
    driver.Expect("Appointment", [&](DialogControl& d) {
        offered = d.Text(110);
        d.Click(IDCANCEL);
    });
    ToFrame(CMD_NOTES);
    ToFrame(CMD_PASTE);
    EXPECT_EQ(Shown(), "def");
    EXPECT_EQ(offered, "abc");
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(NotesForTheDay, AFontChangeResizesTheWindowAndTheNotesFollowAPickedDay) {
    Start(testsupport::AllRights());
    ShowMonday();
    HFONT font = CreateFontA(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SendMessageA(b_->notes, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    HDC dc = GetDC(b_->notes);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(b_->notes, dc);
    const int line = tm.tmHeight + tm.tmExternalLeading;
    RECT r;
    GetClientRect(b_->notes, &r);
    EXPECT_EQ(r.bottom, line + 5 + 5 * line + 12);
    RECT e;
    GetWindowRect(Edit(), &e);
    MapWindowPoints(nullptr, b_->notes, reinterpret_cast<POINT*>(&e), 2);
    EXPECT_EQ(e.left, 5);
    EXPECT_EQ(e.top, line + 5 + 7);
    SendMessageA(b_->notes, WM_SETFONT, reinterpret_cast<WPARAM>(b_->notesFont), TRUE);
    DeleteObject(font);
    // The small calendar's pick moves the notes too.
    b_->shownDate = kMonday + 3;
    SendMessageA(window_, WM_COMMAND, CMD_SHOW_DATE, b_->shownDate);
    EXPECT_EQ(NotesDay(), kMonday + 3);
}

}  // namespace

TEST_F(NotesForTheDay, PagingTheOtherViewsLeavesEveryOtherDaysNotesAsTheyWere) {
    Start(testsupport::AllRights());
    PrefRecord* prefs = Planner().prefs.get();
    prefs->MonthNotes = prefs->YearNotes = prefs->FreeNotes = prefs->PeopleNotes = 1;
    ShowMonday();
    for (UINT view : {CMD_VIEW_MONTHLY, CMD_VIEW_YEARLY, CMD_VIEW_FREE, CMD_VIEW_PEOPLE}) {
        SCOPED_TRACE(view);
        b_->shownDate = kMonday;
        ToFrame(view);
        ASSERT_NE(b_->notes, nullptr);
        b_->shownDate = kMonday;
        SendMessageA(window_, WM_COMMAND, CMD_SHOW_DATE, 0);
        testsupport::PumpMessages();
        ASSERT_EQ(NotesDay(), kMonday);
        const uint32_t records = COUNT_APPOINTMENTS(Calendar());
        Type("Monday only");
        // Three pages on: each new day shows its own (empty) notes.
        std::vector<int32_t> paged;
        for (int i = 0; i < 3; ++i) {
            ToView(CMD_NAV_FORWARD);
            paged.push_back(b_->shownDate);
            EXPECT_EQ(NotesDay(), b_->shownDate);
            EXPECT_EQ(Shown(), "");
        }
        EXPECT_NE(paged.back(), kMonday);
        // One record, Monday's; the days paged over have none.
        EXPECT_EQ(Stored("ANNA", kMonday), "Monday only");
        for (int32_t day : paged) EXPECT_EQ(Stored("ANNA", day), "-") << day;
        EXPECT_EQ(COUNT_APPOINTMENTS(Calendar()), records + 1);
        // Back on Monday its notes come again; emptied they leave no record.
        b_->shownDate = kMonday;
        SendMessageA(window_, WM_COMMAND, CMD_SHOW_DATE, 0);
        testsupport::PumpMessages();
        EXPECT_EQ(Shown(), "Monday only");
        Type("");
        ToView(CMD_NAV_FORWARD);
        EXPECT_EQ(Stored("ANNA", kMonday), "-");
    }
}
