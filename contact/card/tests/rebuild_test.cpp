// Rebuild (re-index) of a database from the menu and the rebuild of changed
// field indexes, on cards in this process.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/dbrebuild.h"
#include "contact/card/logic/indexchange.h"
#include "contact/card/tests/cardfixture.h"

namespace contact {
namespace {

using namespace cardfixture;

// Runs index rebuilds on small databases and reads the outcome back through the engine, by walking
// an index, searching it or comparing file bytes. Message boxes reach AnswerBoxes, which records
// them and answers from g_answers. Dialogs are played by a DialogDriver whose script has to be
// queued before the call that opens the dialog. A user's cancel is imitated by the CancelProgress
// hook, which has to be set before the rebuild starts. g_answers and g_hook outlive a single test,
// so the Rebuild fixture resets them, and ChangedIndexes adds an open card and one field's
// definitions without and with its index.
constexpr char kCancelQuestion[] = "Are you sure you want to cancel?";
constexpr char kFailedWarning[] = "Warning. The database did not sucessfully rebuild. It may be unusable.";
constexpr char kIncompleteWarning[] =
    "Warning. The database did not complete rebuild. It may be unusable until rebuilt again.";

// Boxes are recorded and answered by their text (OK when not listed).
std::map<std::string, int> g_answers;
// A box without text is looked up as the empty string, since building a std::string from a null
// pointer is undefined. The recording comes first, so Boxes() can count a box whatever its answer
// is.
int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void* data) {
    RecordBoxes(shown, data);
    auto it = g_answers.find(shown->text ? shown->text : "");
    return it == g_answers.end() ? IDOK : it->second;
}

// Presses Cancel of every progress window as soon as it is made.
HHOOK g_hook = nullptr;
// Windows calls this while the window is still being created, before it has received WM_CREATE.
// The cancel is therefore posted, not sent: it waits in the queue until the rebuild next takes
// messages. The return value of the next hook is passed on because a nonzero one would stop the
// window from being made.
LRESULT CALLBACK CancelProgress(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        char name[64] = "";
        if (GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name) &&
            lstrcmpiA(name, "CvnToolsStatusWindow") == 0)
            PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDCANCEL, 0);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// A file that cannot be opened gives an empty vector, the same as an empty file. Callers that
// compare two readings need to know that the first one held something.
std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Walks the contact index from the record's first entry until the engine returns address 0. The
// bound of 100 ends the walk if a damaged index leads back into itself, so a result of 100 means
// "too many" and not an exact count.
size_t ContactsOf(HDB db, uint32_t record) {
    auto c = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(c.get());
    size_t n = 0;
    for (uint32_t a = FIRST_RECORDCONTACT(db, c.get(), record); a && n < 100; a = NEXT_RECORDCONTACT(db, c.get(), record, 1))
        ++n;
    return n;
}

// Same walk as ContactsOf, with the same bound, over the keyword index.
size_t KeywordsOf(HDB db, uint32_t record) {
    cvndb::KeywordImage k = {};
    size_t n = 0;
    for (uint32_t a = FIRST_RECORDKEYWORD(db, &k, record); a && n < 100; a = NEXT_RECORDKEYWORD(db, &k, record, 1)) ++n;
    return n;
}

