// Editing cards in this process on a throw-away installation: the field
// editor's keys, modes, dates, clipboard and critical fields; record and
// contact operations with their claims against other cards and another
// process, their history and notices; field menus as stored; the state
// block, the bookmark and records named from outside; converting a
// database and fixing its primary contacts; history events from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "contact/card/bookmarks.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbrepair.h"
#include "contact/card/fieldedit.h"
#include "contact/card/history.h"
#include "contact/card/locate.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/statuspanel.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/logic/fieldeditor.h"
#include "contact/card/logic/fieldmenu.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/logic/searchnav.h"
#include "controls/cvnctl_actiontimer.h"
#include "controls/cvnctl_intdate.h"
#include "platform/cvnlink.h"
#ifdef CARD_TESTS_SAMPLE
#include "tools/mksample/sample.h"
#endif

namespace contact {
namespace {

using namespace cardfixture;

// 14 June 2024, a Friday, at 10:15.
void CVNAPI FridayMorning(CVNWALLTIME* t) {
    *t = CVNWALLTIME{2024, 6, 14, 10, 15, 0, 0, 0, 1718360100};
}

// The block has a 63-byte head. The 16-bit number at offset 61 is the length of the text that
// starts at 63, with its terminator counted. strnlen stops at the first zero byte, so an event
// that holds several strings gives back just the first, and a length of 0 gives an empty string.
std::string EventText(const std::vector<uint8_t>& e) {
    const size_t n = codec::get_u16(e.data(), 61);
    return n ? std::string(reinterpret_cast<const char*>(e.data() + 63), strnlen(reinterpret_cast<const char*>(e.data() + 63), n)) : "";
}

// Copies the clipboard's block for one format. A clipboard that can't be opened and a format that
// isn't there both give an empty vector, so callers check the size before they compare bytes. The
// size comes from GlobalSize, so a terminating zero in the block is part of the result: "Print"
// comes back as 6 bytes.
std::vector<uint8_t> ClipboardBytes(UINT format) {
    std::vector<uint8_t> out;
    if (!OpenClipboard(nullptr)) return out;
    // The handle still belongs to the clipboard, so it isn't freed here, and its bytes have to be
    // copied before CloseClipboard.
    if (HANDLE h = GetClipboardData(format)) {
        const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(h));
        if (p) out.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

// Replaces what is on the clipboard with plain text. EmptyClipboard drops the other formats too,
// so a link block from an earlier copy is gone before the next paste. A failed ASSERT returns from
// this helper alone; the calling test goes on.
void SetClipboardText(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard takes movable memory, and CF_TEXT ends at a zero byte, hence the extra byte.
    // After SetClipboardData the system owns the block, so it must not be freed here.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

// The fixture for the edit tests. It signs in ANNA, keeps BEN as a second user who can hold a
// record, and reads a card's editor and position straight from its record buffer. The helpers give
// a marker value when there is no buffer, so a lost buffer shows up as a failed comparison instead
// of a crash.
class Editing : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        ben_ = inst_.AddUser("BEN", "Ben Carter", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        ASSERT_NE(ben_, 0);
        // The reply and the message script outlive a single test, so they are set again for each
        // one. Tests that need a Yes or a No change g_reply just before the command that asks.
        g_reply = IDOK;
        CvnMsgSetScript(ReplyBoxes, nullptr);
    }
    std::string Editor(HWND card) {
        CardRecordBuffer* b = CardLockRecord(card);
        return b ? std::string(b->editor.text, EditorLength(b->editor)) : "<none>";
    }
    // Gives -1 outside an edit, so a test that expects field 0 can't pass by accident after the
    // edit has ended.
    int CaretField(HWND card) { return CardIsEditing(card) ? CardGetCurrentField(card) : -1; }
    // The day number held by the editor: 0 stands for an empty date, -1 for a card without a
    // record buffer.
    int32_t EditorDay(HWND card) {
        CardRecordBuffer* b = CardLockRecord(card);
        return b ? b->editor.date : -1;
    }
    // A record address of 0 means the empty card, as after a delete; -1 means there is no buffer.
    // ContactOf follows the same rule, where 0 is a record shown without a contact.
    int32_t RecordOf(HWND card) {
        CardRecordBuffer* b = CardLockRecord(card);
        return b ? b->recordAddress : -1;
    }
    int32_t ContactOf(HWND card) {
        CardRecordBuffer* b = CardLockRecord(card);
        return b ? b->contactAddress : -1;
    }
    int32_t ben_ = 0;
};

// --- a record edit on the sample database --------------------------------------------------

#ifdef CARD_TESTS_SAMPLE
class SampleEditing : public Editing {
protected:
    // Writes a sample database dated today for ANNA, then finds its first company record through a
    // separate handle. That handle closes at the end of SetUp, before a card opens the database.
    void SetUp() override {
        Editing::SetUp();
        sample_ = Data() + "\\SAMPLE";
        std::string message;
        mksample::Options options;
        options.today = TODAY();
        options.user = "ANNA";
        ASSERT_EQ(mksample::WriteSample(sample_, options, &message), mksample::Outcome::kWritten) << message;
        Peer peer(Set(sample_));
        ASSERT_TRUE(FirstCompanyRecord(peer.db, &first_, &firstContact_));
    }
    // Opens a card on the sample and puts it on the record found in SetUp. The search is moved to
    // the record only when the card could go there, and the card is refreshed either way. A null
    // result means the card didn't open, so callers must check it.
    HWND OpenSample() {
        HWND card = Open(sample_);
        if (card && CardGotoPosition(card, CardPosition{Set(sample_), static_cast<int32_t>(first_),
                                                        static_cast<int32_t>(firstContact_)}))
            SearchGotoRecordCard(card, static_cast<int32_t>(first_), static_cast<int32_t>(firstContact_));
        if (card) CardRefreshRecord(card);
        return card;
    }
    std::string sample_;
    uint32_t first_ = 0, firstContact_ = 0;
};

// Follows one value from the keyboard to the store: typed in the editor, taken over by the
// displayed copy on Tab, written on Ctrl+Enter. The claim on the record is checked from a second
// handle during and after the edit, and the history must grow by exactly one event.
TEST_F(SampleEditing, ModifyTypeTabAcceptStoresTheValueWithOneModifyEvent) {
    Start();
    HWND card = OpenSample();
    ASSERT_NE(card, nullptr);
    const std::string before = Field(card, 0);
    ASSERT_FALSE(before.empty());
    // The sample may already hold events for this record, so the test compares against the count
    // before the edit and not against a fixed number.
    size_t events;
    {
        Peer peer(Set(sample_));
        events = peer.Events(first_).size();
    }
    Command(CMD_MODIFY);
    // Kind 2 is a record edit. Modify and insert share it, and the edit state tells them apart: 3
    // for a modify, 2 for an insert. A contact edit has kind 3, and an edit started at a field has
    // kind 5.
    ASSERT_EQ(CardGetKind(card), 2);
    EXPECT_EQ(CardWord(card, kSlotEditState), 3);
    EXPECT_EQ(CaretField(card), 0);  // the company name, caret at the end
    EXPECT_TRUE(IsWindowVisible(reinterpret_cast<HWND>(CardWord(card, kSlotOk))));
    EXPECT_TRUE(IsWindowVisible(reinterpret_cast<HWND>(CardWord(card, kSlotCancel))));
    {
        Peer other(Set(sample_));
        EXPECT_FALSE(other.Lockable(first_));  // claimed while the edit runs
    }
    testsupport::TypeText(card, " Ltd");
    Key(card, VK_TAB);
    EXPECT_NE(CaretField(card), 0);
    EXPECT_EQ(Field(card, 0), before + " Ltd");  // the displayed copy took it
    Key(card, VK_RETURN, testsupport::kCtrl);
    EXPECT_EQ(CardGetKind(card), 0);
    // Whatever the edit does to the window, the card must have its own window procedure again once
    // the edit is accepted. The casts just bring both sides to one type that can be compared.
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrA(card, GWLP_WNDPROC)), reinterpret_cast<HWND>(CARDWNDPROC));

