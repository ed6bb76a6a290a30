// Playing macros in the macro manager: a macro of the text, picture,
// profile, clipboard, file and menu built-ins with a Repeat block and the
// value stack played by ZMACRO.EXE from its command line; and, on a frame
// in this process, Stop from the menu, F5 and both Stop buttons in a loop,
// a paused run and a wait, a quit message taken by a run, a running window
// that refuses Close, New and editing, and a line that ends a run named in
// its message.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/resource.h"
#include "macro/frame/tests/test_frame.h"
#include "macro/loader/moduleloader.h"
#include "macro/run/desktop.h"
#include "macro/run/logic/menu.h"
#include "macro/run/run.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using namespace zmacro;
using namespace zmacro::frametest;
using mtest::Bytes;
using mtest::line;

constexpr uint16_t kUpper = 9015, kLower = 9014, kMid = 9012, kLength = 9013, kDateText = 9018, kTimeText = 9019;
constexpr uint16_t kMenuNew = 9020, kMenuAdd = 9021, kMenuLoad = 9023, kMenuSave = 9024;
constexpr uint16_t kProfileRead = 9040, kProfileWrite = 9041, kClipPut = 9042, kClipGet = 9043;
constexpr uint16_t kAppend = 9044, kDecimals = 9070, kWait = 9999;

// Binary mode keeps "\r\n" as two bytes, which Passes() counts on. A file that cannot be opened
// reads as empty, so a caller can poll for one that does not exist yet.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

using testsupport::ProgramDir;

// Lines of a macro in the own module, built into a document.
struct Builder {
    MacroDocument& doc;
    // The id of the own module among this document's references, which the calls built here carry.
    // The document needs its environment and catalogue set before a Builder is made on it.
    int16_t own;
    explicit Builder(MacroDocument& d)
        : doc(d), own(MacRefAddModule(d, d.env->catalogue->own_module(), 0)) {}
    int16_t variable(MacroTypeCode type, const char* name) { return MacVarAdd(doc, {type, name}); }
    int16_t sysvar(uint32_t number) {
        const MacroCatalogue& cat = *doc.env->catalogue;
        return MacRefAddSysVar(doc, cat.variable_by_number(cat.own_module(), number), 0);
    }
    // A failed ASSERT leaves only this function: the caller goes on adding lines, and the test is
    // marked as failed.
    void add(const Bytes& l) { ASSERT_GE(mtest::add_line(doc, l), 0); }
    Bytes call(int16_t result, uint16_t key, std::initializer_list<Bytes> args) {
        return line(mcode::kExpression, mtest::expr(result, {mtest::call(':', key, own, args)}));
    }
    static Bytes text(const std::string& s) { return mtest::expr(0, {mtest::text(':', s)}); }
    static Bytes number(double v) { return mtest::expr(0, {mtest::number(':', v)}); }
    static Bytes var(int16_t id) { return mtest::expr(0, {mtest::var(':', id)}); }
};

