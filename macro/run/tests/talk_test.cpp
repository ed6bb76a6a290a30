// A frame in this process talks to a stub server of the test module STRAY
// on its own thread over DDE: the call, convert and variable blocks it
// receives, the "play" and "stop" pokes around a run, reply codes in the
// flags and the status text, a reply with another call id taken, a server
// that never answers timed out; and the service CVNMACRO:
// COMMAND pokes from another thread, a poke on CVNEVENT refused, a request
// answered with no data, and recorded events turned into lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/talk.h"
#include "macro/run/tests/talk_blocks.h"
#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/straymodule.h"
#include "macro/engine/tests/test_util.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/resource.h"
#include "macro/frame/statuswindow.h"
#include "macro/frame/tests/test_frame.h"
#include "macro/run/logic/runserver.h"
#include "macro/run/run.h"
#include "platform/cvndde.h"
#include "testsupport/fakeclock.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using namespace zmacro;
using namespace zmacro::frametest;
using mtest::Bytes;
using mtest::cat;
using mtest::line;
using mtest::u16;
using namespace talktest;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// What the stub answers to a request: the reply blocks it announces one
// after another on "return" (none: it ends its service instead; an empty
// block: it says nothing).
using Script = std::function<std::vector<Bytes>(const std::string& topic, const Bytes& block)>;

// The server of STRAY on its own thread.
class Stub {
public:
    explicit Stub(Script script, const char* service = "STRAY") : script_(std::move(script)), name_(service) {
        thread_ = std::thread([this] { Run(); });
        testsupport::WaitFor([this] { return ready_.load(); }, 10000);
    }
    ~Stub() {
        PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    std::vector<std::pair<std::string, Bytes>> requests() {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }
    std::vector<std::string> commands() {
        std::lock_guard<std::mutex> l(m_);
        return commands_;
    }

private:
    static constexpr UINT kAnswer = WM_APP + 1;
    inline static Stub* g_stub = nullptr;

    static LONG WINAPI Proc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16* format,
                           void* data, DWORD length, DWORD, DWORD) {
        Stub* s = g_stub;
        if (code == CVNDDE_REQUEST) {
            // Wine's DDEML asks once for every link on the item, whatever
            // its topic: each gets the reply (the client's other kinds,
            // which wait for nothing, drop it).
            if (s->pending_.empty() || _stricmp(topic, s->pending_topic_.c_str()) != 0) return 0;
            s->answer_ = s->pending_.front();
            *format = static_cast<UINT16>(s->format_);
            *static_cast<const void**>(data) = s->answer_.data();
            return static_cast<LONG>(s->answer_.size());
        }
        if (code != CVNDDE_POKE) return 1;
        const Bytes block(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        std::lock_guard<std::mutex> l(s->m_);
        if (_stricmp(topic, "COMMAND") == 0) {
            s->commands_.push_back(item);
        } else {
            s->requests_.emplace_back(topic, block);
            PostThreadMessageA(s->thread_id_, kAnswer, 0, 0);
        }
        return 1;
    }

    void Run() {
        thread_id_ = GetCurrentThreadId();
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
        g_stub = this;
        format_ = RegisterClipboardFormatA(talk::kClipboardFormat);
        const LPCSTR topics[] = {"COMMAND", "CVNEVENT", "FUNCTION", "OBJECT", "VARIABLE"};
        service_ = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), name_, topics, 5, Proc, nullptr, nullptr);
        ready_ = true;
        while (GetMessageA(&m, nullptr, 0, 0) > 0) {
            if (m.message == kAnswer) {
                std::pair<std::string, Bytes> last;
                {
                    std::lock_guard<std::mutex> l(m_);
                    last = requests_.back();
                }
                const std::vector<Bytes> replies = script_(last.first, last.second);
                if (replies.empty()) {
                    DDEUNREGISTERSERVICE(service_);
                    service_ = 0;
                }
                for (const Bytes& r : replies) {
                    if (r.empty()) continue;   // says nothing
                    pending_ = {r};
                    pending_topic_ = last.first;
                    DDEPOSTADVISE(service_, last.first.c_str(), "return");
                    pending_.clear();
                }
                continue;
            }
            DispatchMessageA(&m);
        }
        if (service_) DDEUNREGISTERSERVICE(service_);
        g_stub = nullptr;
    }

    Script script_;
    const char* name_;
    std::thread thread_;
    DWORD thread_id_ = 0;
    std::atomic<bool> ready_{false};
    CVNDDESERVICE service_ = 0;
    UINT format_ = 0;
    std::mutex m_;
    std::vector<std::pair<std::string, Bytes>> requests_;
    std::vector<std::string> commands_;
    std::vector<Bytes> pending_;
    std::string pending_topic_;
    Bytes answer_;
};

