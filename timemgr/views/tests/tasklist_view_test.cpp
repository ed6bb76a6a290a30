// The task list view in a started frame with a fixed today (15 January
// 1997): the shown user's tasks sorted by priority and by completion date,
// filtered by the task settings, priorities as numbers and letters, text
// colours by due date, the strip's step buttons, Delete with its lock, a
// click without movement dropping nothing, a task dragged onto the
// weekly grid of another window becoming an appointment there, and group
// tasks made and edited through the task dialog's Group button; Cancel,
// Done, the clipboard, Delegate, the range commands and the description
// search, none of them changing a task another user set.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/cvnlink.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/logic/tasklist.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/logic/weekgrid.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/tests/frame_util.h"
#include "timemgr/views/todolist.h"
#include "timemgr/views/weeklist.h"

using namespace timemgr;
using testsupport::AllRights;

namespace {

const int32_t kToday = DATETOJULIAN(15, 1, 1997);  // a Wednesday

// Ten in the morning on the fixed day. It has the signature of a clock callback, so SETCVNCLOCK
// can put it in place of the real time and the relative dates in the tests hold on whatever day
// they run.
void CVNAPI FixedToday(CVNWALLTIME* t) { *t = CVNWALLTIME{1997, 1, 15, 10, 0, 0, 0, 0, 853322400}; }

// COLORREF keeps red in the low byte, so these are red, green and magenta. They must differ from
// one another, as ColoursOfRow tells the drawn text apart by exact pixel values.
constexpr COLORREF kPast = 0x0000FF, kCurrent = 0x00FF00, kFuture = 0xFF00FF;  // not the grid line blue

// Fixture that seeds ANNA's calendar on disk before a frame exists, then lets StartInTasks open
// the task list on it. Tests drive the list with window messages, as the mouse, keys and menus
// would, and check the outcome both in the list's state through S() and in the calendar database.
class TaskListView : public ztimetest::FrameTest {
protected:
    void SetUp() override {
        // The clock is fixed before the base class sets up, so nothing that happens from there on
        // can see the real date.
        SETCVNCLOCK(nullptr, FixedToday);
        FrameTest::SetUp();
        // Written before the frame starts, so that the complete task "Old invoice" is listed from
        // the beginning. Together with the hidden cancelled one this gives the four rows that
        // several tests count on.
        inst_.SetProfile("Time Manager", "TaskViewComplete", "1");
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        ASSERT_TRUE(ISTODOOPEN(cal));
        // Arguments after the text are priority (0 is the highest), due date, start date, flags
        // and setter. The five tasks differ in due date, and one of them, "From Bob", is set by
        // another user, which makes it the locked one in the tests below.
        Add(cal, "Call Bob", 2, kToday + 1, kToday - 2, 0, "ANNA");
        Add(cal, "Write report\r\nfor the board", 0, kToday, 0, 0, "ANNA");
        Add(cal, "Old invoice", 1, kToday - 3, 0, cvnappdb::kFlagComplete, "ANNA");
        Add(cal, "Cancelled trip", 3, kToday + 5, 0, cvnappdb::kFlagCancelled, "ANNA");
        Add(cal, "From Bob", 1, kToday + 2, 0, 0, "BOB");
        // The setup's own handle is closed here; tests get theirs from the open window through
        // CalCalendar.
        CLOSE_APPOINT(cal);
    }
    void TearDown() override {
        // The frame goes first, while the fixed clock is still installed, and only then does the
        // real clock come back. This is the reverse of SetUp.
        FrameTest::TearDown();
        SETCVNCLOCK(nullptr, nullptr);
    }
    static void Add(HAPPDB cal, const char* text, int priority, int32_t due, int32_t commence, uint16_t flags,
                    const char* setBy) {
        std::array<uint8_t, TaskRecord::kSize> r{};
        codec::put<TaskRecord::Due>(r.data(), static_cast<uint32_t>(due));
        codec::put<TaskRecord::Commence>(r.data(), static_cast<uint32_t>(commence));
        // Priority and state bits share one word, with the priority in the lowest bits. "Old
        // invoice" is therefore stored as the complete flag combined with 1.
        codec::put<TaskRecord::Flags>(r.data(), static_cast<uint16_t>(flags | priority));
        codec::put_text<TaskRecord::Owner>(r.data(), "ANNA");
        codec::put_text<TaskRecord::SetBy>(r.data(), setBy);
        TaskNewId(r.data());
        // The text is written before the record is added, because the record carries the text's
        // position: FiledFor reads a text only when TextPos is not zero.
        ASSERT_TRUE(WRITE_TODONOTES(cal, r.data(), text));
        ASSERT_NE(ADD_TODO(cal, r.data(), 1), 0u);
    }
    // Has to be called before S(), Select, Command or anything else that uses b_. Users and
    // profile entries that a test needs are set up ahead of it, since the frame starts here.
    void StartInTasks() {
        Start(AllRights());
        window_ = Active();
        ASSERT_NE(window_, nullptr);
        b_ = CalBlock(window_);
        // Set directly in the window's block before the view is switched, so that the strip is
        // built around the fixed day's week.
        b_->shownDate = kToday;
        SendMessageA(window_, WM_COMMAND, CMD_VIEW_TASKS, 0);
        testsupport::PumpMessages();
        ASSERT_EQ(b_->viewKind, kViewTaskList);
        ASSERT_NE(TodoListStateOf(b_->list), nullptr);
    }
    // A second window on the calendar, side by side with the first, on the
    // shown week.
    HWND SecondWindow() {
        // The new window becomes the active one, while window_ and b_ keep pointing at the first.
        // Tiling matters to the drag test: both lists must be visible side by side for a screen
        // point to fall on the second. EXPECT is used because a function that returns a value
        // can't use ASSERT.
        SendMessageA(frame(), WM_COMMAND, CMD_WINDOW_NEW, 0);
        testsupport::PumpMessages();
        HWND second = Active();
        EXPECT_NE(second, window_);
        CalBlock(second)->shownDate = kToday;
        SendMessageA(second, WM_COMMAND, CMD_SHOW_DATE, 0);
        SendMessageA(frame(), WM_COMMAND, CMD_TILE_VERTICAL, 0);
        testsupport::PumpMessages();
        return second;
    }
    // Fetches the state anew on each call, so a test sees the rows, selection and grid as they are
    // after the last message.
    const TodoListState* S() const { return TodoListStateOf(b_->list); }
    // The result has one element per entry in list order, so its index is the row number. An entry
    // without a block gives an empty string instead of being skipped, which would shift the rows
    // after it.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (HGLOBAL h : S()->entries) {
            LockedTask t(h);
            out.push_back(t.block() ? TaskFirstLine(PlannerEntryText(t.block())) : "");
        }
        return out;
    }
    // Compares whole first lines and returns the first match, or -1 when the text isn't listed.
    // Where two tasks share a first line, the later one can't be reached this way.
    int RowOf(const std::string& text) const {
        const std::vector<std::string> t = Texts();
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == text) return static_cast<int>(i);
        return -1;
    }
    // Clicks the row with this first line.
    void Select(const std::string& text) {
        const int row = RowOf(text);
        ASSERT_GE(row, 0) << text;
        // The press lands two pixels below the row's top edge and the release on the same point,
        // so the list sees a click and no drag. The row is used as a position in the view, which
        // holds as long as the list isn't scrolled.
        SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, TodoRowTop(S()->grid, row) + 2));
        SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(10, TodoRowTop(S()->grid, row) + 2));
        ASSERT_EQ(S()->rows.selected, row);
    }
    // Goes to the view window as a menu choice would. SendMessage returns after the command has
    // run, including any modal dialog, and the pump then delivers whatever was posted meanwhile,
    // so the state can be checked straight afterwards.
    void Command(UINT id) {
        SendMessageA(b_->view, WM_COMMAND, id, 0);
        testsupport::PumpMessages();
    }
    // The colours drawn in a row's priority cell.
    std::set<COLORREF> ColoursOfRow(int row) const {
        const TodoGrid& g = S()->grid;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with dc: a fresh memory DC holds a one-pixel
        // monochrome bitmap, and a bitmap compatible with it would lose the colours being looked
        // for.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, g.width, g.height);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // Asks the list to draw itself into the bitmap, so the pixels don't depend on what covers
        // the window on the screen.
        SendMessageA(b_->list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        std::set<COLORREF> seen;
        const int top = TodoRowTop(g, row - S()->rows.top);
        for (int y = top; y < top + g.rowHeight; ++y)
            for (int x = 6; x < g.priorityWidth + 2; ++x) seen.insert(GetPixel(dc, x, y));
        // A bitmap can't be deleted while it is selected into a DC, hence the old one goes back in
        // before the two deletions.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return seen;
    }

    HWND window_ = nullptr;
    // The block of the first window, set by StartInTasks. It stays the first window's even while a
    // second one is active.
    CalendarWindowBlock* b_ = nullptr;
};

}  // namespace

