// AppEntry: one appointment over the rows it covers in a WeekList
// (weeklist.h). Its slot 0 holds the entry block, which the list owns.
#include <windowsx.h>

#include "timemgr/views/draw.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

// Marks and type icons share this square size; DrawMarks also uses it as the step from one to the
// next.
constexpr int kMark = 16;
constexpr int kBar = 4;

// The status marks by flag, with their places in the frame's mark table
// (each followed by its tentative form).
struct MarkOf {
    uint16_t flag;
    int index;
};
// The order is a ranking: DrawMarks stops at the first flag that is set. A tentative entry with
// flag 0x20 takes marks[2 + 1]. Places 4 and 12 are left out here because the alarm and recurring
// marks use them.
constexpr MarkOf kStatusMarks[] = {{0x10, 0}, {0x20, 2}, {0x40, 6}, {0x08, 8}, {0x80, 10}};
constexpr int kAlarmMark = 4, kRecurringMark = 12;
constexpr uint16_t kAlarmFlag = 1, kTentativeFlag = 4;

WeekListState* ListOf(HWND entry) { return WeekListStateOf(GetParent(entry)); }

// The flag is kept in the entry block because Paint reads it there to decide on the focus
// rectangle; the invalidate brings that repaint about.
void SetFocusFlag(HWND entry, bool on) {
    LockedEntry e(AppEntryBlock(entry));
    if (e.block()) e.block()->focus = on ? 1 : 0;
    InvalidateRect(entry, nullptr, TRUE);
}

// Draws the marks and the type icon from x 4; the x after them.
int DrawMarks(HDC dc, const PlannerEntryBlock& b, bool* drew) {
    const PlannerBitmaps& bits = Planner().bitmaps;
    const bool tentative = (b.flags & kTentativeFlag) != 0;
    int x = 4;
    auto draw = [&](HBITMAP bitmap) {
        ViewDrawBitmap(dc, x, 0, bitmap, kMark, kMark, SRCCOPY);
        x += kMark;
        *drew = true;
    };
    bool status = false;
    for (const MarkOf& m : kStatusMarks) {
        if (!(b.flags & m.flag)) continue;
        draw(bits.marks[m.index + (tentative ? 1 : 0)]);
        status = true;
        break;
    }
    // Recurrence is shown just where no status mark was drawn, and without a tentative form.
    if (!status && b.repeat) draw(bits.marks[kRecurringMark]);
    if (b.start > 0 && (b.flags & kAlarmFlag)) draw(bits.marks[kAlarmMark + (tentative ? 1 : 0)]);
    // Icons a calendar numbers beyond the table draw nothing.
    if (b.typeIcon > 0 && b.typeIcon < kTypeIcons)
        draw(tentative ? bits.tentativeTypes[b.typeIcon] : bits.types[b.typeIcon]);
    // Each bitmap moved x on by 16, so a status mark, an alarm mark and a type icon give 4 + 3 *
    // 16 = 52.
    return x;
}

