// Calls, conversions and variable reads of another program's module as the
// blocks a server receives, replies taken by call id, waits that end
// without a reply, and recorded events turned into function lines.
#include <gtest/gtest.h>

#include <cstring>

#include "common/talk.h"
#include "macro/run/tests/talk_blocks.h"
#include "macro/engine/code.h"
#include "macro/engine/reftables.h"
#include "macro/run/tests/run_fixture.h"

namespace {

using namespace runtest;
using namespace zmacro;
using mtest::cat;
using mtest::line;
using mtest::u16;
using namespace talktest;

// The STRAY server as a link: keeps every block, answers each wait by
// `answer` (which may hand replies to the server), or by Escape.
struct FakeLink : MacTalkLink {
    // Both pointers have to be set before a reply is handed over, as reply() uses them unchecked;
    // Caller's constructor does it.
    MacRunServer* server = nullptr;
    const MacroCatalogue* catalogue = nullptr;
    // The blocks in the order they were sent. wait() answers the last one, so there must have been
    // a successful poke before it is called.
    std::vector<std::pair<MacTalkKind, Bytes>> pokes;
    bool up = true;
    // A value other than 0 is returned as the error of each poke, and the block is then not kept.
    uint32_t refuse = 0;
    std::function<void(MacTalkKind, const Bytes&)> answer;

