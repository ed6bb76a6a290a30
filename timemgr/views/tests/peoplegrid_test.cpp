// The people grid's rules: the quarters' colours, the layout, the hits of
// a click and a double-click, scrolling by hours and persons, the people
// list's names and the view's title.
#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "timemgr/views/logic/peoplegrid.h"

using namespace timemgr;

namespace {

// "00:00AM" 50 x 16 in a font 7 wide on average, 600 x 300 with bars of 16.
PeopleGrid Laid(int persons) {
    PeopleGrid g;
    g.clientWidth = 600;
    g.clientHeight = 300;
    g.scrollWidth = g.scrollHeight = 16;
    g.personCount = persons;
    PeopleGridLayout(g, 50, 16, 7);
    return g;
}

}  // namespace

TEST(PeopleGrid, AQuarterTakesTheFirstCoveringAppointmentElseWorkingOrOtherTime) {
    const std::vector<PeopleItem> items = {{0x0000FF, 550, 560}, {0x00FF00, 600, 660}, {0xFF0000, 590, 700}};
    FreeWorkTime w;  // 9:00-17:00, Monday to Friday
    FreeWorkTime siesta = w;
    siesta.siestaStart = 720;
    siesta.siestaEnd = 780;
    FreeWorkTime none = w;
    none.siestaStart = none.siestaEnd = -1;
    struct Row {
        int t, weekday;
        const FreeWorkTime* work;
        FreeSlotKind kind;
        uint32_t colour;
    } rows[] = {
        {540, 1, &w, FreeSlotKind::kBusy, 0x0000FF},     // 9:10-9:20 colours 9:00
        {555, 1, &w, FreeSlotKind::kBusy, 0x0000FF},     // and 9:15
        {570, 1, &w, FreeSlotKind::kWorking, 0},         // 9:30 free
        {585, 1, &w, FreeSlotKind::kBusy, 0xFF0000},     // only the later one covers 9:45
        {600, 1, &w, FreeSlotKind::kBusy, 0x00FF00},     // overlap: the one added first
        {700, 1, &w, FreeSlotKind::kWorking, 0},         // ends at 11:40: 11:40 free
        {720, 1, &siesta, FreeSlotKind::kOther, 0},      // siesta 12:00-13:00
        {765, 1, &siesta, FreeSlotKind::kOther, 0},
        {780, 1, &siesta, FreeSlotKind::kWorking, 0},
        {720, 1, &none, FreeSlotKind::kWorking, 0},      // (-1, -1): no siesta
        {720, 1, &w, FreeSlotKind::kWorking, 0},         // (0, 0) neither
        {525, 1, &w, FreeSlotKind::kOther, 0},           // before the working day
        {1020, 1, &w, FreeSlotKind::kOther, 0},          // WorkDayEnd is other time
        {600, 0, &w, FreeSlotKind::kBusy, 0x00FF00},     // busy on a Sunday too
        {780, 6, &w, FreeSlotKind::kOther, 0},           // Saturday
    };
    for (const Row& r : rows) {
        const PeopleQuarter q = PeopleQuarterOf(items, r.t, r.weekday, *r.work);
        EXPECT_EQ(q.kind, r.kind) << r.t << " " << r.weekday;
        EXPECT_EQ(q.colour, r.colour) << r.t;
    }
}

