// The search list SHOWLIST: the records of the card's search as rows of up
// to six columns, filled while the user watches (Esc stops, Enter picks),
// scrolled a record at a time through the search without holding more rows
// than it shows; Ctrl+T and Ctrl+U tag a row's record, and in a sort-field
// search a typed character searches again. OK or a double click puts the
// card on the row.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/showlist.h"
#include "contact/records/records.h"
#include "contact/records/showlistres.h"
#include "controls/cvnctl_biglist.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Runs the search list as a dialog over one ShowListState, which ShowListRun keeps on its stack
// and ShowListProc finds through DWLP_USER. WM_INITDIALOG builds the rows and posts kStartFill;
// Fill then reads records while Between lets input in, so notices can arrive in the middle of a
// fill, and busy keeps them from starting other work on the rows. ShowListRows holds the records,
// and ListMirror repeats its changes in the list window. The dialog ends with 0 for a picked row,
// 2 when nothing was shown and 3 for cancel.
constexpr UINT kStartFill = WM_USER + 1;
constexpr UINT kApplySelection = WM_APP + 1;  // wParam: the row to select
// With Ctrl held a letter arrives as its place in the alphabet: T is the 20th, U the 21st.
constexpr int kCtrlT = 20, kCtrlU = 21;
constexpr int kTagMarkWidth = 10;

// The list window mirrors the rows.
class ListMirror : public ShowListView {
public:
    HWND list = nullptr;
    void Shifted(bool down) override { SendMessageA(list, down ? BIGL_SCROLLDOWN : BIGL_SCROLLUP, 0, 0); }
    // The list keeps the row's id, not a pointer, and OnDrawItem looks the row up again by it.
    // Item data of 0 is drawn as an empty row.
    void Stored(int slot, const ShowListRow& row) override {
        SendMessageA(list, BIGL_SETITEMDATA, static_cast<WPARAM>(slot), static_cast<LPARAM>(row.id));
    }
};

struct ShowListState {
    HWND card = nullptr;
    HWND frame = nullptr;
    HDB db = nullptr;
    const char* title = "";
    bool startAtCurrent = false;
    // Set during Fill and Scroll. Meanwhile scrolling, typed characters and Cancel are ignored,
    // and OK or a double click only asks the fill to stop.
    bool busy = false;
    bool stopRequested = false;
    bool restricted = false;
    ShowListColumns columns;
    // A negative field marks an unused column: its heading is empty and its cells are not drawn.
    cvndb::SearchSlot entries[6] = {};
    SearchEnv env;
    ListMirror mirror;
    // The rows are given the addresses of env and mirror, so both must outlive them. Members are
    // destroyed in reverse order, so keep this one declared after those two.
    std::unique_ptr<ShowListRows> rows;
    HBITMAP tag = nullptr, userTag = nullptr;
};

ShowListState* StateOf(HWND dialog) { return reinterpret_cast<ShowListState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_SL_LIST); }
int Selected(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), BIGL_GETSEL, 0, 0)); }

void ShowButtons(HWND dialog, bool filling) {
    ShowWindow(GetDlgItem(dialog, IDC_SL_ESCTEXT), filling ? SW_SHOW : SW_HIDE);
    for (int id : {IDOK, IDCANCEL, IDC_SL_HELP}) ShowWindow(GetDlgItem(dialog, id), filling ? SW_HIDE : SW_SHOW);
}

