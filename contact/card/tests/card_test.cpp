// Cards in this process on a throw-away installation: opening databases
// into cards (workspace, File Open, passwords), stepping through records
// and contacts, sides, the tab strip, nine cards, the workspace across a
// restart, synchronisation between cards, painting, links, the macro
// functions and the database file type.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardlist.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/statuspanel.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/records.h"
#include "controls/cvnctl.h"
#include "controls/cvnctl_tabstrip.h"
#include "platform/cvnappdb.h"
#include "platform/cvndb.h"
#include "platform/cvndde.h"
#include "platform/cvnlink.h"
#include "platform/cvnmail.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using cardtest::TestCard;
using testsupport::DialogControl;
using testsupport::DialogDriver;

using namespace cardfixture;

// Declared ahead of its body because NewDiary in the fixture below installs it as the wall clock,
// while the definition stands with the status panel tests that depend on the fixed time.
void CVNAPI EightInTheMorning(CVNWALLTIME* t);

// Adds to the common fixture the one thing the status panel tests need: a diary the program finds
// on its own. NewDiary has to run before Start, as the tests that use it do, so that the clock and
// the profile entry are in place when the frame and its panel come up.
class Cards : public CardsFixture {
protected:
    // A new, empty default diary of the user, the clock at eight in the morning.
    std::string NewDiary() {
        // SETCVNCLOCK takes a tick function first and a wall time function second; here the wall
        // time alone is given. It is set before the diary is made, so that what follows works from
        // the same fixed morning.
        SETCVNCLOCK(nullptr, EightInTheMorning);
        const std::string diary = Data() + "\\DIARY";
        inst_.SetProfile("Time Manager", "DefaultDiary", diary);
        // Created and closed at once: the tests reopen the diary with OPEN_APPOINT when they have
        // something to add. The check is an EXPECT with a following if, because a fatal ASSERT
        // cannot be used in a function that returns a value.
        HAPPDB cal = CREATE_APPOINT(diary.c_str(), "Diary", "", "");
        EXPECT_NE(cal, 0u);
        if (cal) CLOSE_APPOINT(cal);
        return diary;
    }
};


// In file order: 0 Harbour Print (Tom, Lisa), 1 Blue Gum (Greg), 2 Swan
// Valley (Mark, Olivia, Sam), 3 Adelaide Hills (no contact).

TEST_F(Cards, WorkspaceOpensItsCardAndKeysStepThroughIt) {
    // The entry has to be written before Start, which reads the workspace. Its first two arguments
    // pick record 0 and contact 1, which the checks below read back as Harbour Print with Lisa
    // Nguyen, the second line of the contact list.
    SetEntry(1, EntryFor(0, 1, 1));
    Start();
    HWND card = CardListGetCard(frame_, 0);
    ASSERT_TRUE(CardIsPlainCard(card));
    EXPECT_EQ(CardListGetCard(frame_, 1), nullptr);
    EXPECT_EQ(Active(), card);
    char title[64] = "";
    GetWindowTextA(card, title, sizeof title);
    EXPECT_STREQ(title, "Test customers");
    EXPECT_EQ(DbGetFileName(card), LowerAscii(Set(base_)));
    // The saved record and contact: fields, contacts (primary first) and keywords.
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    EXPECT_EQ(Field(card, 2), "Lisa Nguyen");
    EXPECT_EQ(Field(card, 26), "ACC-Har");
    EXPECT_EQ(Lines(card, kSlotContactsList), (std::vector<std::string>{"Tom Baxter", "Lisa Nguyen"}));
    EXPECT_EQ(Selected(card, kSlotContactsList), 1);
    EXPECT_EQ(Lines(card, kSlotKeywordsList), (std::vector<std::string>{"CUSTOMER", "SYDNEY"}));
    EXPECT_TRUE(FrameCommandEnabled(frame_, CMD_NEXT_RECORD));
    EXPECT_TRUE(FrameCommandEnabled(frame_, CMD_SIDE4));

    // PgDn in company order, a beep at the last; PgUp back.
    Key(card, VK_NEXT);
    // Company order differs from the file order given above: Adelaide Hills, Blue Gum, Harbour
    // Print, Swan Valley. One step from Harbour Print therefore already reaches the last record,
    // and the next step has nowhere to go: the card stays and beeps.
    EXPECT_EQ(Field(card, 0), "Swan Valley Computing");
    EXPECT_EQ(Lines(card, kSlotContactsList),
              (std::vector<std::string>{"Mark Jensen", "Olivia Brooks", "Sam Doyle"}));
    EXPECT_EQ(Beeps(), 0);
    Key(card, VK_NEXT);
    EXPECT_EQ(Field(card, 0), "Swan Valley Computing");
    // The beep count is never reset in this test, so the expected numbers add up: 1 after the last
    // record, 2 before the first record and 3 after the last contact.
    EXPECT_EQ(Beeps(), 1);
    Key(card, VK_PRIOR);
    Key(card, VK_PRIOR);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    Key(card, VK_PRIOR);
    EXPECT_EQ(Field(card, 0), "Adelaide Hills Bakery");
    EXPECT_EQ(Lines(card, kSlotContactsList).size(), 0u);
    Key(card, VK_PRIOR);
    EXPECT_EQ(Beeps(), 2);

    // Ctrl+PgDn: the next contact, a beep after the last.
    Key(card, VK_NEXT);
    // Three steps from Adelaide Hills pass Blue Gum and Harbour Print and end on Swan Valley, the
    // one record with three contacts. That gives the contact steps below a middle contact to stop
    // at, besides the first and the last.
    Key(card, VK_NEXT);
    Key(card, VK_NEXT);
    ASSERT_EQ(Field(card, 0), "Swan Valley Computing");
    EXPECT_EQ(Field(card, 2), "Mark Jensen");
    Key(card, VK_NEXT, testsupport::kCtrl);
    EXPECT_EQ(Field(card, 2), "Olivia Brooks");
    EXPECT_EQ(Selected(card, kSlotContactsList), 1);
    Key(card, VK_NEXT, testsupport::kCtrl);
    // The first of these two steps reaches Sam Doyle, the third and last contact. The second finds
    // no further contact, beeps and leaves him shown; it does not go on to another record.
    Key(card, VK_NEXT, testsupport::kCtrl);
    EXPECT_EQ(Field(card, 2), "Sam Doyle");
    EXPECT_EQ(Beeps(), 3);
    Key(card, VK_PRIOR, testsupport::kCtrl);
    EXPECT_EQ(Field(card, 2), "Olivia Brooks");

    // Ctrl+1 to Ctrl+4: the sides, with the side tab selected.
    HWND sideTabs = reinterpret_cast<HWND>(CardWord(card, kSlotTabs2));
    ASSERT_NE(sideTabs, nullptr);
    EXPECT_EQ(SendMessageA(sideTabs, TABS_GETCOUNT, 0, 0), 4);
    // The order is mixed so that no side is asked for right after itself and a step of one would
    // not pass by accident. The digit less '1' is the side number counted from 0: '4' must give
    // side 3 in the card's slot and tab 3 in the strip.
    const UINT digits[] = {'4', '2', '3', '1'};
    for (UINT d : digits) {
        Key(card, d, testsupport::kCtrl);
        EXPECT_EQ(CardWord(card, kSlotSide), static_cast<LONG_PTR>(d - '1'));
        EXPECT_EQ(SendMessageA(sideTabs, TABS_GETSEL, 0, 0), static_cast<LRESULT>(d - '1'));
    }
    // The view tabs: Details, the shown notepads and History.
    HWND viewTabs = reinterpret_cast<HWND>(CardWord(card, kSlotTabs3));
    EXPECT_EQ(SendMessageA(viewTabs, TABS_GETTABDATA, 0, 0), kTabDetails);
    // The number of notepad tabs between the first and the last is not fixed here, so the place of
    // History is worked out from the count instead of being written as a number.
    int views = static_cast<int>(SendMessageA(viewTabs, TABS_GETCOUNT, 0, 0));
    EXPECT_EQ(SendMessageA(viewTabs, TABS_GETTABDATA, views - 1, 0), kTabHistory);
}

// One database with two passwords goes through File Open three times: refused, restricted, and
// then opened beside a card that already has it. The order matters, since the last part relies on
// the card the second part left open.
TEST_F(Cards, PasswordsThreeTriesRestrictedAccessAndASecondCard) {
    std::string secret = Data() + "\\SECRET";
    // Of the two password arguments the first, "secret", gives full access and the second,
    // "viewer", gives a card with kSlotRestricted set to 1.
    ASSERT_TRUE(cardtest::WriteTestDatabase(secret, cardtest::FourCompanies(), nullptr, 2, "secret", "viewer",
                                            "Secret cards"));
    Start();
    DialogDriver driver;
    // pick and password merely queue an answer. The dialogs come up later, while Command runs the
    // open, so the answers have to be queued beforehand and in the order in which the dialogs will
    // appear: the file selection first, then the password prompts.
    auto pick = [&] {
        driver.Expect("Select database to open", [&](DialogControl& d) {
            d.SetText(1100, Set(secret));
            d.Click(IDOK);
        });
    };
    auto password = [&](const char* text) {
        // The text is captured by value because the inner function runs after password has
        // returned and its parameter is gone. The pointer stays good, since each caller passes a
        // string literal.
        driver.Expect("Database password", [text](DialogControl& d) {
            d.SetText(CVNINPUT_EDIT, text);
            d.Click(IDOK);
        });
    };
    // Three wrong entries leave no card.
    pick();
    for (const char* wrong : {"one", "two", "three"}) password(wrong);
    Command(CMD_CARD_OPEN);
    testsupport::PumpMessages();
    // No script left over means that three prompts really came up and took their answers. Together
    // with the three boxes and the card count of 0 this shows that the open gives up after the
    // third wrong entry and takes away the card it was filling.
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(Boxes("Incorrect password."), 3);
    EXPECT_EQ(CardCount(frame_), 0);
    EXPECT_EQ(CardListGetCard(frame_, 0), nullptr);

    // The restricted password in any case: a restricted card.
    pick();
    // A wrong entry comes first to show that one failure does not spoil the next try, and that the
    // three failures of the open before are not carried over. The right password follows in mixed
    // letter case, which must be accepted.
    password("wrong");
    password("VieWer");
    Command(CMD_CARD_OPEN);
    testsupport::PumpMessages();
    ASSERT_EQ(CardCount(frame_), 1);
    HWND card = Active();
    EXPECT_EQ(CardWord(card, kSlotRestricted), 1);
    // Field 26 holds the account text, "ACC-Har" on the first record, and is hidden by the
    // restriction, while field 0, the company, stays visible. A hidden field must also refuse to
    // be set, not merely be masked when painted.
    EXPECT_TRUE(FieldIsHiddenForCard(card, 26));
    EXPECT_FALSE(FieldIsHiddenForCard(card, 0));
    EXPECT_FALSE(CardSetField(card, 26, "X"));

    // A second card on the same database asks nothing and is restricted.
    size_t shown = driver.shown().size();
    pick();
    Command(CMD_CARD_OPEN);
    testsupport::PumpMessages();
    ASSERT_EQ(CardCount(frame_), 2);
    EXPECT_EQ(driver.shown().size(), shown + 1);  // the file selection only
    HWND second = Active();
    EXPECT_NE(second, card);
    EXPECT_EQ(CardWord(second, kSlotRestricted), 1);
    // The file selections above have each ended, so a use count of 0 shows that no acquire of the
    // file type table was left without its release.
    EXPECT_EQ(DbTypeTableUses(), 0);
    // The folder of the chosen database is kept.
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING("Contact Manager", "sDatabasePath", "", folder, sizeof folder);
    // The kept folder ends in a backslash, and its letter case may differ from that of the chosen
    // path, hence the comparison without case.
    EXPECT_TRUE(SameNameNoCase(folder, Data() + "\\"));
}

