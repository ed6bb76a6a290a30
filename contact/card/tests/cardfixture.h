// The fixture of the card tests in this process: a throw-away
// installation with a signed-in user and the test database, the frame
// started and stopped, cards opened at records, keys through the message
// loop's filters, the boxes and beeps of the message library and the texts
// of the status bar.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "common/talk.h"

#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/card.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/records.h"
#include "controls/cvnctl_statusbar.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace cardfixture {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Boxes and beeps of the message library.
struct Shown {
    int kind;
    std::string text;
};
// Being inline, this vector is one object shared by every source file that includes the header;
// SetUp empties it, so the counts below belong to the running test.
inline std::vector<Shown> g_shown;
// Takes the place of the user: the text is noted and the box answered with OK at once. A null text
// is stored as "", since a std::string must not be built from a null pointer.
inline int CALLBACK RecordBoxes(const CvnMsgShown* shown, void*) {
    g_shown.push_back({shown->kind, shown->text ? shown->text : ""});
    return IDOK;
}
inline int Beeps() {
    int n = 0;
    for (const Shown& s : g_shown) n += s.kind == CVNMSG_BEEP;
    return n;
}
// Counts exact matches of the whole text; a beep with the same text is left out.
inline int Boxes(const std::string& text) {
    int n = 0;
    for (const Shown& s : g_shown) n += s.kind != CVNMSG_BEEP && s.text == text;
    return n;
}

// A script that records as RecordBoxes does and answers every box with
// g_reply (the beeps are only counted).
inline int g_reply = IDOK;
// SetUp installs RecordBoxes, so a test that needs another answer installs this one itself.
// g_reply is not reset between tests: whoever changes it has to put it back.
inline int CALLBACK ReplyBoxes(const CvnMsgShown* shown, void*) {
    g_shown.push_back({shown->kind, shown->text ? shown->text : ""});
    return shown->kind == CVNMSG_BEEP ? IDOK : g_reply;
}

// Texts the frame's status bar was given.
inline WNDPROC g_statusProc = nullptr;
inline std::vector<std::string> g_status;
// Stands in front of the status bar's own window procedure and passes every message on, so the bar
// still works. Start puts it in place once the frame is up, so texts set during the start are not
// in g_status.
inline LRESULT CALLBACK StatusSpy(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == STB_SETTEXT) g_status.push_back(l ? reinterpret_cast<const char*>(l) : "");
    return CallWindowProcA(g_statusProc, h, m, w, l);
}

// A ticking clock that runs 500 ms on at every reading (waits end soon).
inline uint64_t g_ticks = 0;
// The step is added before the value is returned: with g_ticks at 0 the readings are 500, 1000,
// 1500 and so on, and a wait of 2000 ms begun at 500 is over at the fourth reading after that.
inline uint64_t CVNAPI FastTicks() { return g_ticks += 500; }

// The records of a card index in its order (bounded by the file's count).
inline std::vector<uint32_t> IndexWalk(HDB db, int index) {
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    std::vector<uint32_t> out;
    // The bound lets one address more than the count through. With 4 records a chain that runs in
    // a circle stops at 5 entries, so a comparison with the expected order fails instead of the
    // test hanging.
    const uint32_t total = COUNT_RECORDS(db);
    for (uint32_t a = FIND_RECORD(db, r.get(), "", index); a && out.size() <= total;
         a = FIND_NEXTRECORD(db, r.get(), index, 1))
        out.push_back(a);
    return out;
}

