// LABELLIST: the document's labels in an owner-drawn list sorted through
// WM_COMPAREITEM (by name or by line), for choosing the label of a branch
// and for placing, renaming and removing labels as the Label menu does.
#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/lists.h"
#include "macro/engine/reftables.h"
#include "macro/frame/codeview.h"
#include "macro/frame/program.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Shows a document's labels for choosing or editing, with label ids as the list's only item data.
// Filter and sort settings are stored in the document before Fill rebuilds the list, because
// WM_COMPAREITEM reads the order from there while items are being inserted. Drawing looks up the
// name by id each time, so the list holds no copies of names. New, Rename and Delete act through
// the macro window, then refill the list and repaint the affected lines there. An id of 0 stands
// for no label throughout.
struct LabelDialog {
    HWND window;     // the macro window whose current line New uses
    MacroDocument* doc;
    const char* caption;
    int16_t result = 0;
};

int16_t Selected(HWND d) {
    const LRESULT i = SendDlgItemMessageA(d, IDC_LL_LIST, LB_GETCURSEL, 0, 0);
    return i == LB_ERR ? 0 : static_cast<int16_t>(SendDlgItemMessageA(d, IDC_LL_LIST, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

void UpdateButtons(HWND d, LabelDialog* s) {
    const int16_t id = Selected(d);
    EnableWindow(GetDlgItem(d, IDC_LL_RENAME), id != 0);
    // Delete is offered only for a label that nothing refers to; Rename needs just a selection.
    EnableWindow(GetDlgItem(d, IDC_LL_DELETE), id != 0 && !MacLabelIsReferenced(*s->doc, id));
}

void Fill(HWND d, LabelDialog* s) {
    HWND list = GetDlgItem(d, IDC_LL_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // The id itself is passed in place of a string pointer, as an owner-drawn list without strings
    // takes it. Each insertion may send WM_COMPAREITEM to the dialog, so its state must already be
    // attached.
    for (int16_t id : MacLabelEntries(*s->doc)) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(id));
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // The label chosen last is selected again. If it isn't listed, nothing is selected, and
        // UpdateButtons disables Rename and Delete.
        if (static_cast<int16_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == s->doc->label_cache) {
            SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
    UpdateButtons(d, s);
}

// Must run before Fill, which receives no settings of its own and works from the document. A sort
// value of 0 means by name and 1 by line.
void StoreSettings(HWND d, LabelDialog* s) {
    s->doc->labels_only_unreferenced = IsDlgButtonChecked(d, IDC_LL_UNREFERENCED) == BST_CHECKED;
    s->doc->labels_sort = IsDlgButtonChecked(d, IDC_LL_BYNAME) == BST_CHECKED ? 0 : 1;
}

// For a label, type_or_line holds the line; -1 is returned when the id has no descriptor.
int LabelLine(const MacroDocument& doc, int16_t id) {
    MacDescriptor l;
    return MacLabelDescriptor(doc, id, &l) ? l.type_or_line : -1;
}

void OnNew(HWND d, LabelDialog* s) {
    if (!MacLabelAskNew(s->window)) return;
    Fill(d, s);
    // New places the label at the current line, so that line alone is repainted.
    MacViewRepaintLine(s->window, s->doc->current_line);
}

void OnRename(HWND d, LabelDialog* s) {
    const int16_t id = Selected(d);
    if (!id || !MacLabelAskRename(s->window, id)) return;
    Fill(d, s);
    // A renamed label may be referred to from lines anywhere, so the view is repainted from the
    // top.
    MacViewRepaintFrom(s->window, 0);
}

void OnDelete(HWND d, LabelDialog* s) {
    const int16_t id = Selected(d);
    // The line is read before the removal, since the label's descriptor can't be relied on
    // afterwards.
    const int line = LabelLine(*s->doc, id);
    if (!id || !MacLabelConfirmRemove(s->window, id)) return;
    Fill(d, s);
    MacViewRepaintLine(s->window, line);
}

// Closes with IDOK even when nothing is selected; the result is then 0, the same as for Cancel.
// The document's label_cache changes only for a real choice, so an empty one doesn't lose the
// earlier label.
void OnChosen(HWND d, LabelDialog* s) {
    s->result = Selected(d);
    if (s->result) s->doc->label_cache = s->result;
    EndDialog(d, IDOK);
}

bool OnCommand(HWND d, LabelDialog* s, int id, int code) {
    switch (id) {
    case IDC_LL_UNREFERENCED:
    case IDC_LL_BYNAME:
    case IDC_LL_BYLINE:
        // Buttons can send other notifications too, and only a click should change the settings
        // and rebuild the list.
        if (code != BN_CLICKED) return true;
        if (id != IDC_LL_UNREFERENCED) CheckRadioButton(d, IDC_LL_BYNAME, IDC_LL_BYLINE, id);
        StoreSettings(d, s);
        Fill(d, s);
        return true;
    case IDC_LL_LIST:
        if (code == LBN_SELCHANGE) UpdateButtons(d, s);
        if (code == LBN_DBLCLK) OnChosen(d, s);
        return true;
    case IDC_LL_NEW: OnNew(d, s); return true;
    case IDC_LL_RENAME: OnRename(d, s); return true;
    case IDC_LL_DELETE: OnDelete(d, s); return true;
    case IDOK: OnChosen(d, s); return true;
    case IDCANCEL: EndDialog(d, IDCANCEL); return true;
    case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return true;
    default: return false;
    }
}

void OnDrawItem(LabelDialog* s, const DRAWITEMSTRUCT* dis) {
    // An index of -1 comes from an empty list, where there is no item to draw.
    if (dis->itemID == static_cast<UINT>(-1)) return;
    RECT r = dis->rcItem;
    if (dis->itemAction == ODA_FOCUS) {
        // DrawFocusRect inverts pixels, so a second call on the same rectangle removes the frame.
        // A focus change therefore needs no redrawing of the text.
        DrawFocusRect(dis->hDC, &r);
        return;
    }
    if (dis->itemAction != ODA_DRAWENTIRE && dis->itemAction != ODA_SELECT) return;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    HBRUSH brush = selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dis->hDC, &r, brush);
    // The highlight brush belongs to the system and must not be deleted; the grey one is created
    // here and would leak.
    if (!selected) DeleteObject(brush);
    MacDescriptor label;
    // An id without a descriptor leaves just the background.
    if (!MacLabelDescriptor(*s->doc, static_cast<int16_t>(dis->itemData), &label)) return;
    const COLORREF text = SetTextColor(dis->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int mode = SetBkMode(dis->hDC, TRANSPARENT);
    // DT_NOPREFIX draws an '&' in a name as it is instead of underlining the next letter.
    DrawTextA(dis->hDC, label.name.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dis->hDC, mode);
    SetTextColor(dis->hDC, text);
}

void OnMeasureItem(HWND d, MEASUREITEMSTRUCT* mis) {
    HDC dc = GetDC(d);
    // The dialog's font is selected before measuring so that the row fits it: a height of 16 with
    // external leading of 1 gives rows of 17 pixels. The former font goes back before the DC is
    // released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(d, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(d, dc);
    mis->itemHeight = static_cast<UINT>(tm.tmHeight + tm.tmExternalLeading);
}

BOOL OnInitDialog(HWND d, LabelDialog* s) {
    // The buttons are set from the document first, then the list is filled from the same settings.
    // Setting them this way sends no click, so StoreSettings doesn't run.
    CheckRadioButton(d, IDC_LL_BYNAME, IDC_LL_BYLINE, s->doc->labels_sort == 0 ? IDC_LL_BYNAME : IDC_LL_BYLINE);
    CheckDlgButton(d, IDC_LL_UNREFERENCED, s->doc->labels_only_unreferenced ? BST_CHECKED : BST_UNCHECKED);
    Fill(d, s);
    CENTRECHILDWINDOW(d);
    SetWindowTextA(d, s->caption);
    SetFocus(GetDlgItem(d, IDC_LL_LIST));
    return FALSE;
}

}  // namespace

// The owner is the dialog's parent, while window is the macro window that the label commands
// change and repaint; the two may differ. Returns the chosen label's id, or 0.
int16_t MacLabelList(HWND owner, HWND window, MacroDocument& doc, const char* caption) {
    LabelDialog state{window, &doc, caption};
    return MacRunDialog(owner, "LABELLIST", HELP_LABELLIST, LABELLISTDLGPROC, &state) == IDOK ? state.result : 0;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK LABELLISTDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Measuring comes before WM_INITDIALOG, while the dialog has no state yet.
    if (msg == WM_MEASUREITEM) {
        OnMeasureItem(d, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    LabelDialog* s = DialogStateFor<LabelDialog>(d, msg, lParam);
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND: return OnCommand(d, s, LOWORD(wParam), HIWORD(wParam));
    case WM_COMPAREITEM: {
        const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
        // For WM_COMPAREITEM a dialog procedure's return value is passed straight back to the
        // list, so the order can be returned without setting a message result.
        return MacLabelOrder(*s->doc, static_cast<int16_t>(c->itemData1), static_cast<int16_t>(c->itemData2),
                             s->doc->labels_sort);
    }
    case WM_DRAWITEM:
        OnDrawItem(s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}
