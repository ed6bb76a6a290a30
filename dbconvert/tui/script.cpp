// The test seam's script backend and screen log; see dbconvert/tui/script.h.
#include "dbconvert/tui/script.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "dbconvert/tui/conkeys.h"
#include "dbconvert/tui/cp437.h"
#include "platform/cvntools.h"
#include "testsupport/fakeclock.h"

namespace tui {

namespace {

// Plays a text script to the text screen as if it were a live console, and logs what the screen
// shows. Parse turns the script's lines into items stamped in milliseconds of script time, and
// makes a fake clock once the whole text is accepted. The reader then drives playback: WaitInput
// moves that clock towards the front item, writes dumps and supplies Esc when the script is used
// up, while ReadInput hands over records that are due. Items leave from the front only, so script
// order holds even between equal times. ScreenKeeper wraps another backend and remembers the
// screen of the last long wait.
constexpr uint32_t kPressMs = 20;
// Together with the press this must stay inside the reader's click window of 5 ticks of 55 ms (275
// ms), or a double click would be read as two single ones.
constexpr uint32_t kBetweenClicksMs = 60;
// Longer than the 275 ms click window, so that a click on the script's next line is not counted
// together with this one.
constexpr uint32_t kQuietMs = 500;

// A key that scripts call by name, matched with exact case; character is 0 for keys that produce
// none, such as the arrows.
struct NamedKey {
    const char* name;
    uint16_t virtualKey;
    char16_t character;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", vk::kReturn, 13}, {"Esc", vk::kEscape, 27}, {"Tab", vk::kTab, 9},     {"Space", vk::kSpace, ' '},
    {"Backspace", vk::kBack, 8}, {"Up", vk::kUp, 0},      {"Down", vk::kDown, 0},   {"Left", vk::kLeft, 0},
    {"Right", vk::kRight, 0},   {"Home", vk::kHome, 0},   {"End", vk::kEnd, 0},     {"PgUp", vk::kPrior, 0},
    {"PgDn", vk::kNext, 0},     {"Ins", vk::kInsert, 0},  {"Del", vk::kDelete, 0},
};

TuiInputRecord KeyRecord(uint16_t virtualKey, char16_t character, uint32_t state, bool down) {
    TuiInputRecord r;
    r.type = TuiInputRecord::kKey;
    r.keyDown = down;
    r.virtualKey = virtualKey;
    r.character = character;
    r.controlState = state;
    return r;
}

}  // namespace

// Gives the key and Shift state that type a printable ASCII character: 'a' gives key 65 without
// Shift, 'A' gives key 65 with it. Punctuation succeeds with virtualKey 0, so there the character
// alone identifies the key. Returns false outside 32 to 126 and then leaves the outputs untouched.
bool ScriptCharacterKey(char c, uint16_t& virtualKey, uint32_t& state) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) return false;
    state = 0;
    virtualKey = 0;
    if (c >= 'a' && c <= 'z') virtualKey = static_cast<uint16_t>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') virtualKey = static_cast<uint16_t>(c), state = kShift;
    else if (c >= '0' && c <= '9') virtualKey = static_cast<uint16_t>(c);
    else if (c == ' ') virtualKey = vk::kSpace;
    return true;
}

