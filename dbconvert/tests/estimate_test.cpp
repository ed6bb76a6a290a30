// The room a conversion is reckoned to need against what it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

#include "conv_fixture.h"
#include "dbconvert/estimate.h"
#include "store/cache.h"

using convtest::ConvTest;

namespace {

// The bytes of the nine files of a converted database.
uint64_t Written(const std::string& base) {
    uint64_t sum = 0;
    for (const char* ext : conv::kDatabaseExtensions) {
        const std::string path = base + ext;
        // EXPECT_TRUE notes a missing file but lets the loop go on, and file_size would throw for
        // it, so the size is asked for only when the file is there.
        EXPECT_TRUE(convtest::Exists(path)) << path;
        if (convtest::Exists(path)) sum += std::filesystem::file_size(path);
    }
    return sum;
}

// Sixty generated prospects made heavy: a company name of 36 letters and one or two digits, four
// more notes of 606 characters in notepads 0, 3, 6 and 9, and five keywords of 16 characters.
oldfix::Database LongNotesAndKeywords() {
    oldfix::Database d = oldfix::GeneratedDatabase(60, 7);
    for (size_t i = 0; i < d.prospects.size(); ++i) {
        oldfix::Prospect& p = d.prospects[i];
        p.company = std::string(36, static_cast<char>('a' + i % 26)) + std::to_string(i % 100);
        // Lines without blanks, broken inside words, and stamps.
        for (uint16_t pad = 0; pad < 10; pad += 3)
            p.notes.push_back({pad, 726000, 600, {}, std::string(600, 'x') + '\x0E' + std::string(5, 'y')});
        for (int k = 0; k < 5; ++k) p.keywords.push_back({std::string(16, static_cast<char>('A' + k)), {}});
    }
    return d;
}

}  // namespace

TEST_F(ConvTest, TheRoomReckonedIsNeverBelowWhatIsWrittenNorFarAbove) {
    struct Case {
        const char* name;
        oldfix::Database d;
    };
    std::vector<Case> cases;
    for (const char* kind : {"sample", "empty", "shortd", "nod"}) {
        oldfix::Database d;
        ASSERT_TRUE(oldfix::KindDatabase(kind, d)) << kind;
        cases.push_back({kind, d});
    }
    cases.push_back({"one", oldfix::GeneratedDatabase(1)});
    cases.push_back({"forty", oldfix::GeneratedDatabase(40)});
    cases.push_back({"many", oldfix::GeneratedDatabase(600, 3)});
    cases.push_back({"long", LongNotesAndKeywords()});
    // Slack in whole pages beside the factor of two, which alone would leave little play where few
    // bytes are written.
    const uint64_t fewPages = 4 * store::kIdxPageSize;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string source = Old("DB", k.d);
        conv::ConvOutputTally tally;
        ASSERT_TRUE(conv::ConvMeasureDatabase(c, source, "", tally));
        const uint64_t reckoned = conv::ConvEstimateBytes(tally);
        // The source is called DB in each case, so each converts into a folder of its own; in a
        // shared one that name would be taken from the second case on.
        c.destDir = dir.folder(std::string("to_") + k.name) + sep();
        ASSERT_EQ(conv::kConvGoOn, Convert(source));
        const uint64_t written = Written(Dest("DB"));
        std::printf("%-8s reckoned %9llu written %9llu\n", k.name, static_cast<unsigned long long>(reckoned),
                    static_cast<unsigned long long>(written));
        // Too low a figure would let a conversion start that cannot end; too high a one would
        // refuse a volume with room enough.
        EXPECT_GE(reckoned, written);
        EXPECT_LE(reckoned, 2 * written + fewPages);
    }
}

// An index of many keys takes pages on more than one level.
TEST(ConvIndexPages, CountsEveryLevel) {
    // The pages are written level by level from the leaves up. An index without keys still counts
    // one page, and a single key needs no level above its leaf.
    struct Case {
        uint64_t keys;
        uint32_t key;
        uint64_t pages;
    } cases[] = {
        {0, 0, 1},
        {1, 39, 1},
        // 100 entries of 49 bytes: 4,910 bytes at 436 and more a page.
        {100, 39, 11 + 1},
        // 10,000 of 14: 140,010 bytes, 286 leaves, then 8 pages, then 1.
        {10000, 4, 286 + 8 + 1},
    };
    for (const Case& k : cases) {
        conv::ConvIndexTally t;
        for (uint64_t i = 0; i < k.keys; ++i) t.add(k.key);
        EXPECT_EQ(k.pages, conv::ConvIndexPages(t)) << k.keys;
    }
}
