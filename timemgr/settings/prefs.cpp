// The settings record's descriptor table, its load and save, the colour
// tables and the link store path (format and rules in prefs.h).
#include "timemgr/settings/prefs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace timemgr {

namespace {

// Row parts: the field, the default, the range kept when read.
#define NUM(f) PrefKind::kNumber, offsetof(PrefRecord, f), sizeof(int16_t)
// The width is the size of the whole character array, so it counts the closing NUL. A pointer
// field here would give the size of the pointer instead.
#define TXT(f) PrefKind::kText, offsetof(PrefRecord, f), sizeof(std::declval<PrefRecord&>().f)
// Fills the three default parts of a row: number, text, source. A fixed number leaves the text
// null.
#define FIXED(n) n, nullptr, PrefFrom::kFixed
#define TEXT(t) 0, t, PrefFrom::kFixed
// The text part holds another row's key, not a value; TextDefault looks it up while loading. That
// row must have a lower read place, or its field is still empty.
#define SAME(key) 0, key, PrefFrom::kSameAs
// The default is worked out from the startup data or the login by TextDefault or NumberDefault.
#define FROM(what) 0, nullptr, PrefFrom::what
// Both ends belong to the range. PrefLoad puts the default in place of a value outside it and does
// not move it to the nearer end: 16 for DailyTabColour becomes 8.
#define RANGE(low, high) true, low, high
#define NORANGE false, 0, 0
// No range, then the layout and skip_empty flags both off. Rows with a range or a flag spell these
// parts out.
#define PLAIN NORANGE, false, false

}  // namespace

