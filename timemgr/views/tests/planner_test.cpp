// The daily and weekly views in a started frame: the grid's entries from
// the store side by side where they overlap, the navigation commands,
// keys and their events, a header click between the two views, the list's
// notices reaching the item operations (insert, edit, drag, delete) with
// the lock of entries set by another user, and drops.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/cvnctl_date.h"
#include "controls/cvnctl_time.h"
#include "platform/cvnlink.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/logic/sidepanel.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/sidepanel.h"
#include "timemgr/views/tests/frame_util.h"
#include "timemgr/views/weeklist.h"

using namespace timemgr;
using testsupport::AllRights;

namespace {

// The arguments are day, month, year, so this is 5 February 1990, which fell on a Monday. The
// fixture and the expectations give days as offsets from it: day 2 is Wednesday the 7th and day 8
// is Tuesday the 13th.
const int32_t kMonday = DATETOJULIAN(5, 2, 1990);

// The recorder fills this by position in braces, so the order of the fields matters. A call that
// leaves the tail out gets the defaults below.
struct Call {
    std::string what;
    // For an insert this is the day itself, for a time change, move or copy it is the first day
    // the view shows, and for a range it is the range's first day.
    int32_t date = 0;
    // A delete of a range has no times, so its last day lands in start: {"range", from, to} puts
    // from in date and to in start.
    int start = 0, duration = 0;
    bool locked = false;
    // A copy taken at the moment of the call. It stays empty for calls that carry no entry, and
    // when the entry's memory could not be locked.
    PlannerEntryBlock block{};
};

// Records what the views ask of the item layer and answers `answer`.
class RecordingItems : public PlannerItemOperations {
public:
    // Given back by the inserts, edits, deletions, drags and range deletions. The two searches
    // return 0 whatever this holds.
    int answer = 1;
    std::vector<Call> calls;
    // An insert names no entry, so it does not go through Record. The check on the context makes
    // sure that the view passes on its open calendar.
    int Insert(const ItemContext& c, int32_t date, int start, int duration) override {
        EXPECT_NE(c.calendar, 0u);
        calls.push_back({"insert", date, start, duration});
        return answer;
    }
    int Edit(const ItemContext&, HGLOBAL entry, bool locked) override { return Record("edit", entry, locked); }
    int Delete(const ItemContext&, HGLOBAL entry) override { return Record("delete", entry); }
    int ChangeTime(const ItemContext&, HGLOBAL entry, int32_t first) override { return Record("time", entry, false, first); }
    int DragMove(const ItemContext&, HGLOBAL entry, int32_t first) override { return Record("move", entry, false, first); }
    int DragCopy(const ItemContext&, HGLOBAL entry, int32_t first) override { return Record("copy", entry, false, first); }
    int DeleteRange(const ItemContext&, int32_t from, int32_t to) override {
        calls.push_back({"range", from, to});
        return answer;
    }
    uint32_t SearchText(const ItemContext&) override {
        calls.push_back({"search"});
        return 0;
    }
    int FindFree(const ItemContext&) override {
        calls.push_back({"free"});
        return 0;
    }

private:
    // The block is copied while the entry is locked, because a test looks at it later, when the
    // entry's window or memory may have changed. For a drag it therefore shows the new column and
    // times that the list wrote before asking.
    int Record(const char* what, HGLOBAL entry, bool locked = false, int32_t first = 0) {
        Call call{what, first};
        call.locked = locked;
        LockedEntry e(entry);
        if (e.block()) call.block = *e.block();
        calls.push_back(call);
        return answer;
    }
};

// SetUp fills ANNA's calendar before any window exists, and StartOnMonday then opens the frame on
// it. Tests either keep the recorder from SetUp and look at items_.calls, or install other item
// operations and read the store back through KeyOn, StoredOf or READ_APP.
class PlannerView : public ztimetest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The calendar is opened directly, filled and closed again here, so the frame that a test
        // starts later finds the appointments already stored.
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        // Monday: 9:00-10:00, 9:30-11:00 and 10:30-12:00 overlap; Wednesday
        // one set by BOB; Tuesday of the week after one more.
        Add(cal, 0, 540, 600, "Standup", "ANNA");
        // Of the three on this day only this one meets both others: it overlaps Standup from 9:30
        // to 10:00 and Lunch talk from 10:30 to 11:00, while those two do not touch. Two half
        // columns are therefore enough.
        Add(cal, 0, 570, 660, "Review", "ANNA");
        Add(cal, 0, 630, 720, "Lunch talk", "ANNA");
        Add(cal, 2, 600, 660, "Visit", "BOB");
        Add(cal, 8, 480, 510, "Next week", "ANNA");
        AddGroup(cal, 4, 540, 600, "Board");
        // Type 3 with icon 5, type 4 with an icon number beyond the table.
        SetType(cal, 3, "Sales calls", 0x00AA00, 0x0508);
        // The icon number sits in the high byte of the last argument: 0x0508 gives 5 for type 3,
        // and 0x2808 gives 40 here. The legend test expects a picture for the first and none for
        // the second.
        SetType(cal, 4, "Odd icon", 0x0000AA, 0x2808);
        CLOSE_APPOINT(cal);
        // From here on the views' requests are recorded and leave the store alone. A test that
        // wants real changes replaces this after SetUp, with nullptr or with PlannerDialogItems().
        SetPlannerItemOperations(&items_);
    }
    void TearDown() override {
        // The views hold a plain pointer to items_, a member of this fixture. It is taken back
        // before the base class tears the frame down.
        SetPlannerItemOperations(nullptr);
        FrameTest::TearDown();
    }
    // ANNA is the owner in each case, and setBy alone tells the entries apart: with "BOB" the
    // appointment still stands in her calendar but is locked for her. A failed ASSERT returns from
    // this helper only, and SetUp then goes on.
    static void Add(HAPPDB cal, int day, int16_t start, int16_t end, const char* text, const char* setBy) {
        AppImage r = AppNewRecord(static_cast<uint32_t>(kMonday + day), start, end, cvnappdb::kFlagConfirmed, "ANNA",
                                  setBy);
        // The notes come before the record. The image that ADD_APP stores must already say where
        // its text lies, since readers such as StoredOf look at TextPos to learn whether there is
        // any.
        ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), text));
        ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
    }
    // A group appointment of ANNA and BOB, with a key for each.
    static void AddGroup(HAPPDB cal, int day, int16_t start, int16_t end, const char* text) {
        // The set-by field holds the group owner mark in place of a user's name. Tests rely on
        // ANNA being able to edit, delete and delegate this item, unlike the one set by BOB.
        AppImage r = AppNewRecord(static_cast<uint32_t>(kMonday + day), start, end, cvnappdb::kFlagConfirmed,
                                  cvnappdb::kGroupOwner, "ANNA");
        codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
        ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), text));
        // The last argument is 0 here and 1 in Add, because the keys of a group item are added one
        // by one for its members below.
        const uint32_t n = ADD_APP(cal, r.data(), 0);
        ASSERT_NE(n, 0u);
        // One block holds the count and then the names, sized for two members. Count and size must
        // be changed together when a member is added.
        std::vector<uint8_t> list(AppUserList::SizeFor(2), 0);
        codec::put<AppUserList::Count>(list.data(), 2);
        codec::put_text(list.data(), AppUserList::NameAt(0), 9, "ANNA");
        codec::put_text(list.data(), AppUserList::NameAt(1), 9, "BOB");
        ASSERT_TRUE(WRITE_APPUSERLIST(cal, r.data(), list.data(), static_cast<uint32_t>(list.size())));
        // The record is written a second time under the same number, as the member list was stored
        // after the first write and the image has to refer to it. The test of failing writes makes
        // exactly this kind of second write fail.
        ASSERT_TRUE(WRITE_APP(cal, r.data(), n));
        for (const char* member : {"ANNA", "BOB"}) {
            // Each member's key is made from a copy of the record that differs in the owner alone.
            // Both keys lead to the same number n, so the appointment counts once in the store but
            // is found in both calendars.
            AppImage k = r;
            codec::put_text<AppRecord::Owner>(k.data(), member);
            ASSERT_TRUE(ADD_APPINDEXES(cal, k.data(), n));
        }
    }
    // Whether a user has a key on a day.
    static bool KeyOn(HAPPDB cal, const char* user, int day) {
        // The key goes in as the place to start from and comes back as the key that was found,
        // which may be a later day or another user's. User and day are therefore compared after
        // the call: with no appointment of BOB on day 4 the search lands elsewhere and the answer
        // is false.
        AppImage rec{};
        std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
        codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), user);
        codec::put<cvnappdb::AppIndexKey::Date>(key.data(), static_cast<uint32_t>(kMonday + day));
        return FIRST_APP(cal, rec.data(), key.data()) &&
               codec::get_text<cvnappdb::AppIndexKey::User>(key.data()) == user &&
               codec::get<cvnappdb::AppIndexKey::Date>(key.data()) == static_cast<uint32_t>(kMonday + day);
    }
    static void SetType(HAPPDB cal, int t, const char* text, uint32_t colour, uint16_t switches) {
        uint8_t rec[cvnappdb::AppTypeRecord::kSize] = {};
        // The record is read first, so the fields not set below keep what the calendar had for
        // this type.
        ASSERT_TRUE(GET_APPTYPE(cal, t, rec));
        codec::put_text<cvnappdb::AppTypeRecord::Description>(rec, text);
        codec::put<cvnappdb::AppTypeRecord::Colour>(rec, colour);
        codec::put<cvnappdb::AppTypeRecord::Switches>(rec, switches);
        ASSERT_TRUE(PUT_APPTYPE(cal, t, rec));
    }
    // Starts the frame and shows the week from kMonday.
    void StartOnMonday() {
        Start(AllRights());
        // The window is looked up after the start and its block after that, and each is checked
        // before use. The fixture's other helpers work through b_ and need this method to have
        // run.
        window_ = Active();
        ASSERT_NE(window_, nullptr);
        b_ = CalBlock(window_);
        ASSERT_NE(b_, nullptr);
        ASSERT_NE(b_->list, nullptr);
        // The date is written straight into the window's block, and the command then makes the
        // view take it up. The pump afterwards lets posted messages run before a test looks at the
        // entries.
        b_->shownDate = kMonday;
        SendMessageA(window_, WM_COMMAND, CMD_SHOW_DATE, 0);
        testsupport::PumpMessages();
    }
    // The texts are sorted, so expected lists are written in alphabetical order and say nothing
    // about the order of the windows. Duplicates are kept: a copied or repeating appointment shows
    // up as often as it has entries.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (HWND e : WeekListStateOf(b_->list)->entries) {
            LockedEntry l(AppEntryBlock(e));
            // The text is copied into a string while the entry is still locked. The pointer must
            // not be used after l goes out of scope.
            out.push_back(PlannerEntryText(l.block()));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Finds the first entry whose text matches exactly, or nullptr. A refill can replace the entry
    // windows, so tests call this again after each change and do not keep an old handle.
    HWND EntryOf(const std::string& text) const {
        for (HWND e : WeekListStateOf(b_->list)->entries) {
            LockedEntry l(AppEntryBlock(e));
            if (text == PlannerEntryText(l.block())) return e;
        }
        return nullptr;
    }
    RECT PlaceOf(HWND entry) const {
        RECT r;
        GetWindowRect(entry, &r);
        // GetWindowRect answers in screen coordinates. The two corners are mapped to the list's
        // client area, in which the grid's measures and the mouse positions of the tests are
        // given.
        MapWindowPoints(nullptr, b_->list, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // A user's appointments in the store from a day on: day, start, end,
    // flags and text.
    struct Stored {
        // Counted from kMonday, so it can be compared with the day offsets that SetUp uses.
        int day;
        int16_t start, end;
        uint16_t flags;
        std::string text;
        // Lets EXPECT_EQ compare whole vectors, so one comparison covers what should have changed
        // and also what should have stayed.
        bool operator==(const Stored& o) const {
            return day == o.day && start == o.start && end == o.end && flags == o.flags && text == o.text;
        }
    };
    // Walks the keys in order from the given user and day. It stops when there is no further
    // record, when the key passes to another user, or after 100 records, which keeps a walk that
    // never ends from hanging the test. Group items appear under each member, as they have a key
    // for each.
    static std::vector<Stored> StoredOf(HAPPDB cal, const char* user, int from_day) {
        std::vector<Stored> out;
        AppImage rec{};
        std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
        codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), user);
        codec::put<cvnappdb::AppIndexKey::Date>(key.data(), static_cast<uint32_t>(kMonday + from_day));
        std::vector<char> notes(30000, 0);
        for (uint32_t n = FIRST_APP(cal, rec.data(), key.data());
             n && codec::get_text<cvnappdb::AppIndexKey::User>(key.data()) == user && out.size() < 100;
             n = NEXT_APP(cal, rec.data(), key.data(), 1)) {
            // The buffer is shared by all rounds. Without this, a record that has no notes would
            // get the text of the one before it.
            notes[0] = 0;
            if (codec::get<AppRecord::TextPos>(rec.data())) {
                EXPECT_TRUE(READ_APPNOTES(cal, rec.data(), notes.data()));
            }
            out.push_back({static_cast<int>(codec::get<AppRecord::Date>(rec.data())) - kMonday,
                           codec::get_i16(rec.data(), AppRecord::Start::offset),
                           codec::get_i16(rec.data(), AppRecord::End::offset),
                           static_cast<uint16_t>(codec::get<AppRecord::Flags>(rec.data())), notes.data()});
        }
        return out;
    }
    // BOB's entry: the command is grey, and sent all the same it is
    // refused without a dialog.
    void GreyAndRefusedOnVisit(UINT id) {
        // The focus is what picks an entry for the commands. A refused command still adds its
        // number to the event log, so callers count one event for this helper, and a dialog that
        // opened by mistake would show in their driver's UnexpectedCount.
        SetFocus(EntryOf("Visit"));
        InitMenu();
        EXPECT_TRUE(Grey(id));
        Command(id);
    }
    // A reference into the list's own state and not a copy: after a change of view the same
    // reference shows the new measures.
    const WeekGrid& Grid() const { return WeekListStateOf(b_->list)->grid; }
    // The command goes straight to the view and not through the frame. The pump then runs what the
    // view posted, so the result can be checked as soon as this returns.
    void Command(UINT id) {
        SendMessageA(b_->view, WM_COMMAND, id, 0);
        testsupport::PumpMessages();
    }
    // SendMessage brings no real key press with it, so the state of the Ctrl key is set for this
    // thread. The bit 0x80 means down. A test that sets it has to clear it again, or later keys
    // count as Ctrl keys.
    static void SetCtrl(bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // Must outlive the views' use of it, which TearDown ends.
    RecordingItems items_;
    // This and b_ stay null until StartOnMonday has run.
    HWND window_ = nullptr;
    CalendarWindowBlock* b_ = nullptr;
};

}  // namespace

