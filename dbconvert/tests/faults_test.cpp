// ConvDatabase where things go wrong: each fault it mends, the failures it
// reports, cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#endif

#include "common/bytecodec.h"
#include "conv_fixture.h"
#include "dbconvert/convert.h"
#include "dbconvert/oldrecords.h"
#include "dbconvert/tests/write_budget.h"
#include "store/file.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/varfile.h"

using convtest::ConvTest;
using convtest::Exists;
using convtest::ReadFile;

namespace {

// The address a card holds for a notepad without a chain of notes.
constexpr uint32_t kNone = 0xFFFFFFFFu;
using Boxes = std::vector<std::string>;

// What a converted database holds, read through the store.
struct Converted {
    // The three vectors run in step: addresses[i] and keywords[i] belong to cards[i], in the order
    // of the card list.
    std::vector<store::StoreCardRecord> cards;
    std::vector<uint32_t> addresses;
    std::vector<std::vector<std::string>> keywords;  // per card
    uint32_t contacts = 0;
};

// Opens the card, keyword and contact stores of base and walks the card list once, taking the
// keywords of each card by its address. A store that does not open fails the test and gives an
// empty result, so callers that go on to index cards assert their number first.
Converted Read(const std::string& base) {
    Converted out;
    store::StoreEnv env;
    std::unique_ptr<store::CardStore> cards;
    std::unique_ptr<store::KeywordStore> keywords;
    std::unique_ptr<store::ContactStore> contacts;
    EXPECT_EQ(store::Result::kOk, store::StoreCardOpen(env, base, env.builtin_key, cards));
    EXPECT_EQ(store::Result::kOk, store::StoreKeywordOpen(env, base, env.builtin_key, keywords));
    EXPECT_EQ(store::Result::kOk, store::StoreContactOpen(env, base, env.builtin_key, contacts));
    if (!cards || !keywords || !contacts) return out;
    store::StoreCardRecord r;
    uint32_t a = 0;
    // The address goes in as the current card's and comes out as the next one's. Any result but
    // kOk ends the walk, an error as well as the end of the list, so a list broken off early shows
    // only as too few cards.
    for (store::Result e = cards->first_in_list(r, a); !e; e = cards->next_in_list(r, a, true, a)) {
        out.cards.push_back(r);
        out.addresses.push_back(a);
        std::vector<std::string> words;
        store::StoreKeywordRecord k;
        uint32_t slot = 0;
        // slot carries the place among this card's keywords from one call to the next; a card
        // without keywords gets an empty vector, which keeps the vectors in step.
        for (store::Result f = keywords->first_of(k, a, slot); !f; f = keywords->next_of(k, a, true, slot))
            words.push_back(k.keyword);
        out.keywords.push_back(words);
    }
    EXPECT_EQ(store::Result::kOk, contacts->count(out.contacts));
    return out;
}

bool NoChains(const store::StoreCardRecord& r) {
    return std::all_of(r.notepads.begin(), r.notepads.end(), [](uint32_t a) { return a == kNone; });
}

constexpr uint64_t kGiB = 1ull << 30;

// Another program holding the header lock of a store file.
class HeaderHolder {
public:
    // The lock lasts until release closes the file, so the file has to exist by now and the holder
    // has to outlive the calls it is to disturb.
    void hold(const std::string& path, size_t headerSize) {
        file_ = store::StoreFileOpenShared(path, store::kOpenReadWrite, false);
        EXPECT_TRUE(file_.try_lock(0, headerSize)) << path;
    }
    void release() { file_.close(); }

private:
    store::StoreFile file_;
};

// Nothing of a database whose conversion failed or was cancelled is left:
// neither its own names nor the ones it was built under.
void ExpectNothingOf(const std::string& dest) {
    // The journal is looked for by itself because its extension is not among kDatabaseExtensions.
    for (const std::string& base : {dest, conv::ConvTempBase(dest)}) {
        for (const char* ext : conv::kDatabaseExtensions) EXPECT_FALSE(Exists(base + ext)) << base << ext;
        EXPECT_FALSE(Exists(base + ".JNL")) << base;
    }
}

}  // namespace

