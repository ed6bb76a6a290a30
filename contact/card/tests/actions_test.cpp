// Actions on cards in this process: a timed action by the macro functions
// on a fake clock (record times, the Action event, the note line), the
// start dialog over an empty action list, the start button's reservation,
// the list editor's bound, the time editor and the reset of the time to
// date over the current record.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contact/card/actions.h"
#include "contact/card/actionsres.h"
#include "contact/card/cardmacros.h"
#include "contact/card/history.h"
#include "contact/card/logic/actions.h"
#include "contact/card/services.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/notes/logic/notestore.h"
#include "contact/records/recordsres.h"
#include "controls/cvnctl_actiontimer.h"
#include "testsupport/fakeclock.h"

namespace contact {
namespace {

using cardfixture::Boxes;
using cardfixture::CardsFixture;
using testsupport::DialogControl;
using testsupport::DialogDriver;

using TimerProc = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

// Numeric argument for a macro call. Setting present marks the argument as supplied, which
// distinguishes a given 0 from an argument left out.
MacroValue Value(int32_t n) {
    MacroValue v;
    v.present = true;
    v.number = n;
    return v;
}
MacroValue Value(const std::string& text) {
    MacroValue v;
    v.present = true;
    v.text = text;
    return v;
}

// Fixture for the action tests. The helpers look at the card from outside: the macro table, the
// history, the stored notepad and a second database handle, so a test can check what was stored
// and not only what the card reports.
class Actions : public CardsFixture {
protected:
    // Runs a macro worker directly from the function table, without the macro interpreter. The
    // card goes in twice, as the call's own card and as args[0], and the values in rest follow it
    // in order. A null card is still passed as a present argument, which is how the refusal
    // without a card is tested. An unknown number records a failure and gives a default answer, so
    // the null pointer is not called.
    MacroAnswer Call(uint16_t number, HWND card, std::vector<MacroValue> rest = {}) {
        const CardMacroFunction* f = FindCardMacroFunction(number);
        EXPECT_NE(f, nullptr) << number;
        MacroCall c;
        c.frame = frame_;
        c.card = card;
        MacroValue cardArg;
        cardArg.present = true;
        cardArg.card = card;
        c.args.push_back(cardArg);
        // Moving is fine here because rest was taken by value and is not used again.
        for (MacroValue& v : rest) c.args.push_back(std::move(v));
        return f ? f->worker(c) : MacroAnswer{};
    }
    // One tick of the card's timer control after the clock moved on.
    void Tick(testsupport::FakeClock& clock, HWND card, uint64_t ms) {
        // The callback is looked up once by its exported name, so CVNCTL.DLL must already be
        // loaded in the process. The cast goes by way of void* because FARPROC has a different
        // signature.
        static TimerProc tick = reinterpret_cast<TimerProc>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("CVNCTL.DLL"), "ACTIONTIMECALLBACK")));
        ASSERT_NE(tick, nullptr);
        // The clock has to move before the callback runs, since the callback is given 0 as its
        // time argument and the tests expect the elapsed time to follow the clock.
        clock.Advance(ms);
        // Called directly in place of a WM_TIMER message, so the test needs no message loop and no
        // real waiting.
        tick(ActionTimerWindow(card), WM_TIMER, 1, 0);
    }
    // Actions go into notepad `pad` (0-9).
    static void InsertIntoNotepad(HWND card, int pad) {
        cvndb::DbHeader* h = LOCK_DBHEADER(CardGetDatabase(card));
        ASSERT_NE(h, nullptr);
        codec::put_u16(h->config.fields[37].extra, 6, 1);
        codec::put_u16(h->config.fields[37].extra, 10, static_cast<uint16_t>(pad));
        UNLOCK_DBHEADER(CardGetDatabase(card));
    }
    // Walks the history of the card's record and returns the events of kind 24 as raw bytes. The
    // one buffer is large enough for the biggest event and is overwritten at each step, so every
    // match is copied out, cut to its own size. The limit of 100 counts matches, not events
    // visited.
    static std::vector<std::vector<uint8_t>> ActionEvents(HWND card) {
        HDB db = CardGetDatabase(card);
        const uint32_t record = static_cast<uint32_t>(CardLockRecord(card)->recordAddress);
        std::vector<std::vector<uint8_t>> out;
        std::vector<uint8_t> buf(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
        for (uint32_t a = FIRST_HISTORY(db, buf.data(), record, buf.size()); a && out.size() < 100;
             a = NEXT_HISTORY(db, buf.data(), record, buf.size(), 1))
            if (codec::get<suitemsg::HistoryEventHeader::Kind>(buf.data()) == 24)
                out.emplace_back(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(suitemsg::HistoryEventSize(buf.data())));
        return out;
    }
    // The notepad's text as stored, stamps as their raw bytes.
    static std::string Notepad(HWND card, int pad) {
        CardRecordBuffer* b = CardLockRecord(card);
        char page[MAX_PATH] = "";
        // With 0 as the unique number, Windows picks an unused name and creates the file in the
        // current folder; the note buffer then gets it as its page file.
        GetTempFileNameA(".", "npg", 0, page);
        auto nb = notes::NoteBufferOpen(CardGetDatabase(card), static_cast<uint32_t>(b->recordAddress), b->record, pad,
                                        false, nullptr, 0xFFFF, page);
        if (!nb) return "<no buffer>";
        std::string text;
        notes::NoteBufferGotoStart(*nb);
        // Each step returns how many bytes the caret passed, and those bytes lie just before the
        // caret. A stamp is passed in one step of several bytes, which is why moved bytes are
        // appended and not a single character. Zero or a negative result ends the loop.
        for (int moved; (moved = notes::NoteBufferStepForward(*nb)) > 0;)
            text.append(reinterpret_cast<const char*>(nb->text.data()) + nb->caret - moved, moved);
        notes::NoteBufferClose(std::move(nb), false);
        return text;
    }
    static std::vector<std::string> ListItem(HWND card) {
        std::vector<uint8_t> block(kActionListMax);
        // Starts at 0 so that a database without the item gives the parser nothing to read, and
        // the result is an empty list.
        size_t length = 0;
        READ_DBITEM(CardGetDatabase(card), kActionListItem, block.size(), &length, block.data());
        return ActionListParse(block.data(), length);
    }
    // Whether a second handle on the database can take the record's lock.
    bool LockableElsewhere(HWND card) {
        HDB other = OPEN_DB(Set(base_).c_str());
        if (!other) return false;
        auto r = std::make_unique<cvndb::RecordImage>();
        // A record image has to be cleared before its first use and freed afterwards; this pairing
        // recurs wherever the tests read or lock a record themselves.
        CLEAR_RECORDBUFFER(r.get());
        const uint32_t record = static_cast<uint32_t>(CardLockRecord(card)->recordAddress);
        const bool ok = LOCK_RECORD(other, r.get(), record, 77) != 0;
        if (ok) UNLOCK_RECORD(other, r.get(), record);
        FREE_RECORDBUFFER(r.get());
        CLOSE_DB(other);
        return ok;
    }
};