class Talking : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = MacTestBegin(inst_);
        ASSERT_FALSE(dir_.empty());
        frame_ = MacStartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr);
        Program().catalogue.add_library("zmi_stray.dll", nullptr,
                                        std::make_unique<ZmiProcLibrary>(StrayEntryPoints()));
        testsupport::PumpMessages();
        ASSERT_NE(Window(), nullptr);
    }
    void TearDown() override { MacTestEnd(frame_); }
    HWND Window() { return MacFrameActiveWindow(frame_); }
    MacroDocument& Doc() { return *MacWindowDocument(Window()); }
    uint16_t Stray() { return Program().catalogue.module_by_service("STRAY"); }
    int16_t StrayRef() { return MacRefAddModule(Doc(), Stray(), 0); }
    int16_t Own() { return MacRefAddModule(Doc(), Program().catalogue.own_module(), 0); }
    void Add(const Bytes& l) { ASSERT_GE(mtest::add_line(Doc(), l), 0); }
    Bytes StrayCall(int16_t result, uint16_t key, std::initializer_list<Bytes> args) {
        return line(mcode::kExpression, mtest::expr(result, {mtest::call(':', key, StrayRef(), args)}));
    }
    Bytes OwnCall(int16_t result, uint16_t key, std::initializer_list<Bytes> args) {
        return line(mcode::kExpression, mtest::expr(result, {mtest::call(':', key, Own(), args)}));
    }
    Bytes Append(const Bytes& what) {
        return line(mcode::kExpression,
                    mtest::expr(0, {mtest::call(':', 9044, Own(), {Text(Out()), mtest::empty(), what})}));
    }
    static Bytes Text(const std::string& s) { return mtest::expr(0, {mtest::text(':', s)}); }
    static Bytes Var(int16_t id) { return mtest::expr(0, {mtest::var(':', id)}); }
    std::string Out() const { return dir_ + "\\OUT.TXT"; }
    std::string Status() { return MacStatusShown(frame_) ? MacStatusShown(frame_)->text : ""; }

    testsupport::Installation inst_;
    std::string dir_;
    HWND frame_ = nullptr;
};

TEST_F(Talking, CallsConversionsAndVariablesReachTheServerAsTalkBlocks) {
    Stub stub([](const std::string& topic, const Bytes& b) -> std::vector<Bytes> {
        const uint16_t id = talk::CallIdOf(b);
        if (topic == "OBJECT") return {Reply(id, 0, "STRING", {'A', 'c', 'm', 'e', 0})};
        if (topic == "VARIABLE") return {Reply(id, 0, "NUMBER", Double(4))};
        const uint32_t function = codec::get_u32(b.data(), 2);
        if (function == 1) return {Reply(id, 0, "STRAYCARD", {7, 0})};
        return {Reply(id, 2)};   // Three: Error
    });
    const MacroTypeCode card = Program().catalogue.type_code("STRAYCARD");
    const int16_t c = MacVarAdd(Doc(), {card, "C"});
    const int16_t s = MacVarAdd(Doc(), {mtype::kString, "S"});
    const int16_t n = MacVarAdd(Doc(), {mtype::kNumber, "N"});
    const int16_t cards = MacRefAddSysVar(Doc(), Program().catalogue.variable_by_number(Stray(), 100), 0);
    Add(StrayCall(0, 3, {Text("abc")}));
    Add(StrayCall(c, 1, {mtest::empty(), Text("12")}));
    Add(line(mcode::kExpression, mtest::expr(s, {mtest::var(':', c)})));
    Add(line(mcode::kExpression, mtest::expr(n, {mtest::var(':', cards)})));
    Add(Append(Var(s)));
    Add(Append(Var(n)));
    EXPECT_EQ(MacRunPlay(frame_, Window()), 1);
    EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
    EXPECT_EQ(ReadAll(Out()), "Acme\r\n4.000000\r\n");
    const auto got = stub.requests();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].first, "FUNCTION");
    EXPECT_EQ(got[0].second, cat({u16(0), U32(3), u16(3), Name("STRING"), u16(4), {'a', 'b', 'c', 0}, Name("DATE"),
                                  u16(0), Name("FLAG"), u16(0)}));
    EXPECT_EQ(got[1].second,
              cat({u16(1), U32(1), u16(2), Name("STRING"), u16(0), Name("NUMBER"), u16(8), Double(12)}));
    EXPECT_EQ(got[2].first, "OBJECT");
    EXPECT_EQ(got[2].second, cat({u16(0), Name("STRAYCARD"), Name("STRING"), u16(2), {7, 0}}));
    EXPECT_EQ(got[3].first, "VARIABLE");
    EXPECT_EQ(got[3].second, cat({u16(0), U32(100), Bytes(17, 0)}));
    EXPECT_EQ(stub.commands(), (std::vector<std::string>{"play", "stop"}));
    // The flags of the last FUNCTION reply (Find: 0) in the status window.
    EXPECT_EQ(Status(), "[Error]=0  [Cancel]=0  [Yes]=0  [No]=0");
}

