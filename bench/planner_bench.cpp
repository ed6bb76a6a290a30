// Times the daily and weekly planner (7 and 14 columns) under Wine on a
// calendar of 20,000 appointments over five years (about 11 a day, some
// repeating, some group items) beside one of 2,000: opening (the calendar,
// the first fill and paint), 200 day steps and 100 page steps (each a
// refill and a paint), and a scroll through all rows of a day; then the
// monthly and yearly grids: opening and 100 month or year pages (forth and
// back inside the five years), each a refill and a paint; and a task list
// of 5,000 tasks: opening, a re-sort each way and 100 strip steps, each a
// refill and a paint. Painting is
// really done: the grid and every entry into a memory bitmap. Prints the
// figures with the goals; it checks nothing.
//
//   planner_bench [folder]     (a temp folder by default)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/items/fill_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/logic/monthgrid.h"
#include "timemgr/views/logic/yeargrid.h"
#include "timemgr/views/monthlist.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/taskfill.h"
#include "timemgr/views/todolist.h"
#include "timemgr/views/weeklist.h"
#include "timemgr/views/yearlist.h"

using namespace timemgr;
using Clock = std::chrono::steady_clock;

namespace {

// The calendars spread their records over 1,826 days: the offsets from the first day run from 0 to
// 1,825, and the step ranges further down are chosen to stay under that.
constexpr int kYears = 5;
constexpr int kDays = 365 * kYears + 1;
constexpr int kWidth = 1000, kHeight = 700;

// Milliseconds since a moment. SendMessageA returns only after the window has handled the message,
// so a span taken around it holds the whole paint.
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Builds the preferences without a stored file: the number defaults from PrefKeys go to their byte
// offsets, and what has another kind stays zero from the value initialisation. The sixteen view
// flags are then set to 1 for the day, week, month and year views alike, so the fills are not made
// cheaper by entries left out.
PrefRecord Defaults() {
    PrefRecord p{};
    for (const PrefKey& k : PrefKeys)
        if (k.kind == PrefKind::kNumber)
            *reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&p) + k.offset) = k.number;
    p.WeekViewIncomplete = p.WeekViewComplete = p.WeekViewGroup = p.WeekViewRepeating = 1;
    p.MonthViewIncomplete = p.MonthViewComplete = p.MonthViewGroup = p.MonthViewRepeating = 1;
    p.YearViewIncomplete = p.YearViewComplete = p.YearViewGroup = p.YearViewRepeating = 1;
    p.DayViewIncomplete = p.DayViewComplete = p.DayViewGroup = p.DayViewRepeating = 1;
    return p;
}