TEST_F(Actions, TimedMacroStartAndStopSetTheTimesTheEventAndTheNoteLines) {
    testsupport::FakeClock clock(2026, 12, 27, 10, 30);
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    InsertIntoNotepad(card, 2);
    // The time slots are 0 for the last elapsed time, 1 for the time to date and 2 for the total.
    // The two sums get different starting values so that a mix-up of the slots would show.
    ASSERT_TRUE(CardSetActionTime(card, 120000, 1));
    ASSERT_TRUE(CardSetActionTime(card, 500000, 2));

    EXPECT_EQ(2, Call(1923, nullptr).code);  // no card
    // Code 0 means done and code 2 means refused. The text and notes given here are only the
    // start's; the stop below passes its own, and those are what the event must hold.
    EXPECT_EQ(0, Call(1920, card, {Value(1), Value("Incoming call"), Value("asked for prices")}).code);
    EXPECT_TRUE(ActionIsRunning(card));
    EXPECT_FALSE(LockableElsewhere(card));  // reserved while it runs
    EXPECT_EQ(2, Call(1920, card, {Value(1), Value("Again"), Value("")}).code);  // already running
    // While an action runs, 1923 answers with code 8 and carries the state in flag, so the flag
    // has to be read and not the code alone.
    MacroAnswer running = Call(1923, card);
    EXPECT_EQ(8, running.code);
    EXPECT_EQ(1, running.flag);
    Tick(clock, card, 65000);
    // The running time lives in the timer control until the stop. Slot 0 of the card stays at 0
    // meanwhile, as the next check shows.
    EXPECT_EQ(65000.0, Call(1922, card).number);
    EXPECT_EQ(0, CardGetActionTime(card, 0));  // the last elapsed time starts at 0

    EXPECT_EQ(0, Call(1921, card, {Value("Call done"), Value("")}).code);
    EXPECT_FALSE(ActionIsRunning(card));
    EXPECT_EQ(16, Call(1911, card).code);
    EXPECT_EQ(65000, CardGetActionTime(card, 0));
    // 120000 from before plus the 65000 just measured; the total below goes from 500000 to 565000
    // in the same way.
    EXPECT_EQ(185000, CardGetActionTime(card, 1));
    EXPECT_EQ(565000, CardGetActionTime(card, 2));
    EXPECT_TRUE(LockableElsewhere(card));

    const auto events = ActionEvents(card);
    // Start and stop together leave a single event. It is written with the stop's text and empty
    // notes, so nothing of "Incoming call" or "asked for prices" remains in it.
    ASSERT_EQ(1u, events.size());
    ActionEventValues v;
    ASSERT_TRUE(ActionEventParse(events[0].data(), events[0].size(), &v));
    EXPECT_EQ("Call done", v.text);
    EXPECT_EQ(65000, v.elapsed);
    EXPECT_EQ(185000, v.toDate);
    EXPECT_EQ(565000, v.total);
    EXPECT_TRUE(v.notes.empty());
    EXPECT_EQ(clock.day_number(), v.date);

    const std::string note = Notepad(card, 2);
    // Hours, minutes and seconds of the three times in milliseconds: 65000 is 000:01:05, 185000 is
    // 000:03:05 and 565000 is 000:09:25.
    const std::string lines = "\nCall done\n000:01:05\n000:03:05\n000:09:25\n";
    ASSERT_GE(note.size(), 40u + lines.size()) << note;
    EXPECT_EQ(12, note[0]);  // the stamp
    // Only the tail is compared, because the text opens with a stamp whose bytes are not spelled
    // out here. The size check above keeps the subtraction from wrapping below zero.
    EXPECT_EQ(lines, note.substr(note.size() - lines.size())) << note;

    // The timer goes back to zero on 1148; a stop without a running action
    // is refused.
    EXPECT_EQ(0, Call(1148, card).code);
    EXPECT_EQ(0, ActionGetElapsed(card));
    EXPECT_EQ(2, Call(1921, card, {Value("Late"), Value("")}).code);
}

