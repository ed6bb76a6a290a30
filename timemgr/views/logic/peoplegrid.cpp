// The people grid's rules (peoplegrid.h).
#include "timemgr/views/logic/peoplegrid.h"

#include <algorithm>
#include <cstdio>

#include "platform/cvntools.h"
#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

// Works out the people grid's geometry and answers from it what lies under a point, how far the
// grid scrolls and what colour a quarter takes. PeopleGridLayout takes the client size, scroll bar
// sizes and person count already in the grid and fills in the rest, so it has to run again when
// one of them changes, before the hit and scroll functions are used. Hours are counted in minutes
// and rows in persons, each from the first one shown.
void PeopleGridLayout(PeopleGrid& g, int textWidth, int textHeight, int averageCharWidth) {
    const int W = g.clientWidth, H = g.clientHeight, V = g.scrollWidth, G = g.scrollHeight;
    g.personCount = std::clamp(g.personCount, 0, kPeopleMax);
    g.rowHeight = textHeight + 2;
    g.headerHeight = textHeight + 2;
    g.visibleRows = std::max(0, (H - G - g.headerHeight - 8) / (g.rowHeight + 1));
    // Rounds the text width plus 4 up to a multiple of 4, so that four quarters divide it evenly:
    // 50 gives 56.
    g.hourWidth = (textWidth + 4 + 3) / 4 * 4;
    g.nameWidth = 20 * averageCharWidth + 4;
    // A day has 24 hours: a wider grid gives the rest to the names.
    g.hourColumns = std::clamp((W - g.nameWidth - V - 7) / (g.hourWidth + 2), 0, 24);
    const int d = V + g.nameWidth + (g.hourWidth + 2) * g.hourColumns + 7;
    if (d < W) g.nameWidth += W - d;
    // Every layout shows the first person again; the first time stays.
    g.firstPerson = 0;
    // Needs hourColumns from above, since the range depends on it. The time drops to its full
    // hour, 570 to 540, before it is limited.
    g.firstTime = std::clamp(g.firstTime / 60 * 60, 0, PeopleHourRange(g));
}

int PeopleHourLeft(const PeopleGrid& g, int column) { return g.nameWidth + 6 + column * (g.hourWidth + 2); }
int PeopleRowTop(const PeopleGrid& g, int row) { return g.headerHeight + 5 + row * (g.rowHeight + 1); }

int PeopleHit(const PeopleGrid& g, int x, int y, bool names) {
    if (names ? (x <= 3 || x > g.nameWidth + 4) : x < g.nameWidth + 4) return -1;
    if (y < g.headerHeight + 4 || g.rowHeight + 1 <= 0) return -1;
    // A row takes rowHeight + 1 pixels, the same step as in PeopleRowTop.
    const int person = g.firstPerson + (y - g.headerHeight - 4) / (g.rowHeight + 1);
    return person < g.personCount ? person : -1;
}

int PeopleHourAt(const PeopleGrid& g, int x) {
    if (x < g.nameWidth + 4) return -1;
    const int column = std::max(0, (x - g.nameWidth - 6) / (g.hourWidth + 2));
    // Right of the last column the count goes on, so the result is held to the day's last hour.
    // With firstTime 540, column 2 gives 660.
    return std::min(g.firstTime + 60 * column, kMinutesPerDay - 60);
}

int PeopleHourRange(const PeopleGrid& g) { return std::max(0, kMinutesPerDay - g.hourColumns * 60); }
int PeoplePersonRange(const PeopleGrid& g) { return std::max(0, g.personCount - g.visibleRows); }

int PeopleScrolledHours(const PeopleGrid& g, GridScroll request, int position) {
    return GridScrolledBy(g.firstTime, 60, g.hourColumns * 60, kMinutesPerDay, request, position);
}

int PeopleScrolledPersons(const PeopleGrid& g, GridScroll request, int position) {
    return GridScrolledBy(g.firstPerson, 1, g.visibleRows, g.personCount, request, position);
}

PeopleQuarter PeopleQuarterOf(const std::vector<PeopleItem>& items, int t, int weekday, const FreeWorkTime& w) {
    for (const PeopleItem& i : items)
        if (i.start < t + 15 && i.end > t) return {FreeSlotKind::kBusy, i.colour};
    return {FreeTimeKind(t, weekday, w), 0};
}

std::string PeopleViewTitle(int32_t day, int week_start, int show_week_numbers) {
    if (day <= 0) return {};
    char weekday[CVN_NAME_MAX] = "", month[CVN_NAME_MAX] = "";
    int d = 0, m = 0, y = 0;
    DATEFROMJULIAN(day, &d, &m, &y);
    DAYNAME(DAYOFWEEK(day), weekday);
    MONTHNAME(m - 1, month);
    char text[160];
    if (show_week_numbers)
        std::snprintf(text, sizeof text, "%s, %s %d, %4.4d [%d]", weekday, month, d, y,
                      WEEKNO(day, week_start == 0 ? 6 : week_start - 1));
    else
        std::snprintf(text, sizeof text, "%s, %s %d, %4.4d", weekday, month, d, y);
    return text;
}

std::vector<std::string> PeopleListNames(const std::vector<std::pair<uint32_t, std::string>>& source) {
    std::vector<std::string> names;
    for (size_t i = 0; i < source.size() && names.size() < kPeopleMax; ++i)
        if (i == 0 || source[i].first != source[i - 1].first) names.push_back(source[i].second);
    return names;
}

}  // namespace timemgr
