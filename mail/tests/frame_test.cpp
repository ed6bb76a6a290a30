// The mail program's frame in this process, on a throw-away installation as
// user A, with mail from B sent by a second process: start-up, the Inbox and
// its new-mail check, counts, the Outbox with its queued mail, docking and
// purge, settings and preferences, menus, suite messages, macros.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "common/talk.h"
#include "controls/cvnctl.h"
#include "mail/common.h"
#include "mail/folderitems.h"
#include "mail/folderopen.h"
#include "mail/folderdialogs.h"
#include "mail/folderwindow.h"
#include "mail/itemread.h"
#include "mail/frame.h"
#include "mail/logic/folders.h"
#include "mail/logic/settings.h"
#include "mail/mailboxes.h"
#include "mail/mailtable.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "mail/send.h"
#include "platform/cvnmail.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "mail/tests/note.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace zmail {
namespace {

using testsupport::AllRights;
using testsupport::RightsWords;

// Profile() writes under this section and the exit tests read from it. SectionKeys spells the same
// words in brackets by itself, so the two must change together.
constexpr char kSection[] = "Mail Manager";

// ---------------------------------------------------------------- the system, recorded

struct FakeSystem {
    // Interval in milliseconds by window and timer id. Nothing fires from this map: a test sends
    // WM_TIMER itself and looks here to see which interval the program asked for.
    std::map<std::pair<HWND, UINT_PTR>, UINT> timers;
    int flashes = 0, beeps = 0, exclamations = 0, sounds = 0;
    // The answer FakePlay gives. False lets a test see what the alarm does when its sound cannot
    // be played.
    bool playable = true;
    bool timersWork = true;
};
// A global, because the fake calls are plain functions that get no pointer to a test. SetUp puts a
// fresh value here, so the counts of one test do not run on into the next.
FakeSystem g_system;

// Stands in for SetTimer. Setting the same window and id again replaces the interval, as Windows
// does, so TimerOf shows the latest one, for example 60000 turning into 500 when the alarm starts.
UINT_PTR FakeSetTimer(HWND w, UINT_PTR id, UINT ms) {
    // 0 is the failure value of SetTimer, and nothing is entered in the map then.
    if (!g_system.timersWork) return 0;
    g_system.timers[{w, id}] = ms;
    return id;
}
// The interval of timer 1 of a window, or 0 when it is not running. It uses find and not the index
// operator, since an entry made by asking would look like a waiting timer to Settle.
UINT TimerOf(HWND w) {
    auto it = g_system.timers.find({w, 1});
    return it == g_system.timers.end() ? 0 : it->second;
}
// erase returns how many entries went, 0 or 1, so ending a timer that does not run gives FALSE, as
// KillTimer does.
BOOL FakeKillTimer(HWND w, UINT_PTR id) { return g_system.timers.erase({w, id}) != 0; }
BOOL FakeFlash(HWND, BOOL) {
    ++g_system.flashes;
    return TRUE;
}
BOOL FakeBeep(UINT type) {
    // The exclamation beep is counted apart from the other kinds, because the alarm test expects
    // different numbers of them: one exclamation against eleven plain beeps.
    if (type == MB_ICONEXCLAMATION) ++g_system.exclamations;
    else ++g_system.beeps;
    return TRUE;
}
// Counts the call even when it answers that the sound could not be played, so sounds is the number
// of attempts.
BOOL FakePlay(const char*) {
    ++g_system.sounds;
    return g_system.playable;
}

// The texts of the message boxes shown since the last clear, oldest first. A test that checks the
// number of boxes clears it just before the step it looks at, or relies on the clear in SetUp.
std::vector<std::string> g_boxes;
// Answers a message box with OK, so no test stands waiting for a user. It also means that the
// question before a delete is confirmed; a test sees that it was asked from g_boxes alone.
int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void*) {
    // A std::string must not be built from a null pointer, so a box without text is entered as an
    // empty one.
    g_boxes.push_back(shown->text ? shown->text : "");
    return IDOK;
}

// Empties this thread's message queue, dispatching what is left but dropping WM_QUIT. Tests that
// start a second frame call it in between, since a quit message left by the first one would
// otherwise be met by the second one's message loops.
void DrainQuit() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT) DispatchMessageA(&m);
}

using testsupport::ProgramDir;

// The text of a window or control, cut at 255 characters by the buffer. Tests that look at a long
// text therefore compare its beginning. A window that is gone gives an empty string.
std::string TextOf(HWND w) {
    char t[256] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

// A table's rows: their subjects (column 3) and picture bitmaps.
struct Row {
    // The key is the row's own text, which stands in no column. It names the item to the reading
    // functions and finds the row again after the table has changed.
    std::string key, name, subject;
    HBITMAP picture;
};
// Copies the rows out of a table: cell 0 holds the picture, cell 1 the name and cell 3 the
// subject. The texts are copied into strings, so the result can be compared after later commands
// have changed the table.
std::vector<Row> Rows(HWND table) {
    std::vector<Row> rows;
    int n = static_cast<int>(SendMessageA(table, TBL_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // Four cells serve the Inbox and Outbox tables. Folder windows have one column more and
        // are read by FolderWindows::Cells with five.
        TableCell cells[4] = {};
        SendMessageA(table, TBL_GETROWCELLS, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(cells));
        char key[128] = "";
        SendMessageA(table, TBL_GETROWTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(key));
        rows.push_back({key, cells[1].text ? cells[1].text : "", cells[3].text ? cells[3].text : "", cells[0].bitmap});
    }
    return rows;
}

// A multiset makes the comparison independent of the sort order of the table, yet still tells one
// row from two rows with the same subject.
std::multiset<std::string> Subjects(const std::vector<Row>& rows) {
    std::multiset<std::string> s;
    for (const Row& r : rows) s.insert(r.subject);
    return s;
}

// A note from the signed-in user, with an identity of its own.
struct Note : TestNote {
    // The counter goes up before it is used, so the notes of this process get 1, 2, 3 and so on,
    // and two notes with the same addressee, subject and date still differ.
    Note(const std::string& to, const std::string& subject, int32_t date)
        : TestNote(to, subject, date, 0, ++made) {}
    MailItemHeader* h() { return Header(); }
    MailItemBody* b() { return Body(); }
    // Shared by all tests of the process and not set back between them.
    static inline uint32_t made = 0;
};

// A macro request block in a global handle.
HGLOBAL Block(const std::vector<uint8_t>& bytes) {
    // A movable block has no fixed address until it is locked, hence the lock around the copy. The
    // caller owns the block and frees it once SendMessage has returned, when the window has
    // finished with it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Runs the real frame in the test process with the system calls for timers, flashing and sound
// replaced. Time passes only as the tests send timer messages, and mail from others comes from
// helper processes. A test sets its profile values first, then calls Start, then drives the frame
// by messages and reads its windows back.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        g_system = FakeSystem();
        // The fakes must be in place before the frame starts, since it sets its timers from then
        // on. A real timer would make checks and alarm ticks come at moments the tests do not
        // choose.
        Program().system = {FakeSetTimer, FakeKillTimer, FakeFlash, FakeBeep, FakePlay};
        CvnMsgSetScript(AnswerBoxes, nullptr);
        g_boxes.clear();
        inst_.AddUser("A", "Anna", AllRights());
        RightsWords noSend = AllRights();
        // Word 3 is the right to send. With it at 0, user C can start the program and compose, but
        // the tests expect sending to be refused.
        noSend[3] = 0;
        inst_.AddUser("B", "Bert", AllRights());
        inst_.AddUser("C", "Carl", noSend);
        inst_.SignInAs("A");
    }
    // Also cleans up after a test that stopped half way at a failed assertion. Some tests have
    // destroyed their frame already, so the handle is checked first.
    void TearDown() override {
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        MailEndInstance(GetModuleHandleA(nullptr));
        DrainQuit();
        // The box script goes after the frame, so that a box shown while the windows are closing
        // is still answered and cannot block the run.
        CvnMsgSetScript(nullptr, nullptr);
        Program().system = RealSystemCalls();
        Program().afterQueuedSend = nullptr;
        // Tests leave the dock status at -1 or 1. Without this the next test would start with
        // [UNDOCKED] or [DOCKED] in its title and queue its mail instead of sending it.
        SETCVNDOCKSTATUS(0);
    }
    // Starts the frame as `user` and lets the deferred start-up and the
    // first fills run.
    void Start(const std::string& user = "A") {
        // The sign-in comes first because the started program takes its user from it, as the
        // frame's title shows.
        inst_.SignInAs(user);
        frame_ = MailStartInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
        ASSERT_NE(frame_, nullptr);
        // The Inbox and Outbox are looked for after the pumping, since they are opened by the
        // deferred part of the start-up.
        Settle();
        ASSERT_NE(Inbox(), nullptr);
        ASSERT_NE(Outbox(), nullptr);
    }
    // Pumps, and runs the Outbox's one-shot first fill when it waits.
    void Settle() {
        // The first pumping lets the frame open its mailboxes and the Outbox ask for its timer;
        // the last one delivers what the fill has posted. The order matters, because before the
        // first pumping there may be no Outbox to tick.
        testsupport::PumpMessages();
        // The faked timer never fires, so its message is sent by hand. The map is asked first, so
        // an Outbox that waits for no fill gets no tick.
        if (HWND o = Outbox(); o && g_system.timers.count({o, 1})) SendMessageA(o, WM_TIMER, 1, 0);
        testsupport::PumpMessages();
    }
    // The frame's own state, not a copy: tests change settings through it and the running program
    // sees the change at once. The pointer is followed unchecked, so call this only while the
    // frame lives.
    MailFrameState& State() { return *GetFrameState(frame_); }
    // Asked anew on each call instead of being kept, because a test may replace the Inbox window.
    // Sending to a frame that is gone returns 0, which makes a null handle.
    HWND Inbox() { return reinterpret_cast<HWND>(SendMessageA(frame_, kFrameGetInbox, 0, 0)); }
    HWND Outbox() { return reinterpret_cast<HWND>(SendMessageA(frame_, kFrameGetOutbox, 0, 0)); }
    // The table has control id 1 in the Inbox, the Outbox and the folder windows alike, so this
    // serves them all.
    HWND TableOf(HWND box) { return GetDlgItem(box, 1); }
    HMAILBOX Mailbox() { return static_cast<HMAILBOX>(SendMessageA(frame_, kFrameGetMailbox, 0, 0)); }
    // Many frame commands act on the active child window, so a test calls this before Command to
    // say which window is meant.
    void Activate(HWND child) {
        SendMessageA(State().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        testsupport::PumpMessages();
    }
    // Sends and does not post, so the command has run when this returns, together with any modal
    // dialog it opens. The pumping after it delivers messages that the command posted to other
    // windows.
    void Command(int id) {
        SendMessageA(frame_, WM_COMMAND, static_cast<WPARAM>(id), 0);
        testsupport::PumpMessages();
    }
    // One tick stands for one elapsed interval, whatever its length: half a second while the alarm
    // runs, a minute otherwise. The same call therefore steps through the alarm or lets minutes
    // pass.
    void TickInbox(int n = 1) {
        for (int i = 0; i < n; ++i) SendMessageA(Inbox(), WM_TIMER, 1, 0);
        testsupport::PumpMessages();
    }
    // A helper process as another user; its exit code.
    int Helper(const std::string& user, const std::string& arguments) {
        // The sign-in is switched for the start of the helper and then set to A again, whichever
        // user the frame runs as.
        inst_.SignInAs(user);
        testsupport::HelperProgram helper("\"" + ProgramDir() + "\\mailhelper.EXE\"", arguments);
        inst_.SignInAs("A");
        EXPECT_TRUE(helper.started()) << arguments;
        // Waits up to 120000 milliseconds, two minutes, which leaves room for the helper that
        // sends 200 notes.
        return helper.WaitExit(120000);
    }
    // Sends count notes whose subjects are the prefix with a number from 0: three notes with the
    // prefix hello arrive as hello-0, hello-1 and hello-2. The helper's exit code 0 means success.
    void SendFrom(const std::string& user, const std::string& to, int count, const std::string& prefix) {
        ASSERT_EQ(Helper(user, "send " + to + " " + std::to_string(count) + " " + prefix), 0);
    }
    // The helper's exit code is itself the number of unread items in A's mailbox, counted in
    // another process. It shows that the change is in the store and not just in this frame's
    // window.
    int UnreadSeenElsewhere() { return Helper("A", "unread"); }
    std::multiset<std::string> InboxSubjectsOf(const std::string& user) {
        // An exit code can carry just one number, so the helper writes the subjects to a file, one
        // on each line, and they are read back from there.
        std::string file = inst_.root() + "\\subjects.txt";
        EXPECT_EQ(Helper(user, "subjects \"" + file + "\""), 0);
        std::ifstream in(file);
        std::multiset<std::string> out;
        for (std::string line; std::getline(in, line);) out.insert(line);
        return out;
    }
    // For panes of the text kind, since it reads the text part of the pane.
    std::string Pane(int pane) { return State().panes[pane].text.text; }
    // Call it before Start when the value is to act on the start-up, because the frame takes its
    // settings from the profile then.
    void Profile(const std::string& key, const std::string& value) { inst_.SetProfile(kSection, key, value); }

    testsupport::Installation inst_;
    // Null until Start. It keeps its value after the window is destroyed, so TearDown asks
    // IsWindow and not just whether it is set.
    HWND frame_ = nullptr;
};

// ---------------------------------------------------------------- start-up

TEST_F(Frame, StandsWithItsMenusPanesBarsAndBothMailboxes) {
    Start();
    EXPECT_TRUE(Program().ready);
    EXPECT_EQ(TextOf(frame_), "Mail Manager : A");
    std::vector<std::string> names;
    HMENU bar = GetMenu(frame_);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char t[32] = "";
        // Read by position, because the entries of a menu bar are popups and have no command id to
        // ask by.
        GetMenuStringA(bar, i, t, sizeof t, MF_BYPOSITION);
        names.push_back(t);
    }
    // The store has no transport interface: no "&Interface", "&Other" at 4.
    const std::vector<std::string> want = {"&File", "&Edit", "&Mail", "&View", "&Other", "M&acro", "&Window", "&Help"};
    EXPECT_EQ(names, want);

    MailFrameState& s = State();
    HWND status = GetDlgItem(frame_, ID_STATUSBAR);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(IsWindowVisible(status));
    EXPECT_EQ(StatusPaneKind(s.panes[kPaneClock]), STBF_DATETIME);
    EXPECT_EQ(StatusPaneKind(s.panes[kPaneCount]), STBF_TEXT);
    EXPECT_EQ(StatusPaneKind(s.panes[kPaneMail]), STBF_PICTURE);
    // The mail pane has three pictures, which run while a check is under way. The background check
    // test sees the same pane shown and hidden again.
    EXPECT_EQ(s.panes[kPaneMail].picture.count, 3);
    EXPECT_TRUE(s.panes[kPaneMail].flags & STBF_HIDDEN) << "the mail pane shows only while a check runs";
    EXPECT_EQ(StatusPaneKind(s.panes[kPaneMessage]), STBF_TEXT);
    HWND launch = GetDlgItem(frame_, CMD_LAUNCHBAR);
    ASSERT_NE(launch, nullptr);
    EXPECT_TRUE(IsWindowVisible(launch));
    EXPECT_TRUE(IsWindowVisible(s.macroToolbar));

    EXPECT_EQ(TextOf(Inbox()), "Inbox: All Mail");
    EXPECT_EQ(TextOf(Outbox()), "Outbox: All Mail");
    // The child windows answer for themselves what they are. The kind tells the Inbox from its
    // item windows, while the type is the coarser group that the frame and other tests sort
    // windows by.
    EXPECT_EQ(SendMessageA(Inbox(), kChildKind, 0, 0), kKindInbox);
    EXPECT_EQ(SendMessageA(Outbox(), kChildType, 0, 0), kTypeOutbox);

    // The launch bar sits at the bottom left beside the status bar.
    RECT client, sb, lb;
    GetClientRect(frame_, &client);
    GetWindowRect(status, &sb);
    GetWindowRect(launch, &lb);
    // GetWindowRect gives screen coordinates and GetClientRect those of the frame. Both bars are
    // mapped into the frame, each rectangle as two points, so that their edges can be compared
    // with the client area.
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&sb), 2);
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&lb), 2);
    EXPECT_EQ(sb.bottom, client.bottom);
    EXPECT_EQ(lb.left, 0);
    // The two bars share an edge: the launch bar ends exactly where the status bar begins, with no
    // gap and no overlap.
    EXPECT_EQ(lb.right, sb.left);

    // Closing the Inbox only minimises it.
    SendMessageA(Inbox(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(Inbox()));
    EXPECT_TRUE(IsIconic(Inbox()));
}

