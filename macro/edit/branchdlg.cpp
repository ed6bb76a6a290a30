// BRANCH: the branch dialog. The rules for what each condition kind shows
// and the body's loading and storing are macro/edit/logic/branchform.h;
// this file shows the form and runs the expression dialog and the label
// list on its parts.
#include <algorithm>
#include <iterator>

#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/branchform.h"
#include "macro/frame/linedraw.h"
#include "macro/frame/program.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Upper limit for the branch that MacBranchDialog accepts. A larger one is refused before a
// reference or byte changes, so the copy into the stack buffer always fits.
constexpr size_t kBackupSize = 1024;

// State of one dialog run, living on MacBranchDialog's stack. The controls change `form`, a
// decoded working copy; the bytes at `branch` are rewritten when the window is destroyed.
struct BranchDialog {
    const char* caption;
    HWND owner;
    MacroDocument* doc;
    uint8_t* branch;        // in the caller's line buffer, room for kMacMaxBody bytes
    MacBranchForm form;
    // Set once `form` holds the decoded branch. Without it WM_DESTROY would store an empty form
    // over a branch that could not be read.
    bool loaded = false;
};

struct KindRadio {
    int id;
    uint8_t kind;
};
constexpr KindRadio kKinds[] = {{IDC_BR_NONE, mcode::kNoCondition},
                                {IDC_BR_REPEAT, mcode::kRepeat},
                                {IDC_BR_IF, mcode::kIf},
                                {IDC_BR_ELSEIF, mcode::kElseIf},
                                {IDC_BR_WHILE, mcode::kWhile}};
// The comparison bytes and their radios; the template has no radios for
// '+' and '-', so such a comparison shows none and stays as it is.
struct ComparisonRadio {
    uint8_t how;
    int id;
};
// The byte is what the form stores: ']' stands for the radio IDC_BR_GE and '[' for IDC_BR_LE.
constexpr ComparisonRadio kComparisons[] = {{'+', 1216}, {'-', 1217}, {'=', IDC_BR_EQ}, {'!', IDC_BR_NE},
                                            {'>', IDC_BR_GT}, {'<', IDC_BR_LT}, {']', IDC_BR_GE}, {'[', IDC_BR_LE}};
// Parallel to kActions: entry i here is the radio of action i there, so both lists must keep the
// same order and length.
constexpr int kActionIds[] = {IDC_BR_GOTO, IDC_BR_GOSUB, IDC_BR_BEGIN};
constexpr uint8_t kActions[] = {mcode::kGoto, mcode::kGosub, mcode::kBegin};
constexpr int kConditionControls[] = {IDC_BR_LEFTSHOW, IDC_BR_RIGHTSHOW, IDC_BR_IS, IDC_BR_EQ, IDC_BR_NE,
                                      IDC_BR_GT,       IDC_BR_LT,        IDC_BR_GE, IDC_BR_LE};

// Gives 0 for a kind without a radio; OnInitDialog then checks none and puts the focus on
// IDC_BR_NONE.
int KindRadioOf(uint8_t kind) {
    for (const KindRadio& k : kKinds)
        if (k.kind == kind) return k.id;
    return 0;
}

// An unknown action shows as Goto. This picks the radio alone and leaves form.action as it was.
int ActionRadioOf(uint8_t action) {
    for (size_t i = 0; i < std::size(kActions); ++i)
        if (kActions[i] == action) return kActionIds[i];
    return IDC_BR_GOTO;
}

void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on); }
void Show(HWND d, int id, bool on) { ShowWindow(GetDlgItem(d, id), on ? SW_SHOW : SW_HIDE); }

// The label stays in the form while its controls are off, so going back to an action that uses one
// shows it again. The repaint is needed because OnDrawItem leaves the display blank for the other
// actions.
void ApplyLabelRule(HWND d, BranchDialog* s) {
    const bool on = MacBranchLabelOn(s->form.action);
    Enable(d, IDC_BR_SETLABEL, on);
    Enable(d, IDC_BR_LABEL, on);
    MacRepaintDisplay(d, IDC_BR_LABEL);
}

// Brings the controls in line with form.kind. It must run after each change of the kind, and at
// the start once the form is loaded.
void ApplyRules(HWND d, BranchDialog* s) {
    const MacBranchControls c = MacBranchRules(s->form.kind);
    Enable(d, IDC_BR_LEFT, c.sides);
    Enable(d, IDC_BR_RIGHT, c.sides);
    for (int id : kConditionControls) Show(d, id, c.condition);
    Enable(d, IDC_BR_COUNT, c.count);
    Show(d, IDC_BR_COUNTSHOW, c.countShown);
    Enable(d, IDC_BR_GOTO, c.gotoOn);
    Enable(d, IDC_BR_GOSUB, c.gosubOn);
    Enable(d, IDC_BR_BEGIN, c.beginOn);
    // The new kind may not allow the action chosen earlier. MacBranchPassAction gives the one to
    // use, and the radio moves just when that differs. This comes before ApplyLabelRule, which
    // reads form.action.
    const uint8_t action = MacBranchPassAction(s->form.kind, s->form.action);
    if (action != s->form.action) {
        s->form.action = action;
        CheckRadioButton(d, IDC_BR_GOTO, IDC_BR_BEGIN, ActionRadioOf(action));
    }
    ApplyLabelRule(d, s);
}

