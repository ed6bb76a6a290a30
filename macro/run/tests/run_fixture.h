// What the run tests share: a host that records what the built-ins asked
// of the desktop, a pump that acts on the run at a given message, and a
// world with the own module to build macros in.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "macro/engine/tests/test_util.h"
#include "macro/run/logic/builtins.h"
#include "macro/run/logic/runloop.h"
#include "macro/run/logic/runserver.h"
#include "platform/cvntools.h"

namespace runtest {

using mtest::Bytes;

// Stands in for the desktop and the message loop so that a macro can be built, played and checked
// inside one test. Player owns all the parts: its helpers append lines to the document, and play()
// takes them through begin, loop and end. The run server is built from the state, the built-ins
// and FakeHost, which keeps what they write in plain members for the test to read. FakePump
// numbers the messages the loop takes, so a test can step in at an exact point. Set the host's
// answers and the hooks before play().
struct FakeHost : zmacro::MacBuiltinHost {
    std::vector<std::string> boxes;
    zmacro::MacBoxAnswer answer = zmacro::MacBoxAnswer::kOk;
    std::map<std::string, std::string> profile;     // "file|section|key"
    std::map<std::string, std::vector<uint8_t>> files;
    std::string clipboard;
    bool clipboard_text = false;
    int menu_choice = 0;
    int waits = 0;
    // Runs inside wait_for_user; a test uses it to press Stop while a macro waits.
    std::function<void()> on_wait;

    zmacro::MacBoxAnswer box(zmacro::MacBox, const std::string& caption, const std::string& text) override {
        boxes.push_back(caption + "|" + text);
        return answer;
    }
    bool input_text(const std::string&, const std::string&, std::string* text) override {
        *text = "typed";
        return true;
    }
    bool input_date(const std::string&, const std::string&, int32_t* day) override {
        *day = 1;
        return true;
    }
    bool input_time(const std::string&, const std::string&, int16_t* m) override {
        *m = 1;
        return true;
    }
    void beep() override { boxes.push_back("beep"); }
    // A fixed day, 1 March 1996, and below it a fixed time, 13 * 60 + 5 = 785 minutes or 1:05 pm,
    // keep texts made from them the same on any day.
    int32_t today() override { return DATETOJULIAN(1, 3, 1996); }
    int16_t now() override { return 13 * 60 + 5; }
    std::string profile_read(const std::string& f, const std::string& s, const std::string& k) override {
        // operator[] adds an empty entry for a missing key, so a key that was not written reads as
        // empty text.
        return profile[f + "|" + s + "|" + k];
    }
    bool profile_write(const std::string& f, const std::string& s, const std::string& k,
                       const std::string& v) override {
        profile[f + "|" + s + "|" + k] = v;
        return true;
    }
    zmacro::MacClipboard clipboard_put(const std::string& t) override {
        clipboard = t;
        clipboard_text = true;
        return zmacro::MacClipboard::kOk;
    }
    zmacro::MacClipboard clipboard_get(std::string* t) override {
        // The flag is separate from the text, so an empty text that was put can be told from a
        // clipboard without text.
        if (!clipboard_text) return zmacro::MacClipboard::kNoText;
        *t = clipboard;
        return zmacro::MacClipboard::kOk;
    }
    bool file_append_line(const std::string& name, bool append, const std::string& text) override {
        // Creates the file when the name is new, whether or not append is set.
        std::vector<uint8_t>& f = files[name];
        if (!append) f.clear();
        f.insert(f.end(), text.begin(), text.end());
        f.push_back('\r');
        f.push_back('\n');
        return true;
    }
    bool read_file(const std::string& name, std::vector<uint8_t>* bytes) override {
        auto it = files.find(name);
        if (it == files.end()) return false;
        *bytes = it->second;
        return true;
    }
    bool write_file(const std::string& name, const std::vector<uint8_t>& bytes) override {
        files[name] = bytes;
        return true;
    }
    std::string user(int which) override { return which == 0 ? "ALEX" : "Alex Example"; }
    // The choice is an index from 0 and is not checked against the menu, so the test must pick one
    // that exists.
    int menu_show(const std::string&, const MacroMenu&, int) override { return menu_choice; }
    void wait_for_user() override {
        ++waits;
        // The count goes up first, so the hook sees the wait it belongs to.
        if (on_wait) on_wait();
    }
    bool launch(const std::string&) override { return false; }
    std::vector<std::string> bars;
    void toolbar_load(uint16_t bar, const std::string& file) override {
        bars.push_back(std::to_string(bar) + " " + file);
    }
    int progress = -1;   // -1 none, else the cancelled flag
    bool progress_open(bool) override {
        // One progress window at a time: a second open fails and leaves the first as it was.
        if (progress >= 0) return false;
        progress = 0;
        return true;
    }
    bool progress_close() override {
        // Read before the reset, so that closing with none open answers false.
        const bool open = progress >= 0;
        progress = -1;
        return open;
    }
    bool progress_text(const std::string&) override { return progress >= 0; }
    bool progress_percent(int) override { return progress >= 0; }
    // Passes on all three states: -1 none, 0 open, 1 cancelled.
    int progress_cancelled() override { return progress; }
    std::set<std::string> dde_servers;   // "SERVICE|TOPIC" pairs that answer
    std::vector<std::string> dde_calls;
    bool dde_answers(const std::string& service, const std::string& topic) const {
        return dde_servers.count(service + "|" + topic) != 0;
    }
    bool dde_test(const std::string& service, const std::string& topic) override {
        // Logged before the answer is known, here and in the calls below, so the log also holds
        // transactions that fail. An empty log proves that the built-in did not reach the host.
        dde_calls.push_back("test " + service + "|" + topic);
        return dde_answers(service, topic);
    }
    bool dde_execute(const std::string& service, const std::string& topic, const std::string& command) override {
        dde_calls.push_back("execute " + command);
        return dde_answers(service, topic);
    }
    bool dde_poke(const std::string& service, const std::string& topic, const std::string& item,
                  const std::string& text) override {
        dde_calls.push_back("poke " + item + "=" + text);
        return dde_answers(service, topic);
    }
    bool dde_request(const std::string& service, const std::string& topic, const std::string& item,
                     std::string* data) override {
        dde_calls.push_back("request " + item);
        // On failure *data is left as the caller had it.
        if (!dde_answers(service, topic)) return false;
        *data = "data of " + item;
        return true;
    }

