// The item form of a mail window: its controls by item kind in Tab order,
// the keyboard subclass CHILDFTABWNDPROC, the layout and painting, the
// records shown in the form, and Cut, Copy and Paste.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/cvnctl_button.h"
#include "controls/cvnctl_editbox.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/replies.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/ctl3d.h"

namespace zmail {

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr int kBandFrame = 12;

enum class Kind { Button, Check, List, Edit, Text };

// A caption of 0 makes MakeControl pass an empty window text instead of loading a string.
struct ControlDesc {
    int id;
    Kind kind;
    UINT caption;  // a text id, 0 none
};

// DescOf searches this table by id, so the row order has no effect; creation and Tab order both
// come from FormControls. An id that FormControls returns but that has no row here makes
// MailWndCreateControls undo the form and return false.
constexpr ControlDesc kControls[] = {
    {kCtlList, Kind::Button, IDS_BTN_LIST},
    {kCtlNext, Kind::Button, IDS_BTN_NEXT},
    {kCtlPrevious, Kind::Button, IDS_BTN_PREVIOUS},
    {kCtlAttachments, Kind::Button, IDS_BTN_ATTACHMENTS},
    {kCtlSave, Kind::Button, IDS_BTN_SAVE},
    {kCtlDelete, Kind::Button, IDS_BTN_DELETE},
    {kCtlSend, Kind::Button, IDS_BTN_SEND},
    {kCtlReceipt, Kind::Check, IDS_RECEIPT},
    {kCtlToButton, Kind::Button, IDS_LABEL_TO},
    {kCtlTo, Kind::List, 0},
    {kCtlSender, Kind::Edit, 0},
    {kCtlCcButton, Kind::Button, IDS_LABEL_CC},
    {kCtlCc, Kind::List, 0},
    {kCtlDate, Kind::Edit, 0},
    {kCtlBccButton, Kind::Button, IDS_LABEL_BCC},
    {kCtlBcc, Kind::List, 0},
    {kCtlSubject, Kind::Edit, 0},
    {kCtlCaller, Kind::Edit, 0},
    {kCtlCompany, Kind::Edit, 0},
    {kCtlPhone, Kind::Edit, 0},
    {kCtlLink, Kind::Button, IDS_BTN_LINK},
    {kCtlPleaseCall, Kind::Check, IDS_FLAG_PLEASE_CALL},
    {kCtlReturned, Kind::Check, IDS_FLAG_RETURNED},
    {kCtlUrgent, Kind::Check, IDS_FLAG_URGENT},
    {kCtlWillCall, Kind::Check, IDS_FLAG_WILL_CALL},
    {kCtlText, Kind::Text, 0},
};

const ControlDesc* DescOf(int id) {
    for (const ControlDesc& d : kControls)
        if (d.id == id) return &d;
    return nullptr;
}

// The one key for FormControls and FormLayout, so the controls made, the Tab order and the
// rectangles agree. Of itemType only zero or non-zero counts here.
FormShape ShapeOf(const MailWindowState& s) { return {s.formKind, s.itemType != 0, s.source}; }
bool Stored(const MailWindowState& s) { return s.formKind == kFormStored; }

std::string Text(UINT id) { return MailLoadText(id, 0); }

// Measures in the font currently selected into dc, so the caller has to select the form font
// first, as Measure does.
int TextWidth(HDC dc, UINT id) {
    std::string t = Text(id);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size);
    return size.cx;
}

