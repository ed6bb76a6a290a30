// zmi_time.dll: the time manager's module ZTIME (program 3).
//
// No object types; the variables 100-103 of the active calendar window and
// the macro functions 1000-1300 the time manager answers, keyed by their
// numbers (its recorded actions carry the same numbers, so 1059 Exit and
// 1118 LinkContact stand here although they do nothing when played). Dates and times
// left out take the defaults named in their parameters: the calendar
// window's current date, the settings' working day start and day interval.
#include "platform/zmi_table.h"

namespace {

using zmi::TableFunction;

// The row order is part of the contract: CvnVariableInfo is asked by position from 0 and answers
// with the row's own number, so position 2 yields variable 102, CurrentDate. A row inserted in the
// middle shifts the positions of those after it, while their numbers stay.
constexpr zmi::TableVariable kVariables[] = {
    {100, "CalendarFile", "STRING"},
    {101, "CalendarDescription", "STRING"},
    {102, "CurrentDate", "DATE"},
    {103, "ViewKind", "NUMBER"},
};

// Read by ParamAt: split at each ";", the type up to the first space, the name up to the first
// "=", the rest the default. "NUMBER Length=The day interval" thus gives NUMBER, Length and "The
// day interval", inner spaces kept, and "STRING Text" has an empty default. The order of the five
// matters, since arguments are read by position: date, time, number, text, number.
#define APPOINTMENT                                                                                             \
    "DATE Date=The current date; TIME Start=0:00; NUMBER Length=The day interval; STRING Text; NUMBER Type=0"
// The two literals join into one text, so the first has to end with "; ". Without it the
// priority's default would swallow what follows, as "1NUMBER Type=0", and the function would
// report four parameters instead of five.
#define TASK                                                                                                    \
    "DATE Commencement=The current date; DATE Completion=The current date; STRING Text; NUMBER Priority=1; "     \
    "NUMBER Type=0"
// A macro rather than a constant, so that a row can append its own parameters by joining literals.
// The text ends without a separator, so whatever is added must begin with ";": RANGE "; NUMBER By
// completion=0" gives three parameters, the last one named "By completion" because only the first
// space ends the type.
#define RANGE "DATE From=The current date; DATE To=The current date"
// Shared by moving and copying. Unlike an inserted appointment, whose start defaults to 0:00, a
// missing time here is described as the working day start.
#define MOVE "DATE Date=The current date; TIME Time=The working day start; NUMBER Length=The day interval"

// CvnFunctionDesc and CvnFunctionParams search these rows by key from the top and take the first
// match, so a repeated key would hide the later row; CvnFunctionId goes by position instead. Keep
// the keys ascending and the names unique, as the module test demands. Unused texts are "" and not
// null, because the parameter text is turned into a string_view. Keep each row within
// ZMI_MAX_PARAMS: the count reported in the function record is not capped, while the parameter
// records written stop at that limit.
constexpr TableFunction kFunctions[] = {
    {1000, "NextDay", "Goes one day forward", "", "", ""},
    {1001, "PreviousDay", "Goes one day back", "", "", ""},
    {1002, "NextWeek", "Goes seven days forward", "", "", ""},
    {1003, "PreviousWeek", "Goes seven days back", "", "", ""},
    {1004, "NextMonth", "Goes one month forward", "", "", ""},
    {1005, "PreviousMonth", "Goes one month back", "", "", ""},
    {1006, "NextYear", "Goes one year forward", "", "", ""},
    {1007, "PreviousYear", "Goes one year back", "", "", ""},
    {1050, "NewCalendar", "Makes a new calendar", "STRING File; STRING Description", "", ""},
    {1051, "OpenCalendar", "Opens a calendar", "STRING File", "", ""},
    {1052, "ReindexCalendar", "Rebuilds a calendar's indexes", "STRING File", "", ""},
    {1053, "Print", "Prints", "", "", ""},
    {1054, "NoAction1054", "Does nothing", "", "", ""},
    {1055, "NoAction1055", "Does nothing", "", "", ""},
    {1056, "NoAction1056", "Does nothing", "", "", ""},
    {1057, "NoAction1057", "Does nothing", "", "", ""},
    {1058, "NoAction1058", "Does nothing", "", "", ""},
    {1059, "Exit", "Leaves the time manager when recorded; nothing when played", "", "", ""},
    {1060, "ConvertCalendar", "Converts a calendar", "STRING File", "", ""},
    {1061, "MergeCalendar", "Merges a calendar into the open one", "STRING File", "", ""},
    {1100, "Insert", "Inserts an entry through its dialog", "", "", ""},
    {1101, "InsertAppointment", "Inserts an appointment", APPOINTMENT, "", ""},
    {1102, "InsertTentativeAppointment", "Inserts a tentative appointment", APPOINTMENT, "", ""},
    {1103, "InsertTask", "Inserts a task", TASK, "", ""},
    {1104, "InsertTentativeTask", "Inserts a tentative task", TASK, "", ""},
    {1105, "Edit", "Edits the selected entry", "", "", ""},
    {1106, "Delete", "Deletes the selected entry", "", "", ""},
    {1107, "DeleteRangeDialog", "Deletes a range through its dialog", "", "", ""},
    {1108, "DeleteAppointments", "Deletes the appointments of a date range", RANGE, "", ""},
    {1109, "DeleteTasks", "Deletes the tasks of a date range", RANGE "; NUMBER By completion=0", "", ""},
    {1110, "RescheduleTo", "Reschedules the selected entry",
     "DATE Date=The current date; TIME Time=The working day start; NUMBER Remind=The setting", "", ""},
    {1111, "Reschedule", "Reschedules through the dialog", "", "", ""},
    {1112, "DelegateTo", "Delegates the selected entry",
     "STRING User; NUMBER Mail=The setting; NUMBER Remind=The setting", "", ""},
    {1113, "Delegate", "Delegates through the dialog", "", "", ""},
    {1114, "SetAlarmTo", "Sets the selected entry's alarm", "NUMBER Alarm=1; NUMBER Lead=The setting", "", ""},
    {1115, "SetAlarm", "Sets an alarm through the dialog", "", "", ""},
    {1116, "Cancel", "Cancels the selected entry", "", "", ""},
    {1117, "Done", "Marks the selected entry done", "", "", ""},
    {1118, "LinkContact", "Links an entry to a contact when recorded; nothing when played", "", "", ""},
    {1119, "AppointmentTypes", "Edits the appointment types", "", "", ""},
    {1120, "SetAppointmentType", "Sets an appointment type's icon and description",
     "NUMBER Type=1; NUMBER Icon=The type's icon; STRING Description", "", ""},
    {1121, "NationalHolidays", "Edits the national holidays", "", "", ""},
    {1122, "SetAnniversary", "Writes an anniversary", "NUMBER Month=1; NUMBER Day=1; STRING Text", "", ""},
    {1123, "Cut", "Cuts the selected entry", "", "", ""},
    {1124, "Copy", "Copies the selected entry", "", "", ""},
    {1125, "Paste", "Pastes an entry", "", "", ""},
    {1126, "MoveTo", "Moves the selected entry", MOVE, "", ""},
    {1127, "CopyTo", "Copies the selected entry", MOVE, "", ""},
    {1128, "Resize", "Gives the selected entry a new length", "NUMBER Length=The day interval", "", ""},
    {1129, "InsertLinkedAppointment", "Inserts an appointment linked to the contact", APPOINTMENT, "", ""},
    {1130, "InsertLinkedTask", "Inserts a task linked to the contact", TASK, "", ""},
    {1131, "RepeatingAppointment", "Inserts a repeating appointment", "", "", ""},
    {1132, "DayNotes", "Opens the notes for the day", "", "", ""},
    {1133, "DayNotesClear", "Clears the notes for the day", "", "", ""},
    {1134, "DayNotesSetText", "Sets the notes for the day", "STRING Text", "", ""},
    {1135, "DayNotesAppend", "Adds to the notes for the day", "STRING Text", "", ""},
    {1136, "DayNotesGetText", "The notes for the day", "", "STRING", "The notes"},
    {1150, "SearchDescription", "Searches by description through the dialog", "", "", ""},
    {1151, "SearchAppointments", "Searches the appointments of a date range", RANGE "; STRING Text", "",
     "[Error] when not found"},
    {1152, "SearchTasks", "Searches the tasks", "STRING Text", "", "[Error] when not found"},
    {1153, "FindFreeTime", "Looks for free time",
     RANGE "; NUMBER Minutes=The day interval; NUMBER Working day only=1; NUMBER Working week only=1", "NUMBER",
     "1 when free time was found, else 0"},
    {1154, "SearchFreeTime", "Searches for free time through the dialog", "", "", ""},
    {1200, "DailyPlanner", "Shows the daily planner", "", "", ""},
    {1201, "MonthlyPlanner", "Shows the monthly planner", "", "", ""},
    {1202, "YearlyPlanner", "Shows the yearly planner", "", "", ""},
    {1203, "TaskList", "Shows the task list", "", "", ""},
    {1204, "FreeTime", "Shows the free time", "", "", ""},
    {1205, "ShowUser", "Shows another user's calendar", "STRING User", "", ""},
    {1206, "Today", "Goes to today", "", "", ""},
    {1207, "GotoDate", "Goes to a date", "DATE Date=Today", "", ""},
    {1208, "SortByCompletion", "Sorts the tasks by completion date", "", "", ""},
    {1209, "SortByPriority", "Sorts the tasks by priority", "", "", ""},
    {1210, "WeeklyPlanner", "Shows the weekly planner", "", "", ""},
    {1211, "PeopleToday", "Shows the people of today", "", "", ""},
    {1212, "LinkedContact", "Shows the linked contact", "", "", ""},
    {1213, "SelectUsers", "Selects the users shown", "", "", ""},
    {1250, "NewWindow", "Opens a new calendar window", "", "", ""},
    {1251, "Cascade", "Cascades the windows", "", "", ""},
    {1252, "TileVertically", "Tiles the windows side by side", "", "", ""},
    {1253, "TileHorizontally", "Tiles the windows one above another", "", "", ""},
    {1254, "ArrangeIcons", "Arranges the window icons", "", "", ""},
    {1255, "Activate", "Brings the time manager to the front", "", "", ""},
    {1256, "Maximise", "Maximises the time manager", "", "", ""},
    {1257, "Minimise", "Minimises the time manager", "", "", ""},
    {1258, "Restore", "Restores the time manager", "", "", ""},
    {1259, "GetToolbar", "The time manager's macro tool bar", "", "TOOLBAR", "The tool bar"},
    {1300, "HelpContents", "Shows the help contents", "", "", ""},
};

#undef APPOINTMENT
#undef TASK
#undef RANGE
#undef MOVE

// The empty braces are the object list: the module reports 0 objects and CvnObjectInfo answers 0
// for every position. Flags is 1, so bit 0 is set and a signed-in user is needed. The two arrays
// are held as spans, not copied, and the reported counts come from their sizes, so a new row is
// counted without a change here.
constexpr zmi::TableModule kModule = {
    3, "ZTIME.EXE", "Time Manager", "ZTIME", 1, {}, kVariables, kFunctions,
};

}  // namespace

// Stands outside the unnamed namespace because the entries would otherwise get internal linkage
// and could not be reached from outside this source; kModule itself remains visible here. The
// entry names are fixed, so a library can expand this only once. Only module position 0 is
// answered. For example, CvnFunctionDesc with key 1207 clears the record, fills it from the
// GotoDate row and returns 1, while key 1301 finds no row and returns 0.
ZMI_TABLE_ENTRIES(kModule)
