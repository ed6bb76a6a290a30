// CVNMAIL.DLL under Wine: two users at once, killed senders, the note list
// of ordinal 64, the files and handles of one process across sign-ins, and
// the hand-offs to the mail program. The tests read another user's Inbox by
// signing out and in as that user within this process.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/cvnmail.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::ProgramDir;

// Owns a child process and its two handles. The destructor ends a child that is still running, so
// a test that returns early on a failed assertion leaves none behind.
class Process {
public:
    explicit Process(const std::string& command, const std::string& dir = "") {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        // CreateProcessA takes a pointer to writable characters, so the constant command is copied
        // first. An empty dir lets the child inherit this process's current directory.
        std::string line = command;
        ok_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             dir.empty() ? nullptr : dir.c_str(), &si, &pi_) != 0;
    }
    ~Process() {
        if (!ok_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 9);
        // Termination is asynchronous. Waiting here lets the child's file handles close before the
        // test goes on to use or remove those files.
        WaitForSingleObject(pi_.hProcess, 10000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    bool ok() const { return ok_; }
    HANDLE handle() const { return pi_.hProcess; }
    // Dispatches this thread's messages while waiting; the exit code or -1.
    int Wait(DWORD ms) {
        DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 milliseconds.
        while (GetTickCount() - start < ms) {
            // Wakes for the child's end, for a message to this thread, or after 50 ms. Messages
            // must be dispatched because a child may be waiting on a window of this thread, as the
            // DDE client does; a plain wait would block both.
            DWORD r = MsgWaitForMultipleObjects(1, &pi_.hProcess, FALSE, 50, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(pi_.hProcess, &code);
                return static_cast<int>(code);
            }
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        return -1;
    }
    void Kill() {
        TerminateProcess(pi_.hProcess, 9);
        // The caller inspects the mailboxes next, so the child must be gone by then. The
        // destructor afterwards finds the process ended and does not terminate it again.
        WaitForSingleObject(pi_.hProcess, 10000);
    }

private:
    PROCESS_INFORMATION pi_ = {};
    bool ok_ = false;
};

// Shared by Inbox and several tests. A call of Inbox overwrites it, so a test has to read its own
// item again before it uses a header kept here.
alignas(8) uint8_t g_header[MAIL_HEADER_BUFFER];

// Subjects (with their senders) of a user's Inbox, read as that user
// through the library; the process's own sign-in is put back afterwards.
std::map<std::string, int> Inbox(testsupport::Installation& inst, const std::string& login,
                                 const std::string& back) {
    std::map<std::string, int> out;
    // Remembers whether the caller was signed in, because the loop below takes sign-ins down until
    // none is left. A caller without one, such as the two-process test, gets none back.
    bool wasIn = CURRENT_USER() != 0;
    while (CURRENT_USER() != 0) DESTROYWORLD(nullptr);
    inst.SignInAs(login);
    EXPECT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    EXPECT_NE(mb, 0u) << login;
    auto* h = reinterpret_cast<MailItemHeader*>(g_header);
    // The keys are copied, and the walk continues from the copy in keys.back() instead of the
    // pointer the library returned. Items are read only once the walk is over.
    std::vector<std::string> keys;
    for (LPCSTR k = NEXT_INBOXITEM(mb, nullptr, 0, nullptr); k; k = NEXT_INBOXITEM(mb, keys.back().c_str(), 0, nullptr))
        keys.push_back(k);
    int unread = 0;
    for (const std::string& k : keys) {
        // The third argument is 0 so that reading leaves the items unread. With 1, as in the
        // sync-writes test, the stored count drops and could not be compared with the recount
        // below.
        EXPECT_TRUE(READ_INBOXITEM(mb, k.c_str(), 0, h, sizeof g_header, nullptr, 0));
        // A missing subject or sender name counts as empty text. An item sent twice shows as a
        // count of 2 under one key, such as "first from SAM".
        ++out[std::string(h->subject ? h->subject : "") + " from " + (h->sender && h->sender->name ? h->sender->name : "")];
        unread += h->status == MAIL_STATUS_NEW || h->status == MAIL_STATUS_UNREAD;
    }
    EXPECT_EQ(COUNT_UNREADMAIL(mb), unread) << login << ": stored unread count differs from a recount";
    CLOSE_MAILBOX(mb);
    DESTROYWORLD(nullptr);
    // The installation's user is put back in either case, and before CREATEWORLD, so that the new
    // sign-in is for the caller's user.
    inst.SignInAs(back);
    if (wasIn) {
        EXPECT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    }
    return out;
}

// Gives each test its own installation with nine users and one group. SignIn opens this process's
// session and TearDown closes it, and Inbox may replace that session in between as long as it
// leaves one open again.
class MailTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* u : {"SAM", "ANNA", "BERT", "CARL", "DORA", "EVE", "A", "B", "C"})
            ids_[u] = inst_.AddUser(u, std::string(u) + " Full", testsupport::AllRights());
        // The group is made from user ids, so the users have to be added first.
        inst_.AddGroup("TEAM", "The team", {ids_["DORA"], ids_["EVE"]});
    }
    void SignIn(const std::string& login) {
        inst_.SignInAs(login);
        // A failed ASSERT returns from SignIn alone, not from the calling test. signedIn_ then
        // stays false and TearDown does not close a session that was never opened.
        ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);
        signedIn_ = true;
    }
    void TearDown() override {
        if (signedIn_) DESTROYWORLD(nullptr);
    }
    testsupport::Installation inst_;
    std::map<std::string, int32_t> ids_;
    bool signedIn_ = false;
};

