// SELFUNCTIONPARAM: a function's parameters and their arguments, edited
// with the expression dialog, and the variable that receives the result.
// The rows the function does not use are hidden and the dialog shrinks by
// their height.
#include <algorithm>

#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/lists.h"
#include "macro/engine/catalogue.h"
#include "macro/frame/linedraw.h"
#include "macro/frame/program.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Runs a modal dialog that edits the caller's argument expressions and result variable in place.
// Initialisation loads the function's parameters from the catalogue and fits the window to them;
// after that a button or a click on a row leads to the same editing step, which repaints the row
// it changed. Reference counts move with every change of the result. The entry function therefore
// pins what came in before the dialog starts, and on leaving it drops either the pins or the
// edited values. Row i stands for parameter i and argument i alike.
constexpr int kRows = 5;

// What the dialog's handlers share. The result and the arguments point at the caller's own data,
// so an edit takes effect there at once and undoing it is left to the entry function. The record
// and the parameters are empty until initialisation fills them.
struct ParameterDialog {
    MacroDocument* doc;
    uint32_t function;
    int16_t* result;
    std::vector<MacExprBuffer>* arguments;
    CatFunction record;
    std::vector<CatParameter> params;
    bool resultTyped = false;   // the function names a result type of the catalogue
};

const MacroCatalogue& Catalogue() { return Program().catalogue; }
uint16_t ModuleOf(uint32_t function) { return static_cast<uint16_t>(function >> 16); }

int Count(const ParameterDialog* s) { return static_cast<int>(s->params.size()); }

// The top of a control in the dialog's client area.
RECT ClientRectOf(HWND d, int id) {
    RECT r = {};
    HWND item = GetDlgItem(d, id);
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Shrink(HWND d, int rows) {
    // The row pitch is measured from the first two parameter rows, so it follows the dialog's real
    // size on screen. With 2 parameters and a pitch of 30 pixels, the frame and the window lose (5
    // - 2) * 30 = 90 pixels and the buttons move up by as much.
    const int pitch = ClientRectOf(d, IDC_FP_PARAM1 + 1).top - ClientRectOf(d, IDC_FP_PARAM1).top;
    const int by = (kRows - rows) * pitch;
    if (by <= 0) return;
    INFLATEWINDOW(GetDlgItem(d, IDC_FP_FRAME), 0, -by, TRUE);
    for (int id : {IDOK, IDCANCEL, 999}) OFFSETWINDOW(GetDlgItem(d, id), 0, -by, TRUE);
    INFLATEWINDOW(d, 0, -by, TRUE);
}

void EditArgument(HWND d, ParameterDialog* s, int i) {
    // Callers check the id against all five rows, so the index may belong to a row the function
    // does not use.
    if (i < 0 || i >= Count(s)) return;
    const CatParameter& p = s->params[static_cast<size_t>(i)];
    const std::string caption = TextLoad(IDS_PARAMETER);
    // The user sees parameters numbered from 1, so row 0 reads as 1.
    const std::string line = MacFormatText(IDS_PARAMETER_LINE, s->record.name.c_str(), i + 1, p.name.c_str());
    if (MacExpressionDialog(d, *s->doc, caption.c_str(), p.code, (*s->arguments)[static_cast<size_t>(i)].data(), false,
                            line.c_str()))
        MacRepaintDisplay(d, IDC_FP_ARG1 + i);
}

void ChooseResult(HWND d, ParameterDialog* s) {
    if (!s->resultTyped) return;
    const std::string caption = TextLoad(IDS_RETURN_VARIABLE);
    const uint32_t chosen = MacChooseVariable(d, *s->doc, caption.c_str(), mtype::kNone, false);
    if (!chosen) return;
    // The new reference is added before the old one is released. Choosing the same variable again
    // takes its count from 1 to 2 and back to 1, without passing through 0. A failed add returns
    // before anything has changed, so the old result stays with its reference.
    const int16_t id = MacVarAddRef(*s->doc, chosen, 1);
    if (!id) return;
    if (*s->result) MacVarRelease(*s->doc, *s->result);
    *s->result = id;
    MacRepaintDisplay(d, IDC_FP_RESULTSHOW);
}

void DrawParameter(HDC dc, const RECT& r, const ParameterDialog* s, int i) {
    const CatParameter& p = s->params[static_cast<size_t>(i)];
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, MacBoldFont());
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    const int line = tm.tmHeight + tm.tmExternalLeading;
    // Two text lines are centred in the row: at a height of 40 and a line of 16, the text starts
    // (40 - 32) / 2 = 4 below the top. The bold font's metrics set the step for both lines.
    const int y = r.top + (r.bottom - r.top - 2 * line) / 2;
    const int x = r.left + 4;
    const int name = MacDrawText(dc, x, y, MacBoldFont(), MacFormatText(IDS_PARAM_NAME, p.name.c_str()));
    MacDrawText(dc, x + name, y, MacNormalFont(),
                MacFormatText(IDS_PARAM_TYPE, MacTypeTitle(Catalogue(), p.code).c_str()));
    const std::string none = TextLoad(IDS_NONE);
    MacDrawText(dc, x, y + line, MacNormalFont(),
                MacFormatText(IDS_PARAM_DEFAULT, p.default_text.empty() ? none.c_str() : p.default_text.c_str()));
}

