// The small questions the item operations and calendar commands ask:
// alarm, reschedule, delegate, search text, free-time request and result,
// date ranges and the date to view. Each runs its template modally on a
// block the caller filled; the block is written back only on OK.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "timemgr/items/freetime.h"

namespace timemgr {

struct AlarmBlock {
    uint16_t alarm = 0;
    uint16_t lead = 0;  // minutes before the start
};

struct RescheduleBlock {
    uint32_t date = 0;
    int16_t time = 0;
    uint16_t leaveReminder = 0;
};

struct DelegateBlock {
    std::string to;     // out: the login name chosen
    std::string owner;  // in: left out of the list
    uint16_t notify = 0;
    uint16_t leaveReminder = 0;
};

struct SearchDescBlock {
    uint16_t noRange = 0;  // in: 1 disables both dates
    uint32_t from = 0;
    uint32_t to = 0;
    std::string text;  // at most kSearchTextMax characters
};
constexpr int kSearchTextMax = 79;

struct FoundFreeBlock {
    uint32_t date = 0;
    int16_t start = 0;
    uint16_t minutes = 0;
};
// The answers of the found free time dialog.
enum FoundFreeAnswer : int { kFoundDontSet = 0, kFoundSet = 1, kFoundFindNext = 2, kFoundNextDay = 3 };

struct DateRangeBlock {
    uint16_t byCompletion = 0;  // task ranges only
    uint32_t from = 0;
    uint32_t to = 0;
};

// Each answers 1 on OK and 0 on Cancel.
int AlarmDialog(HWND owner, AlarmBlock* b);
int RescheduleDialog(HWND owner, RescheduleBlock* b);
int DelegateDialog(HWND owner, DelegateBlock* b);
int SearchDescDialog(HWND owner, SearchDescBlock* b);
int FindFreeDialog(HWND owner, FreeTimeRequest* b);
// Shows what was found; answers a FoundFreeAnswer (Escape: kFoundDontSet).
int FoundFreeDialog(HWND owner, const FoundFreeBlock& b);
int DateRangeDialog(HWND owner, DateRangeBlock* b);
// "APPOINTRANGE" or "COPYAPPOINTRANGE".
int AppRangeDialog(HWND owner, const char* templateName, DateRangeBlock* b);
// "TASKRANGE" or "COPYTASKRANGE".
int TaskRangeDialog(HWND owner, const char* templateName, DateRangeBlock* b);
int SelectDateDialog(HWND owner, uint32_t* date);

extern "C" {
INT_PTR CALLBACK ALARM(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RESCHEDULE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DELEGATE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SEARCHDESC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FINDFREE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FOUNDFREE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GETDATERANGE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GETAPPRANGE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GETTODORANGE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELECTDATE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}

}  // namespace timemgr
