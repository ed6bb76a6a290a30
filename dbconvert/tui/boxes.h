// The ready-made boxes of the dialog library: error and information boxes,
// the box of up to three lines and three buttons (with its Yes/No and
// Ok/Cancel forms), the Cancel and Continue boxes, the one-line input box and
// the progress window that long operations poll. Each box is modal: it saves
// the screen under it, runs until it is answered and restores the screen.
#pragma once

#include <cstdint>

#include "dbconvert/tui/dialog.h"

namespace tui {

struct Tui;

// What DlgShowMessage shows a text in.
enum class TuiMessageBox { kError, kInformation };

// Messages: printf into at most 99 characters; a text of more than 70 is
// cut to its first 67 and "...".
void DlgErrorBox(Tui& tui, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DlgInfoBox(Tui& tui, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DlgShowMessage(Tui& tui, const char* text, TuiMessageBox box);

// Three lines, then three buttons; an empty text (or null) means no line or
// no button.
struct DlgButtonBoxText {
    const char* lines[3] = {"", "", ""};
    const char* buttons[3] = {"", "", ""};
};
// The chosen button counted from 0; -2 for Esc (or when the box cannot open).
int DlgButtonBox(Tui& tui, const DlgButtonBoxText& text);
// 1 for Yes, 0 for No or Esc.
int DlgAskYesNo(Tui& tui, const char* line1, const char* line2, const char* line3);
// 1 for Ok, 0 otherwise.
int DlgAskOkCancel(Tui& tui, const char* line1, const char* line2, const char* line3);
void DlgCancelBox(Tui& tui, const char* line1, const char* line2, const char* line3);
void DlgContinueBox(Tui& tui, const char* line1, const char* line2, const char* line3);

// The input box's dialog and its parts.
struct TuiInputBox {
    TuiDialog dialog;
    TuiElement elements[6];
    TuiLine line;
    TuiEditField field;
};
// Edits buffer (maxLength + 1 bytes; its text is the starting value) in the
// input box; 1 for Ok or Enter, 0 for Cancel or Esc, which leave the buffer
// as it was.
int DlgInputBox(Tui& tui, const char* title, const char* prompt, char* buffer, int maxLength, bool hidden);
int DlgInputBoxIn(Tui& tui, TuiInputBox& box, const char* title, const char* prompt, char* buffer, int maxLength,
                  bool hidden);

// The progress window: one at a time.
uint8_t* DlgProgressOpen(Tui& tui, const char* title);
void DlgProgressSetText(Tui& tui, const char* text);
// 1 when the user asks to cancel. It waits only to count the clicks of a
// mouse button that went down.
int DlgProgressPollCancel(Tui& tui);
void DlgProgressClose(Tui& tui, uint8_t* savedScreen);

}  // namespace tui
