// Keyboard and mouse events of the text screen (TuiEventCode) and their
// reader.
//
// KbdReadEvent answers one 16-bit code: a character 1-255, an extended key
// (scan code x 256), a Ctrl character (0xE001-0xE01F), a Shift or Space form
// (0xA000, 0xA100, 0xFC00-0xFC03, 0xFC20, 0xFD20), Alt alone (0xFD00) or a
// mouse action (0xFE00-0xFE07).
//
// Records come from the backend in order. Key records are turned into codes
// at once, each with its own modifier state, and queued as the keyboard
// buffer holds them; mouse records are queued as status readings, one taken
// per reading, so that a press and its release always show. Keys and mouse
// readings are answered in the order they came. Clicks are
// counted over five ticks (55 ms each) of the tools library's clock. While
// nothing waits, the reader shows the screen and waits on the backend until
// input comes or the minute changes, and redraws the clock on line 1.
#pragma once

#include <cstdint>
#include <deque>

#include "dbconvert/tui/backend.h"

namespace tui {

struct Tui;

using TuiEventCode = uint16_t;

inline constexpr TuiEventCode EvTab = 0x0009;
inline constexpr TuiEventCode EvBackspace = 0x0008;
inline constexpr TuiEventCode EvCtrlEnter = 0x000A;
inline constexpr TuiEventCode EvEnter = 0x000D;
inline constexpr TuiEventCode EvEsc = 0x001B;
inline constexpr TuiEventCode EvSpace = 0x0020;
inline constexpr TuiEventCode EvCtrlBackspace = 0x007F;
inline constexpr TuiEventCode EvShiftTab = 0x0F00;
inline constexpr TuiEventCode EvHome = 0x4700;
inline constexpr TuiEventCode EvUp = 0x4800;
inline constexpr TuiEventCode EvPgUp = 0x4900;
inline constexpr TuiEventCode EvLeft = 0x4B00;
inline constexpr TuiEventCode EvRight = 0x4D00;
inline constexpr TuiEventCode EvEnd = 0x4F00;
inline constexpr TuiEventCode EvDown = 0x5000;
inline constexpr TuiEventCode EvPgDn = 0x5100;
inline constexpr TuiEventCode EvIns = 0x5200;
inline constexpr TuiEventCode EvDel = 0x5300;
inline constexpr TuiEventCode EvShiftF9 = 0x5C00;
inline constexpr TuiEventCode EvCtrlLeft = 0x7300;
inline constexpr TuiEventCode EvCtrlRight = 0x7400;
inline constexpr TuiEventCode EvCtrlEnd = 0x7500;
inline constexpr TuiEventCode EvCtrlPgDn = 0x7600;
inline constexpr TuiEventCode EvCtrlHome = 0x7700;
inline constexpr TuiEventCode EvCtrlPgUp = 0x8400;
inline constexpr TuiEventCode EvShiftIns = 0xA000;
inline constexpr TuiEventCode EvShiftDel = 0xA100;
inline constexpr TuiEventCode EvShiftLeft = 0xFC00;
inline constexpr TuiEventCode EvShiftRight = 0xFC01;
inline constexpr TuiEventCode EvShiftHome = 0xFC02;
inline constexpr TuiEventCode EvShiftEnd = 0xFC03;
inline constexpr TuiEventCode EvCtrlSpace = 0xFC20;
inline constexpr TuiEventCode EvAltAlone = 0xFD00;
inline constexpr TuiEventCode EvAltSpace = 0xFD20;
inline constexpr TuiEventCode EvLeftClick = 0xFE00;
inline constexpr TuiEventCode EvRightClick = 0xFE01;
inline constexpr TuiEventCode EvLeftDouble = 0xFE02;
inline constexpr TuiEventCode EvRightDouble = 0xFE03;
inline constexpr TuiEventCode EvLeftHeld = 0xFE04;
inline constexpr TuiEventCode EvRightHeld = 0xFE05;
inline constexpr TuiEventCode EvLeftUp = 0xFE06;
inline constexpr TuiEventCode EvRightUp = 0xFE07;

// The Ctrl form of a letter: EvCtrl('A') is 0xE001.
constexpr TuiEventCode EvCtrl(char letter) { return static_cast<TuiEventCode>(0xE000 + (letter - 0x40)); }
constexpr bool IsMouseEvent(TuiEventCode code) { return code >= EvLeftClick && code <= EvRightUp; }

// Click window in ticks, and a tick in milliseconds.
constexpr int kClickTicks = 5;
constexpr int kTickMs = 55;

struct TuiMouseStatus {
    int col = 0, row = 0;  // cells
    uint32_t buttons = 0;
    uint64_t order = 0;    // when it came, among keys and readings
};

struct TuiQueuedKey {
    TuiEventCode code;
    uint64_t order;
};

struct TuiEventState {
    int32_t today = 0;
    int minutes = 0;
    int minuteDrawn = -1;
    bool altSeen = false;
    uint64_t received = 0;                  // records taken so far
    std::deque<TuiQueuedKey> keys;          // the keyboard buffer
    std::deque<TuiMouseStatus> mouseQueue;  // status readings not yet taken
    TuiMouseStatus status;                  // the last reading
    uint32_t lastButtons = 0;
    bool lastLeft = false, lastRight = false;
    int MouseColumn = 0, MouseRow = 0;
    bool mouseInUse = false;
    bool pointerShown = false;
    bool hiddenUntilMoved = false;
    TuiMouseStatus resetStatus;
    bool clockShown = false;
    bool clockRedraw = false;
};

// Waits for and answers the next event.
TuiEventCode KbdReadEvent(Tui& tui);
// Takes every record the backend holds, without waiting.
void KbdPump(Tui& tui);
// A key code waiting in the keyboard buffer, taken off it; false when none.
bool KbdTakeKey(Tui& tui, TuiEventCode& code);
// Switches the clock on line 1 on and marks it for drawing.
void KbdShowClock(Tui& tui);

// Mouse routines. The pointer is the console's own: shown and hidden are
// kept as flags for the callers that save and restore them.
int MouseReset(Tui& tui);
void MouseShowCursor(Tui& tui);
void MouseHideCursor(Tui& tui);
void MouseHideUntilMoved(Tui& tui);
uint32_t MouseGetStatus(Tui& tui, bool& left, bool& right, int& row, int& col);
bool MouseInRect(const Tui& tui, int left, int top, int right, int bottom);
// The mouse part of the reader: true with a code when there is an event.
bool MouseReadEvent(Tui& tui, TuiEventCode& code);
TuiEventCode MouseWaitClicks(Tui& tui, uint32_t& buttons, bool& left, bool& right);

}  // namespace tui
