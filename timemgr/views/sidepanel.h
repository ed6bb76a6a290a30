// The side panel of a calendar window (class AppSideWClass) with its small
// month calendar (class CalendarWClass, smallcalendar.cpp) and the legend
// of appointment types (class LegendWClass, legend.cpp): their messages,
// ids and the legend's row record. The window-free rules are in
// logic/sidepanel.h.
#pragma once

#include <windows.h>

#include <cstdint>

namespace timemgr {

constexpr char kSidePanelClass[] = "AppSideWClass";
constexpr char kSmallCalendarClass[] = "CalendarWClass";
constexpr char kLegendClass[] = "LegendWClass";

constexpr int kLegendId = 17460;         // also its command: a click or double-click on the legend
constexpr int kSmallCalendarId = 17461;  // also its command: the user picked a date
constexpr int kLegendTypes = 16;

// The small calendar's messages.
enum SmallCalendarMessage : unsigned {
    CLM_SETDATE = 1025,         // lParam the day number (0 today)
    CLM_GETDATE = 1026,         // answers the date
    CLM_SETWEEKNUMBERS = 1027,  // wParam nonzero: a week-number column
    CLM_SETWEEKSTART = 1028,    // wParam the first weekday of a row, 0 Sunday
};
// The legend's messages (private to the side panel and its legend).
enum LegendMessage : unsigned {
    LGM_GETROW = 1101,    // to the side panel: wParam the type index, lParam a LegendRowRecord* to fill
    LGM_SETCOUNT = 1102,  // to the legend: wParam the number of rows
};

// One legend row as the side panel fills it.
struct LegendRowRecord {
    char text[81];
    uint32_t colour;  // COLORREF
    HBITMAP picture;  // the type's 16 x 16 icon, nullptr without one
};

// The three classes, registered with the program's others.
bool SidePanelRegister(HINSTANCE instance);
extern "C" LRESULT CALLBACK APPSIDEWNDPROC(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK CALENDARWNDPROC(HWND calendar, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK LEGENDWNDPROC(HWND legend, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
