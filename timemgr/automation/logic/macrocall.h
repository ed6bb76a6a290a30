// The time manager's macro functions as the FUNCTION topic runs them: the
// table of function numbers 1000-1300, the readers of a call's arguments by
// position, the records the inserts build (shared with the execute
// strings) and the answer of a VARIABLE request. Window-free.
//
// Arguments are read through talk::ReadCall, so a record whose header or
// value runs past the bytes received is not there; an argument that is not
// there, is left out (length 0) or is shorter than its value takes the
// function's default.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/talk.h"
#include "timemgr/items/records.h"

namespace timemgr::automation {

enum class MacroAction : uint8_t {
    kMenu,          // WM_COMMAND `value` to the frame, answer 0
    kNothing,       // answer 0
    kMoveDays,      // current date + value days, redraw
    kMoveMonths,    // value +1 next month, -1 previous
    kMoveYears,
    kNewCalendar, kOpenCalendar, kReindex, kConvert, kMerge,
    kInsertAppointment, kInsertTask,  // variant: ExecVariant
    kDeleteAppRange, kDeleteTaskRange, kReschedule, kDelegate, kSetAlarm, kEditType, kEditHoliday,
    kDrag, kResize, kDayNotesClear, kDayNotesSet, kDayNotesAppend, kDayNotesGet,
    kSearchAppointments, kSearchTasks, kFindFreeTime, kAnotherUser, kSetDate,
    kActivate,      // SetActiveWindow(frame)
    kShow,          // ShowWindow(frame, value)
    kToolbar,       // TOOLBAR: the macro tool bar
};

struct MacroFunction {
    uint16_t number;
    MacroAction action;
    int16_t value;
    uint8_t variant;
};

// The row of a function number; nullptr for a number the table lacks (one
// above 65,535 included): a bad call.
const MacroFunction* MacroFindFunction(uint32_t number);

// Argument n (from 0), or nullptr when the call carries fewer.
const talk::Value* MacroArgAt(const talk::CallView& call, size_t n);
// NUMBER truncated toward zero to 16 bits.
int16_t MacroArgInt(const talk::Value* arg, int16_t fallback);
// The first 32 bits (DATE values).
uint32_t MacroArgLong(const talk::Value* arg, uint32_t fallback);
// The first 16 bits (TIME values).
uint16_t MacroArgWord(const talk::Value* arg, uint16_t fallback);
// The text up to its first NUL, at most maxChars characters; "" without.
std::string MacroArgText(const talk::Value* arg, size_t maxChars);

// An item to insert, as the macro functions and execute strings give it.
struct ItemInsert {
    uint8_t variant = 0;     // ExecVariant
    uint32_t date = 0;       // appointment date; task commencement
    uint32_t completion = 0; // tasks
    int32_t start = 0;       // minutes
    int32_t length = 0;
    int32_t type = 0;        // low 8 bits into the high byte of the flags
    int32_t priority = 0;    // tasks, limited to 1..4
};
struct InsertSettings {
    bool alarmNew = false;
    int16_t alarmLead = 0;
};
constexpr int32_t kLastMinute = 1439;

// The appointment record: nothing when the start is outside 0..1439; the
// end is 0 for a start of 0, else start + length limited to 1439.
std::optional<AppImage> BuildInsertedAppointment(const ItemInsert& in, std::string_view owner,
                                                 std::string_view setBy, const InsertSettings& settings);
// The task record: no alarm, priority 1..4 stored as 0..3.
AppImage BuildInsertedTask(const ItemInsert& in, std::string_view owner, std::string_view setBy);

// The contact program's side of a linked insert, as its service answers.
struct LinkedContact {
    std::string database;
    int32_t proid = 0, conid = 0;
    int32_t recordNumber = 0, contactNumber = 0;
};
constexpr uint16_t kHistoryAppointment = 21;
constexpr uint16_t kHistoryTask = 22;
// The HistoryEvent of a linked insert: the 63-byte header (record and
// contact numbers, date, start, user, kind, program 3, text length + 1)
// and the item's text made one line, with its NUL: text + 64 bytes.
std::vector<uint8_t> BuildLinkedHistoryEvent(const LinkedContact& contact, uint16_t kind, uint32_t date,
                                             int16_t start, std::string_view user, std::string_view oneLineText);
// The ContactLinkBlock of a linked insert (item kind 1 appointment, 0 task).
std::array<uint8_t, ContactLinkBlock::kSize> BuildLinkedItemLink(const LinkedContact& contact, uint16_t itemKind,
                                                                 uint32_t itemNumber, std::string_view owner,
                                                                 uint32_t date, int16_t start);

// What a VARIABLE request can ask of the active calendar window.
struct VariableFacts {
    std::string fileName;     // 100
    std::string description;  // 101
    uint32_t date = 0;        // 102
    int16_t viewKind = 0;     // 103, as PrefRecord's ViewKind numbers it
};
// The reply block for a "value" poke's data; facts null (no calendar
// window), a request too short for its call id and number, or an unknown
// variable answer code 1 without a value.
std::vector<uint8_t> MacroVariableReply(std::span<const uint8_t> request, const VariableFacts* facts);

}  // namespace timemgr::automation
