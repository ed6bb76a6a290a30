// Engine tests of contacts and keywords: reading what the stores wrote,
// walks primary first, extras of contacts, deletion with the record, and
// changes refused while another handle holds the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "engine_util.h"
#include "platform/cvndb.h"
#include "store/contacts.h"
#include "store/env.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"

using namespace cvndb;
using enginetest::ScratchDir;

namespace {

// Contacts and keywords are driven through the engine's calls on databases made in a scratch
// directory. The first test writes rows through the store classes, lets those close, and reads the
// rows back through an engine handle; the others write with the engine as well. Buffers holds the
// images that calls fill and tests edit, so what one call leaves in an image is often the input of
// the next. Adds, finds and walks return an address or id with 0 for none, while writes and
// deletes return a status. The last two tests open a second handle on the same base to see what a
// record lock held by the first one refuses.
struct Buffers {
    RecordImage rec;
    ContactImage con;
    ContactImage con2;
    KeywordImage kw;
    // Images start cleared, so a test that sets one or two fields does not pass leftover memory
    // for the rest.
    Buffers() {
        CLEAR_RECORDBUFFER(&rec);
        CLEAR_CONTACTBUFFER(&con);
        CLEAR_CONTACTBUFFER(&con2);
        std::memset(&kw, 0, sizeof kw);
    }
};

// The scan stops at kSlotSize, so a slot filled to its last byte, with no terminator, does not run
// into the next one.
std::string text(const ContactImage& c, int s) { return std::string(c.slot[s], strnlen(c.slot[s], kSlotSize)); }

// The text must fit the image with its terminator, since strcpy checks no length. The rest of the
// image stays zero, the id included.
KeywordImage keyword(uint32_t owner, const char* t) {
    KeywordImage k{};
    k.owner = static_cast<int32_t>(owner);
    std::strcpy(k.text, t);
    return k;
}

}  // namespace

TEST(EngineContacts, StoreWrittenContactsAndKeywordsReadBack) {
    ScratchDir dir;
    std::string base = dir.file("S");
    uint32_t rec;
    {
        // The engine creates the files and lets go of them at once, so the stores below open an
        // existing base.
        HDB db = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
        ASSERT_TRUE(db);
        CLOSE_DB(db);
    }
    {
        using store::Result;
        store::StoreEnv env;
        // The stores live only in this block. Their pointers release them at its closing brace,
        // before OPEN_DB takes the same files.
        std::unique_ptr<store::CardStore> cards;
        std::unique_ptr<store::ContactStore> contacts;
        std::unique_ptr<store::KeywordStore> keywords;
        ASSERT_EQ(Result::kOk, store::CardStore::open(env, base, env.builtin_key, cards));
        ASSERT_EQ(Result::kOk, store::ContactStore::open(env, base, env.builtin_key, contacts));
        ASSERT_EQ(Result::kOk, store::KeywordStore::open(env, base, env.builtin_key, keywords));
        store::StoreCardRecord r;
        r.text[0] = "Mike";
        ASSERT_EQ(Result::kOk, cards->add(r, rec));
        store::StoreContactRecord c;
        c.owner = rec;
        // Contact number 1 goes in before number 0, so a walk in order of adding would give the
        // wrong one first.
        c.number = 1;
        c.text[1] = "Second Person";
        c.text[6] = std::string(23, 'p');  // text 7 at full width
        c.numbers[2] = 726470;
        uint32_t added = 0;
        ASSERT_EQ(Result::kOk, contacts->add(c, added));
        // Only the number and the name change; text 6 and the day set above stay in c. That is why
        // the checks on the first contact can expect them too.
        c.number = 0;
        c.text[1] = "First Person";
        ASSERT_EQ(Result::kOk, contacts->add(c, added));
        ASSERT_EQ(Result::kOk, keywords->add({rec, "VIP"}, added));
    }
    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    auto b = std::make_unique<Buffers>();
    EXPECT_EQ(COUNT_CONTACTS(db), 2u);
    ASSERT_NE(FIRST_RECORDCONTACT(db, &b->con, rec), 0u);
    EXPECT_EQ(text(b->con, 1), "First Person");  // primary first
    EXPECT_EQ(b->con.secondary, 0);
    EXPECT_EQ(text(b->con, 6), std::string(23, 'p'));
    int32_t day;
    // numbers[2] of the store arrives in slot 11 as four raw bytes, not as digits, so it is copied
    // into an integer.
    std::memcpy(&day, b->con.slot[11], 4);
    EXPECT_EQ(day, 726470);
    EXPECT_EQ(b->con.owner, static_cast<int32_t>(rec));
    ASSERT_NE(NEXT_RECORDCONTACT(db, &b->con, rec, 1), 0u);
    EXPECT_EQ(text(b->con, 1), "Second Person");
    EXPECT_EQ(NEXT_RECORDCONTACT(db, &b->con, rec, 1), 0u);
    uint32_t id = FIND_RECORDKEYWORD(db, rec, "VIP");
    EXPECT_NE(id, 0u);
    // A keyword is found by its whole text only: "VI" does not match "VIP". The contact search
    // below does accept a beginning, "Second" for "Second Person".
    EXPECT_EQ(FIND_RECORDKEYWORD(db, rec, "VI"), 0u);
    // The walk's last call returned 0 but left the image on the second contact, so its address can
    // still be compared here.
    EXPECT_EQ(FIND_CONTACT(db, &b->con2, "Second", 1), b->con.address);
    CLOSE_DB(db);
}

