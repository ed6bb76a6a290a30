// The editors opened from the action dialog: the action list (template
// FIELDMENU, "Edit Action Menu") and the elapsed time (TIMEEDIT).
#include <windows.h>

#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/actions.h"
#include "contact/card/actionsres.h"
#include "contact/card/logic/actions.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Runs two dialogs, each with a small block on the caller's stack that carries the card in and
// keeps the editor's state between messages. ActionEditList and ActionEditTime pass the block's
// address to WM_INITDIALOG, which stores it in DWLP_USER, where BlockOf finds it for later
// commands. The list editor changes the list box itself and saves it as the dialog ends. The time
// editor sets the card's elapsed time on OK alone.
struct ListEditorBlock {
    HWND card = nullptr;
    uint32_t position = 0;
};

struct TimeEditorBlock {
    HWND card = nullptr;
    // The unit in which the value on screen is expressed. It is kept apart from the combo box
    // because OnUnitChanged needs the old unit after the selection has already moved.
    int unit = kUnitSeconds;
};

// Gives null until WM_INITDIALOG has stored the block. Controls can send WM_COMMAND before that,
// so both command handlers test the result.
template <class T>
T* BlockOf(HWND dialog) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

std::string ListText(HWND list, int index) {
    const LRESULT n = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (n == LB_ERR) return std::string();
    // LB_GETTEXTLEN leaves out the terminating zero that LB_GETTEXT writes: a text of 3 characters
    // needs 4 bytes and is then cut back to 3.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// The list's texts, leaving one out (-1 none), with one more.
size_t BytesWith(HWND list, int without, const std::string& added) {
    // Builds the list as it would stand after the change, so an edit is measured without the text
    // it replaces: with "a" and "b" in the list, turning "b" into "c" measures "a" and "c".
    std::vector<std::string> texts;
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (i != without) texts.push_back(ListText(list, i));
    texts.push_back(added);
    return ActionListBytes(texts);
}

// Asks for a text; false on Cancel.
bool AskText(HWND dialog, std::string* text) {
    char buffer[kActionTextMax + 1] = "";
    // lstrcpynA counts the zero in its limit, so a longer text is cut to kActionTextMax
    // characters.
    lstrcpynA(buffer, text->c_str(), sizeof buffer);
    // The caller's text is written only after this has succeeded, so a cancelled edit leaves it as
    // it was.
    if (!CVNGETSTR(dialog, nullptr, 0, TextLoad(IDS_ACT_ADDPROMPT), TextLoad(IDS_TEXT_CAPTION), buffer,
                   static_cast<int>(kActionTextMax), 0, FALSE))
        return false;
    *text = buffer;
    return true;
}

// Puts a text in place of the item (-1: a new one) when the item still
// fits 4,096 bytes, else says so.
void PutText(HWND dialog, HWND list, int replaced, const std::string& text) {
    // Measured before the list is touched, so a refused edit keeps the old item. A total of
    // exactly kActionListMax still fits.
    if (BytesWith(list, replaced, text) > kActionListMax) {
        MessageBeep(static_cast<UINT>(-1));
        _MESSAGEBOXHELP(dialog, nullptr, 0, CVNMB_OK | CVNMB_NOTICE, TextLoad(IDS_MESSAGE), "%s",
                        TextLoad(IDS_ACT_LISTFULL));
        return;
    }
    // Redrawing is off during the delete and the add, so the list is painted once, by the
    // InvalidateRect at the end.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    if (replaced >= 0) SendMessageA(list, LB_DELETESTRING, replaced, 0);
    // The list box chooses the place, at the end or by its sort order, so an edited item may move.
    // The returned index is therefore the one to select, not the old one.
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(list, LB_SETCURSEL, at, 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Every way out saves the list; the selected item becomes the action text.
void EndListEditor(HWND dialog, ListEditorBlock& block) {
    HWND list = GetDlgItem(dialog, IDC_MENU_LIST);
    // A returned 0 leaves the position as it was.
    if (uint32_t position = ActionListSave(block.card, list, block.position)) block.position = position;
    const int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    // With no item selected the card's action text is left alone.
    if (sel >= 0) ActionSetText(block.card, ListText(list, sel));
    EndDialog(dialog, 1);
}

void OnListCommand(HWND dialog, int id, int code) {
    ListEditorBlock* block = BlockOf<ListEditorBlock>(dialog);
    if (!block) return;
    HWND list = GetDlgItem(dialog, IDC_MENU_LIST);
    // Read once for all the commands; it is negative when nothing is selected, and Edit, Delete
    // and the double click then do nothing.
    const int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    switch (id) {
    case IDC_MENU_ADD: {
        std::string text;
        if (AskText(dialog, &text)) PutText(dialog, list, -1, text);
        break;
    }
    case IDC_MENU_EDIT: {
        if (sel < 0) break;
        std::string text = ListText(list, sel);
        if (AskText(dialog, &text)) PutText(dialog, list, sel, text);
        break;
    }
    case IDC_MENU_DELETE:
        if (sel < 0) break;
        SendMessageA(list, LB_DELETESTRING, sel, 0);
        // Selects the item above the deleted one, or the new first item when the first was
        // deleted: removing 3 selects 2, removing 0 selects 0.
        SendMessageA(list, LB_SETCURSEL, sel > 0 ? sel - 1 : 0, 0);
        break;
    case IDC_MENU_LIST:
        // A double click chooses the item and leaves, as OK would.
        if (code == LBN_DBLCLK && sel >= 0) EndListEditor(dialog, *block);
        break;
    case IDOK:
    case IDCANCEL: EndListEditor(dialog, *block); break;
    case IDC_MENU_HELP: SHOWHELPCONTEXT(Program().helpStack, 0); break;
    default: break;
    }
}

INT_PTR CALLBACK EditActionListDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        auto* block = reinterpret_cast<ListEditorBlock*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // The position found on loading is kept in the block because EndListEditor passes it to
        // ActionListSave.
        block->position = ActionListLoad(block->card, GetDlgItem(dialog, IDC_MENU_LIST), "", false);
        CENTRECHILDWINDOW(dialog);
        SetWindowTextA(dialog, TextLoad(IDS_ACT_EDITLIST));
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        SetFocus(GetDlgItem(dialog, IDC_MENU_LIST));
        // FALSE tells the dialog manager to keep the focus just set on the list.
        return FALSE;
    }
    case WM_COMMAND: OnListCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

// --- the time editor ----------------------------------------------------------------

std::string ValueText(HWND dialog) {
    char text[64] = "";
    GetDlgItemTextA(dialog, IDC_TIME_VALUE, text, sizeof text);
    return text;
}

void FillPresets(HWND dialog, bool hours) {
    HWND combo = GetDlgItem(dialog, IDC_TIME_VALUE);
    // CB_RESETCONTENT also clears the edit field, so what the user typed is read first and put
    // back after the presets are in.
    const std::string keep = ValueText(dialog);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int preset : kActionTimePresets)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ActionTimePresetText(preset, hours).c_str()));
    SetWindowTextA(combo, keep.c_str());
}

