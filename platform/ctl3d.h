// CTL3D: the three-dimensional look layer the programs register with.
//
// Inner working. The suite's controls draw their own three-dimensional look,
// so this layer only keeps count: each call succeeds and changes nothing on
// any window or dialog. Ctl3dRegister/Ctl3dUnregister count the
// registrations of the calling process (Ctl3dIsRegistered reads the count),
// and the subclassing calls check that the window exists.
#pragma once

#include <windows.h>

extern "C" {

BOOL WINAPI Ctl3dRegister(HINSTANCE instance);
BOOL WINAPI Ctl3dUnregister(HINSTANCE instance);
BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE instance);
BOOL WINAPI Ctl3dSubclassCtl(HWND control);
BOOL WINAPI Ctl3dSubclassDlg(HWND dialog, WORD types);
BOOL WINAPI Ctl3dEnabled(void);
// Number of registrations of this process that are not yet unregistered.
int WINAPI Ctl3dIsRegistered(void);

}  // extern "C"
