// The card's field editor. While an edit runs (kinds 2 to 6: a record
// edit, a contact edit, a search key typed on the card, an edit begun from
// a field) the card's window procedure is CARDEDITWNDPROC: a caret sits in
// one field, keys and the mouse move it between fields and sides, and the
// field's text is edited in the editor state of the card's buffer. The
// displayed copies take every field the caret leaves; only an accepted edit
// is copied into the working record (and then written by the operation of
// the card's edit state).
//
// Date fields take the date keys, a typed date or the calendar pop-up; the
// edit menu's commands (CARDEDITMENU) insert dates, times, the user name
// or the timer total, change case, make keywords, recall the last entry
// and erase the field. Every step is reported to the macro recorder while
// the card can edit a field.
#pragma once

#include <windows.h>

#include <string>

namespace contact {

extern "C" LRESULT CALLBACK CARDEDITWNDPROC(HWND card, UINT msg, WPARAM wParam, LPARAM lParam);

// Begins an edit of kind 2-6 (the caller set the edit state); false when
// the card already edits or its buttons cannot be shown.
bool CardBeginEditMode(HWND frame, HWND card, int kind);
// Ends the edit: 900 accept, 901 quit, 3120 accept and open the notepad,
// any other code accepts. False when the edit goes on (a critical field is
// empty: the caret is there).
bool CardEndEditMode(HWND card, int code);
// The card edits a record or contact field (kinds 2, 3, 5, states 2-6).
bool CardCanEditField(HWND card);

// The caret to the placement of a field (from 0), searched from the
// current side through all sides; nothing when no side shows it.
void FieldGotoNumber(HWND card, int field, bool caretAtEnd);
// A key (WM_KEYDOWN) for the field under the caret; true when caret or
// text changed. With record the step is reported to the macro recorder.
bool FieldProcessKey(HWND card, UINT key, bool control, bool shift, bool record);
// Typed text: into a date field as typed keys, into a text field at the
// caret without the character mode, collected for the recorder.
bool FieldTypeText(HWND card, const char* text);
void FieldInsertText(HWND card, const char* text, bool record);
bool FieldCopySelection(HWND card, bool record);
bool FieldCutSelection(HWND card, bool record);
bool FieldPasteText(HWND card, bool record);

// The edit menu's commands.
bool FieldInsertDate(HWND card, bool record);
bool FieldInsertTime(HWND card, bool record);
bool FieldInsertUserName(HWND card, bool record);
bool FieldInsertTimerTotal(HWND card, bool record);
bool FieldChangeCase(HWND card, int mode, bool record);  // 1 upper, 2 lower, 3 first letters
bool FieldErase(HWND card, bool record);
bool FieldRecallLastEntry(HWND card, bool record);
bool FieldMakeKeyword(HWND card, bool record);
// Commands 1410-1422 during an edit: another side with its caret placement.
bool FieldEditShowSide(HWND card, int side);
// The field's pop-up: its menu, or the calendar of a date field.
bool FieldOpenMenu(HWND card);
bool FieldOpenCalendar(HWND card);

// What the frame offers the editor of its active card (kinds 2 to 5):
// nonzero when the editor took the message.
LRESULT FieldEditCommand(HWND frame, HWND card, UINT msg, WPARAM wParam, LPARAM lParam);

// The field menu dialog FIELDMENU on a field of the card: 1 when it ended
// with OK (the chosen entry in entry, 256 bytes, emptied when nothing was
// chosen). entry may be null when nothing is to be chosen.
bool FieldMenuRun(HWND owner, HWND card, const char* caption, int field, char* entry, bool editAllowed);
extern "C" INT_PTR CALLBACK FIELDMENUDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace contact