TEST_F(Talking, ReplyCodesSetTheFlagsAReplyWithAnotherCallIdIsTakenAndSilenceTimesOut) {
    {
        // A reply with another call id, code 2 | 8, then one with the
        // call's id and code 1 that comes too late: the line goes on with
        // Error and Yes set.
        Stub stub([](const std::string&, const Bytes& b) -> std::vector<Bytes> {
            const uint16_t id = talk::CallIdOf(b);
            return {Reply(static_cast<uint16_t>(id + 9), 2 | 8), Reply(id, 1)};
        });
        Add(StrayCall(0, 2, {}));
        EXPECT_EQ(MacRunPlay(frame_, Window()), 1);
        EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
        EXPECT_EQ(Status(), "[Error]=1  [Cancel]=0  [Yes]=1  [No]=0");
    }
    {
        // Code 1 fails the line.
        Stub stub([](const std::string&, const Bytes& b) -> std::vector<Bytes> { return {Reply(talk::CallIdOf(b), 1)}; });
        g_boxes.clear();
        MacRunPlay(frame_, Window());
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].text.rfind("Line 1: ", 0), 0u) << Shown()[0].text;
    }
    {
        // No reply at all: once the clock has moved past the time-out the
        // line fails, saying why.
        Stub stub([](const std::string&, const Bytes&) -> std::vector<Bytes> { return {Bytes()}; });
        g_boxes.clear();
        testsupport::FakeClock clock;
        const uint64_t start = clock.ticks();
        static testsupport::FakeClock* g_clock = nullptr;
        g_clock = &clock;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            if (g_clock) g_clock->Advance(kMacReplyTimeoutMs / 4);
        });
        MacRunPlay(frame_, Window());
        KillTimer(nullptr, timer);
        g_clock = nullptr;
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown()[0].text, "The server STRAY did not answer within 60 seconds: the line did not run.");
        EXPECT_GE(clock.ticks() - start, kMacReplyTimeoutMs);
    }
}

// A client of CVNMACRO on another thread: pokes and a request.
struct Caller {
    std::vector<DWORD> results;
    DWORD request = 0;
    void Run(const std::vector<std::pair<const char*, const char*>>& pokes, const char* topic = "COMMAND",
             bool ask = false) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            CVNDDESERVICE me = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), nullptr, nullptr, 0, nullptr, nullptr, nullptr);
            CVNDDECONV conv = DDECONNECT(me, 1, "CVNMACRO", topic, 0);
            if (conv) {
                for (const auto& [item, text] : pokes)
                    results.push_back(DDETRANSACTION(conv, CVNDDE_POKE, item, CF_TEXT, const_cast<char*>(text),
                                                     static_cast<DWORD>(std::strlen(text) + 1)));
                char buffer[16] = "";
                if (ask) request = DDETRANSACTION(conv, CVNDDE_REQUEST, "anything", CF_TEXT, buffer, sizeof buffer);
                DDEDISCONNECT(conv);
            }
            DDEUNREGISTERSERVICE(me);
            done = true;
        });
        testsupport::WaitFor([&] { return done.load(); }, 60000);
        t.join();
    }
};

TEST_F(Talking, CommandPokesOfOtherProgramsPlayRecordAndStop) {
    // A macro on disk that appends a line.
    {
        MacDocReset(Doc());
        Add(Append(Text("played")));
        Doc().file_name.clear();
        ASSERT_TRUE(MacDocWriteFile(Doc(), dir_ + "\\POKED.MAC"));
        MacDocReset(Doc());
    }
    Caller caller;
    caller.Run({{"launch", ""}, {"whatever", ""}, {"play", (dir_ + "\\POKED.MAC\t3").c_str()}}, "COMMAND", true);
    ASSERT_EQ(caller.results.size(), 3u);
    EXPECT_EQ(caller.results, (std::vector<DWORD>{0, 0, 0}));
    EXPECT_NE(caller.request, 0u);   // a request gets no data
    testsupport::WaitFor([&] { return ReadAll(Out()) == "played\r\n"; }, 10000);
    EXPECT_EQ(ReadAll(Out()), "played\r\n");
    // A device name is refused.
    Caller bad;
    bad.Run({{"play", "CON\t1"}});
    EXPECT_EQ(bad.results, (std::vector<DWORD>{static_cast<DWORD>(CVNDDE_ERR_REFUSED)}));
    // A poke on CVNEVENT is refused with a beep.
    const size_t beeps = Beeps();
    Caller event;
    event.Run({{"function", ""}}, "CVNEVENT");
    EXPECT_EQ(event.results, (std::vector<DWORD>{static_cast<DWORD>(CVNDDE_ERR_REFUSED)}));
    EXPECT_EQ(Beeps(), beeps + 1);
    // "record" opens a new window recording; "stop" while idle beeps.
    Caller record;
    record.Run({{"record", ""}});
    testsupport::PumpMessages();
    EXPECT_EQ(GetFrameState(frame_)->runMode, kRunRecording);
    HWND recording = Window();
    // A stop from another program ends it; the empty macro is not saved.
    Caller stop;
    stop.Run({{"stop", ""}});
    testsupport::PumpMessages();
    EXPECT_EQ(GetFrameState(frame_)->runMode, kRunIdle);
    EXPECT_TRUE(IsWindow(recording));
    Caller again;
    const size_t before = Beeps();
    again.Run({{"stop", ""}});
    EXPECT_EQ(Beeps(), before + 1);
}

