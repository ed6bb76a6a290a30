// Merge/purge in this process: a purge with delete over a card's database
// under the frame's progress window (the cards told, nothing lost, the
// closing report) and the import question's answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/card.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/historyevent.h"
#include "contact/records/logic/mergepurgenotes.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/card/tests/testdb.h"
#include "contact/card/resource.h"
#include "contact/records/mergepurge.h"
#include "contact/records/mergepurgeres.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using namespace cardfixture;

// Adds nothing to CardsFixture; the class only gives these tests their suite name.
class MergePurgeWin : public CardsFixture {};

// Collects the history texts of one record by walking its entries until the database returns
// address 0. One buffer serves the whole walk, so each text is copied into a string before the
// next entry overwrites it. A record without history gives an empty vector.
std::vector<std::string> Events(HDB db, uint32_t record) {
    std::vector<std::string> out;
    // The text starts at byte 63 of an entry and is read up to its zero; the 4096 bytes after that
    // are its room. The full size goes along with each read.
    std::vector<uint8_t> buf(63 + 4096);
    for (uint32_t a = FIRST_HISTORY(db, buf.data(), record, buf.size()); a;
         a = NEXT_HISTORY(db, buf.data(), record, buf.size(), 1))
        out.emplace_back(reinterpret_cast<const char*>(buf.data() + 63));
    return out;
}

// "Harbour Print" twice: the copy (written first) has another phone and
// a keyword of its own; it goes into the original and is deleted.
TEST_F(MergePurgeWin, PurgeWithDeleteOverACardKeepsEverything) {
    const std::string dups = Data() + "\\DUPS";
    cardtest::Written w;
    // w.records keeps the order of this list: [0] is the copy with 5550 9999, [1] the original
    // with 5550 4411.
    ASSERT_TRUE(cardtest::WriteTestDatabase(
        dups,
        {{"Harbour Print", {{"Tom Baxter", "5550 9999"}}, {"PRINTER"}, ""},
         {"Harbour Print", {{"Tom Baxter", "5550 4411"}}, {"CUSTOMER"}, ""},
         {"Blue Gum Landscaping", {{"Greg Walker", "5550 7711"}}, {}, ""}},
        &w));
    Start();
    HWND card = Open(dups);
    ASSERT_NE(card, nullptr);
    HDB db = CardGetDatabase(card);
    MergePurgeDefinition d;
    d.mode = kMergePurgePurge;
    MergePurgeDefaultDefinition(&d);
    // Set after the defaults are filled in, so they cannot replace it.
    d.action = kDupDelete;
    MergePurgeState counts;
    // The one handle goes in twice, since a purge looks for duplicates within a single database.
    EXPECT_TRUE(MergePurgeRunDatabases(frame_, d, db, db, "Purging", &counts));
    EXPECT_EQ(counts.duplicates, 1u);
    EXPECT_EQ(COUNT_RECORDS(db), 2u);
    // The run's owner is the frame; the card on the database was told, and
    // its counts (the status panel's) follow.
    EXPECT_EQ(CardLockRecord(card)->recordCount, 2);
    EXPECT_EQ(Boxes("Purge finished. 1 duplicate records found."), 1);
    // A frame left disabled after the progress window would take no more mouse or keyboard input.
    EXPECT_TRUE(IsWindowEnabled(frame_));

    const uint32_t kept = w.records[1];
    auto c = std::make_unique<cvndb::ContactImage>();
    ASSERT_NE(FIRST_RECORDCONTACT(db, c.get(), kept), 0u);
    // The deleted copy's number has replaced 5550 4411 in the kept contact, so the old number has
    // to turn up in the history checked below.
    EXPECT_STREQ(c->slot[kFieldMap[8].contactSlot], "5550 9999");
    EXPECT_NE(FIND_RECORDKEYWORD(db, kept, "PRINTER"), 0u);
    EXPECT_NE(FIND_RECORDKEYWORD(db, kept, "CUSTOMER"), 0u);
    bool logged = false;
    // Searched as a part of the text, so whatever else the entry says around the two numbers does
    // not matter.
    for (const std::string& e : Events(db, kept)) logged = logged || e.find("From '5550 4411', To '5550 9999'") != std::string::npos;
    EXPECT_TRUE(logged);
    auto r = std::make_unique<cvndb::RecordImage>();
    // The copy's old address must no longer read as a record.
    EXPECT_NE(READ_RECORD(db, r.get(), w.records[0], -1), cvndb::kDbOk);
}

