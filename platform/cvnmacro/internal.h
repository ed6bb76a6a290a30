// Inside CVNMACRO: what the tool bar window, the macro calls and the
// dialogs share.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/cvnmacro/toolbarfile.h"

namespace cvnmacro {

HINSTANCE Instance();

// The buttons of a tool bar of this process; null for any other window.
std::vector<Button>* ButtonsOf(HWND toolbar);
// Lays the buttons out again and repaints the bar after they changed.
void ButtonsChanged(HWND toolbar);
bool RegisterToolbarClass();
void UnregisterToolbarClass();

// The bar's number as the macro manager knows it.
inline uint32_t ToolbarNumber(HWND toolbar) {
    return static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(toolbar));
}
// Pokes item with data (a text, sent with its NUL) on the macro manager's
// COMMAND topic. Shows the "not running" box when it does not answer.
bool TellMacroManager(const char* item, const std::string& data);

// Reads and writes tool bar files (no dialogs).
bool ReadButtons(const char* file, std::vector<Button>* out);
bool WriteButtons(const char* file, const std::vector<Button>& buttons);

// Dialogs. A one-line text dialog: true on OK with *text the entry.
bool AskText(HWND owner, const char* caption, const char* label, std::string* text);
// The tool bar editor: true on OK with *buttons the new buttons.
bool EditButtons(HWND owner, std::vector<Button>* buttons);

}  // namespace cvnmacro
