/*
 * Holds the behaviour the Inbox and Outbox windows share, and builds the tables in which the mail
 * windows list items. BoxCreate ties a BoxWindow to its window and must come first, because the
 * other Box functions use the handles it stores. Menu commands, macro requests and command strings
 * then arrive by separate routes and end in the same few functions. A box row carries the item's
 * store key as its row text, which is the only link from a row back to the mailbox, so the store
 * is changed first and the row removed after.
 */
#include "mail/mailtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/cvnctl_table.h"
#include "mail/common.h"
#include "mail/folderitems.h"
#include "mail/folderwindow.h"
#include "mail/filter.h"
#include "mail/frame.h"
#include "mail/print.h"
#include "mail/logic/cmdtable.h"
#include "mail/macro.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnmsg.h"

namespace zmail {

namespace {

// The table shows a heading as it is: the mnemonic marks of the texts
// (their keys are in the windows' accelerator tables) are left out.
TableColumn Column(UINT title, WORD kind, WORD flags, int width, int minWidth) {
    TableColumn c = {};
    size_t n = 0;
    // The text lies in the shared slot-0 buffer, so it is copied here before the next heading is
    // loaded. Stopping one short of the array keeps the zero from the initialiser as the NUL;
    // "&Date" becomes "Date".
    for (const char* t = title ? MailLoadText(title, 0) : ""; *t && n + 1 < sizeof c.heading; ++t)
        if (*t != '&') c.heading[n++] = *t;
    c.kind = kind;
    c.flags = flags;
    c.width = static_cast<WORD>(width);
    c.minWidth = static_cast<WORD>(minWidth);
    return c;
}

// The table over the parent's client area with these columns, sorted by
// column 1 and subclassed; nothing is left made when it fails.
HWND MakeTable(HWND parent, const TableColumn* columns, int count, WNDPROC subclass, WNDPROC* previous);

}  // namespace

// The widths start from the defaults, which MailReadColumnWidths may then replace from the given
// slot. Each text column may shrink to five sixths of its width in whole numbers: 20 gives 100 / 6
// = 16. Columns count from 0 with the picture, which makes name, date and subject 1, 2 and 3, the
// numbers SortColumnOfCommand returns.
HWND MailTableCreate(HWND parent, UINT nameTitle, int widthSlot, WNDPROC subclass, WNDPROC* previous) {
    ColumnWidths w = kDefaultColumnWidths;
    MailReadColumnWidths(widthSlot, &w);
    const TableColumn columns[4] = {
        Column(0, TBL_CELL_PICTURE, TBL_COL_PIXELS | TBL_COL_CENTRED | TBL_COL_HIDDEN, 30, 30),
        Column(nameTitle, TBL_CELL_TEXT, 0x12, w[0], w[0] * 5 / 6),
        Column(IDS_COL_DATE, TBL_CELL_DATETIME, TBL_COL_NEWESTFIRST | TBL_COL_RIGHT | 0x2, w[1], w[1] * 5 / 6),
        Column(IDS_COL_SUBJECT, TBL_CELL_TEXT, 0x12, w[2], w[2] * 5 / 6),
    };
    return MakeTable(parent, columns, 4, subclass, previous);
}

// A folder table shows sender and recipient side by side, so the date is column 3 and the subject
// column 4. The column numbers of the box tables and SortColumnOfCommand therefore don't fit it.
// Its widths are fixed, not read from a slot.
HWND MailFolderTableCreate(HWND parent, WNDPROC subclass, WNDPROC* previous) {
    const TableColumn columns[5] = {
        Column(0, TBL_CELL_PICTURE, TBL_COL_PIXELS | TBL_COL_CENTRED | TBL_COL_HIDDEN, 30, 30),
        Column(IDS_COL_SENDER, TBL_CELL_TEXT, 0x12, 19, 15),
        Column(IDS_COL_RECIPIENTS, TBL_CELL_TEXT, 0x12, 18, 15),
        Column(IDS_COL_DATE, TBL_CELL_DATETIME, TBL_COL_NEWESTFIRST | TBL_COL_RIGHT | 0x2, 18, 15),
        Column(IDS_COL_SUBJECT, TBL_CELL_TEXT, 0x12, 45, 37),
    };
    return MakeTable(parent, columns, 5, subclass, previous);
}

int MailFolderTableAddItem(HWND table, DWORD key, const MailItemHeader* h) {
    const bool attached = h->attachmentCount != 0;
    TableCell cells[5] = {};
    // Folder rows always take the picture of a read item; only the attachment mark varies.
    cells[0].bitmap = MailRowBitmap(MAIL_STATUS_READ, attached, false);
    cells[0].mask = MailRowBitmap(MAIL_STATUS_READ, attached, true);
    cells[1].text = h->sender && h->sender->name ? h->sender->name : "";
    // Only the first recipient is shown, and only when the count says there is one.
    cells[2].text = h->recipientCount && h->recipients && h->recipients->name ? h->recipients->name : "";
    cells[3].day = static_cast<DWORD>(h->date);
    cells[3].minutes = static_cast<WORD>(h->time);
    // The phone text sits in the shared slot-0 buffer, so nothing else may load into slot 0 before
    // the row is added below.
    cells[4].text = h->type == 1 ? MailLoadText(IDS_PHONE_MESSAGE, 0) : h->subject ? h->subject : "";
    int row = static_cast<int>(SendMessageA(table, TBL_ADDROWS, 0, reinterpret_cast<LPARAM>(cells)));
    if (row < 0) return -1;
    // Folder items are known by a number, kept as row data. Box rows keep a text key instead, so
    // MailTableKey is meant for those.
    SendMessageA(table, TBL_SETROWDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(key));
    return row;
}

namespace {

// The table is created without WS_VISIBLE, so the caller can set font and sort order before
// showing it. On success *previous holds the table's own procedure, which the subclass needs to
// pass messages on.
HWND MakeTable(HWND parent, const TableColumn* columns, int count, WNDPROC subclass, WNDPROC* previous) {
    RECT r;
    GetClientRect(parent, &r);
    HWND table = CreateWindowExA(0, TABLE_CLASS, "", WS_CHILD | WS_VSCROLL, 0, 0, r.right, r.bottom, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTableId)), Program().instance, nullptr);
    if (!table) return nullptr;
    TableLayout layout = {};
    layout.flags = TBL_LAYOUT_SORTED;
    layout.sortColumn = 1;
    layout.columnCount = static_cast<WORD>(count);
    layout.columns = columns;
    if (!SendMessageA(table, TBL_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&layout))) {
        DestroyWindow(table);
        return nullptr;
    }
    *previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(table, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
    // A window always has a procedure, so a null one here means the subclassing failed.
    if (!*previous) {
        DestroyWindow(table);
        return nullptr;
    }
    return table;
}

}  // namespace