// Collects what FormLayout needs: client size, line height and caption widths in the form font.
// s.lineHeight is taken as it stands, so MailWndMeasureFont has to run after a font change and
// before the next layout.
FormMeasures Measure(const MailWindowState& s) {
    FormMeasures m;
    RECT client;
    GetClientRect(s.window, &client);
    m.width = client.right;
    m.height = client.bottom;
    m.lineHeight = s.lineHeight;
    HDC dc = GetDC(s.window);
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    m.to = TextWidth(dc, IDS_LABEL_TO);
    m.cc = TextWidth(dc, IDS_LABEL_CC);
    m.bcc = TextWidth(dc, IDS_LABEL_BCC);
    m.subject = TextWidth(dc, IDS_COL_SUBJECT);
    m.sender = TextWidth(dc, IDS_COL_SENDER);
    m.date = TextWidth(dc, IDS_COL_DATE);
    m.receipt = TextWidth(dc, IDS_RECEIPT);
    m.link = TextWidth(dc, IDS_BTN_LINK);
    m.unlink = TextWidth(dc, IDS_BTN_UNLINK);
    const UINT flags[4] = {IDS_FLAG_PLEASE_CALL, IDS_FLAG_RETURNED, IDS_FLAG_URGENT, IDS_FLAG_WILL_CALL};
    for (int i = 0; i < 4; ++i) m.flags[i] = TextWidth(dc, flags[i]);
    if (old) SelectObject(dc, old);
    ReleaseDC(s.window, dc);
    return m;
}

// WS_VISIBLE is left out for every kind, so a control stays hidden until MailWndShowControls runs,
// after the layout has given it a place.
DWORD StyleOf(const MailWindowState& s, const ControlDesc& d) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    switch (d.kind) {
    case Kind::Button: return style | WS_BORDER;
    case Kind::Check:
        // BS_AUTOCHECKBOX flips its own mark on a click, while BS_CHECKBOX leaves the mark to the
        // program. In a stored form the flag boxes therefore keep what SetCheck put there; the
        // receipt box still flips.
        return style | (d.id == kCtlReceipt || !Stored(s) ? BS_AUTOCHECKBOX : BS_CHECKBOX);
    case Kind::List: return style | ES_AUTOHSCROLL;
    case Kind::Edit: return style | ES_AUTOHSCROLL | WS_BORDER;
    case Kind::Text: return style | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
    }
    return style;
}

const char* ClassOf(Kind kind) {
    switch (kind) {
    case Kind::Button: return BUTTON_CLASS;
    case Kind::Check: return "BUTTON";
    case Kind::List: return MAIL_EDITLIST_CLASS;
    case Kind::Edit: return "EDIT";
    case Kind::Text: return EDITBOX_CLASS;
    }
    return "";
}

HWND MakeControl(MailWindowState& s, const ControlDesc& d) {
    std::string caption = d.caption ? Text(d.caption) : std::string();
    // Position and size are zero because MailWndLayout sets them later. For a child window the
    // menu argument carries the control id, which SlotOf reads back to find the slot.
    HWND w = CreateWindowExA(0, ClassOf(d.kind), caption.c_str(), StyleOf(s, d), 0, 0, 0, 0, s.window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)), Program().instance, nullptr);
    if (!w) return nullptr;
    if (d.kind == Kind::Button)
        SendMessageA(w, BTN_SETBORDERS, d.id == kCtlDelete ? 0 : BTN_BORDER_RIGHT, 0);
    // Runs before MailWndCreateControls installs CHILDFTABWNDPROC, so the procedure saved in the
    // slot is the one in place after this call, and messages passed on still go through it.
    if (d.kind == Kind::Check || d.kind == Kind::Edit || d.id == kCtlToButton || d.id == kCtlCcButton ||
        d.id == kCtlBccButton || d.id == kCtlLink)
        Ctl3dSubclassCtl(w);
    return w;
}


// Needs the controls to exist, so it runs at the end of MailWndCreateControls. The flag boxes are
// not handled here because StyleOf has already chosen a style for them that ignores clicks.
void SetReadOnly(MailWindowState& s) {
    for (int id : {kCtlTo, kCtlCc}) SendMessageA(MailWndControl(s, id), EDITLIST_SETREADONLY, 1, 0);
    for (int id : {kCtlSender, kCtlDate, kCtlSubject, kCtlCaller, kCtlCompany, kCtlPhone})
        if (HWND w = MailWndControl(s, id)) SendMessageA(w, EM_SETREADONLY, TRUE, 0);
    SendMessageA(MailWndControl(s, kCtlText), EB_SETREADONLY, 1, 0);
}

