// The link store: file bytes, searches, changes, damaged files and two
// users of one file at once.
#include "platform/cvnlink/linkstore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using cvnlink::LinkRecord;
using cvnlink::LinkStore;
using cvnlink::Result;

// Wraps the raw bytes so that a record can be returned by value and passed as a temporary; it
// starts zeroed, so text fields have their NUL padding.
struct Rec {
    uint8_t b[LinkRecord::kSize] = {};
};

// Builds both full links and search keys. For a key, an empty text or a 0 stands for a field not
// given. Negative numbers go in as two's complement through the unsigned casts, so contact -9
// becomes 0xFFFFFFF7.
Rec Make(const char* db, int32_t record, int32_t contact, uint16_t kind, uint32_t item, const char* owner,
         uint32_t date, int16_t start) {
    Rec r;
    codec::put_text<LinkRecord::DbName>(r.b, db);
    codec::put<LinkRecord::RecordId>(r.b, static_cast<uint32_t>(record));
    codec::put<LinkRecord::ContactId>(r.b, static_cast<uint32_t>(contact));
    codec::put<LinkRecord::Kind>(r.b, kind);
    codec::put<LinkRecord::ItemRecord>(r.b, item);
    codec::put_text<LinkRecord::Owner>(r.b, owner);
    codec::put<LinkRecord::Date>(r.b, date);
    codec::put<LinkRecord::Start>(r.b, static_cast<uint16_t>(start));
    return r;
}

// A file that cannot be opened reads as an empty vector, so a comparison with expected bytes fails
// instead of throwing.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class LinkStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers give each test a folder of its own, so no test starts with the store
        // of another.
        dir_ = fs::temp_directory_path() / ("cvnlink-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
        path_ = (dir_ / "CORVANE.LNK").string();
    }
    void TearDown() override {
        // The error_code form does not throw when the folder cannot be removed. Stores are locals
        // of the test bodies, so they are destroyed before this runs.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::unique_ptr<LinkStore> Created() {
        auto s = std::make_unique<LinkStore>(cvnlink::OpenLinkFile(path_, true));
        EXPECT_EQ(s->Create(), Result::kOk);
        return s;
    }
    // Null stands both for a file that cannot be opened and for one that Open refuses, so the
    // damage test can use it as a plain yes or no.
    std::unique_ptr<LinkStore> Opened() {
        auto f = cvnlink::OpenLinkFile(path_, false);
        if (!f) return nullptr;
        auto s = std::make_unique<LinkStore>(std::move(f));
        if (s->Open() != Result::kOk) return nullptr;
        return s;
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(LinkStoreTest, NewStoreIsItsHeaderAlone) {
    Created();
    // The parts add up to the 32-byte header: 16 signature, 2 version, 4 slot count and 10
    // reserved.
    const std::vector<uint8_t> want = {
        'Z', 'W', 'L', 'N', 'K', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0,  // signature
        1, 0,                                                                          // version
        0, 0, 0, 0,                                                                    // slots
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                                  // reserved
    };
    EXPECT_EQ(ReadAll(path_), want);
    // Creating again keeps what is there; opening finds it.
    Created();
    EXPECT_EQ(ReadAll(path_), want);
    EXPECT_NE(Opened(), nullptr);
}

TEST_F(LinkStoreTest, AddedLinkIsOneSlotOfFortyBytes) {
    auto s = Created();
    Rec r = Make("acme", 7, -9, 1, 42, "JOE", 726467, 540);
    // The name takes bytes 0 to 3 and its NUL byte 4, so byte 6 lies in the padding; the expected
    // slot below has 0 there.
    r.b[6] = 'x';  // a stray byte after the name's NUL is not stored
    ASSERT_EQ(s->Add(r.b), Result::kOk);
    std::vector<uint8_t> bytes = ReadAll(path_);
    // 32 header bytes and one slot of 40.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(codec::get_u32(bytes.data(), 18), 1u);  // slot count
    const std::vector<uint8_t> slot = {
        1, 0,                                      // in use
        'a', 'c', 'm', 'e', 0, 0, 0, 0, 0,         // database name
        7, 0, 0, 0,                                // record identity
        0xF7, 0xFF, 0xFF, 0xFF,                    // contact identity -9
        1, 0,                                      // kind
        42, 0, 0, 0,                               // item record
        'J', 'O', 'E', 0, 0, 0, 0, 0, 0,           // owner
        0xC3, 0x15, 0x0B, 0x00,                    // day 726467
        0x1C, 0x02,                                // 540 minutes
    };
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.end()), slot);
    // The same link again adds nothing.
    ASSERT_EQ(s->Add(r.b), Result::kOk);
    EXPECT_EQ(ReadAll(path_).size(), 72u);
}