    Peer peer(Set(sample_));
    EXPECT_EQ(peer.Text(first_, 0), before + " Ltd");
    EXPECT_TRUE(peer.Lockable(first_));  // released
    std::vector<std::vector<uint8_t>> all = peer.Events(first_);
    ASSERT_EQ(all.size(), events + 1);
    const std::vector<uint8_t>& e = all.back();
    // History texts count fields from 1, so field 0 appears as "Field (1)". Both the old and the
    // new value are quoted in full.
    const std::string text = "Field (1) Company name change, From '" + before + "', To '" + before + " Ltd'";
    // 63 bytes of head, the text and its terminator. For a text of 50 characters that is 63 + 50 +
    // 1 = 114 bytes, and the length stored at offset 61 is 51.
    ASSERT_EQ(e.size(), 63 + text.size() + 1);
    EXPECT_EQ(codec::get_u32(e.data(), 0), first_);
    // Written for the record (contact 0), filed by the store under the
    // card's current contact.
    EXPECT_EQ(codec::get_u32(e.data(), 4), firstContact_);
    EXPECT_EQ(codec::get_i32(e.data(), 8), TODAY());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data() + 14)), "ANNA");
    EXPECT_EQ(codec::get_u16(e.data(), 23), 1u);  // Modify
    EXPECT_EQ(codec::get_u16(e.data(), 25), 0u);
    // The bytes between the fixed fields must be zero, so that no leftover memory ends up in the
    // stored event.
    for (int i = 27; i < 57; ++i) EXPECT_EQ(e[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(codec::get_u32(e.data(), 57), 1u);
    EXPECT_EQ(codec::get_u16(e.data(), 61), text.size() + 1);
    EXPECT_EQ(std::memcmp(e.data() + 63, text.c_str(), text.size() + 1), 0);

    // Ctrl+Q leaves the record as it was and writes nothing.
    Command(CMD_MODIFY);
    // The text is typed but the caret hasn't left the field when Ctrl+Q comes. The displayed
    // field, the stored value and the event count must stay as the accepted edit left them, and
    // the claim must be released on this way out too.
    testsupport::TypeText(card, " and Sons");
    Key(card, 'Q', testsupport::kCtrl);
    EXPECT_EQ(CardGetKind(card), 0);
    EXPECT_EQ(Field(card, 0), before + " Ltd");
    EXPECT_EQ(peer.Text(first_, 0), before + " Ltd");
    EXPECT_EQ(peer.Events(first_).size(), events + 1);
    EXPECT_TRUE(peer.Lockable(first_));
}

// An empty critical field blocks accepting but not quitting. The box may appear once in the whole
// test: Ctrl+Q must end the edit without running the check again, or the user couldn't get out.
TEST_F(SampleEditing, AnEmptyCriticalFieldKeepsTheEditAndQuitEndsIt) {
    Start();
    HWND card = OpenSample();
    ASSERT_NE(card, nullptr);
    const std::string before = Field(card, 0);
    Command(CMD_MODIFY);
    Key(card, 'Y', testsupport::kCtrl);  // Clear
    EXPECT_EQ(Editor(card), "");
    Key(card, VK_TAB);
    // The caret has left the empty field by now, so the refused accept must also bring it back
    // there. The edit stays open with the caret in field 0.
    Key(card, VK_RETURN, testsupport::kCtrl);
    EXPECT_EQ(Boxes("Critical field 'Company name' is empty."), 1);
    EXPECT_GE(Beeps(), 1);
    EXPECT_EQ(CardGetKind(card), 2);
    EXPECT_EQ(CaretField(card), 0);
    Key(card, 'Q', testsupport::kCtrl);
    EXPECT_EQ(CardGetKind(card), 0);
    EXPECT_EQ(Boxes("Critical field 'Company name' is empty."), 1);
    EXPECT_EQ(Field(card, 0), before);
}

TEST_F(SampleEditing, CharacterModesAndCaseCommands) {
    Start();
    HWND card = OpenSample();
    ASSERT_NE(card, nullptr);
    Command(CMD_MODIFY);
    FieldGotoNumber(card, 2, true);  // Contact name: first letter of each word
    ASSERT_EQ(CaretField(card), 2);
    Key(card, 'Y', testsupport::kCtrl);
    // The first-letter mode changes just the letters that start a word: "mary" becomes "Mary" and
    // the "o" after the blank becomes "O". The typed capitals in "NEIL" are left as they are.
    testsupport::TypeText(card, "mary o'NEIL");
    EXPECT_EQ(Editor(card), "Mary O'NEIL");  // Shift keeps the capitals typed
    FieldGotoNumber(card, 6, true);  // State: all upper case
    Key(card, 'Y', testsupport::kCtrl);
    testsupport::TypeText(card, "nsw");
    EXPECT_EQ(Editor(card), "NSW");
    // Shift+Home selects; Ctrl+L makes the selection lower case.
    Key(card, VK_HOME, testsupport::kShift);
    Key(card, 'L', testsupport::kCtrl);
    // The field's upper-case mode works on typed characters and doesn't undo a case command, so
    // "nsw" may stand in this field, and "Nsw" after Ctrl+F.
    EXPECT_EQ(Editor(card), "nsw");
    Key(card, 'F', testsupport::kCtrl);
    EXPECT_EQ(Editor(card), "Nsw");
    Key(card, 'Q', testsupport::kCtrl);
}

TEST_F(SampleEditing, DateKeysTypedDatesAndTheCalendar) {
    // The next-day key counts from today, so the clock is fixed first. With Friday 14 June 2024 as
    // today, the day after is a Saturday, which also brings up the weekend warning.
    SETCVNCLOCK(nullptr, FridayMorning);
    CVNINTL intl;
    // The typed dates below are written month first, as "6/20/2024" for 20 June. Setting the
    // defaults here keeps the test independent of the regional settings of the machine.
    DEFAULTINTLSETTINGS(&intl);
    SETINTLSETTINGS(&intl);
    Start();
    HWND card = OpenSample();
    ASSERT_NE(card, nullptr);
    const int32_t friday = DATETOJULIAN(14, 6, 2024);
    Command(CMD_MODIFY);
    FieldGotoNumber(card, 17, true);  // First contact, in the contact
    ASSERT_EQ(CaretField(card), 17);
    Key(card, VK_DELETE);
    EXPECT_EQ(EditorDay(card), 0);
    char keys[8];
    GETDATECHARS(keys);
    const int beeps = Beeps();
    // Adding 32 turns an upper-case ASCII letter into its lower-case form, so this also shows that
    // the date keys work in lower case.
    testsupport::TypeText(card, std::string(1, static_cast<char>(keys[2] + 32)));  // next day, from an empty field
    EXPECT_EQ(EditorDay(card), friday + 1);
    EXPECT_EQ(Beeps(), beeps + 1);  // a Saturday: a warning, and taken
    char longForm[CVN_TEXT_MAX];
    // Once a day is set, the editor shows it in the long form. The day number in the editor is the
    // value itself; the text is made from it.
    EXPECT_EQ(Editor(card), STRDATE(friday + 1, longForm, DATE_FORM_LONG));
    // A digit after a set value replaces the whole text; a blank commits it.
    testsupport::TypeText(card, "6/20/2024 ");
    // The short text was read in month, day, year order, and the blank at its end made the editor
    // take it at once, without the caret leaving the field.
    EXPECT_EQ(EditorDay(card), DATETOJULIAN(20, 6, 2024));
    // A slip of typing beeps and keeps the date when the caret leaves.
    testsupport::TypeText(card, "99/99");
    // The beeps are counted again here because the weekend warning has already raised the total.
    // The Tab that rejects "99/99" may add just one.
    const int slips = Beeps();
    Key(card, VK_TAB);
    EXPECT_EQ(Beeps(), slips + 1);
    char text[256];
    int32_t day = 0;
    ASSERT_TRUE(CardGetField(card, 17, text, &day));
    EXPECT_EQ(day, DATETOJULIAN(20, 6, 2024));
    // The calendar asks the card for the day and hands one back.
    FieldGotoNumber(card, 17, true);
    ASSERT_TRUE(FieldOpenCalendar(card));
    // The calendar talks to the card by messages: DATE_GETDATE must return the day in the editor,
    // and DATE_SETDATE puts the chosen day in the editor, not in the record. It reaches the
    // database with Ctrl+Enter below.
    EXPECT_EQ(SendMessageA(card, DATE_GETDATE, 0, 0), DATETOJULIAN(20, 6, 2024));
    SendMessageA(card, DATE_SETDATE, 0, friday);
    EXPECT_EQ(EditorDay(card), friday);
    Key(card, VK_RETURN, testsupport::kCtrl);
    Peer peer(Set(sample_));
    // Field 17 belongs to the contact, so the day is read back under the contact's address,
    // although it was changed in a record edit.
    EXPECT_EQ(peer.Day(firstContact_, 17), friday);
    // The settings object is local to this test while the library's setting is process-wide, so it
    // is taken back before the object goes out of scope.
    SETINTLSETTINGS(nullptr);
}
#endif  // CARD_TESTS_SAMPLE

// --- keys, sides and restricted cards -------------------------------------------------------

TEST_F(Editing, TabAndShiftTabWrapOverTheSides) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    Command(CMD_MODIFY);
    ASSERT_EQ(CardGetKind(card), 2);
    ASSERT_EQ(CardWord(card, kSlotSide), 0);
    ASSERT_EQ(CardGetSideCursor(card, 0), 0);
    // Shift+Tab on the first placement of the first side: the last
    // editable placement of the last side.
    Key(card, VK_TAB, testsupport::kShift);
    // The record buffer gives the number of sides and their placements, so the test can name the
    // last placement without a fixed number that depends on the card's layout.
    CardRecordBuffer* b = CardLockRecord(card);
    ASSERT_EQ(b->sideCount, 4);
    EXPECT_EQ(CardWord(card, kSlotSide), 3);
    EXPECT_EQ(CardGetSideCursor(card, 3), static_cast<int>(b->sides[3].placements.size()) - 1);
    Key(card, VK_TAB);
    EXPECT_EQ(CardWord(card, kSlotSide), 0);
    EXPECT_EQ(CardGetSideCursor(card, 0), 0);
    // Tab past the last placement of a side goes on to the next side.
    const int last = static_cast<int>(b->sides[0].placements.size()) - 1;
    // Going to the field by its number puts the caret on the last placement of side 0. One Tab
    // from there must change the side instead of wrapping within it.
    FieldGotoNumber(card, b->sides[0].placements[static_cast<size_t>(last)].field, true);
    Key(card, VK_TAB);
    EXPECT_EQ(CardWord(card, kSlotSide), 1);
    // Ctrl+2 shows a side in the edit; Ctrl+1 comes back.
    Key(card, '1', testsupport::kCtrl);
    EXPECT_EQ(CardWord(card, kSlotSide), 0);
    Key(card, 'Q', testsupport::kCtrl);
}

// Walks the caret once round the card and returns the fields it stops at. Start it at placement 0
// of side 0, since the walk ends when the caret comes back there; from another place it would miss
// the fields before the start. The limit of 200 steps ends the loop if that placement is never
// reached again.
std::vector<int> TabbedFields(HWND card, const std::function<void()>& tab) {
    std::vector<int> fields;
    for (int n = 0; n < 200; ++n) {
        fields.push_back(CardGetCurrentField(card));
        tab();
        if (CardWord(card, kSlotSide) == 0 && CardGetSideCursor(card, 0) == 0) break;
    }
    return fields;
}

bool Holds(const std::vector<int>& v, int field) { return std::find(v.begin(), v.end(), field) != v.end(); }