// One row ties a profile key to a field of PrefRecord. The two numbers after the default are the
// read place and the written place, which are independent: SaveOnExit is read at 112 but written
// at 1. The row order itself does not matter to load or save. When a place is changed, a row with
// SAME must stay behind its source in reading, and SaveLayout ahead of the Window rows.
const PrefKey PrefKeys[kPrefKeyCount] = {
    {"DefaultDiary", TXT(DefaultDiary), TEXT("CORVANE"), 1, 2, PLAIN},
    {"WeekStart", NUM(WeekStart), FIXED(0), 3, 4, PLAIN},
    {"WorkWeekStart", NUM(WorkWeekStart), FIXED(1), 4, 5, PLAIN},
    {"WorkWeekEnd", NUM(WorkWeekEnd), FIXED(5), 5, 6, PLAIN},
    {"WorkDayStart", NUM(WorkDayStart), FIXED(540), 6, 7, PLAIN},
    {"WorkDayEnd", NUM(WorkDayEnd), FIXED(1020), 7, 8, PLAIN},
    {"SiestaStart", NUM(SiestaStart), FIXED(-1), 8, 9, PLAIN},
    {"SiestaEnd", NUM(SiestaEnd), FIXED(-1), 9, 10, PLAIN},
    {"Colour", NUM(Colour), FIXED(0), 15, 16, PLAIN},
    {"LineColour", NUM(LineColour), FIXED(1), 16, 17, PLAIN},
    {"Toolbar", NUM(Toolbar), FIXED(1), 17, 18, PLAIN},
    {"ToolbarName", TXT(ToolbarName), FROM(kToolbar), 138, 113, NORANGE, false, true},
    {"Tabs", NUM(Tabs), FIXED(1), 18, 19, PLAIN},
    {"TabPosition", NUM(TabPosition), FIXED(0), 19, 20, RANGE(0, 3), false, false},
    {"DailyTabColour", NUM(DailyTabColour), FIXED(8), 20, 21, RANGE(0, 15), false, false},
    {"WeeklyTabColour", NUM(WeeklyTabColour), FIXED(8), 21, 22, RANGE(0, 15), false, false},
    {"MonthlyTabColour", NUM(MonthlyTabColour), FIXED(8), 22, 23, RANGE(0, 15), false, false},
    {"YearlyTabColour", NUM(YearlyTabColour), FIXED(8), 23, 24, RANGE(0, 15), false, false},
    {"TaskListTabColour", NUM(TaskListTabColour), FIXED(8), 24, 25, RANGE(0, 15), false, false},
    {"FreeTabColour", NUM(FreeTabColour), FIXED(8), 25, 26, RANGE(0, 15), false, false},
    {"PeopleTabColour", NUM(PeopleTabColour), FIXED(8), 26, 27, RANGE(0, 15), false, false},
    {"DailyTabText", NUM(DailyTabText), FIXED(0), 27, 28, PLAIN},
    {"WeeklyTabText", NUM(WeeklyTabText), FIXED(0), 28, 29, PLAIN},
    {"MonthlyTabText", NUM(MonthlyTabText), FIXED(0), 29, 30, PLAIN},
    {"YearlyTabText", NUM(YearlyTabText), FIXED(0), 30, 31, PLAIN},
    {"TaskListTabText", NUM(TaskListTabText), FIXED(0), 31, 32, PLAIN},
    {"FreeTabText", NUM(FreeTabText), FIXED(0), 32, 33, PLAIN},
    {"PeopleTabText", NUM(PeopleTabText), FIXED(0), 33, 34, PLAIN},
    {"DaySidePanel", NUM(DaySidePanel), FIXED(1), 39, 40, PLAIN},
    {"DayNotes", NUM(DayNotes), FIXED(1), 40, 41, PLAIN},
    {"DayViewDelegated", NUM(DayViewDelegated), FIXED(1), 35, 36, PLAIN},
    {"DayViewCancelled", NUM(DayViewCancelled), FIXED(0), 36, 37, PLAIN},
    {"DayViewComplete", NUM(DayViewComplete), FIXED(0), 37, 38, PLAIN},
    {"DayViewIncomplete", NUM(DayViewIncomplete), FIXED(1), 38, 39, PLAIN},
    {"DayViewGroup", NUM(DayViewGroup), FIXED(1), 41, 42, PLAIN},
    {"DayViewRepeating", NUM(DayViewRepeating), FIXED(1), 42, 43, PLAIN},
    {"DayColumns", NUM(DayColumns), FIXED(3), 43, 44, PLAIN},
    {"DayInterval", NUM(DayInterval), FIXED(30), 34, 35, PLAIN},
    {"WeekSidePanel", NUM(WeekSidePanel), FIXED(1), 48, 49, PLAIN},
    {"WeekNotes", NUM(WeekNotes), FIXED(1), 49, 50, PLAIN},
    {"WeekViewDelegated", NUM(WeekViewDelegated), FIXED(1), 44, 45, PLAIN},
    {"WeekViewCancelled", NUM(WeekViewCancelled), FIXED(0), 45, 46, PLAIN},
    {"WeekViewComplete", NUM(WeekViewComplete), FIXED(0), 46, 47, PLAIN},
    {"WeekViewIncomplete", NUM(WeekViewIncomplete), FIXED(1), 47, 48, PLAIN},
    {"WeekViewGroup", NUM(WeekViewGroup), FIXED(1), 50, 51, PLAIN},
    {"WeekViewRepeating", NUM(WeekViewRepeating), FIXED(1), 51, 52, PLAIN},
    {"MonthSidePanel", NUM(MonthSidePanel), FIXED(1), 56, 57, PLAIN},
    {"MonthNotes", NUM(MonthNotes), FIXED(1), 57, 58, PLAIN},
    {"MonthViewDelegated", NUM(MonthViewDelegated), FIXED(1), 52, 53, PLAIN},
    {"MonthViewCancelled", NUM(MonthViewCancelled), FIXED(0), 53, 54, PLAIN},
    {"MonthViewComplete", NUM(MonthViewComplete), FIXED(0), 54, 55, PLAIN},
    {"MonthViewIncomplete", NUM(MonthViewIncomplete), FIXED(1), 55, 56, PLAIN},
    {"MonthViewGroup", NUM(MonthViewGroup), FIXED(1), 58, 59, PLAIN},
    {"MonthViewRepeating", NUM(MonthViewRepeating), FIXED(1), 59, 60, PLAIN},
    {"YearFirstMonth", NUM(YearFirstMonth), FIXED(0), 60, 61, RANGE(0, 11), false, false},
    {"YearSidePanel", NUM(YearSidePanel), FIXED(1), 65, 66, PLAIN},
    {"YearNotes", NUM(YearNotes), FIXED(1), 66, 67, PLAIN},
    {"YearViewDelegated", NUM(YearViewDelegated), FIXED(1), 61, 62, PLAIN},
    {"YearViewCancelled", NUM(YearViewCancelled), FIXED(0), 62, 63, PLAIN},
    {"YearViewComplete", NUM(YearViewComplete), FIXED(0), 63, 64, PLAIN},
    {"YearViewIncomplete", NUM(YearViewIncomplete), FIXED(1), 64, 65, PLAIN},
    {"YearViewGroup", NUM(YearViewGroup), FIXED(1), 67, 68, PLAIN},
    {"YearViewRepeating", NUM(YearViewRepeating), FIXED(1), 68, 69, PLAIN},
    {"FreeColumns", NUM(FreeColumns), FIXED(3), 69, 71, PLAIN},
    {"FreeInterval", NUM(FreeInterval), FIXED(30), 70, 70, PLAIN},
    {"FreeSidePanel", NUM(FreeSidePanel), FIXED(1), 75, 76, PLAIN},
    {"FreeNotes", NUM(FreeNotes), FIXED(1), 76, 77, PLAIN},
    {"FreeViewDelegated", NUM(FreeViewDelegated), FIXED(1), 71, 72, PLAIN},
    {"FreeViewCancelled", NUM(FreeViewCancelled), FIXED(0), 72, 73, PLAIN},
    {"FreeViewComplete", NUM(FreeViewComplete), FIXED(0), 73, 74, PLAIN},
    {"FreeViewIncomplete", NUM(FreeViewIncomplete), FIXED(1), 74, 75, PLAIN},
    {"FreeViewGroup", NUM(FreeViewGroup), FIXED(1), 77, 78, PLAIN},
    {"FreeViewRepeating", NUM(FreeViewRepeating), FIXED(1), 78, 79, PLAIN},
    {"PeopleViewUsers", NUM(PeopleViewUsers), FIXED(1), 79, 80, PLAIN},
    {"PeopleViewOnlyGroup", TXT(PeopleViewOnlyGroup), TEXT(""), 80, 81, PLAIN},
    {"PeopleSidePanel", NUM(PeopleSidePanel), FIXED(1), 85, 86, PLAIN},
    {"PeopleNotes", NUM(PeopleNotes), FIXED(1), 86, 87, PLAIN},
    {"PeopleViewDelegated", NUM(PeopleViewDelegated), FIXED(1), 81, 82, PLAIN},
    {"PeopleViewCancelled", NUM(PeopleViewCancelled), FIXED(0), 82, 83, PLAIN},
    {"PeopleViewComplete", NUM(PeopleViewComplete), FIXED(0), 83, 84, PLAIN},
    {"PeopleViewIncomplete", NUM(PeopleViewIncomplete), FIXED(1), 84, 85, PLAIN},
    {"PeopleViewGroup", NUM(PeopleViewGroup), FIXED(1), 87, 88, PLAIN},
    {"PeopleViewRepeating", NUM(PeopleViewRepeating), FIXED(1), 88, 89, PLAIN},
    {"TaskRestrictOld", NUM(TaskRestrictOld), FIXED(0), 89, 90, PLAIN},
    {"TaskOldDays", NUM(TaskOldDays), FIXED(14), 90, 91, PLAIN},
    {"TaskRestrictNew", NUM(TaskRestrictNew), FIXED(0), 91, 92, PLAIN},
    {"TaskNewDays", NUM(TaskNewDays), FIXED(14), 92, 93, PLAIN},
    {"TaskSidePanel", NUM(TaskSidePanel), FIXED(1), 100, 101, PLAIN},
    {"TaskNotes", NUM(TaskNotes), FIXED(1), 101, 102, PLAIN},
    {"TaskViewDelegated", NUM(TaskViewDelegated), FIXED(1), 95, 96, PLAIN},
    {"TaskViewCancelled", NUM(TaskViewCancelled), FIXED(0), 96, 97, PLAIN},
    {"TaskViewComplete", NUM(TaskViewComplete), FIXED(0), 97, 98, PLAIN},
    {"TaskViewIncomplete", NUM(TaskViewIncomplete), FIXED(1), 98, 99, PLAIN},
    {"TaskSortedBy", NUM(TaskSortedBy), FIXED(0), 93, 94, PLAIN},
    {"TaskPriorityFormat", NUM(TaskPriorityFormat), FIXED(0), 94, 95, PLAIN},
    {"TaskViewGroup", NUM(TaskViewGroup), FIXED(1), 99, 100, PLAIN},
    {"TaskPastColour", NUM(TaskPastColour), FIXED(12), 102, 103, RANGE(0, 15), false, false},
    {"TaskCurrentColour", NUM(TaskCurrentColour), FIXED(9), 103, 104, RANGE(0, 15), false, false},
    {"TaskFutureColour", NUM(TaskFutureColour), FIXED(2), 104, 105, RANGE(0, 15), false, false},
    {"AlarmLead", NUM(AlarmLead), FIXED(10), 105, 106, PLAIN},
    {"AlarmNew", NUM(AlarmNew), FIXED(1), 106, 107, PLAIN},
    {"RescheduleRemind", NUM(RescheduleRemind), FIXED(1), 107, 108, PLAIN},
    {"DelegateRemind", NUM(DelegateRemind), FIXED(1), 108, 109, PLAIN},
    {"DelegateMail", NUM(DelegateMail), FIXED(1), 109, 110, PLAIN},
    {"GroupMail", NUM(GroupMail), FIXED(1), 110, 111, PLAIN},
    {"SaveOnExit", NUM(SaveOnExit), FIXED(1), 112, 1, PLAIN},
    {"SaveLayout", NUM(SaveLayout), FIXED(1), 111, 112, PLAIN},
    {"WindowX", NUM(WindowX), FROM(kLeft), 170, 170, NORANGE, true, false},
    {"WindowY", NUM(WindowY), FROM(kTop), 171, 171, NORANGE, true, false},
    {"WindowWidth", NUM(WindowWidth), FROM(kWidth), 172, 172, NORANGE, true, false},
    {"WindowHeight", NUM(WindowHeight), FROM(kHeight), 173, 173, NORANGE, true, false},
    {"WindowMaximised", NUM(WindowMaximised), FIXED(0), 174, 174, NORANGE, true, false},
    {"AnniversaryPath", TXT(AnniversaryPath), TEXT("CORVANE.ANN"), 139, 114, NORANGE, false, true},
    {"PrintCalendar", NUM(PrintCalendar), FIXED(1), 113, 115, PLAIN},
    {"PrintLegend", NUM(PrintLegend), FIXED(1), 114, 116, PLAIN},
    {"PrintNotes", NUM(PrintNotes), FIXED(1), 115, 117, PLAIN},
    {"PrintNotesPercent", NUM(PrintNotesPercent), FIXED(10), 116, 118, RANGE(0, 100), false, false},
    {"PrintTopMargin", NUM(PrintTopMargin), FIXED(720), 117, 119, PLAIN},
    {"PrintBottomMargin", NUM(PrintBottomMargin), FIXED(720), 118, 120, PLAIN},
    {"PrintLeftMargin", NUM(PrintLeftMargin), FIXED(720), 119, 121, PLAIN},
    {"PrintRightMargin", NUM(PrintRightMargin), FIXED(720), 120, 122, PLAIN},
    {"PrintCropMarks", NUM(PrintCropMarks), FIXED(1), 121, 123, PLAIN},
    {"PrintPaper", NUM(PrintPaper), FIXED(0), 122, 124, RANGE(0, 23), false, false},
    {"PrintLandscape", NUM(PrintLandscape), FIXED(0), 123, 125, PLAIN},
    {"PrintUnits", NUM(PrintUnits), FIXED(0), 124, 126, PLAIN},
    {"MergeAppoints", NUM(merge.MergeAppoints), FIXED(1), 125, 127, PLAIN},
    {"MergeTasks", NUM(merge.MergeTasks), FIXED(1), 126, 128, PLAIN},
    {"MergeNotes", NUM(merge.MergeNotes), FIXED(1), 127, 129, PLAIN},
    {"MergeUsers", NUM(merge.MergeUsers), FIXED(0), 128, 130, PLAIN},
    {"MergeTentative", NUM(merge.MergeTentative), FIXED(1), 130, 132, PLAIN},
    {"MergeDelegated", NUM(merge.MergeDelegated), FIXED(1), 131, 133, PLAIN},
    {"MergeResched", NUM(merge.MergeResched), FIXED(1), 132, 134, PLAIN},
    {"MergeComplete", NUM(merge.MergeComplete), FIXED(1), 133, 135, PLAIN},
    {"MergeCancelled", NUM(merge.MergeCancelled), FIXED(1), 134, 136, PLAIN},
    {"MergeIncomplete", NUM(merge.MergeIncomplete), FIXED(1), 135, 137, PLAIN},
    {"MergeGroup", NUM(merge.MergeGroup), FIXED(1), 136, 138, PLAIN},
    {"MergeRepeating", NUM(merge.MergeRepeating), FIXED(1), 137, 139, PLAIN},
    {"MergePrecedence", NUM(merge.MergePrecedence), FIXED(0), 129, 131, PLAIN},
    {"ShowWeekNumbers", NUM(ShowWeekNumbers), FIXED(0), 10, 11, PLAIN},
    {"DefaultView", NUM(DefaultView), FIXED(0), 11, 12, RANGE(0, 6), false, false},
    {"DefaultLegend", TXT(DefaultLegend), SAME("DefaultDiary"), 2, 3, PLAIN},
    {"DefaultDuration", NUM(DefaultDuration), FIXED(30), 12, 13, PLAIN},
    {"DefaultUnits", NUM(DefaultUnits), FIXED(0), 13, 14, PLAIN},
    {"CheckConflicting", NUM(CheckConflicting), FIXED(1), 14, 15, PLAIN},
    {"LinkCompany", NUM(LinkCompany), FIXED(1), 165, 154, PLAIN},
    {"LinkContact", NUM(LinkContact), FIXED(1), 166, 155, PLAIN},
    {"LinkAddress", NUM(LinkAddress), FIXED(0), 167, 156, PLAIN},
    {"LinkPhone", NUM(LinkPhone), FIXED(1), 168, 157, PLAIN},
    {"LinkFax", NUM(LinkFax), FIXED(0), 169, 158, PLAIN},
    {"FontName", TXT(FontName), TEXT("Helv"), 151, 140, PLAIN},
    {"FontSize", NUM(FontSize), FIXED(0), 152, 141, PLAIN},
    {"TitleFontName", TXT(TitleFontName), TEXT("Helv"), 153, 142, PLAIN},
    {"TitleFontSize", NUM(TitleFontSize), FIXED(16), 154, 143, PLAIN},
    {"StatusFontName", TXT(StatusFontName), TEXT("Helv"), 155, 144, PLAIN},
    {"StatusFontSize", NUM(StatusFontSize), FIXED(8), 156, 145, PLAIN},
    {"SidePanelFontName", TXT(SidePanelFontName), TEXT("Helv"), 157, 146, PLAIN},
    {"SidePanelFontSize", NUM(SidePanelFontSize), FIXED(8), 158, 147, PLAIN},
    {"LegendFontName", TXT(LegendFontName), TEXT("Helv"), 159, 148, PLAIN},
    {"LegendFontSize", NUM(LegendFontSize), FIXED(8), 160, 149, PLAIN},
    {"TabbedFontName", TXT(TabbedFontName), TEXT("Helv"), 161, 150, PLAIN},
    {"TabbedFontSize", NUM(TabbedFontSize), FIXED(8), 162, 151, PLAIN},
    {"NotesFontName", TXT(NotesFontName), TEXT("Helv"), 163, 152, PLAIN},
    {"NotesFontSize", NUM(NotesFontSize), FIXED(8), 164, 153, PLAIN},
    {"Docking", NUM(Docking), FIXED(0), 140, 159, PLAIN},
    {"LocalDiary", TXT(LocalDiary), SAME("DefaultDiary"), 142, 161, PLAIN},
    {"NetworkDiary", TXT(NetworkDiary), SAME("DefaultDiary"), 141, 160, PLAIN},
    {"LocalToolbar", TXT(LocalToolbar), SAME("ToolbarName"), 148, 167, PLAIN},
    {"NetworkToolbar", TXT(NetworkToolbar), SAME("ToolbarName"), 147, 166, PLAIN},
    {"LocalAnniversary", TXT(LocalAnniversary), SAME("AnniversaryPath"), 146, 165, PLAIN},
    {"NetworkAnniversary", TXT(NetworkAnniversary), SAME("AnniversaryPath"), 145, 164, PLAIN},
    {"LocalLegend", TXT(LocalLegend), SAME("DefaultLegend"), 144, 163, PLAIN},
    {"NetworkLegend", TXT(NetworkLegend), SAME("DefaultLegend"), 143, 162, PLAIN},
    {"DockMergeLocal", NUM(DockMergeLocal), FIXED(1), 149, 168, PLAIN},
    {"DockMergeNetwork", NUM(DockMergeNetwork), FIXED(1), 150, 169, PLAIN},
};

