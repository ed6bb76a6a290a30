// The interpreter loop and run control on macros built as code bytes, the
// built-ins through a recording host, and the Stop, Pause and step rules.
#include <gtest/gtest.h>

#include "macro/engine/reftables.h"
#include "macro/run/tests/run_fixture.h"

namespace {

using namespace runtest;
using namespace zmacro;
using mtest::line;

// Plays short macros and checks what they leave behind: the host's files and boxes, the messages
// shown and the run state. Most play tests append results to a file or count beeps, so one
// comparison tells which lines ran and in what order. The control, stack, request and text tests
// call the logic functions on their own, without a document. The last two tests drive MacBuiltins
// directly with one host across many calls, so there each call depends on the state left by those
// before it.
constexpr uint16_t kUpper = 9015, kMid = 9012, kLength = 9013, kDateText = 9018, kTimeText = 9019;
constexpr uint16_t kClipPut = 9042, kClipGet = 9043, kProfileWrite = 9041, kProfileRead = 9040;
constexpr uint16_t kAppend = 9044, kBeep = 9001, kAsk = 9002, kWait = 9999;

TEST(RunPlay, TextPictureProfileClipboardFileStackAndRepeatBlock) {
    Player r;
    const int16_t s = r.variable(mtype::kString, "S");
    const int16_t n = r.variable(mtype::kNumber, "N");
    // Setting this system variable pushes a value and reading it pops one, as the lines with
    // "first" and "second" show.
    const int16_t stack = r.sysvar(990);
    const Bytes out = Text("OUT.TXT");
    // Each result goes to OUT.TXT as a line, so the one comparison at the end covers all the steps
    // in order.
    auto append = [&](const Bytes& what) { return r.call(0, kAppend, {out, mtest::empty(), what}); };
    r.add(line(mcode::kComment, {'x', 0}));
    r.add(r.call(s, kUpper, {Text("abc")}));
    r.add(append(Var(s)));
    // Repeats the lines down to kEnd three times. N starts at 0 and is raised first, so Mid starts
    // at 1, 2 and 3 and gives "ab", "bc" and "cd".
    r.add(line(mcode::kBranch, mtest::branch(mcode::kBegin, mcode::kRepeat, 0, Number(3))));
    r.add(line(mcode::kExpression, mtest::expr(n, {mtest::var(':', n), mtest::number('+', 1)})));
    r.add(append(mtest::expr(0, {mtest::call(':', kMid, r.own, {Text("abcdef"), Var(n), Number(2)})})));
    r.add(line(mcode::kEnd));
    r.add(line(mcode::kExpression, mtest::expr(stack, {mtest::text(':', "first")})));
    r.add(line(mcode::kExpression, mtest::expr(stack, {mtest::text(':', "second")})));
    // Takes "second", the value pushed last. "first" stays on the stack, which makes the empty
    // stack after the run a real check: ending the run must drop what is left.
    r.add(line(mcode::kExpression, mtest::expr(s, {mtest::var(':', stack)})));
    r.add(append(Var(s)));
    r.add(r.call(s, kDateText, {mtest::expr(0, {mtest::day(':', DATETOJULIAN(1, 3, 1996))}), Text("ddd mmmm yyyy")}));
    r.add(append(Var(s)));
    // The empty first argument stands for the current time, which the fake host gives as 13:05,
    // hence "1:05pm".
    r.add(r.call(s, kTimeText, {mtest::empty(), Text("h:mma")}));
    r.add(append(Var(s)));
    r.add(r.call(0, kClipPut, {Text("clip")}));
    r.add(r.call(s, kClipGet, {}));
    r.add(append(Var(s)));
    r.add(r.call(0, kProfileWrite, {Text("T.INI"), Text("Sec"), Text("Key"), Text("v")}));
    r.add(r.call(s, kProfileRead, {Text("T.INI"), Text("Sec"), Text("Key")}));
    r.add(append(Var(s)));
    // The text is cut to 127 characters before it is measured. The number then goes into a STRING
    // variable, which gives it six decimals: "127.000000".
    r.add(r.call(s, kLength, {Text(std::string(300, 'x'))}));
    r.add(append(Var(s)));

    EXPECT_EQ(r.play(), 1);
    EXPECT_EQ(r.host.file("OUT.TXT"),
              "ABC\r\nab\r\nbc\r\ncd\r\nsecond\r\n1st March 1996\r\n1:05pm\r\nclip\r\nv\r\n127.000000\r\n");
    EXPECT_TRUE(r.world.shown.empty());
    EXPECT_EQ(r.state.mode, kRunIdle);
    EXPECT_TRUE(r.state.stack.size() == 0);
}

TEST(RunPlay, ResultCodesSetTheFlagsAndTheRunGoesOn) {
    Player r;
    // The Cancel answer would set the Cancel flag after the first line. The check that it is off
    // at the end shows that later replies replace it.
    r.host.answer = MacBoxAnswer::kCancel;
    r.add(r.call(0, kAsk, {Text("Q"), Text("Go?")}));
    r.add(r.call(0, kBeep, {}));
    r.add(r.call(0, kProfileRead, {Text("T.INI"), Text("Sec"), Text("Missing")}));   // code 2
    r.play();
    EXPECT_EQ(r.host.boxes, (std::vector<std::string>{"Q|Go?", "beep"}));
    // Each reply sets all four flags: the last one's code 2 is Error only.
    EXPECT_TRUE(r.state.error);
    EXPECT_FALSE(r.state.cancel);
    EXPECT_EQ(MacRunResultsText(r.state), "[Error]=1  [Cancel]=0  [Yes]=0  [No]=0");
    // Error was on from the run and goes off here: a code replaces the old flags and does not add
    // to them.
    MacRunApplyResultCode(r.state, kResultCancelNo);
    EXPECT_EQ(MacRunResultsText(r.state), "[Error]=0  [Cancel]=1  [Yes]=0  [No]=1");
}

// Stop ends the run before the next line, wherever the run is.
TEST(RunStop, EndsALoopAPausedRunAWaitAndAStopLineWithinOneLine) {
    struct Case {
        const char* name;
        bool paused;
        int stop_at;    // the message taken at which Stop comes; 0: from the wait
        bool wait_line;
        bool stop_line;
        int beeps;      // lines run
    };
    // In the loop a message is taken before each line: beep at 1, jump at 2, beep at 3, jump at 4,
    // and Stop at 5 comes before a third beep, so 2. The paused run takes three messages without
    // running a line. The wait stops before its beep is reached, and the Stop line comes after
    // one.
    const Case cases[] = {
        {"loop", false, 5, false, false, 2},
        {"paused", true, 3, false, false, 0},
        {"9999", false, 0, true, false, 0},
        {"Stop line", false, 0, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player r;
        if (c.wait_line) r.add(r.call(0, kWait, {}));
        r.add(r.call(0, kBeep, {}));
        if (c.stop_line) r.add(line(mcode::kStop));
        const int16_t top = r.label(0, "Top");
        r.add(line(mcode::kBranch, mtest::branch(mcode::kGoto, mcode::kNoCondition, top)));
        r.state.paused = c.paused;
        // Stays -1 unless stop() runs. The Stop line case ends by itself, so the comparison with
        // this count is left out for it.
        int beeps_at_stop = -1;
        auto stop = [&] {
            // Taken before the command, so that a line run after Stop would show as a difference.
            beeps_at_stop = static_cast<int>(r.host.boxes.size());
            MacRunStopCommand(r.state);
        };
        r.pump.act = [&](int taken) {
            if (c.stop_at && taken == c.stop_at) stop();
            if (taken > 1000) stop();   // a loop Stop cannot end fails below
        };
        // Set in all cases, but it takes effect just where the macro has a wait line.
        r.host.on_wait = stop;
        EXPECT_EQ(r.play(), 1);
        EXPECT_EQ(static_cast<int>(r.host.boxes.size()), c.beeps);
        if (!c.stop_line) {
            EXPECT_EQ(static_cast<int>(r.host.boxes.size()), beeps_at_stop);
        }
        EXPECT_TRUE(r.world.shown.empty()) << r.world.shown[0];
        // Stop releases a paused run: the next one starts free.
        EXPECT_FALSE(r.state.paused);
        EXPECT_EQ(r.state.mode, kRunIdle);
    }
}

TEST(RunStep, PlayWhilePausedRunsOneLineAndAPauseLineLetsTheRunGoOn) {
    Player r;
    std::string log;
    r.add(r.call(0, kBeep, {}));
    r.add(line(mcode::kPause));
    r.add(r.call(0, kBeep, {}));
    r.add(r.call(0, kBeep, {}));
    r.state.paused = true;   // set before Play: the run waits before line 0
    // How many beeps are already in the log. Each flush adds a 'b' for those that came since,
    // which puts them in order with the pump's letters.
    size_t seen = 0;
    auto beeps = [&] {
        for (; seen < r.host.boxes.size(); ++seen) log += 'b';
    };
    // Replaces both calls without the base's counting: it writes the beeps so far, then 'p' for a
    // poll or 'w' for a wait. Flushing first keeps a line's beep ahead of the message taken after
    // it.
    struct StepPump : FakePump {
        Player* run = nullptr;
        std::string* log = nullptr;
        std::function<void()> beeps;
        void poll() override {
            beeps();
            *log += 'p';
        }
        void wait() override {
            beeps();
            *log += 'w';
            // More than a check: while a run is playing, the decision also sets the step flag.
            // That lets the loop leave its wait and run one line; without this call the test would
            // hang.
            EXPECT_EQ(MacRunPlayDecision(run->state), MacPlayStart::kStep);
        }
    } pump;
    pump.run = &r;
    pump.log = &log;
    pump.beeps = beeps;
    // Begin, loop and end are called here one by one because play() would use the Player's own
    // pump.
    ASSERT_TRUE(MacRunBegin(r.state, r.doc));
    MacRunLoop(r.state, r.doc, pump);
    MacRunEnd(r.state, r.doc);
    // No message follows the last line, so its beep has to be added by hand.
    beeps();
    EXPECT_EQ(log, "pwbpwpbpb");
    EXPECT_FALSE(r.state.paused);
}

TEST(RunControl, PlayPauseStopByRunMode) {
    MacRunState s;
    EXPECT_EQ(MacRunPlayDecision(s), MacPlayStart::kStart);
    // Pausing is allowed before a run. The flag stays set for the checks below, where Play
    // therefore means one step.
    EXPECT_TRUE(MacRunPauseCommand(s));   // idle: the next run starts paused
    EXPECT_TRUE(s.paused);
    s.mode = kRunPlaying;
    EXPECT_EQ(MacRunPlayDecision(s), MacPlayStart::kStep);
    EXPECT_TRUE(s.step);
    s.waiting = true;
    // Stop answers the mode it found. Besides asking for the end it clears paused and waiting,
    // since a run held by either could not get to see the request.
    EXPECT_EQ(MacRunStopCommand(s), kRunPlaying);
    EXPECT_TRUE(s.stop);
    EXPECT_FALSE(s.paused);
    EXPECT_FALSE(s.waiting);
    // In these modes Play is refused, and Stop reports the mode but leaves the stop flag alone.
    for (int mode : {kRunRecording, kRunPending}) {
        MacRunState t;
        t.mode = mode;
        EXPECT_EQ(MacRunPlayDecision(t), MacPlayStart::kRefused);
        EXPECT_EQ(MacRunStopCommand(t), mode);
        EXPECT_FALSE(t.stop);
    }
    MacRunState rec;
    rec.mode = kRunRecording;
    EXPECT_FALSE(MacRunPauseCommand(rec));
}

TEST(RunFailure, ALineThatEndsTheRunIsNamedWithItsStatement) {
    {
        Player r;
        r.add(line(0x41));
        r.add(r.call(0, kBeep, {}));
        r.play();
        EXPECT_EQ(r.world.shown, (std::vector<std::string>{"Illegal line code", "Line 1: "}));
        EXPECT_TRUE(r.host.boxes.empty());
    }
    {
        Player r;
        // A reference to a module other than the own one, whose function cannot be called in this
        // world.
        const int16_t stray = MacRefAddModule(r.doc, r.world.module("STRAY"), 0);
        r.add(r.call(0, kBeep, {}));
        r.add(line(mcode::kExpression, mtest::expr(0, {mtest::call(':', 2, stray, {Number(7)})})));
        r.add(r.call(0, kBeep, {}));
        r.play();
        ASSERT_EQ(r.world.shown.size(), 2u);
        EXPECT_NE(r.world.shown[0].find("module STRAY"), std::string::npos) << r.world.shown[0];
        EXPECT_EQ(r.world.shown[1].rfind("Line 2: ", 0), 0u) << r.world.shown[1];
        EXPECT_GT(r.world.shown[1].size(), 8u);
        // The beep before the failing line ran, the one after it did not.
        EXPECT_EQ(r.host.boxes.size(), 1u);
    }
    {
        // An empty macro ends at once.
        Player r;
        EXPECT_EQ(r.play(), 1);
        // The loop ends before it takes a message, so an empty macro cannot hang in a wait.
        EXPECT_EQ(r.pump.polls, 0);
    }
}

TEST(RunStack, PushesPopInReverseAndAnEmptyStackLeavesTheTarget) {
    MacRunState s;
    MacRunPush(s, MacValueString("A"));
    MacRunPush(s, MacValueString("B"));
    MacroValue v = MacValueString("kept");
    MacRunPop(s, v);
    EXPECT_EQ(MacValueText(v), "B");
    MacRunPop(s, v);
    EXPECT_EQ(MacValueText(v), "A");
    // The third pop finds nothing, so v keeps the "A" of the pop before.
    MacRunPop(s, v);
    EXPECT_EQ(MacValueText(v), "A");
    // Three pushes beyond the limit must not make the stack grow.
    for (size_t i = 0; i < kMacValueStackMax + 3; ++i) MacRunPush(s, MacValueString("x"));
    EXPECT_EQ(s.stack.size(), kMacValueStackMax);
}

TEST(RunRequest, SplitsTheNameAndTheToolBarNumber) {
    struct Case {
        const char* text;
        const char* name;
        int toolbar;
    };
    // The number after the tab is read up to the first character that is not a digit, so "7x9"
    // gives 7. No tab, or nothing after it, gives 0.
    const Case cases[] = {{"MYMACRO\t12", "MYMACRO", 12}, {"MYMACRO", "MYMACRO", 0},
                          {"A\t7x9", "A", 7},             {"B\t", "B", 0}};
    for (const Case& c : cases) {
        std::string name;
        // Starts at a value no case expects, so that a 0 must have been written by the call.
        int toolbar = -1;
        MacRunSplitRequest(c.text, &name, &toolbar);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(toolbar, c.toolbar);
    }
}

TEST(RunText, LeftRightMidByTheirLimits) {
    EXPECT_EQ(MacTextMid("abcdef", 3, 2), "cd");
    // Positions count from one, and a start of 0 is taken as 1.
    EXPECT_EQ(MacTextMid("abcdef", 0, 2), "ab");
    EXPECT_EQ(MacTextMid("abcdef", 1, 2), "ab");
    // A length of 0 means the rest of the text, while a negative one gives nothing. MacTextRight
    // differs: its 0 gives an empty text.
    EXPECT_EQ(MacTextMid("abcdef", 3, 0), "cdef");
    EXPECT_EQ(MacTextMid("abcdef", 7, 1), "");
    EXPECT_EQ(MacTextMid("abcdef", 3, -1), "");
    EXPECT_EQ(MacTextLeft("abcdef", -1), "");
    EXPECT_EQ(MacTextLeft("abcdef", 100), "abcdef");
    EXPECT_EQ(MacTextRight("abcdef", 2), "ef");
    EXPECT_EQ(MacTextRight("abcdef", 100), "abcdef");
    EXPECT_EQ(MacTextRight("abcdef", 0), "");
}

}  // namespace

namespace {

using namespace runtest;
using namespace zmacro;

TEST(RunBuiltins, ProgressAndToolBar) {
    mtest::World world;
    MacBuiltins b;
    FakeHost host;
    MacBuiltinReply r;
    const std::vector<bool> none(2, false);
    struct Step {
        uint32_t number;
        std::vector<MacroValue> args;
        uint16_t code;
    };
    // The order counts, as all steps share one host. With nothing open, close and the cancel query
    // fail; after the first open a second is refused, while text, percent and query succeed; after
    // the close, percent fails again.
    const Step steps[] = {
        {9051, {}, kResultFailed},      // none open
        {9054, {}, kResultFailed},
        {9050, {MacValueWord(mtype::kFlag, 1)}, kResultOk},
        {9050, {}, kResultFailed},      // one at a time
        {9052, {MacValueString("Working")}, kResultOk},
        {9053, {MacValueDouble(mtype::kNumber, 50)}, kResultOk},
        {9054, {}, kResultOk},
        {9051, {}, kResultOk},
        {9053, {MacValueDouble(mtype::kNumber, 50)}, kResultFailed},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(b.call(world.env, s.number, s.args, none, host, &r)) << s.number;
        EXPECT_EQ(r.code, s.code) << s.number;
    }
    // The steps above left it closed, so the open and cancelled state is set straight in the host.
    host.progress = 1;   // open, Cancel pressed
    ASSERT_TRUE(b.call(world.env, 9054, {}, none, host, &r));
    EXPECT_EQ(r.code, kResultCancelled);
    EXPECT_EQ(MacValueGetWord(r.value), 4);
    // 9030: the starting bar (0) by default, ".tlb" appended; no name, nothing.
    ASSERT_TRUE(b.call(world.env, 9030, {MacValueString("x"), MacValueString("BAR")}, none, host, &r));
    ASSERT_TRUE(b.call(world.env, 9030, {MacValueWord(mtype::kToolbar, 12), MacValueString("")}, none, host, &r));
    // One entry for two calls. "x" is not a toolbar value, so the first falls back to bar 0; the
    // second names bar 12 but no file, so the host is not asked.
    EXPECT_EQ(host.bars, std::vector<std::string>{"0 BAR.tlb"});
    // An unknown number is a bad call.
    EXPECT_FALSE(b.call(world.env, 9007, {}, none, host, &r));
}

// DDE channels: opened only on a server that answers; execute, poke and
// request each on its own conversation; a made-up or wrong-typed value is
// no channel; closing through a copy closes the variable's channel.
TEST(RunBuiltins, DdeChannelsOpenServeAndClose) {
    mtest::World world;
    MacBuiltins b;
    FakeHost host;
    // The second service is exactly 63 characters long, so an open with 70 succeeds only if the
    // name is cut before the host sees it.
    host.dde_servers = {"SRV|TOPIC", std::string(63, 'S') + "|T"};
    MacBuiltinReply r;
    const std::vector<bool> none(3, false);
    auto call = [&](uint32_t number, std::vector<MacroValue> args) {
        EXPECT_TRUE(b.call(world.env, number, args, none, host, &r)) << number;
        return r.code;
    };
    EXPECT_EQ(call(9060, {MacValueString("NONE"), MacValueString("X")}), kResultFailed);
    // A failed open still replies with a DDE value, but its word is 0 and it leads to no channel.
    EXPECT_EQ(r.value.type, mtype::kDde);
    EXPECT_EQ(MacValueGetWord(r.value), 0);
    EXPECT_EQ(b.channel_of(r.value), nullptr);

    ASSERT_EQ(call(9060, {MacValueString("SRV"), MacValueString("TOPIC")}), kResultOk);
    const MacroValue channel = r.value;
    ASSERT_NE(b.channel_of(channel), nullptr);
    MacroValue copy;
    ASSERT_TRUE(MacValueCopy(copy, channel));
    // Copies share one channel object, which is what later makes closing through the copy count
    // for the original.
    EXPECT_EQ(b.channel_of(copy), b.channel_of(channel));
    // A service name is cut to 63 characters.
    EXPECT_EQ(call(9060, {MacValueString(std::string(70, 'S')), MacValueString("T")}), kResultOk);
    // Kept open beside the first channel, so that the end of the test can tell a dead server from
    // a closed channel.
    const MacroValue other = r.value;

    // Drops the entries logged while opening, so that the comparison sees the three transactions
    // alone.
    host.dde_calls.clear();
    EXPECT_EQ(call(9062, {channel, MacValueString("[Go]")}), kResultOk);
    EXPECT_EQ(call(9063, {channel, MacValueString("item"), MacValueString("text")}), kResultOk);
    EXPECT_EQ(call(9064, {channel, MacValueString("item")}), kResultOk);
    EXPECT_EQ(MacValueText(r.value), "data of item");
    EXPECT_EQ(host.dde_calls, (std::vector<std::string>{"execute [Go]", "poke item=text", "request item"}));

    // No channel: nothing is sent.
    host.dde_calls.clear();
    // The word equals that of the open channel, yet the value was made here and not by an open.
    // The number alone must not give access to the channel.
    EXPECT_EQ(call(9062, {MacValueWord(mtype::kDde, MacValueGetWord(channel)), MacValueString("[Go]")}),
              kResultFailed);
    EXPECT_EQ(call(9062, {MacValueDouble(mtype::kNumber, 1), MacValueString("[Go]")}), kResultFailed);
    EXPECT_EQ(call(9064, {MacroValue{}, MacValueString("item")}), kResultFailed);
    // The reply of a failed request is still a STRING, so the type of the result does not depend
    // on success.
    EXPECT_EQ(r.value.type, mtype::kString);
    EXPECT_EQ(call(9061, {MacValueWord(mtype::kDde, 77)}), kResultFailed);
    EXPECT_TRUE(host.dde_calls.empty());

    // Closed through the copy: the channel is gone for the original too.
    EXPECT_EQ(call(9061, {copy}), kResultOk);
    EXPECT_EQ(call(9062, {channel, MacValueString("[Go]")}), kResultFailed);
    // A second close fails as well: the original value still exists, but its channel is gone.
    EXPECT_EQ(call(9061, {channel}), kResultFailed);
    // A server that stopped answering fails the transaction.
    host.dde_servers.clear();
    // This channel is still open, so the built-in does reach the host, and it is the host that
    // refuses. The last log entry below proves it, unlike the closed or made-up channels above,
    // which sent nothing.
    EXPECT_EQ(call(9063, {other, MacValueString("i"), MacValueString("t")}), kResultFailed);
    EXPECT_EQ(call(9064, {other, MacValueString("i")}), kResultFailed);
    EXPECT_EQ(MacValueText(r.value), "");
    EXPECT_EQ(host.dde_calls.back(), "request i");
}

}  // namespace
