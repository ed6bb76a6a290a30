// The note store against the engine: block bytes of a saved chain, empty
// saves, shortening, broken chains, long texts edited in the middle, the
// opening stamp and the end limit, and failed saves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contact/notes/logic/notestore.h"
#include "contact/notes/tests/notefixture.h"
#include "platform/cvndb.h"

using namespace notes;
using notetest::Scratch;
using notetest::Stamp;
using notetest::WholeText;

namespace {

constexpr uint16_t kAllRights = kRightEditNotes | kRightEarlierNotes | kRightSwitchNotepads;

class NoteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = CREATE_DB(s_.file("NOTES").c_str(), "", "Notes", nullptr, 2, 0);
        ASSERT_NE(nullptr, db_);
        auto rec = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(rec.get());
        std::strcpy(rec->slot[0], "Acme Ltd");
        for (int32_t& h : rec->notepad) h = kNoBlock;
        record_ = ADD_RECORD(db_, rec.get(), -1);
        ASSERT_NE(0u, record_);
        image_ = std::move(rec);
    }
    void TearDown() override {
        if (db_) CLOSE_DB(db_);
    }

    std::unique_ptr<NoteBuffer> Open(int pad, bool at_end = true, const NoteStampValues* stamp = nullptr,
                                     uint16_t rights = kAllRights) {
        return NoteBufferOpen(db_, record_, *image_, pad, at_end, stamp, rights, s_.file("page" + std::to_string(n_++)));
    }
    // Writes text into a notepad through a buffer and stores the head.
    int32_t Store(int pad, const std::string& text) {
        auto b = Open(pad, false);
        EXPECT_NE(nullptr, b);
        NoteBufferGotoStart(*b);
        b->insert_mode = true;
        for (;;) {  // clear what was there
            if (!NoteBufferDelete(*b)) break;
        }
        for (char c : text) NoteBufferPutChar(*b, static_cast<uint8_t>(c)), NoteBufferStepForward(*b);
        b->changed = true;
        NoteClosed c = NoteBufferClose(std::move(b), true);
        EXPECT_TRUE(c.saved);
        image_->notepad[pad] = c.head;
        return c.head;
    }
    std::string Load(int pad) {
        auto b = Open(pad, false);
        return b ? WholeText(*b) : "<none>";
    }
    std::vector<uint8_t> Block(int32_t at) {
        std::vector<uint8_t> v(NoteBlock::kSize);
        EXPECT_EQ(cvndb::kDbOk, READ_NOTEBLOCK(db_, v.data(), static_cast<uint32_t>(at)));
        return v;
    }
    // The chain's blocks from a head.
    std::vector<int32_t> Chain(int32_t head) {
        std::vector<int32_t> out;
        for (int32_t at = head; at != kNoBlock && out.size() < 1000;) {
            out.push_back(at);
            at = codec::get_i32(Block(at).data(), 4);
        }
        return out;
    }

    Scratch s_;
    HDB db_ = nullptr;
    uint32_t record_ = 0;
    std::unique_ptr<cvndb::RecordImage> image_;
    int n_ = 0;
};

std::vector<uint8_t> HandBlock(uint32_t owner, int32_t next, uint16_t used, int32_t prev, const std::string& text) {
    std::vector<uint8_t> v(270, 0);
    auto le32 = [&v](size_t at, uint32_t x) {
        v[at] = x & 0xFF, v[at + 1] = (x >> 8) & 0xFF, v[at + 2] = (x >> 16) & 0xFF, v[at + 3] = x >> 24;
    };
    le32(0, owner);
    le32(4, static_cast<uint32_t>(next));
    v[8] = used & 0xFF, v[9] = used >> 8;
    le32(10, static_cast<uint32_t>(prev));
    std::memcpy(v.data() + 14, text.data(), text.size());
    return v;
}

std::string Text(size_t n, int seed = 0) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t.push_back(static_cast<char>('a' + (i * 7 + seed) % 26));
    return t;
}

}  // namespace