TEST_F(Actions, TheStartDialogFillsAnEmptyListAndACancelledStartLeavesNoLock) {
    Start();
    HWND card = OpenAt(base_, 1, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(ListItem(card).empty());
    std::vector<std::string> shown;
    {
        DialogDriver d;
        // The script is queued before the call that opens the dialog. That call is modal and
        // returns only when the dialog has closed, so nothing after it could operate the controls.
        d.Expect("", [&](DialogControl& dialog) {
            shown.push_back(dialog.Caption());
            shown.push_back(dialog.Text(IDC_ACT_TEXT));
            dialog.Click(IDCANCEL);
        });
        EXPECT_EQ(0, ActionButtonNotify(card, ACTN_CLICKSTART));
    }
    EXPECT_EQ((std::vector<std::string>{"Start Action", "Incoming call"}), shown);
    // The four default texts are stored in the database when the dialog opens on an empty list,
    // and they stay although the dialog was cancelled. The first of them was offered as the preset
    // text.
    EXPECT_EQ((std::vector<std::string>{"Incoming call", "Outgoing call", "Personal contact",
                                        "Time spent working with a customer"}),
              ListItem(card));
    EXPECT_FALSE(ActionIsRunning(card));
    // The record is free again after the cancel; a reservation left behind would lock other users
    // out of the record with no action running.
    EXPECT_TRUE(LockableElsewhere(card));

    // An immediate action from the dialog: a typed text that is no list
    // item is recorded, the list stays as it is.
    {
        DialogDriver d;
        d.Expect("", [](DialogControl& dialog) {
            dialog.SetText(IDC_ACT_TEXT, "Site visit");
            dialog.SetText(IDC_ACT_NOTES, "Met the owner");
            dialog.Click(IDC_ACT_IMMEDIATE);
        });
        EXPECT_EQ(1, ActionStart(card));
    }
    const auto events = ActionEvents(card);
    ASSERT_EQ(1u, events.size());
    ActionEventValues v;
    ASSERT_TRUE(ActionEventParse(events[0].data(), events[0].size(), &v));
    EXPECT_EQ("Site visit", v.text);
    // The notes are kept with their closing NUL, so they are compared as a C string and not by the
    // vector's size.
    EXPECT_EQ(std::string("Met the owner"), std::string(v.notes.data()));
    EXPECT_EQ(4u, ListItem(card).size());
    EXPECT_TRUE(LockableElsewhere(card));
}

TEST_F(Actions, ACardWithARunningActionAsksForTheStopBeforeItCloses) {
    testsupport::FakeClock clock(2026, 12, 27, 11, 0);
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(0, Call(1920, card, {Value(1), Value("Visit"), Value("")}).code);
    Tick(clock, card, 30000);
    {
        DialogDriver d;
        // Cancelling the stop dialog has to veto the close as a whole: the window lives on, the
        // action still runs and its time is not lost.
        d.ExpectClick("", IDCANCEL);  // the stop dialog cancelled: the card stays
        EXPECT_FALSE(CardClose(card));
    }
    ASSERT_TRUE(IsWindow(card));
    EXPECT_TRUE(ActionIsRunning(card));
    Tick(clock, card, 60000);
    std::string elapsed;
    {
        DialogDriver d;
        d.Expect("", [&](DialogControl& stop) {
            elapsed = stop.Text(IDC_ACT_ELAPSED);
            stop.Click(IDC_ACT_TIMED);
        });
        EXPECT_TRUE(CardClose(card));
    }
    // 30000 from before the cancelled close plus 60000 after it make 90000 ms, so the timer
    // neither stopped nor restarted in between.
    EXPECT_EQ("000:01:30", elapsed);
    EXPECT_FALSE(IsWindow(card));
}

TEST_F(Actions, TheListEditorRefusesATextThatWouldPassTheItem) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    std::vector<uint8_t> full;
    // Sixteen texts of 255 characters still build, but leave no room for the eight characters of
    // "One more".
    ASSERT_TRUE(ActionListBuild(std::vector<std::string>(16, std::string(255, 'a')), &full));
    size_t length = 0;
    std::vector<uint8_t> block(kActionListMax);
    // Read only for the item's address, which WRITE_DBITEM needs to replace the existing item. The
    // content read is not used.
    const uint32_t at = READ_DBITEM(CardGetDatabase(card), kActionListItem, block.size(), &length, block.data());
    ASSERT_NE(0u, WRITE_DBITEM(CardGetDatabase(card), at, kActionListItem, full.size(), full.data()));
    {
        DialogDriver d;
        // The prompt opens from inside the editor, so its script is queued within the editor's
        // script, just before the click on Add that opens it. That is why the driver itself is
        // captured.
        d.Expect("Edit Action Menu", [&d](DialogControl& editor) {
            d.Expect("Text", [](DialogControl& ask) {
                ask.SetText(CVNINPUT_EDIT, "One more");
                ask.Click(IDOK);
            });
            editor.Click(IDC_MENU_ADD);
            editor.Click(IDCANCEL);
        });
        // The editor returns 1 although it was left by Cancel, so the result says nothing about
        // whether the list changed; the count of 16 below does.
        EXPECT_EQ(1, ActionEditList(card, frame_));
    }
    EXPECT_EQ(1, Boxes("The action list is full: remove or shorten a text first."));
    EXPECT_EQ(16u, ListItem(card).size());
}

