// MailFoldWClass: the mail window. This build carries its item mode: one
// note or phone message in an item form, composed (New Note, a reply, a
// forward) or stored (an Inbox or Outbox item, read only), with sending,
// stepping to the next and previous item, deleting and the close question.
#include "mail/mailwindow.h"

#include <cstring>
#include <new>
#include <string>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "controls/cvnctl_editbox.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/itemread.h"
#include "mail/logic/settings.h"
#include "mail/macro.h"
#include "mail/mailboxes.h"
#include "mail/mailtable.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "mail/send.h"
#include "platform/cvndlg.h"

namespace zmail {

namespace {

constexpr int kSlotKeepItemAfterSend = 56;
constexpr int kCmdClose = 6;

const MailWindowRequest* RequestOf(LPARAM lParam) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    const auto* mcs = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
    return mcs ? reinterpret_cast<const MailWindowRequest*>(mcs->lParam) : nullptr;
}

void ShowResult(MailWindowState& s, UINT result) {
    if (result == IDS_DONE || result == IDS_CANCELLED || result == 0) return;
    MailFrameMessageBox(s.frame, result, 0);
}

void Close(MailWindowState& s) { PostMessageA(s.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(s.window), 0); }

std::string ControlText(const MailWindowState& s, int id) {
    HWND w = MailWndControl(s, id);
    if (!w) return {};
    int n = GetWindowTextLengthA(w);
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(w, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
    return t;
}

// MailWndSetTitle for item windows.
void SetTitle(MailWindowState& s) {
    std::string title;
    if (s.source == kSourceInbox) {
        title = std::string(MailLoadText(IDS_INBOX_ITEM, 0)) + ControlText(s, kCtlSender);
    } else if (s.source == kSourceOutbox) {
        std::string to = ControlText(s, kCtlTo);
        size_t cut = to.find(';');
        std::string first = to.substr(0, cut);
        char text[300];
        wsprintfA(text, MailLoadText(IDS_OUTBOX_ITEM, 0), first.empty() ? MailLoadText(IDS_UNKNOWN, 1) : first.c_str());
        title = text;
        if (cut != std::string::npos) title += MailLoadText(IDS_ET_AL, 0);
    } else {
        title = MailLoadText(s.itemType ? IDS_NEW_PHONE : s.formKind == kFormMerge ? IDS_NEW_MERGE : IDS_NEW_NOTE, 0);
    }
    if (title.size() > 255) title.resize(255);
    SetWindowTextA(s.window, title.c_str());
}

void TellFrameKind(MailWindowState& s) { SendMessageA(s.frame, kFrameAccelerator, s.itemType ? 5 : 4, 0); }

// ItemReadInbox / ItemReadOutbox: the item of `key` read and shown; a
// reply or forward (open command 226, 227) becomes a composed item.
bool ReadBoxItem(MailWindowState& s, const std::string& key, int openCommand) {
    ItemBuffers buffers(true);
    if (!buffers.ok()) {
        ShowResult(s, IDS_NO_MEMORY);
        return false;
    }
    MailItemHeader* h = buffers.header();
    MailItemBody* b = buffers.body();
    int result = 0;
    if (s.source == kSourceInbox) {
        result = ItemReadInboxRecords(s.frame, key.c_str(), static_cast<UINT>(s.readMode), h, b);
    } else {
        MailFrameState* f = GetFrameState(s.frame);
        if (!f || !READ_OUTBOXITEM(f->mailbox, key.c_str(), 0, h, MAIL_HEADER_BUFFER, b, MAIL_BODY_BUFFER))
            result = IDS_NOT_READ;
    }
    if (result) {
        ShowResult(s, static_cast<UINT>(result));
        return false;
    }
    s.keyText = key;
    const bool quoting = openCommand == CMD_REPLY || openCommand == CMD_FORWARD;
    int formKind = quoting ? kFormComposed : s.formKind;
    if (!MailWndSwitchForm(s, h->type ? 1 : 0, formKind)) {
        ShowResult(s, IDS_NO_MEMORY);
        return false;
    }
    s.openCommand = openCommand;
    ItemShowRecords(s, h, b);
    if (quoting) {
        s.source = kSourceFolder;
        s.openCommand = 0;
    }
    TellFrameKind(s);
    return true;
}

void PullInside(MailWindowState& s) {
    RECT client, w;
    GetClientRect(s.mdiClient, &client);
    GetWindowRect(s.window, &w);
    MapWindowPoints(nullptr, s.mdiClient, reinterpret_cast<POINT*>(&w), 2);
    int dx = w.right > client.right ? std::min<int>(w.right - client.right, w.left) : 0;
    int dy = w.bottom > client.bottom ? std::min<int>(w.bottom - client.bottom, w.top) : 0;
    if (dx > 0 || dy > 0) SetWindowPos(s.window, nullptr, w.left - dx, w.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT OnCreate(HWND w, LPARAM lParam) {
    auto* s = new (std::nothrow) MailWindowState;
    if (!s) return -1;
    SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(s));
    s->window = w;
    s->mdiClient = GetParent(w);
    s->frame = GetParent(s->mdiClient);
    s->itemIcon = LoadIconA(Program().instance, "MailItemIcon");
    s->phoneIcon = LoadIconA(Program().instance, "MailPhoneIcon");
    s->attachList = CREATEMEMLIST();
    const MailWindowRequest* r = RequestOf(lParam);
    // Folder mode comes with the folder windows.
    if (!r || r->mode != kModeItem || !s->attachList) return -1;
    s->formKind = r->formKind == kFormShowRecords ? kFormComposed : r->formKind;
    s->readMode = r->readMode;
    s->itemType = r->itemType;
    s->openCommand = r->openCommand;
    s->source = r->source;
    MailFrameState* f = GetFrameState(s->frame);
    s->font = r->font ? r->font : (f ? f->itemFont : nullptr);
    MailWndMeasureFont(*s);
    if (!MailWndCreateControls(*s)) return -1;
    if (s->source == kSourceInbox || s->source == kSourceOutbox) {
        if (!r->keyText || !ReadBoxItem(*s, r->keyText, r->openCommand)) return -1;
    } else if (r->formKind == kFormShowRecords && r->header && r->body) {
        ItemShowRecords(*s, r->header, r->body);
    } else if (s->formKind == kFormStored) {
        return -1;  // a stored folder item comes with the folder windows
    }
    SetTitle(*s);
    if (r->x < 0 && r->y < 0) PullInside(*s);
    return 0;
}

// The controls' procedures back while they still stand, then what the
// window holds.
void OnDestroy(MailWindowState& s) {
    if (s.attachList) {
        MailAttachContext ctx = ItemAttachContext(s);
        FREE_ATTACHLIST(&ctx);
        DESTROYMEMLIST(s.attachList);
        s.attachList = nullptr;
    }
    MailWndRemoveControls(s);
    if (s.itemIcon) DestroyIcon(s.itemIcon);
    if (s.phoneIcon) DestroyIcon(s.phoneIcon);
    s.itemIcon = s.phoneIcon = nullptr;
}

void OnNcDestroy(HWND w, MailWindowState* s) {
    SetWindowLongPtrA(w, 0, 0);
    if (!s) return;
    OnDestroy(*s);  // after WM_DESTROY nothing is left to release
    delete s;
}

INT_PTR CALLBACK SaveItemProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        SetDlgItemTextA(dialog, IDC_SAVEITEM_TEXT, reinterpret_cast<const char*>(lParam));
        // Saving into a folder or a message file comes with those windows.
        EnableWindow(GetDlgItem(dialog, IDC_SAVEITEM_FILE), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_SAVEITEM_FOLDER), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_SAVEITEM_SEND), MailUserMaySend(CMD_SEND));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL: case IDNO: case IDC_SAVEITEM_SEND: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        case IDC_SAVEITEM_TEXT:
            if (MailFrameState* f = GetFrameState(GetParent(dialog)); f && f->helpStack) SHOWHELPCONTEXT(f->helpStack, 0);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

int Send(MailWindowState& s);

// ItemConfirmClose: 1 the window may close, 0 it stays.
bool ConfirmClose(MailWindowState& s) {
    if (s.formKind == kFormStored || !s.modified) return true;
    if (IsIconic(s.window)) ShowWindow(s.window, SW_RESTORE);
    SendMessageA(s.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(s.window), 0);
    const char* description =
        MailItemDescription(nullptr, nullptr, s.itemType != 0, MailWndControl(s, kCtlSubject), MailWndControl(s, kCtlCaller));
    std::string about = description ? description : "";
    char text[512];
    wsprintfA(text, MailLoadText(IDS_ITEM_MODIFIED, 1), about.c_str());
    MailFrameState* f = GetFrameState(s.frame);
    bool pushed = f && f->helpStack && PUSHHELPCONTEXT(f->helpStack, HELP_SAVE_ITEM);
    INT_PTR answer = DialogBoxParamA(Program().instance, "ZMAILSAVEITEM", s.frame, SaveItemProc,
                                     reinterpret_cast<LPARAM>(text));
    if (pushed) POPHELPCONTEXT(f->helpStack);
    switch (answer) {
    case IDNO: s.modified = false; return true;
    case IDC_SAVEITEM_SEND: {
        int result = ItemSend(s.frame, ItemMakeForm(s));
        if (result == IDS_SENT) {
            s.modified = false;
            return true;
        }
        ShowResult(s, static_cast<UINT>(result));
        return false;
    }
    default: return false;
    }
}

// Send (232 and 5) of a composed item.
int Send(MailWindowState& s) {
    int result = ItemSend(s.frame, ItemMakeForm(s));
    MailRecordCommand(s.frame, 1119);
    if (result == IDS_SENT) s.modified = false;
    if (result == IDS_SENT && GET_MAILSETTING(kSlotKeepItemAfterSend, nullptr, 0) == 0) Close(s);
    else ShowResult(s, static_cast<UINT>(result));
    return result;
}

HWND BoxWindowOf(const MailWindowState& s) {
    UINT ask = s.source == kSourceInbox ? kFrameGetInbox : kFrameGetOutbox;
    return reinterpret_cast<HWND>(SendMessageA(s.frame, ask, 0, 0));
}

// ItemNext / ItemPrevious of an Inbox or Outbox item.
void Step(MailWindowState& s, bool next) {
    if (s.source != kSourceInbox && s.source != kSourceOutbox) {
        MessageBeep(0);
        return;
    }
    Hourglass wait;
    HWND box = BoxWindowOf(s);
    if (!box) return;
    auto* handed = reinterpret_cast<const char*>(
        SendMessageA(box, next ? kChildNextKey : kChildPreviousKey, 0, reinterpret_cast<LPARAM>(s.keyText.c_str())));
    std::string key = handed ? std::string(handed, strnlen(handed, MAIL_KEY_MAX)) : std::string();
    if (key.empty() || key == s.keyText) {
        ShowResult(s, next ? IDS_NO_NEXT : IDS_NO_PREVIOUS);
        return;
    }
    if (ReadBoxItem(s, key, s.source == kSourceOutbox ? s.openCommand : 0)) SetTitle(s);
}

// ItemDelete of an Inbox or Outbox item.
UINT Delete(MailWindowState& s) {
    if (s.source != kSourceInbox && s.source != kSourceOutbox) return IDS_NOT_DELETED;
    HWND box = BoxWindowOf(s);
    if (s.keyText.empty() || !box) return IDS_NOT_DELETED;
    auto result = static_cast<UINT>(SendMessageA(box, kChildDeleteKey, 0, reinterpret_cast<LPARAM>(s.keyText.c_str())));
    if (result == IDS_DONE) PostMessageA(s.window, WM_COMMAND, CMD_CANCEL_ITEM, 0);
    return result;
}

// Reply or forward of the shown Inbox or Outbox item: this window becomes it.
void Quote(MailWindowState& s, int command) {
    if (s.source != kSourceInbox && s.source != kSourceOutbox) {
        MessageBeep(0);
        return;
    }
    if (ReadBoxItem(s, s.keyText, command)) SetTitle(s);
    MailRecordCommand(s.frame, command == CMD_REPLY ? 1113 : 1114);
}

void Addresses(MailWindowState& s, int id) {
    MailFrameState* f = GetFrameState(s.frame);
    const char* dir = FrameGetMailPrefText(s.frame, kPrefMailDirectory);
    if (CHOOSE_ADDRESSES(s.frame, f ? f->helpStack : nullptr, static_cast<DWORD>(CMD_ADDRESS_BOOK), 0,
                         MailWndControl(s, kCtlTo), MailWndControl(s, kCtlCc), MailWndControl(s, kCtlBcc),
                         dir ? dir : "", s.formKind == kFormMerge ? 1 : 0, f ? f->mailContext : 0))
        s.modified = true;
    if (HWND list = MailWndControl(s, id == kCtlToButton ? kCtlTo : id == kCtlCcButton ? kCtlCc : kCtlBcc))
        SetFocus(list);
}

void TextNotice(MailWindowState& s, WPARAM wParam, LPARAM lParam) {
    EditBoxNotice* n = EditBoxNoticeOf(lParam);
    if (!n) return;
    MailAttachContext ctx = ItemAttachContext(s);
    ctx.value = n->value;
    switch (EditBoxNoticeCode(wParam)) {
    case EBN_CHANGE:
        if (!s.loading) s.modified = true;
        break;
    case EBN_ITEMDELETE: n->reply = static_cast<WORD>(REMOVE_ATTACHMENT(&ctx)); break;
    case EBN_ITEMACTIVATE: SHOW_ATTACHMENTS(&ctx); break;
    default: break;
    }
}

void Focus(MailWindowState& s, int id) {
    if (HWND w = MailWndControl(s, id)) SetFocus(w);
}

void Click(MailWindowState& s, int id) {
    HWND w = MailWndControl(s, id);
    if (!w) return;
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(w, WM_LBUTTONUP, 0, 0);
}

LRESULT OnCommand(MailWindowState& s, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case CMD_SEND: case kCtlSend:
        if (s.formKind == kFormStored) MessageBeep(0);
        else if (MailUserMaySend(CMD_SEND)) Send(s);
        return 0;
    case CMD_DELETE: case kCtlDelete: {
        UINT result = Delete(s);
        ShowResult(s, result);
        if (result == IDS_DONE) MailRecordCommand(s.frame, 1118);
        return 0;
    }
    case CMD_CANCEL_ITEM: case kCmdClose: Close(s); return 0;
    case CMD_NEXT_ITEM: case kCtlNext: Step(s, true); MailRecordCommand(s.frame, 1111); return 0;
    case CMD_PREVIOUS_ITEM: case kCtlPrevious: Step(s, false); MailRecordCommand(s.frame, 1112); return 0;
    case CMD_REPLY: case CMD_FORWARD: Quote(s, id); return 0;
    case CMD_ATTACH: case kCtlAttachments: {
        MailAttachContext ctx = ItemAttachContext(s);
        if (SHOW_ATTACHMENTS(&ctx) && s.formKind != kFormStored) s.modified = true;
        return 0;
    }
    case kCtlToButton: case kCtlCcButton: case kCtlBccButton: Addresses(s, id); return 0;
    case kCtlText: TextNotice(s, wParam, lParam); return 0;
    case CMD_CUT: case CMD_COPY: case CMD_PASTE:
        ItemEdit(s, id);
        MailRecordCommand(s.frame, static_cast<uint32_t>(1100 + id - CMD_CUT));
        return 0;
    case 551: Click(s, kCtlReceipt); return 0;
    case 656: Focus(s, kCtlSubject); return 0;
    case 657: Focus(s, kCtlDate); return 0;
    case 734: Focus(s, kCtlSender); return 0;
    case 722: case 723: case 724: {
        int button = kCtlToButton + (id - 722);
        if (MailWndControl(s, button)) OnCommand(s, static_cast<WPARAM>(button), 0);
        else Focus(s, kCtlTo + (id - 722));
        return 0;
    }
    case 725: Click(s, kCtlPleaseCall); return 0;
    case 726: Click(s, kCtlUrgent); return 0;
    case 727: Click(s, kCtlReturned); return 0;
    case 728: Click(s, kCtlWillCall); return 0;
    case 729: case 730: case 731: Focus(s, kCtlCaller + (id - 729)); return 0;
    default: break;
    }
    if (id >= kCtlTo && id <= kCtlPhone && code == EN_CHANGE && !s.loading) s.modified = true;
    else if (((id >= kCtlPleaseCall && id <= kCtlWillCall) || id == kCtlReceipt) && code == BN_CLICKED && !s.loading)
        s.modified = true;
    else if (id == CMD_READ || id == CMD_LIST || id == CMD_MOVE || id == CMD_SAVE) MessageBeep(0);
    return 0;
}