// The second prospect alone loses its notes and keywords. Its card and its contact are still
// written, and the third prospect gets its keywords as usual.
TEST_F(ConvTest, AFailedGetPositionSkipsThatProspectsNotesAndKeywords) {
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    // The room is reckoned by a first pass over the old files, which makes calls of its own. Ahead
    // allows for those, so that + 2 means the second call of the conversion itself.
    const int second = Ahead(source, recmgr::kRmGetPosition) + 2;
    // A hook's answer stands in for the status of the call; -1 lets the call go through to the
    // record manager.
    rm.hook = [second](recmgr::RmCall& call, int nth) {
        return call.operation == recmgr::kRmGetPosition && nth == second ? 8 : -1;
    };
    ASSERT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(Boxes{"BTRIEVE error: 8 getting old position"}, screen.boxes);
    const Converted db = Read(Dest("SAMPLE"));
    ASSERT_EQ(3u, db.cards.size());
    EXPECT_EQ(3u, db.contacts);
    // The sample's first prospect has notes in notepads 0 to 7, hence eight chains.
    EXPECT_EQ(8, std::count_if(db.cards[0].notepads.begin(), db.cards[0].notepads.end(),
                               [](uint32_t a) { return a != kNone; }));
    // Bolt, whose position was not had, gets neither its notes nor Acme's.
    EXPECT_TRUE(NoChains(db.cards[1]));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"ABCDEFGHIJKLMNOP", "SUPPLIER", "VIP"}, {}, {"GEARS"}}),
              db.keywords);
}

// The room is reckoned from what the conversion writes, in 64 bits, and
// a volume with less free space is refused before anything is written.
TEST_F(ConvTest, AVolumeWithLessRoomThanTheConversionNeedsIsRefusedBeforeItWrites) {
    // 40 million cards of three blocks need more than 4 GiB.
    conv::ConvOutputTally big;
    big.cardBlocks = 120000000;
    // 120,000,000 blocks of 128 bytes are 15,360,000,000 bytes. A product kept in 32 bits would
    // wrap to 2,475,098,112 and pass for a conversion that fits in 4 GiB.
    EXPECT_LT(uint64_t{120000000} * 128, conv::ConvEstimateBytes(big));

    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    conv::ConvOutputTally tally;
    ASSERT_TRUE(conv::ConvMeasureDatabase(c, source, "", tally));
    const uint64_t needed = conv::ConvEstimateBytes(tally);
    // The edge lies at needed itself: exactly that much room is enough, one byte less is not.
    struct Case {
        uint64_t free;
        int answer;
    } cases[] = {
        {5 * kGiB, conv::kConvGoOn},
        // In 32 bits this would read as one byte short.
        {4 * kGiB + needed - 1, conv::kConvGoOn},
        {needed, conv::kConvGoOn},
        {needed - 1, conv::kConvStopBatch},
        {needed / 3, conv::kConvStopBatch},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.free);
        // RoomFs stands before the real file system and gives k.free as the free space. The Conv
        // takes its file system when it is built, so each case has a new one, with a folder of its
        // own that starts empty.
        convtest::RoomFs sized(*fs, k.free);
        conv::Conv sc(tui, env, rm, sized);
        sc.destDir = dir.folder("sized" + std::to_string(k.free)) + sep();
        screen.boxes.clear();
        // A budget of -1 sets no limit and starts the count of written bytes afresh, so the zero
        // expected below is not spoilt by the cases that converted.
        convtest::SetWriteBudget(-1);
        EXPECT_EQ(k.answer, conv::ConvDatabase(sc, source, sc.destDir, "")) << k.free;
        ASSERT_EQ(1u, sc.outcomes.size());
        if (k.answer == conv::kConvGoOn) {
            EXPECT_EQ(Boxes{}, screen.boxes);
            EXPECT_EQ(conv::ConvOutcome::kConverted, sc.outcomes[0].kind);
            EXPECT_TRUE(Exists(sc.destDir + "SAMPLE.CVN"));
            continue;
        }
        // Unlike most failures here this one answers kConvStopBatch. The outcome repeats the text
        // of the box and adds the two figures, needed and free, as its detail.
        EXPECT_EQ(Boxes{"Not enough disk space to convert it"}, screen.boxes);
        EXPECT_EQ(conv::ConvOutcome::kFailed, sc.outcomes[0].kind);
        EXPECT_EQ("Not enough disk space to convert it", sc.outcomes[0].why);
        EXPECT_EQ(conv::ConvShortageText(needed, k.free), sc.outcomes[0].detail);
        EXPECT_EQ(0u, convtest::BytesWritten());
        EXPECT_TRUE(std::filesystem::is_empty(sc.destDir));
        EXPECT_EQ(0u, rm.inner.openFiles());
    }
}