void SetText(const MailWindowState& s, int id, const char* text) {
    if (HWND w = MailWndControl(s, id)) SetWindowTextA(w, text ? text : "");
}

void SetCheck(const MailWindowState& s, int id, bool on) {
    if (HWND w = MailWndControl(s, id)) SendMessageA(w, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ItemFillAddressList: each entry packed, copied behind the row prefix and
// unpacked again, then added as a row.
void FillAddressList(HWND list, MailAddress* first, int count) {
    if (!list) return;
    MailAddress* entry = first;
    for (int i = 0; i < count && entry; ++i) {
        UINT size = GET_ADDRESSSIZE(entry);
        // An empty or oversized entry ends the walk instead of being cut short. FillList passes
        // entries one at a time, so there only the entry concerned is left out and the later ones
        // are still added.
        if (size == 0 || size + MAIL_LISTROW_PREFIX > MAIL_LISTROW_MAX) break;
        std::vector<uint8_t> row(MAIL_LISTROW_PREFIX + size, 0);
        // The copy has to be taken between packing and unpacking: the row holds the packed form,
        // while the entry must be back in its usual form before NEXT_ADDRESS steps on from it.
        PACK_ADDRESS(entry);
        std::memcpy(row.data() + MAIL_LISTROW_PREFIX, entry, size);
        UNPACK_ADDRESS(entry, size);
        SendMessageA(list, EDITLIST_ADDROW, row.size(), reinterpret_cast<LPARAM>(row.data()));
        entry = i + 1 < count ? NEXT_ADDRESS(entry) : nullptr;
    }
    SendMessageA(list, WM_KEYDOWN, VK_HOME, 0);
}

// The result points into the caller's record and copies nothing, so the record must outlive it. A
// null first entry or a count of 0 gives an empty vector.
std::vector<MailAddress*> Entries(MailAddress* first, int count) {
    std::vector<MailAddress*> out;
    for (MailAddress* e = first; e && static_cast<int>(out.size()) < count; e = NEXT_ADDRESS(e)) out.push_back(e);
    return out;
}

// Each entry goes in with a count of 1, so the vector may mix entries from different records, such
// as a sender and recipients, that do not follow each other in memory.
void FillList(HWND list, const std::vector<MailAddress*>& entries) {
    for (MailAddress* e : entries) FillAddressList(list, e, 1);
}

// Falls back from the name to the address and then to an empty text. Only a null name falls back;
// an empty one is returned as it is.
const char* ShownName(const MailAddress* a) {
    if (!a) return "";
    return a->name ? a->name : (a->address ? a->address : "");
}

void ClearForm(MailWindowState& s) {
    for (int id : {kCtlTo, kCtlCc, kCtlBcc})
        if (HWND w = MailWndControl(s, id)) SendMessageA(w, EDITLIST_RESET, 0, 0);
    for (int id : {kCtlSender, kCtlDate, kCtlSubject, kCtlCaller, kCtlCompany, kCtlPhone, kCtlText}) SetText(s, id, "");
    MailAttachContext ctx = ItemAttachContext(s);
    if (s.attachList) FREE_ATTACHLIST(&ctx);
}

std::string DateText(const MailItemHeader& h) {
    char date[64] = "", time[32] = "";
    STRDATE(h.date, date, DATE_FORM_LONG);
    STRTIME(h.time, time);
    return std::string(date) + " " + time;
}

// The -1 keeps a foreign control id from being used as an index into the slots array.
int SlotOf(HWND control) {
    int id = GetDlgCtrlID(control);
    return id >= 0 && id < kFormSlots ? id : -1;
}

bool SendsCommandOnEnter(int id) {
    switch (id) {
    case 3: case 5: case 7: case 8: case 9: case 17: case 18: case 19: case 20:
    case 22: case 23: case 24: case 25: case 28: case 30: case 31:
        return true;
    default:
        return false;
    }
}

UINT StatusTextOf(int id) {
    switch (id) {
    case kCtlList: return CMD_LIST;
    case kCtlNext: return CMD_NEXT_ITEM;
    case kCtlPrevious: return CMD_PREVIOUS_ITEM;
    case kCtlDelete: return CMD_DELETE;
    case kCtlSave: return CMD_SAVE;
    case kCtlSend: return CMD_SEND;
    case kCtlAttachments: return CMD_ATTACH;
    case kCtlLink: return CMD_LINK;
    default: return 0;
    }
}

// In an editable text body Tab stays a character to type, so only a read-only body gives up the
// focus on Tab. Every other control always does.
bool TabMoves(HWND control, int id) {
    return id != kCtlText || (GetWindowLongA(control, GWL_STYLE) & ES_READONLY) != 0;
}

void DrawLabel(HDC dc, UINT id, RECT r, UINT format) {
    std::string t = Text(id) + ":";
    DrawTextA(dc, t.c_str(), -1, &r, format | DT_SINGLELINE);
}

}  // namespace

// Null means either an id outside the slots or a control that the current form does not have. Many
// callers rely on this to handle all form shapes with one list of ids.
HWND MailWndControl(const MailWindowState& s, int id) {
    return id >= 0 && id < kFormSlots ? s.slots[id].window : nullptr;
}

// Installed on each form control by MailWndCreateControls. It finds the window state through the
// parent and the slot through the control id, handles Tab and Enter, notes focus and mouse moves,
// and passes the rest to the procedure saved in the slot.
extern "C" LRESULT CALLBACK CHILDFTABWNDPROC(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
    MailWindowState* s = MailWndState(GetParent(control));
    int id = SlotOf(control);
    // Without a saved procedure there is nothing to forward to, so the message gets default
    // handling.
    if (!s || id < 0 || !s->slots[id].previous) return DefWindowProcA(control, msg, wParam, lParam);
    WNDPROC previous = s->slots[id].previous;
    switch (msg) {
    case WM_SETFOCUS: s->focusControl = control; break;
    case WM_KEYDOWN:
        if (wParam == VK_TAB && TabMoves(control, id)) {
            // GetKeyState is negative while the key is down, so a result of 0 or more means Shift
            // is up and the focus moves forward.
            MailWndMoveFocus(*s, control, GetKeyState(VK_SHIFT) >= 0);
            return 0;
        }
        break;
    // The key up and the '\t' character of a focus-moving Tab are dropped by the same test as the
    // key down; passed on, they would give the control part of a key press that was already used
    // here.
    case WM_KEYUP:
        if (wParam == VK_TAB && TabMoves(control, id)) return 0;
        break;
    case WM_CHAR:
        if (wParam == '\t' && TabMoves(control, id)) return 0;
        // For the listed ids Enter acts like a click: the window gets WM_COMMAND with the id and
        // no control handle. Elsewhere, as in a multi-line body, Enter goes on to the control.
        if (wParam == '\r' && SendsCommandOnEnter(id)) {
            SendMessageA(s->window, WM_COMMAND, static_cast<WPARAM>(id), 0);
            return 0;
        }
        break;
    case WM_MOUSEMOVE: MailFrameSetStatusText(s->frame, StatusTextOf(id)); break;
    default: break;
    }
    return CallWindowProcA(previous, control, msg, wParam, lParam);
}

void MailWndMoveFocus(MailWindowState& s, HWND from, bool next) {
    std::vector<HWND> order;
    for (int id : FormControls(ShapeOf(s)))
        if (HWND w = MailWndControl(s, id)) order.push_back(w);
    if (order.empty()) return;
    size_t at = 0;
    bool found = false;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == from) at = i, found = true;
    // Tries each control at most once and stops at the first that is visible and enabled. With
    // five controls, forward from index 4 gives (4 + 1) % 5 = 0, and backward from 0 gives (0 + 5
    // - 1) % 5 = 4; adding the size first keeps the unsigned value from wrapping. If `from` is not
    // in the order, the first try is index 0 itself. With no candidate the focus stays.
    for (int step = 0; step < kFormSlots && step < static_cast<int>(order.size()); ++step) {
        if (found || step > 0) at = next ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
        HWND w = order[at];
        if (IsWindowVisible(w) && IsWindowEnabled(w)) {
            SetFocus(w);
            return;
        }
    }
}