// The same two fields, 26 and 14, are looked for in three kinds of edit on a restricted card. A
// modify and a group edit must skip them. An insert must reach them, since a new record has no
// values to protect and would otherwise be left without these.
TEST_F(Editing, ARestrictedCardSkipsHiddenAndProtectedFieldsButForAnInsert) {
    {
        Peer peer(Set(base_));
        cvndb::DbHeader* h = LOCK_DBHEADER(peer.db);
        // The attribute is changed in the locked header, then unlocked and written, all before the
        // program starts, so the card reads it when it opens the database.
        h->config.fields[14].attributes |= kAttrProtected;  // field 26 is hidden
        UNLOCK_DBHEADER(peer.db);
        ASSERT_EQ(WRITE_DBHEADER(peer.db, 1), cvndb::kDbOk);
    }
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    SetCardWord(card, kSlotRestricted, 1);
    Command(CMD_MODIFY);
    std::vector<int> modify = TabbedFields(card, [&] { Key(card, VK_TAB); });
    EXPECT_FALSE(Holds(modify, 26));
    EXPECT_FALSE(Holds(modify, 14));
    EXPECT_TRUE(Holds(modify, 0));
    Key(card, 'Q', testsupport::kCtrl);

    Command(CMD_INSERT);
    ASSERT_EQ(CardGetKind(card), 2);
    // The new record is dropped with Ctrl+Q, so this part leaves nothing in the database.
    std::vector<int> insert = TabbedFields(card, [&] { Key(card, VK_TAB); });
    EXPECT_TRUE(Holds(insert, 26));
    EXPECT_TRUE(Holds(insert, 14));
    Key(card, 'Q', testsupport::kCtrl);

    // A group edit on a restricted card enters neither.
    SetCardWord(card, kSlotEditState, 6);
    ASSERT_TRUE(CardBeginEditMode(frame_, card, 2));
    CardRecordBuffer* b = CardLockRecord(card);
    // editPermissions is indexed by field number: 0 keeps the caret out of a field, 1 lets it in.
    // Field 0, with neither attribute, shows that the edit as a whole isn't locked.
    EXPECT_EQ(b->editPermissions[26], 0);
    EXPECT_EQ(b->editPermissions[14], 0);
    EXPECT_EQ(b->editPermissions[0], 1);
    CardEndEditMode(card, CMD_EDIT_QUIT);
}

TEST_F(Editing, CutCopyPasteWithTheLinkBlock) {
    Start();
    HWND card = OpenAt(base_, 0, 0);  // Harbour Print
    ASSERT_NE(card, nullptr);
    Command(CMD_MODIFY);
    ASSERT_EQ(Editor(card), "Harbour Print");
    // The caret starts at the end of "Harbour Print", so five steps to the left with Shift select
    // "Print".
    for (int i = 0; i < 5; ++i) Key(card, VK_LEFT, testsupport::kShift);
    Key(card, 'C', testsupport::kCtrl);
    const std::vector<uint8_t> link = ClipboardBytes(Program().linkFormat);
    // Three strings in a row and an empty one to end them: 9 + 8 + 11 bytes plus the literal's own
    // terminator make 29. The number in the last string counts fields from 1, so field 0 gives
    // FIELDINFO1.
    const char want[] = "ZCONTACT\0CVNINFO\0FIELDINFO1\0";
    ASSERT_EQ(link.size(), sizeof want);
    EXPECT_EQ(std::memcmp(link.data(), want, sizeof want), 0);
    const std::vector<uint8_t> text = ClipboardBytes(CF_TEXT);
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(std::memcmp(text.data(), "Print", 6), 0);

    Key(card, 'X', testsupport::kCtrl);
    // A cut takes just the selection and leaves the blank before it, which is why the paste at the
    // start gives "PrintHarbour " with a blank at the end.
    EXPECT_EQ(Editor(card), "Harbour ");
    Key(card, VK_HOME);
    Key(card, 'V', testsupport::kCtrl);
    EXPECT_EQ(Editor(card), "PrintHarbour ");
    // Line breaks go in as they are; Shift+Insert pastes too.
    SetClipboardText("a\r\nb");
    Key(card, VK_END);
    Key(card, VK_INSERT, testsupport::kShift);
    EXPECT_EQ(Editor(card), "PrintHarbour a\r\nb");
    // Without a selection the whole text is copied, with the field's link.
    FieldGotoNumber(card, 8, true);
    Key(card, VK_INSERT, testsupport::kCtrl);
    const std::vector<uint8_t> office = ClipboardBytes(CF_TEXT);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(office.data())), "5550 4411");
    const std::vector<uint8_t> link9 = ClipboardBytes(Program().linkFormat);
    // The first two strings take 9 + 8 = 17 bytes, so the field's name starts at offset 17. Field
    // 8 gives FIELDINFO9.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(link9.data()) + 17), "FIELDINFO9");
    // Word moves and deletes.
    Key(card, VK_LEFT, testsupport::kCtrl);
    Key(card, VK_BACK);
    EXPECT_EQ(Editor(card), "55504411");
    Key(card, 'Q', testsupport::kCtrl);
    // The cut and the pastes worked on the edit's own copy, so quitting brings the old value back
    // although the clipboard has changed.
    EXPECT_EQ(Field(card, 0), "Harbour Print");
}

TEST_F(Editing, MouseCaretSelectionAndTheEditorsPaint) {
    Start();
    HWND card = OpenAt(base_, 0, 0);  // Harbour Print
    ASSERT_NE(card, nullptr);
    Command(CMD_MODIFY);
    // The test works out the value's rectangle with the card's own layout functions, so the mouse
    // positions follow the font and screen units in use.
    const CardUnits u = CardUnitsNow();
    const CardRect value = ValueRect(u, FieldCell(u, CardGetFieldPlacement(card, 0, 0)));
    const int y = (value.top + value.bottom) / 2;
    auto mouse = [&](UINT msg, int x, int at) {
        // For a button-up message the button is no longer held, so its flag is left out. A move
        // with MK_LBUTTON set counts as a drag.
        SendMessageA(card, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, at));
    };
    // A press in the caret's field puts the caret before the character there;
    // dragging selects.
    mouse(WM_LBUTTONDOWN, value.left + 2, y);
    EXPECT_EQ(CardLockRecord(card)->editor.caret, 0);
    mouse(WM_MOUSEMOVE, value.right - 2, y);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    mouse(WM_LBUTTONUP, value.right - 2, y);
    EXPECT_EQ(EditorCopyText(CardLockRecord(card)->editor), "Harbour Print");

    // The selection is painted in the highlight colours in the field.
    RECT client;
    GetClientRect(card, &client);
    const RECT box = {value.left, value.top, value.right, value.bottom};
    // The canvas has the size of the client area, so the value's rectangle can be used on it
    // without conversion.
    testsupport::Canvas selected(client.right, client.bottom);
    selected.PrintClient(card);
    // The number of highlighted pixels depends on the font, so the test asks for more than 20 and
    // not for an exact count. After End has dropped the selection, the same area must have none.
    EXPECT_GT(selected.Count(box, GetSysColor(COLOR_HIGHLIGHT)), 20);
    Key(card, VK_END);
    testsupport::Canvas plain(client.right, client.bottom);
    plain.PrintClient(card);
    EXPECT_EQ(plain.Count(box, GetSysColor(COLOR_HIGHLIGHT)), 0);

    // A double click takes the word; a press on another field moves there.
    SendMessageA(card, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(value.left + 2, y));
    EXPECT_EQ(EditorCopyText(CardLockRecord(card)->editor), "Print");
    const CardRect contact = ValueRect(u, FieldCell(u, CardGetFieldPlacement(card, 0, 2)));
    mouse(WM_LBUTTONDOWN, contact.left + 2, (contact.top + contact.bottom) / 2);
    mouse(WM_LBUTTONUP, contact.left + 2, (contact.top + contact.bottom) / 2);
    EXPECT_EQ(CaretField(card), 2);
    EXPECT_EQ(Editor(card), "Tom Baxter");
    Key(card, 'Q', testsupport::kCtrl);
}

