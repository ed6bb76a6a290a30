// Services of parts that come later (see services.h).
#include "contact/card/services.h"

#include "contact/card/card.h"
#include "contact/card/registry.h"

namespace contact {

bool HistoryCloseWindow(HWND historyFrame) { return historyFrame == nullptr; }


void HistoryOpenWindow(HWND) {}
void HistorySetFocus(HWND) {}
void HistoryKillFocus(HWND) {}
void HistoryFocusOnActivate(HWND) {}


void FieldDragStart(HWND, HWND, POINT) {}
void FieldDragMove(HWND, HWND, POINT) {}
void FieldDragDrop(HWND, HWND, POINT) {}

void GroupEditApply(HWND, int) {}

void StatusPanelRefresh(HWND, int) {}

}  // namespace contact
