// The people grid's rules, window-free: one row per person under a row of
// hour heads, each hour four quarters coloured by the covering appointment
// or by working and other time; its layout, scrolling and hits, and the
// people list's names. Times are minutes from midnight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timemgr/views/logic/freetime.h"
#include "timemgr/views/logic/weekgrid.h"

namespace timemgr {

constexpr int kPeopleMax = 256;
constexpr int kPeopleNameMax = 79;  // characters of a person's name kept

// The grid's geometry for the text "00:00AM" of textWidth x textHeight and
// the font's average character width; V and G the scroll bars' sizes.
struct PeopleGrid {
    int clientWidth = 0, clientHeight = 0, scrollWidth = 0, scrollHeight = 0;
    int personCount = 0, firstPerson = 0, firstTime = 540;
    int rowHeight = 0, headerHeight = 0, visibleRows = 0, hourWidth = 0, nameWidth = 0, hourColumns = 7;
};
void PeopleGridLayout(PeopleGrid& g, int textWidth, int textHeight, int averageCharWidth);
// The x where an hour column starts; the y where a shown row starts.
int PeopleHourLeft(const PeopleGrid& g, int column);
int PeopleRowTop(const PeopleGrid& g, int row);
// The person whose name (names true) or grid row is under the point, -1
// for none.
int PeopleHit(const PeopleGrid& g, int x, int y, bool names);
// The hour (minutes) of the column under x, -1 on the name side.
int PeopleHourAt(const PeopleGrid& g, int x);
// The first time after an hour scroll, the first person after a person
// scroll (position for kThumb and kTrack).
int PeopleScrolledHours(const PeopleGrid& g, GridScroll request, int position);
int PeopleScrolledPersons(const PeopleGrid& g, GridScroll request, int position);
// The scroll ranges' ends (from 0).
int PeopleHourRange(const PeopleGrid& g);
int PeoplePersonRange(const PeopleGrid& g);

// One appointment of a person as the grid keeps it.
struct PeopleItem {
    uint32_t colour = 0;
    int start = 0, end = 0;
};
// A quarter's colour: the first appointment added that covers the quarter
// from t, else working or other time as a free-time slot of 15 minutes.
struct PeopleQuarter {
    FreeSlotKind kind = FreeSlotKind::kOther;  // kBusy: an appointment's colour
    uint32_t colour = 0;
};
PeopleQuarter PeopleQuarterOf(const std::vector<PeopleItem>& items, int t, int weekday, const FreeWorkTime& w);

// The people view's title of a day: "Weekday, Month d, yyyy", with
// ShowWeekNumbers " [week]" in weeks from WeekStart; "" for day 0.
std::string PeopleViewTitle(int32_t day, int week_start, int show_week_numbers);

// The names of a source walked in order, an identifier equal to the one
// just before it left out.
std::vector<std::string> PeopleListNames(const std::vector<std::pair<uint32_t, std::string>>& source);

}  // namespace timemgr
