// The notes window's side of the notes for the day (daynotes_win.h).
#include "timemgr/items/daynotes_win.h"

#include <algorithm>
#include <vector>

#include "timemgr/items/daynotes.h"
#include "timemgr/items/logic/editrules.h"

namespace timemgr {

namespace {

// Moves the day's notes between a window and the calendar store. The window supplies both the text
// and, by message, the day. That day is asked for afresh at each load and save, so a save has to
// come before the window turns to another day, or the text is stored under the new one.
uint32_t DayOf(HWND notes) { return static_cast<uint32_t>(SendMessageA(notes, kNotesGetDay, 0, 0)); }

}  // namespace

void CalDayNotesLoad(HAPPDB calendar, HWND notes, const std::string& user) {
    if (!notes) return;
    SetWindowTextA(notes, DayNotesLoad(calendar, user, DayOf(notes)).c_str());
}

bool CalDayNotesSave(HAPPDB calendar, HWND notes, const std::string& user) {
    if (!notes) return true;
    return DayNotesSave(calendar, user, DayOf(notes), CalDayNotesGetText(notes));
}

void CalDayNotesClear(HWND notes) { CalDayNotesSetText(notes, ""); }

void CalDayNotesSetText(HWND notes, const std::string& text) {
    if (notes) SetWindowTextA(notes, text.substr(0, kItemTextBlock - 1).c_str());
}

void CalDayNotesAppend(HWND notes, const std::string& text) {
    if (!notes) return;
    std::string all = CalDayNotesGetText(notes);
    // The inner min keeps the unsigned subtraction from wrapping. With 29,990 characters present 9
    // more are taken, with 29,999 none.
    all += text.substr(0, kItemTextBlock - 1 - std::min(all.size(), kItemTextBlock - 1));
    SetWindowTextA(notes, all.c_str());
}

std::string CalDayNotesGetText(HWND notes) {
    if (!notes) return {};
    std::vector<char> text(kItemTextBlock, '\0');
    GetWindowTextA(notes, text.data(), static_cast<int>(text.size()));
    return text.data();
}

}  // namespace timemgr