// The value 1 means a different view in each mailbox, unread mail in the Inbox and unsent mail in
// the Outbox. The check marks belong to the active window, so the test activates each mailbox
// before it looks at the shared View menu.
TEST_F(Frame, StartViewsComeFromTheSettingsWithTheirMenuChecks) {
    Profile("iInboxFilter", "1");
    Profile("iOutboxFilter", "1");
    Start();
    EXPECT_EQ(TextOf(Inbox()), "Inbox: Unread Mail");
    EXPECT_EQ(TextOf(Outbox()), "Outbox: Unsent Mail");
    // View is at position 3 of the bar, after File, Edit and Mail.
    HMENU view = GetSubMenu(GetMenu(frame_), 3);
    Activate(Inbox());
    EXPECT_TRUE(GetMenuState(view, CMD_VIEW_UNREAD, MF_BYCOMMAND) & MF_CHECKED);
    Command(CMD_VIEW_READ);
    EXPECT_EQ(TextOf(Inbox()), "Inbox: Read Mail");
    EXPECT_TRUE(GetMenuState(view, CMD_VIEW_READ, MF_BYCOMMAND) & MF_CHECKED) << "229 checks \"&Read mail\"";
    EXPECT_FALSE(GetMenuState(view, CMD_VIEW_UNREAD, MF_BYCOMMAND) & MF_CHECKED);
    Activate(Outbox());
    EXPECT_TRUE(GetMenuState(view, CMD_VIEW_UNSENT, MF_BYCOMMAND) & MF_CHECKED);
}

// ---------------------------------------------------------------- mail arrives

TEST_F(Frame, CheckMailboxListsNewMailAndTheAlarmRingsOnceWithTwelveFlashes) {
    // Both kinds of alarm are switched on, so that one delivery shows how often each acts: the
    // sound once at the start, the flash on every alarm tick. The settings must be in the profile
    // before Start.
    Profile("iEnableInboxAlarm", "1");
    Profile("iEnableAudibleAlarm", "1");
    Profile("iEnableVisualAlarm", "1");
    Profile("sInboxAlarmNoise", "C:\\DING.WAV");
    Start();
    EXPECT_EQ(SendMessageA(TableOf(Inbox()), TBL_GETCOUNT, 0, 0), 0);
    SendFrom("B", "A", 3, "hello");
    Activate(Inbox());
    Command(CMD_CHECK_MAILBOX);

    std::vector<Row> rows = Rows(TableOf(Inbox()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Subjects(rows), (std::multiset<std::string>{"hello-0", "hello-1", "hello-2"}));
    for (const Row& r : rows) {
        EXPECT_EQ(r.name, "B");
        // Items found for the first time have the status new, which differs from unread. The alarm
        // depends on this difference, as the second check below shows.
        EXPECT_EQ(r.picture, MailRowBitmap(MAIL_STATUS_NEW, false, false));
    }
    EXPECT_EQ(Pane(kPaneCount), "3 Items");

    EXPECT_EQ(g_system.sounds, 1);
    // The first flash comes with the check itself and not with a tick. At the same moment the
    // Inbox's timer goes from a minute to 500 milliseconds.
    EXPECT_EQ(g_system.flashes, 1);
    EXPECT_EQ(TimerOf(Inbox()), 500u);
    // One flash has been made, and eleven ticks bring the rest: 1 + 11 = 12. The last of them also
    // ends the alarm and puts the timer back to 60000.
    TickInbox(11);
    EXPECT_EQ(g_system.flashes, 12);
    EXPECT_EQ(g_system.sounds, 1);
    EXPECT_EQ(g_system.beeps, 0);
    EXPECT_EQ(TimerOf(Inbox()), 60000u);

    // A second check finds the same items read once already: no alarm.
    Command(CMD_CHECK_MAILBOX);
    EXPECT_EQ(g_system.sounds, 1);
    rows = Rows(TableOf(Inbox()));
    ASSERT_EQ(rows.size(), 3u);
    // The first check has turned new into unread. A check that finds unread items alone rings
    // nothing, so sounds stays at 1.
    EXPECT_EQ(rows[0].picture, MailRowBitmap(MAIL_STATUS_UNREAD, false, false));
}

TEST_F(Frame, AnUnplayableAlarmBeepsAndAZeroIntervalChecksEveryMinute) {
    Profile("iEnableInboxAlarm", "1");
    Profile("iEnableAudibleAlarm", "1");
    Profile("iCheckInterval", "0");
    // Set before the mail comes, as the sound is tried when the alarm starts. With the sound
    // failing the program falls back on beeps.
    g_system.playable = false;
    Start();
    SendFrom("B", "A", 1, "first");
    TickInbox();  // a minute: the check finds it
    ASSERT_EQ(Rows(TableOf(Inbox())).size(), 1u);
    // The start of the alarm gives one exclamation and one plain beep. Ten more ticks add ten
    // plain beeps, which makes the 11 below.
    EXPECT_EQ(g_system.exclamations, 1);
    EXPECT_EQ(g_system.beeps, 1);
    TickInbox(10);
    EXPECT_EQ(g_system.beeps, 11) << "a beep on every alarm tick";
    TickInbox();  // the alarm ends
    SendFrom("B", "A", 1, "second");
    // The alarm is over, so this tick is a minute again. With an interval of 0 one minute is
    // enough for a check, which finds the second note and starts a new alarm.
    TickInbox();
    EXPECT_EQ(Rows(TableOf(Inbox())).size(), 2u);

    // Checking turned off: the minutes pass without a check.
    State().settings.checkingOn = 0;
    // These eleven ticks use up the alarm of the second note. Without them the three ticks further
    // down would be alarm ticks, and the test would not show that minutes pass without a check.
    TickInbox(11);
    SendFrom("B", "A", 1, "third");
    TickInbox(3);
    EXPECT_EQ(Rows(TableOf(Inbox())).size(), 2u);
    Command(CMD_CHECK_MAILBOX);
    EXPECT_EQ(Rows(TableOf(Inbox())).size(), 3u) << "Check Mailbox checks whatever the setting";
}

// With this setting a check reads one item and leaves the rest to an idle task, which the test
// runs by hand, step by step. Between the steps the frame must still answer other programs and say
// that a check is running.
TEST_F(Frame, ABackgroundCheckReadsOneItemPerIdlePassWhileTheFrameAnswers) {
    Profile("iInboxCheckBackground", "1");
    Start();
    SendFrom("B", "A", 200, "bulk");
    Command(CMD_CHECK_MAILBOX);
    HWND table = TableOf(Inbox());
    ASSERT_EQ(SendMessageA(Inbox(), kChildChecking, 0, 0), 1);
    // The command has read the first item itself. Pumping messages does not run idle tasks, so the
    // count stays at 1 until the loop below.
    EXPECT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), 1);
    EXPECT_FALSE(State().panes[kPaneMail].flags & STBF_HIDDEN) << "the mail pane's pictures run";
    uint8_t presence[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(presence, kProgramMail);
    uint8_t busy[suitemsg::UnreadMail::kSize] = {};
    // Starts at 2 because one row is there already: after pass 2 there are two rows, after pass
    // 200 all of them.
    for (int pass = 2; pass <= 200; ++pass) {
        ASSERT_TRUE(IdleTaskRunNext());
        ASSERT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), pass);
        // Asked at 50, 100, 150 and 200 rows. Even with all 200 listed the check still counts as
        // running, since it has not yet looked for a next item and found none.
        if (pass % 50 == 0) {
            suitemsg::Answer a;
            ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kPresence, presence, sizeof presence, &a));
            EXPECT_EQ(a.result, 1);
            auto answers = suitemsg::Broadcast(suitemsg::kUnreadMail, busy, sizeof busy, kProgramMail);
            EXPECT_TRUE(suitemsg::MailCheckRunning(answers));
        }
    }
    ASSERT_TRUE(IdleTaskRunNext());  // the walk reaches its end
    EXPECT_EQ(SendMessageA(Inbox(), kChildChecking, 0, 0), 0);
    // IdleTaskRunNext returns false when no task is left to run. A check that stayed in the table
    // would keep the idle loop busy for nothing.
    EXPECT_FALSE(IdleTaskRunNext()) << "the task left the table";
    EXPECT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), 200);
    EXPECT_TRUE(State().panes[kPaneMail].flags & STBF_HIDDEN);
    // The same question as during the check, now answered no, so other programs see the end of the
    // check too.
    auto answers = suitemsg::Broadcast(suitemsg::kUnreadMail, busy, sizeof busy, kProgramMail);
    EXPECT_FALSE(suitemsg::MailCheckRunning(answers));
}

// ---------------------------------------------------------------- counts

TEST_F(Frame, TheUnreadCountElsewhereFollowsTheInboxThroughDeliveriesAndDeletes) {
    Start();
    Activate(Inbox());
    Command(CMD_VIEW_UNREAD);
    HWND table = TableOf(Inbox());
    auto check = [&](const char* when) {
        // Starts a helper process for the count, so the number comes from the store and not from
        // anything this frame keeps in memory.
        EXPECT_EQ(UnreadSeenElsewhere(), SendMessageA(table, TBL_GETCOUNT, 0, 0)) << when;
    };
    for (int round = 0; round < 3; ++round) {
        SendFrom("B", "A", 2, "round" + std::to_string(round));
        Command(CMD_CHECK_MAILBOX);
        check("after a delivery");
        TickInbox(11);  // the alarm of the new mail ends; a check is taken again
    }
    // Three rounds of two notes. The deletes below take the rows from 6 to 5, then 4, then 1.
    ASSERT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), 6);

    // With the question, answered OK.
    SendMessageA(table, TBL_SELECTONLY, 0, 0);
    Command(CMD_DELETE);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Delete selected Item(s)?");
    check("after a delete with the question");
    // Without the question.
    State().settings.noDeleteConfirmation = 1;
    SendMessageA(table, TBL_SELECTONLY, 0, 0);
    Command(CMD_DELETE);
    // Still the one box from the first delete: with noDeleteConfirmation set no new question came.
    EXPECT_EQ(g_boxes.size(), 1u);
    check("after a delete without the question");
    // Three rows at once.
    for (int r = 0; r < 3; ++r) SendMessageA(table, TBL_SETSEL, static_cast<WPARAM>(r), 1);
    Command(CMD_DELETE);
    EXPECT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), 1);
    check("after a three-row delete");
    // A delete by key that fails says so.
    EXPECT_EQ(SendMessageA(Inbox(), kChildDeleteKey, 0, reinterpret_cast<LPARAM>("MAIL:7FFFFFFF")), 503);
}

// ---------------------------------------------------------------- Outbox

TEST_F(Frame, QueuedMailWaitsWhileUndockedAndGoesOutOnceDocked) {
    // Set before Start, because the title and the sending depend on it. The tests use -1 for
    // undocked, 1 for docked and 0 for neither.
    ASSERT_TRUE(SETCVNDOCKSTATUS(-1));
    Start();
    EXPECT_EQ(TextOf(frame_), "Mail Manager [UNDOCKED] : A");
    for (int i = 0; i < 2; ++i) {
        Note n("B", "queued-" + std::to_string(i), TODAY());
        // Sending succeeds although the user is undocked: the item is put in the queue, and
        // MAIL_OK means that it was taken, not that it was delivered.
        ASSERT_EQ(SEND_MAILITEM(Mailbox(), n.h(), MAIL_HEADER_BUFFER, n.b(), MAIL_BODY_BUFFER, nullptr, 0), MAIL_OK);
    }
    // The notes went straight to the mail library, past the frame, so the Outbox was not told and
    // has to be asked to read its items again.
    SendMessageA(Outbox(), kChildRefresh, 0, 0);
    HWND table = TableOf(Outbox());
    std::vector<Row> rows = Rows(table);
    ASSERT_EQ(rows.size(), 2u);
    for (const Row& r : rows) {
        EXPECT_NE(r.key.find("CVNWIN"), std::string::npos);
        EXPECT_EQ(r.picture, MailRowBitmap(MAIL_STATUS_QUEUED, false, false));
        EXPECT_EQ(r.name, "B");
    }
    Activate(Outbox());
    for (int r = 0; r < 2; ++r) SendMessageA(table, TBL_SETSEL, static_cast<WPARAM>(r), 1);
    Command(CMD_SEND);
    // One box for the whole selection of two rows and not one for each row. The rows stay, as the
    // check below it shows.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Messages cannot be sent while Undocked");
    EXPECT_EQ(Rows(table).size(), 2u);

    // The docking window asks the frame to dock, then says the state changed.
    testsupport::RecordingParent docker;
    State().settings.dockInbox = State().settings.dockOutbox = 1;
    uint8_t request[suitemsg::DockRequest::kSize] = {};
    codec::put<suitemsg::DockRequest::Program>(request, kProgramMail);
    codec::put<suitemsg::DockRequest::AskingWindow>(request, suitemsg::WireWindow(docker.hwnd()));
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDock, request, sizeof request));
    // The answer comes as a message of its own and not as the result of Send, hence the pumping
    // before the recorder is read.
    testsupport::PumpMessages();
    std::vector<testsupport::RecordedMessage> answers = docker.Messages(WM_COPYDATA);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].copy_data_code, suitemsg::kDockAnswer);
    ASSERT_EQ(answers[0].bytes.size(), suitemsg::DockAnswer::kSize);
    // A result of 0 means that the request was carried out; the refused request at the end of this
    // test gets 3 and a text.
    EXPECT_EQ(codec::get<suitemsg::DockAnswer::Result>(answers[0].bytes.data()), 0u);
    EXPECT_EQ(codec::get<suitemsg::DockAnswer::Frame>(answers[0].bytes.data()), suitemsg::WireWindow(frame_));

    // The request does not set the dock status itself. The docking program does so afterwards and
    // then announces the change, and the test goes through the same two steps in that order.
    ASSERT_TRUE(SETCVNDOCKSTATUS(1));
    uint8_t changed[suitemsg::DockChanged::kSize] = {};
    codec::put<suitemsg::DockChanged::Program>(changed, kProgramMail);
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockChanged, changed, sizeof changed));
    testsupport::PumpMessages();
    EXPECT_EQ(TextOf(frame_), "Mail Manager [DOCKED] : A");
    EXPECT_TRUE(Rows(table).empty()) << "sent items leave the Outbox";
    const std::multiset<std::string> delivered = {"queued-0", "queued-1"};
    EXPECT_EQ(InboxSubjectsOf("B"), delivered);

    // A dock request while docked is refused and changes nothing.
    docker.Clear();
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDock, request, sizeof request));
    testsupport::PumpMessages();
    answers = docker.Messages(WM_COPYDATA);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(codec::get<suitemsg::DockAnswer::Result>(answers[0].bytes.data()), 3u);
    EXPECT_EQ(codec::get_text<suitemsg::DockAnswer::Text>(answers[0].bytes.data()),
              "Docking state is inconsistent with request");
}