// The fixture macro; its outputs go to the current folder, the profile
// setting to `ini`.
void BuildPlayMacro(MacroDocument& doc, const std::string& ini) {
    Builder b(doc);
    const int16_t s = b.variable(mtype::kString, "S");
    const int16_t n = b.variable(mtype::kNumber, "N");
    const int16_t m = b.variable(mtype::kMenu, "M");
    const int16_t m2 = b.variable(mtype::kMenu, "M2");
    const int16_t stack = b.sysvar(990);
    const Bytes out = Builder::text("OUT.TXT");
    // The middle argument is left out, which adds to the file; the first write below passes a flag
    // of 0 there instead.
    auto append = [&](const Bytes& what) { return b.call(0, kAppend, {out, mtest::empty(), what}); };
    const char comment[] = "Text, pictures, profile, clipboard, files and menus";
    b.add(line(mcode::kComment, Bytes(comment, comment + sizeof comment)));
    b.add(b.call(s, kUpper, {Builder::text("abc")}));
    b.add(b.call(0, kAppend, {out, mtest::expr(0, {mtest::flag(':', 0)}), Builder::var(s)}));   // anew
    // N is counted up before it is used, so the three passes ask for three different places in the
    // text. Nothing sets N first: the output depends on the value a number variable starts with.
    b.add(line(mcode::kBranch, mtest::branch(mcode::kBegin, mcode::kRepeat, 0, Builder::number(3))));
    b.add(line(mcode::kExpression, mtest::expr(n, {mtest::var(':', n), mtest::number('+', 1)})));
    b.add(append(mtest::expr(0, {mtest::call(':', kMid, b.own, {Builder::text("abcdef"), Builder::var(n),
                                                                 Builder::number(2)})})));
    b.add(line(mcode::kEnd));
    // Two values are stored before one is read, and both reads end up in S, so the single line
    // appended shows the order in which they come back.
    b.add(line(mcode::kExpression, mtest::expr(stack, {mtest::text(':', "first")})));
    b.add(line(mcode::kExpression,
               mtest::expr(stack, {mtest::call(':', kLower, b.own, {Builder::text("SECOND")})})));
    b.add(line(mcode::kExpression, mtest::expr(s, {mtest::var(':', stack)})));
    b.add(line(mcode::kExpression,
               mtest::expr(s, {mtest::var(':', s), mtest::text('+', " "), mtest::var('+', stack)})));
    b.add(append(Builder::var(s)));
    // A fixed date, and below it a fixed time, keep the output the same from run to run, so it can
    // be compared with a stored file.
    b.add(b.call(s, kDateText,
                 {mtest::expr(0, {mtest::day(':', DATETOJULIAN(7, 5, 1995))}), Builder::text("wwww, d/m/yy")}));
    b.add(append(Builder::var(s)));
    b.add(b.call(s, kTimeText, {mtest::expr(0, {mtest::minutes(':', 0)}), Builder::text("h:mma")}));
    b.add(append(Builder::var(s)));
    b.add(b.call(0, kClipPut, {Builder::text("Clipboard text")}));
    b.add(b.call(s, kClipGet, {}));
    b.add(append(Builder::var(s)));
    b.add(b.call(0, kProfileWrite, {Builder::text(ini), Builder::text("Play"), Builder::text("Key"),
                                    Builder::text("value 1")}));
    b.add(b.call(s, kProfileRead, {Builder::text(ini), Builder::text("Play"), Builder::text("Key")}));
    b.add(append(Builder::var(s)));
    // The length is a number and S is a string, so the decimals set here shape the text written
    // for the six characters.
    b.add(b.call(0, kDecimals, {Builder::number(0)}));
    b.add(b.call(s, kLength, {Builder::text("abcdef")}));
    b.add(append(Builder::var(s)));
    b.add(b.call(m, kMenuNew, {}));
    b.add(b.call(0, kMenuAdd, {Builder::var(m), Builder::text("&Alpha"), Builder::text("a")}));
    b.add(b.call(0, kMenuAdd, {Builder::var(m), Builder::text("&Beta"), Builder::text("")}));
    b.add(b.call(0, kMenuSave, {Builder::var(m), Builder::text("PICK")}));
    // M2 is a new menu, so the items that reach PICK2 can come only from the PICK file.
    b.add(b.call(m2, kMenuNew, {}));
    b.add(b.call(0, kMenuLoad, {Builder::var(m2), Builder::text("PICK")}));
    b.add(b.call(0, kMenuSave, {Builder::var(m2), Builder::text("PICK2")}));
    // Has to stay the last line: the test waits for this word in OUT.TXT before it compares the
    // files, so earlier output must not contain it.
    b.add(append(Builder::text("done")));
}

