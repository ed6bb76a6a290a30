// The planner grids' shared frame (plannergrid.h).
#include "timemgr/views/plannergrid.h"

#include <algorithm>
#include <cstring>

#include "platform/cvntools.h"
#include "timemgr/items/holidays.h"
#include "timemgr/views/view.h"

#include "timemgr/views/draw.h"
#include "timemgr/views/planner.h"

namespace timemgr {

// Gives the planner grids their common window work: registering classes, telling the parent view
// of events, copying entries into global memory, taking colour and work time messages, measuring
// and drawing. A grid's window procedure can offer a message to the two setters in turn, as each
// returns false for messages that are not its own. Entry blocks are handles opened through
// LockedEntry, whose null block() stands for no entry. Pens, brushes, drag cursors and settings
// come from the shared Planner() state, which must be filled before the drawing helpers run. Key
// presses become scroll messages, so keyboard and scroll bar take one path.
bool PlannerGridRegister(HINSTANCE instance, const char* name, WNDPROC proc) {
    // The drag cursors are the module's, loaded with the day grid.
    if (!WeekListRegister(instance)) return false;
    WNDCLASSA wc = {};
    // A class registered by an earlier call is enough, so every grid may call this before creating
    // its window.
    if (GetClassInfoA(instance, name, &wc)) return true;
    // Without CS_DBLCLKS Windows would send no double-click messages to the grid.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

// Sent, not posted: the parent has dealt with the notice before this returns. It may even have
// destroyed the grid by then, so a handler that switches views should post that step.
void PlannerGridNotify(HWND grid, unsigned code, LPARAM lParam) {
    SendMessageA(GetParent(grid), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(grid), code), lParam);
}

void PlannerGridDropOn(HWND grid, UINT notice, HGLOBAL block, int x, int y) {
    int tx = 0, ty = 0;
    HWND target = ViewWindowFromPoint(grid, POINT{x, y}, &tx, &ty);
    // The position is packed as the target's tx and ty, 16 bits each. No target counts as a
    // refusal, and so does an answer of 0, which is what DefWindowProcA gives for a notice a view
    // does not handle.
    const LRESULT answer =
        target ? SendMessageA(target, notice, reinterpret_cast<WPARAM>(block), MAKELPARAM(tx, ty)) : 0;
    if (!answer) MessageBeep(static_cast<UINT>(-1));
}

// Header and text share one block, the text starting right after the header with its terminating
// zero. A null text is stored as an empty one. The caller owns the handle and frees it with
// GlobalFree.
HGLOBAL PlannerGridCopyEntry(const AppListEntry& given) {
    const char* text = given.text ? given.text : "";
    const size_t length = strlen(text);
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PlannerEntrySize<PlannerEntryBlock>(length));
    if (!handle) return nullptr;
    LockedEntry e(handle);
    PlannerEntryBlock* b = e.block();
    if (!b) {
        GlobalFree(handle);
        return nullptr;
    }
    b->calendar = given.calendar;
    b->recordNumber = given.recordNumber;
    b->notOwn = given.notOwn;
    b->reserved = given.reserved;
    b->movable = given.movable;
    b->repeat = given.repeat;
    b->typeColour = given.typeColour;
    b->typeIcon = given.typeIcon;
    b->flags = given.flags;
    b->start = given.start;
    b->end = given.end;
    // The length is derived here, not taken from the caller: a start of 540 and an end of 600 give
    // 60.
    b->length = static_cast<int16_t>(given.end - given.start);
    b->focus = 0;
    b->dayIndex = given.dayIndex;
    memcpy(reinterpret_cast<char*>(b + 1), text, length + 1);
    return handle;
}

bool PlannerGridSetColour(HWND grid, UINT msg, LPARAM lParam, HBRUSH& working, HBRUSH& other, HPEN& line) {
    const COLORREF colour = static_cast<COLORREF>(lParam);
    switch (msg) {
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2: {
        // A reference to the caller's own handle, so the new brush replaces the old one in the
        // grid's state. The grid owns these objects, and they must not be selected into a device
        // context when the message comes.
        HBRUSH& brush = msg == PLM_SETCOLOUR1 ? working : other;
        if (brush) DeleteObject(brush);
        brush = CreateSolidBrush(colour);
        break;
    }
    case PLM_SETLINECOLOUR:
        if (line) DeleteObject(line);
        line = CreatePen(PS_SOLID, 1, colour);
        break;
    default:
        return false;
    }
    InvalidateRect(grid, nullptr, FALSE);
    return true;
}

