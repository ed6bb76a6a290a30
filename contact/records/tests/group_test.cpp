// The walks of the group operations on databases of the engine: which
// records each walk changes under All, Restricted and Current, the hooks
// it calls, and how a failed write, an unreadable record, a record that
// cannot be deleted and Cancel end or pass a walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/tests/testdb.h"
#include "contact/records/logic/groupedit.h"
#include "contact/records/logic/groupwalk.h"
#include "contact/records/logic/selcriteria.h"

namespace contact {
namespace {

using L = SelCriteriaLayout;

// One call of a logging hook. Subkind is 0 for a keyword added, 1 for changed and 2 for deleted;
// tag events are stored as 10 plus their change code. Text b is filled for a change alone, with
// the new keyword.
struct Event {
    uint32_t record;
    int subkind;
    std::string a, b;
    bool operator==(const Event&) const = default;
};

// Each test gets a fresh database of four records, addressed by their index in w_.records: Harbour
// Print 0, Blue Gum 1, Swan Valley 2, Adelaide Hills 3. Harbour and Blue Gum start with CUSTOMER,
// Swan Valley and Adelaide with SUPPLIER.
class Group : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dir_.file("group");
        auto cards = cardtest::FourCompanies();
        cards[3].keywords.push_back("SUPPLIER");  // a record holding one text twice
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, cards, &w_));
        db_ = OPEN_DB(base_.c_str());
        ASSERT_NE(db_, nullptr);
        // The criteria are a raw block of kMemorySize bytes and must have that size before
        // SelResetCriteria writes its defaults into it.
        criteria_.assign(L::kMemorySize, 0);
        SelResetCriteria(criteria_.data());
        hooks_.keywordLogged = [this](uint32_t r, int sub, const std::string& a, const std::string& b) {
            events_.push_back({r, sub, a, b});
        };
        // The offset of 10 keeps tag events apart from the keyword subkinds 0 to 2 in the same
        // list.
        hooks_.tagLogged = [this](uint32_t r, int change) { events_.push_back({r, 10 + change, "", ""}); };
    }
    // Closes whatever is open. A test that closes db_ itself must therefore assign a newly opened
    // handle to it, or the old one would be closed twice.
    void TearDown() override {
        if (peer_) CLOSE_DB(peer_);
        if (db_) CLOSE_DB(db_);
    }
    // The scope points into criteria_ instead of holding its own block, so flags are to be set
    // before the walk is started. Current 0 means there is no current record.
    GroupScope Scope(uint32_t current = 0) {
        GroupScope s;
        s.criteria = criteria_.data();
        s.ctx.db = db_;
        s.ctx.userTag = " #ANNE#";
        s.current = current;
        return s;
    }
    // Writes a 16-bit flag straight into the criteria block at its layout offset. Other flags stay
    // as they are, so switching from one mode to another needs a reset or an explicit 0.
    void Mode(size_t offset, uint16_t v) { codec::put_u16(criteria_.data(), offset, v); }
    void Restrict() { Mode(L::Restricted::offset, 1); }
    void Current() { Mode(L::Current::offset, 1); }
    uint16_t Tag(int i) {
        auto r = std::make_unique<cvndb::RecordImage>();
        EXPECT_EQ(GET_RECORD(db_, r.get(), w_.records[i]), cvndb::kDbOk);
        uint16_t t = r->tag;
        FREE_RECORDBUFFER(r.get());
        return t;
    }
    // Follows the record's keyword chain until the engine returns id 0. The result is sorted, so
    // expectations do not depend on the order of the chain, and repeated texts are kept: Adelaide
    // Hills gives SUPPLIER twice at the start.
    std::vector<std::string> Keywords(int i) {
        std::vector<std::string> out;
        cvndb::KeywordImage k = {};
        for (uint32_t id = FIRST_RECORDKEYWORD(db_, &k, w_.records[i]); id;
             id = NEXT_RECORDKEYWORD(db_, &k, w_.records[i], 1))
            out.emplace_back(k.text);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<uint16_t> Tags() { return {Tag(0), Tag(1), Tag(2), Tag(3)}; }
    // A second handle holds the record's lock: its writes are refused.
    void HoldElsewhere(int i) {
        peer_ = OPEN_DB(base_.c_str());
        ASSERT_NE(peer_, nullptr);
        auto r = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(r.get());
        // The lock belongs to peer_, which stays open until TearDown, so it lasts for the whole
        // test. Freeing the record buffer afterwards does not give it up.
        ASSERT_NE(LOCK_RECORD(peer_, r.get(), w_.records[i], 7), 0);
        FREE_RECORDBUFFER(r.get());
    }

    cardtest::ScratchFolder dir_;
    std::string base_;
    cardtest::Written w_;
    HDB db_ = nullptr, peer_ = nullptr;
    std::vector<uint8_t> criteria_;
    GroupHooks hooks_;
    std::vector<Event> events_;
};

