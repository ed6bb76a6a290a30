// One command of an execute string read into what the frame carries out:
// its table row and its arguments by the row's kinds. A date argument is
// read with the given date reader and an empty or unreadable one is the
// current date; a time argument goes through ExecParseTime and an empty one
// is WorkDayStart; a number is decimal (empty: its default); a text is
// unquoted and cut to its field. Window-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "timemgr/automation/logic/execnames.h"
#include "timemgr/automation/logic/macrocall.h"

namespace timemgr::automation {

// What the defaults come from.
struct ExecDefaults {
    uint32_t currentDate = 0;  // of the active calendar window
    uint32_t today = 0;
    int16_t workDayStart = 0;
    int16_t dayInterval = 0;
    int16_t rescheduleRemind = 0;
    int16_t delegateMail = 0;
    int16_t delegateRemind = 0;
    int16_t alarmLead = 0;
};

// Field sizes of text arguments.
constexpr size_t kExecNameText = 80;
constexpr size_t kExecItemText = 29999;
constexpr size_t kExecUserText = 8;
constexpr size_t kExecLongUserText = 255;
constexpr size_t kExecShortText = 40;

struct ExecStep {
    const ExecCommand* command = nullptr;  // nullptr: an unknown name
    uint32_t dates[2] = {0, 0};
    int32_t time = 0;
    int32_t numbers[3] = {0, 0, 0};
    std::string texts[2];
    bool keepIcon = false;  // EditType: the type's icon stays
    ItemInsert insert;  // the inserts
};

using DateReader = std::function<bool(const std::string& text, int32_t* day)>;

ExecStep ExecReadStep(std::string_view command, const ExecDefaults& defaults, const DateReader& readDate);

}  // namespace timemgr::automation
