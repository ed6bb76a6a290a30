// The view window of a calendar window (class AppViewWClass) and the
// helpers the views, their lists and the item layer share: the moon
// picture, the calendar's title, the view fonts, the fitting of column
// heads and range titles in a device context's font, the settings sent to
// a list and the notice of changed items.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/calendar.h"

namespace timemgr {

// Hands each message to the procedure of the kind its calendar window
// shows.
extern "C" LRESULT CALLBACK APPVIEWWNDPROC(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK SwatchWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// The 8 x 8 moon-phase picture of the day at (x, y), on the four phase days.
void ViewDrawMoonPhase(HDC dc, int32_t day, int x, int y);
// The calendar's file name without drive, folder and extension ("" for 0).
std::string CalGetFileTitle(HAPPDB calendar);
// The view font (FontSize's height) and the bold title font, made anew.
void CalCreateViewFonts(const PrefRecord* prefs, CalendarWindowBlock* block);
void CalDeleteViewFonts(CalendarWindowBlock* block);
// The fitting rules of viewdates.h in the font selected into dc.
int ViewDayNameFit(HDC dc, int width);
std::string ViewFormatRangeTitle(HDC dc, int32_t first, int count, int width, int week_start, int show_week_numbers);
// The planner settings to a list control, in their order.
void ViewConfigureList(HWND list, const PrefRecord* prefs, const CalendarWindowBlock* block);
// PVM_ITEMSCHANGED to the view's calendar window, from the view.
void ViewNotifyItemsChanged(HWND view, WPARAM calendar);

}  // namespace timemgr