TEST(PeopleGrid, LayoutHitsAndScrolling) {
    PeopleGrid g = Laid(3);
    EXPECT_EQ(g.rowHeight, 18);
    EXPECT_EQ(g.headerHeight, 18);
    EXPECT_EQ(g.visibleRows, 13);    // (300 - 16 - 18 - 8) / 19
    EXPECT_EQ(g.hourWidth, 56);      // 54 rounded up to a multiple of 4
    EXPECT_EQ(g.hourColumns, 7);     // (600 - 144 - 16 - 7) / 58
    EXPECT_EQ(g.nameWidth, 171);     // 144 and the 27 pixels left over
    EXPECT_EQ(PeopleHourLeft(g, 5), 467);
    struct Hit {
        int x, y;
        bool names;
        int person;
    } hits[] = {
        {10, 66, true, 2},      // the last person's name, fewer persons than rows
        {10, 85, true, -1},     // the empty space below
        {3, 30, true, -1},      // left of the names
        {175, 30, true, 0},     // the names' right edge
        {176, 30, true, -1},
        {497, 66, false, 2},    // a double-click in the third row
        {170, 66, false, -1},   // on the names
        {497, 10, false, -1},   // on the hour heads
    };
    for (const Hit& h : hits) EXPECT_EQ(PeopleHit(g, h.x, h.y, h.names), h.person) << h.x << "," << h.y;
    EXPECT_EQ(PeopleHourAt(g, 497), 840);  // the third quarter of 14:00: 14:00
    EXPECT_EQ(PeopleHourAt(g, 170), -1);
    EXPECT_EQ(PeopleHourAt(g, 177), 540);

    // Right arrow at 9:00 with seven columns shows 10:00 first.
    EXPECT_EQ(PeopleScrolledHours(g, GridScroll::kLineDown, 0), 600);
    EXPECT_EQ(PeopleScrolledHours(g, GridScroll::kBottom, 0), 1020);
    EXPECT_EQ(PeopleScrolledHours(g, GridScroll::kThumb, 75), 60);
    g.firstTime = 1020;
    EXPECT_EQ(PeopleScrolledHours(g, GridScroll::kLineDown, 0), 1020);
    EXPECT_EQ(PeopleScrolledHours(g, GridScroll::kPageUp, 0), 600);

    PeopleGrid many = Laid(20);
    EXPECT_EQ(PeopleScrolledPersons(many, GridScroll::kBottom, 0), 7);  // End: the last persons
    EXPECT_EQ(PeopleScrolledPersons(many, GridScroll::kPageDown, 0), 7);
    many.firstPerson = 7;
    EXPECT_EQ(PeopleScrolledPersons(many, GridScroll::kLineDown, 0), 7);
    EXPECT_EQ(PeopleScrolledPersons(many, GridScroll::kTop, 0), 0);     // Home
    EXPECT_EQ(PeopleHit(many, 10, 30, true), 7);                        // rows show from the first person
    EXPECT_EQ(PeoplePersonRange(Laid(3)), 0);
    EXPECT_EQ(Laid(400).personCount, kPeopleMax);

    // Wider than a day's hours: 24 columns from midnight, the names wider.
    PeopleGrid wide;
    wide.clientWidth = 2000;
    wide.clientHeight = 300;
    wide.scrollWidth = wide.scrollHeight = 16;
    PeopleGridLayout(wide, 50, 16, 7);
    EXPECT_EQ(wide.hourColumns, 24);
    EXPECT_EQ(wide.firstTime, 0);
    EXPECT_EQ(wide.nameWidth, 2000 - 16 - 24 * 58 - 7);
    EXPECT_EQ(PeopleScrolledHours(wide, GridScroll::kLineDown, 0), 0);
}

TEST(PeopleGrid, TheListSkipsAnIdentifierRepeatedRightAfterItselfAndTheTitleNamesTheDay) {
    const std::vector<std::string> names =
        PeopleListNames({{1, "ANNA"}, {2, "BOB"}, {2, "BOB"}, {3, "CARL"}, {2, "BOB"}});
    EXPECT_EQ(names, (std::vector<std::string>{"ANNA", "BOB", "CARL", "BOB"}));
    std::vector<std::pair<uint32_t, std::string>> lots;
    for (uint32_t i = 1; i <= 300; ++i) lots.emplace_back(i, "U");
    EXPECT_EQ(PeopleListNames(lots).size(), static_cast<size_t>(kPeopleMax));

    const int32_t day = DATETOJULIAN(5, 1, 1998);  // a Monday
    EXPECT_EQ(PeopleViewTitle(day, 1, 0), "Monday, January 5, 1998");
    EXPECT_EQ(PeopleViewTitle(day, 1, 1), "Monday, January 5, 1998 [2]");
    EXPECT_EQ(PeopleViewTitle(0, 1, 1), "");
}
