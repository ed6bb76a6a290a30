// CVNDB.DLL entry. The engine itself is window-free; this file only gives
// the library its Windows entry: databases sort by the language tables of
// the program directory, the folder the DLL was loaded from.
#include <windows.h>

#include <cstring>

#include "platform/cvndb.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(instance, path, sizeof path);
        if (n > 0 && n < sizeof path) {
            char* slash = std::strrchr(path, '\\');
            if (slash) {
                *slash = 0;
                SET_DBSETTINGS(path, nullptr);
            }
        }
    }
    return TRUE;
}
