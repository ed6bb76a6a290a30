// The notepads over a card in this process: typing into a note window and
// saving with Ctrl+Enter, the blocks read back through the engine, the
// save question for each changed notepad in order with Cancel keeping
// all, a record another user holds, and the stamp dialog.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "common/bytecodec.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/cardmacros.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/card.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/notes/logic/notestore.h"
#include "contact/notes/notes.h"
#include "controls/cvnctl_date.h"
#include "controls/cvnctl_time.h"

namespace contact {
namespace {

using cardfixture::CardsFixture;

// Answers of the boxes, in order; every box (not the beeps) is kept.
std::deque<int> g_answers;
// The texts of the boxes shown, in order, so a test can check both how many questions came and
// what they said.
std::vector<std::string> g_asked;
// Beeps take no answer from the queue and are not kept; otherwise one beep would shift every later
// answer to the wrong question. With the queue empty a box gets IDOK.
int CALLBACK Answer(const CvnMsgShown* shown, void*) {
    if (shown->kind == CVNMSG_BEEP) return IDOK;
    g_asked.push_back(shown->text ? shown->text : "");
    if (g_answers.empty()) return IDOK;
    int a = g_answers.front();
    g_answers.pop_front();
    return a;
}

// Works on the first record's card through real windows and messages. What was saved is read back
// over a database handle of its own, apart from the buffers behind the windows.
class NotepadTest : public CardsFixture {
protected:
    // The two queues are globals and outlive a test, so they are emptied here. BERT is added
    // before Start(), and the box script is set last, so boxes shown while the card opens are not
    // kept.
    void SetUp() override {
        CardsFixture::SetUp();
        g_answers.clear();
        g_asked.clear();
        bert_ = inst_.AddUser("BERT", "Bert Olsen", testsupport::AllRights());
        Start();
        card_ = OpenAt(base_, 0, 0);
        ASSERT_NE(nullptr, card_);
        CvnMsgSetScript(Answer, nullptr);
    }
    HWND Notes() { return NoteFrameOfCard(card_); }
    // Looked up anew at each use, because changing the notepad changes the active note window.
    HWND Note() { return NoteActiveNoteWindow(Notes()); }
    // Sends WM_CHAR straight to the active note window, whatever has the focus. The cast keeps
    // codes above 0x7F from being sign-extended.
    void Type(const std::string& text) {
        for (char c : text) SendMessageA(Note(), WM_CHAR, static_cast<unsigned char>(c), 1);
    }
    // The notepad's text as stored, read through the engine.
    std::string Stored(int pad) {
        HDB db = OPEN_DB(Set(base_).c_str());
        if (!db) return "<no database>";
        auto rec = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(rec.get());
        // A failure comes back as a readable text, so a comparison in the test shows which step
        // failed.
        std::string text = "<no record>";
        if (READ_RECORD(db, rec.get(), w_.records[0], -1) == cvndb::kDbOk) {
            char name[MAX_PATH] = "";
            CVNTEMPFILENAME(name);
            auto b = notes::NoteBufferOpen(db, w_.records[0], *rec, pad, false, nullptr, 0xFFFF, name);
            text = b ? std::string() : "<no buffer>";
            if (b) {
                notes::NoteBufferGotoStart(*b);
                // Each step forward leaves the bytes it passed just before the caret, where they
                // are copied from: 40 for a stamp, otherwise one. 0 means the end of the text.
                while (notes::NoteBufferStepForward(*b) > 0) {
                    int n = notes::NoteBufferIsStampAt(*b, b->caret - 40) && b->caret >= 40 ? 40 : 1;
                    text.append(reinterpret_cast<const char*>(b->text.data()) + b->caret - n, n);
                }
                // The buffer is handed over with std::move and must not be used afterwards. It was
                // opened on db, so it is closed before the database.
                notes::NoteBufferClose(std::move(b), false);
            }
        }
        CLOSE_DB(db);
        return text;
    }
    HWND card_ = nullptr;
    // BERT's user id, the holder of the lock in the test with another user.
    int32_t bert_ = 0;
};

// One vertical scroll bar: the note window's, none on the client around it.
TEST_F(NotepadTest, OnlyTheNoteWindowHasAScrollBar) {
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    ASSERT_NE(nullptr, Note());
    HWND client = GetParent(Note());
    EXPECT_EQ(GetWindowLongA(client, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    EXPECT_NE(GetWindowLongA(Note(), GWL_STYLE) & WS_VSCROLL, 0);
}

// Opening puts a stamp in front of the typed text, so the stored text has the stamp in bytes 0 to
// 39, a line break at 40 and then the typed lines.
TEST_F(NotepadTest, TypedLinesAreSavedWithTheOpeningStampAndReadBack) {
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    EXPECT_EQ(kChildNotepad, CardGetKind(card_));
    ASSERT_NE(nullptr, Note());
    // The buffer goes with its note window, so b is not touched after Ctrl+Enter has closed the
    // notepads.
    notes::NoteBuffer* b = NoteWindowBuffer(Note());
    ASSERT_NE(nullptr, b);
    EXPECT_FALSE(b->changed);  // the opening stamp alone changes nothing
    Type("First line");
    Key(Note(), VK_RETURN);
    Type("Second line");
    EXPECT_TRUE(b->changed);
    Key(Note(), VK_RETURN, testsupport::kCtrl);  // Save
    EXPECT_EQ(nullptr, Notes());
    EXPECT_EQ(0, CardGetKind(card_));
    std::string text = Stored(0);
    ASSERT_GE(text.size(), 41u);
    EXPECT_EQ(12, text[0]);
    EXPECT_EQ(13, text[39]);
    // The user text starts at byte 7 and is filled up with zeros, so reading it as a C string ends
    // after the name.
    EXPECT_EQ("ANNA", std::string(text.c_str() + 7));
    EXPECT_EQ("\nFirst line\nSecond line", text.substr(40));

    // The next opening adds a stamp below; Quit keeps the stored text.
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    Type("dropped");
    g_answers = {IDNO};
    Key(Note(), 'Q', testsupport::kCtrl);
    EXPECT_EQ(nullptr, Notes());
    ASSERT_EQ(1u, g_asked.size());
    // Neither the typed word nor the second opening's stamp has reached the database.
    EXPECT_EQ(text, Stored(0));
}

// Yes to the first question must not save at once: when the second is cancelled, both notepads
// stay open and nothing is stored for either.
TEST_F(NotepadTest, ChangedNotepadsAreAskedInOrderAndCancelKeepsThemOpen) {
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    Type("one");
    NoteGotoNotepad(Notes(), 1);
    ASSERT_EQ(1, NoteActivePadIndex(Notes()));
    Type("two");
    g_answers = {IDYES, IDCANCEL};
    EXPECT_FALSE(NoteCloseNotepad(Notes(), 1));
    ASSERT_EQ(2u, g_asked.size());
    cvndb::DbHeader* h = CardLockHeader(card_);
    // The names are copied while the header is locked, since the pointer should not be used after
    // the unlock.
    std::string pad0 = h->config.notepads[0].name, pad1 = h->config.notepads[1].name;
    CardUnlockHeader(card_);
    EXPECT_EQ("Notepad '" + pad0 + "' has changed.\nDo you want to save it?", g_asked[0]);
    EXPECT_EQ("Notepad '" + pad1 + "' has changed.\nDo you want to save it?", g_asked[1]);
    ASSERT_NE(nullptr, Notes());
    EXPECT_EQ(kChildNotepad, CardGetKind(card_));
    EXPECT_EQ("", Stored(0));
    EXPECT_EQ("", Stored(1));
    // A session end asks again; answered, the notepads go and it may end.
    g_answers = {IDYES, IDYES};
    // SendMessage returns after both questions are answered, so the saved texts can be read right
    // away.
    EXPECT_EQ(TRUE, SendMessageA(frame_, WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(nullptr, Notes());
    EXPECT_NE(std::string::npos, Stored(0).find("one"));
    EXPECT_NE(std::string::npos, Stored(1).find("two"));
}

// Every way to another notepad moves the keys there: what is typed next
// lands in the notepad shown, never in the one now hidden behind it.
TEST_F(NotepadTest, EveryWayToANotepadMovesTheFocusToIt) {
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    DdeServiceState* dde = DdeState();
    ASSERT_NE(nullptr, dde);
    // pad counts from 0, while the command strings and macro arguments count from 1: the macro's 4
    // is pad 3 and GotoNotepad(5) is pad 4. Every case leads to a pad other than the one before,
    // so the window has to change each time.
    struct Case {
        const char* what;
        int pad;  // 0-based
        std::function<void()> go;
    } cases[] = {
        {"Ctrl+2", 1, [&] { Key(GetFocus(), '2', testsupport::kCtrl); }},
        {"menu command", 2, [&] { Command(CMD_NOTE_PAD1 + 2); }},
        {"macro function", 3,
         [&] {
             MacroCall call;
             call.frame = frame_;
             call.card = card_;
             call.args.resize(2);
             call.args[1] = MacroValue{true, 4};
             EXPECT_EQ(0, FindCardMacroFunction(1152)->worker(call).code);
         }},
        {"execute string", 4,
         [&] {
             ASSERT_TRUE(dde->pending.Store("[GotoNotepad(5)]"));
             EXPECT_TRUE(DdeRunCommandString(frame_, card_));
         }},
        {"notepad tab", 0, [&] { CardShowNotepad(card_, 0); }},
    };
    SetFocus(Note());
    ASSERT_EQ(Note(), GetFocus());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the switch. The window left behind still exists, hidden, so its buffer can
        // be read below.
        HWND before = Note();
        c.go();
        ASSERT_EQ(c.pad, NoteActivePadIndex(Notes()));
        EXPECT_NE(before, Note());
        EXPECT_EQ(Note(), GetFocus());
        notes::NoteBuffer* shown = NoteWindowBuffer(Note());
        notes::NoteBuffer* hidden = NoteWindowBuffer(before);
        ASSERT_NE(nullptr, shown);
        ASSERT_NE(nullptr, hidden);
        // The state is remembered and not expected to be unchanged text, because a pad shown in an
        // earlier round already has its 'x'.
        const bool hiddenChanged = hidden->changed;
        const size_t hiddenLength = hidden->length;
        // Sent to the window with the focus, not to Note(), because the focus is what is being
        // tested.
        SendMessageA(GetFocus(), WM_CHAR, 'x', 1);
        EXPECT_TRUE(shown->changed);
        EXPECT_EQ(hiddenChanged, hidden->changed);
        EXPECT_EQ(hiddenLength, hidden->length);
    }
    // All five notepads were typed into, so five questions need an answer.
    g_answers = {IDNO, IDNO, IDNO, IDNO, IDNO};
    EXPECT_TRUE(NoteCloseNotepad(Notes(), 1));
}

// The first string leaves \"Third line\" and a line break, since the Backspace removes the x. The
// macro function then adds \"more\" in the same notepad, which gives the stored text expected at
// the end.
TEST_F(NotepadTest, ExecuteStringsAndMacroFunctionsRunTheSameWorkers) {
    DdeServiceState* dde = DdeState();
    ASSERT_NE(nullptr, dde);
    ASSERT_TRUE(dde->pending.Store("[OpenNotepad][NoteText(Third line)][NoteNewLine][NoteText(x)][NoteBackspace(0)]"));
    EXPECT_TRUE(DdeRunCommandString(frame_, card_));
    ASSERT_EQ(kChildNotepad, CardGetKind(card_));
    // 1153 types, 1152 switches, a key function with its Shift flag.
    MacroCall call;
    call.frame = frame_;
    call.card = card_;
    call.args.resize(2);
    call.args[1].present = true;
    call.args[1].text = "more";
    EXPECT_EQ(0, FindCardMacroFunction(1153)->worker(call).code);
    call.args[1] = MacroValue{true, 3};
    EXPECT_EQ(0, FindCardMacroFunction(1152)->worker(call).code);
    EXPECT_EQ(2, NoteActivePadIndex(Notes()));
    // A notepad number of 11 is refused with code 2. The next call goes back to the first notepad,
    // so that the Left key and the closing work from there.
    call.args[1] = MacroValue{true, 11};
    EXPECT_EQ(2, FindCardMacroFunction(1152)->worker(call).code);
    call.args[1] = MacroValue{true, 1};
    EXPECT_EQ(0, FindCardMacroFunction(1152)->worker(call).code);
    call.args[1] = MacroValue{true, 0};
    EXPECT_EQ(0, FindCardMacroFunction(1182)->worker(call).code);  // Left
    ASSERT_TRUE(dde->pending.Store("[CloseNotepad]"));
    EXPECT_TRUE(DdeRunCommandString(frame_, card_));
    EXPECT_EQ(0, CardGetKind(card_));
    std::string text = Stored(0);
    ASSERT_GE(text.size(), 40u);
    EXPECT_EQ("\nThird line\nmore", text.substr(40));
    // Not in notepad view: the notepad's functions fail.
    EXPECT_EQ(2, FindCardMacroFunction(1153)->worker(call).code);
    ASSERT_TRUE(dde->pending.Store("[NoteText(y)]"));
    EXPECT_FALSE(DdeRunCommandString(frame_, card_));
}

// A script for NOTESTAMP that checks the values it starts from and OKs new
// ones (or cancels).
testsupport::DialogDriver::Script StampScript(const std::string& startUser, int32_t date, int16_t time,
                                              const std::string& user, const std::string& name, int button) {
    // Captures by value because the script runs later, when the dialog opens, and the strings
    // passed in may be gone by then. The button comes last, as it closes the dialog with the
    // values set before it.
    return [=](testsupport::DialogControl& d) {
        EXPECT_EQ(startUser, d.Text(IDC_STAMP_USER));
        SendMessageA(d.Item(IDC_STAMP_DATE), DATE_SETDATE, 0, date);
        SendMessageA(d.Item(IDC_STAMP_TIME), TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(time), 0));
        d.SetText(IDC_STAMP_USER, user);
        d.SetText(IDC_STAMP_CONTACT, name);
        d.Click(button);
    };
}

// Decodes a stamp from stored bytes by the field offsets, without a buffer. The caller has to make
// sure that 40 bytes follow at.
notes::NoteStampValues StampOf(const std::string& text, size_t at) {
    notes::NoteStampValues v;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data()) + at;
    v.date = codec::get_i32(p, notes::NoteStamp::Date::offset);
    v.time = codec::get_i16(p, notes::NoteStamp::Time::offset);
    v.user = codec::get_text<notes::NoteStamp::User>(p);
    v.name = codec::get_text<notes::NoteStamp::Name>(p);
    return v;
}

// Each script checks the user name it starts from, which ties the five dialogs together: a
// cancelled value that was kept after all would show up as the next dialog's start.
TEST_F(NotepadTest, StampDialogEditsTheCaretEntrysStampAndCancelKeepsIt) {
    constexpr char kCaption[] = "Edit date/time stamp";
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    notes::NoteBuffer* b = NoteWindowBuffer(Note());
    ASSERT_NE(nullptr, b);
    Type("Met them");
    const int32_t caret = b->caret_offset;
    // The text is short and starts in memory at 0, so the first 40 bytes are the opening stamp.
    const std::string before(b->text.begin(), b->text.begin() + 40);
    testsupport::DialogDriver driver;

    // Cancel changes nothing.
    driver.Expect(kCaption, StampScript("ANNA", 726500, 17 * 60, "X", "Y", IDCANCEL));
    SendMessageA(frame_, WM_COMMAND, CMD_NOTE_STAMP_EDIT, 0);
    ASSERT_EQ(1u, driver.shown().size());
    EXPECT_EQ(before, std::string(b->text.begin(), b->text.begin() + 40));
    EXPECT_EQ(caret, b->caret_offset);

    // OK writes the stamp of the caret's entry; the caret stays.
    driver.Expect(kCaption, StampScript("ANNA", 726500, 17 * 60, "BERT", "Zeta Corporation", IDOK));
    SendMessageA(frame_, WM_COMMAND, CMD_NOTE_STAMP_EDIT, 0);
    ASSERT_EQ(2u, driver.shown().size());
    EXPECT_EQ(caret, b->caret_offset);
    notes::NoteStampValues v;
    notes::NoteStampRead(*b, 0, v);
    EXPECT_EQ(726500, v.date);
    EXPECT_EQ(17 * 60, v.time);
    EXPECT_EQ("BERT", v.user);
    EXPECT_EQ("Zeta Corporation", v.name);

    // A double click on the stamp's label edits it too (the label shown,
    // the sample notepad's flags show none); the macro function answers 4
    // when the dialog is cancelled and 0 when it changed the stamp.
    b->flags |= notes::kPadShowUser | notes::kPadShowName;
    // A real double click begins with a full first click. That click puts the caret on the stamp
    // at 0, and the double click then edits the stamp found there.
    SendMessageA(Note(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    SendMessageA(Note(), WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    ASSERT_EQ(0, b->caret_offset);
    driver.Expect(kCaption, StampScript("BERT", 726501, 8 * 60, "CARL", "Zeta", IDOK));
    SendMessageA(Note(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 5));
    ASSERT_EQ(3u, driver.shown().size());
    MacroCall call;
    call.frame = frame_;
    call.card = card_;
    call.args.resize(1);
    // The values \"NO\" are cancelled, so the next script must still start from CARL.
    driver.Expect(kCaption, StampScript("CARL", 1, 1, "NO", "NO", IDCANCEL));
    EXPECT_EQ(4, FindCardMacroFunction(1156)->worker(call).code);
    driver.Expect(kCaption, StampScript("CARL", 726502, 9 * 60, "DORA", "Zeta", IDOK));
    EXPECT_EQ(0, FindCardMacroFunction(1156)->worker(call).code);
    EXPECT_EQ(5u, driver.shown().size());
    // No dialog came up that had no script waiting for it.
    EXPECT_EQ(0u, driver.UnexpectedCount());

    // Saved, the note blocks hold the edited stamp.
    Key(Note(), VK_RETURN, testsupport::kCtrl);
    ASSERT_EQ(nullptr, Notes());
    std::string text = Stored(0);
    ASSERT_GE(text.size(), 40u);
    // The stored stamp has to carry the values of the last dialog that ended with OK, not those of
    // the ones before it.
    v = StampOf(text, 0);
    EXPECT_EQ(726502, v.date);
    EXPECT_EQ(9 * 60, v.time);
    EXPECT_EQ("DORA", v.user);
    EXPECT_EQ("Zeta", v.name);
    EXPECT_EQ("\nMet them", text.substr(40));
}

TEST_F(NotepadTest, StampsInProtectedTextOrReadOnlyNotepadsAreNotEdited) {
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    notes::NoteBuffer* b = NoteWindowBuffer(Note());
    ASSERT_NE(nullptr, b);
    Type("text");
    b->flags |= notes::kPadShowUser | notes::kPadShowName;  // a label to double-click
    testsupport::DialogDriver driver;
    DdeServiceState* dde = DdeState();
    ASSERT_NE(nullptr, dde);
    MacroCall call;
    call.frame = frame_;
    call.card = card_;
    call.args.resize(1);
    const std::string before(b->text.begin(), b->text.begin() + 40);
    // Tries all four ways to the dialog: menu command, double click, macro function and execute
    // string. The menu command comes first, with the caret still in free text; the click then
    // moves it to 0, so the last two start from the stamp itself.
    auto refused = [&](const char* why) {
        SendMessageA(frame_, WM_COMMAND, CMD_NOTE_STAMP_EDIT, 0);
        SendMessageA(Note(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
        SendMessageA(Note(), WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
        EXPECT_EQ(0, b->caret_offset) << why;
        SendMessageA(Note(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 5));
        EXPECT_EQ(4, FindCardMacroFunction(1156)->worker(call).code) << why;
        ASSERT_TRUE(dde->pending.Store("[NoteStampEdit]"));
        EXPECT_FALSE(DdeRunCommandString(frame_, card_)) << why;
        EXPECT_TRUE(driver.shown().empty()) << why;
        EXPECT_EQ(before, std::string(b->text.begin(), b->text.begin() + 40)) << why;
        // Puts the caret back behind the stamp, so the next round also starts in free text.
        notes::NoteBufferGotoEnd(*b);
    };
    // The entry's stamp lies in text the user may not edit, the caret not.
    b->earlier_editable = false;
    // The stamp starts at 0, which is below 1, so the whole stamp counts as protected although the
    // limit covers just its first byte.
    b->protected_end = 1;
    refused("protected stamp");
    // The protection is lifted first, so that the refusal that follows rests on read_only alone.
    b->protected_end = 0;
    b->read_only = true;
    refused("read-only notepad");
    // Editable again, the execute string runs the dialog.
    b->read_only = false;
    driver.Expect("Edit date/time stamp", StampScript("ANNA", 726500, 60, "EVE", "Zeta", IDOK));
    ASSERT_TRUE(dde->pending.Store("[NoteStampEdit]"));
    EXPECT_TRUE(DdeRunCommandString(frame_, card_));
    // One dialog in all, so none of the refused tries had opened one.
    EXPECT_EQ(1u, driver.shown().size());
    EXPECT_TRUE(b->changed);
}

// A second handle on the same database plays the other user and locks the record as BERT. Opening
// must fail with a single box that names the holder, and the card stays in its normal view.
TEST_F(NotepadTest, ARecordHeldByAnotherUserIsNotOpened) {
    HDB peer = OPEN_DB(Set(base_).c_str());
    ASSERT_NE(nullptr, peer);
    auto rec = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(rec.get());
    ASSERT_TRUE(LOCK_RECORD(peer, rec.get(), w_.records[0], bert_));
    EXPECT_FALSE(NoteOpenNotepad(frame_, card_));
    EXPECT_EQ(nullptr, Notes());
    EXPECT_EQ(0, CardGetKind(card_));
    ASSERT_EQ(1u, g_asked.size());
    EXPECT_NE(std::string::npos, g_asked[0].find("Record in use by"));
    EXPECT_NE(std::string::npos, g_asked[0].find("Bert Olsen"));
    // The lock is released before its handle is closed, with the same record buffer it was taken
    // with.
    UNLOCK_RECORD(peer, rec.get(), w_.records[0]);
    CLOSE_DB(peer);
}

}  // namespace
}  // namespace contact
