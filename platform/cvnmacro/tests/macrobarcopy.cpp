// MACROBARCOPY <from> <to>: reads a macro tool bar file into a bar of its
// own and writes the bar to another file: a second program reading what
// the first wrote. Exit code 0 when both worked.
#include <windows.h>

#include "platform/cvnmacro.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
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