TEST_F(Actions, TheTimeEditorSwitchesUnitsAndSetsTheElapsedTime) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    ActionSetElapsed(card, 90500);
    std::vector<std::string> seen;
    {
        DialogDriver d;
        d.Expect("Edit Time Value", [&](DialogControl& t) {
            seen.push_back(t.Text(IDC_TIME_VALUE));
            t.SelectString(IDC_TIME_UNIT, "minutes");
            // A combo box sends CBN_SELCHANGE when the user picks an entry, not when a program
            // selects one, so the notification is sent by hand to make the dialog convert its
            // value.
            SendMessageA(t.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_TIME_UNIT, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(t.Item(IDC_TIME_UNIT)));
            seen.push_back(t.Text(IDC_TIME_VALUE));
            t.Click(IDOK);
        });
        EXPECT_EQ(1, ActionEditTime(card, frame_));
    }
    EXPECT_EQ((std::vector<std::string>{"90", "1.50"}), seen);
    // 90500 ms is shown as 90 whole seconds and then as 1.50 minutes. OK stores the value shown,
    // 1.50 times 60000, so the half second is dropped.
    EXPECT_EQ(90000, ActionGetElapsed(card));
}

TEST_F(Actions, TheResetOverTheCurrentRecordClearsOnlyTheTimeToDate) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    // A second card window on the same record, there to show that the reset reaches other open
    // cards as well.
    HWND other = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(CardSetActionTime(card, 1000, 0));
    ASSERT_TRUE(CardSetActionTime(card, 2000, 1));
    ASSERT_TRUE(CardSetActionTime(card, 3000, 2));
    {
        DialogDriver d;
        d.Expect("Reset Time to date", [](DialogControl& rs) {
            EXPECT_TRUE(rs.IsChecked(IDC_RS_CURRENT));
            rs.Click(IDOK);
        });
        EXPECT_EQ(1, ActionResetTimeToDate(card, true));
        // Proves that the dialog really appeared and used up its script.
        EXPECT_EQ(0u, d.PendingScripts());
    }
    EXPECT_EQ(1000, CardGetActionTime(card, 0));
    EXPECT_EQ(0, CardGetActionTime(card, 1));
    EXPECT_EQ(3000, CardGetActionTime(card, 2));
    EXPECT_EQ(0, CardGetActionTime(other, 1));  // told of the change
    EXPECT_EQ(0, Boxes("Reset Time to date"));
    auto stored = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(stored.get());
    // Read afresh from the database, so that the reset is checked in the stored record and not
    // only in the open cards.
    ASSERT_EQ(cvndb::kDbOk, READ_RECORD(CardGetDatabase(card), stored.get(), w_.records[0], -1));
    EXPECT_EQ(0, stored->action_to_date);
    EXPECT_EQ(3000, stored->action_total);
    FREE_RECORDBUFFER(stored.get());

    // Cancelling the selection changes nothing.
    ASSERT_TRUE(CardSetActionTime(card, 2000, 1));
    {
        DialogDriver d;
        d.ExpectClick("Reset Time to date", IDCANCEL);
        EXPECT_EQ(0, ActionResetTimeToDate(card, true));
    }
    EXPECT_EQ(2000, CardGetActionTime(card, 1));
}

