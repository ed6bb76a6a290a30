// The planner view frame the monthly and yearly views share (viewframe.h).
#include "timemgr/views/viewframe.h"

#include "timemgr/automation/service.h"
#include "platform/cvntools.h"
#include "timemgr/items/askdlg_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/dayview.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/logic/dayview.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/statusbar.h"

namespace timemgr {

// Built afresh for each message. The view must be a direct child of the calendar window, because
// block and calendar are both looked up from its parent. Settings may be null, so users of the
// context test prefs before reading them.
ViewContext ViewContextOf(HWND view) {
    HWND window = GetParent(view);
    return {view, window, Planner().prefs.get(), CalBlock(window), CalCalendar(window)};
}

// A missing side panel is skipped; the notes follow in either case.
void ViewDateFollowUp(const ViewContext& c) {
    if (c.b->sidePanel) SendMessageA(c.b->sidePanel, WM_COMMAND, CMD_SHOW_DATE, 0);
    // The notes are saved on their own day, then those of the new day read.
    CalNotesFollowDate(c.window, c.b);
}

// The extent's height belongs to the font and not to the character, so one "0" is enough. Without
// a title font the device context's default font is measured.
void ViewMeasureTitle(const ViewContext& c) {
    HDC dc = GetDC(c.view);
    HGDIOBJ old = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SIZE s = {};
    GetTextExtentPoint32A(dc, "0", 1, &s);
    if (old) SelectObject(dc, old);
    ReleaseDC(c.view, dc);
    c.b->titleHeight = static_cast<int16_t>(s.cy);
}

void ViewPaintFrame(HDC dc, int W, int H, int h) {
    const PlannerTools& t = Planner().tools;
    SelectObject(dc, t.whitePen);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, W, 0);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 0, H - 1);
    SelectObject(dc, t.darkGreyPen);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    // LineTo leaves out its end point, so the line must aim at -1 for the pixel at y 0 to be
    // painted.
    LineTo(dc, W - 1, -1);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    LineTo(dc, 0, H - 1);
    SelectObject(dc, t.lightGreyBrush);
    DrawSunkenBox(dc, 5, 5, W - 11, h);
}

// The list packs handle and ownership into one answer, as WeekList does in OnSelItem, and the two
// helpers take it apart again. A missing list counts as the answer 0, which WeekList gives when no
// entry is selected.
HGLOBAL ViewSelectedEntry(HWND list, bool* not_own) {
    const LRESULT answer = list ? SendMessageA(list, PLM_GETSELITEM, 0, 0) : 0;
    *not_own = PlannerSelectedNotOwn(answer);
    return reinterpret_cast<HGLOBAL>(PlannerSelectedEntry(answer));
}

void ViewShowDate(const ViewContext& c, LPARAM day) {
    FrameShowDatePane(Planner().statusBar, static_cast<int32_t>(day), c.prefs ? c.prefs->WeekStart : 0,
                      c.prefs ? c.prefs->ShowWeekNumbers : 0);
}

// The buttons start with no size, so nothing shows until the view moves them. Being owner-drawn,
// they also need the view to paint them on WM_DRAWITEM.
void ViewCreateButtons(const ViewContext& c, int count) {
    for (int i = 0; i < count; ++i)
        CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, c.view,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(CMD_NAV_BACK + i)), Planner().instance, nullptr);
}