#undef NUM
#undef TXT
#undef FIXED
#undef TEXT
#undef SAME
#undef FROM
#undef RANGE
#undef NORANGE
#undef PLAIN

// Light shade first, dark shade second; the row is the Colour setting. The values are used as
// COLORREF, blue in the high byte, so 0xC0FFFF is a light yellow.
const uint32_t PrefBackgroundColours[kPrefBackgrounds][2] = {
    {0xC0FFFF, 0x7FFFFF}, {0xC0FFC0, 0x7FFF7F}, {0xFFFFC0, 0xFFFF7F}, {0xC0C0FF, 0x7F7FFF},
    {0xFFC0FF, 0xFF7FFF}, {0xFFC0C0, 0xFF7F7F}, {0xFFFFFF, 0xC0C0C0},
};
// Indexed by LineColour; its default 1 gives 0xFF0000, which is blue as a COLORREF.
const uint32_t PrefLineColours[kPrefLineColours] = {0x000000, 0xFF0000, 0x0000FF};
// Indexed by the tab and task colour settings, whose range 0 to 15 matches the sixteen entries. As
// COLORREF values, the default 12 of TaskPastColour is red, 9 of TaskCurrentColour blue and 2 of
// TaskFutureColour dark green.
const uint32_t PrefPalette[kPrefPaletteSize] = {
    0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0x7F7F7F,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A number outside the table falls back to the first row, and any nonzero dark picks the second
// shade: (9, 1) gives 0x7FFFFF.
uint32_t PrefBackgroundColour(int colour, int dark) {
    if (colour < 0 || colour >= kPrefBackgrounds) colour = 0;
    return PrefBackgroundColours[colour][dark ? 1 : 0];
}
// Falls back to entry 0, black, so 3 or -1 cannot read past the table.
uint32_t PrefLineColour(int line_colour) {
    return PrefLineColours[line_colour >= 0 && line_colour < kPrefLineColours ? line_colour : 0];
}
// The same fallback to entry 0 for an index below 0 or above 15.
uint32_t PrefPaletteColour(int index) { return PrefPalette[index >= 0 && index < kPrefPaletteSize ? index : 0]; }

namespace {

constexpr int kTextReadSize = 80;  // 79 characters and the NUL
// Longest path or text without its NUL; ToolbarDefault and PrefLinkStorePath measure against it.
constexpr size_t kMaxText = kTextReadSize - 1;
// Smallest saved width and height that Check accepts for a window that is not maximised.
constexpr int16_t kMinFrame = 384;
// Upper end of DayInterval and FreeInterval.
constexpr int16_t kMaxInterval = 480;

using Order = std::array<const PrefKey*, kPrefKeyCount>;

// Takes the place as a member pointer, so the same sort serves reading and writing. It orders
// pointers and leaves PrefKeys as it is. Places should stay distinct, since std::sort does not
// keep the order of equal ones.
Order Sorted(uint8_t PrefKey::*place) {
    Order o;
    for (size_t i = 0; i < kPrefKeyCount; ++i) o[i] = &PrefKeys[i];
    std::sort(o.begin(), o.end(), [place](const PrefKey* a, const PrefKey* b) { return a->*place < b->*place; });
    return o;
}

// Reaches the field by its byte offset, without a type check: the row must be of kind kNumber, or
// the first two characters of a text would be taken as a number.
int16_t& Number(PrefRecord& r, const PrefKey& k) {
    return *reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&r) + k.offset);
}
int16_t Number(const PrefRecord& r, const PrefKey& k) {
    return *reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(&r) + k.offset);
}
// Start of the character array in the record itself; for kText rows.
char* Text(PrefRecord& r, const PrefKey& k) { return reinterpret_cast<char*>(&r) + k.offset; }
const char* Text(const PrefRecord& r, const PrefKey& k) { return reinterpret_cast<const char*>(&r) + k.offset; }