// Draws on the list's shared surface and copies the result over in one step, so the target does
// not show the fill before the text. WM_PAINT and WM_PRINTCLIENT both come here.
void Paint(HWND entry, HDC target, WeekListState* list) {
    RECT c;
    GetClientRect(entry, &c);
    HDC dc = WeekListPaintSurface(list, target, c.right, c.bottom);
    if (!dc) return;
    LockedEntry e(AppEntryBlock(entry));
    if (const PlannerEntryBlock* b = e.block()) {
        const bool tentative = (b->flags & kTentativeFlag) != 0;
        FillRect(dc, &c, tentative ? list->tentativeBrush : list->entryBrush);
        HBRUSH type = CreateSolidBrush(b->typeColour);
        RECT left = {0, 0, kBar, c.bottom}, right = {c.right - kBar, 0, c.right, c.bottom};
        FillRect(dc, &left, type);
        FillRect(dc, &right, type);
        DeleteObject(type);
        bool drew = false;
        const int marksEnd = DrawMarks(dc, *b, &drew);
        // Without marks the text may start at the top edge.
        const int markHeight = drew ? kMark : 0;
        HGDIOBJ oldFont = list->font ? SelectObject(dc, list->font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // An entry too low for text under its marks gets the text beside them. With one mark
        // marksEnd is 20: below a height of 20 the text starts at x 24, y 0, otherwise at x 8, y
        // 16.
        RECT text = c.bottom < markHeight + 4 ? RECT{marksEnd + 4, 0, c.right - 8, c.bottom}
                                              : RECT{8, markHeight, c.right - 8, c.bottom};
        DrawTextA(dc, PlannerEntryText(b), -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        if (b->focus) {
            // Three pixels wider on both sides puts the left edge at x 5, just clear of the 4
            // pixel type bar; the right side mirrors this.
            RECT focus = {text.left - 3, text.top, text.right + 3, text.bottom};
            DrawFocusRect(dc, &focus);
        }
        if (oldFont) SelectObject(dc, oldFont);
    }
    BitBlt(target, 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
}

void OnPaint(HWND entry, WeekListState* list) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(entry, &ps);
    Paint(entry, dc, list);
    EndPaint(entry, &ps);
}

void OnMouseMove(HWND entry, WeekListState* list, WPARAM keys, LPARAM point) {
    HWND grid = GetParent(entry);
    LockedEntry e(AppEntryBlock(entry));
    const PlannerEntryBlock* b = e.block();
    // The date is the list's first date plus the entry's day, so dayIndex 3 reports firstDate + 3.
    SendMessageA(grid, PLN_SHOWDATE, 0, list->firstDate + (b ? b->dayIndex : 0));
    // The dragging test keeps further moves with the button down from beginning a second drag.
    if (b && b->movable && (keys & MK_LBUTTON) && !list->dragging)
        SendMessageA(grid, PLM_BEGINDRAG, reinterpret_cast<WPARAM>(entry), point);
}

}  // namespace

// A null or already destroyed window gives null, so callers must check the block before they use
// it.
HGLOBAL AppEntryBlock(HWND entry) {
    return entry && IsWindow(entry) ? reinterpret_cast<HGLOBAL>(GetWindowLongPtrA(entry, 0)) : nullptr;
}

extern "C" LRESULT CALLBACK AppEntryWndProc(HWND entry, UINT msg, WPARAM wParam, LPARAM lParam) {
    WeekListState* list = ListOf(entry);
    if (!list) return DefWindowProcA(entry, msg, wParam, lParam);
    switch (msg) {
    case WM_SETFOCUS:
        list->focused = entry;
        SetFocusFlag(entry, true);
        return 0;
    case WM_KILLFOCUS:
        // During a drag the list keeps its focused entry although the keyboard focus leaves it.
        // The comparison spares a record that names another entry.
        if (list->focused == entry && !list->dragging) list->focused = nullptr;
        SetFocusFlag(entry, false);
        return 0;
    case WM_PAINT:
        OnPaint(entry, list);
        return 0;
    case WM_PRINTCLIENT:
        Paint(entry, reinterpret_cast<HDC>(wParam), list);
        return 0;
    case WM_KEYDOWN:
        // Entries handle no keys themselves; the grid gets the message unchanged and its answer is
        // returned.
        return SendMessageA(GetParent(entry), msg, wParam, lParam);
    case WM_MOUSEMOVE:
        OnMouseMove(entry, list, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        // Selecting is done through the focus: WM_SETFOCUS then records the entry in the list and
        // sets its flag.
        SetFocus(entry);
        return 0;
    case WM_LBUTTONDBLCLK: {
        HWND grid = GetParent(entry);
        // The grid gets the command under its own control id, with the entry's block handle in
        // lParam where a control's notice would carry a window.
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(grid), PLN_EDIT),
                     reinterpret_cast<LPARAM>(AppEntryBlock(entry)));
        return 0;
    }
    default:
        return DefWindowProcA(entry, msg, wParam, lParam);
    }
}

}  // namespace timemgr
