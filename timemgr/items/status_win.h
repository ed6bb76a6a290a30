// A status window with Cancel over a long item operation: shown centred
// on its owner with a text, a scale in per cent, and whether the user has
// cancelled. With no owner nothing shows and nothing cancels.
#pragma once

#include <windows.h>

namespace timemgr {

class ItemStatusWindow {
public:
    ItemStatusWindow(HWND owner, UINT text);
    ~ItemStatusWindow();
    ItemStatusWindow(const ItemStatusWindow&) = delete;
    ItemStatusWindow& operator=(const ItemStatusWindow&) = delete;
    // Sets the scale; false once the user has cancelled.
    bool KeepOn(int percent);
    bool Cancelled() const { return cancelled_; }

private:
    HWND status_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace timemgr