// Runs the edit commands by key and by macro number on one card. Both ways must work on the same
// editor, so the text left by one step is the starting point of the next.
TEST_F(Editing, EditMenuCommandsAndTheEditorsMacroFunctions) {
    SETCVNCLOCK(nullptr, FridayMorning);
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    MacroCall call;
    call.frame = frame_;
    call.card = card;
    // Calls a macro function's worker directly and returns its code: 0 for done, 2 for refused.
    // The arguments are replaced on each call, so none are carried over from the one before. Where
    // a list starts with an empty MacroValue, the first argument counts as not given.
    auto run = [&](uint16_t number, std::vector<MacroValue> args = {}) {
        call.args = std::move(args);
        return FindCardMacroFunction(number)->worker(call).code;
    };
    // Both helpers build an argument that is marked as present; num fills the number and txt the
    // text. A default MacroValue{} is an argument left out.
    auto num = [](int n) { return MacroValue{true, n, "", nullptr, {}}; };
    auto txt = [](const std::string& t) { return MacroValue{true, 0, t, nullptr, {}}; };
    EXPECT_EQ(run(1406, {MacroValue{}, txt("x")}), 2);  // no edit: refused
    EXPECT_EQ(run(1400), 0);
    ASSERT_EQ(CardGetKind(card), 2);
    // A field number that the card can't go to is refused, and the edit stays open for the next
    // call.
    EXPECT_EQ(run(1405, {MacroValue{}, num(77)}), 2);
    EXPECT_EQ(run(1405, {MacroValue{}, num(4)}), 0);  // field 3, counted from 1
    ASSERT_EQ(CaretField(card), 3);
    // A value set during the edit on the field under the caret goes into the
    // editor.
    EXPECT_TRUE(CardSetField(card, 3, "from a macro"));
    EXPECT_EQ(Editor(card), "from a macro");
    Key(card, 'Y', testsupport::kCtrl);
    EXPECT_EQ(run(1406, {MacroValue{}, txt("note ")}), 0);
    // Date, user name and timer total at the caret.
    Key(card, 'D', testsupport::kCtrl);
    char today[CVN_TEXT_MAX];
    EXPECT_EQ(Editor(card), std::string("note ") + STRDATE(TODAY(), today, DATE_FORM_SHORT));
    Key(card, 'Y', testsupport::kCtrl);
    Key(card, 'S', testsupport::kCtrl);
    EXPECT_EQ(Editor(card), "Anna Berg");
    Key(card, 'Y', testsupport::kCtrl);
    // The timer takes milliseconds. 3725 seconds are 1 hour, 2 minutes and 5 seconds, so the text
    // put in is "001:02:05", with three digits for the hours.
    SendMessageA(reinterpret_cast<HWND>(CardWord(card, kSlotActionTimer)), ACT_SETELAPSED, 0, 3725 * 1000);
    EXPECT_EQ(run(1414), 0);
    EXPECT_EQ(Editor(card), "001:02:05");
    // Keys by macro: Home, Shift+End selects, Delete takes it.
    EXPECT_EQ(run(1426), 0);
    // The argument 1 stands for a held Shift key, so the move to the end selects the text from the
    // start.
    EXPECT_EQ(run(1427, {MacroValue{}, num(1)}), 0);
    EXPECT_EQ(run(1423), 0);
    EXPECT_EQ(Editor(card), "");
    // The last entry is the value when the edit began.
    FieldGotoNumber(card, 0, true);
    Key(card, 'Y', testsupport::kCtrl);
    Key(card, VK_F2, testsupport::kShift);
    EXPECT_EQ(Editor(card), "Harbour Print");
    // A word of the record's field becomes its keyword at once.
    Key(card, VK_LEFT);
    Key(card, 'W', testsupport::kCtrl);
    {
        // The edit is still open here. The record exists already and is claimed by this edit, so
        // the keyword and its event are written without waiting for the accept.
        Peer peer(Set(base_));
        EXPECT_NE(FIND_RECORDKEYWORD(peer.db, w_.records[0], "PRINT"), 0u);
        EXPECT_EQ(EventText(peer.Events(w_.records[0]).back()), "Added: 'PRINT'");
    }
    EXPECT_EQ(run(1401), 0);  // accepted
    EXPECT_EQ(CardGetKind(card), 0);
    // The edit is over, so a second accept has nothing to work on and is refused with 2, as the
    // text command was before the edit.
    EXPECT_EQ(run(1401), 2);

    // Records, bookmarks and user history by macro.
    EXPECT_EQ(run(1136, {MacroValue{}, MacroValue{}, txt("Called"), txt("about"), txt("renewal")}), 0);
    {
        Peer peer(Set(base_));
        const std::vector<uint8_t> e = peer.Events(w_.records[0]).back();
        EXPECT_EQ(codec::get_u16(e.data(), 23), kHistoryUser);
        EXPECT_EQ(codec::get_u32(e.data(), 57), 0u);
        // The three texts are stored one after another, each with its terminator: 7 + 6 + 8 = 21
        // bytes. EventText would show just "Called", so the bytes are compared directly.
        EXPECT_EQ(codec::get_u16(e.data(), 61), 21u);
        EXPECT_EQ(std::memcmp(e.data() + 63, "Called\0about\0renewal\0", 21), 0);
    }
    // The bookmark is set on the first record before the macro adds a new one, so going back to it
    // must change the card's record.
    EXPECT_EQ(run(1140), 0);
    EXPECT_EQ(run(1124), 0);  // a new empty-named record "By macro/DDE"
    const uint32_t added = static_cast<uint32_t>(RecordOf(card));
    ASSERT_NE(added, w_.records[0]);
    {
        Peer peer(Set(base_));
        EXPECT_EQ(EventText(peer.Events(added).back()), "By macro/DDE");
    }
    EXPECT_EQ(run(1141), 0);  // back to the bookmark
    EXPECT_EQ(RecordOf(card), static_cast<int32_t>(w_.records[0]));
    ASSERT_TRUE(CardShowPosition(card, CardPosition{Set(base_), static_cast<int32_t>(added), 0}));
    EXPECT_EQ(run(1125), 0);  // deleted without asking
    Peer peer(Set(base_));
    EXPECT_FALSE(peer.Has(added));
    // After the delete the card has no record, so the same call is refused and doesn't go on to a
    // neighbour of the deleted one.
    EXPECT_EQ(run(1125), 2);
}

TEST_F(Editing, SpecialFieldsActionTimesAndNewEvents) {
    {
        Peer peer(Set(base_));
        cvndb::DbHeader* h = LOCK_DBHEADER(peer.db);
        // All special fields are switched off first, so the ones answered below come from the two
        // assignments and not from the test database's defaults.
        for (int16_t& f : h->config.special) f = -1;
        h->config.special[cvndb::kPhone] = 8;
        h->config.special[cvndb::kEmail] = 40;
        UNLOCK_DBHEADER(peer.db);
        ASSERT_EQ(WRITE_DBHEADER(peer.db, 1), cvndb::kDbOk);
    }
    Start();
    HWND empty = CardOpenEmpty(frame_);
    EXPECT_EQ(DbGetPhoneField(empty), -1);  // no database
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(DbGetPhoneField(card), 8);
    EXPECT_EQ(DbGetEmailField(card), 40);
    EXPECT_EQ(DbGetCompanyField(card), -1);
    EXPECT_EQ(DbGetSpecialField(card, 7), -1);
    // An index outside the table must give -1, the same answer as a special field that isn't set,
    // so callers have one value to test for.
    EXPECT_EQ(DbGetSpecialField(card, -1), -1);

    // Index 0 is the last time and index 2 the total. Adding 30000 and then 45000 leaves 45000 as
    // the last time and raises the total by 75000. Index 3 reads as 0 and can't be set.
    const int32_t total = CardGetActionTime(card, 2);
    EXPECT_TRUE(CardAddActionTime(card, 30000));
    EXPECT_TRUE(CardAddActionTime(card, 45000));
    EXPECT_EQ(CardGetActionTime(card, 0), 45000);
    EXPECT_EQ(CardGetActionTime(card, 2), total + 75000);
    EXPECT_EQ(CardGetActionTime(card, 3), 0);
    EXPECT_FALSE(CardSetActionTime(card, 5, 3));
    {
        // No edit was opened, so the times must have been written to the record by the calls
        // themselves. A second handle reads them from the store.
        Peer peer(Set(base_));
        auto r = std::make_unique<cvndb::RecordImage>();
        ASSERT_EQ(READ_RECORD(peer.db, r.get(), w_.records[0], -1), cvndb::kDbOk);
        EXPECT_EQ(r->action_last, 45000);
        EXPECT_EQ(r->action_total, total + 75000);
    }
    std::unique_ptr<HistoryEventBlock> e = HistoryNewEvent(card);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->record(), static_cast<int32_t>(w_.records[0]));
    EXPECT_EQ(e->user(), "ANNA");
    EXPECT_EQ(e->program(), 1);
    // A new event has an empty text, so its size is the 63-byte head plus one terminator.
    EXPECT_EQ(e->size(), 64u);
    CardClearRecord(card);
    // An empty card still gives an event block, with record 0. Without a card there is no block at
    // all, so callers must check the pointer.
    EXPECT_EQ(HistoryNewEvent(card)->record(), 0);
    EXPECT_FALSE(HistoryNewEvent(nullptr));
}

// --- records: insert, delete, claims ---------------------------------------------------------

TEST_F(Editing, InsertWithAContactThenDeleteAskedNoAndYes) {
    Start();
    // The second card is open on the same database and takes no part in the insert. It shows
    // whether the new count and later the delete reach other cards.
    HWND other = OpenAt(base_, 0, 0);
    HWND card = OpenAt(base_, 1, 0);
    ASSERT_TRUE(other && card);
    const uint32_t records = CardLockRecord(card)->recordCount;
    Command(CMD_INSERT);
    ASSERT_EQ(CardGetKind(card), 2);
    EXPECT_EQ(CardWord(card, kSlotEditState), 2);
    EXPECT_EQ(Field(card, 0), "");
    testsupport::TypeText(card, "Zenith Tools");
    FieldGotoNumber(card, 2, true);
    // "vip" is typed just to have a word for the keyword command. The four backspaces below take
    // it and the blank before it away again, so the contact is stored as "Zoe Park" while the
    // keyword stays.
    testsupport::TypeText(card, "Zoe Park vip");
    Key(card, VK_LEFT);
    Key(card, 'W', testsupport::kCtrl);  // "VIP" waits in the keyword pane
    EXPECT_EQ(Lines(card, kSlotKeywordsList), std::vector<std::string>{"VIP"});
    Key(card, VK_END);
    for (int i = 0; i < 4; ++i) Key(card, VK_BACK);
    Key(card, VK_RETURN, testsupport::kCtrl);
    ASSERT_EQ(CardGetKind(card), 0);
    const uint32_t added = static_cast<uint32_t>(RecordOf(card));
    const uint32_t contact = static_cast<uint32_t>(ContactOf(card));
    ASSERT_NE(added, 0u);
    ASSERT_NE(contact, 0u);
    EXPECT_EQ(Field(card, 0), "Zenith Tools");
    EXPECT_EQ(Field(card, 2), "Zoe Park");
    // Field 37 was never typed in. The insert fills it with the last word of the contact's name.
    EXPECT_EQ(Field(card, 37), "Park");
    EXPECT_EQ(CardLockRecord(other)->recordCount, static_cast<int32_t>(records + 1));  // WM_USER+110
    {
        Peer peer(Set(base_));
        EXPECT_EQ(peer.Text(added, 2, contact), "Zoe Park");
        EXPECT_EQ(peer.Markers(added), std::vector<uint16_t>{0});
        cvndb::KeywordImage k = {};
        ASSERT_NE(FIRST_RECORDKEYWORD(peer.db, &k, added), 0u);
        EXPECT_STREQ(k.text, "VIP");
        std::vector<std::string> texts;
        for (const auto& e : peer.Events(added)) texts.push_back(EventText(e));
        // The order of events matters here: the waiting keyword is written first, then the
        // record's entry, then the contact.
        EXPECT_EQ(texts, (std::vector<std::string>{"Added: 'VIP'", "Entered", "Added contact Zoe Park"}));
    }
    // A link of the record in the link store.
    uint8_t key[LinkKey::kSize];
    BuildLinkKey(key, "cards", static_cast<int32_t>(added), static_cast<int32_t>(contact));
    codec::put_u16(key, 17, 1);
    ASSERT_TRUE(CVNADDLINK(Program().linkStore, key));
    ASSERT_TRUE(CardHasAppointmentLink(card));
    ASSERT_TRUE(CardShowPosition(other, CardPosition{Set(base_), static_cast<int32_t>(added), 0}));

    g_reply = IDNO;
    Command(CMD_DELETE);
    EXPECT_EQ(Boxes("The current record will be deleted.\nIs this what you want?"), 1);
    EXPECT_EQ(RecordOf(card), static_cast<int32_t>(added));
    {
        Peer peer(Set(base_));
        EXPECT_TRUE(peer.Has(added));
        // Answering No must also give up the claim on the record, or other users would find it in
        // use although nothing was deleted.
        EXPECT_TRUE(peer.Lockable(added));
    }
    g_reply = IDYES;
    Command(CMD_DELETE);
    EXPECT_EQ(RecordOf(card), 0);
    EXPECT_EQ(Field(card, 0), "");
    Peer peer(Set(base_));
    // A delete must take everything that hangs on the record: its contacts, keywords and history,
    // and its link in the link store, which lies outside the database. Each is looked up by the
    // old address.
    EXPECT_FALSE(peer.Has(added));
    cvndb::ContactImage c = {};
    EXPECT_EQ(FIRST_RECORDCONTACT(peer.db, &c, added), 0u);
    cvndb::KeywordImage k = {};
    EXPECT_EQ(FIRST_RECORDKEYWORD(peer.db, &k, added), 0u);
    EXPECT_EQ(COUNT_HISTORY(peer.db, added), 0u);
    EXPECT_EQ(COUNT_RECORDS(peer.db), records);
    // The second card on it shows the empty card and the new count.
    EXPECT_EQ(RecordOf(other), 0);
    EXPECT_EQ(Field(other, 0), "");
    EXPECT_EQ(CardLockRecord(other)->recordCount, static_cast<int32_t>(records));
    BuildLinkKey(key, "cards", static_cast<int32_t>(added), 0);
    EXPECT_FALSE(CVNFIRSTLINK(Program().linkStore, key, 0));
}

