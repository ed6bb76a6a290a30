// What the cards call of the program's parts that come later: notepads,
// the history window, actions, the search commands,
// the macro recorder, DDE advises and the status panel. Each is
// the one function its part will carry; until that part stands it does
// nothing and answers as "nothing there" (no notepad open, nothing to
// stop, a search refused).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "contact/automation/service.h"  // the DDE clients' announcements

namespace contact {

// Notepads (contact/notes/) and history over a card.
bool NoteCloseNotepad(HWND noteFrame, int ask);     // true: closed (or none)
bool HistoryCloseWindow(HWND historyFrame);         // true: closed (or none)
bool NoteOpenNotepad(HWND frame, HWND card);        // false: not opened
void NoteOpenNotepadNumber(HWND card, int notepad);
void NoteGotoNotepad(HWND noteFrame, int notepad);
int NoteActivePadIndex(HWND noteFrame);             // -1: none shown
bool NoteHasText(HWND noteFrame, HWND card, int notepad);
void NoteSetFocus(HWND card);
void NoteKillFocus(HWND card);
void NoteFocusOnActivate(HWND card);
void HistoryOpenWindow(HWND card);
void HistorySetFocus(HWND card);
void HistoryKillFocus(HWND card);
void HistoryFocusOnActivate(HWND card);

// Actions and the action timer.
bool ActionStopIfRunning(HWND card);                // true: no action runs now
void ActionFreeNotes(HWND card);
LRESULT ActionButtonNotify(HWND card, int code);
// The elapsed milliseconds of the card's action timer control.
uint32_t ActionTimerElapsed(HWND card);
// The entry of a finished action that a history event describes.
void ActionShowHistoryEntry(HWND frame, const uint8_t* event, size_t size);

// Searches and selections.
int SearchBySortField(HWND card, int field, const char* text, int showList);  // 1 refused
int SearchByKeyword(HWND card, const char* keyword, int showList);          // 1 refused
int SearchBySortFieldOnCard(HWND card, int outcome);  // outcome 1 cancelled
void GroupEditApply(HWND card, int outcome);
int SelContactDialog(HWND card, char* text, char* other);                   // -1 cancelled

// The macro recorder (the DDE service's event feed) and the status panel
// (statuspanel.cpp).
// 1: reported, or nothing to report while no macro records.
int MacroRecordEvent(int number, const char* format, ...);
void StatusPanelRefresh(HWND frame, int flags);

}  // namespace contact
