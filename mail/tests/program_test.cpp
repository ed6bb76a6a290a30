// ZMAIL.EXE as a process of its own, as user A on a throw-away
// installation: its frame and windows seen from outside, its answers to
// another process, the single-instance rule, the start and end broadcasts,
// and queued mail that a killed program had half sent.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "controls/cvnctl_table.h"
#include "mail/logic/formlayout.h"
#include "mail/resource.h"
#include "mail/tests/note.h"
#include "platform/cvnmail.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::ProgramDir;

struct Process : testsupport::ProgramProcess {
    bool Start() { return ProgramProcess::Start("ZMAIL.EXE"); }
};

// A frame of the time manager's class in this process: it hears the suite
// messages the mail program broadcasts.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> g_heard;
LRESULT CALLBACK ListenerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    suitemsg::Received in;
    if (m == WM_COPYDATA && suitemsg::Decode(w, l, &in)) {
        g_heard.emplace_back(in.code, std::vector<uint8_t>(in.data, in.data + in.size));
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

struct Listener {
    HWND hwnd = nullptr;
    Listener() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ListenerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = suitemsg::FrameClassOf(kProgramTimeManager)->className;
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, wc.lpszClassName, "listener", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }
    ~Listener() {
        DestroyWindow(hwnd);
        UnregisterClassA(suitemsg::FrameClassOf(kProgramTimeManager)->className, GetModuleHandleA(nullptr));
    }
};

// The mail program's identity heard with a code.
bool HeardIdentity(uint32_t code) {
    for (const auto& [c, record] : g_heard)
        if (c == code && record.size() == 21 && codec::get_u32(record.data(), 0) == kProgramMail &&
            std::string(reinterpret_cast<const char*>(record.data() + 4)) == "ZMAIL")
            return true;
    return false;
}

bool AskPresence(HWND* frame, uint32_t* ready) {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramMail);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, kProgramMail)) {
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        *frame = suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
        *ready = codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data());
        return codec::get<suitemsg::PresenceQuery::One>(a.reply.data()) == 1;
    }
    return false;
}

HWND WaitForFrame() {
    HWND frame = nullptr;
    uint32_t ready = 0;
    testsupport::WaitFor([&] { return AskPresence(&frame, &ready) && ready == 1; }, 60000);
    return ready == 1 ? frame : nullptr;
}

std::set<std::string> ChildTitles(HWND frame) {
    std::set<std::string> titles;
    HWND client = FindWindowExA(frame, nullptr, "ZMAILMDICLIENT", nullptr);
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char t[128] = "";
        GetWindowTextA(c, t, sizeof t);
        titles.insert(t);
    }
    return titles;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(suitemsg::RegisterMessages());
        inst_.AddUser("A", "Anna", testsupport::AllRights());
        inst_.AddUser("B", "Bert", testsupport::AllRights());
        inst_.SignInAs("A");
        g_heard.clear();
    }
    void TearDown() override { SETCVNDOCKSTATUS(0); }
    int Helper(const std::string& program, const std::string& user, const std::string& arguments) {
        inst_.SignInAs(user);
        testsupport::HelperProgram helper("\"" + ProgramDir() + "\\" + program + "\"", arguments);
        inst_.SignInAs("A");
        EXPECT_TRUE(helper.started()) << program << " " << arguments;
        return helper.WaitExit(120000);
    }
    std::multiset<std::string> InboxOf(const std::string& user) {
        std::string file = inst_.root() + "\\subjects.txt";
        EXPECT_EQ(Helper("mailhelper.EXE", user, "subjects \"" + file + "\""), 0);
        std::ifstream in(file);
        std::multiset<std::string> out;
        for (std::string line; std::getline(in, line);) out.insert(line);
        return out;
    }
    // How often SUBJECT is in USER's Inbox, asked again for up to 30 s until
    // it is WANT (a listing that could not read every item counts as none).
    size_t CountInInbox(const std::string& user, const std::string& subject, size_t want) {
        size_t n = 0;
        testsupport::WaitFor(
            [&] {
                std::string file = inst_.root() + "\\subjects.txt";
                if (Helper("mailhelper.EXE", user, "subjects \"" + file + "\"") != 0) return false;
                std::ifstream in(file);
                n = 0;
                for (std::string line; std::getline(in, line);) n += line == subject;
                return n == want;
            },
            30000);
        return n;
    }
    testsupport::Installation inst_;
};