TEST_F(ConvTest, NotesNeedNoTemporaryFile) {
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    const std::string work = dir.folder("work");
    const std::string before = fs->currentDir();
    // The working folder is where a temporary file without a path would land, so the test moves
    // into an empty one.
    ASSERT_TRUE(fs->changeDir(work));
    bool clean = true;
    // Looking at the folder on each record manager call catches a file that is made and removed
    // again before the conversion ends; clean stays false once it has been false.
    rm.hook = [&](recmgr::RmCall&, int) {
        clean = clean && std::filesystem::is_empty(work);
        return -1;
    };
    EXPECT_EQ(conv::kConvGoOn, Convert(source));
    // The checks from the conversion on are EXPECTs, not ASSERTs, so a failure cannot leave the
    // test before the old working folder is set again.
    EXPECT_TRUE(fs->changeDir(before));
    EXPECT_TRUE(clean);
    EXPECT_TRUE(std::filesystem::is_empty(work));
}

// Walks through the names in the order they are tried: the source's own, then with 1 to 9 and A to
// Z added, then with an underscore, and after that none.
TEST_F(ConvTest, ANameIsTakenOnlyWhenNoneOfItsNineFilesIsThere) {
    const std::string source = Old("SALES", oldfix::SampleDatabase());
    // SALES.NDT alone takes SALES; SALES1 .. SALESZ by their set files.
    convtest::Touch(Dest("SALES.NDT"));
    std::string dest;
    ASSERT_TRUE(conv::ConvChooseDestName(c, source, c.destDir, dest));
    EXPECT_EQ(Dest("SALES1"), dest);
    // These are 35 set files. One file of the nine is enough to take a name, so SALES_ is the only
    // one left.
    for (char s : std::string("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) convtest::Touch(Dest(std::string("SALES") + s + ".CVN"));
    ASSERT_TRUE(conv::ConvChooseDestName(c, source, c.destDir, dest));
    EXPECT_EQ(Dest("SALES_"), dest);
    ASSERT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(1783u, ReadFile(Dest("SALES_.CVN")).size());

    // With SALES_ taken as well the database is refused and nothing written
    // over it.
    const auto before = ReadFile(Dest("SALES_.RDT"));
    EXPECT_FALSE(conv::ConvChooseDestName(c, source, c.destDir, dest));
    // Having no free name concerns this database alone, so the batch may go on and the box tells
    // the user.
    EXPECT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(Boxes{"No free name for the converted database SALES"}, screen.boxes);
    EXPECT_EQ(before, ReadFile(Dest("SALES_.RDT")));
    EXPECT_EQ(0u, rm.inner.openFiles());
}

TEST_F(ConvTest, AStoreThatCannotBeCreatedLeavesNoDatabaseBehind) {
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    // The destination folder goes once the old files are open.
    const int third = Ahead(source, recmgr::kRmOpen) + 3;
    rm.hook = [&](recmgr::RmCall& call, int nth) {
        if (call.operation == recmgr::kRmOpen && nth == third) std::filesystem::remove_all(c.destDir);
        return -1;
    };
    EXPECT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(Boxes{"SAMPLE not converted: Error creating prospect file"}, screen.boxes);
    EXPECT_FALSE(Exists(Dest("SAMPLE.CVN")));
    EXPECT_FALSE(Exists(Dest("SAMPLE.MDT")));
    EXPECT_EQ(0u, rm.inner.openFiles());
}

#ifndef _WIN32
// The lowest limit of file numbers that leaves free of them.
rlim_t LimitLeaving(int free) {
    // The limit bounds the file numbers, not how many files are open, and a new file takes the
    // lowest free number. With 0, 1, 2 and 5 open and three files to be allowed, the answer is 7,
    // which leaves 3, 4 and 6.
    std::vector<int> open;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) open.push_back(std::stoi(e.path().filename()));
    // Reading the folder takes a file number of its own, which is listed too but closed again by
    // now; fcntl gives -1 for it, and it must not count as open.
    open.erase(std::remove_if(open.begin(), open.end(), [](int fd) { return fcntl(fd, F_GETFD) == -1; }), open.end());
    std::sort(open.begin(), open.end());
    int limit = 0, below = 0;
    // From one limit to the next the number of free places stays the same or grows by one, so no
    // value of free is stepped over and the loop ends.
    for (;; ++limit) {
        while (below < static_cast<int>(open.size()) && open[below] < limit) ++below;
        if (limit - below == free) return static_cast<rlim_t>(limit);
    }
}

TEST_F(ConvTest, StoresCreatedBeforeOneThatFailsAreRemoved) {
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    // Once the old files are open the process may open three more files:
    // the card store's two and the notes store's one; the keyword store's
    // first file fails.
    rlimit old{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &old));
    const int third = Ahead(source, recmgr::kRmOpen) + 3;
    // The hook makes the third open itself, because the limit may fall only after that file has
    // its number. Handing back the status keeps the call from being made a second time.
    rm.hook = [&](recmgr::RmCall& call, int nth) {
        if (call.operation == recmgr::kRmOpen && nth == third) {
            const int status = rm.inner.call(call);
            rlimit low = old;
            // Only the soft limit is lowered; the hard one stays, so the old value can be set
            // again afterwards without special rights.
            low.rlim_cur = LimitLeaving(3);
            EXPECT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
            return status;
        }
        return -1;
    };
    EXPECT_EQ(conv::kConvGoOn, Convert(source));
    // The old limit comes back before anything is checked, since later tests need to open files as
    // well.
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &old));
    EXPECT_EQ(Boxes{"SAMPLE not converted: Error creating keywords file"}, screen.boxes);
    for (const char* ext : conv::kDatabaseExtensions) EXPECT_FALSE(Exists(Dest(std::string("SAMPLE") + ext))) << ext;
}
#endif