// `count` appointments over five years from `first` for ANNA: one in 50
// a group item with BOB, one in 500 a weekly repeating one. A calendar of
// that size from an earlier run is kept; one of another size is written
// again.
bool Write(const std::string& base, int count, uint32_t first) {
    // A calendar that opens is judged by its count alone, so after a change to the records written
    // below, an old calendar with the same count would still be used. Delete the folder to get the
    // new contents.
    if (HAPPDB old = OPEN_APPOINT(base.c_str(), "", "", 0)) {
        const bool same = COUNT_APPOINTMENTS(old) == static_cast<uint32_t>(count);
        CLOSE_APPOINT(old);
        if (same) return true;
        for (const char* ext : {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"})
            DeleteFileA((base + ext).c_str());
    }
    HAPPDB cal = CREATE_APPOINT(base.c_str(), "bench", "", "");
    if (!cal) return false;
    BEGIN_APPCHANGE(cal);
    for (int i = 0; i < count; ++i) {
        // Spreads the items evenly and in rising date order: with 20,000 items number 10,000 falls
        // on day 913, and the last one on day 1,825. The product is taken in 64 bits so that a
        // larger count cannot overflow it.
        const uint32_t day = first + static_cast<uint32_t>(static_cast<int64_t>(i) * kDays / count);
        // Starts lie between 420 and 1139. As 97 and 720 have no common factor, 720 items in a row
        // all start at different times: item 0 at 420, item 1 at 517. The length cycles through
        // 30, 60, 90 and 120.
        const int16_t at = static_cast<int16_t>(420 + (i * 97) % 720);
        AppImage r = AppNewRecord(day, at, static_cast<int16_t>(at + 30 + (i % 4) * 30), cvnappdb::kFlagConfirmed,
                                  "ANNA", "ANNA");
        // The id and the notes come before the record is added, so whatever these calls put into
        // the image is stored with it. The group members' images below are copies of this one and
        // carry the same id.
        AppNewId(r.data());
        WRITE_APPNOTES(cal, r.data(), "Meeting with a customer about the next order");
        // Remainder 7 of 500 is also remainder 7 of 50, so it never meets the group test for 3. In
        // 20,000 items this gives 40 repeating and 400 group ones.
        if (i % 500 == 7) {
            codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
            codec::put<AppRecord::RuleKind>(r.data(), kRuleWeekly);
            codec::put<AppRecord::EndKind>(r.data(), kEndNone);
            ADD_APP(cal, r.data(), 1);
        } else if (i % 50 == 3) {
            codec::put_text<AppRecord::Owner>(r.data(), cvnappdb::kGroupOwner);
            codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
            // A group item is one record under the group owner, added with 0 where the other items
            // pass 1. Its number n is kept, because the user list, the rewrite and both members'
            // index entries refer to it.
            const uint32_t n = ADD_APP(cal, r.data(), 0);
            std::vector<uint8_t> list(AppUserList::SizeFor(2), 0);
            codec::put<AppUserList::Count>(list.data(), 2);
            codec::put_text(list.data(), AppUserList::NameAt(0), 9, "ANNA");
            codec::put_text(list.data(), AppUserList::NameAt(1), 9, "BOB");
            WRITE_APPUSERLIST(cal, r.data(), list.data(), static_cast<uint32_t>(list.size()));
            // The record is written again at n after its user list, so that a change the list call
            // makes to the image reaches the file too.
            WRITE_APP(cal, r.data(), n);
            for (const char* member : {"ANNA", "BOB"}) {
                // A copy takes the member's name, so r keeps the group owner. Both members' index
                // entries lead to the same record n.
                AppImage k = r;
                codec::put_text<AppRecord::Owner>(k.data(), member);
                ADD_APPINDEXES(cal, k.data(), n);
            }
        } else {
            ADD_APP(cal, r.data(), 1);
        }
        // Changes are bracketed by the thousand. At item 19,999 of 20,000 the bracket is closed
        // and an empty one opened, which the call after the loop closes, so the calls stay paired
        // for whatever count is given.
        if (i % 1000 == 999) {
            END_APPCHANGE(cal);
            BEGIN_APPCHANGE(cal);
        }
    }
    END_APPCHANGE(cal);
    CLOSE_APPOINT(cal);
    return true;
}

// The grid and each entry painted into a memory bitmap.
class Painter {
public:
    // The bitmap is made from the screen's DC, not from the new memory DC: that one starts with a
    // monochrome bitmap of one pixel, and a bitmap compatible with it would have no colours. The
    // object it displaces is kept for the destructor.
    Painter() {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    // The old object goes back first, since a bitmap must not be deleted while it is selected into
    // a DC.
    ~Painter() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // PRF_CLIENT asks the list for its own client area without its child windows, so the entries
    // are sent the message one by one. Works only on a week list, as it reads the entries from
    // WeekListStateOf.
    void Paint(HWND list) {
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
        for (HWND e : WeekListStateOf(list)->entries) {
            // IsWindowVisible also looks at the parents, so the host window must be visible or the
            // entries would be skipped and the paint figures would be too small.
            if (!IsWindowVisible(e)) continue;
            RECT r;
            GetWindowRect(e, &r);
            // The two corners go from screen to list coordinates. Each entry draws from its own
            // 0,0, so the viewport origin is moved to its place and then set back for the next
            // entry and the next paint.
            MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&r), 2);
            SetViewportOrgEx(dc_, r.left, r.top, nullptr);
            SendMessageA(e, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
            SetViewportOrgEx(dc_, 0, 0, nullptr);
        }
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The results of one size and column count: times in milliseconds, fillShare a fraction from 0 to
// 1 that main prints as a percentage. The worst values start at 0 and are only raised.
struct Figures {
    double open = 0, dayMean = 0, dayWorst = 0, pageMean = 0, pageWorst = 0, scrollMean = 0, scrollWorst = 0;
    double fillShare = 0;  // of the day and page steps, the refill's part
    size_t entries = 0;
};

// Measures one column count on one calendar with a list window of its own. The painter is made
// before the clock starts, so the opening time covers the calendar, the window, the first fill and
// the first paint, but not the making of the bitmap.
Figures Run(HWND host, const std::string& base, const PrefRecord& prefs, int columns, uint32_t first) {
    Figures f;
    const int view = columns == 1 ? kFillDay : kFillWeek;
    Painter painter;
    auto start = Clock::now();
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 0);
    HWND list = CreateWindowExA(0, kWeekListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                host, reinterpret_cast<HMENU>(1300), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(list, PLM_SETDAYCOLUMNS, static_cast<WPARAM>(columns), 0);
    SendMessageA(list, PLM_SETINTERVAL, 30, 1);
    // The furthest walk is that of 14 columns: 100 days in, 200 day steps and 100 pages of 14 days
    // end at day 1,700, and the columns shown there reach day 1,713 of 1,826.
    uint32_t date = first + 100;  // the steps stay inside the five years
    double filling = 0, stepping = 0;
    // One refill and one paint at the current date. Both sums are taken from the same start, so
    // stepping includes filling and their quotient is the refill's share. They run over 301 steps,
    // the opening one among them.
    auto step = [&] {
        const auto t = Clock::now();
        AppFillList(list, cal, &prefs, "ANNA", "ANNA", date, static_cast<uint16_t>(columns), view, 1);
        filling += Ms(t);
        painter.Paint(list);
        stepping += Ms(t);
    };
    step();
    f.open = Ms(start);
    f.entries = WeekListStateOf(list)->entries.size();
    // Moves the date by so many days before each step. The date is moved outside the clock, and
    // step reads it through its capture.
    auto timed = [&](int n, int by, double& mean, double& worst) {
        double total = 0;
        for (int i = 0; i < n; ++i) {
            date += static_cast<uint32_t>(by);
            const auto t = Clock::now();
            step();
            const double ms = Ms(t);
            total += ms;
            worst = std::max(worst, ms);
        }
        mean = total / n;
    };
    timed(200, 1, f.dayMean, f.dayWorst);
    timed(100, columns, f.pageMean, f.pageWorst);
    f.fillShare = stepping > 0 ? filling / stepping : 0;
    // All rows of a day, one line at a time from the top.
    SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
    double total = 0;
    int lines = 0;
    // With an interval of 30 minutes, 48 lines make up 24 hours. No refill takes place here: the
    // figure is that of the scroll message and a full paint.
    for (int i = 0; i < 48; ++i) {
        const auto t = Clock::now();
        SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
        painter.Paint(list);
        const double ms = Ms(t);
        total += ms;
        f.scrollWorst = std::max(f.scrollWorst, ms);
        ++lines;
    }
    f.scrollMean = total / lines;
    // The window goes before the calendar it was filled from is closed.
    DestroyWindow(list);
    CLOSE_APPOINT(cal);
    return f;
}

// A monthly or yearly grid: opening (calendar, first fill and paint) and
// 100 pages, each a refill and a paint, forth and back inside the years.
struct PageFigures {
    double open = 0, mean = 0, worst = 0;
};

// Works as Run does, but draws with a single WM_PRINTCLIENT to the grid instead of using Painter,
// which needs the state of a week list.
PageFigures RunPages(HWND host, const std::string& base, const PrefRecord& prefs, bool yearly, uint32_t first) {
    PageFigures f;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto start = Clock::now();
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 0);
    HWND list = CreateWindowExA(0, yearly ? kYearListClass : kMonthListClass, "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, host, reinterpret_cast<HMENU>(1300), GetModuleHandleA(nullptr), nullptr);
    int32_t date = static_cast<int32_t>(first);
    auto page = [&] {
        const int32_t firstOfPage = yearly ? YearViewFirstDate(date, prefs.YearFirstMonth) : ViewFirstOfMonth(date);
        // A year page asks for 366 days in leap and common years alike, so the last day of a leap
        // year is not lost. A month page asks for the days of its own month.
        AppFillList(list, cal, &prefs, "ANNA", "ANNA", static_cast<uint32_t>(firstOfPage),
                    static_cast<uint16_t>(yearly ? 366 : MONTHDAYS(firstOfPage)), yearly ? kFillYear : kFillMonth, 1);
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    };
    page();
    f.open = Ms(start);
    double total = 0;
    for (int i = 0; i < 100; ++i) {
        // Months: 50 on, 50 back; years: four on, four back, and again.
        const bool on = yearly ? (i / 4) % 2 == 0 : i < 50;
        // The date moves before the clock starts. From January 2020, 50 months on is March 2024,
        // and four years on is 2024, so both walks turn round before they leave the filled years.
        date = yearly ? (on ? NEXTYEAR(date) : PREVYEAR(date)) : (on ? NEXTMONTH(date) : PREVMONTH(date));
        const auto t = Clock::now();
        page();
        const double ms = Ms(t);
        total += ms;
        f.worst = std::max(f.worst, ms);
    }
    f.mean = total / 100;
    DestroyWindow(list);
    CLOSE_APPOINT(cal);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return f;
}

// `count` tasks of ANNA over five years, priorities and spans mixed.
bool WriteTasks(const std::string& base, int count, uint32_t first) {
    if (HAPPDB old = OPEN_APPOINT(base.c_str(), "", "", 0)) {
        const bool same = COUNT_TODOS(old) == static_cast<uint32_t>(count);
        CLOSE_APPOINT(old);
        if (same) return true;
        for (const char* ext : {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"})
            DeleteFileA((base + ext).c_str());
    }
    HAPPDB cal = CREATE_APPOINT(base.c_str(), "bench", "", "");
    if (!cal) return false;
    BEGIN_APPCHANGE(cal);
    for (int i = 0; i < count; ++i) {
        std::array<uint8_t, TaskRecord::kSize> r{};
        // 5,000 tasks over 1,826 days are between two and three a day: task 2,500 is due on day
        // 913.
        const uint32_t due = first + static_cast<uint32_t>(static_cast<int64_t>(i) * kDays / count);
        codec::put<TaskRecord::Due>(r.data(), due);
        // Tasks 0, 3, 6 and so on have no commencing date, stored as 0. The others begin 0 to 19
        // days before they are due: task 25 begins 5 days before.
        codec::put<TaskRecord::Commence>(r.data(), i % 3 ? due - static_cast<uint32_t>(i % 20) : 0);
        codec::put<TaskRecord::Flags>(r.data(), static_cast<uint16_t>(i % 4));
        codec::put_text<TaskRecord::Owner>(r.data(), "ANNA");
        codec::put_text<TaskRecord::SetBy>(r.data(), "ANNA");
        TaskNewId(r.data());
        WRITE_TODONOTES(cal, r.data(), "Send the offer to the customer");
        ADD_TODO(cal, r.data(), 1);
        if (i % 1000 == 999) {
            END_APPCHANGE(cal);
            BEGIN_APPCHANGE(cal);
        }
    }
    END_APPCHANGE(cal);
    CLOSE_APPOINT(cal);
    return true;
}

// The task list: opening, a re-sort each way, 100 strip steps.
struct TaskFigures {
    // Milliseconds throughout. A re-sort is a complete refill in the other order with its paint,
    // while a strip step only moves the first date and paints.
    double open = 0, byDate = 0, byPriority = 0, stepMean = 0, stepWorst = 0;
    double walkByDate = 0, walkByPriority = 0, walkAndTexts = 0;  // the store's share of a re-sort
};

TaskFigures RunTasks(HWND host, const std::string& base, const PrefRecord& prefs, uint32_t first) {
    TaskFigures f;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // TaskFillList takes the users from this block and not as arguments, so both names must be in
    // place before the first fill. Copying with the size of the field keeps the names terminated.
    CalendarWindowBlock block;
    lstrcpynA(block.shownUser, "ANNA", sizeof block.shownUser);
    lstrcpynA(block.signedInUser, "ANNA", sizeof block.signedInUser);
    auto start = Clock::now();
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 0);
    HWND list = CreateWindowExA(0, kTodoListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                host, reinterpret_cast<HMENU>(1300), GetModuleHandleA(nullptr), nullptr);
    // Starting at day 400, the 100 strip steps end at day 500, well inside the tasks' dates.
    int32_t date = static_cast<int32_t>(first) + 400;
    auto fill = [&](bool byPriority) {
        SendMessageA(list, PLM_SETDATE, 1, date);
        TaskFillList(list, cal, &block, &prefs, byPriority);
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    };
    // The opening is by priority, the next fill by date and the last by priority again, so each
    // timed re-sort really changes the order.
    fill(true);
    f.open = Ms(start);
    auto t = Clock::now();
    fill(false);
    f.byDate = Ms(t);
    t = Clock::now();
    fill(true);
    f.byPriority = Ms(t);
    double total = 0;
    for (int i = 0; i < 100; ++i) {
        // A strip step as the view makes it: the new first date and a paint.
        ++date;
        const auto s = Clock::now();
        SendMessageA(list, PLM_SETDATE, 1, date);
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        const double ms = Ms(s);
        total += ms;
        f.stepWorst = std::max(f.stepWorst, ms);
    }
    f.stepMean = total / 100;
    // What the store takes of a re-sort: the walk alone each way, and the
    // walk by date reading every text, in one bracket as the fill has it.
    for (int way = 0; way < 3; ++way) {
        // The buffer has room for the longest text and is allocated before the clock starts, so
        // its cost is not charged to the store.
        std::unique_ptr<char[]> text(new char[cvnappdb::kTextMax]);
        t = Clock::now();
        // The walk runs even when the bracket was not granted, but it is ended only if it was
        // begun.
        const bool held = BEGIN_APPCHANGE(cal) != 0;
        // The three passes walk by date, by priority, and by date with the notes. The last less
        // the first is roughly the cost of reading the texts. A text that cannot be read is
        // treated as empty.
        TaskWalkUser(cal, "ANNA", way == 1, [&](uint32_t, const uint8_t* r) {
            if (way == 2 && !READ_TODONOTES(cal, r, text.get())) text[0] = 0;
            return true;
        });
        if (held) END_APPCHANGE(cal);
        (way == 0 ? f.walkByDate : way == 1 ? f.walkByPriority : f.walkAndTexts) = Ms(t);
    }
    DestroyWindow(list);
    CLOSE_APPOINT(cal);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return f;
}

}  // namespace

// Prepares the planner's shared state, writes or reuses the calendars, runs the views over the
// smaller size and then the larger, and compares the two. A missed goal is only printed: the exit
// code is 1 when the classes do not register or a calendar cannot be written.
int main(int argc, char** argv) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    // The path from GetTempPathA ends in a backslash, so the name is appended directly. The folder
    // is left in place at the end, which lets the next run reuse the calendars.
    std::string folder = argc > 1 ? argv[1] : std::string(temp) + "planner_bench";
    CreateDirectoryA(folder.c_str(), nullptr);

    // The instance, the preferences and the drawing objects are set up before the classes are
    // registered and the first list is made. The drawing objects are deleted after the host and
    // its lists are gone.
    PlannerInstanceState& p = Planner();
    p.instance = GetModuleHandleA(nullptr);
    p.prefs = std::make_unique<PrefRecord>(Defaults());
    FrameCreateDrawing();
    if (!WeekListRegister(p.instance) || !MonthListRegister(p.instance) || !YearListRegister(p.instance) ||
        !TodoListRegister(p.instance)) {
        std::printf("the planner classes did not register\n");
        return 1;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = p.instance;
    wc.lpszClassName = "PlannerBenchHost";
    RegisterClassA(&wc);
    // The parent of the lists is a real, visible window, since Painter skips entries whose parents
    // are hidden.
    HWND host = CreateWindowExA(0, wc.lpszClassName, "planner bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, p.instance, nullptr);

    const uint32_t first = static_cast<uint32_t>(DATETOJULIAN(1, 1, 2020));
    const int sizes[2] = {2000, 20000};
    std::printf("planner: %d x %d pixels, interval 30; figures in ms (mean / worst)\n", kWidth, kHeight);
    // Indexed by size, with 2,000 first, and then by column count in the order 1, 7, 14. The
    // comparison after the loops depends on both orders.
    Figures all[2][3];
    PageFigures pages[2][2];  // by size: monthly, yearly
    for (int s = 0; s < 2; ++s) {
        const std::string base = folder + "\\PLAN" + std::to_string(sizes[s]);
        const auto t = Clock::now();
        // When the calendar is reused, the time printed below is just that of opening and counting
        // it.
        if (!Write(base, sizes[s], first)) {
            std::printf("could not write the calendar %s\n", base.c_str());
            return 1;
        }
        std::printf("%6d appointments written in %.0f ms\n", sizes[s], Ms(t));
        const int columns[3] = {1, 7, 14};
        for (int c = 0; c < 3; ++c) {
            const Figures f = Run(host, base, *p.prefs, columns[c], first);
            all[s][c] = f;
            std::printf("%6d appts, %2d column%s (%3zu entries): open %6.1f  day step %5.2f / %6.2f  page step %5.2f / "
                        "%6.2f  scroll line %5.2f / %6.2f  refill %2.0f%%\n",
                        sizes[s], columns[c], columns[c] == 1 ? " " : "s", f.entries, f.open, f.dayMean, f.dayWorst,
                        f.pageMean, f.pageWorst, f.scrollMean, f.scrollWorst, 100 * f.fillShare);
        }
        for (int v = 0; v < 2; ++v) {
            const PageFigures f = RunPages(host, base, *p.prefs, v == 1, first);
            pages[s][v] = f;
            std::printf("%6d appts, %s grid: open %6.1f  %s page %6.2f / %6.2f\n", sizes[s], v ? "yearly " : "monthly",
                        f.open, v ? "year " : "month", f.mean, f.worst);
        }
    }
    std::printf("goals: every step within 50 ms; the 20,000 figures within twice the 2,000 ones\n");
    for (int c = 0; c < 3; ++c) {
        const Figures &small = all[0][c], &large = all[1][c];
        // The 50 ms goal is held against the worst single step at 20,000 items. The opening and
        // the scroll lines are printed above but not judged.
        const double worst = std::max(large.dayWorst, large.pageWorst);
        std::printf("  %2d columns: worst step %.2f ms (%s); day step %.2fx, page step %.2fx of the 2,000 figures\n",
                    c == 0 ? 1 : c == 1 ? 7 : 14, worst, worst <= 50 ? "met" : "missed", large.dayMean / small.dayMean,
                    large.pageMean / small.pageMean);
    }
    std::printf("goals: a month page within 100 ms, a year page within 300 ms; the 20,000 figures within twice the "
                "2,000 ones\n");
    for (int v = 0; v < 2; ++v) {
        const PageFigures &small = pages[0][v], &large = pages[1][v];
        const double goal = v ? 300 : 100;
        std::printf("  %s: worst page %.2f ms (%s); page %.2fx of the 2,000 figures\n", v ? "yearly " : "monthly",
                    large.worst, large.worst <= goal ? "met" : "missed", large.mean / small.mean);
    }
    const std::string tasks = folder + "\\TASK5000";
    if (!WriteTasks(tasks, 5000, first)) {
        std::printf("could not write the calendar %s\n", tasks.c_str());
        return 1;
    }
    const TaskFigures tf = RunTasks(host, tasks, *p.prefs, first);
    std::printf("  5000 tasks: open %6.1f  re-sort by date %6.1f  by priority %6.1f  strip step %6.2f / %6.2f\n", tf.open,
                tf.byDate, tf.byPriority, tf.stepMean, tf.stepWorst);
    std::printf("  of which the store: walk by date %6.1f  by priority %6.1f  walk by date reading the texts %6.1f\n",
                tf.walkByDate, tf.walkByPriority, tf.walkAndTexts);
    const double resort = std::max(tf.byDate, tf.byPriority);
    std::printf("goal: a re-sort within 200 ms: %.1f ms (%s)\n", resort, resort <= 200 ? "met" : "missed");
    DestroyWindow(host);
    FrameDeleteDrawing();
    return 0;
}