// Cuts the value to the field's width less one, so a field 20 wide takes 19 characters.
void PutText(PrefRecord& r, const PrefKey& k, const std::string& v) {
    char* out = Text(r, k);
    size_t n = std::min(v.size(), k.width - 1);
    // Clearing the whole field first supplies the closing NUL and leaves no rest of a longer
    // earlier text.
    std::memset(out, 0, k.width);
    std::memcpy(out, v.data(), n);
}

// Plain search with exact case, giving null for an unknown key. Loading calls it just for the few
// rows that take their default from another.
const PrefKey* Find(const char* key) {
    for (const PrefKey& k : PrefKeys)
        if (std::strcmp(k.key, key) == 0) return &k;
    return nullptr;
}

// <current directory>\<login or ZTIME>.ATB; the name alone when the whole
// would pass 79 characters.
std::string ToolbarDefault(PrefWorld& world, const PrefStartup& startup) {
    std::string login;
    // A failed call and an empty login are treated alike, so the file name has a stem in either
    // case.
    if (!world.GetUser(&login) || login.empty()) login = "ZTIME";
    std::string file = login + ".ATB";
    const std::string& dir = startup.current_directory;
    std::string whole = dir;
    if (!whole.empty() && whole.back() != '\\') whole += '\\';
    whole += file;
    return whole.size() <= kMaxText ? whole : file;
}

