// Damaged index files are refused with an error, never read out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "common/bytecodec.h"
#include "store/index.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

// Builds a sound index file in memory, damages copies of it and runs each copy through use(),
// which opens it and tries the index operations in a fixed order. The helpers compute with the
// file layout: a 209-byte header, then pages of 1038 bytes, addressed by file offset. A page head
// takes 18 bytes, with parent, previous and next address at 0, 4 and 8, the leaf flag at 12, the
// entry count at 14 and the bytes in use at 16. In an entry the key length is at 4 and the child
// address at 6. The tests then judge the pair of results that use() returns.
constexpr size_t kPage = 1038;

// Gives 6 digits, 114 fill characters and a NUL, 121 bytes in all, which stays below the key limit
// of 128. The leading zeros make text order equal to number order. Keys this long fill a page
// after a few entries, so 60 or 100 of them are enough for a tree of many pages.
std::string long_key(int n) {
    char head[16];
    std::snprintf(head, sizeof head, "%06d", n);
    return head + std::string(114, 'x') + '\0';
}

// An index file without password whose one index has several levels.
std::vector<uint8_t> tree_file(const ScratchDir& dir, int keys) {
    TestEnv env;
    std::string p = dir.file("base.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    storetest::add_index(*h, kKeyText);
    for (int i = 0; i < keys; ++i) {
        std::string k = long_key(i);
        (void)IdxInsertKey(*h, 0, k.data(), static_cast<int>(k.size()), 1, false);
    }
    IdxClose(h);
    return storetest::read_all(p);
}

// The division drops a page that is cut short. The file must have at least 209 bytes, or the
// unsigned subtraction wraps to a huge number.
uint32_t pages_of(const std::vector<uint8_t>& f) { return static_cast<uint32_t>((f.size() - 209) / kPage); }
// There is no range check, so i must be below pages_of(f). The pointer goes stale when the vector
// is resized.
uint8_t* page(std::vector<uint8_t>& f, uint32_t i) { return f.data() + 209 + i * kPage; }
bool is_leaf(std::vector<uint8_t>& f, uint32_t i) { return codec::get_u16(page(f, i), 12) == 1; }
// Turns a page number into the address stored in links: page 2 is at 209 + 2 * 1038 = 2285. The
// test below goes the other way with (next - 209) / kPage.
uint32_t addr_of(uint32_t i) { return 209 + i * static_cast<uint32_t>(kPage); }

// What opening damaged bytes gave, and then what walking the index both
// ways, finding and inserting a key and checking it gave first (kOk when
// everything went through; nothing is tried when the open failed).
struct Use {
    Result open;
    Result walk;
};

// The steps run from reading to changing, and the first unexpected result ends them. When the open
// fails, walk still says kOk, so callers have to look at open as well.
Use use(const ScratchDir& dir, const std::vector<uint8_t>& bytes) {
    std::string p = dir.file("bad.RIX");
    storetest::write_all(p, bytes);
    TestEnv env;
    std::unique_ptr<IdxHandle> h;
    Use u{IdxOpen(env, p, "", h), Result::kOk};
    if (u.open) return u;
    IdxKey k;
    Result r;
    int steps = 0;
    for (r = IdxFirstKey(*h, 0, k); !r && steps < 100000; r = IdxNextKey(*h, 0, k)) ++steps;
    // A complete walk ends with kNotFound. If links form a loop that no check notices, the step
    // limit ends the walk with r still kOk, which is returned here and fails the tests that demand
    // an error.
    if (r != Result::kNotFound) return {u.open, r};
    for (r = IdxLastKey(*h, 0, k); !r && steps < 200000; r = IdxPrevKey(*h, 0, k)) ++steps;
    if (r != Result::kNotFound) return {u.open, r};
    // Key 40 is present in the trees of 60 and of 100 keys, so finding it must work in a sound
    // file. The insert below adds the same key again with record 2 instead of 1.
    std::string key = long_key(40);
    if ((r = IdxFindKey(*h, 0, key.data(), static_cast<int>(key.size()), k))) return {u.open, r};
    if ((r = IdxInsertKey(*h, 0, key.data(), static_cast<int>(key.size()), 2, false))) return {u.open, r};
    size_t n;
    // The check comes last, so it also covers the page changed by the insert and damage that the
    // walks did not touch.
    return {u.open, IdxVerify(*h, 0, n)};
}

}  // namespace

TEST(IndexDamage, BadHeadersAreRefusedAtOpen) {
    ScratchDir dir;
    const auto good = tree_file(dir, 100);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        Result why;
    } cases[] = {
        {"empty file", [](auto& f) { f.clear(); }, Result::kDamaged},
        {"cut in the header", [](auto& f) { f.resize(100); }, Result::kDamaged},
        {"cut in the first page", [](auto& f) { f.resize(209 + 500); }, Result::kDamaged},
        {"wrong signature", [](auto& f) { f[3] = 'X'; }, Result::kBadSignature},
        {"record file signature", [](auto& f) { std::memcpy(f.data(), "Z6VLR", 5); }, Result::kBadSignature},
        {"unknown version", [](auto& f) { f[35] = 0x03; }, Result::kBadVersion},
        {"33 indexes", [](auto& f) { f[41] = 33; }, Result::kDamaged},
        {"password longer than its slot", [](auto& f) { f[33] = 18; }, Result::kDamaged},
        {"root beyond the end", [](auto& f) { codec::put_u32(f.data(), 49, static_cast<uint32_t>(f.size())); }, Result::kDamaged},
        {"root inside the header", [](auto& f) { codec::put_u32(f.data(), 49, 100); }, Result::kDamaged},
        {"free list beyond the end", [](auto& f) { codec::put_u32(f.data(), 37, 0x7FFFFFFF); }, Result::kDamaged},
    };
    for (auto& c : cases) {
        auto f = good;
        c.damage(f);
        EXPECT_EQ(c.why, use(dir, f).open) << c.what;
    }
    // The undamaged file must pass every step, which shows that the refusals above come from the
    // damage and not from the way the file was built.
    Use u = use(dir, good);
    EXPECT_EQ(Result::kOk, u.open);
    EXPECT_EQ(Result::kOk, u.walk);
}