TEST_F(Group, TagWalksChangeOnlyTheSelectedRecords) {
    struct Case {
        const char* name;
        GroupTagKind kind;
        std::vector<uint16_t> before;
        bool restrict;  // company name from "B" to "H" (from "A" to "C" when two change)
        bool current;   // the current record is record 2
        std::vector<uint16_t> after;
        int changed;
    };
    const std::vector<Case> cases = {
        {"tag all", GroupTagKind::kTag, {1, 0, 0, 0}, false, false, {1, 1, 1, 1}, 3},
        {"untag all", GroupTagKind::kUntag, {1, 0, 1, 1}, false, false, {0, 0, 0, 0}, 3},
        {"invert all", GroupTagKind::kInvert, {1, 0, 1, 0}, false, false, {0, 1, 0, 1}, 4},
        {"untag in range", GroupTagKind::kUntag, {1, 1, 1, 1}, true, false, {1, 0, 1, 1}, 1},
        {"tag in range", GroupTagKind::kTag, {0, 0, 0, 0}, true, false, {0, 1, 0, 0}, 1},
        {"tag two in range", GroupTagKind::kTag, {0, 0, 0, 0}, true, false, {0, 1, 0, 1}, 2},
        {"tag current", GroupTagKind::kTag, {0, 0, 0, 0}, false, true, {0, 0, 1, 0}, 1},
        {"untag current", GroupTagKind::kUntag, {1, 1, 1, 1}, false, true, {1, 1, 0, 1}, 1},
        {"invert current", GroupTagKind::kInvert, {1, 1, 1, 1}, false, true, {1, 1, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The criteria outlive a case, so bounds left by the previous one must go before the next
        // flags and bounds are set.
        SelResetCriteria(criteria_.data());
        Mode(L::Restricted::offset, c.restrict);
        Mode(L::Current::offset, c.current);
        if (c.restrict) {
            const bool two = c.changed == 2;
            ASSERT_TRUE(SelSetFieldText(criteria_.data(), 0, SelBound::kFrom, two ? "A" : "B"));
            // Bounds compare the whole name: "Harbour Print" sorts after "H", so from B to H
            // leaves Blue Gum alone. From A to C takes in Adelaide Hills and Blue Gum, records 3
            // and 1.
            ASSERT_TRUE(SelSetFieldText(criteria_.data(), 0, SelBound::kTo, two ? "C" : "H"));
        }
        for (int i = 0; i < 4; ++i) {
            auto r = std::make_unique<cvndb::RecordImage>();
            ASSERT_EQ(GET_RECORD(db_, r.get(), w_.records[i]), cvndb::kDbOk);
            r->tag = c.before[i];
            // The starting tags go in through the engine and not through a walk, so no hook fires
            // for them.
            ASSERT_EQ(WRITE_RECORD(db_, w_.records[i], r.get()), cvndb::kDbOk);
            FREE_RECORDBUFFER(r.get());
        }
        events_.clear();
        std::vector<uint32_t> written;
        // The hook refers to this round's vector and is therefore set anew for every case.
        hooks_.tagWritten = [&](uint32_t r, uint16_t) { written.push_back(r); };
        // A current record is passed in every case, but it counts only where the Current flag is
        // set; "tag all" still reaches all four.
        const GroupOutcome o = GroupTagRun(Scope(w_.records[2]), c.kind, hooks_);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(Tags(), c.after);
        // Counts real changes, not records visited: tagging all from 1,0,0,0 gives 3, since the
        // first is tagged already, while inverting changes all 4.
        EXPECT_EQ(o.changed, c.changed);
        EXPECT_EQ(static_cast<int>(written.size()), c.changed);
        EXPECT_EQ(static_cast<int>(events_.size()), c.changed);  // one history event per change
    }
}

TEST_F(Group, KeywordAddChangeAndDeleteWithTheirEvents) {
    // Add: capitals, cut at 16, given only to records without it.
    GroupOutcome o = GroupAddKeywordWalk(Scope(), "customer", false, hooks_);
    EXPECT_TRUE(o.ok);
    // Harbour and Blue Gum hold CUSTOMER from the start, so just records 2 and 3 receive it and
    // are logged.
    EXPECT_EQ(o.changed, 2);
    EXPECT_EQ(Keywords(2), (std::vector<std::string>{"CUSTOMER", "IT", "SUPPLIER"}));
    EXPECT_EQ(events_, (std::vector<Event>{{w_.records[2], 0, "CUSTOMER", ""}, {w_.records[3], 0, "CUSTOMER", ""}}));
    events_.clear();
    GroupAddKeywordWalk(Scope(), "abcdefghijklmnopqrst", false, hooks_);
    // Twenty letters go in and the first sixteen, A to P, are stored.
    EXPECT_EQ(Keywords(1), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "CUSTOMER"}));
    events_.clear();

    // Change: every entry of the text, one event each; equal ignoring case
    // is refused.
    EXPECT_FALSE(GroupKeywordWalk(Scope(), "it", "It", GroupKeywordOp::kChange, false, hooks_).ok);
    o = GroupKeywordWalk(Scope(), "supplier", "vendor", GroupKeywordOp::kChange, false, hooks_);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(Keywords(2), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "CUSTOMER", "IT", "VENDOR"}));
    // The record that held the text twice keeps one entry of the new text.
    EXPECT_EQ(Keywords(3), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "CUSTOMER", "VENDOR"}));
    // One event comes from Swan Valley and two from Adelaide Hills, whose two SUPPLIER entries are
    // each logged although a single VENDOR entry remains.
    EXPECT_EQ(std::count_if(events_.begin(), events_.end(), [](const Event& e) { return e.subkind == 1; }), 3);
    EXPECT_EQ(events_.front().a, "SUPPLIER");
    EXPECT_EQ(events_.front().b, "VENDOR");
    events_.clear();

    // Delete under Current touches the current record alone.
    Current();
    // The current record is given by the scope and the Current flag makes the walk heed it. Blue
    // Gum also holds CUSTOMER and must keep it.
    o = GroupKeywordWalk(Scope(w_.records[0]), "customer", "", GroupKeywordOp::kDelete, false, hooks_);
    EXPECT_EQ(o.changed, 1);
    EXPECT_EQ(Keywords(0), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "SYDNEY"}));
    EXPECT_EQ(Keywords(1), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "CUSTOMER"}));
    EXPECT_EQ(events_, (std::vector<Event>{{w_.records[0], 2, "CUSTOMER", ""}}));
}

