// The Preferences dialog's window-free rules (prefsdlg_logic.h).
#include "timemgr/settings/prefsdlg_logic.h"

#include <cctype>
#include <algorithm>
#include <cstring>
#include <utility>

namespace timemgr {

// Turns dialog state into record values and back without touching a window: callers pass numbers,
// control ids and text, and get back values, field pointers or rectangles. Constant tables tie
// control ids to values and to places in PrefRecord, and small lookup functions search or index
// them. Typed numbers pass through one strict parser before being narrowed to the record's 16-bit
// fields, and typed texts are cut before they are copied in. Nothing here keeps state between
// calls, so the functions need no particular order.
const PrefPageRow kPrefPageRows[kPrefPages] = {
    {2550, 500, 18}, {2551, 501, 19}, {2552, 503, 56}, {2553, 504, 20}, {2554, 505, 21}, {2555, 506, 22},
    {2556, 508, 23}, {2557, 509, 60}, {2558, 507, 24}, {2559, 510, 25}, {2560, 512, 61}, {2561, 514, 62},
};

namespace {

struct Pair {
    int value, id;
};
// DefaultView: the button of each view kind; a value of none checks 306.
constexpr Pair kViewButtons[] = {{kViewWeekly, 301}, {kViewMonthly, 302}, {kViewYearly, 303},
                                 {kViewTaskList, 304}, {kViewFreeTime, 305}, {kViewDaily, 300},
                                 {kViewPeople, 306}};
constexpr Pair kTabButtons[] = {{0, 381}, {1, 382}, {2, 383}, {3, 384}};
constexpr Pair kUndockButtons[] = {{0, 345}, {1, 346}, {2, 347}};

// Takes the first pair whose value matches, so a value outside the group still checks a button:
// tab position 9 gives 384.
template <size_t N>
int ButtonOf(const Pair (&pairs)[N], int value, int otherwise) {
    for (const Pair& p : pairs)
        if (p.value == value) return p.id;
    return otherwise;
}

// The reverse search has no fallback button; callers must test for -1 before storing the result,
// since it would fit a record field.
template <size_t N>
int ValueOf(const Pair (&pairs)[N], int id) {
    for (const Pair& p : pairs)
        if (p.id == id) return p.value;
    return -1;
}

// Unsigned decimal with surrounding blanks; false when it is no number or
// passes 32 bits.
bool ParseUnsigned(const char* text, uint32_t* out) {
    // On every failure *out stays untouched, so callers set their own starting value.
    if (!text) return false;
    while (*text == ' ') ++text;
    // A sign, a tab or empty text stops here, so "-5" is no number.
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    uint64_t n = 0;
    // n is at most 0xFFFFFFFF before each step, so the 64-bit product cannot wrap and the range
    // test sees the true value however many digits follow.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        n = n * 10 + static_cast<unsigned>(*text - '0');
        if (n > 0xFFFFFFFFu) return false;
    }
    while (*text == ' ') ++text;
    // Anything left after the trailing blanks rejects the whole text: "12 " is 12, but "12a" and
    // "1 2" fail.
    if (*text) return false;
    *out = static_cast<uint32_t>(n);
    return true;
}

// Offset and size both come from the field named, so a row follows a change of the field's length;
// declval serves only inside sizeof and creates no record.
#define DOCK(text, f, filter, describe, keep) \
    {text, offsetof(PrefRecord, f), sizeof(std::declval<PrefRecord&>().f), filter, describe, keep}

}  // namespace

int PrefDefaultViewButton(int value) { return ButtonOf(kViewButtons, value, 306); }
int PrefDefaultViewOfButton(int id) { return ValueOf(kViewButtons, id); }
int PrefTabPositionButton(int value) { return ButtonOf(kTabButtons, value, 384); }
int PrefTabPositionOfButton(int id) { return ValueOf(kTabButtons, id); }
int PrefUndockButton(int value) { return ButtonOf(kUndockButtons, value, 347); }
int PrefUndockOfButton(int id) { return ValueOf(kUndockButtons, id); }

