// Services of parts that come later (see services.h).
#include "contact/card/services.h"

#include "contact/card/card.h"
#include "contact/card/registry.h"

namespace contact {

void FieldDragStart(HWND, HWND, POINT) {}
void FieldDragMove(HWND, HWND, POINT) {}
void FieldDragDrop(HWND, HWND, POINT) {}

void StatusPanelRefresh(HWND, int) {}

}  // namespace contact
