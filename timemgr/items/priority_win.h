// The task priority control (class Priority) of the task dialog (control
// 270 of TODO): the value as a number or a letter with two arrow buttons
// at its right edge. Messages: 1025 sets the range (lParam low word
// minimum, high word maximum), 1026 sets the value (wParam; the range is
// not applied), 1027 answers it, 1028 sets the letter format (wParam
// nonzero). The up button (100) and the Up key step down by one, the down
// button (101) and the Down key up, within the range. The control sends
// its parent nothing.
#pragma once

#include <windows.h>

namespace timemgr {

constexpr char kPriorityClass[] = "Priority";
enum PriorityMessage : UINT {
    PRM_SETRANGE = WM_USER + 1,
    PRM_SETVALUE = WM_USER + 2,
    PRM_GETVALUE = WM_USER + 3,
    PRM_SETLETTERS = WM_USER + 4,
};

// Registers the class once per program (ItemsRegisterClasses does it for
// the item layer); true when it stands.
bool PriorityRegister(HINSTANCE instance);
LRESULT CALLBACK PriorityWndProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
