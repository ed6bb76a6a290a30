// What the text-screen tests share: a scripted backend of timed console
// records on the fake clock, a Tui over a store pool, and dumps of screen
// cells (characters as UTF-8 through code page 437, attributes in hex).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "dbconvert/tui/backend.h"
#include "dbconvert/tui/conkeys.h"
#include "dbconvert/tui/cp437.h"
#include "dbconvert/tui/dialog.h"
#include "dbconvert/tui/script.h"
#include "dbconvert/tui/tui.h"
#include "testsupport/fakeclock.h"

namespace tuitest {

using namespace tui;

// Console records at times on the fake clock. Each record comes at the
// script's time when it is added; After moves that time on. Waiting moves
// the clock to the next record or to the end of the wait. When the script has
// run out, short waits (the click window, a held button) just pass; a longer
// wait answers Esc and counts it, so a run that wants more input ends.
class ScriptedBackend final : public TuiBackend {
public:
    explicit ScriptedBackend(testsupport::FakeClock& clock) : clock_(clock), time_(clock.ticks()) {}

    ScriptedBackend& After(uint32_t ms) {
        time_ = std::max(time_, clock_.ticks()) + ms;
        return *this;
    }
    ScriptedBackend& Record(const TuiInputRecord& r) {
        records_.push_back({std::max(time_, clock_.ticks()), r});
        return *this;
    }
    ScriptedBackend& KeyDown(uint16_t vk, char16_t ch = 0, uint32_t state = 0, bool down = true) {
        TuiInputRecord r;
        r.type = TuiInputRecord::kKey;
        r.keyDown = down;
        r.virtualKey = vk;
        r.character = ch;
        r.controlState = state;
        return Record(r);
    }
    ScriptedBackend& KeyUp(uint16_t vk, char16_t ch = 0, uint32_t state = 0) { return KeyDown(vk, ch, state, false); }
    // A key pressed and released.
    ScriptedBackend& Key(uint16_t vk, char16_t ch = 0, uint32_t state = 0) {
        return KeyDown(vk, ch, state).KeyUp(vk, ch, state);
    }
    ScriptedBackend& Ctrl(char letter) { return Key(static_cast<uint16_t>(letter), letter - '@', kLeftCtrl); }
    ScriptedBackend& Shift(uint16_t vk) { return Key(vk, 0, kShift); }
    // Characters as a keyboard types them.
    ScriptedBackend& Type(const std::string& text) {
        for (char c : text) {
            uint16_t vk = 0;
            uint32_t state = 0;
            if (c == '\r') vk = vk::kReturn;
            else ScriptCharacterKey(c, vk, state);
            Key(vk, static_cast<unsigned char>(c), state);
        }
        return *this;
    }
    ScriptedBackend& Mouse(int col, int row, uint32_t buttons) {
        TuiInputRecord r;
        r.type = TuiInputRecord::kMouse;
        r.col = static_cast<int16_t>(col);
        r.row = static_cast<int16_t>(row);
        r.buttons = buttons;
        return Record(r);
    }
    // A press and its release 20 ms later, then a quiet half second.
    ScriptedBackend& Click(int col, int row, uint32_t button = kLeftButton) {
        Mouse(col, row, button).After(20).Mouse(col, row, 0);
        return After(500);
    }
    ScriptedBackend& DoubleClick(int col, int row, uint32_t button = kLeftButton) {
        Mouse(col, row, button).After(20).Mouse(col, row, 0).After(60);
        Mouse(col, row, button).After(20).Mouse(col, row, 0);
        return After(500);
    }

    void Present(const TuiScreen& screen) override {
        ++presents;
        shown = screen;
    }
    bool WaitInput(uint32_t ms) override {
        ++waits;
        if (records_.empty() && ms < kShortWait) {
            clock_.Advance(ms);
            return false;
        }
        if (records_.empty()) {
            if (++exhausted > 100) {
                ADD_FAILURE() << "the script ran out and the run did not end";
                std::abort();
            }
            After(0).Key(vk::kEscape, 27);
            return true;
        }
        const uint64_t now = clock_.ticks();
        if (records_.front().at <= now) return true;
        clock_.Advance(std::min<uint64_t>(ms, records_.front().at - now));
        return records_.front().at <= clock_.ticks();
    }
    bool ReadInput(TuiInputRecord& record) override {
        if (records_.empty() || records_.front().at > clock_.ticks()) return false;
        record = records_.front().record;
        records_.pop_front();
        return true;
    }
    bool HasMouse() const override { return mouse; }

