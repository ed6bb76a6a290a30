#include "dbconvert/tests/write_budget.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "store/file.h"

namespace convtest {
namespace {
std::atomic<int64_t> g_budget{-1};
std::atomic<uint64_t> g_written{0};
}  // namespace

void SetWriteBudget(int64_t bytes) {
    g_budget = bytes;
    g_written = 0;
}
int64_t WriteBudget() { return g_budget; }
uint64_t BytesWritten() { return g_written; }

}  // namespace convtest

// The store's own write and the one in front of it. The names are the
// mangled ones of store::os::write_at (intptr_t, uint64_t, const void*,
// size_t) in each tree.
#ifdef _WIN32
#define STORE_WRITE_AT __real__ZN5store2os8write_atExyPKvy
#define WRAPPED_WRITE_AT __wrap__ZN5store2os8write_atExyPKvy
#else
#define STORE_WRITE_AT __real__ZN5store2os8write_atElmPKvm
#define WRAPPED_WRITE_AT __wrap__ZN5store2os8write_atElmPKvm
#endif

extern "C" bool STORE_WRITE_AT(store::os::Handle h, uint64_t off, const void* buf, size_t n);

extern "C" bool WRAPPED_WRITE_AT(store::os::Handle h, uint64_t off, const void* buf, size_t n) {
    using namespace convtest;
    const int64_t budget = g_budget;
    if (budget < 0 || static_cast<uint64_t>(budget) >= n) {
        if (budget >= 0) g_budget = budget - static_cast<int64_t>(n);
        const bool ok = STORE_WRITE_AT(h, off, buf, n);
        if (ok) g_written += n;
        return ok;
    }
    // The disk fills inside this write.
    const size_t fits = static_cast<size_t>(budget);
    g_budget = 0;
    if (fits > 0 && STORE_WRITE_AT(h, off, buf, fits)) g_written += fits;
    return false;
}