// Ink of the value text of a field on a side of the card.
int ValueInk(HWND card, int side, int field) {
    // The card paints the side it is on, so the wanted side has to be shown before painting. The
    // helper does not switch back: the card is left on that side.
    CardShowSide(card, side);
    RECT client;
    GetClientRect(card, &client);
    testsupport::Canvas canvas(client.right, client.bottom);
    canvas.PrintClient(card);
    CardUnits u = CardUnitsNow();
    for (int i = 0; i < CardPlacementCount(card, side); ++i) {
        Placement p = CardGetFieldPlacement(card, side, i);
        if (p.field != field) continue;
        CardRect v = TextBoxRect(ValueRect(u, FieldCell(u, p)), false);
        // Two pixels are taken off at each edge so that the frame of the box is not counted as ink
        // of the text.
        RECT r = {v.left + 2, v.top + 2, v.right - 2, v.bottom - 2};
        return canvas.Count(r, Program().colours[kClrCardInfo]);
    }
    // The field has no place on this side. As the callers ask for more than 0 pixels in one case
    // and compare against the other, a value of -1 on either hand makes the test fail instead of
    // passing unnoticed.
    return -1;
}

TEST_F(Cards, RestrictedCardShowsDotsForAHiddenValue) {
    std::string secret = Data() + "\\SECRET";
    ASSERT_TRUE(cardtest::WriteTestDatabase(secret, cardtest::FourCompanies(), nullptr, 2, "secret", "viewer"));
    Start();
    DialogDriver driver;
    driver.Expect("Database password", [](DialogControl& d) {
        d.SetText(CVNINPUT_EDIT, "secret");
        d.Click(IDOK);
    });
    HWND full = OpenAt(secret, 0, 0);
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(CardWord(full, kSlotRestricted), 0);
    int whole = ValueInk(full, 1, 26);
    // The full card has to go before the second opening. While a card has the database open,
    // another card asks for no password and takes over the access of the first, so the "viewer"
    // answer would never be asked for.
    CardClose(full);
    driver.Expect("Database password", [](DialogControl& d) {
        d.SetText(CVNINPUT_EDIT, "viewer");
        d.Click(IDOK);
    });
    HWND restricted = OpenAt(secret, 0, 0);
    ASSERT_NE(restricted, nullptr);
    ASSERT_EQ(CardWord(restricted, kSlotRestricted), 1);
    int dots = ValueInk(restricted, 1, 26);
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots * 2, whole);  // "..." instead of "ACC-Har"
}

TEST_F(Cards, TabsFollowTheCardsAndNineCardsAtMost) {
    Start();
    std::vector<std::string> names = {"FIRST", "SECOND", "THIRD"};
    std::vector<HWND> cards;
    for (const std::string& n : names) {
        ASSERT_TRUE(cardtest::WriteTestDatabase(Data() + "\\" + n, {}, nullptr, 2, "", "", n + " cards"));
        cards.push_back(Open(Data() + "\\" + n));
        ASSERT_NE(cards.back(), nullptr);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CardListGetCard(frame_, i), cards[static_cast<size_t>(i)]);
    // Closing the middle card keeps the others in order.
    ASSERT_TRUE(CardClose(cards[1]));
    // Card positions have no gaps: after the middle card is closed the third moves from position 2
    // to 1, and position 2 answers null.
    EXPECT_EQ(CardListGetCard(frame_, 0), cards[0]);
    EXPECT_EQ(CardListGetCard(frame_, 1), cards[2]);
    EXPECT_EQ(CardListGetCard(frame_, 2), nullptr);
    // A click on a tab restores and activates its card.
    ShowWindow(cards[0], SW_MINIMIZE);
    HWND strip = GetFrameState(frame_)->tabStrip;
    // The strip gets the notification directly in place of a real mouse click. As usual with
    // WM_COMMAND, the low word is the id of the sending control and the high word the notification
    // code.
    SendMessageA(strip, WM_COMMAND, MAKEWPARAM(100, TABSN_SELECT), 0);
    EXPECT_FALSE(IsIconic(cards[0]));
    EXPECT_EQ(Active(), cards[0]);

    while (CardCount(frame_) < 9) ASSERT_NE(CardOpenEmpty(frame_), nullptr);
    // Two cards were left, so the loop added seven empty ones to make nine. The next attempt has
    // to answer null and leave the count alone.
    EXPECT_EQ(CardOpenEmpty(frame_), nullptr);
    EXPECT_EQ(CardCount(frame_), 9);
    // Open another card and macro function 1000 make no tenth.
    DialogDriver driver;
    // The driver has no script, and none is needed: with nine cards open the command must stop
    // before the file selection. The empty list of shown dialogs proves that, rather than a dialog
    // that was shown and cancelled.
    Command(CMD_CARD_OPEN);
    testsupport::PumpMessages();
    EXPECT_TRUE(driver.shown().empty());
    MacroCall call;
    call.frame = frame_;
    // The values are, in order, the flag that the argument is present, its number and its text.
    // The worker is called directly, so the nine-card limit is tested in the function itself and
    // not in the menu command.
    call.args = {MacroValue{true, 0, Set(base_), nullptr, {}}};
    MacroAnswer a = FindCardMacroFunction(1000)->worker(call);
    EXPECT_EQ(a.code, 2);
    EXPECT_EQ(CardCount(frame_), 9);
    // Close all: every card goes.
    Command(CMD_CARD_CLOSEALL);
    EXPECT_EQ(CardCount(frame_), 0);
}

// Three cards in different states are written out by Stop and rebuilt by the second Start. The
// cards differ in database, record, contact, panes and window state, so a value restored to the
// wrong card shows up in one of the checks.
TEST_F(Cards, WorkspaceComesBackAfterARestart) {
    // One database lies in a folder with a blank in its name.
    std::string spaced = inst_.sharedDir() + "\\My Data";
    CreateDirectoryA(spaced.c_str(), nullptr);
    std::string other = spaced + "\\OTHER";
    cardtest::Written ow;
    ASSERT_TRUE(cardtest::WriteTestDatabase(other, cardtest::FourCompanies(), &ow));
    Start();
    HWND a = OpenAt(base_, 0, 1);  // Harbour, Lisa
    HWND b = OpenAt(other, 1, 0);  // Blue Gum, Greg
    HWND c = OpenAt(base_, 2, 2);  // Swan Valley, Sam
    ASSERT_TRUE(a && b && c);
    // Done on one card alone, to show that the panes are saved for each card and not for the whole
    // frame: after the restart the slot must read all four bits, 15, less the keywords bit.
    CardTogglePane(c, kPaneKeywords);
    CardActivate(b);
    ShowWindow(c, SW_MINIMIZE);
    // Activated a second time because minimising a window can pass the activation on to another
    // one, and the test expects this card to be the active one after the restart.
    CardActivate(b);
    Stop();
    // Entries count from 1, so entry 2 belongs to the card at position 1. Its path contains a
    // blank and must be in quotation marks, or the values after it could not be told apart from
    // the path. Entry 4 is empty as there were three cards.
    EXPECT_EQ(Entry(2).substr(0, 1), "\"");
    EXPECT_NE(Entry(2).find("My Data\\OTHER.CVN\" "), std::string::npos) << Entry(2);
    EXPECT_EQ(Entry(4), "");

    Start();
    ASSERT_EQ(CardCount(frame_), 3);
    HWND a2 = CardListGetCard(frame_, 0), b2 = CardListGetCard(frame_, 1), c2 = CardListGetCard(frame_, 2);
    EXPECT_EQ(Field(a2, 0), "Harbour Print");
    EXPECT_EQ(Field(a2, 2), "Lisa Nguyen");
    EXPECT_EQ(Field(b2, 0), "Blue Gum Landscaping");
    EXPECT_TRUE(SameNameNoCase(DbGetFileName(b2), Set(other)));
    EXPECT_EQ(Field(c2, 2), "Sam Doyle");
    EXPECT_EQ(Active(), b2);
    EXPECT_TRUE(IsIconic(c2));
    EXPECT_FALSE(IsIconic(a2));
    EXPECT_EQ(CardWord(c2, kSlotPanes), 15 & ~kPaneKeywords);
    // Steps go on from the saved place.
    SendMessageA(frame_, WM_COMMAND, CMD_NEXT_RECORD, 0);
    // The command goes to the frame, which passes it to the active card. From Blue Gum the next
    // record in company order is Harbour Print, so the restored card has its place in the order
    // back and not just the texts of its fields.
    EXPECT_EQ(Field(b2, 0), "Harbour Print");
}

TEST_F(Cards, AWorkspaceDatabaseThatIsGoneLeavesNoCard) {
    SetEntry(1, EntryFor(0, 0, 0, 0, Data() + "\\GONE.CVN"));
    SetEntry(2, EntryFor(1, 0, 1));
    Start();
    EXPECT_EQ(Boxes("Cannot open " + Data() + "\\GONE.CVN database."), 1);
    // The card that could not open its database leaves no empty place behind: the card of entry 2
    // stands at position 0 and becomes the active one, although its entry was the second.
    ASSERT_EQ(CardCount(frame_), 1);
    EXPECT_EQ(Field(CardListGetCard(frame_, 0), 0), "Blue Gum Landscaping");
    EXPECT_EQ(Active(), CardListGetCard(frame_, 0));
}

