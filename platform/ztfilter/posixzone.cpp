// POSIX TZ rules (posixzone.h): std offset [dst [offset] [,start[/time],end[/time]]].
#include "platform/ztfilter/posixzone.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ztfilter {

namespace {

// Turns POSIX TZ rule text into UTC offsets in minutes, either from a rule given directly or from
// one looked up by zone name in a built-in table. Parse moves a Cursor over the text from left to
// right and fills the offsets and the two yearly changes. OffsetAtUtc then works out both changes
// for the year in question through ChangeAt, so Parse must have returned true before an offset is
// asked for.
struct Named {
    const char* name;
    const char* rule;
};
constexpr Named kZones[] = {
#include "platform/ztfilter/zones/zones.inc"
};

class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}
    bool done() const { return i_ == s_.size(); }
    bool Take(char c) {
        if (i_ < s_.size() && s_[i_] == c) { ++i_; return true; }
        return false;
    }
    bool Name() {
        if (Take('<')) {
            const size_t close = s_.find('>', i_);
            if (close == std::string_view::npos) return false;
            i_ = close + 1;
            return true;
        }
        const size_t from = i_;
        while (i_ < s_.size() && ((s_[i_] >= 'A' && s_[i_] <= 'Z') || (s_[i_] >= 'a' && s_[i_] <= 'z'))) ++i_;
        return i_ - from >= 3;
    }
    bool Number(int lo, int hi, int* out) {
        int v = 0;
        size_t n = 0;
        // Stopping at four digits keeps v at 9999 or less; a fifth digit stays unread and fails
        // the caller's next check.
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9' && n < 4) { v = v * 10 + (s_[i_++] - '0'); ++n; }
        if (n == 0 || v < lo || v > hi) return false;
        *out = v;
        return true;
    }
    // [+-]hh[:mm[:ss]] in minutes.
    bool Time(int max_hours, int* minutes) {
        // The sign covers hours and minutes together: "-3:30" gives -210. Seconds are
        // range-checked but not kept.
        const bool neg = Take('-');
        if (!neg) Take('+');
        int h = 0, m = 0, sec = 0;
        if (!Number(0, max_hours, &h)) return false;
        if (Take(':') && !Number(0, 59, &m)) return false;
        if (Take(':') && !Number(0, 59, &sec)) return false;
        *minutes = (neg ? -1 : 1) * (h * 60 + m);
        return true;
    }
    bool Peek(char c) const { return i_ < s_.size() && s_[i_] == c; }

private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

bool PosixZone::Parse(std::string_view rule) {
    Cursor c(rule);
    int offset = 0;
    if (!c.Name() || !c.Time(24, &offset)) return false;
    // POSIX counts offsets west of Greenwich as positive, so the sign flips: "CET-1" reads as -60
    // and is stored as +60.
    standard_ = -offset;
    has_daylight_ = !c.done();
    if (!has_daylight_) return true;
    if (!c.Name()) return false;
    daylight_ = standard_ + 60;
    if (!c.Peek(',')) {
        if (!c.Time(24, &offset)) return false;
        daylight_ = -offset;
    }
    for (Change* ch : {&start_, &end_}) {
        if (!c.Take(',')) return false;
        if (c.Take('M')) {
            ch->form = 'M';
            if (!c.Number(1, 12, &ch->month) || !c.Take('.') || !c.Number(1, 5, &ch->week) || !c.Take('.') ||
                !c.Number(0, 6, &ch->weekday))
                return false;
        } else if (c.Take('J')) {
            ch->form = 'J';
            if (!c.Number(1, 365, &ch->day)) return false;
        } else {
            ch->form = 'N';
            if (!c.Number(0, 365, &ch->day)) return false;
        }
        // Up to 167 hours, and negative times, may move the change to another day: "/-1" means
        // 23:00 the day before.
        if (c.Take('/') && !c.Time(167, &ch->minutes)) return false;
    }
    return c.done();
}

int64_t PosixZone::ChangeAt(const Change& c, int year) const {
    int32_t day;
    if (c.form == 'M') {
        const int32_t first = DayOf(year, c.month, 1);
        const int sunday0 = (Weekday(first) + 1) % 7;  // 0 Sunday
        // Week 5 means the last one: for M3.5.0 in 2027 this gives 4 April, and the loop below
        // steps back to 28 March.
        day = first + (c.weekday - sunday0 + 7) % 7 + 7 * (c.week - 1);
        const int32_t next = DayOf(year, c.month + 1, 1);
        while (day >= next) day -= 7;
    } else if (c.form == 'J') {
        day = DayOf(year, 1, 1) + c.day - 1;
        const bool leap = DayOf(year, 3, 1) - DayOf(year, 2, 1) == 29;
        // J60 is 1 March in every year, so leap years skip over 29 February.
        if (leap && c.day >= 60) ++day;
    } else {
        day = DayOf(year, 1, 1) + c.day;
    }
    return int64_t{day} * 1440 + c.minutes;
}

int PosixZone::OffsetAtUtc(int64_t utc) const {
    if (!has_daylight_) return standard_;
    int y, m, d;
    SplitDay(static_cast<int32_t>((utc + standard_) / 1440), &y, &m, &d);
    // The start is written in standard time and the end in daylight time, so each subtracts a
    // different offset to become UTC.
    const int64_t on = ChangeAt(start_, y) - standard_, off = ChangeAt(end_, y) - daylight_;
    // South of the equator the start falls later in the year than the end, so summer is everything
    // outside off..on.
    const bool summer = on < off ? (utc >= on && utc < off) : (utc < off || utc >= on);
    return summer ? daylight_ : standard_;
}

bool IanaZone(std::string_view name, PosixZone* zone) {
    const auto hit = std::find_if(std::begin(kZones), std::end(kZones), [&](const Named& z) { return name == z.name; });
    return hit != std::end(kZones) && zone->Parse(hit->rule);
}

}  // namespace ztfilter
