// The time manager's execute-string commands: the 80 names other programs
// send (looked up without regard to case), what each does, the kinds of
// its arguments, and how a time argument reads. The grammar of the string
// itself is common/commandstring.h. Window-free.
#pragma once

#include <cstdint>
#include <string_view>

namespace timemgr::automation {

enum class ExecAction : uint8_t {
    kMenu,             // WM_COMMAND `value` sent to the frame
    kNothing,
    kExit,             // WM_COMMAND 108 posted to the frame
    kNewCalendar,      // text name, text description
    kOpenCalendar,     // text name
    kMergeClipFile,    // text name
    kReindex,          // text name
    kInsertAppointment,  // date, time, number length, text, number type
    kInsertTask,       // date commencement, date completion, text, number priority, number type
    kDeleteAppRange,   // date, date
    kDeleteTaskRange,  // date, date, number by
    kReschedule,       // date, time, number remind
    kDelegate,         // text user, number mail, number remind
    kSetAlarm,         // number alarm, number lead
    kEditType,         // number type, number icon, text description
    kEditHoliday,      // number month, number day, text
    kDrag,             // date, time, number length
    kResize,           // number length
    kSearchAppointments,  // date, date, text
    kSearchTasks,      // text
    kFindFreeTime,     // date, date, number minutes, number day only, number week only
    kAnotherUser,      // text user
    kSetDate,          // date (empty: today)
    kViewLink,         // text (ignored), number proid, number conid
};

// Variants of the inserts and of dragging.
enum ExecVariant : uint8_t { kPlain = 0, kTentative = 1, kLinked = 2, kCopy = 1 };

struct ExecCommand {
    const char* name;
    ExecAction action;
    uint16_t value;    // kMenu: the command id
    uint8_t variant;   // ExecVariant
};

constexpr int kExecCommands = 80;

// The command of a table index (0..79), or nullptr.
const ExecCommand* ExecCommandAt(int index);
// The index of a name (ViewToday, which the contact program sends, reads as
// Today); -1 when the table has no such name.
int ExecFindCommand(std::string_view name);

// Minutes after midnight: the first run of digits is the hour, the next the
// minutes, then an "a" or "p" (either case) further on makes 12 a.m. 0 and
// adds 12 to a p.m. hour below 12 ("9p" without minutes too). Hour limited to 0..23, minutes to 0..59.
int16_t ExecParseTime(std::string_view text);

}  // namespace timemgr::automation