namespace {

// A key name with its Shift+, Ctrl+ and Alt+ parts.
bool ParseKey(std::string name, uint16_t& virtualKey, char16_t& character, uint32_t& state) {
    state = 0;
    // Prefixes are stripped until none is left, so they may come in any order, as in
    // "Ctrl+Shift+Left".
    for (;;) {
        if (name.rfind("Shift+", 0) == 0) state |= kShift, name.erase(0, 6);
        else if (name.rfind("Ctrl+", 0) == 0) state |= kLeftCtrl, name.erase(0, 5);
        else if (name.rfind("Alt+", 0) == 0) state |= kLeftAlt, name.erase(0, 4);
        else break;
    }
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name) {
            // A named key keeps its table character whatever the modifiers; they show only in
            // state.
            virtualKey = k.virtualKey;
            character = k.character;
            return true;
        }
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = std::atoi(name.c_str() + 1);
        // Rebuilding the name from the number rejects what atoi lets through: "F05" and "F5x" both
        // give 5 but differ from "F5". A lone "F" is too short for this branch and is handled as a
        // letter below.
        if (n >= 1 && n <= 12 && name == "F" + std::to_string(n)) {
            virtualKey = static_cast<uint16_t>(vk::kF1 + n - 1);
            character = 0;
            return true;
        }
    }
    if (name.size() != 1) return false;
    // Shift implied by a capital is kept apart, because it counts only when neither Ctrl nor Alt
    // is held: "A" carries Shift, "Ctrl+A" does not.
    uint32_t typed = 0;
    if (!ScriptCharacterKey(name[0], virtualKey, typed)) return false;
    char c = name[0];
    if ((state & (kLeftCtrl | kLeftAlt)) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Ctrl with a letter gives its control character: "Ctrl+c" is raised to 'C' (67), less '@'
    // (64) makes 3. Ctrl is tested first, so it decides the character when Alt is held too.
    if (state & kLeftCtrl) character = (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - '@') : 0;
    else if (state & kLeftAlt) character = 0;
    else character = static_cast<unsigned char>(c), state |= typed;
    // With Ctrl or Alt, punctuation would have neither a key code nor a character to identify it,
    // so the name is refused.
    if (virtualKey == 0 && (state & (kLeftCtrl | kLeftAlt))) return false;
    return true;
}

bool ParseNumber(std::istringstream& in, int& value) { return static_cast<bool>(in >> value); }

}  // namespace

// ------------------------------------------------------------ screen log

ScreenLog::ScreenLog(std::string path) : path_(std::move(path)) { std::ofstream(path_, std::ios::trunc); }

// One log entry: the label, the cursor, 25 rows of text as UTF-8, then 25 rows of attributes with
// two hex digits a cell, so 0x1F prints as "1F". A hidden cursor is recognised by its place off
// the screen, not by a flag.
std::string ScreenLog::Format(const std::string& label, const TuiScreen& s) {
    std::string out = "=== " + label + "\n";
    const bool visible =
        s.cursorCol >= 0 && s.cursorCol < kScreenColumns && s.cursorRow >= 0 && s.cursorRow < kScreenRows;
    out += "cursor " + std::to_string(s.cursorCol) + " " + std::to_string(s.cursorRow) + " " +
           (!visible ? "hidden" : s.cursorBlock ? "block" : "underline") + "\n";
    for (int row = 0; row < kScreenRows; ++row) {
        std::string bytes;
        for (int col = 0; col < kScreenColumns; ++col) bytes += static_cast<char>(s.at(col, row).ch);
        out += Cp437ToUtf8(bytes) + "\n";
    }
    out += "--- attributes\n";
    static const char kHex[] = "0123456789ABCDEF";
    for (int row = 0; row < kScreenRows; ++row) {
        for (int col = 0; col < kScreenColumns; ++col) {
            const uint8_t a = s.at(col, row).attr;
            out += kHex[a >> 4];
            out += kHex[a & 15];
        }
        out += "\n";
    }
    return out;
}

// The file is opened for appending on each call, so entries add up after the constructor has
// emptied it; binary mode keeps the line ends as "\n".
bool ScreenLog::write(const std::string& label, const TuiScreen& screen) {
    std::ofstream f(path_, std::ios::app | std::ios::binary);
    f << Format(label, screen);
    return static_cast<bool>(f);
}

// --------------------------------------------------------- screen keeper

void ScreenKeeper::Present(const TuiScreen& screen) {
    shown_ = screen;
    inner_.Present(screen);
}

bool ScreenKeeper::WaitInput(uint32_t ms) {
    // Only a long wait counts as the program being ready for input; short ones, as inside a click,
    // leave the remembered screen alone.
    if (ms >= ScriptBackend::kShortWait) waited_ = shown_;
    return inner_.WaitInput(ms);
}

// -------------------------------------------------------- script backend

