// CvnHistoryFrame: the history window over a card. A captioned child laid
// over the card from its bottom edge up, holding a table of the record's
// events and the tool bar under it. Its state (HistoryFrameState) lives
// from WM_NCCREATE to WM_NCDESTROY. The record stays reserved while the
// window stands; on close it is saved when events were deleted, else
// released.
#include "contact/card/historywnd.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/history.h"
#include "contact/card/overlay.h"
#include "contact/card/historyres.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "controls/cvnctl_table.h"
#include "platform/cvndb.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Shows a record's events in a table over its card and lets the user filter, sort, open, write,
// print and delete them. HistoryOpenWindow claims the record, BuildFrame creates the windows and
// links them to the card through kSlotHistory, and HistoryFill loads the rows. Each row carries
// its event's database entry as row data, by which expanding and deleting find the event again.
// Menu commands come in through HistoryMenuCommand, and double clicks and dragging through the
// window procedure. Destroying the frame runs OnDestroy, which unlinks the card and gives back the
// claim.
constexpr int kStateSlot = 0;
constexpr int kToolHeight = 24;
// Bytes of an event's data the list, the writer and the printer read.
constexpr size_t kListedData = 1024;

using H = suitemsg::HistoryEventHeader;

// Created with null handles that BuildFrame fills in later, so messages sent during creation must
// cope with them. A null card also tells OnDestroy that there is nothing to undo.
struct HistoryFrameState {
    HWND card = nullptr;
    HWND table = nullptr;
    HWND tool = nullptr;
    HistoryHeights heights;
    HistoryFilter filter;
    bool changed = false;  // events were deleted
    bool dragging = false;
    POINT dragStart = {};
    RECT dragRect = {};
};

// Null for a null frame, before WM_NCCREATE and after WM_NCDESTROY, so callers test the result.
HistoryFrameState* StateOf(HWND frame) {
    return frame ? reinterpret_cast<HistoryFrameState*>(GetWindowLongPtrA(frame, kStateSlot)) : nullptr;
}

// Copies the address under the lock, so the number can be used after the unlock. It is 0 when the
// card has no record buffer.
uint32_t RecordOf(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    uint32_t record = b ? static_cast<uint32_t>(b->recordAddress) : 0;
    CardUnlockRecord(card);
    return record;
}

// Sized for the largest event, since the walks read events with their data and hand the buffer to
// the filter.
std::vector<uint8_t> WalkBuffer() { return std::vector<uint8_t>(cvndb::kHistoryHead + cvndb::kHistoryMaxData); }