void OnPaint(MailWindowState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(s.window, &ps);
    if (IsIconic(s.window)) {
        RECT r;
        GetClientRect(s.window, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_APPWORKSPACE));
        if (HICON icon = s.itemType ? s.phoneIcon : s.itemIcon) DrawIcon(dc, 0, 0, icon);
    } else {
        MailWndPaint(s, dc);
    }
    EndPaint(s.window, &ps);
}

void OnWindowPosChanged(MailWindowState& s) {
    s.iconic = IsIconic(s.window) != FALSE;
    if (!s.iconic && !IsZoomed(s.window)) GetWindowRect(s.window, &s.rest);
    if (!s.iconic) MailWndLayout(s);
}

void OnSetFont(MailWindowState& s, HFONT font) {
    s.font = font;
    MailWndMeasureFont(s);
    for (ControlSlot& slot : s.slots)
        if (slot.window) SendMessageA(slot.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    MailWndLayout(s);
}

void OnActivate(MailWindowState& s, HWND activated) {
    if (activated == s.window) TellFrameKind(s);
    MailFrameSetStatusPane(s.frame, kPaneCount, 0, nullptr);
}

// Check boxes ask for their colours as statics do.
bool IsButton(HWND control) {
    char cls[16] = "";
    GetClassNameA(control, cls, sizeof cls);
    return lstrcmpiA(cls, "Button") == 0;
}

int KindOf(const MailWindowState& s) {
    if (s.source == kSourceInbox) return kKindInboxItem;
    if (s.source == kSourceOutbox) return kKindOutboxItem;
    if (s.formKind == kFormStored) return kKindFolderItem;
    return s.formKind == kFormMerge ? kKindMergeNote : kKindComposing;
}

int HelpOf(const MailWindowState& s) {
    if (s.source == kSourceInbox) return HELP_INBOX_ITEM;
    if (s.source == kSourceOutbox) return HELP_OUTBOX_ITEM;
    if (s.formKind == kFormStored) return HELP_STORED_ITEM;
    return s.itemType ? HELP_PHONE : HELP_NOTE;
}

}  // namespace