void OnDrawItem(HWND d, ParameterDialog* s, const DRAWITEMSTRUCT* dis) {
    // Focus changes alone need no new drawing; the item is painted when it is drawn whole or its
    // selection changes.
    if (dis->itemAction != ODA_DRAWENTIRE && dis->itemAction != ODA_SELECT) return;
    const int id = static_cast<int>(dis->CtlID);
    if (id >= IDC_FP_PARAM1 && id < IDC_FP_PARAM1 + kRows) {
        const int i = id - IDC_FP_PARAM1;
        if (i >= Count(s) || s->params[static_cast<size_t>(i)].code == mtype::kNone) return;
        MacPaintDisplay(dis, [&](HDC dc, const RECT& r) { DrawParameter(dc, r, s, i); }, RGB(192, 192, 192));
    } else if (id >= IDC_FP_ARG1 && id < IDC_FP_ARG1 + kRows) {
        const int i = id - IDC_FP_ARG1;
        if (i >= Count(s)) return;
        const uint8_t* argument = (*s->arguments)[static_cast<size_t>(i)].data();
        MacPaintDisplay(dis, [&](HDC dc, const RECT& r) {
            SetBkMode(dc, TRANSPARENT);
            // An empty expression means that the argument was not given, so the row shows the
            // default text in its place.
            if (MacIsEmptyExpression(argument)) MacDrawText(dc, r.left, r.top, MacNormalFont(), TextLoad(IDS_DEFAULT));
            else MacDrawExpressionAt(dc, r.left, r.top, *s->doc, argument);
        });
    } else if (id == IDC_FP_RESULTSHOW) {
        MacPaintDisplay(dis, [&](HDC dc, const RECT& r) {
            MacDescriptor v;
            // With no result chosen, or one whose record cannot be read, no name is drawn.
            if (!*s->result || !MacVarDescriptor(*s->doc, MacVarHolderOfId(*s->doc, *s->result), &v)) return;
            SetBkMode(dc, TRANSPARENT);
            MacDrawText(dc, r.left, r.top, MacNormalFont(), v.name);
        });
    }
}

// The parameter and argument displays answer a left click like the button of their row. The two id
// ranges both map back to a row index by subtracting the id of their first control.
void OnParentNotify(HWND d, ParameterDialog* s, WPARAM code, LPARAM lParam) {
    const OwnerNotifyRecord* n = MacOwnerNotice(code, lParam);
    if (!n || code != OWNERN_LBUTTONDOWN) return;
    if (n->id >= IDC_FP_PARAM1 && n->id < IDC_FP_PARAM1 + kRows) EditArgument(d, s, n->id - IDC_FP_PARAM1);
    if (n->id >= IDC_FP_ARG1 && n->id < IDC_FP_ARG1 + kRows) EditArgument(d, s, n->id - IDC_FP_ARG1);
}

bool OnCommand(HWND d, ParameterDialog* s, int id) {
    if (id >= IDC_FP_BUTTON1 && id < IDC_FP_BUTTON1 + kRows) {
        EditArgument(d, s, id - IDC_FP_BUTTON1);
        return true;
    }
    switch (id) {
    case IDC_FP_RESULT: ChooseResult(d, s); return true;
    case IDOK: EndDialog(d, IDOK); return true;
    case IDCANCEL: EndDialog(d, IDCANCEL); return true;
    case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return true;
    default: return false;
    }
}