TEST_F(Program, StandsAsOneInstanceAndAnswersOtherProcesses) {
    Listener listener;
    ASSERT_NE(listener.hwnd, nullptr);
    Process first;
    ASSERT_TRUE(first.Start());
    HWND frame = WaitForFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(testsupport::WaitFor([] { return HeardIdentity(suitemsg::kStarted); }, 5000));

    char text[64] = "";
    GetClassNameA(frame, text, sizeof text);
    EXPECT_STREQ(text, "ZmailWClass");
    auto caption = [&] {
        GetWindowTextA(frame, text, sizeof text);
        return std::string(text);
    };
    EXPECT_TRUE(testsupport::WaitFor([&] { return caption() == "Mail Manager : A"; }, 10000)) << caption();
    // Wine keeps a menu's items and the status bar's panes in the process
    // that owns them: the frame tests in one process read those.
    EXPECT_NE(GetMenu(frame), nullptr);
    HWND status = GetDlgItem(frame, 2);
    ASSERT_NE(status, nullptr);
    GetClassNameA(status, text, sizeof text);
    EXPECT_STREQ(text, "CvnStatusBar");
    EXPECT_NE(GetDlgItem(frame, 4), nullptr) << "the launch bar";
    const std::set<std::string> boxes = {"Inbox: All Mail", "Outbox: All Mail"};
    EXPECT_TRUE(testsupport::WaitFor([&] { return ChildTitles(frame) == boxes; }, 30000));

    // Not checking in the background: code 15 is answered with 0.
    uint8_t busy[suitemsg::UnreadMail::kSize] = {0xFF, 0xFF};
    auto answers = suitemsg::Broadcast(suitemsg::kUnreadMail, busy, sizeof busy, kProgramMail);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].replied);
    EXPECT_EQ(codec::get<suitemsg::UnreadMail::Answer>(answers[0].reply.data()), 0u);
    EXPECT_FALSE(suitemsg::MailCheckRunning(answers));

    // A second start brings the first forward and ends with 0.
    ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsIconic(frame) != 0; }, 5000));
    {
        Process second;
        ASSERT_TRUE(second.Start());
        ASSERT_TRUE(second.Ended(30000));
        EXPECT_EQ(second.ExitCode(), 0u);
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return !IsIconic(frame); }, 5000));
    EXPECT_EQ(suitemsg::FindFrames(kProgramMail).size(), 1u);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.Ended(30000));
    EXPECT_EQ(first.ExitCode(), 0u);
    EXPECT_TRUE(HeardIdentity(suitemsg::kEnding));
    EXPECT_TRUE(suitemsg::FindFrames(kProgramMail).empty());
}

TEST_F(Program, AKillBetweenSendingAndRemovingDeliversEachQueuedItemOnce) {
    // Three items queued while undocked, then docked into the post office.
    ASSERT_TRUE(SETCVNDOCKSTATUS(-1));
    ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    ASSERT_NE(mb, 0u);
    for (int i = 0; i < 3; ++i) {
        zmail::TestNote note("B", "queued-" + std::to_string(i), TODAY());
        ASSERT_EQ(SEND_MAILITEM(mb, note.Header(), MAIL_HEADER_BUFFER, note.Body(), MAIL_BODY_BUFFER, nullptr, 0),
                  MAIL_OK);
    }
    ASSERT_EQ(DOCK_MAIL(mb, 0, TRUE, TRUE), 1);
    ASSERT_TRUE(SETCVNDOCKSTATUS(1));
    CLOSE_MAILBOX(mb);
    DESTROYWORLD(nullptr);
    EXPECT_EQ(Helper("mailhelper.EXE", "A", "queued"), 3);

    // The mail program dies after the first send, before it removed it.
    EXPECT_EQ(Helper("mailkill.EXE", "A", ""), 9);
    EXPECT_EQ(InboxOf("B").size(), 1u);
    EXPECT_EQ(Helper("mailhelper.EXE", "A", "queued"), 3) << "nothing was removed";

    // Started again and told the docking state changed, it sends the rest.
    Process mail;
    ASSERT_TRUE(mail.Start());
    HWND frame = WaitForFrame();
    ASSERT_NE(frame, nullptr) << (mail.Ended(0) ? "the program ended with " + std::to_string(mail.ExitCode())
                                                 : std::string("the program runs"));
    // Ready comes with the frame; the Outbox that sends opens after it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return ChildTitles(frame).count("Outbox: All Mail") == 1; }, 30000));
    uint8_t changed[suitemsg::DockChanged::kSize] = {};
    codec::put<suitemsg::DockChanged::Program>(changed, kProgramMail);
    ASSERT_TRUE(suitemsg::Send(frame, suitemsg::kDockChanged, changed, sizeof changed));
    EXPECT_TRUE(testsupport::WaitFor([&] { return Helper("mailhelper.EXE", "A", "queued") == 0; }, 30000));
    const std::multiset<std::string> once = {"queued-0", "queued-1", "queued-2"};
    EXPECT_EQ(InboxOf("B"), once);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(mail.Ended(30000));
}