// Saves sent copies of several ages and lets the Outbox purge with an interval of 14 days. A copy
// goes when its age is greater than the interval, so the one from exactly 14 days ago stays.
TEST_F(Frame, ThePurgeKeepsTheCutOffDayAndWalksTheWholeOutbox) {
    Profile("iEnableOutboxPurge", "1");
    Profile("iPurgeInterval", "14");
    Start();
    const int32_t today = TODAY();
    for (int age : {13, 14, 15, 40}) {
        Note n("B", "age-" + std::to_string(age), today - age);
        // Saved as a sent copy through the library and not sent, which allows a date in the past.
        // A non-null result means that the copy was stored.
        ASSERT_NE(SAVE_SENTITEM(Mailbox(), n.h(), MAIL_HEADER_BUFFER, n.b(), MAIL_BODY_BUFFER), nullptr);
    }
    Activate(Outbox());
    Command(CMD_VIEW_UNSENT);  // the window shows no sent copy; the purge walks them all
    EXPECT_TRUE(Rows(TableOf(Outbox())).empty());
    // Tells the Outbox that the session is ending, which sets off its purge. The window itself is
    // not closed by this message, so what is left can be read from it afterwards.
    SendMessageA(Outbox(), WM_ENDSESSION, 1, 0);
    Command(CMD_VIEW_ALL);
    const std::multiset<std::string> kept = {"age-13", "age-14"};
    // Age 15 is past the limit by one day and age 40 by far; both are gone, although the unsent
    // view listed neither of them.
    EXPECT_EQ(Subjects(Rows(TableOf(Outbox()))), kept);
    for (const Row& r : Rows(TableOf(Outbox()))) EXPECT_EQ(r.picture, MailRowBitmap(MAIL_STATUS_SENT, false, false));
}

// ---------------------------------------------------------------- settings

// The pixel widths of the text columns of a fresh Inbox 600 pixels wide.
std::vector<int> InboxColumns(MailFrameState& s, const char* slot) {
    // Written before the window is opened, because a new Inbox takes its column widths from this
    // slot.
    SET_MAILSETTING(kSlotInboxColumns, reinterpret_cast<LPARAM>(slot));
    // The old Inbox is destroyed and the new one entered in the frame's state, so the frame goes
    // on with the window that is being measured.
    if (s.inbox) DestroyWindow(s.inbox);
    // The width of 600 is the same on every call. Results from different slot texts can therefore
    // be compared pixel by pixel.
    s.inbox = InboxOpen(Program().instance, s.mdiClient, 0, 0, 600, 300, 0);
    testsupport::PumpMessages();
    HWND table = GetDlgItem(s.inbox, 1);
    std::vector<int> w;
    for (int c = 0; c < 4; ++c) w.push_back(static_cast<int>(SendMessageA(table, TBL_GETCOLWIDTH, c, 0)));
    w[1] -= w[0];  // column 1 holds the picture column
    w.erase(w.begin());
    return w;
}

// Checks which slot texts are accepted. 50 30 29 adds up to 109 and is used, while 50 30 30 adds
// up to 110 and falls back to the defaults. A zero width is refused as well, even in 0 50 50 with
// its sum of 100.
TEST_F(Frame, FontSizeAndColumnWidthsComeFromTheSettings) {
    Profile("iFontSize", "20");
    Start();
    // A size of 20 in the profile is brought down to 14.
    EXPECT_EQ(State().settings.fontSize, 14);
    const std::vector<int> defaults = InboxColumns(State(), "");
    EXPECT_GT(defaults[2], defaults[0] * 3 / 2);
    for (const char* bad : {"50 30 30", "0 50 50", "101 5 5"}) EXPECT_EQ(InboxColumns(State(), bad), defaults) << bad;
    const std::vector<int> wide = InboxColumns(State(), "50 30 29");
    EXPECT_GT(wide[0], defaults[0] * 3 / 2) << "the slot's widths are used";
    EXPECT_LT(wide[2], defaults[2]);

    // What a window writes back when it is asked to close lays out as it was.
    ASSERT_EQ(SendMessageA(State().inbox, kChildMayClose, 0, 0), 1);
    char saved[64] = "";
    GET_MAILSETTING(kSlotInboxColumns, saved, sizeof saved);
    ASSERT_TRUE(ParseColumnWidths(saved)) << saved;
    std::vector<int> again = InboxColumns(State(), saved);
    // The widths go from pixels to the numbers in the slot and back to pixels, so rounding may
    // move a column by one pixel.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(again[c], wide[c], 1) << saved;
}

// Reads the profile as plain text, because the profile functions of Windows find a key by name and
// do not show its place in the file. The result holds the keys of the one section in the order in
// which they stand there.
std::vector<std::string> SectionKeys(const std::string& profile) {
    std::ifstream in(profile);
    std::vector<std::string> keys;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Set anew at each section head, so keys of a later section are not taken into the
            // list.
            inside = line == "[Mail Manager]";
            continue;
        }
        if (inside && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

// Closes the frame twice, on two installations. With saving on, which is the default, every key is
// written in a fixed order; with it off nothing is added to the one key that the test has put
// there.
TEST_F(Frame, TheProfileIsWrittenInItsOrderOrOnlyTheFlagWithoutSaveOnExit) {
    Start();
    MoveWindow(frame_, 40, 30, 700, 500, TRUE);
    // Posted and then pumped, so the close runs from the message queue, the way a user's click on
    // the close box arrives.
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(frame_));
    const std::vector<std::string> order = {
        "iSaveOnExit", "iMailIconic", "iMailXpos", "iMailYpos", "iMailWidth", "iMailHeight", "sFontFace",
        "iFontSize", "iFontBold", "iAddressBookAutoInsert", "sMailDirectory", "iEnableInboxAlarm",
        "iCheckInterval", "iEnableAudibleAlarm", "iEnableVisualAlarm", "sInboxAlarmNoise", "iInboxFilter",
        "iInboxIconic", "iInboxXpos", "iInboxYpos", "iInboxWidth", "iInboxHeight", "iSaveMessagesOnSend",
        "iEnableOutboxPurge", "iPurgeInterval", "iOutboxFilter", "iOutboxIconic", "iOutboxXpos", "iOutboxYpos",
        "iOutboxWidth", "iOutboxHeight", "iFolderWidth", "iFolderHeight", "iItemWidth", "iItemHeight"};
    EXPECT_EQ(SectionKeys(inst_.profilePath()), order);
    // The place from MoveWindow above must come back from the profile, which shows that the values
    // written are those at the time of closing.
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iMailXpos", 0), 40);
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iMailWidth", 0), 700);
    // The first instance is ended by hand, because TearDown ends one instance and the test goes on
    // to start a second.
    MailEndInstance(GetModuleHandleA(nullptr));
    DrainQuit();

    // A second installation with a profile of its own. The keys written by the first close are not
    // in it, so they cannot hide a wrong result.
    testsupport::Installation other;
    other.AddUser("A", "Anna", AllRights());
    other.SignInAs("A");
    other.SetProfile(kSection, "iSaveOnExit", "0");
    frame_ = MailStartInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    ASSERT_NE(frame_, nullptr);
    Settle();
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(SectionKeys(other.profilePath()), std::vector<std::string>{"iSaveOnExit"});
}

// The word from the launcher closes the frame like a user would, with the child windows asked
// first. The settings are written before a window can refuse, so they are kept even when the frame
// stays open.
TEST_F(Frame, LauncherWordCloseWritesTheSettingsAndAWindowMayRefuse) {
    Start();
    // A mail window with unsaved work: type 4, refuses to close.
    static WNDPROC refuse = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Two questions are answered here: the type makes the frame treat the window as a mail
        // item, and 0 for the other keeps the frame open. The rest goes to DefMDIChildProc, which
        // an MDI child needs in place of DefWindowProc.
        if (m == kChildType) return kTypeItem;
        if (m == kChildMayClose) return 0;
        return DefMDIChildProcA(w, m, wp, lp);
    };
    WNDCLASSA wc = {};
    wc.lpfnWndProc = refuse;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestRefusingItem";
    RegisterClassA(&wc);
    HWND item = MailChildOpen("TestRefusingItem", State().mdiClient, 10, 10, 200, 150, 0);
    ASSERT_NE(item, nullptr);
    MoveWindow(frame_, 70, 60, 640, 480, TRUE);
    // 1 says that the word was understood, not that the frame has closed. The lower-case word
    // further down works as well, so the case of the letters does not matter.
    EXPECT_EQ(SendMessageA(frame_, kFrameLauncherWord, 0, reinterpret_cast<LPARAM>("Close")), 1);
    testsupport::PumpMessages();
    EXPECT_TRUE(IsWindow(frame_)) << "the item refused";
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iMailXpos", 0), 70) << "the settings were written";
    // WM_MDIDESTROY removes the child without asking it. The refusing window would otherwise keep
    // the frame open on the second try too.
    SendMessageA(State().mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(item), 0);
    EXPECT_EQ(SendMessageA(frame_, kFrameLauncherWord, 0, reinterpret_cast<LPARAM>("close")), 1);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(frame_));
    EXPECT_EQ(SendMessageA(frame_, kFrameLauncherWord, 0, reinterpret_cast<LPARAM>("dance")), 0);
    // The class stays registered for the whole process unless it is removed, and it can be removed
    // only when none of its windows exists any more.
    UnregisterClassA("TestRefusingItem", GetModuleHandleA(nullptr));
}

// ---------------------------------------------------------------- preferences

// A control of a page shown (the dialog itself may not be on screen yet).
bool Shown(HWND control) { return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE); }

TEST_F(Frame, CodeSevenShowsTheDockingTabAloneAndResetShowsGeneralAsItStarted) {
    Start();
    // The driver runs the script when a dialog with this title opens. It must be set up before the
    // message that opens the dialog, because that dialog is modal and the test cannot act from
    // outside it.
    testsupport::DialogDriver driver;
    // A script that never ran would check nothing and still pass, so the flag is checked after the
    // dialog has closed.
    bool ran = false;
    driver.Expect("Mail Preferences", [&](testsupport::DialogControl& d) {
        ran = true;
        HWND tabs = d.Item(IDC_PREF_TABS);
        // The pages count from 0, with General at 0 and Docking at 3. A page's controls are built
        // when the page is first shown, which is why a control of General is null here.
        EXPECT_EQ(SendMessageA(tabs, TABDLG_GETSEL, 0, 0), 3);
        EXPECT_TRUE(Shown(d.Item(IDC_DOCKING_ON)));
        EXPECT_EQ(d.Item(IDC_SAVE_ON_EXIT), nullptr) << "General is not built yet";
        // The arrow keys move between tabs in a tab strip, so they are the way a user might leave
        // the one page that is offered.
        for (UINT key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) SendMessageA(tabs, WM_KEYDOWN, key, 0);
        EXPECT_EQ(SendMessageA(tabs, TABDLG_GETSEL, 0, 0), 3) << "the other tabs cannot be chosen";
        d.Click(IDC_DOCKING_ON);
        EXPECT_TRUE(d.IsChecked(IDC_DOCKING_ON));
        // Reset does three things at once: it moves to General, builds that page, and undoes the
        // click made on the docking page. The last part is seen in the settings after OK.
        d.Click(IDC_PREF_RESET);
        EXPECT_EQ(SendMessageA(tabs, TABDLG_GETSEL, 0, 0), 0);
        ASSERT_NE(d.Item(IDC_SAVE_ON_EXIT), nullptr);
        EXPECT_TRUE(Shown(d.Item(IDC_SAVE_ON_EXIT)));
        EXPECT_TRUE(d.IsChecked(IDC_SAVE_ON_EXIT));
        EXPECT_FALSE(Shown(d.Item(IDC_DOCKING_ON)));
        EXPECT_EQ(d.Text(IDC_DOCKING_ON), "") << "a hidden page's buttons carry no text";
        d.Click(IDOK);
    });
    uint8_t record[suitemsg::AddressedRecord::kSize] = {};
    codec::put<suitemsg::AddressedRecord::Program>(record, kProgramMail);
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockPreferences, record, sizeof record));
    testsupport::PumpMessages();
    EXPECT_TRUE(ran);
    // OK was pressed with the starting value back in place, so the click on the docking box has
    // left no trace in the settings.
    EXPECT_EQ(State().settings.dockingEnabled, 0) << "Reset put the starting value back";
    EXPECT_FALSE(State().prefsOpen);
}

// Preferences opens on General with its controls shown and not painted
// over by the tab strip beneath them; the folder texts never set are empty.
TEST_F(Frame, PreferencesOpensOnAGeneralPageThatTheTabsLeaveVisibleAndEmptyFolderTexts) {
    Start();
    testsupport::DialogDriver driver;
    bool ran = false;
    driver.Expect("Mail Preferences", [&](testsupport::DialogControl& d) {
        ran = true;
        HWND tabs = d.Item(IDC_PREF_TABS);
        EXPECT_EQ(SendMessageA(tabs, TABDLG_GETSEL, 0, 0), 0);
        ShowWindow(d.hwnd(), SW_SHOWNA);  // as the dialog loop shows it when the queue is empty
        for (int id : {IDC_SAVE_ON_EXIT, IDC_FONT_SIZE, IDC_FONT_BOLD}) {
            HWND c = d.Item(id);
            ASSERT_TRUE(Shown(c)) << id;
            RECT r;
            GetWindowRect(c, &r);
            // The middle of the control is taken on the screen and then turned into the tab
            // strip's own coordinates, which are those of its device context.
            POINT mid = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ScreenToClient(tabs, &mid);
            HDC dc = GetDC(tabs);
            // PtVisible says whether a point lies in the area that the device context may draw to.
            // False means that the strip's drawing is clipped there and cannot cover the control.
            EXPECT_FALSE(PtVisible(dc, mid.x, mid.y)) << "the tab strip may paint over control " << id;
            ReleaseDC(tabs, dc);
        }
        SendMessageA(tabs, TABDLG_SETSEL, 1, 0);
        // Choosing a tab by message is followed by the notice the strip would send for a user's
        // click. The dialog changes its page on that notice.
        SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_PREF_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
        EXPECT_EQ(d.Text(IDC_ARCHIVE_FOLDER), "") << "an archive folder never set";
        d.Click(IDCANCEL);
    });
    Command(CMD_PREFERENCES);
    EXPECT_TRUE(ran);
    // The braces around the first value turn it into an int, so that all entries of the list have
    // one type; the loop could not deduce one from a mixture.
    for (int slot : {int{kPrefArchiveFolder}, kPrefLastFolderFirst + 3, kPrefLastFolderFirst + 4})
        EXPECT_STREQ(FrameGetMailPrefText(frame_, slot), "") << slot;
}

