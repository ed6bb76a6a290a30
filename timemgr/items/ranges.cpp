// The appointments of a range (ranges.h).
#include "timemgr/items/ranges.h"

#include <algorithm>
#include <functional>

#include "timemgr/items/records.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

// Below any start: the walk begins before a day's notes (start -1).
constexpr int16_t kBeforeAnyStart = -10000;

// The user's dated appointments of the range in key order, the notes of
// the days left out; `take` picks among them.
std::vector<RangeItem> RangeWalk(HAPPDB calendar, const char* user, int32_t from, int32_t to,
                            const std::function<bool(const uint8_t* record, bool own)>& take) {
    std::vector<RangeItem> items;
    if (from > to || to < 0) return items;
    const uint32_t first = static_cast<uint32_t>(std::max(from, 0)), last = static_cast<uint32_t>(to);
    AppImage rec{};
    WalkKey key = AppWalkKey(user, first, kBeforeAnyStart);
    // By the key's day: a repeating item's key lies at day 0 whatever its
    // first day, and must not end the walk.
    auto in_range = [&](const uint8_t*, const uint8_t* k) {
        const uint32_t date = codec::get<cvnappdb::AppIndexKey::Date>(k);
        return date >= first && date <= last &&
               cvnappdb::SameName(reinterpret_cast<const char*>(k), cvnappdb::kNameSize, user, cvnappdb::kNameSize);
    };
    AppWalkFrom(calendar, WalkOrder::kAppointments, rec.data(), key.data(), in_range,
                [&](uint32_t n, const uint8_t* r, const uint8_t*) {
                    const bool own = cvnappdb::SameName(reinterpret_cast<const char*>(r + AppRecord::Owner::offset),
                                                        AppRecord::Owner::width, user, cvnappdb::kNameSize);
                    if (codec::get_i16(r, AppRecord::Start::offset) >= 0 && take(r, own))
                        items.push_back({n, codec::get<AppRecord::Date>(r)});
                    return true;
                });
    return items;
}

bool Repeating(const uint8_t* r) { return codec::get<AppRecord::Kind>(r) == cvnappdb::kItemRepeating; }

}  // namespace

std::vector<RangeItem> AppRangeItems(HAPPDB calendar, const char* user, int32_t from, int32_t to) {
    return RangeWalk(calendar, user, from, to, [](const uint8_t* r, bool own) { return own && !Repeating(r); });
}

std::vector<RangeItem> AppCopyRangeItems(HAPPDB calendar, const char* user, int32_t from, int32_t to,
                                         bool show_group) {
    return RangeWalk(calendar, user, from, to, [show_group](const uint8_t* r, bool own) {
        return own || (show_group && cvnappdb::SameName(reinterpret_cast<const char*>(r + AppRecord::Owner::offset),
                                                        AppRecord::Owner::width, cvnappdb::kGroupOwner,
                                                        sizeof cvnappdb::kGroupOwner));
    });
}

}  // namespace timemgr