TEST_F(Cards, SynchronisationReachesCardsOnTheSameDatabaseOnly) {
    // The other database has the same records at the same addresses.
    std::string twin = Data() + "\\TWIN";
    // Written from the same data, so record and contact identities agree with those of the first
    // database. A card that compared identities without looking at the database would take the
    // notices below, and the checks on this card would catch it.
    ASSERT_TRUE(cardtest::WriteTestDatabase(twin, cardtest::FourCompanies(), nullptr));
    Start();
    HWND sender = OpenAt(base_, 0, 0);
    HWND same = OpenAt(base_, 0, 1);
    HWND elsewhere = OpenAt(twin, 0, 1);
    ASSERT_TRUE(sender && same && elsewhere);
    HDB db = CardGetDatabase(sender);
    const int32_t harbour = static_cast<int32_t>(w_.records[0]);
    const int32_t lisa = static_cast<int32_t>(w_.contacts[0][1]);

    // A record rewritten: the card on that record takes the new image.
    auto r = std::make_unique<SyncRecordRewritten>();
    r->db = db;
    CardRecordBuffer* b = CardLockRecord(sender);
    // The notice gets copies of the sender's buffers, so the change of the company name below
    // touches the copy and not the sender's card.
    COPY_RECORDBUFFER(&r->record, &b->record);
    COPY_CONTACTBUFFER(&r->contact, &b->contact);
    // The new name is put into the notice and is not written to the database. A card that shows it
    // afterwards can have taken it from the notice alone, not by reading the record again.
    PUT_RECORDFIELD(&r->record, 0, "Harbour Print & Copy");
    r->recordId = harbour;
    // The notice names Tom's identity while the receiving card shows Lisa. That card must take the
    // record part and keep its own contact fields.
    r->contactId = static_cast<int32_t>(w_.contacts[0][0]);
    CardBroadcast(frame_, sender, kCardRecordRewritten, reinterpret_cast<WPARAM>(sender),
                  reinterpret_cast<LPARAM>(r.get()));
    EXPECT_EQ(Field(same, 0), "Harbour Print & Copy");
    EXPECT_EQ(Field(same, 2), "Lisa Nguyen");  // another contact: kept
    EXPECT_EQ(Field(elsewhere, 0), "Harbour Print");
    // The sender still shows the old name: a broadcast passes over the card that sends it, which
    // is expected to have made the change itself.
    EXPECT_EQ(Field(sender, 0), "Harbour Print");

    // The public tag.
    SyncTag tag{db, harbour, 5};
    CardBroadcast(frame_, sender, kCardPublicTagChanged, 0, reinterpret_cast<LPARAM>(&tag));
    // The notice carried 5 and the card's tag reads 1, so the number sent is not simply copied
    // into the card.
    EXPECT_EQ(CardLockRecord(same)->record.tag, 1);
    EXPECT_EQ(CardLockRecord(elsewhere)->record.tag, 0);

    // The shown contact deleted: the card moves to the primary contact.
    SyncContact gone{db, harbour, lisa};
    CardBroadcast(frame_, sender, kCardContactDeleted, 0, reinterpret_cast<LPARAM>(&gone));
    EXPECT_EQ(Field(same, 2), "Tom Baxter");
    EXPECT_EQ(Field(elsewhere, 2), "Lisa Nguyen");

    // The record deleted: the card empties; the counts are taken anew.
    auto extra = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(extra.get());
    PUT_RECORDFIELD(extra.get(), 0, "Added");
    // This record is really added, while the delete of Harbour Print below is merely announced. A
    // fresh count therefore gives 4 + 1 = 5, where a card that just took one off its old count
    // would show 3.
    ASSERT_NE(ADD_RECORD(db, extra.get(), -1), 0u);
    SyncRecord deleted{db, harbour};
    CardBroadcast(frame_, sender, kCardRecordDeleted, 0, reinterpret_cast<LPARAM>(&deleted));
    EXPECT_FALSE(CardHasRecord(same));
    EXPECT_EQ(Field(same, 0), "");
    EXPECT_EQ(CardLockRecord(same)->recordCount, 5);
    EXPECT_TRUE(CardHasRecord(elsewhere));
    // The twin database got no new record and no notice, so its count stays at the four records it
    // was written with.
    EXPECT_EQ(CardLockRecord(elsewhere)->recordCount, 4);

    // A changed configuration: the card reopens its database and stays.
    auto config = std::make_unique<CardConfigNotice>();
    config->db = db;
    HDB before = CardGetDatabase(elsewhere);
    CardBroadcast(frame_, sender, kCardConfigChanged, 0, reinterpret_cast<LPARAM>(config.get()));
    // The notice named the sender's database, so the card on the twin must keep the very handle it
    // had: it was not reopened. The second notice names the twin and does reach that card, which
    // has to come back on the same contact.
    EXPECT_EQ(CardGetDatabase(elsewhere), before);
    EXPECT_NE(CardGetDatabase(same), nullptr);
    config->db = CardGetDatabase(elsewhere);
    CardBroadcast(frame_, sender, kCardConfigChanged, 0, reinterpret_cast<LPARAM>(config.get()));
    ASSERT_TRUE(IsWindow(elsewhere));
    EXPECT_EQ(Field(elsewhere, 2), "Lisa Nguyen");
    // The copies made by COPY_RECORDBUFFER and COPY_CONTACTBUFFER are given back by their matching
    // FREE calls, apart from the notice that held them.
    FREE_RECORDBUFFER(&r->record);
    FREE_CONTACTBUFFER(&r->contact);
}

TEST_F(Cards, AReopenThatFailsSaysSoAndClosesTheCard) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    // The set file is gone from where the card opened it.
    cvndb::DbHeader* h = CardLockHeader(card);
    std::string gone = Data() + "\\MOVED.CVN";
    // The path in the header held in memory is changed, and the file on disk is left alone. The
    // reopen takes its path from this header, so it looks for a file that does not exist.
    // lstrcpynA cuts at the given size and always ends the text with a null.
    lstrcpynA(h->path, gone.c_str(), sizeof h->path);
    CardUnlockHeader(card);
    EXPECT_FALSE(CardReopenDatabase(frame_, card));
    EXPECT_EQ(Boxes("Cannot open " + LowerAscii(gone) + " database."), 1);
    // The card cannot go on without its database, so a failed reopen destroys its window. A caller
    // of CardReopenDatabase must not use the window handle after it has answered false.
    EXPECT_FALSE(IsWindow(card));
    EXPECT_EQ(CardListGetCard(frame_, 0), nullptr);
}

TEST_F(Cards, GotoPositionAsksThePasswordOfADatabaseNoCardHasOpen) {
    std::string secret = Data() + "\\SECRET";
    cardtest::Written sw;
    ASSERT_TRUE(cardtest::WriteTestDatabase(secret, cardtest::FourCompanies(), &sw, 2, "secret"));
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    // Its own database named in other letter case: nothing is reopened.
    HDB own = CardGetDatabase(card);
    std::string upper = Set(base_);
    // The cast to unsigned char comes before toupper because a negative char value is not allowed
    // there; letters above 127 in a path would be negative where char is signed.
    for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    // The position names the same file in capitals. If the comparison of paths respected case, the
    // card would close and reopen its database, and the handle checked next would be a different
    // one.
    ASSERT_TRUE(CardGotoPosition(card, CardPosition{upper, static_cast<int32_t>(w_.records[1]), 0}));
    EXPECT_EQ(CardGetDatabase(card), own);

    DialogDriver driver;
    driver.Expect("Database password", [](DialogControl& d) {
        // Written in capitals although the database was made with "secret": the full password,
        // too, is accepted in any letter case.
        d.SetText(CVNINPUT_EDIT, "SECRET");
        d.Click(IDOK);
    });
    const CardPosition swan{Set(secret), static_cast<int32_t>(sw.records[2]), 0};
    ASSERT_TRUE(CardGotoPosition(card, swan));
    EXPECT_EQ(driver.shown().size(), 1u);
    EXPECT_TRUE(SameNameNoCase(DbGetFileName(card), Set(secret)));
    EXPECT_EQ(Field(card, 0), "Swan Valley Computing");
    // While a card has it open another card goes there without a prompt.
    HWND second = OpenAt(base_, 0, 0);
    ASSERT_TRUE(CardGotoPosition(second, swan));
    // The count of dialogs is still 1. The second card came from another database, but the first
    // card had this one open, and that is enough for it to get in without a prompt.
    EXPECT_EQ(driver.shown().size(), 1u);
    // With no card on it a cancelled prompt refuses, and the card goes.
    CardClose(card);
    CardClose(second);
    HWND third = OpenAt(base_, 0, 0);
    driver.Expect("Database password", [](DialogControl& d) { d.Click(IDCANCEL); });
    // The card had to leave its own database to go to the new one. When the prompt is cancelled it
    // has none to show, so the call answers false and the card's window is gone.
    EXPECT_FALSE(CardGotoPosition(third, swan));
    EXPECT_EQ(driver.shown().size(), 2u);
    EXPECT_FALSE(IsWindow(third));
}

TEST_F(Cards, CloseAllPassesOverACardThatRefuses) {
    Start();
    HWND a = OpenAt(base_, 0, 0), b = OpenAt(base_, 1, 0), c = OpenAt(base_, 2, 0);
    ASSERT_TRUE(a && b && c);
    SetCardWord(b, kSlotKind, 4);  // a sort-field search being typed
    CardCloseAll(frame_);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_TRUE(IsWindow(b));
    EXPECT_FALSE(IsWindow(c));
    // The kind is put back because a card in kind 4 refuses to close, and it has to be able to
    // when the test ends.
    SetCardWord(b, kSlotKind, 0);
}

// Calls the worker of a macro function the way the macro language would, without its parser. The
// number has to be one the table knows: FindCardMacroFunction answers null for others, and the
// result is used here without a look.
MacroAnswer CallMacro(uint16_t number, HWND frame, HWND card, std::vector<MacroValue> args) {
    MacroCall call;
    call.frame = frame;
    call.card = card;
    call.args = std::move(args);
    return FindCardMacroFunction(number)->worker(call);
}
// Num and Txt build an argument that is present, with the value in the number or in the text. None
// is the default value, an argument left out; where a function takes a card, the tests use it and
// let the call's own card stand in.
MacroValue Num(int n) { return MacroValue{true, n, "", nullptr, {}}; }
MacroValue Txt(const std::string& t) { return MacroValue{true, 0, t, nullptr, {}}; }
MacroValue None() { return MacroValue{}; }