TEST(EngineContacts, ContactsAndKeywordsGoWithTheirRecordAndSurviveReopen) {
    ScratchDir dir;
    std::string base = dir.file("C");
    auto b = std::make_unique<Buffers>();
    uint32_t r1, r2, c1, c2, c3;
    {
        HDB db = CREATE_DB(base.c_str(), "pw", "", nullptr, 2, 0);
        ASSERT_TRUE(db);
        PUT_RECORDFIELD(&b->rec, 0, "November");
        r1 = ADD_RECORD(db, &b->rec, -1);
        PUT_RECORDFIELD(&b->rec, 0, "Oscar");
        r2 = ADD_RECORD(db, &b->rec, -1);
        ASSERT_TRUE(r1 && r2);
        EXPECT_EQ(ADD_CONTACT(db, &b->con), 0u);  // no owner
        b->con.owner = static_cast<int32_t>(r1);
        PUT_CONTACTFIELD(&b->con, 1, "Papa");
        PUT_CONTACTFIELD(&b->con, 20, "extra slot 20");
        int32_t day = 726999;
        // The day goes in as raw bytes because PUT_CONTACTFIELD takes text; further down it
        // refuses text for slot 9, a date slot.
        std::memcpy(b->con.slot[30], &day, 4);
        b->con.created = {726001, 9};
        c1 = ADD_CONTACT(db, &b->con);
        ASSERT_NE(c1, 0u);
        CLEAR_CONTACTBUFFER(&b->con2);
        b->con2.owner = static_cast<int32_t>(r1);
        b->con2.secondary = 1;
        PUT_CONTACTFIELD(&b->con2, 1, "Quebec");
        c2 = ADD_CONTACT(db, &b->con2);
        // The same image is added again under r2, so the name "Quebec" carries over. r1 now has
        // two contacts and r2 has one.
        b->con2.owner = static_cast<int32_t>(r2);
        b->con2.secondary = 0;
        c3 = ADD_CONTACT(db, &b->con2);
        ASSERT_TRUE(c2 && c3);
        EXPECT_EQ(PUT_CONTACTFIELD(&b->con2, 9, "a date slot"), kDbBadArgument);
        // A contact cannot move to another record by a write.
        b->con2.owner = static_cast<int32_t>(r1);
        EXPECT_EQ(WRITE_CONTACT(db, c3, &b->con2), kDbBadArgument);
        PUT_CONTACTFIELD(&b->con, 1, "Papa Two");
        EXPECT_EQ(WRITE_CONTACT(db, c1, &b->con), kDbOk);
        // r1 gets GOLF before ALPHA, so the sorted walk after reopening differs from the order of
        // adding. GOLF also goes to r2, which makes one text belong to two records.
        for (auto [owner, t] : std::vector<std::pair<uint32_t, const char*>>{{r1, "GOLF"}, {r1, "ALPHA"}, {r2, "GOLF"}}) {
            KeywordImage k = keyword(owner, t);
            ASSERT_NE(ADD_KEYWORD(db, &k), 0u);
        }
        KeywordImage too_long = keyword(r1, "");
        // Seventeen characters are too many for a keyword. The bytes are set directly because
        // strcpy would also write a terminator after them.
        std::memset(too_long.text, 'K', 17);
        EXPECT_EQ(ADD_KEYWORD(db, &too_long), 0u);
        CLOSE_DB(db);
    }
    // OPEN_DB is given no password, although the base was created with one.
    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    ASSERT_EQ(READ_CONTACT(db, &b->con, c1, -1), kDbOk);
    EXPECT_EQ(text(b->con, 1), "Papa Two");
    EXPECT_EQ(text(b->con, 20), "extra slot 20");
    int32_t day;
    std::memcpy(&day, b->con.slot[30], 4);
    EXPECT_EQ(day, 726999);
    EXPECT_EQ(b->con.created.user, 9);
    std::vector<std::string> kws;
    for (uint32_t k = FIRST_RECORDKEYWORD(db, &b->kw, r1); k; k = NEXT_RECORDKEYWORD(db, &b->kw, r1, 1))
        kws.push_back(b->kw.text);
    EXPECT_EQ(kws, (std::vector<std::string>{"ALPHA", "GOLF"}));
    // The key names no owner, so this search goes by text across records. Two records hold GOLF,
    // so the result is checked for its text and not for its owner.
    KeywordImage key = keyword(0, "GOLF");
    uint32_t first = FIND_KEYWORD(db, &b->kw, &key, 1);
    ASSERT_NE(first, 0u);
    EXPECT_STREQ(b->kw.text, "GOLF");
    EXPECT_EQ(COUNT_KEYWORDS(db), 3u);

    // Deleting r1 takes its rows along: contacts c1 and c2 go and c3 stays, 3 to 1, and ALPHA and
    // one GOLF go, also 3 to 1.
    ASSERT_EQ(DEL_RECORD(db, r1), kDbOk);
    EXPECT_EQ(COUNT_CONTACTS(db), 1u);
    EXPECT_EQ(COUNT_KEYWORDS(db), 1u);
    EXPECT_EQ(FIRST_RECORDCONTACT(db, &b->con, r1), 0u);
    EXPECT_EQ(CONTACT_ADDRESS(db, static_cast<int32_t>(c1)), 0u);
    EXPECT_EQ(CONTACT_ADDRESS(db, static_cast<int32_t>(c3)), c3);
    EXPECT_EQ(FIND_RECORDKEYWORD(db, r2, "GOLF") != 0, true);
    EXPECT_EQ(FIRST_RECORDKEYWORD(db, &b->kw, r1), 0u);
    CLOSE_DB(db);
}