// The caller passes the name and picture status because these differ between the boxes; the rest
// comes from the header. Returns the new row, or -1 when the table took none.
int MailTableAddItem(HWND table, const char* key, const MailItemHeader* header, const char* name,
                     int pictureStatus) {
    bool attached = header->attachmentCount != 0;
    TableCell cells[4] = {};
    cells[0].bitmap = MailRowBitmap(pictureStatus, attached, false);
    cells[0].mask = MailRowBitmap(pictureStatus, attached, true);
    cells[1].text = name ? name : "";
    cells[2].day = static_cast<DWORD>(header->date);
    cells[2].minutes = static_cast<WORD>(header->time);
    cells[3].text = header->type == 1 ? MailLoadText(IDS_PHONE_MESSAGE, 0) : header->subject ? header->subject : "";
    int row = static_cast<int>(SendMessageA(table, TBL_ADDROWS, 0, reinterpret_cast<LPARAM>(cells)));
    if (row < 0) return -1;
    // MailTableKey and the TBL_FINDROWTEXT searches depend on this text; a row without it can't be
    // opened, saved or deleted in the store.
    SendMessageA(table, TBL_SETROWTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(key));
    // Lets BoxOpenCurrent tell a phone message from a note without reading the item.
    SendMessageA(table, TBL_SETROWDATA, static_cast<WPARAM>(row), header->type);
    return row;
}

