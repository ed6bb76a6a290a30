// The day and week planner grid (class WeekList) and its appointment
// windows (class AppEntry, one per entry, appentry.cpp). The grid keeps
// its state in a WeekListState made on WM_NCCREATE and freed on
// WM_NCDESTROY; every entry window keeps in its slot 0 the handle of its
// entry block (plannerlist.h), which the grid owns. The rules of rows,
// columns, hits and placement are window-free in logic/weekgrid.h.
#pragma once

#include <windows.h>

#include <vector>

#include "timemgr/views/logic/weekgrid.h"
#include "timemgr/views/plannerlist.h"

namespace timemgr {

constexpr char kWeekListClass[] = "WeekList";
constexpr char kAppEntryClass[] = "AppEntry";
constexpr int kGridScrollBarId = 0x7000;

struct WeekListState {
    HWND scrollBar = nullptr;
    HFONT font = nullptr;  // 0: the system font
    HBRUSH workingBrush = nullptr, otherBrush = nullptr, entryBrush = nullptr, tentativeBrush = nullptr;
    HPEN gridPen = nullptr;
    int32_t firstDate = 0;
    WeekGrid grid;
    uint32_t workWeek = 1 | (5u << 16);
    int workStart = 540, workEnd = 1020, siestaStart = 0, siestaEnd = 0;
    int firstWeekday = 0;
    int anchor = -1, current = -1;  // swept slots
    POINT sweep = {};
    int chosenTime = 0, chosenDay = -1;
    HWND focused = nullptr;
    bool dragging = false;
    int grabY = 0;
    std::vector<HWND> entries;  // in the order of the last placement
    // Entry windows of earlier fills, hidden and without a block, taken
    // again by the next entries: a refill makes no windows anew.
    std::vector<HWND> spare;
    // The memory bitmap the entries paint into, grown as they need.
    HDC paintDC = nullptr;
    HBITMAP paintBitmap = nullptr;
    HGDIOBJ paintOld = nullptr;
    SIZE paintSize = {};
};

// The list's memory device context with a bitmap of at least width x
// height selected, nullptr when none can be made.
HDC WeekListPaintSurface(WeekListState* s, HDC like, int width, int height);

// Registers WeekList and AppEntry once per program and loads the drag
// cursors; true when both classes stand.
bool WeekListRegister(HINSTANCE instance);
extern "C" LRESULT CALLBACK WeekListWndProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK AppEntryWndProc(HWND entry, UINT msg, WPARAM wParam, LPARAM lParam);

// The state of a WeekList window, nullptr for any other window.
WeekListState* WeekListStateOf(HWND list);
// The entry block handle of an AppEntry window.
HGLOBAL AppEntryBlock(HWND entry);

// An entry block locked for the scope; block() is nullptr when the handle
// is not one of a planner entry.
class LockedEntry {
public:
    explicit LockedEntry(HGLOBAL handle);
    ~LockedEntry();
    LockedEntry(const LockedEntry&) = delete;
    LockedEntry& operator=(const LockedEntry&) = delete;
    PlannerEntryBlock* block() const { return block_; }

private:
    HGLOBAL handle_;
    PlannerEntryBlock* block_ = nullptr;
};

}  // namespace timemgr