TEST(PlayProgram, TheFixtureMacroPlaysFromTheCommandLine) {
    testsupport::Installation inst;
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    const std::string dir = inst.root() + "\\M";
    CreateDirectoryA(dir.c_str(), nullptr);
    {
        // The modules are freed and the document is gone before the program starts, so the macro
        // reaches it only through PLAY.MAC.
        MacroCatalogue catalogue;
        ASSERT_TRUE(MacroLoadModules(catalogue));
        MacroEnv env;
        env.catalogue = &catalogue;
        MacroDocument doc(env);
        BuildPlayMacro(doc, dir + "\\T.INI");
        ASSERT_TRUE(MacDocWriteFile(doc, dir + "\\PLAY.MAC"));
        MacroFreeModules(catalogue);
    }
    // PLAY has no folder: it is looked for from the working folder given to CreateProcess, where
    // the macro's relative output names land as well. The string is not const because
    // CreateProcess takes a writable buffer.
    std::string cmd = "\"" + ProgramDir() + "\\ZMACRO.EXE\" PLAY /play";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
    const std::string out = dir + "\\OUT.TXT";
    const bool done = testsupport::WaitFor(
        [&] { return ReadAll(out).find("done") != std::string::npos; }, 60000);
    HWND frame = FindWindowA("CvnMacroFrame", nullptr);
    if (frame) PostMessageA(frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 3);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Checked only now, so that a run that never got to its last line still has its process ended
    // and its handles closed.
    ASSERT_TRUE(done) << ReadAll(out);
    EXPECT_EQ(ReadAll(out), ReadAll(std::string(MACRO_RUN_FIXTURES) + "\\PLAY.TXT"));
    EXPECT_EQ(ReadAll(dir + "\\PICK.MMN"), ReadAll(std::string(MACRO_RUN_FIXTURES) + "\\PICK.MMN"));
    EXPECT_EQ(ReadAll(dir + "\\PICK2.MMN"), ReadAll(dir + "\\PICK.MMN"));   // read back and written again
}

// A reader holding the file open does not cost an appended line, and an
// append the file refuses leaves the file as it was.
TEST(PlayFiles, AppendingKeepsWhatTheFileHolds) {
    testsupport::Installation inst;
    const std::string file = inst.root() + "\\LINES.TXT";
    MacRunState state;
    MacDesktopPump pump(nullptr, state);
    MacDesktopHost host(nullptr, pump);
    ASSERT_TRUE(host.file_append_line(file, false, "one"));
    HANDLE reader = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(host.file_append_line(file, true, "two"));
    CloseHandle(reader);
    // A share mode of 0 refuses other opens, so both the append and the fresh start must fail
    // without shortening the file. The reader above shares reading and writing, so the append
    // beside it succeeds.
    HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(host.file_append_line(file, true, "three"));
    EXPECT_FALSE(host.file_append_line(file, false, "anew"));
    CloseHandle(writer);
    EXPECT_EQ(ReadAll(file), "one\r\ntwo\r\n");
    EXPECT_TRUE(host.file_append_line(inst.root() + "\\NEW.TXT", true, "first"));
    EXPECT_EQ(ReadAll(inst.root() + "\\NEW.TXT"), "first\r\n");
}

// A frame in this process; `act` runs from a timer while the macro plays.
class Playing : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = MacTestBegin(inst_);
        ASSERT_FALSE(dir_.empty());
        frame_ = MacStartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr);
        testsupport::PumpMessages();
        ASSERT_NE(Window(), nullptr);
        g_play = this;
    }
    void TearDown() override {
        g_play = nullptr;
        MacTestEnd(frame_);
    }
    HWND Window() { return MacFrameActiveWindow(frame_); }
    MacroDocument& Doc() { return *MacWindowDocument(Window()); }
    std::string LoopFile() const { return dir_ + "\\LOOP.TXT"; }
    // For example, 6 bytes are two passes; a missing file counts as none.
    int Passes() const { return static_cast<int>(ReadAll(LoopFile()).size() / 3); }   // "x\r\n" each

    // Top: [Wait()] FileAppendLine(LOOP.TXT, , "x"); Goto Top
    void BuildLoop(bool wait) {
        MacDocReset(Doc());
        Builder b(Doc());
        if (wait) b.add(b.call(0, kWait, {}));
        b.add(b.call(0, kAppend, {Builder::text(LoopFile()), mtest::empty(), Builder::text("x")}));
        const int16_t top = MacLabelAdd(Doc(), {0, "Top"});
        b.add(line(mcode::kBranch, mtest::branch(mcode::kGoto, mcode::kNoCondition, top)));
    }
    // Plays the active window; `act` runs once on the timer's `at`-th tick
    // and Stop comes from the menu later if the run is still going.
    void Play(int at, std::function<void()> act) {
        act_ = std::move(act);
        ticks_ = 0;
        at_ = at;
        // Without a window, the timer calls Tick when this thread dispatches messages, so act_
        // runs inside MacRunPlay while the run pumps them. The id returned is needed to kill the
        // timer.
        UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
        MacRunPlay(frame_, Window());
        KillTimer(nullptr, timer);
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Playing* p = g_play;
        if (!p) return;
        ++p->ticks_;
        if (p->ticks_ == p->at_ && p->act_) {
            // Counted before the action, so that a later Passes() shows how many lines still ran
            // after it.
            p->passes_at_ = p->Passes();
            p->act_();
        }
        // With at_ = 3 this is tick 203: a run that the action failed to end is stopped here
        // instead of hanging the test, and ticks_ then gives it away.
        if (p->ticks_ == p->at_ + 200) SendMessageA(p->frame_, WM_COMMAND, CMD_RUN_STOP, 0);   // a bound
    }
    HWND ToolBar() { return GetFrameState(frame_)->toolBar; }
    HWND Floating() { return GetFrameState(frame_)->floating; }

    // A timer procedure is handed no pointer to its owner, so Tick finds the test through this.
    // TearDown clears it before the frame goes, and a late tick then does nothing.
    inline static Playing* g_play = nullptr;
    testsupport::Installation inst_;
    std::string dir_;
    HWND frame_ = nullptr;
    std::function<void()> act_;
    // passes_at_ stays -1 until an action has run.
    int ticks_ = 0, at_ = 0, passes_at_ = -1;
};