TEST_F(Group, AFailedKeywordWriteEndsTheWalkAndLogsNothingForIt) {
    HoldElsewhere(1);  // Blue Gum, second of the CUSTOMER entries
    for (GroupKeywordOp op : {GroupKeywordOp::kChange, GroupKeywordOp::kDelete}) {
        events_.clear();
        const GroupOutcome o = GroupKeywordWalk(Scope(), "CUSTOMER", "CLIENT", op, false, hooks_);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(Keywords(1), (std::vector<std::string>{"CUSTOMER"}));
        // Only the held record is checked: entries the walk handled before reaching it may have
        // been logged. An event for the held one would record a change that never reached the
        // database.
        for (const Event& e : events_) EXPECT_NE(e.record, w_.records[1]);
    }
    // The add walk ends the same way at the held record.
    events_.clear();
    EXPECT_FALSE(GroupAddKeywordWalk(Scope(), "NEW", false, hooks_).ok);
    EXPECT_EQ(Keywords(1), (std::vector<std::string>{"CUSTOMER"}));
}

TEST_F(Group, RestrictedKeywordWalkSkipsARecordItCannotRead) {
    // Swan Valley goes and its keyword files come back as they were: its
    // SUPPLIER entry points at nothing readable.
    auto copy = [](const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    };
    // The database is closed around both copies, so the files on disk are complete when saved and
    // no open handle works on them while they are put back.
    ASSERT_EQ(CLOSE_DB(db_), cvndb::kDbOk);
    for (const char* ext : {".KDT", ".KIX"}) copy(base_ + ext, base_ + ext + ".old");
    db_ = OPEN_DB(base_.c_str());
    // Deleting removes the record together with its keyword entries. Putting the saved keyword
    // files back afterwards returns the entries but not the record, which leaves the dangling
    // SUPPLIER entry.
    ASSERT_EQ(DEL_RECORD(db_, w_.records[2]), cvndb::kDbOk);
    ASSERT_EQ(CLOSE_DB(db_), cvndb::kDbOk);
    for (const char* ext : {".KDT", ".KIX"}) copy(base_ + ext + ".old", base_ + ext);
    db_ = OPEN_DB(base_.c_str());
    ASSERT_NE(db_, nullptr);
    Restrict();
    // A lower bound of "A" lets every company of the sample pass. Its purpose is to make the walk
    // read each record for the comparison, which is where the missing one shows up.
    ASSERT_TRUE(SelSetFieldText(criteria_.data(), 0, SelBound::kFrom, "A"));
    const GroupOutcome o = GroupKeywordWalk(Scope(), "SUPPLIER", "", GroupKeywordOp::kDelete, false, hooks_);
    EXPECT_TRUE(o.ok);
    // The delete walk counts entries and not records, so one record can add 2 to the result.
    EXPECT_EQ(o.changed, 2);  // Adelaide Hills' two entries
    EXPECT_TRUE(Keywords(3).empty());
    // Skipping means the entry is left in place; it is neither deleted nor does it end the walk
    // with an error.
    EXPECT_NE(FIND_RECORDKEYWORD(db_, w_.records[2], "SUPPLIER"), 0u);
}

