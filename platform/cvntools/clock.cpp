// The clock of the suite: monotonic milliseconds and the local wall clock,
// each replaceable (tests install fakes with SETCVNCLOCK).
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/cvntools/internal.h"

namespace {

// Supplies elapsed milliseconds and local date and time, either from the system or from an
// installed callback. A null pointer selects the system source. TODAY and NOW both read through
// CVNGETWALLTIME, so a fake wall clock shifts them too.
std::atomic<CVNTICKSPROC> g_ticks{nullptr};
std::atomic<CVNWALLTIMEPROC> g_wall{nullptr};

uint64_t RealTicks() {
    using namespace std::chrono;
    // The first call fixes the zero point, so the count starts near 0 there and not at system
    // start.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void RealWallTime(CVNWALLTIME* out) {
    using namespace std::chrono;
    system_clock::time_point now = system_clock::now();
    int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &secs);
#else
    localtime_r(&secs, &local);
#endif
    out->year = static_cast<int16_t>(local.tm_year + 1900);
    out->month = static_cast<int16_t>(local.tm_mon + 1);
    out->day = static_cast<int16_t>(local.tm_mday);
    out->hour = static_cast<int16_t>(local.tm_hour);
    out->minute = static_cast<int16_t>(local.tm_min);
    out->second = static_cast<int16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    out->millisecond = static_cast<int16_t>(ms % 1000);
    out->reserved = 0;
    out->utcSeconds = ms / 1000;
}

}  // namespace

extern "C" {

// Null restores the system source. The two stores are separate, so another thread may briefly see
// a new tick source beside the old wall clock.
void CVNAPI SETCVNCLOCK(CVNTICKSPROC ticks, CVNWALLTIMEPROC wallTime) {
    g_ticks.store(ticks);
    g_wall.store(wallTime);
}

uint64_t CVNAPI CVNTICKS(void) {
    CVNTICKSPROC p = g_ticks.load();
    return p ? p() : RealTicks();
}

void CVNAPI CVNGETWALLTIME(CVNWALLTIME* out) {
    if (!out) return;
    // Cleared first, so fields that a callback leaves alone read as 0.
    std::memset(out, 0, sizeof *out);
    CVNWALLTIMEPROC p = g_wall.load();
    if (p) p(out);
    else RealWallTime(out);
}

int32_t CVNAPI TODAY(void) {
    CVNWALLTIME now;
    CVNGETWALLTIME(&now);
    if (!DATEISVALID(now.day, now.month, now.year)) return 0;
    return DATETOJULIAN(now.day, now.month, now.year);
}

// Minutes since midnight: 23:59 gives 23 * 60 + 59 = 1439. An hour or minute out of range gives 0,
// the same as midnight.
int16_t CVNAPI NOW(void) {
    CVNWALLTIME now;
    CVNGETWALLTIME(&now);
    if (now.hour < 0 || now.hour > 23 || now.minute < 0 || now.minute > 59) return 0;
    return static_cast<int16_t>(now.hour * 60 + now.minute);
}

}  // extern "C"
