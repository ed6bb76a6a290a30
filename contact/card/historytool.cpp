// CvnHistoryTool: the plain bar under the history list, in the card's
// background colour with a black line along its top edge.
#include "contact/card/historywnd.h"
#include "contact/card/overlay.h"

namespace contact {

extern "C" LRESULT CALLBACK HISTORYTOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        OverlayPaintStrip(tool);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 0;
    default:
        return DefWindowProcA(tool, msg, wParam, lParam);
    }
}

}  // namespace contact
