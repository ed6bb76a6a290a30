// ZMAIL.EXE: the mail program's entry point.
#include <windows.h>

#include "mail/program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    return zmail::MailWinMain(instance, commandLine, show);
}
