// EXPRESSION: the expression dialog and its keypad hook. The tokens and
// their rules are macro/edit/logic/exprtokens.h; this file shows them in
// the display with the caret, reads the entry fields and the variable list,
// and turns buttons, keys and the keypad into the model's steps.
#include <algorithm>
#include <memory>

#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/exprtokens.h"
#include "macro/edit/logic/lists.h"
#include "macro/engine/env.h"
#include "macro/frame/program.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Edits an expression in place in the caller's buffer through a modal dialog. EXPRESSIONDLGPROC
// passes buttons, list clicks and the display's forwarded focus, key and character messages to
// handlers that apply a step of MacExprEdit and repaint; painting then works out the scroll offset
// and the caret position. A thread keyboard hook, shared by open dialogs through Program().edit,
// turns keypad operators into the same OnOperator call. MacExpressionDialog backs up the bytes and
// their references first, since Cancel has to undo edits already made in the buffer.
struct ExprDialog {
    const char* caption;
    MacroDocument* doc;
    MacroTypeCode expected;
    // The caller's buffer, which the size and reference calls treat as kMacExprMax bytes long. The
    // painter reads it directly, so a step shows at the next repaint.
    uint8_t* expression;
    bool resultAllowed;
    const char* description;
    std::unique_ptr<MacExprEdit> edit;
    int scroll = 0;     // of the display, in pixels
    int caretX = 0;     // the caret's x in the display
    // True while this dialog is counted in keypadUses; WM_DESTROY relies on it to undo InstallHook
    // once, and not at all when the hook was never installed.
    bool hooked = false;
};

MacEditShared& Shared() { return Program().edit; }

// ---------------------------------------------------------------- the keypad hook

bool InstallHook(HWND dialog) {
    MacEditShared& e = Shared();
    // The first dialog installs the hook for this thread and later ones just raise the count. On
    // failure nothing has been counted or listed yet, so the caller has nothing to undo.
    if (e.keypadUses == 0) {
        e.keypadHook = SetWindowsHookExA(WH_KEYBOARD, SELEXPKBDHOOKPROC, nullptr, GetCurrentThreadId());
        if (!e.keypadHook) return false;
    }
    ++e.keypadUses;
    e.keypadActive = true;
    e.expressionDialogs.push_back(dialog);
    return true;
}

// Undoes one successful InstallHook. With two dialogs open the count goes 2 to 1 and the hook
// stays; closing the last takes it to 0 and unhooks.
void RemoveHook(HWND dialog) {
    MacEditShared& e = Shared();
    e.keypadActive = false;
    e.expressionDialogs.erase(std::remove(e.expressionDialogs.begin(), e.expressionDialogs.end(), dialog),
                              e.expressionDialogs.end());
    if (--e.keypadUses == 0 && e.keypadHook) {
        UnhookWindowsHookEx(e.keypadHook);
        e.keypadHook = nullptr;
    }
    // Another expression dialog is still open, so its keypad has to go on working.
    if (!e.expressionDialogs.empty()) e.keypadActive = true;
}

// Runs a variable dialog from the expression dialog with the hook paused.
template <class F>
auto HookPaused(F run) {
    MacEditShared& e = Shared();
    const bool was = e.keypadActive;
    e.keypadActive = false;
    auto result = run();
    e.keypadActive = was;
    return result;
}

// ---------------------------------------------------------------- entries and display

MacExprEntries ReadEntries(HWND d) { return {MacItemText(d, IDC_EX_STRING), MacItemText(d, IDC_EX_NUMBER)}; }

// Writes back just the fields a step changed. Setting the text of an edit control resets its caret
// and selection, which an untouched field should keep.
void WriteEntries(HWND d, const MacExprEntries& was, const MacExprEntries& now) {
    if (now.text != was.text) SetDlgItemTextA(d, IDC_EX_STRING, now.text.c_str());
    if (now.number != was.number) SetDlgItemTextA(d, IDC_EX_NUMBER, now.number.c_str());
}

