// Writers of a calendar killed at random points, and four at once: after
// each kill the calendar opens whole, its indexes verify, every item is
// under each of its key holders and every call that returned is there, the
// interrupted one whole or not at all; four writers together lose nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvnappdb/tests/appdb_util.h"
#include "common/storekey.h"
#include "store/env.h"
#include "store/index.h"
#include "store/tests/child_process.h"

using namespace appdbtest;
using namespace cvnappdb;

namespace {

// A writer process (platform/cvnappdb/tests/writer.cpp).
std::unique_ptr<storetest::ChildProcess> StartWriter(const std::vector<std::string>& args) {
#ifdef _WIN32
    return std::make_unique<storetest::ChildProcess>("cvnappdb_writer.EXE", args);
#else
    return std::make_unique<storetest::ChildProcess>(CVNAPPDB_WRITER, args);
#endif
}

using storetest::WaitReady;

// A new, empty calendar at dir/name (closed again); "" when it cannot be
// made.
std::string NewCalendar(const ScratchDir& dir, const std::string& name) {
    std::string base = dir.file(name);
    HAPPDB made = CREATE_APPOINT(base.c_str(), "Writers", "", "");
    if (!made) return "";
    CLOSE_APPOINT(made);
    return base;
}

std::string ReadText(const std::string& path) { return storetest::ReadLogText(path); }

// What a calendar holds of the writers' items: kind ('A' plain, 'G' group)
// and record, by identifier.
struct Item {
    char kind;
    uint32_t number;
    bool operator==(const Item& o) const { return kind == o.kind && number == o.number; }
};
using Items = std::map<uint32_t, Item>;

// A writer's log read over what the calendar held before: the calls that
// returned, and the one under way when it ended.
struct LogReading {
    Items done;
    char open_kind = 0;
    uint32_t open_id = 0;
    int steps = 0;
    std::string error;
};

LogReading ReadLog(const std::string& text, Items before) {
    LogReading lr;
    lr.done = std::move(before);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag;
        l >> tag;
        if (tag == "B") {
            std::string kind;
            l >> kind >> lr.open_id;
            lr.open_kind = kind.empty() ? '?' : kind[0];
        } else if (tag == "K") {
            uint32_t id = 0, number = 0;
            l >> id >> number;
            if (id != lr.open_id || !lr.open_kind) {
                lr.error = "a return without its call: " + line;
                return lr;
            }
            if (lr.open_kind == 'D')
                lr.done.erase(id);
            else
                lr.done[id] = {lr.open_kind, number};
            lr.open_kind = 0;
            ++lr.steps;
        } else if (tag == "E" || tag == "X") {
            lr.error = "the writer was refused: " + line;
        }
    }
    return lr;
}

int CompareKeys(const uint8_t* a, size_t al, const uint8_t* b, size_t bl) {
    if (al < AppIndexKey::kSize || bl < AppIndexKey::kSize) return al < bl ? -1 : al > bl ? 1 : 0;
    if (int c = CompareNames(reinterpret_cast<const char*>(a), AppIndexKey::User::width,
                             reinterpret_cast<const char*>(b), AppIndexKey::User::width))
        return c;
    int32_t da = codec::get_i32(a, AppIndexKey::Date::offset), db = codec::get_i32(b, AppIndexKey::Date::offset);
    int16_t ta = codec::get_i16(a, AppIndexKey::Time::offset), tb = codec::get_i16(b, AppIndexKey::Time::offset);
    if (da != db) return da < db ? -1 : 1;
    return ta < tb ? -1 : ta > tb ? 1 : 0;
}

// Both indexes of .AIX verify below the library; the number of keys each
// holds.
std::string VerifyIndexes(const std::string& base, size_t keys[2]) {
    store::StoreEnv env;
    std::unique_ptr<store::IdxHandle> h;
    if (store::IdxOpen(env, base + ".AIX", storekey::kDefault, h)) return ".AIX does not open";
    for (int i = 0; i < 2; ++i) {
        store::IdxSetCompare(*h, i, CompareKeys);
        if (store::Result r = store::IdxVerify(*h, i, keys[i])) return "index " + std::to_string(i) + " does not verify";
    }
    return "";
}

