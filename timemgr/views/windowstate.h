// The state object of a planner window in its slot 0: made on
// WM_NCCREATE, freed on WM_NCDESTROY.
#pragma once

#include <windows.h>

#include <new>

namespace timemgr {

template <class State>
State* WindowStateOf(HWND window) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(window, 0));
}

// True for WM_NCCREATE and WM_NCDESTROY, with their result in *result.
template <class State>
bool WindowStateLifecycle(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_NCCREATE) {
        State* s = new (std::nothrow) State;
        if (!s) {
            *result = FALSE;
            return true;
        }
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(s));
    } else if (msg == WM_NCDESTROY) {
        State* s = WindowStateOf<State>(window);
        SetWindowLongPtrA(window, 0, 0);
        delete s;
    } else {
        return false;
    }
    *result = DefWindowProcA(window, msg, wParam, lParam);
    return true;
}

}  // namespace timemgr