HWND MailChildOpen(const char* className, HWND mdiClient, int x, int y, int width, int height, int state) {
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = className;
    mcs.szTitle = "";
    mcs.hOwner = Program().instance;
    // One nonzero size is enough to use the given place: 0 by 0 leaves all four values to the
    // system, while 300 by 0 is passed on as it stands.
    bool place = width != 0 || height != 0;
    mcs.x = place ? x : CW_USEDEFAULT;
    mcs.y = place ? y : CW_USEDEFAULT;
    mcs.cx = place ? width : CW_USEDEFAULT;
    mcs.cy = place ? height : CW_USEDEFAULT;
    mcs.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (state == 1 ? WS_MINIMIZE : state == 2 ? WS_MAXIMIZE : 0);
    return reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

std::string MailTableKey(HWND table, int row) {
    if (row < 0) return {};
    LRESULT n = SendMessageA(table, TBL_GETROWTEXTLEN, static_cast<WPARAM>(row), 0);
    // The length is asked for first because TBL_GETROWTEXT gets no buffer size; a longer text
    // would overrun key. Callers take the empty string as "no usable key".
    if (n < 1 || n > MAIL_KEY_MAX) return {};
    char key[MAIL_KEY_MAX + 1] = "";
    if (!SendMessageA(table, TBL_GETROWTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(key))) return {};
    key[MAIL_KEY_MAX] = 0;
    return key;
}

std::string MailTableNeighbourKey(HWND table, const char* key, bool next) {
    int count = static_cast<int>(SendMessageA(table, TBL_GETCOUNT, 0, 0));
    if (count <= 0) return {};
    int row = 0;
    if (key) {
        row = static_cast<int>(SendMessageA(table, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>(key)));
        if (row < 0) return {};
    }
    // Wraps at both ends. With 5 rows, next from row 4 is 5 % 5 = 0, and previous from row 0 is 4
    // % 5 = 4. Adding count before subtracting keeps the remainder from going negative. A table
    // with one row gives that row's own key.
    row = next ? (row + 1) % count : (row + count - 1) % count;
    return MailTableKey(table, row);
}

void MailShowRowCount(HWND frame, HWND table) {
    int n = table ? static_cast<int>(SendMessageA(table, TBL_GETCOUNT, 0, 0)) : 0;
    char text[64];
    std::snprintf(text, sizeof text, MailLoadText(n == 1 ? IDS_ONE_ITEM : IDS_ITEMS, 1), n);
    MailFrameSetStatusPane(frame, kPaneCount, 0, text);
}

// The window keeps a bare pointer to b, so b must stay at its address for as long as the window
// can receive messages. On false there is no table, but the pointer is already set.
bool BoxCreate(HWND w, BoxWindow& b, UINT nameTitle, int widthSlot, WNDPROC subclass, int sortSetting) {
    b.self = w;
    // Uses the extra bytes BoxRegister reserves in the window class.
    SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(&b));
    // An MDI child's parent is the client window, and the frame is the parent of that.
    b.mdiClient = GetParent(w);
    b.frame = GetParent(b.mdiClient);
    b.table = MailTableCreate(w, nameTitle, widthSlot, subclass, &b.tableProc);
    if (!b.table) return false;
    SendMessageA(b.table, WM_SETFONT, reinterpret_cast<WPARAM>(b.font), FALSE);
    // A stored column outside the table is pulled into range: 0 sorts by column 1, 9 by column 3.
    BoxSortBy(b, ClampSortColumn(FrameGetMailPref(b.frame, sortSetting)));
    // Shown only now, with font and sort order in place, and without taking the activation.
    ShowWindow(b.table, SW_SHOWNA);
    return true;
}

// Gives the table its own procedure back, so its last messages no longer pass through the
// subclass. Does nothing when the table was never made.
void BoxDestroy(BoxWindow& b) {
    if (b.tableProc && b.table) SetWindowLongPtrA(b.table, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(b.tableProc));
}

HMAILBOX BoxMailbox(const BoxWindow& b) {
    return static_cast<HMAILBOX>(SendMessageA(b.frame, kFrameGetMailbox, 0, 0));
}

bool BoxIsActive(const BoxWindow& b) {
    return reinterpret_cast<HWND>(SendMessageA(b.mdiClient, WM_MDIGETACTIVE, 0, 0)) == b.self;
}

