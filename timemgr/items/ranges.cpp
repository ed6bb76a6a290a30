// The appointments of a range (ranges.h).
#include "timemgr/items/ranges.h"

#include <algorithm>

#include "timemgr/items/records.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

// Below any start: the walk begins before a day's notes (start -1).
constexpr int16_t kBeforeAnyStart = -10000;

}  // namespace

std::vector<RangeItem> AppRangeItems(HAPPDB calendar, const char* user, int32_t from, int32_t to) {
    std::vector<RangeItem> items;
    if (from > to || to < 0) return items;
    const uint32_t first = static_cast<uint32_t>(std::max(from, 0)), last = static_cast<uint32_t>(to);
    AppImage rec{};
    WalkKey key = AppWalkKey(user, first, kBeforeAnyStart);
    auto in_range = [&](const uint8_t* r, const uint8_t* k) {
        const uint32_t date = codec::get<AppRecord::Date>(r);
        return date >= first && date <= last &&
               cvnappdb::SameName(reinterpret_cast<const char*>(k), cvnappdb::kNameSize, user, cvnappdb::kNameSize);
    };
    AppWalkFrom(calendar, WalkOrder::kAppointments, rec.data(), key.data(), in_range,
                [&](uint32_t n, const uint8_t* r, const uint8_t*) {
                    const bool own = cvnappdb::SameName(reinterpret_cast<const char*>(r + AppRecord::Owner::offset),
                                                        AppRecord::Owner::width, user, cvnappdb::kNameSize);
                    const bool repeating = codec::get<AppRecord::Kind>(r) == cvnappdb::kItemRepeating;
                    if (own && !repeating && codec::get_i16(r, AppRecord::Start::offset) >= 0)
                        items.push_back({n, codec::get<AppRecord::Date>(r)});
                    return true;
                });
    return items;
}

}  // namespace timemgr