TEST_F(Cards, AFieldSetByAMacroIsStoredOnItsOwnCard) {
    Start();
    HWND setOn = OpenAt(base_, 0, 0);
    HWND active = OpenAt(base_, 1, 0);
    ASSERT_TRUE(setOn && active);
    ASSERT_EQ(Active(), active);
    // Macro field numbers count from 1 and card fields from 0: number 1 is field 0, the company,
    // and number 27 is field 26, the account. Both edits go to a card that is not the active one,
    // which is the point of the test.
    EXPECT_EQ(CallMacro(1122, frame_, setOn, {None(), Num(1), Txt("Harbour Printing")}).code, 0);
    EXPECT_EQ(CallMacro(1122, frame_, setOn, {None(), Num(27), Txt("ACC-1")}).code, 0);
    EXPECT_TRUE(MacroEditIsPending());
    EXPECT_EQ(MacroEditCard(), setOn);
    // The record is held while the edit is pending.
    HDB peer = OPEN_DB(Set(base_).c_str());
    ASSERT_NE(peer, nullptr);
    auto image = std::make_unique<cvndb::RecordImage>();
    // The second handle on the same database acts as another user. LOCK_RECORD answers 0 when it
    // is refused, so 0 here means that the pending edit holds the record; after the edit is stored
    // the same call must succeed, and the lock is then given back.
    EXPECT_EQ(LOCK_RECORD(peer, image.get(), w_.records[0], 9), 0);
    // Any other function stores it on that card, not on the active one.
    MacroFinishPendingEdit();
    EXPECT_FALSE(MacroEditIsPending());
    ASSERT_EQ(READ_RECORD(peer, image.get(), w_.records[0], -1), cvndb::kDbOk);
    EXPECT_STREQ(image->slot[0], "Harbour Printing");
    // The slots of a stored record are numbered apart from the card's fields: the account is field
    // 26 on the card and slot 14 in the record image.
    EXPECT_STREQ(image->slot[14], "ACC-1");
    EXPECT_NE(LOCK_RECORD(peer, image.get(), w_.records[0], 9), 0);
    UNLOCK_RECORD(peer, image.get(), w_.records[0]);
    // Blue Gum is the record of the active card. Its company is read back unchanged to show that
    // the edit did not land there.
    ASSERT_EQ(READ_RECORD(peer, image.get(), w_.records[1], -1), cvndb::kDbOk);
    EXPECT_STREQ(image->slot[0], "Blue Gum Landscaping");
    CLOSE_DB(peer);
    EXPECT_EQ(Field(setOn, 0), "Harbour Printing");
}

TEST_F(Cards, MacroFunctionsOfCardsAndFields) {
    Start();
    HWND a = OpenAt(base_, 0, 0);
    HWND b = OpenAt(base_, 2, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CallMacro(1121, frame_, a, {None(), Num(1)}).text, "Harbour Print");
    // Number 3 is field 2, the contact's name, and gives the contact this card was opened on. The
    // same function with number 1 gave the company, so record and contact fields are reached
    // through one numbering.
    EXPECT_EQ(CallMacro(1121, frame_, b, {None(), Num(3)}).text, "Olivia Brooks");
    MacroAnswer outside = CallMacro(1121, frame_, a, {None(), Num(77)});
    EXPECT_EQ(outside.code, 2);
    EXPECT_EQ(outside.text, "");
    EXPECT_EQ(CallMacro(1121, frame_, nullptr, {None(), Num(1)}).code, 2);

    // A date field: a text that is no date fails and keeps the value.
    CVNINTL intl;
    // The date texts below are written month first, so the default settings are made current to
    // have them read that way on any machine. They are taken back with a null after the pending
    // edit has been stored.
    DEFAULTINTLSETTINGS(&intl);
    SETINTLSETTINGS(&intl);
    // The shape of the text is right but February has no 31st day. The function must refuse it
    // with code 2 and leave the field empty, not roll over into March.
    EXPECT_EQ(CallMacro(1122, frame_, a, {None(), Num(18), Txt("02/31/2024")}).code, 2);
    EXPECT_EQ(CallMacro(1121, frame_, a, {None(), Num(18)}).text, "");
    EXPECT_EQ(CallMacro(1122, frame_, a, {None(), Num(18), Txt("02/28/2024")}).code, 0);
    int32_t day = 0;
    ASSERT_TRUE(PARSEDATE("02/28/2024", &day));
    char shortForm[CVN_TEXT_MAX];
    EXPECT_EQ(CallMacro(1121, frame_, a, {None(), Num(18)}).text, STRDATE(day, shortForm, DATE_FORM_SHORT));
    MacroFinishPendingEdit();
    SETINTLSETTINGS(nullptr);

    EXPECT_EQ(CallMacro(1902, frame_, a, {None()}).text, LowerAscii(Set(base_)));
    EXPECT_EQ(CallMacro(1903, frame_, a, {None()}).text, "Test customers");
    MacroAnswer none = CallMacro(1902, frame_, nullptr, {None()});
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.type, MacroValueType::kString);
    // Number 0 means the card the call came with; from 1 on the number counts the frame's cards.
    // With two cards open, 1 is the first card and 3 is out of range, which gives code 2.
    EXPECT_EQ(CallMacro(1901, frame_, b, {Num(0)}).card, b);  // the call's card
    EXPECT_EQ(CallMacro(1901, frame_, b, {Num(1)}).card, a);
    EXPECT_EQ(CallMacro(1901, frame_, b, {Num(3)}).code, 2);
    EXPECT_EQ(CallMacro(1210, frame_, a, {None(), Num(4)}).code, 0);
    // Sides count from 1 in the macro language and from 0 in the card's slot: side 4 is stored as
    // 3. Side 5 does not exist and is refused.
    EXPECT_EQ(CardWord(a, kSlotSide), 3);
    EXPECT_EQ(CallMacro(1210, frame_, a, {None(), Num(5)}).code, 2);
    EXPECT_EQ(CallMacro(1904, frame_, a, {None()}).card, a);
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(CallMacro(1113, frame_, a, {None()}).code, 0);
    EXPECT_EQ(Field(a, 2), "Lisa Nguyen");
    // Harbour Print has two contacts. The call before moved from Tom to Lisa, so a further step
    // finds none and gives code 2 in place of the beep that the keys give.
    EXPECT_EQ(CallMacro(1113, frame_, a, {None()}).code, 2);
    EXPECT_EQ(CallMacro(1111, frame_, a, {None()}).code, 0);
    EXPECT_EQ(Field(a, 0), "Swan Valley Computing");
    EXPECT_EQ(CallMacro(1001, frame_, b, {None()}).code, 0);
    EXPECT_FALSE(IsWindow(b));
    // 1004: the database picker with the title given; cancelled, code 4.
    {
        DialogDriver driver;
        driver.Expect("Pick a database", [&](DialogControl& d) {
            d.SetText(1100, Set(base_));
            d.Click(IDOK);
        });
        MacroAnswer picked = CallMacro(1004, frame_, nullptr, {Txt("Pick a database")});
        EXPECT_EQ(picked.code, 0);
        EXPECT_TRUE(SameNameNoCase(picked.text, Set(base_)));
        // No title was passed in this call, so the dialog comes up with the title "Select
        // database" of its own, and the script has to wait for that text.
        driver.Expect("Select database", [](DialogControl& d) { d.Click(IDCANCEL); });
        MacroAnswer cancelled = CallMacro(1004, frame_, nullptr, {None()});
        EXPECT_EQ(cancelled.code, 4);
        EXPECT_EQ(cancelled.text, "");
        EXPECT_EQ(driver.PendingScripts(), 0u);
    }
    EXPECT_EQ(FindCardMacroFunction(1115), nullptr);
    EXPECT_STREQ(FindCardMacroFunction(1122)->format, "cis");
    // A new card on a database by name, and the default database.
    MacroAnswer made = CallMacro(1000, frame_, nullptr, {Txt(Set(base_))});
    EXPECT_EQ(made.code, 0);
    EXPECT_TRUE(CardIsPlainCard(made.card));
    EXPECT_EQ(CallMacro(1000, frame_, nullptr, {Txt("")}).code, 2);  // no default named
    // Card b was closed by function 1001 and one card was made by function 1000. The failed call
    // with an empty name leaves nothing behind, so two remain.
    EXPECT_EQ(CardCount(frame_), 2);
    EXPECT_EQ(CallMacro(1002, frame_, nullptr, {}).code, 0);
    EXPECT_EQ(CardCount(frame_), 0);
}