TEST_F(Playing, StopEndsALoopAPausedRunAndAWaitWithinOneLine) {
    struct Way {
        const char* name;
        std::function<void(Playing&)> stop;
    };
    const Way ways[] = {
        {"Run menu", [](Playing& p) { SendMessageA(p.frame_, WM_COMMAND, CMD_RUN_STOP, 0); }},
        {"F5", [](Playing& p) {
             // Posted, so the key passes through the message queue as a keystroke does and the
             // run's own pump has to pick it up.
             PostMessageA(p.Window(), WM_KEYDOWN, VK_F5, testsupport::KeyLParam(VK_F5, false, false));
         }},
        {"tool bar", [](Playing& p) {
             // This is the message a button sends its parent when clicked, with the button's
             // handle in lParam, so no mouse input is needed.
             SendMessageA(p.ToolBar(), WM_COMMAND, MAKEWPARAM(TOOL_STOP, BN_CLICKED),
                          reinterpret_cast<LPARAM>(GetDlgItem(p.ToolBar(), TOOL_STOP)));
         }},
        {"floating tool window", [](Playing& p) {
             SendMessageA(p.Floating(), WM_COMMAND, MAKEWPARAM(TOOL_STOP, BN_CLICKED),
                          reinterpret_cast<LPARAM>(GetDlgItem(p.Floating(), TOOL_STOP)));
         }},
    };
    enum class State { kLoop, kPaused, kWait };
    for (const Way& way : ways) {
        for (State state : {State::kLoop, State::kPaused, State::kWait}) {
            SCOPED_TRACE(std::string(way.name) + (state == State::kLoop ? " loop" : state == State::kPaused ? " paused" : " wait"));
            // The passes are counted from the file's size, so each combination has to start
            // without the last one's output.
            DeleteFileA(LoopFile().c_str());
            BuildLoop(state == State::kWait);
            int paused_at = -1;
            if (state == State::kPaused) {
                // Pause after some passes; Stop then releases and ends the run.
                Play(3, [&] {
                    SendMessageA(frame_, WM_COMMAND, CMD_RUN_PAUSE, 0);
                    paused_at = Passes();
                    // Starting the count again arms Tick a second time: three ticks from here it
                    // takes passes_at_ anew and stops the run. An append made during the pause
                    // would make that count differ from paused_at.
                    ticks_ = 0;
                    at_ = 3;
                    act_ = [&] { way.stop(*this); };
                });
            } else {
                Play(3, [&] { way.stop(*this); });
            }
            EXPECT_LT(ticks_, at_ + 200) << "Stop did not end the run";
            EXPECT_GE(passes_at_, 0);
            // A looping run may finish the append it was about to do, hence one pass of slack; the
            // paused and waiting runs get none.
            EXPECT_LE(Passes() - passes_at_, 1);
            if (state != State::kLoop) EXPECT_EQ(Passes(), passes_at_);
            if (state == State::kPaused) EXPECT_EQ(passes_at_, paused_at);   // no line ran while paused
            EXPECT_FALSE(MacRunPlaying(frame_));
            EXPECT_FALSE(GetFrameState(frame_)->paused);
            EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
        }
    }
}