TEST_F(Group, UserTagInvertAddsAndRemovesWithoutHistory) {
    cvndb::KeywordImage k = {};
    // A user's tag is kept as an ordinary keyword entry owned by the record. Blue Gum gets it
    // beforehand so that the invert has one to remove and three to add, 4 changes in all.
    k.owner = static_cast<int32_t>(w_.records[1]);
    std::strcpy(k.text, " #ANNE#");
    ASSERT_NE(ADD_KEYWORD(db_, &k), 0u);
    const GroupOutcome o = GroupToggleUserTagWalk(Scope(), hooks_);
    EXPECT_EQ(o.changed, 4);
    EXPECT_EQ(FIND_RECORDKEYWORD(db_, w_.records[1], " #ANNE#"), 0u);
    for (int i : {0, 2, 3}) EXPECT_NE(FIND_RECORDKEYWORD(db_, w_.records[i], " #ANNE#"), 0u) << i;
    EXPECT_TRUE(events_.empty());
    // User untag is the delete walk on the user's text, with tag events.
    GroupKeywordWalk(Scope(), " #ANNE#", "", GroupKeywordOp::kDelete, true, hooks_);
    EXPECT_EQ(events_.size(), 3u);
    for (const Event& e : events_) EXPECT_EQ(e.subkind, 13);
}