void BoxSetTitle(BoxWindow& b, TitleIds ids) {
    // Slots 1 and 2 keep both texts alive at once; loaded into one slot, the second would replace
    // the first before they are joined.
    std::string title = std::string(MailLoadText(ids.prefix, 1)) + MailLoadText(ids.view, 2) +
                        MailFilterDescription(b.filter);
    SetWindowTextA(b.self, title.c_str());
}

void BoxSetFont(BoxWindow& b, WPARAM font) {
    // Kept as well as sent on, since BoxOpenCurrent hands the font to the windows it opens.
    b.font = reinterpret_cast<HFONT>(font);
    InvalidateRect(b.self, nullptr, TRUE);
    SendMessageA(b.table, WM_SETFONT, font, TRUE);
}

// firstPlace is the first of five consecutive settings: x, y, width, height, state. For the Inbox,
// 11 puts the place into 11 to 14 and the state into 15. A new setting must not break up that run.
int BoxWindowPosChanged(BoxWindow& b, const WINDOWPOS* pos, int firstPlace) {
    int state = IsIconic(b.self) ? 1 : IsZoomed(b.self) ? 2 : 0;
    // The place is saved only in the normal state, so minimising or maximising doesn't overwrite
    // the one to return to.
    if (state == 0) {
        FrameSetMailPref(b.frame, firstPlace, pos->x);
        FrameSetMailPref(b.frame, firstPlace + 1, pos->y);
        FrameSetMailPref(b.frame, firstPlace + 2, pos->cx);
        FrameSetMailPref(b.frame, firstPlace + 3, pos->cy);
    }
    // A minimised window has no useful client area, so the table keeps its size until the window
    // is opened again.
    if (state != 1) {
        RECT r;
        GetClientRect(b.self, &r);
        MoveWindow(b.table, 0, 0, r.right, r.bottom, TRUE);
    }
    FrameSetMailPref(b.frame, firstPlace + 4, state);
    return state;
}

void MailStartDrag(HWND frame, HWND source) {
    POINT p;
    GetCursorPos(&p);
    // The frame gets the point in its own client coordinates, packed as two 16-bit words.
    ScreenToClient(frame, &p);
    SendMessageA(frame, kFrameStartDrag, reinterpret_cast<WPARAM>(source), MAKELPARAM(p.x, p.y));
}

void BoxTableNotice(BoxWindow& b, WPARAM wParam, LPARAM lParam) {
    switch (TableNoticeCode(wParam)) {
    case TBLN_DRAGSTART: MailStartDrag(b.frame, b.self); break;
    case TBLN_CTRLKEY:
        SendMessageA(b.frame, kFrameDragCopyCursor, reinterpret_cast<WPARAM>(b.self), lParam);
        break;
    case TBLN_DBLCLK:
        // Success is recorded under the same macro id as the Read menu command; a cancel passes
        // silently and any other result is shown as its text.
        if (UINT r = BoxOpenCurrent(b, CMD_READ); r != IDS_DONE && r != IDS_CANCELLED) MailFrameMessageBox(b.frame, r, 0);
        else if (r == IDS_DONE) MailRecordCommand(b.frame, 1116);
        break;
    default:
        break;
    }
}

void BoxShow(BoxWindow& b, int command) {
    // 1187 is a plain ShowWindow, but maximise and restore go through the MDI client, which keeps
    // track of its children's state.
    if (command == 1187) ShowWindow(b.self, SW_MINIMIZE);
    else if (command == 1188) SendMessageA(b.mdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b.self), 0);
    else SendMessageA(b.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(b.self), 0);
}

LRESULT BoxHandOutKey(BoxWindow& b, std::string key) {
    // The string moves into b so that the returned pointer outlives this call. It holds until the
    // next key is handed out, so a receiver that needs it longer must copy it.
    b.handedKey = std::move(key);
    return b.handedKey.empty() ? 0 : reinterpret_cast<LRESULT>(b.handedKey.c_str());
}

void BoxSortBy(BoxWindow& b, int column) { SendMessageA(b.table, TBL_SETSORTCOL, static_cast<WPARAM>(column), 0); }

