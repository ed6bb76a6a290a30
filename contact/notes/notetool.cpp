// The strip under the note windows (class CvnNoteTool): the notepad
// frame's lower edge, a line along its top over the card's background.
#include "contact/card/overlay.h"
#include "contact/notes/notes.h"

namespace contact {

extern "C" LRESULT CALLBACK NOTETOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        OverlayPaintStrip(tool);
        return 0;
    case WM_LBUTTONDOWN:
        return 0;
    default:
        return DefWindowProcA(tool, msg, wParam, lParam);
    }
}

}  // namespace contact
