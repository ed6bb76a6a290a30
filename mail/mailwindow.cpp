// MailFoldWClass: the mail window. In folder mode it shows a folder's items
// in a table (folderwindow.cpp); in item mode one note or phone message in
// an item form, composed (New Note, a reply, a forward) or stored (an Inbox,
// Outbox or folder item, read only), with sending, stepping to the next and
// previous item, deleting, saving into a folder and the close question.
#include "mail/mailwindow.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "controls/cvnctl_editbox.h"
#include "controls/cvnctl_table.h"
#include "mail/common.h"
#include "mail/folderitems.h"
#include "mail/folderopen.h"
#include "mail/filter.h"
#include "mail/folderwindow.h"
#include "mail/contactlink.h"
#include "mail/frame.h"
#include "mail/itemcommands.h"
#include "mail/itemread.h"
#include "mail/logic/settings.h"
#include "mail/macro.h"
#include "mail/mailboxes.h"
#include "mail/mailtable.h"
#include "mail/mergesend.h"
#include "mail/msgfile.h"
#include "mail/picture.h"
#include "mail/print.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "mail/send.h"
#include "mail/spell.h"
#include "platform/cvndlg.h"

namespace zmail {

namespace {

// Setting slot read after a successful send by Send and MailWndMergeSend: 0 closes the item
// window, any other value leaves it open and passes the result to ShowResult.
constexpr int kSlotKeepItemAfterSend = 56;
// Answered like CMD_CANCEL_ITEM in folder mode and in item mode.
constexpr int kCmdClose = 6;

// For an MDI child, lpCreateParams points to the MDICREATESTRUCT of WM_MDICREATE, and that
// structure's lParam carries the request from MailWndOpen. A null at either step gives null, and
// OnCreate then falls back to its defaults. The request belongs to the opener, so OnCreate must
// take what it needs before it returns.
const MailWindowRequest* RequestOf(LPARAM lParam) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    const auto* mcs = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
    return mcs ? reinterpret_cast<const MailWindowRequest*>(mcs->lParam) : nullptr;
}

// Done, cancelled and 0 stay silent, so command handlers can pass their result straight in without
// sorting out the cases that need no message.
void ShowResult(MailWindowState& s, UINT result) {
    if (result == IDS_DONE || result == IDS_CANCELLED || result == 0) return;
    MailFrameMessageBox(s.frame, result, 0);
}

void Close(MailWindowState& s) { MailWndClose(s); }

// The buffer gets one character more than the text for the terminator, which the resize cuts off
// again: a text of 5 is read through 6 bytes and returned with length 5. A control the present
// form lacks gives an empty string.
std::string ControlText(const MailWindowState& s, int id) {
    HWND w = MailWndControl(s, id);
    if (!w) return {};
    int n = GetWindowTextLengthA(w);
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(w, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
    return t;
}

void TellFrameKind(MailWindowState& s);

}  // namespace

// The source is tested before the form kind because an Inbox or Outbox item also stands in a
// stored form; testing the form first would give it a folder item's title. A reply or forward has
// had its source reset by ReadBoxItem and so reaches the last branch.
void MailWndSetTitle(MailWindowState& s) {
    std::string title;
    if (s.mode == kModeFolder) {
        title = FolderWndTitle(s);
    } else if (s.source == kSourceInbox) {
        title = std::string(MailLoadText(IDS_INBOX_ITEM, 0)) + ControlText(s, kCtlSender);
    } else if (s.source == kSourceOutbox) {
        std::string to = ControlText(s, kCtlTo);
        // With "Ann; Bob" the cut is 3, the title names "Ann" and the text IDS_ET_AL follows.
        // Without a semicolon the cut is npos, so substr returns the whole field and nothing is
        // appended.
        size_t cut = to.find(';');
        std::string first = to.substr(0, cut);
        char text[300];
        wsprintfA(text, MailLoadText(IDS_OUTBOX_ITEM, 0), first.empty() ? MailLoadText(IDS_UNKNOWN, 1) : first.c_str());
        title = text;
        if (cut != std::string::npos) title += MailLoadText(IDS_ET_AL, 0);
    } else if (s.formKind == kFormStored) {
        title = FolderItemTitlePrefix(s) + ControlText(s, kCtlSubject);
    } else {
        title = MailLoadText(s.itemType ? IDS_NEW_PHONE : s.formKind == kFormMerge ? IDS_NEW_MERGE : IDS_NEW_NOTE, 0);
    }
    if (title.size() > 255) title.resize(255);
    SetWindowTextA(s.window, title.c_str());
}

namespace {

void SetTitle(MailWindowState& s) { MailWndSetTitle(s); }

// Sends 3 for a folder list, 4 for a note and 5 for a phone message. It reads mode and itemType
// from the state, so callers set both before calling it.
void TellFrameKind(MailWindowState& s) {
    SendMessageA(s.frame, kFrameAccelerator, s.mode == kModeFolder ? 3 : s.itemType ? 5 : 4, 0);
}

// A folder item read with the folder of the window's record, opened for the
// read (a private folder's password is lent by a window that shows it).
bool ReadFromRecord(MailWindowState& s, DWORD key) {
    // The folder is opened for this one read and its handle is not stored in s.folder. Failure
    // leaves the reason on screen, and OnCreate turns it into a failed window creation.
    FolderOpenResult opened = FolderOpenChecked(s.frame, s.folderRecord);
    if (opened.result != 1) {
        // Result 0 is treated as a cancelled opening and stays silent through ShowResult; a
        // password error gets its own text, and other failures are reported as a missing folder.
        ShowResult(s, opened.result == 0 ? IDS_CANCELLED : opened.result == MAIL_ERR_PASSWORD ? SendResultText(opened.result) : IDS_NO_FOLDER);
        return false;
    }
    ItemBuffers buffers(true);
    int result = buffers.ok() ? ItemReadFolderRecords(opened.folder, key, buffers.header(), MAIL_HEADER_BUFFER,
                                                      buffers.body(), MAIL_BODY_BUFFER)
                              : IDS_NO_MEMORY;
    // Closed before the result is looked at, so success and failure both release the handle. The
    // records already sit in the buffers, and showing them needs no open folder.
    CLOSE_FOLDER(opened.folder);
    if (result) {
        ShowResult(s, static_cast<UINT>(result));
        return false;
    }
    MailItemHeader* h = buffers.header();
    // The form must match the item's type before ItemShowRecords runs, since the note and the
    // phone form have different controls to fill.
    if (!MailWndSwitchForm(s, h->type ? 1 : 0, s.formKind)) return false;
    ItemShowRecords(s, h, buffers.body());
    return true;
}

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
    // 0 means read. The Inbox reader returns a text id itself, while the Outbox call gives just
    // true or false, so its failure is mapped to IDS_NOT_READ.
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
    // Set once the read has succeeded: when stepping to an unreadable item fails, the window keeps
    // the key of the item it still shows, and the next step starts from there.
    s.keyText = key;
    const bool quoting = openCommand == CMD_REPLY || openCommand == CMD_FORWARD;
    int formKind = quoting ? kFormComposed : s.formKind;
    if (!MailWndSwitchForm(s, h->type ? 1 : 0, formKind)) {
        ShowResult(s, IDS_NO_MEMORY);
        return false;
    }
    // The command is in the state while ItemShowRecords fills the form, and for a reply or forward
    // it is cleared afterwards.
    s.openCommand = openCommand;
    ItemShowRecords(s, h, b);
    if (quoting) {
        // The new item no longer belongs to the box. With this source KindOf reports it as being
        // composed, Step and Delete do not act on the original, and the title becomes that of a
        // new item.
        s.source = kSourceFolder;
        s.openCommand = 0;
    }
    TellFrameKind(s);
    return true;
}

// Moves the window left and up by the amount it hangs over the client area, but not past the left
// or top edge. With a client width of 800, a window from 700 to 900 moves by 100 to 600; one from
// 50 to 900 moves by 50 to 0 and still overhangs. The size stays as it is.
void PullInside(MailWindowState& s) {
    RECT client, w;
    GetClientRect(s.mdiClient, &client);
    GetWindowRect(s.window, &w);
    MapWindowPoints(nullptr, s.mdiClient, reinterpret_cast<POINT*>(&w), 2);
    int dx = w.right > client.right ? std::min<int>(w.right - client.right, w.left) : 0;
    int dy = w.bottom > client.bottom ? std::min<int>(w.bottom - client.bottom, w.top) : 0;
    if (dx > 0 || dy > 0) SetWindowPos(s.window, nullptr, w.left - dx, w.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Returning -1 makes the system destroy the window. The state is put in word 0 before anything
// else is acquired, so the destroy messages find it and release whatever was made up to that
// point; the early returns therefore need no cleanup of their own.
LRESULT OnCreate(HWND w, LPARAM lParam) {
    auto* s = new (std::nothrow) MailWindowState;
    if (!s) return -1;
    SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(s));
    s->window = w;
    // The parent of an MDI child is the MDI client window, and the frame is the parent of that.
    s->mdiClient = GetParent(w);
    s->frame = GetParent(s->mdiClient);
    s->folderIcon = LoadIconA(Program().instance, "MailFoldIcon");
    s->lockIcon = LoadIconA(Program().instance, "MailLockIcon");
    s->itemIcon = LoadIconA(Program().instance, "MailItemIcon");
    s->phoneIcon = LoadIconA(Program().instance, "MailPhoneIcon");
    s->attachList = CREATEMEMLIST();
    if (!s->attachList) return -1;
    MailWindowRequest defaults;
    defaults.mode = kModeFolder;
    defaults.formKind = kFormStored;
    const MailWindowRequest* given = RequestOf(lParam);
    const MailWindowRequest& r = given ? *given : defaults;
    s->mode = r.mode == kModeItem ? kModeItem : kModeFolder;
    // kFormShowRecords exists in the request alone: the window itself is a composed form, and the
    // records handed along are filled in further down.
    s->formKind = r.formKind == kFormShowRecords ? kFormComposed : r.formKind;
    s->readMode = r.readMode;
    s->itemType = r.itemType;
    s->openCommand = r.openCommand;
    s->source = r.source;
    MailFrameState* f = GetFrameState(s->frame);
    // The font is settled and measured before the table or the controls are created, so that both
    // creation functions find it in the state.
    s->font = r.font ? r.font : (f ? f->itemFont : nullptr);
    MailWndMeasureFont(*s);
    if (s->mode == kModeFolder ? !FolderWndCreateTable(*s) : !MailWndCreateControls(*s)) return -1;
    // Without a request the window stays an empty folder window until a folder is handed to it by
    // message.
    if (!given) return 0;
    // A window made minimised keeps the placement it was asked for.
    if (r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0) s->rest = {r.x, r.y, r.x + r.width, r.y + r.height};
    // A box item is identified by its key text. Without a key, or when the read fails, there would
    // be nothing to show, so the creation fails as a whole.
    if (s->source == kSourceInbox || s->source == kSourceOutbox) {
        if (!r.keyText || !ReadBoxItem(*s, r.keyText, r.openCommand)) return -1;
    } else if (r.formKind == kFormShowRecords && r.header && r.body) {
        ItemShowRecords(*s, r.header, r.body);
    } else {
        s->itemKey = r.itemKey;
        if (r.folderRecord) std::memcpy(s->folderRecord, r.folderRecord, MAIL_FOLDERRECORD_SIZE);
        // An item window with a folder record, or with a stored form, has to load its item here,
        // and a missing record then fails the creation. A new note has neither, so nothing is read
        // for it.
        const bool fromFolder = s->mode == kModeItem && (r.folderRecord || s->formKind == kFormStored);
        if (fromFolder && (!r.folderRecord || !ReadFromRecord(*s, r.itemKey))) return -1;
        // The refresh is put off until the window is first shown larger than an icon;
        // OnWindowPosChanged then posts it.
        if (r.minimised) s->fillPending = true;
        if (s->formKind != kFormStored || s->openCommand == CMD_SEND) s->openCommand = 0;
        // An item composed from a stored one is a new item, so it must not keep the key of the one
        // it came from.
        if (s->mode == kModeItem && s->formKind != kFormStored) s->itemKey = 0;
    }
    SetTitle(*s);
    // Negative coordinates let the system place the window, and that place may hang over the
    // client area's edge. A position the caller asked for is left alone.
    if (r.x < 0 && r.y < 0) PullInside(*s);
    return 0;
}

// The controls' procedures back while they still stand, then what the
// window holds.
void OnDestroy(MailWindowState& s) {
    // Runs on WM_DESTROY and again from OnNcDestroy, so the list, icons and folder handle are
    // cleared after their release. A resource added here needs the same treatment, or the second
    // run would release it twice.
    MailSpellCheckEnd(s);
    ItemContactUnlink(s);
    if (s.attachList) {
        MailAttachContext ctx = ItemAttachContext(s);
        // The attachments are freed while their list still exists; the context built just above is
        // taken from the state that holds the list.
        FREE_ATTACHLIST(&ctx);
        DESTROYMEMLIST(s.attachList);
        s.attachList = nullptr;
    }
    MailWndRemoveControls(s, true);
    for (HICON* icon : {&s.folderIcon, &s.lockIcon, &s.itemIcon, &s.phoneIcon}) {
        if (*icon) DestroyIcon(*icon);
        *icon = nullptr;
    }
    if (s.folder) CLOSE_FOLDER(s.folder);
    s.folder = 0;
}

void OnNcDestroy(HWND w, MailWindowState* s) {
    // Word 0 is emptied before the release starts. A message that arrives meanwhile finds no state
    // and goes to the default procedure instead of using a half-released one.
    SetWindowLongPtrA(w, 0, 0);
    if (!s) return;
    OnDestroy(*s);  // after WM_DESTROY nothing is left to release
    delete s;
}

// The buttons end the dialog with their own control id, and ConfirmClose switches on that value. A
// new button therefore needs a case in both places. The lParam is the question's text, owned by
// ConfirmClose for as long as the dialog runs.
INT_PTR CALLBACK SaveItemProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        SetDlgItemTextA(dialog, IDC_SAVEITEM_TEXT, reinterpret_cast<const char*>(lParam));
        EnableWindow(GetDlgItem(dialog, IDC_SAVEITEM_SEND), MailUserMaySend(CMD_SEND));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL: case IDNO: case IDC_SAVEITEM_SEND: case IDC_SAVEITEM_FOLDER: case IDC_SAVEITEM_FILE:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case IDC_SAVEITEM_TEXT:
            // The dialog is opened with the frame as its owner, so GetParent leads to the frame's
            // state and the help stack onto which ConfirmClose pushed this question's context.
            if (MailFrameState* f = GetFrameState(GetParent(dialog)); f && f->helpStack) SHOWHELPCONTEXT(f->helpStack, 0);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

int Send(MailWindowState& s);

// Print (205) of the item in the form.
UINT PrintItem(MailWindowState& s) {
    // The callback supplies records for n = 0 and refuses further ones, so one item is printed.
    // The records are built from the controls, which means unsaved changes are printed too; a
    // failed build also returns false.
    return MailPrintRecords(s.frame, true, [&](int n, MailItemHeader* h, MailItemBody* b) {
        if (n > 0) return false;
        MailFormRecord form = ItemMakeForm(s);
        return BUILD_ITEMBODY(&form, b, MAIL_BODY_BUFFER, MAIL_BUILD_SAVE) &&
               BUILD_ITEMHEADER(&form, h, MAIL_HEADER_BUFFER, MAIL_BUILD_SAVE);
    });
}

// ItemConfirmClose: 1 the window may close, 0 it stays.
// A close asked while its question is open is refused: that question
// decides.
bool ConfirmClose(MailWindowState& s) {
    if (s.asking) return false;
    // Nothing can be lost in a folder list, a stored item or an unchanged form, so these close
    // without a question.
    if (s.mode == kModeFolder || s.formKind == kFormStored || !s.modified) return true;
    // The window is restored and activated first, so that the question appears over the item it is
    // about.
    if (IsIconic(s.window)) ShowWindow(s.window, SW_RESTORE);
    SendMessageA(s.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(s.window), 0);
    const char* description =
        MailItemDescription(nullptr, nullptr, s.itemType != 0, MailWndControl(s, kCtlSubject), MailWndControl(s, kCtlCaller));
    std::string about = description ? description : "";
    char text[512];
    wsprintfA(text, MailLoadText(IDS_ITEM_MODIFIED, 1), about.c_str());
    MailFrameState* f = GetFrameState(s.frame);
    // Remembered so that the pop below happens just when this push succeeded and the help stack
    // stays balanced.
    bool pushed = f && f->helpStack && PUSHHELPCONTEXT(f->helpStack, HELP_SAVE_ITEM);
    // The dialog runs its own message loop, so other close requests can arrive before it returns.
    // While the flag is set, ConfirmClose refuses them and kChildHeld reports the window as busy.
    s.asking = true;
    INT_PTR answer = DialogBoxParamA(Program().instance, "ZMAILSAVEITEM", s.frame, SaveItemProc,
                                     reinterpret_cast<LPARAM>(text));
    s.asking = false;
    if (pushed) POPHELPCONTEXT(f->helpStack);
    switch (answer) {
    // The flag is cleared so that a later close request for this window does not ask the same
    // question again.
    case IDNO: s.modified = false; return true;
    case IDC_SAVEITEM_FOLDER: {
        UINT result = ItemSaveToFolder(s, nullptr);
        if (result == IDS_SAVED) {
            s.modified = false;
            return true;
        }
        ShowResult(s, result);
        return false;
    }
    case IDC_SAVEITEM_FILE: {
        UINT result = ItemSaveToFileDialog(s, false);
        ShowResult(s, result);
        // Both conditions are needed: the file must have been written, and the save must have left
        // the item unmodified. Otherwise the window stays open with the item in it.
        return result == IDS_DONE && !s.modified;
    }
    case IDC_SAVEITEM_SEND: {
        // Calls ItemSend directly and not Send, because the caller closes the window on true; Send
        // would consult the setting and post a close of its own.
        int result = ItemSend(s.frame, ItemMakeForm(s));
        if (result == IDS_SENT) {
            s.modified = false;
            return true;
        }
        ShowResult(s, static_cast<UINT>(result));
        return false;
    }
    // Cancel lands here, and so does a dialog that could not be created, so in doubt the window
    // stays open and the item is kept.
    default: return false;
    }
}

// Send (232 and 5) of a composed item.
int Send(MailWindowState& s) {
    // The macro command is recorded whatever the outcome, whereas MailWndMergeSend records its own
    // after success alone. The modified flag falls on success, so closing afterwards asks nothing.
    int result = ItemSend(s.frame, ItemMakeForm(s));
    MailRecordCommand(s.frame, 1119);
    if (result == IDS_SENT) s.modified = false;
    // Close posts its message, so the state is still valid for the return below and for the
    // caller.
    if (result == IDS_SENT && GET_MAILSETTING(kSlotKeepItemAfterSend, nullptr, 0) == 0) Close(s);
    else ShowResult(s, static_cast<UINT>(result));
    return result;
}

}  // namespace

// Merge Send (233, and Send on a merge note).
int MailWndMergeSend(MailWindowState& s) {
    // The modified flag is cleared before the close, and a failed merge leaves it set, so the item
    // still gets the close question later.
    int result = ItemMergeSend(s);
    if (result == IDS_SENT) {
        MailRecordCommand(s.frame, 1120);
        s.modified = false;
    }
    if (result == IDS_SENT && GET_MAILSETTING(kSlotKeepItemAfterSend, nullptr, 0) == 0) Close(s);
    else ShowResult(s, static_cast<UINT>(result));
    return result;
}

namespace {

HWND BoxWindowOf(const MailWindowState& s) {
    // A source other than the Inbox is taken for the Outbox, so callers must rule out folder items
    // first, as Step and Delete do. They also expect a null window.
    UINT ask = s.source == kSourceInbox ? kFrameGetInbox : kFrameGetOutbox;
    return reinterpret_cast<HWND>(SendMessageA(s.frame, ask, 0, 0));
}

// The folder table's row after (before) the shown item, wrapping around.
DWORD NeighbourRow(const MailWindowState& s, bool next) {
    HWND table = MailWndControl(s, kCtlTable);
    int count = table ? static_cast<int>(SendMessageA(table, TBL_GETCOUNT, 0, 0)) : 0;
    int row = table ? static_cast<int>(SendMessageA(table, TBL_FINDROWDATA, 0, static_cast<LPARAM>(s.itemKey))) : -1;
    // With a single row, or when the shown item is no longer in the table, there is no neighbour,
    // and 0 tells Step so.
    if (count <= 1 || row < 0) return 0;
    // Adding count - 1 steps back without going negative. With 5 rows, next from row 4 gives 5 % 5
    // = 0, and previous from row 0 gives 4 % 5 = 4.
    row = next ? (row + 1) % count : (row + count - 1) % count;
    // The hidden table's selection follows the shown item, so that going back to the list finds it
    // selected.
    SendMessageA(table, TBL_SELECTONLY, static_cast<WPARAM>(row), 0);
    return static_cast<DWORD>(SendMessageA(table, TBL_GETROWDATA, static_cast<WPARAM>(row), 0));
}

// ItemNext / ItemPrevious.
void Step(MailWindowState& s, bool next) {
    // Stepping within a folder needs the held folder handle as well as the table. A folder item
    // read through its record without such a handle falls through to the beep, as does an item
    // being composed.
    if (s.mode == kModeItem && s.source == kSourceFolder && s.folder && s.formKind == kFormStored) {
        DWORD key = NeighbourRow(s, next);
        if (!key) ShowResult(s, next ? IDS_NO_NEXT : IDS_NO_PREVIOUS);
        else MailWndReadFolderItem(s, key);
        return;
    }
    if (s.source != kSourceInbox && s.source != kSourceOutbox) {
        MessageBeep(0);
        return;
    }
    Hourglass wait;
    HWND box = BoxWindowOf(s);
    if (!box) return;
    auto* handed = reinterpret_cast<const char*>(
        SendMessageA(box, next ? kChildNextKey : kChildPreviousKey, 0, reinterpret_cast<LPARAM>(s.keyText.c_str())));
    // The pointer belongs to the box window and holds until it hands out the next key, so the text
    // is copied at once, reading at most MAIL_KEY_MAX characters.
    std::string key = handed ? std::string(handed, strnlen(handed, MAIL_KEY_MAX)) : std::string();
    // Box neighbours wrap around, so getting the same key back means that the box holds no other
    // item.
    if (key.empty() || key == s.keyText) {
        ShowResult(s, next ? IDS_NO_NEXT : IDS_NO_PREVIOUS);
        return;
    }
    // In the Outbox the command the window was opened with carries over to the next item; in the
    // Inbox the item is read with command 0.
    if (ReadBoxItem(s, key, s.source == kSourceOutbox ? s.openCommand : 0)) SetTitle(s);
}

void ShowList(MailWindowState& s);

// ItemDelete of the shown item: a folder item goes from every window of
// its folder and this one shows the list again.
UINT Delete(MailWindowState& s) {
    if (s.source == kSourceFolder && s.folder && s.itemKey) {
        // The key is kept apart because the notice must still name the deleted item, whatever
        // happens to the state on the way. The other windows are told after the records are really
        // gone.
        DWORD key = s.itemKey;
        if (int r = ItemDeleteFolderRecords(s.folder, key)) return static_cast<UINT>(r);
        MailNotifyFolder(s.frame, kNoticeDeleted, key, s.folderRecord);
        ShowList(s);
        return IDS_DONE;
    }
    if (s.source != kSourceInbox && s.source != kSourceOutbox) return IDS_NOT_DELETED;
    HWND box = BoxWindowOf(s);
    if (s.keyText.empty() || !box) return IDS_NOT_DELETED;
    auto result = static_cast<UINT>(SendMessageA(box, kChildDeleteKey, 0, reinterpret_cast<LPARAM>(s.keyText.c_str())));
    // The close is posted, not called, so that OnCommand can still show and record the result with
    // a valid state.
    if (result == IDS_DONE) PostMessageA(s.window, WM_COMMAND, CMD_CANCEL_ITEM, 0);
    return result;
}

// List: a folder item shown in place goes back to its folder's table.
void ShowList(MailWindowState& s) {
    // Undoes MailWndReadFolderItem. It needs item mode, the folder source and a table still
    // present beneath the form; a window created straight on an item has no table to return to and
    // beeps.
    HWND table = MailWndControl(s, kCtlTable);
    if (s.mode != kModeItem || s.source != kSourceFolder || !table) {
        MessageBeep(0);
        return;
    }
    // Removing the focused control can send the focus back to this window. The flag stops
    // WM_SETFOCUS from passing it on while the controls are being taken away.
    s.switching = true;
    MailWndRemoveControls(s);
    s.switching = false;
    s.mode = kModeFolder;
    s.formKind = kFormStored;
    s.itemType = 0;
    s.modified = false;
    // The table was disabled as well as hidden when the item was opened, and a disabled window
    // cannot take the focus, so this must come before SetFocus.
    EnableWindow(table, TRUE);
    MailWndLayout(s);
    ShowWindow(table, SW_SHOW);
    SetFocus(table);
    TellFrameKind(s);
    DrawMenuBar(s.frame);
    SetTitle(s);
    FolderWndShowCount(s);
}

// Reply or forward of the shown item: an Inbox or Outbox item's window
// becomes it; a folder item's goes into a new window.
void Quote(MailWindowState& s, int command) {
    // The window keeps showing the folder item or list, since FolderWndReplyForward does the work
    // from here. A box item is instead read again below with the command, which replaces what this
    // window shows.
    if (s.source == kSourceFolder && (s.mode == kModeFolder || s.formKind == kFormStored) && s.folder) {
        FolderWndReplyForward(s, command);
        MailRecordCommand(s.frame, command == CMD_REPLY ? 1113 : 1114);
        return;
    }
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
    // The dialog works directly on the three address lists. The item counts as modified when the
    // call reports true, and afterwards the focus goes to the list whose button was pressed, with
    // Bcc for ids other than To and Cc.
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
    // The notice's value tells the attachment functions which embedded item was deleted or
    // activated.
    ctx.value = n->value;
    switch (EditBoxNoticeCode(wParam)) {
    case EBN_CHANGE:
        // Filling the form from records also changes the text; without this check a freshly opened
        // item would count as edited and ask on closing.
        if (!s.loading) s.modified = true;
        break;
    // The answer goes back to the edit box through the notice's reply field.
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
    // A press and a release let the control react as it would to the mouse, so its own
    // notification comes back to OnCommand and can mark the item modified.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(w, WM_LBUTTONUP, 0, 0);
}

// The commands of folder mode.
LRESULT OnFolderCommand(MailWindowState& s, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
    case kCtlTable: FolderWndTableNotice(s, wParam, lParam); return 0;
    case CMD_READ: case 2: FolderWndReadSelected(s); return 0;
    case CMD_DELETE: case kCtlDelete: FolderWndDeleteSelected(s); return 0;
    case CMD_MOVE: case 4: FolderWndMoveSelected(s, nullptr, false); return 0;
    case CMD_SAVE: case kCtlSave: FolderWndMoveSelected(s, nullptr, true); return 0;
    case CMD_SEND: case kCtlSend: FolderWndReplyForward(s, CMD_SEND); MailRecordCommand(s.frame, 1119); return 0;
    case CMD_REPLY: case CMD_FORWARD: Quote(s, id); return 0;
    case CMD_CANCEL_ITEM: case kCmdClose: Close(s); return 0;
    case CMD_SORT_SENDER: case CMD_SORT_RECIPIENT: case CMD_SORT_DATE: case CMD_SORT_SUBJECT: {
        // Indexed by the distance from CMD_SORT_SENDER, so the four command ids must stay
        // consecutive and in this order. The macro ids do not run in step: sender is 1141 and
        // recipient 1140.
        static const uint32_t recorded[4] = {1141, 1140, 1142, 1143};
        if (FolderWndSort(s, id)) MailRecordCommand(s.frame, recorded[id - CMD_SORT_SENDER]);
        return 0;
    }
    case CMD_NEXT_ITEM: case CMD_PREVIOUS_ITEM: case CMD_LIST: MessageBeep(0); return 0;
    case CMD_PRINT: ShowResult(s, FolderWndPrintSelected(s, true)); return 0;
    case CMD_FILTER: {
        ViewFilter chosen;
        if (MailChooseFilter(s.frame, s.viewFilter, &chosen)) FolderWndApplyFilter(s, chosen);
        return 0;
    }
    default: return 0;
    }
}

LRESULT OnCommand(MailWindowState& s, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Folder mode is split off first because the same ids act there on the selected rows and here
    // on the shown item.
    if (s.mode == kModeFolder) return OnFolderCommand(s, wParam, lParam);
    if (id >= 2200 && id <= 2211) {
        MailSpellCommand(s, id);
        return 0;
    }
    switch (id) {
    case CMD_MERGE_SEND:
        if ((s.formKind == kFormMerge || s.formKind == kFormComposed) && MailUserMaySend(CMD_MERGE_SEND)) MailWndMergeSend(s);
        return 0;
    case CMD_SEND: case kCtlSend:
        // A merge note is sent by the form's own button, through the merge. A stored item cannot
        // be sent from its form: with a held folder it goes through FolderWndReplyForward,
        // otherwise it beeps.
        if (s.formKind == kFormMerge) {
            if (id == kCtlSend && MailUserMaySend(CMD_MERGE_SEND)) MailWndMergeSend(s);
        } else if (s.formKind == kFormStored && s.source == kSourceFolder && s.folder) {
            FolderWndReplyForward(s, CMD_SEND);
            MailRecordCommand(s.frame, 1119);
        } else if (s.formKind == kFormStored) {
            MessageBeep(0);
        } else if (MailUserMaySend(CMD_SEND)) {
            Send(s);
        }
        return 0;
    case CMD_LIST: case kCtlList: ShowList(s); MailRecordCommand(s.frame, 1110); return 0;
    case CMD_LINK: case kCtlLink: case 733: ItemToggleContactLink(s); MailRecordCommand(s.frame, 1107); return 0;
    case CMD_SAVE: case kCtlSave: {
        UINT result = ItemSaveToFolder(s, nullptr);
        if (result == IDS_SAVED) {
            MailFrameMessageBox(s.frame, IDS_SAVED, 256);
            MailRecordCommand(s.frame, 1117);
        } else {
            ShowResult(s, result);
        }
        return 0;
    }
    case CMD_MOVE: case 4: return 0;  // an item window moves nothing
    case CMD_SORT_RECIPIENT: case CMD_SORT_SUBJECT:
        if (FolderWndSort(s, id)) MailRecordCommand(s.frame, id == CMD_SORT_RECIPIENT ? 1140 : 1143);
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
        // Gives 1100 for cut; the other two follow by their distance from CMD_CUT, so reordering
        // the menu ids would change what macros record.
        MailRecordCommand(s.frame, static_cast<uint32_t>(1100 + id - CMD_CUT));
        return 0;
    case 551: Click(s, kCtlReceipt); return 0;
    case 656: Focus(s, kCtlSubject); return 0;
    case 657: Focus(s, kCtlDate); return 0;
    case 734: Focus(s, kCtlSender); return 0;
    case 722: case 723: case 724: {
        // The ids 722 to 724 map by position: 723 gives kCtlToButton + 1, the second button. If
        // the form has that button its command is run, otherwise the focus goes to the field at
        // the same offset from kCtlTo.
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
    case CMD_SPELL: ShowResult(s, MailSpellCheckStart(s)); return 0;
    case CMD_PRINT: ShowResult(s, PrintItem(s)); return 0;
    case CMD_READ_FILE: ShowResult(s, ItemReadFromFileDialog(s, true)); return 0;
    case CMD_SAVE_FILE: ShowResult(s, ItemSaveToFileDialog(s, true)); return 0;
    case CMD_INSERT_TEXT: ShowResult(s, ItemIncludeTextDialog(s, true)); return 0;
    case CMD_INSERT_GRAPHIC: ShowResult(s, ItemInsertGraphicDialog(s, true)); return 0;
    default: break;
    }
    // Changes made while records are being loaded are ignored here too. The test relies on the ids
    // from kCtlTo to kCtlPhone, and from kCtlPleaseCall to kCtlWillCall, forming unbroken ranges
    // of editable controls.
    if (id >= kCtlTo && id <= kCtlPhone && code == EN_CHANGE && !s.loading) s.modified = true;
    else if (((id >= kCtlPleaseCall && id <= kCtlWillCall) || id == kCtlReceipt) && code == BN_CLICKED && !s.loading)
        s.modified = true;
    else if (id == CMD_READ) MessageBeep(0);
    return 0;
}

void OnPaint(MailWindowState& s) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run in folder mode as well, where nothing is drawn: without them the
    // area would stay invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(s.window, &ps);
    if (IsIconic(s.window)) {
        RECT r;
        GetClientRect(s.window, &r);
        // WM_ERASEBKGND is answered without erasing for a minimised window, so the background has
        // to be filled here before the icon is drawn.
        FillRect(dc, &r, GetSysColorBrush(COLOR_APPWORKSPACE));
        HICON icon = s.mode == kModeFolder
                         ? (codec::get<MailFolderLayout::Private>(s.folderRecord) ? s.lockIcon : s.folderIcon)
                         : (s.itemType ? s.phoneIcon : s.itemIcon);
        if (icon) DrawIcon(dc, 0, 0, icon);
    } else if (s.mode == kModeItem) {
        MailWndPaint(s, dc);
    }
    EndPaint(s.window, &ps);
}

void OnWindowPosChanged(MailWindowState& s) {
    const bool wasIconic = s.iconic;
    s.iconic = IsIconic(s.window) != FALSE;
    // s.rest holds the normal placement in client coordinates. It is left untouched while the
    // window is minimised or maximised, so the last normal position and size survive both.
    if (!s.iconic && !IsZoomed(s.window)) {
        GetWindowRect(s.window, &s.rest);
        MapWindowPoints(nullptr, s.mdiClient, reinterpret_cast<POINT*>(&s.rest), 2);
    }
    if (!s.iconic) {
        MailWndLayout(s);
        // The flag is cleared before posting, so a list opened minimised is filled once, after the
        // layout has been made.
        if (s.fillPending) {
            s.fillPending = false;
            PostMessageA(s.window, kChildRefresh, 0, 0);
        }
    }
    if (wasIconic != s.iconic) SetTitle(s);
}

void OnSetFont(MailWindowState& s, HFONT font) {
    s.font = font;
    // The new font's measurements must be in place before the layout below uses them. The controls
    // get the font without a redraw because they are laid out again anyway.
    MailWndMeasureFont(s);
    for (ControlSlot& slot : s.slots)
        if (slot.window) SendMessageA(slot.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    MailWndLayout(s);
}

void OnActivate(MailWindowState& s, HWND activated) {
    // WM_MDIACTIVATE goes to the window losing activation and to the one gaining it. Both clear
    // the count pane, and then just the activated one goes on to set up the frame for itself.
    MailFrameSetStatusPane(s.frame, kPaneCount, 0, nullptr);
    if (activated != s.window) return;
    TellFrameKind(s);
    if (s.mode == kModeFolder) {
        DrawMenuBar(s.frame);
        MailShowRowCount(s.frame, MailWndControl(s, kCtlTable));
    }
}

// Check boxes ask for their colours as statics do.
bool IsButton(HWND control) {
    // Longer class names are cut to 15 characters, which cannot match "Button", so the small
    // buffer is enough for this test.
    char cls[16] = "";
    GetClassNameA(control, cls, sizeof cls);
    return lstrcmpiA(cls, "Button") == 0;
}

// The order of the tests matters: a box item also has a stored form and must be recognised by its
// source first. A composed reply carries the folder source and so gets to the last line.
int KindOf(const MailWindowState& s) {
    if (s.mode == kModeFolder) return kKindFolderList;
    if (s.source == kSourceInbox) return kKindInboxItem;
    if (s.source == kSourceOutbox) return kKindOutboxItem;
    if (s.formKind == kFormStored) return kKindFolderItem;
    return s.formKind == kFormMerge ? kKindMergeNote : kKindComposing;
}

// Tests in the same order as KindOf. What remains at the end is a composed item, and a merge note
// shares the help of an ordinary note.
int HelpOf(const MailWindowState& s) {
    if (s.mode == kModeFolder) return HELP_FOLDER;
    if (s.source == kSourceInbox) return HELP_INBOX_ITEM;
    if (s.source == kSourceOutbox) return HELP_OUTBOX_ITEM;
    if (s.formKind == kFormStored) return HELP_STORED_ITEM;
    return s.itemType ? HELP_PHONE : HELP_NOTE;
}

}  // namespace

bool MailWndReadFolderItem(MailWindowState& s, DWORD key) {
    ItemBuffers buffers(true);
    // The item is read before anything in the window changes, so a failed read leaves the list or
    // the former item on screen.
    int result = !buffers.ok() ? IDS_NO_MEMORY
                 : !s.folder   ? IDS_NO_FOLDER
                               : ItemReadFolderRecords(s.folder, key, buffers.header(), MAIL_HEADER_BUFFER,
                                                       buffers.body(), MAIL_BODY_BUFFER);
    if (result) {
        ShowResult(s, static_cast<UINT>(result));
        return false;
    }
    MailItemHeader* h = buffers.header();
    HWND table = MailWndControl(s, kCtlTable);
    const bool wasFolder = s.mode == kModeFolder;
    s.mode = kModeItem;
    s.source = kSourceFolder;
    s.openCommand = 0;
    if (wasFolder && table) {
        // The table is hidden and disabled but not destroyed: ShowList brings it back, and
        // NeighbourRow looks up the next and previous item in it.
        ShowWindow(table, SW_HIDE);
        EnableWindow(table, FALSE);
    }
    s.switching = true;
    bool made = MailWndSwitchForm(s, h->type ? 1 : 0, kFormStored);
    s.switching = false;
    if (!made) {
        ShowResult(s, IDS_NO_MEMORY);
        // Mode and source were already set above, which ShowList requires; it removes what was
        // made of the form and brings the table back.
        ShowList(s);
        return false;
    }
    s.itemKey = key;
    ItemShowRecords(s, h, buffers.body());
    SetTitle(s);
    TellFrameKind(s);
    DrawMenuBar(s.frame);
    if (HWND text = MailWndControl(s, kCtlText)) SetFocus(text);
    return true;
}

MailWndHold::~MailWndHold() {
    // Holds nest, and the request noted meanwhile is carried out when the last one ends. Both
    // outcomes are posted, so the window outlives the code that held it. A noted close goes
    // through WM_CLOSE and may still ask; a noted destroy does not.
    if (--s_.holds > 0) return;
    const int after = s_.afterHold;
    s_.afterHold = kAfterHoldNothing;
    if (after == kAfterHoldDestroy) MailWndClose(s_);
    else if (after == kAfterHoldClose) PostMessageA(s_.window, WM_CLOSE, 0, 0);
}

// The destruction is posted, so the state stays valid for the rest of the calling function. The
// wParam of 1 marks the window's own decision: kChildDestroy notes it during a hold and does not
// refuse it because of an open question.
void MailWndClose(MailWindowState& s) { PostMessageA(s.window, kChildDestroy, 1, 0); }

// Null before WM_CREATE has stored the state and again once WM_NCDESTROY has cleared it, so
// callers must test the result.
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
    // Messages sent before WM_CREATE, or while the state is being released, end here.
    if (!s) return DefMDIChildProcA(w, msg, wParam, lParam);
    switch (msg) {
    case WM_SETFOCUS:
        if (!s->switching) {
            // The remembered control comes first; without one the focus goes to the table in
            // folder mode and to the text in item mode.
            HWND to = s->focusControl ? s->focusControl
                                      : MailWndControl(*s, s->mode == kModeFolder ? kCtlTable : kCtlText);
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
        // The larger value wins, so a stronger request noted earlier in the hold is not replaced
        // by this one.
        if (s->holds) s->afterHold = std::max(s->afterHold, int{kAfterHoldClose});
        else if (ConfirmClose(*s)) Close(*s);
        return 0;
    case kChildDestroy:
        if (s->holds) {
            // During a hold the window's own request is kept for later, while one from outside
            // with wParam 0 is dropped; the answer 0 tells the sender that the window still
            // stands.
            if (wParam) s->afterHold = kAfterHoldDestroy;
            return 0;
        }
        if (s->asking && !wParam) return 0;  // refused from outside while its question is open
        // The window is destroyed within this call and its state deleted, so s must not be touched
        // afterwards.
        SendMessageA(s->mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
        return 1;
    case WM_SETFONT: OnSetFont(*s, reinterpret_cast<HFONT>(wParam)); return 0;
    // Goes on to the default procedure, which produces WM_SIZE and WM_MOVE from this message.
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(*s); break;
    case WM_MOUSEMOVE: MailFrameSetStatusText(s->frame, 0); return 0;
    case WM_COMMAND: return OnCommand(*s, wParam, lParam);
    case WM_DRAWITEM:
        if (wParam == kCtlText) return ItemDrawPicture(*s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_MDIACTIVATE: OnActivate(*s, reinterpret_cast<HWND>(lParam)); break;
    case kChildType: return s->mode == kModeFolder ? kTypeFolder : kTypeItem;
    case kChildFocusMove: MailWndMoveFocus(*s, reinterpret_cast<HWND>(lParam), wParam != 0); return 0;
    case kChildOpenFolder:
        FolderWndSetFolder(*s, static_cast<HMAILFOLDER>(wParam), reinterpret_cast<const uint8_t*>(lParam), true);
        break;
    case kChildKeepFolder:
        FolderWndSetFolder(*s, static_cast<HMAILFOLDER>(wParam), reinterpret_cast<const uint8_t*>(lParam), false);
        return 0;
    case kChildModifyFolder: FolderWndModify(*s); return 0;
    case kChildRefresh:
        if (s->mode == kModeFolder) {
            FolderWndFill(*s);
            FolderWndShowCount(*s);
            DrawMenuBar(s->frame);
            SetTitle(*s);
        }
        return 0;
    case kChildSortCommand: {
        HWND table = MailWndControl(*s, kCtlTable);
        // Turns the table's sort column, counted from 1, into its menu command: column 1 gives
        // CMD_SORT_SENDER and column 3 the command two above it. Without a table the answer is 0.
        return table ? CMD_SORT_SENDER - 1 + SendMessageA(table, TBL_GETSORTCOL, 0, 0) : 0;
    }
    case kChildChange:
        if (lParam) FolderWndChange(*s, *reinterpret_cast<const MailChangeNotice*>(lParam));
        return 0;
    case kChildDrop: MailWndDrop(*s, reinterpret_cast<HWND>(wParam), lParam != 0); return 0;
    case kChildFolderRecord:
        if (!lParam) return 0;
        // The caller's buffer must hold MAIL_FOLDERRECORD_SIZE bytes; no length is passed along.
        std::memcpy(reinterpret_cast<void*>(lParam), s->folderRecord, MAIL_FOLDERRECORD_SIZE);
        return 1;
    case kChildMacro:
        if (s->mode == kModeFolder) FolderWndMacroRequest(*s, wParam, lParam);
        else ItemMacroRequest(*s, wParam, lParam);
        return 0;
    case kChildCommand:
        if (s->mode == kModeFolder) FolderWndCommandString(*s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        else ItemCommandString(*s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        return 0;
    case kChildRelay:
        // A running merge is offered the record first, and the contact link gets it when the merge
        // does not take it.
        if (!ItemMergeRelay(*s, reinterpret_cast<const MailDdeRecord*>(lParam)))
            ItemContactRelay(*s, reinterpret_cast<const MailDdeRecord*>(lParam));
        return 0;
    case kChildFolder: return static_cast<LRESULT>(s->folder);
    case kChildKind: return KindOf(*s);
    case kChildEditPossible: return s->mode == kModeItem && ItemCanEdit(*s, static_cast<int>(wParam)) ? 1 : 0;
    case kChildShowsFolder: {
        if (s->mode != kModeFolder || !lParam) return 0;
        std::string mine = codec::get_text<MailFolderLayout::FileName>(s->folderRecord);
        std::string asked = codec::get_text<MailFolderLayout::FileName>(reinterpret_cast<const uint8_t*>(lParam));
        // Two records mean the same folder when their file names match regardless of case. A
        // window without a folder name matches nothing.
        return !mine.empty() && lstrcmpiA(mine.c_str(), asked.c_str()) == 0 ? 1 : 0;
    }
    case kChildWindowList:
        return s->mode == kModeFolder ? FolderWndWindowList(*s, static_cast<int>(wParam)) : static_cast<LRESULT>(wParam);
    case kChildHelpContext: return HelpOf(*s);
    // May put up the close question and wait for the answer, whereas kChildHeld below reports the
    // state without asking.
    case kChildMayClose: return !s->holds && ConfirmClose(*s) ? 1 : 0;
    case kChildHeld: return s->holds || s->asking ? 1 : 0;
    case kChildShowsPhone: return s->itemType ? 1 : 0;
    default: break;
    }
    return DefMDIChildProcA(w, msg, wParam, lParam);
}

bool MailWndRegister(HINSTANCE instance) {
    WNDCLASSA c = {};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = MAILFOLDWNDPROC;
    // Room for the state pointer in word 0, which MailWndState reads; new window words start as
    // zero.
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
        // A saved size counts when it is above 0; a missing or negative one gives way to the
        // fallback.
        int32_t v = FrameGetMailPref(frame, index);
        return v > 0 ? static_cast<int>(v) : fallback;
    };
    const bool item = r.mode == kModeItem;
    mcs.x = r.x < 0 ? CW_USEDEFAULT : r.x;
    mcs.y = r.y < 0 ? CW_USEDEFAULT : r.y;
    // An item window takes its size from the saved preference whatever the request says. A folder
    // window does so for a negative size: a width of 400 is used as it is, while -1 becomes the
    // saved width or the system's default.
    mcs.cx = item ? setting(kPrefItemWidth, CW_USEDEFAULT)
                  : (r.width < 0 ? setting(kPrefFolderWidth, CW_USEDEFAULT) : r.width);
    mcs.cy = item ? setting(kPrefItemHeight, CW_USEDEFAULT)
                  : (r.height < 0 ? setting(kPrefFolderHeight, CW_USEDEFAULT) : r.height);
    mcs.style = WS_CHILD | WS_VISIBLE | (r.minimised ? WS_MINIMIZE : 0);
    // The request is passed by address. That works because SendMessage returns after WM_CREATE has
    // been handled, by which time OnCreate has copied what it needs.
    mcs.lParam = reinterpret_cast<LPARAM>(&r);
    return reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

HWND MailOpenItemWindow(HWND frame, int kind, MailItemHeader* header, MailItemBody* body) {
    MailFrameState* f = GetFrameState(frame);
    if (!f) return nullptr;
    MailWindowRequest r;
    r.itemType = kind;
    r.font = f->itemFont;
    // Both records are needed to show an item; with either missing the window opens on an empty
    // form of the given kind. They are read during the creation, so the caller may free them as
    // soon as this returns.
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
    // The function takes over the memory block: apart from a null handle, every path below ends in
    // GlobalFree, and the caller must not use the block again.
    const SIZE_T size = GlobalSize(event);
    if (const auto* data = static_cast<const uint8_t*>(GlobalLock(event))) {
        // The block must be large enough for the header before the size stated inside it is read,
        // so the order of the two tests matters.
        if (size >= suitemsg::HistoryEventHeader::kSize && suitemsg::HistoryEventSize(data) <= size) {
            const uint8_t* item = data + suitemsg::HistoryEventHeader::kSize;
            const size_t length = codec::get<suitemsg::HistoryEventHeader::DataLength>(data);
            const size_t text = strnlen(reinterpret_cast<const char*>(item), length);
            MailItemHeader* h = nullptr;
            MailItemBody* b = nullptr;
            // The data is a terminated text followed by the packed item. With length 50 and a text
            // of 9, the item starts at offset 10 and has 40 bytes. If no terminator is found,
            // strnlen returns 50, and 51 < 50 fails, so nothing is unpacked.
            if (text + 1 < length &&
                UNPACK_MAILITEM(item + text + 1, static_cast<DWORD>(length - text - 1), &h, &b)) {
                opened = MailOpenItemWindow(frame, h->type ? 1 : 0, h, b) != nullptr;
                // Released by the same packed address that was unpacked, after the window has
                // taken its contents from the records and before the block is unlocked.
                FREE_UNPACKEDMAIL(item + text + 1);
            }
        }
        GlobalUnlock(event);
    }
    GlobalFree(event);
    return opened;
}

}  // namespace zmail