// Sets the line height that FormLayout and the phone captions in MailWndPaint work with. A height
// of 16 with an external leading of 1 gives 17. Without a form font the default font of the screen
// DC is measured.
void MailWndMeasureFont(MailWindowState& s) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    s.lineHeight = tm.tmHeight + tm.tmExternalLeading;
}

void MailWndLayout(MailWindowState& s) {
    // In folder mode the table takes the whole client area and the form slots are left as they
    // are.
    if (s.mode == kModeFolder) {
        RECT r;
        GetClientRect(s.window, &r);
        if (HWND table = s.slots[kCtlTable].window) MoveWindow(table, 0, 0, r.right, r.bottom, TRUE);
        return;
    }
    for (const FormRect& r : FormLayout(ShapeOf(s), Measure(s))) {
        ControlSlot& slot = s.slots[r.id];
        // The rectangle is kept in the slot as well as applied to the window, because MailWndPaint
        // places the band and the labels by it. The labels are painted on the parent, so the whole
        // client area is invalidated afterwards.
        slot.rect = r;
        if (slot.window) MoveWindow(slot.window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    InvalidateRect(s.window, nullptr, TRUE);
}

// Creates, subclasses and sets the font of each control first, then lays out and shows the form in
// one go. If one control cannot be made, those already made are removed, so the form exists
// completely or not at all.
bool MailWndCreateControls(MailWindowState& s) {
    for (int id : FormControls(ShapeOf(s))) {
        const ControlDesc* d = DescOf(id);
        HWND w = d ? MakeControl(s, *d) : nullptr;
        if (!w) {
            MailWndRemoveControls(s);
            return false;
        }
        s.slots[id].window = w;
        s.slots[id].previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CHILDFTABWNDPROC)));
        // No redraw is asked for, as the control is still hidden and without size.
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    }
    MailWndLayout(s);
    MailWndShowControls(s, true);
    if (Stored(s)) SetReadOnly(s);
    else EnableWindow(MailWndControl(s, kCtlSend), MailUserMaySend(CMD_SEND));
    return true;
}

