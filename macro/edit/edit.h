// The statement editor, the block commands and printing of the macro
// manager: the commands the frame hands over with the active macro window,
// and the statement dialogs they run (BRANCH, EXPRESSION, SELFUNCTION,
// SELFUNCTIONPARAM, VARIABLELIST, VARIABLEEDIT, LABELLIST, MACROPRINT).
// Window-free rules in macro/edit/logic/.
//
// Every dialog runs through a runner that pushes its help context, runs it
// modally and pops the context, and shows text 146 when it cannot be
// created. Runners of dialogs that edit code bytes in place pin the
// references of what they were given; on any result but OK they release
// what the dialog made of it and copy the bytes back, so a cancelled
// dialog leaves the bytes and every reference count as they were.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/printing.h"
#include "macro/edit/logic/lineedit.h"
#include "macro/engine/document.h"

namespace zmacro {

// The print run's calls on its device context; tests put an enhanced
// metafile and recorders in their place.
struct MacPrintCalls {
    HDC (*createDC)(HWND window, PrinterBlock* block) = PrintCreateDC;
    int(WINAPI* startDoc)(HDC dc, const DOCINFOA* info) = StartDocA;
    int(WINAPI* startPage)(HDC dc) = StartPage;
    int(WINAPI* endPage)(HDC dc) = EndPage;
    int(WINAPI* endDoc)(HDC dc) = EndDoc;
    BOOL(WINAPI* deleteDC)(HDC dc) = DeleteDC;
};

// What the editor keeps for the whole program.
struct MacEditShared {
    uint32_t rememberedFunction = 0;   // the last function chosen with OK (key low, module high)
    // The expression dialogs' keypad hook: installed with the first, removed
    // with the last; inactive while a variable dialog runs from one.
    HHOOK keypadHook = nullptr;
    int keypadUses = 0;
    bool keypadActive = false;
    std::vector<HWND> expressionDialogs;
    MacPrintCalls print;
};

// ---------------------------------------------------------------- commands

// Insert commands 200 .. 209: statement types 1 .. 10 at the current line.
int MacEditInsertStatement(HWND w, int type);
// Amend (Enter, a double click): the current line by its code.
int MacEditAmendLine(HWND w);
// Edit, Variables.
int MacEditVariables(HWND w);
// The Label menu.
int MacLabelPlace(HWND w);
int MacLabelRename(HWND w);
int MacLabelRemove(HWND w);
int MacLabelMoveUp(HWND w);
int MacLabelMoveDown(HWND w);
// Cut, Copy, Paste, Delete block; Write and Read block.
int MacEditCopy(HWND w);
int MacEditCut(HWND w);
int MacEditPaste(HWND w);
int MacBlockDelete(HWND w);
int MacBlockToClipboard(HWND frame, MacroDocument& doc);
int MacBlockWriteFile(HWND w);
int MacBlockReadFile(HWND w);
// File, Print: the listing of the selected block or the whole macro.
int MacPrintListing(HWND w);
// The print dialog's state: the line-numbers flag and the printer choice.
struct MacPrintChoice {
    bool* numbers;
    PrinterBlock* printer;
};
int MacPrintDialog(HWND owner, MacPrintChoice* choice);

// ---------------------------------------------------------------- dialogs

// Runs a dialog template modally with its help context; -1 (after text 146)
// when it cannot be created.
INT_PTR MacRunDialog(HWND owner, const char* name, DWORD helpContext, DLGPROC proc, void* state);

// The branch dialog on a branch body in place (room for the largest one).
int MacBranchDialog(HWND owner, MacroDocument& doc, const char* caption, uint8_t* branch);
// The expression dialog on an expression in place (a kMacExprMax buffer).
int MacExpressionDialog(HWND owner, MacroDocument& doc, const char* caption, MacroTypeCode expected,
                        uint8_t* expression, bool resultAllowed, const char* description);
// Select function: key in the low word, module in the high word; 0 cancelled.
uint32_t MacSelectFunction(HWND owner, const char* caption);
// The parameter dialog on the argument buffers (one per parameter) and the
// result variable id.
int MacParameterDialog(HWND owner, MacroDocument& doc, uint32_t function, int16_t* result,
                       std::vector<MacExprBuffer>& arguments);
// The variable list: the chosen entry's item data (a value holder), 0 when
// cancelled or nothing was chosen.
uint32_t MacVariableList(HWND owner, const char* caption, MacroDocument& doc, MacroTypeCode typeFilter,
                         bool listSystem, bool choose, bool editOnly);
uint32_t MacChooseVariable(HWND owner, MacroDocument& doc, const char* caption, MacroTypeCode typeFilter,
                           bool listSystem);
int MacEditVariablesFromExpression(HWND owner, MacroDocument& doc);
// Fills a list box with the entries of macro/edit/logic/lists.h and selects
// the document's last selected entry.
void MacFillVariableList(HWND list, MacroDocument& doc, MacroTypeCode typeFilter, bool listSystem,
                         bool offerWritable);
// The variable edit dialog: the variable's id, 0 when cancelled.
int16_t MacVariableEdit(HWND owner, const char* caption, MacroDocument& doc, MacroTypeCode type, int16_t id,
                        bool typeFixed);
// The label list: the chosen label's id, 0 when cancelled or none chosen.
int16_t MacLabelList(HWND owner, HWND window, MacroDocument& doc, const char* caption);

// The label commands on a given label (the Label menu's and the label list's).
int16_t MacLabelAskNew(HWND w);
bool MacLabelAskRename(HWND w, int16_t id);
bool MacLabelConfirmRemove(HWND w, int16_t id);

}  // namespace zmacro

// The exported procedures.
extern "C" {
INT_PTR CALLBACK BRANCHDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EXPRESSIONDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SELEXPKBDHOOKPROC(int code, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELFUNCTIONDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELFUNCTIONPARAMDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELVARIABLEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELVARIABLEEDITDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LABELLISTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MACROPRINTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}
