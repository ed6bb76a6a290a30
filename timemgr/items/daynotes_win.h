// The notes window's side of the notes for the day: the calendar window
// passes its notes window (class NotesWClass; message 1026 answers the day
// it shows, its text is the notes) and the shown user. Every call does
// nothing when there is no notes window.
#pragma once

#include <windows.h>

#include <string>

#include "platform/cvnappdb.h"

namespace timemgr {

constexpr UINT kNotesGetDay = WM_USER + 2;  // 1026

// The shown user's notes of the window's day into the window.
void CalDayNotesLoad(HAPPDB calendar, HWND notes, const std::string& user);
// The window's text stored as the notes of its day (an empty text removes
// them); false when the store refused, the old notes then stay.
bool CalDayNotesSave(HAPPDB calendar, HWND notes, const std::string& user);
void CalDayNotesClear(HWND notes);
void CalDayNotesSetText(HWND notes, const std::string& text);
// Appends to the window's text; what would pass 29,999 characters is left
// off.
void CalDayNotesAppend(HWND notes, const std::string& text);
std::string CalDayNotesGetText(HWND notes);

}  // namespace timemgr