TEST_F(TaskListView, TasksAreSortedBothWaysAndFilteredByTheTaskSettings) {
    StartInTasks();
    // TaskSortedBy 0 sorts by priority; the cancelled task is left out.
    EXPECT_EQ(b_->taskSort, 1);
    // "Old invoice" and "From Bob" both have priority 1, so only the ends of the list are checked:
    // priority 0 first and priority 2 last. The order within the tie isn't fixed by this test.
    const std::vector<std::string> byPriority = Texts();
    ASSERT_EQ(byPriority.size(), 4u);
    EXPECT_EQ(byPriority[0], "Write report");
    EXPECT_EQ(byPriority[3], "Call Bob");
    EXPECT_EQ(RowOf("Cancelled trip"), -1);
    // Created after the start, so it holds just the events of the two sort commands, one each and
    // in this order.
    ztimetest::EventLog log;
    Command(CMD_SORT_DATE);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Old invoice", "Write report", "Call Bob", "From Bob"}));
    // Brings back the priority order, compared with the complete earlier list, so the tied tasks
    // must return to the same places too.
    Command(1149);
    EXPECT_EQ(Texts(), byPriority);
    EXPECT_EQ(log.numbers, (std::vector<uint32_t>{1208, 1209}));

    // Without complete tasks, and with cancelled ones, after the settings change.
    timemgr::Planner().prefs->TaskViewComplete = 0;
    timemgr::Planner().prefs->TaskViewCancelled = 1;
    // The preferences were changed in memory only; the refresh is what makes the list apply them
    // to its entries.
    Command(CMD_REFRESH);
    EXPECT_EQ(RowOf("Old invoice"), -1);
    EXPECT_NE(RowOf("Cancelled trip"), -1);
    // Old tasks restricted: due on or before today - 0 days goes.
    timemgr::Planner().prefs->TaskRestrictOld = 1;
    timemgr::Planner().prefs->TaskOldDays = 0;
    Command(CMD_REFRESH);
    // The limit is today less 0 days and includes the day itself: "Write report", due today, drops
    // out, while "Call Bob", due tomorrow, stays.
    EXPECT_EQ(RowOf("Write report"), -1);
    EXPECT_NE(RowOf("Call Bob"), -1);
}

TEST_F(TaskListView, PrioritiesShowAsNumbersOrLettersAndTextsTakeTheirDueDatesColour) {
    StartInTasks();
    EXPECT_EQ(S()->priorityFormat, 0);
    timemgr::Planner().prefs->TaskPriorityFormat = 1;
    // The changed format reaches the list's state with the refresh, not at the moment the
    // preference is set.
    Command(CMD_REFRESH);
    EXPECT_EQ(S()->priorityFormat, 1);
    SendMessageA(b_->list, PLM_SETPASTCOLOUR, 1, kPast);
    SendMessageA(b_->list, PLM_SETCURRENTCOLOUR, 1, kCurrent);
    SendMessageA(b_->list, PLM_SETFUTURECOLOUR, 1, kFuture);
    // Away from the selected row, which takes the highlight colours.
    SendMessageA(b_->list, WM_KEYDOWN, VK_END, 0);
    Command(CMD_SORT_DATE);  // Old invoice, Write report, Call Bob, From Bob; row 0 selected
    const int past = RowOf("Old invoice"), current = RowOf("Write report"), future = RowOf("Call Bob");
    ASSERT_EQ(S()->rows.selected, 0);
    // Sorting put the selection back on row 0, which is "Old invoice", and a selected row is drawn
    // in the highlight colours. End moves it to row 3, "From Bob", leaving the three rows to be
    // examined in their own colours.
    SendMessageA(b_->list, WM_KEYDOWN, VK_END, 0);
    ASSERT_EQ(S()->rows.selected, 3);
    EXPECT_TRUE(ColoursOfRow(past).count(kPast));  // complete, but due in the past
    EXPECT_TRUE(ColoursOfRow(current).count(kCurrent));
    // Makes sure that a task due today isn't drawn in the future colour as well; finding the
    // current colour alone would not show that.
    EXPECT_FALSE(ColoursOfRow(current).count(kFuture));
    EXPECT_TRUE(ColoursOfRow(future).count(kFuture));
}