// The running program's item windows, driven from outside: B's note asking
// for a receipt is read in A's program (one receipt, none at the second
// opening), and a note typed into a new item form goes to B.
HWND ActiveChild(HWND frame) {
    HWND client = FindWindowExA(frame, nullptr, "ZMAILMDICLIENT", nullptr);
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
}

HWND WaitForItemWindow(HWND frame, HWND other) {
    HWND found = nullptr;
    testsupport::WaitFor(
        [&] {
            HWND w = ActiveChild(frame);
            char cls[64] = "";
            if (w) GetClassNameA(w, cls, sizeof cls);
            found = std::string(cls) == "MailFoldWClass" && w != other ? w : nullptr;
            return found != nullptr;
        },
        60000);
    return found;
}

// Asked of the window: a control of another process keeps its own text.
std::string WindowText(HWND w) {
    char t[256] = "";
    SendMessageA(w, WM_GETTEXT, sizeof t, reinterpret_cast<LPARAM>(t));
    return t;
}

TEST_F(Program, ItemWindowsReadWithOneReceiptAndSendWhatIsTypedIntoTheirForm) {
    ASSERT_EQ(Helper("mailhelper.EXE", "B", "receipt A 1 X"), 0);
    Process mail;
    ASSERT_TRUE(mail.Start());
    HWND frame = WaitForFrame();
    ASSERT_NE(frame, nullptr);
    HWND client = nullptr;
    HWND inbox = nullptr;
    HWND table = nullptr;
    // Windows can be found before their WM_CREATE has made their children.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            client = FindWindowExA(frame, nullptr, "ZMAILMDICLIENT", nullptr);
            inbox = client ? FindWindowExA(client, nullptr, "MailInboxWClass", nullptr) : nullptr;
            table = inbox ? GetDlgItem(inbox, 1) : nullptr;
            return table != nullptr;
        },
        60000));
    LRESULT rows = -1;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (rows = SendMessageA(table, TBL_GETCOUNT, 0, 0)) == 1; }, 60000))
        << "the Inbox lists B's note (rows " << rows << ")";
    for (int opening = 0; opening < 2; ++opening) {
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(inbox), 0);
        SendMessageA(table, TBL_SELECTONLY, 0, 0);
        PostMessageA(frame, WM_COMMAND, 229, 0);
        HWND item = WaitForItemWindow(frame, nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(testsupport::WaitFor([&] { return WindowText(GetDlgItem(item, 13)) == "X-0"; }, 30000))
            << WindowText(GetDlgItem(item, 13));
        EXPECT_EQ(WindowText(item).rfind("Inbox Item: From ", 0), 0u) << WindowText(item);
        PostMessageA(item, WM_CLOSE, 0, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(item); }, 30000));
    }
    EXPECT_EQ(CountInInbox("B", "Message Delivery Receipt", 1), 1u) << "one receipt for two openings";

    PostMessageA(frame, WM_COMMAND, 221, 0);
    HWND note = WaitForItemWindow(frame, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(WindowText(note), "New Note Message");
    SendMessageA(GetDlgItem(note, 10), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("B"));
    SendMessageA(GetDlgItem(note, 13), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
    SendMessageA(GetDlgItem(note, 21), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Typed text"));
    PostMessageA(frame, WM_COMMAND, 232, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(note); }, 60000)) << "sent, the window closes";
    EXPECT_EQ(CountInInbox("B", "typed", 1), 1u);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(mail.Ended(30000));
}

// A folder window of the running program, driven from outside: the window
// list reopens it at the start, a note dropped on it is filed there, and
// the program ended and started again shows the folder with its item.
HWND FolderWindowTitled(HWND frame, const std::string& title) {
    HWND client = FindWindowExA(frame, nullptr, "ZMAILMDICLIENT", nullptr);
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (WindowText(c) == title && GetDlgItem(c, 1)) return c;
    return nullptr;
}