// Deletes one item by key, or all selected rows when key is null. remove is the mailbox call for
// the box in question. The result is a text id: IDS_DONE, IDS_CANCELLED when the user declines,
// otherwise the reason to show.
UINT BoxDeleteSelected(BoxWindow& b, const char* key, BOOL(WINAPI* remove)(HMAILBOX, LPCSTR)) {
    if (!key && SendMessageA(b.table, TBL_GETNEXTSEL, static_cast<WPARAM>(-1), 0) < 0) return IDS_SELECT_FIRST;
    if (!FrameGetMailPref(b.frame, kPrefNoDeleteConfirmation)) {
        HANDLE help = reinterpret_cast<HANDLE>(SendMessageA(b.frame, kFrameGetHelpStack, 0, 0));
        int answer = _MESSAGEBOXHELP(b.frame, help, HELP_DELETE, CVNMB_STYLE(514, 10),
                                     MailLoadText(IDS_DELETE_CAPTION, 1), "%s", MailLoadText(IDS_DELETE_QUESTION, 2));
        if (answer != IDOK) return IDS_CANCELLED;
    }
    // Discards keys and clicks that queued up during the question, so they don't act on rows that
    // are about to move.
    MailClearInput();
    HMAILBOX mailbox = BoxMailbox(b);
    Hourglass hourglass;
    if (key) {
        // A delete that failed is said as such, never taken for a cancel.
        if (!remove(mailbox, key)) return IDS_NOT_DELETED;
        int row = static_cast<int>(SendMessageA(b.table, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>(key)));
        // The item may be missing from the table, for example when the current view doesn't list
        // it; it still counts as deleted.
        if (row >= 0) SendMessageA(b.table, TBL_DELETEROW, static_cast<WPARAM>(row), 0);
        return IDS_DONE;
    }
    int row;
    // Starts again from the top each time, because a deleted row shifts those below it. The loop
    // ends only because each pass takes one row out of the selection.
    while ((row = static_cast<int>(SendMessageA(b.table, TBL_GETNEXTSEL, static_cast<WPARAM>(-1), 0))) >= 0) {
        std::string k = MailTableKey(b.table, row);
        if (k.empty()) {
            // A row without a key can't be deleted, so it is deselected; left selected it would be
            // found again forever.
            SendMessageA(b.table, TBL_SETSEL, static_cast<WPARAM>(row), 0);
            continue;
        }
        // Stops at the first failure: rows already done stay deleted, and the failed one and those
        // after it remain selected.
        if (!remove(mailbox, k.c_str())) return IDS_NOT_DELETED;
        SendMessageA(b.table, TBL_DELETEROW, static_cast<WPARAM>(row), 0);
    }
    return IDS_DONE;
}

