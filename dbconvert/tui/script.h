// The converter's test seam: a backend that takes its input from a script
// instead of the console and dumps the screen as text, and the log the
// dumps go to. ZCONVERT.EXE uses them when its environment names a script
// (ZCONVERT_SCRIPT) or a screen log (ZCONVERT_SCREENS).
//
// Script, one command a line ("#" starts a comment line):
//   clock YYYY-MM-DD HH:MM  the wall clock the run starts at (before any
//                           input; without it, the time the script began)
//   key NAME ...            keys: Enter Esc Tab Space Backspace Up Down
//                           Left Right Home End PgUp PgDn Ins Del F1-F12,
//                           a single character, or one of them after
//                           Shift+, Ctrl+ or Alt+ (Shift+Tab, Ctrl+A)
//   type TEXT               the characters after the blank, one key each
//   click COL ROW [right]   a button pressed and released on a cell
//   double COL ROW [right]  two clicks in the double-click time
//   wait MS                 the next input comes that much later
//   dump LABEL              the screen into the log once the program
//                           waits for input (all input before it taken)
//   trace LABEL             every screen shown from when the input before
//                           it is taken until the program waits for more,
//                           into the log as "LABEL 1", "LABEL 2", ...
// The clock is the script's own (the tests' fake clock, put into the tools
// library while the backend lives): it moves only while the program waits
// (for the click time, a held button or the next input), so a run shows
// the same screens each time. When the script has run out and the program
// waits for more, it gets Esc keys; after kEscapes of them the run is
// stuck and the backend's stuck handler is called.
//
// Screen log: each screen is a head line "=== LABEL", a line "cursor COL
// ROW SHAPE" (hidden, underline or block), the 25 rows of characters as
// UTF-8 (code page 437), a line "--- attributes" and the 25 rows of
// attributes as two hex digits a cell.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "dbconvert/tui/backend.h"

namespace testsupport {
class FakeClock;
}

namespace tui {

// The key a printable ASCII character is typed with (its virtual key and
// Shift); false for any other character.
bool ScriptCharacterKey(char c, uint16_t& virtualKey, uint32_t& state);

class ScreenLog {
public:
    // Appends to the file at path (made empty first).
    explicit ScreenLog(std::string path);
    bool write(const std::string& label, const TuiScreen& screen);
    static std::string Format(const std::string& label, const TuiScreen& screen);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Keeps what a run showed on any backend: the screen the user looked at
// when the program last waited for input, and the last screen shown.
class ScreenKeeper final : public TuiBackend {
public:
    explicit ScreenKeeper(TuiBackend& inner) : inner_(inner) {}

    void Present(const TuiScreen& screen) override;
    bool WaitInput(uint32_t ms) override;
    bool ReadInput(TuiInputRecord& record) override { return inner_.ReadInput(record); }
    bool HasMouse() const override { return inner_.HasMouse(); }

    const TuiScreen& waited() const { return waited_; }
    const TuiScreen& shown() const { return shown_; }

private:
    TuiBackend& inner_;
    TuiScreen waited_, shown_;
};

class ScriptBackend final : public TuiBackend {
public:
    static constexpr int kEscapes = 20;
    static constexpr uint32_t kShortWait = 1000;

    ~ScriptBackend() override;
    ScriptBackend(const ScriptBackend&) = delete;
    ScriptBackend& operator=(const ScriptBackend&) = delete;

    // The backend for a script's text, its dumps going to log (may be
    // null); null with the line and its fault in error when a line is bad.
    // It installs its clock in the tools library while it lives.
    static std::unique_ptr<ScriptBackend> Parse(const std::string& text, ScreenLog* log, std::string& error);

    void Present(const TuiScreen& screen) override;
    bool WaitInput(uint32_t ms) override;
    bool ReadInput(TuiInputRecord& record) override;
    bool HasMouse() const override { return true; }

    // Called when the program still waits after kEscapes Esc keys.
    std::function<void()> onStuck;
    // The screen as last shown.
    const TuiScreen& shown() const { return shown_; }
    // Whether the script ran out while the program waited.
    bool ranOut() const { return escapes_ > 0; }

private:
    struct Item {
        enum Kind { kRecord, kDump, kTrace } kind = kRecord;
        uint64_t at = 0;  // script milliseconds
        TuiInputRecord record;
        std::string label;
    };
    ScriptBackend();
    bool Due() const;
    uint64_t Now() const;  // script milliseconds

    std::deque<Item> items_;
    TuiScreen shown_;
    ScreenLog* log_ = nullptr;
    std::unique_ptr<testsupport::FakeClock> clock_;
    uint64_t start_ = 0;  // the clock's count when the script began
    int escapes_ = 0;
    std::string trace_;  // the label while screens are traced
    int traced_ = 0;
};

}  // namespace tui
