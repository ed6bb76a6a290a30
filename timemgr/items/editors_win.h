// The item editors, as the views and the item operations run them: the
// appointment editor (template APPOINTMENT, procedure GETAPPOINT), the task
// editor (TODO, GETTODO) and the repeating-appointment editor (REPEATING,
// REPEATINGAPPOINT), with the blocks they edit.
//
// A caller fills a block, runs the editor with the owner window and the
// open calendar (whose appointment types the type list shows), and writes
// the item from the block when the editor answers 1. The editors never
// touch the store otherwise; Cancel (0) leaves the block as it was, except
// the link and the member list, which their buttons change at once.
// The templates are resources of the program (timemgr/ztime.rc).
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"

namespace timemgr {

using LinkBytes = std::array<uint8_t, ContactLinkBlock::kSize>;

// The appointment editor's data.
struct AppEditBlock {
    uint32_t date = 0;       // day number
    int16_t start = -1;      // minutes after midnight; below 0 no time
    int16_t length = 0;      // minutes
    int16_t end = -1;        // minutes after midnight
    uint16_t alarm = 0;      // 1 alarm set
    int16_t lead = 0;        // alarm lead time, minutes
    std::string text;        // at most 29,999 characters
    uint16_t type = 0;       // 0-15
    uint16_t confirmed = 1;  // 1 confirmed, 0 tentative
    uint16_t flags = 0;      // carried for the caller
    uint16_t group = 0;      // carried for the caller
    uint16_t linked = 0;     // 1 linked to a contact
    LinkBytes link{};        // ContactLinkBlock
    uint16_t lengthUnit = 0; // 0 minutes, 1 hours: how the length shows at first
    uint16_t readOnly = 0;   // 1: OK is disabled
    std::vector<uint8_t> members;  // the AppUserList; empty when none
    char forUser[cvnappdb::kNameSize] = "";
    char setBy[cvnappdb::kNameSize] = "";
};

// The task editor's data.
struct TaskEditBlock {
    uint32_t commencement = 0;  // day number
    uint32_t completion = 0;    // day number
    std::string text;
    uint16_t type = 0;
    uint16_t priority = 0;        // 0-3, shown 1-4 or A-D
    uint16_t priorityLetters = 0; // 1 shows A-D
    uint16_t confirmed = 1;
    uint16_t group = 0;  // carried for the caller
    uint16_t linked = 0;
    uint16_t readOnly = 0;
    LinkBytes link{};
    std::vector<uint8_t> members;
    char forUser[cvnappdb::kNameSize] = "";
    char setBy[cvnappdb::kNameSize] = "";
};

// The repeating-appointment editor's data: the rule of every kind, so that
// switching the kind keeps what was typed; the caller takes the fields of
// the kind chosen.
struct RepeatEditBlock {
    uint16_t kind = kRuleDaily;   // RuleKind
    uint32_t firstDate = 0;
    uint16_t endKind = kEndNone;  // EndKind
    uint32_t endDate = 0;
    uint16_t count = 1;           // units, for kEndDuration
    uint16_t unit = kUnitDays;    // DurationUnit
    uint16_t dailyStep = 0;       // 0-13
    uint16_t weeklyDay = 0;       // 0-12
    uint16_t weeklyStep = 0;      // 0-7
    uint16_t monthlyByNth = 0, monthlyDay = 1, monthlyNth = 0, monthlyKind = 0, monthlyStep = 0;
    uint16_t yearlyByNth = 0, yearlyDay = 1, yearlyNth = 0, yearlyKind = 0, yearlyMonth = kMonthJanuary,
             yearlyStep = 0;
    uint16_t weekends = 0;        // 0-3
    int16_t start = -1, length = 0, end = -1;
    std::string text;
    uint16_t type = 0;
    uint16_t lengthUnit = 0;      // shown only
};

// The editors: 1 on OK (the block holds the edited values), 0 on Cancel.
int AppEditorRun(HWND owner, HAPPDB calendar, AppEditBlock* block);
int TaskEditorRun(HWND owner, HAPPDB calendar, TaskEditBlock* block);
int RepeatEditorRun(HWND owner, HAPPDB calendar, RepeatEditBlock* block);

// The member count of the block's list: a group item has members.
int AppEditIsGroup(const AppEditBlock& block);
int TaskEditIsGroup(const TaskEditBlock& block);

extern "C" INT_PTR CALLBACK GETAPPOINT(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK GETTODO(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK REPEATINGAPPOINT(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The item layer's window classes (the task priority control "Priority");
// false when one could not be registered.
bool ItemsRegisterClasses(HINSTANCE instance);

}  // namespace timemgr
