// The console backend under Wine: it draws into a console screen buffer of
// the test's own and reads records written into the console's input.
#include <windows.h>

#include <gtest/gtest.h>

#include "dbconvert/tui/boxes.h"
#include "dbconvert/tui/console_win.h"
#include "dbconvert/tui/tui.h"

using namespace tui;

namespace {

// Members are declared in the order they are needed: tui_ is built from pool_, lang_ and
// *backend_, and backend_ from the two handles. Each test gets a fresh screen buffer, while the
// input behind CONIN$ belongs to the console and is shared by the tests of the process.
class Console : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A process started without a console (as the tests are) gets one.
        HANDLE probe = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        // CONOUT$ opens only when the process has a console. AllocConsole fails for a process that
        // is already attached to one, so FreeConsole comes first.
        if (probe == INVALID_HANDLE_VALUE) {
            FreeConsole();
            AllocConsole();
        } else {
            CloseHandle(probe);
        }
    }

    Console() {
        screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
        input_ = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        // Records left over from an earlier test would otherwise be read as this one's input.
        FlushConsoleInputBuffer(input_);
        backend_ = std::make_unique<ConsoleBackend>(screen_, input_);
        tui_ = std::make_unique<Tui>(pool_, lang_, *backend_);
        tui_->DlgColours1 = {0x70, 0x74, 0x1F, 0x1E, 0x78, 0x3F};
        tui_->TuiColours.attributes[kRoleShadow] = 0x08;
        ScrClear(tui_->screen, ' ', 0x07);
    }
    ~Console() override {
        // The Tui goes before the backend it was built on, and the handles are closed last because
        // the backend was given them.
        tui_.reset();
        backend_.reset();
        CloseHandle(input_);
        CloseHandle(screen_);
    }

    CHAR_INFO CellAt(int col, int row) {
        CHAR_INFO cell{};
        // Both corners of the region are inclusive, so equal corners read one cell.
        // ReadConsoleOutputW writes the rectangle it really read back into the region.
        SMALL_RECT region = {static_cast<SHORT>(col), static_cast<SHORT>(row), static_cast<SHORT>(col),
                             static_cast<SHORT>(row)};
        EXPECT_TRUE(ReadConsoleOutputW(screen_, &cell, COORD{1, 1}, COORD{0, 0}, &region));
        return cell;
    }
    void Write(const INPUT_RECORD& r) {
        DWORD written = 0;
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(WriteConsoleInputW(input_, &r, 1, &written));
        ASSERT_EQ(1u, written);
    }
    // The character is given apart from the key code, so a test can send Ctrl+A as key 'A' with
    // character 1, or a character that has no key at all.
    void Key(WORD vk, WCHAR ch, DWORD state, bool down = true) {
        INPUT_RECORD r{};
        r.EventType = KEY_EVENT;
        r.Event.KeyEvent.bKeyDown = down;
        r.Event.KeyEvent.wRepeatCount = 1;
        r.Event.KeyEvent.wVirtualKeyCode = vk;
        r.Event.KeyEvent.uChar.UnicodeChar = ch;
        r.Event.KeyEvent.dwControlKeyState = state;
        Write(r);
    }
    void Mouse(int col, int row, DWORD buttons) {
        INPUT_RECORD r{};
        r.EventType = MOUSE_EVENT;
        r.Event.MouseEvent.dwMousePosition = {static_cast<SHORT>(col), static_cast<SHORT>(row)};
        r.Event.MouseEvent.dwButtonState = buttons;
        Write(r);
    }

    HANDLE screen_ = INVALID_HANDLE_VALUE;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    store::StorePool pool_;
    store::StoreLang lang_{pool_};
    std::unique_ptr<ConsoleBackend> backend_;
    std::unique_ptr<Tui> tui_;
};

}  // namespace

TEST_F(Console, CellsReachTheScreenBufferThroughTheCodePage) {
    ASSERT_NE(INVALID_HANDLE_VALUE, screen_);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen_, &info));
    EXPECT_EQ(80, info.dwSize.X);
    // The test draws into column 79 of row 24, which is the last cell only at this size.
    EXPECT_EQ(25, info.dwSize.Y);

    // Corners are inclusive: the box covers columns 3 to 10 and rows 2 to 5, and box type 2 gives
    // double lines.
    ScrBox(tui_->screen, 3, 2, 10, 5, 2, 0x1F);
    // Bytes above 0x7F go through the code page: 0x84 has to arrive as U+00E4 and, below, 0xB1 as
    // U+2592.
    ScrPutText(tui_->screen, 5, 3, "Ok\x84", 0x4E);
    ScrPutChar(tui_->screen, 79, 24, 0xB1, 0xF0);
    TuiFlush(*tui_);
    struct Want {
        int col, row;
        WCHAR ch;
        WORD attr;
    } wants[] = {
        {3, 2, 0x2554, 0x1F}, {10, 2, 0x2557, 0x1F}, {4, 2, 0x2550, 0x1F}, {3, 3, 0x2551, 0x1F},
        {10, 5, 0x255D, 0x1F}, {5, 3, L'O', 0x4E},   {7, 3, 0x00E4, 0x4E}, {79, 24, 0x2592, 0xF0},
        {0, 0, L' ', 0x07},
    };
    for (const Want& w : wants) {
        const CHAR_INFO cell = CellAt(w.col, w.row);
        EXPECT_EQ(w.ch, cell.Char.UnicodeChar) << w.col << "," << w.row;
        EXPECT_EQ(w.attr, cell.Attributes) << w.col << "," << w.row;
    }
    // Only what changed is written again.
    ScrPutChar(tui_->screen, 40, 12, 'x', 0x2A);
    TuiFlush(*tui_);
    EXPECT_EQ(L'x', CellAt(40, 12).Char.UnicodeChar);
    EXPECT_EQ(0x2A, CellAt(40, 12).Attributes);
    // A cell from the first flush has to survive the second one.
    EXPECT_EQ(0x2554, CellAt(3, 2).Char.UnicodeChar);
}