// The card is invalidated as well, because a frame that has become lower uncovers part of it.
void RepaintAll(HWND frame, HistoryFrameState* s) {
    RedrawWindow(frame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    InvalidateRect(s->card, nullptr, TRUE);
}

// Column 0 is hidden, and AddRow leaves its cell empty. The visible columns 1 to 4 match cells 1
// to 4 there, and their widths add up to 100. The sort commands compute a column number from this
// order, so a moved column must be moved in all three places.
void SetTableLayout(HWND table) {
    TableColumn columns[5] = {};
    auto column = [&](int i, UINT text, WORD kind, WORD flags, WORD width) {
        if (text) lstrcpynA(columns[i].heading, TextLoad(text), sizeof columns[i].heading);
        columns[i].kind = kind;
        columns[i].flags = flags;
        columns[i].width = width;
    };
    column(0, 0, TBL_CELL_TEXT, TBL_COL_HIDDEN | TBL_COL_PIXELS, 0);
    column(1, IDS_HISTORY_COL_DATE, TBL_CELL_DATETIME, 0, 20);
    column(2, IDS_HISTORY_COL_USER, TBL_CELL_TEXT, 0, 10);
    column(3, IDS_HISTORY_COL_CATEGORY, TBL_CELL_TEXT, 0, 10);
    column(4, IDS_HISTORY_COL_TEXT, TBL_CELL_TEXT, 0, 60);
    TableLayout layout = {};
    layout.flags = TBL_LAYOUT_SORTED;
    layout.sortColumn = 1;
    layout.columnCount = 5;
    layout.columns = columns;
    SendMessageA(table, TBL_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
}

// Keeps only the selected rows.
void KeepSelectedRows(HWND table) {
    int count = static_cast<int>(SendMessageA(table, TBL_GETCOUNT, 0, 0));
    // Runs from the last row up, because deleting a row moves the ones after it: with rows 0 to 3,
    // removing 3 leaves 0 to 2 where they were.
    for (int row = count - 1; row >= 0; --row)
        if (!SendMessageA(table, TBL_GETSEL, row, 0)) SendMessageA(table, TBL_DELETEROW, row, 0);
}

void AddRow(HWND table, HDB db, uint32_t entry, uint32_t current) {
    std::vector<uint8_t> ev(H::kSize + kListedData);
    if (READ_HISTORYPART(db, ev.data(), entry, kListedData, 0) != cvndb::kDbOk) return;
    // The stored length can be larger than what was read: 3000 bytes of data count as 1024 here,
    // while 200 stay 200. Without the limit the text would be looked for beyond the buffer.
    size_t read = H::kSize + std::min<size_t>(codec::get<H::DataLength>(ev.data()), kListedData);
    std::string user = codec::get_text<H::User>(ev.data());
    std::string text = HistoryEventText(ev.data(), read);
    TableCell cells[5] = {};
    cells[1].day = codec::get<H::Date>(ev.data());
    cells[1].minutes = static_cast<WORD>(codec::get<H::Time>(ev.data()));
    // The cells only point at the strings, so user and text must live until the message below has
    // returned.
    cells[2].text = user.c_str();
    cells[3].text = HistoryCategoryName(static_cast<uint16_t>(codec::get<H::Kind>(ev.data())));
    cells[4].text = text.c_str();
    LRESULT row = SendMessageA(table, TBL_ADDROWS, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(cells));
    if (row < 0) return;
    // The table is sorted, so the row is taken from its answer and not from the number of rows
    // added so far.
    SendMessageA(table, TBL_SETROWDATA, row, static_cast<LPARAM>(entry));
    if (entry == current) SendMessageA(table, TBL_SETSEL, row, 0);
}

// One obstacle is enough to forbid deleting: a restricted card, a read-only card or a missing
// right.
bool MayDelete(HWND card) {
    return !CardWord(card, kSlotRestricted) && !CardWord(card, kSlotReadOnly) && HasRight(Program().rights, 1, 8);
}

// Deletes the first selected row's event until none is selected; false
// when the database refused one (its row stays).
bool DeleteSelectedRows(HistoryFrameState* s) {
    HDB db = CardGetDatabase(s->card);
    bool ok = true;
    SendMessageA(s->table, WM_SETREDRAW, FALSE, 0);
    for (;;) {
        // Searches from the top each time, since deleting a row moves the later ones up and an old
        // row number would skip one.
        LRESULT row = SendMessageA(s->table, TBL_GETNEXTSEL, static_cast<WPARAM>(-1), 0);
        if (row < 0) break;
        uint32_t entry = static_cast<uint32_t>(SendMessageA(s->table, TBL_GETROWDATA, row, 0));
        if (DEL_HISTORY(db, entry) != cvndb::kDbOk) {
            // The refused row stays selected, so going on would find it again without end.
            ok = false;
            break;
        }
        s->changed = true;
        SendMessageA(s->table, TBL_DELETEROW, row, 0);
    }
    SendMessageA(s->table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(s->table, nullptr, TRUE);
    SetFocus(s->table);
    return ok;
}

void SayDeleteFailed(HWND frame) { _OOPS("%s", "History events could not be deleted."); (void)frame; }

void DeleteRange(HWND frame, HistoryFrameState* s) {
    if (!MayDelete(s->card)) return;
    // A copy, so the range chosen for deleting does not become the filter of the window.
    HistoryFilter copy = s->filter;
    bool offered = SendMessageA(s->table, TBL_GETCURROW, 0, 0) >= 0;
    if (!HistoryFilterDialog(frame, std::string(TextLoad(IDS_HISTORY_DELETE_RANGE)).c_str(), &copy, offered, 8422)) return;
    if (copy.mode() == kFilterSelected) {
        if (!DeleteSelectedRows(s)) SayDeleteFailed(frame);
        return;
    }
    HDB db = CardGetDatabase(s->card);
    uint32_t record = RecordOf(s->card);
    std::vector<uint8_t> buf = WalkBuffer(), next = WalkBuffer();
    bool ok = true;
    uint32_t entry = FIRST_HISTORY(db, buf.data(), record, buf.size());
    while (entry) {
        // The following event is fetched before the current one is deleted, so the walk does not
        // have to continue from a deleted event. It goes into a second buffer because buf must
        // still be tested against the filter; the swap below makes it the current one.
        uint32_t after = NEXT_HISTORY(db, next.data(), record, next.size(), 1);
        if (HistoryFilterPasses(copy, buf.data())) {
            if (DEL_HISTORY(db, entry) != cvndb::kDbOk) {
                // The first refusal ends the walk. Events deleted before it stay deleted, and
                // changed stays set, so closing still saves the record.
                ok = false;
                break;
            }
            s->changed = true;
        }
        entry = after;
        buf.swap(next);
    }
    HistoryFill(frame);
    if (!ok) SayDeleteFailed(frame);
}

void Expand(HistoryFrameState* s) {
    LRESULT row = SendMessageA(s->table, TBL_GETCURROW, 0, 0);
    if (row < 0) return;
    uint32_t entry = static_cast<uint32_t>(SendMessageA(s->table, TBL_GETROWDATA, row, 0));
    HDB db = CardGetDatabase(s->card);
    // The head is read first to learn the data length, and the buffer is then made to fit.
    // Starting a program needs the whole event, not just the part that the list shows.
    uint8_t head[H::kSize] = {};
    if (READ_HISTORYHEAD(db, head, entry) != cvndb::kDbOk) return;
    std::vector<uint8_t> ev(H::kSize + codec::get<H::DataLength>(head));
    if (READ_HISTORY(db, ev.data(), entry, ev.size()) != cvndb::kDbOk) return;
    HistoryLaunchEventProgram(s->card, ev.data(), ev.size());
}

void ViewOnly(HWND frame, HistoryFrameState* s) {
    bool offered = SendMessageA(s->table, TBL_GETCURROW, 0, 0) >= 0;
    // The dialog edits the window's own filter, so the choice holds for later fills until the
    // window closes. After a cancel neither the filter nor the rows change.
    if (HistoryFilterDialog(frame, std::string(TextLoad(IDS_HISTORY_VIEW_ONLY)).c_str(), &s->filter, offered, 8421))
        HistoryFill(frame);
}

// Paints over the caption that the default procedure has drawn, so it has to run after it. The
// device context covers the whole window, with 0, 0 at the window's corner and not at that of the
// client area.
void PaintCaption(HWND frame, HistoryFrameState* s) {
    HDC dc = GetWindowDC(frame);
    RECT w;
    GetWindowRect(frame, &w);
    RECT strip = {0, 0, w.right - w.left, GetSystemMetrics(SM_CYCAPTION)};
    HBRUSH back = CreateSolidBrush(Program().colours[kClrCardBack]);
    FillRect(dc, &strip, back);
    DeleteObject(back);
    RECT edge = {strip.left + 2, strip.top + 2, strip.right - 3, strip.bottom - 3};
    RAISERECT(dc, &edge);
    int x = edge.left + 4;
    // The edge starts at 2, 2, so x is 6 and the corners are (6, 3), (12, 9) and (6, 15): a
    // triangle that points right.
    POINT tri[3] = {{x, edge.top + 1}, {x + 6, edge.top + 7}, {x, edge.top + 13}};
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    HGDIOBJ oldFont = SelectObject(dc, Program().fonts[kFontA]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT t = {x + 8, edge.top, edge.right, edge.bottom};
    std::string caption = TextLoad(IDS_HISTORY);
    DrawTextA(dc, caption.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(6, 0, 0));
    oldPen = SelectObject(dc, pen);
    // With a hollow brush the rectangles leave their inside alone: the first frames the whole
    // window, the second the caption.
    HGDIOBJ hollow = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, w.right - w.left, w.bottom - w.top);
    Rectangle(dc, 0, 0, w.right - w.left, strip.bottom);
    SelectObject(dc, hollow);
    SelectObject(dc, oldPen);
    // A pen cannot be deleted while it is selected, so the old one is put back first. The stock
    // objects and the program's font are only deselected, since they are not owned here.
    DeleteObject(pen);
    ReleaseDC(frame, dc);
    (void)s;
}

// The bar takes the lowest 24 pixels and the table the rest: a height of 300 puts the bar at 276
// under a table of 276. Below 24 the table gets height 0 instead of a negative one. During
// creation the children are still null and are passed over.
void OnSize(HistoryFrameState* s, int cx, int cy) {
    if (s->tool) MoveWindow(s->tool, 0, std::max(0, cy - kToolHeight), cx, kToolHeight, TRUE);
    if (s->table) MoveWindow(s->table, 0, 0, cx, std::max(0, cy - kToolHeight), TRUE);
}

void OnDestroy(HistoryFrameState* s) {
    // A null card marks a window that BuildFrame gave up; the card was not changed, and
    // HistoryOpenWindow releases the claim.
    if (!s || !s->card) return;
    HWND card = s->card;
    // Unlinked first, so the calls below no longer find this window through the card.
    SetCardWord(card, kSlotHistory, 0);
    // Saved before the release, while the record is still reserved for this card.
    if (s->changed) CardSaveRecord(card);
    CardReleaseRecord(card);
    SetCardWord(card, kSlotKind, kChildCardView);
    CardSyncDisplayCopy(card);
    CardRepaintIndicators(card);
    CardSyncViewTabs(card);
    FrameUpdateMenus(CardGetFrame(card));
}

void OnCaptionDown(HWND frame, HistoryFrameState* s) {
    OverlayBeginDrag(frame, &s->dragStart, &s->dragRect);
    s->dragging = true;
}

// Only vertical movement counts. The start moves along with the mouse, so each step is the
// distance since the last one: from 500 to 480 gives -20, and then to 470 gives -10.
void OnDragMove(HistoryFrameState* s) {
    POINT p;
    GetCursorPos(&p);
    if (p.y == s->dragStart.y) return;
    OverlayDrawDragRect(s->dragRect);
    RECT& r = s->dragRect;
    r.top = HistoryDragTop(r.top, r.bottom, p.y - s->dragStart.y, s->heights);
    OverlayDrawDragRect(r);
    s->dragStart.y = p.y;
}

void OnDragEnd(HWND frame, HistoryFrameState* s) {
    // Cleared first, so no message caused by the calls below is taken for a further drag.
    s->dragging = false;
    OverlayEndDrag(frame, s->dragRect);
    RepaintAll(frame, s);
}

// On failure the card is left unlinked and the claim is still held; the caller has to release it.
bool BuildFrame(HWND card) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    CardRect lay = CardCalcLayoutRect(CardUnitsNow(), 255);
    RECT client;
    GetClientRect(card, &client);
    // An empty layout rectangle falls back to the card's client area.
    int width = lay.Empty() ? client.right : lay.Width();
    int full = lay.Empty() ? client.bottom : lay.Height();
    int bottom = lay.Empty() ? client.bottom : lay.bottom;
    std::string caption = TextLoad(IDS_HISTORY);
    // Created with height 0 at the lower edge and opened by OverlaySizeTo once the children exist.
    // WM_NCCREATE is handled inside this call, so the state can be used as soon as it returns.
    HWND frame = CreateWindowExA(0, kHistoryFrameClass, caption.c_str(), WS_CHILD | WS_CAPTION | WS_CLIPCHILDREN,
                                 lay.left, bottom, width, 0, card, nullptr, inst, nullptr);
    if (!frame) {
        _OOPS("%s window not created.", "History frame");
        return false;
    }
    HistoryFrameState* s = StateOf(frame);
    s->card = card;
    s->heights = HistoryHeightsOf(GetSystemMetrics(SM_CYCAPTION), full);
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    s->tool = CreateWindowExA(0, kHistoryToolClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, frame,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_HISTORY_TOOL)), inst, nullptr);
    s->table = CreateWindowExA(0, TABLE_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 0, frame,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_HISTORY_TABLE)), inst, nullptr);
    if (!s->tool || !s->table) {
        _OOPS("%s window not created.", "History tool-bar");
        s->card = nullptr;  // nothing of the card changed yet
        DestroyWindow(frame);
        return false;
    }
    SetTableLayout(s->table);
    // The card is changed only when all windows stand; from here on OnDestroy must undo it.
    SetCardWord(card, kSlotHistory, reinterpret_cast<LONG_PTR>(frame));
    SetCardWord(card, kSlotKind, kChildHistory);
    CardRepaintIndicators(card);
    CardSyncViewTabs(card);
    OverlaySizeTo(frame, Program().settings.historySize != 0 ? s->heights.full : s->heights.half);
    RECT fr;
    GetClientRect(frame, &fr);
    // Places the children for the final client area before they are shown.
    OnSize(s, fr.right, fr.bottom);
    ShowWindow(s->tool, SW_SHOW);
    ShowWindow(s->table, SW_SHOW);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    return true;
}