// File > Purge: the wizard with a new definition and delete as the
// action, then the purge of the card's database.
TEST_F(MergePurgeWin, FilePurgeRunsTheWizardAndThePurge) {
    const std::string dups = Data() + "\\DUPS";
    cardtest::Written w;
    // The phones "1" and "2" differ so that the merge has a field to replace and a history line to
    // write.
    ASSERT_TRUE(cardtest::WriteTestDatabase(dups,
                                            {{"Swan Valley", {{"Sam Doyle", "1"}}, {"OLD"}, ""},
                                             {"Swan Valley", {{"Sam Doyle", "2"}}, {"NEW"}, ""}},
                                            &w));
    // Notes with the same stamp and other texts, and history, on both.
    std::string stamp(40, '\0');
    // Bytes 2 to 38 stay zero, so the notes must travel as std::string with their length; as a C
    // string they would end after two characters.
    stamp[0] = 12, stamp[1] = 1, stamp[39] = 13;
    {
        // The notes and history go in through a handle of the test's own, closed before the card
        // opens the database.
        HDB raw = OPEN_DB(dups.c_str());
        ASSERT_NE(raw, nullptr);
        auto r = std::make_unique<cvndb::RecordImage>();
        for (int i = 0; i < 2; ++i) {
            const uint32_t a = w.records[static_cast<size_t>(i)];
            int32_t head = -1;
            ASSERT_TRUE(MpWriteChain(raw, a, "lead " + std::to_string(i) + "\n" + stamp + "words " + std::to_string(i) + "\n", &head));
            // The chain hangs loose until the record points to it: the record is read, only its
            // notepad head is changed, and the rest is written back as it was.
            ASSERT_EQ(READ_RECORD(raw, r.get(), a, -1), cvndb::kDbOk);
            r->notepad[0] = head;
            ASSERT_EQ(WRITE_RECORD(raw, a, r.get()), cvndb::kDbOk);
            HistoryEventBlock e;
            e.setRecord(static_cast<int32_t>(a));
            e.setKind(kHistoryUser);
            e.setText("event " + std::to_string(i));
            ASSERT_EQ(ADD_HISTORY(raw, e.bytes()), cvndb::kDbOk);
        }
        CLOSE_DB(raw);
    }
    Start();
    HWND card = Open(dups);
    ASSERT_NE(card, nullptr);
    std::vector<std::string> pages;
    testsupport::DialogDriver d;
    // Builds the script of one page: note its name, click its button. The name and button are
    // captured by value because this call is over by the time the page opens.
    auto next = [&pages](const char* name, int button) {
        return [&pages, name, button](testsupport::DialogControl& c) {
            pages.push_back(name);
            c.Click(button);
        };
    };
    // The first and the last page share the title "Purge database"; the order noted in pages tells
    // them apart.
    d.Expect("Purge database", next("start", IDC_MP_NEW));
    d.Expect("Merge/Purge: sort field", next("sort", IDC_MP_CONTINUE));
    d.Expect("Merge/Purge: match fields", next("match", IDC_MP_CONTINUE));
    d.Expect("Merge/Purge: combining duplicates", next("details", IDC_MP_CONTINUE));
    d.Expect("Merge/Purge: duplicate record", [&pages](testsupport::DialogControl& c) {
        pages.push_back("action");
        EXPECT_TRUE(IsWindowEnabled(c.Item(IDC_MP_ACTION_DELETE)));
        c.Click(IDC_MP_ACTION_DELETE);
        c.Click(IDC_MP_CONTINUE);
    });
    d.Expect("Purge database", next("end", IDOK));
    // SendMessage returns only when the command is handled, so all the scripts have to be queued
    // before it.
    SendMessageA(frame_, WM_COMMAND, CMD_FILE_PURGE, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(pages, (std::vector<std::string>{"start", "sort", "match", "details", "action", "end"}));
    EXPECT_EQ(d.PendingScripts(), 0u);
    HDB db = CardGetDatabase(card);
    EXPECT_EQ(COUNT_RECORDS(db), 1u);
    EXPECT_EQ(Boxes("Purge finished. 1 duplicate records found."), 1);
    const uint32_t kept = w.records[1];
    EXPECT_NE(FIND_RECORDKEYWORD(db, kept, "OLD"), 0u);
    EXPECT_NE(FIND_RECORDKEYWORD(db, kept, "NEW"), 0u);
    auto r = std::make_unique<cvndb::RecordImage>();
    ASSERT_EQ(READ_RECORD(db, r.get(), kept, -1), cvndb::kDbOk);
    std::string notes;
    ASSERT_TRUE(MpReadChain(db, kept, r->notepad[0], &notes));
    // The kept record's notes come first: its lead before the copy's, then its stamped words.
    // Equal stamps are not folded into one; each text keeps its own.
    EXPECT_EQ(notes, "lead 1\nlead 0\n" + stamp + "words 1\n" + stamp + "words 0\n");
    const std::vector<std::string> events = Events(db, kept);
    for (const char* e : {"event 0", "event 1"})
        EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
    bool logged = false;
    // The kept record had phone 2 and took 1 from the copy.
    for (const std::string& e : events) logged = logged || e.find("From '2', To '1'") != std::string::npos;
    EXPECT_TRUE(logged);
}

int g_answer = IDOK;
std::vector<CvnMsgShown> g_asked;
// Texts are copied here because g_asked holds only the pointers of each box shown.
std::vector<std::string> g_askedTexts;
int CALLBACK Answer(const CvnMsgShown* shown, void*) {
    g_asked.push_back(*shown);
    g_askedTexts.push_back(shown->text ? shown->text : "");
    return g_answer;
}

TEST_F(MergePurgeWin, ImportQuestionAnswers) {
    CvnMsgSetScript(Answer, nullptr);
    const std::pair<int, int> cases[] = {{IDYES, 2}, {IDNO, 1}, {IDCANCEL, 0}};
    for (auto [button, want] : cases) {
        g_answer = button;
        EXPECT_EQ(MergePurgeAskOnImport(nullptr, nullptr, "Import merge"), want) << button;
    }
    ASSERT_EQ(g_asked.size(), 3u);
    EXPECT_EQ(g_asked[0].helpContext, 8136u);
    // Only the low 16 bits of the style are compared.
    EXPECT_EQ(g_asked[0].style & 0xFFFF, 0x810u);
    EXPECT_STREQ(g_asked[0].caption, "Import merge");
    EXPECT_EQ(g_askedTexts[0],
              "Do you want to use the Merge-Purge facility to check for duplicate incoming records and merge them "
              "with the current database?");
    // Takes Answer out again, so that later message boxes do not end up in these lists.
    CvnMsgSetScript(RecordBoxes, nullptr);
}

}  // namespace
}  // namespace contact
