// The text-mode dialog engine and its element kinds.
//
// A dialog is a TuiDialog with an array of TuiElement; each element has a
// kind (0-18) whose draw and event operations sit in one table. DlgOpen
// saves the cells under the dialog (frame and shadow included) in a block of
// the store's pool, draws the frame, the shadow and the elements; DlgRun
// hands each event to the focused element and turns what it answers into
// focus moves, hot keys and an exit code; DlgClose releases the elements'
// blocks and restores the saved cells. Dialogs are closed in the reverse
// order of opening.
//
// On screen an open dialog covers rows row..row + height + 1 and columns
// col..col + width + 1, plus a shadow one cell wide to the right and below.
// An element's first cell is at (dialog.col + 1 + col, dialog.row + 1 + row).
//
// Element records are the kinds' own structs below; callbacks get the
// owner's pointer given in the record, so owners keep no statics.
#pragma once

#include <cstdint>

#include "dbconvert/tui/colours.h"
#include "dbconvert/tui/events.h"

namespace tui {

struct Tui;
struct TuiDialog;

enum TuiElementKind : uint16_t {
    KindHotText = 0,
    KindCharBlock = 1,
    KindButton = 2,
    KindCheckBox = 3,
    KindRadioGroup = 4,
    KindScrollBar = 5,
    KindEdit = 6,
    KindLine = 7,
    KindFrame = 8,
    KindSubDialog = 9,
    KindListBox = 10,
    KindList = 11,
    KindDefaultButton = 12,
    KindFetchListBox = 13,
    KindHotItem = 14,
    KindUser = 15,
    KindTextEditor = 16,
    KindText = 17,
    KindMarkList = 18,
};
constexpr int kKindCount = 19;

// What an event operation answers besides 0 (consumed) and the code itself.
constexpr TuiEventCode kPressed = 0xFFFF;

struct TuiElement {
    int16_t row = 0;
    int16_t col = 0;  // texts and lines: -1 centred, -2 right-aligned
    uint16_t enabled = 1;
    uint16_t hotKey = 0;
    int16_t exitCode = 0;
    uint16_t kind = KindText;
    void* data = nullptr;
    int16_t up = -1, down = -1, left = -1, right = -1;
};

// The colours value of a dialog before DlgOpen: these two stand for
// DlgColours1 and DlgColours2; DlgOpen puts the real address in.
inline TuiDialogColours* const kDialogColours1 = nullptr;
inline TuiDialogColours* const kDialogColours2 = reinterpret_cast<TuiDialogColours*>(1);

struct TuiDialog {
    uint8_t* savedScreen = nullptr;  // null while closed
    int16_t row = 0;
    int16_t col = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    const TuiDialogColours* colours = kDialogColours1;
    uint16_t boxStyle = 1;
    uint16_t elementCount = 0;
    uint16_t focus = 0;
    TuiElement* elements = nullptr;
};

// ---------------------------------------------------------- element records

struct TuiCharBlock {
    uint16_t rows = 0, columns = 0;
    const char* characters = nullptr;  // rows x columns, row after row
};

struct TuiCheckBox {
    uint16_t value = 0;
    const char* label = nullptr;  // hot-key text
};

struct TuiRadioOption {
    uint16_t selected = 0;
    uint16_t hotKey = 0;
    const char* label = nullptr;
};

struct TuiRadioGroup {
    uint16_t count = 0;
    uint16_t current = 0;
    TuiRadioOption* options = nullptr;
};

struct TuiScrollBar {
    uint16_t vertical = 0;
    uint16_t length = 0;
    uint16_t position = 0;
};

struct TuiLine {
    uint16_t vertical = 0;
    uint16_t length = 0;
    uint16_t style = 1;  // 1 single, any other double
};

struct TuiFrame {
    uint16_t rows = 0, columns = 0;
    uint16_t style = 0;  // frame style - 1
};

// Kinds 10 and 13. Kind 13 gets its lines from fetch, which writes at most
// 79 characters and a NUL into an 80-byte buffer.
struct TuiListBox {
    uint16_t rows = 0;
    uint16_t width = 0;
    uint16_t style = 0;
    uint16_t cursor = 0;
    uint16_t top = 0;
    uint16_t count = 0;
    uint16_t scrollBar = 0;
    const char* const* items = nullptr;
    void (*fetch)(void* owner, int index, char* buffer) = nullptr;
    void* owner = nullptr;
};
constexpr int kFetchBufferSize = 80;

// Kinds 11 and 18: the owner moves the current line and draws the lines.
struct TuiList {
    uint16_t rows = 0;
    uint16_t width = 0;
    uint16_t style = 0;
    uint16_t cursor = 0;
    uint16_t scrollBar = 0;
    void (*up)(void* owner, uint16_t* cursor) = nullptr;
    void (*down)(void* owner, uint16_t* cursor) = nullptr;
    // (dialog, dialog-relative row and column, line, text width, attribute)
    void (*drawLine)(void* owner, Tui& tui, const TuiDialog& dialog, int row, int col, int line, int width,
                     uint16_t attr) = nullptr;
    void (*mark)(void* owner, uint16_t* cursor) = nullptr;  // kind 18
    void* owner = nullptr;
};

struct TuiUserElement {
    uint16_t rows = 0, columns = 0;
    // Screen cell one up and one left of the element's first cell.
    void (*draw)(Tui& tui, int col, int row, bool focused, bool enabled, intptr_t userValue) = nullptr;
    TuiEventCode (*event)(Tui& tui, bool hit, int col, int row, TuiEventCode code, intptr_t userValue) = nullptr;
    intptr_t userValue = 0;
};

// Kind 6, the one-line edit field.
enum : uint16_t {
    kEditText = 0,
    kEditInteger = 1,
    kEditDate = 2,
    kEditReal = 3,
    kEditHidden = 4,
    kEditTime = 5,
    kEditControlText = 6,
    kEditFixed = 7,
};

struct TuiEditField {
    uint16_t editType = kEditText;
    uint16_t width = 0;
    uint16_t decimals = 0;
    uint16_t cursor = 0;
    uint16_t insertMode = 1;
    // char[width + 1] for the text types; int16 integer; int32 day number;
    // double real; int16 minutes after midnight (-1 none) for a time.
    void* value = nullptr;
    char* text = nullptr;  // the value itself for the text types
    uint16_t selecting = 0;
    uint16_t anchor = 0;
    uint16_t dragging = 0;
};

// Kind 16, the multi-line editor: a NUL-terminated text of at most
// capacity - 1 characters whose lines end in line feeds.
struct TuiTextEditor {
    uint16_t rows = 0;
    uint16_t columns = 0;
    uint16_t boxStyle = 0;  // frame style - 1
    uint16_t capacity = 0;
    char* text = nullptr;
    char* topPtr = nullptr;
    char* cursorPtr = nullptr;
    uint16_t cursorCol = 0;
    uint16_t cursorLine = 0;
    uint16_t insertMode = 1;
    uint16_t length = 0;
    uint16_t selecting = 0;
    uint16_t dragging = 0;
    char* anchorPtr = nullptr;
    char* cutBuffer = nullptr;
    uint16_t cutLength = 0;
    uint16_t cutAllocated = 0;
};
constexpr int kCutBufferSize = 1024;

// ---------------------------------------------------------------- engine

void DlgInitDialog(TuiDialog& dialog, int row, int col, int height, int width, const TuiDialogColours* colours,
                   int boxStyle, int elementCount, int focus, TuiElement* elements);
void DlgInitElement(TuiElement& element, int row, int col, int enabled, int hotKey, int exitCode, int kind,
                    void* data, int up, int down, int left, int right);
// False (and the dialog stays closed) when the saved screen has no room.
bool DlgOpen(Tui& tui, TuiDialog& dialog, bool showFocus, bool active);
// The exit code of the element that ended the run, -1 accept, -2 cancel
// (at once when the dialog is not open).
int DlgRun(Tui& tui, TuiDialog& dialog);
void DlgClose(Tui& tui, TuiDialog& dialog);
void DlgDrawElements(Tui& tui, TuiDialog& dialog, bool showFocus, bool active);

uint16_t DlgElementColour(const TuiDialog& dialog, bool focused, bool enabled, bool selected);
int DlgTextWidth(const char* text);
bool DlgCanFocus(const TuiElement& element);
int DlgHitTest(const Tui& tui, const TuiDialog& dialog);
void DlgFocusNext(TuiDialog& dialog);
void DlgFocusPrev(TuiDialog& dialog);
void DlgFocusValid(TuiDialog& dialog);
void DlgFocusUp(TuiDialog& dialog);
void DlgFocusDown(TuiDialog& dialog);
void DlgFocusLeft(TuiDialog& dialog);
void DlgFocusRight(TuiDialog& dialog);
int DlgHotKey(TuiDialog& dialog, TuiEventCode code);

// Hook points of the dialog library; the converter's do nothing. Scrap
// texts are never handed to the clipboard.
void DlgHookPutScrap(Tui& tui, const char* text);
const char* DlgHookGetScrap(Tui& tui);
int32_t DlgHookPickDate(Tui& tui, int32_t dayNumber);
void DlgHookNoMemory(Tui& tui);
void DlgHookBusyBegin(Tui& tui, const char* title);
void DlgHookBusyStep(Tui& tui);
void DlgHookBusyEnd(Tui& tui);

// ------------------------------------------------- drawing outside dialogs

void DlgDrawHotText(Tui& tui, int col, int row, const char* text, uint16_t hotAttr, uint16_t attr);
void DlgDrawButtonFace(Tui& tui, int col, int row, const char* text, uint16_t hotAttr, uint16_t attr);
void DlgCentreListBox(TuiListBox& list);

// ------------------------------------------------ edit fields and editors

void DlgEditPrepare(Tui& tui, TuiEditField& field);
void DlgEditRelease(Tui& tui, TuiEditField& field);
void DlgEditRefresh(Tui& tui, TuiEditField& field);
void DlgRefreshFields(Tui& tui, TuiDialog& dialog);
void DlgPlaceEditCursor(Tui& tui, const TuiDialog& dialog, const TuiElement& element);
void DlgEditorPrepare(Tui& tui, TuiTextEditor& editor);
void DlgEditorRelease(Tui& tui, TuiTextEditor& editor);
void DlgPlaceEditorCursor(Tui& tui, const TuiDialog& dialog, const TuiElement& element);

// ------------------------------------------------------------ kind table

using TuiDrawOp = uint16_t (*)(Tui& tui, const TuiDialog& dialog, const TuiElement& element, bool focused,
                               bool enabled);
using TuiEventOp = TuiEventCode (*)(Tui& tui, bool hit, int col, int row, TuiEventCode code, void* data);
struct TuiKindOps {
    TuiDrawOp draw;
    TuiEventOp event;
};
// The operations of a kind; null for a kind outside 0 to 18.
const TuiKindOps* DlgKindOps(uint16_t kind);

}  // namespace tui