void MailWndShowControls(MailWindowState& s, bool show) {
    for (int id = 0; id < kFormSlots; ++id)
        if (id != kCtlTable && s.slots[id].window) ShowWindow(s.slots[id].window, show ? SW_SHOW : SW_HIDE);
}

// Clears focusControl first, since it may name a window about to be destroyed. The folder table
// survives unless withTable is set, so a form can be taken down without losing the list.
void MailWndRemoveControls(MailWindowState& s, bool withTable) {
    s.focusControl = nullptr;
    for (int id = 0; id < kFormSlots; ++id) {
        ControlSlot& slot = s.slots[id];
        if (!slot.window || (id == kCtlTable && !withTable)) continue;
        // The saved procedure goes back before DestroyWindow, so the messages sent during
        // destruction no longer pass through CHILDFTABWNDPROC. Only then is the slot reset, which
        // also drops its rectangle.
        if (slot.previous) SetWindowLongPtrA(slot.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(slot.previous));
        DestroyWindow(slot.window);
        slot = ControlSlot{};
    }
}

bool MailWndSwitchForm(MailWindowState& s, int itemType, int formKind) {
    // The text control is in the test because type and kind alone may match after the controls
    // were removed or could not be made; in that case the form is built again.
    if (s.itemType == itemType && s.formKind == formKind && MailWndControl(s, kCtlText)) return true;
    // The flag is up only while the old controls are destroyed. Type and kind change after that
    // and before the new controls are made, because ShapeOf reads them to choose the controls.
    s.switching = true;
    MailWndRemoveControls(s);
    s.switching = false;
    s.itemType = itemType;
    s.formKind = formKind;
    InvalidateRect(s.window, nullptr, TRUE);
    return MailWndCreateControls(s);
}