TEST_F(MailTest, TwoUsersSendAnswerAndDeleteAtTheSameTime) {
    const int kNotes = 200;
    std::string outA = inst_.root() + "\\a.txt", outB = inst_.root() + "\\b.txt";
    // Each SignInAs stands right before the start of the child that is to run as that user. Both
    // children are running before the first wait, so their sends overlap.
    inst_.SignInAs("A");
    Process a("mailpeer.exe notes B " + std::to_string(kNotes) + " " + outA);
    inst_.SignInAs("B");
    Process b("mailpeer.exe notes A " + std::to_string(kNotes) + " " + outB);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.Wait(500000), 0);
    EXPECT_EQ(b.Wait(500000), 0);
    for (auto [me, other, out] : {std::tuple{"A", "B", outA}, std::tuple{"B", "A", outB}}) {
        std::ifstream in(out);
        std::string line;
        // Multisets keep repeats, so a note that arrived twice makes the comparison below fail
        // instead of vanishing.
        std::multiset<std::string> kept, all;
        while (std::getline(in, line)) {
            EXPECT_NE(line.rfind("bad", 0), 0u) << me << ": " << line;
            // A line is a word, a space and the subject: "kept B-3" gives the subject "B-3", and
            // for user A the Inbox key "B-3 from B".
            std::string subject = line.substr(line.find(' ') + 1);
            all.insert(subject);
            if (line.rfind("kept ", 0) == 0) kept.insert(subject + " from " + other);
        }
        // Every note and every answer reached its Inbox exactly once.
        std::multiset<std::string> expected;
        // User A expects B's notes "B-0" to "B-199" and the answers to A's own notes, "RE: A-0" to
        // "RE: A-199", 400 subjects together. B expects the mirror image.
        for (int i = 0; i < kNotes; ++i) {
            expected.insert(std::string(other) + "-" + std::to_string(i));
            expected.insert(std::string("RE: ") + me + "-" + std::to_string(i));
        }
        EXPECT_EQ(all, expected) << me;
        std::map<std::string, int> box = Inbox(inst_, me, "SAM");
        // Notes the child deleted are missing from kept, so equal sizes mean that the deletions
        // lasted and that nothing else went with them.
        EXPECT_EQ(box.size(), kept.size()) << me;
        for (auto& [subject, n] : box) EXPECT_EQ(n, 1) << me << ": " << subject;
    }
}