void Refused(MacStep step) {
    if (step == MacStep::kRefused) CVNREFUSEDKEY();
}

void Show(HWND d) { MacRepaintDisplay(d, IDC_EX_DISPLAY); }

// One step of the model on the entry fields, then the display again.
template <class F>
void Step(HWND d, F step) {
    const MacExprEntries was = ReadEntries(d);
    MacExprEntries now = was;
    Refused(step(now));
    WriteEntries(d, was, now);
    Show(d);
}

void UpdateSelect(HWND d) {
    const bool selected = SendDlgItemMessageA(d, IDC_EX_VARIABLES, LB_GETCURSEL, 0, 0) != LB_ERR;
    EnableWindow(GetDlgItem(d, IDC_EX_SELECT), selected);
}

void FillVariables(HWND d, ExprDialog* s) {
    MacFillVariableList(GetDlgItem(d, IDC_EX_VARIABLES), *s->doc, mtype::kNone, true, true);
    UpdateSelect(d);
}

// Joins the caller's description and the expected type with a comma. A null description counts as
// empty, and without an expected type or a catalogue the type part is left out.
std::string DescriptionLine(const ExprDialog* s) {
    std::string text = s->description ? s->description : "";
    const MacroCatalogue* cat = s->doc->env ? s->doc->env->catalogue : nullptr;
    if (s->expected != mtype::kNone && cat) {
        if (!text.empty()) text += ", ";
        text += MacFormatText(IDS_EXPECTING, MacTypeTitle(*cat, s->expected).c_str());
    }
    return text;
}

// ---------------------------------------------------------------- commands

void OnOperator(HWND d, ExprDialog* s, uint8_t op) {
    Step(d, [&](MacExprEntries& e) { return s->edit->Operator(op, e); });
    // If the focus was elsewhere, this brings WM_SETFOCUS back through OnParentNotify, and
    // OnDisplayFocus then commits what the entry fields hold after the operator step.
    SetFocus(GetDlgItem(d, IDC_EX_DISPLAY));
}

void OnSelectVariable(HWND d, ExprDialog* s) {
    HWND list = GetDlgItem(d, IDC_EX_VARIABLES);
    const LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return;
    // The list keeps the variable's holder as item data, so the choice doesn't depend on the text
    // shown. The entry fields take no part in this step and are left as they are.
    const auto holder = static_cast<MacHolder>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    Refused(s->edit->Variable(holder));
    Show(d);
}

void OnResult(HWND d, ExprDialog* s) {
    // The button is disabled in this case, but '=' typed in the display still arrives here.
    if (!s->resultAllowed) {
        CVNREFUSEDKEY();
        return;
    }
    const uint32_t chosen = HookPaused([&] { return MacChooseVariable(d, *s->doc, TextLoad(IDS_EXPR_RESULT), 0, false); });
    // Zero means that no variable was chosen; the display is repainted only if the model accepts
    // the result.
    if (chosen && s->edit->SetResult(chosen)) Show(d);
}

void OnRemove(HWND d, ExprDialog* s) {
    MacRefill refilled = MacRefill::kNone;
    Step(d, [&](MacExprEntries& e) { return s->edit->Remove(e, &refilled); });
    // When the model puts a removed token back into an entry field, the whole field is selected so
    // that typing replaces it. With kNone the id stays 0 and no field is touched.
    const int field = refilled == MacRefill::kText ? IDC_EX_STRING : refilled == MacRefill::kNumber ? IDC_EX_NUMBER : 0;
    if (field) SendDlgItemMessageA(d, field, EM_SETSEL, 0, -1);
}

void OnEditList(HWND d, ExprDialog* s) {
    HookPaused([&] { return MacEditVariablesFromExpression(d, *s->doc); });
    // Filled again whatever the dialog returned, since the variables may have changed while it was
    // open.
    FillVariables(d, s);
}