TEST(EngineContacts, ChangesRefusedWhileAnotherHandleHoldsTheRecord) {
    ScratchDir dir;
    std::string base = dir.file("K");
    auto b = std::make_unique<Buffers>();
    HDB one = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(one);
    PUT_RECORDFIELD(&b->rec, 0, "Romeo");
    uint32_t r = ADD_RECORD(one, &b->rec, -1);
    b->con.owner = static_cast<int32_t>(r);
    uint32_t c = ADD_CONTACT(one, &b->con);
    KeywordImage k = keyword(r, "HOT");
    uint32_t kid = ADD_KEYWORD(one, &k);
    ASSERT_TRUE(r && c && kid);
    HDB two = OPEN_DB(base.c_str());
    ASSERT_TRUE(two);
    // The hold belongs to the handle, not to the process: both handles live in this one, and still
    // the second is refused.
    ASSERT_EQ(LOCK_RECORD(one, &b->rec, r, 3), 1);
    KeywordImage k2 = keyword(r, "COLD");
    EXPECT_EQ(ADD_KEYWORD(two, &k2), 0u);
    // The add can only return 0, so the reason has to be read from the handle that failed.
    EXPECT_EQ(DB_LASTERROR(two), kDbHeldByOther);
    EXPECT_EQ(DEL_KEYWORD(two, kid), kDbHeldByOther);
    EXPECT_EQ(DEL_CONTACT(two, c), kDbHeldByOther);
    EXPECT_EQ(WRITE_CONTACT(two, c, &b->con), kDbHeldByOther);
    EXPECT_EQ(DEL_RECORDCONTACTS(two, r), kDbHeldByOther);
    EXPECT_EQ(DEL_RECORDKEYWORDS(two, r), kDbHeldByOther);
    // The refused bulk deletes must not have removed part of the rows before giving up.
    EXPECT_EQ(COUNT_CONTACTS(two), 1u);
    // The holder's own handle changes them.
    EXPECT_NE(ADD_KEYWORD(one, &k2), 0u);
    EXPECT_EQ(DEL_CONTACT(one, c), kDbOk);
    EXPECT_EQ(UNLOCK_RECORD(one, &b->rec, r), kDbOk);
    // This is the call refused above. It succeeds once the first handle has unlocked, so the
    // unlock has to come before it.
    EXPECT_EQ(DEL_KEYWORD(two, kid), kDbOk);
    CLOSE_DB(two);
    CLOSE_DB(one);
}

