// What the editor's dialogs share: their state object in the dialog's user
// long, the code fonts, texts of string ids with arguments, and drawing
// into the owner-drawn displays (HALVORIXOWNER) through a memory DC.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "controls/cvnctl_owner.h"
#include "macro/engine/document.h"
#include "macro/frame/logic/linetext.h"

namespace zmacro {

template <class T>
T* DialogState(HWND dialog) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
// The state of a dialog procedure's message: WM_INITDIALOG brings it
// (its lParam) and it is kept for the messages after it.
template <class T>
T* DialogStateFor(HWND dialog, UINT msg, LPARAM lParam) {
    if (msg == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return DialogState<T>(dialog);
}

HFONT MacNormalFont();
HFONT MacBoldFont();

// The text of a string id formatted with printf arguments.
std::string MacFormatText(int id, ...);
std::string MacItemText(HWND dialog, int id);

// Paints a display: a memory DC over the item's rectangle, filled with the
// background colour of the item's DC (or `fill` when given), copied out.
void MacPaintDisplay(const DRAWITEMSTRUCT* dis, const std::function<void(HDC, const RECT&)>& paint,
                     COLORREF fill = CLR_INVALID);
// Repaints a display at once (its message 1027).
void MacRepaintDisplay(HWND dialog, int id);

// An expression (a kMacExprMax buffer) at depth 0 in the normal and bold
// fonts, with the caret positions when asked; its width.
int MacDrawExpressionAt(HDC dc, int x, int y, MacroDocument& doc, const uint8_t* expression,
                        MacPositionCounter* positions = nullptr);
bool MacIsEmptyExpression(const uint8_t* expression);

// The record of an owner control's input notice (WM_PARENTNOTIFY), or null
// for the system's own notices (a child created, destroyed or clicked) and
// the owner's creation and destruction notices, which carry none.
const OwnerNotifyRecord* MacOwnerNotice(WPARAM code, LPARAM lParam);

}  // namespace zmacro
