// Writers killed at random points and writers at once: after each kill the
// database opens whole, and what every writer did is what it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/cvndb.h"
#include "platform/cvndb/tests/engine_util.h"
#include "platform/cvndb/tests/integrity.h"
#include "platform/cvndb/tests/workload.h"
#include "store/tests/child_process.h"

namespace {

using enginetest::ScratchDir;

// A writer process (platform/cvndb/tests/writer.cpp).
std::unique_ptr<storetest::ChildProcess> StartWriter(const std::vector<std::string>& args) {
#ifdef _WIN32
    return std::make_unique<storetest::ChildProcess>("cvndb_writer.EXE", args);
#else
    return std::make_unique<storetest::ChildProcess>(CVNDB_WRITER, args);
#endif
}

// A new, empty database at dir/name (closed again).
std::string NewDatabase(const ScratchDir& dir, const std::string& name) {
    std::string base = dir.file(name);
    // The closing handle matters because writer processes open the files themselves. A failed
    // creation is only an EXPECT, as a function that returns a value cannot use ASSERT.
    HDB made = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    EXPECT_TRUE(made);
    if (made) CLOSE_DB(made);
    return base;
}

using storetest::WaitReady;

std::string ReadText(const std::string& path) { return storetest::ReadLogText(path); }

#ifdef _WIN32
// kKills counts the rounds of the kill test, kKillWithinMs bounds the random delay before each
// kill, and kStepsEach is handed to each of the four writers at once.
constexpr int kKills = 20;
constexpr int kKillWithinMs = 300;
constexpr int kStepsEach = 80;
#else
constexpr int kKills = 200;
constexpr int kKillWithinMs = 25;
constexpr int kStepsEach = 150;
#endif

// The database after a writer's run: opens, holds what the log says (the
// interrupted step whole or not at all) and checks whole below the engine.
void CheckAfter(const std::string& base, const std::string& prefix, workload::LogReading& lr, workload::State& now,
                bool* open_step_done) {
    // An ASSERT in here leaves just this function, so the caller has to ask HasFatalFailure before
    // it goes on.
    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db) << "the database does not open";
    std::string problem;
    now = workload::ReadState(db, prefix, &problem);
    // The flags are read through the open handle and kept, since the checker runs on the files
    // after the database is closed.
    uint16_t flags = integrity::CardIndexFlags(db);
    CLOSE_DB(db);
    ASSERT_EQ(problem, "");
    std::string diff = workload::Difference(lr.done, now);
    *open_step_done = false;
    // A difference is allowed only when the log ends in a step that was begun and not answered.
    // That step is applied to a copy of the logged state, which must then match exactly; half a
    // step matches neither state.
    if (!diff.empty()) {
        ASSERT_FALSE(lr.open.kind.empty()) << "a call that returned is not in the database: " << diff;
        workload::State with = lr.done;
        workload::Apply(with, lr.open);
        ASSERT_EQ(workload::Difference(with, now), "") << "the interrupted " << lr.open.text() << " is in part: " << diff;
        *open_step_done = true;
    }
    ASSERT_EQ(integrity::Checker(base).run(flags), "");
}

}  // namespace

TEST(EngineCrash, AWriterKilledAtRandomPointsLeavesTheDatabaseWhole) {
    ScratchDir dir;
    std::string base = NewDatabase(dir, "K");
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on timing.
    std::mt19937 rng(4711);
    workload::State model;
    int in_call = 0, steps = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string log = dir.file("log" + std::to_string(round));
        {
            auto w = StartWriter({base, log, "K", std::to_string(round + 1), "0"});
            ASSERT_TRUE(w->running());
            // Waiting for the writer first makes the delay count from its readiness, not from
            // process start. With 25 ms the delay is 0 to 24,999 microseconds.
            ASSERT_TRUE(WaitReady(log));
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % (kKillWithinMs * 1000)));
            w->kill();
        }
        // Each round has its own log, so reading starts from the state the round before left
        // behind.
        workload::LogReading lr = workload::ReadLog(ReadText(log), model);
        workload::State now;
        bool open_done = false;
        CheckAfter(base, "K", lr, now, &open_done);
        if (HasFatalFailure()) return;
        in_call += !lr.open.kind.empty();
        steps += lr.steps;
        // The state read back is carried on, not the logged one, because the interrupted step may
        // or may not have taken effect.
        model = now;
    }
    // The kills fell inside calls, and the writers got somewhere.
    EXPECT_GT(in_call, kKills / 3);
    // On average more than three steps a round are needed: over 600 for 200 kills, over 60 for 20.
    EXPECT_GT(steps, kKills * 3);
}

TEST(EngineCrash, FourWritersAtOnceLoseNoWrite) {
    ScratchDir dir;
    std::string base = NewDatabase(dir, "F");
    const std::vector<std::string> prefixes = {"A", "B", "C", "D"};
    std::vector<std::unique_ptr<storetest::ChildProcess>> writers;
    // All four are started before the first wait, so they overlap. Own prefixes and logs let each
    // writer's part be compared alone.
    for (size_t i = 0; i < prefixes.size(); ++i)
        writers.push_back(StartWriter(
            {base, dir.file("log" + prefixes[i]), prefixes[i], std::to_string(100 + i), std::to_string(kStepsEach)}));
    for (auto& w : writers) EXPECT_EQ(w->wait(), 0);
    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    for (const std::string& p : prefixes) {
        std::string text = ReadText(dir.file("log" + p));
        // The database was new, so each log is replayed from an empty state.
        workload::LogReading lr = workload::ReadLog(text, {});
        EXPECT_NE(text.find("D\n"), std::string::npos) << p;
        EXPECT_TRUE(lr.open.kind.empty()) << p;
        // Every call succeeded: none waited too long or was refused.
        EXPECT_EQ(text.find("E " + std::to_string(cvndb::kDbLocked)), std::string::npos) << p;
        std::string problem;
        workload::State held = workload::ReadState(db, p, &problem);
        EXPECT_EQ(problem, "") << p;
        EXPECT_EQ(workload::Difference(lr.done, held), "") << p;
        // Without this, a writer that did nothing would pass, as two empty states do not differ.
        EXPECT_GT(lr.done.size(), 0u) << p;
    }
    uint16_t flags = integrity::CardIndexFlags(db);
    CLOSE_DB(db);
    EXPECT_EQ(integrity::Checker(base).run(flags), "");
}