// Saves the selected items into a folder; with copy false each one is then deleted from the box,
// which makes it a move. target is the window dropped on, or null when the command came from a
// menu or macro. Errors are shown here, so callers only need the result.
bool BoxSaveSelected(BoxWindow& b, HWND target, bool copy) {
    if (SendMessageA(b.table, TBL_GETNEXTSEL, static_cast<WPARAM>(-1), 0) < 0) {
        MailFrameMessageBox(b.frame, IDS_SELECT_FIRST, 0);
        return false;
    }
    ItemBuffers buffers(true);
    if (!buffers.ok()) {
        MailFrameMessageBox(b.frame, IDS_NO_MEMORY, 0);
        return false;
    }
    const bool inbox = b.Source() == 1;
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    HMAILFOLDER folder = 0;
    bool opened = false;
    UINT ready = MailTargetFolder(b.frame, target, inbox ? IDS_SAVE_ITEM : IDS_SAVE_OUTBOX_ITEM, HELP_SAVE_TO_FOLDER,
                                  record, &folder, &opened);
    // 1 means the folder is ready, 0 that there is nothing to say, and any other value is the text
    // id of the error.
    if (ready != 1) {
        if (ready != 0) MailFrameMessageBox(b.frame, ready, 0);
        return false;
    }
    MailClearInput();
    Hourglass hourglass;
    HMAILBOX mailbox = BoxMailbox(b);
    MailItemHeader* h = buffers.header();
    MailItemBody* body = buffers.body();
    bool all = true;
    int row = -1;
    while ((row = static_cast<int>(SendMessageA(b.table, TBL_GETNEXTSEL, static_cast<WPARAM>(row), 0))) >= 0) {
        std::string key = MailTableKey(b.table, row);
        if (key.empty()) continue;
        BOOL read = inbox ? READ_INBOXITEM(mailbox, key.c_str(), 5, h, MAIL_HEADER_BUFFER, body, MAIL_BODY_BUFFER)
                          : READ_OUTBOXITEM(mailbox, key.c_str(), 0, h, MAIL_HEADER_BUFFER, body, MAIL_BODY_BUFFER);
        if (!read) continue;
        DWORD added = 0;
        // The item is written to the folder before it leaves the mailbox, so a failed write loses
        // nothing. If the later delete fails, it exists in both places.
        if (int r = FolderWriteItem(folder, h, h->size, body, body->size, &added)) {
            MailFrameMessageBox(b.frame, static_cast<UINT>(r), 0);
            all = false;
            break;
        }
        // Sent while h and body still hold this item; the next pass reads over them.
        MailNotifyFolder(b.frame, kNoticeAdded, added, record, h, body);
        if (copy) continue;
        if (!(inbox ? DEL_INBOXITEM(mailbox, key.c_str()) : DEL_OUTBOXITEM(mailbox, key.c_str()))) {
            MailFrameMessageBox(b.frame, IDS_NOT_DELETED, 0);
            all = false;
            break;
        }
        SendMessageA(b.table, TBL_DELETEROW, static_cast<WPARAM>(row), 0);
        // Deleting a row moves the later ones up. With rows 2 and 3 selected, old row 3 is row 2
        // after the first move, and a search after row 2 would miss it. Copying removes nothing
        // and can simply go forward.
        row = -1;
    }
    // A folder that was open already belongs to someone else and stays open.
    if (opened) CLOSE_FOLDER(folder);
    if (all) MailFrameMessageBox(b.frame, IDS_SAVED, 256);
    return all;
}

bool MailPromptArgument(const char* argument) {
    auto args = MailSplitArguments(argument ? argument : "");
    // True only for a nonzero number in first place: "1" asks for the prompt, while "0", "abc" and
    // an empty argument don't.
    return args && !args->empty() && std::atof((*args)[0].c_str()) != 0;
}

UINT BoxPrintSelected(BoxWindow& b, bool prompt) {
    HMAILBOX mailbox = BoxMailbox(b);
    const bool inbox = b.Source() == 1;
    int row = -1;
    // Each call of the lambda fills the buffers with the next selected item and answers false when
    // none is left. row lives outside it, so the search resumes where the last call stopped. Items
    // that can't be read are passed over.
    return MailPrintRecords(b.frame, prompt, [&](int, MailItemHeader* h, MailItemBody* body) {
        while ((row = static_cast<int>(SendMessageA(b.table, TBL_GETNEXTSEL, static_cast<WPARAM>(row), 0))) >= 0) {
            std::string key = MailTableKey(b.table, row);
            if (key.empty()) continue;
            BOOL read = inbox ? READ_INBOXITEM(mailbox, key.c_str(), 0, h, MAIL_HEADER_BUFFER, body, MAIL_BODY_BUFFER)
                              : READ_OUTBOXITEM(mailbox, key.c_str(), 0, h, MAIL_HEADER_BUFFER, body, MAIL_BODY_BUFFER);
            if (read) return true;
        }
        return false;
    });
}

// One table serves both routes: each entry pairs a menu command with its macro id, and byMacro
// picks the column to search.
const BoxCommand* BoxCommandOf(std::span<const BoxCommand> table, int id, bool byMacro) {
    for (const BoxCommand& c : table)
        if ((byMacro ? c.macro : c.menu) == id) return &c;
    return nullptr;
}

void BoxRun(BoxWindow& b, const BoxCommand& c) {
    // A negative view marks a sort entry, whose column comes from its menu command: 243 sorts by
    // column 2.
    if (c.view < 0) BoxSortBy(b, SortColumnOfCommand(c.menu));
    else b.SetView(c.view, true);
}