// Review meets both of the others and takes the left half of Monday, while Standup and Lunch talk
// never meet and share the right half. Visit has Wednesday to itself and gets the full width.
TEST_F(PlannerView, TheWeekShowsEachAppointmentInItsColumnAndOverlapsSideBySide) {
    StartOnMonday();
    ASSERT_EQ(b_->viewKind, kViewWeekly);
    EXPECT_EQ(b_->dayCount, 7);
    EXPECT_EQ(b_->firstDate, kMonday);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Board", "Lunch talk", "Review", "Standup", "Visit"}));
    // Has the list paint at once, before its measures and the places of the entries are read.
    UpdateWindow(b_->list);
    const WeekGrid& g = Grid();
    // With a column 100 wide this gives 51. Review is then 52 wide and the right half starts at
    // 51, so the two share one pixel line, and an entry alone in its column is 103 wide.
    const int half = (g.columnWidth + 2) / 2;
    const RECT review = PlaceOf(EntryOf("Review")), standup = PlaceOf(EntryOf("Standup"));
    const RECT lunch = PlaceOf(EntryOf("Lunch talk")), visit = PlaceOf(EntryOf("Visit"));
    EXPECT_EQ(review.left, WeekGridEntryX(g, 0));
    EXPECT_EQ(standup.left, WeekGridEntryX(g, 0) + half);
    EXPECT_EQ(lunch.left, WeekGridEntryX(g, 0) + half);
    EXPECT_EQ(review.right - review.left, half + 1);
    EXPECT_EQ(visit.left, WeekGridEntryX(g, 2));
    EXPECT_EQ(visit.right - visit.left, g.columnWidth + 3);
    // BOB's appointment is locked for ANNA.
    LockedEntry v(AppEntryBlock(EntryOf("Visit")));
    // ANNA owns this appointment, yet it counts as not her own because BOB set it. That pair of
    // values is what the refusals in the later tests rest on.
    EXPECT_NE(v.block()->notOwn, 0);
    EXPECT_EQ(v.block()->movable, 0);
}