    bool connected(uint16_t, MacTalkKind) override { return up; }
    uint32_t poke(uint16_t, MacTalkKind kind, const std::vector<uint8_t>& block) override {
        if (refuse) return refuse;
        pokes.emplace_back(kind, block);
        return 0;
    }
    bool silent = false;   // the server never answers: the wait times out
    MacTalkWait wait() override {
        // The reply is delivered from inside the wait, where the caller already expects one.
        // silent is looked at only afterwards, because an answer may set it. kEnded says just that
        // the wait is over, even when the answer delivered no reply.
        if (answer) answer(pokes.back().first, pokes.back().second);
        if (silent) return MacTalkWait::kTimedOut;
        return answer ? MacTalkWait::kEnded : MacTalkWait::kEscape;
    }
    void reply(MacTalkKind, const Bytes& block) { server->take_reply(*catalogue, block); }
};

struct Caller : Player {
    FakeLink link;
    int16_t stray = 0;
    Caller() {
        server.set_link(&link);
        link.server = &server;
        link.catalogue = &world.cat;
        // The document's reference id for STRAY, which strayCall puts into its calls; it is not
        // the catalogue's module number.
        stray = MacRefAddModule(doc, world.module("STRAY"), 0);
    }
    Bytes strayCall(int16_t result, uint16_t key, std::initializer_list<Bytes> args) {
        return line(mcode::kExpression, mtest::expr(result, {mtest::call(':', key, stray, args)}));
    }
    // Every request answered with its own call id and this code.
    void answerAll(uint16_t code, const char* type = "", const Bytes& data = {}) {
        // The lambda keeps this Caller's address and the bare `type` pointer, so the Caller must
        // stay where it is and the type name must outlive the run; string literals do.
        link.answer = [this, code, type, data](MacTalkKind k, const Bytes& b) {
            link.reply(k, Reply(talk::CallIdOf(b), code, type, data));
        };
    }
};

TEST(TalkCalls, BlocksCarryEveryDeclaredParameterWithOmittedOnesAtLengthZero) {
    Caller r;
    const int16_t n = r.variable(mtype::kNumber, "N");
    const int16_t v100 = MacRefAddSysVar(r.doc, r.world.sysvar("STRAY", 100), 0);
    r.answerAll(0, "NUMBER", Double(4));
    // Three(STRING, DATE, FLAG) with one argument; Find(STRING, NUMBER)
    // with an empty first argument and a text that becomes a NUMBER.
    r.add(r.strayCall(0, 3, {Text("abc")}));
    r.add(r.strayCall(n, 1, {mtest::empty(), Text("12")}));
    r.add(line(mcode::kExpression, mtest::expr(n, {mtest::var(':', v100)})));
    ASSERT_EQ(r.play(), 1);
    EXPECT_TRUE(r.world.shown.empty()) << r.world.shown[0];
    ASSERT_EQ(r.link.pokes.size(), 3u);
    EXPECT_EQ(r.link.pokes[0].first, MacTalkKind::kFunction);
    // Call id 0, function 3 and three parameters, each as a 17-byte type name, a 16-bit length and
    // the data. "abc" has length 4 with its NUL; DATE and FLAG keep their names though nothing
    // follows. That makes 8 + 23 + 19 + 19 = 69 bytes.
    EXPECT_EQ(r.link.pokes[0].second, cat({u16(0), U32(3), u16(3), Name("STRING"), u16(4), {'a', 'b', 'c', 0},
                                           Name("DATE"), u16(0), Name("FLAG"), u16(0)}));
    EXPECT_EQ(r.link.pokes[1].second,
              cat({u16(1), U32(1), u16(2), Name("STRING"), u16(0), Name("NUMBER"), u16(8), Double(12)}));
    // The variable counter is its own: the first read has call id 0.
    EXPECT_EQ(r.link.pokes[2].first, MacTalkKind::kVariable);
    // A variable read carries its call id, the variable's number and 17 zero bytes, the width of a
    // type name.
    EXPECT_EQ(r.link.pokes[2].second, cat({u16(0), U32(100), Bytes(17, 0)}));
}

TEST(TalkCalls, ReplyCodesSetTheFlagsAndOnlyTheAwaitedReplyIsTaken) {
    struct Case {
        const char* what;
        std::function<void(Caller&, MacTalkKind, const Bytes&)> answer;
        int lines_run;   // of the three: call, then two more
        bool error;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"code 2: Error, the run goes on",
         [](Caller& r, MacTalkKind k, const Bytes& b) { r.link.reply(k, Reply(talk::CallIdOf(b), 2)); }, 3, true, ""},
        {"code 1 ends the run, naming the line",
         [](Caller& r, MacTalkKind k, const Bytes& b) { r.link.reply(k, Reply(talk::CallIdOf(b), 1)); }, 1, false,
         "Line 1: Count()"},
        {"a reply with another call id is taken, a second one dropped",
         [](Caller& r, MacTalkKind k, const Bytes& b) {
             // The first reply ends the waiting although its id is 7 too high. The second has the
             // right id and code 1, which would end the run, so all three lines running shows that
             // it was dropped.
             r.link.reply(k, Reply(static_cast<uint16_t>(talk::CallIdOf(b) + 7), 0));
             r.link.reply(k, Reply(talk::CallIdOf(b), 1));
         },
         3, false, ""},
        {"a cut reply is a bad call",
         [](Caller& r, MacTalkKind k, const Bytes& b) {
             // The length still says two data bytes but only one is left, so the block ends before
             // its data does.
             Bytes cut = Reply(talk::CallIdOf(b), 0, "STRING", {'a', 0});
             cut.pop_back();
             r.link.reply(k, cut);
         },
         1, false, "Line 1: Count()"},
        {"a reply with another call id alone is taken",
         [](Caller& r, MacTalkKind k, const Bytes& b) {
             // Code 2 sets the error flag, which is how the case shows that this reply was really
             // used.
             r.link.reply(k, Reply(static_cast<uint16_t>(talk::CallIdOf(b) + 1), 2));
         },
         3, true, ""},
        {"no reply: the wait times out and the line fails saying so",
         [](Caller& r, MacTalkKind, const Bytes&) { r.link.silent = true; }, 1, false,
         "The server STRAY did not answer within 60 seconds: the line did not run."},
        {"the server ends the conversation: the line fails naming it",
         [](Caller& r, MacTalkKind, const Bytes&) { r.server.conversation_ended(r.world.module("STRAY")); }, 1,
         false, "The server STRAY ended the conversation"},
        {"Stop during the wait",
         [](Caller& r, MacTalkKind, const Bytes&) { MacRunStopCommand(r.state); }, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Caller for each case starts with its own call ids, flags and message lists, so
        // no case sees what another left behind.
        Caller r;
        r.link.answer = [&](MacTalkKind k, const Bytes& b) { c.answer(r, k, b); };
        // The flags as the call's reply left them (the beeps' replies clear them).
        bool error = false;
        r.server.results_changed = [&] {
            // One poke and no box yet means that only the first line has been answered; later
            // changes of the flags are left out.
            if (r.link.pokes.size() == 1 && r.host.boxes.empty()) error = r.state.error;
        };
        r.add(r.strayCall(0, 2, {}));
        r.add(r.call(0, 9001, {}));
        r.add(r.call(0, 9001, {}));
        r.play();
        // Each 9001 line that runs leaves one box in the host, so three lines run give two boxes
        // and a run ended by the call gives none.
        EXPECT_EQ(static_cast<int>(r.host.boxes.size()), c.lines_run - 1);
        EXPECT_EQ(error, c.error);
        if (c.shown.empty()) {
            EXPECT_TRUE(r.world.shown.empty()) << r.world.shown[0];
        } else {
            ASSERT_FALSE(r.world.shown.empty());
            // rfind from position 0 tests for a prefix, so the message may go on after the
            // expected text.
            EXPECT_EQ(r.world.shown[0].rfind(c.shown, 0), 0u) << r.world.shown[0];
        }
        // However the call ended, neither the run nor the server's slot may still be waiting, or a
        // late reply could be taken for a call that is over.
        EXPECT_FALSE(r.state.waiting);
        EXPECT_FALSE(r.server.talk().slot[0].waiting);
    }
}

TEST(TalkCalls, ARefusedPokeAndAProgramNotConnectedFailTheLine) {
    {
        Caller r;
        // The link's error number comes back in brackets at the end of the first message.
        r.link.refuse = 5;
        r.add(r.strayCall(0, 2, {}));
        r.play();
        ASSERT_EQ(r.world.shown.size(), 2u);
        EXPECT_EQ(r.world.shown[0], "CvnDDESend(CVNDDE_POKE) error:\nServer.FUNCTION.perform (5)");
    }
    {
        Caller r;
        r.link.up = false;
        r.add(r.strayCall(0, 2, {}));
        r.play();
        ASSERT_EQ(r.world.shown.size(), 2u);
        EXPECT_NE(r.world.shown[0].find("module STRAY"), std::string::npos);
        // The connection is checked before anything is sent, so no block goes out.
        EXPECT_TRUE(r.link.pokes.empty());
    }
}

TEST(TalkCalls, AnObjectValueIsConvertedByItsModulesServer) {
    Caller r;
    const MacroTypeCode card = r.world.type("STRAYCARD");
    const int16_t c = r.variable(card, "C");
    const int16_t s = r.variable(mtype::kString, "S");
    // Find answers a STRAYCARD; STRING := C asks STRAY to convert it.
    r.link.answer = [&](MacTalkKind k, const Bytes& b) {
        // The function's reply spells the type in lower case, while the conversion request below
        // carries STRAYCARD: the name is matched whatever its case and sent on in the catalogue's
        // spelling.
        if (k == MacTalkKind::kFunction) r.link.reply(k, Reply(talk::CallIdOf(b), 0, "straycard", {7, 0}));
        else r.link.reply(k, Reply(talk::CallIdOf(b), 0, "STRING", {'A', 'c', 'm', 'e', 0}));
    };
    r.add(r.strayCall(c, 1, {Text("x"), Number(1)}));
    r.add(line(mcode::kExpression, mtest::expr(s, {mtest::var(':', c)})));
    r.add(r.call(0, 9044, {Text("OUT"), mtest::empty(), Var(s)}));
    ASSERT_EQ(r.play(), 1);
    EXPECT_TRUE(r.world.shown.empty()) << r.world.shown[0];
    ASSERT_EQ(r.link.pokes.size(), 2u);
    EXPECT_EQ(r.link.pokes[1].first, MacTalkKind::kObject);
    // The conversion has call id 0 although the function call before it used 0 too, so objects are
    // counted apart. Then come the source type, the wanted type and the two value bytes exactly as
    // the function returned them.
    EXPECT_EQ(r.link.pokes[1].second, cat({u16(0), Name("STRAYCARD"), Name("STRING"), u16(2), {7, 0}}));
    EXPECT_EQ(r.host.file("OUT"), "Acme\r\n");
}

// ------------------------------------------------------------------ recording

Bytes Event(uint32_t number, std::initializer_list<Bytes> args) {
    // The count is taken from the arguments given, so the tests for a wrong count put their block
    // together by hand.
    Bytes out = cat({U32(number), u16(static_cast<uint16_t>(args.size()))});
    for (const Bytes& a : args) out.insert(out.end(), a.begin(), a.end());
    return out;
}
// A record is a 16-bit kind, a 16-bit variable number, a 17-byte type name and a 16-bit data
// length, 2 + 2 + 17 + 2 = 23 bytes, followed by the data. Kind 0 is an omitted argument, 1 a
// variable and 2 a typed value.
Bytes Omitted() { return Bytes(23, 0); }
Bytes Plain(uint16_t v) { return cat({u16(1), u16(v), Bytes(19, 0)}); }
Bytes Typed(const char* type, const Bytes& data) {
    return cat({u16(2), u16(0), Name(type), u16(static_cast<uint16_t>(data.size())), data});
}

TEST(TalkRecord, AnEventBecomesAFunctionLineWithLiteralsAndVariableReferences) {
    mtest::World w;
    // The document starts without references to STRAY, so those looked up below must have been
    // added while the line was recorded.
    MacroDocument doc{w.env};
    const uint16_t stray = w.module("STRAY");
    const auto got = MacRecordEventLine(doc, w.cat, stray,
                                        Event(3, {Typed("STRING", {'a', 'b', 'c', 0}), Omitted(), Plain(101)}));
    ASSERT_TRUE(got);
    const int16_t mod = MacRefModuleId(doc, stray);
    // The ids of these references are negative, so 0 stands for not found.
    int16_t v101 = 0;
    for (const auto& e : doc.sysvars)
        if (e.sysvar == w.sysvar("STRAY", 101)) v101 = e.id;
    ASSERT_NE(mod, 0);
    ASSERT_LT(v101, 0);
    EXPECT_EQ(*got, line(mcode::kExpression,
                         mtest::expr(0, {mtest::call(':', 3, mod,
                                                     {mtest::expr(0, {mtest::text(':', "abc")}), mtest::empty(),
                                                      mtest::expr(0, {mtest::var(':', v101)})})})));
    // A text is taken to its NUL whatever the length says; other types by
    // their sizes.
    const auto text = MacRecordEventLine(doc, w.cat, stray, Event(2, {Typed("string", {'h', 'i', 0, 'x'})}));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, line(mcode::kExpression, mtest::expr(0, {mtest::call(':', 2, mod, {Text("hi")})})));
    // Function 1 takes a STRING and a NUMBER in the calls above, yet four arguments of other types
    // are recorded as they come: the event is not checked against the function's parameters.
    const auto num = MacRecordEventLine(doc, w.cat, stray,
                                        Event(1, {Typed("NUMBER", Double(2.5)), Typed("DATE", U32(9)),
                                                  Typed("TIME", u16(60)), Typed("FLAG", u16(1))}));
    ASSERT_TRUE(num);
    EXPECT_EQ(*num, line(mcode::kExpression,
                         mtest::expr(0, {mtest::call(':', 1, mod,
                                                     {Number(2.5), mtest::expr(0, {mtest::literal(':', mtype::kDate, U32(9))}),
                                                      mtest::expr(0, {mtest::literal(':', mtype::kTime, u16(60))}),
                                                      mtest::expr(0, {mtest::literal(':', mtype::kFlag, u16(1))})})})));
}

