// The field editor's steps on a card in an edit, shared by the editor's
// window procedure and its commands: the field under the caret, leaving
// and entering fields, setting a date field, placing the caret and the
// reports to the macro recorder.
#pragma once

#include <windows.h>

#include <cstdint>

#include "contact/card/logic/fieldeditor.h"

namespace contact {

// The editor state of the card's buffer; null without one.
FieldEditorState* EditorOf(HWND card);
int EditSide(HWND card);
int EditPlacement(HWND card);
int EditField(HWND card);
bool EditFieldIsDate(HWND card);
EditContext EditContextOf(HWND card);
bool EditFieldEditable(HWND card, int field);

// Reports go out only while a macro records and the card edits a field.
bool EditRecording(HWND card);
// Event 1405 when the caret's field is not the one reported last.
void EditReportField(HWND card);
// The collected typed text as event 1406.
void EditReportTyped(HWND card);

// Stores the editor's value into the displayed copy and empties the editor
// (a date field commits its typed text first).
void EditLeaveField(HWND card);
// Loads the field under the caret into the editor.
void EditLoadField(HWND card, bool caretAtEnd);
// The caret to a placement of a side: leaves the field, reports pending
// text, shows the side, loads the field, shows its help line and opens its
// menu when the field asks for that.
void EditEnterPlace(HWND card, int side, int placement, bool caretAtEnd);
// Repaints the caret's field and puts the caret where the editor has it.
void EditShowCaretField(HWND card);
// The caret of the card's field editor (while the card has the focus).
void EditCreateCaret(HWND card);
void EditDestroyCaret(HWND card);
// The character index under a point of the caret's field.
int EditCharAt(HWND card, int x);

// A typed character (WM_CHAR, code 32 or more) in the caret's field: a
// text field through its character mode, a date field through the date
// keys.
void EditTypeChar(HWND card, char c);

// A date field's value: by the user (a refused change in a field that
// takes menu entries only, a beep for a new weekend day) or by the program.
void EditSetDate(HWND card, int32_t day, bool byUser);
// Reads typed text back; a text that is no date beeps and keeps the value.
void EditCommitDate(HWND card);

}  // namespace contact
