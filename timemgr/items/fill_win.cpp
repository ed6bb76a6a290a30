// AppFillList on a list window (fill_win.h).
#include "timemgr/items/fill_win.h"

namespace timemgr {

namespace {

// Carries the fill's messages to a real list window: AppFillList wraps the window in a WindowList
// for the length of one call, and AppFillListTo does the rest through it.
class WindowList final : public PlannerListPort {
public:
    explicit WindowList(HWND list) : list_(list) {}
    intptr_t Send(unsigned msg, uintptr_t wparam, intptr_t lparam) override {
        return SendMessageA(list_, msg, wparam, lparam);
    }
    uint32_t EntryRecordNumber(intptr_t entry) override {
        return AppEntryRecordNumber(reinterpret_cast<HGLOBAL>(entry));
    }
    void Busy(bool on) override {
        // Busy(false) puts back the cursor saved here; SetCursor returns null when none was shown,
        // hence the arrow.
        if (on) old_ = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        else SetCursor(old_ ? old_ : LoadCursor(nullptr, IDC_ARROW));
    }

private:
    HWND list_;
    HCURSOR old_ = nullptr;
};

}  // namespace

uint32_t AppEntryRecordNumber(HGLOBAL entry) {
    // The size is tested before locking, so a smaller block is never read as a PlannerEntryBlock.
    if (!entry || GlobalSize(entry) < sizeof(PlannerEntryBlock)) return 0;
    auto* block = static_cast<const PlannerEntryBlock*>(GlobalLock(entry));
    if (!block) return 0;
    uint32_t n = block->recordNumber;
    GlobalUnlock(entry);
    return n;
}

void AppFillList(HWND list, HAPPDB calendar, const PrefRecord* prefs, const char* user, const char* current_user,
                 uint32_t first_day, uint16_t day_count, int view, WPARAM reset) {
    WindowList port(list);
    AppFillListTo(port, calendar, prefs, user, current_user, first_day, day_count, view, reset);
}

}  // namespace timemgr
