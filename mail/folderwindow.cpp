/*
 * Runs a mail window that lists one folder: it fills the table, acts on the selected rows and
 * keeps the rows in step with the store. Each row carries its item's key, and key 0 means no item
 * throughout. Actions here change the store first and then send a notice through the frame, which
 * relays it to the MDI children; FolderWndChange in the windows showing that folder then adds or
 * removes the row, the acting window included. Menu commands, macro requests and command strings
 * end in the same functions. The window state holds the open folder handle, a copy of its record,
 * the view filter and the key of the current item.
 */
#include "mail/folderwindow.h"

#include <cstdio>
#include <cstring>

#include "common/bytecodec.h"
#include "controls/cvnctl_table.h"
#include "mail/common.h"
#include "mail/folderdialogs.h"
#include "mail/folderitems.h"
#include "mail/filter.h"
#include "mail/frame.h"
#include "mail/logic/texts.h"
#include "mail/macro.h"
#include "mail/mailtable.h"
#include "mail/print.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnmsg.h"

namespace zmail {

namespace {

HWND TableOf(const MailWindowState& s) { return s.slots[kCtlTable].window; }

std::string FileNameOf(const uint8_t* record) { return codec::get_text<MailFolderLayout::FileName>(record); }

// Folders are the same when their file names agree, ignoring case. An empty name matches nothing,
// not even another empty name.
bool SameFolder(const uint8_t* a, const uint8_t* b) {
    std::string x = FileNameOf(a), y = FileNameOf(b);
    return !x.empty() && lstrcmpiA(x.c_str(), y.c_str()) == 0;
}

// The results 0, done and cancelled stay silent, so callers can pass on a result without sorting
// it first.
void Show(MailWindowState& s, UINT result) {
    if (result != 0 && result != IDS_DONE && result != IDS_CANCELLED) MailFrameMessageBox(s.frame, result, 0);
}

// Starting from -1 makes the table search from row 0; a negative answer means that nothing is
// selected.
int FirstSelected(const MailWindowState& s) {
    return static_cast<int>(SendMessageA(TableOf(s), TBL_GETNEXTSEL, static_cast<WPARAM>(-1), 0));
}

DWORD KeyOfRow(const MailWindowState& s, int row) {
    return row < 0 ? 0 : static_cast<DWORD>(SendMessageA(TableOf(s), TBL_GETROWDATA, static_cast<WPARAM>(row), 0));
}

// The key kept from the last table notice wins; the table's current row serves when there is none.
DWORD CurrentKey(const MailWindowState& s) {
    return s.itemKey ? s.itemKey : KeyOfRow(s, static_cast<int>(SendMessageA(TableOf(s), TBL_GETCURROW, 0, 0)));
}

void RenewMenus(MailWindowState& s) { DrawMenuBar(s.frame); }

}  // namespace

UINT MailTargetFolder(HWND frame, HWND target, UINT title, DWORD help, uint8_t* record, HMAILFOLDER* folder,
                      bool* opened) {
    *opened = false;
    if (target) {
        // A target window lends its own open handle. *opened stays false then, so the caller does
        // not close a folder that window still uses.
        if (!SendMessageA(target, kChildFolderRecord, 0, reinterpret_cast<LPARAM>(record))) return IDS_NO_FOLDER;
        *folder = static_cast<HMAILFOLDER>(SendMessageA(target, kChildFolder, 0, 0));
        return *folder ? 1 : IDS_NO_FOLDER;
    }
    const char* dir = FrameGetMailPrefText(frame, kPrefMailDirectory);
    std::string directory = dir ? dir : "";
    FolderOpenResult r = FolderOpenViaDialog(frame, directory.c_str(), record, MailLoadText(title, 4), help);
    if (r.result == 0) return 0;
    // A password failure keeps its own text; the other errors are all shown as a missing folder.
    if (r.result != 1) return r.result == MAIL_ERR_PASSWORD ? SendResultText(r.result) : IDS_NO_FOLDER;
    *folder = r.folder;
    *opened = true;
    return 1;
}

// The notice lives on the stack and merely points at header and body. SendMessageA returns after
// the receivers have run, so those pointers need to hold for this call alone; posting the notice
// would break that.
void MailNotifyFolder(HWND frame, uint16_t command, DWORD key, const uint8_t* folder, const MailItemHeader* header,
                      const MailItemBody* body) {
    MailChangeNotice n;
    n.kind = kNoticeFolderItem;
    n.command = command;
    n.itemKey = key;
    std::memcpy(n.folder, folder, MAIL_FOLDERRECORD_SIZE);
    n.header = header;
    n.body = body;
    SendMessageA(frame, kFrameRelayChange, 0, reinterpret_cast<LPARAM>(&n));
}

bool FolderWndCreateTable(MailWindowState& s) {
    ControlSlot& slot = s.slots[kCtlTable];
    slot.window = MailFolderTableCreate(s.window, CHILDFTABWNDPROC, &slot.previous);
    if (!slot.window) return false;
    SendMessageA(slot.window, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    ShowWindow(slot.window, SW_SHOWNA);
    return true;
}

int FolderWndAddRow(MailWindowState& s, const MailItemHeader* header, DWORD key) {
    return MailFolderTableAddItem(TableOf(s), key, header);
}

// Rebuilds the table from the start of the folder. The failures that return early come before
// redrawing is switched off, so past that point the code always reaches the lines that switch it
// on again.
void FolderWndFill(MailWindowState& s) {
    HWND table = TableOf(s);
    if (!table) return;
    ItemBuffers buffers(false);
    if (!buffers.ok()) {
        Show(s, IDS_NO_MEMORY);
        return;
    }
    MailClearInput();
    Hourglass wait;
    SendMessageA(table, WM_SETREDRAW, FALSE, 0);
    SendMessageA(table, TBL_RESET, 0, 0);
    MailItemHeader* h = buffers.header();
    uint8_t filter[kViewFilterSize];
    WriteViewFilter(s.viewFilter, filter);
    // Key 0 asks for the first item, and a returned 0 ends the walk. A window without an open
    // folder gets an empty table.
    for (DWORD key = s.folder ? NEXT_FOLDERITEM(s.folder, 0, 0) : 0; key; key = NEXT_FOLDERITEM(s.folder, 0, key)) {
        if (!READ_FOLDERITEM(s.folder, 0, key, h, MAIL_HEADER_BUFFER)) break;
        // The check is compared on the header as it was read, before UNPACK_ITEMHEADER works on
        // the same buffer.
        if (CHECKSUM_ITEMHEADER(h) != h->check || !UNPACK_ITEMHEADER(h, MAIL_HEADER_BUFFER)) break;
        // An item the filter rejects is passed over and the walk goes on, unlike an unreadable
        // one, which ends it.
        if (s.viewFilter.kind != 0 && !MATCH_VIEWFILTER(h, filter)) continue;
        if (FolderWndAddRow(s, h, key) < 0) break;
    }
    SendMessageA(table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(table, nullptr, TRUE);
}

// The count pane belongs to the frame and is shared by the child windows, so one in the background
// must not write to it.
void FolderWndShowCount(MailWindowState& s) {
    if (reinterpret_cast<HWND>(SendMessageA(s.mdiClient, WM_MDIGETACTIVE, 0, 0)) == s.window)
        MailShowRowCount(s.frame, TableOf(s));
}

// The filter's description is part of the title, so the title has to be set again whenever the
// filter or the record changes.
std::string FolderWndTitle(const MailWindowState& s) {
    std::string title;
    if (!s.iconic)
        title = MailLoadText(codec::get<MailFolderLayout::Private>(s.folderRecord) ? IDS_PRIVATE_FOLDER : IDS_PUBLIC_FOLDER, 1);
    std::string description = codec::get_text<MailFolderLayout::Description>(s.folderRecord);
    title += description.empty() ? MailLoadText(IDS_NO_DESCRIPTION, 2) : description;
    return title + MailFilterDescription(s.viewFilter);
}

std::string FolderItemTitlePrefix(const MailWindowState& s) {
    std::string description = codec::get_text<MailFolderLayout::Description>(s.folderRecord);
    if (description.empty())
        return MailLoadText(codec::get<MailFolderLayout::Private>(s.folderRecord) ? IDS_PRIVATE_FOLDER : IDS_PUBLIC_FOLDER, 1);
    return description + ": ";
}

void FolderWndSetFolder(MailWindowState& s, HMAILFOLDER folder, const uint8_t* record, bool fill) {
    if (!record) return;
    // With the same handle passed again nothing is closed, since the window goes on using it.
    // Without `fill` the old handle is replaced but not closed here.
    if (fill && s.folder && s.folder != folder) CLOSE_FOLDER(s.folder);
    s.folder = folder;
    std::memcpy(s.folderRecord, record, MAIL_FOLDERRECORD_SIZE);
    MailWndSetTitle(s);
    // While a fill is pending, handle and record are stored but the table is left alone.
    if (fill && !s.fillPending) {
        FolderWndFill(s);
        FolderWndShowCount(s);
        RenewMenus(s);
    }
}

void FolderWndApplyFilter(MailWindowState& s, const ViewFilter& filter) {
    if (SameViewFilter(filter, s.viewFilter)) return;
    // The filter must be stored first: both the refill and the title read it from the state.
    s.viewFilter = filter;
    FolderWndFill(s);
    FolderWndShowCount(s);
    MailWndSetTitle(s);
}

void FolderWndModify(MailWindowState& s) {
    if (!s.folder) return;
    uint8_t changed[MAIL_FOLDERRECORD_SIZE];
    if (!FolderModifyDialog(s.frame, s.folder, s.folderRecord, changed)) return;
    std::memcpy(s.folderRecord, changed, MAIL_FOLDERRECORD_SIZE);
    MailWndSetTitle(s);
    if (s.iconic) InvalidateRect(s.window, nullptr, TRUE);
}

// Reads one item, the first selected row or else the current row.
void FolderWndReadSelected(MailWindowState& s) {
    int row = FirstSelected(s);
    if (row < 0) row = static_cast<int>(SendMessageA(TableOf(s), TBL_GETCURROW, 0, 0));
    DWORD key = KeyOfRow(s, row);
    if (!key) {
        Show(s, IDS_SELECT_FIRST);
        return;
    }
    Hourglass wait;
    // Recorded for macros after success only; 1116 is the id that RunShared turns back into this
    // function.
    if (MailWndReadFolderItem(s, key)) MailRecordCommand(s.frame, 1116);
}

// Opens a new composed item window with the folder item as its source; `command` travels in the
// request and tells reply, forward and send on apart. The list window itself is not changed.
void FolderWndReplyForward(MailWindowState& s, int command) {
    DWORD key = CurrentKey(s);
    if (!key) {
        Show(s, IDS_SELECT_FIRST);
        return;
    }
    Hourglass wait;
    MailWindowRequest r;
    r.mode = kModeItem;
    r.formKind = kFormComposed;
    r.readMode = 1;
    r.openCommand = command;
    r.font = s.font;
    r.source = kSourceFolder;
    r.itemKey = key;
    r.folderRecord = s.folderRecord;
    MailWndOpen(Program().instance, s.mdiClient, r);
}

// Asks once for the whole selection, unless the preference turns the question off, then deletes
// one item at a time.
void FolderWndDeleteSelected(MailWindowState& s) {
    HWND table = TableOf(s);
    if (FirstSelected(s) < 0) {
        Show(s, IDS_SELECT_FIRST);
        return;
    }
    if (!FrameGetMailPref(s.frame, kPrefNoDeleteConfirmation)) {
        HANDLE help = reinterpret_cast<HANDLE>(SendMessageA(s.frame, kFrameGetHelpStack, 0, 0));
        int answer = _MESSAGEBOXHELP(s.frame, help, HELP_DELETE, CVNMB_STYLE(514, 10),
                                     MailLoadText(IDS_DELETE_CAPTION, 1), "%s", MailLoadText(IDS_DELETE_QUESTION, 2));
        if (answer != IDOK) return;
    }
    MailClearInput();
    Hourglass wait;
    bool deleted = false;
    // The search starts from the top each time because each deletion takes its row away. With rows
    // 2 and 5 selected, row 2 goes, the old row 5 becomes row 4, and the next search finds it
    // there.
    for (int row; (row = FirstSelected(s)) >= 0;) {
        DWORD key = KeyOfRow(s, row);
        if (!key) {
            // A row without a key cannot be deleted, so it is deselected; otherwise the search
            // would return it for ever.
            SendMessageA(table, TBL_SETSEL, static_cast<WPARAM>(row), 0);
            continue;
        }
        // The first error ends the run. Items deleted before it stay deleted, and the command is
        // still recorded.
        if (int r = ItemDeleteFolderRecords(s.folder, key)) {
            Show(s, static_cast<UINT>(r));
            break;
        }
        deleted = true;
        // This notice is what removes the row from this window's table, and it has done so when
        // the call returns. The loop depends on it to find a different row next.
        MailNotifyFolder(s.frame, kNoticeDeleted, key, s.folderRecord);
    }
    if (deleted) MailRecordCommand(s.frame, 1118);
}

void FolderWndMoveSelected(MailWindowState& s, HWND target, bool copy) {
    if (FirstSelected(s) < 0) {
        Show(s, IDS_SELECT_FIRST);
        return;
    }
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    HMAILFOLDER to = 0;
    bool opened = false;
    UINT ready = MailTargetFolder(s.frame, target, IDS_MOVE_ITEM, HELP_MOVE_ITEM, record, &to, &opened);
    if (ready != 1) {
        Show(s, ready);
        return;
    }
    // Moving or copying into the folder itself does nothing, but control still reaches the close
    // at the end.
    if (!SameFolder(record, s.folderRecord)) {
        MailClearInput();
        Hourglass wait;
        bool all = true;
        int row = -1;
        // Copying leaves the rows in place, so the search goes on after the last row. When rows 1
        // and 2 are moved, the old row 2 becomes row 1 after the first move, and going on from 1
        // would miss it.
        while ((row = static_cast<int>(SendMessageA(TableOf(s), TBL_GETNEXTSEL, static_cast<WPARAM>(row), 0))) >= 0) {
            DWORD key = KeyOfRow(s, row);
            if (!key) continue;
            if (int r = FolderTransferItem(s.frame, s.folder, s.folderRecord, key, to, record, copy)) {
                Show(s, static_cast<UINT>(r));
                all = false;
                break;
            }
            if (!copy) row = -1;  // the row went: scan again from the top
        }
        if (all) MailFrameMessageBox(s.frame, IDS_MOVED, 256);
        if (all) MailRecordCommand(s.frame, 1115);
    }
    // Closes a folder opened through the dialog, also after an error or when it was the same
    // folder; a target window's handle is left to that window.
    if (opened) CLOSE_FOLDER(to);
}

// Builds a header and body from the shown item and writes them as a new item of the chosen folder.
// A cancelled dialog gives its own result here, so that 0 does not have to stand for it.
UINT ItemSaveToFolder(MailWindowState& s, HWND target) {
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    HMAILFOLDER to = 0;
    bool opened = false;
    UINT ready = MailTargetFolder(s.frame, target, IDS_SAVE_MAIL_ITEM, HELP_SAVE_TO_FOLDER, record, &to, &opened);
    if (ready == 0) return IDS_CANCELLED;
    if (ready != 1) return ready;
    ItemBuffers buffers(true);
    UINT result = IDS_NO_MEMORY;
    if (buffers.ok()) {
        MailFormRecord form = ItemMakeForm(s);
        UINT bn = BUILD_ITEMBODY(&form, buffers.body(), MAIL_BODY_BUFFER, MAIL_BUILD_SAVE);
        UINT hn = BUILD_ITEMHEADER(&form, buffers.header(), MAIL_HEADER_BUFFER, MAIL_BUILD_SAVE);
        DWORD key = 0;
        // A length of 0 from either builder counts as failure, and nothing is written then.
        if (!bn || !hn) result = IDS_NO_MEMORY;
        else if (int r = FolderWriteItem(to, buffers.header(), hn, buffers.body(), bn, &key)) result = static_cast<UINT>(r);
        else {
            // Sent while the buffers still exist, because the receivers build their new row from
            // this header.
            MailNotifyFolder(s.frame, kNoticeAdded, key, record, buffers.header(), buffers.body());
            result = IDS_SAVED;
        }
    }
    if (opened) CLOSE_FOLDER(to);
    return result;
}

void FolderWndChange(MailWindowState& s, const MailChangeNotice& n) {
    // The frame relays notices to its child windows without sorting them, so each window picks out
    // those for its own folder here.
    if (n.kind != kNoticeFolderItem || !SameFolder(n.folder, s.folderRecord)) return;
    switch (n.command) {
    case kNoticeFolderGone:
        // The folder is being deleted: its handle goes now, the window after.
        if (s.folder) CLOSE_FOLDER(s.folder);
        // With the handle at 0, later code neither uses the closed folder nor closes it a second
        // time.
        s.folder = 0;
        // Posted, not sent: the frame is still walking its child windows when this runs and asks
        // this window for its next sibling afterwards.
        PostMessageA(s.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(s.window), 0);
        return;
    case kNoticeDeleted: {
        int row = static_cast<int>(SendMessageA(TableOf(s), TBL_FINDROWDATA, 0, static_cast<LPARAM>(n.itemKey)));
        if (row >= 0) SendMessageA(TableOf(s), TBL_DELETEROW, static_cast<WPARAM>(row), 0);
        // Otherwise CurrentKey would go on offering the deleted item to reply and forward.
        if (s.itemKey == n.itemKey) s.itemKey = 0;
        break;
    }
    case kNoticeAdded:
        if (n.header) FolderWndAddRow(s, n.header, n.itemKey);
        break;
    default: return;
    }
    // Windows in another mode keep their rows up to date as well, but leave the count and menus
    // alone.
    if (s.mode == kModeFolder) {
        FolderWndShowCount(s);
        RenewMenus(s);
    }
}

// Accepts another folder window that shows a list as target. A folder list moves or copies its
// selection there, while an item window saves its item and takes no account of `copy`.
void MailWndDrop(MailWindowState& s, HWND target, bool copy) {
    if (!target || target == s.window || MailChildType(target) != kTypeFolder) return;
    if (SendMessageA(target, kChildKind, 0, 0) != kKindFolderList) return;
    if (s.mode == kModeFolder) {
        FolderWndMoveSelected(s, target, copy);
        return;
    }
    UINT r = ItemSaveToFolder(s, target);
    if (r == IDS_SAVED) MailFrameMessageBox(s.frame, IDS_SAVED, 256);
    else Show(s, r);
}

int FolderWndWindowList(MailWindowState& s, int slot) {
    // An unchanged slot tells the caller that nothing was written, so the next window can use it.
    if (s.mode != kModeFolder && s.source != kSourceFolder) return slot;
    WindowListLine line;
    line.file = FileNameOf(s.folderRecord);
    // Corners become a place and a size: a rest rectangle of 10, 20, 310, 220 in a window that is
    // not minimised gives {0, 10, 20, 300, 200}.
    line.place = {s.iconic ? 1 : 0, static_cast<int>(s.rest.left), static_cast<int>(s.rest.top),
                  static_cast<int>(s.rest.right - s.rest.left), static_cast<int>(s.rest.bottom - s.rest.top)};
    std::string text = FormatWindowListLine(line);
    SET_MAILSETTING(slot, reinterpret_cast<LPARAM>(text.c_str()));
    return slot + 1;
}

void FolderWndTableNotice(MailWindowState& s, WPARAM wParam, LPARAM lParam) {
    switch (TableNoticeCode(wParam)) {
    // The row comes as a signed 16-bit number, so 0xFFFF is row -1, for which KeyOfRow gives 0 and
    // the current item is cleared.
    case TBLN_SELCHANGE: s.itemKey = KeyOfRow(s, static_cast<short>(LOWORD(lParam))); break;
    case TBLN_DBLCLK:
        s.itemKey = KeyOfRow(s, static_cast<short>(LOWORD(lParam)));
        if (s.itemKey && MailWndReadFolderItem(s, s.itemKey)) MailRecordCommand(s.frame, 1116);
        break;
    case TBLN_DRAGSTART: MailStartDrag(s.frame, s.window); break;
    // The window passes itself along because the frame ignores this message from a window that is
    // not the source of the drag.
    case TBLN_CTRLKEY: SendMessageA(s.frame, kFrameDragCopyCursor, reinterpret_cast<WPARAM>(s.window), lParam); break;
    default: break;
    }
}

bool FolderWndSort(MailWindowState& s, int command) {
    if (command < CMD_SORT_SENDER || command > CMD_SORT_SUBJECT) return false;
    const bool hidden = s.mode != kModeFolder;
    if (hidden && command != CMD_SORT_RECIPIENT && command != CMD_SORT_SUBJECT) return false;
    // Columns count from 1 in command order: with the header's numbers, 241 sorts by column 1 and
    // 244 by column 4.
    SendMessageA(TableOf(s), TBL_SETSORTCOL, static_cast<WPARAM>(command - CMD_SORT_SENDER + 1), 0);
    return true;
}

UINT FolderWndPrintSelected(MailWindowState& s, bool prompt) {
    // Kept outside the callback so that each call goes on after the row printed last.
    int row = -1;
    return MailPrintRecords(s.frame, prompt, [&](int, MailItemHeader* h, MailItemBody* b) {
        // Rows without a key or with unreadable records are skipped; false tells the print run
        // that the selection is used up.
        while ((row = static_cast<int>(SendMessageA(TableOf(s), TBL_GETNEXTSEL, static_cast<WPARAM>(row), 0))) >= 0) {
            DWORD key = static_cast<DWORD>(SendMessageA(TableOf(s), TBL_GETROWDATA, static_cast<WPARAM>(row), 0));
            if (key && ItemReadFolderRecords(s.folder, key, h, MAIL_HEADER_BUFFER, b, MAIL_BODY_BUFFER) == 0) return true;
        }
        return false;
    });
}

namespace {

void ShowWindowAs(MailWindowState& s, int command) {
    if (command == 1187) ShowWindow(s.window, SW_MINIMIZE);
    else if (command == 1188) SendMessageA(s.mdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(s.window), 0);
    else SendMessageA(s.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(s.window), 0);
}

// The commands macros and command strings share; false for another id.
bool RunShared(MailWindowState& s, int id) {
    // True means that the id is known here, not that the command succeeded: a refused dialog or an
    // empty selection also gives true.
    switch (id) {
    case 1113: FolderWndReplyForward(s, CMD_REPLY); return true;
    case 1114: FolderWndReplyForward(s, CMD_FORWARD); return true;
    case 1119: FolderWndReplyForward(s, CMD_SEND); return true;
    case 1115: FolderWndMoveSelected(s, nullptr, false); return true;
    case 1116: FolderWndReadSelected(s); return true;
    case 1118: FolderWndDeleteSelected(s); return true;
    // Macro ids and sort commands run in a different order, recipient before sender here, so they
    // are matched one by one instead of by an offset.
    case 1140: FolderWndSort(s, CMD_SORT_RECIPIENT); return true;
    case 1141: FolderWndSort(s, CMD_SORT_SENDER); return true;
    case 1142: FolderWndSort(s, CMD_SORT_DATE); return true;
    case 1143: FolderWndSort(s, CMD_SORT_SUBJECT); return true;
    case 1187: case 1188: case 1189: ShowWindowAs(s, id); return true;
    default: return false;
    }
}

// GetMailFolderCount, GetMailFolderDesc and GetMailFolderType; false for
// another request.
bool AnswerFolderQuery(MailWindowState& s, LPARAM block) {
    bool answered = false;
    HMAILCONTEXT ctx = MailContextOf(s.frame);
    WithMacroCall(block, [&](const talk::CallView& call) {
        switch (call.function) {
        case 1210:
            MACRO_RETURNNUMBER(ctx, call.callId, static_cast<LONG>(SendMessageA(TableOf(s), TBL_GETCOUNT, 0, 0)), kMacroDone);
            break;
        case 1211:
            MACRO_RETURNSTRING(ctx, call.callId, codec::get_text<MailFolderLayout::Description>(s.folderRecord).c_str(),
                               kMacroDone);
            break;
        case 1212:
            MACRO_RETURNNUMBER(ctx, call.callId, codec::get<MailFolderLayout::Private>(s.folderRecord), kMacroDone);
            break;
        // Leaves the callback alone; `answered` stays false and the caller tries the other
        // requests.
        default: return;
        }
        answered = true;
    });
    return answered;
}

}  // namespace

void FolderWndMacroRequest(MailWindowState& s, WPARAM type, LPARAM block) {
    // The queries come first because they send their own return value; the requests below are
    // answered with a done or failed code.
    if (type == kRequestCommand && AnswerFolderQuery(s, block)) return;
    AnswerMacroRequest(
        s.frame, type, block, [](uint32_t) { return std::optional<double>(); },
        [&](const talk::CallView& call) -> std::optional<UINT> {
            if (call.function == 1059) {
                auto flag = call.args.size() == 1 ? NumberArgument(call, 0) : std::nullopt;
                // Printing needs exactly one number, nonzero for the print dialog. Anything else
                // counts as a request not answered here.
                if (!flag) return std::nullopt;
                return FolderWndPrintSelected(s, *flag != 0) == IDS_DONE ? kMacroDone : kMacroFailed;
            }
            if (call.function == 1144) {
                if (call.args.size() != 4) return std::nullopt;
                ViewFilter chosen;
                // A filter read from the four arguments is applied directly; without one the user
                // chooses in the dialog. Cancelling that dialog keeps the old filter and still
                // answers done.
                if (auto f = FilterOfMacroCall(call)) FolderWndApplyFilter(s, *f);
                else if (MailChooseFilter(s.frame, s.viewFilter, &chosen)) FolderWndApplyFilter(s, chosen);
                return kMacroDone;
            }
            if (!RunShared(s, static_cast<int>(call.function))) return std::nullopt;
            return kMacroDone;
        });
}

// Save and filter go through the window's own WM_COMMAND handling, and an id that RunShared does
// not know is ignored.
void FolderWndCommandString(MailWindowState& s, int id, const char* argument) {
    if (id == 1117) SendMessageA(s.window, WM_COMMAND, CMD_SAVE, 0);
    else if (id == 1059) FolderWndPrintSelected(s, MailPromptArgument(argument));
    else if (id == 1144) SendMessageA(s.window, WM_COMMAND, CMD_FILTER, 0);
    else RunShared(s, id);
}

}  // namespace zmail