// Columns from the layout of the search's list field; the list, its group
// box and the dialog grow by what the columns need beyond the template.
void LayoutColumns(HWND dialog, ShowListState& s) {
    s.columns = ShowListLayoutColumns(s.entries, CardUnitsNow().gx);
    HWND list = List(dialog);
    RECT lr;
    GetWindowRect(list, &lr);
    // Converts both corners of the rectangle from screen to dialog coordinates, which SetWindowPos
    // expects for a child.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&lr), 2);
    const int want = s.columns.listWidth + GetSystemMetrics(SM_CXVSCROLL);
    // Measured against the width before resizing: with 620 wanted and 500 in the template, the
    // group box and the dialog each gain 120.
    const int grow = want - (lr.right - lr.left);
    SetWindowPos(list, nullptr, 0, 0, want, lr.bottom - lr.top, SWP_NOMOVE | SWP_NOZORDER);
    for (int i = 0; i < 6; ++i) {
        HWND h = GetDlgItem(dialog, IDC_SL_HEADING + i);
        RECT hr;
        GetWindowRect(h, &hr);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&hr), 2);
        SetWindowPos(h, nullptr, lr.left + s.columns.headingX[i], hr.top, s.columns.headingWidth[i], hr.bottom - hr.top,
                     SWP_NOZORDER);
    }
    // Narrower columns shrink the list, but the group box and the dialog never go below their
    // template size.
    if (grow <= 0) return;
    HWND group = GetDlgItem(dialog, IDC_SL_GROUP);
    RECT gr;
    GetWindowRect(group, &gr);
    SetWindowPos(group, nullptr, 0, 0, gr.right - gr.left + grow, gr.bottom - gr.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT dr;
    GetWindowRect(dialog, &dr);
    SetWindowPos(dialog, nullptr, 0, 0, dr.right - dr.left + grow, dr.bottom - dr.top, SWP_NOMOVE | SWP_NOZORDER);
}

void SetHeadings(HWND dialog, const ShowListState& s) {
    const cvndb::DbHeader* h = LOCK_DBHEADER(s.db);
    for (int i = 0; i < 6; ++i) {
        // The extra zeroed byte ends a name that fills its whole header field. An unused column or
        // a failed header lock leaves the heading empty.
        char name[sizeof h->config.fields[0].name + 1] = "";
        const int f = s.entries[i].field;
        if (h && f >= 0 && f < kFieldCount) std::memcpy(name, h->config.fields[f].name, sizeof h->config.fields[f].name);
        SetDlgItemTextA(dialog, IDC_SL_HEADING + i, name);
    }
    if (h) UNLOCK_DBHEADER(s.db);
}

// Between rows: Esc stops, Enter (or OK or a double click while filling)
// picks the selected row.
int Between(ShowListState& s) {
    // The pump runs before stopRequested is read, so a click handled inside it counts at once. A
    // key from the pump goes first.
    const int key = s.env.pump ? s.env.pump() : 0;
    return key ? key : s.stopRequested ? 2 : 0;
}

// The card back on the selected row.
bool TakeSelection(HWND dialog, ShowListState& s) { return s.rows->Take(Selected(dialog)); }

// 0 ended the dialog, 1 shown.
bool Fill(HWND dialog, ShowListState& s) {
    ShowButtons(dialog, true);
    SetFocus(List(dialog));
    // The dialog has to be visible and painted before FillRows, which returns only when the fill
    // has ended.
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    // Must be set before FillRows, since Between can bring messages back into this dialog.
    // Clearing stopRequested keeps an earlier click from ending a new fill.
    s.busy = true;
    s.stopRequested = false;
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const ShowListRows::Fill r = s.rows->FillRows(s.startAtCurrent, [&s] { return Between(s); });
    if (s.rows->selected() >= 0) SendMessageA(List(dialog), BIGL_SETSEL, static_cast<WPARAM>(s.rows->selected()), 0);
    s.busy = false;
    SetCursor(old);
    switch (r) {
    case ShowListRows::kNothing:
        MessageBeep(0);
        _MESSAGEBOXHELP(dialog, Program().helpStack, 8127, 0x801, s.title, "%s", TextLoad(IDS_SL_NONE));
        EndDialog(dialog, 2);
        return false;
    case ShowListRows::kStopped:
        // A fill stopped after a row was selected keeps what it has, and the dialog stays open for
        // normal use.
        if (s.rows->selected() < 0) {  // stopped before anything was shown
            EndDialog(dialog, 2);
            return false;
        }
        break;
    case ShowListRows::kPick:
        TakeSelection(dialog, s);
        EndDialog(dialog, 0);
        return false;
    case ShowListRows::kFilled: break;
    }
    ShowButtons(dialog, false);
    return true;
}

