/*
 * Runs modal text-screen dialogs: it draws them, feeds keyboard and mouse events to the focused
 * element and turns the answers into focus moves or an exit code. DlgOpen must succeed before
 * DlgRun does anything, and DlgClose undoes it; a non-null savedScreen is what marks a dialog as
 * open. What an element looks like and how it reacts is left to the operations found through
 * DlgKindOps, while hit rectangles, focus rules and hot keys are decided here. The focus index in
 * the dialog is the state these parts share: DlgRun, DlgHotKey and the focus functions change it,
 * and the next round of the loop redraws accordingly.
 */
#include "dbconvert/tui/dialog.h"

#include <cstdio>

#include "dbconvert/tui/screen.h"
#include "dbconvert/tui/tui.h"

namespace tui {
namespace {

// Stands in for the colours of a dialog whose pointer is still one of the two placeholders.
const TuiDialogColours kNoColours{};

// Swaps a placeholder for the address of the matching colour set in tui. A pointer that is already
// real is left alone, so calling this again does no harm.
void ResolveColours(Tui& tui, TuiDialog& dialog) {
    if (dialog.colours == kDialogColours1) dialog.colours = &tui.DlgColours1;
    else if (dialog.colours == kDialogColours2) dialog.colours = &tui.DlgColours2;
}

const TuiDialogColours& ColoursOf(const TuiDialog& dialog) {
    // The placeholders are a null pointer and address 1, so neither may be dereferenced.
    if (dialog.colours == kDialogColours1 || dialog.colours == kDialogColours2) return kNoColours;
    return *dialog.colours;
}

void DrawElement(Tui& tui, const TuiDialog& dialog, const TuiElement& element, bool focused, bool enabled) {
    if (const TuiKindOps* ops = DlgKindOps(element.kind)) ops->draw(tui, dialog, element, focused, enabled);
}

TuiEventCode ElementEvent(Tui& tui, const TuiElement& element, bool hit, int col, int row, TuiEventCode code) {
    const TuiKindOps* ops = DlgKindOps(element.kind);
    // A kind without operations hands the code back unconsumed, so DlgRun still acts on it.
    return ops ? ops->event(tui, hit, col, row, code, element.data) : code;
}

bool Inside(int value, int first, int count) { return value >= first && value < first + count; }

// Rows and columns of an element's hit rectangle; false for kinds that are
// never hit.
bool HitSize(const TuiElement& e, int& rows, int& columns) {
    if (!e.data) return false;
    switch (e.kind) {
        case KindButton:
        case KindDefaultButton:
            rows = 3;
            // Hot-key marks take no cell: "_Ok" is 2 wide, which makes the button 6 columns.
            columns = DlgTextWidth(static_cast<const char*>(e.data)) + 4;
            return true;
        case KindCheckBox:
            rows = 1;
            columns = DlgTextWidth(static_cast<const TuiCheckBox*>(e.data)->label) + 4;
            return true;
        case KindRadioGroup: {
            const auto* g = static_cast<const TuiRadioGroup*>(e.data);
            // The whole group is one rectangle as wide as its longest label, so a click to the
            // right of a shorter option still hits the group.
            int widest = 0;
            for (int i = 0; i < g->count; ++i)
                if (DlgTextWidth(g->options[i].label) > widest) widest = DlgTextWidth(g->options[i].label);
            rows = g->count;
            columns = widest + 4;
            return true;
        }
        case KindScrollBar: {
            const auto* s = static_cast<const TuiScrollBar*>(e.data);
            rows = s->vertical ? s->length : 1;
            columns = s->vertical ? 1 : s->length;
            return true;
        }
        case KindEdit:
            rows = 1;
            columns = static_cast<const TuiEditField*>(e.data)->width + 2;
            return true;
        case KindSubDialog:
            rows = static_cast<const TuiDialog*>(e.data)->height;
            columns = static_cast<const TuiDialog*>(e.data)->width;
            return true;
        case KindHotItem:
            rows = 1;
            columns = DlgTextWidth(static_cast<const char*>(e.data));
            return true;
        case KindListBox:
        case KindFetchListBox:
            rows = static_cast<const TuiListBox*>(e.data)->rows + 2;
            columns = static_cast<const TuiListBox*>(e.data)->width + 2;
            return true;
        case KindList:
        case KindMarkList:
            rows = static_cast<const TuiList*>(e.data)->rows + 2;
            columns = static_cast<const TuiList*>(e.data)->width + 2;
            return true;
        case KindUser:
            rows = static_cast<const TuiUserElement*>(e.data)->rows + 2;
            columns = static_cast<const TuiUserElement*>(e.data)->columns + 2;
            return true;
        case KindTextEditor:
            rows = static_cast<const TuiTextEditor*>(e.data)->rows + 2;
            columns = static_cast<const TuiTextEditor*>(e.data)->columns + 2;
            return true;
        default:
            return false;
    }
}

// The next element from the focus that can take it, one round at most.
void FocusStep(TuiDialog& d, int step, bool includeCurrent) {
    // The walk wraps at both ends. With 3 elements, focus 0 and step -1, the first index tried is
    // (-1 % 3 + 3) % 3 = 2; the second "+ n" is needed because % keeps the negative sign. The last
    // round, i == n, comes back to the starting element, and when none qualifies the focus stays
    // as it was.
    const int n = d.elementCount;
    if (n == 0) return;
    for (int i = includeCurrent ? 0 : 1; i <= n; ++i) {
        const int at = ((d.focus + step * i) % n + n) % n;
        if (DlgCanFocus(d.elements[at])) {
            d.focus = static_cast<uint16_t>(at);
            return;
        }
    }
}

void FocusTo(TuiDialog& d, int index) {
    // A neighbour index of -1, or one naming an element that cannot take the focus, leaves the
    // focus where it is.
    if (index >= 0 && index < d.elementCount && DlgCanFocus(d.elements[index])) d.focus = static_cast<uint16_t>(index);
}

bool HotKeyMatches(uint16_t hotKey, TuiEventCode code) {
    // Zero means no hot key. Letters must be stored as capitals, since only the typed code is
    // raised to upper case: 'A' (0x41) matches 'a', 'A' and the code 0xE001.
    if (hotKey == 0) return false;
    const TuiEventCode upper = code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
    return upper == hotKey || code == static_cast<TuiEventCode>(hotKey - 0x40 + 0xE000);
}

// The focus element, when it can take the focus.
TuiElement* FocusElement(TuiDialog& d) {
    // Null for an empty dialog or when nothing can be focused; DlgRun then handles the event codes
    // without an element.
    if (d.focus >= d.elementCount || !DlgCanFocus(d.elements[d.focus])) return nullptr;
    return &d.elements[d.focus];
}

}  // namespace

void DlgInitDialog(TuiDialog& dialog, int row, int col, int height, int width, const TuiDialogColours* colours,
                   int boxStyle, int elementCount, int focus, TuiElement* elements) {
    // Marks the dialog closed without freeing anything, so an open dialog must go through DlgClose
    // before it is initialised again. The element array is referenced, not copied, and must
    // outlive the dialog.
    dialog.savedScreen = nullptr;
    dialog.row = static_cast<int16_t>(row);
    dialog.col = static_cast<int16_t>(col);
    dialog.height = static_cast<uint16_t>(height);
    dialog.width = static_cast<uint16_t>(width);
    dialog.colours = colours;
    dialog.boxStyle = static_cast<uint16_t>(boxStyle);
    dialog.elementCount = static_cast<uint16_t>(elementCount);
    dialog.focus = static_cast<uint16_t>(focus);
    dialog.elements = elements;
}

void DlgInitElement(TuiElement& element, int row, int col, int enabled, int hotKey, int exitCode, int kind,
                    void* data, int up, int down, int left, int right) {
    element.row = static_cast<int16_t>(row);
    element.col = static_cast<int16_t>(col);
    element.enabled = static_cast<uint16_t>(enabled);
    element.hotKey = static_cast<uint16_t>(hotKey);
    element.exitCode = static_cast<int16_t>(exitCode);
    element.kind = static_cast<uint16_t>(kind);
    element.data = data;
    element.up = static_cast<int16_t>(up);
    element.down = static_cast<int16_t>(down);
    element.left = static_cast<int16_t>(left);
    element.right = static_cast<int16_t>(right);
}

bool DlgOpen(Tui& tui, TuiDialog& d, bool showFocus, bool active) {
    // An open dialog is only redrawn; saving again would replace the block holding the cells from
    // before it was opened.
    if (d.savedScreen) {
        DlgDrawElements(tui, d, showFocus, active);
        return true;
    }
    const bool pointerShown = tui.events.pointerShown;
    MouseHideCursor(tui);
    // Has to come before the first use of d.colours, which may still be a placeholder.
    ResolveColours(tui, d);
    const uint16_t attr = active ? d.colours->normal : d.colours->disabled;
    // Two cells for the frame and one for the shadow: a dialog of height 10 and width 20 saves 13
    // rows of 23 columns.
    const int columns = d.width + 3, rows = d.height + 3;
    d.savedScreen = static_cast<uint8_t*>(store::StoreMemAlloc(tui.pool, static_cast<uint32_t>(ScrRectBytes(columns, rows))));
    // On failure nothing has been drawn yet, so putting the pointer back is enough to leave the
    // screen as it was.
    if (!d.savedScreen) {
        DlgHookNoMemory(tui);
        if (pointerShown) MouseShowCursor(tui);
        return false;
    }
    ScrSaveRect(tui.screen, d.col, d.row, columns, rows, d.savedScreen);
    const int right = d.col + d.width + 1, bottom = d.row + d.height + 1;
    ScrFill(tui.screen, d.col, d.row, right, bottom, ' ', attr);
    ScrBox(tui.screen, d.col, d.row, right, bottom, d.boxStyle, attr);
    const uint16_t shadow = tui.TuiColours.attributes[kRoleShadow];
    // The shadow is shifted one cell right and down. At column 5 with width 20 the frame covers
    // columns 5 to 26 and this row covers 6 to 27, corner included, so the loop below stops at the
    // frame's bottom row.
    for (int i = 0; i < d.width + 2; ++i) ScrPutAttr(tui.screen, d.col + 1 + i, bottom + 1, shadow);
    for (int i = 0; i < d.height + 1; ++i) ScrPutAttr(tui.screen, right + 1, d.row + 1 + i, shadow);
    // Edit fields and text editors are prepared before the first drawing; DlgClose makes the
    // matching release calls.
    for (int i = 0; i < d.elementCount; ++i) {
        TuiElement& e = d.elements[i];
        if (!e.data) continue;
        if (e.kind == KindEdit) DlgEditPrepare(tui, *static_cast<TuiEditField*>(e.data));
        else if (e.kind == KindTextEditor) DlgEditorPrepare(tui, *static_cast<TuiTextEditor*>(e.data));
    }
    // The starting focus may be out of range or on an element that cannot take it, so it is
    // corrected before anything is drawn as focused.
    DlgFocusValid(d);
    DlgDrawElements(tui, d, showFocus, active);
    if (pointerShown) MouseShowCursor(tui);
    return true;
}

void DlgClose(Tui& tui, TuiDialog& d) {
    // Makes closing a dialog that is not open, or closing it twice, do nothing.
    if (!d.savedScreen) return;
    const bool pointerShown = tui.events.pointerShown;
    MouseHideCursor(tui);
    for (int i = 0; i < d.elementCount; ++i)
        if (d.elements[i].kind == KindEdit && d.elements[i].data)
            DlgEditRelease(tui, *static_cast<TuiEditField*>(d.elements[i].data));
    // Sub-dialogs go before this dialog's cells are restored; the other way round, their saved
    // cells would be painted over the restored screen.
    for (int i = 0; i < d.elementCount; ++i)
        if (d.elements[i].kind == KindSubDialog && d.elements[i].data)
            DlgClose(tui, *static_cast<TuiDialog*>(d.elements[i].data));
    for (int i = 0; i < d.elementCount; ++i)
        if (d.elements[i].kind == KindTextEditor && d.elements[i].data)
            DlgEditorRelease(tui, *static_cast<TuiTextEditor*>(d.elements[i].data));
    // The rectangle is worked out again from the dialog, so its position and size must not change
    // between DlgOpen and DlgClose.
    ScrRestoreRect(tui.screen, d.col, d.row, d.width + 3, d.height + 3, d.savedScreen);
    store::StoreMemFree(tui.pool, d.savedScreen);
    d.savedScreen = nullptr;
    if (pointerShown) MouseShowCursor(tui);
    tui.DlgPendingNumber = -1;
}

void DlgDrawElements(Tui& tui, TuiDialog& d, bool showFocus, bool active) {
    // Lets this function be called on a dialog whose colours are still a placeholder.
    ResolveColours(tui, d);
    for (int i = 0; i < d.elementCount; ++i) {
        const TuiElement& e = d.elements[i];
        DrawElement(tui, d, e, showFocus && i == d.focus && DlgCanFocus(e), active && e.enabled);
    }
}

int DlgRun(Tui& tui, TuiDialog& d) {
    // Answers as a cancel, so a caller that ignored a failed DlgOpen does not wait for input.
    if (!d.savedScreen) return -2;
    const bool pointerShown = tui.events.pointerShown;
    int cursorCol, cursorRow, cursorShape;
    ScrGetCursor(tui.screen, cursorCol, cursorRow, cursorShape);
    ScrCursorShape(tui.screen, kCursorHidden);
    // Index of the element last drawn as focused, -1 before the first round. It lets the loop
    // redraw the old element without the highlight once the focus has moved.
    int drawnFocus = -1;
    int result = 0;
    // Zero means keep running, so an element whose exit code is 0 cannot end the dialog through
    // Space or kPressed.
    while (result == 0) {
        MouseHideCursor(tui);
        if (drawnFocus >= 0 && drawnFocus != d.focus && drawnFocus < d.elementCount)
            DrawElement(tui, d, d.elements[drawnFocus], false, d.elements[drawnFocus].enabled);
        TuiElement* focus = FocusElement(d);
        if (focus) {
            DrawElement(tui, d, *focus, true, focus->enabled);
            // The text cursor is placed after the element is drawn, and only for the two kinds
            // that take typed text.
            if (focus->kind == KindEdit) DlgPlaceEditCursor(tui, d, *focus);
            else if (focus->kind == KindTextEditor) DlgPlaceEditorCursor(tui, d, *focus);
        }
        drawnFocus = d.focus;
        MouseShowCursor(tui);

        const TuiEventCode code = KbdReadEvent(tui);
        bool hit = false;
        int col = 0, row = 0;
        if (IsMouseEvent(code)) {
            // The element that had the focus gets code 0 without a hit before a click can move the
            // focus, even if the click lands on it again. Its answer is ignored.
            if (focus) ElementEvent(tui, *focus, false, 0, 0, 0);
            const int index = DlgHitTest(tui, d);
            if (index >= 0) {
                d.focus = static_cast<uint16_t>(index);
                focus = &d.elements[index];
                hit = true;
                // Makes the position relative to the element's first cell: with the dialog at
                // column 10 and the element at column 3, mouse column 14 gives 0.
                col = tui.events.MouseColumn - d.col - focus->col - 1;
                row = tui.events.MouseRow - d.row - focus->row - 1;
            }
        }
        // Without a focused element the raw code is its own answer, so Tab and Esc still work.
        const TuiEventCode answer = focus ? ElementEvent(tui, *focus, hit, col, row, code) : code;
        const int exitCode = focus ? focus->exitCode : 0;
        switch (answer) {
            case 0: break;
            case EvTab: DlgFocusNext(d); break;
            case EvShiftTab: DlgFocusPrev(d); break;
            case EvCtrlEnter: result = -1; break;
            // Enter ends the run in either case: with the element's exit code, or as an accept
            // when that is 0. The Space case below has no such fallback.
            case EvEnter: result = exitCode != 0 ? exitCode : -1; break;
            case EvEsc: result = -2; break;
            case EvSpace: result = exitCode; break;
            case kPressed: result = exitCode; break;
            case EvUp: DlgFocusUp(d); break;
            case EvDown: DlgFocusDown(d); break;
            case EvLeft: DlgFocusLeft(d); break;
            case EvRight: DlgFocusRight(d); break;
            default:
                // A pending number is passed on as text once and then cleared to -1. The same key
                // goes on to the hot-key test below.
                if ((answer == EvCtrl('C') || answer == EvCtrl('K')) && tui.DlgPendingNumber != -1) {
                    char text[16];
                    std::snprintf(text, sizeof text, "%ld", static_cast<long>(tui.DlgPendingNumber));
                    DlgHookPutScrap(tui, text);
                    tui.DlgPendingNumber = -1;
                }
                // Keys with a case of their own above never get here, so they cannot serve as hot
                // keys. A match moves the focus first, which is why the exit code is read from
                // d.focus afterwards and not from the local exitCode.
                if ((answer >= 1 && answer <= 254) || (answer >= EvCtrl('A') && answer <= EvCtrl('Z'))) {
                    if (DlgHotKey(d, answer) != 0 && d.focus < d.elementCount && d.elements[d.focus].exitCode != 0)
                        result = d.elements[d.focus].exitCode;
                }
                break;
        }
        // Hides the text cursor after each event; the next round places it again if the focus is
        // on a field that needs it.
        ScrCursorShape(tui.screen, kCursorHidden);
    }
    // The loop showed the pointer for its own use, so it is hidden again if it was hidden on
    // entry.
    if (!pointerShown) MouseHideCursor(tui);
    ScrSetCursor(tui.screen, cursorCol, cursorRow);
    ScrCursorShape(tui.screen, cursorShape);
    return result;
}

uint16_t DlgElementColour(const TuiDialog& dialog, bool focused, bool enabled, bool selected) {
    // The order of the tests is the priority: disabled wins over focused, and focused over
    // selected.
    const TuiDialogColours& c = ColoursOf(dialog);
    if (!enabled) return c.disabled;
    if (focused) return c.focused;
    if (selected) return c.selected;
    return c.normal;
}

int DlgTextWidth(const char* text) {
    int n = 0;
    // Each "_" is left out of the count, and a null text has width 0.
    for (; text && *text; ++text)
        if (*text != '_') ++n;
    return n;
}

bool DlgCanFocus(const TuiElement& e) {
    // Besides disabled elements and unknown kinds, the five kinds that are only drawn are refused.
    // Tab order, arrow moves, hot keys and mouse hits all rely on this one test.
    if (!e.enabled || e.kind >= kKindCount) return false;
    return e.kind != KindHotText && e.kind != KindCharBlock && e.kind != KindLine && e.kind != KindFrame &&
           e.kind != KindText;
}

int DlgHitTest(const Tui& tui, const TuiDialog& d) {
    // Where rectangles overlap, the element that comes first in the array gets the click.
    for (int i = 0; i < d.elementCount; ++i) {
        const TuiElement& e = d.elements[i];
        int rows = 0, columns = 0;
        if (!DlgCanFocus(e) || !HitSize(e, rows, columns)) continue;
        if (Inside(tui.events.MouseRow, d.row + 1 + e.row, rows) &&
            Inside(tui.events.MouseColumn, d.col + 1 + e.col, columns))
            return i;
    }
    return -1;
}

void DlgFocusNext(TuiDialog& d) { FocusStep(d, 1, false); }
void DlgFocusPrev(TuiDialog& d) { FocusStep(d, -1, false); }

void DlgFocusValid(TuiDialog& d) {
    // An index past the end restarts at 0; the search then begins with the current element itself,
    // so a valid focus does not move.
    if (d.focus >= d.elementCount) d.focus = 0;
    FocusStep(d, 1, true);
}

void DlgFocusUp(TuiDialog& d) {
    // The range test keeps an empty dialog from reading its element array; the three functions
    // below do the same.
    if (d.focus < d.elementCount) FocusTo(d, d.elements[d.focus].up);
}
void DlgFocusDown(TuiDialog& d) {
    if (d.focus < d.elementCount) FocusTo(d, d.elements[d.focus].down);
}
void DlgFocusLeft(TuiDialog& d) {
    if (d.focus < d.elementCount) FocusTo(d, d.elements[d.focus].left);
}
void DlgFocusRight(TuiDialog& d) {
    if (d.focus < d.elementCount) FocusTo(d, d.elements[d.focus].right);
}

// Moves the focus to the first element that matches and tells DlgRun whether its exit code may end
// the dialog. Zero covers both no match and a match that only moved the focus.
int DlgHotKey(TuiDialog& d, TuiEventCode code) {
    for (int i = 0; i < d.elementCount; ++i) {
        TuiElement& e = d.elements[i];
        if (!DlgCanFocus(e)) continue;
        if (e.kind == KindRadioGroup) {
            auto* g = static_cast<TuiRadioGroup*>(e.data);
            if (!g) continue;
            for (int j = 0; j < g->count; ++j) {
                if (!HotKeyMatches(g->options[j].hotKey, code)) continue;
                // The group's current index and the options' selected flags hold the same choice,
                // so both are updated together. The group's own hotKey is not looked at, only
                // those of its options.
                g->current = static_cast<uint16_t>(j);
                for (int k = 0; k < g->count; ++k) g->options[k].selected = k == j;
                d.focus = static_cast<uint16_t>(i);
                return 1;
            }
            continue;
        }
        if (!HotKeyMatches(e.hotKey, code)) continue;
        d.focus = static_cast<uint16_t>(i);
        if (e.kind == KindButton || e.kind == KindDefaultButton) return 1;
        if (e.kind == KindCheckBox && e.data) {
            auto* box = static_cast<TuiCheckBox*>(e.data);
            // Flips the box even when its exit code is 0; in that case the dialog simply stays
            // open.
            box->value = box->value ? 0 : 1;
            return e.exitCode;
        }
        return 0;
    }
    return 0;
}

void DlgHookPutScrap(Tui&, const char*) {}
const char* DlgHookGetScrap(Tui&) { return ""; }
// Day 0 is the number DateText shows as blanks.
int32_t DlgHookPickDate(Tui&, int32_t) { return 0; }
void DlgHookNoMemory(Tui&) {}
void DlgHookBusyBegin(Tui&, const char*) {}
void DlgHookBusyStep(Tui&) {}
void DlgHookBusyEnd(Tui&) {}

}  // namespace tui
