// The notes-for-the-day window (class NotesWClass): a date title over a
// multiline edit holding the shown user's notes of one day. It keeps only
// the text and the date; the calendar window and the views load and store
// the text (items/daynotes_win.h). Window-free rules in logic/notes.h.
#pragma once

#include <windows.h>

#include "timemgr/items/daynotes_win.h"

namespace timemgr {

constexpr char kNotesClass[] = "NotesWClass";

enum NotesMessage : unsigned {
    NTM_SETDATE = 1025,       // lParam the day number, 0 none
    NTM_GETDATE = 1026,       // answers the day
    NTM_HASFOCUS = 1027,      // 1 while the edit has the focus
    NTM_HASSELECTION = 1028,  // 1 when the edit's selection holds a character
    NTM_CANPASTE = 1029,      // 1 when the clipboard holds text
    NTM_DELETE = 1030,        // Edit > Delete: clears the edit's selection
    NTM_CUT = 1031,
    NTM_COPY = 1032,
    NTM_PASTE = 1033,
};
static_assert(NTM_GETDATE == kNotesGetDay, "the item layer reads the day with this message");

extern "C" LRESULT CALLBACK NOTESWNDPROC(HWND notes, UINT msg, WPARAM wParam, LPARAM lParam);

// The notes window's edit has the focus (false without a window).
bool NotesHaveFocus(HWND notes);

}  // namespace timemgr
