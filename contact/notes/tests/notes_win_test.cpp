// The notepads over a card in this process: typing into a note window and
// saving with Ctrl+Enter, the blocks read back through the engine, the
// save question for each changed notepad in order with Cancel keeping
// all, and a record another user holds.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/cardmacros.h"
#include "contact/card/services.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/notes/logic/notestore.h"
#include "contact/notes/notes.h"

namespace contact {
namespace {

using cardfixture::CardsFixture;

// Answers of the boxes, in order; every box (not the beeps) is kept.
std::deque<int> g_answers;
std::vector<std::string> g_asked;
int CALLBACK Answer(const CvnMsgShown* shown, void*) {
    if (shown->kind == CVNMSG_BEEP) return IDOK;
    g_asked.push_back(shown->text ? shown->text : "");
    if (g_answers.empty()) return IDOK;
    int a = g_answers.front();
    g_answers.pop_front();
    return a;
}

class NotepadTest : public CardsFixture {
protected:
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
    HWND Note() { return NoteActiveNoteWindow(Notes()); }
    void Type(const std::string& text) {
        for (char c : text) SendMessageA(Note(), WM_CHAR, static_cast<unsigned char>(c), 1);
    }
    // The notepad's text as stored, read through the engine.
    std::string Stored(int pad) {
        HDB db = OPEN_DB(Set(base_).c_str());
        if (!db) return "<no database>";
        auto rec = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(rec.get());
        std::string text = "<no record>";
        if (READ_RECORD(db, rec.get(), w_.records[0], -1) == cvndb::kDbOk) {
            char name[MAX_PATH] = "";
            CVNTEMPFILENAME(name);
            auto b = notes::NoteBufferOpen(db, w_.records[0], *rec, pad, false, nullptr, 0xFFFF, name);
            text = b ? std::string() : "<no buffer>";
            if (b) {
                notes::NoteBufferGotoStart(*b);
                while (notes::NoteBufferStepForward(*b) > 0) {
                    int n = notes::NoteBufferIsStampAt(*b, b->caret - 40) && b->caret >= 40 ? 40 : 1;
                    text.append(reinterpret_cast<const char*>(b->text.data()) + b->caret - n, n);
                }
                notes::NoteBufferClose(std::move(b), false);
            }
        }
        CLOSE_DB(db);
        return text;
    }
    HWND card_ = nullptr;
    int32_t bert_ = 0;
};

TEST_F(NotepadTest, TypedLinesAreSavedWithTheOpeningStampAndReadBack) {
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    EXPECT_EQ(kChildNotepad, CardGetKind(card_));
    ASSERT_NE(nullptr, Note());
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
    EXPECT_EQ("ANNA", std::string(text.c_str() + 7));
    EXPECT_EQ("\nFirst line\nSecond line", text.substr(40));

    // The next opening adds a stamp below; Quit keeps the stored text.
    ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    Type("dropped");
    g_answers = {IDNO};
    Key(Note(), 'Q', testsupport::kCtrl);
    EXPECT_EQ(nullptr, Notes());
    ASSERT_EQ(1u, g_asked.size());
    EXPECT_EQ(text, Stored(0));
}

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
    EXPECT_EQ(TRUE, SendMessageA(frame_, WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(nullptr, Notes());
    EXPECT_NE(std::string::npos, Stored(0).find("one"));
    EXPECT_NE(std::string::npos, Stored(1).find("two"));
}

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
    UNLOCK_RECORD(peer, rec.get(), w_.records[0]);
    CLOSE_DB(peer);
}

}  // namespace
}  // namespace contact
