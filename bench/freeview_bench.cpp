// Times the free-time and people grids under Wine on a calendar of 20,000
// appointments shared by 20 users over five years (one in 50 a group item
// of two users, one in 500 a weekly repeating one): the free-time grid with
// all 20 users over 14 days and the people grid with 200 users on one day
// (opening, 100 day steps each a refill of every user and a paint, a
// scroll through all rows), and the day search of the free-time view for
// a slot found after 30 busy days. Painting is really done, into a memory
// bitmap. Prints the figures with the goals; it checks nothing.
//
//   freeview_bench [folder]     (a temp folder by default)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/items/records.h"
#include "timemgr/views/busyfill.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/freelist.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/peoplelist.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"

using namespace timemgr;
using Clock = std::chrono::steady_clock;

namespace {

// 20,000 items over 1,826 days make about 11 a day. kPeople is ten times kUsers, so 180 of the
// people have no appointments of their own.
constexpr int kYears = 5, kDays = 365 * kYears + 1, kCount = 20000, kUsers = 20, kPeople = 200;
constexpr int kWidth = 1000, kHeight = 700;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Gives names such as U007. The nine bytes are the width of a name in the user list that AddKeyed
// writes.
std::string User(int i) {
    char name[9];
    std::snprintf(name, sizeof name, "U%03d", i);
    return name;
}

// Builds the preferences from the PrefKeys table, writing each numeric default at its offset in
// the record. Entries of another kind are passed over and stay zero.
PrefRecord Defaults() {
    PrefRecord p{};
    for (const PrefKey& k : PrefKeys)
        if (k.kind == PrefKind::kNumber)
            *reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&p) + k.offset) = k.number;
    // Set after the table's defaults so that these view flags win over them: the grids are to show
    // the group, repeating and incomplete items.
    p.FreeViewIncomplete = p.FreeViewComplete = p.FreeViewGroup = p.FreeViewRepeating = 1;
    p.PeopleViewIncomplete = p.PeopleViewComplete = p.PeopleViewGroup = 1;
    p.SiestaStart = p.SiestaEnd = -1;
    return p;
}

// Adds one group item that several members share. There is a single record, owned by kGroupOwner,
// and an index entry for each member that leads to its number. ADD_APP gets 0 here, where the
// other adds pass 1, and the entries are made by hand at the end. Returns the record number.
uint32_t AddKeyed(HAPPDB cal, AppImage& r, const std::vector<std::string>& members) {
    codec::put_text<AppRecord::Owner>(r.data(), cvnappdb::kGroupOwner);
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
    const uint32_t n = ADD_APP(cal, r.data(), 0);
    std::vector<uint8_t> list(AppUserList::SizeFor(members.size()), 0);
    codec::put<AppUserList::Count>(list.data(), static_cast<uint16_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) codec::put_text(list.data(), AppUserList::NameAt(i), 9, members[i]);
    WRITE_APPUSERLIST(cal, r.data(), list.data(), static_cast<uint32_t>(list.size()));
    // The user list is written after the record was added, so the image is stored once more under
    // the same number.
    WRITE_APP(cal, r.data(), n);
    for (const std::string& m : members) {
        // A copy takes the member's name as owner for the index entry; r itself keeps the group
        // owner it was stored with.
        AppImage k = r;
        codec::put_text<AppRecord::Owner>(k.data(), m);
        ADD_APPINDEXES(cal, k.data(), n);
    }
    return n;
}