bool OnCommand(HWND historyFrame, HistoryFrameState* s, UINT id) {
    switch (id) {
    // Closing deletes s through WM_NCDESTROY, so nothing may use it after this case, in the caller
    // either.
    case 1: case 2: case 900: case CMD_EDIT_QUIT: HistoryCloseWindow(historyFrame); return true;
    case CMD_HISTORY_WRITE: HistoryWriteToFile(historyFrame, nullptr); return true;
    case CMD_HISTORY_PRINT: HistoryPrint(historyFrame); return true;
    case CMD_HISTORY_EXPAND: Expand(s); return true;
    case CMD_HISTORY_DELETE:
        // The deletion returns false both for a missing right and for a refusal by the database.
        // The second test tells them apart, so the message appears only for a refusal.
        if (HistoryDeleteSelected(historyFrame) == false && MayDelete(s->card)) SayDeleteFailed(historyFrame);
        return true;
    case CMD_HISTORY_DELETE_RANGE: DeleteRange(historyFrame, s); return true;
    case CMD_HISTORY_SORT_DATE: case CMD_HISTORY_SORT_USER: case CMD_HISTORY_SORT_CATEGORY: case CMD_HISTORY_SORT_TEXT:
        // Relies on the sort commands having consecutive ids: the date gives column 1, the user 2,
        // the category 3 and the text 4.
        SendMessageA(s->table, TBL_SETSORTCOL, id - CMD_HISTORY_SORT_DATE + 1, 0);
        return true;
    case CMD_HISTORY_FULL: case CMD_HISTORY_HALF:
        OverlaySizeTo(historyFrame, id == CMD_HISTORY_FULL ? s->heights.full : s->heights.half);
        RepaintAll(historyFrame, s);
        return true;
    case CMD_HISTORY_ONLY: ViewOnly(historyFrame, s); return true;
    default: return false;
    }
}

}  // namespace