MailWindowState* MailWndState(HWND w) {
    return w ? reinterpret_cast<MailWindowState*>(GetWindowLongPtrA(w, 0)) : nullptr;
}

extern "C" LRESULT CALLBACK MAILFOLDWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    MailWindowState* s = MailWndState(w);
    if (msg == WM_CREATE) return OnCreate(w, lParam);
    if (msg == WM_NCDESTROY) {
        OnNcDestroy(w, s);
        return DefMDIChildProcA(w, msg, wParam, lParam);
    }
    if (!s) return DefMDIChildProcA(w, msg, wParam, lParam);
    switch (msg) {
    case WM_SETFOCUS:
        if (!s->switching) {
            HWND to = s->focusControl ? s->focusControl : MailWndControl(*s, kCtlText);
            if (to) SetFocus(to);
        }
        return 0;
    case WM_DESTROY: OnDestroy(*s); break;
    case WM_PAINT: OnPaint(*s); return 0;
    case WM_ERASEBKGND:
        if (IsIconic(w)) return 1;
        break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        if (IsButton(reinterpret_cast<HWND>(lParam))) {
            SetBkColor(reinterpret_cast<HDC>(wParam), RGB(192, 192, 192));
            return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
        }
        break;
    case WM_CLOSE:
        if (ConfirmClose(*s)) Close(*s);
        return 0;
    case WM_SETFONT: OnSetFont(*s, reinterpret_cast<HFONT>(wParam)); return 0;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(*s); break;
    case WM_MOUSEMOVE: MailFrameSetStatusText(s->frame, 0); return 0;
    case WM_COMMAND: return OnCommand(*s, wParam, lParam);
    case WM_MDIACTIVATE: OnActivate(*s, reinterpret_cast<HWND>(lParam)); break;
    case kChildType: return kTypeItem;
    case kChildFocusMove: MailWndMoveFocus(*s, reinterpret_cast<HWND>(lParam), wParam != 0); return 0;
    case kChildSortCommand: return 0;
    case kChildChange: return 0;  // only folder windows act on change notices
    case kChildKind: return KindOf(*s);
    case kChildEditPossible: return ItemCanEdit(*s, static_cast<int>(wParam)) ? 1 : 0;
    case kChildShowsFolder: return 0;
    case kChildWindowList: return static_cast<LRESULT>(wParam);
    case kChildHelpContext: return HelpOf(*s);
    case kChildMayClose: return ConfirmClose(*s) ? 1 : 0;
    case kChildShowsPhone: return s->itemType ? 1 : 0;
    default: break;
    }
    return DefMDIChildProcA(w, msg, wParam, lParam);
}

