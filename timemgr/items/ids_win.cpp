// The process's identifier source in the Windows tree: seeded from the
// clock, the process and the workstation's name.
#include <windows.h>

#include "timemgr/items/records.h"

namespace timemgr {

AppIdSource& AppProcessIds() {
    static AppIdSource ids = [] {
        char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
        DWORD size = sizeof name;
        if (!GetComputerNameA(name, &size)) name[0] = 0;
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        uint64_t time = (static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) ^
                        static_cast<uint64_t>(counter.QuadPart);
        return AppIdSource(time, GetCurrentProcessId(), name);
    }();
    return ids;
}

}  // namespace timemgr