TEST_F(TaskListView, TheStripButtonsMoveItAndDeleteKeepsTheLock) {
    StartInTasks();
    // The strip starts on the Monday of the shown week.
    EXPECT_EQ(b_->firstDate, kToday - 2);
    EXPECT_EQ(S()->firstDate, kToday - 2);
    // The number of days depends on the window's size, so the page steps are checked against the
    // layout's own count. From the 13th the moves give +1, then +strip, then -strip and -1, which
    // ends on the 13th again.
    const int strip = S()->grid.dayCount;
    ASSERT_GT(strip, 0);
    SendMessageA(b_->list, WM_COMMAND, CMD_NAV_FORWARD, 0);  // as the step button sends it
    EXPECT_EQ(S()->firstDate, kToday - 1);
    SendMessageA(b_->list, WM_COMMAND, CMD_NAV_PAGE_FORWARD, 0);
    EXPECT_EQ(S()->firstDate, kToday - 1 + strip);
    SendMessageA(b_->list, WM_COMMAND, CMD_NAV_PAGE_BACK, 0);
    SendMessageA(b_->list, WM_COMMAND, CMD_NAV_BACK, 0);
    EXPECT_EQ(S()->firstDate, kToday - 2);

    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_TODOS(cal);
    // BOB's task: neither the key nor the command deletes it.
    const int bob = RowOf("From Bob");
    ASSERT_GE(bob, 0);
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, TodoRowTop(S()->grid, bob) + 2));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(10, TodoRowTop(S()->grid, bob) + 2));
    ASSERT_EQ(S()->rows.selected, bob);
    // Deletion can come as a key in the list or as a menu command to the window. Both are tried on
    // the same selected row, so each path has to respect the lock.
    SendMessageA(b_->list, WM_KEYDOWN, VK_DELETE, 0);
    SendMessageA(window_, WM_COMMAND, CMD_DELETE, 0);
    EXPECT_EQ(COUNT_TODOS(cal), before);
    // A Ctrl-click on a task without movement copies nothing.
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, TodoRowTop(S()->grid, 0) + 2));
    SendMessageA(b_->list, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(10, TodoRowTop(S()->grid, 0) + 2));
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_TODOS(cal), before);
    EXPECT_EQ(Texts().size(), 4u);
    // Dragged and released just beside the grid, over its own scroll bar:
    // nothing comes back as a second task.
    RECT bar;
    GetWindowRect(S()->scrollBar, &bar);
    RECT list;
    GetWindowRect(b_->list, &list);
    // Both rectangles are in screen coordinates, and mouse messages carry positions relative to
    // the list, so the list's origin is subtracted. The point is 2 pixels inside the scroll bar
    // and 30 below its top.
    const int bx = bar.left - list.left + 2, by = bar.top - list.top + 30;
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, TodoRowTop(S()->grid, 0) + 2));
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(bx, by));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(bx, by));
    // A second drag with Ctrl held, which would mean a copy, released on the next row of the same
    // list. It must not add a task either.
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, TodoRowTop(S()->grid, 0) + 2));
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(20, TodoRowTop(S()->grid, 1) + 2));
    SendMessageA(b_->list, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(20, TodoRowTop(S()->grid, 1) + 2));
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_TODOS(cal), before);
    EXPECT_EQ(Texts().size(), 4u);
    // The own one goes.
    SendMessageA(b_->list, WM_KEYDOWN, VK_HOME, 0);
    // Confirms what Home has selected before the key that deletes: in priority order the first row
    // is ANNA's own task with priority 0.
    ASSERT_EQ(Texts()[0], "Write report");
    SendMessageA(b_->list, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(COUNT_TODOS(cal), before - 1);
    EXPECT_EQ(RowOf("Write report"), -1);
}

TEST_F(TaskListView, ATaskDraggedOntoAWeeklyGridBecomesAnAppointmentThere) {
    StartInTasks();
    // A second window on the calendar with the weekly planner.
    HWND second = SecondWindow();
    CalendarWindowBlock* w = CalBlock(second);
    ASSERT_EQ(w->viewKind, kViewWeekly);
    HAPPDB cal = CalCalendar(window_);
    // Both counts are kept because a drag without Ctrl is a move: the task must disappear and
    // exactly one appointment appear. Checking one side alone would let a copy or a loss pass.
    const uint32_t tasks = COUNT_TODOS(cal), appointments = COUNT_APPOINTMENTS(cal);

    // Call Bob, from its row to Thursday's first row of the other window.
    const int row = RowOf("Call Bob");
    ASSERT_GE(row, 0);
    const WeekGrid& g = WeekListStateOf(w->list)->grid;
    // The column is the distance in days from the grid's first date. With a week that starts on
    // Monday the 13th, Thursday the 16th is column 3.
    const int thursday = static_cast<int>(kToday + 1 - w->firstDate);
    ASSERT_GE(thursday, 0);
    RECT target, source;
    GetWindowRect(w->list, &target);
    GetWindowRect(b_->list, &source);
    // The target is worked out on the screen, a few pixels inside Thursday's first row, and then
    // expressed relative to the task list. It may lie far outside that list, or be negative,
    // depending on how the windows are tiled.
    const POINT at = {target.left + WeekGridEntryX(g, thursday) + 5 - source.left,
                      target.top + g.headerHeight + 6 - source.top};
    // Press, move and release all go to the list where the drag began, as they do when a window
    // has captured the mouse. Finding the window under the pointer is then the list's job.
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, TodoRowTop(S()->grid, row) + 2));
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_TODOS(cal), tasks - 1);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), appointments + 1);
    EXPECT_EQ(RowOf("Call Bob"), -1);
    bool shown = false;
    for (HWND e : WeekListStateOf(w->list)->entries) {
        LockedEntry l(AppEntryBlock(e));
        if (l.block() && std::string(PlannerEntryText(l.block())) == "Call Bob") {
            shown = true;
            // The drop position decides day and time: the entry has to be in the column aimed at
            // and start at the time of the grid's first row. The task's due date is also Thursday,
            // so the column alone would not tell the two apart.
            EXPECT_EQ(l.block()->dayIndex, thursday);
            EXPECT_EQ(l.block()->start, g.firstTime);
        }
    }
    EXPECT_TRUE(shown);
}

TEST_F(TaskListView, InsertRunsTheTaskDialogWhosePriorityControlStaysInItsRange) {
    StartInTasks();
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_TODOS(cal);
    testsupport::DialogDriver driver;
    std::string cls;
    LRESULT first = 0, top = 0, bottom = 0;
    // The script is registered before the command, because the dialog is modal and runs inside
    // Command. Values are only collected here and checked after the dialog has closed.
    driver.Expect("Task", [&](testsupport::DialogControl& d) {
        HWND p = d.Item(270);
        char name[32] = "";
        GetClassNameA(p, name, sizeof name);
        cls = name;
        first = SendMessageA(p, WM_USER + 3, 0, 0);
        // Six steps are more than the range of 1 to 4 allows, so the value must stop at 4, and the
        // six steps up must stop at 1. The two presses after that lead to 3, which is stored as 2.
        for (int i = 0; i < 6; ++i) SendMessageA(p, WM_KEYDOWN, VK_DOWN, 0);
        bottom = SendMessageA(p, WM_USER + 3, 0, 0);
        for (int i = 0; i < 6; ++i) SendMessageA(p, WM_COMMAND, 100, 0);  // the up button
        top = SendMessageA(p, WM_USER + 3, 0, 0);
        SendMessageA(p, WM_COMMAND, 101, 0);
        SendMessageA(p, WM_COMMAND, 101, 0);
        d.SetText(110, "Plan the fair");
        d.Click(IDOK);
    });
    Command(CMD_INSERT);
    EXPECT_EQ(cls, "Priority");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(bottom, 4);
    EXPECT_EQ(top, 1);
    ASSERT_EQ(COUNT_TODOS(cal), before + 1);
    const int row = RowOf("Plan the fair");
    ASSERT_GE(row, 0);
    LockedTask t(S()->entries[row]);
    EXPECT_EQ(t.block()->priority, 2);  // shown 3
    EXPECT_EQ(t.block()->due, static_cast<uint32_t>(kToday));
    EXPECT_EQ(t.block()->notOwn, 0);
}

