// The macro tool bar window, its files, quick keys, dialogs and the talk
// with the macro manager (a stand-in service CVNMACRO on a thread of its
// own).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cvndde.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmacro/toolbarfile.h"
#include "platform/cvnmsg.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::Canvas;
using testsupport::DialogControl;
using testsupport::DialogDriver;
using testsupport::RecordingParent;

// Boxes of CVNMSG, answered OK and kept.
std::vector<std::string> g_boxes;
// Answering at once with IDOK lets a call under test go on without a user. The text is copied into
// a string, so tests can compare it after the box is gone.
int CALLBACK RecordBox(const CvnMsgShown* shown, void*) {
    g_boxes.push_back(shown->text);
    return IDOK;
}

// Starts from an all-zero struct, and lstrcpynA cuts a text that is too long and still ends it
// with a NUL, so the fields are well-formed strings.
CvnMacroButton MakeButton(const char* caption, const char* macro, const char* help, uint16_t key, uint16_t mods) {
    CvnMacroButton b = {};
    lstrcpynA(b.caption, caption, sizeof b.caption);
    lstrcpynA(b.macro, macro, sizeof b.macro);
    lstrcpynA(b.help, help, sizeof b.help);
    b.key = key;
    b.modifiers = mods;
    return b;
}

// The process id at the end keeps test runs going on at the same time from sharing a file. Callers
// add the extension themselves.
std::string TempFile(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name + std::to_string(GetCurrentProcessId());
}

// Binary mode keeps the 0x1A byte and line-end bytes as they are in the file. A file that can't be
// opened gives an empty vector, which then fails the caller's size or content check.
std::vector<uint8_t> ReadAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A stand-in macro manager: the service CVNMACRO with topic COMMAND on its
// own thread, keeping each poke.
struct FakeMacroManager {
    // data holds the full poked length, closing NUL included, so tests can check that the NUL was
    // sent.
    struct Poke {
        std::string item, data;
    };
    // Static because Server is a plain callback that is not handed the object. They point at the
    // manager constructed last, so just one may live at a time.
    static inline std::vector<Poke>* pokes = nullptr;
    static inline HANDLE poked = nullptr;
    std::vector<Poke> seen;
    HANDLE thread = nullptr, ready = nullptr;
    DWORD thread_id = 0;
    CVNDDESERVICE service = 0;

    // Answers 1 whatever the code, so connecting and poking both succeed. The text is built from
    // pointer and length, not up to the first NUL, which keeps the closing NUL in the record.
    static LONG WINAPI Server(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR, LPCSTR item, UINT16*, void* data,
                              DWORD length, DWORD, DWORD) {
        if (code == CVNDDE_POKE) {
            pokes->push_back({item, std::string(static_cast<const char*>(data), length)});
            SetEvent(poked);
        }
        return 1;
    }
    // The service is registered, served by the message loop and unregistered on this one thread.
    // That leaves the test's thread free to block inside its own calls. The loop ends on WM_QUIT,
    // and also on an error, where GetMessageA returns -1.
    static DWORD WINAPI Run(void* p) {
        auto* m = static_cast<FakeMacroManager*>(p);
        const LPCSTR topics[] = {"COMMAND"};
        m->service = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "CVNMACRO", topics, 1, Server, nullptr, nullptr);
        // Set after registering, so the constructor does not return before the registration call
        // is done. Without this a test could try to connect too early.
        SetEvent(m->ready);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        DDEUNREGISTERSERVICE(m->service);
        return 0;
    }
    FakeMacroManager() {
        // The shared pointer and both events must be in place before the thread starts, because
        // Run and Server use them.
        pokes = &seen;
        poked = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, Run, this, 0, &thread_id);
        WaitForSingleObject(ready, INFINITE);
    }
    // The thread has to be finished before the handles are closed and pokes is cleared, since
    // until then Server may still write through them.
    ~FakeMacroManager() {
        PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(ready);
        CloseHandle(poked);
        pokes = nullptr;
    }
};

