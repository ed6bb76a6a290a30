// MACROBARCOPY <from> <to>: reads a macro tool bar file into a bar of its
// own and writes the bar to another file: a second program reading what
// the first wrote. Exit code 0 when both worked.
// MACROBARCOPY into <bar window> <file>: asks the bar of another program to
// read the file (as the macro manager loads a file into the bar that started
// a macro). Exit code 0 when the bar read it.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/cvnmacro.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (std::strcmp(argv[1], "into") == 0) {
        if (argc < 4) return 2;
        HWND bar = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(argv[2], nullptr, 10)));
        if (!ISMACROTOOLBAR(bar)) return 6;
        return READMACROTOOLBAR(bar, argv[3]) ? 0 : 7;
    }
    HWND frame = CreateWindowA("STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    HWND bar = CREATEMACROTOOLBAR(GetModuleHandleA(nullptr), frame, 111, 1);
    if (!bar) return 3;
    if (!READMACROTOOLBAR(bar, argv[1])) return 4;
    if (!WRITEMACROTOOLBAR(bar, argv[2])) return 5;
    DESTROYMACROTOOLBAR(bar);
    DestroyWindow(frame);
    return 0;
}
