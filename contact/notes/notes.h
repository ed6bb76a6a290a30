// The notepads of a card: the notepad frame (CvnNoteFrame) laid over the
// card with its strip (CvnNoteTool), an MDI client and one note window
// (CvnNote) per notepad shown, each editing a notes::NoteBuffer.
//
// The card's services (contact/card/services.h) open, switch and close
// them; the contact frame hands its messages to NoteMenuCommand first while
// the active card is in notepad view.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "contact/notes/logic/notebuffer.h"

namespace contact {

constexpr char kNoteFrameClass[] = "CvnNoteFrame";
constexpr char kNoteToolClass[] = "CvnNoteTool";
constexpr char kNoteClass[] = "CvnNote";
constexpr int kNoteToolId = 111;
constexpr int kNoteFirstChildId = 9100;

extern "C" LRESULT CALLBACK NOTEFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK NOTETOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK NOTEWNDPROC(HWND note, UINT msg, WPARAM wParam, LPARAM lParam);

bool RegisterNoteClasses(HINSTANCE instance);

// The notepad frame.
HWND NoteFrameOfCard(HWND card);
HWND NoteActiveNoteWindow(HWND noteFrame);
HWND NoteFrameCard(HWND noteFrame);
int NoteIndexOfWindow(HWND noteFrame, HWND note);  // -1: not one of its windows
void NoteForgetWindow(HWND noteFrame, HWND note);
// Full or half height, keeping the bottom edge; record: events 1166 / 1167.
void NoteShowSize(HWND noteFrame, bool full, bool record);

// A note window: its buffer (null before it is built) and its notepad.
notes::NoteBuffer* NoteWindowBuffer(HWND note);
int NoteWindowPad(HWND note);
// Saves the window's notepad when the user agreed and it changed; false
// (with an error box) when it could not be written: it stays changed.
bool NoteWindowSave(HWND note);
// Brings the window up to date after an operation on its buffer.
void NoteWindowUpdate(HWND note);
int NoteHandleKey(HWND note, int vk);
// Runs the key worker of a function number (1180-1197) with a Shift flag
// and records it; false for another number.
bool NoteRunKey(HWND note, int number, bool shift);
void NoteInsertText(HWND note, const char* text);
// Records the characters typed since the last event.
void NoteRecordTyped(HWND note);
// A stamp's defaults: today, now, the user and the card's contact cut to
// 22 characters; false without the card's record buffer.
bool NoteStampDefaults(HWND card, notes::NoteStampValues& v);
// Inserts a stamp with the defaults at the caret.
int NoteStampInsertAtCaret(HWND note, bool record);
// Edits the stamp of the caret's entry in NOTESTAMP (event 1156 before the
// dialog); 1 when it changed.
int NoteBufferEditStamp(HWND note);
// Runs NOTESTAMP over owner on v; true when it ended with OK.
bool NoteStampDialog(HWND owner, const char* caption, notes::NoteStampValues& v);

// The notepad's share of the contact frame's messages; true when handled
// (the frame then answers *result).
bool NoteMenuCommand(HWND frame, HWND card, UINT msg, WPARAM wParam, LRESULT* result);

// The execute-string commands of the notepads by their step in the
// command table (42-49, 58, 59, 63-78): the command's result, nothing for
// a step that is not a notepad's.
std::optional<bool> NoteRunCommandStep(int step, HWND frame, HWND card, int32_t n0, const std::string& text0);

struct CardMacroFunction;
// The notepads' macro functions (1150-1157, 1166, 1167, 1180-1197).
const CardMacroFunction* FindNoteMacroFunction(uint16_t number);

}  // namespace contact
