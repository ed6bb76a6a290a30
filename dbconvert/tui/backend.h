// What the text screen runs on: a backend shows the cells and hands over the
// input records of the console (or of a test's script).
//
// Input records have the console's form: a key record carries the virtual
// key, the Unicode character (0 for none) and the modifier state of that very
// record; a mouse record carries the pointer's cell and the buttons down.
#pragma once

#include <cstdint>

#include "dbconvert/tui/screen.h"

namespace tui {

// Modifier and lock bits of a record, as the console sets them.
enum : uint32_t {
    kRightAlt = 0x0001,
    kLeftAlt = 0x0002,
    kRightCtrl = 0x0004,
    kLeftCtrl = 0x0008,
    kShift = 0x0010,
    kNumLock = 0x0020,
    kScrollLock = 0x0040,
    kCapsLock = 0x0080,
    kEnhancedKey = 0x0100,
};
constexpr uint32_t kAnyAlt = kRightAlt | kLeftAlt;
constexpr uint32_t kAnyCtrl = kRightCtrl | kLeftCtrl;

// Mouse buttons, as the console and the mouse driver count them.
enum : uint32_t { kLeftButton = 0x0001, kRightButton = 0x0002 };
// Mouse record flags (the console's).
enum : uint32_t { kMouseMoved = 0x0001, kMouseDoubleClick = 0x0002, kMouseWheeled = 0x0004, kMouseHWheeled = 0x0008 };

struct TuiInputRecord {
    enum Type : uint8_t { kKey, kMouse } type = kKey;
    // Key records.
    bool keyDown = true;
    uint16_t repeatCount = 1;
    uint16_t virtualKey = 0;
    char16_t character = 0;
    uint32_t controlState = 0;
    // Mouse records.
    int16_t col = 0, row = 0;
    uint32_t buttons = 0;
    uint32_t eventFlags = 0;
};

class TuiBackend {
public:
    virtual ~TuiBackend() = default;
    // Shows the cells and the cursor that changed since the last call.
    virtual void Present(const TuiScreen& screen) = 0;
    // Waits at most ms milliseconds for input; true when a record may be
    // waiting. Never spins: it blocks until input or the time-out.
    virtual bool WaitInput(uint32_t ms) = 0;
    // Takes the next record without waiting; false when none is waiting.
    virtual bool ReadInput(TuiInputRecord& record) = 0;
    // Whether there is a mouse to read.
    virtual bool HasMouse() const = 0;
};

}  // namespace tui