TEST(IndexDamage, BadPagesAndLinksGiveTheBrokenStructureCode) {
    ScratchDir dir;
    const auto good = tree_file(dir, 100);
    // Find two leaves that follow each other and an internal page.
    auto f0 = good;
    uint32_t leaf_a = 0, leaf_b = 0, inner = 0;
    for (uint32_t i = 0; i < pages_of(f0); ++i) {
        if (!is_leaf(f0, i)) inner = i;
        uint32_t next = codec::get_u32(page(f0, i), 8);
        // A link of 0 means no neighbour. The leaf taken has both a previous and a next one, so
        // the damage hits links that are in use, and testing leaf_b keeps the first match. In
        // contrast, inner ends up as the last internal page in the file.
        if (is_leaf(f0, i) && next && !leaf_b && codec::get_u32(page(f0, i), 4)) {
            leaf_a = i;
            leaf_b = (next - 209) / kPage;
        }
    }
    // Both stay 0 when no fitting leaf was found, so equal numbers mean that the cases below would
    // have nothing to work on.
    ASSERT_NE(leaf_a, leaf_b);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"leaf links to itself", [&](auto& f) { codec::put_u32(page(f, leaf_a), 8, addr_of(leaf_a)); }},
        {"two leaves link to each other in a cycle",
         [&](auto& f) {
             // leaf_a already has leaf_b as next, and leaf_b has leaf_a as previous. With these
             // two writes every link agrees with its counterpart, so comparing neighbours alone
             // does not reveal the cycle.
             codec::put_u32(page(f, leaf_b), 8, addr_of(leaf_a));
             codec::put_u32(page(f, leaf_a), 4, addr_of(leaf_b));
         }},
        {"next link past the end", [&](auto& f) { codec::put_u32(page(f, leaf_a), 8, 0x40000000); }},
        {"next link inside the header", [&](auto& f) { codec::put_u32(page(f, leaf_a), 8, 20); }},
        {"count disagrees with the entries", [&](auto& f) { codec::put_u16(page(f, leaf_a), 14, 99); }},
        {"bytes in use beyond the area", [&](auto& f) { codec::put_u16(page(f, leaf_a), 16, 2000); }},
        {"key length beyond 128", [&](auto& f) { codec::put_u16(page(f, leaf_a), 18 + 4, 300); }},
        {"negative key length other than the sentinel", [&](auto& f) { codec::put_u16(page(f, leaf_a), 18 + 4, 0xFFFE); }},
        {"unknown leaf flag", [&](auto& f) { codec::put_u16(page(f, leaf_a), 12, 7); }},
        {"empty page", [&](auto& f) { codec::put_u16(page(f, leaf_a), 14, 0); codec::put_u16(page(f, leaf_a), 16, 0); }},
        {"child whose parent is another page", [&](auto& f) { codec::put_u32(page(f, leaf_a), 0, addr_of(leaf_a)); }},
        {"child address of an internal entry past the end", [&](auto& f) { codec::put_u32(page(f, inner), 18 + 6, 0x7FFFFF00); }},
        {"internal page that is its own child", [&](auto& f) { codec::put_u32(page(f, inner), 18 + 6, addr_of(inner)); }},
        {"file cut in the last page", [&](auto& f) { f.resize(f.size() - 10); }},
    };
    for (auto& c : cases) {
        auto f = good;
        c.damage(f);
        Use u = use(dir, f);
        // The code depends on which step meets the damage first, and a page cut short may show as
        // a read error. An answer of kOk or kNotFound in walk, with a successful open, fails the
        // case.
        EXPECT_TRUE(u.walk == Result::kDamaged || u.walk == Result::kIo || u.open == Result::kDamaged)
            << c.what << " gave " << u.open << ", " << u.walk;
    }
}

TEST(IndexDamage, RandomByteDamageNeverReadsOutOfBounds) {
    ScratchDir dir;
    const auto good = tree_file(dir, 60);
    std::mt19937 rng(4242);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        auto f = good;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            size_t at = rng() % f.size();
            // Mostly the fields that steer: page heads and entry heads.
            if (rng() % 2 && f.size() > 209) {
                uint32_t pg = static_cast<uint32_t>(rng() % pages_of(f));
                // Aims at the first 40 bytes of a page, which are its 18-byte head and the start
                // of the first entry. For page 1 that is offset 1247 to 1286.
                at = 209 + pg * kPage + rng() % 40;
            }
            // The random value can equal the old byte, so a round may leave the file unchanged.
            f[at] = static_cast<uint8_t>(rng());
        }
        if (rng() % 10 == 0) f.resize(rng() % f.size());
        Use u = use(dir, f);
        Result r = u.walk;
        // kOk is accepted since damage may miss everything that is checked, and kNotFound since a
        // changed key byte can make key 40 impossible to find.
        EXPECT_TRUE(u.open || !r || r == Result::kIo || r == Result::kDamaged || r == Result::kNotFound)
            << round << " gave " << r;
        refused += u.open || r;
    }
    // With harmless rounds allowed, this makes sure that at least one round was in fact refused.
    EXPECT_GT(refused, 0);
}
