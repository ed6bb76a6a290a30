// A stand-in filter library for the host's tests. Every call is written as
// one line to calls.txt in the folder ZT_STANDIN_DIR names; import records
// come from in.bin there (FilterRecord after FilterRecord), exported ones
// are added to out.bin. STANDIN_FLAGS are its abilities; STANDIN_REFUSE
// makes its first preparation step answer 0.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/ztfilter.h"

namespace {

using ztfilter::FilterRecord;

std::string Path(const char* file) {
    char dir[MAX_PATH] = "";
    GetEnvironmentVariableA("ZT_STANDIN_DIR", dir, sizeof dir);
    return std::string(dir) + "\\" + file;
}

void Log(const std::string& line) {
    if (FILE* f = std::fopen(Path("calls.txt").c_str(), "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

long g_next = 0;  // the next record of in.bin

WORD Next(uint8_t* record, const char* what) {
    Log(what);
    FILE* f = std::fopen(Path("in.bin").c_str(), "rb");
    if (!f) return 0;
    const bool got = std::fseek(f, g_next * static_cast<long>(FilterRecord::kSize), SEEK_SET) == 0 &&
                     std::fread(record, 1, FilterRecord::kSize, f) == FilterRecord::kSize;
    std::fclose(f);
    if (got) ++g_next;
    return got ? 1 : 0;
}

WORD Take(const uint8_t* record, const char* what) {
    Log(what);
    if (FILE* f = std::fopen(Path("out.bin").c_str(), "ab")) {
        std::fwrite(record, 1, FilterRecord::kSize, f);
        std::fclose(f);
    }
    return 1;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        char name[MAX_PATH] = "";
        GetModuleFileNameA(module, name, sizeof name);
        const char* base = std::strrchr(name, '\\');
        Log(std::string("load ") + (base ? base + 1 : name));
    }
    return TRUE;
}

void WINAPI StandinInfo(uint8_t* info) {
    Log("info");
    codec::put_text<ztfilter::FilterInfo::Description>(info, "Stand-in filter");
    codec::put<ztfilter::FilterInfo::Flags>(info, STANDIN_FLAGS);
}
WORD WINAPI StandinOpen(HWND, WORD kind, WORD direction) {
    Log("open " + std::to_string(kind) + " " + std::to_string(direction));
    return 7;
}
void WINAPI StandinClose(HWND, WORD run) { Log("close " + std::to_string(run)); }
WORD WINAPI StandinPrepare(HWND, WORD run) {
    Log("prepare " + std::to_string(run));
    return STANDIN_REFUSE ? 0 : 1;
}
WORD WINAPI StandinPrepareMore(HWND, WORD run) {
    Log("prepare more " + std::to_string(run));
    return 1;
}
void WINAPI StandinFinish(HWND, WORD run) { Log("finish " + std::to_string(run)); }
WORD WINAPI StandinImportApp(HWND, WORD, uint8_t* record) { return Next(record, "import app"); }
WORD WINAPI StandinExportApp(HWND, WORD, const uint8_t* record) { return Take(record, "export app"); }
WORD WINAPI StandinImportTask(HWND, WORD, uint8_t* record) { return Next(record, "import task"); }
WORD WINAPI StandinExportTask(HWND, WORD, const uint8_t* record) { return Take(record, "export task"); }

}  // extern "C"
