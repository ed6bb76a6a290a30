// CvnMacro: the MDI child that owns one macro document and shows it in its
// code view; and the walk over all macro windows of the frame.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "macro/engine/document.h"

namespace zmacro {

// The window's state (its window words as named fields), in slot 0.
struct MacroWindowState {
    std::unique_ptr<MacroDocument> document;
    HWND codeView = nullptr;
    bool automation = false;   // opened for a request of another program
    bool readOnly = false;     // protected and opened without its password
    int toolbarNumber = 0;     // of the request that opened it
    std::string foundAt;       // the file a name given without its folder was found as (empty: the name)
};

constexpr int kMacroExtraBytes = sizeof(LONG_PTR);

extern "C" LRESULT CALLBACK MACROWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);

MacroWindowState* GetMacroWindowState(HWND w);
// The window's document, or null when w is not a macro window.
MacroDocument* MacWindowDocument(HWND w);

// A new macro window with an empty document: maximized when the user opens
// it, minimized for a request while the frame is visible; 0 on failure
// (after the error box).
HWND MacWindowOpen(HWND frame, bool automation);
// The unsaved prompt, then the window goes unless the user cancelled;
// true when it went.
bool MacWindowClose(HWND w);
// The macro windows among the MDI client's children, skipping `skip`; 0 at
// the end.
HWND MacWindowFirst(HWND frame, HWND skip);
HWND MacWindowNext(HWND frame, HWND skip);
// The title from the document's file name ("<Untitled>" without one).
void MacWindowUpdateTitle(HWND w);

}  // namespace zmacro
