// The test seam's script backend: what each command gives the event
// reader, when a dump is taken, the script's clock, traces, a script run
// out, the faults of a script; and the screen log's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "dbconvert/tui/events.h"
#include "dbconvert/tui/screen.h"
#include "dbconvert/tui/script.h"
#include "dbconvert/tui/tui.h"
#include "platform/cvntools.h"

using namespace tui;

namespace {

// Owns a script backend, the Tui that reads from it and the log file its dumps go to, under a
// random name so that tests running at once don't share a file.
class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() / ("script-" + std::to_string(rd()) + ".txt")).string();
    }
    ~ScriptTest() override {
        tui.reset();
        backend.reset();
        std::error_code ec;
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove(path_, ec);
    }
    // Replaces the whole set. Tui refers to the backend and the backend to the log, so they are
    // dropped in that order before the log is replaced. The assertion leaves only this function:
    // after a failed parse the calling test goes on, with tui still null.
    void Load(const std::string& text) {
        tui.reset();
        backend.reset();
        log = std::make_unique<ScreenLog>(path_);
        std::string error;
        backend = ScriptBackend::Parse(text, log.get(), error);
        ASSERT_TRUE(backend) << error;
        tui = std::make_unique<Tui>(pool, lang, *backend);
        MouseReset(*tui);
    }
    std::string Log() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string path_;
    store::StorePool pool;
    // Built from pool, so it must be declared after it. Members are destroyed in reverse order,
    // which also takes tui and backend down before the log.
    store::StoreLang lang{pool};
    std::unique_ptr<ScreenLog> log;
    std::unique_ptr<ScriptBackend> backend;
    std::unique_ptr<Tui> tui;
};

}  // namespace

// The clock line and the comment give no events. After "type" the rest of the line counts as it
// stands, inner and trailing spaces included: "a B1 \" is six keys. A click without a button name
// is a left one.
TEST_F(ScriptTest, EachCommandGivesTheEventsAKeyboardAndAMouseWould) {
    Load("clock 1990-01-01 09:00\n"
         "# a comment\n"
         "key Enter Esc Shift+Tab Ctrl+A Alt+X F10 Ctrl+Home Del a Z\n"
         "type a B1 \\\n"
         "click 10 5\n"
         "double 3 4 right\n");
    const TuiEventCode expected[] = {EvEnter, EvEsc, EvShiftTab, EvCtrl('A'), 0x2D00, 0x4400, EvCtrlHome, EvDel,
                                     'a',     'Z',   'a',        ' ',         'B',    '1',    ' ',        '\\'};
    for (TuiEventCode code : expected) EXPECT_EQ(code, KbdReadEvent(*tui));
    EXPECT_EQ(EvLeftClick, KbdReadEvent(*tui));
    EXPECT_EQ(10, tui->events.MouseColumn);
    EXPECT_EQ(5, tui->events.MouseRow);
    EXPECT_EQ(EvRightDouble, KbdReadEvent(*tui));
    EXPECT_EQ(3, tui->events.MouseColumn);
    // The script's clock: its date, and time that passes only in waits.
    EXPECT_EQ(DATETOJULIAN(1, 1, 1990), TODAY());
    EXPECT_EQ(9 * 60, NOW());
}

// A dump is not taken when its command is reached but at the next wait for input, when the program
// has dealt with the key before it. Thus "after a" already shows the a that the loop draws after
// reading the key.
TEST_F(ScriptTest, ADumpWaitsForTheInputBeforeItAndTracesEndAtTheNextWait) {
    Load("key a\ndump after a\nkey b\ntrace shown\nkey c\ndump after c\n");
    ScrClear(tui->screen, ' ', 0x07);
    for (char ch : {'a', 'b', 'c'}) {
        EXPECT_EQ(ch, KbdReadEvent(*tui));
        ScrPutChar(tui->screen, ch - 'a', 0, static_cast<uint8_t>(ch), 0x07);
        TuiFlush(*tui);
    }
    // Out of input now: the last dump is taken and Esc keys come.
    EXPECT_EQ(EvEsc, KbdReadEvent(*tui));
    EXPECT_TRUE(backend->ranOut());
    const std::string log = Log();
    std::istringstream in(log);
    std::string line, heads;
    // Only the heading lines are gathered here, which gives the order of the dumps.
    while (std::getline(in, line))
        if (line.rfind("=== ", 0) == 0) heads += line.substr(4) + ";";
    // The trace starts when the input before it is taken (with "c" queued
    // behind "b") and keeps every screen shown until the next wait.
    EXPECT_EQ("after a;shown 1;shown 2;shown 3;after c;", heads);
    EXPECT_NE(std::string::npos, log.find("=== after a\ncursor 0 0 underline\na  "));
    EXPECT_NE(std::string::npos, log.find("=== after c\ncursor 0 0 underline\nabc "));
}

