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

struct PrinterBlock;

namespace contact::automation {
struct ParsedCommand;
}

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
std::optional<bool> NoteRunCommandStep(int step, HWND frame, HWND card, const automation::ParsedCommand& p);

// The notepad's tools on a note window (notetoolcmds.cpp, notefind.cpp,
// notespell.cpp): each gives 1 when it did its work, 0 when refused.
int NoteSortRun(HWND note, HWND owner, bool message);  // event 1158
int NoteSortEntriesSilently(notes::NoteBuffer& b);      // merge/purge
int32_t NoteCountWords(HWND note);
int NoteWordCountBox(HWND note);
int NoteCopyToClipboard(HWND note, bool record);
int NoteCutToClipboard(HWND note);
int NotePasteFromClipboard(HWND note);
int NoteMakeKeywordAt(HWND note, bool interactive);
// name null or empty: the file dialog asks; a name over 80 characters or
// one CVNFILE finds unsafe is refused.
int NoteWriteText(HWND note, const char* name, bool ask, bool stamps, int scope);
int NoteReadText(HWND note, const char* name);
bool NoteSaveDialog(HWND owner, int* scope, bool* stamps);
bool NoteScopeDialog(HWND owner, const char* name, DWORD help, int* scope, bool* stamps,
                     PrinterBlock* printer = nullptr);
// Printing: a run on the printer (ask: NOTEPRINT), or the pages of a scope
// drawn into a device context (paged: StartPage and EndPage around each).
int NotePrintRun(HWND note, bool ask, bool stamps, int scope);
int NotePrintPages(HWND note, HDC dc, bool stamps, int scope, bool paged);
// Find and replace: open a run, its dialog's commands 65280-65284, the
// shared texts (null leaves one as it is), a macro call waiting for the
// run's end.
int NoteFindOpen(HWND note, bool replace);
int NoteFindCommand(HWND note, UINT id);
void NoteSetFindTexts(const std::string* find, const std::string* replace);
void NoteFindWaitForEnd(uint16_t callId);
// Spelling: start (ask: the scope dialog), the speller's commands
// 2200-2211, the end; a macro call waiting for the end.
int NoteSpellStart(HWND note, bool ask, int scope);
void NoteSpellCommand(HWND note, UINT id);
void NoteSpellEnd(HWND note);
void NoteSpellWaitForEnd(uint16_t callId);
// The runs of a note window that goes end with it; the frame's message
// loop offers each message to the tools' modeless dialogs first.
void NoteToolsWindowGone(HWND note);
bool NoteToolsTranslateMessage(MSG* msg);
void NoteToolsFree();

struct CardMacroFunction;
// The notepads' macro functions (1150-1157, 1166, 1167, 1180-1197).
const CardMacroFunction* FindNoteMacroFunction(uint16_t number);

}  // namespace contact