void OnOk(HWND d, ExprDialog* s) {
    const MacExprEntries was = ReadEntries(d);
    MacExprEntries now = was;
    // Finish works on the entries as they stand, so text still waiting in a field is handed to the
    // model before closing. Any outcome but a refusal ends the dialog with IDOK.
    const MacStep step = s->edit->Finish(now);
    WriteEntries(d, was, now);
    if (step == MacStep::kRefused) {
        CVNREFUSEDKEY();   // what was typed stays where it is
        Show(d);
        return;
    }
    EndDialog(d, IDOK);
}

bool OnCommand(HWND d, ExprDialog* s, int id, int code) {
    switch (id) {
    case IDC_EX_PLUS: OnOperator(d, s, '+'); return true;
    case IDC_EX_MINUS: OnOperator(d, s, '-'); return true;
    case IDC_EX_TIMES: OnOperator(d, s, '*'); return true;
    case IDC_EX_DIVIDE: OnOperator(d, s, '/'); return true;
    case IDC_EX_TRUE:
    case IDC_EX_FALSE:
        Refused(s->edit->Flag(id == IDC_EX_TRUE));
        Show(d);
        return true;
    case IDC_EX_CLEARENTRY: OnRemove(d, s); return true;
    case IDC_EX_CLEARALL: return true;
    case IDC_EX_RESULT: OnResult(d, s); return true;
    case IDC_EX_SELECT: OnSelectVariable(d, s); return true;
    case IDC_EX_EDITLIST: OnEditList(d, s); return true;
    case IDC_EX_VARIABLES:
        if (code == LBN_SELCHANGE) UpdateSelect(d);
        if (code == LBN_DBLCLK) OnSelectVariable(d, s);
        return true;
    case IDOK: OnOk(d, s); return true;
    case IDCANCEL: EndDialog(d, IDCANCEL); return true;
    case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- the display's input

void OnDisplayFocus(HWND d, ExprDialog* s, bool gained) {
    HWND display = GetDlgItem(d, IDC_EX_DISPLAY);
    if (!gained) {
        // The system caret is shared by the windows of a thread's message queue, so it is created
        // on gaining the focus and given up on losing it.
        DestroyCaret();
        return;
    }
    // Whatever was typed in the entry fields goes to the model before the caret is shown, so a
    // move to the display completes an entry.
    Step(d, [&](MacExprEntries& e) { return s->edit->Commit(e); });
    RECT r;
    GetClientRect(display, &r);
    // A width of 0 gives the caret the system's window border width; its height is that of the
    // display. The x comes from the last painting, and the next one sets it again.
    CreateCaret(display, nullptr, 0, r.bottom);
    SetCaretPos(s->caretX, 0);
    ShowCaret(display);
}

void OnDisplayKey(HWND d, ExprDialog* s, WPARAM key) {
    switch (key) {
    case VK_RIGHT: Step(d, [&](MacExprEntries& e) { return s->edit->Move(+1, e); }); break;
    case VK_LEFT: Step(d, [&](MacExprEntries& e) { return s->edit->Move(-1, e); }); break;
    case VK_BACK: OnRemove(d, s); break;
    default: break;
    }
}

void OnDisplayChar(HWND d, ExprDialog* s, WPARAM ch) {
    // '=' follows "Result to (=)": where that is disabled the key is refused.
    if (ch == '=') {
        OnResult(d, s);
    } else if (ch == '*' || ch == '+' || ch == '-' || ch == '/') {
        OnOperator(d, s, static_cast<uint8_t>(ch));
    } else if (ch >= '0' && ch <= '9') {
        // The display holds no typed text of its own, so the character is replayed in the right
        // entry field after the focus has moved there. Digits go to the number field and other
        // printable characters to the text field: '7' starts a number, while '.' starts a text.
        // Control characters match no branch, and Backspace is handled as a key in OnDisplayKey.
        HWND number = GetDlgItem(d, IDC_EX_NUMBER);
        SetFocus(number);
        SendMessageA(number, WM_CHAR, ch, 0);
    } else if (ch >= 32 && ch <= 255) {
        HWND text = GetDlgItem(d, IDC_EX_STRING);
        SetFocus(text);
        SendMessageA(text, WM_CHAR, ch, 0);
    }
}

void OnParentNotify(HWND d, ExprDialog* s, WPARAM code, LPARAM lParam) {
    const OwnerNotifyRecord* n = MacOwnerNotice(code, lParam);
    // The record names the child control and carries the forwarded message's wParam; without a
    // record, or for another control, there is nothing to do.
    if (!n || n->id != IDC_EX_DISPLAY) return;
    switch (code) {
    case WM_SETFOCUS: OnDisplayFocus(d, s, true); break;
    case WM_KILLFOCUS: OnDisplayFocus(d, s, false); break;
    case WM_KEYDOWN: OnDisplayKey(d, s, n->wParam); break;
    case WM_CHAR: OnDisplayChar(d, s, n->wParam); break;
    case OWNERN_LBUTTONDOWN:
        if (GetFocus() != n->window) SetFocus(n->window);
        break;
    default: break;
    }
}

// Draws the expression and works out the scroll offset that keeps the
// caret inside the display.
void OnDrawDisplay(HWND d, ExprDialog* s, const DRAWITEMSTRUCT* dis) {
    const bool focused = GetFocus() == dis->hwndItem;
    MacPaintDisplay(dis, [&](HDC dc, const RECT& r) {
        const COLORREF back = GetBkColor(dis->hDC);
        const int width = r.right - r.left;
        // The first drawing also measures: the counter receives the x of the caret's position
        // while the tokens are drawn. It starts at -1, and a value left there is taken as 0 below.
        MacPositionCounter positions{0, s->edit->Caret(), -1};
        MacDrawExpressionAt(dc, r.left, r.top, *s->doc, s->expression, &positions);
        const int x = std::max(positions.x, 0);
        if (x < width) {
            s->scroll = 0;
        } else {
            // The offset changes when the caret reaches the right edge, leaving 40 pixels beyond
            // it. With width 300, x 320 and scroll 0 the offset becomes 60 and the caret lands at
            // 260; at x 350 it stays 60 and the caret is at 290. Once x is below 300 the offset
            // returns to 0.
            if (x - s->scroll >= width) s->scroll = x - width + 40;
            HBRUSH brush = CreateSolidBrush(back);
            // The unscrolled measuring pass is already on the surface and has to be painted over,
            // or both drawings would overlap.
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            MacDrawExpressionAt(dc, r.left - s->scroll, r.top, *s->doc, s->expression);
        }
        s->caretX = x - s->scroll;
        if (focused) {
            SetCaretPos(s->caretX, 0);
        } else {
            // Without the focus there is no system caret, so a plain line marks where the next
            // step will apply.
            MoveToEx(dc, r.left + s->caretX, r.top, nullptr);
            LineTo(dc, r.left + s->caretX, r.bottom);
        }
    });
}

// ---------------------------------------------------------------- life

BOOL OnInitDialog(HWND d, ExprDialog* s) {
    s->edit = std::make_unique<MacExprEdit>(*s->doc, s->expression);
    // An expression that the model can't load ends the dialog before the hook is installed, and
    // the caller gets the cancel path.
    if (!s->edit->Load()) {
        EndDialog(d, IDCANCEL);
        return TRUE;
    }
    // The limit applies to typing; text that WriteEntries sets is not cut by it.
    SendDlgItemMessageA(d, IDC_EX_STRING, EM_LIMITTEXT, kMacStringEntryMax, 0);
    SendDlgItemMessageA(d, IDC_EX_NUMBER, EM_LIMITTEXT, kMacNumberEntryMax, 0);
    EnableWindow(GetDlgItem(d, IDC_EX_RESULT), s->resultAllowed);
    FillVariables(d, s);
    SendDlgItemMessageA(d, IDC_EX_DESCRIPTION, WM_SETFONT, reinterpret_cast<WPARAM>(MacNormalFont()), FALSE);
    SetDlgItemTextA(d, IDC_EX_DESCRIPTION, DescriptionLine(s).c_str());
    s->hooked = InstallHook(d);
    if (!s->hooked) {
        EndDialog(d, IDCANCEL);
        return TRUE;
    }
    CENTRECHILDWINDOW(d);
    SetWindowTextA(d, s->caption);
    // The focus notice runs a Commit step at once, so the model must be loaded by now. FALSE tells
    // the dialog manager to leave the focus where it was put.
    SetFocus(GetDlgItem(d, IDC_EX_DISPLAY));
    return FALSE;
}

}  // namespace

int MacExpressionDialog(HWND owner, MacroDocument& doc, const char* caption, MacroTypeCode expected,
                        uint8_t* expression, bool resultAllowed, const char* description) {
    const uint16_t size = MacCodeExprSize(expression, expression + kMacExprMax);
    // A size of 0 means there is no expression to work on; the caller sees the same 0 as for
    // Cancel.
    if (size == 0) return 0;
    MacExprBuffer backup{};
    std::copy(expression, expression + size, backup.begin());
    // The backup holds the references of what came in until the dialog ends.
    MacCodeExprAddRefs(doc, backup.data(), backup.data() + kMacExprMax);
    ExprDialog state{caption, &doc, expected, expression, resultAllowed, description, nullptr};
    const INT_PTR result = MacRunDialog(owner, "EXPRESSION", HELP_EXPRESSION, EXPRESSIONDLGPROC, &state);
    if (result == IDOK) {
        // The edited expression stays, so the references held for the old one are given up.
        MacCodeExprReleaseRefs(doc, backup.data(), backup.data() + kMacExprMax);
        return 1;
    }
    // On any other result the edited expression's references are released and the old bytes copied
    // back. The backup's references pass to the restored expression, which is why they are neither
    // added again nor released here.
    MacCodeExprReleaseRefs(doc, expression, expression + kMacExprMax);
    std::copy(backup.begin(), backup.begin() + size, expression);
    return 0;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK EXPRESSIONDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    ExprDialog* s = DialogStateFor<ExprDialog>(d, msg, lParam);
    // Windows sends messages such as WM_SETFONT before WM_INITDIALOG, when no state is attached
    // yet.
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND: return OnCommand(d, s, LOWORD(wParam), HIWORD(wParam));
    case WM_PARENTNOTIFY:
        OnParentNotify(d, s, wParam, lParam);
        return TRUE;
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // The model is created in OnInitDialog, and painting needs its caret position.
        if (dis->CtlID != IDC_EX_DISPLAY || !s->edit) return FALSE;
        OnDrawDisplay(d, s, dis);
        return TRUE;
    }
    case WM_DESTROY:
        if (s->hooked) RemoveHook(d);
        s->hooked = false;
        return FALSE;
    default: return FALSE;
    }
}

