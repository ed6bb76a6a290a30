// The calendar window (class AppChildWClass): one open calendar shown for
// one user in one of seven views, with its tab strip, side panel and notes
// window. Its state block is shared with its view, side panel and the
// automation.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// Window slots (pointer-sized).
constexpr int kCalendarBlockSlot = 0;                   // CalendarWindowBlock*
constexpr int kCalendarHandleSlot = sizeof(LONG_PTR);   // HAPPDB, 0 none
constexpr int kCalendarExtraBytes = 2 * sizeof(LONG_PTR);

struct CalendarWindowBlock {
    char signedInUser[cvnappdb::kNameSize] = "";
    char shownUser[cvnappdb::kNameSize] = "";
    HWND sidePanel = nullptr;
    HWND notes = nullptr;
    HWND view = nullptr;
    HWND tabStrip = nullptr;
    int16_t viewKind = 0;
    HFONT viewFont = nullptr;
    HFONT titleFont = nullptr;
    HFONT tabFont = nullptr;
    HFONT sidePanelFont = nullptr;
    HFONT notesFont = nullptr;
    HWND list = nullptr;
    HWND secondList = nullptr;
    HWND usersList = nullptr;
    HWND groupsList = nullptr;
    int16_t tabHeight = 0, tabWidth = 0;
    int32_t shownDate = 0;
    int32_t firstDate = 0;
    uint32_t foundRecord = 0;
    int16_t gridDayCount = 0;
    int16_t titleHeight = 0;
    int16_t captionHeight = 0;
    int16_t dayCount = 0;
    int16_t taskSort = 0;
    int16_t gridWidth = 0, usersBoxWidth = 0, groupsBoxWidth = 0, usersAreaHeight = 0, groupsAreaHeight = 0;
    HGLOBAL peopleList = nullptr;
};

CalendarWindowBlock* CalBlock(HWND calendarWindow);
HAPPDB CalCalendar(HWND calendarWindow);
// Whether the window is one of this program's calendar windows.
bool IsCalendarWindow(HWND window);

extern "C" LRESULT CALLBACK CalChildWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Sets the window up for the calendar now in its slot: date, kind, fonts,
// users, caption, panels, tabs, view, layout.
void CalAttachCalendar(HWND window, HAPPDB calendar, const PrefRecord* prefs, CalendarWindowBlock* block);
void CalSetCaption(HWND window, const PrefRecord* prefs, CalendarWindowBlock* block, HAPPDB calendar);
// The notes window moves to the block's shown date when it shows another
// day: that day's notes stored first, the shown date's loaded.
void CalNotesFollowDate(HWND window, const CalendarWindowBlock* block);
// Another user shown in the window: the notes for the day stored for the
// user shown so far first, the new user's loaded after, the caption set.
void CalShowUser(HWND window, const char* user);
void CalLayout(HWND window, const PrefRecord* prefs, CalendarWindowBlock* block, int side);

}  // namespace timemgr
