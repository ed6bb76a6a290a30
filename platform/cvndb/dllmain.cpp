// CVNDB.DLL entry. The engine itself (engine.cpp, setfile.cpp) is
// window-free; this file only gives the library its Windows entry.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