int16_t PrefStoredNumber(const char* text) {
    uint32_t n = 0;
    if (!ParseUnsigned(text, &n)) return 0;
    // "40000" is stored as -25536 and "70000" as 4464 (70000 - 65536).
    return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFFu));
}

int16_t PrefStoredInterval(const char* text) {
    uint32_t n = 0;
    // This test must precede the upper clamp: "32767" goes on to give 480, while "32768" gives 1,
    // as does text that fails to parse.
    if (!ParseUnsigned(text, &n) || n == 0 || n > 32767) return kPrefIntervalMin;
    return n > static_cast<uint32_t>(kPrefIntervalMax) ? kPrefIntervalMax : static_cast<int16_t>(n);
}

std::string PrefStoredText(const char* text) {
    if (!text) return {};
    // strnlen stops looking at 79 characters, so a longer text is cut without being read to its
    // end.
    return std::string(text, strnlen(text, kPrefTextMax));
}

void PrefPutText(char* field, size_t size, const char* text) {
    if (!field || size == 0) return;
    // Two limits apply, 79 characters and the field less its terminator: a 9-byte field keeps 8.
    // The copy in kept also lets text point into field itself.
    const std::string kept = PrefStoredText(text);
    const size_t n = std::min(kept.size(), size - 1);
    std::memcpy(field, kept.data(), n);
    field[n] = 0;
}

std::string PrefBrowsedPath(const char* chosen, bool keep_extension) {
    if (!chosen) return {};
    std::string path = chosen;
    if (!keep_extension) {
        const size_t name = path.find_last_of("\\/:");
        const size_t dot = path.rfind('.');
        // The dot counts only after the last separator: "C:\a.b\cal" stays whole, while
        // "C:\a.b\cal.app" becomes "C:\a.b\cal".
        if (dot != std::string::npos && (name == std::string::npos || dot > name)) path.erase(dot);
    }
    // Measured after the extension is gone, so an 82-character path ending in ".app" still passes
    // at 78.
    if (path.size() > kPrefTextMax) return {};
    return path;
}

int16_t PrefRecord::* const kPrefTabColourFields[kPrefTabViews] = {
    &PrefRecord::DailyTabColour,    &PrefRecord::WeeklyTabColour, &PrefRecord::MonthlyTabColour,
    &PrefRecord::YearlyTabColour,   &PrefRecord::TaskListTabColour, &PrefRecord::FreeTabColour,
    &PrefRecord::PeopleTabColour};
// Runs parallel to kPrefTabColourFields; one index must mean the same view in both.
int16_t PrefRecord::* const kPrefTabTextFields[kPrefTabViews] = {
    &PrefRecord::DailyTabText,  &PrefRecord::WeeklyTabText,  &PrefRecord::MonthlyTabText, &PrefRecord::YearlyTabText,
    &PrefRecord::TaskListTabText, &PrefRecord::FreeTabText, &PrefRecord::PeopleTabText};

const PrefDockCategory kPrefDockCategoryRows[kPrefDockCategories] = {
    DOCK(2900, NetworkDiary, "*.app", true, false),        DOCK(2901, LocalDiary, "*.app", true, false),
    DOCK(2902, NetworkLegend, "*.app", true, false),       DOCK(2903, LocalLegend, "*.app", true, false),
    DOCK(2904, NetworkAnniversary, "*.ann", false, true),  DOCK(2905, LocalAnniversary, "*.ann", false, true),
    DOCK(2906, NetworkToolbar, "*.atb", false, true),      DOCK(2907, LocalToolbar, "*.atb", false, true),
};

// The pointer leads into rec itself and lives only as long as it does. The row number is the
// category, so reordering the table changes which field is edited.
char* PrefDockField(PrefRecord& rec, int category) {
    if (category < 0 || category >= kPrefDockCategories) return nullptr;
    return reinterpret_cast<char*>(&rec) + kPrefDockCategoryRows[category].offset;
}

