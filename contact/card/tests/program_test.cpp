// ZCONTACT.EXE as a process of its own, on a throw-away installation: its
// frame, menus and status bar, the presence answer to another process, the
// single-instance rule, the start and end broadcasts, and shut-down with
// the settings written back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::ProgramDir;

// Defaults to the contact program; the second test passes another program name and arguments
// through the same wrapper.
struct Process : testsupport::ProgramProcess {
    bool Start(const std::string& program = "ZCONTACT.EXE", const std::string& args = "") {
        return ProgramProcess::Start(program, args);
    }
};

// A frame of the time manager's class in this process: it records the
// suite messages the contact program broadcasts.
std::vector<uint32_t> g_codes;
// Payload bytes for the codes above, pushed in the same step. They are copied because the data of
// a WM_COPYDATA is valid only while the message is being handled.
std::vector<std::vector<uint8_t>> g_records;
LRESULT CALLBACK ListenerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COPYDATA) {
        suitemsg::Received in;
        // Copy-data that does not decode as a suite message is not recorded and falls through to
        // the default handling.
        if (suitemsg::Decode(w, l, &in)) {
            g_codes.push_back(in.code);
            g_records.emplace_back(in.data, in.data + in.size);
            return 0;
        }
    }
    return DefWindowProcA(h, m, w, l);
}

// The window belongs to the test's thread, and messages sent by another process reach its
// procedure only while that thread retrieves messages.
struct Listener {
    HWND hwnd = nullptr;
    Listener() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ListenerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        // The class name comes from the suite's own table, so a broadcast looking for the time
        // manager's frame finds this window.
        wc.lpszClassName = suitemsg::FrameClassOf(kProgramTimeManager)->className;
        RegisterClassA(&wc);
        // No parent and no WS_VISIBLE: a top-level window that is not shown.
        hwnd = CreateWindowExA(0, wc.lpszClassName, "listener", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }
    ~Listener() { DestroyWindow(hwnd); }
};

bool HasCode(uint32_t code) {
    for (uint32_t c : g_codes)
        if (c == code) return true;
    return false;
}

// The presence answer of the contact program, asked from this process.
bool AskPresence(HWND* frame, uint32_t* ready) {
    // The query doubles as the layout of the reply, which carries the frame handle and the ready
    // flag in its own fields.
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramContact);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, kProgramContact)) {
        // The size is checked before any field is read, so a short reply cannot be read past its
        // end. Unsuitable answers are passed over and the next one is tried.
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        *frame = suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
        *ready = codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data());
        // The first well-formed answer decides. Both outputs are already set by then, even when
        // the result is false.
        return codec::get<suitemsg::PresenceQuery::One>(a.reply.data()) == 1;
    }
    return false;
}