// In the weekly view a step is one day and a page is seven: from day 0 the first command leads to
// 1, the page to 8, and page back and back return to 0. The log must show one number for each
// command, in the order in which they were sent.
TEST_F(PlannerView, StepsPagesTodayAndKeysMoveTheRangeAndRecordTheirEvents) {
    StartOnMonday();
    ztimetest::EventLog log;
    Command(CMD_NAV_FORWARD);
    EXPECT_EQ(b_->firstDate, kMonday + 1);
    EXPECT_EQ(b_->shownDate, kMonday + 1);
    Command(CMD_NAV_PAGE_FORWARD);
    EXPECT_EQ(b_->firstDate, kMonday + 8);
    EXPECT_EQ(b_->shownDate, kMonday + 8);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Next week"}));
    Command(CMD_NAV_PAGE_BACK);
    Command(CMD_NAV_BACK);
    EXPECT_EQ(b_->firstDate, kMonday);
    Command(1153);  // NextMonth
    EXPECT_EQ(b_->firstDate, DATETOJULIAN(5, 3, 1990));
    Command(CMD_TODAY);
    EXPECT_EQ(b_->shownDate, TODAY());
    // The test runs on any date, so it only asks that today lies among the seven days shown,
    // wherever in the week it falls.
    EXPECT_LE(b_->firstDate, TODAY());
    EXPECT_GT(b_->firstDate, TODAY() - 7);
    EXPECT_EQ(log.numbers, (std::vector<uint32_t>{1000, 1002, 1003, 1001, 1004, 1206}));

    // Left and Right reach the view through the list; Ctrl is read at the press.
    b_->shownDate = kMonday;
    Command(CMD_SHOW_DATE);
    // The numbers of the commands above are dropped, so that the last comparison covers the three
    // key presses alone.
    log.numbers.clear();
    SetCtrl(false);
    SendMessageA(b_->list, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(b_->firstDate, kMonday + 1);
    SetCtrl(true);
    SendMessageA(b_->list, WM_KEYDOWN, VK_LEFT, 0);
    // Ctrl makes the arrow turn a page: day 1 less 7 is -6. The plain Left after it goes one more
    // day back, to -7. The log shows the same numbers as for the menu's step and page commands.
    EXPECT_EQ(b_->firstDate, kMonday - 6);
    SetCtrl(false);
    SendMessageA(b_->list, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(b_->firstDate, kMonday - 7);
    EXPECT_EQ(log.numbers, (std::vector<uint32_t>{1000, 1003, 1001}));
}

// Both views are switched to in turn through the frame, and the whole sequence is repeated in
// each, so neither may lose a command that the other handles.
TEST_F(PlannerView, SearchesAndDeleteRangeAreReachedByMenuAndKeysInBothViews) {
    StartOnMonday();
    for (UINT view : {CMD_VIEW_DAILY, CMD_VIEW_WEEKLY}) {
        SCOPED_TRACE(view);
        SendMessageA(frame(), WM_COMMAND, view, 0);
        testsupport::PumpMessages();
        b_->shownDate = kMonday;
        Command(CMD_SHOW_DATE);
        InitMenu();
        for (UINT id : {CMD_DELETE_RANGE, CMD_COPY_RANGE, CMD_SEARCH_TEXT, CMD_SEARCH_FREE, CMD_REPEATING, CMD_INSERT})
            EXPECT_FALSE(Grey(id)) << id;
        // Ctrl+S and Ctrl+E are the two searches' keys; with their items
        // enabled the key's command reaches the view as the menu's does.
        std::vector<ACCEL> keys(CopyAcceleratorTableA(Planner().accelerators, nullptr, 0));
        // The call above passes no buffer and only returns the number of keys. This one fills the
        // vector that was sized with it.
        CopyAcceleratorTableA(Planner().accelerators, keys.data(), static_cast<int>(keys.size()));
        std::vector<WORD> searchKeys;
        for (const ACCEL& a : keys)
            if (a.cmd == CMD_SEARCH_TEXT || a.cmd == CMD_SEARCH_FREE) {
                EXPECT_TRUE(a.fVirt & FCONTROL) << a.cmd;
                searchKeys.push_back(a.key);
            }
        // The order is that of the accelerator table, so swapping the two entries there would fail
        // here as well.
        EXPECT_EQ(searchKeys, (std::vector<WORD>{'S', 'E'}));
        // The recorder keeps the calls of the view before, and the three checked below are counted
        // from zero.
        items_.calls.clear();
        // A high word of 1 marks a WM_COMMAND that comes from an accelerator, where a menu sends
        // 0. This stands in for the key press itself.
        for (UINT id : {CMD_SEARCH_TEXT, CMD_SEARCH_FREE}) SendMessageA(frame(), WM_COMMAND, MAKEWPARAM(id, 1), 0);
        // Delete range without a swept range offers every day before the shown one.
        ztimetest::EventLog log;
        SendMessageA(frame(), WM_COMMAND, CMD_DELETE_RANGE, 0);
        ASSERT_EQ(items_.calls.size(), 3u);
        EXPECT_EQ(items_.calls[0].what, "search");
        EXPECT_EQ(items_.calls[1].what, "free");
        EXPECT_EQ(items_.calls[2].what, "range");
        EXPECT_EQ(items_.calls[2].date, 0);
        // The recorder keeps the last day of a range in start. With Monday shown, the range runs
        // from day 0 to the Sunday before.
        EXPECT_EQ(items_.calls[2].start, kMonday - 1);
        // The log was opened after the two searches, so it holds the number of the range command
        // alone.
        EXPECT_EQ(log.numbers, std::vector<uint32_t>{1107});
    }
}

// Each case puts the shown date at or near an edge and then asks for a step beyond it. Neither the
// shown date nor the first day may move, and the daily and weekly views must not reach past the
// last day.
TEST_F(PlannerView, EveryViewStopsAtTheFirstAndLastDayTheDatesKnow) {
    StartOnMonday();
    struct Case {
        UINT view;
        int32_t at;   // the shown date put there
        UINT step;    // a step past the edge
    } cases[] = {
        {CMD_VIEW_DAILY, CVN_DAY_MAX, CMD_NAV_FORWARD},     {CMD_VIEW_DAILY, 1, CMD_NAV_BACK},
        {CMD_VIEW_DAILY, CVN_DAY_MAX, CMD_NAV_PAGE_FORWARD}, {CMD_VIEW_WEEKLY, CVN_DAY_MAX - 3, CMD_NAV_PAGE_FORWARD},
        {CMD_VIEW_MONTHLY, CVN_DAY_MAX, CMD_NAV_FORWARD},   {CMD_VIEW_MONTHLY, 1, CMD_NAV_BACK},
        {CMD_VIEW_MONTHLY, CVN_DAY_MAX, 1145},              {CMD_VIEW_YEARLY, CVN_DAY_MAX, CMD_NAV_FORWARD},
        {CMD_VIEW_YEARLY, 1, 1146},                         {CMD_VIEW_FREE, CVN_DAY_MAX, CMD_NAV_FORWARD},
        {CMD_VIEW_PEOPLE, 1, CMD_NAV_BACK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.view << " " << k.at << " " << k.step);
        SendMessageA(frame(), WM_COMMAND, k.view, 0);
        testsupport::PumpMessages();
        // Put there as a macro or the DDE service would.
        SendMessageA(window_, PLM_SETDATE, 0, static_cast<LPARAM>(k.at));
        testsupport::PumpMessages();
        ASSERT_EQ(b_->shownDate, k.at);
        // Taken after the date was set and before the step, as the first day depends on the view
        // and may lie before the shown date.
        const int32_t first = b_->firstDate;
        // The weekly case stands three days before the end, where a page of seven does not fit. A
        // week shown there can begin no later than CVN_DAY_MAX - 6 to keep its seventh day inside,
        // which the check on dayCount below tests.
        Command(k.step);
        EXPECT_EQ(b_->shownDate, k.at);
        EXPECT_EQ(b_->firstDate, first);
        if (k.view == CMD_VIEW_DAILY || k.view == CMD_VIEW_WEEKLY)
            EXPECT_LE(b_->firstDate + std::max<int>(b_->dayCount, 1) - 1, CVN_DAY_MAX);
        // A date past the last is refused where it comes in.
        SendMessageA(window_, PLM_SETDATE, 0, static_cast<LPARAM>(CVN_DAY_MAX + 1));
        // 0 lies just before the first valid day and is turned down like the day past the last.
        // The shown date stays where the case had put it.
        SendMessageA(window_, PLM_SETDATE, 0, 0);
        EXPECT_EQ(b_->shownDate, k.at);
    }
    b_->shownDate = kMonday;
}

TEST_F(PlannerView, AnotherDateAsksUnderItsTitleAndKeepsTheDateWhenCancelled) {
    StartOnMonday();
    testsupport::DialogDriver driver;
    // The script is queued before the command is sent, because the dialog opens while the command
    // is being handled. Afterwards PendingScripts shows whether it was used and UnexpectedCount
    // whether another dialog came up.
    driver.ExpectClick("Select Date", IDCANCEL);
    SendMessageA(frame(), WM_COMMAND, CMD_ANOTHER_DATE, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(b_->shownDate, kMonday);
    // A date chosen there is shown.
    driver.Expect("Select Date", [&](testsupport::DialogControl& d) {
        SendMessageA(d.Item(182), DATE_SETDATE, 0, static_cast<LPARAM>(kMonday + 9));
        d.Click(IDOK);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_ANOTHER_DATE, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(b_->shownDate, kMonday + 9);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// The menu bar's commands, walked from the frame's menu: the launch
// items and the window list are the menu's own.
std::vector<UINT> MenuCommands(HMENU menu) {
    std::vector<UINT> out;
    // Submenus are walked where they stand, so the result lists the commands in menu order from
    // top to bottom. The item count is read once, as nothing changes the menu during the walk.
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            const std::vector<UINT> more = MenuCommands(sub);
            out.insert(out.end(), more.begin(), more.end());
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // A separator has the number 0, and an item that opens a submenu answers -1. Neither is a
        // command.
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        if ((id >= CMD_LAUNCH_FIRST && id <= CMD_LAUNCH_LAST) || (id >= 900 && id < 1000)) continue;
        out.push_back(id);
    }
    return out;
}

// The rows put the window into one state after another and compare the menu with two lists.
// Commands seen enabled are gathered over all rows, and at the end every command of the menu bar
// must have been reachable somewhere, apart from three that need something this installation
// lacks.
TEST_F(PlannerView, EveryMenuCommandIsReachableAndTheMainStatesMatchTheMenuTable) {
    // The state without a window must stay in the last row, because reaching it closes the
    // calendar window that the other rows work with.
    enum State { kNoWindow, kDaily, kWeekly, kMonthly, kDailyEntry, kTasks, kPeople };
    struct Row {
        State state;
        std::vector<UINT> enabled, grey;
    };
    // The daily and weekly views with a calendar and no entry picked; the
    // monthly view the same for the range, search and file commands.
    const std::vector<UINT> kViewOn = {CMD_INSERT, CMD_REPEATING, CMD_TYPES, CMD_DELETE_RANGE, CMD_COPY_RANGE,
                                       CMD_SEARCH_TEXT, CMD_SEARCH_FREE, CMD_IMPORT, CMD_EXPORT, CMD_PRINT,
                                       CMD_UPLOAD, CMD_DOWNLOAD, CMD_DESCRIPTION, CMD_MERGE, CMD_HOLIDAYS,
                                       CMD_VIEW_DAILY, CMD_VIEW_WEEKLY, CMD_VIEW_MONTHLY, CMD_VIEW_YEARLY,
                                       CMD_VIEW_FREE, CMD_VIEW_PEOPLE, CMD_TODAY, CMD_ANOTHER_DATE, CMD_NEW,
                                       CMD_OPEN, CMD_CHANGE_PASSWORD, CMD_ANOTHER_USER, CMD_SEND_NOTE, CMD_SEND_PHONE};
    // These need a picked entry or another kind of view, so they are grey in the plain daily,
    // weekly and monthly states. Several of them turn up again as enabled in the rows for a picked
    // entry, the tasks and the people.
    const std::vector<UINT> kNoEntry = {CMD_EDIT,  CMD_DELETE, CMD_RESCHEDULE, CMD_DELEGATE, CMD_CANCEL_ITEM,
                                        CMD_DONE,  CMD_ALARM,  CMD_LINK,       CMD_CUT,      CMD_COPY,
                                        CMD_SELECT_USERS, CMD_SORT_PRIORITY, CMD_SORT_DATE, CMD_LINKED_CONTACT};
    const Row rows[] = {
        {kDaily, kViewOn, kNoEntry},
        {kWeekly, kViewOn, kNoEntry},
        {kMonthly, kViewOn, kNoEntry},
        {kDailyEntry,
         {CMD_EDIT, CMD_DELETE, CMD_RESCHEDULE, CMD_DELEGATE, CMD_CANCEL_ITEM, CMD_DONE, CMD_ALARM, CMD_CUT, CMD_COPY,
          CMD_PASTE, CMD_NOTES},
         {CMD_SELECT_USERS, CMD_SORT_PRIORITY, CMD_SORT_DATE}},
        {kTasks, {CMD_SORT_PRIORITY, CMD_SORT_DATE}, {}},
        {kPeople, {CMD_SELECT_USERS}, {}},
        {kNoWindow, {CMD_NEW, CMD_OPEN, CMD_REINDEX, CMD_CONVERT, CMD_PREFERENCES, CMD_CHANGE_PASSWORD, CMD_EXIT,
                     CMD_WINDOW_NEW, CMD_SEND_NOTE, CMD_SEND_PHONE},
         {CMD_MERGE, CMD_DESCRIPTION, CMD_UPLOAD, CMD_DOWNLOAD, CMD_IMPORT, CMD_EXPORT, CMD_PRINT, CMD_INSERT,
          CMD_EDIT, CMD_DELETE, CMD_DELETE_RANGE, CMD_REPEATING, CMD_RESCHEDULE, CMD_DELEGATE, CMD_ALARM,
          CMD_CANCEL_ITEM, CMD_DONE, CMD_LINK, CMD_TYPES, CMD_HOLIDAYS, CMD_NOTES, CMD_CUT, CMD_COPY,
          CMD_COPY_RANGE, CMD_PASTE, CMD_SEARCH_TEXT, CMD_SEARCH_FREE, CMD_VIEW_DAILY, CMD_VIEW_WEEKLY,
          CMD_VIEW_MONTHLY, CMD_VIEW_YEARLY, CMD_VIEW_TASKS, CMD_VIEW_FREE, CMD_VIEW_PEOPLE, CMD_ANOTHER_USER,
          CMD_SELECT_USERS, CMD_TODAY, CMD_ANOTHER_DATE, CMD_SORT_PRIORITY, CMD_SORT_DATE, CMD_LINKED_CONTACT,
          CMD_CASCADE, CMD_TILE_VERTICAL, CMD_TILE_HORIZONTAL, CMD_ARRANGE, CMD_CLOSE}},
    };
    // Something to paste, and Standup (ANNA's own) to pick.
    testsupport::PutOnClipboard({{CF_TEXT, {'9', ':', '0', '0', ' ', 'x', 0}}});
    StartOnMonday();
    // Entries are only ever set to true. A command that was never seen enabled gets false from the
    // lookup in the last loop and fails there.
    std::map<UINT, bool> reached;
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.state));
        switch (r.state) {
        case kNoWindow: break;
        case kDaily: case kDailyEntry: SendMessageA(frame(), WM_COMMAND, CMD_VIEW_DAILY, 0); break;
        case kWeekly: SendMessageA(frame(), WM_COMMAND, CMD_VIEW_WEEKLY, 0); break;
        case kMonthly: SendMessageA(frame(), WM_COMMAND, CMD_VIEW_MONTHLY, 0); break;
        case kTasks: SendMessageA(frame(), WM_COMMAND, CMD_VIEW_TASKS, 0); break;
        case kPeople: SendMessageA(frame(), WM_COMMAND, CMD_VIEW_PEOPLE, 0); break;
        }
        testsupport::PumpMessages();
        if (r.state != kNoWindow) {
            // A month without appointments unless an entry is to be picked.
            b_->shownDate = r.state == kDailyEntry ? kMonday : kMonday + 60;
            SendMessageA(window_, WM_COMMAND, CMD_SHOW_DATE, 0);
            testsupport::PumpMessages();
        }
        if (r.state == kDailyEntry) SetFocus(EntryOf("Standup"));
        if (r.state == kNoWindow) {
            // Without a calendar window (the last state).
            SendMessageA(frame(), WM_COMMAND, CMD_CLOSE, 0);
            ASSERT_EQ(Active(), nullptr);
        }
        // The grey states are worked out when a menu is about to open, so this has to come after
        // the view, the date and the focus are set and before Grey is asked.
        InitMenu();
        for (UINT id : r.enabled) EXPECT_FALSE(Grey(id)) << "enabled " << id;
        for (UINT id : r.grey) EXPECT_TRUE(Grey(id)) << "grey " << id;
        for (UINT id : MenuCommands(GetMenu(frame())))
            if (!Grey(id)) reached[id] = true;
    }
    // Docking wants docking in use, Link and Linked contact a contact link
    // store: this installation has neither.
    for (UINT id : MenuCommands(GetMenu(frame())))
        if (id != CMD_DOCKING && id != CMD_LINK && id != CMD_LINKED_CONTACT)
            EXPECT_TRUE(reached[id]) << "never enabled: " << id;
}

// A click on a day's header opens that day alone, and a click on the header there leads back to
// the week. The shown date goes along both ways.
TEST_F(PlannerView, AHeaderClickSwitchesBetweenTheDailyAndTheWeeklyView) {
    StartOnMonday();
    const WeekGrid& g = Grid();
    // The position is five pixels into Wednesday's column and eight below the top of the list,
    // which is inside the header row. It is computed while the weekly grid still stands, as the
    // click changes the measures.
    const int x = WeekGridEntryX(g, 2) + 5, y = 8;
    SendMessageA(b_->list, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
    testsupport::PumpMessages();
    ASSERT_EQ(b_->viewKind, kViewDaily);
    EXPECT_EQ(b_->shownDate, kMonday + 2);
    EXPECT_EQ(b_->firstDate, kMonday + 2);
    EXPECT_EQ(b_->dayCount, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Visit"}));
    // The daily view pages by the DayColumns table value and steps by a day.
    Command(CMD_NAV_PAGE_FORWARD);
    // Even with a single day on view a page is seven days: from day 2 to day 9. The step back then
    // gives day 8, where "Next week" stands.
    EXPECT_EQ(b_->firstDate, kMonday + 9);
    Command(CMD_NAV_BACK);
    EXPECT_EQ(b_->firstDate, kMonday + 8);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Next week"}));
    // The grid is asked again, because the daily view has one column with other measures than the
    // week had.
    SendMessageA(b_->list, WM_LBUTTONDOWN, 0, MAKELPARAM(WeekGridEntryX(Grid(), 0) + 5, 8));
    testsupport::PumpMessages();
    EXPECT_EQ(b_->viewKind, kViewWeekly);
    EXPECT_EQ(b_->shownDate, kMonday + 8);
}

// The recorder from SetUp is in place, so this shows what the list passes on without opening an
// editor or touching the store. The number of calls is checked after each step, so a notice that
// is sent twice would be seen.
TEST_F(PlannerView, TheListsNoticesReachTheItemOperations) {
    StartOnMonday();
    const WeekGrid& g = Grid();
    // A double-click on a free slot: Tuesday at the third row.
    const int y = g.headerHeight + 5 + 2 * (g.rowHeight + 1) + 2;
    SendMessageA(b_->list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WeekGridEntryX(g, 1) + 5, y));
    ASSERT_EQ(items_.calls.size(), 1u);
    EXPECT_EQ(items_.calls[0].what, "insert");
    EXPECT_EQ(items_.calls[0].date, kMonday + 1);
    // Rows lie rowHeight + 1 apart, and the position above skips two of them and goes two pixels
    // into the next. The third row begins two intervals after the first time.
    EXPECT_EQ(items_.calls[0].start, g.firstTime + 2 * g.interval);

    // A double-click on an entry opens it; BOB's locked.
    SendMessageA(EntryOf("Visit"), WM_LBUTTONDBLCLK, 0, 0);
    SendMessageA(EntryOf("Standup"), WM_LBUTTONDBLCLK, 0, 0);
    ASSERT_EQ(items_.calls.size(), 3u);
    EXPECT_EQ(items_.calls[1].what, "edit");
    // A locked entry is still passed on for editing, with the flag set, so that the item layer can
    // open it without allowing changes. Deleting differs: there the request is held back.
    EXPECT_TRUE(items_.calls[1].locked);
    EXPECT_FALSE(items_.calls[2].locked);

    // Delete: the own entry goes to the item layer, BOB's never, also not
    // as a command from outside.
    SetFocus(EntryOf("Standup"));
    SendMessageA(EntryOf("Standup"), WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_EQ(items_.calls.size(), 4u);
    EXPECT_EQ(items_.calls[3].what, "delete");
    // 540 is 9:00, the start of Standup, which shows that the picked entry was passed on and not a
    // neighbour.
    EXPECT_EQ(items_.calls[3].block.start, 540);
    SetFocus(EntryOf("Visit"));
    SendMessageA(EntryOf("Visit"), WM_KEYDOWN, VK_DELETE, 0);
    SendMessageA(window_, WM_COMMAND, CMD_DELETE, 0);
    // The Delete key and the command sent from outside both leave the count at four, so the lock
    // is checked on each way in and does not depend on the menu being grey.
    EXPECT_EQ(items_.calls.size(), 4u);
}

TEST_F(PlannerView, ADragInsideTheGridChangesTheTimeAndDropsOffAListAreRefused) {
    StartOnMonday();
    const WeekGrid& g = Grid();
    HWND standup = EntryOf("Standup");
    ASSERT_NE(standup, nullptr);
    // Grab the entry at its top and move it one column right and two rows down.
    SendMessageA(b_->list, PLM_BEGINDRAG, reinterpret_cast<WPARAM>(standup), MAKELPARAM(0, 0));
    const RECT r = PlaceOf(standup);
    // The entry was grabbed at its top left corner. One column and its gap to the right leads to
    // Tuesday, and two rows down adds an hour, since 540 is expected to become 600. The few extra
    // pixels keep the point off the lines between the cells.
    const int x = r.left + g.columnWidth + kColumnGap + 2, y = r.top + 1 + 2 * (g.rowHeight + 1);
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ASSERT_EQ(items_.calls.size(), 1u);
    EXPECT_EQ(items_.calls[0].what, "time");
    // The call carries the first day on view and not the day of the drop. The new day is that date
    // plus the dayIndex in the block, here Monday + 1.
    EXPECT_EQ(items_.calls[0].date, kMonday);
    EXPECT_EQ(items_.calls[0].block.dayIndex, 1);
    EXPECT_EQ(items_.calls[0].block.start, 600);
    // The length is kept: 60 minutes from 540 to 600 become 600 to 660.
    EXPECT_EQ(items_.calls[0].block.end, 660);

    // Released on the calendar window itself: answered 0, nothing moves.
    EXPECT_EQ(SendMessageA(window_, PLN_APPDROPPED, reinterpret_cast<WPARAM>(AppEntryBlock(EntryOf("Review"))), 0), 0);
    // Onto the grid: the list writes the place and the view moves it.
    const LPARAM at = MAKELPARAM(WeekGridEntryX(g, 3) + 5, g.headerHeight + 6);
    // The position is in Thursday's first row. The 1 is the answer of the item operations, which
    // the recorder gives from its answer field.
    EXPECT_EQ(SendMessageA(b_->list, PLN_APPDROPCOPY, reinterpret_cast<WPARAM>(AppEntryBlock(EntryOf("Review"))), at), 1);
    ASSERT_EQ(items_.calls.size(), 2u);
    EXPECT_EQ(items_.calls[1].what, "copy");
    EXPECT_EQ(items_.calls[1].block.dayIndex, 3);
    EXPECT_EQ(items_.calls[1].block.start, g.firstTime);
    // Review lasts 90 minutes, from 570 to 660, and the copy keeps that length from the first row
    // on.
    EXPECT_EQ(items_.calls[1].block.end, g.firstTime + 90);
}

// The side panel and the view must agree both ways: the arrow and a click in the small calendar
// move the view, and a step in the view moves the small calendar. After that the legend is checked
// against the types SetUp stored.
TEST_F(PlannerView, TheSmallCalendarMovesTheViewAndTheLegendListsTheTypes) {
    StartOnMonday();
    ASSERT_NE(b_->sidePanel, nullptr);
    HWND small = GetDlgItem(b_->sidePanel, kSmallCalendarId);
    HWND legend = GetDlgItem(b_->sidePanel, kLegendId);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(SendMessageA(small, CLM_GETDATE, 0, 0), kMonday);
    RECT panel, cal;
    GetClientRect(b_->sidePanel, &panel);
    GetClientRect(small, &cal);
    // The panel's width follows from the small calendar's, with 12 pixels to spare.
    EXPECT_EQ(panel.right, cal.right + 12);

    // Its arrow steps a month, and the view follows.
    SendMessageA(small, WM_COMMAND, 1001, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(b_->shownDate, NEXTMONTH(kMonday));
    EXPECT_EQ(b_->firstDate, NEXTMONTH(kMonday));
    // A click on the 10th of that month.
    HDC dc = GetDC(small);
    // The month grid is laid out from the size of the panel's font, so the font is selected and
    // measured here to compute the same cells. The old font goes back into the device context
    // before it is released.
    HGDIOBJ old = SelectObject(dc, b_->sidePanelFont);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(small, dc);
    const MonthGrid g = MonthGridOf(tm.tmHeight + tm.tmExternalLeading, tm.tmAveCharWidth, false, 0);
    const int32_t first = DATETOJULIAN(1, 3, 1990);
    // The 10th lies nine cells after the 1st. If the 1st stood in column 3, the cell would be 12,
    // which is row 1 and column 5.
    const int cell = 9 + MonthGridFirstColumn(g, (DAYOFWEEK(first) + 1) % 7);
    const int width = cal.right / 7;
    // The point is in the middle of the cell across and two pixels below its top edge, under the
    // header and the row of day names.
    const int x = (cell % 7) * width + width / 2, y = g.headerHeight + g.dayNameHeight + (cell / 7) * g.rowHeight + 2;
    SendMessageA(small, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
    testsupport::PumpMessages();
    EXPECT_EQ(b_->shownDate, first + 9);
    EXPECT_EQ(b_->firstDate, first + 9);
    // The view's steps reach the small calendar.
    Command(CMD_NAV_FORWARD);
    // The click had set the 10th, so a step of one day makes it the 11th, which is first + 10.
    EXPECT_EQ(SendMessageA(small, CLM_GETDATE, 0, 0), first + 10);

    // The legend's rows come from the calendar's types.
    LegendRowRecord row{};
    SendMessageA(b_->sidePanel, LGM_GETROW, 3, reinterpret_cast<LPARAM>(&row));
    EXPECT_STREQ(row.text, "Sales calls");
    EXPECT_EQ(row.colour, 0x00AA00u);
    // Icon 5 comes from the high byte of the switches that SetUp gave this type.
    EXPECT_EQ(row.picture, timemgr::Planner().bitmaps.types[5]);
    EXPECT_NE(row.picture, nullptr);
    SendMessageA(b_->sidePanel, LGM_GETROW, 4, reinterpret_cast<LPARAM>(&row));
    // Icon 40 lies outside the table of pictures, so the row must have none. The same row record
    // is used again, which also shows that the picture of type 3 is cleared and not left standing.
    EXPECT_EQ(row.picture, nullptr);
    // Too low for sixteen rows: a scroll bar.
    MoveWindow(legend, 5, 200, 120, 120, TRUE);
    EXPECT_NE(FindWindowExA(legend, nullptr, "ScrollBar", nullptr), nullptr);
    MoveWindow(legend, 5, 200, 120, 600, TRUE);
    EXPECT_EQ(FindWindowExA(legend, nullptr, "ScrollBar", nullptr), nullptr);
}

// The same drag, copy and deletions as in the tests with the recorder, now followed into the
// calendar: the moved record is read back, and the number of appointments is checked after each
// change.
TEST_F(PlannerView, DragsCopiesAndDeletionsReachTheStore) {
    StartOnMonday();
    SetPlannerItemOperations(nullptr);  // the grids' own store operations
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_APPOINTMENTS(cal);
    const WeekGrid& g = Grid();
    // Returns a copy, so the values stay good after a refill has replaced the entry's window. A
    // missing entry is reported and gives an empty block, which keeps the test from reading
    // through a null pointer.
    auto blockOf = [&](const char* text) {
        LockedEntry e(AppEntryBlock(EntryOf(text)));
        EXPECT_NE(e.block(), nullptr) << text;
        return e.block() ? *e.block() : PlannerEntryBlock{};
    };

    // Standup from Monday 9:00 to Tuesday 10:00.
    HWND standup = EntryOf("Standup");
    SendMessageA(b_->list, PLM_BEGINDRAG, reinterpret_cast<WPARAM>(standup), MAKELPARAM(0, 0));
    const RECT r = PlaceOf(standup);
    const int x = r.left + g.columnWidth + kColumnGap + 2, y = r.top + 1 + 2 * (g.rowHeight + 1);
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PlannerEntryBlock moved = blockOf("Standup");
    EXPECT_EQ(moved.dayIndex, 1);
    EXPECT_EQ(moved.start, 600);
    AppImage rec{};
    ASSERT_TRUE(READ_APP(cal, rec.data(), moved.recordNumber));
    EXPECT_EQ(codec::get<AppRecord::Date>(rec.data()), static_cast<uint32_t>(kMonday + 1));
    // The end date has to move along with the date, or the appointment would end on the day before
    // it starts.
    EXPECT_EQ(codec::get<AppRecord::EndDate>(rec.data()), static_cast<uint32_t>(kMonday + 1));
    EXPECT_EQ(static_cast<int16_t>(codec::get<AppRecord::Start>(rec.data())), 600);
    EXPECT_EQ(static_cast<int16_t>(codec::get<AppRecord::End>(rec.data())), 660);

    // Ctrl-copy of Review onto Thursday at the first row: one more, the original stays.
    const PlannerEntryBlock review = blockOf("Review");
    const LPARAM at = MAKELPARAM(WeekGridEntryX(g, 3) + 5, g.headerHeight + 6);
    EXPECT_EQ(SendMessageA(b_->list, PLN_APPDROPCOPY, reinterpret_cast<WPARAM>(AppEntryBlock(EntryOf("Review"))), at), 1);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 1);
    std::vector<PlannerEntryBlock> reviews;
    for (HWND e : WeekListStateOf(b_->list)->entries) {
        LockedEntry l(AppEntryBlock(e));
        if (std::string(PlannerEntryText(l.block())) == "Review") reviews.push_back(*l.block());
    }
    ASSERT_EQ(reviews.size(), 2u);
    // Which of the two comes first in the list is not fixed, so the copy is told by its column. If
    // neither stood on Thursday, the next check would fail.
    const PlannerEntryBlock& copy = reviews[0].dayIndex == 3 ? reviews[0] : reviews[1];
    EXPECT_EQ(copy.dayIndex, 3);
    EXPECT_EQ(copy.start, g.firstTime);
    EXPECT_EQ(copy.end, g.firstTime + 90);
    // The copy is a record of its own. With the same number, a later change to one would change
    // both.
    EXPECT_NE(copy.recordNumber, review.recordNumber);

    // Delete: the own entry goes, BOB's stays, also when the command comes from outside.
    SetFocus(EntryOf("Lunch talk"));
    SendMessageA(EntryOf("Lunch talk"), WM_KEYDOWN, VK_DELETE, 0);
    // The copy added one and this deletion took one away, so the count is back at its first value.
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    EXPECT_EQ(EntryOf("Lunch talk"), nullptr);
    SetFocus(EntryOf("Visit"));
    SendMessageA(window_, WM_COMMAND, CMD_DELETE, 0);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    EXPECT_NE(EntryOf("Visit"), nullptr);
    // A group appointment goes with every member's key.
    ASSERT_TRUE(KeyOn(cal, "BOB", 4));
    SetFocus(EntryOf("Board"));
    SendMessageA(window_, WM_COMMAND, CMD_DELETE, 0);
    // One record goes, although two keys led to it. Both members' keys must vanish with it, as a
    // key left behind would point to a record that is no longer there.
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before - 1);
    EXPECT_EQ(EntryOf("Board"), nullptr);
    EXPECT_FALSE(KeyOn(cal, "BOB", 4));
    EXPECT_FALSE(KeyOn(cal, "ANNA", 4));
}

// Inserting and editing run through the real appointment dialog, which the driver fills in. The
// tests then read the stored record for its date, times and owner, and count the appointments, so
// a record left over from an edit would show.
TEST_F(PlannerView, InsertAndEditRunTheAppointmentEditorAndReachTheStore) {
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_APPOINTMENTS(cal);
    const WeekGrid& g = Grid();
    testsupport::DialogDriver driver;
    // The text is captured by value, because the script runs later, when the dialog opens and this
    // function has long returned. Control 110 is the appointment's text.
    auto typeAndOk = [](const char* text) {
        return [text](testsupport::DialogControl& d) {
            d.SetText(110, text);
            d.Click(IDOK);
        };
    };
    auto record = [&](const char* text) {
        AppImage rec{};
        LockedEntry e(AppEntryBlock(EntryOf(text)));
        EXPECT_NE(e.block(), nullptr) << text;
        if (e.block()) EXPECT_TRUE(READ_APP(cal, rec.data(), e.block()->recordNumber)) << text;
        return rec;
    };
    auto startOf = [](const AppImage& r) { return codec::get_i16(r.data(), AppRecord::Start::offset); };
    auto endOf = [](const AppImage& r) { return codec::get_i16(r.data(), AppRecord::End::offset); };

    // Double-click on Tuesday's third row: a new appointment of the default length there.
    const int row3 = g.headerHeight + 5 + 2 * (g.rowHeight + 1) + 2;
    driver.Expect("Appointment", typeAndOk("Dentist"));
    SendMessageA(b_->list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WeekGridEntryX(g, 1) + 5, row3));
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 1);
    AppImage dentist = record("Dentist");
    EXPECT_EQ(codec::get<AppRecord::Date>(dentist.data()), static_cast<uint32_t>(kMonday + 1));
    EXPECT_EQ(startOf(dentist), g.firstTime + 2 * g.interval);
    // A double-click gives a start but no end, so the length comes from the user's preferences.
    EXPECT_EQ(endOf(dentist), startOf(dentist) + Planner().prefs->DefaultDuration);
    EXPECT_EQ(codec::get_text<AppRecord::Owner>(dentist.data()), "ANNA");
    EXPECT_EQ(codec::get_text<AppRecord::SetBy>(dentist.data()), "ANNA");

    // Cancel stores nothing.
    driver.ExpectClick("Appointment", IDCANCEL);
    SendMessageA(b_->list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WeekGridEntryX(g, 5) + 5, row3));
    // The count stays at one more than before: opening the editor must not store anything until
    // OK.
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 1);

    // A range swept on Thursday from the first row to the third, then Insert (150).
    const int x4 = WeekGridEntryX(g, 3) + 5, row1 = g.headerHeight + 6;
    // The button goes down on the first row, moves to the third and comes up there. The swept
    // range takes in both end rows, so it lasts three intervals, and the insert command uses it in
    // place of the default length.
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x4, row1));
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x4, row3));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(x4, row3));
    driver.Expect("Appointment", typeAndOk("Workshop"));
    Command(CMD_INSERT);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 2);
    AppImage workshop = record("Workshop");
    EXPECT_EQ(codec::get<AppRecord::Date>(workshop.data()), static_cast<uint32_t>(kMonday + 3));
    EXPECT_EQ(startOf(workshop), g.firstTime);
    EXPECT_EQ(endOf(workshop), g.firstTime + 3 * g.interval);

    // Edit by double-click on an own entry: the old record is replaced
    // (the review still overlaps it, and is kept: set anyway).
    std::string shownText;
    driver.Expect("Appointment", [&](testsupport::DialogControl& d) {
        shownText = d.Text(110);
        d.SetText(110, "Standup moved");
        d.Click(IDOK);
    });
    // Standup, at 540 to 600, still meets Review, which begins at 570, so the question about the
    // conflict comes up after the editor's OK. The order of the scripts follows the order of the
    // dialogs.
    driver.ExpectClick("Conflicting appointment", IDOK);
    SendMessageA(EntryOf("Standup"), WM_LBUTTONDBLCLK, 0, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(shownText, "Standup");
    // An edit replaces one record with another, so the number of appointments does not change.
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 2);
    EXPECT_EQ(EntryOf("Standup"), nullptr);
    AppImage moved = record("Standup moved");
    EXPECT_EQ(startOf(moved), 540);
    EXPECT_EQ(endOf(moved), 600);

    // Enter and Edit (151) on BOB's entry open it read-only and store nothing.
    bool okEnabled = true;
    // The OK button is disabled for an entry set by another user. The second time, with the Edit
    // command, it is clicked all the same, and the entry and the count still have to stay as they
    // were.
    driver.Expect("Appointment", [&](testsupport::DialogControl& d) {
        okEnabled = IsWindowEnabled(d.Item(IDOK)) != 0;
        d.Click(IDCANCEL);
    });
    SetFocus(EntryOf("Visit"));
    SendMessageA(EntryOf("Visit"), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(okEnabled);
    driver.Expect("Appointment", [&](testsupport::DialogControl& d) { d.Click(IDOK); });
    SetFocus(EntryOf("Visit"));
    Command(CMD_EDIT);
    EXPECT_NE(EntryOf("Visit"), nullptr);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 2);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

