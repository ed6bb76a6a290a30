// The field restrictions of record selection: the from and to texts of
// every field in a list drawn in three columns under their headings
// (RECSEL_FREST), or the contents texts in a list with a tab stop
// (RECSEL_CREST), set one field at a time in RECSEL_FRESTSET_ /
// RECSEL_CRESTSET_TEXT or _DATE; OK writes them into the criteria, Cancel
// leaves the criteria alone.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvndb.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

struct FieldRange {
    std::string name, from, to;  // contents lists keep the text in from
};

// Lives on the stack of RunFieldList while the modal list runs. The index in items is at once the
// field number and the list row. Edits change only items; criteria is written on OK.
struct FieldRestState {
    uint8_t* criteria = nullptr;
    bool contents = false;
    std::vector<FieldRange> items;  // one per field
};

// item points into the list dialog's items, so that vector must not grow or shrink while the entry
// dialog is open.
struct FieldSetState {
    FieldRange* item = nullptr;
    bool date = false;
    bool contents = false;
};

// For "City" from "A" to "M" this gives "- City", "A" and "M" parted by tabs; a contents line ends
// after "A".
std::string ItemLine(const FieldRange& r, bool contents) {
    return "- " + r.name + "\t" + r.from + (contents ? "" : "\t" + r.to);
}

void FillList(HWND dialog, const FieldRestState& s) {
    HWND list = GetDlgItem(dialog, IDC_FR_LIST);
    // Read before the reset, which loses the selection. On the first fill there is none (-1), and
    // row 0 gets selected below.
    const LRESULT keep = SendMessageA(list, LB_GETCURSEL, 0, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // Rows go in by field order, because SetOne and OnDrawItem use the row number as the index
    // into items.
    for (const FieldRange& r : s.items)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemLine(r, s.contents).c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(keep < 0 ? 0 : keep), 0);
}

std::string DlgText(HWND dialog, int id) { return RecSelDlgText(dialog, id); }

void ShowLongDate(HWND dialog, int edit, int label) { RecSelShowLongDate(dialog, edit, label); }

// Serves all four entry templates. OK changes the FieldRange that SetOne passed in, which is still
// only the list dialog's working copy.
INT_PTR CALLBACK FieldSetProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<FieldSetState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<FieldSetState*>(lParam);
        // Must come before the texts are set: the EN_CHANGE a single-line edit sends then finds
        // the state, and a date field shows its long date from the start.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, IDC_FR_NAME, (" " + s->item->name).c_str());
        for (int id : {IDC_FR_FROM, IDC_FR_TO, IDC_CR_TEXT}) {
            // A template holds either the from and to edits or the contents edit, so absent
            // controls are skipped.
            if (!GetDlgItem(dialog, id)) continue;
            // Leaves room for the terminating null in the buffer of RecSelDlgText.
            SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kSelTextSize - 1, 0);
            SetDlgItemTextA(dialog, id, (id == IDC_FR_TO ? s->item->to : s->item->from).c_str());
            // A start and end beyond the text put the caret behind the last character with nothing
            // selected.
            SendDlgItemMessageA(dialog, id, EM_SETSEL, kSelTextSize, kSelTextSize);
        }
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    case WM_COMMAND:
        if (!s) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (s->contents) {
                s->item->from = DlgText(dialog, IDC_CR_TEXT);
            } else {
                s->item->from = DlgText(dialog, IDC_FR_FROM);
                s->item->to = DlgText(dialog, IDC_FR_TO);
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_FR_FROM:
        case IDC_FR_TO:
        case IDC_CR_TEXT: {
            const int id = LOWORD(wParam);
            if (s->date && HIWORD(wParam) == EN_CHANGE)
                ShowLongDate(dialog, id, id == IDC_FR_FROM ? IDC_FR_FROMDATE : id == IDC_FR_TO ? IDC_FR_TODATE : IDC_CR_DATE);
            return TRUE;
        }
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Opens the entry dialog for the selected row, from the button or a double click, then redraws the
// list from items.
void SetOne(HWND dialog, FieldRestState& s) {
    const LRESULT i = SendDlgItemMessageA(dialog, IDC_FR_LIST, LB_GETCURSEL, 0, 0);
    // With no row selected the list returns LB_ERR (-1), and nothing happens.
    if (i < 0 || static_cast<size_t>(i) >= s.items.size()) return;
    FieldSetState set{&s.items[static_cast<size_t>(i)], FieldIsDate(static_cast<int>(i)), s.contents};
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, s.contents ? 8007 : 8003);
    const char* templ = s.contents ? (set.date ? "RECSEL_CRESTSET_DATE" : "RECSEL_CRESTSET_TEXT")
                                   : (set.date ? "RECSEL_FRESTSET_DATE" : "RECSEL_FRESTSET_TEXT");
    INT_PTR r = DialogBoxParamA(Program().instance, templ, dialog, FieldSetProc, reinterpret_cast<LPARAM>(&set));
    // Popped whatever the dialog returned, so that each push is matched.
    if (help) POPHELPCONTEXT(help);
    if (r == -1) _OOPS(TextLoad(IDS_NO_DIALOG), templ);
    FillList(dialog, s);
}