void OnTimeInit(HWND dialog, TimeEditorBlock* block) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(block));
    CENTRECHILDWINDOW(dialog);
    block->unit = kUnitSeconds;
    FillPresets(dialog, false);
    SetDlgItemTextA(dialog, IDC_TIME_VALUE, ActionTimeInitialText(ActionGetElapsed(block->card)).c_str());
    HWND unit = GetDlgItem(dialog, IDC_TIME_UNIT);
    // The three unit names have consecutive string ids and are added in that order, because the
    // row selected in the combo box is used directly as the unit number, 0 to 2.
    for (UINT id = IDS_ACT_UNIT_SECONDS; id < IDS_ACT_UNIT_SECONDS + 3; ++id)
        SendMessageA(unit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextLoad(id)));
    SendMessageA(unit, CB_SETCURSEL, static_cast<WPARAM>(block->unit), 0);
}

void OnUnitChanged(HWND dialog, TimeEditorBlock& block) {
    const int to = static_cast<int>(SendDlgItemMessageA(dialog, IDC_TIME_UNIT, CB_GETCURSEL, 0, 0));
    // Drops a missing selection (CB_ERR is negative) and a second choice of the same unit, which
    // would need no conversion.
    if (to < 0 || to > 2 || to == block.unit) return;
    // The text is still in the old unit here, so block.unit may change only after the conversion.
    const ActionUnitSwitch s = ActionTimeSwitchUnit(ActionTimeParse(ValueText(dialog)), block.unit, to);
    if (s.refill) FillPresets(dialog, s.listHours);
    SetDlgItemTextA(dialog, IDC_TIME_VALUE, s.value.c_str());
    block.unit = to;
}

INT_PTR CALLBACK EditActionTimeDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: OnTimeInit(dialog, reinterpret_cast<TimeEditorBlock*>(lParam)); return TRUE;
    case WM_COMMAND: {
        TimeEditorBlock* block = BlockOf<TimeEditorBlock>(dialog);
        if (!block) return TRUE;
        switch (LOWORD(wParam)) {
        case IDC_TIME_UNIT:
            if (HIWORD(wParam) == CBN_SELCHANGE) OnUnitChanged(dialog, *block);
            break;
        case IDOK:
            // The typed text is read in the unit last chosen and stored in milliseconds.
            ActionSetElapsed(block->card, ActionTimeToMs(ActionTimeParse(ValueText(dialog)), block->unit));
            EndDialog(dialog, 1);
            break;
        // Ends with 0 and leaves the card's time untouched; OK ends with 1, which is what
        // ActionEditTime compares with.
        case IDCANCEL: EndDialog(dialog, 0); break;
        case IDC_TIME_HELP: SHOWHELPCONTEXT(Program().helpStack, 0); break;
        default: break;
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

// EndListEditor ends the dialog with 1 for OK, Cancel and a double click alike, so the result does
// not tell whether the list was changed.
int ActionEditList(HWND card, HWND parent) {
    ListEditorBlock block{card, 0};
    return ActionDialogRun("FIELDMENU", parent, EditActionListDlgProc, reinterpret_cast<LPARAM>(&block), 8405) == 1;
}

int ActionEditTime(HWND card, HWND parent) {
    // The block must outlive the dialog, which holds its address; it does, as the dialog runs
    // within the call below.
    TimeEditorBlock block{card, kUnitSeconds};
    return ActionDialogRun("TIMEEDIT", parent, EditActionTimeDlgProc, reinterpret_cast<LPARAM>(&block), 8404) == 1;
}

}  // namespace contact