void ViewPlannerMenuState(const ViewContext& c, HMENU menu, unsigned checked, HGLOBAL entry, bool not_own) {
    // The loop relies on the view commands being numbered without gaps from daily to people.
    if (HMENU frameMenu = Planner().frame ? GetMenu(Planner().frame) : nullptr)
        for (UINT id = CMD_VIEW_DAILY; id <= CMD_VIEW_PEOPLE; ++id)
            CheckMenuItem(frameMenu, id, MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
    for (UINT id : {CMD_SELECT_USERS, CMD_SORT_PRIORITY, CMD_SORT_DATE}) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    for (UINT id : {CMD_TODAY, CMD_ANOTHER_DATE}) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
    const uint16_t rights = FrameUserRights();
    auto enable = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    // Ownership matters for Delete but not here for Edit, which needs an entry and the user's
    // right.
    enable(CMD_DELETE, c.calendar && entry && !not_own);
    enable(CMD_INSERT, c.calendar && RightAllows(CMD_INSERT, rights));
    enable(CMD_EDIT, c.calendar && entry && RightAllows(CMD_EDIT, rights));
    for (UINT id : {CMD_DELETE_RANGE, CMD_COPY_RANGE, CMD_SEARCH_TEXT, CMD_SEARCH_FREE}) enable(id, c.calendar != 0);
}

void ViewNoEntryMenuState(const ViewContext& c, HMENU menu, unsigned checked, bool select_users) {
    if (HMENU frameMenu = Planner().frame ? GetMenu(Planner().frame) : nullptr)
        for (UINT id = CMD_VIEW_DAILY; id <= CMD_VIEW_PEOPLE; ++id)
            CheckMenuItem(frameMenu, id, MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
    auto enable = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    for (UINT id : {CMD_ANOTHER_USER, CMD_SORT_PRIORITY, CMD_SORT_DATE}) enable(id, false);
    enable(CMD_SELECT_USERS, select_users && c.calendar);
    static constexpr UINT kEntryCommands[] = {CMD_EDIT,  CMD_DELETE, CMD_DELETE_RANGE, CMD_RESCHEDULE, CMD_DELEGATE,
                                              CMD_ALARM, CMD_CANCEL_ITEM, CMD_DONE, CMD_LINK, CMD_CUT, CMD_COPY,
                                              CMD_COPY_RANGE, CMD_SEARCH_TEXT};
    for (UINT id : kEntryCommands) enable(id, false);
    const bool on = c.calendar != 0;
    for (UINT id : {CMD_INSERT, CMD_REPEATING, CMD_TYPES, CMD_SEARCH_FREE}) enable(id, on);
    // With a calendar the file commands and Paste keep the state they had; this function only
    // greys them and does not enable them again.
    if (on) return;
    static constexpr UINT kFileCommands[] = {CMD_MERGE,  CMD_DESCRIPTION, CMD_UPLOAD, CMD_DOWNLOAD,
                                             CMD_IMPORT, CMD_EXPORT,      CMD_PRINT,  CMD_CHANGE_PASSWORD};
    for (UINT id : kFileCommands) enable(id, false);
    enable(CMD_PASTE, false);
}

// `result` is written only when the answer is true. Settings sent before the grid exists count as
// handled, with the result 0.
bool ViewGridMessage(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case FRM_MACROVALUE:
        MacroAnswerVariable(c.view);
        *result = 1;
        return true;
    case PLM_SETINTERVAL:
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
    case PLM_SETLINECOLOUR:
    case PLM_SETWORKHOURS:
    case PLM_SETSIESTA:
    case PLM_SETWORKWEEK:
        *result = c.b->list ? SendMessageA(c.b->list, msg, wParam, lParam) : 0;
        return true;
    default:
        return false;
    }
}

// Each branch works in the same order: the block's dates are changed, `moved` runs, and the event
// goes out last, so whatever reacts to the event finds the new date in place.
bool ViewDateCommand(const ViewContext& c, UINT id, int page, bool range, const std::function<void()>& moved) {
    CalendarWindowBlock* b = c.b;
    // Recomputes the first date from the shown one; without settings the first date stays as it
    // was.
    auto align = [&] {
        if (range && c.prefs) b->firstDate = ViewRangeStart(b->shownDate, b->dayCount, *c.prefs);
    };
    const DateStep s = DayViewDateStep(id, {range ? b->firstDate : b->shownDate, b->shownDate}, page);
    if (s.handled) {
        // Both the run of days from the first date and the shown date are tested before either is
        // stored. A refused step therefore leaves the block as it was, and it counts as handled
        // without `moved` or an event.
        if (!ViewDaysAllowed(range ? s.range.first : s.range.shown, range ? b->dayCount : 1) ||
            !ViewDaysAllowed(s.range.shown)) {
            MessageBeep(MB_OK);  // the first or last day the dates know
            return true;
        }
        if (range) b->firstDate = s.range.first;
        b->shownDate = s.range.shown;
        moved();
        MacroAnnounceEvent(s.event);
        return true;
    }
    if (id == CMD_TODAY || id == 1143) {
        b->shownDate = TODAY();
        align();
        moved();
        MacroAnnounceEvent(1206);
        return true;
    }
    if (id != CMD_ANOTHER_DATE) return false;
    // A cancelled dialog gives the old date back, and the steps below still run: the range is
    // aligned, `moved` is called and event 1207 is announced.
    b->shownDate = ViewAskAnotherDate(c.view, b->shownDate);
    align();
    moved();
    MacroAnnounceEvent(1207, "d", {talk::EventValue::Number(range ? b->firstDate : b->shownDate)});
    return true;
}

int32_t ViewAskAnotherDate(HWND owner, int32_t day) {
    uint32_t chosen = static_cast<uint32_t>(day);
    // A chosen date outside the allowed days is dropped just like a cancelled dialog.
    if (SelectDateDialog(owner, &chosen) != 1 || !ViewDaysAllowed(static_cast<int32_t>(chosen))) return day;
    return static_cast<int32_t>(chosen);
}

bool ViewMayInsert() {
    if (RightAllows(CMD_INSERT, FrameUserRights())) return true;
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
}

// The text is measured in the font the caller has selected. With r from 5 to 205 and a text 60
// wide, the text starts at 75, the twinkle goes to 71 and the rose to 135, where the text ends.
void ViewDrawPersonalCaption(HDC dc, const RECT& r, int caption) {
    constexpr int kRoseWidth = 18, kRoseHeight = 22;
    DrawRaisedPanel(dc, r.left, r.top, r.right, r.bottom);
    const char* text = DayViewPersonalText(caption);
    SIZE s = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &s);
    RECT box = r;
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    PlannerInstanceState& p = Planner();
    p.twinkleX = r.left + (r.right - r.left - s.cx) / 2 - 4;
    p.twinkleY = r.top + 6;
    if (caption == 2) {
        const int x = (r.left + r.right + s.cx) / 2, y = r.top + 1;
        // The mask must come first: AND blackens the rose's shape on the panel, then OR lays the
        // picture's colours into the black.
        ViewDrawBitmap(dc, x, y, p.bitmaps.roseMask, kRoseWidth, kRoseHeight, SRCAND);
        ViewDrawBitmap(dc, x, y, p.bitmaps.rose, kRoseWidth, kRoseHeight, SRCPAINT);
    }
}

void ViewTwinkleStep(HWND view) {
    PlannerInstanceState& p = Planner();
    // Setting a timer with the same id replaces its interval. Frame 0 switches to 50 ms, and after
    // frame 6 the 10000 ms pause begins with the counter back at 0. The counter and position live
    // in the planner's shared state, not in the view.
    if (p.twinkleFrame == 0) SetTimer(view, kTwinkleTimer, 50, nullptr);
    ViewDrawTwinkle(view, p.twinkleX, p.twinkleY, p.twinkleFrame);
    if (++p.twinkleFrame > 6) {
        SetTimer(view, kTwinkleTimer, 10000, nullptr);
        p.twinkleFrame = 0;
    }
}

// Without a calendar or an entry nothing happens and no beep sounds; only a refusal for ownership
// or rights beeps.
int ViewDeleteEntry(const ViewContext& c, HGLOBAL entry, bool not_own) {
    if (!c.calendar || !entry) return 0;
    if (not_own || !RightAllows(CMD_DELETE, FrameUserRights())) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
    return PlannerItems().Delete(ViewItemsOf(c), entry);
}

}  // namespace timemgr