ScriptBackend::ScriptBackend() = default;
ScriptBackend::~ScriptBackend() = default;

std::unique_ptr<ScriptBackend> ScriptBackend::Parse(const std::string& text, ScreenLog* log, std::string& error) {
    std::unique_ptr<ScriptBackend> b(new ScriptBackend());
    b->log_ = log;
    CVNWALLTIME now;
    // The real date and time serve as the start unless a clock line replaces them.
    CVNGETWALLTIME(&now);
    int32_t startDay = DATETOJULIAN(now.day, now.month, now.year);
    int startMinutes = now.hour * 60 + now.minute;
    // Script time in milliseconds from the start. The key and mouse helpers stamp items with its
    // current value; only clicks and wait lines move it on.
    uint64_t at = 0;
    bool inputSeen = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Returns a null pointer that converts to Parse's result, so a command can report its error
    // and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(number) + ": " + why;
        return nullptr;
    };
    // Queues a press and its release at the same time and does not advance it, so all keys up to
    // the next click or wait fall due together.
    auto key = [&](uint16_t virtualKey, char16_t character, uint32_t state) {
        Item down;
        down.at = at;
        down.record = KeyRecord(virtualKey, character, state, true);
        b->items_.push_back(down);
        Item up = down;
        up.record.keyDown = false;
        b->items_.push_back(up);
    };
    auto mouse = [&](int col, int row, uint32_t buttons) {
        Item m;
        m.at = at;
        m.record.type = TuiInputRecord::kMouse;
        m.record.col = static_cast<int16_t>(col);
        m.record.row = static_cast<int16_t>(row);
        m.record.buttons = buttons;
        b->items_.push_back(m);
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string command;
        if (!(in >> command) || command[0] == '#') continue;
        if (command == "clock") {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0;
            std::string date, time;
            in >> date >> time;
            // There is one start time for the whole script, applied after parsing, so a clock line
            // further down could not take effect between two inputs.
            if (inputSeen) return fail("the clock is set before any input");
            // The month is checked before DAYSINMONTH is called with it; the order of these tests
            // matters.
            if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &mo, &d) != 3 ||
                std::sscanf(time.c_str(), "%d:%d", &h, &mi) != 2 || mo < 1 || mo > 12 || d < 1 ||
                d > DAYSINMONTH(mo, y) || h < 0 || h > 23 || mi < 0 || mi > 59)
                return fail("clock YYYY-MM-DD HH:MM");
            startDay = DATETOJULIAN(d, mo, y);
            startMinutes = h * 60 + mi;
        } else if (command == "key") {
            std::string name;
            bool any = false;
            while (in >> name) {
                uint16_t virtualKey = 0;
                char16_t character = 0;
                uint32_t state = 0;
                if (!ParseKey(name, virtualKey, character, state)) return fail("no key " + name);
                key(virtualKey, character, state);
                any = true;
            }
            if (!any) return fail("key NAME ...");
            inputSeen = true;
        } else if (command == "type") {
            // Skips the command and the one separator after it; everything beyond is typed,
            // further spaces included. A bare "type" puts from past the end and types nothing.
            const size_t from = line.find("type") + 5;
            const std::string typed = from < line.size() ? line.substr(from) : std::string();
            for (char c : typed) {
                uint16_t virtualKey = 0;
                uint32_t state = 0;
                if (!ScriptCharacterKey(c, virtualKey, state)) return fail("type takes printable ASCII");
                key(virtualKey, static_cast<unsigned char>(c), state);
            }
            inputSeen = true;
        } else if (command == "click" || command == "double") {
            int col = 0, row = 0;
            if (!ParseNumber(in, col) || !ParseNumber(in, row) || col < 0 || col >= kScreenColumns || row < 0 ||
                row >= kScreenRows)
                return fail(command + " COL ROW [right]");
            std::string which;
            in >> which;
            if (!which.empty() && which != "right") return fail(command + " COL ROW [right]");
            const uint32_t button = which == "right" ? kRightButton : kLeftButton;
            // A double click starting at 0 presses at 0, releases at 20, presses at 80 and
            // releases at 100; the quiet time then moves the script to 600.
            for (int n = command == "double" ? 2 : 1; n > 0; --n) {
                mouse(col, row, button);
                at += kPressMs;
                mouse(col, row, 0);
                if (n > 1) at += kBetweenClicksMs;
            }
            at += kQuietMs;
            inputSeen = true;
        } else if (command == "wait") {
            int ms = 0;
            if (!ParseNumber(in, ms) || ms < 0) return fail("wait MS");
            at += static_cast<uint64_t>(ms);
        } else if (command == "dump" || command == "trace") {
            Item d;
            d.kind = command == "dump" ? Item::kDump : Item::kTrace;
            d.at = at;
            // The label is the whole rest of the line, inner spaces included.
            std::getline(in >> std::ws, d.label);
            if (d.label.empty()) return fail(command + " LABEL");
            b->items_.push_back(d);
        } else {
            return fail("no command " + command);
        }
    }
    b->clock_ = std::make_unique<testsupport::FakeClock>();
    b->clock_->SetDay(startDay, startMinutes);
    // Taken after SetDay, so that script time begins at 0 whatever tick count the chosen day
    // gives.
    b->start_ = b->clock_->ticks();
    return b;
}