bool RegisterHistoryClasses(HINSTANCE instance) {
    WNDCLASSA frame = {};
    frame.lpfnWndProc = HISTORYFRAMEWNDPROC;
    // Room for the state pointer. Windows fills these bytes with zero, so StateOf returns null
    // until the pointer is stored.
    frame.cbWndExtra = sizeof(LONG_PTR);
    frame.hInstance = instance;
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.lpszClassName = kHistoryFrameClass;
    WNDCLASSA tool = {};
    tool.lpfnWndProc = HISTORYTOOLWNDPROC;
    tool.hInstance = instance;
    tool.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    tool.lpszClassName = kHistoryToolClass;
    // A class name can be registered once for an instance, so a second call returns false.
    return RegisterClassA(&frame) && RegisterClassA(&tool);
}

HWND HistoryFrameOfCard(HWND card) { return reinterpret_cast<HWND>(CardWord(card, kSlotHistory)); }

HWND HistoryFrameCard(HWND historyFrame) {
    HistoryFrameState* s = StateOf(historyFrame);
    return s ? s->card : nullptr;
}

HWND HistoryFrameTable(HWND historyFrame) {
    HistoryFrameState* s = StateOf(historyFrame);
    return s ? s->table : nullptr;
}

// Points into the frame's state and is valid only until the window is destroyed. A change through
// it shows after the next HistoryFill.
HistoryFilter* HistoryFrameFilter(HWND historyFrame) {
    HistoryFrameState* s = StateOf(historyFrame);
    return s ? &s->filter : nullptr;
}