namespace {

// The task filed under a user's key in date order with the given first
// line; 0 when none.
uint32_t FiledFor(HAPPDB cal, const char* user, const std::string& text) {
    // Walks the index in key order, beginning at the user's first task, and stops as soon as the
    // key names another user. Because it searches by key and not by the record's owner, it also
    // finds group tasks filed under a member.
    std::array<uint8_t, TaskRecord::kSize> rec{};
    std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
    codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), user);
    std::vector<char> notes(cvnappdb::kTextMax);
    for (uint32_t n = FIRST_TODO(cal, rec.data(), key.data(), 0); n && codec::get_text<cvnappdb::AppIndexKey::User>(key.data()) == user;
         n = NEXT_TODO(cal, rec.data(), key.data(), 0, 1)) {
        // Cleared for each record: a task without a text would otherwise be compared with the text
        // of the one before it.
        notes[0] = 0;
        if (codec::get<TaskRecord::TextPos>(rec.data())) READ_TODONOTES(cal, rec.data(), notes.data());
        if (TaskFirstLine(notes.data()) == text) return n;
    }
    return 0;
}

// The member names of a stored task.
std::vector<std::string> MembersOf(HAPPDB cal, uint32_t number) {
    std::array<uint8_t, TaskRecord::kSize> rec{};
    if (!READ_TODO(cal, rec.data(), number)) return {};
    const uint32_t size = SIZE_TODOUSERLIST(cal, rec.data());
    // A size below the fixed part means there is no list to read. That is the expected case for a
    // plain task, and the result is empty, as it is when the record can't be read.
    if (size < cvnappdb::AppUserList::kFixed) return {};
    std::vector<uint8_t> list(size);
    if (!READ_TODOUSERLIST(cal, rec.data(), list.data(), size)) return {};
    std::vector<std::string> names;
    for (uint32_t i = 0; i < codec::get<cvnappdb::AppUserList::Count>(list.data()); ++i)
        names.push_back(codec::get_text(list.data(), cvnappdb::AppUserList::NameAt(i), 9));
    return names;
}

}  // namespace

