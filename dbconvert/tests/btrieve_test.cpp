// Starting and stopping the record manager: the version check with its two
// texts, and the stop sent only after a good start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "conv_fixture.h"
#include "dbconvert/btrieve.h"

using namespace conv;

namespace {

// A record manager that answers the version it is given.
class VersionDouble final : public recmgr::RecordManager {
public:
    // starts is the answer of start(), status the answer to the version call; version and revision
    // are handed out when that status is good.
    VersionDouble(bool starts, int status, uint16_t version, uint16_t revision)
        : starts_(starts), status_(status), version_(version), revision_(revision) {}
    bool start() override { return starts_; }
    int call(recmgr::RmCall& c) override {
        // Logged before anything is decided, so refused calls show up in the list too.
        operations.push_back(c.operation);
        if (c.operation != recmgr::kRmVersion) return recmgr::kRmOk;
        if (status_ != recmgr::kRmOk || c.dataLength < 5) return status_;
        // The five-byte answer: version at 0, revision at 2, both 16-bit, and a letter at 4.
        auto* p = static_cast<uint8_t*>(c.data);
        codec::put_u16(p, 0, version_);
        codec::put_u16(p, 2, revision_);
        p[4] = 'N';
        c.dataLength = 5;
        return recmgr::kRmOk;
    }
    std::vector<int> operations;

private:
    bool starts_;
    int status_;
    uint16_t version_, revision_;
};

}  // namespace

// Each case runs a start and two stops on a fresh Conv. 4.00 is the lowest version accepted, and
// 3.15 shows that a high revision does not make up for a low version. A manager that starts but
// answers inactive gets the same box as one that cannot start.
TEST(RecordManagerStart, VersionFourOrLaterOnlyAndTheStopAfterAGoodStart) {
    struct Case {
        const char* what;
        bool starts;
        int status;
        uint16_t version, revision;
        bool ready;
        std::vector<std::string> boxes;
    } cases[] = {
        {"4.00", true, 0, 4, 0, true, {}},
        {"6.15", true, 0, 6, 15, true, {}},
        {"3.15", true, 0, 3, 15, false, {"This program requires BTRIEVE version 4.00 or greater"}},
        {"not active", true, recmgr::kRmInactive, 0, 0, false, {"BTRIEVE not loaded. Run BTRIEVE first."}},
        {"cannot start", false, 0, 6, 0, false, {"BTRIEVE not loaded. Run BTRIEVE first."}},
    };
    for (const Case& k : cases) {
        store::StoreEnv env;
        // Answers error boxes with Enter, so the refused cases do not wait for a user, and keeps
        // their text for the comparison below.
        convtest::BoxBackend screen;
        tui::Tui tui(env.pool, env.lang, screen);
        std::unique_ptr<ConvFs> fs = ConvSystemFs();
        VersionDouble rm(k.starts, k.status, k.version, k.revision);
        Conv c(tui, env, rm, *fs);
        EXPECT_EQ(k.ready, ConvFindRecordManager(c)) << k.what;
        EXPECT_EQ(k.ready, c.recmgrStarted) << k.what;
        EXPECT_EQ(k.boxes, screen.boxes) << k.what;
        // Drops the calls made while starting, so the list compared below holds what the stop
        // sent.
        rm.operations.clear();
        // 2 is the answer when there is nothing to stop. The 3.15 case gets it too: its manager
        // did start, but the version was refused, so no stop goes out.
        EXPECT_EQ(k.ready ? recmgr::kRmOk : 2, ConvStopRecordManager(c)) << k.what;
        EXPECT_EQ(k.ready ? std::vector<int>{recmgr::kRmStop} : std::vector<int>{}, rm.operations) << k.what;
        EXPECT_EQ(2, ConvStopRecordManager(c)) << k.what;  // once only
    }
}

TEST(RecordManagerStart, OursIsReadyAndStopsForGood) {
    store::StoreEnv env;
    convtest::BoxBackend screen;
    tui::Tui tui(env.pool, env.lang, screen);
    std::unique_ptr<ConvFs> fs = ConvSystemFs();
    recmgr::RecMgr rm;
    Conv c(tui, env, rm, *fs);
    uint8_t position[recmgr::kRmPositionBlockSize] = {};
    uint8_t version[5] = {};
    uint16_t length = sizeof version;
    // Before the start even the version call is refused as inactive.
    EXPECT_EQ(recmgr::kRmInactive, ConvCallBtrieve(c, recmgr::kRmVersion, position, version, length, nullptr, 0, 0));
    ASSERT_TRUE(ConvStartRecordManager(c));
    // The length is passed in as the buffer's size and comes back as the size of the answer, so it
    // is set anew before each call.
    length = sizeof version;
    EXPECT_EQ(recmgr::kRmOk, ConvCallBtrieve(c, recmgr::kRmVersion, position, version, length, nullptr, 0, 0));
    EXPECT_EQ(5, length);
    EXPECT_EQ(recmgr::kRmOurVersion, codec::get_u16(version, 0));
    EXPECT_EQ(recmgr::kRmOk, ConvStopRecordManager(c));
    length = sizeof version;
    // The same call that succeeded above is refused again, which shows that the stop reached the
    // manager itself and did not just clear a flag in Conv.
    EXPECT_EQ(recmgr::kRmInactive, ConvCallBtrieve(c, recmgr::kRmVersion, position, version, length, nullptr, 0, 0));
}
