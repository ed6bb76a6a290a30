// A workstation zone for the tests: central European time (UTC+1, from
// the last Sunday of March 01:00 UTC to the last Sunday of October 01:00
// UTC UTC+2).
#pragma once

#include "platform/ztfilter.h"

namespace ztfilter::testing {

class CentralEurope : public Zone {
public:
    int OffsetAtUtc(int64_t utc) const override {
        int y, m, d;
        SplitDay(static_cast<int32_t>(utc / 1440), &y, &m, &d);
        const int64_t on = int64_t{LastSunday(y, 3)} * 1440 + 60, off = int64_t{LastSunday(y, 10)} * 1440 + 60;
        return utc >= on && utc < off ? 120 : 60;
    }
    static int32_t LastSunday(int y, int m) {
        const int32_t last = DayOf(y, m + 1, 1) - 1;
        return last - (Weekday(last) + 1) % 7;
    }
};

inline int64_t At(int y, int mo, int d, int h, int mi) { return int64_t{DayOf(y, mo, d)} * 1440 + h * 60 + mi; }

}  // namespace ztfilter::testing