// Needs the record as filled so far, because a kSameAs row takes what its source has already
// loaded, not that row's own default.
std::string TextDefault(const PrefKey& k, const PrefRecord& r, PrefWorld& world, const PrefStartup& startup) {
    switch (k.from) {
    case PrefFrom::kSameAs: {
        const PrefKey* from = Find(k.text);
        // This can run through a chain: with no entries in the profile LocalLegend takes
        // DefaultLegend, which took CORVANE from DefaultDiary. An unknown source key gives an
        // empty text.
        return from ? std::string(Text(r, *from)) : std::string();
    }
    case PrefFrom::kToolbar: return ToolbarDefault(world, startup);
    default: return k.text ? k.text : "";
    }
}

// The computed defaults place the frame 4 pixels inside the screen on every side: a screen of 1024
// by 768 gives position 4, 4 and size 1016 by 760.
int16_t NumberDefault(const PrefKey& k, const PrefStartup& startup) {
    switch (k.from) {
    case PrefFrom::kLeft:
    case PrefFrom::kTop: return 4;
    case PrefFrom::kWidth: return static_cast<int16_t>(startup.screen_width - 8);
    case PrefFrom::kHeight: return static_cast<int16_t>(startup.screen_height - 8);
    default: return k.number;
    }
}

// A table index out of range goes back to the first entry, not to the nearest: with last 6, both 7
// and -1 become 0.
void HoldToTable(int16_t& v, int16_t last) {
    if (v < 0 || v > last) v = 0;
}
// Unlike HoldToTable this moves to the nearer end: for an interval 0 becomes 1 and 600 becomes
// 480.
void Clamp(int16_t& v, int16_t low, int16_t high) { v = std::clamp(v, low, high); }