// Draws only what is not a control: the grey areas and the labels. All positions come from the
// last MailWndLayout, so a layout has to come before the first useful paint.
void MailWndPaint(MailWindowState& s, HDC dc) {
    RECT client;
    GetClientRect(s.window, &client);
    const FormRect* text = &s.slots[kCtlText].rect;
    HBRUSH grey = CreateSolidBrush(kLightGrey);
    if (!Stored(s)) {
        RECT strip = {s.slots[kCtlSave].rect.right, 0, client.right, 22};
        FillRect(dc, &strip, grey);
        DrawEdge(dc, &strip, EDGE_RAISED, BF_RECT);
    }
    // The band reaches from below the 22-pixel button row to the top of the text body; a body
    // starting at 120 gives a band 98 pixels high.
    RECT band = {0, 22, client.right, text->top};
    FillRect(dc, &band, grey);
    DrawEdge(dc, &band, EDGE_RAISED, BF_RECT);
    (void)kBandFrame;
    DeleteObject(grey);
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    auto rectOf = [&](int id) { return s.slots[id].rect; };
    if (Stored(s)) {
        for (auto [label, id] : {std::pair{IDS_LABEL_TO, kCtlTo}, std::pair{IDS_LABEL_CC, kCtlCc}}) {
            FormRect r = rectOf(id);
            DrawLabel(dc, label, RECT{5, r.top, r.left, r.bottom}, DT_CENTER | DT_VCENTER);
        }
        for (auto [label, id] : {std::pair{IDS_COL_SENDER, kCtlSender}, std::pair{IDS_COL_DATE, kCtlDate}}) {
            FormRect r = rectOf(id);
            // The label ends 3 pixels before its field and may be up to 197 wide: a field starting
            // at 300 gives a rectangle from 100 to 297.
            DrawLabel(dc, label, RECT{r.left - 200, r.top, r.left - 3, r.bottom}, DT_RIGHT | DT_VCENTER);
        }
    }
    if (MailWndControl(s, kCtlSubject)) {
        FormRect r = rectOf(kCtlSubject);
        DrawLabel(dc, IDS_COL_SUBJECT, RECT{5, r.top, r.left, r.bottom}, DT_LEFT | DT_VCENTER);
    }
    if (MailWndControl(s, kCtlCaller)) {
        for (auto [label, id] : {std::pair{IDS_LABEL_CALLER, kCtlCaller}, std::pair{IDS_LABEL_COMPANY, kCtlCompany},
                                 std::pair{IDS_LABEL_PHONE, kCtlPhone}}) {
            FormRect r = rectOf(id);
            // Phone captions stand above their fields. With a line height of 16 and a field top of
            // 90, the caption takes 72 to 90 and is aligned to the bottom.
            DrawLabel(dc, label, RECT{r.left, r.top - s.lineHeight - 2, r.right, r.top}, DT_LEFT | DT_BOTTOM);
        }
    }
    if (old) SelectObject(dc, old);
}

