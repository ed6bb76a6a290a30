// The appointment store and the item layer on a calendar of 20 users with
// a year of appointments each: the cost of an add, a day walk, a month
// fill and AppOccursOn for a daily rule ten years old. Prints its figures.
//   calendar_bench [folder]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/items/fill.h"
#include "timemgr/items/records.h"
#include "timemgr/items/repeat.h"

using namespace timemgr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kUsers = 20;
constexpr int kDays = 365;
// With 20 users and 365 days this makes 21,900 timed adds.
constexpr int kPerDay = 3;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

std::string User(int u) { return "USER" + std::to_string(u); }

// Stands in for a planner window in the month fill: it counts the entries sent to it and keeps
// none, so the time measured has no drawing in it. The count runs on over all the fills, as
// nothing resets it.
class CountingList : public PlannerListPort {
public:
    size_t added = 0;
    intptr_t Send(unsigned msg, uintptr_t, intptr_t) override {
        if (msg == PLM_ADDITEM) ++added;
        return 0;
    }
    uint32_t EntryRecordNumber(intptr_t) override { return 0; }
    void Busy(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "calendar_bench";
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "BENCH").string();
    // Clears what an earlier run left under the same base name, so the figures start from a new
    // calendar. A file that does not exist is no error for remove.
    for (const char* ext : {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"})
        std::filesystem::remove(base + ext);
    HAPPDB cal = CREATE_APPOINT(base.c_str(), "Benchmark", "", "");
    if (!cal) {
        std::fprintf(stderr, "cannot create %s\n", base.c_str());
        return 1;
    }
    const uint32_t first = static_cast<uint32_t>(DATETOJULIAN(1, 1, 2024));

    // A year of appointments for each user, each item in its own bracket.
    size_t adds = 0;
    auto start = Clock::now();
    for (int d = 0; d < kDays; ++d) {
        for (int u = 0; u < kUsers; ++u) {
            for (int i = 0; i < kPerDay; ++i) {
                // Minutes after midnight. User 7's third item starts at 480 + 300 + 20 = 800, or
                // 13:20, and ends at 14:20. Starts lie 150 minutes apart and items last 60, so
                // those of one user never overlap.
                int16_t at = static_cast<int16_t>(480 + 150 * i + 10 * (u % 5));
                // The alarm flag goes on the first item of each user's day, so one add in three
                // carries it.
                AppImage r = AppNewRecord(first + d, at, static_cast<int16_t>(at + 60),
                                          cvnappdb::kFlagConfirmed | (i == 0 ? cvnappdb::kFlagAlarm : 0), User(u),
                                          User(u));
                AppNewId(r.data());
                BEGIN_APPCHANGE(cal);
                // The text is written against the record image before ADD_APP stores that image,
                // and both calls sit in the same bracket.
                WRITE_APPNOTES(cal, r.data(), "Meeting with a customer about the next order");
                ADD_APP(cal, r.data(), 1);
                END_APPCHANGE(cal);
                ++adds;
            }
        }
    }
    // The mean also covers building the image and AppNewId. It is taken here so that the rules
    // added next do not count in it.
    const double add_us = Micros(Clock::now() - start) / static_cast<double>(adds);

    // Ten-year-old daily rules, one per user.
    for (int u = 0; u < kUsers; ++u) {
        // 3,652 days before 1 January 2024 is 1 January 2014, with the leap days of 2016 and 2020
        // counted. The rule has no end, so it still runs in the year measured.
        AppImage r = AppNewRecord(first - 3652, 450, 465, cvnappdb::kFlagConfirmed, User(u), User(u));
        codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
        codec::put<AppRecord::RuleKind>(r.data(), kRuleDaily);
        codec::put<AppRecord::EndKind>(r.data(), kEndNone);
        AppNewId(r.data());
        ADD_APP(cal, r.data(), 1);
    }

    // A day walk: one user's appointments of one day.
    AppImage rec{};
    size_t walked = 0;
    const int walks = 2000;
    start = Clock::now();
    for (int w = 0; w < walks; ++w) {
        // The key goes in as the place to start and comes back as the place reached, which is why
        // the loop below tests the date in it. It is built anew for each walk because the last one
        // moved it.
        std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
        const std::string user = User(w % kUsers);
        // User and day advance together and the pairs repeat after 1,460 walks, the least common
        // multiple of 20 and 365.
        const uint32_t day = first + static_cast<uint32_t>(w % kDays);
        codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), user);
        codec::put<cvnappdb::AppIndexKey::Date>(key.data(), day);
        for (uint32_t n = FIRST_APP(cal, rec.data(), key.data());
             n && codec::get<cvnappdb::AppIndexKey::Date>(key.data()) == day;
             n = NEXT_APP(cal, rec.data(), key.data(), 1))
            ++walked;
    }
    const double walk_us = Micros(Clock::now() - start) / walks;

    // A month fill of the month view, the repeating rule included.
    PrefRecord prefs{};
    prefs.WorkWeekStart = 1;
    prefs.WorkWeekEnd = 5;
    prefs.DayInterval = 30;
    prefs.MonthViewIncomplete = prefs.MonthViewGroup = prefs.MonthViewRepeating = 1;
    const int fills = 50;
    CountingList list;
    start = Clock::now();
    for (int f = 0; f < fills; ++f) {
        const std::string user = User(f % kUsers);
        // The starts go from day 0 to day 310 in steps of 31, so the last fill ends on day 340,
        // still within the year written.
        AppFillListTo(list, cal, &prefs, user.c_str(), user.c_str(), first + 31 * static_cast<uint32_t>(f % 11), 31,
                      kFillMonth, 0);
    }
    const double fill_us = Micros(Clock::now() - start) / fills;

    // AppOccursOn for the daily rule ten years old, at once and step by step.
    std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
    // The date stays zero, so the lookup lands on user 0's earliest entry: the daily rule, dated
    // ten years before the plain items.
    codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), User(0));
    FIRST_APP(cal, rec.data(), key.data());
    const int asks = 100000;
    int hits = 0;
    start = Clock::now();
    // Adding up the answers and printing them at the end keeps the calls from being optimised
    // away.
    for (int i = 0; i < asks; ++i) hits += AppOccursOn(prefs, rec.data(), first + static_cast<uint32_t>(i % kDays));
    const double occurs_us = Micros(Clock::now() - start) / asks;
    // Far fewer asks than above, since each one walks the rule from its start, at least 3,652 days
    // back.
    const int step_asks = 200;
    start = Clock::now();
    for (int i = 0; i < step_asks; ++i)
        hits += AppOccursOnByStep(prefs, rec.data(), first + static_cast<uint32_t>(i % kDays));
    const double step_us = Micros(Clock::now() - start) / step_asks;

    // The first count covers the plain appointments alone; the record count is taken from the
    // calendar after the 20 rules were added.
    std::printf("calendar: %d users, %zu appointments (%d a day each for %d days), %u records\n", kUsers, adds,
                kPerDay, kDays, COUNT_APPOINTMENTS(cal));
    std::printf("add (text, record, key, alarm; one bracket)  %10.1f us\n", add_us);
    std::printf("day walk (%zu items in %d walks)            %10.1f us\n", walked, walks, walk_us);
    std::printf("month fill (%zu entries in %d fills)       %10.1f us\n", list.added, fills, fill_us);
    std::printf("AppOccursOn, daily rule 10 years old      %10.3f us\n", occurs_us);
    std::printf("  the same, walked step by step           %10.1f us\n", step_us);
    std::printf("(%d occurrences)\n", hits);
    CLOSE_APPOINT(cal);
    return 0;
}