BOOL OnInitDialog(HWND d, ParameterDialog* s) {
    const uint16_t module = ModuleOf(s->function);
    // The size check lets one index serve both the parameters and the arguments in every other
    // handler. If the catalogue does not know the function or the counts differ, the dialog ends
    // as cancelled, and the entry function puts the caller's values back.
    if (!MacCatFunctionParams(Catalogue(), module, s->function & 0xFFFFu, &s->record, &s->params) ||
        s->params.size() != s->arguments->size()) {
        EndDialog(d, IDCANCEL);
        return TRUE;
    }
    for (int i = Count(s); i < kRows; ++i)
        for (int id : {IDC_FP_BUTTON1 + i, IDC_FP_PARAM1 + i, IDC_FP_ARG1 + i}) ShowWindow(GetDlgItem(d, id), SW_HIDE);
    SetDlgItemTextA(d, IDC_FP_NAME, MacFormatText(IDS_FUNCTION_NAME, s->record.name.c_str()).c_str());
    SendDlgItemMessageA(d, IDC_FP_RETURNS, WM_SETFONT, reinterpret_cast<WPARAM>(MacNormalFont()), FALSE);
    const MacroTypeCode type = Catalogue().type_code(s->record.result);
    s->resultTyped = type != mtype::kNone;
    if (s->resultTyped) {
        SetDlgItemTextA(d, IDC_FP_RETURNS, MacFormatText(IDS_FUNCTION_RETURNS, s->record.result_text.c_str(),
                                                         MacTypeTitle(Catalogue(), type).c_str())
                                               .c_str());
    } else {
        SetDlgItemTextA(d, IDC_FP_RETURNS, TextLoad(IDS_NOTHING));
        // A function without a known result type has nothing to store, so the button is disabled;
        // the choosing step checks the same flag.
        EnableWindow(GetDlgItem(d, IDC_FP_RESULT), FALSE);
    }
    Shrink(d, Count(s));
    // Centring comes after shrinking, because it has to work from the final height.
    CENTRECHILDWINDOW(d);
    SetFocus(GetDlgItem(d, IDOK));
    // FALSE tells Windows to leave the focus on OK, where it was just set, and not move it to the
    // first control.
    return FALSE;
}

// One more reference on everything the arguments and the result name, or
// one less.
void CountAll(MacroDocument& doc, std::vector<MacExprBuffer>& arguments, int16_t result, bool add) {
    for (MacExprBuffer& a : arguments) {
        if (add) MacCodeExprAddRefs(doc, a.data(), a.data() + a.size());
        else MacCodeExprReleaseRefs(doc, a.data(), a.data() + a.size());
    }
    if (!result) return;
    if (add) MacVarAddRef(doc, MacVarHolderOfId(doc, result), 1);
    else MacVarRelease(doc, result);
}

}  // namespace

int MacParameterDialog(HWND owner, MacroDocument& doc, uint32_t function, int16_t* result,
                       std::vector<MacExprBuffer>& arguments) {
    // The copies keep what came in, and its references, until the dialog ends.
    std::vector<MacExprBuffer> given = arguments;
    const int16_t givenResult = *result;
    // Pins the incoming values, so that nothing they name can lose its last reference during
    // editing. Take a result variable A with count 1: the pin makes it 2, and choosing B takes A
    // to 1 and gives B one more. OK then drops the pin and A reaches 0; Cancel releases B, and A
    // keeps the 1 it came with.
    CountAll(doc, given, givenResult, true);
    ParameterDialog state{&doc, function, result, &arguments, {}, {}};
    const INT_PTR r = MacRunDialog(owner, "SELFUNCTIONPARAM", HELP_PARAMETERS, SELFUNCTIONPARAMDLGPROC, &state);
    if (r == IDOK) {
        CountAll(doc, given, givenResult, false);
        return 1;
    }
    // The edited values must be released before they are overwritten, since they are the record of
    // which references to drop. The restored values need no new count: the pins taken at the start
    // become their references. Every answer other than IDOK comes this way.
    CountAll(doc, arguments, *result, false);
    arguments = given;
    *result = givenResult;
    return 0;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK SELFUNCTIONPARAMDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    ParameterDialog* s = DialogStateFor<ParameterDialog>(d, msg, lParam);
    // Messages for which there is no dialog state are left to the default handling.
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND: return OnCommand(d, s, LOWORD(wParam));
    case WM_PARENTNOTIFY:
        OnParentNotify(d, s, wParam, lParam);
        return TRUE;
    case WM_DRAWITEM:
        OnDrawItem(d, s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}