// A sender to three users and a group is killed at random points after its
// first note. Odd rounds queue each note undocked and send it again from the
// Outbox, so some kills fall between SEND_MAILITEM and DEL_OUTBOXITEM. Every
// note whose send answered is delivered or still queued.
TEST_F(MailTest, AKilledSenderLosesOrDoublesNothing) {
    SignIn("SAM");
    std::mt19937 rng(5);
    const std::vector<std::string> recipients = {"ANNA", "BERT", "CARL", "DORA", "EVE"};
    // The process id keeps two test runs on one machine from waiting on the same event.
    const std::string eventName = "CvnMailTestStarted" + std::to_string(GetCurrentProcessId());
    // A manual-reset event, initially unset. It stays set once a child has signalled it, so each
    // round has to reset it before starting its child.
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(started, nullptr);
    using Boxes = std::map<std::string, std::map<std::string, int>>;
    // Every subject of the Inboxes, each of which holds it exactly once.
    auto readBoxes = [&](Boxes* boxes, const std::string& when) {
        std::set<std::string> all;
        for (const std::string& u : recipients) {
            (*boxes)[u] = Inbox(inst_, u, "SAM");
            // The map counts repeats, so 1 proves the item was not doubled. The subjects of all
            // five Inboxes are joined in one set, which inEvery then demands of each Inbox: a note
            // that reached one recipient must have reached the others.
            for (auto& [s, n] : (*boxes)[u]) {
                EXPECT_EQ(n, 1) << when << ": " << s << " in " << u;
                all.insert(s);
            }
        }
        return all;
    };
    auto inEvery = [&](Boxes& boxes, const std::set<std::string>& subjects, const std::string& when) {
        // A subject missing from an Inbox is added by operator[] with the count 0 and so fails the
        // comparison.
        for (const std::string& s : subjects)
            for (const std::string& u : recipients) EXPECT_EQ(boxes[u][s], 1) << when << ": " << s << " in " << u;
    };
    auto* h = reinterpret_cast<MailItemHeader*>(g_header);
    alignas(8) static uint8_t body[MAIL_BODY_BUFFER + 1];
    auto* b = reinterpret_cast<MailItemBody*>(body);
    // Stops at the first failing round, since later rounds build on the same mailboxes and would
    // repeat its errors.
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        const std::string when = "round " + std::to_string(round);
        const bool viaQueue = round % 2 == 1;
        const std::string log = inst_.root() + "\\sent" + std::to_string(round) + ".txt";
        ResetEvent(started);
        {
            Process p("mailpeer.exe kill " + eventName + " " + log + (viaQueue ? " queue" : ""));
            ASSERT_TRUE(p.ok());
            ASSERT_EQ(WaitForSingleObject(started, 60000), WAIT_OBJECT_0) << when;
            // The wait of 0 to 399 ms moves the kill to a different point of the sending in each
            // round.
            Sleep(rng() % 400);
            p.Kill();
        }
        // The next opening of the sender's mailbox finishes the send; a queue
        // left undocked comes back with docking.
        SETCVNDOCKSTATUS(0);
        HMAILBOX mb = OPEN_MAILBOX(nullptr);
        ASSERT_NE(mb, 0u) << GET_MAILERRORTEXT(0);
        EXPECT_EQ(CHECK_MAILBOX(mb), 0) << when;
        EXPECT_EQ(DOCK_MAIL(mb, 0, TRUE, TRUE), 1) << when;
        std::vector<std::string> queued;
        std::set<std::string> queuedSubjects;
        // Each key is copied into queued before the next search starts from it. The copies are
        // also needed after the mailbox is closed, when the notes are sent again.
        for (LPCSTR k = NEXT_OUTBOXITEM(mb, nullptr, MAIL_VIEW_UNSENT, nullptr); k;
             k = NEXT_OUTBOXITEM(mb, queued.back().c_str(), MAIL_VIEW_UNSENT, nullptr)) {
            queued.push_back(k);
            ASSERT_TRUE(READ_OUTBOXITEM(mb, k, 0, h, sizeof g_header, nullptr, 0));
            queuedSubjects.insert(std::string(h->subject) + " from SAM");
        }
        // Closed before Inbox is called, because Inbox ends this session and signs in as other
        // users.
        CLOSE_MAILBOX(mb);
        EXPECT_TRUE(Inbox(inst_, "SAM", "SAM").empty()) << when << ": no failure notice";
        // Every note that was sent is in every Inbox once; a queued one is
        // there too (the kill came between its send and DEL_OUTBOXITEM) or
        // in none.
        Boxes boxes;
        std::set<std::string> delivered = readBoxes(&boxes, when);
        inEvery(boxes, delivered, when);
        std::ifstream in(log);
        int answered = 0;
        // The check goes one way: a logged note must be found, but a delivered note need not be in
        // the log, since the kill may fall after the send and before its line is written.
        for (std::string line; std::getline(in, line); ++answered) {
            std::string s = line + " from SAM";
            EXPECT_TRUE(delivered.count(s) || queuedSubjects.count(s)) << when << ": " << s << " was lost";
        }
        // The child signals after its first note, so the log holds at least one line. An empty log
        // would let the loop above pass without checking anything.
        ASSERT_GT(answered, 0) << when;
        // Sent again, each queued note reaches every Inbox once.
        mb = OPEN_MAILBOX(nullptr);
        for (const std::string& k : queued) {
            ASSERT_TRUE(READ_OUTBOXITEM(mb, k.c_str(), 0, h, sizeof g_header, b, sizeof body));
            // Some of these notes may have been delivered before the kill. Sending such a note
            // again must succeed without putting a second copy into an Inbox, which readBoxes
            // checks below by its count of 1.
            EXPECT_EQ(SEND_MAILITEM(mb, h, sizeof g_header, b, sizeof body, nullptr, 0), MAIL_OK);
            EXPECT_TRUE(DEL_OUTBOXITEM(mb, k.c_str()));
        }
        EXPECT_EQ(NEXT_OUTBOXITEM(mb, nullptr, MAIL_VIEW_UNSENT, nullptr), nullptr) << when;
        CLOSE_MAILBOX(mb);
        // With nothing queued, nothing was sent again and the Inboxes have already been checked.
        if (queued.empty()) continue;
        // After the second send the queued subjects count as delivered, so each Inbox must now
        // hold both groups.
        delivered.insert(queuedSubjects.begin(), queuedSubjects.end());
        readBoxes(&boxes, when + ", the queue sent again");
        inEvery(boxes, delivered, when + ", the queue sent again");
    }
    CloseHandle(started);
}

TEST_F(MailTest, TheNoteListOfOrdinal64ReachesEachInboxOnce) {
    SignIn("SAM");
    HMODULE lib = LoadLibraryA("CVNMAIL.DLL");
    ASSERT_NE(lib, nullptr);
    // The function is looked up by its number, not by a name. The step through void* keeps
    // compilers from warning about a cast between unlike function types.
    auto send = reinterpret_cast<MailNoteListProc>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(64))));
    ASSERT_NE(send, nullptr);
    // The list is a row of NUL-terminated names closed by an empty one: the literal's own
    // terminator supplies the second NUL after "C".
    EXPECT_EQ(send("A\0B\0C\0", "Delegated appointment", "Monday 9:00"), 1);
    for (const char* u : {"A", "B", "C"})
        EXPECT_EQ(Inbox(inst_, u, "SAM"), (std::map<std::string, int>{{"Delegated appointment from SAM", 1}})) << u;
    // One unknown name turns the answer to 0 even though A is a user. MAIL_ERR_PARTIAL tells this
    // from a send that failed altogether.
    EXPECT_EQ(send("A\0NOBODY\0", "x", "y"), 0) << "a name that is no user is not reached";
    EXPECT_EQ(GET_MAILERROR(), MAIL_ERR_PARTIAL);
    FreeLibrary(lib);
}

// Whether no other handle has the file open (none shares it).
bool OpensAlone(const std::string& path) {
    // A share mode of 0 makes the open fail while another handle to the file exists. It fails for
    // a missing file too, so true also means that the file is there.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
}

