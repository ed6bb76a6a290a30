// Times the daily and weekly planner (7 and 14 columns) under Wine on a
// calendar of 20,000 appointments over five years (about 11 a day, some
// repeating, some group items) beside one of 2,000: opening (the calendar,
// the first fill and paint), 200 day steps and 100 page steps (each a
// refill and a paint), and a scroll through all rows of a day. Painting is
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
#include "timemgr/views/planner.h"
#include "timemgr/views/weeklist.h"

using namespace timemgr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kYears = 5;
constexpr int kDays = 365 * kYears + 1;
constexpr int kWidth = 1000, kHeight = 700;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

PrefRecord Defaults() {
    PrefRecord p{};
    for (const PrefKey& k : PrefKeys)
        if (k.kind == PrefKind::kNumber)
            *reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&p) + k.offset) = k.number;
    p.WeekViewIncomplete = p.WeekViewComplete = p.WeekViewGroup = p.WeekViewRepeating = 1;
    p.DayViewIncomplete = p.DayViewComplete = p.DayViewGroup = p.DayViewRepeating = 1;
    return p;
}

// `count` appointments over five years from `first` for ANNA: one in 50
// a group item with BOB, one in 500 a weekly repeating one. A calendar of
// that size from an earlier run is kept; one of another size is written
// again.
bool Write(const std::string& base, int count, uint32_t first) {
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
        const uint32_t day = first + static_cast<uint32_t>(static_cast<int64_t>(i) * kDays / count);
        const int16_t at = static_cast<int16_t>(420 + (i * 97) % 720);
        AppImage r = AppNewRecord(day, at, static_cast<int16_t>(at + 30 + (i % 4) * 30), cvnappdb::kFlagConfirmed,
                                  "ANNA", "ANNA");
        AppNewId(r.data());
        WRITE_APPNOTES(cal, r.data(), "Meeting with a customer about the next order");
        if (i % 500 == 7) {
            codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
            codec::put<AppRecord::RuleKind>(r.data(), kRuleWeekly);
            codec::put<AppRecord::EndKind>(r.data(), kEndNone);
            ADD_APP(cal, r.data(), 1);
        } else if (i % 50 == 3) {
            codec::put_text<AppRecord::Owner>(r.data(), cvnappdb::kGroupOwner);
            codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
            const uint32_t n = ADD_APP(cal, r.data(), 0);
            std::vector<uint8_t> list(AppUserList::SizeFor(2), 0);
            codec::put<AppUserList::Count>(list.data(), 2);
            codec::put_text(list.data(), AppUserList::NameAt(0), 9, "ANNA");
            codec::put_text(list.data(), AppUserList::NameAt(1), 9, "BOB");
            WRITE_APPUSERLIST(cal, r.data(), list.data(), static_cast<uint32_t>(list.size()));
            WRITE_APP(cal, r.data(), n);
            for (const char* member : {"ANNA", "BOB"}) {
                AppImage k = r;
                codec::put_text<AppRecord::Owner>(k.data(), member);
                ADD_APPINDEXES(cal, k.data(), n);
            }
        } else {
            ADD_APP(cal, r.data(), 1);
        }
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
    Painter() {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Painter() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    void Paint(HWND list) {
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
        for (HWND e : WeekListStateOf(list)->entries) {
            if (!IsWindowVisible(e)) continue;
            RECT r;
            GetWindowRect(e, &r);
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

struct Figures {
    double open = 0, dayMean = 0, dayWorst = 0, pageMean = 0, pageWorst = 0, scrollMean = 0, scrollWorst = 0;
    double fillShare = 0;  // of the day and page steps, the refill's part
    size_t entries = 0;
};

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
    uint32_t date = first + 100;  // the steps stay inside the five years
    double filling = 0, stepping = 0;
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
    DestroyWindow(list);
    CLOSE_APPOINT(cal);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string folder = argc > 1 ? argv[1] : std::string(temp) + "planner_bench";
    CreateDirectoryA(folder.c_str(), nullptr);

    PlannerInstanceState& p = Planner();
    p.instance = GetModuleHandleA(nullptr);
    p.prefs = std::make_unique<PrefRecord>(Defaults());
    FrameCreateDrawing();
    if (!WeekListRegister(p.instance)) {
        std::printf("the planner classes did not register\n");
        return 1;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = p.instance;
    wc.lpszClassName = "PlannerBenchHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "planner bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, p.instance, nullptr);

    const uint32_t first = static_cast<uint32_t>(DATETOJULIAN(1, 1, 2020));
    const int sizes[2] = {2000, 20000};
    std::printf("planner: %d x %d pixels, interval 30; figures in ms (mean / worst)\n", kWidth, kHeight);
    Figures all[2][3];
    for (int s = 0; s < 2; ++s) {
        const std::string base = folder + "\\PLAN" + std::to_string(sizes[s]);
        const auto t = Clock::now();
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
    }
    std::printf("goals: every step within 50 ms; the 20,000 figures within twice the 2,000 ones\n");
    for (int c = 0; c < 3; ++c) {
        const Figures &small = all[0][c], &large = all[1][c];
        const double worst = std::max(large.dayWorst, large.pageWorst);
        std::printf("  %2d columns: worst step %.2f ms (%s); day step %.2fx, page step %.2fx of the 2,000 figures\n",
                    c == 0 ? 1 : c == 1 ? 7 : 14, worst, worst <= 50 ? "met" : "missed", large.dayMean / small.dayMean,
                    large.pageMean / small.pageMean);
    }
    DestroyWindow(host);
    FrameDeleteDrawing();
    return 0;
}