TEST_F(ConvTest, AWriteThatFailsLeavesNoDatabaseAndSaysWhichAndWhy) {
    // operation and nth choose the moment of the lock, counted in calls of the conversion itself;
    // header is the number of bytes to lock, which differs between the two kinds of file.
    struct Case {
        const char* what;
        // Another program holds the header of this file of the database
        // being built while the second prospect is converted.
        const char* ext;
        size_t header;
        int operation, nth;
        const char* why;
    };
    const Case cases[] = {
        {"a card that cannot be added", ".RDT", store::RecVarFileHeader::kSize, recmgr::kRmStepNext, 2,
         "Error writing prospect to destination file"},
        {"a note block that cannot be had", ".NDT", store::NoteFileHeader::kSize, recmgr::kRmGetNext, 2,
         "Unable to get a note block in destination file"},
    };
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Boxes, outcomes and call counts gather over conversions, so each case starts them empty;
        // the counts go before Ahead is asked.
        screen.boxes.clear();
        c.outcomes.clear();
        rm.counts.clear();
        HeaderHolder holder;
        const int nth = Ahead(source, k.operation) + k.nth;
        rm.hook = [&](recmgr::RmCall& call, int n) {
            if (call.operation == k.operation && n == nth)
                holder.hold(conv::ConvTempBase(Dest("SAMPLE")) + k.ext, k.header);
            return -1;
        };
        EXPECT_EQ(conv::kConvGoOn, Convert(source));
        holder.release();
        // The hook refers to holder and nth, which end with this turn of the loop, so it must not
        // stay behind in rm.
        rm.hook = nullptr;
        EXPECT_EQ(Boxes{std::string("SAMPLE not converted: ") + k.why}, screen.boxes);
        ExpectNothingOf(Dest("SAMPLE"));
        ASSERT_EQ(1u, c.outcomes.size());
        EXPECT_EQ(conv::ConvOutcome::kFailed, c.outcomes[0].kind);
        EXPECT_EQ("SAMPLE", c.outcomes[0].source);
        EXPECT_EQ(k.why, c.outcomes[0].why);
        EXPECT_EQ(0u, rm.inner.openFiles());
    }
}

