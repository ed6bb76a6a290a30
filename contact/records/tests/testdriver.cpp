// A stand-in import and export driver for the host's tests. It reports
// DRIVER_DESCRIPTION and DRIVER_BITS (unless DRIVER_NO_INFO) and writes each
// block it receives, then the owner window as 8 bytes, to its own file name
// with ".imp" (ordinal 11) or ".exp" (ordinal 12) for the extension; its
// entries answer DRIVER_RESULT. Being loaded leaves a file of its name with
// ".ld", so a test sees where a driver was ever loaded from.
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

void Record(HMODULE self, const char* extension, HWND owner, const uint8_t* block) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(self, path, sizeof path);
    std::string file = path;
    file = file.substr(0, file.rfind('.')) + extension;
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, block, 3166, &written, nullptr);
    const uint64_t wire = reinterpret_cast<uintptr_t>(owner);
    WriteFile(f, &wire, sizeof wire, &written, nullptr);
    CloseHandle(f);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char path[MAX_PATH] = "";
    GetModuleFileNameA(self, path, sizeof path);
    std::string file = path;
    file = file.substr(0, file.rfind('.')) + ".ld";
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    return TRUE;
}

extern "C" {

#ifndef DRIVER_NO_INFO
__declspec(dllexport) UINT WINAPI CvnImpExpInfo(LPSTR description) {
    lstrcpynA(description, DRIVER_DESCRIPTION, 128);
    return DRIVER_BITS;
}
#endif

UINT WINAPI DriverImport(HMODULE self, HWND owner, uint8_t* block) {
    Record(self, ".imp", owner, block);
    return DRIVER_RESULT;
}

UINT WINAPI DriverExport(HMODULE self, HWND owner, uint8_t* block) {
    Record(self, ".exp", owner, block);
    return DRIVER_RESULT;
}

}  // extern "C"