TEST_F(NoteStoreTest, FiveHundredTwelveBytesMakeTwoFullBlocks) {
    std::string text = Text(512);
    int32_t head = Store(0, text);
    std::vector<int32_t> chain = Chain(head);
    ASSERT_EQ(2u, chain.size());
    EXPECT_EQ(HandBlock(record_, chain[1], 256, -1, text.substr(0, 256)), Block(chain[0]));
    EXPECT_EQ(HandBlock(record_, -1, 256, chain[0], text.substr(256)), Block(chain[1]));
    EXPECT_EQ(text, Load(0));
}

TEST_F(NoteStoreTest, EmptySaveFreesTheChainAndClearsTheHead) {
    int32_t head = Store(1, Text(600));
    ASSERT_NE(kNoBlock, head);
    std::vector<int32_t> old = Chain(head);
    EXPECT_EQ(kNoBlock, Store(1, ""));
    // The freed blocks are taken again for the next chain.
    std::vector<uint32_t> again;
    for (size_t i = 0; i < old.size(); ++i) again.push_back(ADD_NOTEBLOCK(db_));
    for (int32_t b : old) EXPECT_NE(again.end(), std::find(again.begin(), again.end(), static_cast<uint32_t>(b)));
    // An empty notepad saved empty reports no new head.
    auto b = Open(2);
    b->changed = true;
    EXPECT_EQ(NoteSave::kSameHead, NoteBufferSave(*b));
    EXPECT_EQ(kNoBlock, b->head);
    NoteBufferClose(std::move(b), false);
}

TEST_F(NoteStoreTest, ShorteningByTwoBlocksFreesBoth) {
    int32_t head = Store(0, Text(1000));  // four blocks
    std::vector<int32_t> old = Chain(head);
    ASSERT_EQ(4u, old.size());
    EXPECT_EQ(head, Store(0, Text(500)));
    std::vector<int32_t> now = Chain(head);
    ASSERT_EQ(2u, now.size());
    EXPECT_EQ(old[0], now[0]);
    EXPECT_EQ(old[1], now[1]);  // reused in place
    uint32_t a = ADD_NOTEBLOCK(db_), b = ADD_NOTEBLOCK(db_);
    EXPECT_TRUE((a == uint32_t(old[2]) && b == uint32_t(old[3])) || (a == uint32_t(old[3]) && b == uint32_t(old[2])));
    EXPECT_EQ(Text(500), Load(0));
}

TEST_F(NoteStoreTest, BrokenChainLoadsOnlyItsFirstBlockAndSavesFromTheHead) {
    int32_t head = Store(0, Text(700));
    int32_t other = Store(1, Text(300, 5));
    std::vector<int32_t> chain = Chain(head);
    ASSERT_EQ(3u, chain.size());
    // The second block names another previous block.
    std::vector<uint8_t> second = Block(chain[1]);
    codec::put_i32(second.data(), 10, other);
    ASSERT_EQ(cvndb::kDbOk, WRITE_NOTEBLOCK(db_, second.data(), static_cast<uint32_t>(chain[1])));
    auto b = Open(0);
    EXPECT_TRUE(b->chain_broken);
    EXPECT_EQ(Text(700).substr(0, 256), WholeText(*b));
    // Saving rewrites the chain from its head and leaves the other notepad.
    b->insert_mode = true;
    NoteBufferInsertText(*b, "+");
    NoteClosed c = NoteBufferClose(std::move(b), true);
    EXPECT_TRUE(c.saved);
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(Text(700).substr(0, 256) + "+", Load(0));
    EXPECT_EQ(Text(300, 5), Load(1));
}

