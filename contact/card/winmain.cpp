// ZCONTACT.EXE: the contact program's entry point.
#include <windows.h>

#include "contact/card/program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    return contact::ContactWinMain(instance, commandLine, show);
}