    std::string file(const std::string& name) const {
        // find instead of operator[], which a const method cannot use. A missing file and an empty
        // one both give an empty text.
        auto it = files.find(name);
        return it == files.end() ? std::string() : std::string(it->second.begin(), it->second.end());
    }
};

// Counts the messages the loop takes; `act` runs at each with its number.
struct FakePump : zmacro::MacRunPump {
    // Polls and waits share one running number, polls + waits, raised before act is called; the
    // first message is therefore 1.
    int polls = 0, waits = 0;
    std::vector<int> moves;
    std::function<void(int taken)> act;
    void poll() override {
        ++polls;
        if (act) act(polls + waits);
    }
    void wait() override {
        ++waits;
        if (act) act(polls + waits);
    }
    void moved(int, int now) override { moves.push_back(now); }
};

// A macro in the own module's world, played with the fake host and pump.
struct Player {
    // The order of the members matters: they are initialised as declared, so world must come
    // before doc, and state, builtins and host before the server built from them.
    mtest::World world;
    zmacro::MacRunState state;
    zmacro::MacBuiltins builtins;
    FakeHost host;
    FakePump pump;
    zmacro::MacRunServer server{state, builtins, host};
    MacroDocument doc{world.env};
    int16_t own = 0;

    Player() {
        // The world now points into this Player. A copied Player would have a world that still
        // points at the first one's server, so use it in place.
        world.env.server = &server;
        // The reference to the own module that call() puts into each built-in call.
        own = MacRefAddModule(doc, world.module("CVNMACRO"), 0);
    }
    int16_t sysvar(uint32_t number) { return MacRefAddSysVar(doc, world.sysvar("CVNMACRO", number), 0); }
    int16_t variable(MacroTypeCode type, const char* name) { return MacVarAdd(doc, {type, name}); }
    int16_t label(int16_t at, const char* name) { return MacLabelAdd(doc, {at, name}); }
    // ASSERT_GE returns from add() alone; after a failure the test marks itself failed but goes on
    // to its next line.
    void add(const Bytes& line) { ASSERT_GE(mtest::add_line(doc, line), 0); }
    // A calculation line calling a built-in: result := F(args).
    Bytes call(int16_t result, uint16_t key, std::initializer_list<Bytes> args) {
        // A result of 0 means that the answer is not stored; other values are the ids that
        // variable() or sysvar() gave.
        return mtest::line(mcode::kExpression, mtest::expr(result, {mtest::call(':', key, own, args)}));
    }
    int play() {
        // Answers 0 when the run cannot begin, and then skips the loop and the end. Otherwise the
        // end follows the loop before its result is handed back.
        if (!zmacro::MacRunBegin(state, doc)) return 0;
        const int r = zmacro::MacRunLoop(state, doc, pump);
        zmacro::MacRunEnd(state, doc);
        return r;
    }
};

// Text, Number and Var wrap one term as a whole expression without a target, the form arguments
// take. The ':' marks the first term; later terms carry their operator, such as '+'.
inline Bytes Text(const std::string& s) { return mtest::expr(0, {mtest::text(':', s)}); }
inline Bytes Number(double v) { return mtest::expr(0, {mtest::number(':', v)}); }
inline Bytes Var(int16_t id) { return mtest::expr(0, {mtest::var(':', id)}); }

}  // namespace runtest