uint64_t ScriptBackend::Now() const { return clock_->ticks() - start_; }

// True only for an input record at the front whose time has come. A dump or trace at the front
// holds back the records behind it until it is dealt with.
bool ScriptBackend::Due() const {
    return !items_.empty() && items_.front().kind == Item::kRecord && items_.front().at <= Now();
}

void ScriptBackend::Present(const TuiScreen& screen) {
    shown_ = screen;
    // While a trace runs, every presented screen is logged under its label and a running number:
    // "menu 1", "menu 2".
    if (!trace_.empty() && log_) log_->write(trace_ + " " + std::to_string(++traced_), screen);
}

bool ScriptBackend::WaitInput(uint32_t ms) {
    // A long wait ends the trace, so it covers the screens drawn between taking an input and
    // waiting for the next.
    if (ms >= kShortWait) trace_.clear();
    for (;;) {
        if (Due()) return true;
        if (!items_.empty() && items_.front().kind == Item::kDump) {
            if (ms < kShortWait) break;  // inside a click or a held button: not waiting for input
            // Writes the screen last presented, then looks again, since another dump or a due
            // record may follow.
            if (log_) log_->write(items_.front().label, shown_);
            items_.pop_front();
            continue;
        }
        if (!items_.empty()) {
            // Stops the clock at a coming record instead of running past it: with 20 ms to go and
            // ms at 55 it advances 20 and answers true; with 500 to go it advances 55 and answers
            // false.
            clock_->Advance(std::min<uint64_t>(ms, items_.front().at - Now()));
            return Due();
        }
        if (ms < kShortWait) break;
        // Once the script is used up, each long wait is answered with an Esc so that the program
        // can back out of its screens. After kEscapes of them onStuck is called, if set, and the
        // wait simply times out.
        if (escapes_ >= kEscapes) {
            if (onStuck) onStuck();
            break;
        }
        ++escapes_;
        Item esc;
        // Stamped with the present time, so the next ReadInput finds it due.
        esc.at = Now();
        esc.record = KeyRecord(vk::kEscape, 27, 0, true);
        items_.push_back(esc);
        esc.record.keyDown = false;
        items_.push_back(esc);
        return true;
    }
    // Time passes even when nothing comes, so callers that measure by this clock still see their
    // wait run out.
    clock_->Advance(ms);
    return false;
}

bool ScriptBackend::ReadInput(TuiInputRecord& record) {
    // Traces are taken here, just before the record that follows them, so the screens that record
    // causes are logged. Of several in a row the last one counts.
    while (!items_.empty() && items_.front().kind == Item::kTrace) {
        trace_ = items_.front().label;
        traced_ = 0;
        items_.pop_front();
    }
    if (!Due()) return false;
    record = items_.front().record;
    items_.pop_front();
    return true;
}

}  // namespace tui