    static constexpr uint32_t kShortWait = 1000;
    bool mouse = true;
    int presents = 0;
    int waits = 0;
    int exhausted = 0;
    TuiScreen shown;

private:
    struct Timed {
        uint64_t at;
        TuiInputRecord record;
    };
    testsupport::FakeClock& clock_;
    uint64_t time_;
    std::deque<Timed> records_;
};

// Colours that tell every role apart in a dump.
inline TuiColourSet TestColours() {
    TuiColourSet c;
    for (uint16_t& a : c.attributes) a = 0x07;
    c.attributes[kRoleTitleLine] = 0x1F;
    c.attributes[kRoleStatusLine] = 0x30;
    c.attributes[kRoleThirdLine] = 0x17;
    c.attributes[kRoleShadow] = 0x08;
    c.dialog1 = {0x70, 0x74, 0x1F, 0x1E, 0x78, 0x3F};
    c.dialog2 = {0x4F, 0x4E, 0x2F, 0x2E, 0x47, 0x5F};
    c.dialog3 = {0x60, 0x64, 0x0F, 0x0E, 0x68, 0x50};
    return c;
}

class TuiTest : public ::testing::Test {
protected:
    TuiTest() {
        tui.TuiColours = TestColours();
        tui.DlgColours1 = tui.TuiColours.dialog1;
        tui.DlgColours2 = tui.TuiColours.dialog2;
        tui.DlgColours3 = tui.TuiColours.dialog3;
        ScrClear(tui.screen, ' ', 0x07);
    }

    // Draws one element alone at the first inner cell (1, 1) of a dialog at
    // (0, 0) in colour set 1.
    void DrawAlone(uint16_t kind, void* data, bool focused = false, bool enabled = true) {
        TuiElement e;
        DlgInitElement(e, 0, 0, 1, 0, 0, kind, data, -1, -1, -1, -1);
        TuiDialog d;
        DlgInitDialog(d, 0, 0, 20, 60, &tui.DlgColours1, 1, 1, 0, &e);
        DlgKindOps(kind)->draw(tui, d, e, focused, enabled);
    }

    testsupport::FakeClock clock{1990, 1, 1, 9, 0};
    store::StorePool pool;
    store::StoreLang lang{pool};
    ScriptedBackend input{clock};
    Tui tui{pool, lang, input};
};

// The characters of n cells from (col, row), as UTF-8.
inline std::string Text(const TuiScreen& s, int col, int row, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(s.at(col + i, row).ch);
    return Cp437ToUtf8(bytes);
}

// The attributes of n cells from (col, row) as runs: "70*3 74 70*5".
inline std::string Attrs(const TuiScreen& s, int col, int row, int n) {
    std::string out;
    for (int i = 0; i < n;) {
        const uint8_t a = s.at(col + i, row).attr;
        int run = 1;
        while (i + run < n && s.at(col + i + run, row).attr == a) ++run;
        char part[16];
        std::snprintf(part, sizeof part, run > 1 ? "%s%02X*%d" : "%s%02X", out.empty() ? "" : " ", a, run);
        out += part;
        i += run;
    }
    return out;
}

// Rows of a rectangle, one string each, for comparing a drawing whole.
inline std::vector<std::string> TextRows(const TuiScreen& s, int col, int row, int columns, int rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) out.push_back(Text(s, col, row + r, columns));
    return out;
}
inline std::vector<std::string> AttrRows(const TuiScreen& s, int col, int row, int columns, int rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) out.push_back(Attrs(s, col, row + r, columns));
    return out;
}

// Every cell different, so that a restore that misses one shows.
inline void FillPattern(TuiScreen& s) {
    for (int i = 0; i < kScreenCells; ++i) s.cells[i] = {static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 251)};
}

inline bool SameCells(const TuiScreen& a, const TuiScreen& b) {
    for (int i = 0; i < kScreenCells; ++i)
        if (a.cells[i].ch != b.cells[i].ch || a.cells[i].attr != b.cells[i].attr) return false;
    return true;
}

}  // namespace tuitest