// The writers' items as the calendar holds them, each checked whole: under
// its user's walk once, with its text, a group item with its two members.
// With all the writers' users: a group item also once under SHARED, and no
// record without its keys.
Items Held(HAPPDB cal, const std::vector<std::string>& users, bool all, std::string* problem, size_t* keys) {
    Items held;
    std::map<uint32_t, int> under_shared;
    *keys = 0;
    auto bad = [&](const std::string& what, uint32_t id) {
        if (problem->empty()) *problem = what + " (item " + std::to_string(id) + ")";
    };
    std::vector<char> text(kTextMax);
    for (const std::string& u : users) {
        for (const Found& f : Walk(cal, u.c_str(), 0, 0)) {
            Rec r{};
            if (!READ_APP(cal, r.data(), f.number)) bad("a key names no record", 0);
            uint32_t id = codec::get<AppRecord::Id>(r.data());
            bool group = codec::get<AppRecord::Kind>(r.data()) == kItemGroup;
            if (held.count(id)) bad("an item under two keys of " + u, id);
            held[id] = {group ? 'G' : 'A', f.number};
            ++*keys;
            if (!READ_APPNOTES(cal, r.data(), text.data()) || std::string(text.data()) != "text " + std::to_string(id))
                bad("an item without its text", id);
            if (group) {
                uint8_t list[AppUserList::kMaxSize];
                if (SIZE_APPUSERLIST(cal, r.data()) != AppUserList::SizeFor(2) ||
                    !READ_APPUSERLIST(cal, r.data(), list, sizeof list) ||
                    codec::get_text(list, AppUserList::NameAt(0), 9) != u ||
                    codec::get_text(list, AppUserList::NameAt(1), 9) != "SHARED")
                    bad("a group item without its members", id);
            } else if (Owner(r) != u) {
                bad("a plain item under another user", id);
            }
        }
    }
    if (!all) return held;
    for (const Found& f : Walk(cal, "SHARED", 0, 0)) {
        Rec r{};
        READ_APP(cal, r.data(), f.number);
        ++under_shared[codec::get<AppRecord::Id>(r.data())];
        ++*keys;
    }
    for (const auto& [id, item] : held)
        if (item.kind == 'G' && under_shared[id] != 1) bad("a group item not once under SHARED", id);
    for (const auto& [id, n] : under_shared)
        if (!held.count(id) || held[id].kind != 'G') bad("a key of SHARED without its item", id);
    if (COUNT_APPOINTMENTS(cal) != held.size()) bad("a record without its keys", 0);
    return held;
}

std::string Difference(const Items& want, const Items& got) {
    for (const auto& [id, item] : want) {
        auto it = got.find(id);
        if (it == got.end()) return "item " + std::to_string(id) + " is missing";
        if (!(it->second == item)) return "item " + std::to_string(id) + " differs";
    }
    for (const auto& [id, item] : got)
        if (!want.count(id)) return "item " + std::to_string(id) + " is there but was never added or was deleted";
    return "";
}