TEST_F(Program, AFiledNoteComesBackWithItsFolderWindowAtTheNextStart) {
    const std::string file = inst_.root() + "\\Filed";
    ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    ASSERT_NE(mb, 0u);
    uint8_t rec[MAIL_FOLDERRECORD_SIZE] = {};
    codec::put_text<MailFolderLayout::Owner>(rec, "A");
    codec::put_text<MailFolderLayout::Description>(rec, "Filed");
    codec::put_text<MailFolderLayout::FileName>(rec, file);
    HMAILFOLDER folder = CREATE_FOLDER(rec, 0);
    ASSERT_NE(folder, 0u) << GET_MAILERROR();
    CLOSE_FOLDER(folder);
    const std::string line = file + " 0 -1 -1 -1 -1";
    ASSERT_TRUE(SET_MAILSETTING(47, reinterpret_cast<LPARAM>(line.c_str())));
    CLOSE_MAILBOX(mb);
    DESTROYWORLD(nullptr);

    const std::string title = "Public Folder: Filed";
    {
        Process mail;
        ASSERT_TRUE(mail.Start());
        HWND frame = WaitForFrame();
        ASSERT_NE(frame, nullptr);
        HWND shown = nullptr;
        ASSERT_TRUE(testsupport::WaitFor([&] { return (shown = FolderWindowTitled(frame, title)) != nullptr; }, 60000))
            << "the window list opens the folder";
        HWND table = GetDlgItem(shown, 1);
        EXPECT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), 0);

        PostMessageA(frame, WM_COMMAND, 221, 0);
        HWND note = WaitForItemWindow(frame, shown);
        ASSERT_NE(note, nullptr);
        SendMessageA(GetDlgItem(note, 10), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("B"));
        SendMessageA(GetDlgItem(note, 13), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("kept"));
        SendMessageA(GetDlgItem(note, 21), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Kept text"));
        PostMessageA(note, 1075, reinterpret_cast<WPARAM>(shown), 0);  // dropped on the folder window
        HWND box = nullptr;
        ASSERT_TRUE(testsupport::WaitFor([&] { return (box = FindWindowA("#32770", "Mail Manager")) != nullptr; }, 30000))
            << "the saved notice";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return SendMessageA(table, TBL_GETCOUNT, 0, 0) == 1; }, 30000));
        PostMessageA(note, WM_COMMAND, 234, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(note); }, 30000));
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(mail.Ended(30000));
    }
    Process again;
    ASSERT_TRUE(again.Start());
    HWND frame = WaitForFrame();
    ASSERT_NE(frame, nullptr);
    HWND shown = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (shown = FolderWindowTitled(frame, title)) != nullptr; }, 60000));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SendMessageA(GetDlgItem(shown, 1), TBL_GETCOUNT, 0, 0) == 1; }, 30000))
        << "the folder comes back with its item";
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(again.Ended(30000));
}

// A key pressed or released as a user does it: through the input queue, to
// the window with the focus in the foreground.
void Key(WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

// Alt+J in a new note and Alt+L in a new phone message move to their field,
// and the Alt release that follows leaves the menu bar alone: the letters
// typed next go into the field, whichever key is let go first.
TEST_F(Program, AFieldKeyMovesToItsFieldAndTheLettersAfterItGoThere) {
    Process mail;
    ASSERT_TRUE(mail.Start());
    HWND frame = WaitForFrame();
    ASSERT_NE(frame, nullptr);
    const DWORD thread = GetWindowThreadProcessId(frame, nullptr);
    auto gui = [&] {
        GUITHREADINFO g = {};
        g.cbSize = sizeof g;
        GetGUIThreadInfo(thread, &g);
        return g;
    };
    struct Case {
        UINT command;
        WORD key;
        int field;
        bool altFirst;  // Alt let go before the letter
    };
    const Case cases[] = {
        {CMD_NEW_NOTE, 'J', zmail::kCtlSubject, false},
        {CMD_NEW_NOTE, 'J', zmail::kCtlSubject, true},
        {CMD_NEW_PHONE, 'L', zmail::kCtlCaller, false},
        {CMD_NEW_PHONE, 'L', zmail::kCtlCaller, true},
    };
    HWND previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + (c.altFirst ? " Alt up first" : ""));
        PostMessageA(frame, WM_COMMAND, c.command, 0);
        HWND item = WaitForItemWindow(frame, previous);
        ASSERT_NE(item, nullptr);
        previous = item;
        HWND field = GetDlgItem(item, c.field);
        ASSERT_NE(field, nullptr);
        SetForegroundWindow(frame);
        ASSERT_TRUE(testsupport::WaitFor([&] { return gui().hwndFocus != nullptr && gui().hwndFocus != field; }, 30000));
        Key(VK_MENU, false);
        Key(c.key, false);
        if (c.altFirst) Key(VK_MENU, true);
        Key(c.key, true);
        if (!c.altFirst) Key(VK_MENU, true);
        EXPECT_TRUE(testsupport::WaitFor([&] { return gui().hwndFocus == field; }, 10000));
        for (WORD k : {'F', 'E'}) {
            Key(k, false);
            Key(k, true);
        }
        EXPECT_TRUE(testsupport::WaitFor([&] { return WindowText(field) == "fe"; }, 10000)) << WindowText(field);
        EXPECT_EQ(gui().flags & GUI_INMENUMODE, 0u) << "the menu bar is left alone";
        if (gui().flags & GUI_INMENUMODE) {
            Key(VK_ESCAPE, false);
            Key(VK_ESCAPE, true);
        }
    }
}

}  // namespace