bool PlannerGridSetWorkTime(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam, FreeWorkTime& work, int& weekday) {
    // By default wParam says whether to erase the background; the two cases below that differ set
    // it themselves.
    bool erase = wParam != 0;
    switch (msg) {
    case PLM_SETWORKHOURS:
        // Start in the low word and end in the high word, both cut to 16 bits with their sign.
        work.workStart = static_cast<int16_t>(LOWORD(lParam));
        work.workEnd = static_cast<int16_t>(HIWORD(lParam));
        break;
    case PLM_SETSIESTA:
        work.siestaStart = static_cast<int16_t>(LOWORD(lParam));
        work.siestaEnd = static_cast<int16_t>(HIWORD(lParam));
        break;
    case PLM_SETWORKWEEK:
        work.workWeek = static_cast<uint32_t>(lParam);
        erase = false;
        break;
    case PLM_SETFIRSTWEEKDAY:
        // Here wParam carries the weekday, so the wish to erase moves to lParam. The remainder
        // turns 7 into 0, which is Sunday.
        weekday = static_cast<int>(wParam) % 7;
        erase = LOWORD(lParam) != 0;
        break;
    default:
        return false;
    }
    InvalidateRect(grid, nullptr, erase);
    return true;
}

void PlannerGridSetCursor(PlannerDragCursor which) {
    // A cursor that was not loaded leaves the current one in place.
    if (HCURSOR c = Planner().dragCursors[which]) SetCursor(c);
}

bool PlannerIsTaskDrop(UINT notice) { return notice == PLN_TASKDROPPED || notice == PLN_TASKDROPCOPY; }

void PlannerGridWriteDropDay(UINT notice, HGLOBAL handle, int index) {
    if (PlannerIsTaskDrop(notice)) {
        // The size is checked first because a task's block is longer than an appointment's;
        // writing dropDay into a shorter block would go past its end.
        if (handle && GlobalSize(handle) >= sizeof(TaskEntryBlock))
            if (auto* b = static_cast<TaskEntryBlock*>(GlobalLock(handle))) {
                b->dropDay = static_cast<int16_t>(index);
                GlobalUnlock(handle);
            }
        return;
    }
    LockedEntry e(handle);
    if (e.block()) e.block()->dayIndex = static_cast<int16_t>(index);
}

LRESULT PlannerGridEntryState(WPARAM handle) {
    LockedEntry e(reinterpret_cast<HGLOBAL>(handle));
    return e.block() ? e.block()->notOwn : 0;
}

// Packs the handle together with the not-own flag, so the view learns both from one answer; 0
// means no selection.
LRESULT PlannerGridSelection(HGLOBAL h) {
    LockedEntry e(h);
    return e.block() ? PlannerPackSelection(reinterpret_cast<uintptr_t>(h), e.block()->notOwn != 0) : 0;
}

void PlannerGridLayout(HWND grid, HFONT font,
                       const std::function<void(const TextMeasure&, int text_height, int width, int height)>& layout) {
    RECT r;
    GetClientRect(grid, &r);
    HDC dc = GetDC(grid);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    SIZE zero = {};
    GetTextExtentPoint32A(dc, "0", 1, &zero);
    // The function holds this device context, which is released below, so layout may call it but
    // must not keep it.
    const TextMeasure measure = [dc](const std::string& text) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    layout(measure, zero.cy, r.right, r.bottom);
    // The font must be out of the device context before it is released, as the grid may later
    // delete it.
    SelectObject(dc, old);
    ReleaseDC(grid, dc);
}

void PlannerFill(HDC dc, int x, int y, int w, int h, HBRUSH brush) {
    // Callers may pass sizes already cut by a limit, as PlannerRaisedCell does, and these can fall
    // below zero.
    if (w <= 0 || h <= 0) return;
    RECT r = {x, y, x + w, y + h};
    FillRect(dc, &r, brush);
}