TEST_F(Group, DeleteTakesTheCurrentRecordAloneAndStepsPastARefusal) {
    std::vector<uint32_t> asked;
    uint32_t refuse = 0;
    // The hook does the deleting and the walk counts the calls that return true. Since refuse is
    // captured by reference, setting it later takes effect at once; while it is 0 no record is
    // refused.
    hooks_.remove = [&](uint32_t r) {
        asked.push_back(r);
        return r != refuse && DEL_RECORD(db_, r) == cvndb::kDbOk;
    };
    Current();
    GroupOutcome o = GroupDeleteWalk(Scope(w_.records[1]), hooks_);
    EXPECT_EQ(o.changed, 1);
    EXPECT_EQ(asked, (std::vector<uint32_t>{w_.records[1]}));
    EXPECT_EQ(COUNT_RECORDS(db_), 3u);

    // Tagged walk: a record that cannot be deleted is asked once and left.
    SelResetCriteria(criteria_.data());
    Mode(L::Current::offset, 0);
    Restrict();
    Mode(L::Tagged::offset, 1);
    // Record 1 was deleted above, so the three others are tagged for the next walk.
    for (int i : {0, 2, 3}) {
        auto r = std::make_unique<cvndb::RecordImage>();
        ASSERT_EQ(GET_RECORD(db_, r.get(), w_.records[i]), cvndb::kDbOk);
        r->tag = 1;
        ASSERT_EQ(WRITE_RECORD(db_, w_.records[i], r.get()), cvndb::kDbOk);
        FREE_RECORDBUFFER(r.get());
    }
    asked.clear();
    refuse = w_.records[0];
    o = GroupDeleteWalk(Scope(), hooks_);
    EXPECT_EQ(o.changed, 2);
    // All three tagged records are asked, but record 0 is refused, so 2 are deleted and 1 is left.
    // A walk that started over from the first match after a refusal would ask for record 0 again
    // and again.
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(COUNT_RECORDS(db_), 1u);

    // All records: the one left is refused once, then the walk ends.
    Mode(L::Restricted::offset, 0);
    asked.clear();
    o = GroupDeleteWalk(Scope(), hooks_);
    EXPECT_EQ(o.changed, 0);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(Group, CancelKeepsWhatWasDone) {
    int polls = 0;
    // Answers go on for two polls and stop at the third. Two changes by then show that the walk
    // polls ahead of each record and not after it.
    hooks_.poll = [&] { return ++polls <= 2; };
    const GroupOutcome o = GroupTagRun(Scope(), GroupTagKind::kTag, hooks_);
    EXPECT_TRUE(o.cancelled);
    EXPECT_EQ(o.changed, 2);
    const std::vector<uint16_t> tags = Tags();
    // Counts the tags without naming the records, so the test does not fix the order of the walk.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 1), 2);
}

TEST_F(Group, CountRecordsAndContactsByTheContactsMode) {
    struct Case {
        int mode;
        bool restrict;
        int records, contacts;
    };
    // Contacts: Harbour 2, Blue Gum 1, Swan Valley 3, Adelaide none. The
    // restriction is contact name from "L" (all but Greg).
    for (const Case& c : std::vector<Case>{{0, false, 4, 3}, {1, false, 4, 6}, {1, true, 2, 5}, {0, true, 2, 2}}) {
        // The trace number joins both settings: 11 is contacts mode 1 with the restriction, 1 is
        // mode 0 with it.
        SCOPED_TRACE(c.mode * 10 + c.restrict);
        SelResetCriteria(criteria_.data());
        Mode(L::ContactsMode::offset, static_cast<uint16_t>(c.mode));
        Mode(L::Restricted::offset, c.restrict);
        if (c.restrict) {
            ASSERT_TRUE(SelSetFieldText(criteria_.data(), 2, SelBound::kFrom, "L"));
        }
        const GroupOutcome o = GroupCountWalk(Scope(), hooks_);
        // Mode 0 counts at most one contact per record, so the four records give 3, Adelaide Hills
        // having none. Mode 1 counts every matching contact: 2 + 1 + 3 = 6. With the restriction
        // Blue Gum drops out as well, leaving 2 records with 5 contacts.
        EXPECT_EQ(o.changed, c.records);
        EXPECT_EQ(o.contacts, c.contacts);
    }
}

TEST_F(Group, NotesCountOnlyRecordsWhoseNoteWentIn) {
    std::vector<uint32_t> noted;
    // The hook changes the image it is handed and the walk is to write that image back when the
    // hook returns true. For record 2 it returns false: the record is asked about but not counted.
    hooks_.addNote = [&](uint32_t r, cvndb::RecordImage* image) {
        noted.push_back(r);
        if (r == w_.records[2]) return false;
        image->notepad[4] = 77;  // the chain head a note store would give
        return true;
    };
    const GroupOutcome o = GroupNotesWalk(Scope(), hooks_);
    EXPECT_EQ(noted.size(), 4u);
    EXPECT_EQ(o.changed, 3);
    auto r = std::make_unique<cvndb::RecordImage>();
    ASSERT_EQ(GET_RECORD(db_, r.get(), w_.records[1]), cvndb::kDbOk);
    // Read back from the database, so the value proves that the walk stored the image and did not
    // merely call the hook.
    EXPECT_EQ(r->notepad[4], 77);
    FREE_RECORDBUFFER(r.get());
}

}  // namespace
}  // namespace contact