// Item height: the dialog font's height and its external leading.
void OnMeasureItem(HWND dialog, MEASUREITEMSTRUCT& m) {
    if (m.CtlID != IDC_FR_LIST) return;
    HDC dc = GetDC(dialog);
    // The dialog's font has to be selected for the metrics to be its own; the old one goes back
    // before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    m.itemHeight = static_cast<UINT>(tm.tmHeight + tm.tmExternalLeading);
}

// The left edge of a heading in the list's coordinates.
int ColumnLeft(HWND dialog, HWND list, int heading) {
    RECT r;
    // Measured from the heading control itself, so the columns follow the template's layout.
    GetWindowRect(GetDlgItem(dialog, heading), &r);
    POINT p = {r.left, r.top};
    ScreenToClient(list, &p);
    return p.x;
}

// Three columns under the headings: "- " and the field name, from and to,
// each clipped to its column, with a grey and a white line at the right
// edge of the first two.
void OnDrawItem(HWND dialog, const FieldRestState& s, const DRAWITEMSTRUCT& d) {
    // An empty list sends itemID -1 to have its focus drawn; there is no item behind it.
    if (d.CtlID != IDC_FR_LIST || static_cast<int>(d.itemID) < 0 || d.itemID >= s.items.size()) return;
    const FieldRange& item = s.items[d.itemID];
    const RECT& rc = d.rcItem;
    if (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        ListRowBackground(d);
        // With headings at 100 and 200 in a row 300 wide, the columns end at 98, 198 and 300, and
        // the texts get 2 to 97, 102 to 197 and 202 to 299.
        const int left[3] = {rc.left, ColumnLeft(dialog, d.hwndItem, IDC_FR_FROM), ColumnLeft(dialog, d.hwndItem, IDC_FR_TO)};
        const int right[3] = {left[1] - 2, left[2] - 2, rc.right};
        const std::string texts[3] = {"- " + item.name, item.from, item.to};
        for (int i = 0; i < 3; ++i) {
            RECT cell = {left[i] + 2, rc.top, right[i] - 1, rc.bottom};
            if (cell.right > cell.left)
                DrawTextA(d.hDC, texts[i].c_str(), -1, &cell, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        }
        ListColumnBars(d.hDC, right, 2, rc.top, rc.bottom);
    }
    // DrawFocusRect inverts, so a focus change draws the frame or removes it with the same call. A
    // full redraw has painted over it, so a focused row needs it again.
    if ((d.itemAction & ODA_FOCUS) || ((d.itemState & ODS_FOCUS) && (d.itemAction & ODA_DRAWENTIRE)))
        DrawFocusRect(d.hDC, &rc);
}

INT_PTR CALLBACK FieldRestProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<FieldRestState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<FieldRestState*>(lParam);
        if (s->contents) {
            // In dialog units, a quarter of the average character width each: the contents start
            // about 21 characters in.
            INT tab = 84;
            SendDlgItemMessageA(dialog, IDC_FR_LIST, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
        }
        FillList(dialog, *s);
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    }
    // Windows can send this before WM_INITDIALOG, when s is still null, so the measuring does
    // without the state.
    case WM_MEASUREITEM: OnMeasureItem(dialog, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DRAWITEM:
        if (s) OnDrawItem(dialog, *s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (!s) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_FR_SET: SetOne(dialog, *s); return TRUE;
        case IDC_FR_LIST:
            if (HIWORD(wParam) == LBN_DBLCLK) SetOne(dialog, *s);
            return TRUE;
        case IDC_FR_RESET:
            // Clears the working copies only; the criteria keep their texts until OK.
            for (FieldRange& r : s->items) r.from.clear(), r.to.clear();
            FillList(dialog, *s);
            return TRUE;
        case IDOK:
            // Every field is written, empty ones too, so that a cleared text also replaces the one
            // in the criteria.
            for (size_t f = 0; f < s->items.size(); ++f) {
                const int field = static_cast<int>(f);
                if (s->contents) {
                    SelSetFieldText(s->criteria, field, SelBound::kContents, s->items[f].from);
                } else {
                    SelSetFieldText(s->criteria, field, SelBound::kFrom, s->items[f].from);
                    SelSetFieldText(s->criteria, field, SelBound::kTo, s->items[f].to);
                }
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Fills the list from the criteria and runs the list dialog.
int RunFieldList(HWND parent, HWND card, uint8_t* criteria, bool contents) {
    // May live on the stack because the dialog is modal and ends before this returns.
    FieldRestState s;
    s.criteria = criteria;
    s.contents = contents;
    HDB db = CardGetDatabase(card);
    // Without a database h stays null: the rows still appear, with empty names.
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    for (int f = 0; f < kFieldCount; ++f) {
        FieldRange r;
        // strnlen bounds the read, so a name that fills its array without a terminating null is
        // copied correctly.
        if (h) r.name.assign(h->config.fields[f].name, strnlen(h->config.fields[f].name, sizeof h->config.fields[f].name));
        r.from = SelFieldText(criteria, f, contents ? SelBound::kContents : SelBound::kFrom);
        if (!contents) r.to = SelFieldText(criteria, f, SelBound::kTo);
        s.items.push_back(r);
    }
    // The names are copied by now, so the header isn't held locked while the user works in the
    // dialog.
    if (h) UNLOCK_DBHEADER(db);
    return RecSelRunRestriction(parent, contents ? "RECSEL_CREST" : "RECSEL_FREST", contents ? 8006 : 8002,
                                FieldRestProc, reinterpret_cast<LPARAM>(&s));
}

}  // namespace

// Runs a modal dialog with its help context pushed. Returns the value the procedure gave
// EndDialog, or -1, after a message, when the dialog could not be created.
int RecSelRunRestriction(HWND parent, const char* templ, DWORD helpContext, DLGPROC proc, LPARAM param) {
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, helpContext);
    INT_PTR r = DialogBoxParamA(Program().instance, templ, parent, proc, param);
    if (help) POPHELPCONTEXT(help);
    if (r == -1) {
        _OOPS(TextLoad(IDS_NO_DIALOG), templ);
        return -1;
    }
    return static_cast<int>(r);
}

// Text longer than kSelTextSize - 1 characters is cut; an empty control gives an empty string.
std::string RecSelDlgText(HWND dialog, int id) {
    char text[kSelTextSize] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Text that does not parse, or parses to day 0, empties the label, so no stale date stays there
// during typing.
void RecSelShowLongDate(HWND dialog, int edit, int label) {
    int32_t day = 0;
    char text[CVN_TEXT_MAX] = "";
    if (PARSEDATE(RecSelDlgText(dialog, edit).c_str(), &day) && day) STRDATE(day, text, 1);
    SetDlgItemTextA(dialog, label, text);
}

// IDOK means the criteria were written; after IDCANCEL or -1 they are as before.
int RecSelFieldRestrictions(HWND parent, HWND card, uint8_t* criteria) {
    return RunFieldList(parent, card, criteria, false);
}

// Same results as RecSelFieldRestrictions, but reads and writes the single contents text of each
// field instead of its two bounds.
int RecSelContentsRestrictions(HWND parent, HWND card, uint8_t* criteria) {
    return RunFieldList(parent, card, criteria, true);
}

}  // namespace contact
