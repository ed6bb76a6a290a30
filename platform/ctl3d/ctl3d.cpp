// CTL3D.DLL: the registration calls of the three-dimensional look layer.
// The controls draw their own look, so nothing here touches a window; the
// layer keeps the count of registrations of its process.
#include "platform/ctl3d.h"

namespace {

LONG g_registrations = 0;

}  // namespace

extern "C" {

BOOL WINAPI Ctl3dRegister(HINSTANCE instance)
{
    InterlockedIncrement(&g_registrations);
    return TRUE;
}

BOOL WINAPI Ctl3dUnregister(HINSTANCE instance)
{
    // An unregister without a register changes nothing.
    LONG now = InterlockedDecrement(&g_registrations);
    if (now < 0)
        InterlockedIncrement(&g_registrations);
    return TRUE;
}

BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE instance)
{
    return TRUE;
}

BOOL WINAPI Ctl3dSubclassCtl(HWND control)
{
    return control == nullptr || IsWindow(control) ? TRUE : FALSE;
}

BOOL WINAPI Ctl3dSubclassDlg(HWND dialog, WORD types)
{
    return dialog == nullptr || IsWindow(dialog) ? TRUE : FALSE;
}

BOOL WINAPI Ctl3dEnabled(void)
{
    return TRUE;
}

int WINAPI Ctl3dIsRegistered(void)
{
    return static_cast<int>(g_registrations);
}

}  // extern "C"