TEST(ContactProgram, RunsAsOneInstanceAnswersPresenceAndWritesItsSettings) {
    ASSERT_TRUE(suitemsg::RegisterMessages());
    testsupport::Installation inst;
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    inst.SetProfile("Contact Manager", "iIsZoomed", "0");
    // The path lies inside the throw-away installation; the toolbar file is looked for there after
    // shut-down.
    inst.SetProfile("Contact Manager", "sToolBar1", inst.root() + "\\BAR1.TLB");
    // Must exist before the program starts, or the start broadcast would have no window here to
    // arrive at.
    Listener listener;
    ASSERT_NE(listener.hwnd, nullptr);

    Process first;
    ASSERT_TRUE(first.Start());
    HWND frame = nullptr;
    uint32_t ready = 0;
    // An answer alone is not enough: the program may reply while ready is still 0, so polling goes
    // on until it is 1.
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskPresence(&frame, &ready) && ready == 1; }, 30000));
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_TRUE(testsupport::WaitFor([] { return HasCode(suitemsg::kStarted); }, 5000));

    // The frame: class, title, a menu bar and the status bar.
    char text[64] = "";
    GetClassNameA(frame, text, sizeof text);
    EXPECT_STREQ(text, "CvnCardFrame");
    GetWindowTextA(frame, text, sizeof text);
    EXPECT_STREQ(text, "Corvane Contact Manager : ANNA");  // docking not in use
    EXPECT_NE(GetMenu(frame), nullptr);
    HWND status = FindWindowExA(frame, nullptr, "CvnStatusBar", nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(GetDlgCtrlID(status), 118);
    EXPECT_TRUE(IsWindowVisible(frame));

    // A second start brings the first forward and ends with 0.
    ShowWindow(frame, SW_MINIMIZE);
    // The frame has to be seen minimised first; otherwise finding it restored later would prove
    // nothing about the second start.
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsIconic(frame) != 0; }, 5000));
    {
        Process second;
        ASSERT_TRUE(second.Start());
        ASSERT_TRUE(second.Ended(30000));
        EXPECT_EQ(second.ExitCode(), 0u);
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return !IsIconic(frame); }, 5000));
    EXPECT_EQ(suitemsg::FindFrames(kProgramContact).size(), 1u);

    // Closing ends the program with 0, says so, and writes the settings.
    MoveWindow(frame, 60, 50, 520, 410, TRUE);
    testsupport::PumpMessages();
    // Drops the codes seen so far, so that an ending code found later must come from this close.
    // The records stay, and only the newest is used.
    g_codes.clear();
    // Posted rather than sent, so the call returns without waiting for the program to close.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.Ended(30000));
    EXPECT_EQ(first.ExitCode(), 0u);
    ASSERT_TRUE(HasCode(suitemsg::kEnding));
    // Relies on the ending broadcast being the last message recorded.
    const std::vector<uint8_t>& id = g_records.back();
    // A 4-byte number, then zero-terminated text from offset 4, leaving 17 bytes for it;
    // "ZCONTACT" takes 9 with its terminator.
    ASSERT_EQ(id.size(), 21u);
    EXPECT_EQ(codec::get_u32(id.data(), 0), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(id.data() + 4)), "ZCONTACT");
    // The default of -1 differs from every expected value, so a setting that was not written fails
    // the check.
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iXpos", -1), 60);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iYpos", -1), 50);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iWidth", -1), 520);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iHeight", -1), 410);
    EXPECT_NE(GetFileAttributesA((inst.root() + "\\BAR1.TLB").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(suitemsg::FindFrames(kProgramContact).empty());
}

// --- the sample database of a workspace ------------------------------------------

using testsupport::ListLines;

// A key typed on the keyboard, with Ctrl held when asked.
void Type(WORD vk, bool ctrl = false) {
    std::vector<INPUT> in;
    auto key = [&](WORD k, bool up) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        // Without the extended flag, these codes stand for the Page keys of the numeric keypad.
        if (k == VK_NEXT || k == VK_PRIOR) i.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        in.push_back(i);
    };
    // Ctrl encloses the key: Ctrl down, key down, key up, Ctrl up. Without Ctrl only the middle
    // two events are sent.
    if (ctrl) key(VK_CONTROL, false);
    key(vk, false);
    key(vk, true);
    if (ctrl) key(VK_CONTROL, true);
    // One call for the whole batch keeps other input from slipping between the events. They go to
    // whichever window has the keyboard focus, so the caller brings the frame forward first.
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

TEST(ContactProgram, OpensTheSampleDatabaseOfItsWorkspaceAndStepsThroughIt) {
    ASSERT_TRUE(suitemsg::RegisterMessages());
    testsupport::Installation inst;
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    inst.SetProfile("Contact Manager", "iIsZoomed", "0");
    inst.SetProfile("Contact Manager", "iWidth", "1100");
    inst.SetProfile("Contact Manager", "iHeight", "800");
    CreateDirectoryA((inst.sharedDir() + "\\DATA").c_str(), nullptr);
    {
        // The sample database, named in the workspace at its first record.
        Process sample;
        ASSERT_TRUE(sample.Start("MKSAMPLE.EXE", "--default --workspace \"" + inst.sharedDir() + "\\DATA\\SAMPLE\""));
        // The tool must have finished before the program starts, since the program takes its card
        // from the setting read below.
        ASSERT_TRUE(sample.Ended(60000));
        ASSERT_EQ(sample.ExitCode(), 0u);
    }
    char saved[256] = "";
    GETCVNPROFILESTRING("Contact Manager", "sCard1", "", saved, sizeof saved);
    ASSERT_NE(saved[0], 0);

    Process program;
    ASSERT_TRUE(program.Start());
    HWND frame = nullptr;
    uint32_t ready = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskPresence(&frame, &ready) && ready == 1; }, 30000));
    // FindWindowExA searches direct children only, so the card is reached in two steps, from frame
    // to client area to card.
    HWND client = FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr);
    ASSERT_NE(client, nullptr);
    HWND card = FindWindowExA(client, nullptr, "CvnCard", nullptr);
    ASSERT_NE(card, nullptr);
    char title[64] = "";
    GetWindowTextA(card, title, sizeof title);
    EXPECT_STREQ(title, "Sample customers and suppliers");
    EXPECT_NE(FindWindowExA(frame, nullptr, "CvnCardList", nullptr), nullptr);
    HWND contacts = GetDlgItem(card, 113), keywords = GetDlgItem(card, 115);
    HWND sides = GetDlgItem(card, 240);
    ASSERT_TRUE(contacts && keywords && sides);
    // The first record in company-name order with its contact and keywords.
    EXPECT_EQ(ListLines(contacts), std::vector<std::string>{"Margaret Schultz"});
    EXPECT_EQ(ListLines(keywords), (std::vector<std::string>{"CATERING", "SUPPLIER"}));

    // Keys reach the program's accelerators as the user types them.
    SetForegroundWindow(frame);
    testsupport::PumpMessages();
    Type(VK_NEXT);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return ListLines(contacts) == std::vector<std::string>{"Fiona Campbell", "Oscar Lim"}; }, 10000));
    EXPECT_EQ(ListLines(keywords), (std::vector<std::string>{"CUSTOMER", "DESIGN", "WA"}));
    // The surplus presses must leave the last record showing, neither wrapping round nor clearing
    // the card.
    for (int i = 0; i < 30; ++i) Type(VK_NEXT);  // past the last record
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return ListLines(contacts) == std::vector<std::string>{"Nick Papadopoulos"}; }, 10000));
    // A single step back must reach the record before the last, which also shows that the surplus
    // presses were not counted. Its two contacts are needed for the Ctrl step that follows.
    Type(VK_PRIOR);  // Wattle Dental Clinic
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return ListLines(contacts) == std::vector<std::string>{"Anita Kapoor", "Jodie Clarke"}; }, 10000));
    EXPECT_EQ(SendMessageA(contacts, LB_GETCURSEL, 0, 0), 0);
    Type(VK_NEXT, true);
    EXPECT_TRUE(testsupport::WaitFor([&] { return SendMessageA(contacts, LB_GETCURSEL, 0, 0) == 1; }, 10000));
    // Digits count from 1 and the selection from 0, so '3' expects 2. Neighbouring digits differ,
    // so each later key has to change the selection left by the one before.
    for (WORD digit : {'3', '2', '4', '1'}) {
        Type(digit, true);
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return SendMessageA(sides, 0x0400 + 4 /* TABS_GETSEL */, 0, 0) == digit - '1'; }, 10000))
            << static_cast<char>(digit);
    }

    // Closing writes the card at its record and contact.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program.Ended(30000));
    char now[256] = "";
    GETCVNPROFILESTRING("Contact Manager", "sCard1", "", now, sizeof now);
    // The whole text must change, yet the part before the first space must stay: same card,
    // different place in it. The saved text therefore needs a space, as without one both checks
    // would compare whole strings and contradict each other.
    EXPECT_STRNE(now, saved);
    EXPECT_EQ(std::string(now).substr(0, std::string(saved).find(' ')),
              std::string(saved).substr(0, std::string(saved).find(' ')));
}

}  // namespace