// Once its commands are used up the backend hands out kEscapes Esc keys, so that a program can
// close its dialogs and leave. If it still waits for input after that, onStuck is called and the
// wait returns false.
TEST_F(ScriptTest, AScriptRunOutAnswersEscUntilTheRunIsStuck) {
    Load("");
    int stuck = 0;
    backend->onStuck = [&] { ++stuck; };
    for (int i = 0; i < ScriptBackend::kEscapes; ++i) ASSERT_EQ(EvEsc, KbdReadEvent(*tui));
    EXPECT_FALSE(backend->WaitInput(60000));
    EXPECT_EQ(1, stuck);
    // Short waits (the click time) are not waits for input.
    EXPECT_FALSE(backend->WaitInput(100));
    EXPECT_EQ(1, stuck);
}

// Parse reports a fault by returning null and filling in the error, with lines counted from 1.
// Values are checked as well as form: column 80 is one past the last, and 30 February fits the
// pattern but is no date. No log is needed for this.
TEST_F(ScriptTest, FaultsOfAScriptNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"key Enter\nkey Nothing\n", "script line 2: no key Nothing"},
        {"key\n", "script line 1: key NAME ..."},
        {"click 80 3\n", "script line 1: click COL ROW [right]"},
        {"double 3 4 middle\n", "script line 1: double COL ROW [right]"},
        {"key a\nclock 1990-01-01 09:00\n", "script line 2: the clock is set before any input"},
        {"clock 1990-02-30 09:00\n", "script line 1: clock YYYY-MM-DD HH:MM"},
        {"type caf\xC3\xA9\n", "script line 1: type takes printable ASCII"},
        {"wait -5\n", "script line 1: wait MS"},
        {"dump\n", "script line 1: dump LABEL"},
        {"press a\n", "script line 1: no command press"},
    };
    for (const Case& k : cases) {
        std::string error;
        EXPECT_EQ(nullptr, ScriptBackend::Parse(k.text, nullptr, error)) << k.text;
        EXPECT_EQ(k.error, error) << k.text;
    }
}

// A dump is a label, a cursor line, 25 rows of text in UTF-8, a divider and 25 rows of attributes.
// Every row covers all 80 cells, so trailing blanks are written out.
TEST(ScreenLog, AScreenAsTextRowsAndHexAttributes) {
    TuiScreen s;
    ScrClear(s, ' ', 0x07);
    ScrPutText(s, 0, 0, "\xC9\xCD ok", 0x1F);
    ScrSetCursor(s, 4, 2);
    ScrCursorShape(s, kCursorBlock);
    const std::string text = ScreenLog::Format("label", s);
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ("=== label", line);
    std::getline(in, line);
    EXPECT_EQ("cursor 4 2 block", line);
    std::getline(in, line);
    EXPECT_EQ("╔═ ok" + std::string(75, ' '), line);
    // Passes over the other 24 text rows to reach the divider.
    for (int r = 1; r < kScreenRows; ++r) std::getline(in, line);
    std::getline(in, line);
    EXPECT_EQ("--- attributes", line);
    std::getline(in, line);
    // Two hex digits for each cell: five of 1F for the text, then 75 of 07.
    EXPECT_EQ(std::string("1F1F1F1F1F") + [] {
        std::string rest;
        for (int i = 0; i < 75; ++i) rest += "07";
        return rest;
    }(), line);
    ScrCursorShape(s, kCursorHidden);
    EXPECT_NE(std::string::npos, ScreenLog::Format("x", s).find("cursor 50 100 hidden\n"));
}