namespace {

// The macro ids of Reply, Forward and Read; their menu commands.
int OpeningCommandOf(int macro) {
    switch (macro) {
    case 1113: return CMD_REPLY;
    case 1114: return CMD_FORWARD;
    case 1116: return CMD_READ;
    default: return 0;
    }
}

// A macro command; the status to answer, or nothing for a bad call.
std::optional<UINT> MacroCommand(BoxWindow& b, const talk::CallView& call) {
    // Nothing is returned for a call with the wrong arguments or an unknown id, which
    // AnswerMacroRequest reports as a bad command; kMacroFailed means the call was understood but
    // didn't succeed.
    int id = static_cast<int>(call.function);
    if (id == 1059) {
        auto flag = call.args.size() == 1 ? NumberArgument(call, 0) : std::nullopt;
        if (!flag) return std::nullopt;
        return BoxPrintSelected(b, *flag != 0) == IDS_DONE ? kMacroDone : kMacroFailed;
    }
    if (id == 1144) {
        if (call.args.size() != 4) return std::nullopt;
        // A number as first argument describes the filter completely and applies it at once; with
        // any other first argument the user is asked.
        auto f = FilterOfMacroCall(call);
        ViewFilter chosen;
        if (f) b.ApplyFilter(*f);
        else if (MailChooseFilter(b.frame, b.filter, &chosen)) b.ApplyFilter(chosen);
        return kMacroDone;
    }
    if (id == 1118) return b.DeleteSelected(nullptr) == IDS_DONE ? kMacroDone : kMacroFailed;
    if (id == 1117) return BoxSaveSelected(b, nullptr, true) ? kMacroDone : kMacroFailed;
    if (int command = OpeningCommandOf(id)) return BoxOpenCurrent(b, command) == IDS_DONE ? kMacroDone : kMacroFailed;
    if (id >= 1187 && id <= 1189) {
        BoxShow(b, id);
        return kMacroDone;
    }
    // What remains are the sort and view commands of this box, so an id the other box alone knows
    // counts as a bad command.
    const BoxCommand* c = BoxCommandOf(b.Commands(), id, true);
    if (!c) return std::nullopt;
    BoxRun(b, *c);
    return kMacroDone;
}

}  // namespace

void BoxMacroRequest(BoxWindow& b, WPARAM type, LPARAM block) {
    AnswerMacroRequest(
        b.frame, type, block, [&](uint32_t p) { return b.Property(p); },
        [&](const talk::CallView& call) { return MacroCommand(b, call); });
}

// Takes the same ids as MacroCommand, but has no caller to answer: results are dropped and an id
// it doesn't find is ignored.
void BoxCommandString(BoxWindow& b, int id, const char* argument) {
    if (id == 1059) BoxPrintSelected(b, MailPromptArgument(argument));
    else if (id == 1144) SendMessageA(b.self, WM_COMMAND, CMD_FILTER, 0);
    else if (id == 1118) b.DeleteSelected(nullptr);
    else if (id == 1117) BoxSaveSelected(b, nullptr, true);
    else if (id >= 1187 && id <= 1189) BoxShow(b, id);
    else if (const BoxCommand* c = BoxCommandOf(b.Commands(), id, true)) BoxRun(b, *c);
}

// Works on the current row, not on the selection, so just one item opens however many are
// selected.
UINT BoxOpenCurrent(BoxWindow& b, int command) {
    int row = static_cast<int>(SendMessageA(b.table, TBL_GETCURROW, 0, 0));
    std::string key = MailTableKey(b.table, row);
    if (key.empty()) return IDS_SELECT_FIRST;
    Hourglass wait;
    MailWindowRequest r;
    r.formKind = command == CMD_READ ? kFormStored : kFormComposed;
    r.readMode = 1;
    r.itemType = SendMessageA(b.table, TBL_GETROWDATA, static_cast<WPARAM>(row), 0) != 0 ? 1 : 0;
    r.openCommand = command == CMD_READ ? 0 : command;
    r.font = b.font;
    r.source = b.Source();
    // Points into the local key, which lives until MailWndOpen returns.
    r.keyText = key.c_str();
    return MailWndOpen(Program().instance, b.mdiClient, r) ? IDS_DONE : IDS_CANCELLED;
}

