// The field restrictions of record selection (RECSEL_FREST): the from and
// to texts of every field in a list drawn in three columns under their
// headings, set one field at a time in
// RECSEL_FRESTSET_TEXT or _DATE; OK writes them into the criteria, Cancel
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
    std::string name, from, to;
};

struct FieldRestState {
    uint8_t* criteria = nullptr;
    std::vector<FieldRange> items;  // one per field
};

struct FieldSetState {
    FieldRange* item = nullptr;
    bool date = false;
};

std::string ItemLine(const FieldRange& r) { return "- " + r.name + "\t" + r.from + "\t" + r.to; }

void FillList(HWND dialog, const FieldRestState& s) {
    HWND list = GetDlgItem(dialog, IDC_FR_LIST);
    const LRESULT keep = SendMessageA(list, LB_GETCURSEL, 0, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const FieldRange& r : s.items) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemLine(r).c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(keep < 0 ? 0 : keep), 0);
}

std::string DlgText(HWND dialog, int id) {
    char text[kSelTextSize] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void ShowLongDate(HWND dialog, int edit, int label) {
    int32_t day = 0;
    char text[CVN_TEXT_MAX] = "";
    if (PARSEDATE(DlgText(dialog, edit).c_str(), &day) && day) STRDATE(day, text, 1);
    SetDlgItemTextA(dialog, label, text);
}

INT_PTR CALLBACK FieldSetProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<FieldSetState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<FieldSetState*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, IDC_FR_NAME, (" " + s->item->name).c_str());
        for (int id : {IDC_FR_FROM, IDC_FR_TO}) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kSelTextSize - 1, 0);
        SetDlgItemTextA(dialog, IDC_FR_FROM, s->item->from.c_str());
        SetDlgItemTextA(dialog, IDC_FR_TO, s->item->to.c_str());
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    case WM_COMMAND:
        if (!s) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            s->item->from = DlgText(dialog, IDC_FR_FROM);
            s->item->to = DlgText(dialog, IDC_FR_TO);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_FR_FROM:
        case IDC_FR_TO:
            if (s->date && HIWORD(wParam) == EN_CHANGE)
                ShowLongDate(dialog, LOWORD(wParam), LOWORD(wParam) == IDC_FR_FROM ? IDC_FR_FROMDATE : IDC_FR_TODATE);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void SetOne(HWND dialog, FieldRestState& s) {
    const LRESULT i = SendDlgItemMessageA(dialog, IDC_FR_LIST, LB_GETCURSEL, 0, 0);
    if (i < 0 || static_cast<size_t>(i) >= s.items.size()) return;
    FieldSetState set{&s.items[static_cast<size_t>(i)], FieldIsDate(static_cast<int>(i))};
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, 8003);
    const char* templ = set.date ? "RECSEL_FRESTSET_DATE" : "RECSEL_FRESTSET_TEXT";
    INT_PTR r = DialogBoxParamA(Program().instance, templ, dialog, FieldSetProc, reinterpret_cast<LPARAM>(&set));
    if (help) POPHELPCONTEXT(help);
    if (r == -1) _OOPS(TextLoad(IDS_NO_DIALOG), templ);
    FillList(dialog, s);
}

// Item height: the dialog font's height and its external leading.
void OnMeasureItem(HWND dialog, MEASUREITEMSTRUCT& m) {
    if (m.CtlID != IDC_FR_LIST) return;
    HDC dc = GetDC(dialog);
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
    GetWindowRect(GetDlgItem(dialog, heading), &r);
    POINT p = {r.left, r.top};
    ScreenToClient(list, &p);
    return p.x;
}

// Three columns under the headings: "- " and the field name, from and to,
// each clipped to its column, with a grey and a white line at the right
// edge of the first two.
void OnDrawItem(HWND dialog, const FieldRestState& s, const DRAWITEMSTRUCT& d) {
    if (d.CtlID != IDC_FR_LIST || static_cast<int>(d.itemID) < 0 || d.itemID >= s.items.size()) return;
    const FieldRange& item = s.items[d.itemID];
    const RECT& rc = d.rcItem;
    if (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        ListRowBackground(d);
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
    if ((d.itemAction & ODA_FOCUS) || ((d.itemState & ODS_FOCUS) && (d.itemAction & ODA_DRAWENTIRE)))
        DrawFocusRect(d.hDC, &rc);
}

INT_PTR CALLBACK FieldRestProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<FieldRestState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<FieldRestState*>(lParam);
        FillList(dialog, *s);
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    }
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
            for (FieldRange& r : s->items) r.from.clear(), r.to.clear();
            FillList(dialog, *s);
            return TRUE;
        case IDOK:
            for (size_t f = 0; f < s->items.size(); ++f) {
                SelSetFieldText(s->criteria, static_cast<int>(f), SelBound::kFrom, s->items[f].from);
                SelSetFieldText(s->criteria, static_cast<int>(f), SelBound::kTo, s->items[f].to);
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int RecSelFieldRestrictions(HWND parent, HWND card, uint8_t* criteria) {
    FieldRestState s;
    s.criteria = criteria;
    HDB db = CardGetDatabase(card);
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    for (int f = 0; f < kFieldCount; ++f) {
        FieldRange r;
        if (h) r.name.assign(h->config.fields[f].name, strnlen(h->config.fields[f].name, sizeof h->config.fields[f].name));
        r.from = SelFieldText(criteria, f, SelBound::kFrom);
        r.to = SelFieldText(criteria, f, SelBound::kTo);
        s.items.push_back(r);
    }
    if (h) UNLOCK_DBHEADER(db);
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, 8002);
    INT_PTR r = DialogBoxParamA(Program().instance, "RECSEL_FREST", parent, FieldRestProc, reinterpret_cast<LPARAM>(&s));
    if (help) POPHELPCONTEXT(help);
    if (r == -1) {
        _OOPS(TextLoad(IDS_NO_DIALOG), "RECSEL_FREST");
        return -1;
    }
    return static_cast<int>(r);
}

}  // namespace contact