// Gathers window handles, not contents, so the record is valid only while the current controls
// exist. Handles of controls missing from this form are null.
MailFormRecord ItemMakeForm(const MailWindowState& s) {
    MailFormRecord f = {};
    f.itemType = static_cast<uint16_t>(s.itemType);
    f.to = MailWndControl(s, kCtlTo);
    f.cc = MailWndControl(s, kCtlCc);
    f.bcc = MailWndControl(s, kCtlBcc);
    f.subject = MailWndControl(s, kCtlSubject);
    f.caller = MailWndControl(s, kCtlCaller);
    f.company = MailWndControl(s, kCtlCompany);
    f.phone = MailWndControl(s, kCtlPhone);
    f.pleaseCall = MailWndControl(s, kCtlPleaseCall);
    f.returned = MailWndControl(s, kCtlReturned);
    f.urgent = MailWndControl(s, kCtlUrgent);
    f.willCall = MailWndControl(s, kCtlWillCall);
    f.text = MailWndControl(s, kCtlText);
    f.receipt = MailWndControl(s, kCtlReceipt);
    f.attachments = s.attachList;
    return f;
}

// Built afresh for each call, so it holds the current controls and font. Without frame state the
// help stack is null and the mail context 0. An Inbox item sets both local and inbox; an Outbox
// item sets neither.
MailAttachContext ItemAttachContext(const MailWindowState& s) {
    MailAttachContext c = {};
    MailFrameState* f = GetFrameState(s.frame);
    c.frame = s.frame;
    c.helpStack = f ? f->helpStack : nullptr;
    c.hook = MAIL_DLGHOOK;
    c.list = s.attachList;
    c.text = MailWndControl(s, kCtlText);
    c.formKind = static_cast<uint16_t>(s.formKind);
    c.font = s.font;
    c.local = s.source != kSourceOutbox ? 1 : 0;
    c.inbox = s.source == kSourceInbox ? 1 : 0;
    c.context = f ? f->mailContext : 0;
    return c;
}

void ItemShowRecords(MailWindowState& s, MailItemHeader* h, MailItemBody* b) {
    // Filling edit controls makes them notify their parent of changes. The flag marks these as not
    // typed by the user, and modified is cleared at the end, while the flag is still up.
    s.loading = true;
    ClearForm(s);
    const Opening how = s.openCommand == CMD_REPLY     ? Opening::Reply
                        : s.openCommand == CMD_FORWARD ? Opening::Forward
                                                       : Opening::Show;
    const bool stored = Stored(s);
    MailAddress* sender = h->sender;
    // The lists hold pointers into h and b, so both records must stay alive until the three
    // FillList calls are done. A missing sender is passed as a null pointer, not as an entry.
    auto lists = OpenedLists<MailAddress*>(how, stored, sender ? &sender : nullptr,
                                           Entries(h->recipients, h->recipientCount), Entries(b->cc, b->ccCount),
                                           Entries(b->bcc, b->bccCount));
    FillList(MailWndControl(s, kCtlTo), lists.to);
    FillList(MailWndControl(s, kCtlCc), lists.cc);
    FillList(MailWndControl(s, kCtlBcc), lists.bcc);
    if (stored) {
        SetText(s, kCtlSender, ShownName(sender));
        SetText(s, kCtlDate, DateText(*h).c_str());
    }
    const MailTextPart* part = b->text;
    std::string text;
    // A non-zero kind means the part points to a MailPhoneMessage, otherwise to plain characters.
    // Only the plain case sets a subject; a missing part or null text leads to an empty body.
    if (part && part->kind != 0 && part->text) {
        const auto* phone = static_cast<const MailPhoneMessage*>(part->text);
        SetText(s, kCtlCaller, phone->caller);
        SetText(s, kCtlCompany, phone->company);
        SetText(s, kCtlPhone, phone->phone);
        SetCheck(s, kCtlPleaseCall, phone->pleaseCall != 0);
        SetCheck(s, kCtlReturned, phone->returned != 0);
        SetCheck(s, kCtlUrgent, phone->urgent != 0);
        SetCheck(s, kCtlWillCall, phone->willCall != 0);
        text = phone->text ? phone->text : "";
    } else {
        SetText(s, kCtlSubject, OpenedSubject(how, stored, h->subject ? h->subject : "").c_str());
        text = part && part->text ? static_cast<const char*>(part->text) : "";
    }
    SetText(s, kCtlText, OpenedText(how, stored, text).c_str());
    bool attached = false;
    if (b->attachmentCount && s.attachList) {
        MailAttachContext ctx = ItemAttachContext(s);
        attached = LOAD_ATTACHLIST(&ctx, b, static_cast<UINT>(OpenedTextShift(how, stored))) > 0;
    }
    // A composed form keeps the button enabled without attachments, so that some can be added;
    // other forms enable it only when at least one was loaded.
    EnableWindow(MailWndControl(s, kCtlAttachments), attached || s.formKind == kFormComposed);
    s.modified = false;
    s.loading = false;
}

