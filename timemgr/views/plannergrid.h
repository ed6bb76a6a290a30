// What the planner grids of the yearly and monthly views share: their
// registration, notices to the view, drops onto the window under the
// pointer, their copies of the fill's entries and their brushes and pens.
// Each grid keeps its state in its own object in window slot 0
// (windowstate.h) and owns the entry blocks it was given (plannerlist.h).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "timemgr/views/logic/freetime.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

// Registers a grid class once per program (double-clicks, the arrow, the
// light grey background, a state slot) and loads the module's drag
// cursors with the day grid's; true when the class stands.
bool PlannerGridRegister(HINSTANCE instance, const char* name, WNDPROC proc);
// WM_COMMAND to the parent: the grid's id and the code in wParam, the
// entry handle (or 0) in lParam.
void PlannerGridNotify(HWND grid, unsigned code, LPARAM lParam);
// A drop notification to the window under the point (grid client
// coordinates); a refused drop beeps.
void PlannerGridDropOn(HWND grid, UINT notice, HGLOBAL block, int x, int y);
// The grid's own copy of a fill's entry: the fields, the length, no focus
// and the text; nullptr when no block could be had.
HGLOBAL PlannerGridCopyEntry(const AppListEntry& given);
// PLM_SETCOLOUR1, PLM_SETCOLOUR2 and PLM_SETLINECOLOUR: the working-day
// brush, the other-day brush or the line pen replaced by one of the colour
// in lParam and the grid invalidated; false for any other message.
bool PlannerGridSetColour(HWND grid, UINT msg, LPARAM lParam, HBRUSH& working, HBRUSH& other, HPEN& line);
// PLM_SETWORKHOURS, PLM_SETSIESTA, PLM_SETWORKWEEK and PLM_SETFIRSTWEEKDAY
// into the working time and first weekday of a grid, which is invalidated
// (erased when the message asks); false for any other message.
bool PlannerGridSetWorkTime(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam, FreeWorkTime& work, int& weekday);
// The drag cursors: moving inside the grid, outside it, copying.
enum PlannerDragCursor { kDragMove = 0, kDragOutside = 1, kDragCopy = 2 };
void PlannerGridSetCursor(PlannerDragCursor which);

// Whether a dropped block is a task's (the task list's blocks are longer).
bool PlannerIsTaskDrop(UINT notice);
// A drop's day into the dropped block: a task's drop day, an
// appointment's day index.
void PlannerGridWriteDropDay(UINT notice, HGLOBAL block, int index);
// PLM_GETENTRYSTATE: the not-own flag of an entry block, 0 when it is none.
LRESULT PlannerGridEntryState(WPARAM block);
// PLM_GETSELITEM's answer for a selected block (nullptr: none).
LRESULT PlannerGridSelection(HGLOBAL block);
// Calls layout with the width of texts in the grid's font (the system font
// for nullptr), the height of "0" and the client size.
void PlannerGridLayout(HWND grid, HFONT font,
                       const std::function<void(const TextMeasure&, int text_height, int width, int height)>& layout);
// Fills width x height from (x, y); nothing when either is not positive.
void PlannerFill(HDC dc, int x, int y, int width, int height, HBRUSH brush);
void PlannerLine(HDC dc, int x1, int y1, int x2, int y2);
// Red for Sunday (0), blue for Saturday (6), black otherwise.
COLORREF PlannerWeekdayColour(int weekday);
// A raised light grey cell w x h at (x, y), a black line under it, cut at
// the y `limit`.
void PlannerRaisedCell(HDC dc, int x, int y, int w, int h, int limit);
// A day column's head in r: the weekday (nameFit letters) and the day in
// the day's colour, the moon phase after it and the holiday at the right
// when each fits.
void PlannerDayHeader(HDC dc, int32_t date, const RECT& r, int nameFit);
// The short time text of minutes (STRSHORTTIME).
std::string PlannerShortTime(int minutes);
// A scroll bar's code as a scroll request (SB_THUMBTRACK as kTrack).
GridScroll PlannerScrollRequest(WORD code);
// Page Up, Page Down, End, Home, Up and Down as WM_VSCROLL to the grid,
// with horizontal Left and Right as WM_HSCROLL line up and down.
void PlannerKeyScroll(HWND grid, WPARAM key, bool horizontal);
// A time row's label: the short time text on the hour, else ":mm".
std::string PlannerTimeLabel(int minutes);

// The places of a grid that holds at most one entry in each of the two
// places of a day, and the selected place. The blocks are the grid's: it
// frees them with Reset.
template <int Days>
class PlannerPlaces {
public:
    PlannerPlaces() = default;
    PlannerPlaces(const PlannerPlaces&) = delete;
    PlannerPlaces& operator=(const PlannerPlaces&) = delete;
    ~PlannerPlaces() { Reset(); }

    HGLOBAL At(int day, int place) const { return Valid(day, place) ? slots_[day][place] : nullptr; }
    HGLOBAL Selected() const { return At(day_, place_); }
    int selectedDay() const { return day_; }
    int selectedPlace() const { return place_; }
    void Select(int day, int place) {
        day_ = day;
        place_ = place;
    }
    void Unselect() { day_ = place_ = -1; }
    // A copy of the entry into its place when that is free; false when not stored.
    bool Store(const AppListEntry& given, int place) {
        if (!Valid(given.dayIndex, place) || slots_[given.dayIndex][place]) return false;
        slots_[given.dayIndex][place] = PlannerGridCopyEntry(given);
        return slots_[given.dayIndex][place] != nullptr;
    }
    void Reset() {
        for (auto& day : slots_)
            for (HGLOBAL& h : day) {
                if (h) GlobalFree(h);
                h = nullptr;
            }
        Unselect();
    }
    // The first place, day by day and the first place before the second,
    // whose entry has the record number.
    bool Find(uint32_t record, int* day, int* place) const {
        for (int d = 0; d < Days; ++d)
            for (int p = 0; p < 2; ++p) {
                LockedEntry e(slots_[d][p]);
                if (e.block() && e.block()->recordNumber == record) {
                    *day = d;
                    *place = p;
                    return true;
                }
            }
        return false;
    }
    // The next place after the selection (from the first without one) that
    // holds an entry, wrapping after the last day; false when none does.
    bool Next(int* day, int* place) const {
        const int from = day_ >= 0 ? day_ * 2 + place_ : -1;
        for (int k = 1; k <= 2 * Days; ++k) {
            const int p = (from + k) % (2 * Days);
            if (!slots_[p / 2][p % 2]) continue;
            *day = p / 2;
            *place = p % 2;
            return true;
        }
        return false;
    }
    // The selected entry into a free place; its day index follows. False
    // when nothing moved.
    bool MoveSelected(int day, int place) {
        HGLOBAL h = Selected();
        if (!h || !Valid(day, place) || slots_[day][place]) return false;
        slots_[day_][place_] = nullptr;
        slots_[day][place] = h;
        Select(day, place);
        LockedEntry e(h);
        if (e.block()) e.block()->dayIndex = static_cast<int16_t>(day);
        return true;
    }

private:
    static bool Valid(int day, int place) { return day >= 0 && day < Days && (place == 0 || place == 1); }
    HGLOBAL slots_[Days][2] = {};
    int day_ = -1, place_ = -1;
};

}  // namespace timemgr