extern "C" LRESULT CALLBACK SELEXPKBDHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
    MacEditShared& e = Program().edit;
    // A negative code must be passed on without being handled, by the rules for Windows hooks.
    if (code < 0) return CallNextHookEx(e.keypadHook, code, wParam, lParam);
    if (!e.keypadActive) return 0;
    uint8_t op = 0;
    switch (wParam) {
    // These are the codes of the numeric keypad; the operator keys of the main keyboard have
    // others and reach the display as characters through OnDisplayChar.
    case VK_MULTIPLY: op = '*'; break;
    case VK_ADD: op = '+'; break;
    case VK_SUBTRACT: op = '-'; break;
    case VK_DIVIDE: op = '/'; break;
    default: return 0;
    }
    // The focus is in a control of the dialog, so its parent is the candidate. The list confirms
    // that it is an expression dialog before its state is read as an ExprDialog.
    HWND dialog = GetParent(GetFocus());
    if (std::find(e.expressionDialogs.begin(), e.expressionDialogs.end(), dialog) == e.expressionDialogs.end()) return 0;
    ExprDialog* s = DialogState<ExprDialog>(dialog);
    if (!s || !s->edit) return 0;
    OnOperator(dialog, s, op);
    // A nonzero result keeps the key from the focused control, so an entry field doesn't also
    // receive the operator as text.
    return 1;
}
