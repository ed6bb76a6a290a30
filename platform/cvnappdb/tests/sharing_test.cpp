// Several processes change one calendar at once: four peers add plain and
// group appointments and delete some, each checking its own walk as it
// goes; at the end the calendar holds exactly what each kept, every item
// once under each of its key holders, with its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvnappdb/tests/appdb_util.h"

using namespace appdbtest;
using namespace cvnappdb;

namespace {

// Starts one peer with its standard output on a pipe and returns without waiting for it; Finish
// later reads that pipe and closes it.
FILE* StartPeer(const std::string& args) {
#ifdef _WIN32
    return _popen(("cvnappdb_peer.EXE " + args).c_str(), "r");
#else
    return popen((std::string(CVNAPPDB_PEER) + " " + args).c_str(), "r");
#endif
}

// Collects the peer's lines until end of file, which comes once the peer has ended or closed its
// output; closing the pipe then waits for the process. Whether the peer succeeded is read from its
// last line by the caller.
std::vector<std::string> Finish(FILE* p) {
    std::vector<std::string> lines;
    char line[128];
    while (std::fgets(line, sizeof line, p)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        lines.push_back(s);
    }
#ifdef _WIN32
    _pclose(p);
#else
    pclose(p);
#endif
    return lines;
}

}  // namespace

TEST(Sharing, FourProcessesLoseNoWrite) {
    ScratchDir dir;
    std::string base = dir.file("SHARED");
    // Must come before any peer starts, since the peers only open the calendar. This handle stays
    // open throughout and later reads what the other processes wrote.
    HAPPDB cal = CREATE_APPOINT(base.c_str(), "Four writers", "", "");
    ASSERT_NE(cal, 0u);
    constexpr int kPeers = 4;
#ifdef _WIN32
    constexpr int kSteps = 48;  // every file call is slower under Wine
#else
    // Keep this a multiple of 6: each round of six steps keeps the group item of step 1 and the
    // plain one of step 3, so 120 steps keep 40.
    constexpr int kSteps = 120;
#endif
    // All peers are started before the first Finish; finishing each one inside this loop would run
    // them one after another, with nothing shared.
    std::vector<FILE*> peers;
    for (int tag = 1; tag <= kPeers; ++tag) {
        FILE* p = StartPeer("\"" + base + "\" " + std::to_string(tag) + " " + std::to_string(kSteps));
        ASSERT_TRUE(p);
        peers.push_back(p);
    }
    std::map<int, std::set<uint32_t>> kept;
    for (int tag = 1; tag <= kPeers; ++tag) {
        std::vector<std::string> out = Finish(peers[tag - 1]);
        ASSERT_FALSE(out.empty()) << "peer " << tag;
        EXPECT_EQ(out.back(), "done") << "peer " << tag;
        for (const std::string& l : out)
            if (l.rfind("keep ", 0) == 0) kept[tag].insert(static_cast<uint32_t>(std::stoul(l.substr(5))));
        EXPECT_EQ(kept[tag].size(), static_cast<size_t>(kSteps / 3)) << "peer " << tag;  // 2 of every 6
    }

    std::set<uint32_t> group_ids;
    size_t all = 0;
    for (int tag = 1; tag <= kPeers; ++tag) {
        std::string user = "P" + std::to_string(tag);
        // A multiset, so that an item listed twice under one user shows in the size check, which
        // the set comparison would hide.
        std::multiset<uint32_t> seen;
        for (const Found& f : Walk(cal, user.c_str(), 0, 0)) {
            Rec r{};
            ASSERT_TRUE(READ_APP(cal, r.data(), f.number));
            uint32_t id = codec::get<AppRecord::Id>(r.data());
            seen.insert(id);
            std::vector<char> text(kTextMax);
            ASSERT_TRUE(READ_APPNOTES(cal, r.data(), text.data()));
            EXPECT_EQ(std::string(text.data()), "text " + std::to_string(id));
            if (codec::get<AppRecord::Kind>(r.data()) == kItemGroup) group_ids.insert(id);
        }
        EXPECT_EQ(std::set<uint32_t>(seen.begin(), seen.end()), kept[tag]) << user;
        EXPECT_EQ(seen.size(), kept[tag].size()) << user;
        all += kept[tag].size();
    }
    std::multiset<uint32_t> shared;
    for (const Found& f : Walk(cal, "SHARED", 0, 0)) {
        Rec r{};
        ASSERT_TRUE(READ_APP(cal, r.data(), f.number));
        shared.insert(codec::get<AppRecord::Id>(r.data()));
    }
    EXPECT_EQ(shared.size(), group_ids.size());
    EXPECT_EQ(std::set<uint32_t>(shared.begin(), shared.end()), group_ids);
    // A group item counts once although two users hold it, so the SHARED walk adds nothing: 4
    // peers x 40 gives 160 items, 80 of them also under SHARED.
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), all);
    CLOSE_APPOINT(cal);
}
