// The free-time search over 20 users, each with a year of plain, group
// and repeating appointments that keep every working hour of the year
// taken by someone, but one: the time to find the first 60-minute slot
// free for all (late in the year) and to search the year for a slot that
// is not there. Prints its figures.
//   freetime_bench
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "timemgr/items/freetime.h"
#include "timemgr/items/tests/calfixture.h"

using namespace timemgr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kUsers = 20;
constexpr int kDays = 365;
constexpr int kFreeDay = 300;  // 14:00-15:00 free for all on this day
constexpr int kHours = 8;      // 09:00-17:00

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
std::string User(int u) { return "USER" + std::to_string(u); }

}  // namespace

int main() {
    testcal::Calendar cal("FREEBENCH");
    if (!cal.Handle()) {
        std::fprintf(stderr, "cannot create the calendar\n");
        return 1;
    }
    const uint32_t first = static_cast<uint32_t>(DATETOJULIAN(1, 1, 2024));
    size_t items = 0;
    auto start = Clock::now();
    for (int d = 0; d < kDays; ++d) {
        const uint32_t day = first + static_cast<uint32_t>(d);
        for (int u = 0; u < kUsers; ++u) {
            const std::string name = User(u);
            // Each user holds one working hour a day; together they hold all.
            const int hour = (u + d) % kHours;
            if (!(d == kFreeDay && hour == 5)) {
                const int16_t s = static_cast<int16_t>(540 + 60 * hour);
                items += cal.Plain(AppNewRecord(day, s, static_cast<int16_t>(s + 60), cvnappdb::kFlagConfirmed, name,
                                                name), "hour") != 0;
            }
            // And an evening one.
            items += cal.Plain(AppNewRecord(day, 1140, 1200, cvnappdb::kFlagConfirmed, name, name), "evening") != 0;
        }
        // A weekly group meeting of five users at 08:00.
        if (d % 7 == 0)
            for (int g = 0; g < kUsers; g += 5)
                items += cal.Group(AppNewRecord(day, 480, 540, cvnappdb::kFlagConfirmed, User(g), User(g)),
                                   {User(g), User(g + 1), User(g + 2), User(g + 3), User(g + 4)}, "team") != 0;
    }
    // Every user has a daily repeating lunch at 12:00-12:30 (inside the
    // hours the plain items already cover, so the free hour stays free).
    for (int u = 0; u < kUsers; ++u)
        items += cal.Repeating(AppNewRecord(first, 720, 750, cvnappdb::kFlagConfirmed, User(u), User(u)),
                               kRuleDaily, {0}, "lunch") != 0;
    std::printf("calendar: %zu items for %d users over %d days written in %.0f ms\n", items, kUsers, kDays,
                Millis(Clock::now() - start));

    PrefRecord prefs = testcal::WorkingDayPrefs();
    prefs.WorkWeekStart = 0;
    prefs.WorkWeekEnd = 6;
    std::vector<std::string> users;
    for (int u = 0; u < kUsers; ++u) users.push_back(User(u));

    FreeTimeRequest r;
    r.from = first;
    r.to = first + kDays - 1;
    r.minutes = 60;
    r.workingHoursOnly = 1;
    for (int round = 0; round < 3; ++round) {
        FreeSlot slot;
        start = Clock::now();
        FreeTimeSearch found(cal.Handle(), prefs, AppBusyFilterOf(prefs, 5), users, r);
        const bool ok = found.Next(&slot);
        const double t_found = Millis(Clock::now() - start);
        r.minutes = 61;
        start = Clock::now();
        FreeTimeSearch none(cal.Handle(), prefs, AppBusyFilterOf(prefs, 5), users, r);
        FreeSlot nothing;
        const bool missed = !none.Next(&nothing);
        const double t_none = Millis(Clock::now() - start);
        r.minutes = 60;
        std::printf("round %d: first 60-minute slot free for all %s on day %d at %02d:%02d in %.1f ms "
                    "(%.3f ms a day); 61 minutes over the year %s in %.1f ms (%.3f ms a day)\n",
                    round + 1, ok ? "found" : "NOT FOUND", ok ? static_cast<int>(slot.day - first) : -1,
                    slot.minute / 60, slot.minute % 60, t_found, t_found / (kFreeDay + 1),
                    missed ? "none found" : "FOUND", t_none, t_none / kDays);
    }
    return 0;
}