// The calendar after a writer's run: opens, holds what the logs say (an
// interrupted call whole or not at all) and its indexes verify with
// exactly the keys of its items.
void CheckAfter(const std::string& base, const std::vector<std::string>& users, const LogReading& lr, Items& now) {
    ASSERT_EQ(lr.error, "");
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 1);
    ASSERT_NE(cal, 0u) << "the calendar does not open: " << APPDB_LASTERROR(0);
    std::string problem;
    size_t keys = 0;
    now = Held(cal, users, true, &problem, &keys);
    CLOSE_APPOINT(cal);
    ASSERT_EQ(problem, "");
    std::string diff = Difference(lr.done, now);
    if (!diff.empty()) {
        ASSERT_TRUE(lr.open_kind) << "a call that returned is not in the calendar: " << diff;
        Items with = lr.done;
        if (lr.open_kind == 'D') {
            with.erase(lr.open_id);
        } else if (now.count(lr.open_id)) {
            with[lr.open_id] = now[lr.open_id];
        }
        ASSERT_EQ(Difference(with, now), "") << "the interrupted call on item " << lr.open_id << " is in part: " << diff;
    }
    size_t counted[2] = {};
    ASSERT_EQ(VerifyIndexes(base, counted), "");
    EXPECT_EQ(counted[0], keys) << "index 0 holds keys of no item";
    EXPECT_EQ(counted[1], 0u) << "alarm keys of items without alarms";
}

#ifdef _WIN32
constexpr int kKills = 20;
constexpr int kKillWithinMs = 300;
constexpr int kStepsEach = 40;
#else
constexpr int kKills = 200;
constexpr int kKillWithinMs = 25;
constexpr int kStepsEach = 120;
#endif

}  // namespace

TEST(CalendarCrash, AWriterKilledAtRandomPointsLeavesTheCalendarWhole) {
    ScratchDir dir;
    std::string base = NewCalendar(dir, "KILLED");
    ASSERT_FALSE(base.empty());
    std::mt19937 rng(4711);
    Items model;
    std::vector<std::string> users;
    int in_call = 0, steps = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string log = dir.file("log" + std::to_string(round));
        users.push_back("K" + std::to_string(round));
        {
            auto w = StartWriter({base, log, users.back(), std::to_string(round + 1), "0"});
            ASSERT_TRUE(w->running());
            ASSERT_TRUE(WaitReady(log)) << ReadText(log);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % (kKillWithinMs * 1000)));
            w->kill();
        }
        LogReading lr = ReadLog(ReadText(log), model);
        Items now;
        CheckAfter(base, users, lr, now);
        if (HasFatalFailure()) return;
        in_call += lr.open_kind != 0;
        steps += lr.steps;
        model = now;
    }
    // The kills fell inside calls, and the writers got somewhere.
    EXPECT_GT(in_call, kKills / 3);
    EXPECT_GT(steps, kKills);
}

TEST(CalendarCrash, FourWritersAtOnceLoseNoWrite) {
    ScratchDir dir;
    std::string base = NewCalendar(dir, "FOUR");
    ASSERT_FALSE(base.empty());
    const std::vector<std::string> users = {"W1", "W2", "W3", "W4"};
    std::vector<std::unique_ptr<storetest::ChildProcess>> writers;
    for (size_t i = 0; i < users.size(); ++i)
        writers.push_back(StartWriter(
            {base, dir.file("log" + users[i]), users[i], std::to_string(100 + i), std::to_string(kStepsEach)}));
    for (auto& w : writers) EXPECT_EQ(w->wait(), 0);
    Items all;
    for (const std::string& u : users) {
        std::string text = ReadText(dir.file("log" + u));
        LogReading lr = ReadLog(text, {});
        EXPECT_EQ(lr.error, "") << u;
        EXPECT_NE(text.find("D\n"), std::string::npos) << u;
        EXPECT_FALSE(lr.open_kind) << u;
        EXPECT_GT(lr.done.size(), 0u) << u;
        // Each writer's own log against what the calendar holds of its user.
        HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 1);
        ASSERT_NE(cal, 0u);
        std::string problem;
        size_t keys = 0;
        Items held = Held(cal, {u}, false, &problem, &keys);
        CLOSE_APPOINT(cal);
        EXPECT_EQ(problem, "") << u;
        EXPECT_EQ(Difference(lr.done, held), "") << u;
        all.insert(lr.done.begin(), lr.done.end());
    }
    LogReading whole;
    whole.done = all;
    Items now;
    CheckAfter(base, users, whole, now);
}