class Rebuild : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        g_answers.clear();
        // Installed after the base SetUp, so that this script is the one in force when the test
        // body runs.
        CvnMsgSetScript(AnswerBoxes, nullptr);
    }
    void TearDown() override {
        // Catches the hook of a test that leaves it set, or that a failed ASSERT ended early. A
        // test that removes the hook itself has to null g_hook, or it would be unhooked twice.
        if (g_hook) UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        CardsFixture::TearDown();
    }
    // Rebuild from the menu with the database picked in the selection.
    void RebuildFromMenu(const std::string& base) {
        // The script is queued before the command is sent, because the dialog opens as a result of
        // that command. No pending script afterwards proves that the selection really appeared.
        DialogDriver driver;
        PickInSelection(driver, base);
        Command(CMD_DB_REBUILD);
        EXPECT_EQ(driver.PendingScripts(), 0u);
    }
    void PickInSelection(DialogDriver& driver, const std::string& base) {
        // The lambda takes base by value, since it runs later, when the dialog opens.
        driver.Expect("Select database to rebuild", [this, base](DialogControl& d) {
            d.SetText(1100, Set(base));
            d.Click(IDOK);
        });
    }
    int HelpBoxes() {
        int n = 0;
        // Adds 1 for each recorded entry that is not a beep. The count covers everything since
        // g_shown was last cleared.
        for (const Shown& s : g_shown) n += s.kind != CVNMSG_BEEP;
        return n;
    }
};

