// ZWPG_WPG.DLL: ordinal 3 reads no picture yet and
// answers 0, so the caller goes on to its next reader.
#include <windows.h>

extern "C" HANDLE WINAPI ZWPG_READPICTURE(LPCSTR) { return nullptr; }
