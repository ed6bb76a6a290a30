// CvnHistoryTool: the plain bar under the history list, in the card's
// background colour with a black line along its top edge.
#include "contact/card/historywnd.h"
#include "contact/card/program.h"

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
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, r.right, 0);
    EndPaint(tool, &ps);
}

}  // namespace

extern "C" LRESULT CALLBACK HISTORYTOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        OnPaint(tool);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 0;
    default:
        return DefWindowProcA(tool, msg, wParam, lParam);
    }
}

}  // namespace contact
