// The execute-string command table (execnames.h).
#include "timemgr/automation/logic/execnames.h"

#include <algorithm>
#include <cctype>

#include "timemgr/automation/logic/nocase.h"
#include "timemgr/views/resource.h"

namespace timemgr::automation {

namespace {

using A = ExecAction;

// Maps command names to what they do and turns time texts into minutes after midnight.
// ExecFindCommand gives the index of a row in this table and ExecCommandAt turns an index into a
// pointer to the row, so the result of the first, -1 included, can go straight into the second.
// The rows are constant and static, so these pointers stay valid while the program runs. Rows that
// share an action, such as the three appointment inserts, are told apart by their variant.
// ExecParseTime does not use the table; it reads its digits through ReadRun.
constexpr ExecCommand kTable[kExecCommands] = {
    {"NextDay", A::kMenu, 1145, 0},
    {"PreviousDay", A::kMenu, 1146, 0},
    {"NextWeek", A::kMenu, 1151, 0},
    {"PreviousWeek", A::kMenu, 1152, 0},
    {"NextMonth", A::kMenu, 1153, 0},
    {"PreviousMonth", A::kMenu, 1154, 0},
    {"NextYear", A::kMenu, 1155, 0},
    {"PreviousYear", A::kMenu, 1156, 0},
    {"NextPage", A::kMenu, 1147, 0},
    {"PreviousPage", A::kMenu, 1148, 0},
    {"NewCalendar", A::kNewCalendar, 0, 0},
    {"FileNew", A::kNewCalendar, 0, 0},
    {"OpenCalendar", A::kOpenCalendar, 0, 0},
    {"FileOpen", A::kOpenCalendar, 0, 0},
    {"CloseCalendar", A::kMenu, CMD_CLOSE, 0},
    {"FileClose", A::kMenu, CMD_CLOSE, 0},
    {"FileMerge", A::kMergeClipFile, 0, 0},
    {"ReindexCalendar", A::kReindex, 0, 0},
    {"Print", A::kMenu, CMD_PRINT, 0},
    {"PrintDaily", A::kNothing, 0, 0},
    {"PrintWeekly", A::kNothing, 0, 0},
    {"PrintMonthly", A::kNothing, 0, 0},
    {"PrintYearly", A::kNothing, 0, 0},
    {"PrintTask", A::kNothing, 0, 0},
    {"Exit", A::kExit, CMD_EXIT, 0},
    {"FileExit", A::kExit, CMD_EXIT, 0},
    {"Insert", A::kMenu, CMD_INSERT, 0},
    {"InsertAppointment", A::kInsertAppointment, 0, kPlain},
    {"InsertTentativeAppointment", A::kInsertAppointment, 0, kTentative},
    {"InsertLinkedAppointment", A::kInsertAppointment, 0, kLinked},
    {"InsertTask", A::kInsertTask, 0, kPlain},
    {"InsertTentativeTask", A::kInsertTask, 0, kTentative},
    {"InsertLinkedTask", A::kInsertTask, 0, kLinked},
    {"Edit", A::kMenu, CMD_EDIT, 0},
    {"Delete", A::kMenu, CMD_DELETE, 0},
    {"DeleteRange", A::kMenu, CMD_DELETE_RANGE, 0},
    {"DeleteAppointmentRange", A::kDeleteAppRange, 0, 0},
    {"DeleteTaskRange", A::kDeleteTaskRange, 0, 0},
    {"Reschedule", A::kReschedule, 0, 0},
    {"RescheduleDialog", A::kMenu, CMD_RESCHEDULE, 0},
    {"Delegate", A::kDelegate, 0, 0},
    {"DelegateDialog", A::kMenu, CMD_DELEGATE, 0},
    {"SetAlarm", A::kSetAlarm, 0, 0},
    {"SetAlarmDialog", A::kMenu, CMD_ALARM, 0},
    {"Cancel", A::kMenu, CMD_CANCEL_ITEM, 0},
    {"Complete", A::kMenu, CMD_DONE, 0},
    {"Link", A::kNothing, 0, 0},
    {"EditTypes", A::kMenu, CMD_TYPES, 0},
    {"EditType", A::kEditType, 0, 0},
    {"EditHolidays", A::kMenu, CMD_HOLIDAYS, 0},
    {"EditHoliday", A::kEditHoliday, 0, 0},
    {"Cut", A::kMenu, CMD_CUT, 0},
    {"Copy", A::kMenu, CMD_COPY, 0},
    {"Paste", A::kMenu, CMD_PASTE, 0},
    {"DragAppointment", A::kDrag, 0, kPlain},
    {"DragCopyAppointment", A::kDrag, 0, kCopy},
    {"ResizeAppointment", A::kResize, 0, 0},
    {"SearchAppointmentDescription", A::kSearchAppointments, 0, 0},
    {"SearchTaskDescription", A::kSearchTasks, 0, 0},
    {"SearchDescription", A::kMenu, CMD_SEARCH_TEXT, 0},
    {"FindFreeTime", A::kFindFreeTime, 0, 0},
    {"FindFreeTimeDialog", A::kMenu, CMD_SEARCH_FREE, 0},
    {"ViewDaily", A::kMenu, CMD_EXEC_DAILY, 0},
    {"ViewMonthly", A::kMenu, CMD_EXEC_MONTHLY, 0},
    {"ViewYearly", A::kMenu, CMD_EXEC_YEARLY, 0},
    {"ViewTaskList", A::kMenu, CMD_EXEC_TASKS, 0},
    {"ViewFreeTime", A::kMenu, CMD_EXEC_FREE, 0},
    {"ViewPeople", A::kMenu, CMD_EXEC_PEOPLE, 0},
    {"AnotherUser", A::kAnotherUser, 0, 0},
    {"Today", A::kMenu, 1143, 0},
    {"SetDate", A::kSetDate, 0, 0},
    {"SortByDate", A::kMenu, 1150, 0},
    {"SortByPriority", A::kMenu, 1149, 0},
    {"NewWindow", A::kMenu, CMD_WINDOW_NEW, 0},
    {"CascadeWindows", A::kMenu, CMD_CASCADE, 0},
    {"TileWindowsVertically", A::kMenu, CMD_TILE_VERTICAL, 0},
    {"TileWindowsHorizontally", A::kMenu, CMD_TILE_HORIZONTAL, 0},
    {"ArrangeIcons", A::kMenu, CMD_ARRANGE, 0},
    {"ViewLink", A::kViewLink, 0, 0},
    {"InsertRepeating", A::kMenu, CMD_REPEATING, 0},
};

// The row that the extra name ViewToday resolves to. Adding or removing a row above Today shifts
// it, and the assertion below then stops the build until the index is corrected.
constexpr int kTodayIndex = 69;
static_assert(kTable[kTodayIndex].value == 1143);

// Compares directly, so the result does not depend on the locale and a negative char is simply no
// digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from `at` on as a number (at most 9 are read), and `at` past them.
int ReadRun(std::string_view text, size_t* at) {
    int value = 0, digits = 0;
    // Nine digits give at most 999999999, which fits an int of 32 bits. Further digits are still
    // stepped over, so the tail of a long run is not taken for the next number.
    for (; *at < text.size() && IsDigit(text[*at]); ++*at)
        if (digits++ < 9) value = value * 10 + (text[*at] - '0');
    return value;
}

}  // namespace

// The range check is what lets a failed lookup, -1, come out as nullptr.
const ExecCommand* ExecCommandAt(int index) { return index >= 0 && index < kExecCommands ? &kTable[index] : nullptr; }

// Scans the rows in order and returns the first match. The extra name is tried only after the
// whole table has failed.
int ExecFindCommand(std::string_view name) {
    for (int i = 0; i < kExecCommands; ++i)
        if (SameNoCase(name, kTable[i].name)) return i;
    if (SameNoCase(name, "ViewToday")) return kTodayIndex;
    return -1;
}

// Takes the first two runs of digits and then looks for the mark. "9:30p" reads 9 and 30, the mark
// makes the hour 21, and the result is 21 * 60 + 30 = 1290. A text without digits or a mark gives
// 0, the same as midnight, so a caller that needs to tell an empty argument apart must test for it
// first.
int16_t ExecParseTime(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && !IsDigit(text[at])) ++at;
    int hour = ReadRun(text, &at);
    const size_t afterHour = at;
    while (at < text.size() && !IsDigit(text[at])) ++at;
    int minutes = 0;
    // Without minutes ("9p") the mark is looked for behind the hour.
    if (at < text.size()) minutes = ReadRun(text, &at);
    else at = afterHour;
    const size_t mark = text.find_first_of("aApP", at);
    // The limits come before the mark is applied. An hour of 25 becomes 23, and a "p" then leaves
    // it alone because it is not below 12.
    hour = std::min(hour, 23);
    minutes = std::min(minutes, 59);
    // Without a mark the hour is taken on the 24-hour clock: "14:05" gives 845.
    if (mark != std::string_view::npos) {
        const bool pm = text[mark] == 'p' || text[mark] == 'P';
        // Twelve is the special hour: "12a" becomes 0, while "12p" fails the next test and stays
        // at 720 minutes.
        if (!pm && hour == 12) hour = 0;
        if (pm && hour < 12) hour += 12;
    }
    // The largest result is 23 * 60 + 59 = 1439, so the cast loses nothing.
    return static_cast<int16_t>(hour * 60 + minutes);
}

}  // namespace timemgr::automation