// Repairs what the ranges in the table do not cover. It changes the record in memory and writes
// nothing back to the profile.
void Check(PrefRecord& r, const PrefStartup& startup) {
    // One bad value replaces position and size together, so old and default numbers are not mixed:
    // a width of 300 also resets a good WindowX. A maximised window keeps its stored numbers.
    if (!r.WindowMaximised &&
        (r.WindowWidth < kMinFrame || r.WindowHeight < kMinFrame || r.WindowX < 0 || r.WindowY < 0))
        PrefDefaultPlacement(startup, r);
    // The limits follow the table sizes, so adding a colour there widens the accepted range as
    // well.
    HoldToTable(r.Colour, kPrefBackgrounds - 1);
    HoldToTable(r.LineColour, kPrefLineColours - 1);
    HoldToTable(r.FontSize, 2);
    // Both column settings accept 0 to 4.
    HoldToTable(r.DayColumns, 4);
    HoldToTable(r.FreeColumns, 4);
    // The lower end 1 keeps zero and negative intervals out of the loaded record.
    Clamp(r.DayInterval, 1, kMaxInterval);
    Clamp(r.FreeInterval, 1, kMaxInterval);
}

// The row's kind decides between the two profile calls; the caller has already left out the rows
// that must not be saved.
void Write(const PrefRecord& r, const PrefKey& k, PrefWorld& world) {
    if (k.kind == PrefKind::kNumber) {
        world.WriteProfileInt(kPrefSection, k.key, Number(r, k));
        return;
    }
    const char* text = Text(r, k);
    // Concerns ToolbarName and AnniversaryPath: when empty they are passed over, so this save does
    // not touch the entry the profile may hold.
    if (k.skip_empty && !text[0]) return;
    world.WriteProfileString(kPrefSection, k.key, text);
}

}  // namespace

