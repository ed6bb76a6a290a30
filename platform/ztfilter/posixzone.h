// Zones of POSIX TZ rules ("CET-1CEST,M3.5.0,M10.5.0/3"), and the IANA
// zone names with the rules that end their tzdata files (zones/zones.inc,
// written by zones/make_zones.py), for a TZID the file does not describe.
#pragma once

#include <string_view>

#include "platform/ztfilter.h"

namespace ztfilter {

class PosixZone : public Zone {
public:
    // False when the rule does not read.
    bool Parse(std::string_view rule);
    int OffsetAtUtc(int64_t utc) const override;

private:
    struct Change {
        char form = 'M';  // 'M' month.week.day, 'J' day 1-365 without 29 February, 'N' day 0-365
        int month = 0, week = 0, weekday = 0, day = 0;
        int minutes = 120;  // local time of the change
    };
    int64_t ChangeAt(const Change& c, int year) const;  // local wall minutes
    int standard_ = 0, daylight_ = 0;  // minutes to add to UTC
    bool has_daylight_ = false;
    Change start_, end_;
};

// The zone of an IANA name; false when the table has no such name.
bool IanaZone(std::string_view name, PosixZone* zone);

}  // namespace ztfilter
