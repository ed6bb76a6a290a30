// Damaged files answer damage: lists, chains, free lists, item lists and
// index pages that point back at themselves or out of their file, cut
// files and note counts beyond the text. Every walk ends within a few
// calls more than the database has records; no call loops.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvndb.h"
#include "platform/cvndb/tests/engine_util.h"
#include "store/header.h"
#include "store/index.h"
#include "store/varfile.h"

using namespace cvndb;
using enginetest::ScratchDir;

namespace {

// The value stays below 2^31, so it is positive even when read as a signed 32-bit number.
constexpr uint32_t kOut = 0x7FFFFF00;  // far outside every file here
constexpr int kCards = 60;  // enough for index pages on two levels
// An undamaged walk over 60 records takes 61 calls, the last one giving 0, so 65 leaves a small
// margin and reaching it means a loop.
constexpr int kCap = kCards + 5;  // calls a walk may take

// A small database: cards with a contact, a keyword and a two-block
// notepad each, one database item; and where its parts lie.
struct Fixture {
    std::string base;
    std::vector<uint32_t> cards;
    uint32_t note = 0, item = 0, freed = 0;
    // The database is built through the engine's own calls and closed at the end, so the cases can
    // change its files at rest.
    explicit Fixture(const std::string& path) : base(path) {
        HDB db = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
        EXPECT_TRUE(db);
        auto rec = std::make_unique<RecordImage>();
        auto con = std::make_unique<ContactImage>();
        // The loop runs to kCards inclusive and makes 61 cards; the last is deleted below, which
        // leaves 60 and a filled free list.
        for (int i = 0; i <= kCards; ++i) {
            CLEAR_RECORDBUFFER(rec.get());
            // The number makes each name different and the 25 letters lengthen it: card 7 gets 31
            // characters, card 42 gets 32.
            PUT_RECORDFIELD(rec.get(), 0, ("Card " + std::to_string(i) + std::string(25, 'c')).c_str());
            rec->created = {700000 + i, 1};
            for (int s = 1; s <= 4; ++s) PUT_RECORDFIELD(rec.get(), s, std::string(30, 'x').c_str());  // two blocks
            uint32_t a = ADD_RECORD(db, rec.get(), -1);
            EXPECT_NE(a, 0u);
            cards.push_back(a);
            CLEAR_CONTACTBUFFER(con.get());
            PUT_CONTACTFIELD(con.get(), 1, ("Person " + std::to_string(i)).c_str());
            // The contact, the keyword and the history entry are each tied to the card by its
            // address, so they can be added only after ADD_RECORD has given it.
            con->owner = static_cast<int32_t>(a);
            ADD_CONTACT(db, con.get());
            KeywordImage k{};
            k.owner = static_cast<int32_t>(a);
            std::strcpy(k.text, "WORD");
            ADD_KEYWORD(db, &k);
            uint8_t ev[kHistoryHead] = {};
            std::memcpy(ev + HistoryHead::kRecord, &a, 4);
            ADD_HISTORY(db, ev);
        }
        // The last card goes: its blocks are the head of the free list.
        freed = cards.back();
        // The address leaves the list before the deletion, so cards holds live records only and
        // its last element is the end of the record list.
        cards.pop_back();
        DEL_RECORD(db, freed);
        // 400 characters do not fit the 256 text bytes of one note block, so the chain gets the
        // second block that the note chain case bends back.
        note = enginetest::WriteNotepad(db, std::string(400, 'n'));
        uint8_t data[20] = "an item";
        item = WRITE_DBITEM(db, 0, 7, sizeof data, data);
        CLOSE_DB(db);
    }
};

// Changes a unit of a store file as it lies on disk (unscrambled, changed,
// scrambled again).
void Edit(const std::string& path, store::HeaderShape shape, uint64_t unit, size_t size,
          const std::function<void(uint8_t*)>& change) {
    // The whole file is read, changed in memory and written back, so this must run while no handle
    // has the database open.
    auto bytes = enginetest::read_all(path);
    // The bound is checked before any byte is touched, as the unit's address often comes from a
    // link read out of the file.
    ASSERT_LE(unit + size, bytes.size());
    // The key comes from the file's own header, and shape tells how that header is laid out: note
    // files need kNoteShape, the others edited here kStoreShape.
    store::DataKey key = store::StoreDataKey(bytes.data(), shape);
    key.apply(bytes.data() + unit, size, store::kUnscramble);
    change(bytes.data() + unit);
    // Scrambling must cover the same start and size as unscrambling, or the unit would read as
    // noise and not as one wrong value.
    key.apply(bytes.data() + unit, size, store::kScramble);
    enginetest::write_all(path, bytes);
}

// Puts a 32-bit value into a unit.
void Patch(const std::string& path, store::HeaderShape shape, uint64_t unit, size_t size, size_t field, uint32_t value) {
    // The field is an offset within the unit, not within the file.
    Edit(path, shape, unit, size, [&](uint8_t* u) { codec::put_u32(u, field, value); });
}

// Reads a 32-bit value from a unit by unscrambling a copy in memory; the file stays as it is.
// Cases use it to follow a link to the unit they want to damage.
uint32_t Field(const std::string& path, store::HeaderShape shape, uint64_t unit, size_t size, size_t field) {
    auto bytes = enginetest::read_all(path);
    store::DataKey key = store::StoreDataKey(bytes.data(), shape);
    key.apply(bytes.data() + unit, size, store::kUnscramble);
    return codec::get_u32(bytes.data(), unit + field);
}

// Serves the record file and the item file alike, since both are made of the same blocks.
void Block(const std::string& path, uint32_t at, size_t field, uint32_t value) {
    Patch(path, store::kStoreShape, at, store::kRecVarBlockSize, field, value);
}

// Walks with step until it gives 0; the calls it took, at most cap.
int Walk(HDB db, const std::function<uint32_t(uint32_t)>& step, uint32_t from, int cap) {
    // The count starts at 1 for the call that gave from. With two records, from is the first, step
    // gives the second and then 0, and the result is 3. A walk that never ends returns cap.
    int calls = 1;
    for (uint32_t a = from; a && calls < cap; ++calls) a = step(a);
    return calls;
}

using B = store::RecVarBlockLayout;

// One kind of damage and the calls that run into it. The damage is done on closed files, then the
// database is opened for meet, which has to end with kDbDamaged.
struct Case {
    const char* what;
    std::function<void(const Fixture&)> damage;
    // Runs the calls that meet the damage; the answer they end with.
    std::function<int(HDB, const Fixture&)> meet;
};

int RecordWalk(HDB db, const Fixture&) {
    auto rec = std::make_unique<RecordImage>();
    // A walk gets 0 at the end of the list and on damage alike, so the last error tells the two
    // apart. A walk that used up its calls answers -1, which is not the expected code.
    int calls = Walk(db, [&](uint32_t a) { return NEXT_RECORD(db, rec.get(), a, 1); }, FIRST_RECORD(db, rec.get()), kCap);
    return calls < kCap ? DB_LASTERROR(db) : -1;
}

int KeywordWalk(HDB db, const Fixture&) {
    KeywordImage k{};
    int calls = Walk(db, [&](uint32_t a) { return NEXT_KEYWORD(db, &k, a, 1); }, FIRST_KEYWORD(db, &k), kCap);
    return calls < kCap ? DB_LASTERROR(db) : -1;
}

int IndexWalk(HDB db, const Fixture&) {
    auto rec = std::make_unique<RecordImage>();
    // The step ignores the address it is given, because FIND_NEXTRECORD takes none and goes on
    // from the place the handle keeps. A loop among the leaves thus shows up only in the count of
    // calls.
    int calls = Walk(db, [&](uint32_t) { return FIND_NEXTRECORD(db, rec.get(), 0, 1); }, FIND_RECORD(db, rec.get(), "", 0), kCap);
    return calls < kCap ? DB_LASTERROR(db) : -1;
}

using P = store::IdxPageLayout;
// The child of an internal page's first entry (of a version 0x0102 file).
constexpr size_t kFirstChild = P::Area::offset + store::IdxEntryLayout::Child::offset;

uint32_t RixRoot(const std::string& base) {
    // The header is read without applying a key; only the pages behind it are scrambled. The value
    // at the start of Roots is the root of index 0.
    return codec::get_u32(enginetest::read_all(base + ".RIX").data(), store::IdxFileHeader::Roots::offset);
}

// The first leaf of card index 0, under its root.
uint32_t FirstLeaf(const std::string& base) {
    // This holds only while the index has two levels or the root's first child is a leaf. With too
    // few cards the root would itself be a leaf and the value no page address, so kCards must not
    // shrink carelessly.
    return Field(base + ".RIX", store::kStoreShape, RixRoot(base), P::kSize, kFirstChild);
}

void Page(const std::string& base, uint32_t at, size_t field, uint32_t value) {
    Patch(base + ".RIX", store::kStoreShape, at, P::kSize, field, value);
}

uint32_t FreeHead(const std::string& base) {
    // After the fixture's deletion this is a block of the deleted card, so the free list cases
    // have a block to bend.
    return codec::get_u32(enginetest::read_all(base + ".RDT").data(), store::RecVarFileHeader::FreeHead::offset);
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"a record list leading back to its first record",
         [](const Fixture& f) { Block(f.base + ".RDT", f.cards.back(), B::NextRecord::offset, f.cards.front()); }, RecordWalk},
        {"a record list leading back to the record itself",
         [](const Fixture& f) { Block(f.base + ".RDT", f.cards[1], B::NextRecord::offset, f.cards[1]); }, RecordWalk},
        {"a record list leading out of the file",
         [](const Fixture& f) { Block(f.base + ".RDT", f.cards[1], B::NextRecord::offset, kOut); }, RecordWalk},
        {"a record list leading off the grid of blocks",
         [](const Fixture& f) { Block(f.base + ".RDT", f.cards[1], B::NextRecord::offset, f.cards[2] + 3); }, RecordWalk},
        {"a keyword list leading back to a slot before",
         [](const Fixture& f) {
             // The keyword file is patched without a key. The value at header offset 43 is written
             // to the start of the slot whose address stands at offset 47, which turns the end of
             // the list back into it.
             auto b = enginetest::read_all(f.base + ".KDT");
             uint32_t last = codec::get_u32(b.data(), 47);
             codec::put_u32(b.data(), last, codec::get_u32(b.data(), 43));
             enginetest::write_all(f.base + ".KDT", b);
         },
         KeywordWalk},
        {"a block chain leading back to the record's first block",
         [](const Fixture& f) {
             // The second block is found through the first one's link and then pointed back at the
             // first, so reading the card would go round two blocks for ever if nothing checked
             // the chain.
             uint32_t second = Field(f.base + ".RDT", store::kStoreShape, f.cards[0], B::kSize, B::NextBlock::offset);
             Block(f.base + ".RDT", second, B::NextBlock::offset, f.cards[0]);
         },
         [](HDB db, const Fixture& f) {
             auto rec = std::make_unique<RecordImage>();
             return READ_RECORD(db, rec.get(), f.cards[0], -1);
         }},
        {"a block chain leading out of the file",
         [](const Fixture& f) { Block(f.base + ".RDT", f.cards[0], B::NextBlock::offset, kOut); },
         [](HDB db, const Fixture& f) {
             auto rec = std::make_unique<RecordImage>();
             return READ_RECORD(db, rec.get(), f.cards[0], -1);
         }},
        {"a free block leading back to itself",
         [](const Fixture& f) { Block(f.base + ".RDT", FreeHead(f.base), 0, FreeHead(f.base)); },
         [](HDB db, const Fixture&) {
             // Adding a record takes blocks from the free list, which is how the bent link is met.
             // In a free block that link lies at offset 0.
             auto rec = std::make_unique<RecordImage>();
             PUT_RECORDFIELD(rec.get(), 0, "New");
             return ADD_RECORD(db, rec.get(), -1) ? kDbOk : DB_LASTERROR(db);
         }},
        {"a free block leading out of the file",
         [](const Fixture& f) { Block(f.base + ".RDT", FreeHead(f.base), 0, kOut); },
         [](HDB db, const Fixture&) {
             auto rec = std::make_unique<RecordImage>();
             PUT_RECORDFIELD(rec.get(), 0, "New");
             return ADD_RECORD(db, rec.get(), -1) ? kDbOk : DB_LASTERROR(db);
         }},
        {"an index's free list leading into its tree",
         [](const Fixture& f) {
             // A page in use is offered as free. Were it taken for a split, the root would be
             // overwritten, so the call has to notice before it uses the page.
             auto b = enginetest::read_all(f.base + ".RIX");
             codec::put_u32(b.data(), store::IdxFileHeader::FreeHead::offset, RixRoot(f.base));
             enginetest::write_all(f.base + ".RIX", b);
         },
         [](HDB db, const Fixture&) {
             // Cards enough to split a page, which takes one from the list.
             auto rec = std::make_unique<RecordImage>();
             // The loop stops at the first refused card. If all 200 are accepted the answer is
             // kDbOk and the case fails.
             for (int i = 0; i < 200; ++i) {
                 PUT_RECORDFIELD(rec.get(), 0, ("Filler " + std::to_string(i) + std::string(25, 'f')).c_str());
                 if (!ADD_RECORD(db, rec.get(), -1)) return DB_LASTERROR(db);
             }
             return static_cast<int>(kDbOk);
         }},
        {"an item list leading back to its item",
         [](const Fixture& f) { Block(f.base + ".IDT", f.item, B::NextRecord::offset, f.item); },
         [](HDB db, const Fixture&) {
             // The fixture wrote no item 9, so the search cannot stop at the one item there is and
             // has to follow its link.
             size_t n = 0;
             uint8_t buf[64];
             return READ_DBITEM(db, 9, sizeof buf, &n, buf) ? kDbOk : DB_LASTERROR(db);
         }},
        {"an index leaf leading to itself",
         [](const Fixture& f) { Page(f.base, FirstLeaf(f.base), P::Next::offset, FirstLeaf(f.base)); }, IndexWalk},
        {"an index leaf leading out of the file",
         [](const Fixture& f) { Page(f.base, FirstLeaf(f.base), P::Next::offset, kOut); }, IndexWalk},
        {"an index page whose child is the page itself",
         [](const Fixture& f) { Page(f.base, RixRoot(f.base), kFirstChild, RixRoot(f.base)); }, IndexWalk},
        {"an index root whose parent is outside the file",
         [](const Fixture& f) { Page(f.base, RixRoot(f.base), P::Parent::offset, kOut); }, IndexWalk},
        {"an index entry twice in its leaf",
         [](const Fixture& f) {
             Edit(f.base + ".RIX", store::kStoreShape, FirstLeaf(f.base), P::kSize, [](uint8_t* page) {
                 // The first two entries of one key length: the second
                 // becomes a copy of the first.
                 uint8_t* area = page + P::Area::offset;
                 // An entry takes 10 bytes plus its key, whose length stands at offset 4. With key
                 // lengths 31, 32 and 32, a and b start at 0 and 41, differ in length, move on to
                 // 41 and 83, and stop there.
                 size_t a = 0, b = 10 + codec::get_u16(area, 4);
                 while (codec::get_u16(area, a + 4) != codec::get_u16(area, b + 4)) {
                     a = b;
                     b += 10 + codec::get_u16(area, b + 4);
                 }
                 // Equal key lengths make both entries the same size, so the copy fills the second
                 // exactly and the entries behind it keep their places.
                 std::memcpy(area + b, area + a, b - a);
             });
         },
         IndexWalk},
        {"a record's last block claiming more data than it holds",
         [](const Fixture& f) {
             // The address of the last block comes from the header. The count of 200 is more than
             // the 128 bytes of a whole block, so it cannot be true whatever the block holds.
             uint32_t last = codec::get_u32(enginetest::read_all(f.base + ".RDT").data(), store::RecVarFileHeader::Last::offset);
             Edit(f.base + ".RDT", store::kStoreShape, last, B::kSize, [](uint8_t* b) { codec::put<B::DataCount>(b, 200); });
         },
         [](HDB db, const Fixture&) {
             auto rec = std::make_unique<RecordImage>();
             PUT_RECORDFIELD(rec.get(), 0, "Next");
             return ADD_RECORD(db, rec.get(), -1) ? kDbOk : DB_LASTERROR(db);
         }},
        {"a note block's count beyond its text",
         [](const Fixture& f) {
             auto b = enginetest::read_all(f.base + ".NDT");
             store::DataKey key = store::StoreDataKey(b.data(), store::kNoteShape);
             key.apply(b.data() + f.note, kNoteBlock, store::kUnscramble);
             // The count stands at offset 8 of the block, and 300 is beyond the 256 bytes of text
             // that a block has room for.
             codec::put_u16(b.data(), f.note + 8, 300);
             key.apply(b.data() + f.note, kNoteBlock, store::kScramble);
             enginetest::write_all(f.base + ".NDT", b);
         },
         [](HDB db, const Fixture& f) {
             uint8_t b[kNoteBlock];
             // Both ways to the block are tried. Any answer but damage from the direct read is
             // returned at once and fails the case; otherwise the search decides.
             int e = READ_NOTEBLOCK(db, b, f.note);
             if (e != kDbDamaged) return e;
             return SEARCH_NOTEPAD(db, f.note, "zzz") ? kDbOk : DB_LASTERROR(db);
         }},
        {"a note chain leading back to its first block",
         [](const Fixture& f) {
             // Offset 4 of a note block holds the link to the next one. The searched word is not
             // in the text, so the search has to follow the chain past the second block.
             uint32_t second = Field(f.base + ".NDT", store::kNoteShape, f.note, kNoteBlock, 4);
             Patch(f.base + ".NDT", store::kNoteShape, second, kNoteBlock, 4, f.note);
         },
         [](HDB db, const Fixture& f) { return SEARCH_NOTEPAD(db, f.note, "zzz") ? kDbOk : DB_LASTERROR(db); }},
    };
    return cases;
}

}  // namespace

