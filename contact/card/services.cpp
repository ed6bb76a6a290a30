// Services of parts that come later (see services.h).
#include "contact/card/services.h"

#include "contact/card/card.h"
#include "contact/card/registry.h"
#include "controls/cvnctl_actiontimer.h"

namespace contact {

bool ActionStopIfRunning(HWND) { return true; }
void ActionFreeNotes(HWND) {}
LRESULT ActionButtonNotify(HWND, int) { return 0; }

uint32_t ActionTimerElapsed(HWND card) {
    HWND timer = CardIsCardWindow(card) ? reinterpret_cast<HWND>(CardWord(card, kSlotActionTimer)) : nullptr;
    return timer ? static_cast<uint32_t>(SendMessageA(timer, ACT_GETELAPSED, 0, 0)) : 0;
}

void ActionShowHistoryEntry(HWND, const uint8_t*, size_t) {}

void FieldDragStart(HWND, HWND, POINT) {}
void FieldDragMove(HWND, HWND, POINT) {}
void FieldDragDrop(HWND, HWND, POINT) {}

void StatusPanelRefresh(HWND, int) {}

}  // namespace contact