// The record delete as the card runs it: claim, contacts, record,
// keywords, history, then one more call with the address.
TEST(EngineContacts, DeleteSequenceOfTheCardUnderItsOwnClaim) {
    ScratchDir dir;
    std::string base = dir.file("DS");
    auto b = std::make_unique<Buffers>();
    HDB one = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(one);
    PUT_RECORDFIELD(&b->rec, 0, "Tybalt");
    uint32_t r = ADD_RECORD(one, &b->rec, -1);
    b->con.owner = static_cast<int32_t>(r);
    ASSERT_NE(ADD_CONTACT(one, &b->con), 0u);
    KeywordImage k = keyword(r, "FOE");
    ASSERT_NE(ADD_KEYWORD(one, &k), 0u);
    // The event is the fixed head plus one byte of body, and the length written into the head is
    // that 1.
    std::vector<uint8_t> ev(kHistoryHead + 1, 0);
    codec::put_u32(ev.data(), HistoryHead::kRecord, r);
    codec::put_u16(ev.data(), HistoryHead::kLength, 1);
    ASSERT_EQ(ADD_HISTORY(one, ev.data()), kDbOk);
    HDB two = OPEN_DB(base.c_str());
    ASSERT_TRUE(two);

    // UNLOCK_RECORD is not called for this claim. Deleting the record has to end it, which the
    // second handle checks at the end.
    ASSERT_EQ(LOCK_RECORD(one, &b->rec, r, 5), 1);
    EXPECT_EQ(DEL_RECORDCONTACTS(one, r), kDbOk);
    EXPECT_EQ(DEL_RECORD(one, r), kDbOk);
    // The record delete has already taken the keywords, as the reopen test above checks, so this
    // call finds none and must still return kDbOk.
    EXPECT_EQ(DEL_RECORDKEYWORDS(one, r), kDbOk);
    EXPECT_EQ(DEL_RECORDHISTORY(one, r), kDbOk);
    DEL_RECORDCONTACTS(one, r);  // the further call: its result is not used
    EXPECT_EQ(COUNT_RECORDS(one), 0u);
    EXPECT_EQ(COUNT_CONTACTS(one), 0u);
    EXPECT_EQ(COUNT_KEYWORDS(one), 0u);
    EXPECT_EQ(COUNT_HISTORY(one, r), 0u);
    // No lock is left behind: the other handle adds and locks freely.
    CLEAR_RECORDBUFFER(&b->rec);
    PUT_RECORDFIELD(&b->rec, 0, "Mercutio");
    uint32_t r2 = ADD_RECORD(two, &b->rec, -1);
    ASSERT_NE(r2, 0u);
    EXPECT_EQ(LOCK_RECORD(two, &b->rec, r2, 6), 1);
    EXPECT_EQ(UNLOCK_RECORD(two, &b->rec, r2), kDbOk);
    CLOSE_DB(two);
    CLOSE_DB(one);
}