BOOL OnInitDialog(HWND dialog, ShowListState* s) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    // Set before the rows exist, so that no change they report is sent to a null window.
    s->mirror.list = List(dialog);
    // The row count is taken before the layout, which is sound because LayoutColumns changes
    // widths and leaves the list's height alone.
    const int count = static_cast<int>(SendMessageA(List(dialog), BIGL_GETCOUNT, 0, 0));
    s->rows = std::make_unique<ShowListRows>(s->db, *CardLockRecord(s->card), count, &s->env, &s->mirror);
    LayoutColumns(dialog, *s);
    // Centred only after the layout, which may have widened the dialog.
    CENTRECHILDWINDOW(dialog);
    SetWindowTextA(dialog, s->title);
    // Posted rather than called, so WM_INITDIALOG returns before the fill starts.
    PostMessageA(dialog, kStartFill, 0, 0);
    return TRUE;
}

void Scroll(HWND dialog, ShowListState& s, int code) {
    // Keeps a scroll from moving the rows while a fill or another scroll is still at work on them.
    if (s.busy) return;
    s.busy = true;
    switch (code) {
    case BIGLN_LINEUP: s.rows->LineUp(); break;
    case BIGLN_LINEDOWN: s.rows->LineDown(); break;
    case BIGLN_PAGEUP:
    case BIGLN_PAGEDOWN: {
        // The row to select is worked out from the current one, but it can only be applied after
        // this notice, hence the posted message.
        const int sel = code == BIGLN_PAGEUP ? s.rows->PageUp(Selected(dialog)) : s.rows->PageDown(Selected(dialog));
        // The list selects its old row again after this notice.
        PostMessageA(dialog, kApplySelection, static_cast<WPARAM>(sel), 0);
        break;
    }
    default: break;
    }
    s.busy = false;
}

// In a sort-field search a typed character starts a new value (a blank
// starts from the card's value); the rows are emptied and the list fills
// again from the first record at or after it.
void RestartSortField(HWND dialog, ShowListState& s, int c) {
    CardRecordBuffer* b = CardLockRecord(s.card);
    // Other search modes and control characters such as Tab (9) are ignored.
    if (!b || SearchModeOf(*b) != kSearchSortField || c < ' ') return;
    const int field = SearchFieldOf(*b);
    std::string text;
    int32_t day = 0;
    // A blank is passed as 0, other characters as the start of the new value. If the question is
    // cancelled or the value refused, the old rows stay, since they are emptied only after both
    // steps.
    if (!SearchAskSortValue(dialog, s.card, field, c == ' ' ? 0 : static_cast<char>(c), &text, &day)) return;
    if (!SearchSetSortFieldValue(*b, field, text, day)) return;
    s.rows->EmptyAll();
    s.startAtCurrent = false;
    InvalidateRect(List(dialog), nullptr, TRUE);
    Fill(dialog, s);
}

// Ctrl+T and Ctrl+U on the selected row's record; without Ctrl a new
// sort-field value.
void OnChar(HWND dialog, ShowListState& s, int c) {
    if (s.busy) return;
    // GetKeyState is negative while the key is down, so this branch is for characters typed
    // without Ctrl.
    if (GetKeyState(VK_CONTROL) >= 0) {
        RestartSortField(dialog, s, c);
        return;
    }
    const int sel = Selected(dialog);
    // The tag functions work on the card's record, so the card must first be put on the row. If
    // that fails nothing is tagged.
    if (!s.rows->Take(sel)) return;
    if (c == kCtrlT) CardInvertTag(s.frame, s.card);
    else if (c == kCtrlU) CardInvertUserTag(s.frame, s.card);
    // The row holds its own copy of the record, so it is read again before the redraw; otherwise
    // the old mark would be drawn.
    s.rows->Retake(sel);
    SendMessageA(List(dialog), BIGL_REDRAWITEM, static_cast<WPARAM>(sel), 0);
}