TEST_F(LinkStoreTest, ANameWithoutItsNulIsRefusedNotCut) {
    auto s = Created();
    const std::vector<uint8_t> empty = ReadAll(path_);
    Rec db = Make("", 7, 1, 1, 42, "JOE", 726467, 540);
    // Nine letters fill the name field exactly and leave no NUL. They are copied in raw over an
    // empty text, past the text helper that Make uses.
    std::memcpy(db.b + LinkRecord::DbName::offset, "ABCDEFGHI", 9);
    Rec owner = Make("acme", 7, 1, 1, 42, "", 726467, 540);
    std::memcpy(owner.b + LinkRecord::Owner::offset, "ABCDEFGHI", 9);
    for (const Rec& r : {db, owner}) {
        EXPECT_EQ(s->Add(r.b), Result::kBadRecord);
        // Comparing the whole file shows that neither the slot nor the slot count was written
        // before the refusal.
        EXPECT_EQ(ReadAll(path_), empty);
    }
    // Eight characters and the NUL fit.
    Rec full = Make("ABCDEFGH", 7, 1, 1, 42, "ABCDEFGH", 726467, 540);
    ASSERT_EQ(s->Add(full.b), Result::kOk);
    uint8_t found[LinkRecord::kSize];
    ASSERT_EQ(s->Find(full.b, 0, found), Result::kOk);
    EXPECT_EQ(0, std::memcmp(found, full.b, LinkRecord::kSize));
}

