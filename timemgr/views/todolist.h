// The task list grid (class TodoList): one task a row with its priority,
// status mark, description and, at the right, a strip of day columns with
// the task's span as a bar in its type's colour; a title band over the
// strip with its months and four step buttons; its own scroll bar. The
// rules of the layout, colours and the selection are window-free in
// logic/tasklist.h; the state lives in a TodoListState made on
// WM_NCCREATE and freed on WM_NCDESTROY.
#pragma once

#include <windows.h>

#include <vector>

#include "timemgr/views/logic/tasklist.h"

namespace timemgr {

constexpr char kTodoListClass[] = "TodoList";
constexpr int kTodoScrollBarId = 0x7000;

struct TodoListState {
    HFONT font = nullptr;
    HBRUSH workingBrush = nullptr, otherBrush = nullptr;
    COLORREF pastColour = 0, currentColour = 0, futureColour = 0;
    HPEN linePen = nullptr;
    HWND scrollBar = nullptr;
    HWND buttons[4] = {};  // 1000 .. 1003
    int32_t firstDate = 0;
    int weekStart = 0, weekNumbers = 0;
    int firstWorking = 0, lastWorking = 0;
    TodoGrid grid;
    int priorityFormat = 0;
    TodoRows rows;
    bool focus = false;
    bool pressed = false;  // the button went down on the grid
    bool moved = false;    // and the pointer moved since
    bool held = false;     // WM_SETREDRAW FALSE: added entries wait for TRUE to show
    std::vector<HGLOBAL> entries;  // the grid's TaskEntryBlocks, in the order added
};

bool TodoListRegister(HINSTANCE instance);
extern "C" LRESULT CALLBACK TodoListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam);
// The state of a TodoList window, nullptr for any other window.
TodoListState* TodoListStateOf(HWND grid);

}  // namespace timemgr
