// CvnMacroStatus: the status window.
#include "macro/frame/statuswindow.h"

#include "macro/frame/frame.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// The state hangs on the window's extra bytes at offset 0. The answer is null without a window,
// before WM_NCCREATE and after WM_NCDESTROY, so callers check it.
StatusWindowState* State(HWND status) {
    return status ? reinterpret_cast<StatusWindowState*>(GetWindowLongPtrA(status, 0)) : nullptr;
}

HWND StatusOf(HWND frame) {
    FrameState* f = GetFrameState(frame);
    return f ? f->status : nullptr;
}

// A sunken box with the text in it, 3 pixels in from its sides.
void Box(HDC dc, RECT box, const std::string& text, UINT align) {
    // A frame narrower than the clock turns the text box inside out: with a width of 60 and a
    // clock of 150 its right side is -94. Such a box is left out.
    if (box.right <= box.left || box.bottom <= box.top) return;
    SINKRECT(dc, &box);
    InflateRect(&box, -3, 0);
    if (box.right > box.left)
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Draws the whole strip into a memory picture and copies it over in one go, so it does not
// flicker. WM_PAINT and WM_PRINTCLIENT share it.
void Paint(HWND status, HDC target) {
    StatusWindowState* s = State(status);
    if (!s) return;
    RECT client;
    GetClientRect(status, &client);
    MEMDCSTATE memory;
    HDC dc = CREATEMEMDC(&memory, target, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    MoveToEx(dc, client.left, 0, nullptr);
    LineTo(dc, client.right, 0);
    const int mode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = Program().fonts[kFontNormal] ? SelectObject(dc, Program().fonts[kFontNormal]) : nullptr;
    const int width = client.right, height = client.bottom, clock = Program().clockWidth;
    // With a width of 400 and a clock of 150 the text box runs from 5 to 246 and the clock box
    // from 252 to 395.
    Box(dc, {5, 6, width - clock - 4, height - 4}, s->text, DT_LEFT);
    Box(dc, {width - clock + 2, 6, width - 5, height - 4}, s->clock, DT_CENTER);
    if (font) SelectObject(dc, font);
    SetBkMode(dc, mode);
    BITBLTMEMDC(&memory);
    DELETEMEMDC(&memory);
}

void OnPaint(HWND status) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(status, &ps);
    Paint(status, dc);
    EndPaint(status, &ps);
}

void Redraw(HWND status) {
    if (!status) return;
    InvalidateRect(status, nullptr, FALSE);
    // Paints at once instead of waiting for the message loop, so a new text shows even while the
    // program is busy.
    UpdateWindow(status);
}

}  // namespace

HWND MacStatusCreate(HWND frame) {
    return CreateWindowExA(0, kStatusClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                           reinterpret_cast<HMENU>(ID_STATUS), Program().instance, nullptr);
}

void MacStatusSetText(HWND frame, const char* text) {
    HWND status = StatusOf(frame);
    StatusWindowState* s = State(status);
    if (!s) return;
    std::string t = text ? text : "";
    if (t.size() > kMacStatusTextMax) t.resize(kMacStatusTextMax);
    s->text = t;
    Redraw(status);
}

void MacStatusTick(HWND frame) {
    HWND status = StatusOf(frame);
    StatusWindowState* s = State(status);
    if (!s) return;
    char date[CVN_TEXT_MAX], time[CVN_TEXT_MAX];
    STRDATE(TODAY(), date, DATE_FORM_LONG);
    STRTIME(NOW(), time);
    s->clock = std::string(date) + "  " + time;
    Redraw(status);
}

const StatusWindowState* MacStatusShown(HWND frame) { return State(StatusOf(frame)); }

extern "C" LRESULT CALLBACK MACROSTATUSWNDPROC(HWND status, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null during WM_NCCREATE, which makes the state, and during messages that come before it.
    StatusWindowState* s = State(status);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(status, 0, reinterpret_cast<LONG_PTR>(new StatusWindowState));
        break;
    case WM_NCDESTROY:
        // The slot is cleared before the state is deleted, so a later message finds null and not a
        // dead pointer.
        SetWindowLongPtrA(status, 0, 0);
        delete s;
        break;
    case WM_ERASEBKGND:
        // Nothing to erase, since Paint fills the whole client area; erasing first would flicker.
        return 1;
    case WM_PAINT:
        OnPaint(status);
        return 0;
    case WM_PRINTCLIENT:
        Paint(status, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(status, msg, wParam, lParam);
}

}  // namespace zmacro