TEST_F(Editing, TheStatusPanelCountsFollowAnInsertAndADelete) {
    Start();
    HWND card = OpenAt(base_, 1, 0);
    ASSERT_TRUE(card);
    auto details = [this] {
        StatusPanelView v;
        EXPECT_TRUE(StatusPanelRead(GetFrameState(frame_)->statusPanel, &v));
        return v.details;
    };
    // The four test records have 2, 1, 3 and 0 contacts, which makes 6. The insert below has no
    // contact text, so the records go to 5 while the contacts stay at 6.
    EXPECT_EQ(details(), "4 records and 6 contacts");
    Command(CMD_INSERT);
    testsupport::TypeText(card, "Zenith Tools");
    Key(card, VK_RETURN, testsupport::kCtrl);
    ASSERT_EQ(CardGetKind(card), 0);
    EXPECT_EQ(details(), "5 records and 6 contacts");
    g_reply = IDYES;
    Command(CMD_DELETE);
    EXPECT_EQ(details(), "4 records and 6 contacts");
}

TEST_F(Editing, AnEmptyContactIsNeitherAddedNorKept) {
    Start();
    HWND card = OpenAt(base_, 0, 1);  // Harbour Print, Lisa Nguyen
    ASSERT_NE(card, nullptr);
    // Inserting with an empty contact: a record without contacts and no
    // contact event.
    Command(CMD_INSERT);
    testsupport::TypeText(card, "Quiet Co");
    Key(card, VK_RETURN, testsupport::kCtrl);
    ASSERT_EQ(CardGetKind(card), 0);
    const uint32_t added = static_cast<uint32_t>(RecordOf(card));
    ASSERT_NE(added, 0u);
    EXPECT_EQ(ContactOf(card), 0);
    // This handle stays open for the rest of the test and sees the later edits of the card too.
    Peer peer(Set(base_));
    EXPECT_TRUE(peer.Markers(added).empty());
    std::vector<std::string> texts;
    for (const auto& e : peer.Events(added)) texts.push_back(EventText(e));
    EXPECT_EQ(texts, std::vector<std::string>{"Entered"});

    // A record edit that empties the current contact deletes it and shows
    // the primary one.
    ASSERT_TRUE(CardShowPosition(card, CardPosition{Set(base_), static_cast<int32_t>(w_.records[0]),
                                                    static_cast<int32_t>(w_.contacts[0][1])}));
    Command(CMD_MODIFY);
    // Emptying the name and the office number leaves this contact without text, which is what
    // makes the edit delete it on accept. If the test data gave it another text field, that would
    // have to be cleared here as well.
    for (int field : {2, 8}) {
        FieldGotoNumber(card, field, true);
        ASSERT_EQ(CaretField(card), field);
        Key(card, 'Y', testsupport::kCtrl);
    }
    Key(card, VK_RETURN, testsupport::kCtrl);
    ASSERT_EQ(CardGetKind(card), 0);
    EXPECT_EQ(ContactOf(card), static_cast<int32_t>(w_.contacts[0][0]));
    EXPECT_EQ(Field(card, 2), "Tom Baxter");
    // The remaining contact is the primary one, so its marker is 0. The record must also be free
    // again after an edit that deleted a contact on the way.
    EXPECT_EQ(peer.Markers(w_.records[0]), std::vector<uint16_t>{0});
    EXPECT_TRUE(peer.Lockable(w_.records[0]));
}

TEST_F(Editing, ARecordHeldElsewhereIsRefusedWithItsHolder) {
    Start();
    HWND card = OpenAt(base_, 1, 0);
    ASSERT_NE(card, nullptr);
    {
        // The claim has to come from another process, signed in as Ben. The helper gets the set
        // file, the record's address and his user number, and the card must turn that number into
        // his name in the box.
        testsupport::HelperProgram holder("CARDLOCKPEER.EXE", "\"" + Set(base_) + "\" " +
                                                                  std::to_string(w_.records[1]) + " " +
                                                                  std::to_string(ben_));
        ASSERT_TRUE(holder.started());
        for (UINT id : {CMD_MODIFY, CMD_TAG, CMD_MAKE_PRIMARY, CMD_ADD_CONTACT}) {
            // The list is cleared for each command so that a count of 1 means this command gave
            // its own message. Each of the four must stop before an edit starts.
            g_shown.clear();
            Command(id);
            EXPECT_EQ(Boxes("Record in use by Ben Carter"), 1) << id;
            EXPECT_EQ(CardGetKind(card), 0) << id;
        }
    }
    // The holder is gone: the claim goes through.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Peer(Set(base_)).Lockable(w_.records[1]); }));
    Command(CMD_MODIFY);
    EXPECT_EQ(CardGetKind(card), 2);
    Key(card, 'Q', testsupport::kCtrl);

    // The same record in an edit on another card.
    HWND a = OpenAt(base_, 2, 0);
    HWND b = OpenAt(base_, 2, 1);
    ASSERT_TRUE(a && b);
    // Menu commands go to the active card, and opening the second card made that one active.
    // Without this call the edit would start on the wrong card.
    CardActivate(a);
    Command(CMD_MODIFY);
    ASSERT_EQ(CardGetKind(a), 2);
    CardActivate(b);
    g_shown.clear();
    Command(CMD_MODIFY);
    EXPECT_EQ(Boxes("Record in use by another card."), 1);
    EXPECT_EQ(CardGetKind(b), 0);
    Command(CMD_DELETE);
    // The list isn't cleared between the modify and the delete, so the second refusal brings the
    // count to 2.
    EXPECT_EQ(Boxes("Record in use by another card."), 2);
    CardEndEditMode(a, CMD_EDIT_QUIT);
}

// --- contacts and tags --------------------------------------------------------------------------

TEST_F(Editing, ContactsAddMakePrimaryEditAndRemove) {
    Start();
    HWND card = OpenAt(base_, 1, 0);  // Blue Gum, Greg
    ASSERT_NE(card, nullptr);
    const uint32_t record = w_.records[1];
    Command(CMD_ADD_CONTACT);
    ASSERT_EQ(CardGetKind(card), 3);
    EXPECT_EQ(CaretField(card), CardGetFieldPlacement(card, 0, CardGetSideCursor(card, 0)).field);
    EXPECT_TRUE(FieldInContact(CaretField(card)));
    FieldGotoNumber(card, 2, true);
    testsupport::TypeText(card, "Ivy Chen");
    Key(card, VK_RETURN, testsupport::kCtrl);
    ASSERT_EQ(CardGetKind(card), 0);
    const uint32_t ivy = static_cast<uint32_t>(ContactOf(card));
    Peer peer(Set(base_));
    EXPECT_EQ(peer.Markers(record), (std::vector<uint16_t>{0, 1}));  // the later one is secondary
    EXPECT_TRUE(peer.Lockable(record));

    Command(CMD_MAKE_PRIMARY);
    EXPECT_EQ(peer.Markers(record), (std::vector<uint16_t>{0, 1}));
    auto primary = std::make_unique<cvndb::ContactImage>();
    // The markers are 0 and 1 before and after the change, so they can't show which contact is the
    // primary one. Reading the primary contact does: it must now be the one just added.
    EXPECT_EQ(READ_PRIMARYCONTACT(peer.db, primary.get(), record), ivy);
    EXPECT_TRUE(peer.Lockable(record));
    EXPECT_EQ(EventText(peer.Events(record).back()), "Contact Ivy Chen made primary");

    // A contact edit writes one event per changed field.
    Command(CMD_EDIT_CONTACT);
    ASSERT_EQ(CardGetKind(card), 3);
    // The field was empty before, so the event's From value is an empty pair of quotes. Field 8
    // counts as (9) in the text.
    FieldGotoNumber(card, 8, true);
    testsupport::TypeText(card, "5550 9000");
    Key(card, VK_RETURN, testsupport::kCtrl);
    EXPECT_EQ(peer.Text(record, 8, ivy), "5550 9000");
    EXPECT_EQ(EventText(peer.Events(record).back()),
              "Contact Ivy Chen, field (9) Office change, From '', To '5550 9000'");
    EXPECT_TRUE(peer.Lockable(record));

    g_reply = IDNO;
    Command(CMD_REMOVE_CONTACT);
    EXPECT_EQ(Boxes("The current contact will be deleted.\nIs this what you want?"), 1);
    EXPECT_EQ(ContactOf(card), static_cast<int32_t>(ivy));
    g_reply = IDYES;
    Command(CMD_REMOVE_CONTACT);
    // The deleted contact was the primary one and the card was on it. The card must move to a
    // contact that still exists and not keep the old address.
    EXPECT_EQ(ContactOf(card), static_cast<int32_t>(w_.contacts[1][0]));  // the remaining one
    EXPECT_EQ(EventText(peer.Events(record).back()), "Deleted contact Ivy Chen");
    EXPECT_TRUE(peer.Lockable(record));
}