TEST_F(LinkStoreTest, SearchesByContactSideAndByItemSide) {
    auto s = Created();
    // Links 0 and 1 share record identity 100, and links 0 and 2 share appointment record 10, so
    // searches for those depend on file order or need a further field to tell them apart. The adds
    // below fill slots in this order.
    const Rec links[] = {
        Make("acme", 100, 1, 1, 10, "JOE", 5000, 600),  // 0
        Make("acme", 100, 2, 0, 11, "ANN", 5001, 0),    // 1
        Make("other", 200, 3, 1, 10, "ANN", 5002, 480), // 2
    };
    for (const Rec& r : links) ASSERT_EQ(s->Add(r.b), Result::kOk);
    struct Case {
        Rec key;
        int mode;
        int want;  // index into links, -1 none
    };
    // Only the fields a mode looks at matter. Case 0 gives record 100 alone and meets links 0 and
    // 1, so link 0 wins; case 8 asks for appointment record 10 of ANN, passes over link 0 because
    // its owner is JOE, and ends at link 2.
    const Case cases[] = {
        {Make("", 100, 0, 0, 0, "", 0, 0), 0, 0},          // record alone: its first link
        {Make("", 100, 2, 0, 0, "", 0, 0), 0, 1},          // record and contact
        {Make("", 100, 5, 0, 0, "", 0, 0), 0, -1},         // a contact without links
        {Make("", 0, 1, 0, 0, "", 0, 0), 0, -1},           // no record identity: nothing
        {Make("ACME", 100, 0, 0, 0, "ann", 5001, 0), 0, 1}, // names without case, owner and date
        {Make("", 100, 1, 0, 0, "", 9999, 0), 0, -1},      // another date
        {Make("zzz", 100, 0, 0, 0, "", 0, 0), 0, -1},      // another database
        {Make("", 0, 0, 1, 10, "", 0, 0), 1, 0},           // appointment record 10
        {Make("", 0, 0, 1, 10, "ANN", 0, 0), 1, 2},        // ... of that owner
        {Make("", 0, 0, 0, 10, "", 0, 0), 1, -1},          // task record 10: none
        {Make("", 0, 0, 0, 11, "", 0, 0), 1, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        uint8_t out[LinkRecord::kSize] = {};
        Result r = s->Find(cases[i].key.b, cases[i].mode, out);
        if (cases[i].want < 0) {
            EXPECT_EQ(r, Result::kNotFound) << i;
        } else {
            ASSERT_EQ(r, Result::kOk) << i;
            EXPECT_EQ(std::memcmp(out, links[cases[i].want].b, LinkRecord::kSize), 0) << i;
        }
    }
}

TEST_F(LinkStoreTest, DeletingEveryLinkOfARecordTakesOneSearchPerLinkAndOneMore) {
    auto s = Created();
    // Contacts 1 to 3 with item records 101 to 103 make three different links of record 77; were
    // they equal, the second and third add would store nothing.
    for (int c = 1; c <= 3; ++c) ASSERT_EQ(s->Add(Make("db", 77, c, 1, 100u + c, "JOE", 1, 0).b), Result::kOk);
    // A link of another record, which the loop below must leave alone.
    ASSERT_EQ(s->Add(Make("db", 78, 1, 1, 200, "JOE", 1, 0).b), Result::kOk);
    Rec key = Make("", 77, 0, 0, 0, "", 0, 0);
    int searches = 0, deletes = 0;
    // Each round deletes the very link the search returned, so the next search moves on to the
    // following one. With three links this gives three hits and a fourth search that ends the
    // loop.
    for (;;) {
        uint8_t found[LinkRecord::kSize];
        ++searches;
        if (s->Find(key.b, 0, found) != Result::kOk) break;
        ASSERT_EQ(codec::get<LinkRecord::RecordId>(found), 77u);
        ASSERT_EQ(s->Delete(found), Result::kOk);
        ++deletes;
    }
    EXPECT_EQ(searches, 4);
    EXPECT_EQ(deletes, 3);
    uint32_t live = 0;
    ASSERT_EQ(s->Count(&live), Result::kOk);
    EXPECT_EQ(live, 1u);
    EXPECT_EQ(s->Delete(Make("db", 77, 1, 1, 101, "JOE", 1, 0).b), Result::kNotFound);
    // A freed slot is used again before the file grows.
    size_t size = ReadAll(path_).size();
    ASSERT_EQ(s->Add(Make("db", 90, 1, 0, 5, "ANN", 2, 0).b), Result::kOk);
    EXPECT_EQ(ReadAll(path_).size(), size);
    std::vector<uint8_t> bytes = ReadAll(path_);
    // 32 skips the header, 2 the slot's state and 9 the database name. Finding 90 here shows that
    // the add took the first free slot.
    EXPECT_EQ(codec::get_u32(bytes.data(), 32 + 2 + 9), 90u);  // first slot's record identity
}

TEST_F(LinkStoreTest, DamagedFilesAreRefusedAndLeftAlone) {
    {
        auto s = Created();
        ASSERT_EQ(s->Add(Make("db", 1, 1, 1, 1, "JOE", 1, 0).b), Result::kOk);
    }
    // The sound file is 72 bytes: the header and one slot in use. Each case below spoils a copy of
    // it.
    const std::vector<uint8_t> good = ReadAll(path_);
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    };
    // Each entry breaks one rule of the format. A count of 5 would need 32 + 5 * 40 = 232 bytes
    // where 72 exist; cutting to 60 bytes leaves the one counted slot 12 bytes short; byte 32 is
    // the low byte of the first slot's state.
    const Case cases[] = {
        {"signature", [](std::vector<uint8_t>& b) { b[0] = 'Q'; }},
        {"version", [](std::vector<uint8_t>& b) { b[16] = 9; }},
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(10); }},
        {"slot count past the end", [](std::vector<uint8_t>& b) { codec::put_u32(b.data(), 18, 5); }},
        {"huge slot count", [](std::vector<uint8_t>& b) { codec::put_u32(b.data(), 18, 0xFFFFFFFF); }},
        {"slot cut short", [](std::vector<uint8_t>& b) { b.resize(60); }},
        {"bad state", [](std::vector<uint8_t>& b) { b[32] = 2; }},
    };
    for (const Case& c : cases) {
        WriteAll(path_, good);
        auto s = Opened();  // open while the file is sound, then it is spoilt
        ASSERT_NE(s, nullptr) << c.what;
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        // The store opened above is still in use. Its operations read the header and slots afresh,
        // so they meet the damage although Open had passed.
        WriteAll(path_, bad);
        uint8_t out[LinkRecord::kSize];
        EXPECT_EQ(s->Find(Make("", 1, 0, 0, 0, "", 0, 0).b, 0, out), Result::kDamaged) << c.what;
        EXPECT_EQ(s->Add(Make("db", 2, 2, 1, 2, "ANN", 2, 0).b), Result::kDamaged) << c.what;
        EXPECT_EQ(s->Delete(Make("db", 1, 1, 1, 1, "JOE", 1, 0).b), Result::kDamaged) << c.what;
        EXPECT_EQ(Opened(), nullptr) << c.what;
        // Creating over a damaged file does not overwrite it.
        auto created = std::make_unique<LinkStore>(cvnlink::OpenLinkFile(path_, true));
        // Which failure is returned is left open here; what counts is that Create does not report
        // success and, below, that the bytes stay as they were.
        EXPECT_NE(created->Create(), Result::kOk) << c.what;
        EXPECT_EQ(ReadAll(path_), bad) << c.what;
    }
    // Bytes after the last counted slot (an interrupted append) are harmless.
    WriteAll(path_, good);
    std::vector<uint8_t> longer = good;
    // 17 extra bytes make 89 in the file while the slot count still says 1.
    longer.resize(good.size() + 17, 0xEE);
    WriteAll(path_, longer);
    auto s = Opened();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Add(Make("db", 3, 3, 1, 3, "ANN", 3, 0).b), Result::kOk);
    uint32_t live = 0;
    ASSERT_EQ(s->Count(&live), Result::kOk);
    EXPECT_EQ(live, 2u);
    // The new slot went to offset 72, right after the last counted one, and covered the 17 stray
    // bytes; appended at the old end of file it would have made 129 bytes instead of 112.
    EXPECT_EQ(ReadAll(path_).size(), 32u + 2 * 40u);
}