// The library keeps mailbox files open only while the program holds a
// mailbox handle, and a handle stays its own user's across sign-ins.
TEST_F(MailTest, FilesAreLetGoWithTheLastHandleAndAHandleStaysItsUsers) {
    SignIn("SAM");
    char po[MAX_PATH] = {};
    ASSERT_TRUE(GETCVNPOSTOFFICEPATH(po, MAX_PATH));
    // files[0] is SAM's mailbox, which the check on the held file below relies on. The journals
    // are listed too, because they must be let go along with the mailboxes.
    const std::vector<std::string> files = {std::string(po) + "\\SAM.MBX", std::string(po) + "\\SAM.MBX.JNL",
                                            std::string(po) + "\\ANNA.MBX", std::string(po) + "\\ANNA.MBX.JNL"};
    auto allAlone = [&] {
        bool alone = true;
        for (const std::string& f : files) alone = alone && OpensAlone(f);
        return alone;
    };
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    ASSERT_NE(mb, 0u);
    ASSERT_EQ(SEND_NOTELIST("ANNA\0", "first", "text"), 1);
    EXPECT_FALSE(OpensAlone(files[0])) << "the open mailbox is held";
    CLOSE_MAILBOX(mb);
    EXPECT_TRUE(allAlone()) << "closed with the last handle";
    // No mailbox handle is open at this point, so the library has to open ANNA's and SAM's files
    // by itself and close them before the call returns.
    ASSERT_EQ(SEND_NOTELIST("ANNA\0", "second", "text"), 1);
    EXPECT_TRUE(SET_MAILSETTING(57, reinterpret_cast<LPARAM>("25 20 55")));
    EXPECT_TRUE(allAlone()) << "a call without a handle lets go of what it opened";

    // SAM's handle shows nothing of ANNA's while she is signed in here.
    mb = OPEN_MAILBOX(nullptr);
    ASSERT_NE(mb, 0u);
    DESTROYWORLD(nullptr);
    inst_.SignInAs("ANNA");
    ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    // The handle was opened for SAM and is still open, yet under ANNA's sign-in it is refused as a
    // bad argument: the count is -1, not 0, and the search finds no item.
    EXPECT_EQ(COUNT_UNREADMAIL(mb), -1);
    EXPECT_EQ(GET_MAILERROR(), MAIL_ERR_ARGUMENT);
    EXPECT_EQ(NEXT_INBOXITEM(mb, nullptr, 0, nullptr), nullptr);
    HMAILBOX anna = OPEN_MAILBOX(nullptr);
    ASSERT_NE(anna, 0u);
    // The two notes SAM sent above, "first" and "second".
    EXPECT_EQ(COUNT_UNREADMAIL(anna), 2);
    CLOSE_MAILBOX(anna);
    DESTROYWORLD(nullptr);
    inst_.SignInAs("SAM");
    ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    // SAM received nothing, so 0 is his real count, where the refused call gave -1. The handle
    // survived the change of user and did not have to be opened again.
    EXPECT_EQ(COUNT_UNREADMAIL(mb), 0) << "the handle is SAM's again";
    CLOSE_MAILBOX(mb);
    EXPECT_TRUE(allAlone());
}

// A setting slot never written reads back as an empty text and the value 0;
// a written one as what was written.
TEST_F(MailTest, AnUnsetSettingIsAnEmptyTextAndTheValueZero) {
    SignIn("SAM");
    // The value to write is either a small number or a pointer to a text, both passed as LPARAM.
    // Which of the two it is depends on the slot.
    struct Case {
        int slot;
        LPARAM write;  // 0: left unset
        const char* text;
        LONG value;
    };
    const Case cases[] = {
        {43, 0, "", 0},                                       // a folder text
        {66, 0, "", 0},                                       // a number
        {44, reinterpret_cast<LPARAM>("C:\\PICTURES"), "C:\\PICTURES", 0},
        {60, 7, "7", 7},
    };
    for (const Case& c : cases) {
        if (c.write) ASSERT_TRUE(SET_MAILSETTING(c.slot, c.write)) << c.slot;
        char text[128];
        // Filled with 'x' so that an unset slot passes only if the call really writes the
        // terminating NUL.
        std::memset(text, 'x', sizeof text);
        // With a buffer the call returns the text's length, without one the slot's number. Slot 60
        // written with 7 gives "7", length 1 and value 7; slot 44 gives its path, length 11 and
        // value 0.
        EXPECT_EQ(GET_MAILSETTING(c.slot, text, sizeof text), static_cast<LONG>(std::strlen(c.text))) << c.slot;
        EXPECT_STREQ(text, c.text) << c.slot;
        EXPECT_EQ(GET_MAILSETTING(c.slot, nullptr, 0), c.value) << c.slot;
    }
}