TEST_F(TaskListView, TheGroupButtonMakesAGroupTaskKeyedForEachMemberThatEditKeeps) {
    // Added before the frame starts, so that both can be picked by full name in the user dialog
    // later on.
    inst_.AddUser("BOB", "Bob Carr", AllRights());
    inst_.AddUser("CARL", "Carl Dahl", AllRights());
    StartInTasks();
    Command(CMD_SORT_DATE);
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_TODOS(cal);
    testsupport::DialogDriver driver;
    // Queues the answer to the user dialog. The names are captured by value, since the script runs
    // only after this lambda has returned.
    auto pick = [&driver](std::vector<const char*> names, bool notify) {
        driver.Expect("Select users", [names, notify](testsupport::DialogControl& d) {
            HWND users = d.Item(650);
            // Clears the whole list first. When a group task is edited, members may already be
            // selected, and they would stay in the group beside the newly chosen ones.
            SendMessageA(users, LB_SETSEL, FALSE, -1);
            for (const char* name : names) {
                const LRESULT i = SendMessageA(users, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
                SendMessageA(users, LB_SETSEL, TRUE, i);
            }
            d.SetCheck(122, notify);
            d.Click(IDOK);
        });
    };
    bool okEnabled = false;
    // Scripts are queued in the order in which the dialogs open: the Task dialog first, then the
    // user dialog, which comes up while the click on the Group button is still being handled. Each
    // use must be followed by one command that opens the task dialog.
    auto edit = [&](const char* text, std::vector<const char*> names, bool notify = false) {
        driver.Expect("Task", [&okEnabled, text](testsupport::DialogControl& d) {
            okEnabled = IsWindowEnabled(d.Item(IDOK)) != 0;
            d.Click(114);  // Group...
            d.SetText(110, text);
            d.Click(IDOK);
        });
        pick(std::move(names), notify);
    };
    // Joins the record's owner and kind into one string, so a single comparison covers both:
    // "$$GROUP/1" for a group task and "ANNA/0" for a plain one.
    auto owner = [cal](uint32_t n) {
        std::array<uint8_t, TaskRecord::kSize> rec{};
        return READ_TODO(cal, rec.data(), n) ? codec::get_text<TaskRecord::Owner>(rec.data()) + "/" +
                                                   std::to_string(codec::get<TaskRecord::Kind>(rec.data()))
                                             : std::string("none");
    };
    // One record owned by "$$GROUP" with the member list, filed under each
    // member's key and not under the outsider's.
    auto ExpectGroup = [&](const std::string& text, const std::vector<std::string>& members, const char* outsider) {
        const uint32_t n = FiledFor(cal, members[0].c_str(), text);
        ASSERT_NE(n, 0u) << text;
        for (const std::string& m : members) EXPECT_EQ(FiledFor(cal, m.c_str(), text), n) << m;
        EXPECT_EQ(FiledFor(cal, outsider, text), 0u);
        EXPECT_EQ(owner(n), "$$GROUP/1");
        EXPECT_EQ(MembersOf(cal, n), members);
    };
    // Insert with ANNA and BOB, who are told: the notice goes out through
    // the mail library without an error.
    edit("Plan the fair", {"Anna Berg", "Bob Carr"}, true);
    Command(CMD_INSERT);
    ASSERT_EQ(COUNT_TODOS(cal), before + 1);
    ExpectGroup("Plan the fair", {"ANNA", "BOB"}, "CARL");
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();

    // Edit keeps a group task a group task: new text, members ANNA and CARL.
    Select("Plan the fair");
    edit("Plan the spring fair", {"Anna Berg", "Carl Dahl"});
    Command(CMD_EDIT);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(COUNT_TODOS(cal), before + 1);
    ExpectGroup("Plan the spring fair", {"ANNA", "CARL"}, "BOB");
    // BOB has left the group, so his key must not lead to the task under its old text either;
    // ExpectGroup has already checked the new text.
    EXPECT_EQ(FiledFor(cal, "BOB", "Plan the fair"), 0u);

    // All members taken away: the shown user's own plain task again.
    Select("Plan the spring fair");
    edit("Plan alone", {});
    Command(CMD_EDIT);
    EXPECT_EQ(COUNT_TODOS(cal), before + 1);
    // With no members chosen, the record goes back to the shown user: ANNA owns it, its kind is 0,
    // CARL's key no longer finds it and the member list is gone.
    const uint32_t own = FiledFor(cal, "ANNA", "Plan alone");
    ASSERT_NE(own, 0u);
    EXPECT_EQ(owner(own), "ANNA/0");
    EXPECT_EQ(FiledFor(cal, "CARL", "Plan alone"), 0u);
    EXPECT_TRUE(MembersOf(cal, own).empty());
    EXPECT_NE(RowOf("Plan alone"), -1);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

TEST_F(TaskListView, AppointmentsDroppedFromAWeeklyGridBecomeTasksOfTheShownUser) {
    StartInTasks();
    HAPPDB cal = CalCalendar(window_);
    // One drop each: the appointment's text and setter, the notice sent, and whether the list
    // accepts it. PLN_APPDROPPED stands for a move and PLN_APPDROPCOPY for a copy.
    struct Dropped {
        const char* text;
        const char* setBy;
        UINT notice;
        bool done;
    };
    const Dropped cases[] = {
        {"Dentist", "ANNA", PLN_APPDROPCOPY, true},
        {"Lunch with Carl", "ANNA", PLN_APPDROPPED, true},
        {"Bob's review", "BOB", PLN_APPDROPPED, false},  // set by another user: it stays
        {"Bob's review", "BOB", PLN_APPDROPCOPY, true},
    };
    for (const Dropped& d : cases) {
        bool added = false;
        for (const Dropped& o : cases) added = added || (o.text == d.text && &o < &d);
        if (added) continue;
        // The appointment gets type 3 in the upper flag bits. After the drop this must show up
        // twice in the task, as the same type and as priority 3.
        AppImage r = AppNewRecord(static_cast<uint32_t>(kToday + 1), 600, 660,
                                  cvnappdb::kFlagConfirmed | (3 << cvnappdb::kFlagTypeShift), "ANNA", d.setBy);
        ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), d.text));
        ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
    }
    HWND second = SecondWindow();
    CalendarWindowBlock* w = CalBlock(second);
    ASSERT_EQ(w->viewKind, kViewWeekly);
    // Looks the entry up by its full text each time, because handles from before a drop may belong
    // to entries that have since been replaced. The null result also serves as the check that a
    // moved appointment has left the grid.
    auto entryOf = [w](const char* text) -> HGLOBAL {
        for (HWND e : WeekListStateOf(w->list)->entries) {
            HGLOBAL h = AppEntryBlock(e);
            LockedEntry l(h);
            if (l.block() && std::string(PlannerEntryText(l.block())) == text) return h;
        }
        return nullptr;
    };
    for (const Dropped& d : cases) {
        SCOPED_TRACE(d.text);
        const uint32_t tasks = COUNT_TODOS(cal), appointments = COUNT_APPOINTMENTS(cal);
        HGLOBAL entry = entryOf(d.text);
        ASSERT_NE(entry, nullptr);
        // As the weekly grid sends it to the window under the pointer.
        const LRESULT answer = SendMessageA(b_->list, d.notice, reinterpret_cast<WPARAM>(entry), MAKELPARAM(20, 20));
        testsupport::PumpMessages();
        // The answer tells the sender whether the drop was taken. It has to agree with the
        // database: one task more when accepted, and one appointment less only for an accepted
        // move.
        EXPECT_EQ(answer != 0, d.done);
        EXPECT_EQ(COUNT_TODOS(cal), tasks + (d.done ? 1 : 0));
        EXPECT_EQ(COUNT_APPOINTMENTS(cal), appointments - (d.done && d.notice == PLN_APPDROPPED ? 1 : 0));
        EXPECT_EQ(entryOf(d.text) != nullptr, !(d.done && d.notice == PLN_APPDROPPED));
        const int row = RowOf(d.text);
        ASSERT_EQ(row >= 0, d.done);
        // For the refused move of "Bob's review" there is no task to look at. The next case copies
        // the same appointment, which is allowed because the original stays as it was.
        if (row < 0) continue;
        LockedTask t(S()->entries[row]);
        EXPECT_EQ(t.block()->due, static_cast<uint32_t>(kToday + 1));
        EXPECT_EQ(t.block()->spanStart, static_cast<uint32_t>(kToday + 1));
        EXPECT_EQ(t.block()->priority, 3);  // shown 4
        EXPECT_EQ(t.block()->flags >> cvnappdb::kFlagTypeShift, 3);
        EXPECT_EQ(t.block()->notOwn, 0);  // set by the shown user now
    }
    // A drop on a frame or a calendar window makes no task.
    const uint32_t tasks = COUNT_TODOS(cal);
    // Uses the frame of the task view and not the list inside it, so the notice is answered with 0
    // and nothing is written.
    EXPECT_EQ(SendMessageA(b_->view, PLN_APPDROPCOPY, reinterpret_cast<WPARAM>(entryOf("Dentist")), -1), 0);
    EXPECT_EQ(COUNT_TODOS(cal), tasks);
}