TEST_F(Console, TheCursorIsPlacedShapedAndHidden) {
    ScrSetCursor(tui_->screen, 5, 6);
    ScrCursorShape(tui_->screen, kCursorBlock);
    TuiFlush(*tui_);
    CONSOLE_CURSOR_INFO cursor;
    ASSERT_TRUE(GetConsoleCursorInfo(screen_, &cursor));
    EXPECT_TRUE(cursor.bVisible);
    // dwSize is the percentage of the cell that the cursor fills, so a block is 100.
    EXPECT_EQ(100u, cursor.dwSize);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen_, &info));
    EXPECT_EQ(5, info.dwCursorPosition.X);
    EXPECT_EQ(6, info.dwCursorPosition.Y);
    ScrCursorShape(tui_->screen, kCursorHidden);
    TuiFlush(*tui_);
    ASSERT_TRUE(GetConsoleCursorInfo(screen_, &cursor));
    EXPECT_FALSE(cursor.bVisible);
}

TEST_F(Console, WrittenRecordsComeBackAsEventCodes) {
    INPUT_RECORD focus{};
    focus.EventType = FOCUS_EVENT;
    Write(focus);  // dropped
    Key(VK_LEFT, 0, SHIFT_PRESSED | ENHANCED_KEY);
    Key('A', 1, LEFT_CTRL_PRESSED);
    Key('A', 1, LEFT_CTRL_PRESSED, false);
    Key('Q', L'q', 0);
    Key(VK_RETURN, 10, RIGHT_CTRL_PRESSED);
    Key(VK_MENU, 0, LEFT_ALT_PRESSED);
    Key(VK_MENU, 0, 0, false);
    Key(VK_F1, 0, LEFT_ALT_PRESSED);
    Key(0, 0x2592, 0);
    const TuiEventCode want[] = {EvShiftLeft, EvCtrl('A'), 'q', EvCtrlEnter, EvAltAlone, 0x6800, 0xB1};
    // Nine key records give seven codes: the release of A adds none, and Alt pressed and released
    // with nothing between is one EvAltAlone. U+2592 comes back as 0xB1, the reverse of the way
    // cells are drawn.
    for (TuiEventCode w : want) EXPECT_EQ(w, KbdReadEvent(*tui_));

    tui_->events.mouseInUse = true;  // Wine's console reports no mouse buttons
    // Press and release fall on the same cell, and the event leaves that cell in MouseColumn and
    // MouseRow.
    Mouse(12, 7, FROM_LEFT_1ST_BUTTON_PRESSED);
    Mouse(12, 7, 0);
    EXPECT_EQ(EvLeftClick, KbdReadEvent(*tui_));
    EXPECT_EQ(12, tui_->events.MouseColumn);
    EXPECT_EQ(7, tui_->events.MouseRow);
}

TEST_F(Console, BoxesRunOnTheConsole) {
    char path[41] = "C:\\";
    // The keys are queued before the box opens, because DlgInputBox returns only once it is
    // answered. For L'd' the virtual key works out as 'D'. The typed letters are added to the text
    // already in path.
    for (WCHAR c : {L'd', L'b'}) Key(static_cast<WORD>(c - L'a' + 'A'), c, 0);
    Key(VK_RETURN, 13, 0);
    EXPECT_EQ(1, DlgInputBox(*tui_, "ENTER PATH OF BTRIEVE.EXE", "Path:", path, 40, false));
    EXPECT_STREQ("C:\\db", path);

    // Polling a progress window shows it, then reads the key.
    uint8_t* saved = DlgProgressOpen(*tui_, "CONVERTING");
    ASSERT_NE(nullptr, saved);
    // With no key waiting the poll answers 0, but it has drawn the window by then, so the cells
    // can be read without a TuiFlush here.
    EXPECT_EQ(0, DlgProgressPollCancel(*tui_));
    EXPECT_EQ(0x250C, CellAt(19, 8).Char.UnicodeChar);
    EXPECT_EQ(0x70, CellAt(19, 8).Attributes);
    EXPECT_EQ(L'C', CellAt(37, 14).Char.UnicodeChar);
    EXPECT_EQ(0x1E, CellAt(37, 14).Attributes);
    EXPECT_EQ(0x08, CellAt(20, 17).Attributes);
    Key('C', L'c', 0);
    EXPECT_EQ(1, DlgProgressPollCancel(*tui_));
    // The pointer from DlgProgressOpen has to be handed back here. Closing restores the cells in
    // tui_->screen only; the console shows them after the flush.
    DlgProgressClose(*tui_, saved);
    TuiFlush(*tui_);
    EXPECT_EQ(L' ', CellAt(19, 8).Char.UnicodeChar);
    EXPECT_EQ(0x07, CellAt(19, 8).Attributes);
}