// With the installation's iSyncWrites 1 every commit flushes its files and
// still succeeds.
TEST_F(MailTest, WithSyncWritesEveryChangeCommits) {
    // Set before SignIn, so that the whole session from CREATEWORLD on runs with the setting.
    inst_.SetProfile("Installation", "iSyncWrites", "1");
    SignIn("SAM");
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    ASSERT_NE(mb, 0u);
    // SAM is among his own recipients, so one send changes both his open mailbox and ANNA's, which
    // is not open here.
    ASSERT_EQ(SEND_NOTELIST("SAM\0ANNA\0", "synced", "text"), 1);
    EXPECT_EQ(COUNT_UNREADMAIL(mb), 1);
    LPCSTR k = NEXT_INBOXITEM(mb, nullptr, MAIL_VIEW_UNREAD, nullptr);
    ASSERT_NE(k, nullptr);
    // Copied because the key is used again after further library calls.
    std::string key = k;
    // The third argument 1 marks the item as read, which brings the unread count from 1 to 0
    // below.
    ASSERT_TRUE(READ_INBOXITEM(mb, key.c_str(), 1, reinterpret_cast<MailItemHeader*>(g_header), sizeof g_header,
                               nullptr, 0));
    EXPECT_EQ(COUNT_UNREADMAIL(mb), 0);
    EXPECT_TRUE(DEL_INBOXITEM(mb, key.c_str()));
    constexpr size_t kFileName = 102;  // the folder record's file name
    uint8_t rec[MAIL_FOLDERRECORD_SIZE] = {};
    std::string name = inst_.root() + "\\KEPT";
    // The length includes the terminating NUL.
    std::memcpy(rec + kFileName, name.c_str(), name.size() + 1);
    HMAILFOLDER f = CREATE_FOLDER(rec, 0);
    ASSERT_NE(f, 0u) << GET_MAILERRORTEXT(0);
    EXPECT_TRUE(WRITE_FOLDERINFO(f, rec, 0));
    CLOSE_FOLDER(f);
    CLOSE_MAILBOX(mb);
    EXPECT_EQ(Inbox(inst_, "ANNA", "SAM"), (std::map<std::string, int>{{"synced from SAM", 1}}));
}

TEST_F(MailTest, ComposeWithoutTheMailProgramKeepsTheCommandAndLaunchesIt) {
    // A program directory of its own, with a stand-in ZMAIL.EXE.
    std::string dir = inst_.root() + "\\bin";
    std::filesystem::create_directories(dir);
    // The directory gets the DLLs and two copies of one program. Under the name ZMAIL.EXE, the
    // copy plays the mail program that the compose call is expected to launch.
    for (auto& e : std::filesystem::directory_iterator(ProgramDir())) {
        std::string ext = e.path().extension().string();
        if (ext == ".DLL" || ext == ".dll") std::filesystem::copy_file(e.path(), dir + "\\" + e.path().filename().string());
    }
    std::filesystem::copy_file(ProgramDir() + "\\mailpeer.exe", dir + "\\mailpeer.exe");
    std::filesystem::copy_file(ProgramDir() + "\\mailpeer.exe", dir + "\\ZMAIL.EXE");
    std::string out = inst_.root() + "\\start.txt";
    SetEnvironmentVariableA("MAILPEER_OUT", out.c_str());
    inst_.SignInAs("SAM");
    // The path is quoted because the installation's directory may contain spaces.
    Process p("\"" + dir + "\\mailpeer.exe\" compose", dir);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Wait(60000), 0);
    // The stand-in runs on after the compose returned: its file is read once
    // both its lines stand.
    auto lines = [&] {
        // Counts line ends, not lines, so a second line that is only half written does not count
        // yet.
        std::ifstream f(out, std::ios::binary);
        std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        return std::count(t.begin(), t.end(), '\n');
    };
    // Polls for at most 400 times 50 ms, 20 seconds. If the lines never come, the comparisons
    // below fail.
    for (int i = 0; i < 400 && lines() < 2; ++i) Sleep(50);
    std::ifstream in(out);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "[NewNoteItem()]");
    EXPECT_EQ(second, "(none)") << "the start command is handed out once";
    // Removed so that processes started by later tests do not inherit it.
    SetEnvironmentVariableA("MAILPEER_OUT", nullptr);
}

struct Seen {
    std::vector<std::pair<UINT, std::string>> messages;
};

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The mail context sends executes as message 1080 and pokes as 1078, with the text in lp. The
    // text is copied into a string, so the record does not depend on the sender's memory.
    if (m == 1080 || m == 1078) {
        auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        seen->messages.emplace_back(m, reinterpret_cast<const char*>(lp));
        return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(MailTest, TheMailContextHandsExecutesAndPokesToTheFrame) {
    SignIn("SAM");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MailTestFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowA("MailTestFrame", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    Seen seen;
    // Set before the context exists, because FrameProc uses this pointer without a check as soon
    // as a hand-off arrives. The messages of window creation come earlier but go to
    // DefWindowProcA.
    SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
    HMAILCONTEXT ctx = CREATE_MAILCONTEXT(wc.hInstance, frame);
    ASSERT_NE(ctx, 0u);
    {
        Process client("DDECLIENT.EXE ZMAIL COMMAND \"execute [MailMerge()][FileClose()]\" \"poke activate 1\"");
        ASSERT_TRUE(client.ok());
        // Wait also dispatches messages on this thread, which owns the frame. Without that the
        // client's DDE requests would go unanswered until the timeout.
        EXPECT_EQ(client.Wait(60000), 0);
    }
    {
        inst_.SignInAs("SAM");
        // The context is still alive, so this compose must reach the frame as an execute instead
        // of launching a program.
        Process compose("mailpeer.exe compose");
        ASSERT_TRUE(compose.ok());
        EXPECT_EQ(compose.Wait(60000), 0);
    }
    // Hand-offs may arrive after the client has ended, so messages are dispatched for another 20
    // times 20 ms.
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(20);
    }
    // The order counts: the client's execute, its poke, then the compose command. For the poke, lp
    // carries the item name "activate".
    std::vector<std::pair<UINT, std::string>> expected = {
        {1080, "[MailMerge()][FileClose()]"}, {1078, "activate"}, {1080, "[NewNoteItem()]"}};
    EXPECT_EQ(seen.messages, expected);
    // The context goes before the frame it sends to, and both go before seen, to which the frame
    // points.
    DESTROY_MAILCONTEXT(ctx);
    DestroyWindow(frame);
}

}  // namespace