TEST_F(Playing, AQuitMessageEndsTheRunAndIsPostedAgain) {
    BuildLoop(false);
    Play(3, [] { PostQuitMessage(7); });
    EXPECT_FALSE(MacRunPlaying(frame_));
    MSG m;
    // Taking the message off the queue also keeps it from reaching the message loops that run
    // after this test's checks.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(Playing, ARunningWindowRefusesCloseNewAndEditing) {
    BuildLoop(false);
    // Kept because Window() asks the frame for its active window, which can no longer name this
    // one once it has closed.
    HWND w = Window();
    size_t beeps = 0;
    Play(3, [&] {
        SendMessageA(frame_, WM_COMMAND, CMD_WINDOW_CLOSE, 0);
        SendMessageA(w, WM_CLOSE, 0, 0);
        SendMessageA(frame_, WM_COMMAND, CMD_FILE_NEW, 0);
        SendMessageA(frame_, WM_COMMAND, CMD_EDIT_DELETE, 0);
        SendMessageA(frame_, WM_CLOSE, 0, 0);
        // One beep for each of the five refused commands, read before Stop is sent so that Stop
        // cannot add to the count.
        beeps = Beeps();
        SendMessageA(frame_, WM_COMMAND, CMD_RUN_STOP, 0);
    });
    EXPECT_EQ(beeps, 5u);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(IsWindow(frame_));
    // The append and the Goto are both still there, so neither New nor Delete touched the
    // document.
    EXPECT_EQ(Doc().line_count(), 2u);
    // Idle again, the window closes.
    SendMessageA(frame_, WM_COMMAND, CMD_WINDOW_CLOSE, 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Playing, ALineThatEndsTheRunIsNamedWithItsNumberAndStatement) {
    MacDocReset(Doc());
    Builder b(Doc());
    b.add(b.call(0, kAppend, {Builder::text(LoopFile()), mtest::empty(), Builder::text("x")}));
    // A line code the player does not know. The append before it has already run when the run
    // ends, so one pass is in the file.
    b.add(line(0x41));
    MacRunPlay(frame_, Window());
    const std::vector<Box> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Illegal line code");
    EXPECT_EQ(shown[1].text, "Line 2: ");
    EXPECT_EQ(Passes(), 1);
    EXPECT_EQ(Doc().current_line, 1);
}

TEST_F(Playing, TheMenuDialogOpensOnTheGivenItemAndEnterChoosesIt) {
    struct Case {
        int items, selected;
        int focusedRow;   // 0-based row of the dialog that has the focus
    };
    // In the last case item 17 of 20 has the focus in row 15, so the rows are scrolled by two and
    // the first one shows item 2.
    const Case cases[] = {{3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {20, 0, 0}, {20, 17, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, item " + std::to_string(c.selected));
        MacroMenu menu;
        for (int i = 0; i < c.items; ++i) ASSERT_TRUE(MacMenuAdd(menu, "Item " + std::to_string(i), ""));
        int focused = -1;
        testsupport::DialogDriver driver;
        // Set up before the dialog opens, since MacMenuDialog returns only once the dialog has
        // closed.
        driver.Expect("Pick one", [&](testsupport::DialogControl& d) {
            focused = GetDlgCtrlID(GetFocus());
            // IsDialogMessage handles a hand-made Enter key message as the dialog's own keyboard
            // handling would, so no real key press is needed.
            MSG enter = {GetFocus(), WM_KEYDOWN, VK_RETURN, 0};
            IsDialogMessageA(d.hwnd(), &enter);
        });
        EXPECT_EQ(MacMenuDialog(frame_, "Pick one", menu, c.selected), c.selected);
        // The rows have consecutive control ids from 101: row 15 is control 116.
        EXPECT_EQ(focused, 101 + c.focusedRow);
    }
}

}  // namespace