namespace {

// The focused field among the single-line edits of the form.
HWND FocusedField(const MailWindowState& s) {
    HWND focus = GetFocus();
    // Sender and date are not in the list, so the edit commands do not act on them. The null test
    // on focus matters: a control missing from the form is also null and would otherwise match
    // when nothing has the focus.
    for (int id : {kCtlSubject, kCtlCaller, kCtlCompany, kCtlPhone})
        if (focus && focus == MailWndControl(s, id)) return focus;
    return nullptr;
}

bool HasSelection(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end > start;
}

void CopySelection(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    int length = GetWindowTextLengthA(edit);
    std::string all(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(edit, all.data(), length + 1);
    // An empty selection, or one past the text just read, returns before the clipboard is touched,
    // so its old contents remain. A selection from 2 to 5 copies 3 characters plus the terminator.
    if (end > static_cast<DWORD>(length) || start >= end) return;
    std::string part = all.substr(start, end - start);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
    if (!block) return;
    std::memcpy(GlobalLock(block), part.c_str(), part.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(edit)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // After a successful call the system owns the block, so it is freed here only on failure.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}

void PasteInto(HWND edit) {
    if (!OpenClipboard(edit)) return;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data) data = GetClipboardData(CF_OEMTEXT);
    if (const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr) {
        // The text replaces the selection, or goes in at the caret if there is none, and TRUE lets
        // the user undo it. The data handle belongs to the clipboard, so it is unlocked but not
        // freed.
        SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
        GlobalUnlock(data);
    }
    CloseClipboard();
}

}  // namespace

// The text body answers for itself through its own messages; the single-line fields are checked
// here. With the focus anywhere else the answer is false.
bool ItemCanEdit(const MailWindowState& s, int command) {
    HWND text = MailWndControl(s, kCtlText);
    if (text && GetFocus() == text)
        return SendMessageA(text, command == CMD_PASTE ? EB_CANPASTE : EB_HASSELECTION, 0, 0) != 0;
    HWND field = FocusedField(s);
    if (!field) return false;
    if (command != CMD_PASTE) return HasSelection(field);
    return !(GetWindowLongA(field, GWL_STYLE) & ES_READONLY) &&
           (IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT));
}

void ItemEdit(MailWindowState& s, int command) {
    HWND text = MailWndControl(s, kCtlText);
    if (text && GetFocus() == text) {
        SendMessageA(text, command == CMD_CUT ? EB_CUT : command == CMD_COPY ? EB_COPY : EB_PASTE, 0, 0);
        return;
    }
    HWND field = FocusedField(s);
    // Asks ItemCanEdit again, so a command that arrives while it does not apply changes nothing.
    if (!field || !ItemCanEdit(s, command)) return;
    if (command == CMD_PASTE) {
        PasteInto(field);
        return;
    }
    CopySelection(field);
    if (command == CMD_CUT) SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
}

}  // namespace zmail
