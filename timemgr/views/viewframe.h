// What the monthly and yearly views share of the planner view frame: the
// context of one message (settings, the calendar window's block and its
// calendar), the date follow-up, the title's height, the raised frame with
// the sunken title band, the selected entry of a list and the entry
// commands' menu state. Each view works on its calendar window's block
// and keeps no state of its own.
#pragma once

#include <windows.h>

#include <functional>

#include "timemgr/views/calendar.h"
#include "timemgr/views/itemops.h"

namespace timemgr {

struct ViewContext {
    HWND view;
    HWND window;
    const PrefRecord* prefs;
    CalendarWindowBlock* b;
    HAPPDB calendar;
};
ViewContext ViewContextOf(HWND view);
inline ItemContext ViewItemsOf(const ViewContext& c) { return {c.view, c.calendar, c.prefs, c.b}; }

// The side panel and the notes window follow the shown date.
void ViewDateFollowUp(const ViewContext& c);
// The title font's height into the block.
void ViewMeasureTitle(const ViewContext& c);
// The raised frame of a view of W x H and the sunken title band h high,
// light grey inside; the light grey brush stays selected.
void ViewPaintFrame(HDC dc, int width, int height, int h);
// The entry a list has selected and whether another user set it.
HGLOBAL ViewSelectedEntry(HWND list, bool* not_own);
// PLN_SHOWDATE: the date pane shows the day under the pointer.
void ViewShowDate(const ViewContext& c, LPARAM day);
// The navigation buttons 1000 .. 1000 + count - 1, placed later.
void ViewCreateButtons(const ViewContext& c, int count);
// The view's check mark in the frame menu, the commands no planner grid
// carries greyed, Today and Another date enabled, Insert with a calendar,
// Edit with an entry, Delete with an entry that is not locked.
void ViewPlannerMenuState(const ViewContext& c, HMENU menu, unsigned checked, HGLOBAL entry, bool not_own);
// The menu of a view without entries (free time, people): its check mark;
// 307, 311 and 312 greyed, 308 enabled only with select_users and a
// calendar; without a calendar every item command greyed; with one Insert,
// Repeating, Types, Search for free time enabled and the entry, range and
// description commands greyed.
void ViewNoEntryMenuState(const ViewContext& c, HMENU menu, unsigned checked, bool select_users);
// What the free-time and people views hand their grid unchanged (the
// working time, the colours, the interval) and FRM_MACROVALUE; false for
// any other message.
bool ViewGridMessage(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The date commands of the free-time and people views: the steps by a day
// and by `page` days, months and years, Today and Another date, each with
// its event, then `moved`. With a range the first date moves with the
// steps and follows the range start of the block's day count otherwise;
// without one only the shown date moves. False for any other command.
bool ViewDateCommand(const ViewContext& c, UINT id, int page, bool range, const std::function<void()>& moved);
// The Select Date dialog of Another date over `owner`, starting at `day`:
// the date chosen, `day` itself when cancelled or emptied.
int32_t ViewAskAnotherDate(HWND owner, int32_t day);
// Whether the signed-in user may insert; a refusal beeps. Item commands
// from macros and execute strings meet the same check as the menu.
bool ViewMayInsert();
// The twinkle's timer, started at 1000 ms when a view is made.
constexpr UINT kTwinkleTimer = 1;
// The personal caption (DayViewPersonalCaption's number) in the title
// band r, the rose after the second one's text; the twinkle moves to the
// left end of the text.
void ViewDrawPersonalCaption(HDC dc, const RECT& r, int caption);
// One step of the twinkle: seven frames 50 ms apart every ten seconds.
void ViewTwinkleStep(HWND view);
// Delete (152) of an entry: never one another user set, also when a macro
// or an execute string sends it without the menu. Nonzero when it went.
int ViewDeleteEntry(const ViewContext& c, HGLOBAL entry, bool not_own);

}  // namespace timemgr
