// ZMACRO.EXE: the macro manager's entry point.
#include <windows.h>

#include "macro/frame/program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    return zmacro::MacWinMain(instance, commandLine, show);
}
