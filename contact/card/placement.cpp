// The frame's place and size, kept in section "Contact Manager":
// iIsZoomed, iXpos, iYpos, iWidth, iHeight (the normal place).
#include <windows.h>

#include "contact/card/frame.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {
constexpr char kSection[] = "Contact Manager";
}

// -1 means that a value was not saved. Place and size are each applied only when both of their
// numbers are there, so a first run keeps what the frame was created with and opens maximized.
void FrameShowAtSavedPlace(HWND frame, int show) {
    int zoomed = GETCVNPROFILEINT(kSection, "iIsZoomed", 1);
    int x = GETCVNPROFILEINT(kSection, "iXpos", -1);
    int y = GETCVNPROFILEINT(kSection, "iYpos", -1);
    int w = GETCVNPROFILEINT(kSection, "iWidth", -1);
    int h = GETCVNPROFILEINT(kSection, "iHeight", -1);
    if (x != -1 && y != -1) SetWindowPos(frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    if (w != -1 && h != -1 && w > 0 && h > 0)
        SetWindowPos(frame, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    // A request to start minimized wins over the saved zoomed state. The place set above is then
    // what a later restore returns to.
    if (show == SW_SHOWMINNOACTIVE || show == SW_SHOWMINIMIZED || show == SW_MINIMIZE)
        ShowWindow(frame, SW_SHOWMINNOACTIVE);
    else if (zoomed)
        ShowWindow(frame, SW_SHOWMAXIMIZED);
    else
        ShowWindow(frame, show);
}

void FrameWritePlacement(HWND frame) {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(frame, &wp)) return;
    // Holds the restored rectangle even while the frame is maximized or minimized, so the normal
    // size is not lost.
    const RECT& r = wp.rcNormalPosition;
    WRITECVNPROFILEINT(kSection, "iIsZoomed", wp.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
    WRITECVNPROFILEINT(kSection, "iXpos", r.left);
    WRITECVNPROFILEINT(kSection, "iYpos", r.top);
    WRITECVNPROFILEINT(kSection, "iWidth", r.right - r.left);
    WRITECVNPROFILEINT(kSection, "iHeight", r.bottom - r.top);
}

}  // namespace contact