TEST(EngineDamage, EveryDamagedLinkAnswersDamageAndNoWalkLoops) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Each case gets a directory and database of its own, so no damage carries over to the
        // next.
        ScratchDir dir;
        Fixture f(dir.file("D"));
        c.damage(f);
        HDB db = OPEN_DB(f.base.c_str());
        // The damage must not keep the database from opening, since the case is about the answer
        // of the later calls.
        ASSERT_TRUE(db);
        EXPECT_EQ(c.meet(db, f), kDbDamaged);
        CLOSE_DB(db);
    }
}

TEST(EngineDamage, CutFilesDoNotOpen) {
    ScratchDir dir;
    // One database serves all the cuts, because every round puts the whole file back at its end.
    Fixture f(dir.file("C"));
    // Cuts on the grid of a file that keep fewer records than its header
    // lists, and cuts inside a unit.
    struct Cut {
        const char* ext;
        int64_t keep;  // bytes kept; below 0: that many cut off the end
    };
    // The first four keep the header and a few whole units: 53 + 3 * 128 is 437 bytes, a header
    // and three blocks. The negative ones take bytes off the end, so -5 on a file of 1,000 bytes
    // keeps 995.
    const Cut cuts[] = {{".RDT", 53 + 3 * 128}, {".CDT", 53 + 128}, {".KDT", 55 + 31}, {".HDT", 53 + 128},
                        {".RDT", -5},           {".NDT", -5},       {".RIX", -5},      {".XRM", -85}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.keep));
        auto good = enginetest::read_all(f.base + c.ext);
        size_t keep = c.keep < 0 ? good.size() - static_cast<size_t>(-c.keep) : static_cast<size_t>(c.keep);
        // Makes sure that the file really gets shorter; otherwise the round would test an
        // undamaged database.
        ASSERT_LT(keep, good.size());
        enginetest::write_all(f.base + c.ext, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(keep)));
        HDB db = OPEN_DB(f.base.c_str());
        if (std::string(c.ext) == ".XRM") {
            // The map opens; the record whose slot was cut (the last card's:
            // the slot behind is its second block's) reads as damage.
            ASSERT_TRUE(db);
            auto rec = std::make_unique<RecordImage>();
            int damaged = 0;
            // Each comparison adds 0 or 1, so the sum is the number of damaged cards. Exactly one
            // shows both that the cut is noticed and that the other cards stay readable.
            for (uint32_t a : f.cards) damaged += READ_RECORD(db, rec.get(), a, -1) == kDbDamaged;
            EXPECT_EQ(damaged, 1);
        } else {
            EXPECT_EQ(db, nullptr);
        }
        // The handle is closed before the good bytes go back, so the file is not replaced under an
        // open database.
        if (db) CLOSE_DB(db);
        enginetest::write_all(f.base + c.ext, good);
    }
}