TEST_F(Editing, ASecondCardOnTheRecordFollowsRecordAndContactChanges) {
    Start();
    HWND card = OpenAt(base_, 0, 0);  // Harbour Print, Tom Baxter
    HWND other = OpenAt(base_, 0, 0);
    ASSERT_TRUE(card && other && card != other);
    // The card opened last is the active one, so the first has to be activated for the commands to
    // reach it. The other card must change without being touched.
    CardActivate(card);
    Command(CMD_MODIFY);
    testsupport::TypeText(card, " Co");
    Key(card, VK_RETURN, testsupport::kCtrl);
    EXPECT_EQ(Field(other, 0), "Harbour Print Co");  // WM_USER+111
    Command(CMD_EDIT_CONTACT);
    ASSERT_EQ(CardGetKind(card), 3);
    FieldGotoNumber(card, 2, true);
    testsupport::TypeText(card, " Jr");
    Key(card, VK_RETURN, testsupport::kCtrl);
    EXPECT_EQ(Field(other, 2), "Tom Baxter Jr");  // WM_USER+114
}

TEST_F(Editing, TheFirstContactIsPrimaryAndTheLastOneLeavesAnEmptyContact) {
    Start();
    // Position -1 shows the record with no contact, which this one needs because it has none.
    HWND card = OpenAt(base_, 3, -1);  // Adelaide Hills Bakery, no contacts
    ASSERT_NE(card, nullptr);
    const uint32_t record = w_.records[3];
    Command(CMD_ADD_CONTACT);
    FieldGotoNumber(card, 2, true);
    testsupport::TypeText(card, "Ruth Hale");
    Key(card, VK_RETURN, testsupport::kCtrl);
    ASSERT_EQ(CardGetKind(card), 0);
    Peer peer(Set(base_));
    EXPECT_EQ(peer.Markers(record), std::vector<uint16_t>{0});
    // Primary already: nothing written.
    const size_t events = peer.Events(record).size();
    Command(CMD_MAKE_PRIMARY);
    EXPECT_EQ(peer.Events(record).size(), events);
    g_reply = IDYES;
    // Removing the last contact leaves the record itself in place. The card goes to contact 0 and
    // shows empty contact fields.
    Command(CMD_REMOVE_CONTACT);
    EXPECT_EQ(ContactOf(card), 0);
    EXPECT_EQ(Field(card, 2), "");
    EXPECT_TRUE(peer.Markers(record).empty());
    EXPECT_TRUE(peer.Lockable(record));
}

TEST_F(Editing, PublicAndUserTagsWithTheirEvents) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    HWND other = OpenAt(base_, 0, 1);
    ASSERT_TRUE(card && other);
    CardActivate(card);
    const uint32_t record = w_.records[0];
    Peer peer(Set(base_));
    const size_t events = peer.Events(record).size();
    Command(CMD_TAG);
    EXPECT_EQ(CardLockRecord(card)->record.tag, 1);
    EXPECT_EQ(CardLockRecord(other)->record.tag, 1);  // WM_USER+116
    Command(CMD_TAG);  // tagged already: nothing written
    EXPECT_EQ(peer.Events(record).size(), events + 1);
    Command(CMD_UTAG);
    // A user tag is kept as a keyword of the record, made of the user's name between # signs with
    // a blank in front. The public tag is a field of the record itself, so it is the same for all
    // users.
    EXPECT_NE(FIND_RECORDKEYWORD(peer.db, record, " #ANNA#"), 0u);
    // The user tag is set at this point, so inverting it takes it away, and the event written is
    // the one for untagging.
    Command(CMD_UTAG_INVERT);
    EXPECT_EQ(FIND_RECORDKEYWORD(peer.db, record, " #ANNA#"), 0u);
    std::vector<std::string> texts;
    for (const auto& e : peer.Events(record)) texts.push_back(EventText(e));
    // Events from before the test are cut off the front, so the comparison covers just this test's
    // events and their order.
    texts.erase(texts.begin(), texts.begin() + static_cast<ptrdiff_t>(events));
    EXPECT_EQ(texts, (std::vector<std::string>{"Public tagged", "User tagged", "User untagged"}));
    EXPECT_TRUE(peer.Lockable(record));
}

// --- field menus ----------------------------------------------------------------------------------

TEST_F(Editing, FieldMenusStoredInBothForms) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    Command(CMD_MODIFY);
    FieldGotoNumber(card, 21, true);
    DialogDriver driver;
    // The dialogs are modal and F2 doesn't return until they close, so their scripts are queued
    // before the key is sent. Adding twice opens the "Text" box twice, and the two scripts for it
    // answer in order.
    driver.Expect("Select Field menu entry", [](DialogControl& d) {
        d.Click(IDC_MENU_ADD);
        d.Click(IDC_MENU_ADD);
        ASSERT_TRUE(d.SelectString(IDC_MENU_LIST, "Supplier"));
        d.Click(IDOK);
    });
    for (const char* entry : {"Supplier", "Customer"})
        driver.Expect("Text", [entry](DialogControl& d) {
            d.SetText(CVNINPUT_EDIT, entry);
            d.Click(IDOK);
        });
    Key(card, VK_F2);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(Editor(card), "Supplier");
    size_t length = 0;
    std::vector<uint8_t> item(1024);
    ASSERT_NE(READ_DBITEM(CardGetDatabase(card), 21, item.size(), &length, item.data()), 0u);
    // The entries are stored one after another with a zero byte each, 9 + 9 = 18 bytes. "Customer"
    // comes first although it was added second, so the stored order is not the order of entry.
    const char stored[] = "Customer\0Supplier";
    ASSERT_EQ(length, sizeof stored);
    EXPECT_EQ(std::memcmp(item.data(), stored, sizeof stored), 0);
    Key(card, 'Q', testsupport::kCtrl);

    // A read-only card shows the menu and never writes it.
    SetCardWord(card, kSlotReadOnly, 1);
    driver.Expect("Select Field menu entry", [](DialogControl& d) {
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDC_MENU_DELETE)));
        d.Click(IDCANCEL);
    });
    // The edit is started directly on the read-only card. The state is set first, as the edit
    // state must tell a modify from an insert or a group edit.
    SetCardWord(card, kSlotEditState, 3);
    ASSERT_TRUE(CardBeginEditMode(frame_, card, 2));
    FieldGotoNumber(card, 21, true);
    Key(card, VK_F2);
    CardEndEditMode(card, CMD_EDIT_QUIT);
    SetCardWord(card, kSlotReadOnly, 0);
    // The item is read from the database again after the read-only edit. The same length as before
    // shows that the menu wasn't written.
    ASSERT_NE(READ_DBITEM(CardGetDatabase(card), 21, item.size(), &length, item.data()), 0u);
    EXPECT_EQ(length, sizeof stored);

    // Level 0: sixteen slots of the field's level-0 length.
    SETCVNCLOCK(FastTicks, nullptr);
    const std::string old = Data() + "\\OLD";
    cardtest::Written ow;
    ASSERT_TRUE(cardtest::WriteTestDatabase(old, cardtest::FourCompanies(), &ow, 0));
    HWND zero = Open(old);
    ASSERT_NE(zero, nullptr);
    ASSERT_TRUE(CardShowPosition(zero, CardPosition{Set(old), static_cast<int32_t>(ow.records[0]), 0}));
    CardActivate(zero);
    Command(CMD_MODIFY);
    FieldGotoNumber(zero, 7, true);
    driver.Expect("Select Field menu entry", [](DialogControl& d) {
        // The number of slots is fixed in this form, so entries can be changed but not added.
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDC_MENU_ADD)));
        ASSERT_TRUE(d.SelectString(IDC_MENU_LIST, "B:\t"));
        d.Click(IDC_MENU_EDIT);
        d.Click(IDCANCEL);  // Done keeps the edits
    });
    driver.Expect("Text", [](DialogControl& d) {
        d.SetText(CVNINPUT_EDIT, "2000");
        d.Click(IDOK);
    });
    Key(zero, VK_F2);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    ASSERT_NE(READ_DBITEM(CardGetDatabase(zero), 7, item.size(), &length, item.data()), 0u);
    // 16 slots of 10 bytes make 160. Slot B is the second one and starts at offset 10, so "2000"
    // fills bytes 10 to 13 and the rest must stay zero.
    ASSERT_EQ(length, 160u);
    std::vector<uint8_t> want(160, 0);
    std::memcpy(want.data() + 10, "2000", 4);
    EXPECT_EQ(std::vector<uint8_t>(item.begin(), item.begin() + 160), want);
    Key(zero, 'Q', testsupport::kCtrl);
}