void HistoryFill(HWND historyFrame) {
    HistoryFrameState* s = StateOf(historyFrame);
    if (!s) return;
    HWND table = s->table;
    SendMessageA(table, WM_SETREDRAW, FALSE, 0);
    // The selection exists only in the table, so this mode removes rows instead of reading the
    // database. Rows that an earlier filter removed do not come back here.
    if (s->filter.mode() == kFilterSelected) {
        KeepSelectedRows(table);
    } else {
        LRESULT row = SendMessageA(table, TBL_GETCURROW, 0, 0);
        // The current event is remembered by its entry, since the reset throws the rows away and
        // its row number may change. AddRow selects it again if it passes the filter.
        uint32_t current = row >= 0 ? static_cast<uint32_t>(SendMessageA(table, TBL_GETROWDATA, row, 0)) : 0;
        SendMessageA(table, TBL_RESET, 0, 0);
        HDB db = CardGetDatabase(s->card);
        uint32_t record = RecordOf(s->card);
        std::vector<uint8_t> buf = WalkBuffer();
        for (uint32_t entry = FIRST_HISTORY(db, buf.data(), record, buf.size()); entry;
             entry = NEXT_HISTORY(db, buf.data(), record, buf.size(), 1)) {
            if (HistoryFilterPasses(s->filter, buf.data())) AddRow(table, db, entry, current);
        }
        // The first row is chosen only when no event was current before the fill.
        if (!current && SendMessageA(table, TBL_GETCOUNT, 0, 0) > 0) SendMessageA(table, TBL_SETSEL, 0, 0);
    }
    SendMessageA(table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(table, nullptr, TRUE);
    UpdateWindow(table);
    SetFocus(table);
}

bool HistoryDeleteSelected(HWND historyFrame) {
    HistoryFrameState* s = StateOf(historyFrame);
    if (!s || !MayDelete(s->card)) return false;
    return DeleteSelectedRows(s);
}

// --- the card's services ---------------------------------------------------------

void HistoryOpenWindow(HWND card) {
    if (!CardIsCardWindow(card) || CardWord(card, kSlotLevel) < 2 || !CardHasRecord(card) || !CardIsViewMode(card))
        return;
    if (!CardClaimRecord(card)) return;
    if (!BuildFrame(card)) {
        // Without a window no OnDestroy will run, so the claim is given back here.
        CardReleaseRecord(card);
        return;
    }
    // Finds the new frame through the slot that BuildFrame has set.
    HistoryFill(HistoryFrameOfCard(card));
    FrameUpdateMenus(CardGetFrame(card));
}

bool HistoryCloseWindow(HWND historyFrame) {
    // The state is gone when DestroyWindow returns. A null or already destroyed window is
    // accepted, so closing twice does no harm.
    if (historyFrame && IsWindow(historyFrame)) DestroyWindow(historyFrame);
    return true;
}

void HistorySetFocus(HWND card) {
    if (HWND table = HistoryFrameTable(HistoryFrameOfCard(card))) SetFocus(table);
}

void HistoryKillFocus(HWND) {}

void HistoryFocusOnActivate(HWND card) {
    HWND table = HistoryFrameTable(HistoryFrameOfCard(card));
    // Skips the call when the table has the focus already, which avoids needless focus messages.
    if (table && GetFocus() != table) SetFocus(table);
}

bool HistoryMenuCommand(HWND, HWND card, UINT msg, WPARAM wParam, LRESULT* result) {
    if (msg != WM_COMMAND) return false;
    HWND historyFrame = HistoryFrameOfCard(card);
    HistoryFrameState* s = StateOf(historyFrame);
    if (!s) return false;
    // The state may have been deleted by a close command, so s is not used after this call. The
    // result is set only for a command that was taken; otherwise it stays untouched and false is
    // returned.
    if (!OnCommand(historyFrame, s, LOWORD(wParam))) return false;
    *result = 0;
    return true;
}

// --- the window procedure ----------------------------------------------------------

extern "C" LRESULT CALLBACK HISTORYFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Fetched before the switch, so it is still null in WM_NCCREATE and during earlier messages;
    // the cases below allow for that.
    HistoryFrameState* s = StateOf(frame);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(frame, kStateSlot, reinterpret_cast<LONG_PTR>(new HistoryFrameState));
        break;
    case WM_NCDESTROY:
        // The slot is cleared before the state is deleted, so StateOf cannot return a freed
        // pointer.
        SetWindowLongPtrA(frame, kStateSlot, 0);
        delete s;
        break;
    case WM_DESTROY:
        OnDestroy(s);
        break;
    case WM_SIZE:
        if (s) OnSize(s, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
        LRESULT r = DefWindowProcA(frame, msg, wParam, lParam);
        // Drawn after the default procedure, whose own caption would otherwise cover it.
        // Activation needs that procedure's result, painting returns 0.
        if (s) PaintCaption(frame, s);
        return msg == WM_NCACTIVATE ? r : 0;
    }
    case WM_NCLBUTTONDOWN:
        if (s && wParam == HTCAPTION) {
            OnCaptionDown(frame, s);
            // Returning here keeps the default procedure from starting its own move of the window.
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (s && s->dragging && GetCapture() == frame) OnDragMove(s);
        break;
    case WM_LBUTTONUP:
        if (s && s->dragging && GetCapture() == frame) OnDragEnd(frame, s);
        break;
    case WM_COMMAND:
        if (s && LOWORD(wParam) == ID_HISTORY_TABLE && TableNoticeCode(wParam) == TBLN_DBLCLK) Expand(s);
        break;
    default:
        break;
    }
    return DefWindowProcA(frame, msg, wParam, lParam);
}

}  // namespace contact
