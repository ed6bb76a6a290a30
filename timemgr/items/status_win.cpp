// The status window of item operations (status_win.h).
#include "timemgr/items/status_win.h"

#include "common/textload.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"

namespace timemgr {

// Holds a progress window for the life of the object. Without an owner or a window status_ stays
// null, KeepOn answers true and the destructor does nothing.
ItemStatusWindow::ItemStatusWindow(HWND owner, UINT text) {
    if (!owner) return;
    status_ = CREATESTATUSWINDOW(Items().instance ? Items().instance : GetModuleHandleA(nullptr), owner, TRUE);
    if (!status_) return;
    CENTRECHILDWINDOW(status_);
    SETSTATUSTEXT(status_, TextLoad(text));
    ShowWindow(status_, SW_SHOWNORMAL);
}

ItemStatusWindow::~ItemStatusWindow() {
    if (!status_) return;
    if (!cancelled_) SETSTATUSSCALE(status_, 100);
    DESTROYSTATUSWINDOW(status_);
}

bool ItemStatusWindow::KeepOn(int percent) {
    if (!status_) return true;
    SETSTATUSSCALE(status_, percent);
    // Once set, the flag stays: the window is not asked again and later calls answer false.
    cancelled_ = cancelled_ || DIDSTATUSWINDOWCANCEL(status_);
    return !cancelled_;
}

}  // namespace timemgr