// The expression dialog on one of the three buffers.
void EditPart(HWND d, BranchDialog* s, int display) {
    // The count is the default; the two sides of the condition replace buffer and texts below.
    uint8_t* buffer = s->form.count;
    int caption = IDS_NUMBER_EXPRESSION, description = IDS_REPEAT_COUNT;
    if (display == IDC_BR_LEFTSHOW) {
        buffer = s->form.left;
        caption = IDS_CONDITION_EXPRESSION;
        description = IDS_LEFT_EXPRESSION;
    } else if (display == IDC_BR_RIGHTSHOW) {
        buffer = s->form.right;
        caption = IDS_CONDITION_EXPRESSION;
        description = IDS_RIGHT_EXPRESSION;
    }
    const std::string captionText = TextLoad(static_cast<UINT>(caption));
    const std::string descriptionText = TextLoad(static_cast<UINT>(description));
    // The dialog edits the form's buffer in place and puts the bytes back on Cancel, so a repaint
    // is needed only after a nonzero result.
    if (MacExpressionDialog(d, *s->doc, captionText.c_str(), mtype::kNone, buffer, false, descriptionText.c_str()))
        MacRepaintDisplay(d, display);
}

void SetLabel(HWND d, BranchDialog* s) {
    const std::string caption = TextLoad(IDS_BRANCH_LABEL);
    const int16_t chosen = MacLabelList(d, s->owner, *s->doc, caption.c_str());
    if (!chosen) return;
    // The new reference is taken before the old one is released. Choosing the same label again
    // takes a count of 1 to 2 and back to 1; the other order would pass through 0.
    MacLabelAddRef(*s->doc, chosen, 1);
    if (s->form.label) MacLabelRelease(*s->doc, s->form.label);
    s->form.label = chosen;
    MacRepaintDisplay(d, IDC_BR_LABEL);
}

// Tries the id against the three radio tables, then the buttons. Each radio branch updates the
// form first, because ApplyRules and ApplyLabelRule work from it.
bool OnCommand(HWND d, BranchDialog* s, int id) {
    for (const KindRadio& k : kKinds) {
        if (k.id != id) continue;
        s->form.kind = k.kind;
        // CheckRadioButton clears the other radios between the first and last id given, so the ids
        // of a group must lie together in that range.
        CheckRadioButton(d, IDC_BR_NONE, IDC_BR_WHILE, id);
        ApplyRules(d, s);
        return true;
    }
    for (const ComparisonRadio& c : kComparisons) {
        if (c.id != id) continue;
        s->form.comparison = c.how;
        CheckRadioButton(d, IDC_BR_EQ, IDC_BR_LE, id);
        return true;
    }
    for (size_t i = 0; i < std::size(kActionIds); ++i) {
        if (kActionIds[i] != id) continue;
        s->form.action = kActions[i];
        CheckRadioButton(d, IDC_BR_GOTO, IDC_BR_BEGIN, id);
        ApplyLabelRule(d, s);
        return true;
    }
    switch (id) {
    case IDC_BR_LEFT: EditPart(d, s, IDC_BR_LEFTSHOW); return true;
    case IDC_BR_RIGHT: EditPart(d, s, IDC_BR_RIGHTSHOW); return true;
    case IDC_BR_COUNT: EditPart(d, s, IDC_BR_COUNTSHOW); return true;
    case IDC_BR_SETLABEL: SetLabel(d, s); return true;
    // OK and Cancel differ in the result alone; storing the form is left to WM_DESTROY, and
    // MacBranchDialog acts on the result.
    case IDOK: EndDialog(d, IDOK); return true;
    case IDCANCEL: EndDialog(d, IDCANCEL); return true;
    case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return true;
    default: return false;
    }
}

// A left press on a display does the same as the button beside it: the expression displays open
// EditPart, the label display SetLabel.
void OnParentNotify(HWND d, BranchDialog* s, WPARAM code, LPARAM lParam) {
    const OwnerNotifyRecord* n = MacOwnerNotice(code, lParam);
    if (!n || code != OWNERN_LBUTTONDOWN) return;
    switch (n->id) {
    case IDC_BR_LEFTSHOW:
    case IDC_BR_RIGHTSHOW:
    case IDC_BR_COUNTSHOW: EditPart(d, s, n->id); break;
    case IDC_BR_LABEL: SetLabel(d, s); break;
    default: break;
    }
}