// Each test gets a fresh empty bar in a recording parent, with the message boxes routed to
// RecordBox. Tests can therefore check three outlets: the commands sent to the parent, the boxes
// shown and the buttons held by the bar.
class MacroToolbar : public ::testing::Test {
protected:
    void SetUp() override {
        // g_boxes is global and would otherwise carry the boxes of the test before into this one's
        // counts.
        g_boxes.clear();
        CvnMsgSetScript(RecordBox, nullptr);
        bar_ = CREATEMACROTOOLBAR(GetModuleHandleA(nullptr), parent_.hwnd(), 111, 1);
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override {
        DESTROYMACROTOOLBAR(bar_);
        CvnMsgSetScript(nullptr, nullptr);
    }
    // The three differ in their quick keys: Ctrl+D, none, and F5 (0x74) without modifiers. The
    // quick key and click tests rely on this order and on these captions.
    void SetThree() {
        const CvnMacroButton b[] = {
            MakeButton("Dial", "DIALNOW", "Dials the current number", 'D', cvnmacro::kCtrl),
            MakeButton("Letter", "LETTER", "Writes a letter", 0, 0),
            MakeButton("Report", "REPORT", "Prints the report", 0x74, 0),
        };
        ASSERT_TRUE(CvnMacroSetButtons(bar_, b, 3));
    }
    std::vector<CvnMacroButton> Buttons() {
        // Makes room for 32 buttons, then shrinks to the count the call returned, so size() is the
        // number of buttons in the bar.
        std::vector<CvnMacroButton> v(32);
        v.resize(static_cast<size_t>(CvnMacroGetButtons(bar_, v.data(), 32)));
        return v;
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the parent window
    // outlives the bar.
    RecordingParent parent_;
    HWND bar_ = nullptr;
};

TEST_F(MacroToolbar, CreatedHiddenAcrossTheTopOfItsFrame) {
    EXPECT_TRUE(ISMACROTOOLBAR(bar_));
    EXPECT_FALSE(ISMACROTOOLBAR(parent_.hwnd()));
    EXPECT_FALSE(ISMACROTOOLBAR(nullptr));
    EXPECT_FALSE(IsWindowVisible(bar_));
    EXPECT_EQ(GetDlgCtrlID(bar_), 111);
    RECT r, frame;
    GetWindowRect(bar_, &r);
    GetClientRect(parent_.hwnd(), &frame);
    EXPECT_EQ(r.bottom - r.top, CVNMACRO_TOOLBAR_HEIGHT);
    EXPECT_EQ(r.right - r.left, frame.right);
    // With no buffer and room for none, the call still serves to ask for the count.
    EXPECT_EQ(CvnMacroGetButtons(bar_, nullptr, 0), 0);
}

TEST_F(MacroToolbar, FilesWrittenByOneProgramAreReadByAnother) {
    SetThree();
    std::string file = TempFile("bar") + ".ATB";
    std::string copy = TempFile("barcopy") + ".tlb";
    ASSERT_TRUE(WRITEMACROTOOLBAR(bar_, file.c_str()));
    std::vector<uint8_t> bytes = ReadAll(file);
    // A 20-byte header and three records of 181 bytes: 563 in all.
    ASSERT_EQ(bytes.size(), 20u + 3u * 181u);
    EXPECT_EQ(std::memcmp(bytes.data(), "ZWATB Vers 1.0\x1A", 15), 0);
    EXPECT_EQ(bytes[18], 3);

    // Another program reads it into its own bar and writes that back.
    std::string cmd = "MACROBARCOPY.EXE " + file + " " + copy;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // This thread may block without handling messages here, because the other program works on a
    // bar of its own. RunCopyTool, whose child can send to this program's bar, has to pump
    // instead.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    // 99 is none of the tool's own exit codes, so it would show up if GetExitCodeProcess failed.
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(code, 0u);
    // Equal to the last byte, so reading and writing back also reproduces the padding and the
    // header.
    EXPECT_EQ(ReadAll(copy), bytes);

    // And this program reads the copy back into a fresh bar.
    HWND other = CREATEMACROTOOLBAR(GetModuleHandleA(nullptr), parent_.hwnd(), 112, 1);
    ASSERT_TRUE(READMACROTOOLBAR(other, copy.c_str()));
    // One place more than needed, so a fourth button would show in the returned count.
    CvnMacroButton got[4];
    ASSERT_EQ(CvnMacroGetButtons(other, got, 4), 3);
    EXPECT_STREQ(got[0].macro, "DIALNOW");
    EXPECT_STREQ(got[2].help, "Prints the report");
    EXPECT_EQ(got[0].key, 'D');
    DESTROYMACROTOOLBAR(other);
    DeleteFileA(file.c_str());
    DeleteFileA(copy.c_str());
}

// Runs MACROBARCOPY with arguments while this thread keeps answering sent
// messages; its exit code.
int RunCopyTool(const std::string& args) {
    std::string cmd = "MACROBARCOPY.EXE " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    // Up to 1200 waits of 50 ms, about 60 seconds when nothing arrives. Messages end a wait early,
    // so a busy queue shortens the total. If the tool is still running afterwards, its exit code
    // reads as STILL_ACTIVE (259), which matches none of the codes the tests expect.
    for (int i = 0; i < 1200; ++i) {
        // WAIT_OBJECT_0 means that the process has ended. A waiting message or a timeout gives
        // another value and leads to the pump, which lets the child's sent messages reach the bar.
        if (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        testsupport::PumpMessages();
    }
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

TEST_F(MacroToolbar, AnotherProgramCanLoadAFileIntoThisBar) {
    SetThree();
    std::string file = TempFile("remote") + ".tlb";
    ASSERT_TRUE(WRITEMACROTOOLBAR(bar_, file.c_str()));
    // Emptied first, so the three buttons counted later can only have come from the file.
    ASSERT_TRUE(CvnMacroSetButtons(bar_, nullptr, 0));
    // Written in decimal, because the tool parses the window number with base 10.
    std::string number = std::to_string(static_cast<uint64_t>(reinterpret_cast<UINT_PTR>(bar_)));
    EXPECT_EQ(RunCopyTool("into " + number + " " + file), 0);
    EXPECT_EQ(Buttons().size(), 3u);
    // The missing file gives 7, the tool's code for a failed read. Code 6 would mean that the
    // window was not recognised as a tool bar.
    EXPECT_EQ(RunCopyTool("into " + number + " " + file + ".none"), 7);
    EXPECT_EQ(Buttons().size(), 3u);
    DeleteFileA(file.c_str());
}

TEST_F(MacroToolbar, DamagedOrMissingFilesLeaveTheBarAlone) {
    SetThree();
    std::string file = TempFile("damaged") + ".ATB";
    {
        std::ofstream f(file, std::ios::binary);
        // Fifteen signature bytes and the five single bytes make a complete 20-byte header. Its
        // count of 5 calls for 5 * 181 = 905 more bytes, and the file has none, so the count check
        // is what must refuse it.
        f << "ZWATB Vers 1.0\x1A";
        f.put(0);
        f.put(1);
        f.put(0);
        f.put(5);  // five buttons, none there
        f.put(0);
    }
    EXPECT_FALSE(READMACROTOOLBAR(bar_, file.c_str()));
    EXPECT_FALSE(READMACROTOOLBAR(bar_, (file + ".missing").c_str()));
    EXPECT_FALSE(READMACROTOOLBAR(bar_, ""));
    EXPECT_FALSE(WRITEMACROTOOLBAR(bar_, ""));
    EXPECT_EQ(Buttons().size(), 3u);
    DeleteFileA(file.c_str());
}

TEST_F(MacroToolbar, MouseOverAButtonSendsItsHelpText) {
    SetThree();
    parent_.Clear();
    // The first button starts at x 4 and is at least 40 wide, so x 6 is inside it whatever the
    // font.
    SendMessageA(bar_, WM_MOUSEMOVE, 0, MAKELPARAM(6, 10));  // over the first button
    auto cmd = parent_.LastCommand();
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(cmd->id, 111);
    EXPECT_EQ(cmd->code, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(cmd->lParam), "Dials the current number");
    size_t before = parent_.Commands().size();
    SendMessageA(bar_, WM_MOUSEMOVE, 0, MAKELPARAM(7, 11));  // the same button: nothing new
    EXPECT_EQ(parent_.Commands().size(), before);
    // Leaving the buttons sends an empty text, which lets the parent clear the help it was
    // showing.
    SendMessageA(bar_, WM_MOUSEMOVE, 0, MAKELPARAM(1000, 10));  // past the buttons
    cmd = parent_.LastCommand();
    ASSERT_TRUE(cmd.has_value());
    EXPECT_STREQ(reinterpret_cast<const char*>(cmd->lParam), "");
}

TEST_F(MacroToolbar, PaintsRaisedButtonsWithTheirCaptions) {
    SetThree();
    Canvas canvas(400, CVNMACRO_TOOLBAR_HEIGHT);
    canvas.PrintClient(bar_);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(canvas.Pixel(1, 1), face);
    EXPECT_EQ(canvas.Pixel(0, CVNMACRO_TOOLBAR_HEIGHT - 1), GetSysColor(COLOR_BTNSHADOW));
    // The first button: a highlight edge at its top left and text inside.
    EXPECT_EQ(canvas.Pixel(4, 3), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(canvas.Pixel(5, 4), GetSysColor(COLOR_BTNHIGHLIGHT));
    SIZE text = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), "Dial");
    // A button is its caption plus 16 pixels, but not under 40: a caption 20 wide gives 40, one 30
    // wide gives 46.
    int width = text.cx + 16 < 40 ? 40 : text.cx + 16;
    // The button spans x 4 to 4 + width and y 3 to 26. Two pixels are left off on each side, so
    // the edges don't count as text.
    RECT inside = {6, 5, 4 + width - 2, 3 + 23 - 2};
    EXPECT_GT(canvas.CountOther(inside, face), 0);
    // Between the third button's end and the bar's end only the face shows.
    int x = 4;
    for (const char* c : {"Dial", "Letter", "Report"}) {
        SIZE s = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), c);
        // Steps over the button and the gap of 2 behind it, so after the loop x lies just past the
        // last gap.
        x += (s.cx + 16 < 40 ? 40 : s.cx + 16) + 2;
    }
    // Stops one row above the bottom, where the bar draws its shadow line.
    RECT rest = {x, 0, 400, CVNMACRO_TOOLBAR_HEIGHT - 1};
    EXPECT_EQ(canvas.CountOther(rest, face), 0);
}

TEST_F(MacroToolbar, WithoutTheMacroManagerPlayRecordAndStopSaySoAndChangeNothing) {
    SetThree();
    EXPECT_FALSE(RECORDMACRO(parent_.hwnd(), bar_));
    EXPECT_FALSE(STOPMACRO(parent_.hwnd(), bar_));
    EXPECT_FALSE(PLAYNAMEDMACRO(bar_, "REPORT"));
    ASSERT_EQ(g_boxes.size(), 3u);
    for (const std::string& b : g_boxes)
        EXPECT_EQ(b, "The macro manager is not running. Start it to play or record macros.");
    // A quick key is still used up: its macro was asked for.
    testsupport::KeyboardState ctrl(testsupport::kCtrl);
    // TRUE tells the caller that the key was taken, not that the macro ran. The fourth box shows
    // that the manager was tried.
    EXPECT_TRUE(ISMACROQUICKKEY(bar_, 'D'));
    EXPECT_EQ(g_boxes.size(), 4u);
    EXPECT_EQ(Buttons().size(), 3u);
}

TEST_F(MacroToolbar, QuickKeysAndButtonsTellTheMacroManager) {
    SetThree();
    FakeMacroManager manager;
    // Cut to 32 bits as ToolbarNumber does, since this is the text the library puts into its
    // pokes.
    std::string number = std::to_string(static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(bar_)));
    {
        // The inner block limits how long Ctrl counts as held; the checks after it run without it.
        testsupport::KeyboardState ctrl(testsupport::kCtrl);
        EXPECT_TRUE(ISMACROQUICKKEY(bar_, 'D'));
        EXPECT_FALSE(ISMACROQUICKKEY(bar_, 'E'));
    }
    EXPECT_FALSE(ISMACROQUICKKEY(bar_, 'D'));  // without Ctrl it is no quick key
    EXPECT_TRUE(ISMACROQUICKKEY(bar_, 0x74));  // F5
    // A click on the second button.
    SIZE dial = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), "Dial");
    // Left margin 4, the first button's width, the gap of 2, then 5 pixels into the second button.
    // With a caption 20 wide that is 4 + 40 + 2 + 5 = 51.
    int x = 4 + (dial.cx + 16 < 40 ? 40 : dial.cx + 16) + 2 + 5;
    SendMessageA(bar_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
    SendMessageA(bar_, WM_LBUTTONUP, 0, MAKELPARAM(x, 10));
    EXPECT_TRUE(RECORDMACRO(parent_.hwnd(), bar_));
    EXPECT_TRUE(STOPMACRO(parent_.hwnd(), bar_));
    EXPECT_TRUE(g_boxes.empty());
    // Two quick keys, one click, record and stop. The two refused keys must not have sent
    // anything.
    ASSERT_EQ(manager.seen.size(), 5u);
    // The closing NUL is added as a one-character string, because a literal "\0" would turn into
    // an empty std::string and the comparison would fail.
    const FakeMacroManager::Poke want[] = {
        {"play", "DIALNOW\t" + number + std::string(1, '\0')},
        {"play", "REPORT\t" + number + std::string(1, '\0')},
        {"play", "LETTER\t" + number + std::string(1, '\0')},
        {"record", number + std::string(1, '\0')},
        {"stop", std::string(1, '\0')},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(manager.seen[i].item, want[i].item) << i;
        EXPECT_EQ(manager.seen[i].data, want[i].data) << i;
    }
}

