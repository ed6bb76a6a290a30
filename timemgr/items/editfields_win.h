// What the appointment, task and repeating editors share: the date and
// time fields, the length and unit boxes kept in step with From and To,
// the type box, the item text, and the dialogs' help context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/cvnappdb.h"

namespace timemgr {

// Control ids the editors share.
enum EditorControl : int {
    kEdDate = 100, kEdFrom = 101, kEdLength = 102, kEdEndDate = 103, kEdTo = 104, kEdAlarm = 105, kEdLead = 106,
    kEdLinked = 109, kEdText = 110, kEdType = 111, kEdConfirmed = 112, kEdTentative = 113, kEdGroup = 114,
    kEdSetBy = 115, kEdFor = 116, kEdUnit = 124, kEdHelp = 998,
};

uint32_t GetDateField(HWND dialog, int id);
void SetDateField(HWND dialog, int id, uint32_t day);
int16_t GetTimeField(HWND dialog, int id);
void SetTimeField(HWND dialog, int id, int minutes);

// The three time fields of a block, as pointers to its words.
struct TimeWords {
    int16_t* start;
    int16_t* length;
    int16_t* end;
};
// Fills the unit box (minutes, hours) and the length box in that unit and
// shows the length.
void FillLengthBoxes(HWND dialog, int unit, int length);
// The length the length box shows, in minutes (the unit shown is kept in
// the dialog).
int16_t GetLengthField(HWND dialog);
// From, Length, To and Unit notices; true when the notice was one of them.
bool OnTimeNotice(HWND dialog, int id, int code, const TimeWords& t);
// Enables the alarm box only for a start after midnight, the lead time
// also only while the alarm is set.
void EnableAlarm(HWND dialog, int start, bool alarm);

// The 16 types, each item's data its number, with one selected.
void FillTypeBox(HWND dialog, int id, int type);
int GetTypeBox(HWND dialog, int id);
// The item text in edit 110, at most 29,999 characters.
void SetItemText(HWND dialog, const std::string& text);
std::string GetItemText(HWND dialog);

void PushHelp(DWORD context);
void PopHelp();
void ShowHelp(DWORD context);
HINSTANCE ItemsInstance();

// The calendar and block an editor keeps in its window properties.
constexpr char kBlockProp[] = "Appoint";
constexpr char kCalendarProp[] = "hAppDB";
void KeepEditorProps(HWND dialog, const char* blockProp, void* block, HAPPDB calendar);
void DropEditorProps(HWND dialog, const char* blockProp);
HAPPDB EditorCalendar(HWND dialog);

}  // namespace timemgr
