// ZTIME.EXE: the time manager's entry point.
#include <windows.h>

#include "timemgr/views/frame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    return timemgr::ZtimeWinMain(instance, commandLine, show);
}