void PrefDefaultPlacement(const PrefStartup& startup, PrefRecord& rec) {
    // The two conditions pick WindowX, WindowY, WindowWidth and WindowHeight. WindowMaximised is a
    // layout row too, but its default is fixed, so it keeps its value.
    for (const PrefKey& k : PrefKeys)
        if (k.layout && k.from != PrefFrom::kFixed) Number(rec, k) = NumberDefault(k, startup);
}

// Reads the rows in their read order, because later defaults and the layout rule look at fields
// loaded earlier. The caller owns the record; null means there was no memory for it.
std::unique_ptr<PrefRecord> PrefLoad(PrefWorld& world, const PrefStartup& startup) {
    // The braces zero the record, so a field that is not yet loaded reads as 0 or an empty text.
    std::unique_ptr<PrefRecord> rec(new (std::nothrow) PrefRecord{});
    if (!rec) return nullptr;
    PrefRecord& r = *rec;
    for (const PrefKey* k : Sorted(&PrefKey::read)) {
        if (k->kind == PrefKind::kText) {
            std::string def = TextDefault(*k, r, world, startup);
            // The size counts the NUL: at most 79 characters are asked for, fewer for a narrower
            // field. PutText cuts once more to the field.
            int size = std::min(kTextReadSize, static_cast<int>(k->width));
            PutText(r, *k, world.GetProfileString(kPrefSection, k->key, def.c_str(), size));
            continue;
        }
        int16_t def = NumberDefault(*k, startup);
        // SaveLayout has read place 111 and the Window rows 170 to 174, so the switch is already
        // known here. When it is off, the defaults are taken without looking at the profile.
        if (k->layout && !r.SaveLayout) {
            Number(r, *k) = def;
            continue;
        }
        // Keeps the low 16 bits and reads them as signed, so an entry returned as 65535 becomes
        // -1, the value that SiestaStart and SiestaEnd have by default.
        auto v = static_cast<int16_t>(static_cast<uint16_t>(world.GetProfileInt(kPrefSection, k->key, def)));
        // Tested after the narrowing, on the value that would really be stored.
        if (k->ranged && (v < k->low || v > k->high)) v = def;
        Number(r, *k) = v;
    }
    // Must follow the loop: the placement test needs all four numbers and WindowMaximised
    // together.
    Check(r, startup);
    return rec;
}