// Edits on three pages in one visit must all survive the changes of page and be stored by one OK.
// The checks that follow read the settings of the running frame and not the profile.
TEST_F(Frame, PreferencePagesStoreEveryEditIncludingSoundAndPurge) {
    Start();
    testsupport::DialogDriver driver;
    driver.Expect("Mail Preferences", [&](testsupport::DialogControl& d) {
        HWND tabs = d.Item(IDC_PREF_TABS);
        // Selects the page and sends the notice that goes with it, as the dialog would get it from
        // a user's click.
        auto choose = [&](int page) {
            SendMessageA(tabs, TABDLG_SETSEL, static_cast<WPARAM>(page), 0);
            SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_PREF_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
        };
        EXPECT_TRUE(d.SelectString(IDC_FONT_SIZE, "12"));
        choose(1);
        d.SetText(IDC_ALARM_SOUND, "C:\\SOUNDS\\MAIL.WAV");
        // A click turns a box to its other state. The settings hold 1 afterwards for checking and
        // for purging, so both were off before.
        d.Click(IDC_CHECKING_ON);
        d.SetText(IDC_CHECK_INTERVAL, "5");
        choose(2);
        d.Click(IDC_PURGE_ON);
        d.SetText(IDC_PURGE_DAYS, "-30");
        // Going back to the first page shows that its controls get their texts again after having
        // been hidden. A hidden page's buttons have empty texts.
        choose(0);
        EXPECT_EQ(d.Text(IDC_FONT_BOLD), "&Bold") << "a shown page has its texts back";
        d.Click(IDOK);
    });
    Command(CMD_PREFERENCES);
    const MailSettings& s = State().settings;
    EXPECT_STREQ(s.alarmSound, "C:\\SOUNDS\\MAIL.WAV");
    EXPECT_EQ(s.purgeOn, 1);
    EXPECT_EQ(s.purgeDays, 30) << "a number typed negative is stored as its size";
    EXPECT_EQ(s.checkingOn, 1);
    EXPECT_EQ(s.checkInterval, 5);
    EXPECT_EQ(s.fontSize, 12);
}

// ---------------------------------------------------------------- menus