namespace {

std::vector<std::string> RowNames(HWND list) {
    std::vector<std::string> out;
    alignas(8) uint8_t row[MAIL_LISTROW_MAX];
    // A handle of 0 asks for the first row, and an answer of 0 means there are no more. Each call
    // also fills row with that row's bytes.
    for (LRESULT h = SendMessageA(list, EDITLIST_NEXTROW, 0, reinterpret_cast<LPARAM>(row)); h;
         h = SendMessageA(list, EDITLIST_NEXTROW, h, reinterpret_cast<LPARAM>(row))) {
        alignas(8) uint8_t entry[MAIL_LISTROW_MAX];
        // The packed address starts after a prefix. It is moved to the front of an aligned buffer
        // because UNPACK_ADDRESS works in place and turns the bytes into a struct with pointers
        // into that same buffer.
        std::memcpy(entry, row + MAIL_LISTROW_PREFIX, sizeof entry - MAIL_LISTROW_PREFIX);
        auto* a = reinterpret_cast<MailAddress*>(entry);
        if (!UNPACK_ADDRESS(a, sizeof entry)) break;
        out.push_back(std::string(a->name ? a->name : "") + (a->kind == MAIL_ADDR_GROUP ? "[g]" : ""));
    }
    return out;
}

}  // namespace