TEST_F(Editing, AnEditAtAFieldStartsThereEnterAcceptsAndTheMenuOpensOnce) {
    Start();
    HWND card = OpenAt(base_, 0, 0);  // Harbour Print
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(CardGetFieldPlacement(card, 0, 0).field, 0);
    // The card's click: a record edit at the field, caret at its end.
    ASSERT_TRUE(CardEditAtField(frame_, card, 0, 0, 5));
    EXPECT_EQ(CardGetKind(card), 5);
    EXPECT_EQ(CardWord(card, kSlotEditState), 3);
    EXPECT_EQ(CaretField(card), 0);
    {
        Peer other(Set(base_));
        EXPECT_FALSE(other.Lockable(w_.records[0]));
    }
    testsupport::TypeText(card, " Co");
    Key(card, VK_RETURN);  // Enter accepts this kind of edit
    EXPECT_EQ(CardGetKind(card), 0);
    {
        Peer peer(Set(base_));
        EXPECT_EQ(peer.Text(w_.records[0], 0), "Harbour Print Co");
        EXPECT_TRUE(peer.Lockable(w_.records[0]));
    }

    // The field button on a field that opens its menu by itself: one menu.
    cvndb::DbHeader* h = CardLockHeader(card);
    ASSERT_NE(h, nullptr);
    h->config.fields[0].options |= cvndb::kFieldAutoMenu;
    CardUnlockHeader(card);
    DialogDriver driver;
    driver.Expect("Select Field menu entry", [](DialogControl& d) { d.Click(IDCANCEL); });
    ASSERT_TRUE(CardEditAtField(frame_, card, 0, 0, 6));
    // The button and the field's own option both ask for the menu here. A second dialog would mean
    // the two requests weren't joined into one.
    EXPECT_EQ(driver.shown().size(), 1u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(CardGetKind(card), 5);
    Key(card, 'Q', testsupport::kCtrl);
    EXPECT_EQ(CardGetKind(card), 0);
}

TEST_F(Editing, TheEditButtonsAndKeepAndReturn) {
    Start();
    HWND card = OpenAt(base_, 1, 0);  // Blue Gum Landscaping
    ASSERT_NE(card, nullptr);
    // The handle is read from the slot at each click because the buttons are destroyed with their
    // edit, and the next edit has new ones.
    auto click = [&](CardSlot slot) {
        HWND button = reinterpret_cast<HWND>(CardWord(card, slot));
        ASSERT_TRUE(IsWindow(button));
        SendMessageA(button, BM_CLICK, 0, 0);
    };
    // Cancel quits the edit, OK accepts it; both buttons go with the edit.
    Command(CMD_MODIFY);
    testsupport::TypeText(card, " X");
    // The handle is kept before the click, since afterwards the slot can't be used to check that
    // the old button window is gone.
    HWND ok = reinterpret_cast<HWND>(CardWord(card, kSlotOk));
    click(kSlotCancel);
    EXPECT_EQ(CardGetKind(card), 0);
    EXPECT_FALSE(IsWindow(ok));
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    Command(CMD_MODIFY);
    testsupport::TypeText(card, " Ltd");
    click(kSlotOk);
    EXPECT_EQ(CardGetKind(card), 0);
    {
        Peer peer(Set(base_));
        EXPECT_EQ(peer.Text(w_.records[1], 0), "Blue Gum Landscaping Ltd");
    }

    // F2 keeps the card's place, Shift+F2 takes it back there.
    Key(card, VK_F2);
    ASSERT_TRUE(CardShowPosition(card, CardPosition{Set(base_), static_cast<int32_t>(w_.records[3]), 0}));
    ASSERT_EQ(RecordOf(card), static_cast<int32_t>(w_.records[3]));
    Key(card, VK_F2, testsupport::kShift);
    EXPECT_EQ(RecordOf(card), static_cast<int32_t>(w_.records[1]));
}

// --- state blocks, bookmarks and records named from outside --------------------------------------

TEST_F(Editing, StateBlockBytesAndChecks) {
    Start();
    HWND card = OpenAt(base_, 2, 1);
    ASSERT_NE(card, nullptr);
    MacroCall call;
    call.frame = frame_;
    call.card = card;
    MacroAnswer saved = FindCardMacroFunction(1010)->worker(call);
    ASSERT_EQ(saved.code, 0);
    ASSERT_EQ(saved.type, MacroValueType::kState);
    // The block is the set file's path in 81 bytes, the record and contact addresses in 4 bytes
    // each, and the 10214 bytes of the card's search from offset 89: 89 + 10214 = 10303.
    ASSERT_EQ(saved.state.size(), 10303u);
    const uint8_t* s = saved.state.data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s)), Set(base_));
    EXPECT_EQ(codec::get_u32(s, 81), w_.records[2]);
    EXPECT_EQ(codec::get_u32(s, 85), w_.contacts[2][1]);
    EXPECT_EQ(std::memcmp(s + 89, CardLockRecord(card)->search, 10214), 0);

    // Back from another record: the block takes the card there.
    ASSERT_TRUE(CardShowPosition(card, CardPosition{Set(base_), static_cast<int32_t>(w_.records[0]), 0}));
    MacroValue state;
    state.present = true;
    state.state = saved.state;
    call.args = {MacroValue{}, state};
    EXPECT_EQ(FindCardMacroFunction(1011)->worker(call).code, 0);
    EXPECT_EQ(RecordOf(card), static_cast<int32_t>(w_.records[2]));
    EXPECT_EQ(ContactOf(card), static_cast<int32_t>(w_.contacts[2][1]));
    // A block from outside that does not check out is refused and changes
    // nothing.
    std::vector<uint8_t> bad = saved.state;
    // The bad value lies in the search part, while the record address is changed to another valid
    // one. If the block were taken in part before the check failed, the card would move to that
    // record and the test would see it.
    codec::put_u16(bad.data(), 89 + 10206, 9);
    codec::put_u32(bad.data(), 81, w_.records[1]);
    call.args[1].state = bad;
    EXPECT_EQ(FindCardMacroFunction(1011)->worker(call).code, 2);
    EXPECT_EQ(RecordOf(card), static_cast<int32_t>(w_.records[2]));
    bad = saved.state;
    // A block that is too short must be refused by its size, before its fields are read.
    bad.resize(10000);
    call.args[1].state = bad;
    EXPECT_EQ(FindCardMacroFunction(1011)->worker(call).code, 2);
}

TEST_F(Editing, TheBookmarkOutlivesTheCardAndRecordsAreFoundByName) {
    Start();
    HWND card = OpenAt(base_, 2, 1);
    ASSERT_NE(card, nullptr);
    // Ctrl+B writes the place to the database header, not to the card. That is why it can still be
    // read from there after the card is closed, and why a new card can go to it with Ctrl+G.
    Key(card, 'B', testsupport::kCtrl);
    CardClose(card);
    {
        Peer peer(Set(base_));
        const cvndb::DbHeader* h = LOCK_DBHEADER(peer.db);
        EXPECT_EQ(h->config.bookmark_record, static_cast<int32_t>(w_.records[2]));
        EXPECT_EQ(h->config.bookmark_contact, static_cast<int32_t>(w_.contacts[2][1]));
        UNLOCK_DBHEADER(peer.db);
    }
    card = OpenAt(base_, 0, 0);
    Key(card, 'G', testsupport::kCtrl);
    EXPECT_EQ(RecordOf(card), static_cast<int32_t>(w_.records[2]));
    EXPECT_EQ(ContactOf(card), static_cast<int32_t>(w_.contacts[2][1]));

    // RecordGoto and RecordFind by the file name alone: the database folder.
    inst_.SetProfile("Contact Manager", "sDatabasePath", Data());
    EXPECT_TRUE(CardGotoRecord(frame_, card, "cards.cvn", static_cast<int32_t>(w_.records[1]), 0));
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    EXPECT_TRUE(CardFindRecord(frame_, card, "CARDS.CVN", static_cast<int32_t>(w_.records[0]),
                               static_cast<int32_t>(w_.contacts[0][1])));
    EXPECT_EQ(Field(card, 2), "Lisa Nguyen");
    // A contact of another record fails the check; a new card stays empty.
    const int cards = CardCount(frame_);
    EXPECT_FALSE(CardGotoRecord(frame_, nullptr, "cards.cvn", static_cast<int32_t>(w_.records[0]),
                                static_cast<int32_t>(w_.contacts[1][0])));
    // Without a card the call opens a new one before the check, so the count goes up by one even
    // though the record is refused.
    EXPECT_EQ(CardCount(frame_), cards + 1);

    // A database that no card has open asks its password first.
    const std::string secret = Data() + "\\SECRET";
    cardtest::Written sw;
    ASSERT_TRUE(cardtest::WriteTestDatabase(secret, cardtest::FourCompanies(), &sw, 2, "secret"));
    DialogDriver driver;
    driver.Expect("Database password", [](DialogControl& d) { d.Click(IDCANCEL); });
    // Cancelling the password box ends the search for the record. It must ask once and then return
    // false, without a second try.
    EXPECT_FALSE(CardGotoRecord(frame_, card, "secret.cvn", static_cast<int32_t>(sw.records[0]), 0));
    EXPECT_EQ(driver.shown().size(), 1u);
}

// --- database tools ----------------------------------------------------------------------------------

TEST_F(Editing, DatabasesAreLocatedInTheirOrderAndComparedByName) {
    // Two databases of one name: the default database's folder comes before
    // the picker's.
    const std::string def = Data() + "\\DEF";
    ASSERT_TRUE(CreateDirectoryA(def.c_str(), nullptr));
    cardtest::Written dw;
    ASSERT_TRUE(cardtest::WriteTestDatabase(def + "\\CARDS", cardtest::FourCompanies(), &dw));
    // OTHER.CVN isn't created in this test. The setting is used just for its folder, where the
    // search finds another file with the name asked for.
    inst_.SetProfile("Contact Manager", "sDefaultDatabase", def + "\\OTHER.CVN");
    inst_.SetProfile("Contact Manager", "sDatabasePath", Data());
    auto same = [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; };
    std::string path;
    ASSERT_TRUE(DbLocate(&path, "cards.cvn", nullptr));
    EXPECT_TRUE(same(path, def + "\\cards.cvn")) << path;
    path.clear();
    // The check refuses the first place, so the search must go on to the next one. This is how a
    // caller gets past a database that has the right name but not the right content.
    ASSERT_TRUE(DbLocate(&path, "cards.cvn", [&](const std::string& p) { return !same(p, def + "\\cards.cvn"); }));
    EXPECT_TRUE(same(path, Data() + "\\cards.cvn")) << path;
    // The place given is tried first when there is a check.
    path = Set(base_);
    ASSERT_TRUE(DbLocate(&path, "cards.cvn", [](const std::string&) { return true; }));
    EXPECT_TRUE(same(path, Set(base_))) << path;
    path.clear();
    EXPECT_FALSE(DbLocate(&path, "", nullptr));
    EXPECT_FALSE(DbLocate(&path, "nothere.cvn", nullptr));
    // The record's address picks the database that holds it.
    path.clear();
    ASSERT_TRUE(DbLocateByAddress(&path, "cards.cvn", static_cast<int32_t>(w_.records[1]),
                                  static_cast<int32_t>(w_.contacts[1][0])));
    // The contact exists, but it belongs to another record. The two addresses must fit together,
    // so a matching record address isn't enough.
    EXPECT_FALSE(DbLocateByAddress(&path, "cards.cvn", static_cast<int32_t>(w_.records[1]),
                                   static_cast<int32_t>(w_.contacts[2][0])));

    // Handles on one set file, however its name is spelt, are one database.
    std::string upper = Set(base_);
    CharUpperA(upper.data());
    HDB a = OPEN_DB(Set(base_).c_str());
    HDB b = OPEN_DB(upper.c_str());
    // This database has the same file name as the first but lies in another folder, so comparing
    // names without their folders would take the two for one.
    HDB c = OPEN_DB((def + "\\CARDS.CVN").c_str());
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(DbSameDatabase(a, b));
    EXPECT_FALSE(DbSameDatabase(a, c));
    EXPECT_FALSE(DbSameDatabase(a, nullptr));
    CLOSE_DB(c);
    CLOSE_DB(b);
    CLOSE_DB(a);
}