namespace {

// The texts of the user's repeating appointments (keyed at day 0).
std::vector<std::string> RepeatingTexts(HAPPDB cal, const char* user, std::vector<AppImage>* records = nullptr) {
    std::vector<std::string> out;
    AppImage rec{};
    // The date in the key is left at 0, which is where the repeating appointments are kept, and
    // only the user is filled in.
    std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
    codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), user);
    uint32_t last = 0;
    // Ends when there is no next record or when the same number comes back. Inside the loop,
    // another user or a date other than 0 ends it too, as the ordinary appointments follow there.
    for (uint32_t n = FIRST_APP(cal, rec.data(), key.data()); n && n != last; n = NEXT_APP(cal, rec.data(), key.data(), 1)) {
        last = n;
        if (codec::get_text<cvnappdb::AppIndexKey::User>(key.data()) != user ||
            codec::get<cvnappdb::AppIndexKey::Date>(key.data()) != 0)
            break;
        std::vector<char> text(30000, 0);
        if (codec::get<AppRecord::TextPos>(rec.data())) READ_APPNOTES(cal, rec.data(), text.data());
        out.push_back(text.data());
        // The whole records are handed out as well when the caller wants to look at the rule and
        // the times. They stand in the same order as the texts.
        if (records) records->push_back(rec);
    }
    return out;
}

}  // namespace