TEST_F(MacroToolbar, PlayAsksForTheMacroName) {
    FakeMacroManager manager;
    DialogDriver driver;
    driver.Expect("Play Macro", [](DialogControl& d) {
        d.SetText(101, "MONTHLY");
        d.Click(IDOK);
    });
    // The second dialog is cancelled. Its call must return FALSE and send nothing, which is why a
    // single poke is expected below.
    driver.ExpectClick("Play Macro", IDCANCEL);
    EXPECT_TRUE(PLAYMACRO(parent_.hwnd(), bar_));
    EXPECT_FALSE(PLAYMACRO(parent_.hwnd(), bar_));
    ASSERT_EQ(manager.seen.size(), 1u);
    // Compares just the name and the tab, as the bar's number behind them changes from run to run.
    EXPECT_EQ(manager.seen[0].data.substr(0, 8), "MONTHLY\t");
}

TEST_F(MacroToolbar, EditorAddsAButtonAndRefusesABadQuickKey) {
    DialogDriver driver;
    driver.Expect("Edit Tool Bar", [](DialogControl& d) {
        d.Click(110);  // Add
        d.SetText(102, "Fax");
        d.SetText(103, "SENDFAX");
        d.SetText(104, "Sends a fax");
        d.SetText(105, "Q");  // no Ctrl or Alt: refused
        // The first OK is refused with a box and the dialog stays open, so the same driver step
        // can correct the key and press OK again.
        d.Click(IDOK);
        d.SetText(105, "Ctrl+Shift+Q");
        d.Click(IDOK);
    });
    EXPECT_TRUE(EDITMACROTOOLBAR(parent_.hwnd(), bar_));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("\"Q\" is not valid"), std::string::npos);
    std::vector<CvnMacroButton> b = Buttons();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_STREQ(b[0].caption, "Fax");
    EXPECT_STREQ(b[0].macro, "SENDFAX");
    EXPECT_STREQ(b[0].help, "Sends a fax");
    EXPECT_EQ(b[0].key, 'Q');
    EXPECT_EQ(b[0].modifiers, cvnmacro::kCtrl | cvnmacro::kShift);

    driver.Expect("Edit Tool Bar", [](DialogControl& d) {
        // Removes the button inside the dialog; the Cancel after it has to throw that change away.
        d.Click(111);  // Remove
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(EDITMACROTOOLBAR(parent_.hwnd(), bar_));
    EXPECT_EQ(Buttons().size(), 1u);  // cancelled: unchanged
}

TEST_F(MacroToolbar, LoadReadsTheNamedFile) {
    SetThree();
    std::string file = TempFile("load") + ".tlb";
    ASSERT_TRUE(WRITEMACROTOOLBAR(bar_, file.c_str()));
    ASSERT_TRUE(CvnMacroSetButtons(bar_, nullptr, 0));
    DialogDriver driver;
    // The two steps are used in order, one for each LOADMACROTOOLBAR call: first the file that
    // exists, then a name that does not. file is captured by value, so each step holds its own
    // copy.
    driver.Expect("Load Tool Bar", [file](DialogControl& d) {
        d.SetText(101, file);
        d.Click(IDOK);
    });
    driver.Expect("Load Tool Bar", [file](DialogControl& d) {
        d.SetText(101, file + ".none");
        d.Click(IDOK);
    });
    EXPECT_TRUE(LOADMACROTOOLBAR(parent_.hwnd(), bar_));
    EXPECT_EQ(Buttons().size(), 3u);
    EXPECT_FALSE(LOADMACROTOOLBAR(parent_.hwnd(), bar_));
    // One box for two calls: the successful load shows none, and the failed one names the file.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Can't read the tool bar file " + file + ".none.");
    DeleteFileA(file.c_str());
}

}  // namespace