TEST_F(Actions, TheResetOverASelectionSkipsARecordHeldElsewhereAndSaysSo) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    HDB db = CardGetDatabase(card);
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    for (uint32_t record : w_.records) {
        // Every record starts with the same known times, so any record the reset misses or changes
        // too much stands out.
        ASSERT_EQ(cvndb::kDbOk, READ_RECORD(db, r.get(), record, -1));
        r->action_to_date = 5000;
        r->action_total = 7000;
        ASSERT_EQ(cvndb::kDbOk, WRITE_RECORD(db, record, r.get()));
    }
    HDB other = OPEN_DB(Set(base_).c_str());
    ASSERT_NE(other, nullptr);
    auto held = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(held.get());
    // The third record is locked through the second handle, as if another user had it open. The
    // reset has to pass over it and carry on with the records after it.
    ASSERT_NE(0, LOCK_RECORD(other, held.get(), w_.records[2], 77));

    // The macro function: the card's criteria (all records), no dialog.
    EXPECT_EQ(0, Call(1315, card).code);
    UNLOCK_RECORD(other, held.get(), w_.records[2]);
    FREE_RECORDBUFFER(held.get());
    CLOSE_DB(other);
    for (size_t i = 0; i < w_.records.size(); ++i) {
        ASSERT_EQ(cvndb::kDbOk, READ_RECORD(db, r.get(), w_.records[i], -1));
        // The held record at index 2 keeps its 5000 and the others go to 0, while the total of
        // 7000 stays in all of them.
        EXPECT_EQ(i == 2 ? 5000 : 0, r->action_to_date) << i;
        EXPECT_EQ(7000, r->action_total) << i;
    }
    FREE_RECORDBUFFER(r.get());
    EXPECT_EQ(1, Boxes("Reset Time to date: 1 records could not be written."));
    EXPECT_EQ(0, CardGetActionTime(card, 1));  // the card shows its record's new time
    EXPECT_EQ(2, Call(1315, nullptr).code);
}