// The item operations are called directly, so their answers can be checked: 0 when nothing was
// stored and 1 when something was. The dialogs come in a fixed order, and each round queues its
// own scripts.
TEST_F(PlannerView, AConflictingTimeAsksBeforeItIsStored) {
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    Planner().prefs->CheckConflicting = 1;
    HAPPDB cal = CalCalendar(window_);
    // The same four things the view itself would pass: its window, the open calendar, the
    // preferences and the window's block.
    const ItemContext c{b_->view, cal, Planner().prefs.get(), b_};
    const uint32_t before = COUNT_APPOINTMENTS(cal);
    testsupport::DialogDriver driver;
    auto typeAndOk = [](const char* text) {
        return [text](testsupport::DialogControl& d) {
            d.SetText(110, text);
            d.Click(IDOK);
        };
    };
    // Monday 9:00-10:00 meets the standup: a new time reopens the editor
    // with what was typed; Cancel there stores nothing.
    std::string reopened;
    driver.Expect("Appointment", typeAndOk("Clash"));
    // Button 100 asks for another time and leads back to the editor, which is why a second editor
    // script follows. It presses OK with the time unchanged, so the question comes up once more.
    driver.ExpectClick("Conflicting appointment", 100);
    driver.Expect("Appointment", [&](testsupport::DialogControl& d) {
        reopened = d.Text(110);
        d.Click(IDOK);
    });
    driver.ExpectClick("Conflicting appointment", IDCANCEL);
    EXPECT_EQ(PlannerItems().Insert(c, kMonday, 540, 60), 0);
    EXPECT_EQ(reopened, "Clash");
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    // Set anyway stores it; a free time asks nothing.
    driver.Expect("Appointment", typeAndOk("Clash"));
    driver.ExpectClick("Conflicting appointment", IDOK);
    EXPECT_EQ(PlannerItems().Insert(c, kMonday, 540, 60), 1);
    driver.Expect("Appointment", typeAndOk("Free slot"));
    // 840 is 14:00. ANNA's last appointment that Monday ends at 12:00, so no script for a conflict
    // is queued, and a question would count as unexpected.
    EXPECT_EQ(PlannerItems().Insert(c, kMonday, 840, 60), 1);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 2);
    // Editing an item never meets itself; made tentative it keeps 0x04 alone.
    SendMessageA(window_, WM_COMMAND, CMD_REFRESH, 0);
    driver.Expect("Appointment", [](testsupport::DialogControl& d) {
        d.SetCheck(112, false);
        d.SetCheck(113, true);
        d.Click(IDOK);
    });
    SendMessageA(EntryOf("Free slot"), WM_LBUTTONDBLCLK, 0, 0);
    testsupport::PumpMessages();
    AppImage rec{};
    {
        LockedEntry e(AppEntryBlock(EntryOf("Free slot")));
        ASSERT_NE(e.block(), nullptr);
        ASSERT_TRUE(READ_APP(cal, rec.data(), e.block()->recordNumber));
    }
    const uint32_t flags = codec::get<AppRecord::Flags>(rec.data());
    // Both bits are masked and compared at once: the tentative one must be set and the confirmed
    // one gone.
    EXPECT_EQ(flags & (cvnappdb::kFlagConfirmed | cvnappdb::kFlagTentative), cvnappdb::kFlagTentative);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// One series is made through the dialog and one is put into the store by hand and then edited.