void OnListNotice(HWND dialog, ShowListState& s, int code, LPARAM value) {
    switch (code) {
    case BIGLN_LINEUP:
    case BIGLN_LINEDOWN:
    case BIGLN_PAGEUP:
    case BIGLN_PAGEDOWN: Scroll(dialog, s, code); break;
    case BIGLN_CHOOSE:
        if (s.busy) {
            // Only a request: Between passes it on as 2, and Fill takes the row and ends the
            // dialog once FillRows has returned.
            s.stopRequested = true;
        } else if (TakeSelection(dialog, s)) {
            EndDialog(dialog, 0);
        }
        break;
    case BIGLN_CHAR: OnChar(dialog, s, static_cast<int>(value)); break;
    default: break;
    }
}

void OnCommand(HWND dialog, ShowListState& s, int id, int code, LPARAM lParam) {
    switch (id) {
    case IDOK:
        // When the card cannot be put on the row, the dialog stays open.
        if (s.busy) s.stopRequested = true;
        else if (TakeSelection(dialog, s)) EndDialog(dialog, 0);
        break;
    case IDCANCEL:
        // The 3 equals kSearchCancelled, by which SearchAnswer tells a cancelled list from a
        // failed search. During a fill Esc is seen by the pump instead.
        if (!s.busy) EndDialog(dialog, 3);
        break;
    case IDC_SL_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        break;
    case IDC_SL_LIST: OnListNotice(dialog, s, code, lParam); break;
    default: break;
    }
}

// The value of a field for a row: dates in the long form, and "..." for a
// hidden field on a card opened with the restricted password.
std::string ColumnText(const ShowListState& s, ShowListRow& row, int field) {
    if (field < 0 || field >= kFieldCount) return "";
    FieldValues v;
    // Mapped pointers are used only until the matching unmap below, so the text is copied out
    // first.
    FieldMapPointers(&row.record, &row.contact, &v);
    std::string text;
    if (FieldIsDate(field)) {
        char date[CVN_TEXT_MAX] = "";
        // Day 0 means no date and leaves the text empty.
        if (const int32_t day = v.Day(field)) STRDATE(day, date, 1);
        text = date;
    } else {
        text = v.Text(field);
    }
    FieldUnmapPointers(&row.record, &row.contact, &v);
    // An empty field stays empty, so the dots also show that a value is there.
    if (s.restricted && !text.empty()) {
        const cvndb::DbHeader* h = LOCK_DBHEADER(s.db);
        const bool hidden = h && (h->config.fields[field].attributes & kAttrHidden);
        if (h) UNLOCK_DBHEADER(s.db);
        if (hidden) text = "...";
    }
    return text;
}