void OnDrawItem(BranchDialog* s, const DRAWITEMSTRUCT* dis) {
    const uint8_t* buffer = dis->CtlID == IDC_BR_LEFTSHOW    ? s->form.left
                            : dis->CtlID == IDC_BR_RIGHTSHOW ? s->form.right
                            : dis->CtlID == IDC_BR_COUNTSHOW ? s->form.count
                                                             : nullptr;
    // Expression displays are drawn for whatever action the item reports; the label display below
    // skips mere focus changes.
    if (buffer) {
        MacPaintDisplay(dis, [&](HDC dc, const RECT& r) { MacDrawExpressionAt(dc, r.left, r.top, *s->doc, buffer); });
        return;
    }
    if (dis->itemAction != ODA_DRAWENTIRE && dis->itemAction != ODA_SELECT) return;
    MacPaintDisplay(dis, [&](HDC dc, const RECT& r) {
        MacDescriptor label;
        // MacPaintDisplay has already filled the background, so returning here leaves an empty
        // display.
        if (!MacBranchLabelOn(s->form.action) || !s->form.label || !MacLabelDescriptor(*s->doc, s->form.label, &label))
            return;
        SetBkMode(dc, TRANSPARENT);
        MacDrawText(dc, r.left, r.top, MacNormalFont(), label.name);
    });
}

BOOL OnInitDialog(HWND d, BranchDialog* s) {
    // Ending the dialog from WM_INITDIALOG closes it before it is shown. The caller sees a Cancel,
    // and `loaded` stays false.
    if (!MacBranchLoad(s->branch, s->branch + kMacMaxBody, &s->form)) {
        EndDialog(d, IDCANCEL);
        return TRUE;
    }
    s->loaded = true;
    // GetDlgItem keeps '+' and '-' from clearing the group for a radio the template lacks.
    for (const ComparisonRadio& c : kComparisons)
        if (c.how == s->form.comparison && GetDlgItem(d, c.id)) CheckRadioButton(d, IDC_BR_EQ, IDC_BR_LE, c.id);
    if (const int kind = KindRadioOf(s->form.kind)) CheckRadioButton(d, IDC_BR_NONE, IDC_BR_WHILE, kind);
    CheckRadioButton(d, IDC_BR_GOTO, IDC_BR_BEGIN, ActionRadioOf(s->form.action));
    ApplyRules(d, s);
    CENTRECHILDWINDOW(d);
    SetWindowTextA(d, s->caption);
    const int kind = KindRadioOf(s->form.kind);
    // The focus is set here, so FALSE is returned; TRUE would let the dialog manager move it to
    // its default control.
    SetFocus(GetDlgItem(d, kind ? kind : IDC_BR_NONE));
    return FALSE;
}

}  // namespace

// Edits the branch in place and returns 1 for OK, 0 otherwise. Example: a branch to label A holds
// one reference and the backup pins a second. Changing to B adds one to B and drops one of A. OK
// then releases the pin, leaving A without this branch's reference; Cancel releases B and copies
// back the bytes, whose reference to A is the pin.
int MacBranchDialog(HWND owner, MacroDocument& doc, const char* caption, uint8_t* branch) {
    // 0 means no valid branch was found within kMacMaxBody bytes; it is refused like a Cancel.
    const uint16_t size = MacCodeBranchSize(branch, branch + kMacMaxBody);
    if (size == 0 || size > kBackupSize) return 0;
    uint8_t backup[kBackupSize];
    std::copy(branch, branch + size, backup);
    MacCodeBranchAddRefs(doc, backup, backup + size);   // held until the dialog ends
    BranchDialog state{caption, owner, &doc, branch, {}};
    const INT_PTR result = MacRunDialog(owner, "BRANCH", HELP_BRANCH, BRANCHDLGPROC, &state);
    if (result == IDOK) {
        MacCodeBranchReleaseRefs(doc, backup, backup + size);
        return 1;
    }
    // The end is the full room and not `size`, as the stored branch may be longer than the
    // original. The release must come before the copy, while the edited references can still be
    // read.
    MacCodeBranchReleaseRefs(doc, branch, branch + kMacMaxBody);
    std::copy(backup, backup + size, branch);
    return 0;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK BRANCHDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    BranchDialog* s = DialogStateFor<BranchDialog>(d, msg, lParam);
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG has set the state.
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND: return OnCommand(d, s, LOWORD(wParam));
    case WM_PARENTNOTIFY:
        OnParentNotify(d, s, wParam, lParam);
        return TRUE;
    case WM_DRAWITEM:
        OnDrawItem(s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    // The window is destroyed before the modal call returns, so MacBranchDialog finds the stored
    // bytes in place.
    case WM_DESTROY:
        // Stores for OK and Cancel alike; the runner undoes a Cancel.
        if (s->loaded) MacBranchStore(*s->doc, s->form, s->branch, kMacMaxBody);
        s->loaded = false;
        return FALSE;
    default: return FALSE;
    }
}