// The card is painted into a bitmap and its colours are counted. The counts are compared with
// lower limits rather than exact numbers, because the ink of a text depends on the font of the
// machine.
TEST_F(Cards, PaintingInAMemoryBitmap) {
    Start();
    HWND empty = CardOpenEmpty(frame_);
    ASSERT_NE(empty, nullptr);
    RECT client;
    GetClientRect(empty, &client);
    {
        testsupport::Canvas canvas(client.right, client.bottom);
        canvas.PrintClient(empty);
        CardRect area = CardCalcLayoutRect(CardUnitsNow(), 15);
        RECT r = {area.left, area.top, area.right, area.bottom};
        // No database: the background alone (the lists are child windows).
        CardRect panes = ListPaneArea(CardUnitsNow());
        // The lists are windows of their own and do not belong to the card's painting, so the area
        // checked ends 8 pixels left of them.
        RECT fields = {r.left, r.top, panes.left - 8, r.bottom};
        EXPECT_EQ(canvas.CountOther(fields, Program().colours[kClrCardBack]), 0);
    }
    // A fresh card in its initial search; a step brings a record and the
    // sort field's search.
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    CardUnits u = CardUnitsNow();
    Placement company = CardGetFieldPlacement(card, 0, 0);
    Placement name = CardGetFieldPlacement(card, 0, 2);
    ASSERT_EQ(company.field, 0);
    ASSERT_EQ(name.field, 2);
    CardRect label = LabelRect(u, FieldCell(u, company));
    RECT lr = {label.left, label.top, label.right, label.bottom};
    testsupport::Canvas before(client.right, client.bottom);
    before.PrintClient(card);
    // Taken as the measure for the comparison after the step: the label as it looks before the
    // sort field's search begins. The limit of 10 makes sure that a label was painted at all, as
    // otherwise any later count would pass.
    const int plainLabel = before.Count(lr, Program().colours[kClrCardName1]);
    EXPECT_GT(plainLabel, 10);
    EXPECT_EQ(before.Pixel(label.left + 1, label.top + 7), RGB(255, 255, 255));  // searchable
    SendMessageA(frame_, WM_COMMAND, CMD_NEXT_RECORD, 0);
    ASSERT_EQ(Field(card, 0), "Adelaide Hills Bakery");
    testsupport::Canvas canvas(client.right, client.bottom);
    canvas.PrintClient(card);
    // The label of the sort field is highlighted.
    EXPECT_GT(canvas.Count(lr, Program().colours[kClrCardName1]), 2 * plainLabel);
    CardRect box = ValueRect(u, FieldCell(u, company));
    RECT inner = {box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    // A record field's box in its view colour with the value's ink; a
    // contact field's in the contact view colour.
    EXPECT_GT(canvas.Count(inner, Program().colours[kClrCardFldView]), inner.right - inner.left);
    EXPECT_GT(canvas.Count(inner, Program().colours[kClrCardInfo]), 10);
    CardRect nameBox = ValueRect(u, FieldCell(u, name));
    RECT nameInner = {nameBox.left + 2, nameBox.top + 2, nameBox.right - 2, nameBox.bottom - 2};
    EXPECT_GT(canvas.Count(nameInner, Program().colours[kClrContactFldView]), nameInner.right - nameInner.left);
    CardRect nameLabel = LabelRect(u, FieldCell(u, name));
    RECT nl = {nameLabel.left, nameLabel.top, nameLabel.right, nameLabel.bottom};
    EXPECT_GT(canvas.Count(nl, Program().colours[kClrCardName2]), 10);
    // The header strip holds the indicator bitmaps.
    CardRect strip = HeaderStrip(u);
    RECT sr = {strip.left, strip.top, strip.right, strip.bottom};
    EXPECT_GT(canvas.CountOther(sr, Program().colours[kClrCardBack]), 100);
}

TEST_F(Cards, MouseHintsTipsAndTheClientArea) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    CardUnits u = CardUnitsNow();
    // Gives the centre of a value box as a mouse position. The number is a place on side 0 and not
    // a field number; the two are compared further down where a test step depends on a certain
    // field.
    auto middle = [&](int placement) {
        CardRect v = ValueRect(u, FieldCell(u, CardGetFieldPlacement(card, 0, placement)));
        return MAKELPARAM((v.left + v.right) / 2, (v.top + v.bottom) / 2);
    };
    // Emptied so that the first check cannot be met by a hint that was shown while the card was
    // being opened.
    g_status.clear();
    SendMessageA(card, WM_MOUSEMOVE, 0, middle(0));
    ASSERT_FALSE(g_status.empty());
    EXPECT_EQ(g_status.back(), TextLoad(IDS_HINT_FIELD));
    // The slots share the header strip; its right end is the next button's.
    CardRect next = IndicatorSlot(u, 6);
    const LPARAM onNext = MAKELPARAM(next.right - 2, next.top + 5);
    SendMessageA(card, WM_MOUSEMOVE, 0, onNext);
    EXPECT_EQ(g_status.back(), TextLoad(IDS_HINT_NEXT));
    HWND client = FrameGetClient(frame_);
    SendMessageA(client, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(g_status.back(), TextLoad(IDS_HINT_CLIENT));
    HWND strip = GetFrameState(frame_)->tabStrip;
    SendMessageA(strip, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(g_status.back(), TextLoad(IDS_HINT_CARDLIST));

    // A click on the next-record indicator steps; Ctrl steps the contact.
    SendMessageA(card, WM_LBUTTONDOWN, MK_LBUTTON, onNext);
    EXPECT_EQ(Field(card, 0), "Swan Valley Computing");
    {
        // The key state lasts as long as this object, so the block ends Ctrl before the next
        // click. The message carries MK_CONTROL as well, and the step works whether the card asks
        // the message or the keyboard.
        testsupport::KeyboardState ctrl(testsupport::kCtrl);
        SendMessageA(card, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, onNext);
    }
    EXPECT_EQ(Field(card, 2), "Olivia Brooks");

    // Holding the button on a field shows its whole text in a tip.
    SendMessageA(card, WM_LBUTTONDOWN, MK_LBUTTON, middle(0));
    // The capture belongs to the client window and not to the card. The release of the button
    // therefore arrives at the client, which is why the test sends WM_LBUTTONUP there to take the
    // tip away.
    EXPECT_EQ(GetCapture(), client);
    // The tip appears after a hold time measured by a timer, so messages have to run until it is
    // there. The three seconds are an upper limit and not the expected delay.
    EXPECT_TRUE(testsupport::WaitFor([] { return Program().fieldTip != nullptr; }, 3000));
    RECT tip;
    GetWindowRect(Program().fieldTip, &tip);
    CardRect value = ValueRect(u, FieldCell(u, CardGetFieldPlacement(card, 0, 0)));
    EXPECT_EQ(tip.right - tip.left, value.Width());
    // The tip is as wide as the value box and starts one pixel left of and above it. The box is in
    // the card's coordinates and the tip's rectangle in those of the screen, hence the conversion.
    POINT corner = {value.left - 1, value.top - 1};
    ClientToScreen(card, &corner);
    EXPECT_EQ(tip.left, corner.x);
    EXPECT_EQ(tip.top, corner.y);
    SendMessageA(client, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Program().fieldTip, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);

    // A double click on a field that is not searchable beeps.
    ASSERT_EQ(CardGetFieldPlacement(card, 0, 3).field, 3);  // street address 1
    int beeps = Beeps();
    SendMessageA(card, WM_LBUTTONDBLCLK, MK_LBUTTON, middle(3));
    EXPECT_EQ(Beeps(), beeps + 1);
    // A double click begins with a press of the button, which on a field starts the hold timer. It
    // must not be left running, or a tip would appear after the beep.
    EXPECT_EQ(Program().holdTimer, 0u);

    // A double click on the empty client offers the database selection;
    // with Shift it makes a copy of the active card.
    DialogDriver driver;
    SendMessageA(client, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
    ASSERT_EQ(driver.shown().size(), 1u);
    EXPECT_EQ(driver.shown()[0].caption, "Select database to open");
    // No script was given, so the dialog ended without a choice. The count is checked to show that
    // a cancelled selection leaves no empty card behind.
    EXPECT_EQ(CardCount(frame_), 1);
    SendMessageA(client, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, MAKELPARAM(2, 2));
    ASSERT_EQ(CardCount(frame_), 2);
    HWND copy = Active();
    EXPECT_NE(copy, card);
    EXPECT_EQ(Field(copy, 0), "Swan Valley Computing");
    EXPECT_EQ(Field(copy, 2), "Olivia Brooks");
    EXPECT_TRUE(CardsShareDatabase(copy, card));
}

TEST_F(Cards, PanesSwitchOnAndOff) {
    Start();
    HWND card = OpenAt(base_, 2, 0);
    ASSERT_NE(card, nullptr);
    RECT wide;
    GetWindowRect(card, &wide);
    Command(CMD_TOGGLE_CONTACTS);
    EXPECT_EQ(CardWord(card, kSlotPanes), 15 & ~kPaneContacts);
    EXPECT_TRUE(Lines(card, kSlotContactsList).empty());
    RECT r;
    GetWindowRect(card, &r);
    // The contacts and keywords lists share one column of the card. Its width goes when both are
    // off, so hiding one alone leaves the window as wide as it was.
    EXPECT_EQ(r.right - r.left, wide.right - wide.left);  // one pane still on
    Command(CMD_TOGGLE_KEYWORDS);
    GetWindowRect(card, &r);
    CardUnits u = CardUnitsNow();
    // The pane bits are a mask: 15 is all four and 12 is what stays without the two lists of this
    // column. The window must shrink by exactly the difference of the two layouts.
    EXPECT_EQ(wide.right - r.right, CardCalcLayoutRect(u, 15).Width() - CardCalcLayoutRect(u, 12).Width());
    Command(CMD_TOGGLE_CONTACTS);
    GetWindowRect(card, &r);
    EXPECT_EQ(r.right - r.left, wide.right - wide.left);
    // Switching a pane on fills its list from the current record straight away, so Swan Valley's
    // three contacts are back without a step. The keywords stay empty, since that pane is still
    // off.
    EXPECT_EQ(Lines(card, kSlotContactsList).size(), 3u);  // filled again at once
    EXPECT_TRUE(Lines(card, kSlotKeywordsList).empty());
}

TEST_F(Cards, LinksCountOnlyForTheirDatabase) {
    Start();
    HWND card = OpenAt(base_, 0, 0);  // Harbour, Tom
    ASSERT_NE(card, nullptr);
    CVNLINKSTORE store = Program().linkStore;
    ASSERT_NE(store, 0u);
    auto add = [&](const char* name, int record, int contact) {
        uint8_t link[LinkKey::kSize];
        BuildLinkKey(link, name, static_cast<int32_t>(w_.records[static_cast<size_t>(record)]),
                     static_cast<int32_t>(w_.contacts[static_cast<size_t>(record)][static_cast<size_t>(contact)]));
        // Bytes 17 and 18 of the link get the value 1 and the four bytes from 19 on a number made
        // from the record: 100 for Harbour Print and 101 for Blue Gum.
        codec::put_u16(link, 17, 1);
        codec::put_u32(link, 19, static_cast<uint32_t>(100 + record));
        ASSERT_TRUE(CVNADDLINK(store, link));
    };
    add("OTHER", 0, 0);  // another database's record with the same identity
    EXPECT_FALSE(CardHasAppointmentLink(card));
    add("", 1, 0);       // a link without a database name
    // "cards" is the name the open database goes by in links, so this link counts where the one of
    // "OTHER" did not, although both carry the same record and contact identities.
    add("cards", 0, 0);
    EXPECT_TRUE(CardHasAppointmentLink(card));
    SendMessageA(frame_, WM_COMMAND, CMD_PREV_RECORD, 0);  // Blue Gum, Greg
    ASSERT_EQ(Field(card, 0), "Blue Gum Landscaping");
    // Blue Gum has just the link without a database name. Such a link is taken to fit whichever
    // database the card has open.
    EXPECT_TRUE(CardHasAppointmentLink(card));

    // View Appointment hands the link to the time manager.
    const LPCSTR topics[] = {"COMMAND"};
    // Static, so that the function without captures below can reach it; a function with captures
    // could not be passed as a plain callback. It is cleared before use because a static outlives
    // one run of the test.
    static std::vector<std::string> executes;
    CVNDDESERVICE ztime = DDEREGISTERSERVICE(
        GetModuleHandleA(nullptr), "ZTIME", topics, 1,
        [](CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR, UINT16*, void* data, DWORD length, DWORD,
           DWORD) -> LONG {
            if (code == CVNDDE_CONNECT) return lstrcmpiA(topic, "COMMAND") == 0;
            if (code == CVNDDE_EXECUTE) executes.emplace_back(static_cast<const char*>(data), length);
            return code == CVNDDE_EXECUTE;
        },
        nullptr, nullptr);
    ASSERT_NE(ztime, 0u);
    executes.clear();
    EXPECT_TRUE(CardViewAppointment(frame_, card));
    DDEUNREGISTERSERVICE(ztime);
    ASSERT_EQ(executes.size(), 1u);
    char want[64];
    wsprintfA(want, "[ViewLink(,%ld,%ld)]", static_cast<long>(w_.records[1]), static_cast<long>(w_.contacts[1][0]));
    // The command arrives with its closing null counted in the length, so the expected text is
    // built one byte longer than strlen. The place before the first comma is empty because the
    // link found has no database name.
    EXPECT_EQ(executes[0], std::string(want, std::strlen(want) + 1));

    // A record's delete removes its own database's links only.
    LinkDeleteRecordLinks(card, static_cast<int32_t>(w_.records[0]));
    uint8_t key[LinkKey::kSize];
    BuildLinkKey(key, "", static_cast<int32_t>(w_.records[0]), 0);
    // With an empty name the search is not bound to one database, and CVNFIRSTLINK writes the link
    // it found back into the key. The link of "OTHER" is still there after the delete, while the
    // search by "cards" finds nothing.
    ASSERT_TRUE(CVNFIRSTLINK(store, key, 0));
    EXPECT_EQ(codec::get_text<LinkKey::DbName>(key), "OTHER");
    BuildLinkKey(key, "cards", static_cast<int32_t>(w_.records[0]), 0);
    EXPECT_FALSE(CVNFIRSTLINK(store, key, 0));
}

TEST_F(Cards, DialListOfTheRecord) {
    Start();
    HWND card = OpenAt(base_, 0, 1);  // Harbour, Lisa
    ASSERT_NE(card, nullptr);
    char out[64];
    size_t n = CardCollectDialNumbers(card, out, sizeof out);
    // A list of texts, each ended by a null, with one more null at the end: 10 + 10 + 1 = 21
    // bytes, the last being the literal's own. The literal is in two pieces because a \0 directly
    // followed by the digit 5 would be read as one octal character.
    const char want[] = "5550 4412\0" "5550 4410\0";
    ASSERT_EQ(n, sizeof want);
    EXPECT_EQ(std::memcmp(out, want, n), 0);
    // Without a card the list is empty, and an empty list of this kind is written as two nulls.
    EXPECT_EQ(CardCollectDialNumbers(nullptr, out, sizeof out), 2u);
}

TEST_F(Cards, DatabaseFileTypeAndItsInformation) {
    Start();
    EXPECT_TRUE(CVNVALID(Set(base_).c_str()));
    EXPECT_FALSE(CVNVALID(inst_.profilePath().c_str()));
    EXPECT_FALSE(CVNVALID((Data() + "\\NONE.CVN").c_str()));
    char text[96] = "";
    ASSERT_TRUE(CVNDESCRIPTION(Set(base_).c_str(), text));
    EXPECT_STREQ(text, "Test customers");
    const FileTypeHandlers* t = DbTypeTableAcquire(GetModuleHandleA(nullptr));
    EXPECT_STREQ(t->extension, "CVN");
    EXPECT_STREQ(t->description, "Database");
    // A second acquire gives the same table and raises its use count to two. The first release
    // must leave the handlers in place, and the second clears them. The table itself stays
    // readable, so the last check through the same pointer is allowed.
    EXPECT_EQ(DbTypeTableAcquire(GetModuleHandleA(nullptr)), t);
    DbTypeTableRelease();
    EXPECT_NE(t->valid, nullptr);
    DbTypeTableRelease();
    EXPECT_EQ(t->valid, nullptr);

    DialogDriver driver;
    std::string description, records, name;
    driver.Expect("Database information", [&](DialogControl& d) {
        description = d.Text(IDC_INFO_DESCRIPTION);
        records = d.Text(1405);
        name = d.Text(IDC_INFO_NAME);
        d.Click(IDOK);
    });
    // The dialog is open while this call runs, and the script reads its fields into the three
    // locals before it clicks OK. The comparisons can thus wait until the call is over.
    EXPECT_TRUE(CVNINFO(Set(base_).c_str()));
    EXPECT_EQ(description, "Test customers");
    EXPECT_EQ(records, "4");
    EXPECT_EQ(name, LowerAscii(base_));
}

TEST_F(Cards, AnOldVersionDatabaseGivesTheNoticeOnce) {
    std::string old = Data() + "\\OLDER";
    ASSERT_TRUE(cardtest::WriteTestDatabase(old, cardtest::FourCompanies(), nullptr, 1));
    Start();
    // The notice waits for some time on the tick clock; with fast ticks the wait is soon over and
    // the test need not sit through it.
    SETCVNCLOCK(FastTicks, nullptr);
    int beeps = Beeps();
    HWND card = Open(old);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Beeps(), beeps + 1);
    // The frame is disabled while the notice waits. It must be usable again when the card is
    // there, or the whole program would stay locked.
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(CardWord(card, kSlotSides), 4);
    beeps = Beeps();
    ASSERT_NE(Open(base_), nullptr);
    EXPECT_EQ(Beeps(), beeps);
}

// --- the status panel ------------------------------------------------------------------------

void CVNAPI EightInTheMorning(CVNWALLTIME* t) { *t = CVNWALLTIME{2024, 6, 14, 8, 0, 0, 0, 0, 1718352000}; }

// Reads the panel's current values as data, so that the tests compare texts and slots and need
// pixels just for the painting itself. Each call takes a new copy: a view fetched earlier does not
// follow a later timer tick.
StatusPanelView PanelView(HWND frame) {
    StatusPanelView v;
    EXPECT_TRUE(StatusPanelRead(GetFrameState(frame)->statusPanel, &v));
    return v;
}

// What the version notice shows while it waits, seen from a timer that the
// wait's message loop runs.
struct NoticeSeen {
    // Set once by the timer function; from then on it also tells that function to leave the first
    // observation alone.
    bool visible = false;
    std::string text;
    int lines = 0;  // lines the text takes at the window's width
};
// Global because a timer function gets no pointer of its own from the caller. The test resets both
// values before it starts the timer.
NoticeSeen g_notice;
HWND g_noticeOwner = nullptr;
void CALLBACK LookAtNotice(HWND, UINT, UINT_PTR id, DWORD) {
    HWND w = ProgressWindowOf(g_noticeOwner);
    // The timer may fire before the notice window exists, so nothing happens until there is one.
    // After the first look the timer is stopped, and later calls that were already on their way
    // are ignored.
    if (!w || g_notice.visible) return;
    KillTimer(nullptr, id);
    g_notice.visible = IsWindowVisible(w) != 0;
    char text[256] = "";
    SendMessageA(w, CVNSTATUS_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    g_notice.text = text;
    RECT client;
    GetClientRect(w, &client);
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    RECT r = {0, 0, client.right - 20, 0};
    // DT_CALCRECT draws nothing; it sets the bottom of the rectangle to the height the wrapped
    // text needs at this width. Divided by the height of one line this gives the number of lines:
    // 39 pixels at 13 each make 3.
    DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    g_notice.lines = r.bottom / (tm.tmHeight + tm.tmExternalLeading);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
}

// A database below version 2 opens after the notice, shown whole: its
// three lines, none cut.
TEST_F(Cards, AVersionOneDatabaseShowsItsNoticeWhole) {
    const std::string one = Data() + "\\ONE";
    cardtest::Written w;
    std::vector<TestCard> cards = cardtest::FourCompanies();
    cards.resize(1);
    ASSERT_TRUE(cardtest::WriteTestDatabase(one, cards, &w, 1));
    Start();
    g_notice = NoticeSeen{};
    g_noticeOwner = frame_;
    // Set before Open because Open does not return until the notice is over. With no window given,
    // the timer is served by whichever message loop runs on this thread, here the one inside the
    // wait.
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, LookAtNotice);
    HWND card = Open(one);
    KillTimer(nullptr, timer);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(g_notice.visible);
    EXPECT_EQ(g_notice.text, TextLoad(IDS_VERSION_ONE));
    EXPECT_EQ(g_notice.lines, 3);
    EXPECT_EQ(ProgressWindowOf(frame_), nullptr);  // closed after the wait
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(Cards, StatusPanelShowsTheActiveCardsPathAndCounts) {
    std::vector<TestCard> one = cardtest::FourCompanies();
    one.resize(1);
    const std::string small = Data() + "\\SMALL";
    cardtest::Written w;
    ASSERT_TRUE(cardtest::WriteTestDatabase(small, one, &w));
    Start();
    HWND panel = GetFrameState(frame_)->statusPanel;
    ASSERT_NE(panel, nullptr);
    char cls[64] = "";
    GetClassNameA(panel, cls, sizeof cls);
    EXPECT_STREQ(cls, "StatusPanelClass");
    EXPECT_EQ(GetDlgCtrlID(panel), 1);
    StatusPanelView v = PanelView(frame_);
    EXPECT_EQ(v.path, "");
    EXPECT_EQ(v.details, "");

    HWND big = Open(base_);
    ASSERT_TRUE(big);
    v = PanelView(frame_);
    EXPECT_EQ(v.path, DbGetFileName(big));
    // Counted over the four companies of the data: 2 + 1 + 3 + 0 contacts. The small database
    // holds Harbour Print alone and brings in the singular, "1 record".
    EXPECT_EQ(v.details, "4 records and 6 contacts");
    HWND little = Open(small);
    ASSERT_TRUE(little);
    v = PanelView(frame_);
    EXPECT_EQ(v.path, DbGetFileName(little));
    EXPECT_EQ(v.details, "1 record and 2 contacts");
    SendMessageA(GetFrameState(frame_)->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(big), 0);
    // The panel is read after the waiting messages have been handled, so that an update which
    // follows the activation by a posted message is included.
    testsupport::PumpMessages();
    EXPECT_EQ(PanelView(frame_).details, "4 records and 6 contacts");

    // Mouse-over texts by section.
    RECT client;
    GetClientRect(panel, &client);
    const struct {
        int section;
        const char* hint;
    } hints[] = {{1, "The path of the current database"},
                 {2, "The number of records in the current Database"},
                 {4, "Todays appointments"},
                 {32, "Unread mail messages"}};
    for (const auto& h : hints) {
        CardRect r;
        ASSERT_TRUE(StatusSectionRect(h.section, Program().settings.statusPanel, client.right, client.bottom,
                                      CardUnitsNow(), &r));
        EXPECT_EQ(StatusPanelHint(panel, (r.left + r.right) / 2, (r.top + r.bottom) / 2), h.hint) << h.section;
    }
    // The point lies in the corner of the panel, outside the sections, where no hint belongs.
    EXPECT_EQ(StatusPanelHint(panel, 1, 1), "");
}

TEST_F(Cards, StatusPanelMarksTheUsersAppointmentsOfToday) {
    const std::string diary = NewDiary();
    HAPPDB cal = OPEN_APPOINT(diary.c_str(), "", "", 1);
    ASSERT_NE(cal, 0u);
    const int32_t today = TODAY();
    using App = cvnappdb::AppRecord;
    // Slots are half hours counted from midnight. 9:15 is minute 555 and falls into slot 18, 10:10
    // is minute 610 and falls into slot 20, so the slots between are marked too. The entry at
    // 13:00 has no length and still marks its one slot, 780 / 30 = 26.
    const struct {
        int32_t day;
        int16_t start, end;
        const char* owner;
    } apps[] = {
        {today, 9 * 60 + 15, 10 * 60 + 10, "ANNA"},  // slots 18, 19 and 20
        {today, 13 * 60, 13 * 60, "ANNA"},           // slot 26 only
        {today, 15 * 60, 16 * 60, "BEN"},            // another user's
        {today + 1, 11 * 60, 12 * 60, "ANNA"},       // tomorrow
    };
    for (const auto& a : apps) {
        uint8_t r[App::kSize] = {};
        codec::put<App::Date>(r, static_cast<uint32_t>(a.day));
        codec::put<App::Start>(r, static_cast<uint16_t>(a.start));
        codec::put<App::End>(r, static_cast<uint16_t>(a.end));
        codec::put_text<App::Owner>(r, a.owner);
        ASSERT_NE(ADD_APP(cal, r, 1), 0u);
    }
    using Task = cvnappdb::TaskRecord;
    // Two of the four count: the overdue one and the one due today whose flag is not the one for
    // completion. The completed task and tomorrow's are left out, which gives the "2" checked
    // below.
    const struct {
        int32_t due;
        uint16_t flags;
    } tasks[] = {{today - 2, 0}, {today, cvnappdb::kFlagComplete}, {today, 0x01}, {today + 1, 0}};
    for (const auto& t : tasks) {
        uint8_t r[Task::kSize] = {};
        codec::put<Task::Due>(r, static_cast<uint32_t>(t.due));
        codec::put<Task::Flags>(r, t.flags);
        codec::put_text<Task::Owner>(r, "ANNA");
        ASSERT_NE(ADD_TODO(cal, r, 1), 0u);
    }
    CLOSE_APPOINT(cal);

    Start();
    HWND panel = GetFrameState(frame_)->statusPanel;
    StatusPanelView v = PanelView(frame_);
    PanelSlots want = {};
    for (int slot : {18, 19, 20, 26}) want[slot] = 1;
    EXPECT_EQ(v.slots, want);
    EXPECT_TRUE(v.hasAppointments);
    EXPECT_EQ(v.alarm, "None");
    EXPECT_EQ(v.tasks, "2");
    // The clock stands at 8:00, which is slot 16, and the view begins three slots before the
    // current one, at 13.
    EXPECT_EQ(v.firstSlot, 16 - 3);

    // Painted into a memory bitmap: the columns of the appointment section
    // holding blue form one run per marked cell (black lines part the cells).
    RECT client;
    GetClientRect(panel, &client);
    CardRect bar;
    ASSERT_TRUE(StatusSectionRect(4, Program().settings.statusPanel, client.right, client.bottom, CardUnitsNow(),
                                  &bar));
    // From slot 13 on, 14 slots reach exactly to 26. With fewer in view the last marked cell would
    // lie outside the picture, and the count of blue runs would be wrong for that reason alone.
    ASSERT_GE(v.visibleSlots, 14);  // 26 is in view
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the screen's device context and not from the memory one: a new memory context
    // holds a one-colour bitmap, and a bitmap compatible with it would have no blue or yellow to
    // count.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    SendMessageA(panel, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    int blueRuns = 0, yellowColumns = 0;
    bool inBlue = false;
    for (int x = bar.left; x < bar.right; ++x) {
        bool blue = false, yellow = false;
        for (int y = bar.top; y < bar.bottom; ++y) {
            const COLORREF c = GetPixel(mem, x, y);
            blue |= c == RGB(0, 0, 255);
            yellow |= c == RGB(255, 255, 192);
        }
        // A run begins where a column with blue follows one without. Slots 18, 19 and 20 adjoin,
        // but the lines between the cells part them into three runs, and slot 26 makes the fourth.
        if (blue && !inBlue) ++blueRuns;
        inBlue = blue;
        yellowColumns += yellow;
    }
    // The bitmap has to be taken out of the context before it is deleted, as GDI does not delete
    // an object that is still selected.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    EXPECT_EQ(blueRuns, 4);
    EXPECT_GT(yellowColumns, 0);

    // The earlier and later buttons stop at midnight and at the last slot.
    for (int i = 0; i < 60; ++i) SendMessageA(panel, WM_COMMAND, kPanelEarlierId, 0);
    EXPECT_EQ(PanelView(frame_).firstSlot, 0);
    for (int i = 0; i < 60; ++i) SendMessageA(panel, WM_COMMAND, kPanelLaterId, 0);
    v = PanelView(frame_);
    // Sixty presses are more than the way to the end, and the view stops where the last slot is
    // its last visible one instead of running past the day.
    EXPECT_EQ(v.firstSlot, kPanelSlots - v.visibleSlots);

    // The 15-second timer reads the diary again.
    DeleteFileA((diary + ".APP").c_str());
    // The timer message is sent by hand, so the test need not wait. With the diary file gone the
    // panel must show an empty day and no tasks, not the values it read before.
    SendMessageA(panel, WM_TIMER, kPanelDiaryTimer, 0);
    v = PanelView(frame_);
    EXPECT_EQ(v.slots, PanelSlots{});
    EXPECT_FALSE(v.hasAppointments);
    EXPECT_EQ(v.tasks, "0");
}


// The picture of a resource bitmap of this program equals the canvas
// pixels at the given place.
bool ShowsPicture(const testsupport::Canvas& canvas, const char* name, const RECT& at) {
    HBITMAP picture = LoadBitmapA(GetModuleHandleA(nullptr), name);
    if (!picture) return false;
    BITMAP info = {};
    GetObjectA(picture, sizeof info, &info);
    // The picture is drawn into a canvas of its own, so both sides of the comparison go through
    // the same pixel format and the colours can be compared exactly.
    testsupport::Canvas alone(info.bmWidth, info.bmHeight);
    alone.Paint([&](HDC dc) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, picture);
        BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    });
    DeleteObject(picture);
    // A place of another size than the picture is a mismatch at once; the pixel loop below relies
    // on both having the same width and height.
    if (at.right - at.left != info.bmWidth || at.bottom - at.top != info.bmHeight) return false;
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            if (canvas.Pixel(at.left + x, at.top + y) != alone.Pixel(x, y)) return false;
    return true;
}

TEST_F(Cards, StatusPanelDrawsTheSectionPicturesAndTheButtonStates) {
    Start();
    ASSERT_NE(Open(base_), nullptr);
    HWND panel = GetFrameState(frame_)->statusPanel;
    RECT client;
    GetClientRect(panel, &client);
    testsupport::Canvas canvas(client.right, client.bottom);
    canvas.PrintClient(panel);
    const struct {
        int section;
        const char* picture;
    } pictures[] = {{kPanelDetails, "RecordNoBmp"},
                    {kPanelAlarm, "NextAlarmBmp"},
                    {kPanelTasks, "TasksTodayBmp"},
                    {kPanelMail, "UnreadMailBmp"}};
    for (const auto& p : pictures) {
        RECT at, value;
        ASSERT_TRUE(StatusPanelSectionParts(panel, p.section, &at, &value)) << p.picture;
        EXPECT_TRUE(ShowsPicture(canvas, p.picture, at)) << p.picture;
        EXPECT_LE(at.right, value.left) << "the value lies right of the picture";
    }

    // The scroll buttons are owner-drawn: normal and pressed pictures.
    const struct {
        int id;
        UINT state;
        const char* picture;
    } buttons[] = {{kPanelEarlierId, 0, "PrevYearBmp"},
                   {kPanelEarlierId, ODS_SELECTED, "SelPrevYearBmp"},
                   {kPanelLaterId, 0, "NextYearBmp"},
                   {kPanelLaterId, ODS_SELECTED, "SelNextYearBmp"}};
    for (const auto& b : buttons) {
        HWND button = GetDlgItem(panel, b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        testsupport::Canvas face(16, 16);
        // Windows would fill in this structure when a button needs drawing. Here it points to a
        // canvas of 16 by 16 pixels, so the pressed look can be tested without pressing the
        // button, and the message goes to the parent, which does the drawing.
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(b.id);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = b.state;
        item.hwndItem = button;
        item.hDC = face.dc();
        item.rcItem = {0, 0, 16, 16};
        SendMessageA(panel, WM_DRAWITEM, static_cast<WPARAM>(b.id), reinterpret_cast<LPARAM>(&item));
        EXPECT_TRUE(ShowsPicture(face, b.picture, item.rcItem)) << b.picture;
    }
}

// Stores an appointment of 30 minutes. alarmLead is the number of minutes the alarm comes before
// the start: 15 for a start at 7:45 means 7:30. A negative value leaves the alarm flag unset; 0
// would be an alarm at the start itself.
void AddAppointment(HAPPDB cal, int32_t day, int16_t start, const char* owner, int16_t alarmLead) {
    using App = cvnappdb::AppRecord;
    uint8_t r[App::kSize] = {};
    codec::put<App::Date>(r, static_cast<uint32_t>(day));
    codec::put<App::Start>(r, static_cast<uint16_t>(start));
    codec::put<App::End>(r, static_cast<uint16_t>(start + 30));
    codec::put_text<App::Owner>(r, owner);
    if (alarmLead >= 0) {
        codec::put<App::Flags>(r, cvnappdb::kFlagAlarm);
        codec::put<App::AlarmLead>(r, static_cast<uint16_t>(alarmLead));
    }
    ASSERT_NE(ADD_APP(cal, r, 1), 0u);
}

// The next alarm of today from now, the user's own, as STRTIME writes it;
// the 15-second timer reads the diary again.
TEST_F(Cards, StatusPanelShowsTheNextAlarmOfToday) {
    const std::string diary = NewDiary();
    HAPPDB cal = OPEN_APPOINT(diary.c_str(), "", "", 1);
    ASSERT_NE(cal, 0u);
    const int32_t today = TODAY();
    AddAppointment(cal, today, 7 * 60 + 45, "ANNA", 15);       // alarm 7:30, already past
    AddAppointment(cal, today, 8 * 60 + 30, "BEN", 10);        // another user's
    AddAppointment(cal, today, 9 * 60 + 30, "ANNA", 20);       // alarm 9:10
    AddAppointment(cal, today, 11 * 60, "ANNA", -1);           // no alarm
    AddAppointment(cal, today + 1, 8 * 60 + 30, "ANNA", 5);    // tomorrow
    CLOSE_APPOINT(cal);
    Start();
    char want[32] = "";
    // The first alarm that qualifies is 9:30 less 20 minutes. The one at 7:30 is over at eight
    // o'clock, the one at 8:20 belongs to another user, the 11:00 entry has none and the last is
    // tomorrow's.
    STRTIME(9 * 60 + 10, want);
    EXPECT_EQ(PanelView(frame_).alarm, want);

    // An earlier alarm added meanwhile shows at the next diary tick.
    cal = OPEN_APPOINT(diary.c_str(), "", "", 1);
    ASSERT_NE(cal, 0u);
    AddAppointment(cal, today, 8 * 60 + 40, "ANNA", 10);
    CLOSE_APPOINT(cal);
    // Still the old text: the panel does not watch the diary but keeps what it last read until its
    // timer message comes. After that it shows 8:40 less 10 minutes.
    EXPECT_EQ(PanelView(frame_).alarm, want);
    SendMessageA(GetFrameState(frame_)->statusPanel, WM_TIMER, kPanelDiaryTimer, 0);
    STRTIME(8 * 60 + 30, want);
    EXPECT_EQ(PanelView(frame_).alarm, want);
}

// A hidden window of a suite program's frame class, so that launching
// the program brings it forward instead of starting it.
struct StandInFrame {
    explicit StandInFrame(const char* cls, WNDPROC proc = DefWindowProcA) : cls_(cls) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = cls;
        RegisterClassA(&wc);
        // Created without WS_VISIBLE, so a test can tell by IsWindowVisible whether the program
        // was brought forward.
        window = CreateWindowA(cls, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~StandInFrame() {
        // The window goes first, because Windows does not unregister a class that still has
        // windows.
        DestroyWindow(window);
        UnregisterClassA(cls_, GetModuleHandleA(nullptr));
    }
    HWND window = nullptr;
    // Just the pointer is kept, for the destructor, so the class name has to outlive the object;
    // the tests pass literals.
    const char* cls_;
};

// Gives the centre of the part of a section that shows the value, in the panel's client
// coordinates, which is what a mouse message carries.
POINT ValuePoint(HWND panel, int section) {
    RECT picture, value;
    EXPECT_TRUE(StatusPanelSectionParts(panel, section, &picture, &value)) << section;
    return {(value.left + value.right) / 2, (value.top + value.bottom) / 2};
}

void DoubleClick(HWND panel, int section) {
    const POINT at = ValuePoint(panel, section);
    SendMessageA(panel, WM_LBUTTONDBLCLK, 0, MAKELPARAM(at.x, at.y));
}

// A mail program's frame that answers the unread-mail question, busy
// while g_mailChecking is set.
bool g_mailChecking = false;
// Plays the mail program's side of the exchange: a question that decodes as kUnreadMail is
// answered with 1 while it checks for mail and with 0 otherwise. Other messages go to the default
// procedure, which the window needs for its creation and for being shown.
LRESULT CALLBACK MailProgramStandIn(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    suitemsg::Received in;
    if (m == WM_COPYDATA && suitemsg::Decode(wp, lp, &in) && in.code == suitemsg::kUnreadMail) {
        uint8_t answer[suitemsg::UnreadMail::kSize] = {};
        codec::put<suitemsg::UnreadMail::Answer>(answer, g_mailChecking ? 1 : 0);
        suitemsg::Reply(in, answer, sizeof answer);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// The unread count comes from the user's mailbox; the 60-second timer
// reads it again once the check interval has passed (default 10 minutes,
// the clock must pass it) and keeps it while the mail program checks for
// new mail; a double click brings up the mail program only while there is
// unread mail.
TEST_F(Cards, StatusPanelFollowsTheUnreadMailOnItsMinuteTimer) {
    Start();
    HWND panel = GetFrameState(frame_)->statusPanel;
    EXPECT_EQ(PanelView(frame_).mail, "0");
    g_mailChecking = false;
    StandInFrame mail("ZmailWClass", MailProgramStandIn);
    DoubleClick(panel, kPanelMail);
    EXPECT_FALSE(IsWindowVisible(mail.window)) << "nothing to read";

    // The recipients are a list of texts closed by an extra null. The \0 in the literal together
    // with the literal's own null makes the list end after one name.
    ASSERT_EQ(SEND_NOTELIST("ANNA\0", "first", "text"), 1);
    // Each message stands for one minute. With the default interval of 10 the tenth tick just
    // reaches it and must not read yet; the eleventh passes it and brings the new count.
    for (int tick = 1; tick <= 10; ++tick) {
        SendMessageA(panel, WM_TIMER, kPanelMailTimer, 0);
        ASSERT_EQ(PanelView(frame_).mail, "0") << tick;
    }
    SendMessageA(panel, WM_TIMER, kPanelMailTimer, 0);
    EXPECT_EQ(PanelView(frame_).mail, "1");

    inst_.SetProfile("Mail Monitor", "iCheckInterval", "1");
    ASSERT_EQ(SEND_NOTELIST("ANNA\0", "second", "text"), 1);
    g_mailChecking = true;
    // With the interval at 1 the second of these ticks would already be due, but the mail program
    // says that it is busy, so the old count stays through all four.
    for (int tick = 1; tick <= 4; ++tick) SendMessageA(panel, WM_TIMER, kPanelMailTimer, 0);
    EXPECT_EQ(PanelView(frame_).mail, "1") << "kept while the mail program checks";
    g_mailChecking = false;
    SendMessageA(panel, WM_TIMER, kPanelMailTimer, 0);
    // The first tick after the mail program has finished still keeps the old count; the next one
    // passes the interval of one minute and reads 2.
    EXPECT_EQ(PanelView(frame_).mail, "1");
    SendMessageA(panel, WM_TIMER, kPanelMailTimer, 0);
    EXPECT_EQ(PanelView(frame_).mail, "2");

    DoubleClick(panel, kPanelMail);
    EXPECT_TRUE(IsWindowVisible(mail.window));
}

std::vector<std::string> g_timeExecutes;
// Plays the time manager's command service. It accepts a connection for the topic COMMAND alone
// and notes each command with its full length, including the closing null; the answer 1 reports
// the command as done.
LONG WINAPI TimeCommandServer(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR, UINT16*, void* data,
                              DWORD length, DWORD, DWORD) {
    if (code == CVNDDE_CONNECT) return lstrcmpiA(topic, "COMMAND") == 0;
    if (code == CVNDDE_EXECUTE) {
        g_timeExecutes.emplace_back(static_cast<const char*>(data), length);
        return 1;
    }
    return 0;
}

// Double clicks: today's appointments and the alarm show today in the time
// manager, the tasks its task list, each only when there is something to
// show; the path opens a database into the active card.
TEST_F(Cards, StatusPanelDoubleClicksOpenWhatTheSectionsShow) {
    const std::string diary = NewDiary();
    std::vector<TestCard> one = cardtest::FourCompanies();
    one.resize(1);
    const std::string small = Data() + "\\SMALL";
    ASSERT_TRUE(cardtest::WriteTestDatabase(small, one, nullptr));
    Start();
    HWND panel = GetFrameState(frame_)->statusPanel;
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);

    const LPCSTR topics[] = {"COMMAND"};
    CVNDDESERVICE ztime =
        DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZTIME", topics, 1, TimeCommandServer, nullptr, nullptr);
    ASSERT_NE(ztime, 0u);
    // Stands in for the main window of the time manager, so that the double clicks find it running
    // and do not start the real program.
    StandInFrame time("ZTIMEMainClass");
    const int sections[] = {kPanelAppointments, kPanelAlarm, kPanelTasks};
    g_timeExecutes.clear();
    for (int section : sections) DoubleClick(panel, section);
    EXPECT_TRUE(g_timeExecutes.empty()) << "an empty diary shows nothing";

    HAPPDB cal = OPEN_APPOINT(diary.c_str(), "", "", 1);
    ASSERT_NE(cal, 0u);
    // One appointment with an alarm gives something to show to two of the sections, and the task
    // below serves the third. The panel learns of them by the timer message that follows, after
    // the diary has been closed.
    AddAppointment(cal, TODAY(), 9 * 60, "ANNA", 15);
    using Task = cvnappdb::TaskRecord;
    uint8_t task[Task::kSize] = {};
    codec::put<Task::Due>(task, static_cast<uint32_t>(TODAY()));
    codec::put_text<Task::Owner>(task, "ANNA");
    ASSERT_NE(ADD_TODO(cal, task, 1), 0u);
    CLOSE_APPOINT(cal);
    SendMessageA(panel, WM_TIMER, kPanelDiaryTimer, 0);
    for (int section : sections) DoubleClick(panel, section);
    DDEUNREGISTERSERVICE(ztime);
    // The lengths are given so that the closing null is part of the expected text: 11 characters
    // and 1 for [ViewToday], 14 and 1 for [ViewTaskList]. The appointments and the alarm send the
    // same command, hence the repeat.
    const std::vector<std::string> want = {std::string("[ViewToday]", 12), std::string("[ViewToday]", 12),
                                           std::string("[ViewTaskList]", 15)};
    EXPECT_EQ(g_timeExecutes, want);
    EXPECT_EQ(Boxes("Unable to connect to ZTIME.COMMAND"), 0);

    // The details section does nothing; the path picks a database.
    DoubleClick(panel, kPanelDetails);
    DialogDriver driver;
    driver.Expect("Select database to open", [&](DialogControl& d) {
        d.SetText(1100, Set(small));
        d.Click(IDOK);
    });
    DoubleClick(panel, kPanelPath);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    // The database was opened into the card that was already active; unlike the File Open command,
    // a double click on the path makes no new card.
    EXPECT_EQ(Active(), card);
    EXPECT_EQ(DbGetFileName(card), LowerAscii(Set(small)));
    EXPECT_EQ(PanelView(frame_).details, "1 record and 2 contacts");
}

}  // namespace
}  // namespace contact