TEST_F(Rebuild, DeletedIndexFilesAreBuiltAgainFromTheDataFiles) {
    // The sizes in contacts and keywords are listed in ascending order and not by company. For
    // FOUR, {0, 1, 2, 3} says that one company has no contact and another has three, without
    // saying which.
    struct Case {
        const char* base;
        std::vector<cardtest::TestCard> cards;
        std::vector<std::string> names;  // in company-name order
        std::vector<size_t> contacts, keywords;
    };
    // EMPTY covers a database without records: its indexes must still come out as files that can
    // be opened and walked, with no entries.
    const Case cases[] = {
        {"FOUR", cardtest::FourCompanies(),
         {"Adelaide Hills Bakery", "Blue Gum Landscaping", "Harbour Print", "Swan Valley Computing"},
         {0, 1, 2, 3},
         {1, 1, 2, 2}},
        {"EMPTY", {}, {}, {}, {}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::string base = Data() + "\\" + c.base;
        ASSERT_TRUE(cardtest::WriteTestDatabase(base, c.cards, nullptr));
        // DeleteFileA fails on a missing file, so the assertion also shows that each index existed
        // before it was removed.
        for (const char* ext : {".RIX", ".CIX", ".KIX"}) ASSERT_TRUE(DeleteFileA((base + ext).c_str())) << ext;
        g_shown.clear();
        RebuildFromMenu(base);
        EXPECT_EQ(HelpBoxes(), 0);
        // A frame left disabled after the run would take no more input from the user.
        EXPECT_TRUE(IsWindowEnabled(frame_));
        HDB db = OPEN_DB(Set(base).c_str());
        ASSERT_NE(db, nullptr);
        const std::vector<uint32_t> order = IndexWalk(db, 0);
        // This has to be an ASSERT: the loop below uses the walk's positions to index c.names.
        ASSERT_EQ(order.size(), c.names.size());
        auto r = std::make_unique<cvndb::RecordImage>();
        std::vector<size_t> contacts, keywords;
        for (size_t i = 0; i < order.size(); ++i) {
            // The image is reused for every record, so it is cleared before each read.
            CLEAR_RECORDBUFFER(r.get());
            ASSERT_EQ(READ_RECORD(db, r.get(), order[i], -1), cvndb::kDbOk);
            EXPECT_EQ(std::string(r->slot[0]), c.names[i]);
            contacts.push_back(ContactsOf(db, order[i]));
            keywords.push_back(KeywordsOf(db, order[i]));
        }
        // Sorting drops the link to the company order, to match the ascending lists of the case.
        std::sort(contacts.begin(), contacts.end());
        std::sort(keywords.begin(), keywords.end());
        EXPECT_EQ(contacts, c.contacts);
        EXPECT_EQ(keywords, c.keywords);
        EXPECT_EQ(COUNT_RECORDS(db), c.names.size());
        CLOSE_DB(db);
    }
}

TEST_F(Rebuild, IsRefusedWithoutTheDatabaseToolsRight) {
    Start();
    // Clears bit 11 (0x0800) and keeps the other rights. The complement is wider than 16 bits,
    // hence the cast.
    Program().rights[0] = static_cast<uint16_t>(Program().rights[0] & ~(1u << 11));
    DialogDriver driver;
    EXPECT_FALSE(DbRebuildDatabase(frame_));
    // Gives a dialog that was only posted the chance to appear before the check that none did.
    testsupport::PumpMessages();
    EXPECT_TRUE(driver.shown().empty());
}

TEST_F(Rebuild, ACancelInTheMainIndexIsAskedAndLeavesTheOtherFiles) {
    struct Case {
        int answer;
        bool done;
        size_t indexed;  // entries of the main index afterwards
        const char* warning;
    };
    // The order matters. The Yes run leaves a main index with 1 entry, and the No run then has to
    // bring it back to all 4 from the data file.
    const Case cases[] = {
        {IDYES, false, 1, kIncompleteWarning},  // the current record is still indexed
        {IDNO, true, 4, nullptr},               // the run goes on and is not asked again
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Read again in each pass, directly before the run they are compared with.
        const std::vector<char> contacts = Bytes(base_ + ".CIX"), keywords = Bytes(base_ + ".KIX");
        ASSERT_FALSE(contacts.empty());
        g_shown.clear();
        g_answers[kCancelQuestion] = c.answer;
        // Limited to this thread, so progress windows of other threads or programs are not
        // touched.
        g_hook = SetWindowsHookExA(WH_CBT, CancelProgress, nullptr, GetCurrentThreadId());
        ASSERT_NE(g_hook, nullptr);
        DialogDriver driver;
        PickInSelection(driver, base_);
        EXPECT_EQ(DbRebuildDatabase(frame_), c.done);
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        // Exactly one question in both cases: after a No the run must not ask a second time.
        EXPECT_EQ(Boxes(kCancelQuestion), 1);
        EXPECT_EQ(Boxes(kIncompleteWarning), c.warning ? 1 : 0);
        EXPECT_EQ(Boxes(kFailedWarning), 0);
        // A completed run goes on to the other two indexes, so their bytes are compared just for
        // the cancelled one.
        if (c.done) continue;
        EXPECT_EQ(Bytes(base_ + ".CIX"), contacts);
        EXPECT_EQ(Bytes(base_ + ".KIX"), keywords);
        HDB db = OPEN_DB(Set(base_).c_str());
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(IndexWalk(db, 0).size(), c.indexed);
        CLOSE_DB(db);
    }
    // Rebuilt whole after the answer No.
    HDB db = OPEN_DB(Set(base_).c_str());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(IndexWalk(db, 0).size(), 4u);
    CLOSE_DB(db);
}

TEST_F(Rebuild, AnIndexFileThatCannotBeMadeStopsTheRunWithTheFirstWarning) {
    Start();
    const std::vector<char> contacts = Bytes(base_ + ".CIX"), keywords = Bytes(base_ + ".KIX");
    // Held open without sharing: it can be neither deleted nor made again.
    HANDLE held = CreateFileA((base_ + ".RIX").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DialogDriver driver;
    PickInSelection(driver, base_);
    EXPECT_FALSE(DbRebuildDatabase(frame_));
    // Released before the checks, so that a failure below cannot leave the file locked.
    CloseHandle(held);
    std::string name = Set(base_);
    // The expected box names the database in lower case. CharLowerA changes the string in place
    // and keeps its length.
    CharLowerA(name.data());
    EXPECT_EQ(Boxes("Unable to create main index file\nfor " + name), 1);
    EXPECT_EQ(Boxes(kFailedWarning), 1);
    EXPECT_EQ(Boxes(kIncompleteWarning), 0);
    // A failure at the main index must end the run before the contact and keyword indexes are
    // touched.
    EXPECT_EQ(Bytes(base_ + ".CIX"), contacts);
    EXPECT_EQ(Bytes(base_ + ".KIX"), keywords);
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

// --- changed field indexes ----------------------------------------------------------------------

class ChangedIndexes : public Rebuild {
protected:
    // Field 26 holds the records' account texts (card index 6).
    static constexpr int kField = 26;
    // Passed to IndexWalk and FIND_RECORD, where 0 is the company-name index. The field's text
    // itself sits in record slot 14, which is why the tests put "ACC-Zig" there.
    static constexpr int kIndex = 6;
    using Defs = std::vector<cvndb::FieldDef>;
    // Copies the definitions out while the header is locked, so the result stays usable after the
    // unlock and after later calls of Store.
    Defs Current(HDB db) {
        const cvndb::DbHeader* h = LOCK_DBHEADER(db);
        Defs d(h->config.fields, h->config.fields + cvndb::kFields);
        UNLOCK_DBHEADER(db);
        return d;
    }
    // Stores the definitions as the configuration dialog does.
    void Store(HDB db, const Defs& d) {
        cvndb::DbHeader* h = LOCK_DBHEADER(db);
        // Copies the whole array, so d must hold cvndb::kFields entries, as the vectors from
        // Current do. The lock is given back before the header is written to disk.
        std::memcpy(h->config.fields, d.data(), sizeof h->config.fields);
        UNLOCK_DBHEADER(db);
        ASSERT_EQ(WRITE_DBHEADER(db, 1), cvndb::kDbOk);
    }
    // Works on a copy and changes one option bit, so the old and new definitions differ in nothing
    // else.
    static Defs Indexed(Defs d, int field, bool on) {
        uint8_t& o = d[static_cast<size_t>(field)].options;
        o = static_cast<uint8_t>(on ? (o | cvndb::kFieldIndexed) : (o & ~cvndb::kFieldIndexed));
        return d;
    }
    // A card on the test database; the field's definitions off and on.
    void StartOnCard() {
        // A failed ASSERT in here leaves this helper and not the calling test.
        Start();
        card_ = Open(base_);
        ASSERT_NE(card_, nullptr);
        db_ = CardGetDatabase(card_);
        off_ = Current(db_);
        // The field has to start without an index, or switching it on would be no change.
        ASSERT_FALSE(off_[kField].options & cvndb::kFieldIndexed);
        on_ = Indexed(off_, kField, true);
    }
    // Returns the address of the record found by the account text, or 0 when the index has no such
    // key.
    uint32_t Find(HDB db, const char* key) {
        auto r = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(r.get());
        return FIND_RECORD(db, r.get(), key, kIndex);
    }
    HWND card_ = nullptr;
    HDB db_ = nullptr;
    Defs off_, on_;
};

TEST_F(ChangedIndexes, SwitchingOneFieldOnAndOffRebuildsOnlyItsIndex) {
    StartOnCard();
    HWND card = card_;
    HDB db = db_;
    const Defs off = off_, on = on_;
    // The name index serves as the control: it must read the same after each change of the other
    // one.
    const std::vector<uint32_t> byName = IndexWalk(db, 0);
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_TRUE(IndexWalk(db, kIndex).empty());

    // On: built from every record, and the field searches.
    Store(db, on);
    EXPECT_TRUE(DbRebuildChangedIndexes(card, off.data(), on.data()));
    EXPECT_EQ(Boxes(kReorganiseIndexesQuestion), 1);
    EXPECT_EQ(IndexWalk(db, kIndex).size(), 4u);
    EXPECT_EQ(Find(db, "ACC-Blu"), w_.records[1]);
    EXPECT_EQ(Find(db, "ACC-Swa"), w_.records[2]);
    EXPECT_EQ(IndexWalk(db, 0), byName);
    // The neighbouring index stays empty, so the entries did not land one index too low.
    EXPECT_TRUE(IndexWalk(db, kIndex - 1).empty());
    EXPECT_TRUE(IsWindowEnabled(frame_));

    // Nothing changed: no question.
    g_shown.clear();
    EXPECT_TRUE(DbRebuildChangedIndexes(card, on.data(), on.data()));
    EXPECT_EQ(HelpBoxes(), 0);

    // Off: its entries go, and a record added afterwards gets none.
    Store(db, off);
    EXPECT_TRUE(DbRebuildChangedIndexes(card, on.data(), off.data()));
    EXPECT_EQ(Boxes(kReorganiseIndexesQuestion), 1);
    EXPECT_TRUE(IndexWalk(db, kIndex).empty());
    EXPECT_EQ(IndexWalk(db, 0), byName);
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    PUT_RECORDFIELD(r.get(), 0, "Zig Zag Cycles");
    PUT_RECORDFIELD(r.get(), 14, "ACC-Zig");
    ASSERT_NE(ADD_RECORD(db, r.get(), -1), 0u);
    EXPECT_TRUE(IndexWalk(db, kIndex).empty());
    // The added record does reach the name index (4 + 1 = 5), so its absence from the field's
    // index is not just a failed add.
    EXPECT_EQ(IndexWalk(db, 0).size(), 5u);
}

TEST_F(ChangedIndexes, DecliningTheQuestionLeavesTheIndexes) {
    StartOnCard();
    HWND card = card_;
    HDB db = db_;
    const Defs off = off_, on = on_;
    // Any answer not listed is OK, so the refusal has to be set explicitly.
    g_answers[kReorganiseIndexesQuestion] = IDCANCEL;
    EXPECT_FALSE(DbRebuildChangedIndexes(card, off.data(), on.data()));
    EXPECT_EQ(Boxes(kReorganiseIndexesQuestion), 1);
    EXPECT_TRUE(IndexWalk(db, kIndex).empty());
    EXPECT_EQ(Find(db, "ACC-Blu"), 0u);
}

TEST_F(ChangedIndexes, ACancelWhileBuildingShowsTheWarning) {
    StartOnCard();
    HWND card = card_;
    HDB db = db_;
    const Defs off = off_, on = on_;
    Store(db, on);
    g_answers[kCancelQuestion] = IDYES;
    g_hook = SetWindowsHookExA(WH_CBT, CancelProgress, nullptr, GetCurrentThreadId());
    // Returns true although the build was cancelled, because the first question was accepted.
    // Contrast DbRebuildDatabase, which returns false after a cancel.
    EXPECT_TRUE(DbRebuildChangedIndexes(card, off.data(), on.data()));
    EXPECT_EQ(Boxes(kCancelQuestion), 1);
    EXPECT_EQ(Boxes(kIncompleteWarning), 1);
    EXPECT_EQ(IndexWalk(db, kIndex).size(), 1u);  // the record being built when asked
}

TEST_F(ChangedIndexes, ACancelWhileRemovingStillTakesTheNewDefinition) {
    StartOnCard();
    Store(db_, on_);
    // Runs to the end because the hook is not set yet. All 4 entries must exist before the removal
    // can be interrupted.
    ASSERT_TRUE(DbRebuildChangedIndexes(card_, off_.data(), on_.data()));
    ASSERT_EQ(IndexWalk(db_, kIndex).size(), 4u);
    Store(db_, off_);
    g_shown.clear();
    g_answers[kCancelQuestion] = IDYES;
    g_hook = SetWindowsHookExA(WH_CBT, CancelProgress, nullptr, GetCurrentThreadId());
    EXPECT_TRUE(DbRebuildChangedIndexes(card_, on_.data(), off_.data()));
    EXPECT_EQ(Boxes(kIncompleteWarning), 1);
    EXPECT_EQ(IndexWalk(db_, kIndex).size(), 3u);  // one entry went before the answer
    // A record written afterwards is not indexed by the field any more.
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    PUT_RECORDFIELD(r.get(), 0, "Zig Zag Cycles");
    PUT_RECORDFIELD(r.get(), 14, "ACC-Zig");
    ASSERT_NE(ADD_RECORD(db_, r.get(), -1), 0u);
    // The three leftover entries stay and the new record adds none: 3, not 4.
    EXPECT_EQ(IndexWalk(db_, kIndex).size(), 3u);
}

}  // namespace
}  // namespace contact