TEST_F(TaskListView, TasksDroppedFromAnotherTaskListAreAddedForItsShownUser) {
    StartInTasks();
    HAPPDB cal = CalCalendar(window_);
    // A second task list, first on ANNA's tasks, then on BOB's.
    HWND second = SecondWindow();
    CalendarWindowBlock* w = CalBlock(second);
    SendMessageA(second, WM_COMMAND, CMD_VIEW_TASKS, 0);
    testsupport::PumpMessages();
    ASSERT_EQ(w->viewKind, kViewTaskList);
    // Counts matches instead of returning a row, so that a drop that wrote a task twice would be
    // noticed.
    auto secondHas = [w](const std::string& text) {
        int n = 0;
        for (HGLOBAL h : TodoListStateOf(w->list)->entries) {
            LockedTask t(h);
            if (t.block() && TaskFirstLine(PlannerEntryText(t.block())) == text) ++n;
        }
        return n;
    };
    // The outcome depends on the user shown in the target list as well as on the notice. A move to
    // the same user rewrites the task, so the count stays; a move to another user adds a task for
    // that user and leaves the original.
    struct Dropped {
        const char* user;  // shown in the second list
        const char* text;
        UINT notice;
        bool done;
        int added;    // tasks more in the calendar
        bool stays;   // still in the first list
    };
    const Dropped cases[] = {
        {"ANNA", "Call Bob", PLN_TASKDROPPED, true, 0, true},  // written anew, the old one gone
        {"ANNA", "From Bob", PLN_TASKDROPPED, false, 0, true},  // set by another user
        {"BOB", "Write report", PLN_TASKDROPCOPY, true, 1, true},
        {"BOB", "Old invoice", PLN_TASKDROPPED, true, 1, true},  // ANNA's stays with her
    };
    for (const Dropped& d : cases) {
        SCOPED_TRACE(d.text);
        if (lstrcmpA(w->shownUser, d.user) != 0) {
            // Switches the second list to another user by writing the name into its block; the
            // refresh then loads that user's tasks. The first list stays on ANNA's.
            lstrcpynA(w->shownUser, d.user, sizeof w->shownUser);
            SendMessageA(second, WM_COMMAND, CMD_REFRESH, 0);
            testsupport::PumpMessages();
        }
        const uint32_t tasks = COUNT_TODOS(cal);
        const int row = RowOf(d.text);
        ASSERT_GE(row, 0);
        uint32_t number = 0;
        {
            // The record number is read now, in a scope that unlocks the entry again before the
            // drop can replace it. It is compared below to tell a rewritten task from an untouched
            // one.
            LockedTask t(S()->entries[row]);
            number = t.block()->recordNumber;
        }
        const int before = secondHas(d.text);
        const LRESULT answer =
            SendMessageA(w->list, d.notice, reinterpret_cast<WPARAM>(S()->entries[row]), MAKELPARAM(20, 20));
        testsupport::PumpMessages();
        EXPECT_EQ(answer != 0, d.done);
        EXPECT_EQ(COUNT_TODOS(cal), tasks + d.added);
        EXPECT_EQ(RowOf(d.text) >= 0, d.stays);
        if (lstrcmpA(d.user, "BOB") == 0) {
            EXPECT_EQ(secondHas(d.text), d.done ? 1 : 0);
        }
        if (!d.done) {
            EXPECT_EQ(secondHas(d.text), before);
        }
        // An accepted drop without an extra task leaves the same count as a refused one. The new
        // record number is what shows that the task was really written anew.
        if (d.done && d.added == 0) {
            LockedTask t(S()->entries[RowOf(d.text)]);
            EXPECT_NE(t.block()->recordNumber, number);
        }
    }
    // BOB's copy carries the text's further lines, the priority and the dates.
    bool seen = false;
    for (HGLOBAL h : TodoListStateOf(w->list)->entries) {
        LockedTask t(h);
        if (TaskFirstLine(PlannerEntryText(t.block())) != "Write report") continue;
        seen = true;
        EXPECT_STREQ(PlannerEntryText(t.block()), "Write report\r\nfor the board");
        EXPECT_EQ(t.block()->priority, 0);
        EXPECT_EQ(t.block()->due, static_cast<uint32_t>(kToday));
        EXPECT_EQ(t.block()->notOwn, 1);  // set by BOB, not the signed-in ANNA
    }
    EXPECT_TRUE(seen);
}

namespace {

// The stored flags of a task filed under ANNA; 0xFFFF when it is not there.
uint16_t FlagsOf(HAPPDB cal, const std::string& text) {
    // All bits set is the "not found" value, so a caller that masks single bits has to rule it out
    // first, or a missing task looks like one with each flag set.
    const uint32_t n = FiledFor(cal, "ANNA", text);
    std::array<uint8_t, TaskRecord::kSize> rec{};
    if (!n || !READ_TODO(cal, rec.data(), n)) return 0xFFFF;
    return codec::get<TaskRecord::Flags>(rec.data());
}

std::string ClipboardText() {
    std::string out;
    if (!OpenClipboard(nullptr)) return out;
    // The memory belongs to the clipboard, so it is locked, copied and unlocked but not freed. The
    // result is empty when the clipboard can't be opened or holds no text.
    if (HANDLE h = GetClipboardData(CF_TEXT))
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            out = p;
            GlobalUnlock(h);
        }
    CloseClipboard();
    return out;
}

std::string LongDate(int32_t day) {
    // The returned string is built before the local buffer goes out of scope, so it is a copy the
    // caller can keep.
    char out[CVN_TEXT_MAX] = "";
    return STRDATE(day, out, 1);
}

}  // namespace

TEST_F(TaskListView, CancelDoneCutCopyAndPasteChangeOwnTasksAndNeverLockedOnes) {
    StartInTasks();
    Command(CMD_SORT_DATE);
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_TODOS(cal);
    testsupport::DialogDriver driver;

    // BOB set this one: none of the commands changes it, and Delegate
    // asks nothing.
    const uint16_t bobFlags = FlagsOf(cal, "From Bob");
    for (UINT id : {CMD_DONE, CMD_CANCEL_ITEM, CMD_DELEGATE, CMD_CUT, CMD_LINK}) {
        // Selected anew for each command, since a command may rebuild the list and move the
        // selection.
        Select("From Bob");
        Command(id);
        EXPECT_EQ(FlagsOf(cal, "From Bob"), bobFlags) << id;
        EXPECT_EQ(COUNT_TODOS(cal), before) << id;
    }
    // No dialog at all may have appeared: the lock is checked before Delegate asks for a user, not
    // after.
    EXPECT_TRUE(driver.shown().empty());

    Select("Write report");
    Command(CMD_DONE);
    // Compared with the whole word and not just one bit. The task has priority 0 and no other
    // flags, so Done must have added the complete flag and nothing else.
    EXPECT_EQ(FlagsOf(cal, "Write report"), cvnappdb::kFlagComplete);
    Select("Write report");
    Command(CMD_COPY);
    // The task was seeded with a start date of 0, and both dates come out as the due day. The
    // priority is written as shown, 1 for the stored 0, and the text keeps its second line.
    EXPECT_EQ(ClipboardText(),
              LongDate(kToday) + " - " + LongDate(kToday) + " 1\r\nWrite report\r\nfor the board\r\n");
    Command(CMD_PASTE);
    ASSERT_EQ(COUNT_TODOS(cal), before + 1);
    // Counted by hand because original and copy have the same first line, and RowOf would find
    // just one of them. The copy must be ANNA's own and still marked complete.
    int copies = 0;
    for (HGLOBAL h : S()->entries) {
        LockedTask t(h);
        if (TaskFirstLine(PlannerEntryText(t.block())) != "Write report") continue;
        ++copies;
        EXPECT_EQ(t.block()->notOwn, 0);
        EXPECT_EQ(t.block()->flags & cvnappdb::kFlagComplete, cvnappdb::kFlagComplete);
    }
    EXPECT_EQ(copies, 2);

    // Cut takes an own task away; Paste brings it back.
    Select("Call Bob");
    Command(CMD_CUT);
    EXPECT_EQ(COUNT_TODOS(cal), before);
    EXPECT_EQ(RowOf("Call Bob"), -1);
    Command(CMD_PASTE);
    EXPECT_EQ(COUNT_TODOS(cal), before + 1);
    EXPECT_GE(RowOf("Call Bob"), 0);

    // Appointments on the clipboard become tasks up to the first repeating
    // one, which is refused with a notice.
    ClipItem plain, repeating;
    plain.record = AppNewRecord(static_cast<uint32_t>(kToday + 3), 600, 660, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    plain.text = "Pasted meeting";
    // The same record with only its kind changed, so nothing but the repetition can be the reason
    // for refusing it.
    repeating.record = plain.record;
    codec::put<AppRecord::Kind>(repeating.record.data(), cvnappdb::kItemRepeating);
    repeating.text = "Weekly meeting";
    // The third item could be pasted by itself. It stands after the repeating one to show that
    // pasting stops there: the count rises by one and not by two.
    const std::vector<uint8_t> block = AppClipWrite({plain, repeating, plain});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Clipboard data has to be in movable global memory. Once SetClipboardData has taken the
    // handle it belongs to the system, so the test doesn't free it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, block.size());
    std::memcpy(GlobalLock(h), block.data(), block.size());
    GlobalUnlock(h);
    SetClipboardData(Planner().appointFormat, h);
    CloseClipboard();
    Command(CMD_PASTE);
    EXPECT_EQ(COUNT_TODOS(cal), before + 2);
    ASSERT_GE(RowOf("Pasted meeting"), 0);
    LockedTask pasted(S()->entries[RowOf("Pasted meeting")]);
    // An appointment of type 0 becomes a task with priority 0, due on the appointment's day.
    EXPECT_EQ(pasted.block()->priority, 0);
    EXPECT_EQ(pasted.block()->due, static_cast<uint32_t>(kToday + 3));
    EXPECT_EQ(RowOf("Weekly meeting"), -1);
    EXPECT_TRUE(driver.shown().empty());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "You can't paste a repeating appointment into the task list");
}

