// The conflict question (template CONFLICTING, procedure CONFLICTING):
// asked after the appointment editor's OK when the time chosen meets
// another appointment of the user.
#pragma once

#include <windows.h>

namespace timemgr {

enum ConflictAnswer : int {
    kConflictCancel = 0,   // give up, store nothing
    kConflictNewTime = 1,  // back to the editor with what was typed
    kConflictStore = 2,    // store the appointment anyway
};

ConflictAnswer DlgConflicting(HWND owner);
extern "C" INT_PTR CALLBACK CONFLICTING(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
