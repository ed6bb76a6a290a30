/*
 * Turns the backend's input records into event codes, with all state between calls held in
 * TuiEventState. KbdPump passes each record to Dispatch, which numbers it and queues it as a key
 * code or a mouse reading. KbdReadEvent picks between the two queues by those numbers, and when
 * neither yields an event it draws the clock if due and blocks in the backend. MouseReadEvent
 * finds presses, holds and releases by comparing a reading with the last buttons. Mouse records
 * are dropped until MouseReset has found a mouse.
 */
#include "dbconvert/tui/events.h"

#include <algorithm>

#include "dbconvert/tui/conkeys.h"
#include "dbconvert/tui/cp437.h"
#include "dbconvert/tui/tui.h"
#include "platform/cvntools.h"

namespace tui {
namespace {

constexpr int kMaxRepeat = 32;

// The reader's own forms of a BIOS code: Ctrl characters, Ctrl+Enter, the
// blank with Alt or Ctrl and the Shift forms of the editing keys.
TuiEventCode MapBiosCode(int code, bool ctrl, bool shift, bool alt) {
    // Must come before the Ctrl range below: 0x0A lies within 1-31 and would turn into 0xE00A.
    if (code == EvCtrlEnter && ctrl) return EvCtrlEnter;
    // The cast wraps to 16 bits: 1 - 0x2000 becomes 0xE001, the same value as EvCtrl('A').
    if (ctrl && code >= 1 && code <= 31) return static_cast<TuiEventCode>(code - 0x2000);
    if (code == EvSpace) {
        if (alt) return EvAltSpace;
        if (ctrl) return EvCtrlSpace;
    }
    if (shift) {
        switch (code) {
            case EvIns: return EvShiftIns;
            case EvDel: return EvShiftDel;
            case EvLeft: return EvShiftLeft;
            case EvRight: return EvShiftRight;
            case EvHome: return EvShiftHome;
            case EvEnd: return EvShiftEnd;
            default: break;
        }
    }
    return static_cast<TuiEventCode>(code);
}

void DispatchKey(TuiEventState& e, const TuiInputRecord& r) {
    // Alt alone is answered on its release, and only while altSeen still stands. Another key press
    // or an answered mouse event clears it, so Alt used in a combination leaves no EvAltAlone
    // behind.
    if (r.virtualKey == vk::kMenu) {
        if (r.keyDown) {
            e.altSeen = true;
        } else if (r.character != 0) {
            // A character typed as Alt and keypad digits comes with the release.
            e.altSeen = false;
            const int c = UnicodeToCp437(r.character);
            if (c > 0) e.keys.push_back({static_cast<TuiEventCode>(c), e.received});
        } else if (e.altSeen) {
            e.altSeen = false;
            e.keys.push_back({EvAltAlone, e.received});
        }
        return;
    }
    // A modifier pressed while Alt is down returns before altSeen is cleared, so the release can
    // still count as Alt alone.
    if (!r.keyDown || IsModifierKey(r.virtualKey)) return;
    e.altSeen = false;
    const int bios = BiosKeyCode(r);
    if (bios < 0) return;
    // With AltGr both flags go in as false, so a blank typed with it stays 0x0020 instead of
    // becoming EvAltSpace or EvCtrlSpace.
    const bool altGr = IsAltGr(r);
    const TuiEventCode code = MapBiosCode(bios, !altGr && (r.controlState & kAnyCtrl) != 0,
                                          (r.controlState & kShift) != 0, !altGr && (r.controlState & kAnyAlt) != 0);
    // A repeat count of 0 still gives one key, and a large one cannot flood the queue.
    const int repeat = std::clamp<int>(r.repeatCount, 1, kMaxRepeat);
    for (int i = 0; i < repeat; ++i) e.keys.push_back({code, e.received});
}

void Dispatch(TuiEventState& e, const TuiInputRecord& r) {
    // Dropped records are counted too, as only the rising order matters. Repeats from one key
    // record share its number.
    ++e.received;
    if (r.type == TuiInputRecord::kKey) {
        DispatchKey(e, r);
        return;
    }
    if (!e.mouseInUse || (r.eventFlags & (kMouseWheeled | kMouseHWheeled)) != 0) return;
    e.mouseQueue.push_back({r.col, r.row, r.buttons & (kLeftButton | kRightButton), e.received});
}

uint32_t ReadStatus(Tui& tui) {
    bool left, right;
    int row, col;
    return MouseGetStatus(tui, left, right, row, col);
}

uint32_t MsToNextMinute() {
    CVNWALLTIME now;
    CVNGETWALLTIME(&now);
    const int into = now.second * 1000 + now.millisecond;
    // At 59.750 s this gives 250 ms. The lower bound of 1 keeps a second value of 60 from giving a
    // wait of zero or a negative number cast to a huge one.
    return static_cast<uint32_t>(std::max(1, 60000 - into));
}

void DrawClock(Tui& tui) {
    TuiEventState& e = tui.events;
    e.clockRedraw = false;
    e.minuteDrawn = e.minutes;
    const uint16_t attr = tui.TuiColours.attributes[kRoleStatusLine];
    char date[kDateTextLength + 1], time[kTimeTextLength + 1];
    ScrPutText(tui.screen, 2, 1, DateText(tui.dates, e.today, date), attr);
    ScrPutText(tui.screen, 71, 1, TimeTextWithSep(tui.dates, time, e.minutes), attr);
}

}  // namespace

void KbdPump(Tui& tui) {
    TuiInputRecord r;
    while (tui.backend.ReadInput(r)) Dispatch(tui.events, r);
}

bool KbdTakeKey(Tui& tui, TuiEventCode& code) {
    KbdPump(tui);
    if (tui.events.keys.empty()) return false;
    code = tui.events.keys.front().code;
    tui.events.keys.pop_front();
    return true;
}

void KbdShowClock(Tui& tui) {
    tui.events.clockShown = true;
    tui.events.clockRedraw = true;
}

TuiEventCode KbdReadEvent(Tui& tui) {
    TuiEventState& e = tui.events;
    for (;;) {
        // Read afresh on each pass, since the wait below may end at a new minute and DrawClock
        // takes both values from the state.
        e.today = TODAY();
        e.minutes = NOW();
        KbdPump(tui);
        TuiEventCode code;
        // The mouse first, unless a key came before its next reading.
        const bool keyFirst =
            !e.keys.empty() && (e.mouseQueue.empty() || e.keys.front().order < e.mouseQueue.front().order);
        // Also called with an empty mouse queue, because a button held down repeats without new
        // records.
        if (e.mouseInUse && !keyFirst && MouseReadEvent(tui, code)) {
            // Set only when a mouse event is answered, so MouseInRect tests the place of that
            // event and not of later plain movement.
            e.MouseColumn = e.status.col;
            e.MouseRow = e.status.row;
            e.altSeen = false;
            return code;
        }
        if (KbdTakeKey(tui, code)) return code;
        if (e.clockRedraw || (e.clockShown && e.minutes != e.minuteDrawn)) DrawClock(tui);
        // Readings still queued are worked off by the next pass. Before blocking, the screen is
        // flushed so that the user sees the current state.
        if (e.mouseQueue.empty()) {
            TuiFlush(tui);
            tui.backend.WaitInput(MsToNextMinute());
        }
    }
}

int MouseReset(Tui& tui) {
    TuiEventState& e = tui.events;
    e.mouseInUse = tui.backend.HasMouse();
    e.resetStatus = e.status;
    e.pointerShown = false;
    return e.mouseInUse ? 1 : 0;
}

void MouseShowCursor(Tui& tui) { tui.events.pointerShown = true; }

void MouseHideCursor(Tui& tui) { tui.events.pointerShown = false; }

void MouseHideUntilMoved(Tui& tui) { tui.events.hiddenUntilMoved = true; }

uint32_t MouseGetStatus(Tui& tui, bool& left, bool& right, int& row, int& col) {
    TuiEventState& e = tui.events;
    KbdPump(tui);
    // Takes at most one reading per call; with none queued, the last status is answered again.
    if (!e.mouseQueue.empty()) {
        e.status = e.mouseQueue.front();
        e.mouseQueue.pop_front();
    }
    left = (e.status.buttons & kLeftButton) != 0;
    right = (e.status.buttons & kRightButton) != 0;
    row = e.status.row;
    col = e.status.col;
    if (e.hiddenUntilMoved && e.pointerShown &&
        (e.status.row != e.resetStatus.row || e.status.buttons != e.resetStatus.buttons))
        e.hiddenUntilMoved = false;
    return e.status.buttons;
}

bool MouseInRect(const Tui& tui, int left, int top, int right, int bottom) {
    const TuiEventState& e = tui.events;
    return e.MouseColumn >= left && e.MouseColumn <= right && e.MouseRow >= top && e.MouseRow <= bottom;
}

bool MouseReadEvent(Tui& tui, TuiEventCode& code) {
    TuiEventState& e = tui.events;
    uint32_t buttons = ReadStatus(tui);
    // Unchanged buttons mean mere movement when none is down, else a hold. The left button wins
    // when both are held.
    if (buttons == e.lastButtons) {
        if (buttons == 0) return false;
        // A held button repeats once a tick.
        if (e.mouseQueue.empty()) {
            TuiFlush(tui);
            tui.backend.WaitInput(kTickMs);
        }
        code = (buttons & kLeftButton) ? EvLeftHeld : EvRightHeld;
        return true;
    }
    const bool left = (buttons & kLeftButton) != 0, right = (buttons & kRightButton) != 0;
    if (e.lastLeft && !left) {
        code = EvLeftUp;
    } else if (e.lastRight && !right) {
        code = EvRightUp;
    } else if ((!e.lastLeft && left) || (!e.lastRight && right)) {
        bool l, r;
        code = MouseWaitClicks(tui, buttons, l, r);
    } else {
        return false;
    }
    // MouseWaitClicks has set buttons to the state at the end of its window. Storing that state
    // keeps a release already counted there from being answered again as EvLeftUp or EvRightUp.
    e.lastButtons = buttons;
    e.lastLeft = (buttons & kLeftButton) != 0;
    e.lastRight = (buttons & kRightButton) != 0;
    return true;
}

TuiEventCode MouseWaitClicks(Tui& tui, uint32_t& buttons, bool& left, bool& right) {
    TuiEventState& e = tui.events;
    const uint32_t pressed = buttons;
    const uint64_t startTick = CVNTICKS() / kTickMs;
    // Counted from the start of the current tick: at 1000 ms the tick is 18 and the end (18 + 6) *
    // 55 = 1320 ms. The window thus lasts 276 to 330 ms, and always runs out, even after a click.
    const uint64_t endMs = (startTick + kClickTicks + 1) * kTickMs;
    int leftReleases = 0, rightReleases = 0;
    uint32_t before = buttons;
    for (;;) {
        const uint64_t now = CVNTICKS();
        if (now >= endMs) break;
        KbdPump(tui);
        if (e.mouseQueue.empty()) {
            TuiFlush(tui);
            tui.backend.WaitInput(static_cast<uint32_t>(endMs - now));
            continue;
        }
        const uint32_t b = ReadStatus(tui);
        // Counts changes from down to up. Press, release, press, release gives 2 and a double
        // click; if the second press is still held, the count is 1 and a single click is answered.
        if ((before & kLeftButton) && !(b & kLeftButton)) ++leftReleases;
        if ((before & kRightButton) && !(b & kRightButton)) ++rightReleases;
        before = b;
    }
    buttons = before;
    left = (before & kLeftButton) != 0;
    right = (before & kRightButton) != 0;
    if (leftReleases > 1) return EvLeftDouble;
    if (rightReleases > 1) return EvRightDouble;
    if (leftReleases == 1) return EvLeftClick;
    if (rightReleases == 1) return EvRightClick;
    if (left) return EvLeftHeld;
    if (right) return EvRightHeld;
    return (pressed & kLeftButton) ? EvLeftClick : EvRightClick;
}

}  // namespace tui