// True means the id was handled here, even if the action failed or was cancelled; false leaves it
// to the caller. Commands are recorded only after they succeed, so a replay doesn't repeat a
// cancelled step.
bool BoxMenuCommand(BoxWindow& b, int id) {
    if (id == CMD_READ || id == CMD_REPLY || id == CMD_FORWARD) {
        UINT r = BoxOpenCurrent(b, id);
        if (r == IDS_DONE) MailRecordCommand(b.frame, id == CMD_READ ? 1116 : id == CMD_REPLY ? 1113 : 1114);
        else if (r != IDS_CANCELLED) MailFrameMessageBox(b.frame, r, 0);
        return true;
    }
    if (id == CMD_SAVE) {
        if (BoxSaveSelected(b, nullptr, true)) MailRecordCommand(b.frame, 1117);
        return true;
    }
    if (id == CMD_PRINT) {
        if (UINT r = BoxPrintSelected(b, true); r != IDS_DONE) MailFrameMessageBox(b.frame, r, 0);
        return true;
    }
    if (id == CMD_FILTER) {
        ViewFilter chosen;
        if (MailChooseFilter(b.frame, b.filter, &chosen)) b.ApplyFilter(chosen);
        return true;
    }
    if (id == CMD_DELETE) {
        UINT r = b.DeleteSelected(nullptr);
        if (r == IDS_DONE) MailRecordCommand(b.frame, 1118);
        else if (r != IDS_CANCELLED) MailFrameMessageBox(b.frame, r, 0);
        return true;
    }
    const BoxCommand* c = BoxCommandOf(b.Commands(), id, false);
    if (!c) return false;
    BoxRun(b, *c);
    // The macro id is recorded, not the menu id, since that is what BoxCommandOf looks up on
    // replay.
    MailRecordCommand(b.frame, static_cast<uint32_t>(c->macro));
    return true;
}

bool BoxRegister(HINSTANCE instance, const char* className, WNDPROC proc, const char* icon) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    // Room for the BoxWindow pointer that BoxCreate stores at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, icon);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = className;
    return RegisterClassA(&wc) != 0;
}

// Handles the messages both boxes treat alike. On true the caller returns *result; on false it
// must go on with its own or the default handling.
bool BoxCommonMessage(BoxWindow& b, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (msg) {
    case WM_SETFOCUS: SetFocus(GetWindow(b.self, GW_CHILD)); return true;
    // Taking the message here keeps the default procedure from destroying the window.
    case WM_CLOSE: ShowWindow(b.self, SW_MINIMIZE); return true;
    case WM_SETFONT: BoxSetFont(b, wParam); return true;
    case WM_MOUSEMOVE: MailFrameSetStatusText(b.frame, 0); return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Pressing or releasing Ctrl tells the frame to change the drag cursor between copy and
        // move; other keys are left to the caller.
        if (wParam != VK_CONTROL) return false;
        SendMessageA(b.frame, kFrameDragCopyCursor, reinterpret_cast<WPARAM>(b.self), msg == WM_KEYDOWN);
        return true;
    case kChildFocusMove: MailMoveFocus(b.self, reinterpret_cast<HWND>(lParam), wParam != 0); return true;
    case kChildDrop: {
        HWND target = reinterpret_cast<HWND>(wParam);
        // Only a folder list accepts the drop; a drop on this window or on another kind is
        // ignored. A nonzero lParam copies, zero moves.
        if (target && target != b.self && MailChildKind(target) == kKindFolderList) BoxSaveSelected(b, target, lParam != 0);
        return true;
    }
    case kChildNextKey:
    case kChildPreviousKey:
        *result = BoxHandOutKey(b, MailTableNeighbourKey(b.table, reinterpret_cast<const char*>(lParam),
                                                         msg == kChildNextKey));
        return true;
    default: return false;
    }
}

// Moves the focus among the window's children, wrapping from last to first and back. With from
// null it goes to the first child, and a window without children is left alone.
void MailMoveFocus(HWND window, HWND from, bool next) {
    HWND first = GetWindow(window, GW_CHILD);
    HWND target = first;
    if (from && first) {
        target = GetWindow(from, next ? GW_HWNDNEXT : GW_HWNDPREV);
        if (!target) target = GetWindow(first, next ? GW_HWNDFIRST : GW_HWNDLAST);
    }
    if (target) SetFocus(target);
}

// Empties the key and mouse messages waiting for any window of this thread; other messages, such
// as painting, stay queued.
void MailClearInput() {
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

}  // namespace zmail
