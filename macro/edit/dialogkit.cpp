// What the editor's dialogs share (dialogkit.h).
#include "macro/edit/dialogkit.h"

#include <cstdarg>
#include <cstdio>

#include "common/textload.h"
#include "macro/edit/edit.h"
#include "macro/edit/logic/lineedit.h"
#include "macro/frame/linedraw.h"
#include "macro/frame/program.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmacro {

HFONT MacNormalFont() { return Program().fonts[kFontNormal]; }
HFONT MacBoldFont() { return Program().fonts[kFontBold]; }

// Text beyond 1023 characters is cut. The arguments must match the conversions in the string
// resource, which the compiler cannot check.
std::string MacFormatText(int id, ...) {
    char text[1024];
    va_list args;
    va_start(args, id);
    std::vsnprintf(text, sizeof text, TextLoad(static_cast<UINT>(id)), args);
    va_end(args);
    return text;
}

// Returns at most 511 characters, and an empty string when the control has no text.
std::string MacItemText(HWND dialog, int id) {
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void MacPaintDisplay(const DRAWITEMSTRUCT* dis, const std::function<void(HDC, const RECT&)>& paint, COLORREF fill) {
    RECT r = dis->rcItem;
    MEMDCSTATE memory;
    HDC dc = CREATEMEMDC(&memory, dis->hDC, &r);
    HBRUSH brush = CreateSolidBrush(fill == CLR_INVALID ? GetBkColor(dis->hDC) : fill);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // `paint` gets the item's own rectangle, so it draws from r.left and r.top and not from 0, 0.
    paint(dc, r);
    BITBLTMEMDC(&memory);
    DELETEMEMDC(&memory);
}

void MacRepaintDisplay(HWND dialog, int id) {
    // SendMessage returns after the control has handled the redraw, so the state it draws from
    // must be changed before this call. An id without a control is skipped.
    if (HWND display = GetDlgItem(dialog, id)) SendMessageA(display, OWNER_REDRAW, 0, 0);
}

int MacDrawExpressionAt(HDC dc, int x, int y, MacroDocument& doc, const uint8_t* expression,
                        MacPositionCounter* positions) {
    // The cursor may read up to kMacExprMax bytes, so the buffer must be that large even for a
    // short expression.
    MacroCursor cursor{expression, expression + kMacExprMax};
    return MacDrawExpression(dc, x, y, MacNormalFont(), MacBoldFont(), doc, cursor, 0, positions);
}

bool MacIsEmptyExpression(const uint8_t* expression) {
    // Both tests must hold: the encoded size is that of an empty expression and its leading 16-bit
    // value is 0.
    return MacCodeExprSize(expression, expression + kMacExprMax) == MacroExpression::kEmptySize &&
           codec::get_i16(expression, 0) == 0;
}

INT_PTR MacRunDialog(HWND owner, const char* name, DWORD helpContext, DLGPROC proc, void* state) {
    HANDLE help = Program().helpStack;
    // Remembered so that the pop below matches a push that took place; without a help stack or
    // with context 0 there is nothing to pop.
    const bool pushed = help && helpContext && PUSHHELPCONTEXT(help, helpContext);
    const INT_PTR result = DialogBoxParamA(Program().instance, name, owner, proc, reinterpret_cast<LPARAM>(state));
    if (pushed) POPHELPCONTEXT(help);
    // -1 is DialogBoxParam's failure value. It is returned as it is, and callers that compare with
    // IDOK treat it as not confirmed.
    if (result == -1) _OOPS(TextLoad(kTextNoDialog), name);
    return result;
}

// lParam is a record pointer just for the codes listed. The system sends its own button-down
// notices with coordinates in lParam, which is why the owner's presses have the separate OWNERN_
// codes and WM_LBUTTONDOWN falls to null.
const OwnerNotifyRecord* MacOwnerNotice(WPARAM code, LPARAM lParam) {
    switch (code) {
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case OWNERN_LBUTTONDOWN:
    case OWNERN_RBUTTONDOWN: return lParam ? OwnerNoticeOf(lParam) : nullptr;
    default: return nullptr;
    }
}

}  // namespace zmacro