TEST_F(LinkStoreTest, TwoUsersOfOneFileSeeEachOtherAndLoseNoLinks) {
    Created();
    auto a = Opened();
    auto b = Opened();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Add(Make("db", 1, 1, 1, 1, "A", 1, 0).b), Result::kOk);
    uint8_t out[LinkRecord::kSize];
    EXPECT_EQ(b->Find(Make("", 1, 0, 0, 0, "", 0, 0).b, 0, out), Result::kOk);
    // The out record comes from the search through b, so this deletes the link that a added.
    ASSERT_EQ(b->Delete(out), Result::kOk);
    EXPECT_EQ(a->Find(Make("", 1, 0, 0, 0, "", 0, 0).b, 0, out), Result::kNotFound);

    constexpr int kEach = 60;
    // The results of Add are not looked at inside the threads; a failed or lost add shows in the
    // count and the searches after the joins.
    auto adder = [](LinkStore* s, int base) {
        for (int i = 0; i < kEach; ++i) s->Add(Make("db", base + i, 1, 1, static_cast<uint32_t>(base + i), "X", 1, 0).b);
    };
    // Each thread has its own store and its own open file, so they share nothing in memory and
    // must keep apart through the lock on the file. Bases 1000 and 2000 with 60 adds keep the
    // identities distinct.
    std::thread t1(adder, a.get(), 1000);
    std::thread t2(adder, b.get(), 2000);
    t1.join();
    t2.join();
    uint32_t live = 0;
    ASSERT_EQ(a->Count(&live), Result::kOk);
    // 120 links: the one added at the start was deleted before the threads ran.
    EXPECT_EQ(live, 2u * kEach);
    for (int base : {1000, 2000})
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(b->Find(Make("", base + i, 0, 0, 0, "", 0, 0).b, 0, out), Result::kOk) << base + i;
}

TEST(LinkStoreName, AddsTheExtensionWhereThereIsNone) {
    struct Case {
        const char* path;
        size_t max;
        const char* want;
    };
    // A dot in a folder name does not count as an extension. With a limit of 15, the 10 characters
    // of C:\ABCDEFG and the 4 of .LNK make 14, which just fits beside a NUL; one letter more makes
    // 15 and gives an empty result.
    const Case cases[] = {
        {"C:\\POST\\CORVANE", 260, "C:\\POST\\CORVANE.LNK"},
        {"C:\\POST.D\\CORVANE", 260, "C:\\POST.D\\CORVANE.LNK"},
        {"/tmp/links.dat", 260, "/tmp/links.dat"},
        {"", 260, ""},
        {"C:\\ABCDEFG", 15, "C:\\ABCDEFG.LNK"},
        {"C:\\ABCDEFGH", 15, ""},  // one character too long: refused, not cut
    };
    for (const Case& c : cases) EXPECT_EQ(cvnlink::StoreFileName(c.path, c.max), c.want) << c.path;
}

}  // namespace