// The order here must match the ids in each row, position by position. The Repeating field is
// passed in as p because the task list has none.
#define BOXES(p, Side, Notes, V)                                                                              \
    {&PrefRecord::Notes, &PrefRecord::Side, &PrefRecord::V##Delegated, &PrefRecord::V##Cancelled,             \
     &PrefRecord::V##Complete, &PrefRecord::V##Incomplete, &PrefRecord::V##Group, p}

// Rows follow PrefViewPage, which indexes them. The fourth and fifth ids are out of numeric order
// on purpose of position: 225 goes with Cancelled and 224 with Complete. In the last row id 0 goes
// with a null member pointer, which must not be applied to a record.
const PrefViewPageBoxes kPrefViewPageBoxes[7] = {
    {{221, 222, 223, 225, 224, 226, 227, 228}, BOXES(&PrefRecord::DayViewRepeating, DaySidePanel, DayNotes, DayView)},
    {{411, 412, 413, 415, 414, 416, 417, 418},
     BOXES(&PrefRecord::WeekViewRepeating, WeekSidePanel, WeekNotes, WeekView)},
    {{240, 241, 242, 244, 243, 245, 246, 247},
     BOXES(&PrefRecord::MonthViewRepeating, MonthSidePanel, MonthNotes, MonthView)},
    {{251, 252, 253, 255, 254, 256, 257, 258},
     BOXES(&PrefRecord::YearViewRepeating, YearSidePanel, YearNotes, YearView)},
    {{232, 233, 234, 236, 235, 237, 238, 239},
     BOXES(&PrefRecord::FreeViewRepeating, FreeSidePanel, FreeNotes, FreeView)},
    {{363, 364, 365, 367, 366, 368, 369, 370},
     BOXES(&PrefRecord::PeopleViewRepeating, PeopleSidePanel, PeopleNotes, PeopleView)},
    {{268, 269, 270, 272, 271, 273, 274, 0}, BOXES(nullptr, TaskSidePanel, TaskNotes, TaskView)},
};

const char* const kPrefDayChoiceTexts[kPrefDayChoices] = {"1", "2", "5", "7", "14"};

int PrefFindGroup(const std::vector<std::string>& names, const char* field) {
    if (!field) return -1;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        // Equal lengths keep field[c] within the text below, and mean a prefix never matches; an
        // empty field finds only an empty name.
        if (n.size() != std::strlen(field)) continue;
        bool same = true;
        for (size_t c = 0; c < n.size() && same; ++c)
            same = std::toupper(static_cast<unsigned char>(n[c])) == std::toupper(static_cast<unsigned char>(field[c]));
        if (same) return static_cast<int>(i);
    }
    return -1;
}

// A 64 by 16 item at 0,0 gives the frame 4,3,60,13.
PrefRect PrefSwatchFrame(const PrefRect& item) {
    return {item.left + 4, item.top + 3, item.right - 4, item.bottom - 3};
}

PrefRect PrefSwatchInside(const PrefRect& f) { return {f.left + 1, f.top + 1, f.right - 1, f.bottom - 1}; }

// For the frame 4,3,60,13, h is 28 and the light half is 5,4,32,12, which is 27 pixels wide inside
// the one-pixel border.
PrefRect PrefSwatchLightHalf(const PrefRect& f) {
    const int h = (f.right - f.left) / 2;
    return {f.left + 1, f.top + 1, f.left + h, f.bottom - 1};
}

PrefRect PrefSwatchDarkHalf(const PrefRect& f) {
    const int h = (f.right - f.left) / 2;
    // Starts where the light half ends, as right edges are exclusive: 32,4,59,12 for the same
    // frame, again 27 wide. Using 2 * h instead of the right edge keeps the halves equal when the
    // width is odd.
    return {f.left + h, f.top + 1, f.left + 2 * h - 1, f.bottom - 1};
}

}  // namespace timemgr
