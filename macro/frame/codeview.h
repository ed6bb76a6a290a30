// CvnMacroCode: the code view of a macro window. It paints the document's
// lines as numbered rows with the label column, the arrow at the current
// line and the inverted selection, and moves the current line and the
// selection with the keys, the mouse and the scroll bar (rules in
// macro/frame/logic/viewrules.h).
#pragma once

#include <windows.h>

namespace zmacro {

// The view's state (its window words as named fields), in slot 0.
struct CodeViewState {
    int rows = 0;      // whole rows: client height / line height
    int width = 0;
    int height = 0;
    int top = 0;       // first line shown
};

constexpr int kCodeExtraBytes = sizeof(LONG_PTR);
constexpr int kArrowColumn = 9;

extern "C" LRESULT CALLBACK MACROCODEWNDPROC(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);

CodeViewState* GetCodeViewState(HWND view);

// On the macro window w (each answers 1, 0 when w has no document).
int MacViewDown(HWND w);
int MacViewUp(HWND w);
int MacViewPageDown(HWND w);
int MacViewPageUp(HWND w);
int MacViewTop(HWND w);
int MacViewBottom(HWND w);
void MacViewSetCurrent(HWND w, int line);
void MacViewSelect(HWND w, bool extend);
void MacViewUpdateScroll(HWND w);
void MacViewKeepVisible(HWND w);
void MacViewRepaintFrom(HWND w, int line);
void MacViewRepaintLine(HWND w, int line);
// Sets the top line to 0, makes line 0 current and repaints (after New,
// Open and loading).
void MacViewRestart(HWND w);
// The line under y in the view, -1 when none.
int MacViewLineAt(HWND view, int y);
// Paints rows first .. last (inclusive) of the view into dc.
void MacViewPaintRows(HWND view, HDC dc, int first, int last);

}  // namespace zmacro