TEST_F(TaskListView, RangesAreDeletedAndCopiedAndTheSearchSelectsTheFirstMatch) {
    StartInTasks();
    Command(CMD_SORT_DATE);
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_TODOS(cal);
    ztimetest::EventLog events;
    testsupport::DialogDriver driver;
    // Switches the dialog from its first choice to completion date and accepts the offered dates
    // unchanged. Both range dialogs use the same two control ids, so one script serves for
    // deleting and copying.
    auto byCompletion = [](testsupport::DialogControl& d) {
        d.SetCheck(110, false);
        d.SetCheck(111, true);
        d.Click(IDOK);
    };
    // Offered up to yesterday: by completion only the old invoice goes.
    driver.Expect("Delete Tasks", byCompletion);
    Command(CMD_DELETE_RANGE);
    EXPECT_EQ(COUNT_TODOS(cal), before - 1);
    EXPECT_EQ(FiledFor(cal, "ANNA", "Old invoice"), 0u);
    EXPECT_NE(FiledFor(cal, "ANNA", "Call Bob"), 0u);
    driver.ExpectClick("Delete Tasks", IDCANCEL);
    Command(CMD_DELETE_RANGE);
    // One deletion was carried out and one cancelled, so the event appears once; a cancelled
    // dialog must not log it.
    EXPECT_EQ(std::count(events.numbers.begin(), events.numbers.end(), 1107u), 1);

    // Offered the shown week: by completion the tasks due in it.
    driver.Expect("Copy Tasks", byCompletion);
    Command(CMD_COPY_RANGE);
    const std::string copied = ClipboardText();
    // "From Bob" is among them: copying a range takes in a task set by another user, although that
    // user's task can't be deleted or cut.
    for (const char* text : {"Write report", "Call Bob", "From Bob"})
        EXPECT_NE(copied.find(text), std::string::npos) << text;
    EXPECT_EQ(copied.find("Cancelled trip"), std::string::npos);  // the settings hide cancelled tasks
    const UINT taskFormat = Planner().taskFormat;
    EXPECT_TRUE(IsClipboardFormatAvailable(taskFormat));

    driver.Expect("Search by Description", [](testsupport::DialogControl& d) {
        d.SetText(400, "board");
        d.Click(IDOK);
    });
    Command(CMD_SEARCH_TEXT);
    // The word is on the second line of the task, so this passes only if the search goes through
    // the whole text and not just the line shown in the list.
    EXPECT_EQ(S()->rows.selected, RowOf("Write report"));
    driver.Expect("Search by Description", [](testsupport::DialogControl& d) {
        d.SetText(400, "nowhere");
        d.Click(IDOK);
    });
    Command(CMD_SEARCH_TEXT);
    // Exactly one box after both searches, so the successful one reported nothing.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "No matching entries found");
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(TaskListView, AnEditedTaskIsStoredNeitherDoneNorCancelledNorDelegated) {
    // Set before the frame starts, because the cancelled task has to be listed for Select to find
    // it.
    inst_.SetProfile("Time Manager", "TaskViewCancelled", "1");
    StartInTasks();
    HAPPDB cal = CalCalendar(window_);
    testsupport::DialogDriver driver;
    for (const char* text : {"Old invoice", "Cancelled trip"}) {
        SCOPED_TRACE(text);
        ASSERT_NE(FlagsOf(cal, text) & (cvnappdb::kFlagComplete | cvnappdb::kFlagCancelled), 0);
        Select(text);
        // The dialog is accepted without any change, so the flags are cleared by storing the
        // edited task and not by something typed in.
        driver.ExpectClick("Task", IDOK);
        Command(CMD_EDIT);
        const uint16_t flags = FlagsOf(cal, text);
        // Rules out the "not found" value first, so that a task lost in the edit is reported as
        // such and not as one with its flags left on.
        ASSERT_NE(flags, 0xFFFF);
        EXPECT_EQ(flags & (cvnappdb::kFlagComplete | cvnappdb::kFlagCancelled | cvnappdb::kFlagDelegated), 0) << flags;
    }
    EXPECT_EQ((FlagsOf(cal, "Old invoice") & cvnappdb::kFlagPriority), 1);  // the rest as it was
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(TaskListView, ALinkedTaskKeepsItsLinkOverAnEditAndLosesItWhenDeleted) {
    StartInTasks();
    // The installation has no post office: the store is the test's own.
    if (!Planner().linkStore) Planner().linkStore = CVNCREATELINK((inst_.root() + "\\CORVANE").c_str());
    const CVNLINKSTORE store = Planner().linkStore;
    ASSERT_NE(store, 0u);
    HAPPDB cal = CalCalendar(window_);
    const uint32_t old = FiledFor(cal, "ANNA", "Call Bob");
    ASSERT_NE(old, 0u);
    std::array<uint8_t, TaskRecord::kSize> r{};
    ASSERT_TRUE(READ_TODO(cal, r.data(), old));
    // Adds the link flag to the bits already there and writes the record back under its own
    // number, so task and link refer to the same number as the edit begins.
    codec::put<TaskRecord::Flags>(r.data(), static_cast<uint16_t>(codec::get<TaskRecord::Flags>(r.data()) | cvnappdb::kFlagLinked));
    ASSERT_TRUE(WRITE_TODO(cal, r.data(), old));
    LinkBlock l{};
    codec::put_text<ContactLinkBlock::Database>(l.data(), "PROSPECT");
    // An arbitrary id that only the original link carries. Finding 77 again after the edit shows
    // that the link was carried over with its contents.
    codec::put<ContactLinkBlock::RecordId>(l.data(), 77);
    codec::put<ContactLinkBlock::ItemKind>(l.data(), kLinkedTask);
    codec::put<ContactLinkBlock::ItemNumber>(l.data(), old);
    ASSERT_TRUE(CVNADDLINK(store, l.data()));
    Command(CMD_REFRESH);

    testsupport::DialogDriver driver;
    Select("Call Bob");
    driver.ExpectClick("Task", IDOK);
    Command(CMD_EDIT);
    const uint32_t made = FiledFor(cal, "ANNA", "Call Bob");
    ASSERT_NE(made, 0u);
    // An edit stores the task under a new number, which is why the link has to be changed with it:
    // it must no longer be found under the old number and must be found under the new one.
    ASSERT_NE(made, old);
    LinkBlock link{};
    EXPECT_FALSE(ItemFindLink(store, kLinkedTask, old, &link));
    ASSERT_TRUE(ItemFindLink(store, kLinkedTask, made, &link));
    EXPECT_EQ(codec::get<ContactLinkBlock::RecordId>(link.data()), 77u);
    // The test left the link's date unset, so this value can only have been filled in by the edit.
    EXPECT_EQ(codec::get<ContactLinkBlock::ItemDate>(link.data()), static_cast<uint32_t>(kToday + 1));  // due

    Select("Call Bob");
    Command(CMD_DELETE);
    EXPECT_EQ(FiledFor(cal, "ANNA", "Call Bob"), 0u);
    EXPECT_FALSE(ItemFindLink(store, kLinkedTask, made, &link));
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(TaskListView, DelegateGivesAnOwnTaskToTheChosenUserLeavingAReminderWhenAsked) {
    inst_.AddUser("BOB", "Bob Carr", AllRights());
    StartInTasks();
    HAPPDB cal = CalCalendar(window_);
    testsupport::DialogDriver driver;
    // Returns a script that holds its own copy of the choice, since it runs after this lambda has
    // returned. Box 302 is the reminder, and 122 is cleared.
    auto toBob = [](bool reminder) {
        return [=](testsupport::DialogControl& d) {
            EXPECT_TRUE(d.SelectString(350, "Bob Carr"));
            d.SetCheck(122, false);
            d.SetCheck(302, reminder);
            d.Click(IDOK);
        };
    };
    struct Row {
        const char* text;
        bool reminder;
    } rows[] = {{"Write report", true}, {"Call Bob", false}};
    for (const Row& r : rows) {
        Select(r.text);
        driver.Expect("Delegate", toBob(r.reminder));
        Command(CMD_DELEGATE);
        // Looked up under BOB's key: the task must be filed for him, name ANNA as the setter and
        // not carry the delegated flag, which belongs on a reminder only.
        const uint32_t bobs = FiledFor(cal, "BOB", r.text);
        ASSERT_NE(bobs, 0u) << r.text;
        std::array<uint8_t, TaskRecord::kSize> rec{};
        ASSERT_TRUE(READ_TODO(cal, rec.data(), bobs));
        EXPECT_EQ(codec::get_text<TaskRecord::SetBy>(rec.data()), "ANNA");
        EXPECT_EQ(codec::get<TaskRecord::Flags>(rec.data()) & cvnappdb::kFlagDelegated, 0);
        if (r.reminder) {
            // With a reminder ANNA keeps a task with the same text, now marked as delegated.
            // Without one, nothing with that text may remain under her key.
            EXPECT_EQ(FlagsOf(cal, r.text) & cvnappdb::kFlagDelegated, cvnappdb::kFlagDelegated);
        } else {
            EXPECT_EQ(FiledFor(cal, "ANNA", r.text), 0u);
        }
    }
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(TaskListView, TheMenuFollowsTheLockAndAPersonalCaptionMovesTheTwinkle) {
    StartInTasks();
    HMENU menu = GetMenu(frame());
    ASSERT_NE(menu, nullptr);
    // GetMenuState gives -1 for an id that isn't in the menu, and that value has the grey bit set,
    // so an absent command counts as grey here.
    auto grey = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    auto selectAndInit = [&](const std::string& text) {
        Select(text);
        // The greying is worked out when a menu is about to open. The message is sent by hand
        // after each selection, as the state would otherwise be that of the previous row.
        SendMessageA(b_->view, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    };
    // The commands that depend on the lock. The same set is checked with an own task and with
    // BOB's, so the selected row is the only difference.
    const UINT changing[] = {CMD_DELETE, CMD_DELEGATE, CMD_CANCEL_ITEM, CMD_DONE, CMD_LINK, CMD_CUT, CMD_COPY};
    selectAndInit("Write report");
    for (UINT id : changing) EXPECT_FALSE(grey(id)) << id;
    selectAndInit("From Bob");
    for (UINT id : changing) EXPECT_TRUE(grey(id)) << id;
    EXPECT_FALSE(grey(CMD_EDIT));  // opens read-only
    for (UINT id : {CMD_RESCHEDULE, CMD_ALARM, CMD_SEARCH_FREE, CMD_SELECT_USERS, CMD_LINKED_CONTACT})
        EXPECT_TRUE(grey(id)) << id;
    for (UINT id : {CMD_INSERT, CMD_REPEATING, CMD_DELETE_RANGE, CMD_COPY_RANGE, CMD_SEARCH_TEXT, CMD_SORT_PRIORITY})
        EXPECT_FALSE(grey(id)) << id;

    // The title of a built-in user's list names that user's tasks, and
    // the twinkle moves to the left end of the caption.
    Planner().twinkleX = Planner().twinkleY = -100;
    lstrcpynA(b_->shownUser, "Corvane", sizeof b_->shownUser);
    Command(CMD_REFRESH);
    // Painting the view is what places the twinkle. The coordinates were set to -100 beforehand,
    // so any other value afterwards comes from this paint.
    SendMessageA(b_->view, WM_PAINT, 0, 0);
    EXPECT_GT(Planner().twinkleX, 5);
    EXPECT_EQ(Planner().twinkleY, 11);
    Planner().twinkleX = Planner().twinkleY = -100;
    lstrcpynA(b_->shownUser, "ANNA", sizeof b_->shownUser);
    Command(CMD_REFRESH);
    SendMessageA(b_->view, WM_PAINT, 0, 0);
    // For an ordinary user's list the paint leaves the position alone, so the -100 is still there.
    EXPECT_EQ(Planner().twinkleX, -100);
}