std::map<UINT, bool> EnabledItems(HMENU popup) {
    std::map<UINT, bool> out;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        UINT id = GetMenuItemID(popup, i);
        // A separator has the id 0 and an entry that opens a submenu has -1; neither is a command.
        // An id that the menu does not hold reads as false when a test looks it up in the map.
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        // Grayed and disabled are separate bits in Windows, and an entry counts as enabled when
        // neither is set.
        out[id] = !(GetMenuState(popup, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    }
    return out;
}

// Runs the same checks for A, who may send, and for C, who may not. The menu states are the same
// for both; the right shows only when the Outbox's Send is carried out.
TEST_F(Frame, MailMenuStatesOfInboxAndOutboxWithAndWithoutTheSendRight) {
    for (const char* user : {"A", "C"}) {
        SCOPED_TRACE(user);
        Start(user);
        HMENU mail = GetSubMenu(GetMenu(frame_), 2);
        // Built here: Read, Reply, Forward, Save, Delete, Check Mailbox, the
        // Address Book and the new items in the Inbox, Read, Forward, Save,
        // Delete and Send in the Outbox; Merge Send waits for its window.
        Activate(Inbox());
        // The frame sets the states of a menu when the menu is about to open. This message makes
        // it do so without showing anything; the last number is the menu's place in the bar.
        SendMessageA(frame_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(mail), 2);
        std::map<UINT, bool> got = EnabledItems(mail);
        for (UINT id : {223u, 224u, 225u, 228u, 232u, 233u, 234u, 235u}) EXPECT_FALSE(got[id]) << "Inbox " << id;
        for (UINT id : {221u, 222u, 226u, 227u, 229u, 230u, 231u, 236u, 237u}) EXPECT_TRUE(got[id]) << "Inbox " << id;
        Activate(Outbox());
        SendMessageA(frame_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(mail), 2);
        got = EnabledItems(mail);
        for (UINT id : {223u, 224u, 225u, 226u, 228u, 233u, 234u, 235u}) EXPECT_FALSE(got[id]) << "Outbox " << id;
        for (UINT id : {227u, 229u, 230u, 231u}) EXPECT_TRUE(got[id]) << "Outbox " << id;
        EXPECT_TRUE(got[232]) << "the Outbox's Send is offered whatever the right";

        HMENU view = GetSubMenu(GetMenu(frame_), 3);
        SendMessageA(frame_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), 3);
        got = EnabledItems(view);
        EXPECT_FALSE(got[CMD_SORT_SENDER]);
        EXPECT_TRUE(got[CMD_SORT_RECIPIENT]);
        EXPECT_TRUE(GetMenuState(view, CMD_SORT_RECIPIENT, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_FALSE(got[CMD_VIEW_UNREAD]);
        EXPECT_TRUE(got[CMD_VIEW_SENT]);
        EXPECT_TRUE(got[CMD_FILTER]);

        // Without the right the Outbox's Send does nothing.
        SETCVNDOCKSTATUS(-1);
        Note n("B", "q", TODAY());
        SEND_MAILITEM(Mailbox(), n.h(), MAIL_HEADER_BUFFER, n.b(), MAIL_BODY_BUFFER, nullptr, 0);
        SendMessageA(Outbox(), kChildRefresh, 0, 0);
        SendMessageA(TableOf(Outbox()), TBL_SELECTONLY, 0, 0);
        g_boxes.clear();
        Command(CMD_SEND);
        // A gets as far as the message that mail cannot be sent while undocked. C is stopped
        // before that, so no box comes at all.
        EXPECT_EQ(g_boxes.size(), std::string(user) == "A" ? 1u : 0u);
        SETCVNDOCKSTATUS(0);
        // The frame is taken down inside the loop, so the next user starts without the windows and
        // messages of the one before.
        DestroyWindow(frame_);
        MailEndInstance(GetModuleHandleA(nullptr));
        DrainQuit();
    }
}

// ---------------------------------------------------------------- sending

// An item form of plain windows: CvnEditList address lists, the subject,
// the text and the receipt box.
struct TestForm {
    // Sending reads its values from window handles, so controls with the right contents are enough
    // and no item window is needed. They are popups because they have no parent, and they are
    // never shown.
    TestForm(const char* to, const char* subject, bool receipt) {
        auto make = [](const char* cls, const char* text, DWORD style) {
            return CreateWindowA(cls, text, WS_POPUP | style, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
        };
        form.to = make(MAIL_EDITLIST_CLASS, to, 0);
        form.cc = make(MAIL_EDITLIST_CLASS, "", 0);
        form.bcc = make(MAIL_EDITLIST_CLASS, "", 0);
        form.subject = make("EDIT", subject, 0);
        form.text = make("EDIT", "Line one", ES_MULTILINE);
        form.receipt = make("BUTTON", "receipt", BS_AUTOCHECKBOX);
        SendMessageA(form.receipt, BM_SETCHECK, receipt ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ~TestForm() {
        // The controls live as long as this object. The tests put it in a block of its own, so
        // that the windows are gone before the messages are pumped.
        for (HWND w : {form.to, form.cc, form.bcc, form.subject, form.text, form.receipt}) DestroyWindow(w);
    }
    // Cleared first, so fields that a test does not fill, such as the attachment list, start out
    // empty.
    MailFormRecord form = {};
};

TEST_F(Frame, SendingKeepsTheCopyTellsTheOutboxAndIsRefusedWithoutRightOrAddressee) {
    Start();
    State().settings.saveCopy = 1;
    HWND outbox = TableOf(Outbox());
    // The later checks are made against this number, so they hold whatever the Outbox shows at the
    // start.
    LRESULT rows = SendMessageA(outbox, TBL_GETCOUNT, 0, 0);
    {
        TestForm f("B", "X", true);
        // The result is the id of the text that tells the user how the sending went. IDS_SENT also
        // comes back further down for an item that was merely queued.
        EXPECT_EQ(ItemSend(frame_, f.form), IDS_SENT);
    }
    // The Outbox learns of the new copy through the message queue, so the rows are counted after
    // the pumping.
    testsupport::PumpMessages();
    EXPECT_EQ(SendMessageA(outbox, TBL_GETCOUNT, 0, 0), rows + 1) << "the sent copy";
    EXPECT_EQ(InboxSubjectsOf("B").count("X"), 1u);
    {
        TestForm f("", "nobody", false);
        EXPECT_EQ(ItemSend(frame_, f.form), IDS_NO_ADDRESSEE);
    }
    State().settings.saveCopy = 0;
    {
        TestForm f("B", "no copy", false);
        EXPECT_EQ(ItemSend(frame_, f.form), IDS_SENT);
    }
    testsupport::PumpMessages();
    EXPECT_EQ(SendMessageA(outbox, TBL_GETCOUNT, 0, 0), rows + 1) << "no copy";
    // Undocked the item waits in the Outbox, which hears of it.
    SETCVNDOCKSTATUS(-1);
    {
        TestForm f("B", "queued", false);
        EXPECT_EQ(ItemSend(frame_, f.form), IDS_SENT);
    }
    SETCVNDOCKSTATUS(0);
    testsupport::PumpMessages();
    // One more row although saveCopy is still 0: a queued item has to be in the Outbox to be sent
    // later and is not a copy that the setting could suppress.
    EXPECT_EQ(SendMessageA(outbox, TBL_GETCOUNT, 0, 0), rows + 2) << "the queued item";
    DestroyWindow(frame_);
    MailEndInstance(GetModuleHandleA(nullptr));
    DrainQuit();

    // Without the send right nothing goes, whoever calls.
    Start("C");
    {
        TestForm f("B", "not allowed", false);
        // The right is checked in the sending itself and not just in the menus, so a direct call
        // is refused too, and nothing reaches B.
        EXPECT_EQ(ItemSend(frame_, f.form), IDS_CANCELLED);
    }
    EXPECT_EQ(InboxSubjectsOf("B").count("not allowed"), 0u);
}

// A read receipt goes back to the item's sender; another user's subject of
// thousands of characters is cut inside the receipt's block.
TEST_F(Frame, AReadReceiptGoesBackToTheSenderWithinItsBlock) {
    Start();
    // The receipt quotes the subject, so a length of 1 shows the normal case, and 5000 characters
    // one that has to be shortened to fit.
    for (size_t length : {1u, 5000u}) {
        Note n("A", std::string(length, 's'), TODAY());
        // The address is built in this buffer and the header just points to it, so the buffer must
        // outlive the call. It is aligned because it is used as a structure.
        alignas(8) uint8_t sender[256];
        ASSERT_GT(MAKE_ADDRESS(MAIL_ADDR_SENDER, MAIL_ADDRFLAG_USER, "B", "B", reinterpret_cast<MailAddress*>(sender),
                               sizeof sender), 0u);
        n.h()->sender = reinterpret_cast<MailAddress*>(sender);
        EXPECT_TRUE(ItemSendReadReceipt(Mailbox(), *n.h(), *n.b())) << length;
    }
    // One receipt for each of the two lengths: the long subject has shortened the receipt's text
    // but did not prevent its delivery.
    EXPECT_EQ(InboxSubjectsOf("B").count("Message Delivery Receipt"), 2u);
    Note anonymous("A", "X", TODAY());
    EXPECT_FALSE(ItemSendReadReceipt(Mailbox(), *anonymous.h(), *anonymous.b())) << "no sender to go back to";
}

// Opening a received note that asks for a receipt sends one, once: the
// second opening finds it read; the Inbox row shows it opened.
TEST_F(Frame, OpeningAnInboxItemSendsItsReceiptOnce) {
    Start();
    // Makes B send one note that asks for a receipt. The helper numbers its subjects from 0, so
    // the note is called X-0.
    ASSERT_EQ(Helper("B", "receipt A 1 X"), 0);
    Command(CMD_CHECK_MAILBOX);
    HWND table = TableOf(Inbox());
    std::string key;
    for (const Row& r : Rows(table))
        if (r.subject == "X-0") key = r.key;
    ASSERT_FALSE(key.empty());
    ItemBuffers buffers(true);
    ASSERT_TRUE(buffers.ok());
    ASSERT_EQ(ItemReadInboxRecords(frame_, key.c_str(), 1, buffers.header(), buffers.body()), 0);
    // The first opening already returns the item with the status read. The second opening finds it
    // so, and for that reason sends no second receipt.
    EXPECT_EQ(buffers.header()->status, MAIL_STATUS_READ);
    ASSERT_EQ(ItemReadInboxRecords(frame_, key.c_str(), 1, buffers.header(), buffers.body()), 0);
    // A key without an item gives the id of the text that says so, where a successful read gives
    // 0.
    EXPECT_EQ(ItemReadInboxRecords(frame_, "MAIL:7FFFFFFF", 1, buffers.header(), buffers.body()), IDS_NOT_READ);
    EXPECT_EQ(InboxSubjectsOf("B").count("Message Delivery Receipt"), 1u) << "reopening sends none";
    // The rows are read without a refresh, so the Inbox itself must have heard that the item was
    // opened.
    for (const Row& r : Rows(table))
        if (r.key == key) EXPECT_EQ(r.picture, MailRowBitmap(MAIL_STATUS_READ, false, false));
}

// ---------------------------------------------------------------- folders

// A label's text, mnemonic taken out, fits its width in the font that draws it.
bool TextFits(HWND label) {
    // A missing label counts as not fitting, so the check fails instead of passing by mistake.
    if (!label) return false;
    RECT client;
    GetClientRect(label, &client);
    // A client area starts at 0, so its right edge is its width.
    return MailTextWidth(label) <= client.right;
}

bool Overlap(HWND a, HWND b) {
    RECT ra, rb, both;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    // IntersectRect returns FALSE when the common area is empty, so windows that merely touch at
    // an edge do not count as overlapping.
    return IntersectRect(&both, &ra, &rb) != FALSE;
}

// A private folder opens with its password in any case of its letters,
// after a wrong try too; three wrong tries or a cancel open nothing; a
// public folder asks for nothing.
TEST_F(Frame, APrivateFolderOpensWithItsPasswordWithinThreeTries) {
    Start();
    uint8_t rec[MAIL_FOLDERRECORD_SIZE];
    std::string path = inst_.root() + "\\Q1.Sales.fml";
    ASSERT_TRUE(FolderBuildRecord(rec, true, path, "Sales", "Secret", "Z6KEYS"));
    // Creating a folder returns it open. It is closed again at once, so that the tries below open
    // it afresh with a password.
    HMAILFOLDER made = CREATE_FOLDER(rec, 0);
    ASSERT_NE(made, 0u) << GET_MAILERROR();
    CLOSE_FOLDER(made);

    // Opens the folder with a list of answers, one script for each expected question. After it no
    // script may be left and no other dialog may have come, so the number of questions is exactly
    // the number of answers.
    auto open = [&](std::vector<std::string> typed) {
        testsupport::DialogDriver driver;
        for (const std::string& t : typed)
            driver.Expect("Mail Folder Password", [t](testsupport::DialogControl& d) {
                EXPECT_EQ(d.Text(IDC_FOLDER_NAME), "Sales");
                EXPECT_EQ(d.Text(IDC_FOLDER_PASSWORD_LABEL), "&Password:");
                EXPECT_TRUE(TextFits(d.Item(IDC_FOLDER_PASSWORD_LABEL))) << "the label shows its colon";
                EXPECT_FALSE(Overlap(d.Item(IDC_FOLDER_PASSWORD_LABEL), d.Item(IDC_FOLDER_PASSWORD)));
                if (t == "<cancel>") return d.Click(IDCANCEL);
                d.SetText(IDC_FOLDER_PASSWORD, t);
                d.Click(IDOK);
            });
        // The request carries just the file name, without its extension. The rest of the record
        // stays zero and is not needed to find the folder.
        uint8_t asked[MAIL_FOLDERRECORD_SIZE] = {};
        codec::put_text<MailFolderLayout::FileName>(asked, FolderNameWithoutExtension(path));
        FolderOpenResult r = FolderOpenChecked(frame_, asked);
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(driver.UnexpectedCount(), 0u);
        if (r.folder) CLOSE_FOLDER(r.folder);
        // The rule that callers rely on: there is a folder handle exactly when the result is 1.
        // The caller owns the handle and has to close it.
        EXPECT_EQ(r.result == 1, r.folder != 0);
        return r.result;
    };
    EXPECT_EQ(open({"sECRET"}), 1);
    EXPECT_EQ(open({"wrong", "Secret"}), 1);
    // After three wrong passwords the error itself comes back and no fourth question is asked. A
    // cancel gives 0 instead, which lets the caller tell a user who gave up from one who failed.
    EXPECT_EQ(open({"a", "b", "c"}), MAIL_ERR_PASSWORD);
    EXPECT_EQ(SendResultText(MAIL_ERR_PASSWORD), 715u);
    EXPECT_EQ(open({"a", "<cancel>"}), 0);

    uint8_t pub[MAIL_FOLDERRECORD_SIZE];
    ASSERT_TRUE(FolderBuildRecord(pub, false, inst_.root() + "\\Team", "Team", "", "Z6KEYS"));
    made = CREATE_FOLDER(pub, 0);
    ASSERT_NE(made, 0u);
    CLOSE_FOLDER(made);
    // No script is set, so any dialog at all would show up in this driver's list.
    testsupport::DialogDriver none;
    FolderOpenResult r = FolderOpenChecked(frame_, pub);
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(none.shown().empty());
    if (r.folder) CLOSE_FOLDER(r.folder);
}

// Items between folders: a move into its own folder does nothing, a move
// takes the attachment copy along, a move the target cannot take leaves
// the item, and deleting a folder removes its items, copies and file.
TEST_F(Frame, ItemsMoveBetweenFoldersWholeAndAFolderGoesWithItsItems) {
    Start();
    // Makes a public folder in the installation's directory and returns it open. The record is
    // filled for the caller, who needs it later to name the folder in moves and in the deletion.
    auto folderAt = [&](const std::string& name, uint8_t* rec) {
        EXPECT_TRUE(FolderBuildRecord(rec, false, inst_.root() + "\\" + name, name, "", "Z6KEYS"));
        HMAILFOLDER f = CREATE_FOLDER(rec, 0);
        EXPECT_NE(f, 0u) << name;
        return f;
    };
    auto count = [](HMAILFOLDER f) {
        int n = 0;
        // Starting from 0 gives the first item, each key then gives the one after it, and 0 again
        // marks the end.
        for (DWORD k = NEXT_FOLDERITEM(f, 0, 0); k; k = NEXT_FOLDERITEM(f, 0, k)) ++n;
        return n;
    };
    // Attachments are stored as files of their own, named after the folder with a tilde behind it.
    // Counting those files shows whether they move and vanish together with their items.
    auto copiesOf = [&](const std::string& name) {
        int n = 0;
        std::string prefix = name + "~";
        for (const auto& e : std::filesystem::directory_iterator(inst_.root()))
            n += e.path().filename().string().rfind(prefix, 0) == 0;
        return n;
    };
    uint8_t work[MAIL_FOLDERRECORD_SIZE], archive[MAIL_FOLDERRECORD_SIZE];
    HMAILFOLDER w = folderAt("Work", work);
    HMAILFOLDER a = folderAt("Archive", archive);

    std::string source = inst_.root() + "\\report.txt";
    { std::ofstream(source) << "figures"; }
    TestForm f("B", "with file", false);
    HMEMLIST list = CREATEMEMLIST();
    // 499 is the value this function returns when the attachment was added.
    ASSERT_EQ(ADD_ATTACHMENT(list, 0, source.c_str(), "Report", 0, f.form.text), 499);
    f.form.attachments = list;
    ItemBuffers buffers(true);
    ASSERT_TRUE(buffers.ok());
    UINT bn = BUILD_ITEMBODY(&f.form, buffers.body(), MAIL_BODY_BUFFER, MAIL_BUILD_SAVE);
    UINT hn = BUILD_ITEMHEADER(&f.form, buffers.header(), MAIL_HEADER_BUFFER, MAIL_BUILD_SAVE);
    ASSERT_TRUE(bn && hn);
    DWORD keys[3] = {};
    // The same built item is written three times and gets a key each time. Each writing makes its
    // own copy of the attachment file, hence three copies below.
    for (DWORD& k : keys) ASSERT_EQ(FolderWriteItem(w, buffers.header(), hn, buffers.body(), bn, &k), 0);
    MailAttachContext ctx = {};
    ctx.list = list;
    // The folder has its own copies by now, so the list can be released: first what its entries
    // hold, then the list itself.
    FREE_ATTACHLIST(&ctx);
    DESTROYMEMLIST(list);
    EXPECT_EQ(count(w), 3);
    EXPECT_EQ(copiesOf("Work"), 3);

    // The last argument chooses between moving (false) and copying (true). With the folder itself
    // as the target nothing may happen, since a move that wrote and then deleted could change or
    // lose the item.
    EXPECT_EQ(FolderMoveItem(frame_, w, work, keys[0], work, false), 0);
    EXPECT_EQ(count(w), 3) << "into its own folder: nothing";
    EXPECT_EQ(FolderMoveItem(frame_, w, work, keys[0], archive, false), 0);
    EXPECT_EQ(count(w), 2);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(copiesOf("Work"), 2);
    EXPECT_EQ(copiesOf("Archive"), 1) << "the copy went along";
    // A copy adds to the target alone, so afterwards both folders hold two items and two
    // attachment files.
    EXPECT_EQ(FolderMoveItem(frame_, w, work, keys[1], archive, true), 0);
    EXPECT_EQ(count(w), 2) << "a copy leaves the item";
    EXPECT_EQ(count(a), 2);

    // A move the target cannot take whole (the attachment file is gone):
    // the item stays, and the target keeps no copy of it.
    for (const auto& e : std::filesystem::directory_iterator(inst_.root()))
        if (e.path().filename().string().rfind("Work~", 0) == 0) std::filesystem::remove(e.path());
    // The item can be read but its attachment cannot be copied. The failure must come before the
    // item is deleted from its source, and what was begun in the target must be taken back.
    EXPECT_EQ(FolderMoveItem(frame_, w, work, keys[2], archive, false), IDS_NOT_COPIED);
    EXPECT_EQ(count(w), 2);
    EXPECT_EQ(count(a), 2);
    EXPECT_EQ(copiesOf("Archive"), 2);

    // Each folder's handle is closed before that folder is deleted, so that the test itself does
    // not hold the file open.
    CLOSE_FOLDER(w);
    EXPECT_EQ(FolderDeleteAll(frame_, work), IDS_DONE);
    EXPECT_EQ(GetFileAttributesA((inst_.root() + "\\Work.fml").c_str()), INVALID_FILE_ATTRIBUTES);
    // Deleting one folder leaves the items of the other alone, even those that came from the
    // deleted one.
    EXPECT_EQ(count(a), 2);
    CLOSE_FOLDER(a);
    EXPECT_EQ(FolderDeleteAll(frame_, archive), IDS_DONE);
    EXPECT_EQ(copiesOf("Archive"), 0) << "the copies go with their items";
}

// ---------------------------------------------------------------- macros

TEST_F(Frame, CommandsAreRecordedAndWindowsAnswerMacroRequestsOnce) {
    // Goes through the three ways in which macros meet the windows: commands recorded as events,
    // requests sent to a window as a block and answered by a reply under the request's number, and
    // a command given directly by its number.
    Start();
    HMAILCONTEXT ctx = State().mailContext;
    // Recording is on just for the three lines up to the switch back. Events are taken out later,
    // so what was recorded in between is still there.
    SET_MACRORECORDING(TRUE);
    Activate(Outbox());
    Command(CMD_VIEW_SENT);
    Command(CMD_CASCADE);
    SET_MACRORECORDING(FALSE);
    Command(CMD_VIEW_ALL);  // not recorded
    std::vector<uint32_t> events;
    uint8_t buffer[512];
    // Each call takes one event out of the queue and returns its length; 0 means that there is
    // none left, which ends the loop.
    while (UINT n = MACRO_TAKEEVENT(ctx, buffer, sizeof buffer)) {
        auto e = talk::ReadEvent(std::span<const uint8_t>(buffer, n));
        ASSERT_TRUE(e);
        events.push_back(e->event);
    }
    // Two events for the three steps: activating the window was not recorded as one, and viewing
    // all came after the recording was off.
    EXPECT_EQ(events, (std::vector<uint32_t>{1148, 1181}));

    // An object request for the Outbox's view, and a command.
    talk::CallWriter property(7, 105);
    HGLOBAL block = Block(*property.Finish());
    // The number 4 marks an object request, which asks for a value; the commands below use 2.
    // SendMessage returns when the window is done, so the reply can be fetched directly
    // afterwards.
    SendMessageA(Outbox(), kChildMacro, 4, reinterpret_cast<LPARAM>(block));
    UINT n = MACRO_TAKEREPLY(ctx, 7, buffer, sizeof buffer);
    auto reply = talk::ReadReply(std::span<const uint8_t>(buffer, n));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, talk::kDone);
    ASSERT_TRUE(reply->value.Is(talk::Type::kNumber));
    // The view asked for is returned as a number, and 0 stands for all mail, which the last
    // command above had chosen.
    EXPECT_EQ(talk::ReadDouble(reply->value.data.data()), 0.0);
    GlobalFree(block);

    talk::CallWriter view(8, 1149);
    block = Block(*view.Finish());
    SendMessageA(Outbox(), kChildMacro, 2, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    EXPECT_EQ(TextOf(Outbox()), "Outbox: Unsent Mail");
    n = MACRO_TAKEREPLY(ctx, 8, buffer, sizeof buffer);
    reply = talk::ReadReply(std::span<const uint8_t>(buffer, n));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, talk::kDone);

    // The Inbox: a filter from four numbers and a text, a bad command.
    talk::CallWriter filter(9, 1144);
    // The arguments in order are 1, the text BERT, 0 and 0. The Inbox's title shows what they
    // amount to: a filter on the sender.
    filter.Add(talk::TypedValue::Number(1)).Add(talk::TypedValue::String("BERT"));
    filter.Add(talk::TypedValue::Number(0)).Add(talk::TypedValue::Number(0));
    block = Block(*filter.Finish());
    SendMessageA(Inbox(), kChildMacro, 2, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    EXPECT_EQ(TextOf(Inbox()), "Inbox: All Mail [Sender: BERT]");
    // The same number, 1149, that changed the Outbox's view above is not a command of the Inbox.
    // The window must still reply, because the macro is waiting for an answer.
    talk::CallWriter bad(10, 1149);
    block = Block(*bad.Finish());
    SendMessageA(Inbox(), kChildMacro, 2, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    n = MACRO_TAKEREPLY(ctx, 10, buffer, sizeof buffer);
    reply = talk::ReadReply(std::span<const uint8_t>(buffer, n));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, talk::kBadCall);
    // Fetching a reply removes it. A second one under the same number would be taken for the
    // answer to some other request.
    EXPECT_EQ(MACRO_TAKEREPLY(ctx, 10, buffer, sizeof buffer), 0u) << "one reply for each request";

    // A command string: sorting by date.
    SendMessageA(Inbox(), kChildCommand, 1142, reinterpret_cast<LPARAM>(""));
    EXPECT_EQ(SendMessageA(Inbox(), kChildSortCommand, 0, 0), CMD_SORT_DATE);
}

// ---------------------------------------------------------------- suite messages

TEST_F(Frame, SuiteMessagesForOtherProgramsAreLeftAlone) {
    Start();
    uint8_t presence[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(presence, kProgramContact);
    suitemsg::Answer a;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kPresence, presence, sizeof presence, &a));
    // Send itself succeeds, since the message was delivered. That the frame was not meant is seen
    // from the result 0 and the missing reply; another program asking around would go on to the
    // next window.
    EXPECT_EQ(a.result, 0);
    EXPECT_FALSE(a.replied);
    codec::put<suitemsg::PresenceQuery::Program>(presence, kProgramMail);
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kPresence, presence, sizeof presence, &a));
    ASSERT_TRUE(a.replied);
    // The reply has the same layout as the question, with the frame's window and its readiness
    // filled in.
    EXPECT_EQ(suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data())), frame_);
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()), 1u);

    // Docking participation needs docking turned on.
    uint8_t query[suitemsg::DockQuery::kSize] = {};
    codec::put<suitemsg::DockQuery::Program>(query, kProgramMail);
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockQuery, query, sizeof query, &a));
    EXPECT_FALSE(a.replied);
    // The same query as before and no restart between them: the frame looks at the setting each
    // time it is asked.
    State().settings.dockingEnabled = 1;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockQuery, query, sizeof query, &a));
    ASSERT_TRUE(a.replied);
    EXPECT_EQ(suitemsg::WindowFromWire(codec::get<suitemsg::DockQuery::Frame>(a.reply.data())), frame_);
}

// ---------------------------------------------------------------- item windows