// A second handle on a database, as another program has it.
struct Peer {
    HDB db = nullptr;
    // The handle stays null when the open fails, and the destructor then closes nothing. The
    // methods don't test for that, so check db first. Don't copy a Peer: both destructors would
    // close the same handle.
    explicit Peer(const std::string& set) : db(OPEN_DB(set.c_str())) {}
    ~Peer() {
        if (db) CLOSE_DB(db);
    }
    // The image is read into a throw-away buffer; just the result code counts.
    bool Has(uint32_t record) {
        auto r = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(r.get());
        return READ_RECORD(db, r.get(), record, -1) == cvndb::kDbOk;
    }
    std::string Text(uint32_t record, int field, uint32_t contact = 0) {
        auto r = std::make_unique<cvndb::RecordImage>();
        auto c = std::make_unique<cvndb::ContactImage>();
        CLEAR_RECORDBUFFER(r.get());
        CLEAR_CONTACTBUFFER(c.get());
        if (READ_RECORD(db, r.get(), record, -1) != cvndb::kDbOk) return "<none>";
        if (contact && READ_CONTACT(db, c.get(), contact, -1) != cvndb::kDbOk) return "<none>";
        FieldValues v;
        FieldMapPointers(r.get(), c.get(), &v);
        // Copied into a string while the values are still mapped, because the images they are
        // mapped to are gone after the return.
        std::string text = v.Text(field);
        FieldUnmapPointers(r.get(), c.get(), &v);
        return text;
    }
    // Answers -1 when the contact can't be read. No record image is mapped here, so the field has
    // to be one of the contact's.
    int32_t Day(uint32_t contact, int field) {
        auto c = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(c.get());
        if (READ_CONTACT(db, c.get(), contact, -1) != cvndb::kDbOk) return -1;
        FieldValues v;
        FieldMapPointers(nullptr, c.get(), &v);
        int32_t day = v.Day(field);
        FieldUnmapPointers(nullptr, c.get(), &v);
        return day;
    }
    std::vector<std::vector<uint8_t>> Events(uint32_t record) {
        std::vector<std::vector<uint8_t>> out;
        // One buffer with room for the largest event serves the whole walk, so each event is
        // copied out, cut to its own size, before the next one overwrites it.
        std::vector<uint8_t> buf(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
        for (uint32_t a = FIRST_HISTORY(db, buf.data(), record, buf.size()); a && out.size() < 1000;
             a = NEXT_HISTORY(db, buf.data(), record, buf.size(), 1))
            out.emplace_back(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(suitemsg::HistoryEventSize(buf.data())));
        return out;
    }
    // Collects the secondary value of the record's contacts in chain order; the limit of 100 ends
    // a chain that never comes to its end.
    std::vector<uint16_t> Markers(uint32_t record) {
        std::vector<uint16_t> m;
        auto c = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(c.get());
        for (uint32_t a = FIRST_RECORDCONTACT(db, c.get(), record); a && m.size() < 100;
             a = NEXT_RECORDCONTACT(db, c.get(), record, 1))
            m.push_back(c->secondary);
        return m;
    }
    // Tries the lock and gives it back at once, so that the question itself leaves no lock behind.
    // The answer holds for that moment alone.
    bool Lockable(uint32_t record) {
        auto r = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(r.get());
        if (!LOCK_RECORD(db, r.get(), record, 77)) return false;
        UNLOCK_RECORD(db, r.get(), record);
        return true;
    }
};

// SetUp prepares files, user and database but starts no frame, so a test can still write profile
// entries with SetEntry before it calls Start. Open, OpenAt, Key and Command need the started
// frame. TearDown stops it again.
class CardsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Window classes belong to the process and a second registration under the same name
        // fails, so it is done once and the static keeps the result for later tests.
        static bool registered = RegisterContactClasses(GetModuleHandleA(nullptr));
        ASSERT_TRUE(registered);
        CvnMsgSetScript(RecordBoxes, nullptr);
        g_shown.clear();
        g_status.clear();
        // A fixed size and no maximized window keep the layout independent of earlier runs.
        inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
        inst_.SetProfile("Contact Manager", "iWidth", "1200");
        inst_.SetProfile("Contact Manager", "iHeight", "860");
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        // The result is ignored, but the folder has to exist before the database is written into
        // it below.
        CreateDirectoryA(Data().c_str(), nullptr);
        CreateDirectoryA((inst_.sharedDir() + "\\POSTOFF").c_str(), nullptr);
        base_ = Data() + "\\CARDS";
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, cardtest::FourCompanies(), &w_));
    }
    void TearDown() override {
        // The frame goes first: boxes raised while it closes still find the script that answers
        // them.
        Stop();
        CvnMsgSetScript(nullptr, nullptr);
        SETCVNCLOCK(nullptr, nullptr);
    }
    std::string Data() const { return inst_.sharedDir() + "\\DATA"; }
    std::string Set(const std::string& base) const { return base + ".CVN"; }

    // A failed ASSERT leaves this method but not the test that called it; the test has to check
    // HasFatalFailure if it must not go on without a frame.
    void Start() {
        DialogDriver startup;  // a selection at start without cards is cancelled
        frame_ = FrameInitInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr);
        // Messages posted during the start are handled here, while the dialog driver is still
        // alive to answer a dialog they open.
        testsupport::PumpMessages();
        HWND status = GetDlgItem(frame_, ID_STATUSBAR);
        // The call returns the procedure it replaces, which StatusSpy needs for passing messages
        // on.
        g_statusProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusSpy)));
    }
    // TearDown calls this even if Start never ran or the test has closed the frame itself, hence
    // the two checks before the window is destroyed.
    void Stop() {
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        frame_ = nullptr;
        FrameExitInstance(GetModuleHandleA(nullptr));
        MSG m;
        // Empties the thread's queue for the next test. WM_QUIT is taken out but not dispatched;
        // left in the queue it would end the next message loop.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_QUIT) DispatchMessageA(&m);
    }
    // A new card on a database, unchecked.
    HWND Open(const std::string& base) {
        HWND card = CardOpenEmpty(frame_);
        if (!card || !DbOpenIntoCard(frame_, card, Set(base).c_str(), kOpenAllChecks, true)) return nullptr;
        CardRefreshAll(card);
        return card;
    }
    // The record and contact are indexes into w_, not addresses, so the base must be laid out like
    // the one SetUp wrote. A negative contact means the record alone and is passed on as 0. The
    // search step runs only if the card accepted the position.
    HWND OpenAt(const std::string& base, int record, int contact) {
        HWND card = Open(base);
        if (card && CardGotoPosition(card, CardPosition{Set(base), static_cast<int32_t>(w_.records[record]),
                                                        contact < 0 ? 0 : static_cast<int32_t>(w_.contacts[record][contact])}))
            SearchGotoRecordCard(card, static_cast<int32_t>(w_.records[record]),
                                 contact < 0 ? 0 : static_cast<int32_t>(w_.contacts[record][contact]));
        if (card) CardRefreshRecord(card);
        return card;
    }
    std::string Field(HWND card, int field) {
        char text[256] = "";
        int32_t day = 0;
        return CardGetField(card, field, text, &day) ? text : "<none>";
    }
    static std::vector<std::string> Lines(HWND card, CardSlot slot) {
        HWND list = reinterpret_cast<HWND>(CardWord(card, slot));
        std::vector<std::string> lines;
        // An error answer of -1 gives no lines, just as an empty list does.
        int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // LB_GETTEXT takes no buffer size, so a line with its terminator must fit into these
            // 256 bytes.
            char text[256] = "";
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            lines.push_back(text);
        }
        return lines;
    }
    // LB_GETCURSEL answers -1 when nothing is selected.
    static int Selected(HWND card, CardSlot slot) {
        return static_cast<int>(SendMessageA(reinterpret_cast<HWND>(CardWord(card, slot)), LB_GETCURSEL, 0, 0));
    }
    // A key as the message loop takes it: through the accelerators.
    void Key(HWND target, UINT vk, unsigned modifiers = 0) {
        // The modifiers stay down until the method returns, so they also hold for messages the key
        // has posted and PumpMessages handles.
        testsupport::KeyboardState held(modifiers);
        MSG msg = {target, WM_KEYDOWN, vk, testsupport::KeyLParam(vk, false, false), 0, {}};
        FrameTranslateMessage(frame_, &msg);
        MSG up = {target, WM_KEYUP, vk, testsupport::KeyLParam(vk, true, false), 0, {}};
        FrameTranslateMessage(frame_, &up);
        testsupport::PumpMessages();
    }
    void Command(UINT id) { SendMessageA(frame_, WM_COMMAND, id, 0); }
    // A macro function call as the macro program's DDE call makes it; the
    // answer given at once (empty while the call waits).
    std::vector<uint8_t> CallFunction(uint16_t id, uint32_t number, const std::vector<std::string>& texts = {}) {
        // Before Start there may be no state, and the answer is then empty as well; an empty
        // answer alone doesn't prove that the call waits.
        DdeServiceState* s = Program().dde;
        if (!s) return {};
        talk::CallWriter w(id, number);
        for (const std::string& t : texts) w.Add(talk::TypedValue::String(t));
        // The call must be stored first, because DdeOnRunFunction is given nothing but the frame.
        s->call = *w.Finish();
        DdeOnRunFunction(frame_);
        return s->functionReply.reply();
    }
    HWND Active() { return FrameGetActiveChild(frame_); }
    std::string Entry(int n) {
        char text[256] = "";
        GETCVNPROFILESTRING("Contact Manager", CardEntryKey(n).c_str(), "", text, sizeof text);
        return text;
    }
    void SetEntry(int n, const std::string& text) { inst_.SetProfile("Contact Manager", CardEntryKey(n), text); }
    // Builds the text of an entry from indexes into w_, ready for SetEntry or for a comparison
    // with Entry. An empty file name means the database of SetUp, a negative contact is written as
    // 0.
    std::string EntryFor(int record, int contact, int active = 0, int iconic = 0, const std::string& file = "") {
        CardEntry e;
        e.file = file.empty() ? Set(base_) : file;
        e.iconic = iconic;
        e.left = e.top = 10;
        e.record = static_cast<int32_t>(w_.records[record]);
        e.contact = contact < 0 ? 0 : static_cast<int32_t>(w_.contacts[record][contact]);
        e.panes = 15;
        e.active = active;
        return FormatCardEntry(e);
    }

    // The framework makes a new fixture object for each test, so each gets its own installation.
    // Declared first, it is destroyed after the members below.
    testsupport::Installation inst_;
    std::string base_;
    cardtest::Written w_;
    HWND frame_ = nullptr;
};

}  // namespace cardfixture
}  // namespace contact