TEST(TalkRecord, ABadEventAddsNoLine) {
    mtest::World w;
    MacroDocument doc{w.env};
    const uint16_t stray = w.module("STRAY");
    // The record still claims two data bytes after the last one is removed.
    Bytes cut = Event(2, {Typed("STRING", {'a', 0})});
    cut.pop_back();
    // Most blocks break a single rule. The last has 2 in its low 16 bits, a function the module
    // does have, so cutting the number down to 16 bits would wrongly give a valid line.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"shorter than its header", {1, 0, 0}},
        {"a record cut", cut},
        {"count above the records", cat({U32(2), u16(2), Omitted()})},
        {"a variable the module lacks", Event(2, {Plain(555)})},
        {"an object type", Event(2, {Typed("STRAYCARD", {1, 0})})},
        {"a NUMBER of four bytes", Event(2, {Typed("NUMBER", U32(1))})},
        {"a type name without NUL", cat({U32(2), u16(1), u16(2), u16(0), Bytes(17, 'A'), u16(0)})},
        {"an unknown kind", cat({U32(2), u16(1), u16(7), Bytes(21, 0)})},
        {"an event number above 16 bits", Event(0x10002, {})},
    };
    for (const auto& [what, block] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(MacRecordEventLine(doc, w.cat, stray, block));
    }
}

}  // namespace