class ItemWindows : public Frame {
protected:
    // The active child of the frame. Commands that open an item make its window active, so tests
    // call this right after them to get the new window.
    HWND Active() { return MailActiveChild(frame_); }
    HWND Control(HWND w, int id) { return GetDlgItem(w, id); }
    std::string Title(HWND w) { return TextOf(w); }
    // A new note typed into its form.
    HWND Compose(const char* to, const char* cc, const char* subject, const char* text, bool receipt) {
        // The texts are set from outside, but the form counts them as changes: closing such a note
        // asks whether to send or drop it.
        Command(CMD_NEW_NOTE);
        HWND w = Active();
        EXPECT_EQ(SendMessageA(w, kChildKind, 0, 0), kKindComposing);
        SetWindowTextA(Control(w, kCtlTo), to);
        SetWindowTextA(Control(w, kCtlCc), cc);
        SetWindowTextA(Control(w, kCtlSubject), subject);
        SetWindowTextA(Control(w, kCtlText), text);
        SendMessageA(Control(w, kCtlReceipt), BM_SETCHECK, receipt ? BST_CHECKED : BST_UNCHECKED, 0);
        return w;
    }
    std::string KeyOf(const std::string& subject) {
        // Returns the key of the first row with this subject, or an empty string when there is
        // none, which the tests check before they use it.
        for (const Row& r : Rows(TableOf(Inbox())))
            if (r.subject == subject) return r.key;
        return {};
    }
    void SelectInboxRow(const std::string& key) {
        HWND table = TableOf(Inbox());
        // The row is looked up by its key at this moment, because its number may have changed
        // since the key was read. A negative result means that the row is not in the table.
        int row = static_cast<int>(SendMessageA(table, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>(key.c_str())));
        ASSERT_GE(row, 0) << key;
        SendMessageA(table, TBL_SELECTONLY, static_cast<WPARAM>(row), 0);
        // Makes the Inbox active last, so that the next frame command goes to it and not to an
        // item window that is still open.
        Activate(Inbox());
    }
};

TEST_F(ItemWindows, ANoteTypedIntoItsFormIsSentAndItsWindowCloses) {
    Start();
    HWND w = Compose("B", "", "X", "Hello", true);
    ASSERT_NE(w, nullptr);
    HMENU mail = GetSubMenu(GetMenu(frame_), 2);
    SendMessageA(frame_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(mail), 2);
    std::map<UINT, bool> got = EnabledItems(mail);
    EXPECT_TRUE(got[CMD_SEND]);
    EXPECT_TRUE(got[CMD_MERGE_SEND]);
    EXPECT_TRUE(got[CMD_CANCEL_ITEM]);
    EXPECT_FALSE(got[CMD_READ]);
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    EXPECT_STREQ(cls, "MailFoldWClass");
    EXPECT_EQ(Title(w), "New Note Message");
    EXPECT_EQ(SendMessageA(w, kChildType, 0, 0), kTypeItem);
    // The rows are 3/2 of the font's line high, as GetTextMetrics gives it.
    HDC dc = GetDC(w);
    // The height is measured in the font of the item windows, which has to be selected first; a
    // fresh device context holds the system font. The old font goes back before the context is
    // released.
    HGDIOBJ old = SelectObject(dc, State().itemFont);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    RECT to;
    GetWindowRect(Control(w, kCtlTo), &to);
    // Whole-number arithmetic in the same order as expected of the layout, so that odd line
    // heights are rounded alike. A line of 15 pixels gives 45 / 2 = 22.
    EXPECT_EQ(to.bottom - to.top, 3 * (tm.tmHeight + tm.tmExternalLeading) / 2);
    EXPECT_TRUE(IsWindowEnabled(Control(w, kCtlSend)));
    EXPECT_EQ(Control(w, kCtlSender), nullptr) << "a composed note has no sender field";
    SendMessageA(frame_, WM_COMMAND, 656, 0);  // Alt+J
    EXPECT_EQ(GetFocus(), Control(w, kCtlSubject));
    // Pumped and checked again, because a posted message could still move the focus elsewhere
    // after the command has set it.
    testsupport::PumpMessages();
    EXPECT_EQ(GetFocus(), Control(w, kCtlSubject)) << "after pump";
    Command(CMD_SEND);
    EXPECT_FALSE(IsWindow(w)) << "sent: the window closes";
    EXPECT_EQ(InboxSubjectsOf("B").count("X"), 1u);

    // No addressee: 511, and the window stays.
    g_boxes.clear();
    w = Compose("", "", "nobody", "text", false);
    Command(CMD_SEND);
    // A failed sending must keep the window, or the text that was typed would be lost.
    EXPECT_TRUE(IsWindow(w));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "There must be at least one addressee");
    DestroyWindow(frame_);
    MailEndInstance(GetModuleHandleA(nullptr));
    DrainQuit();

    // Without the send right Send is disabled and 232 does nothing.
    Start("C");
    w = Compose("B", "", "not allowed", "text", false);
    EXPECT_FALSE(IsWindowEnabled(Control(w, kCtlSend)));
    SendMessageA(frame_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(GetMenu(frame_), 2)), 2);
    EXPECT_FALSE(EnabledItems(GetSubMenu(GetMenu(frame_), 2))[CMD_SEND]);
    EXPECT_FALSE(EnabledItems(GetSubMenu(GetMenu(frame_), 2))[CMD_MERGE_SEND]);
    g_boxes.clear();
    // Send is tried by the frame's command and by the window's own button, since each could reach
    // the sending separately. Neither may send, close the window or show a box.
    Command(CMD_SEND);
    SendMessageA(w, WM_COMMAND, kCtlSend, 0);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(InboxSubjectsOf("B").count("not allowed"), 0u);
}

// Every command of the program's menu resource is carried out here: none is
// left out of the commands the frame runs.
TEST_F(ItemWindows, EveryCommandOfTheMenuResourceHasItsHandler) {
    // Loaded from the resource and not taken from the running frame, so the check covers the menu
    // as it is stored, whatever the frame does to its own bar.
    HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), "ZmailMenu");
    ASSERT_NE(bar, nullptr);
    std::vector<UINT> ids;
    // The lambda calls itself for submenus, which it can do only through a std::function with a
    // name.
    std::function<void(HMENU)> walk = [&](HMENU m) {
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            if (HMENU sub = GetSubMenu(m, i)) walk(sub);
            else if (UINT id = GetMenuItemID(m, i); id != 0 && id != static_cast<UINT>(-1)) ids.push_back(id);
        }
    };
    walk(bar);
    // A loaded menu that is attached to no window must be destroyed by the one who loaded it.
    DestroyMenu(bar);
    // Guards the loop that follows: if the walk found no entries, the loop would check nothing and
    // pass.
    EXPECT_GE(ids.size(), 60u);
    for (UINT id : ids) EXPECT_TRUE(MailCommandBuilt(static_cast<int>(id))) << id;
}

// The enabled state of the Edit, Mail and View items in the program's main
// states, as the menu table gives them ('E' enabled, 'G' grey); nothing is
// selected and the clipboard is empty.
TEST_F(ItemWindows, TheMenusOfTheMainStatesFollowTheMenuTable) {
    // The order of the ids here is the order of the letters in the table below. For the Inbox the
    // Mail letters begin GGGEEG, so 223 to 225 are grey, 226 and 227 enabled and 228 grey.
    const UINT edit[] = {220, 214, 215, 216, 217, 218, 211, 212, 213};
    const UINT mail[] = {223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235};
    const UINT view[] = {242, 241, 243, 244, 245, 246, 247, 248, 249, 250};
    // Inside this test the name Row means this table line and hides the file's Row for mailbox
    // rows.
    struct Row {
        const char* state;
        const char *edit, *mail, *view;
    };
    const Row rows[] = {
        {"Inbox", "GGGGGGGGG", "GGGEEGEEEGGGG", "GEEEEEEEGG"},
        {"Outbox", "GGGGGGGGG", "GGGGEGEEEEGGG", "EGEEEEGGEE"},
        {"Inbox item", "GGEGGGGGG", "GEEEEGGGEGGEE", "GGGGGGGGGG"},
        {"Outbox item", "GGEGGGGGG", "GEEGEGGEEGGEE", "GGGGGGGGGG"},
        {"new note", "EEEEEGGGG", "GGGGGGGEGEEEE", "GGGGGGGGGG"},
        {"new phone message", "EEEEEEGGG", "GGGGGGGEGEEEE", "GGGGGGGGGG"},
    };
    Start();
    // The clipboard has to be open before it can be emptied. What another program left on it could
    // otherwise change the states in the Edit menu.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    SendFrom("B", "A", 1, "In");
    Command(CMD_CHECK_MAILBOX);
    // Sent to get a row in the Outbox: the copy kept of it is the item that the Outbox states work
    // with.
    HWND sent = Compose("B", "", "Out", "text", false);
    Command(CMD_SEND);
    ASSERT_FALSE(IsWindow(sent));
    // Brings the frame into the named state. The windows of earlier states stay open, so each
    // branch must make its own window the active one.
    auto enter = [&](const std::string& state) {
        if (state == "Inbox") Activate(Inbox());
        else if (state == "Outbox") Activate(Outbox());
        else if (state == "Inbox item") {
            SelectInboxRow(KeyOf("In-0"));
            Command(CMD_READ);
        } else if (state == "Outbox item") {
            SendMessageA(Outbox(), kChildRefresh, 0, 0);
            SendMessageA(TableOf(Outbox()), TBL_SELECTONLY, 0, 0);
            Activate(Outbox());
            Command(CMD_READ);
        } else if (state == "new note") Command(CMD_NEW_NOTE);
        else Command(CMD_NEW_PHONE);
    };
    auto states = [&](int position, const UINT* ids, size_t n) {
        HMENU popup = GetSubMenu(GetMenu(frame_), position);
        // Lets the frame set the states before they are read; each menu is asked for by its place
        // in the bar.
        SendMessageA(frame_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), position);
        std::map<UINT, bool> got = EnabledItems(popup);
        std::string out;
        for (size_t i = 0; i < n; ++i) out += got[ids[i]] ? 'E' : 'G';
        return out;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        enter(r.state);
        // A maximised child window puts its own system menu at the front of the frame's menu bar.
        // All places would move up by one and the wrong popups would be read.
        ASSERT_FALSE(IsZoomed(Active()));
        EXPECT_EQ(states(1, edit, std::size(edit)), r.edit) << "Edit 220 214 215 216 217 218 211 212 213";
        EXPECT_EQ(states(2, mail, std::size(mail)), r.mail) << "Mail 223 to 235";
        EXPECT_EQ(states(3, view, std::size(view)), r.view) << "View 242 241 243 to 250";
    }
}

// Save from a new item's window asks for the folder under "Save Mail Item".
TEST_F(ItemWindows, SaveFromAnItemWindowAsksForItsFolderUnderItsOwnTitle) {
    Start();
    Compose("B", "", "kept", "text", false);
    testsupport::DialogDriver driver;
    bool asked = false;
    driver.Expect("Save Mail Item", [&](testsupport::DialogControl& d) {
        asked = true;
        // The cancel ends the dialog without a folder, so the test needs none and nothing is
        // saved. The check after it is about the title the dialog came up with.
        d.Click(IDCANCEL);
    });
    Command(CMD_SAVE);
    EXPECT_TRUE(asked);
}

TEST_F(ItemWindows, ReadingAnInboxNoteShowsItReadOnlyAndSendsItsReceiptOnce) {
    Start();
    // Makes two notes, X-0 and X-1. Two is the smallest number that shows both a step to another
    // item and the wrap back to the first.
    ASSERT_EQ(Helper("B", "receipt A 2 X"), 0);
    Command(CMD_CHECK_MAILBOX);
    std::string key = KeyOf("X-0");
    ASSERT_FALSE(key.empty());
    SelectInboxRow(key);
    Command(CMD_READ);
    HWND w = Active();
    ASSERT_NE(w, Inbox());
    EXPECT_EQ(SendMessageA(w, kChildKind, 0, 0), kKindInboxItem);
    EXPECT_EQ(TextOf(Control(w, kCtlSubject)), "X-0");
    // rfind with the start position 0 can match at the very beginning alone, so this asks whether
    // the title starts with these words.
    EXPECT_EQ(Title(w).rfind("Inbox Item: From ", 0), 0u) << Title(w);
    EXPECT_NE(Control(w, kCtlNext), nullptr);
    EXPECT_NE(Control(w, kCtlSave), nullptr) << "an Inbox item has Save";
    EXPECT_EQ(Control(w, kCtlList), nullptr) << "and no List";
    EXPECT_EQ(Control(w, kCtlSend), nullptr);
    EXPECT_TRUE(GetWindowLongA(Control(w, kCtlSubject), GWL_STYLE) & ES_READONLY);
    // Tab in the read-only text moves on; in an editable text it is a character.
    HWND text = Control(w, kCtlText);
    SetFocus(text);
    SendMessageA(text, WM_KEYDOWN, VK_TAB, 0);
    // The key message must have moved the focus to another control, since a tab has no use in a
    // text that cannot be changed.
    EXPECT_NE(GetFocus(), text);
    MailCloseChildWindow(frame_, w);
    testsupport::PumpMessages();
    // Opened again: no second receipt.
    SelectInboxRow(key);
    Command(CMD_READ);
    w = Active();
    EXPECT_EQ(SendMessageA(w, kChildKind, 0, 0), kKindInboxItem);
    // Next wraps around the Inbox's rows.
    Command(CMD_NEXT_ITEM);
    std::string next = TextOf(Control(w, kCtlSubject));
    EXPECT_NE(next, "X-0");
    // From X-1 one step leads back to X-0 and the next to X-1 again, which is the subject noted
    // before.
    Command(CMD_NEXT_ITEM);
    Command(CMD_NEXT_ITEM);
    EXPECT_EQ(TextOf(Control(w, kCtlSubject)), next) << "two items: the third step is the first again";
    EXPECT_EQ(InboxSubjectsOf("B").count("Message Delivery Receipt"), 2u) << "one for each item opened";
    // Delete closes the window once the Inbox dropped the row.
    size_t rows = Rows(TableOf(Inbox())).size();
    // Deletes from the item's window. The question that comes with it is answered OK by
    // AnswerBoxes, and the window closes as a result of the row leaving the Inbox.
    Command(CMD_DELETE);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(Rows(TableOf(Inbox())).size(), rows - 1);

    w = Compose("B", "", "tabs", "", false);
    text = Control(w, kCtlText);
    SetFocus(text);
    SendMessageA(text, WM_KEYDOWN, VK_TAB, 0);
    // No message loop translates the key press here, so the character message that would follow it
    // is sent by hand. The key press alone must not move the focus, and the character must reach
    // the text.
    SendMessageA(text, WM_CHAR, '\t', 0);
    EXPECT_EQ(GetFocus(), text);
    EXPECT_EQ(TextOf(text), "\t");
}

