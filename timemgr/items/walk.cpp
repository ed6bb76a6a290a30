// The walk of the store's indexes (walk.h).
#include "timemgr/items/walk.h"

namespace timemgr {

// Builds an index key, then walks the store's index from it and hands the entries in range to a
// visitor. The store's calls refill the caller's record and key buffers as the walk moves on, so a
// visitor must copy what it wants to keep.
WalkKey AppWalkKey(const char* user, uint32_t date, int16_t time) {
    WalkKey k{};
    // Longer names are cut to leave a terminating zero.
    for (size_t i = 0; i < cvnappdb::kNameSize - 1 && user[i]; ++i) k[i] = static_cast<uint8_t>(user[i]);
    codec::put<cvnappdb::AppIndexKey::Date>(k.data(), date);
    codec::put_i16(k.data(), cvnappdb::AppIndexKey::Time::offset, time);
    return k;
}

uint32_t AppWalkFrom(HAPPDB calendar, WalkOrder order, uint8_t* record, uint8_t* key, const WalkRange& in_range,
                     const WalkVisit& visit) {
    const bool tasks = order != WalkOrder::kAppointments;
    const int sort = order == WalkOrder::kTasksByPriority ? 1 : 0;
    uint32_t visited = 0, previous = 0;
    uint32_t n = tasks ? FIRST_TODO(calendar, record, key, sort) : FIRST_APP(calendar, record, key);
    while (n && n != previous) {
        if (in_range && !in_range(record, key)) break;
        // Counted before the visit, so the entry on which the visitor stops is included.
        ++visited;
        if (!visit(n, record, key)) break;
        previous = n;
        n = tasks ? NEXT_TODO(calendar, record, key, sort, 1) : NEXT_APP(calendar, record, key, 1);
    }
    return visited;
}

}  // namespace timemgr