// Both are read back from day 0 of the user's keys, and the week on view shows on which days they
// fall.
TEST_F(PlannerView, RepeatingAppointmentsAreInsertedAndEditedThroughTheirEditor) {
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    HAPPDB cal = CalCalendar(window_);
    testsupport::DialogDriver driver;
    // Repeating appointment (154): daily from the shown date.
    driver.Expect("Repeating Appointment", [](testsupport::DialogControl& d) {
        testsupport::PumpMessages();  // the posted page request
        d.SetText(110, "Walk");
        d.Click(IDOK);
    });
    Command(CMD_REPEATING);
    std::vector<AppImage> records;
    ASSERT_EQ(RepeatingTexts(cal, "ANNA", &records), std::vector<std::string>{"Walk"});
    EXPECT_EQ(codec::get<AppRecord::Date>(records[0].data()), static_cast<uint32_t>(kMonday));
    // The test gives the dialog no time, so the series starts with the working day.
    EXPECT_EQ(codec::get_i16(records[0].data(), AppRecord::Start::offset), Planner().prefs->WorkDayStart);
    EXPECT_EQ(codec::get<AppRecord::RuleKind>(records[0].data()), kRuleDaily);
    const std::vector<std::string> days = Texts();
    // A daily series from Monday fills each of the seven days on view, so there are seven entries
    // for one stored record.
    EXPECT_EQ(std::count(days.begin(), days.end(), "Walk"), 7);

    // A weekly one on Wednesdays, every second week: the editor opens on
    // its rule, and OK writes it anew with the changed text, the rule kept.
    AppImage r = AppNewRecord(static_cast<uint32_t>(kMonday), 1080, 1140, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
    codec::put<AppRecord::RuleKind>(r.data(), kRuleWeekly);
    codec::put<AppRecord::EndKind>(r.data(), kEndNone);
    // The first rule word names the weekday: Monday plus 2 is Wednesday. The second holds 1 for
    // every second week. Both must come back unchanged after the edit.
    codec::put_u16(r.data(), AppRecord::RuleWord(0), kWeekMonday + 2);
    codec::put_u16(r.data(), AppRecord::RuleWord(1), 1);
    ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Gym"));
    // Shown Monday to Sunday, the series has one Wednesday in view, so a single entry is looked
    // for after the refresh.
    ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
    SendMessageA(window_, WM_COMMAND, CMD_REFRESH, 0);
    ASSERT_NE(EntryOf("Gym"), nullptr);
    bool weekly = false;
    driver.Expect("Repeating Appointment", [&](testsupport::DialogControl& d) {
        testsupport::PumpMessages();
        weekly = d.IsChecked(171);
        d.SetText(110, "Gym late");
        d.Click(IDOK);
    });
    SendMessageA(EntryOf("Gym"), WM_LBUTTONDBLCLK, 0, 0);
    testsupport::PumpMessages();
    EXPECT_TRUE(weekly);
    records.clear();
    std::vector<std::string> texts = RepeatingTexts(cal, "ANNA", &records);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Gym late", "Walk"}));
    for (const AppImage& rec : records) {
        // The records come in the order of the store and include the daily series, which has
        // another rule and is passed over.
        if (codec::get<AppRecord::RuleKind>(rec.data()) != kRuleWeekly) continue;
        EXPECT_EQ(codec::get_u16(rec.data(), AppRecord::RuleWord(0)), kWeekMonday + 2);
        EXPECT_EQ(codec::get_u16(rec.data(), AppRecord::RuleWord(1)), 1);
        EXPECT_EQ(codec::get_i16(rec.data(), AppRecord::Start::offset), 1080);
        EXPECT_EQ(codec::get_i16(rec.data(), AppRecord::End::offset), 1140);
        // The edited series gets a new identity; the old record is not written over. The list of
        // texts above shows that the old one is gone.
        EXPECT_NE(codec::get<AppRecord::Id>(rec.data()), codec::get<AppRecord::Id>(r.data()));
    }
    EXPECT_NE(EntryOf("Gym late"), nullptr);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// Only the group's members change, apart from the text, so the keys tell the story: CARL gains
// one, ANNA keeps hers and BOB loses his.
TEST_F(PlannerView, EditingAGroupAppointmentKeysItForItsNewMembersAndTellsThem) {
    inst_.AddUser("BOB", "Bob Carr", AllRights());
    inst_.AddUser("CARL", "Carl Dahl", AllRights());
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    HAPPDB cal = CalCalendar(window_);
    ASSERT_TRUE(KeyOn(cal, "BOB", 4));
    testsupport::DialogDriver driver;
    bool okEnabled = false;
    driver.Expect("Appointment", [&](testsupport::DialogControl& d) {
        okEnabled = IsWindowEnabled(d.Item(IDOK)) != 0;
        // This click opens the user selection from inside the editor. Its script is queued next
        // and runs while this one waits, after which the text is set and OK pressed.
        d.Click(114);  // Group...
        d.SetText(110, "Board meeting");
        d.Click(IDOK);
    });
    driver.Expect("Select users", [](testsupport::DialogControl& d) {
        HWND users = d.Item(650);
        // With -1 as the index this clears the selection of the whole list, so the old members do
        // not stay picked beside the new ones.
        SendMessageA(users, LB_SETSEL, FALSE, -1);
        for (const char* name : {"Anna Berg", "Carl Dahl"}) {
            const LRESULT i = SendMessageA(users, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
            SendMessageA(users, LB_SETSEL, TRUE, i);
        }
        d.SetCheck(122, true);  // notify the members
        d.Click(IDOK);
    });
    SendMessageA(EntryOf("Board"), WM_LBUTTONDBLCLK, 0, 0);
    testsupport::PumpMessages();
    // The group item was not set by ANNA under her own name, yet as one of its members she can
    // change it.
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(KeyOn(cal, "ANNA", 4));
    EXPECT_TRUE(KeyOn(cal, "CARL", 4));
    EXPECT_FALSE(KeyOn(cal, "BOB", 4));
    ASSERT_NE(EntryOf("Board meeting"), nullptr);
    EXPECT_EQ(EntryOf("Board"), nullptr);
    // The members' notice went out through the mail library beside the
    // world library: no error was reported.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// A contact link refers to an appointment by its number, and an edit stores the appointment under
// a new one. The link therefore has to be moved along, or it would point to a record that was
// replaced.
TEST_F(PlannerView, AnEditedLinkedAppointmentKeepsItsContactLink) {
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    // The installation has no post office: the store is one of the test's own,
    // closed with the program.
    if (!Planner().linkStore) Planner().linkStore = CVNCREATELINK((inst_.root() + "\\CORVANE").c_str());
    const CVNLINKSTORE store = Planner().linkStore;
    ASSERT_NE(store, 0u);
    HAPPDB cal = CalCalendar(window_);
    AppImage r = AppNewRecord(static_cast<uint32_t>(kMonday + 1), 600, 660,
                              cvnappdb::kFlagConfirmed | cvnappdb::kFlagLinked, "ANNA", "ANNA");
    ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Linked call"));
    const uint32_t old = ADD_APP(cal, r.data(), 1);
    ASSERT_NE(old, 0u);
    // Builds the link as the contact side would store it, with some marks to recognise it by. The
    // item's date and start are left at zero, so finding them filled in later shows that the edit
    // wrote them.
    auto linkOf = [](uint32_t number) {
        LinkBytes l{};
        codec::put_text<ContactLinkBlock::Database>(l.data(), "PROSPECT");
        codec::put<ContactLinkBlock::RecordId>(l.data(), 77);
        codec::put<ContactLinkBlock::ContactId>(l.data(), 5);
        codec::put<ContactLinkBlock::ItemKind>(l.data(), 1);
        codec::put<ContactLinkBlock::ItemNumber>(l.data(), number);
        codec::put_text<ContactLinkBlock::ItemOwner>(l.data(), "ANNA");
        return l;
    };
    auto found = [store](uint32_t number, LinkBytes* out) {
        // The search starts from the kind and number and gives back the first link it finds there,
        // which may belong to another item. The number is compared afterwards for that reason, and
        // the found link goes out to the caller either way.
        LinkBytes key{};
        codec::put<ContactLinkBlock::ItemKind>(key.data(), 1);
        codec::put<ContactLinkBlock::ItemNumber>(key.data(), number);
        if (!CVNFIRSTLINK(store, key.data(), 1)) return false;
        *out = key;
        return codec::get<ContactLinkBlock::ItemNumber>(key.data()) == number;
    };
    ASSERT_TRUE(CVNADDLINK(store, linkOf(old).data()));
    SendMessageA(window_, WM_COMMAND, CMD_REFRESH, 0);
    testsupport::DialogDriver driver;
    driver.Expect("Appointment", [](testsupport::DialogControl& d) {
        d.SetText(110, "Linked call moved");
        d.Click(IDOK);
    });
    SendMessageA(EntryOf("Linked call"), WM_LBUTTONDBLCLK, 0, 0);
    testsupport::PumpMessages();
    uint32_t made = 0;
    {
        LockedEntry e(AppEntryBlock(EntryOf("Linked call moved")));
        ASSERT_NE(e.block(), nullptr);
        made = e.block()->recordNumber;
    }
    // The rest of the test only means something when the number really changed, so it stops here
    // otherwise.
    ASSERT_NE(made, old);
    AppImage rec{};
    ASSERT_TRUE(READ_APP(cal, rec.data(), made));
    EXPECT_TRUE(codec::get<AppRecord::Flags>(rec.data()) & cvnappdb::kFlagLinked);
    LinkBytes link{};
    EXPECT_FALSE(found(old, &link));
    // The link is gone under the old number and stands under the new one, so it was moved and not
    // doubled. The database and record number show that the contact's side was carried over as it
    // was.
    ASSERT_TRUE(found(made, &link));
    EXPECT_EQ(codec::get_text<ContactLinkBlock::Database>(link.data()), "PROSPECT");
    EXPECT_EQ(codec::get<ContactLinkBlock::RecordId>(link.data()), 77u);
    EXPECT_EQ(codec::get<ContactLinkBlock::ItemDate>(link.data()), static_cast<uint32_t>(kMonday + 1));
    EXPECT_EQ(codec::get_i16(link.data(), ContactLinkBlock::ItemStart::offset), 600);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

namespace {

// Counts the refills (PLM_RESETITEMS) a list is sent.
struct RefillCount {
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // The counter is found through a window property, since a window procedure has no other
        // way to reach the object. Each message is passed on to the old procedure, so the list
        // works as before.
        auto* s = static_cast<RefillCount*>(GetPropA(w, "TestRefills"));
        if (m == PLM_RESETITEMS) ++s->count;
        return CallWindowProcA(s->old, w, m, wp, lp);
    }
    explicit RefillCount(HWND w) : window(w) {
        // The property is set before the procedure is exchanged, because the new procedure reads
        // it with its first message. The destructor goes the other way round for the same reason.
        SetPropA(w, "TestRefills", this);
        old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    }
    ~RefillCount() {
        // The window may have been destroyed before the counter, and then there is nothing to put
        // back.
        if (!IsWindow(window)) return;
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(window, "TestRefills");
    }
    HWND window;
    WNDPROC old = nullptr;
    int count = 0;
};

}  // namespace

// Two windows show the same week of one calendar. An appointment made in the first must appear
// once in each, and each list must be refilled exactly once, which also rules out a window
// answering its own notice with a second refill.
TEST_F(PlannerView, AChangeInOneWindowRefillsTheOtherWindowOnTheSameCalendarOnce) {
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    HWND first = window_;
    SendMessageA(frame(), WM_COMMAND, CMD_WINDOW_NEW, 0);
    testsupport::PumpMessages();
    HWND second = Active();
    ASSERT_NE(second, first);
    CalendarWindowBlock* other = CalBlock(second);
    ASSERT_NE(other, nullptr);
    // The new window has a block of its own and is taken to the same Monday, as the change would
    // otherwise lie outside its range. The fixture's b_ still stands for the first window.
    other->shownDate = kMonday;
    SendMessageA(second, WM_COMMAND, CMD_SHOW_DATE, 0);
    testsupport::PumpMessages();
    auto textsOf = [](HWND list) {
        std::vector<std::string> out;
        for (HWND e : WeekListStateOf(list)->entries) {
            LockedEntry l(AppEntryBlock(e));
            out.push_back(PlannerEntryText(l.block()));
        }
        return out;
    };
    // The counters are put on after both windows have settled, so the refills from opening them
    // and from setting the date do not count.
    RefillCount maker(b_->list), otherList(other->list);
    testsupport::DialogDriver driver;
    driver.Expect("Appointment", [](testsupport::DialogControl& d) {
        d.SetText(110, "Seen twice");
        d.Click(IDOK);
    });
    const WeekGrid& g = Grid();
    SendMessageA(b_->list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WeekGridEntryX(g, 1) + 5, g.headerHeight + 6));
    testsupport::PumpMessages();
    const std::vector<std::string> mine = textsOf(b_->list), theirs = textsOf(other->list);
    EXPECT_EQ(std::count(mine.begin(), mine.end(), "Seen twice"), 1);
    EXPECT_EQ(std::count(theirs.begin(), theirs.end(), "Seen twice"), 1);
    EXPECT_EQ(maker.count, 1);
    EXPECT_EQ(otherList.count, 1);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

TEST_F(PlannerView, CancelAndDoneMarkOwnEntriesInTheStoreAndRefuseOthers) {
    StartOnMonday();
    // The recorder from SetUp is still installed, yet the marks are looked for in the calendar
    // itself.
    HAPPDB cal = CalCalendar(window_);
    ztimetest::EventLog events;
    // Record numbers first: a marked entry may leave the view at its refill.
    auto numberOf = [&](const char* text) {
        LockedEntry e(AppEntryBlock(EntryOf(text)));
        EXPECT_NE(e.block(), nullptr) << text;
        return e.block() ? e.block()->recordNumber : 0u;
    };
    // The flags are read by record number from here on, so the checks do not depend on the entry
    // still being on view.
    const uint32_t standup = numberOf("Standup"), review = numberOf("Review"), visit = numberOf("Visit");
    auto flagsOf = [&](uint32_t number) {
        AppImage rec{};
        EXPECT_TRUE(READ_APP(cal, rec.data(), number));
        return codec::get<AppRecord::Flags>(rec.data());
    };
    SetFocus(EntryOf("Standup"));
    InitMenu();
    EXPECT_FALSE(Grey(CMD_DONE));
    EXPECT_FALSE(Grey(CMD_CANCEL_ITEM));
    Command(CMD_DONE);
    EXPECT_TRUE(flagsOf(standup) & cvnappdb::kFlagComplete);
    SetFocus(EntryOf("Review"));
    Command(CMD_CANCEL_ITEM);
    EXPECT_TRUE(flagsOf(review) & cvnappdb::kFlagCancelled);
    // BOB's entry: grey, and refused when sent all the same.
    SetFocus(EntryOf("Visit"));
    InitMenu();
    EXPECT_TRUE(Grey(CMD_DONE));
    EXPECT_TRUE(Grey(CMD_CANCEL_ITEM));
    Command(CMD_DONE);
    EXPECT_FALSE(flagsOf(visit) & cvnappdb::kFlagComplete);
    // The third number belongs to the command that was refused on BOB's entry: the event is logged
    // even though nothing changes.
    EXPECT_EQ(events.numbers, (std::vector<uint32_t>{1117, 1116, 1117}));
}

TEST_F(PlannerView, CutCopyAndPasteCarryAppointmentsThroughTheClipboard) {
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    // With the check on, pasting Standup at its own time would bring up the question about a
    // conflict, which is not what this test is about.
    Planner().prefs->CheckConflicting = 0;
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_APPOINTMENTS(cal);
    ztimetest::EventLog events;
    testsupport::DialogDriver driver;
    auto clipText = []() {
        std::string out;
        if (!OpenClipboard(nullptr)) return out;
        if (HANDLE h = GetClipboardData(CF_TEXT)) {
            // The text is copied while the memory is locked. The handle belongs to the clipboard,
            // so it is unlocked but not freed.
            if (const char* p = static_cast<const char*>(GlobalLock(h))) out = p;
            GlobalUnlock(h);
        }
        CloseClipboard();
        return out;
    };
    // Copy: the three formats; the text names the times and the notes.
    SetFocus(EntryOf("Standup"));
    Command(CMD_COPY);
    EXPECT_TRUE(IsClipboardFormatAvailable(Planner().appointFormat));
    EXPECT_TRUE(IsClipboardFormatAvailable(Planner().textFormat));
    const std::string text = clipText();
    EXPECT_NE(text.find("Standup"), std::string::npos) << text;
    // The time range is looked for by its dash only, as the way times are written can depend on
    // the settings.
    EXPECT_NE(text.find(" - "), std::string::npos) << text;
    // Paste offers the appointment with its own date and times.
    std::string offered;
    driver.Expect("Appointment", [&](testsupport::DialogControl& d) {
        offered = d.Text(110);
        d.Click(IDOK);
    });
    Command(CMD_PASTE);
    EXPECT_EQ(offered, "Standup");
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 1);
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Standup"), 2);
    // Cut removes it from the store after the copy; another user's entry is refused.
    SetFocus(EntryOf("Lunch talk"));
    Command(CMD_CUT);
    EXPECT_EQ(EntryOf("Lunch talk"), nullptr);
    // The paste added one appointment and the cut removed one, so the count is where it began.
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    SetFocus(EntryOf("Visit"));
    InitMenu();
    EXPECT_TRUE(Grey(CMD_CUT));
    Command(CMD_CUT);
    EXPECT_NE(EntryOf("Visit"), nullptr);
    // The refused cut must leave the clipboard alone as well. It still holds the entry that was
    // cut before.
    EXPECT_NE(clipText().find("Lunch talk"), std::string::npos);
    // Plain text becomes the notes of a new appointment on the shown date.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Eight characters and the closing zero. After SetClipboardData the memory belongs to the
    // system, so it is not freed here.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 9);
    lstrcpyA(static_cast<char*>(GlobalLock(h)), "Buy milk");
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    driver.Expect("Appointment", [&](testsupport::DialogControl& d) {
        offered = d.Text(110);
        d.Click(IDOK);
    });
    Command(CMD_PASTE);
    EXPECT_EQ(offered, "Buy milk");
    EXPECT_NE(EntryOf("Buy milk"), nullptr);
    // Copy, paste, cut, the refused cut and the second paste, in this order.
    EXPECT_EQ(events.numbers, (std::vector<uint32_t>{1124, 1125, 1123, 1123, 1125}));
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// A task has a day but no hours, so the appointment made from it takes its times from the
// preferences. Its day is the one on which the task commences, or the due day when it has none.
TEST_F(PlannerView, TasksOnTheClipboardArePastedAsAppointmentsOnTheirFirstDay) {
    StartOnMonday();
    SetPlannerItemOperations(&PlannerDialogItems());
    Planner().prefs->CheckConflicting = 0;
    HAPPDB cal = CalCalendar(window_);
    testsupport::DialogDriver driver;
    struct Case {
        const char* text;
        int32_t commence;   // 0 none
        uint16_t flags;
        int32_t day;        // where the appointment goes
    } cases[] = {
        {"Commencing Wednesday", kMonday + 2, cvnappdb::kFlagTentative, kMonday + 2},
        {"Due Thursday", 0, 0, kMonday + 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        ClipItem task;
        codec::put<TaskRecord::Due>(task.record.data(), static_cast<uint32_t>(kMonday + 3));
        codec::put<TaskRecord::Commence>(task.record.data(), static_cast<uint32_t>(k.commence));
        // The tentative bit, where the case has it, is joined with the priority, and the checks
        // below ask that only the tentative part shows in the appointment.
        codec::put<TaskRecord::Flags>(task.record.data(), static_cast<uint16_t>(k.flags | 2));  // priority 3
        codec::put_text<TaskRecord::Owner>(task.record.data(), "ANNA");
        task.text = k.text;
        const std::vector<uint8_t> block = AppClipWrite({task});
        // The plain text beside the task is a different one on purpose: the editor has to offer
        // the task's own text, which shows that the task format is preferred.
        testsupport::PutOnClipboard({{Planner().taskFormat, block}, {CF_TEXT, {'x', 0}}});
        std::string offered;
        driver.Expect("Appointment", [&](testsupport::DialogControl& d) {
            offered = d.Text(110);
            d.Click(IDOK);
        });
        Command(CMD_PASTE);
        EXPECT_EQ(offered, k.text);
        HWND entry = EntryOf(k.text);
        ASSERT_NE(entry, nullptr);
        AppImage rec{};
        {
            LockedEntry l(AppEntryBlock(entry));
            ASSERT_TRUE(READ_APP(cal, rec.data(), l.block()->recordNumber));
        }
        // Both tasks are due on Thursday. The first goes to Wednesday because it commences then,
        // and the second, with 0 there, falls back to Thursday.
        EXPECT_EQ(codec::get<AppRecord::Date>(rec.data()), static_cast<uint32_t>(k.day));
        EXPECT_EQ(codec::get_i16(rec.data(), AppRecord::Start::offset), Planner().prefs->WorkDayStart);
        EXPECT_EQ(codec::get_i16(rec.data(), AppRecord::End::offset),
                  Planner().prefs->WorkDayStart + Planner().prefs->DefaultDuration);
        const uint16_t flags = codec::get<AppRecord::Flags>(rec.data());
        EXPECT_EQ((flags & cvnappdb::kFlagTentative) != 0, k.flags != 0) << flags;
        EXPECT_FALSE(flags & cvnappdb::kFlagAlarm);
    }
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// The whole of ANNA's calendar is compared after three rounds: one without a reminder, one with it
// and one cancelled. This shows the moved appointments and also that the others were left alone.
TEST_F(PlannerView, RescheduleMovesOwnAppointmentsKeepingTheirLengthAndRefusesOthers) {
    SetPlannerItemOperations(&PlannerDialogItems());
    StartOnMonday();
    HAPPDB cal = CalCalendar(window_);
    ztimetest::EventLog events;
    testsupport::DialogDriver driver;
    auto moveTo = [](int day, int minutes, bool reminder) {
        // Captures by value, since the script runs when the dialog opens, after moveTo has
        // returned.
        return [=](testsupport::DialogControl& d) {
            SendMessageA(d.Item(300), DATE_SETDATE, 0, kMonday + day);
            SendMessageA(d.Item(301), TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(minutes), 0));
            d.SetCheck(302, reminder);
            d.Click(IDOK);
        };
    };
    const uint16_t confirmed = cvnappdb::kFlagConfirmed, resched = cvnappdb::kFlagRescheduled;

    // Without a reminder the old one goes; the dialog opens on its date
    // and time with the reminder setting.
    SetFocus(EntryOf("Standup"));
    InitMenu();
    EXPECT_FALSE(Grey(CMD_RESCHEDULE));
    driver.Expect("Reschedule", [&](testsupport::DialogControl& d) {
        EXPECT_EQ(SendMessageA(d.Item(300), DATE_GETDATE, 0, 0), kMonday);
        EXPECT_EQ(static_cast<int16_t>(SendMessageA(d.Item(301), TIME_GETTIME, 0, 0)), 540);
        EXPECT_TRUE(d.IsChecked(302));
        // The first script checks what the dialog offers and then fills it in with the same steps
        // as the others, by calling the function that moveTo returns.
        moveTo(3, 840, false)(d);
    });
    Command(CMD_RESCHEDULE);
    // With one, the old one stays marked and the moved one is unmarked.
    SetFocus(EntryOf("Review"));
    driver.Expect("Reschedule", moveTo(1, 480, true));
    Command(CMD_RESCHEDULE);
    // Cancelled: nothing changes.
    SetFocus(EntryOf("Lunch talk"));
    driver.ExpectClick("Reschedule", IDCANCEL);
    Command(CMD_RESCHEDULE);
    // Standup lasts 60 minutes, so 14:00 gives 840 to 900. Review lasts 90 and goes from 570 to
    // 660 over to 480 to 570 on Tuesday. Its old record stays at its time with the rescheduled
    // mark added.
    EXPECT_EQ(StoredOf(cal, "ANNA", 0), (std::vector<Stored>{{0, 570, 660, static_cast<uint16_t>(confirmed | resched), "Review"},
                                                             {0, 630, 720, confirmed, "Lunch talk"},
                                                             {1, 480, 570, confirmed, "Review"},
                                                             {2, 600, 660, confirmed, "Visit"},
                                                             {3, 840, 900, confirmed, "Standup"},
                                                             {4, 540, 600, confirmed, "Board"},
                                                             {8, 480, 510, confirmed, "Next week"}}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Board", "Lunch talk", "Review", "Review", "Standup", "Visit"}));

    GreyAndRefusedOnVisit(CMD_RESCHEDULE);
    EXPECT_EQ(StoredOf(cal, "ANNA", 2).front(), (Stored{2, 600, 660, confirmed, "Visit"}));
    // The cancelled round and the refused one are logged like the two that went through, which
    // makes four.
    EXPECT_EQ(events.numbers, (std::vector<uint32_t>{1111, 1111, 1111, 1111}));
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// A record write made to fail in the middle of a move: the change is
// dropped whole, so the old appointment stays as it was and no half-made
// copy is left; the operation answers that nothing changed.
TEST_F(PlannerView, AWriteFailingInADragOrARescheduleLosesNothing) {
    SetPlannerItemOperations(&PlannerDialogItems());
    StartOnMonday();
    HAPPDB cal = CalCalendar(window_);
    testsupport::DialogDriver driver;
    // The state before is kept for both users, because the group item in the second case has a key
    // for each and a half-made move could show in BOB's calendar alone.
    const std::vector<Stored> anna = StoredOf(cal, "ANNA", 0), bob = StoredOf(cal, "BOB", 0);
    const uint32_t count = COUNT_APPOINTMENTS(cal);
    ASSERT_EQ(anna.size(), 6u);
    const ItemContext c{b_->view, cal, Planner().prefs.get(), b_};
    // Does what the list does at a drop: it writes the new column and times into the entry's block
    // and then asks for the move. The answer -1 means the entry was not found, so it cannot be
    // taken for the 0 of a failed write.
    auto drag = [&](const char* text) {
        HWND e = EntryOf(text);
        if (!e) return -1;
        {
            LockedEntry l(AppEntryBlock(e));
            l.block()->dayIndex = static_cast<int16_t>(l.block()->dayIndex + 1);
            l.block()->start = 720;
            l.block()->end = 780;
        }
        return PlannerStoreItems().DragMove(c, AppEntryBlock(e), b_->firstDate);
    };
    auto reschedule = [&](const char* text, bool reminder) {
        SetFocus(EntryOf(text));
        // The script must carry its own copy of the reminder setting, as it runs from inside the
        // dialog.
        driver.Expect("Reschedule", [=](testsupport::DialogControl& d) {
            SendMessageA(d.Item(300), DATE_SETDATE, 0, kMonday + 3);
            SendMessageA(d.Item(301), TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(840), 0));
            d.SetCheck(302, reminder);
            d.Click(IDOK);
        });
        return PlannerItems().Reschedule(c, AppEntryBlock(EntryOf(text)));
    };
    struct Case {
        const char* what;
        // Counted from the moment the failure is armed. A group item is written once as a new
        // record and again after its member list, so 2 lets the first write through and stops the
        // second.
        uint32_t nth;  // the record write that fails
        std::function<int()> run;
    } cases[] = {
        {"drag: the copy's write", 1, [&] { return drag("Standup"); }},
        {"drag of a group item: the rewrite after its member list", 2, [&] { return drag("Board"); }},
        {"reschedule: the new record's write", 1, [&] { return reschedule("Review", false); }},
        {"reschedule with reminder: the old one's mark", 2, [&] { return reschedule("Lunch talk", true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(APPDB_TESTFAILWRITE(cal, k.nth));
        EXPECT_EQ(k.run(), 0);
        // The failure is switched off before anything else is checked, so it cannot reach the next
        // case.
        ASSERT_TRUE(APPDB_TESTFAILWRITE(cal, 0));
        testsupport::PumpMessages();
        EXPECT_EQ(StoredOf(cal, "ANNA", 0), anna);
        EXPECT_EQ(StoredOf(cal, "BOB", 0), bob);
        EXPECT_EQ(COUNT_APPOINTMENTS(cal), count);
        // The failed drag had already put the new place into the block on the screen. The refresh
        // fills the entries from the store again, so the next case starts from the old times.
        SendMessageA(window_, WM_COMMAND, CMD_REFRESH, 0);
        testsupport::PumpMessages();
    }
    // The calendar takes the next change as ever.
    EXPECT_EQ(drag("Standup"), 1);
    EXPECT_EQ(StoredOf(cal, "ANNA", 1).front(), (Stored{1, 720, 780, cvnappdb::kFlagConfirmed, "Standup"}));
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

// The alarm is checked in two places, the record's flag and lead and the separate list of alarms,
// since a change that reached only one of them would either never ring or ring for an alarm that
// was switched off.
TEST_F(PlannerView, SetAlarmWritesTheSwitchAndLeadAndTheAlarmList) {
    SetPlannerItemOperations(&PlannerDialogItems());
    StartOnMonday();
    HAPPDB cal = CalCalendar(window_);
    ztimetest::EventLog events;
    testsupport::DialogDriver driver;
    uint32_t standup = 0;
    {
        LockedEntry e(AppEntryBlock(EntryOf("Standup")));
        ASSERT_NE(e.block(), nullptr);
        // Setting an alarm changes the record where it is, so this number stays good through the
        // whole test.
        standup = e.block()->recordNumber;
    }
    auto stored = [&](uint16_t* flags, int16_t* lead) {
        AppImage rec{};
        ASSERT_TRUE(READ_APP(cal, rec.data(), standup));
        *flags = codec::get<AppRecord::Flags>(rec.data());
        *lead = codec::get_i16(rec.data(), AppRecord::AlarmLead::offset);
    };
    // The first alarm of ANNA's Monday and the minute it rings.
    auto firstAlarm = [&](int16_t* minute) {
        AppImage rec{};
        std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
        codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), "ANNA");
        codec::put<cvnappdb::AppIndexKey::Date>(key.data(), static_cast<uint32_t>(kMonday));
        // The search may land on a later day when Monday has no alarm, so the day in the key is
        // compared before the number is believed, and 0 is given otherwise.
        const uint32_t n = FIRST_APPALARM(cal, rec.data(), key.data());
        *minute = codec::get_i16(key.data(), cvnappdb::AppIndexKey::Time::offset);
        return codec::get<cvnappdb::AppIndexKey::Date>(key.data()) == static_cast<uint32_t>(kMonday) ? n : 0u;
    };
    uint16_t flags = 0;
    int16_t lead = 0, minute = 0;

    SetFocus(EntryOf("Standup"));
    InitMenu();
    EXPECT_FALSE(Grey(CMD_ALARM));
    driver.Expect("Alarm", [](testsupport::DialogControl& d) {
        EXPECT_FALSE(d.IsChecked(105));
        d.SetCheck(105, true);
        d.SetText(106, "15");
        d.Click(IDOK);
    });
    Command(CMD_ALARM);
    stored(&flags, &lead);
    EXPECT_TRUE(flags & cvnappdb::kFlagAlarm);
    EXPECT_EQ(lead, 15);
    EXPECT_EQ(firstAlarm(&minute), standup);
    // The key holds the minute at which the alarm rings and not the start: 540 less the lead of 15
    // is 525, that is 8:45.
    EXPECT_EQ(minute, 525);

    // Cancelled: as it was; then switched off: out of the alarm list.
    SetFocus(EntryOf("Standup"));
    driver.ExpectClick("Alarm", IDCANCEL);
    Command(CMD_ALARM);
    stored(&flags, &lead);
    EXPECT_TRUE(flags & cvnappdb::kFlagAlarm);
    SetFocus(EntryOf("Standup"));
    driver.Expect("Alarm", [](testsupport::DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(105));
        EXPECT_EQ(d.Text(106), "15");
        d.SetCheck(105, false);
        d.Click(IDOK);
    });
    Command(CMD_ALARM);
    stored(&flags, &lead);
    EXPECT_FALSE(flags & cvnappdb::kFlagAlarm);
    // Standup had the only alarm on this Monday, so none may be found there after it is switched
    // off.
    EXPECT_EQ(firstAlarm(&minute), 0u);

    GreyAndRefusedOnVisit(CMD_ALARM);
    // Switched on, cancelled, switched off and refused: each attempt is logged once.
    EXPECT_EQ(events.numbers, (std::vector<uint32_t>{1115, 1115, 1115, 1115}));
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// Four own entries cover delegating with a reminder, without one, cancelled, and for a group item.
// The calendars of both users are then compared as a whole, as the appointment has to leave one
// and arrive in the other.
TEST_F(PlannerView, DelegateGivesOwnAppointmentsToAnotherUserAndRefusesOthers) {
    // The dialog offers the users of the installation, so BOB has to be added before the frame
    // starts. His name in the calendar's records alone would not put him on the list.
    inst_.AddUser("BOB", "Bob Carr", AllRights());
    SetPlannerItemOperations(&PlannerDialogItems());
    StartOnMonday();
    HAPPDB cal = CalCalendar(window_);
    ztimetest::EventLog events;
    testsupport::DialogDriver driver;
    auto toBob = [](bool reminder, bool mail) {
        // The two settings are captured by value for the same reason as in the other tests: the
        // script runs later, inside the dialog.
        return [=](testsupport::DialogControl& d) {
            EXPECT_TRUE(d.SelectString(350, "Bob Carr"));
            d.SetCheck(122, mail);
            d.SetCheck(302, reminder);
            d.Click(IDOK);
        };
    };
    const uint16_t confirmed = cvnappdb::kFlagConfirmed, delegated = cvnappdb::kFlagDelegated;

    SetFocus(EntryOf("Standup"));
    InitMenu();
    EXPECT_FALSE(Grey(CMD_DELEGATE));
    driver.Expect("Delegate", toBob(true, true));
    Command(CMD_DELEGATE);
    SetFocus(EntryOf("Review"));
    driver.Expect("Delegate", toBob(false, false));
    Command(CMD_DELEGATE);
    SetFocus(EntryOf("Lunch talk"));
    driver.ExpectClick("Delegate", IDCANCEL);
    Command(CMD_DELEGATE);
    // The group item becomes BOB's alone.
    SetFocus(EntryOf("Board"));
    driver.Expect("Delegate", toBob(false, false));
    Command(CMD_DELEGATE);
    // With the reminder, Standup stays in ANNA's calendar and carries the delegated mark. Review
    // and Board were given away without one and are gone, and the cancelled Lunch talk is
    // unchanged.
    EXPECT_EQ(StoredOf(cal, "ANNA", 0), (std::vector<Stored>{{0, 540, 600, static_cast<uint16_t>(confirmed | delegated), "Standup"},
                                                             {0, 630, 720, confirmed, "Lunch talk"},
                                                             {2, 600, 660, confirmed, "Visit"},
                                                             {8, 480, 510, confirmed, "Next week"}}));
    // BOB's records carry no delegated mark, and their days and times are the old ones. Visit is
    // not among them: he set it, but ANNA owns it.
    EXPECT_EQ(StoredOf(cal, "BOB", 0), (std::vector<Stored>{{0, 540, 600, confirmed, "Standup"},
                                                            {0, 570, 660, confirmed, "Review"},
                                                            {4, 540, 600, confirmed, "Board"}}));
    // The mail notice went out through the mail library: no error reported.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();

    GreyAndRefusedOnVisit(CMD_DELEGATE);
    EXPECT_EQ(StoredOf(cal, "BOB", 0).size(), 3u);
    // Three delegated, one cancelled and one refused make five events.
    EXPECT_EQ(events.numbers, (std::vector<uint32_t>{1113, 1113, 1113, 1113, 1113}));
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}
