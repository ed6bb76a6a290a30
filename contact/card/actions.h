// The actions of a card: the action state (running flag and timer control
// in card slots, text, elapsed time and notes in the card's record buffer),
// the start and stop dialog PHONEACTIONS, the Action history event and the
// note line, the action list of the database (item 37), the list and time
// editors, the reset of the time to date, and the action macro functions
// and execute-string steps. Results: 1 done or OK, 0 refused or cancelled.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace contact {

struct CardMacroFunction;

bool ActionIsRunning(HWND card);
bool ActionIsStoppable(HWND card);  // running, database level not 0
HWND ActionTimerWindow(HWND card);
bool ActionMayStart(HWND card);     // on true the record stays reserved

int ActionStart(HWND card);
int ActionStop(HWND card);
int ActionTimerReset(HWND card);
void ActionTimerStart(HWND card);
void ActionTimerStop(HWND card);

std::string ActionGetText(HWND card);
void ActionSetText(HWND card, const std::string& text);  // cut to 255 characters
int32_t ActionGetElapsed(HWND card);
void ActionSetElapsed(HWND card, int32_t ms);
// length counts the NUL; 0 frees the notes.
void ActionSetNotes(HWND card, const char* notes, size_t length);
int ActionNotesLength(HWND card);  // -1 without notes
std::string ActionGetNotes(HWND card);

// 1 when the event went out (0 when the database does not keep actions).
int ActionStoreHistoryEvent(HWND card);
// 1 when the line went into the action notepad.
int ActionAppendNote(HWND card, bool withTimes);

// The list of item 37 into a combo box or list box; the item's position
// (0 without memory). An empty item gets the four default texts written
// back at once.
uint32_t ActionListLoad(HWND card, HWND control, const char* select, bool combo);
// The list box's texts as item 37 at position; the item's new position, 0
// when it was not written.
uint32_t ActionListSave(HWND card, HWND list, uint32_t position);

int ActionEditList(HWND card, HWND parent);
int ActionEditTime(HWND card, HWND parent);

// The reset of the time to date; ask: the selection dialog first.
int ActionResetTimeToDate(HWND card, bool ask);
void ActionResetTimeMenu(HWND card);

// A dialog of the program under its help context: its end code.
INT_PTR ActionDialogRun(const char* name, HWND parent, DLGPROC proc, LPARAM param, DWORD help);

// The PHONEACTIONS dialog in mode 1 (start) or 2 (stop).
int ActionRunDialog(HWND card, int mode);

const CardMacroFunction* FindActionMacroFunction(uint16_t number);
// Execute-string steps 25 to 27 (TimerStart, TimerStop, TimerReset).
std::optional<bool> ActionRunCommandStep(int step, HWND card);

}  // namespace contact
