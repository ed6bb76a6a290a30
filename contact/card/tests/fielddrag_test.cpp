// Field drag and drop with mouse messages sent to the cards and the MDI
// client of a frame in this process, and the record copy between the
// databases of two cards, on a throw-away installation.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "contact/card/fielddrag.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/geometry.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/logic/selcriteria.h"

namespace contact {
namespace {

using namespace cardfixture;

// Fields of the test databases.
constexpr int kCompany = 0, kStreet = 3, kOffice = 8, kOther = 9, kAccount = 26, kBirthday = 17, kPhone = 59;

// A field of the record with its primary contact, as another program reads it.
std::string Value(const std::string& set, uint32_t record, int field) {
    // Opens its own connection to the database, so the result is what has been written there and
    // not what a card happens to show.
    Peer peer(set);
    auto c = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(c.get());
    // Fields kept with the contact need a contact number, so the record's primary contact is
    // looked up for them. Fields of the record itself are read with contact 0.
    const uint32_t contact = FieldInContact(field) ? READ_PRIMARYCONTACT(peer.db, c.get(), record) : 0;
    return peer.Text(record, field, contact);
}

// Kinds of the record's events (1 Modify).
std::vector<uint16_t> Kinds(const std::string& set, uint32_t record) {
    // Gives one kind per event, in the order Events returns them, so a test can compare the length
    // as well as the content.
    std::vector<uint16_t> out;
    for (const std::vector<uint8_t>& e : Peer(set).Events(record))
        out.push_back(codec::get_u16(e.data(), cvndb::HistoryHead::kKind));
    return out;
}

// Gives the tests two databases to drag between: base_, whose numbers are in the inherited w_, and
// other_, whose record and contact numbers are in wo_. The helpers turn a field number into a
// point on a card and play a whole drag through window messages.
class FieldDrag : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        // ReplyBoxes answers message boxes with g_reply, so a test chooses its answer by setting
        // this before the drag. It is set here so that an answer left by an earlier test does not
        // carry over.
        g_reply = IDOK;
        CvnMsgSetScript(ReplyBoxes, nullptr);
        other_ = Data() + "\\OTHER";
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may index wo_
        // without checking it.
        ASSERT_TRUE(cardtest::WriteTestDatabase(other_, cardtest::FourCompanies(), &wo_));
    }
    // Searches the placements without changing the side the card shows, which ShowField does.
    // Gives -1 when no side holds the field.
    static int SideOf(HWND card, int field) {
        for (int side = 0; side < static_cast<int>(CardWord(card, kSlotSides)); ++side)
            for (int i = 0; i < CardPlacementCount(card, side); ++i)
                if (CardGetFieldPlacement(card, side, i).field == field) return side;
        return -1;
    }
    // Shows the side that holds the field; the middle of its value in the
    // card's client coordinates.
    static POINT ShowField(HWND card, int field) {
        CardUnits u = CardUnitsNow();
        for (int side = 0; side < static_cast<int>(CardWord(card, kSlotSides)); ++side)
            for (int i = 0; i < CardPlacementCount(card, side); ++i) {
                Placement p = CardGetFieldPlacement(card, side, i);
                if (p.field != field) continue;
                // The side has to be showing before a message is sent to the point, because the
                // same coordinates belong to a different field on another side.
                EXPECT_TRUE(CardShowSide(card, side));
                CardRect v = ValueRect(u, FieldCell(u, p));
                return POINT{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
            }
        // ASSERT macros need a function returning void, so the failure is only recorded here. The
        // caller goes on with the point (0, 0).
        ADD_FAILURE() << "field " << field << " is on no side";
        return POINT{};
    }
    // Presses the button on field s of from, moves, brings `to` up and lets
    // the button go on its field t (with Ctrl: keys has MK_CONTROL).
    bool Drag(HWND from, int s, HWND to, int t, WPARAM keys = 0, UINT up = WM_LBUTTONUP) {
        // The press goes to the source card, but the move and the release go to the MDI client,
        // which holds the mouse capture during a drag. Each point must therefore be in the
        // coordinates of the window that receives it.
        HWND client = FrameGetClient(frame_);
        CardActivate(from);
        POINT p = ShowField(from, s);
        SendMessageA(from, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(client, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(3, 3));
        EXPECT_TRUE(GetFrameState(frame_)->flags & kFrameFieldDrag);
        EXPECT_EQ(GetCapture(), client);
        // Puts the target above the other cards so that none of them covers the drop point.
        // SWP_NOACTIVATE leaves the source card active, as it was when the button went down.
        SetWindowPos(to, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Comes after the press on purpose: when both fields are on one card, this may turn the
        // card to another side, and the source field must have been picked up by then.
        POINT q = ShowField(to, t);
        MapWindowPoints(to, client, &q, 1);
        // Ctrl is given twice, in the keyboard state and in the message's key flags, so both agree
        // at the moment of the drop. The state lasts until the function returns.
        testsupport::KeyboardState held((keys & MK_CONTROL) ? testsupport::kCtrl : testsupport::kNoModifiers);
        SendMessageA(client, up, keys, MAKELPARAM(q.x, q.y));
        EXPECT_FALSE(GetFrameState(frame_)->flags & kFrameFieldDrag);
        EXPECT_NE(GetCapture(), client);
        return true;
    }
    uint32_t Record(int n) const { return w_.records[static_cast<size_t>(n)]; }

    std::string other_;
    cardtest::Written wo_;
};

// Runs three drops in a row on one record, each starting from what the last one left: a move from
// office to street, a copy from street to the other phone, and a drop of street on itself.
TEST_F(FieldDrag, OnOneCardAMoveEmptiesTheSourceAndCtrlCopies) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(Field(card, kOffice), "5550 4411");
    const size_t events = Kinds(Set(base_), Record(0)).size();

    Drag(card, kOffice, card, kStreet);
    EXPECT_EQ(Field(card, kStreet), "5550 4411");
    EXPECT_EQ(Field(card, kOffice), "");
    {
        Peer peer(Set(base_));
        EXPECT_EQ(Value(Set(base_), Record(0), kStreet), "5550 4411");
        EXPECT_EQ(Value(Set(base_), Record(0), kOffice), "");
        // One accepted edit: a Modify event for each of the two fields.
        EXPECT_EQ(Kinds(Set(base_), Record(0)), std::vector<uint16_t>(events + 2, 1));
        // Another connection can lock the record, so the edit made by the drop has released its
        // own lock.
        EXPECT_TRUE(peer.Lockable(Record(0)));
    }
    // Ctrl copies; the right button drops as well.
    Drag(card, kStreet, card, kOther, MK_CONTROL, WM_RBUTTONUP);
    EXPECT_EQ(Field(card, kOther), "5550 4411");
    EXPECT_EQ(Field(card, kStreet), "5550 4411");
    EXPECT_EQ(Value(Set(base_), Record(0), kOther), "5550 4411");
    EXPECT_EQ(Beeps(), 0);

    // Dropped where it came from: nothing, silently.
    Drag(card, kStreet, card, kStreet);
    EXPECT_EQ(Beeps(), 0);
    // Two events come from the move, which changes source and target, and one from the copy, which
    // changes the target only. The drop on the same field adds none.
    EXPECT_EQ(Kinds(Set(base_), Record(0)).size(), events + 3);
}

// Sends the messages one by one instead of calling Drag, because the status text, the cursor and
// the shown side are checked while the drag is still going on.
TEST_F(FieldDrag, CursorHintSidesAndEscapeDuringADrag) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    HWND client = FrameGetClient(frame_);
    POINT p = ShowField(card, kOffice);
    const int side = static_cast<int>(CardWord(card, kSlotSide));
    SendMessageA(card, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(client, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_TRUE(GetFrameState(frame_)->flags & kFrameFieldDrag);
    EXPECT_EQ(g_status.back(), "Move and drop into another field, hold Ctrl down to keep original copy");
    EXPECT_EQ(GetCursor(), Program().dragCursors[1]);  // FMOVE
    // The key flags of each move choose the cursor, so it follows Ctrl while the drag is under
    // way.
    SendMessageA(client, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(4, 4));
    EXPECT_EQ(GetCursor(), Program().dragCursors[0]);  // FCOPY
    {
        testsupport::KeyboardState ctrl(testsupport::kCtrl);
        const int next = side == 0 ? 1 : 0;
        // The digit keys count sides from 1: with side 0 showing, next is 1 and the key sent is
        // '2'.
        SendMessageA(card, WM_KEYDOWN, '1' + next, 0);
        EXPECT_EQ(CardWord(card, kSlotSide), next);
        SendMessageA(card, WM_KEYUP, VK_CONTROL, 0);
    }
    Key(card, VK_ESCAPE);  // through the message loop's filters
    EXPECT_FALSE(GetFrameState(frame_)->flags & kFrameFieldDrag);
    EXPECT_NE(GetCapture(), client);
    // The button going up afterwards drops nothing.
    SendMessageA(client, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(Field(card, kOffice), "5550 4411");
    EXPECT_EQ(Beeps(), 0);
    // Dropped on another side the drag's own field moves.
    p = ShowField(card, kOffice);
    SendMessageA(card, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(client, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3));
    const int phoneSide = SideOf(card, kPhone);
    // The rest of the test needs the two fields on different sides. Otherwise the key would not
    // have to turn the card during the drag.
    ASSERT_NE(phoneSide, SideOf(card, kOffice));
    {
        testsupport::KeyboardState ctrl(testsupport::kCtrl);
        SendMessageA(card, WM_KEYDOWN, '1' + phoneSide, 0);
    }
    ASSERT_EQ(CardWord(card, kSlotSide), phoneSide);
    POINT q = ShowField(card, kPhone);
    MapWindowPoints(card, client, &q, 1);
    // The Ctrl state ended with the block above and the message carries no key flags, so this drop
    // is a move and the office field ends up empty.
    SendMessageA(client, WM_LBUTTONUP, 0, MAKELPARAM(q.x, q.y));
    EXPECT_EQ(Value(Set(base_), Record(0), kPhone), "5550 4411");
    EXPECT_EQ(Value(Set(base_), Record(0), kOffice), "");
    EXPECT_EQ(Beeps(), 0);

    // Without a drag the card takes no keys.
    testsupport::KeyboardState ctrl(testsupport::kCtrl);
    SendMessageA(card, WM_KEYDOWN, '1' + side, 0);
    // The card still shows the side of the phone field, which differs from side, so the test would
    // see it if the key had turned the card.
    EXPECT_NE(CardWord(card, kSlotSide), side);
}

TEST_F(FieldDrag, RefusedDropsBeepAndChangeNothing) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    HWND second = OpenAt(base_, 2, 0);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(second, nullptr);
    const size_t events = Kinds(Set(base_), Record(0)).size();
    // The hooks set up a reason for refusal before the drag and take it back afterwards. Both
    // receive the second card, and a null pointer means there is nothing to do.
    struct Case {
        const char* name;
        int s, t;
        void (*before)(HWND second);
        void (*after)(HWND second);
    } cases[] = {
        {"date on text", kBirthday, kStreet, nullptr, nullptr},
        {"text on date", kOffice, kBirthday, nullptr, nullptr},
        {"read-only card", kOffice, kStreet, [](HWND c) { SetCardWord(c, kSlotReadOnly, 1); },
         [](HWND c) { SetCardWord(c, kSlotReadOnly, 0); }},
        {"without the modify right, also while a macro plays",
         kOffice, kStreet,
         [](HWND) {
             // Clears bit 13 alone by masking with 0xDFFF. The other rights stay as they are, and
             // the matching hook sets the bit again.
             Program().rights[0] &= static_cast<uint16_t>(~(1u << 13));
             Program().playing = true;
         },
         [](HWND) {
             Program().rights[0] |= static_cast<uint16_t>(1u << 13);
             Program().playing = false;
         }},
    };
    for (const Case& c : cases) {
        // The two cases with unlike field types stay on the first card. The office to street cases
        // go to the second card, so the read-only mark sits on the target and not on the source.
        HWND target = c.s == kOffice && c.t == kStreet ? second : card;
        if (c.before) c.before(second);
        // The beep counter keeps running through the test, so each case compares it with the value
        // just before its drag.
        const int beeps = Beeps();
        Drag(card, c.s, target, c.t);
        EXPECT_EQ(Beeps(), beeps + 1) << c.name;
        if (c.after) c.after(second);
        EXPECT_EQ(Field(card, kOffice), "5550 4411") << c.name;
        EXPECT_EQ(Field(second, kStreet), "") << c.name;
    }
    // A card in an edit takes no drop.
    CardActivate(second);
    Command(CMD_MODIFY);
    ASSERT_EQ(CardGetKind(second), 2);
    const int beeps = Beeps();
    Drag(card, kOffice, second, kStreet);
    EXPECT_EQ(Beeps(), beeps + 1);
    Peer peer(Set(base_));
    EXPECT_EQ(Value(Set(base_), Record(0), kOffice), "5550 4411");
    EXPECT_EQ(Value(Set(base_), Record(2), kStreet), "");
    // No refused drop may leave an event on the source record, including those whose target was a
    // field of that same record.
    EXPECT_EQ(Kinds(Set(base_), Record(0)).size(), events);
    EXPECT_TRUE(peer.Lockable(Record(0)));
}

// Answers No to a move and to a copy, which ask with different texts, and then Yes to the same
// copy to show that the answer alone made the difference.
TEST_F(FieldDrag, ConfirmationAnsweredNoLeavesBothRecords) {
    Start();
    Program().confirmDragField = 1;
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    g_reply = IDNO;
    Drag(card, kOffice, card, kStreet);
    Drag(card, kOffice, card, kStreet, MK_CONTROL);
    EXPECT_EQ(Boxes("Confirm move?"), 1);
    EXPECT_EQ(Boxes("Confirm copy?"), 1);
    Peer peer(Set(base_));
    EXPECT_EQ(Value(Set(base_), Record(0), kOffice), "5550 4411");
    EXPECT_EQ(Value(Set(base_), Record(0), kStreet), "");
    EXPECT_TRUE(peer.Lockable(Record(0)));
    g_reply = IDYES;
    Drag(card, kOffice, card, kStreet, MK_CONTROL);
    EXPECT_EQ(Value(Set(base_), Record(0), kStreet), "5550 4411");
    Program().confirmDragField = 0;
}

TEST_F(FieldDrag, AMoveToACardOnAnotherDatabaseWritesBothAndClaimsTheSource) {
    Start();
    HWND from = OpenAt(base_, 0, 0);
    HWND to = Open(other_);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // Takes the target card to the second company of the other database, so the two cards show
    // different companies and a value written to the wrong one would be noticed.
    ASSERT_TRUE(SearchGotoRecordCard(to, static_cast<int32_t>(wo_.records[1]), static_cast<int32_t>(wo_.contacts[1][0])));
    CardRefreshRecord(to);
    ASSERT_EQ(Field(to, kCompany), "Blue Gum Landscaping");

    // A move would write the source: not out of a read-only card.
    SetCardWord(from, kSlotReadOnly, 1);
    const int beeps = Beeps();
    Drag(from, kOffice, to, kStreet);
    EXPECT_EQ(Beeps(), beeps + 1);
    SetCardWord(from, kSlotReadOnly, 0);
    EXPECT_EQ(Value(Set(other_), wo_.records[1], kStreet), "");

    // While another program holds the source record the move is refused
    // before anything changes.
    {
        // A separate connection plays the other program. The lock must be given back before the
        // block ends, since the same move is expected to succeed further down.
        Peer holder(Set(base_));
        auto r = std::make_unique<cvndb::RecordImage>();
        ASSERT_TRUE(LOCK_RECORD(holder.db, r.get(), Record(0), 77));
        Drag(from, kOffice, to, kStreet);
        UNLOCK_RECORD(holder.db, r.get(), Record(0));
    }
    EXPECT_EQ(Value(Set(other_), wo_.records[1], kStreet), "");
    EXPECT_EQ(Value(Set(base_), Record(0), kOffice), "5550 4411");
    // The refused move must not leave the target record locked either, although the obstacle was
    // on the source's side.
    EXPECT_TRUE(Peer(Set(other_)).Lockable(wo_.records[1]));

    Drag(from, kOffice, to, kStreet);
    {
        Peer a(Set(base_)), b(Set(other_));
        EXPECT_EQ(Value(Set(other_), wo_.records[1], kStreet), "5550 4411");
        EXPECT_EQ(Value(Set(base_), Record(0), kOffice), "");
        EXPECT_TRUE(a.Lockable(Record(0)));
        EXPECT_TRUE(b.Lockable(wo_.records[1]));
        EXPECT_FALSE(Kinds(Set(base_), Record(0)).empty());
        EXPECT_FALSE(Kinds(Set(other_), wo_.records[1]).empty());
    }
    // Both open cards must show the result as well, not just the databases.
    EXPECT_EQ(Field(to, kStreet), "5550 4411");
    EXPECT_EQ(Field(from, kOffice), "");
    // The target was raised and written to, yet the source card is still the active one.
    EXPECT_EQ(Active(), from);

    // A copy leaves the source as it is.
    Drag(from, kCompany, to, kOther, MK_CONTROL);
    EXPECT_EQ(Value(Set(other_), wo_.records[1], kOther), "Harbour Print");
    EXPECT_EQ(Value(Set(base_), Record(0), kCompany), "Harbour Print");
}

TEST_F(FieldDrag, RecordCopyIntoALevelZeroDatabaseAndFromARestrictedCard) {
    const std::string flat = Data() + "\\FLAT";
    // Written without any companies, so the one record counted later can only come from the copy.
    ASSERT_TRUE(cardtest::WriteTestDatabase(flat, {}, nullptr, 0));
    Start();
    HWND from = OpenAt(base_, 0, 0);
    HWND same = OpenAt(base_, 1, 0);
    HWND to = Open(flat);
    ASSERT_TRUE(from && same && to);

    int32_t record = -1, contact = -1;
    // Both cards are on the same database, which the record copy refuses. The count of four shows
    // that no duplicate was added.
    EXPECT_FALSE(CardCopyRecordTo(from, same, &record, &contact));
    EXPECT_EQ(Value(Set(base_), Record(0), kCompany), "Harbour Print");
    EXPECT_EQ(COUNT_RECORDS(Peer(Set(base_)).db), 4u);

    // The restriction is set on the source card for the duration of the copy only. It makes the
    // account field arrive empty, while the source database keeps its value.
    SetCardWord(from, kSlotRestricted, 1);
    ASSERT_TRUE(CardCopyRecordTo(from, to, &record, &contact));
    SetCardWord(from, kSlotRestricted, 0);
    ASSERT_NE(record, 0);
    ASSERT_NE(contact, 0);
    EXPECT_EQ(COUNT_RECORDS(Peer(Set(flat)).db), 1u);
    EXPECT_EQ(Value(Set(flat), static_cast<uint32_t>(record), kCompany), "Harbour Print");
    EXPECT_EQ(Value(Set(flat), static_cast<uint32_t>(record), kAccount), "");   // hidden
    EXPECT_EQ(Value(Set(flat), static_cast<uint32_t>(record), kPhone), "");     // of levels 1 and 2
    EXPECT_EQ(Value(Set(flat), static_cast<uint32_t>(record), kOffice), "5550 4411");
    EXPECT_EQ(Value(Set(base_), Record(0), kAccount), "ACC-Har");
}

TEST_F(FieldDrag, SelectedRecordsAreCopiedAndTheScanEndsTheSourcesRecord) {
    Start();
    HWND from = OpenAt(base_, 0, 0);
    HWND to = Open(other_);
    ASSERT_TRUE(from && to);
    std::vector<uint8_t> criteria(SelCriteriaLayout::kMemorySize);
    // The block is reset before the flag and the bounds are put in, as a reset afterwards would
    // wipe them out.
    SelResetCriteria(criteria.data());
    codec::put<SelCriteriaLayout::Restricted>(criteria.data(), 1);
    // The bounds are compared as text: "Blue Gum" sorts after "B" and "Swan Valley" before "T", so
    // both ends of the wanted range are inside.
    ASSERT_TRUE(SelSetFieldText(criteria.data(), kCompany, SelBound::kFrom, "B"));
    ASSERT_TRUE(SelSetFieldText(criteria.data(), kCompany, SelBound::kTo, "T"));
    ASSERT_TRUE(CardCopySelectedRecords(frame_, from, to, criteria.data()));
    // The scan uses the source card to walk through the records, so the card is left without a
    // current record and a caller cannot count on the one it showed before.
    EXPECT_FALSE(CardHasRecord(from));
    Peer peer(Set(other_));
    // Blue Gum, Harbour Print and Swan Valley again, with their contacts.
    EXPECT_EQ(COUNT_RECORDS(peer.db), 4u + 3u);
    // The target held six contacts, and the three copied records bring 1, 2 and 3 more, which
    // makes twelve.
    EXPECT_EQ(COUNT_CONTACTS(peer.db), 6u + 1u + 2u + 3u);
    // The frame must accept input again once the copy has returned.
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

}  // namespace
}  // namespace contact
