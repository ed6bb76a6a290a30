// The merge send's batching over a stand-in walk of the contact program's
// selection, and the bytes it reads and builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "mail/logic/mergesend.h"

namespace zmail {
namespace {

// A selection of contacts; "" for one without an address.
class StandInWalker : public MergeWalker {
public:
    // Serves the addresses in the given order; the list may be empty, in which case First reports
    // that there is no record.
    explicit StandInWalker(std::vector<std::string> addresses) : addresses_(std::move(addresses)) {}
    bool First() override {
        at_ = 0;
        return !addresses_.empty();
    }
    // Steps before comparing, so with 3 addresses it gives true, true, false. After the false, at_
    // is past the end and Address would throw from at().
    bool Next() override { return ++at_ < addresses_.size(); }
    std::string Address() override {
        // Counts blank addresses too, so a test can tell a record that was read and skipped from
        // one never reached.
        ++read_;
        return addresses_.at(at_);
    }
    // Both numbers derive from the position, so an address can be matched to its record: index 8
    // gives {7, 9, 108}.
    MergeIdentity Current() override { return {7, static_cast<uint32_t>(at_ + 1), static_cast<uint32_t>(100 + at_)}; }
    size_t read() const { return read_; }

private:
    std::vector<std::string> addresses_;
    size_t at_ = 0;
    size_t read_ = 0;
};

class RecordingSink : public MergeSink {
public:
    size_t cancelAfter = 0;  // addresses gathered before Cancel is pressed; 0 never
    int failBatch = 0;       // 1-based batch that fails with 513; 0 none
    std::vector<std::vector<MergeAddress>> batches;
    std::vector<std::string> shown;

