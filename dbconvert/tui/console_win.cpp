/*
 * Connects the text screen to a Windows console. Present sends out differences, using shown_ and
 * the cursor fields as its record of what the console was last given, so whatever it writes must
 * be noted there too. WaitInput and ReadInput bring events in, one record at a time. Construction
 * changes the input mode and screen size; OpenOwnScreen also hands over a new buffer, which the
 * destructor closes after switching back to the earlier one.
 */
#include "dbconvert/tui/console_win.h"

#include "dbconvert/tui/cp437.h"

namespace tui {

ConsoleBackend::ConsoleBackend(HANDLE output, HANDLE input) : output_(output), input_(input) {
    if (GetConsoleMode(input_, &oldInputMode_)) {
        haveInputMode_ = true;
        // Windows heeds the missing Quick Edit bit only when ENABLE_EXTENDED_FLAGS is set;
        // otherwise the console could keep mouse clicks for text selection.
        SetConsoleMode(input_, ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    }
    // A window larger than the buffer is refused, and a buffer smaller than
    // the window: shrink the window, set the buffer, then the window again.
    SMALL_RECT window = {0, 0, kScreenColumns - 1, kScreenRows - 1};
    SetConsoleWindowInfo(output_, TRUE, &window);
    SetConsoleScreenBufferSize(output_, COORD{kScreenColumns, kScreenRows});
    SetConsoleWindowInfo(output_, TRUE, &window);
}

ConsoleBackend::~ConsoleBackend() {
    if (haveInputMode_) SetConsoleMode(input_, oldInputMode_);
    // Both handles stay invalid for a backend built directly on the caller's handles, so this part
    // then does nothing.
    if (previousBuffer_ != INVALID_HANDLE_VALUE) SetConsoleActiveScreenBuffer(previousBuffer_);
    if (ownBuffer_ != INVALID_HANDLE_VALUE) CloseHandle(ownBuffer_);
}

std::unique_ptr<ConsoleBackend> ConsoleBackend::OpenOwnScreen() {
    HANDLE previous = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    // Used as a probe: it fails when input is redirected to a file or pipe. Asking before the
    // buffer is made leaves nothing to release.
    if (!GetConsoleMode(input, &mode)) return nullptr;
    HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer == INVALID_HANDLE_VALUE) return nullptr;
    SetConsoleActiveScreenBuffer(buffer);
    auto backend = std::make_unique<ConsoleBackend>(buffer, input);
    // From here on the destructor owns the buffer and will close it.
    backend->ownBuffer_ = buffer;
    backend->previousBuffer_ = previous;
    return backend;
}

void ConsoleBackend::Present(const TuiScreen& screen) {
    for (int row = 0; row < kScreenRows; ++row) {
        const TuiCell* cells = &screen.cells[row * kScreenColumns];
        TuiCell* shown = &shown_[row * kScreenColumns];
        int first = 0, last = kScreenColumns - 1;
        if (presented_) {
            while (first < kScreenColumns && cells[first].ch == shown[first].ch && cells[first].attr == shown[first].attr)
                ++first;
            // Past this test the cell at first differs, so the backward scan below stops there at
            // the latest and needs no bound.
            if (first == kScreenColumns) continue;
            while (cells[last].ch == shown[last].ch && cells[last].attr == shown[last].attr) --last;
        }
        CHAR_INFO out[kScreenColumns];
        for (int c = first; c <= last; ++c) {
            // The output is packed from index 0: changes in columns 10 to 14 fill out[0] to
            // out[4], are written as a 5 x 1 block and land in region 10 to 14.
            out[c - first].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cells[c].ch));
            out[c - first].Attributes = cells[c].attr;
            shown[c] = cells[c];
        }
        SMALL_RECT region = {static_cast<SHORT>(first), static_cast<SHORT>(row), static_cast<SHORT>(last),
                             static_cast<SHORT>(row)};
        WriteConsoleOutputW(output_, out, COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0}, &region);
    }
    // A cursor position outside the screen is how the caller hides the cursor.
    const bool visible = screen.cursorCol >= 0 && screen.cursorCol < kScreenColumns && screen.cursorRow >= 0 &&
                         screen.cursorRow < kScreenRows;
    if (!presented_ || visible != cursorVisible_ || screen.cursorBlock != cursorBlock_) {
        // The size is the percentage of the cell that the cursor fills, from the bottom up.
        CONSOLE_CURSOR_INFO info = {static_cast<DWORD>(screen.cursorBlock ? 100 : 25), visible ? TRUE : FALSE};
        SetConsoleCursorInfo(output_, &info);
        cursorVisible_ = visible;
        cursorBlock_ = screen.cursorBlock;
    }
    // The position is left alone while hidden, so a cursor that comes back at the same cell needs
    // no move.
    if (visible && (screen.cursorCol != cursorCol_ || screen.cursorRow != cursorRow_)) {
        SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(screen.cursorCol), static_cast<SHORT>(screen.cursorRow)});
        cursorCol_ = screen.cursorCol;
        cursorRow_ = screen.cursorRow;
    }
    presented_ = true;
}

// The handle is signalled by any unread record, including kinds that ReadInput drops, so true does
// not promise that ReadInput will deliver one.
bool ConsoleBackend::WaitInput(uint32_t ms) { return WaitForSingleObject(input_, ms) == WAIT_OBJECT_0; }

bool ConsoleBackend::ReadInput(TuiInputRecord& record) {
    for (;;) {
        DWORD waiting = 0;
        // ReadConsoleInputW would block on an empty queue, so the count is checked before each
        // read.
        if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return false;
        INPUT_RECORD in;
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, &in, 1, &got) || got == 0) return false;
        if (in.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& k = in.Event.KeyEvent;
            record = TuiInputRecord{};
            record.type = TuiInputRecord::kKey;
            // Key releases are passed on as well, with keyDown false.
            record.keyDown = k.bKeyDown != FALSE;
            record.repeatCount = k.wRepeatCount;
            record.virtualKey = k.wVirtualKeyCode;
            record.character = static_cast<char16_t>(k.uChar.UnicodeChar);
            record.controlState = k.dwControlKeyState;
            return true;
        }
        if (in.EventType == MOUSE_EVENT) {
            const MOUSE_EVENT_RECORD& m = in.Event.MouseEvent;
            record = TuiInputRecord{};
            record.type = TuiInputRecord::kMouse;
            record.col = m.dwMousePosition.X;
            record.row = m.dwMousePosition.Y;
            record.buttons = m.dwButtonState;
            record.eventFlags = m.dwEventFlags;
            return true;
        }
    }
}

bool ConsoleBackend::HasMouse() const {
    DWORD buttons = 0;
    return GetNumberOfConsoleMouseButtons(&buttons) && buttons > 0;
}

}  // namespace tui