// The item form's lists take typed names (users, groups, outside names),
// the builders read the form into a header, a body and a send status
// array, and the item goes into a folder whole, its file attachment copied.
TEST_F(MailTest, TheItemFormIntoRecordsAndAWholeItemIntoAFolder) {
    SignIn("ANNA");
    HWND to = CreateWindowA(MAIL_EDITLIST_CLASS, "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    HWND cc = CreateWindowA(MAIL_EDITLIST_CLASS, "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    HWND subject = CreateWindowA("EDIT", "Figures", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    HWND text = CreateWindowA("EDIT", "Line one", WS_POPUP | ES_MULTILINE, 0, 0, 200, 20, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_TRUE(to && cc && subject && text);
    // Semicolons and commas both separate names, blanks around them are dropped and empty pieces
    // make no row, so this text gives three. The lower-case "team" is still recognised as the
    // group.
    SetWindowTextA(to, "sam; team,  outside@example.com ;;");
    EXPECT_EQ(RowNames(to), (std::vector<std::string>{"sam", "team[g]", "outside@example.com"}));
    EXPECT_TRUE(SendMessageA(cc, EDITLIST_ADDNAME, 1, reinterpret_cast<LPARAM>("BERT")));
    char shown[64] = {};
    GetWindowTextA(cc, shown, sizeof shown);
    EXPECT_STREQ(shown, "BERT");
    // A name typed again keeps its row; one removed from the text goes.
    SetWindowTextA(to, "SAM; outside@example.com");
    EXPECT_EQ(RowNames(to).size(), 2u);

    MailFormRecord form = {};
    form.to = to;
    form.cc = cc;
    form.subject = subject;
    form.text = text;
    // Vectors serve as buffers because records are written into them as structs, whose pointers
    // then point into the same memory. They must not be resized while h and b are in use.
    std::vector<uint8_t> hb(MAIL_HEADER_BUFFER), bb(8192);
    auto* h = reinterpret_cast<MailItemHeader*>(hb.data());
    auto* b = reinterpret_cast<MailItemBody*>(bb.data());
    UINT hn = BUILD_ITEMHEADER(&form, h, hb.size(), MAIL_BUILD_SEND);
    UINT bn = BUILD_ITEMBODY(&form, b, bb.size(), MAIL_BUILD_SEND);
    ASSERT_GT(hn, 0u);
    ASSERT_GT(bn, 0u);
    EXPECT_STREQ(h->subject, "Figures");
    EXPECT_EQ(h->status, MAIL_STATUS_NEW);
    // The To list now holds SAM and the outside address. BERT stands in the Cc list, which goes
    // into the body and not into the header.
    EXPECT_EQ(h->recipientCount, 2);
    ASSERT_EQ(b->ccCount, 1);
    EXPECT_STREQ(b->cc[0].name, "BERT");
    EXPECT_STREQ(static_cast<const char*>(b->text->text), "Line one");
    // The header built above is written to the folder further down, so a refused build must leave
    // h as it was.
    EXPECT_EQ(BUILD_ITEMHEADER(&form, h, 16, MAIL_BUILD_SEND), 0u) << "a buffer too small";
    MailFormRecord notAForm = form;
    notAForm.to = subject;
    EXPECT_EQ(BUILD_ITEMHEADER(&notAForm, h, hb.size(), MAIL_BUILD_SEND), 0u) << "an EDIT is no address list";

    HGLOBAL status = ALLOC_SENDSTATUS(&form, 0);
    ASSERT_NE(status, nullptr);
    // One entry for each recipient: two from To, then one from Cc.
    ASSERT_EQ(GlobalSize(status), 3u * MAIL_SENDSTATUS_SIZE);
    auto* st = static_cast<const uint8_t*>(GlobalLock(status));
    EXPECT_EQ(st[0], 20);
    EXPECT_EQ(st[2 * MAIL_SENDSTATUS_SIZE + 2], 1) << "the third entry is the Cc";
    EXPECT_STREQ(reinterpret_cast<const char*>(st + 2 * MAIL_SENDSTATUS_SIZE + 4), "BERT");
    GlobalUnlock(status);
    GlobalFree(status);

    // The body with a file attachment, into a folder: the copy lies beside it.
    std::string dir = inst_.root() + "\\folders";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string source = dir + "\\report.txt";
    { std::ofstream(source) << "figures"; }
    HMEMLIST attachments = CREATEMEMLIST();
    ASSERT_EQ(ADD_ATTACHMENT(attachments, 0, source.c_str(), "Report", 0, text), 499);
    EXPECT_EQ(ADD_ATTACHMENT(attachments, 0, (dir + "\\missing.txt").c_str(), "", 0, text), 524);
    form.attachments = attachments;
    // The attachments joined the form after the first build, so the body is built again, and the
    // new size bn is the one the folder needs.
    bn = BUILD_ITEMBODY(&form, b, bb.size(), MAIL_BUILD_SEND);
    ASSERT_GT(bn, 0u);
    ASSERT_EQ(b->attachmentCount, 1);
    uint8_t rec[MAIL_FOLDERRECORD_SIZE] = {};
    std::string fileName = dir + "\\SALES.Q1";
    // The copy leaves out the NUL, which the zeroed record supplies.
    std::memcpy(rec + 102, fileName.c_str(), fileName.size());
    HMAILFOLDER folder = CREATE_FOLDER(rec, 0);
    ASSERT_NE(folder, 0u);
    DWORD key = WRITE_FOLDERITEM(folder, h, hn, b, bn, dir.c_str());
    ASSERT_NE(key, 0u) << GET_MAILERROR();
    std::vector<uint8_t> back(MAIL_HEADER_BUFFER), backBody(8192);
    auto* bh = reinterpret_cast<MailItemHeader*>(back.data());
    // The second argument selects the record: 0 reads the header by the item's key, 1 the body by
    // the bodyKey found in the header. The header therefore has to be read and unpacked first.
    ASSERT_TRUE(READ_FOLDERITEM(folder, 0, key, bh, back.size()));
    // Records come out of the folder packed. Their pointers can be used only after this call has
    // turned offsets into addresses.
    ASSERT_TRUE(UNPACK_ITEMHEADER(bh, back.size()));
    EXPECT_STREQ(bh->subject, "Figures");
    auto* bbody = reinterpret_cast<MailItemBody*>(backBody.data());
    ASSERT_TRUE(READ_FOLDERITEM(folder, 1, bh->bodyKey, bbody, backBody.size()));
    ASSERT_TRUE(UNPACK_ITEMBODY(bbody, backBody.size()));
    ASSERT_EQ(bbody->attachmentCount, 1);
    std::string copy = bbody->attachments[0].fileName;
    // The stored name starts with the folder's path and a tilde, "SALES.Q1~", and keeps the
    // source's extension. The body in the folder thus refers to the copy, not to report.txt.
    EXPECT_EQ(copy.rfind(fileName + "~", 0), 0u) << copy << ": the copy is named after the folder";
    EXPECT_EQ(copy.substr(copy.size() - 4), ".txt");
    std::ifstream in(copy);
    std::string got;
    in >> got;
    EXPECT_EQ(got, "figures");
    // Header and body are separate records, so both keys are passed. The search from 0 below then
    // finds the folder empty.
    EXPECT_TRUE(DEL_FOLDERITEMPAIR(folder, key, bh->bodyKey));
    EXPECT_EQ(NEXT_FOLDERITEM(folder, 0, 0), 0u);
    CLOSE_FOLDER(folder);
    MailAttachContext actx = {};
    actx.list = attachments;
    // Releases what the attachments hold while the list still exists. DESTROYMEMLIST then removes
    // the list itself.
    FREE_ATTACHLIST(&actx);
    DESTROYMEMLIST(attachments);
    for (HWND w : {to, cc, subject, text}) DestroyWindow(w);
}

// ADD_ADDRESSBOOK keeps the signed-in user's names in <directory>\<LOGIN>.ADB,
// each address once.
TEST_F(MailTest, TheAddressBookIsTheSignedInUsers) {
    SignIn("ANNA");
    alignas(8) uint8_t entry[256];
    auto* a = reinterpret_cast<MailAddress*>(entry);
    ASSERT_GT(MAKE_ADDRESS(MAIL_ADDR_RECIPIENT, MAIL_ADDRFLAG_USER, "Sam", "sam@example.com", a, sizeof entry), 0u);
    std::string dir = inst_.root();
    EXPECT_TRUE(ADD_ADDRESSBOOK(a, 0, "SMTP", dir.c_str()));
    EXPECT_TRUE(ADD_ADDRESSBOOK(a, 0, "SMTP", dir.c_str())) << "there already: still done";
    EXPECT_TRUE(std::filesystem::exists(dir + "\\ANNA.ADB"));
    EXPECT_FALSE(ADD_ADDRESSBOOK(nullptr, 0, "SMTP", dir.c_str()));
}

TEST_F(MailTest, ContactAndAppointmentAttachmentsKeepTheirBytes) {
    const std::string dir = inst_.root();
    const std::string clip = dir + "\\appt.clp", empty = dir + "\\empty.clp", big = dir + "\\big.clp";
    std::ofstream(clip, std::ios::binary) << "appointment";
    std::ofstream(empty, std::ios::binary);
    // Holds 32768 + 1 bytes, which the case below expects to be refused as too large.
    std::ofstream(big, std::ios::binary) << std::string(32769, 'x');
    HMEMLIST list = CREATEMEMLIST();
    struct Case { UINT kind; std::string name; int result; };
    // Kind 3 takes its content directly as text, kind 4 takes the name of a file to read. Kinds 1
    // and 12 are refused although the file exists. Refused calls must add nothing, so the list
    // ends with two entries.
    const std::vector<Case> cases = {
        {3, "Ann Lee\r\nAcme", 499}, {4, clip, 499}, {4, empty, 524}, {4, big, 524},
        {4, dir + "\\missing.clp", 524}, {1, clip, 524}, {12, clip, 524},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ADD_ATTACHMENT(list, c.kind, c.name.c_str(), "Desc", 0, nullptr), c.result) << c.kind << c.name;
    ASSERT_EQ(COUNT_ATTACHMENTS(list), 2);
    // With the file gone, the detach below can succeed only if the list kept the bytes themselves
    // and not just the name.
    ASSERT_TRUE(DeleteFileA(clip.c_str()));
    struct Out { UINT index; int kind; std::string bytes; };
    // The contact text is 7 + 2 + 4 = 13 characters, and its terminating NUL is stored too, which
    // makes 14 bytes. The file's bytes come back as they were, 11 without a NUL.
    const Out outs[] = {{0, 3, std::string("Ann Lee\r\nAcme", 14)}, {1, 4, "appointment"}};
    for (const Out& o : outs) {
        EXPECT_EQ(GET_ATTACHMENTTYPE(list, o.index), o.kind);
        const std::string target = dir + "\\out" + std::to_string(o.index);
        ASSERT_EQ(DETACH_FILE(list, GET_ATTACHMENT(list, o.index), target.c_str()), 499) << o.index;
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), o.bytes) << o.index;
    }
    MailAttachContext ctx = {};
    ctx.list = list;
    FREE_ATTACHLIST(&ctx);
    DESTROYMEMLIST(list);
}

// The hand-offs refuse what is not theirs before they look for a partner,
// and answer 518 when no partner program runs.
TEST_F(MailTest, ContactAndAppointmentHandOffsRefuseOtherAttachmentsAndMissingPartners) {
    const std::string clip = inst_.root() + "\\appt.clp";
    std::ofstream(clip, std::ios::binary) << "appointment";
    HMEMLIST list = CREATEMEMLIST();
    ASSERT_EQ(ADD_ATTACHMENT(list, 3, "Name: Ann Lee\r\n", "", 0, nullptr), 499);
    ASSERT_EQ(ADD_ATTACHMENT(list, 4, clip.c_str(), "", 0, nullptr), 499);
    const UINT contact = GET_ATTACHMENT(list, 0), appointment = GET_ATTACHMENT(list, 1);
    MailAttachContext ctx = {};
    ctx.list = list;
    // The second block is deliberately smaller than a contact record, to see that the size of the
    // memory handed in is checked.
    HGLOBAL record = GlobalAlloc(GHND, MAIL_CONTACTRECORD_SIZE), small = GlobalAlloc(GHND, 100);
    char text[512];
    struct Case { const char* what; int result, expected; };
    // The calls run while this table is being filled, in the order of the rows, and the loop below
    // only compares results. A row with a bad argument expects 524 although the partner is missing
    // as well, which shows that arguments are checked first.
    const Case cases[] = {
        {"fetch without the contact program", FETCH_CONTACT(nullptr, record, text, sizeof text, 0, 0), 518},
        {"fetch into a short record", FETCH_CONTACT(nullptr, small, text, sizeof text, 0, 0), 524},
        {"fetch without a text buffer", FETCH_CONTACT(nullptr, record, nullptr, 0, 0, 0), 524},
        {"contact back without the contact program", DETACH_CONTACT(nullptr, record, list, contact, 0, "", ""), 518},
        {"an appointment is no contact", DETACH_CONTACT(nullptr, record, list, appointment, 0, "", ""), 524},
        {"no such attachment", DETACH_CONTACT(nullptr, record, list, 999, 0, "", ""), 524},
        {"appointment without the time manager", DETACH_APPOINT(0, appointment, &ctx), 518},
        {"a contact is no appointment", DETACH_APPOINT(0, contact, &ctx), 524},
        {"no attachment context", DETACH_APPOINT(0, appointment, nullptr), 524},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // Freed after the table, since its rows share these blocks and the list.
    GlobalFree(record);
    GlobalFree(small);
    FREE_ATTACHLIST(&ctx);
    DESTROYMEMLIST(list);
}