TEST_F(Actions, AnActionEventFromOutsideShowsWithItsNotesCutToItsData) {
    Start();
    ActionEventValues v;
    v.date = 726467;
    v.time = 600;
    v.text = "Outgoing call";
    v.elapsed = 3600000;
    // 25 hours, 1 minute and 1 second in milliseconds. It appears as 025:01:01, so the hours run
    // past 24 and do not turn into days. The total is left unset and shows as zeros.
    v.toDate = 90061000;
    v.notes = {'o', 'k', 0};
    std::vector<uint8_t> event = ActionEventBuild(v);
    // The built event holds three bytes of notes, "ok" and its NUL. The changed length byte must
    // not make the reader go past the end of the event, and the dialog still has to show "ok".
    event[63 + 258] = 0xFF;  // claims more notes than the event holds
    std::vector<std::string> seen;
    {
        DialogDriver d;
        d.Expect("", [&](DialogControl& h) {
            seen = {h.Caption(), h.Text(IDC_ACT_ELAPSED), h.Text(IDC_ACT_TODATE), h.Text(IDC_ACT_TOTAL),
                    h.Text(IDC_ACT_NOTES)};
            h.Click(IDOK);
        });
        EXPECT_EQ(1, FrameOnEventNotice(frame_, event.data(), event.size()));
    }
    EXPECT_EQ((std::vector<std::string>{"Outgoing call", "001:00:00", "025:01:01", "000:00:00", "ok"}), seen);
}

}  // namespace
}  // namespace contact