// A converted database's chain counts a final 0 byte in its last block:
// it is no text when the notepad opens from either end, when the text is
// added to, and when the chain is read whole; a 0 inside the text stays.
TEST_F(NoteStoreTest, FinalZeroOfAConvertedChainIsNoText) {
    const std::string first = Text(256), rest = "last line";
    struct Case {
        const char* what;
        bool at_end;
    } cases[] = {{"from the end", true}, {"from the start", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t a = ADD_NOTEBLOCK(db_), b2 = ADD_NOTEBLOCK(db_);
        ASSERT_NE(0u, a);
        ASSERT_NE(0u, b2);
        std::vector<uint8_t> one = HandBlock(record_, static_cast<int32_t>(b2), 256, -1, first);
        std::vector<uint8_t> two = HandBlock(record_, -1, static_cast<uint16_t>(rest.size() + 1), static_cast<int32_t>(a),
                                             rest + std::string(1, '\0'));
        ASSERT_EQ(cvndb::kDbOk, WRITE_NOTEBLOCK(db_, one.data(), a));
        ASSERT_EQ(cvndb::kDbOk, WRITE_NOTEBLOCK(db_, two.data(), b2));
        image_->notepad[4] = static_cast<int32_t>(a);
        auto b = Open(4, c.at_end);
        ASSERT_NE(nullptr, b);
        EXPECT_FALSE(b->chain_broken);
        EXPECT_EQ(first + rest, WholeText(*b));
        // Typed at the end, the text follows the last line directly.
        NoteBufferGotoEnd(*b);
        b->insert_mode = true;
        NoteBufferInsertText(*b, "!");
        NoteClosed closed = NoteBufferClose(std::move(b), true);
        ASSERT_TRUE(closed.saved);
        image_->notepad[4] = closed.head;
        EXPECT_EQ(first + rest + "!", Load(4));
    }
    // One block alone, read whole as merges read it; a 0 not at the end stays.
    const uint32_t single = ADD_NOTEBLOCK(db_);
    std::vector<uint8_t> block = HandBlock(record_, -1, 5, -1, std::string("a\0b\0\0", 5));
    ASSERT_EQ(cvndb::kDbOk, WRITE_NOTEBLOCK(db_, block.data(), single));
    EXPECT_EQ(4u, NoteBlockUsed(block.data()));
    block[4] = 'c';
    EXPECT_EQ(5u, NoteBlockUsed(block.data()));
    // A block with a next block keeps its last byte whatever it is.
    std::vector<uint8_t> inner = HandBlock(record_, 77, 3, -1, std::string("ab\0", 3));
    EXPECT_EQ(3u, NoteBlockUsed(inner.data()));
}

TEST_F(NoteStoreTest, LongTextEditedInTheMiddleKeepsEveryByte) {
    std::string text = Text(20000);
    int32_t head = Store(3, text);
    std::vector<int32_t> before = Chain(head);
    ASSERT_EQ(79u, before.size());
    for (int32_t at : {19990, 15000, 300}) {
        auto b = Open(3);
        b->insert_mode = true;
        NoteBufferSeek(*b, at);
        EXPECT_EQ(at, b->caret_offset);
        NoteBufferInsertText(*b, "<edit>");
        text.insert(static_cast<size_t>(at), "<edit>");
        NoteClosed c = NoteBufferClose(std::move(b), true);
        ASSERT_TRUE(c.saved);
        EXPECT_EQ(head, c.head);
        EXPECT_TRUE(text == Load(3)) << at;
    }
    std::vector<int32_t> after = Chain(head);
    EXPECT_EQ(before, std::vector<int32_t>(after.begin(), after.begin() + before.size()));  // reused in place
    // Opened at its start, then typed at the very end.
    auto b = Open(3, false);
    b->insert_mode = true;
    NoteBufferGotoEnd(*b);
    NoteBufferInsertText(*b, "END");
    ASSERT_TRUE(NoteBufferClose(std::move(b), true).saved);
    EXPECT_TRUE(text + "END" == Load(3));
}

TEST_F(NoteStoreTest, OpeningStampAloneWritesNothingAndTheEndLimitCutsIt) {
    int32_t head = Store(0, "first line\n");
    std::vector<uint8_t> stored = Block(head);
    NoteStampValues v{726467, 600, "ANNA", "Acme Ltd"};
    const std::string st = Stamp(726467, 600, "ANNA", "Acme Ltd");

    // Opened at its end with the stamp, nothing typed: nothing written.
    auto b = Open(0, true, &v);
    EXPECT_FALSE(b->changed);
    EXPECT_EQ(11, b->end_limit);
    NoteClosed c = NoteBufferClose(std::move(b), true);
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(stored, Block(head));

    // Typing above the stamp stores the change without the stamp.
    b = Open(0, true, &v);
    b->insert_mode = true;
    NoteBufferSeek(*b, 5);
    NoteBufferInsertText(*b, "!");
    NoteBufferClose(std::move(b), true);
    EXPECT_EQ("first! line\n", Load(0));

    // Typing after the stamp stores the stamp too.
    b = Open(0, true, &v);
    b->insert_mode = true;
    NoteBufferInsertText(*b, "more");
    NoteBufferClose(std::move(b), true);
    EXPECT_EQ("first! line\n" + st + "\nmore", Load(0));

    // A stamp into an empty notepad with a line typed starts a chain.
    b = Open(4, true, &v);
    b->insert_mode = true;
    NoteBufferInsertText(*b, "call back");
    c = NoteBufferClose(std::move(b), true);
    ASSERT_NE(kNoBlock, c.head);
    image_->notepad[4] = c.head;
    EXPECT_EQ(st + "\ncall back", Load(4));
}

TEST_F(NoteStoreTest, RightsAndReadOnlyDatabases) {
    Store(0, "text");
    NoteStampValues v{1, 1, "U", "N"};
    auto b = Open(0, true, &v, 0);  // no edit right: read-only, no stamp
    EXPECT_TRUE(b->read_only);
    EXPECT_EQ("text", WholeText(*b));
    NoteBufferSeek(*b, 2);
    EXPECT_EQ(0, NoteBufferDelete(*b));
    NoteBufferClose(std::move(b), true);

    b = Open(0, true, &v, kRightEditNotes);  // earlier text protected
    EXPECT_FALSE(b->read_only);
    EXPECT_EQ(4, b->protected_end);
    NoteBufferSeek(*b, 1);
    EXPECT_EQ(0, NoteBufferInsertChar(*b, 'x'));
    EXPECT_EQ(0, NoteDeleteEntryAtCaret(*b));
    NoteBufferClose(std::move(b), false);

    cvndb::DbHeader* h = LOCK_DBHEADER(db_);
    h->config.read_only = 1;
    UNLOCK_DBHEADER(db_);
    b = Open(0, true, &v);
    EXPECT_TRUE(b->read_only);
    NoteBufferClose(std::move(b), false);
}

TEST_F(NoteStoreTest, FailedSaveKeepsTheOldHeadAndTheChangedMark) {
    auto b = Open(5);
    b->insert_mode = true;
    NoteBufferInsertText(*b, "lost?");
    CLOSE_DB(db_);  // every further engine call is refused
    db_ = nullptr;
    EXPECT_EQ(NoteSave::kFailed, NoteBufferSave(*b));
    EXPECT_EQ(kNoBlock, b->head);
    EXPECT_TRUE(b->changed);
    NoteClosed c = NoteBufferClose(std::move(b), false);
    EXPECT_EQ(kNoBlock, c.head);
}

TEST_F(NoteStoreTest, NoteWindowsStoreTextWrappedAtSeventySixCharacters) {
    auto b = Open(6);
    b->has_display = true;
    b->reformat_on_save = true;
    b->wrap_width = 30;  // the window's own width does not count for the store
    b->rows = 10;
    b->insert_mode = true;
    std::string text;
    for (int i = 0; i < 20; ++i) text += "abcd ";
    NoteBufferInsertText(*b, text.c_str());
    NoteClosed c = NoteBufferClose(std::move(b), true);
    ASSERT_TRUE(c.saved);
    image_->notepad[6] = c.head;
    std::string want = text;
    want[69] = '\x0e';  // the last blank before column 73
    EXPECT_EQ(want, Load(6));
}