TEST_F(ItemWindows, AReplyGoesToTheSenderAloneAndAForwardToNobodyYet) {
    Start();
    // A writes to A with a copy to B, so the received note has a sender and a Cc. The reply must
    // leave the Cc out, while the forward must keep it.
    HWND w = Compose("A", "B", "X", "original", false);
    Command(CMD_SEND);
    ASSERT_FALSE(IsWindow(w));
    Command(CMD_CHECK_MAILBOX);
    std::string key = KeyOf("X");
    ASSERT_FALSE(key.empty());
    SelectInboxRow(key);
    Command(CMD_REPLY);
    w = Active();
    ASSERT_NE(w, Inbox());
    EXPECT_EQ(SendMessageA(w, kChildKind, 0, 0), kKindComposing);
    EXPECT_EQ(TextOf(Control(w, kCtlSubject)), "RE: X");
    std::string to = TextOf(Control(w, kCtlTo));
    EXPECT_FALSE(to.empty());
    EXPECT_EQ(to.find(';'), std::string::npos) << "the sender alone: " << to;
    EXPECT_EQ(TextOf(Control(w, kCtlCc)), "") << "no Cc";
    // Four empty lines leave room for the answer above the quoted text. Only the beginning is
    // compared, since TextOf cuts at 255 characters.
    EXPECT_EQ(TextOf(Control(w, kCtlText)).rfind(
                  "\n\n\n\n---------- start of original message ----------\n\noriginal", 0),
              0u);
    Command(CMD_SEND);
    EXPECT_FALSE(IsWindow(w));
    TickInbox(30);  // the first check's alarm rings out
    Command(CMD_CHECK_MAILBOX);
    EXPECT_FALSE(KeyOf("RE: X").empty()) << "the reply reached its sender";

    SelectInboxRow(key);
    Command(CMD_FORWARD);
    w = Active();
    EXPECT_EQ(TextOf(Control(w, kCtlSubject)), "FWD: X");
    EXPECT_EQ(TextOf(Control(w, kCtlTo)), "");
    EXPECT_EQ(TextOf(Control(w, kCtlCc)), "B") << "a forward keeps the Cc";

    // An item window that shows the Inbox item becomes its reply.
    SelectInboxRow(key);
    Command(CMD_READ);
    w = Active();
    // Sent to the item window itself. Unlike a reply from the Inbox, which opens a new window,
    // this turns the same window into the reply, as the checks on w show.
    SendMessageA(w, WM_COMMAND, CMD_REPLY, 0);
    EXPECT_EQ(SendMessageA(w, kChildKind, 0, 0), kKindComposing);
    EXPECT_EQ(TextOf(Control(w, kCtlSubject)), "RE: X");
    EXPECT_EQ(Title(w), "New Note Message");
}

// Code 6 for a mail event opens the item it carries in a composed form;
// an event whose lengths do not check, or whose item does not unpack,
// opens nothing.
TEST_F(ItemWindows, AnItemHandedOverByAnotherProgramOpensOnlyWhenItsLengthsCheck) {
    Start();
    Note n("B", "handed over", TODAY());
    DWORD packedSize = GET_PACKEDSIZE(n.h(), n.b());
    ASSERT_GT(packedSize, 0u);
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(PACK_MAILITEM(n.h(), n.b(), packed.data(), packedSize), packedSize);
    // Builds an event from the header, a short text with its closing zero and the first keep bytes
    // of the packed item. lengthExtra is added to the true data length, so a wrong length can be
    // claimed.
    auto event = [&](size_t keep, int lengthExtra) {
        std::vector<uint8_t> e(suitemsg::HistoryEventHeader::kSize, 0);
        codec::put<suitemsg::HistoryEventHeader::Kind>(e.data(), 23);
        e.insert(e.end(), {'n', 'o', 't', 'e', 0});
        e.insert(e.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(keep));
        // The length covers what follows the header: with the whole item it is 5 bytes for the
        // text plus packedSize. It is a 16-bit field, which the small note fits.
        codec::put<suitemsg::HistoryEventHeader::DataLength>(
            e.data(), static_cast<uint16_t>(e.size() - suitemsg::HistoryEventHeader::kSize + lengthExtra));
        return e;
    };
    auto items = [&] {
        int count = 0;
        // Walks the child windows of the MDI client and counts those that call themselves mail
        // items, so it would notice a window opened by any of the events.
        for (HWND c = GetWindow(State().mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (SendMessageA(c, kChildType, 0, 0) == kTypeItem) ++count;
        return count;
    };
    // Three broken events: one that claims 40 bytes more than it has, one with half an item under
    // a correct length, and one with no item at all. The first fails on its length, the others on
    // unpacking.
    for (auto [keep, extra] : {std::pair<size_t, int>{packedSize, 40}, {packedSize / 2, 0}, {0, 0}}) {
        std::vector<uint8_t> e = event(keep, extra);
        suitemsg::Send(frame_, suitemsg::kOpenHistoryItem, e.data(), e.size());
        testsupport::PumpMessages();
        EXPECT_EQ(items(), 0) << keep << " " << extra;
    }
    std::vector<uint8_t> whole = event(packedSize, 0);
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kOpenHistoryItem, whole.data(), whole.size()));
    testsupport::PumpMessages();
    ASSERT_EQ(items(), 1);
    HWND w = Active();
    EXPECT_EQ(SendMessageA(w, kChildKind, 0, 0), kKindComposing);
    EXPECT_EQ(TextOf(Control(w, kCtlSubject)), "handed over");
    // The addressee has come through the packing too, so the item arrived whole and not just with
    // its subject.
    EXPECT_EQ(TextOf(Control(w, kCtlTo)), "B");
}

// Closing a changed note asks first: Cancel keeps it (the frame's close
// too), Send sends it, No drops it; an unchanged note closes at once.
TEST_F(ItemWindows, ClosingAChangedNoteAsksToSendOrDropIt) {
    Start();
    testsupport::DialogDriver driver;
    HWND w = Compose("B", "", "asked", "text", false);
    driver.Expect("Send or Save Mail Item", [](testsupport::DialogControl& d) {
        // The dialog names the item by its subject, so that a user with several notes open knows
        // which one is meant.
        EXPECT_EQ(d.Text(IDC_SAVEITEM_TEXT), "asked\nMail item has been modified");
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDC_SAVEITEM_FOLDER)));
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDC_SAVEITEM_FILE)));
        d.Click(IDCANCEL);
    });
    SendMessageA(w, WM_CLOSE, 0, 0);
    testsupport::PumpMessages();
    EXPECT_TRUE(IsWindow(w));
    // Each expected dialog is announced just before the step that opens it. Here it is the frame's
    // question that makes the changed note ask again.
    driver.ExpectClick("Send or Save Mail Item", IDCANCEL);
    EXPECT_FALSE(MailFrameQueryClose(frame_)) << "the frame stays too";
    driver.ExpectClick("Send or Save Mail Item", IDC_SAVEITEM_SEND);
    SendMessageA(w, WM_CLOSE, 0, 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(InboxSubjectsOf("B").count("asked"), 1u);

    w = Compose("B", "", "dropped", "text", false);
    driver.ExpectClick("Send or Save Mail Item", IDNO);
    SendMessageA(w, WM_CLOSE, 0, 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(InboxSubjectsOf("B").count("dropped"), 0u);
    Command(CMD_NEW_NOTE);
    w = Active();
    SendMessageA(w, WM_CLOSE, 0, 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(w)) << "nothing typed: no question";
    // The four announced dialogs all came and no other did, which also covers the empty note that
    // closes without a question.
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

// Twenty notes asking for receipts, read one after another in one item
// window (Next): twenty receipts go back, and the unread count seen by
// another program falls to 0 with the mailbox's.
TEST_F(ItemWindows, TwentyNotesReadWithNextSendTwentyReceiptsAndLeaveNoneUnread) {
    Start();
    ASSERT_EQ(Helper("B", "receipt A 20 R"), 0);
    Command(CMD_CHECK_MAILBOX);
    ASSERT_EQ(Rows(TableOf(Inbox())).size(), 20u);
    EXPECT_EQ(UnreadSeenElsewhere(), 20);
    SelectInboxRow(Rows(TableOf(Inbox()))[0].key);
    Command(CMD_READ);
    HWND w = Active();
    std::set<std::string> seen;
    // Twenty subjects are read with nineteen steps. A twentieth step would wrap around to the
    // first item, which is why the last pass takes none.
    for (int i = 0; i < 20; ++i) {
        seen.insert(TextOf(Control(w, kCtlSubject)));
        if (i < 19) Command(CMD_NEXT_ITEM);
    }
    // A set keeps each subject once, so 20 entries mean that no item was skipped and none shown
    // twice.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(COUNT_UNREADMAIL(Mailbox()), 0);
    // The first count is taken in this process and this one in another, so the reading has reached
    // the store that both share.
    EXPECT_EQ(UnreadSeenElsewhere(), 0);
    std::multiset<std::string> back = InboxSubjectsOf("B");
    EXPECT_EQ(back.count("Message Delivery Receipt"), 20u);
}


// ---------------------------------------------------------------- folder windows

class FolderWindows : public ItemWindows {
protected:
    // A public (or private) folder of A's made in a new window.
    HWND MakeFolder(const std::string& name, uint8_t* rec, const std::string& password = "") {
        // A password makes the folder private and an empty one makes it public. The caller's
        // record is filled here and must have MAIL_FOLDERRECORD_SIZE bytes; tests use it later to
        // delete the folder or open it again.
        EXPECT_TRUE(FolderBuildRecord(rec, !password.empty(), inst_.root() + "\\" + name, name, password, "Z6KEYS"));
        HWND w = MailCreateFolderWindow(frame_, rec);
        EXPECT_NE(w, nullptr) << name;
        testsupport::PumpMessages();
        return w;
    }
    HWND Open(const std::string& name, int* result, const int place[5] = nullptr) {
        // The five numbers are the minimised flag, left, top, width and height, as in a line of
        // the window list. These defaults ask for a normal window without a place of its own.
        static const int defaults[5] = {0, -1, -1, -1, -1};
        uint8_t rec[MAIL_FOLDERRECORD_SIZE] = {};
        codec::put_text<MailFolderLayout::FileName>(rec, inst_.root() + "\\" + name);
        HWND w = MailOpenFolderWindow(frame_, rec, CMD_NEW_WINDOW, place ? place : defaults, result);
        testsupport::PumpMessages();
        return w;
    }
    int Count(HWND w) { return static_cast<int>(SendMessageA(TableOf(w), TBL_GETCOUNT, 0, 0)); }
    std::vector<std::string> Cells(HWND w, int row) {
        TableCell cells[5] = {};
        // The result leaves out the picture, so its indexes are one less than the columns: 0 is
        // the sender, 1 the recipient and 3 the subject.
        SendMessageA(TableOf(w), TBL_GETROWCELLS, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(cells));
        std::vector<std::string> out;
        for (int i = 1; i < 5; ++i) out.push_back(cells[i].text ? cells[i].text : "");
        return out;
    }
    void Select(HWND w, int row) { SendMessageA(TableOf(w), TBL_SELECTONLY, static_cast<WPARAM>(row), 0); }
    void WindowCommand(HWND w, int id) {
        // Goes straight to the given window and not through the frame, so it works whichever child
        // is active.
        SendMessageA(w, WM_COMMAND, static_cast<WPARAM>(id), 0);
        testsupport::PumpMessages();
    }
    void Drop(HWND from, HWND on, bool copy) {
        // The message goes to the window the drag starts from, with the target as its argument, so
        // the source decides what is dropped: its selected rows or the item it shows.
        SendMessageA(from, kChildDrop, reinterpret_cast<WPARAM>(on), copy ? 1 : 0);
        testsupport::PumpMessages();
    }
};

// A note filed by dropping it on a folder window shows in every window of
// that folder; a row reads in place as a stored item and goes back to the
// list; deleting, moving and a folder's deletion reach every window of it,
// and a move into the folder itself does nothing.
TEST_F(FolderWindows, ItemsFiledIntoAFolderShowInEveryWindowOfItAndReadInPlace) {
    Start();
    uint8_t work[MAIL_FOLDERRECORD_SIZE], archive[MAIL_FOLDERRECORD_SIZE];
    HWND w1 = MakeFolder("Work", work);
    ASSERT_NE(w1, nullptr);
    char cls[64] = "";
    GetClassNameA(w1, cls, sizeof cls);
    EXPECT_STREQ(cls, "MailFoldWClass");
    EXPECT_EQ(Title(w1), "Public Folder: Work");
    EXPECT_EQ(SendMessageA(w1, kChildType, 0, 0), kTypeFolder);
    EXPECT_EQ(SendMessageA(w1, kChildKind, 0, 0), kKindFolderList);
    EXPECT_EQ(Count(w1), 0);

    HWND note = Compose("B", "", "filed", "kept text", false);
    g_boxes.clear();
    // A composed note has no folder to be removed from, so it is saved into the folder and the
    // window stays, although this is not marked as a copy.
    Drop(note, w1, false);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Mail message(s) saved successfully");
    EXPECT_TRUE(IsWindow(note)) << "an item window keeps its item";
    ASSERT_EQ(Count(w1), 1);
    std::vector<std::string> cells = Cells(w1, 0);
    EXPECT_FALSE(cells[0].empty()) << "sender";
    EXPECT_FALSE(cells[1].empty()) << "recipient";
    EXPECT_EQ(cells[3], "filed");

    int result = 0;
    HWND w2 = Open("Work", &result);
    ASSERT_NE(w2, nullptr) << result;
    EXPECT_NE(w2, w1);
    EXPECT_EQ(Count(w2), 1) << "filled from the folder";
    Drop(note, w2, true);
    // The drop was made on w2, and w1 has the row as well without being refreshed.
    EXPECT_EQ(Count(w1), 2) << "both windows hear of the added item";
    EXPECT_EQ(Count(w2), 2);

    // Read in place: a stored folder item with List and without Save.
    Select(w1, 0);
    // The window is not replaced: the same handle changes from a folder list to an item and back,
    // and its answers for type, kind and title change with it.
    WindowCommand(w1, CMD_READ);
    EXPECT_EQ(SendMessageA(w1, kChildType, 0, 0), kTypeItem);
    EXPECT_EQ(SendMessageA(w1, kChildKind, 0, 0), kKindFolderItem);
    EXPECT_EQ(Title(w1), "Work: filed");
    EXPECT_EQ(TextOf(Control(w1, kCtlText)), "kept text");
    EXPECT_NE(Control(w1, kCtlList), nullptr);
    EXPECT_EQ(Control(w1, kCtlSave), nullptr);
    EXPECT_FALSE(IsWindowVisible(TableOf(w1))) << "the table waits hidden";
    WindowCommand(w1, kCtlList);
    EXPECT_EQ(SendMessageA(w1, kChildType, 0, 0), kTypeFolder);
    EXPECT_TRUE(IsWindowVisible(TableOf(w1)));
    // Back in the list the form's controls are destroyed and not merely hidden, while the table
    // was kept all the time.
    EXPECT_EQ(Control(w1, kCtlText), nullptr);

    // Deleting the shown item takes its row from both windows.
    Select(w1, 0);
    WindowCommand(w1, CMD_READ);
    // Deletes the item that is shown, not a selected row. The window has nothing left to show then
    // and returns to the list by itself.
    WindowCommand(w1, kCtlDelete);
    EXPECT_EQ(SendMessageA(w1, kChildType, 0, 0), kTypeFolder);
    EXPECT_EQ(Count(w1), 1);
    EXPECT_EQ(Count(w2), 1);

    // A move into its own folder does nothing; into another it takes the row.
    g_boxes.clear();
    Select(w2, 0);
    // Two different windows but one folder: the folders must be compared and not the windows, or
    // the item would be written and deleted in the same file.
    Drop(w2, w1, false);
    EXPECT_EQ(Count(w1), 1);
    EXPECT_TRUE(g_boxes.empty());
    HWND w3 = MakeFolder("Archive", archive);
    // Selected again, so the move starts from a known row whatever the refused drop left behind.
    // The row then leaves both windows of Work.
    Select(w2, 0);
    Drop(w2, w3, false);
    EXPECT_EQ(Count(w1), 0);
    EXPECT_EQ(Count(w2), 0);
    EXPECT_EQ(Count(w3), 1);

    // A reply to a folder item opens a new item window.
    Select(w3, 0);
    Activate(w3);
    WindowCommand(w3, CMD_REPLY);
    HWND reply = Active();
    EXPECT_NE(reply, w3);
    EXPECT_EQ(SendMessageA(reply, kChildKind, 0, 0), kKindComposing);
    EXPECT_EQ(TextOf(Control(reply, kCtlSubject)), "RE: filed");

    // Macros ask the folder window for its count, description and type.
    HMAILCONTEXT ctx = State().mailContext;
    // Sends one request and returns the raw bytes of its reply, cut to the length received. The
    // second fetch shows that no further reply waits under that number.
    auto ask = [&](uint32_t id, uint32_t function) {
        talk::CallWriter call(id, function);
        HGLOBAL block = Block(*call.Finish());
        SendMessageA(w3, kChildMacro, 2, reinterpret_cast<LPARAM>(block));
        GlobalFree(block);
        std::vector<uint8_t> reply(512);
        reply.resize(MACRO_TAKEREPLY(ctx, id, reply.data(), static_cast<UINT>(reply.size())));
        uint8_t again[512];
        EXPECT_EQ(MACRO_TAKEREPLY(ctx, id, again, sizeof again), 0u) << "one reply";
        return reply;
    };
    auto number = [&](uint32_t id, uint32_t function) {
        std::vector<uint8_t> bytes = ask(id, function);
        auto reply = talk::ReadReply(bytes);
        EXPECT_TRUE(reply && reply->value.Is(talk::Type::kNumber)) << function;
        return reply && reply->value.Is(talk::Type::kNumber) ? talk::ReadDouble(reply->value.data.data()) : -1.0;
    };
    EXPECT_EQ(number(21, 1210), 1.0) << "the row count";
    EXPECT_EQ(number(22, 1212), 0.0) << "public";
    std::vector<uint8_t> bytes = ask(23, 1211);
    auto description = talk::ReadReply(bytes);
    ASSERT_TRUE(description && description->value.Is(talk::Type::kString));
    // The length is searched within the size of the value, so the comparison works with or without
    // a closing zero and never reads past the data.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(description->value.data.data()),
                          strnlen(reinterpret_cast<const char*>(description->value.data.data()),
                                  description->value.data.size())),
              "Archive");
    // 1149 changes the view in the Outbox and means nothing to a folder window, which has to say
    // so in its reply.
    bytes = ask(24, 1149);
    auto bad = talk::ReadReply(bytes);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->code, talk::kBadCall);

    // The folder deleted with its items closes both of its windows.
    EXPECT_EQ(FolderDeleteAll(frame_, work), IDS_DONE);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(w1));
    EXPECT_FALSE(IsWindow(w2));
    EXPECT_TRUE(IsWindow(w3));
}

