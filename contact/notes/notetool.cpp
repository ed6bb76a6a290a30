// The strip under the note windows (class CvnNoteTool): the notepad
// frame's lower edge, a line along its top over the card's background.
#include "contact/card/program.h"
#include "contact/notes/notes.h"

namespace contact {

namespace {

void OnPaint(HWND tool) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tool, &ps);
    RECT r;
    GetClientRect(tool, &r);
    HBRUSH back = CreateSolidBrush(Program().colours[kClrCardBack]);
    FillRect(dc, &r, back);
    DeleteObject(back);
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    EndPaint(tool, &ps);
}

}  // namespace

extern "C" LRESULT CALLBACK NOTETOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        OnPaint(tool);
        return 0;
    case WM_LBUTTONDOWN:
        return 0;
    default:
        return DefWindowProcA(tool, msg, wParam, lParam);
    }
}

}  // namespace contact
