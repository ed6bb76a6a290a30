// CVNDLG.DLL start and the helpers its dialogs share.
#include "platform/cvndlg/dlgcommon.h"

#include <vector>

namespace {

// Keeps the module handle that DllMain stores on process attach, from which the dialogs load their
// templates, and provides two window helpers: one reads a control's text at whatever length it
// has, the other centres a dialog over its owner.
HINSTANCE g_instance = nullptr;

}  // namespace

namespace cvndlg {

HINSTANCE Instance()
{
    return g_instance;
}

std::string ItemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr)
        return {};
    int n = GetWindowTextLengthA(item);
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    GetWindowTextA(item, buf.data(), n + 1);
    return std::string(buf.data());
}

void CentreOverOwner(HWND dialog)
{
    RECT box, area;
    GetWindowRect(dialog, &box);
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner == nullptr || !GetWindowRect(owner, &area))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    int w = box.right - box.left, h = box.bottom - box.top;
    // An owner 300 wide at left 100 puts a 400 wide dialog at 100 + (300 - 400) / 2 = 50; a
    // negative result becomes 0.
    int x = area.left + ((area.right - area.left) - w) / 2;
    int y = area.top + ((area.bottom - area.top) - h) / 2;
    SetWindowPos(dialog, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace cvndlg

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_instance = instance;
    return TRUE;
}