TEST_F(Editing, ALevelZeroDatabaseConvertsToVersionTwo) {
    SETCVNCLOCK(FastTicks, nullptr);
    const std::string old = Data() + "\\OLD";
    cardtest::Written ow;
    ASSERT_TRUE(cardtest::WriteTestDatabase(old, cardtest::FourCompanies(), &ow, 0));
    Start();
    HWND card = OpenAt(base_, 0, 0);
    // This card is open on the database while it is converted. The command is given from another
    // card, so this one has to be told about it and opened again at the new level.
    HWND on = Open(old);
    ASSERT_TRUE(card && on);
    ASSERT_EQ(CardWord(on, kSlotLevel), 0);
    EXPECT_TRUE(DbConvertCommand(frame_, card, Set(old).c_str()));
    const std::string name = Set(old);
    EXPECT_EQ(Boxes("Database '" + name + "' has been converted to a Version 2 database"), 1);
    EXPECT_EQ(CardWord(on, kSlotLevel), 2);  // WM_USER+104 reopened it
    EXPECT_EQ(CardWord(on, kSlotSides), 4);
    {
        Peer peer(Set(old));
        const cvndb::DbHeader* h = LOCK_DBHEADER(peer.db);
        EXPECT_EQ(h->config.level, 2);
        // In this mask a set bit switches a kind of event off. 0x0002 stands for field changes, so
        // the database starts its history with the other kinds.
        EXPECT_TRUE(h->config.history_mask & 0x0002);
        UNLOCK_DBHEADER(peer.db);
    }
    // It keeps history now (user events; field changes stay off).
    ASSERT_TRUE(CardShowPosition(on, CardPosition{Set(old), static_cast<int32_t>(ow.records[0]), 0}));
    EXPECT_TRUE(HistoryWriteUserEvent(on, kHistoryUser, "Call", "back", "Monday"));
    // Converting twice isn't an error: the command returns true again and just gives a different
    // message.
    EXPECT_TRUE(DbConvertCommand(frame_, card, Set(old).c_str()));
    EXPECT_EQ(Boxes("Database '" + name + "' already is a Version 2 database"), 1);
    Peer peer(Set(old));
    // The one event is the user event written above. Neither the conversion nor the second try
    // adds any.
    EXPECT_EQ(COUNT_HISTORY(peer.db, ow.records[0]), 1u);
}

TEST_F(Editing, FixPrimaryContactsRepairsTwoPrimariesAndNone) {
    {
        Peer peer(Set(base_));
        auto c = std::make_unique<cvndb::ContactImage>();
        // Swan Valley: its second contact primary as well; Harbour: none.
        ASSERT_EQ(READ_CONTACT(peer.db, c.get(), w_.contacts[2][1], -1), cvndb::kDbOk);
        c->secondary = 0;
        ASSERT_EQ(WRITE_CONTACT(peer.db, w_.contacts[2][1], c.get()), cvndb::kDbOk);
        // Both contacts of this record are made secondary, which leaves it with no primary contact
        // at all.
        for (uint32_t a : w_.contacts[0]) {
            ASSERT_EQ(READ_CONTACT(peer.db, c.get(), a, -1), cvndb::kDbOk);
            c->secondary = 1;
            ASSERT_EQ(WRITE_CONTACT(peer.db, a, c.get()), cvndb::kDbOk);
        }
        EXPECT_EQ(peer.Markers(w_.records[2]).size(), 3u);
    }
    Start();
    DialogDriver driver;
    driver.Expect("Select database to fix primary contact", [&](DialogControl& d) {
        // The program has no card open here. The command gets its database from this dialog and
        // works on it by itself.
        d.SetText(1100, Set(base_));
        d.Click(IDOK);
    });
    Command(CMD_DB_FIXPRIMARY);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    Peer peer(Set(base_));
    // Each damaged record ends with exactly one primary contact. A record that was in order stays
    // as it was, and the one without contacts gets none.
    EXPECT_EQ(peer.Markers(w_.records[2]), (std::vector<uint16_t>{0, 1, 1}));
    EXPECT_EQ(peer.Markers(w_.records[0]), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(peer.Markers(w_.records[1]), std::vector<uint16_t>{0});
    EXPECT_TRUE(peer.Markers(w_.records[3]).empty());
}

// --- history events from outside --------------------------------------------------------------------

TEST_F(Editing, HistoryRequestsAreCheckedAndFiled) {
    Start();
    HWND card = OpenAt(base_, 2, 1);
    ASSERT_NE(card, nullptr);
    const uint32_t record = w_.records[2];
    HistoryEventBlock e;
    e.setKind(kHistoryAppointment);
    e.setProgram(3);
    e.setText("Meeting");
    // Kind 8 with record 0 for the active card: filed under its record and
    // contact.
    ASSERT_TRUE(HISTORYEVENT(nullptr, e.bytes()));
    {
        Peer peer(Set(base_));
        std::vector<std::vector<uint8_t>> all = peer.Events(record);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(codec::get_u32(all[0].data(), 4), w_.contacts[2][1]);
        EXPECT_EQ(EventText(all[0]), "Meeting");
    }
    // Kind 150: the name, the length and the record are checked first.
    e.setRecord(static_cast<int32_t>(record));
    e.setContact(static_cast<int32_t>(w_.contacts[1][0]));  // another record's contact
    // The next requests each break one rule: a contact of another record, a file named after the
    // Windows device CON, a file that doesn't exist, and a message one byte too short. None may
    // add an event, so the count stays at 1.
    HISTORYEVENTTODB(Set(base_).c_str(), e.bytes());
    HISTORYEVENTTODB((Data() + "\\con.cvn").c_str(), e.bytes());
    HISTORYEVENTTODB((Data() + "\\none.cvn").c_str(), e.bytes());
    std::vector<uint8_t> request;
    // The contact is set back to 0 so that the shortened request has one fault left, its length.
    // The same event sent whole is then accepted.
    e.setContact(0);
    ASSERT_TRUE(suitemsg::BuildHistoryForDatabase(Set(base_), e.bytes(), e.size(), &request));
    request.pop_back();  // one byte short of its length
    EXPECT_EQ(HistoryOnEventMessage(frame_, request.data(), request.size()), 0);
    {
        Peer peer(Set(base_));
        EXPECT_EQ(peer.Events(record).size(), 1u);
    }
    HISTORYEVENTTODB(Set(base_).c_str(), e.bytes());
    {
        Peer peer(Set(base_));
        EXPECT_EQ(peer.Events(record).size(), 2u);
    }
    // Switched-off kinds are skipped: with field changes off, tags still go.
    cvndb::DbHeader* h = CardLockHeader(card);
    // The bit is set in the card's locked header and written while the lock is held, so the edit
    // that follows already works with it.
    h->config.history_mask |= 0x0002;
    DbWriteHeader(card);
    CardUnlockHeader(card);
    Command(CMD_MODIFY);
    testsupport::TypeText(card, "x");
    Key(card, VK_RETURN, testsupport::kCtrl);
    Command(CMD_TAG);
    Peer peer(Set(base_));
    std::vector<std::vector<uint8_t>> all = peer.Events(record);
    // Two events were there before. The field change adds none and the tag adds one, which makes
    // 3.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(EventText(all[2]), "Public tagged");
}

TEST_F(Editing, AnEventNamingAProgramStartsItOnlyWhenAsked) {
    Start();
    HistoryEventBlock e;
    e.setProgram(0);
    // The strings are a title, the program and its arguments. The event comes from outside, so the
    // box has to show both the program and the arguments before the user decides.
    ASSERT_TRUE(e.setTexts({"Quarterly report", "c:\\windows\\evil.exe", "/all"}));
    g_reply = IDNO;
    // With No as the answer nothing is started and the call returns false, after exactly one box.
    EXPECT_FALSE(HistoryLaunchEventProgram(frame_, e.bytes(), e.size()));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_NE(g_shown[0].text.find("c:\\windows\\evil.exe"), std::string::npos);
    EXPECT_NE(g_shown[0].text.find("/all"), std::string::npos);
    // Yes still goes through the world library's launcher, which starts
    // only the suite's programs and launch items, and says so.
    g_reply = IDYES;
    testsupport::DialogDriver dd;
    dd.ExpectClick("Launch", IDOK);
    EXPECT_FALSE(HistoryLaunchEventProgram(frame_, e.bytes(), e.size()));
    EXPECT_EQ(dd.PendingScripts(), 0u) << "no box named the refused program";
    // A block whose size is one byte less than its text needs is refused.
    EXPECT_FALSE(HistoryLaunchEventProgram(frame_, e.bytes(), e.size() - 1));
}

}  // namespace
}  // namespace contact