// LineTo leaves out the end point, so a line from x = 10 to 20 paints 10 to 19; callers choose
// their ends accordingly.
void PlannerLine(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

COLORREF PlannerWeekdayColour(int weekday) {
    return weekday == 0 ? kColourSunday : weekday == 6 ? kColourSaturday : 0;
}

// With y = 100, h = 20 and limit = 110 the bottom edges at 119 and 120 are left out, the sides
// stop at the limit and the fill is 10 high instead of 18. The dark edges come after the white
// ones and win at the shared corner. The dark grey pen stays selected on return.
void PlannerRaisedCell(HDC dc, int x, int y, int w, int h, int limit) {
    const PlannerTools& t = Planner().tools;
    const int b = y + h, r = x + w;
    if (limit >= b) {
        SelectObject(dc, t.blackPen);
        PlannerLine(dc, x, b, r, b);
    }
    SelectObject(dc, t.whitePen);
    PlannerLine(dc, x, y, r, y);
    PlannerLine(dc, x, y, x, std::min(b, limit));
    SelectObject(dc, t.darkGreyPen);
    PlannerLine(dc, r, std::min(b - 1, limit), r, y);
    if (limit >= b - 1) PlannerLine(dc, r, b - 1, x - 1, b - 1);
    PlannerFill(dc, x + 1, y + 1, w - 1, std::min(h - 2, limit - y), t.lightGreyBrush);
}

namespace {

int TextWidth(HDC dc, const std::string& text) {
    SIZE s = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
}

// The record is looked up by day and month alone, so an entry holds for every year. The length is
// bounded by the field's width because a full field need not end with a zero. No record gives an
// empty string.
std::string HolidayOf(int32_t date) {
    const PrefRecord* prefs = Planner().prefs.get();
    int day = 0, month = 0, year = 0;
    DATEFROMJULIAN(date, &day, &month, &year);
    AnniRecord record{};
    if (!AnniReadDay(AnniPathOf(prefs ? prefs->AnniversaryPath : nullptr), day, month, &record)) return {};
    const char* text = reinterpret_cast<const char*>(record.data() + AnniDayRecord::Text::offset);
    return std::string(text, strnlen(text, AnniDayRecord::Text::width));
}

}  // namespace

void PlannerDayHeader(HDC dc, int32_t date, const RECT& r, int nameFit) {
    // The colour stays set for the holiday text as well.
    SetTextColor(dc, ViewDateColour(date));
    const std::string text = ViewFormatDayHeader(date, nameFit);
    RECT box = r;
    DrawTextA(dc, text.c_str(), -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    const int width = TextWidth(dc, text), room = r.right - r.left;
    // In a column 100 wide the moon phase needs a day text under 88. The holiday is read for a
    // text under 83, the least room for one more pixel of text.
    if (width + 12 < room) ViewDrawMoonPhase(dc, date, r.left + width + 4, r.top + 2);
    // The holidays file is read only where a holiday's text could fit.
    const std::string holiday = width + 17 < room ? HolidayOf(date) : std::string();
    // Both texts are drawn in the same box, one from the left and one from the right, so their
    // widths must leave a gap. In a column of 100 with a day text of 50, a holiday of 33 is drawn
    // and one of 34 is not.
    if (!holiday.empty() && width + TextWidth(dc, holiday) + 16 < room)
        DrawTextA(dc, holiday.c_str(), -1, &box, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

std::string PlannerShortTime(int minutes) {
    char text[32] = "";
    STRSHORTTIME(static_cast<int16_t>(minutes), text);
    return text;
}

// The horizontal codes have the same values as the vertical ones, so this serves both bars. Codes
// without a case of their own, SB_ENDSCROLL among them, become kTrack.
GridScroll PlannerScrollRequest(WORD code) {
    switch (code) {
    case SB_LINEUP: return GridScroll::kLineUp;
    case SB_LINEDOWN: return GridScroll::kLineDown;
    case SB_PAGEUP: return GridScroll::kPageUp;
    case SB_PAGEDOWN: return GridScroll::kPageDown;
    case SB_THUMBPOSITION: return GridScroll::kThumb;
    case SB_TOP: return GridScroll::kTop;
    case SB_BOTTOM: return GridScroll::kBottom;
    default: return GridScroll::kTrack;
    }
}

void PlannerKeyScroll(HWND grid, WPARAM key, bool horizontal) {
    UINT msg = WM_VSCROLL;
    WORD code;
    switch (key) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_LEFT: msg = WM_HSCROLL; code = SB_LINEUP; break;
    case VK_RIGHT: msg = WM_HSCROLL; code = SB_LINEDOWN; break;
    default: return;
    }
    // A grid that does not scroll sideways ignores Left and Right.
    if (msg == WM_HSCROLL && !horizontal) return;
    SendMessageA(grid, msg, code, 0);
}

// For 540 the result is the short time text, for 570 it is ":30" and for 545 ":05", as the format
// pads to two digits.
std::string PlannerTimeLabel(int minutes) {
    if (minutes % 60 == 0) return PlannerShortTime(minutes);
    char text[8];
    wsprintfA(text, ":%2.2d", minutes % 60);
    return text;
}

}  // namespace timemgr