bool MailWndRegister(HINSTANCE instance) {
    WNDCLASSA c = {};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = MAILFOLDWNDPROC;
    c.cbWndExtra = sizeof(LONG_PTR);
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.lpszClassName = kFoldClass;
    return RegisterClassA(&c) != 0;
}

HWND MailWndOpen(HINSTANCE instance, HWND mdiClient, const MailWindowRequest& r) {
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = kFoldClass;
    mcs.szTitle = kFoldClass;
    mcs.hOwner = instance;
    HWND frame = GetParent(mdiClient);
    auto setting = [&](int index, int fallback) {
        int32_t v = FrameGetMailPref(frame, index);
        return v > 0 ? static_cast<int>(v) : fallback;
    };
    const bool item = r.mode == kModeItem;
    mcs.x = r.x < 0 ? CW_USEDEFAULT : r.x;
    mcs.y = r.y < 0 ? CW_USEDEFAULT : r.y;
    mcs.cx = item ? setting(kPrefItemWidth, CW_USEDEFAULT)
                  : (r.width < 0 ? setting(kPrefFolderWidth, CW_USEDEFAULT) : r.width);
    mcs.cy = item ? setting(kPrefItemHeight, CW_USEDEFAULT)
                  : (r.height < 0 ? setting(kPrefFolderHeight, CW_USEDEFAULT) : r.height);
    mcs.style = WS_CHILD | WS_VISIBLE | (r.minimised ? WS_MINIMIZE : 0);
    mcs.lParam = reinterpret_cast<LPARAM>(&r);
    return reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

HWND MailOpenItemWindow(HWND frame, int kind, MailItemHeader* header, MailItemBody* body) {
    MailFrameState* f = GetFrameState(frame);
    if (!f) return nullptr;
    MailWindowRequest r;
    r.itemType = kind;
    r.font = f->itemFont;
    if (header && body) {
        r.formKind = kFormShowRecords;
        r.header = header;
        r.body = body;
    }
    return MailWndOpen(Program().instance, f->mdiClient, r);
}

bool MailOpenHandedItem(HWND frame, HGLOBAL event) {
    if (!event) return false;
    bool opened = false;
    const SIZE_T size = GlobalSize(event);
    if (const auto* data = static_cast<const uint8_t*>(GlobalLock(event))) {
        if (size >= suitemsg::HistoryEventHeader::kSize && suitemsg::HistoryEventSize(data) <= size) {
            const uint8_t* item = data + suitemsg::HistoryEventHeader::kSize;
            const size_t length = codec::get<suitemsg::HistoryEventHeader::DataLength>(data);
            const size_t text = strnlen(reinterpret_cast<const char*>(item), length);
            MailItemHeader* h = nullptr;
            MailItemBody* b = nullptr;
            if (text + 1 < length &&
                UNPACK_MAILITEM(item + text + 1, static_cast<DWORD>(length - text - 1), &h, &b)) {
                opened = MailOpenItemWindow(frame, h->type ? 1 : 0, h, b) != nullptr;
                FREE_UNPACKEDMAIL(item + text + 1);
            }
        }
        GlobalUnlock(event);
    }
    GlobalFree(event);
    return opened;
}

}  // namespace zmail