namespace contact {
namespace {

TEST(GroupEditTemplates, BuildValueFromTemplateCurrentAndFormerValues) {
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    CLEAR_RECORDBUFFER(rec.get());
    CLEAR_CONTACTBUFFER(con.get());
    ASSERT_FALSE(FieldIsDate(4));
    ASSERT_TRUE(FieldStoreValue(rec.get(), con.get(), 4, "Former five"));
    ASSERT_TRUE(FieldStoreValue(rec.get(), con.get(), kContactNameField, "Tom Baxter"));
    // Looks for the first date field instead of naming a number, so the case below holds wherever
    // the date fields stand.
    int date = -1;
    for (int f = 0; f < kFieldCount && date < 0; ++f)
        if (FieldIsDate(f)) date = f;
    ASSERT_GE(date, 0);
    FieldValues before;
    FieldMapPointers(rec.get(), con.get(), &before);
    struct Case {
        const char* templ;
        const char* current;
        size_t max;
        const char* want;
    };
    // The case table keeps a pointer into this string, so it must live as long as the table.
    // References count fields from 1, hence date + 1.
    const std::string dateRef = "@" + std::to_string(date + 1) + "x";
    // A lone quote empties the field, a leading plus appends to the current value, and @ with a
    // number inserts that field's former value; @@ gives a plain @. Field 0, field 77 and the date
    // field insert nothing. The limit applies to the finished text: "012345" with "+tail" and 8
    // ends as "012345ta".
    const Case cases[] = {
        {"\"", "old", 40, ""},
        {"new", "old", 40, "new"},
        {"+ more", "old", 40, "old more"},
        {"@5", "old", 40, "Former five"},
        {"+@5!", "old ", 40, "old Former five!"},
        {"@3 called", "", 40, "Tom Baxter called"},
        {"@@home", "", 40, "@home"},
        {"@0x", "", 40, "x"},
        {"@77x", "", 40, "x"},
        {dateRef.c_str(), "", 40, "x"},
        {"a long template text", "", 6, "a long"},
        {"+tail", "012345", 8, "012345ta"},
    };
    for (const Case& c : cases) EXPECT_EQ(GroupEditBuildValue(c.templ, c.current, before, c.max), c.want) << c.templ;
    // The mapping refers to the two images and is taken back before their buffers are freed.
    FieldUnmapPointers(rec.get(), con.get(), &before);
    FREE_RECORDBUFFER(rec.get());
    FREE_CONTACTBUFFER(con.get());
}

TEST(GroupEditTemplates, ApplySetsOnlyTheEnteredFieldsOfOneSide) {
    auto tplRec = std::make_unique<cvndb::RecordImage>();
    auto tplCon = std::make_unique<cvndb::ContactImage>();
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    for (auto* r : {tplRec.get(), rec.get()}) CLEAR_RECORDBUFFER(r);
    for (auto* c : {tplCon.get(), con.get()}) CLEAR_CONTACTBUFFER(c);
    // The template images hold what was entered in the fields. A field left empty there means no
    // change, so clearing a value needs the quote, as for the contact name.
    ASSERT_TRUE(FieldStoreValue(tplRec.get(), tplCon.get(), 0, "+ Ltd"));
    ASSERT_TRUE(FieldStoreValue(tplRec.get(), tplCon.get(), kContactNameField, "\""));
    ASSERT_TRUE(FieldStoreValue(rec.get(), con.get(), 0, "Harbour Print"));
    ASSERT_TRUE(FieldStoreValue(rec.get(), con.get(), 4, "kept"));
    ASSERT_TRUE(FieldStoreValue(rec.get(), con.get(), kContactNameField, "Tom Baxter"));
    FieldValues none;
    // The flag false handles the record's fields and true the contact's. The result is the number
    // of fields set: 1 here, although the contact name has a template too.
    EXPECT_EQ(GroupEditApplyTemplates(tplRec.get(), tplCon.get(), rec.get(), con.get(), none, false, 2), 1);
    FieldValues v;
    FieldMapPointers(rec.get(), con.get(), &v);
    EXPECT_STREQ(v.Text(0), "Harbour Print Ltd");
    EXPECT_STREQ(v.Text(4), "kept");
    EXPECT_STREQ(v.Text(kContactNameField), "Tom Baxter");  // the contact side waits for its own pass
    // Unmapped before the next pass, because that pass changes the contact image; the values are
    // mapped again to look at the outcome.
    FieldUnmapPointers(rec.get(), con.get(), &v);
    EXPECT_EQ(GroupEditApplyTemplates(tplRec.get(), tplCon.get(), rec.get(), con.get(), none, true, 2), 1);
    FieldMapPointers(rec.get(), con.get(), &v);
    EXPECT_STREQ(v.Text(kContactNameField), "");
    FieldUnmapPointers(rec.get(), con.get(), &v);
    for (auto* r : {tplRec.get(), rec.get()}) FREE_RECORDBUFFER(r);
    for (auto* c : {tplCon.get(), con.get()}) FREE_CONTACTBUFFER(c);
}

}  // namespace
}  // namespace contact