// A file of the name the database would be built under is not the
// converter's: it is left as it is and the database is not converted.
TEST_F(ConvTest, AFileInTheWayOfTheBuildingNamesIsLeftAlone) {
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    const std::string theirs = conv::ConvTempBase(Dest("SAMPLE")) + ".NDT";
    std::FILE* f = std::fopen(theirs.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("someone else's", f);
    std::fclose(f);
    EXPECT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(Boxes{"A file is in the way: SAMPLE~.NDT"}, screen.boxes);
    // The text put in is 14 bytes long, so the same size afterwards shows that the file was
    // neither emptied nor added to.
    EXPECT_EQ(14u, ReadFile(theirs).size());
    for (const char* ext : conv::kDatabaseExtensions) EXPECT_FALSE(Exists(Dest(std::string("SAMPLE") + ext))) << ext;
    EXPECT_EQ(0u, rm.inner.openFiles());
}

// A destination that fills after N bytes, for N from nothing to one byte
// short of the whole conversion: the database is never left in part, the
// box says which failed, and the next one is converted whole.
TEST_F(ConvTest, AFillingDiskLeavesNoDatabaseInPartAndTheNextGoesOn) {
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    convtest::SetWriteBudget(-1);
    // A run without limit gives both yardsticks: whole, the bytes a complete conversion writes,
    // and want, what the database should then hold.
    ASSERT_EQ(conv::kConvGoOn, Convert(source));
    const uint64_t whole = convtest::BytesWritten();
    // This also keeps the step of the loop below well above zero; with whole / 23 at 0 the loop
    // would not end.
    ASSERT_GT(whole, 10000u);
    const Converted want = Read(Dest("SAMPLE"));
    const std::string destDir = c.destDir;
    std::vector<uint64_t> budgets = {0, 1, 39, 40, 41, whole - 1};
    // Spreads the breaking points evenly over the conversion. With whole at 23,000 the step is
    // 1,000 and the budgets run 97, 1,097 and so on to 22,097.
    for (uint64_t n = 97; n < whole; n += whole / 23) budgets.push_back(n);
    for (uint64_t n : budgets) {
        SCOPED_TRACE(n);
        // A new folder for each budget keeps the name SAMPLE free, so Dest("SAMPLE") is the
        // database of this turn and not one of an earlier turn.
        c.destDir = dir.folder("fill" + std::to_string(n)) + sep();
        screen.boxes.clear();
        c.outcomes.clear();
        convtest::SetWriteBudget(static_cast<int64_t>(n));
        // The budget limits what can be written, not the free space that is reported, so the check
        // of the room passes and the failure comes from a write. It ends this database only, and
        // the batch goes on.
        EXPECT_EQ(conv::kConvGoOn, Convert(source));
        convtest::SetWriteBudget(-1);
        ASSERT_EQ(1u, screen.boxes.size());
        // rfind from position 0 gives 0 just when the box begins with these words; what follows
        // depends on where the room ran out.
        EXPECT_EQ(0u, screen.boxes[0].rfind("SAMPLE not converted: ", 0)) << screen.boxes[0];
        ExpectNothingOf(Dest("SAMPLE"));
        ASSERT_EQ(1u, c.outcomes.size());
        EXPECT_EQ(conv::ConvOutcome::kFailed, c.outcomes[0].kind);
        EXPECT_FALSE(c.outcomes[0].why.empty());
        // Room again: the same database converts whole under its name.
        screen.boxes.clear();
        // Converting into the same folder shows that the failed attempt left nothing that takes
        // the name or stands in the way of the building names.
        ASSERT_EQ(conv::kConvGoOn, Convert(source));
        EXPECT_EQ(Boxes{}, screen.boxes);
        const Converted got = Read(Dest("SAMPLE"));
        EXPECT_EQ(want.cards.size(), got.cards.size());
        EXPECT_EQ(want.keywords, got.keywords);
        EXPECT_EQ(want.contacts, got.contacts);
    }
    c.destDir = destDir;
}

TEST_F(ConvTest, AMissingOrShortConfigFileLeavesTheTemplatesNames) {
    oldfix::Database d;
    ASSERT_TRUE(oldfix::KindDatabase("nod", d));
    ASSERT_EQ(conv::kConvGoOn, Convert(Old("NOD", d)));
    EXPECT_EQ(Boxes{"Unable to read NODD.DAT, field names not converted"}, screen.boxes);
    std::vector<uint8_t> cvn = ReadFile(Dest("NOD.CVN"));
    ASSERT_EQ(1783u, cvn.size());
    // The field names start at 78 with 21 bytes each, so slot 12 lies at 78 + 252 = 330. The names
    // found here are the template's, in spite of the box the conversion goes through.
    EXPECT_EQ("Company name", codec::get_text(cvn.data(), 78, 21));
    EXPECT_EQ("Position", codec::get_text(cvn.data(), 78 + 12 * 21, 21));
    EXPECT_EQ("Notepad 1", codec::get_text(cvn.data(), 78 + 1451, 21));
    EXPECT_EQ(3u, Read(Dest("NOD")).cards.size());

    // 400 bytes: the field names are there, the notepad names are not.
    screen.boxes.clear();
    // The notepad names start at byte 642 of the old file, beyond its 400 bytes. They come out
    // empty rather than as the template's, and no box is shown for it.
    ASSERT_TRUE(oldfix::KindDatabase("shortd", d));
    ASSERT_EQ(conv::kConvGoOn, Convert(Old("SHORT", d)));
    EXPECT_EQ(Boxes{}, screen.boxes);
    cvn = ReadFile(Dest("SHORT.CVN"));
    EXPECT_EQ("Firm", codec::get_text(cvn.data(), 78, 21));
    EXPECT_EQ("", codec::get_text(cvn.data(), 78 + 1451, 21));
}

// Each old field is filled to its full width, leaving no place for a final 0. The converter takes
// one character less than the width: 38 of 39, 23 of 24, 20 of 21 and 12 of 13.
TEST_F(ConvTest, OldFieldsOfTwentyOneBytesGiveTwentyCharacters) {
    oldfix::Prospect p;
    p.company = std::string(39, 'c');
    p.contact = std::string(24, 'n');
    p.position = std::string(21, 'p');
    p.department = std::string(21, 'd');
    p.businessType = std::string(21, 't');
    p.businessSize = std::string(21, 's');
    p.representative = std::string(21, 'r');
    p.searchKey = std::string(13, 'k');
    const std::vector<uint8_t> rec = oldfix::ProspectRecord(p);
    // ConvBuildCard and ConvBuildContact get a bare pointer without a length, so the record must
    // have its full size before they read from it.
    ASSERT_EQ(conv::OldProspectLayout::kSize, rec.size());
    store::StoreCardRecord card;
    conv::ConvBuildCard(rec.data(), card);
    store::StoreContactRecord contact;
    conv::ConvBuildContact(99, rec.data(), contact);
    EXPECT_EQ(std::string(38, 'c'), card.text[0]);
    EXPECT_EQ(std::string(20, 't'), card.text[6]);
    EXPECT_EQ(std::string(20, 's'), card.text[7]);
    EXPECT_EQ(std::string(20, 'r'), card.text[8]);
    EXPECT_EQ(std::string(23, 'n'), contact.text[1]);
    EXPECT_EQ(std::string(20, 'p'), contact.text[6]);
    EXPECT_EQ(std::string(20, 'd'), contact.text[7]);
    EXPECT_EQ(std::string(12, 'k'), contact.text[8]);
    EXPECT_EQ(99u, contact.owner);
}

// The search asks for the first key not below the position followed by zeros. Bytes left over
// behind the position could put the key past some of the prospect's keywords, which would then be
// lost.
TEST_F(ConvTest, TheKeywordSearchClearsTheKeyBehindThePosition) {
    std::vector<uint32_t> positions;
    oldfix::Database d = oldfix::SampleDatabase();
    for (auto& p : d.prospects)
        for (auto& k : p.keywords) k.unread = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(conv::kConvGoOn, Convert(Old("SAMPLE", d, &positions)));
    std::vector<std::vector<uint8_t>> keys;
    for (const auto& call : rm.calls(recmgr::kRmGetGreaterOrEqual))
        if (call.keyLength == conv::OldKeywordLayout::kSize) keys.push_back(call.key);
    // Once when the room is reckoned, once when converted.
    ASSERT_EQ(6u, keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        std::vector<uint8_t> want(conv::OldKeywordLayout::kSize, 0);
        // The wanted key is the position in its first four bytes and zeros to the end. The three
        // prospects come in the same order in both passes, hence i % 3.
        codec::put_u32(want.data(), 0, positions[i % 3]);
        EXPECT_EQ(want, keys[i]) << i;
    }
    EXPECT_EQ(3u, Read(Dest("SAMPLE")).keywords[0].size());
}

TEST_F(ConvTest, PathsAreNotCutAtEightyCharacters) {
    const std::string deep = dir.folder(std::string(45, 'o') + "/" + std::string(45, 'l'));
    const std::string source = deep + sep() + "SAMPLE";
    ASSERT_TRUE(oldfix::WriteDatabase(source, oldfix::SampleDatabase()));
    c.destDir = dir.folder(std::string(45, 'n') + "/" + std::string(45, 'w')) + sep();
    // Makes sure the test tries what its name says: two folder names of 45 letters alone come to
    // more than 80 characters.
    ASSERT_GT(source.size(), 80u);
    EXPECT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(Boxes{}, screen.boxes);
    EXPECT_EQ(3u, Read(Dest("SAMPLE")).cards.size());

    // One too long for the system is refused, and nothing is opened.
    const int opens = rm.counts[recmgr::kRmOpen];
    const std::string tooLong = deep + sep() + std::string(conv::kPathMax, 'x');
    EXPECT_EQ(conv::kConvGoOn, Convert(tooLong));
    ASSERT_EQ(1u, screen.boxes.size());
    EXPECT_EQ(0u, screen.boxes[0].find("Path too long to convert: ")) << screen.boxes[0];
    EXPECT_EQ(opens, rm.counts[recmgr::kRmOpen]);
}

TEST_F(ConvTest, PasswordsOpenFailuresReadingErrorsAndCancel) {
    oldfix::Database owned = oldfix::SampleDatabase();
    owned.owner = "Secret";
    const std::string ownedSource = Old("OWNED", owned);
    // Upper and lower case count in the password, and an empty one does not pass either. A wrong
    // password stops the batch, where a file that cannot be opened only costs its own database.
    EXPECT_EQ(conv::kConvStopBatch, Convert(ownedSource, "secret"));
    EXPECT_EQ(conv::kConvStopBatch, Convert(ownedSource, ""));
    EXPECT_EQ((Boxes{"Wrong database password", "Wrong database password"}), screen.boxes);
    EXPECT_FALSE(Exists(Dest("OWNED.CVN")));
    EXPECT_EQ(conv::kConvGoOn, Convert(ownedSource, "Secret"));
    EXPECT_EQ(3u, Read(Dest("OWNED")).cards.size());

    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    struct Case {
        const char* what;
        std::function<void()> spoil;
        Boxes boxes;
    } cases[] = {
        {"no note file", [&] { std::filesystem::remove(source + "B.DAT"); },
         {"BTRIEVE error 12 opening note source file"}},
        {"damaged key file", [&] { oldfix::DamageFile(source + "C.DAT", oldfix::Damage::kTruncated); },
         {"BTRIEVE error 2 opening key source file"}},
        {"no prospect file", [&] { std::filesystem::remove(source + "A.DAT"); },
         {"BTRIEVE error 12 opening prospect source file"}},
    };
    for (const Case& k : cases) {
        // Writes the old files anew, so that the file removed or damaged in the case before is
        // whole again and each case has a single fault.
        Old("SAMPLE", oldfix::SampleDatabase());
        k.spoil();
        screen.boxes.clear();
        EXPECT_EQ(conv::kConvGoOn, Convert(source)) << k.what;
        EXPECT_EQ(k.boxes, screen.boxes) << k.what;
        EXPECT_EQ(0u, rm.inner.openFiles()) << k.what;
        EXPECT_FALSE(Exists(Dest("SAMPLE.CVN"))) << k.what;
    }

    // A reading error ends the prospects; what was read is kept.
    Old("SAMPLE", oldfix::SampleDatabase());
    screen.boxes.clear();
    const int second = Ahead(source, recmgr::kRmStepNext) + 2;
    // The first step succeeds and the second fails, so one card is in the new database. Unlike a
    // failed write, this leaves the database in place under its final name.
    rm.hook = [second](recmgr::RmCall& call, int nth) {
        return call.operation == recmgr::kRmStepNext && nth == second ? recmgr::kRmIoError : -1;
    };
    EXPECT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(Boxes{"BTRIEVE error: 2 retrieving next prospect"}, screen.boxes);
    EXPECT_EQ(1u, Read(Dest("SAMPLE")).cards.size());
    EXPECT_TRUE(Exists(Dest("SAMPLE.CVN")));

    // Cancel at the second prospect: nothing of the database is kept (the
    // one prospect converted goes too), the batch stops and the outcome
    // says how far it got.
    rm.hook = nullptr;
    const int stepAhead = Ahead(source, recmgr::kRmStepNext);
    c.outcomes.clear();
    rm.hook = [&](recmgr::RmCall& call, int nth) {
        // The key is pressed during the second step, when one prospect has been converted; this
        // gives the records count of 1 in the outcome.
        if (call.operation == recmgr::kRmStepNext && nth == stepAhead + 2) screen.key(tui::vk::kEscape, 27);
        return -1;
    };
    EXPECT_EQ(conv::kConvStopBatch, Convert(source));
    // SAMPLE is taken by the database kept after the reading error, so the cancelled one would
    // have been SAMPLE1.
    ExpectNothingOf(Dest("SAMPLE1"));
    ASSERT_EQ(1u, c.outcomes.size());
    EXPECT_EQ(conv::ConvOutcome::kCancelled, c.outcomes[0].kind);
    EXPECT_EQ(1, c.outcomes[0].records);
}