TEST_F(Talking, ARecordingTurnsTheServersEventsIntoLines) {
    // The stub announces two events once recording starts: one with a
    // STRING, a left-out argument and variable 101; one it cannot map.
    Stub stub([](const std::string&, const Bytes&) -> std::vector<Bytes> { return {}; });
    SendMessageA(frame_, WM_COMMAND, CMD_RUN_RECORD, 0);
    ASSERT_EQ(GetFrameState(frame_)->runMode, kRunRecording);
    ASSERT_TRUE(testsupport::WaitFor([&] { return stub.commands() == std::vector<std::string>{"record"}; }, 5000));
    // Events reach the client as advised data on CVNEVENT "function".
    const uint16_t stray = Stray();
    CatModule m;
    ASSERT_TRUE(Program().catalogue.module(stray, &m));
    const CVNDDECONV conv = static_cast<CVNDDECONV>(m.conversations[kConvEvent]);
    ASSERT_NE(conv, 0u);
    const Bytes good = cat({U32(3), u16(3), u16(2), u16(0), Name("STRING"), u16(4), {'a', 'b', 'c', 0},
                            Bytes(23, 0), u16(1), u16(101), Bytes(19, 0)});
    const Bytes bad = cat({U32(3), u16(1), u16(1), u16(555), Bytes(19, 0)});
    EXPECT_EQ(MacRecordEvent(frame_, conv, good), 1);
    EXPECT_EQ(MacRecordEvent(frame_, conv, bad), 0);
    EXPECT_EQ(MacRecordEvent(frame_, conv + 1000, good), 0);   // no module's conversation
    ASSERT_EQ(Doc().line_count(), 1u);
    EXPECT_EQ(Doc().current_line, 1);
    EXPECT_TRUE(Doc().modified);
    SendMessageA(frame_, WM_COMMAND, CMD_RUN_STOP, 0);
    EXPECT_EQ(GetFrameState(frame_)->runMode, kRunIdle);
    EXPECT_EQ(stub.commands(), (std::vector<std::string>{"record", "stop"}));
    EXPECT_EQ(MacRecordEvent(frame_, conv, good), 0);   // not recording
}

}  // namespace

namespace {

TEST_F(Talking, DdeChannelsOfAMacroTalkToAnotherServer) {
    // The channel reaches the stub's COMMAND topic: a poke arrives, an
    // execute is taken; once closed nothing more is sent and the line's
    // reply is code 2.
    Stub stub([](const std::string&, const Bytes&) -> std::vector<Bytes> { return {}; });
    const int16_t c = MacVarAdd(Doc(), {mtype::kDde, "C"});
    const int16_t none = MacVarAdd(Doc(), {mtype::kDde, "None"});
    Add(OwnCall(none, 9060, {Text("NOSUCHSV"), Text("COMMAND")}));
    Add(OwnCall(c, 9060, {Text("STRAY"), Text("COMMAND")}));
    Add(OwnCall(0, 9063, {Var(c), Text("hello"), Text("there")}));
    Add(OwnCall(0, 9062, {Var(c), Text("[Go]")}));
    Add(OwnCall(0, 9061, {Var(c)}));
    Add(OwnCall(0, 9063, {Var(c), Text("after"), Text("close")}));
    EXPECT_EQ(MacRunPlay(frame_, Window()), 1);
    EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
    EXPECT_EQ(stub.commands(), std::vector<std::string>{"hello"});
    EXPECT_EQ(Status(), "[Error]=1  [Cancel]=0  [Yes]=0  [No]=0");
}

}  // namespace