// A private folder's second window asks nothing; three folder windows at
// exit fill slots 47-49 and empty 50-54, and the next start opens them
// again (the private one after its password).
TEST_F(FolderWindows, TheWindowListKeepsThreeFoldersAndTheNextStartReopensThem) {
    Start();
    // Fills all eight slots with old text first. A saving that wrote three lines and left the
    // others alone would be found out by this.
    for (int slot = kSlotWindowListFirst; slot <= kSlotWindowListLast; ++slot)
        SET_MAILSETTING(slot, reinterpret_cast<LPARAM>("stale 0 1 2 3 4"));
    uint8_t rec[MAIL_FOLDERRECORD_SIZE];
    HWND secret = MakeFolder("Secret Plans", rec, "Secret");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(Title(secret), "Private Folder: Secret Plans");
    {
        // A driver without scripts, in a block of its own so that it is gone before the later
        // dialogs. It shows whether a password was asked for.
        testsupport::DialogDriver none;
        int result = 0;
        HWND again = Open("Secret Plans", &result);
        EXPECT_NE(again, nullptr) << result;
        EXPECT_TRUE(none.shown().empty()) << "the open window lends its password";
        // The second window of the folder is closed again; otherwise the list would have two
        // windows of the same folder and more than three lines.
        SendMessageA(State().mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(again), 0);
    }
    MakeFolder("Team", rec);
    // Minimised, at 10 and 20, 300 wide and 200 high. The same five numbers must end the saved
    // line further down, though the window is an icon when it is saved.
    const int place[5] = {1, 10, 20, 300, 200};
    ASSERT_TRUE(FolderBuildRecord(rec, false, inst_.root() + "\\Old", "Old", "", "Z6KEYS"));
    // The folder is made without a window, so that the window can be opened with its place given.
    CLOSE_FOLDER(FolderCreateRecord(rec));
    int result = 0;
    HWND old = Open("Old", &result, place);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(IsIconic(old));
    EXPECT_EQ(Title(old), "Old") << "minimised: the description alone";

    MailSaveFolderWindows(frame_);
    std::vector<std::string> lines;
    for (int slot = kSlotWindowListFirst; slot <= kSlotWindowListLast; ++slot) {
        char text[256] = "";
        GET_MAILSETTING(slot, text, sizeof text);
        lines.push_back(text);
    }
    int filled = 0;
    for (const std::string& l : lines) filled += !l.empty();
    EXPECT_EQ(filled, 3);
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << "slot " << 47 + i;
    std::set<std::string> files;
    for (size_t i = 0; i < 3; ++i) {
        auto line = ParseWindowListLine(lines[i]);
        ASSERT_TRUE(line) << lines[i];
        files.insert(line->file);
    }
    // The file name comes first in the line and the five numbers after it, so a blank inside the
    // name must not be taken for its end.
    EXPECT_EQ(files.count(inst_.root() + "\\Secret Plans"), 1u) << "a name with a blank stays whole";
    bool iconicKept = false;
    for (const std::string& l : lines)
        iconicKept |= l == inst_.root() + "\\Old 1 10 20 300 200";
    EXPECT_TRUE(iconicKept);

    DestroyWindow(frame_);
    MailEndInstance(GetModuleHandleA(nullptr));
    DrainQuit();
    // Set up before Start, because the password is asked for while the start-up opens the windows
    // from the list.
    testsupport::DialogDriver driver;
    driver.Expect("Mail Folder Password", [](testsupport::DialogControl& d) {
        // Typed with the cases swapped, which must open the folder as well.
        d.SetText(IDC_FOLDER_PASSWORD, "sECRET");
        d.Click(IDOK);
    });
    Start();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    std::multiset<std::string> titles;
    for (HWND c = GetWindow(State().mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (MailChildType(c) == kTypeFolder) titles.insert(TextOf(c));
    // Compared without an order, as the child windows are met from front to back and not in the
    // order of the list.
    EXPECT_EQ(titles, (std::multiset<std::string>{"Private Folder: Secret Plans", "Public Folder: Team", "Old"}));
}

// The folder dialog refuses a verification that differs (in more than the
// case of its letters), keeps the stored password when its fields stay
// empty and removes it when its box is turned off; the file handlers know
// the user's folders and nothing else.
TEST_F(FolderWindows, TheFolderDialogKeepsOrRemovesThePasswordAndTheFileHandlersKnowTheFolders) {
    Start();
    uint8_t rec[MAIL_FOLDERRECORD_SIZE];
    HWND w = MakeFolder("Plans", rec, "Secret");
    ASSERT_NE(w, nullptr);
    // Tells whether the folder opens with this password. It does not ask whether the script was
    // used, since a folder whose password was removed need not put the question.
    auto opensWith = [&](const std::string& typed) {
        testsupport::DialogDriver driver;
        driver.Expect("Mail Folder Password", [typed](testsupport::DialogControl& d) {
            d.SetText(IDC_FOLDER_PASSWORD, typed);
            d.Click(IDOK);
        });
        uint8_t asked[MAIL_FOLDERRECORD_SIZE] = {};
        codec::put_text<MailFolderLayout::FileName>(asked, inst_.root() + "\\Plans");
        FolderOpenResult r = FolderOpenChecked(nullptr, asked);
        if (r.folder) CLOSE_FOLDER(r.folder);
        return r.result == 1;
    };
    // Opens the folder dialog from the window, runs one script in it and makes sure that the
    // dialog did come up.
    auto modify = [&](const testsupport::DialogDriver::Script& script) {
        testsupport::DialogDriver driver;
        driver.Expect("Modify Mail Folder", script);
        SendMessageA(w, kChildModifyFolder, 0, 0);
        testsupport::PumpMessages();
        EXPECT_EQ(driver.PendingScripts(), 0u);
    };

    g_boxes.clear();
    modify([](testsupport::DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(IDC_FOLDER_PRIVATE));
        EXPECT_TRUE(d.IsChecked(IDC_FOLDER_USEPWD));
        EXPECT_EQ(d.Text(IDC_FOLDER_DESC), "Plans");
        EXPECT_EQ(d.Text(IDC_FOLDER_PASSWORD), "") << "the stored password is never shown";
        d.SetText(IDC_FOLDER_PASSWORD, "abc");
        d.SetText(IDC_FOLDER_VERIFY, "abd");
        d.Click(IDOK);
        EXPECT_TRUE(IsWindow(d.hwnd())) << "a differing verification keeps the dialog";
        // OK has been refused, and the dialog still holds the other entries. abc and ABC differ in
        // case alone, which counts as equal, so the second OK goes through.
        d.SetText(IDC_FOLDER_VERIFY, "ABC");
        d.SetText(IDC_FOLDER_DESC, "Plans 2");
        d.Click(IDOK);
    });
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Verify password does not match"}));
    EXPECT_EQ(Title(w), "Private Folder: Plans 2");
    EXPECT_TRUE(opensWith("aBc"));
    // The new password replaces the old one; both do not stay valid side by side.
    EXPECT_FALSE(opensWith("Secret"));

    modify([](testsupport::DialogControl& d) { d.Click(IDOK); });
    EXPECT_TRUE(opensWith("abc")) << "empty fields keep the password";
    modify([](testsupport::DialogControl& d) {
        d.SetCheck(IDC_FOLDER_USEPWD, false);
        d.Click(IDOK);
    });
    EXPECT_TRUE(opensWith("")) << "the box off removes it";

    // Starts with a text, so that a function which leaves the buffer alone can be told from one
    // that writes to it. After the failed call below the buffer must be empty and not hold the
    // earlier description.
    char text[81] = "x";
    std::string own = inst_.root() + "\\Plans.fml";
    EXPECT_TRUE(FMLVALID(own.c_str()));
    EXPECT_TRUE(FMLDESCRIPTION(own.c_str(), text));
    EXPECT_STREQ(text, "Plans 2");
    std::string none = inst_.root() + "\\Nothing.fml";
    EXPECT_FALSE(FMLVALID(none.c_str()));
    EXPECT_FALSE(FMLDESCRIPTION(none.c_str(), text));
    EXPECT_STREQ(text, "");
}

// At close the Inbox moves read items older than the set days into the
// archive folder; an unread item and one dated on the cut-off day stay.
TEST_F(FolderWindows, TheArchiveAtCloseMovesOldReadItemsIntoItsFolder) {
    Start();
    uint8_t rec[MAIL_FOLDERRECORD_SIZE];
    ASSERT_TRUE(FolderBuildRecord(rec, false, inst_.root() + "\\Old mail", "Old mail", "", "Z6KEYS"));
    CLOSE_FOLDER(FolderCreateRecord(rec));
    const int32_t today = TODAY();
    // With the limit at 2 days, ages 3 and 30 are past it and are moved, while 1 and 2 stay. An
    // item is moved when its age is greater than the number set.
    for (int age : {1, 2, 3, 30}) {
        Note n("A", "age-" + std::to_string(age), today - age);
        ASSERT_EQ(SEND_MAILITEM(Mailbox(), n.h(), MAIL_HEADER_BUFFER, n.b(), MAIL_BODY_BUFFER, nullptr, 0), MAIL_OK);
    }
    // As old as the oldest of the others, so if it stays, that is because it is unread.
    Note unread("A", "unread", today - 30);
    ASSERT_EQ(SEND_MAILITEM(Mailbox(), unread.h(), MAIL_HEADER_BUFFER, unread.b(), MAIL_BODY_BUFFER, nullptr, 0), MAIL_OK);
    Command(CMD_CHECK_MAILBOX);
    ItemBuffers buffers(true);
    // Opens the items so that they count as read, all but one. Unread items are not archived, so
    // without this step the archive would stay empty.
    for (const Row& r : Rows(TableOf(Inbox())))
        if (r.subject != "unread")
            ASSERT_TRUE(READ_INBOXITEM(Mailbox(), r.key.c_str(), 1, buffers.header(), MAIL_HEADER_BUFFER, nullptr, 0));
    FrameSetMailPref(frame_, kPrefArchiveOn, 1);
    FrameSetMailPrefText(frame_, kPrefArchiveFolder, (inst_.root() + "\\Old mail").c_str());
    FrameSetMailPref(frame_, kPrefArchiveDays, 2);
    g_boxes.clear();
    // The end of the session makes the Inbox archive without closing its window or the frame, so
    // the result can be looked at and the step repeated below.
    SendMessageA(Inbox(), WM_ENDSESSION, 1, 0);
    EXPECT_TRUE(g_boxes.empty());
    std::multiset<std::string> left;
    std::string key;
    // Walks the Inbox through the library, from null to the first key and on until null comes
    // back. The key is copied before the next call, and the window's own rows play no part.
    for (LPCSTR next; (next = NEXT_INBOXITEM(Mailbox(), key.empty() ? nullptr : key.c_str(), MAIL_VIEW_ALL, nullptr));) {
        key = next;
        ASSERT_TRUE(READ_INBOXITEM(Mailbox(), key.c_str(), 0, buffers.header(), MAIL_HEADER_BUFFER, nullptr, 0));
        left.insert(buffers.header()->subject);
    }
    EXPECT_EQ(left, (std::multiset<std::string>{"age-1", "age-2", "unread"}));
    int result = 0;
    HWND w = Open("Old mail", &result);
    ASSERT_NE(w, nullptr) << result;
    std::multiset<std::string> archived;
    for (int row = 0; row < Count(w); ++row) archived.insert(Cells(w, row)[3]);
    EXPECT_EQ(archived, (std::multiset<std::string>{"age-3", "age-30"}));

    // A folder that is gone is said as such.
    FrameSetMailPrefText(frame_, kPrefArchiveFolder, (inst_.root() + "\\Missing").c_str());
    // The second run has a folder that does not exist. The user is told by one box.
    SendMessageA(Inbox(), WM_ENDSESSION, 1, 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Could not open Mail Folder"}));
}

}  // namespace
}  // namespace zmail
