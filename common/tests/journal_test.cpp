#include "common/journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A file in memory whose operations all count against one shared budget:
// once the budget is spent every further operation fails and changes
// nothing, as if the process had died at that point.
struct Budget {
    int left = 1 << 30;
    bool take() { return left-- > 0; }
};

class MemFile : public journal::File {
public:
    MemFile(Budget& b, std::string content = {}) : b_(b), data(content.begin(), content.end()) {}
    bool read_at(uint64_t off, void* buf, size_t n) override {
        if (off + n > data.size()) return false;
        std::memcpy(buf, data.data() + off, n);
        return true;
    }
    bool write_at(uint64_t off, const void* buf, size_t n) override {
        if (!b_.take()) return false;
        if (off + n > data.size()) data.resize(off + n);
        std::memcpy(data.data() + off, buf, n);
        return true;
    }
    int64_t size() override { return static_cast<int64_t>(data.size()); }
    bool truncate(uint64_t s) override {
        if (!b_.take()) return false;
        data.resize(s);
        return true;
    }
    bool sync() override { return b_.take(); }
    std::string text() const { return std::string(data.begin(), data.end()); }

    Budget& b_;
    std::vector<uint8_t> data;
};

// One change over two files: overwrite inside both, grow one, shrink
// nothing. Returns false when it stopped part way.
bool Change(journal::File& j, MemFile& a, MemFile& b) {
    journal::Journal jr(j);
    if (jr.begin({{1, &a}, {2, &b}}) != journal::Result::kOk) return false;
    if (jr.protect(1, 2, 3) != journal::Result::kOk || !a.write_at(2, "XYZ", 3)) return false;
    if (jr.protect(2, 0, 100) != journal::Result::kOk || !b.write_at(0, "longer than before", 18)) return false;
    if (jr.protect(1, 8, 4) != journal::Result::kOk || !a.write_at(8, "tail", 4)) return false;
    return jr.commit() == journal::Result::kOk;
}

TEST(Journal, AChangeKilledAtAnyStepRollsBackWhole) {
    const std::string a0 = "0123456789", b0 = "short";
    int completed = 0;
    for (int budget = 0; budget < 200; ++budget) {
        Budget bud;
        bud.left = budget;
        MemFile j(bud), a(bud, a0), b(bud, b0);
        bool done = Change(j, a, b);
        // The next opener: unlimited budget, rolls back whatever is hot.
        bud.left = 1 << 30;
        auto resolve = [&](uint32_t id) -> journal::File* { return id == 1 ? &a : id == 2 ? &b : nullptr; };
        ASSERT_EQ(journal::RollBack(j, resolve), journal::Result::kOk) << budget;
        ASSERT_FALSE(journal::IsHot(j));
        // Whole or not at all; a change that returned done is whole (one
        // that died after emptying the journal is whole as well).
        bool whole = a.text() == "01XYZ567tail" && b.text() == "longer than before";
        bool none = a.text() == a0 && b.text() == b0;
        EXPECT_TRUE(whole || none) << "budget " << budget << ": " << a.text() << " / " << b.text();
        if (done) {
            EXPECT_TRUE(whole) << budget;
        }
        completed += done;
        // A second roll-back (a crash during the first) changes nothing.
        EXPECT_EQ(journal::RollBack(j, resolve), journal::Result::kOk);
    }
    EXPECT_GT(completed, 0);
}

TEST(Journal, AbandonPutsTargetsBackAndAnUnknownTargetIsDamage) {
    Budget bud;
    MemFile j(bud), a(bud, "abcdef");
    journal::Journal jr(j);
    ASSERT_EQ(jr.begin({{7, &a}}), journal::Result::kOk);
    ASSERT_EQ(jr.protect(7, 0, 6), journal::Result::kOk);
    a.write_at(0, "zzzzzzzzzz", 10);
    ASSERT_TRUE(journal::IsHot(j));
    // A resolver that does not know the target leaves the journal hot.
    EXPECT_EQ(journal::RollBack(j, [](uint32_t) -> journal::File* { return nullptr; }), journal::Result::kDamaged);
    EXPECT_TRUE(journal::IsHot(j));
    ASSERT_EQ(jr.abandon(), journal::Result::kOk);
    EXPECT_EQ(a.text(), "abcdef");
    EXPECT_FALSE(journal::IsHot(j));
}

TEST(Journal, DamagedImagesAreRefusedWithinTheJournalsBytes) {
    Budget bud;
    MemFile j(bud), a(bud, "abcdefgh");
    journal::Journal jr(j);
    ASSERT_EQ(jr.begin({{1, &a}}), journal::Result::kOk);
    ASSERT_EQ(jr.protect(1, 0, 8), journal::Result::kOk);
    const std::vector<uint8_t> good = j.data;
    auto resolve = [&](uint32_t) -> journal::File* { return &a; };
    struct Case {
        const char* what;
        size_t off;
        uint8_t value;
        size_t cut;
    };
    const size_t image = journal::Journal::kHeaderSize + journal::Journal::kTargetEntrySize;
    const Case cases[] = {
        {"image cut short", 0, 0, good.size() - 3},
        {"image length past the old size", image + 16, 0x40, 0},
        {"image data changed", image + journal::Journal::kImageHeadSize + 2, 'Q', 0},
        {"image magic changed", image, 0, 0},
    };
    for (const Case& c : cases) {
        j.data = good;
        if (c.cut) {
            j.data.resize(c.cut);
        } else {
            j.data[c.off] = c.value;
        }
        EXPECT_EQ(journal::RollBack(j, resolve), journal::Result::kDamaged) << c.what;
    }
    // A damaged header means no target was written yet: the journal is cut.
    j.data = good;
    j.data[3] ^= 1;
    EXPECT_EQ(journal::RollBack(j, resolve), journal::Result::kOk);
    EXPECT_EQ(j.size(), 0);
}

}  // namespace

namespace {

// The standard check value, and the same sum however the bytes are split
// (the eight-byte steps and the byte-wise tail agree at every length).
TEST(Journal, Crc32IsTheStandardOneAtEveryLengthAndSplit) {
    EXPECT_EQ(journal::Crc32("123456789", 9), 0xCBF43926u);
    std::vector<uint8_t> data(67);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t n = 0; n <= data.size(); ++n) {
        uint32_t bytewise = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            bytewise ^= data[i];
            for (int k = 0; k < 8; ++k) bytewise = (bytewise & 1) ? 0xEDB88320u ^ (bytewise >> 1) : bytewise >> 1;
        }
        EXPECT_EQ(journal::Crc32(data.data(), n), ~bytewise) << n;
        for (size_t cut = 0; cut <= n; cut += 5)
            EXPECT_EQ(journal::Crc32(data.data() + cut, n - cut, journal::Crc32(data.data(), cut)), ~bytewise) << n;
    }
}

}  // namespace
