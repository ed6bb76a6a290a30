// The Windows console backend of the text screen.
//
// Present writes the cells that changed since the last call with
// WriteConsoleOutputW, row by row from the first to the last changed cell of
// each row, characters through the code page 437 table and attribute bytes as
// they are (the console's attribute bits are the PC's), then places, shapes
// or hides the cursor. Input is read with ReadConsoleInputW with processed
// input, line input, echo and Quick Edit off and mouse input on; records
// other than keys and the mouse are dropped. WaitInput blocks on the input
// handle. The backend asks for an 80 x 25 buffer and window and goes on
// when the console refuses; it gives the console its modes back when it
// goes.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <memory>

#include "dbconvert/tui/backend.h"

namespace tui {

class ConsoleBackend final : public TuiBackend {
public:
    // Draws into output and reads input; neither handle is closed here.
    ConsoleBackend(HANDLE output, HANDLE input);
    ~ConsoleBackend() override;
    ConsoleBackend(const ConsoleBackend&) = delete;
    ConsoleBackend& operator=(const ConsoleBackend&) = delete;

    // A screen buffer of its own, made the active one, and the console's
    // input; the buffer that was active comes back when the backend goes.
    // Null when the process has no console.
    static std::unique_ptr<ConsoleBackend> OpenOwnScreen();

    void Present(const TuiScreen& screen) override;
    bool WaitInput(uint32_t ms) override;
    bool ReadInput(TuiInputRecord& record) override;
    bool HasMouse() const override;

private:
    HANDLE output_;
    HANDLE input_;
    DWORD oldInputMode_ = 0;
    bool haveInputMode_ = false;
    HANDLE ownBuffer_ = INVALID_HANDLE_VALUE;
    HANDLE previousBuffer_ = INVALID_HANDLE_VALUE;
    bool presented_ = false;
    TuiCell shown_[kScreenCells];
    int cursorCol_ = -1, cursorRow_ = -1;
    bool cursorVisible_ = false, cursorBlock_ = false;
};

}  // namespace tui
#endif