void DrawMark(HDC dc, HBITMAP mark, int x, int y) {
    if (!mark) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, mark);
    BitBlt(dc, x, y, kTagMarkWidth, 12, mem, 0, 0, SRCCOPY);
    // The mark must leave the memory DC before that is deleted, because the bitmap is used for
    // further rows and freed only in ShowListRun.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void OnDrawItem(HWND dialog, ShowListState& s, const DRAWITEMSTRUCT& d) {
    // An item number of -1, which stands for no item, is turned away here.
    if (d.CtlID != IDC_SL_LIST || static_cast<int>(d.itemID) < 0) return;
    const RECT& rc = d.rcItem;
    if (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        ListRowBackground(d);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? SelectObject(d.hDC, font) : nullptr;
        ShowListRow* row = d.itemData ? s.rows->ById(static_cast<uint32_t>(d.itemData)) : nullptr;
        // A row may exist without a record, as after EmptyAll; it gets only its background and
        // column bars.
        if (row && row->recordAddress) {
            if (row->record.tag) DrawMark(d.hDC, s.tag, rc.left, rc.top);
            if (row->userTagged) DrawMark(d.hDC, s.userTag, rc.left + kTagMarkWidth, rc.top);
            for (int i = 0; i < 6; ++i) {
                if (s.entries[i].field < 0) continue;
                // Four pixels stay free at each side: edges 20 and 100 give text from 24 to 96,
                // and a column of 8 or less is skipped. The sixth column reads edges[6], so there
                // must be seven edges.
                RECT cell = {rc.left + s.columns.edges[i] + 4, rc.top, rc.left + s.columns.edges[i + 1] - 4, rc.bottom};
                if (cell.right <= cell.left) continue;
                const std::string text = ColumnText(s, *row, s.entries[i].field);
                DrawTextA(d.hDC, text.c_str(), -1, &cell, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
            }
        }
        int bars[6];
        for (int i = 0; i < 6; ++i) bars[i] = rc.left + s.columns.edges[i];
        ListColumnBars(d.hDC, bars, 6, rc.top, rc.bottom);
        if (oldFont) SelectObject(d.hDC, oldFont);
    }
    // DrawFocusRect inverts pixels, so on a focus change the same call draws or removes the frame.
    // A full redraw has wiped it, so there it is drawn again for the focused, selected row.
    if ((d.itemAction & ODA_FOCUS) || ((d.itemState & ODS_FOCUS) && (d.itemState & ODS_SELECTED)))
        DrawFocusRect(d.hDC, &rc);
}

INT_PTR CALLBACK ShowListProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the state; the cases below
    // check for it, and those that need rows check for them too.
    ShowListState* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<ShowListState*>(lParam));
    case kStartFill:
        if (s) {
            SetHeadings(dialog, *s);
            Fill(dialog, *s);
        }
        return TRUE;
    case kApplySelection:
        if (s) SendMessageA(List(dialog), BIGL_SETSEL, wParam, 0);
        return TRUE;
    case WM_COMMAND:
        if (s && s->rows) OnCommand(dialog, *s, LOWORD(wParam), HIWORD(wParam), lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (s && s->rows) OnDrawItem(dialog, *s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Returns the dialog's result, or 1 when the list could not be run: no card window, no record, no
// database or no dialog.
int ShowListRun(HWND card, const char* title, bool startAtCurrent) {
    CardRecordBuffer* b = CardIsCardWindow(card) ? CardLockRecord(card) : nullptr;
    HDB db = b ? CardGetDatabase(card) : nullptr;
    if (!db) return 1;
    ShowListState s;
    s.card = card;
    s.frame = CardGetFrame(card);
    s.db = db;
    s.title = title ? title : "";
    s.startAtCurrent = startAtCurrent;
    s.restricted = CardWord(card, kSlotRestricted) != 0;
    s.env = CardSearchEnv(true);
    const int listField = codec::get_i16(b->search, SearchStateLayout::ListField::offset);
    if (const cvndb::DbHeader* h = LOCK_DBHEADER(db)) {
        // A list field outside the valid range gives six unused columns instead of reading past
        // the header's table.
        for (int i = 0; i < 6; ++i)
            s.entries[i] = listField >= 0 && listField < kFieldCount ? h->config.search[listField][i]
                                                                     : cvndb::SearchSlot{-1, 0};
        UNLOCK_DBHEADER(db);
    }
    s.tag = LoadBitmapA(Program().instance, "SLTAG");
    s.userTag = LoadBitmapA(Program().instance, "SLUTAG");
    CardDrawListIndicator(card, 1);
    const INT_PTR r = RecordsDialogRun("SHOWLIST", GetParent(GetParent(card)), ShowListProc, reinterpret_cast<LPARAM>(&s), 8009);
    CardDrawListIndicator(card, 0);
    s.rows.reset();  // every row goes with the dialog
    // Freed only after the dialog has ended, since each redraw uses the bitmaps. A bitmap that
    // failed to load is null, and DrawMark skips it.
    if (s.tag) DeleteObject(s.tag);
    if (s.userTag) DeleteObject(s.userTag);
    return r == -1 ? 1 : static_cast<int>(r);
}

}  // namespace contact
