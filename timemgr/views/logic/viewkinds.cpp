// View kinds and the views' reading of the settings' tables (viewkinds.h).
#include "timemgr/views/logic/viewkinds.h"

#include <cstring>

#include "common/programs.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

// In tab order: daily, weekly, monthly, yearly, task list, free time, people.
const ViewKindInfo kKinds[kViewKinds] = {
    {kViewDaily, CMD_VIEW_DAILY, 0, 2910, 2610, 1200, &PrefRecord::DaySidePanel, &PrefRecord::DayNotes,
     &PrefRecord::DailyTabColour, &PrefRecord::DailyTabText, "DailyTabColour"},
    {kViewWeekly, CMD_VIEW_WEEKLY, 1, 2911, 2615, 1210, &PrefRecord::WeekSidePanel, &PrefRecord::WeekNotes,
     &PrefRecord::WeeklyTabColour, &PrefRecord::WeeklyTabText, "WeeklyTabColour"},
    {kViewMonthly, CMD_VIEW_MONTHLY, 2, 2912, 2611, 1201, &PrefRecord::MonthSidePanel, &PrefRecord::MonthNotes,
     &PrefRecord::MonthlyTabColour, &PrefRecord::MonthlyTabText, "MonthlyTabColour"},
    {kViewYearly, CMD_VIEW_YEARLY, 3, 2913, 2612, 1202, &PrefRecord::YearSidePanel, &PrefRecord::YearNotes,
     &PrefRecord::YearlyTabColour, &PrefRecord::YearlyTabText, "YearlyTabColour"},
    {kViewTaskList, CMD_VIEW_TASKS, 4, 2914, 2613, 1203, &PrefRecord::TaskSidePanel, &PrefRecord::TaskNotes,
     &PrefRecord::TaskListTabColour, &PrefRecord::TaskListTabText, "TaskListTabColour"},
    {kViewFreeTime, CMD_VIEW_FREE, 5, 2915, 2614, 1204, &PrefRecord::FreeSidePanel, &PrefRecord::FreeNotes,
     &PrefRecord::FreeTabColour, &PrefRecord::FreeTabText, "FreeTabColour"},
    {kViewPeople, CMD_VIEW_PEOPLE, 6, 2916, 2616, 1211, &PrefRecord::PeopleSidePanel, &PrefRecord::PeopleNotes,
     &PrefRecord::PeopleTabColour, &PrefRecord::PeopleTabText, "PeopleTabColour"},
};

// A setting's stored value is the position in these tables: FontSize 1 gives 16 and DayColumns 2
// gives 5. Inserting or reordering entries changes what settings already stored mean.
constexpr int kFontHeights[] = {8, 16, 20};
constexpr int kDayColumns[] = {1, 2, 5, 7, 14};

// The table is passed only for its length N. A negative or too large value is replaced by the
// key's default, and that default is not range-checked again, so every default in PrefKeys must
// lie within its table. A misspelt key yields 0, the first entry.
template <class T, size_t N>
int Index(int16_t value, const T (&)[N], const char* key) {
    return value >= 0 && static_cast<size_t>(value) < N ? value : PrefNumberDefault(key);
}

}  // namespace

const ViewKindInfo* ViewKindOf(int kind) {
    for (const ViewKindInfo& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Indexes by position where ViewKindOf searches the kind field, so the rows of kKinds must stay in
// tab order.
const ViewKindInfo* ViewKindOfTab(int tab) { return tab >= 0 && tab < kViewKinds ? &kKinds[tab] : nullptr; }

int ViewKindOfCommand(unsigned command) {
    // The row comes from a subtraction, so the command ids must be consecutive and in the order of
    // kKinds: 302 - 300 gives row 2, monthly. The tab notices below work alike, 8195 - 8192 giving
    // row 3, yearly.
    if (command >= CMD_VIEW_DAILY && command <= CMD_VIEW_PEOPLE) return kKinds[command - CMD_VIEW_DAILY].kind;
    if (command >= ID_TABS && command <= ID_TAB_LAST) return kKinds[command - ID_TABS].kind;
    // These ids do not form one run (1137-1142 and 1158), so each is matched by name.
    switch (command) {
    case CMD_EXEC_DAILY: return kViewDaily;
    case CMD_EXEC_MONTHLY: return kViewMonthly;
    case CMD_EXEC_YEARLY: return kViewYearly;
    case CMD_EXEC_TASKS: return kViewTaskList;
    case CMD_EXEC_FREE: return kViewFreeTime;
    case CMD_EXEC_PEOPLE: return kViewPeople;
    case CMD_EXEC_WEEKLY: return kViewWeekly;
    default: return -1;
    }
}

// The kind is compared as well as the name, since only a kNumber entry is read through its number
// field.
int16_t PrefNumberDefault(const char* key) {
    for (const PrefKey& k : PrefKeys)
        if (k.kind == PrefKind::kNumber && std::strcmp(k.key, key) == 0) return k.number;
    return 0;
}

int ViewFontHeight(const PrefRecord& p) { return kFontHeights[Index(p.FontSize, kFontHeights, "FontSize")]; }
int ViewDayColumns(const PrefRecord& p) { return kDayColumns[Index(p.DayColumns, kDayColumns, "DayColumns")]; }

uint32_t ViewBackgroundColour(const PrefRecord& p, int second) {
    return PrefBackgroundColours[Index(p.Colour, PrefBackgroundColours, "Colour")][second ? 1 : 0];
}

uint32_t ViewLineColour(const PrefRecord& p) {
    return PrefLineColours[Index(p.LineColour, PrefLineColours, "LineColour")];
}

// The key must be the one the value was stored under: it does not affect a value in range, but
// picks the colour for one outside. For a tab colour it is the tabColourKey of the view kind.
uint32_t ViewPaletteColour(int16_t value, const char* key) {
    return PrefPalette[Index(value, PrefPalette, key)];
}

uint32_t FrameLaunchProgramCode(unsigned command) {
    switch (command) {
    case 350: return kProgramContact;
    case 351: return kProgramWordProcessor;
    case 352: return kProgramMail;
    case 353: return kProgramGlobalClock;
    case 354: return kProgramDialer;
    case 355: return kProgramCalculator;
    default: return 0;
    }
}

}  // namespace timemgr