// Works on a copy, so the live placement goes to the profile while the caller's record stays as it
// was. Without a frame the placement already in the record is saved.
void PrefSave(const PrefRecord& rec, PrefWorld& world, const FramePlace* frame) {
    PrefRecord out = rec;
    if (frame) {
        out.WindowX = static_cast<int16_t>(frame->left);
        out.WindowY = static_cast<int16_t>(frame->top);
        // The record holds a size, the frame its edges: left 4 and right 1020 give a width of
        // 1016.
        out.WindowWidth = static_cast<int16_t>(frame->right - frame->left);
        out.WindowHeight = static_cast<int16_t>(frame->bottom - frame->top);
        out.WindowMaximised = frame->maximised ? 1 : 0;
    }
    // Written even when it is 0; otherwise switching saving off would itself be lost and the next
    // load would find the old value.
    world.WriteProfileInt(kPrefSection, "SaveOnExit", out.SaveOnExit);
    // With saving off the other entries keep what they held before.
    if (out.SaveOnExit) {
        for (const PrefKey* k : Sorted(&PrefKey::written)) {
            // SaveOnExit has been written above. The Window rows are left out while SaveLayout is
            // off, which matches PrefLoad not reading them then.
            if (std::strcmp(k->key, "SaveOnExit") == 0 || (k->layout && !out.SaveLayout)) continue;
            Write(out, *k, world);
        }
    }
    // Three nulls are the Windows profile call's form for flushing its cache; this runs whether or
    // not the other rows were written.
    world.WriteProfileString(nullptr, nullptr, nullptr);
}

// Puts CORVANE under the post office directory: M:\PO gives M:\PO\CORVANE, an empty path gives
// CORVANE alone. The result is 1 in every case.
int PrefLinkStorePath(PrefWorld& world, char* out) {
    std::string path = world.GetPostOfficePath(kTextReadSize);
    // Cut before the separator and the name are added, so the result can reach 79 + 1 + 7 = 87
    // characters.
    if (path.size() > kMaxText) path.resize(kMaxText);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += "CORVANE";
    // Copies the NUL as well, without knowing the size of out: the caller must provide at least 88
    // bytes.
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

}  // namespace timemgr