    void Gathered(const std::string& address) override { shown.push_back(address); }
    // Counts gathered addresses, not records walked, and stays true once the limit is reached.
    bool Cancelled() override { return cancelAfter && shown.size() >= cancelAfter; }
    int SendBatch(const std::vector<MergeAddress>& batch) override {
        // Recorded before the result is chosen, so a failing batch still shows up in Sizes() and
        // failBatch counts from 1.
        batches.push_back(batch);
        return static_cast<int>(batches.size()) == failBatch ? 513 : kMergeBatchSent;
    }
    std::vector<size_t> Sizes() const {
        std::vector<size_t> n;
        for (const auto& b : batches) n.push_back(b.size());
        return n;
    }
};

// Addresses are numbered by position, blanks included. Index 0 is blank whenever withoutEvery is
// set: Contacts(90, 3) leaves out 0, 3, ... 87, which makes 30 blanks and 60 addresses.
std::vector<std::string> Contacts(size_t n, size_t withoutEvery = 0) {
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back(withoutEvery && i % withoutEvery == 0 ? "" : "c" + std::to_string(i) + "@corvane");
    return v;
}

TEST(MergeSend, BatchesOfFiftyOneWithSkipsCancelAndFailures) {
    struct Case {
        const char* what;
        std::vector<std::string> contacts;
        size_t cancelAfter;
        int failBatch;
        int result;
        std::vector<size_t> sizes;
        size_t read;  // records whose address was asked for
    };
    // A batch closes at 51 addresses and the rest goes out at the end, with no empty batch after
    // an exact fit. Blanks are read but take no place, so 60 addresses among 90 records give 51
    // and 9. A cancel still sends what was gathered and counts as sent. A failed batch ends the
    // walk with its own result: at the second one 102 records are read and the last 18 are not.
    const std::vector<Case> cases = {
        {"120 with addresses", Contacts(120), 0, 0, kMergeSent, {51, 51, 18}, 120},
        {"exactly one batch", Contacts(51), 0, 0, kMergeSent, {51}, 51},
        {"one past a batch", Contacts(52), 0, 0, kMergeSent, {51, 1}, 52},
        {"none has an address", std::vector<std::string>(40, ""), 0, 0, kMergeSent, {}, 40},
        {"every third without", Contacts(90, 3), 0, 0, kMergeSent, {51, 9}, 90},
        {"cancel after 30", Contacts(120), 30, 0, kMergeSent, {30}, 30},
        {"cancel on the 51st sends it whole", Contacts(120), 51, 0, kMergeSent, {51}, 51},
        {"second batch fails", Contacts(120), 0, 2, 513, {51, 51}, 102},
        {"last batch fails", Contacts(60), 0, 2, 513, {51, 9}, 60},
        {"empty selection", {}, 0, 0, kMergeNoRecord, {}, 0},
    };
    for (const Case& c : cases) {
        // Both are new for each case, because their counts and lists only grow.
        StandInWalker walker(c.contacts);
        RecordingSink sink;
        sink.cancelAfter = c.cancelAfter;
        sink.failBatch = c.failBatch;
        EXPECT_EQ(RunMergeSend(walker, sink, true), c.result) << c.what;
        EXPECT_EQ(sink.Sizes(), c.sizes) << c.what;
        EXPECT_EQ(walker.read(), c.read) << c.what;
    }
}

TEST(MergeSend, EveryAddressGoesOnceInOrderWithItsRecord) {
    StandInWalker walker(Contacts(120, 7));
    RecordingSink sink;
    ASSERT_EQ(RunMergeSend(walker, sink, true), kMergeSent);
    std::vector<std::string> sent;
    for (const auto& b : sink.batches)
        for (const MergeAddress& a : b) {
            sent.push_back(a.address);
            // Drops the leading "c"; stoul stops at the "@", so "c8@corvane" gives 8.
            const size_t i = std::stoul(a.address.substr(1));
            EXPECT_EQ(a.from, (MergeIdentity{7, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(100 + i)}));
        }
    EXPECT_EQ(sent, sink.shown) << "each gathered address is shown and sent";
    // Indexes 0, 7, ... 119 are blank, 18 in all.
    EXPECT_EQ(sent.size(), 120u - 18u);
    EXPECT_EQ(sent.front(), "c1@corvane") << "the first record is read too";
}

TEST(MergeSend, WithoutTheSendRightNothingIsWalkedOrSent) {
    StandInWalker walker(Contacts(5));
    RecordingSink sink;
    EXPECT_EQ(RunMergeSend(walker, sink, false), kMergeCancelled);
    EXPECT_TRUE(sink.batches.empty());
    EXPECT_TRUE(sink.shown.empty());
}

TEST(MergeSend, AnOverlongAddressIsCutToTheRoomAsked) {
    StandInWalker walker({std::string(300, 'a')});
    RecordingSink sink;
    ASSERT_EQ(RunMergeSend(walker, sink, true), kMergeSent);
    // Must hold before batches[0][0] is touched below; the long address is shortened, not skipped.
    ASSERT_EQ(sink.Sizes(), std::vector<size_t>{1});
    EXPECT_EQ(sink.batches[0][0].address.size(), kMergeAddressMax);
}

TEST(MergeSend, BatchResultsOfTheStore) {
    // Pairs of the code passed in and the number expected back; 1 and 20 share 499.
    const std::vector<std::pair<int, int>> results = {{1, 499}, {20, 499}, {0, 234}, {2, 512},
                                                      {29, 715}, {32, 511}, {5, 520}};
    for (auto [store, text] : results) EXPECT_EQ(BatchResult(store), text) << store;
}

TEST(MergeSend, StepRepliesAreReadFromTheirBytesAndChecked) {
    std::array<uint8_t, MergeStepLayout::kSize> reply{};
    // This value must equal the third argument of ReadMergeStep, or the reply is refused.
    codec::put_u16(reply.data(), 0, 0x1234);
    codec::put_u16(reply.data(), 6, 1);
    codec::put_u16(reply.data(), 12, 1);
    codec::put_u32(reply.data(), 16, 0xA0B0C0D0);
    codec::put_u32(reply.data(), 20, 0x01020304);
    auto s = ReadMergeStep(reply.data(), reply.size(), 0x1234);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->end);
    EXPECT_TRUE(s->hasRecord);
    EXPECT_EQ(s->at, (MergeIdentity{0x1234, 0xA0B0C0D0, 0x01020304}));
    EXPECT_FALSE(ReadMergeStep(reply.data(), reply.size() - 1, 0x1234)) << "short reply";
    EXPECT_FALSE(ReadMergeStep(reply.data(), reply.size(), 0x1235)) << "another card's reply";
    EXPECT_FALSE(ReadMergeStep(nullptr, 0, 0x1234));

    const auto row = BuildMergeRowPrefix({0x1234, 0xA0B0C0D0, 0x01020304});
    // Four zero bytes, then the 16-bit and the two 32-bit values, each low byte first: 0x1234
    // becomes 34 12.
    const std::array<uint8_t, 14> want = {0, 0, 0, 0, 0x34, 0x12, 0xD0, 0xC0, 0xB0, 0xA0, 4, 3, 2, 1};
    EXPECT_EQ(row, want);
}

}  // namespace
}  // namespace zmail
