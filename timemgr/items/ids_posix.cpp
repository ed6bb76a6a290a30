// The process's identifier source natively: seeded from the clock, the
// process and the host's name.
#include <unistd.h>

#include <chrono>

#include "timemgr/items/records.h"

namespace timemgr {

AppIdSource& AppProcessIds() {
    static AppIdSource ids = [] {
        char host[256] = "";
        if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return AppIdSource(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                           static_cast<uint64_t>(getpid()), host);
    }();
    return ids;
}

}  // namespace timemgr