// The calendar, and for U000 a working day taken on each of the 30 days
// from `busy`. One of that size from an earlier run is kept.
bool Write(const std::string& base, uint32_t first, uint32_t busy) {
    if (HAPPDB old = OPEN_APPOINT(base.c_str(), "", "", 0)) {
        // A full calendar holds 20,030 records, the 30 days away included, so the test is for at
        // least kCount and not for an equal number. A smaller one is closed before its files are
        // deleted.
        const bool same = COUNT_APPOINTMENTS(old) >= static_cast<uint32_t>(kCount);
        CLOSE_APPOINT(old);
        if (same) return true;
        for (const char* ext : {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"})
            DeleteFileA((base + ext).c_str());
    }
    HAPPDB cal = CREATE_APPOINT(base.c_str(), "bench", "", "");
    if (!cal) return false;
    BEGIN_APPCHANGE(cal);
    for (int i = 0; i < kCount; ++i) {
        // Spreads the items evenly and in date order: item 10,000 falls on day 913 and the last
        // one on day 1,825.
        const uint32_t day = first + static_cast<uint32_t>(static_cast<int64_t>(i) * kDays / kCount);
        // Starts lie between 07:00 and 18:59. With lengths of 30 to 120 minutes an item ends by
        // 20:59, so none runs past midnight.
        const int16_t at = static_cast<int16_t>(420 + (i * 97) % 720);
        const std::string owner = User(i % kUsers);
        AppImage r = AppNewRecord(day, at, static_cast<int16_t>(at + 30 + (i % 4) * 30), cvnappdb::kFlagConfirmed,
                                  owner.c_str(), owner.c_str());
        AppNewId(r.data());
        WRITE_APPNOTES(cal, r.data(), "Meeting with a customer about the next order");
        // A remainder of 7 by 500 is also 7 by 50, so this case and the next never meet. They give
        // 40 repeating and 400 group items.
        if (i % 500 == 7) {
            codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
            codec::put<AppRecord::RuleKind>(r.data(), kRuleWeekly);
            codec::put<AppRecord::EndKind>(r.data(), kEndNone);
            ADD_APP(cal, r.data(), 1);
        } else if (i % 50 == 3) {
            AddKeyed(cal, r, {owner, User((i + 1) % kUsers)});
        } else {
            ADD_APP(cal, r.data(), 1);
        }
        // Splits the writing into brackets of 1,000 items. The last item also opens a new bracket;
        // the days away go into that one, and the call after them closes it.
        if (i % 1000 == 999) {
            END_APPCHANGE(cal);
            BEGIN_APPCHANGE(cal);
        }
    }
    for (uint32_t d = busy; d < busy + 30; ++d) {
        // The whole day from 00:00 to 23:59, so that no working hour is left on which U000 could
        // be free.
        AppImage r = AppNewRecord(d, 0, 1439, cvnappdb::kFlagConfirmed, "U000", "U000");
        AppNewId(r.data());
        WRITE_APPNOTES(cal, r.data(), "Away");
        ADD_APP(cal, r.data(), 1);
    }
    END_APPCHANGE(cal);
    CLOSE_APPOINT(cal);
    return true;
}

// Owns a memory bitmap the size of the grids, so that a grid can be painted in full whether or not
// its window is visible or has anything to repaint.
class Painter {
public:
    Painter() {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        // Made to match the screen and not dc_: a new memory DC holds a monochrome bitmap, and one
        // made to match it would be monochrome too.
        bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Painter() {
        // The bitmap must be out of the DC before it is deleted, since GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // SendMessage returns when the grid has handled the message, so the painting falls within the
    // time measured around this call.
    void Paint(HWND grid) { SendMessageA(grid, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

struct Figures {
    double open = 0, stepMean = 0, stepWorst = 0, scrollMean = 0, scrollWorst = 0;
    int scrollLines = 0;
};

// Opening, 100 day steps and a scroll through all rows, with `refill`
// filling the grid for a date.
template <class Refill>
Figures Time(HWND grid, uint32_t date, UINT scroll, const Refill& refill) {
    // The times are in milliseconds. Each one covers the refill or scroll together with the paint
    // that follows, as a user would wait for both.
    Figures f;
    Painter painter;
    auto start = Clock::now();
    refill(date);
    painter.Paint(grid);
    f.open = Ms(start);
    double total = 0;
    for (int i = 0; i < 100; ++i) {
        const auto t = Clock::now();
        // The date moves on before the refill, so the first step shows the day after the opening
        // one and no step repeats it.
        refill(++date);
        painter.Paint(grid);
        const double ms = Ms(t);
        total += ms;
        f.stepWorst = std::max(f.stepWorst, ms);
    }
    f.stepMean = total / 100;
    // Starts the scroll from the top; the jump itself is not timed.
    SendMessageA(grid, scroll, SB_TOP, 0);
    total = 0;
    // The 2,000 is a bound in case the bottom is never seen; the tests below normally end the
    // loop. A line is counted before they run, so the division after the loop never meets zero.
    for (int i = 0; i < 2000; ++i) {
        const auto t = Clock::now();
        SendMessageA(grid, scroll, SB_LINEDOWN, 0);
        painter.Paint(grid);
        const double ms = Ms(t);
        total += ms;
        f.scrollWorst = std::max(f.scrollWorst, ms);
        ++f.scrollLines;
        // The bottom reached: the last line moved nothing.
        {
            const FreeListState* fs = FreeListStateOf(grid);
            const PeopleListState* ps = PeopleListStateOf(grid);
            // The bottom is where the visible rows reach midnight. At 15 minutes a row, 40 visible
            // rows cover 600 minutes, so the scroll ends with 14:00 as the first time.
            if (fs && fs->grid.firstTime + fs->grid.visibleRows * fs->grid.interval >= 1440) break;
            if (ps && ps->grid.firstPerson >= PeoplePersonRange(ps->grid)) break;
        }
    }
    f.scrollMean = total / f.scrollLines;
    return f;
}

void Print(const char* what, const Figures& f) {
    std::printf("%s: open %6.1f  day step %6.2f / %6.2f  scroll line %5.2f / %6.2f (%d lines)\n", what, f.open,
                f.stepMean, f.stepWorst, f.scrollMean, f.scrollWorst, f.scrollLines);
}

}  // namespace

int main(int argc, char** argv) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string folder = argc > 1 ? argv[1] : std::string(temp) + "freeview_bench";
    CreateDirectoryA(folder.c_str(), nullptr);

    PlannerInstanceState& p = Planner();
    p.instance = GetModuleHandleA(nullptr);
    p.prefs = std::make_unique<PrefRecord>(Defaults());
    // A reference into the planner's state, used by the fills and the search below, so p.prefs
    // must not be replaced while they run.
    const PrefRecord& prefs = *p.prefs;
    FrameCreateDrawing();
    if (!FreeListRegister(p.instance) || !PeopleListRegister(p.instance)) {
        std::printf("the grid classes did not register\n");
        return 1;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = p.instance;
    wc.lpszClassName = "FreeBenchHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "free bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, p.instance, nullptr);

    const uint32_t first = static_cast<uint32_t>(DATETOJULIAN(1, 1, 2020));
    // The grids start at day 100 and step 100 days on, so even with 14 columns they stay well
    // before the days U000 is away.
    const uint32_t busy = first + 400;
    const std::string base = folder + "\\SHARED20";
    // When a calendar from an earlier run is kept, the figure printed is the time of that check
    // and not of writing.
    auto t = Clock::now();
    if (!Write(base, first, busy)) {
        std::printf("could not write the calendar %s\n", base.c_str());
        return 1;
    }
    std::printf("%d appointments of %d users written in %.0f ms; %d x %d pixels; figures in ms (mean / worst)\n",
                kCount, kUsers, Ms(t), kWidth, kHeight);
    // Write closes its own handle whether it made the calendar or kept one, so it is opened here
    // for the fills.
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 0);
    std::vector<std::string> users;
    for (int i = 0; i < kUsers; ++i) users.push_back(User(i));

    HWND free = CreateWindowExA(0, kFreeListClass, "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, host,
                                reinterpret_cast<HMENU>(1300), p.instance, nullptr);
    SendMessageA(free, PLM_SETDAYCOLUMNS, 14, 0);
    SendMessageA(free, PLM_SETINTERVAL, 15, 1);
    const Figures ff = Time(free, first + 100, WM_VSCROLL, [&](uint32_t date) {
        // The old items go first and the new date is set before the users are filled in, so one
        // refill carries nothing over from the last.
        SendMessageA(free, PLM_RESETITEMS, 0, 0);
        SendMessageA(free, PLM_SETDATE, 0, static_cast<LPARAM>(date));
        SendMessageA(free, PLM_SETFIRSTWEEKDAY, static_cast<WPARAM>(SundayWeekday(static_cast<int32_t>(date))), 0);
        for (const std::string& u : users)
            ViewAddBusy(free, 0, cal, &prefs, u.c_str(), "U000", static_cast<int32_t>(date), 14, kFillFree);
    });
    Print("free time, 20 users x 14 days, interval 15", ff);
    DestroyWindow(free);

    HWND people = CreateWindowExA(0, kPeopleListClass, "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, host,
                                  reinterpret_cast<HMENU>(1300), p.instance, nullptr);
    std::vector<std::string> persons;
    for (int i = 0; i < kPeople; ++i) persons.push_back(User(i));
    const Figures pf = Time(people, first + 100, WM_VSCROLL, [&](uint32_t date) {
        SendMessageA(people, PLM_RESETITEMS, 0, 0);
        SendMessageA(people, PLM_SETDATE, 0, static_cast<LPARAM>(date));
        // The count comes before the names and items, which refer to a person by index.
        SendMessageA(people, PLM_SETPEOPLECOUNT, persons.size(), 0);
        for (size_t i = 0; i < persons.size(); ++i) {
            // Passes a pointer into persons, which stays unchanged until after the window is
            // destroyed.
            SendMessageA(people, PLM_SETPERSONNAME, i, reinterpret_cast<LPARAM>(persons[i].c_str()));
            ViewAddBusy(people, i, cal, &prefs, persons[i].c_str(), "U000", static_cast<int32_t>(date), 1, kFillPeople);
        }
    });
    Print("people, 200 users on one day", pf);
    DestroyWindow(people);

    // 60 minutes free for all 20 in working hours, from the first of the
    // 30 days U000 is away.
    FreeRequest r;
    // U000 is away from this day on, so a slot free for all cannot come before the thirty-first
    // day, printed as +30.
    r.from = static_cast<int32_t>(busy);
    r.minutes = 60;
    r.workingDayOnly = true;
    FreeWorkTime w;
    w.workStart = prefs.WorkDayStart;
    w.workEnd = prefs.WorkDayEnd;
    w.siestaStart = w.siestaEnd = -1;
    t = Clock::now();
    // All 20 users are marked in the same map for the day asked for, so a minute stays free there
    // only if none of them has it taken.
    const FreeFound found = FreeSearch(r, w, [&](int32_t day, FreeBusyMap* map) {
        ViewMarkBusyDay(map, cal, &prefs, users, "U000", day);
        return true;
    });
    const double search = Ms(t);
    std::printf("day search: found %s day %d (+%d) at %d in %.1f ms\n", found.found ? "on" : "nothing,",
                static_cast<int>(found.day), static_cast<int>(found.day - r.from), found.start, search);
    // The goal is held against the slowest single day step of either grid; opening and scrolling
    // are printed but not judged.
    const double step = std::max(ff.stepWorst, pf.stepWorst);
    std::printf("goals: a step within 150 ms: worst %.2f ms (%s); the search within 1 s: %.1f ms (%s)\n", step,
                step <= 150 ? "met" : "missed", search, search <= 1000 ? "met" : "missed");
    CLOSE_APPOINT(cal);
    DestroyWindow(host);
    // The drawing objects go last, after the windows that paint with them.
    FrameDeleteDrawing();
    return 0;
}
