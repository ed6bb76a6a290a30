// FreeViewProc: the free-time view (freeview.h).
#include "timemgr/views/freeview.h"

#include <algorithm>

#include "common/textload.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/service.h"
#include "timemgr/items/askdlg_win.h"
#include "timemgr/items/status_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/busyfill.h"
#include "timemgr/views/dayview.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/freelist.h"
#include "timemgr/views/logic/dayview.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannergrid.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/view.h"
#include "timemgr/views/viewframe.h"

namespace timemgr {

namespace {

// The ids under which the two list boxes report in WM_COMMAND; OnCommand compares them before it
// tries the command ids.
constexpr int kUsersId = 1301, kGroupsId = 1302;
// The boxes start at W - 161 and are 156 wide, so they end 5 pixels short of the right edge,
// inside the strip of 164 the grid leaves free.
constexpr int kBoxWidth = 156, kSideWidth = 164;
constexpr UINT kUsersText = 2313, kGroupsText = 2314, kCaptionText = 2316, kNoFreeTime = 2317;
constexpr DWORD kHelpNoFreeTime = 17;
constexpr UINT kStatusText = 201;  // the command's own line

// Without preferences the defaults are 3 columns and slots of 30 minutes; both still pass through
// the rules of logic/freetime.h.
int DayCountOf(const ViewContext& c) { return FreeColumnCount(c.prefs ? c.prefs->FreeColumns : 3); }
int IntervalOf(const ViewContext& c) { return FreeIntervalSetting(c.prefs ? c.prefs->FreeInterval : 30); }

// Depends on shownDate and dayCount, so dayCount must be set before this is asked. Without
// preferences the range begins on the shown day itself.
int32_t RangeStart(const ViewContext& c) {
    return c.prefs ? ViewRangeStart(c.b->shownDate, c.b->dayCount, *c.prefs) : c.b->shownDate;
}

void Invalidate(const ViewContext& c) { InvalidateRect(c.view, nullptr, TRUE); }

// --- the chosen users -----------------------------------------------------------------------

std::vector<int> SelectedLines(HWND box) {
    // A missing box counts as no selection, and so does LB_ERR, which is negative.
    const LRESULT count = box ? SendMessageA(box, LB_GETSELCOUNT, 0, 0) : 0;
    if (count <= 0) return {};
    std::vector<int> lines(static_cast<size_t>(count));
    const LRESULT got = SendMessageA(box, LB_GETSELITEMS, lines.size(), reinterpret_cast<LPARAM>(lines.data()));
    lines.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    return lines;
}

// Adds to the boxes without clearing them, so it must run once per pair of boxes, as OnCreate
// does. The record id goes into the item data because the boxes sort their lines, and a line
// number therefore says nothing about the record.
void FillBoxes(const ViewContext& c) {
    UserRecord u = {};
    for (int32_t id = FIRST_USER(&u); id; id = NEXT_USER(id, &u)) {
        const LRESULT line = SendMessageA(c.b->usersList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u.fullName));
        // LB_ERR and LB_ERRSPACE are negative; without a line there is nothing to attach the id
        // to.
        if (line < 0) continue;
        SendMessageA(c.b->usersList, LB_SETITEMDATA, line, id);
        // Choosing the shown user here, whatever the case of the login, gives the first
        // FreeViewFill somebody to show. Lines sorted in later carry the selection along with its
        // item.
        if (lstrcmpiA(u.login, c.b->shownUser) == 0) SendMessageA(c.b->usersList, LB_SETSEL, TRUE, line);
    }
    GroupRecord g = {};
    for (int32_t id = FIRST_GROUP(&g); id; id = NEXT_GROUP(id, &g)) {
        const LRESULT line = SendMessageA(c.b->groupsList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g.text));
        if (line >= 0) SendMessageA(c.b->groupsList, LB_SETITEMDATA, line, id);
    }
}

// The members of the selected groups replace the users chosen before.
void FreeViewSelectMembers(const ViewContext& c) {
    HWND users = c.b->usersList;
    // Line -1 addresses all lines at once. With no group selected nothing is chosen again below,
    // so the view ends with no users.
    SendMessageA(users, LB_SETSEL, FALSE, -1);
    // Redrawing is held back while lines are selected one by one; it must be turned on again, and
    // the box invalidated, or the box would stay stale on the screen.
    SendMessageA(users, WM_SETREDRAW, FALSE, 0);
    const LRESULT lines = SendMessageA(users, LB_GETCOUNT, 0, 0);
    // Members are matched by record id against the item data of the users box. A member of two
    // selected groups is just selected twice, and one that has no line in the box is passed over.
    for (int g : SelectedLines(c.b->groupsList)) {
        const int32_t group = static_cast<int32_t>(SendMessageA(c.b->groupsList, LB_GETITEMDATA, g, 0));
        for (int32_t m = FIRST_GROUP_MEMBER(group); m; m = NEXT_GROUP_MEMBER(group, m))
            for (LRESULT i = 0; i < lines; ++i)
                if (static_cast<int32_t>(SendMessageA(users, LB_GETITEMDATA, i, 0)) == m)
                    SendMessageA(users, LB_SETSEL, TRUE, i);
    }
    SendMessageA(users, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(users, nullptr, TRUE);
}

// --- fill, insert, search -------------------------------------------------------------------

void FreeViewFill(const ViewContext& c) {
    // Builds the grid anew from the block's dates and the current selection. As the grid holds
    // merged busy minutes and no appointments, one user cannot be taken out of it again, so a
    // change of selection needs a full refill.
    HWND grid = c.b->list;
    if (!grid) return;
    // The start is taken as it stands: whoever changes shownDate or dayCount must bring firstDate
    // up to date before the fill.
    const int32_t first = c.b->firstDate;
    SendMessageA(grid, PLM_RESETITEMS, 0, 0);
    SendMessageA(grid, PLM_SETDATE, 0, first);
    SendMessageA(grid, PLM_SETFIRSTWEEKDAY, static_cast<WPARAM>(SundayWeekday(first)), 0);
    SendMessageA(grid, PLM_SETDAYSPAN, static_cast<WPARAM>(c.b->dayCount), 1);
    SendMessageA(grid, PLM_SETDAYCOLUMNS, static_cast<WPARAM>(c.b->dayCount), 0);
    SendMessageA(grid, PLM_SETINTERVAL, static_cast<WPARAM>(IntervalOf(c)), 1);
    // The dates and slots are set by now, so a view without a calendar still shows its days, with
    // nothing marked.
    if (!c.calendar) return;
    // All chosen users go into the same grid, one after the other, which is what makes a slot busy
    // as soon as one of them is.
    for (const std::string& user : FreeViewChosenUsers(c.b->usersList))
        ViewAddBusy(grid, 0, c.calendar, c.prefs, user.c_str(), c.b->signedInUser, first, c.b->dayCount, kFillFree);
}

// For changes made to the items themselves: this view refills first, then the change is passed on
// through ViewNotifyItemsChanged.
void Changed(const ViewContext& c) {
    FreeViewFill(c);
    ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
}

// A new appointment for the chosen users (a group item of all of them).
int FreeViewInsert(const ViewContext& c, int32_t date, int start, int duration) {
    // Returns 0 when there is no calendar or inserting is not allowed; callers refill on a nonzero
    // result.
    if (!c.calendar || !ViewMayInsert()) return 0;
    return PlannerItems().InsertFor(ViewItemsOf(c), date, start, duration, c.b->shownUser,
                                    FreeViewChosenUsers(c.b->usersList));
}

void TellNoFreeTime(const ViewContext& c) {
    const std::string caption = TextLoad(kCaptionText);
    _MESSAGEBOXHELP(c.view, Planner().helpStack, kHelpNoFreeTime, CVNMB_STYLE(0x0001 | 0x0800, 0x0002),
                    caption.c_str(), "%s", TextLoad(kNoFreeTime));
}

// The working week is packed into one number, first day in the low 16 bits and last day in the
// high ones: start 1 and end 5 give 5 * 65536 + 1 = 327681.
FreeWorkTime WorkTimeOf(const PrefRecord& p) {
    FreeWorkTime w;
    w.workStart = p.WorkDayStart;
    w.workEnd = p.WorkDayEnd;
    w.siestaStart = p.SiestaStart;
    w.siestaEnd = p.SiestaEnd;
    w.workWeek = static_cast<uint16_t>(p.WorkWeekStart) | static_cast<uint32_t>(p.WorkWeekEnd) << 16;
    return w;
}

// Search for free time (201): the first slot, day by day, in which none of
// the chosen users is busy as the grid shows them. Each slot found is
// offered; Set inserts it for the chosen users. Nonzero when the shown
// date moved to a day found.
int FreeViewFindFreeTime(const ViewContext& c) {
    if (!c.calendar || !c.prefs) return 0;
    FreeTimeRequest dialog;
    // The dialog opens with the shown day to seven days later, one grid slot as the length, and
    // both working-time limits switched on.
    dialog.from = static_cast<uint32_t>(c.b->shownDate);
    dialog.to = dialog.from + 7;
    dialog.minutes = static_cast<uint16_t>(IntervalOf(c));
    dialog.workingWeekOnly = dialog.workingHoursOnly = 1;
    if (!FindFreeDialog(c.view, &dialog)) return 0;
    FreeRequest r;
    r.from = static_cast<int32_t>(dialog.from);
    r.to = static_cast<int32_t>(dialog.to);
    r.minutes = dialog.minutes;
    r.workingWeekOnly = dialog.workingWeekOnly != 0;
    r.workingDayOnly = dialog.workingHoursOnly != 0;
    // Read once, so one search judges its days by the same people; FreeViewInsert reads the
    // selection again when a slot is taken.
    const std::vector<std::string> users = FreeViewChosenUsers(c.b->usersList);
    // A search without an end shows its progress, with Cancel.
    ItemStatusWindow status(r.to ? nullptr : c.view, kStatusText);
    // Supplies the busy minutes of one day to FreeSearch; false gives up the search after Cancel.
    // The progress of an endless search moves one step per 365 days and starts over after 100: day
    // 800 shows 2, day 36865 shows 0. It counts from r.from, which moves on when the user asks for
    // another slot.
    const FreeDayBusy busy = [&](int32_t day, FreeBusyMap* map) {
        if (!r.to && !status.KeepOn(static_cast<int>((day - r.from) / 365 % 101))) return false;
        ViewMarkBusyDay(map, c.calendar, c.prefs, users, c.b->signedInUser, day);
        return true;
    };
    const FreeWorkTime work = WorkTimeOf(*c.prefs);
    int moved = 0;
    // The search keeps no position of its own between rounds: the loop steers it through r.from
    // and r.firstMinute.
    for (FreeFound f = FreeSearch(r, work, busy); f.found; f = FreeSearch(r, work, busy)) {
        // Set before the question is asked, so the view goes to the last day offered even if the
        // user then closes the dialog.
        c.b->shownDate = f.day;
        moved = 1;
        switch (FoundFreeDialog(c.view, {static_cast<uint32_t>(f.day), static_cast<int16_t>(f.start),
                                         static_cast<uint16_t>(r.minutes)})) {
        case kFoundSet:
            // No refill here: the nonzero result makes OnItemCommand refill the grid and send the
            // notices.
            FreeViewInsert(c, f.day, f.start, r.minutes);
            return 1;
        // Goes on in the same day right behind the offered slot: one found at 540 for 60 minutes
        // continues from minute 600.
        case kFoundFindNext:
            r.from = f.day;
            r.firstMinute = f.start + r.minutes;
            break;
        // The first minute must go back to 0, or a value left by an earlier Find Next would hide
        // the morning of the new day.
        case kFoundNextDay:
            r.from = f.day + 1;
            r.firstMinute = 0;
            break;
        default:
            return 1;
        }
        // Next Day can step past the last day asked for. An end of 0 means no end and is never
        // compared.
        if (r.to && r.from > r.to) break;
    }
    // The message is for a search that ran out without offering anything; after an offer or a
    // Cancel the user knows how it ended.
    if (!moved && !status.Cancelled()) TellNoFreeTime(c);
    return moved;
}

// --- layout and painting -------------------------------------------------------------------

void Measure(const ViewContext& c) {
    // Must come first, because the heights below start from the block's titleHeight.
    ViewMeasureTitle(c);
    HDC dc = GetDC(c.view);
    // The caption height depends on the view font, so the text is measured in it; without one the
    // window DC's own font serves.
    HGDIOBJ old = c.b->viewFont ? SelectObject(dc, c.b->viewFont) : nullptr;
    SIZE s = {};
    GetTextExtentPoint32A(dc, "0", 1, &s);
    if (old) SelectObject(dc, old);
    ReleaseDC(c.view, dc);
    RECT r;
    GetClientRect(c.view, &r);
    const int t = c.b->titleHeight, H = r.bottom;
    c.b->captionHeight = static_cast<int16_t>(s.cy + 5);
    c.b->gridWidth = static_cast<int16_t>(r.right - kSideWidth);
    c.b->usersBoxWidth = c.b->groupsBoxWidth = kBoxWidth;
    // Shares the height below the title between the two boxes. With H = 500 and t = 30 the users
    // get (500 - 30 - 17) / 2 = 226 and the groups 500 - 30 - 226 - 23 = 221; the groups area
    // begins at 30 + 226 + 18 = 274 and ends at 495, 5 above the bottom.
    c.b->usersAreaHeight = static_cast<int16_t>((H - t - 17) / 2);
    c.b->groupsAreaHeight = static_cast<int16_t>(H - t - c.b->usersAreaHeight - 23);
}

// Places the children by the sizes Measure left in the block, so Measure has to run before it
// whenever size or font changes.
void Layout(const ViewContext& c) {
    RECT r;
    GetClientRect(c.view, &r);
    const int W = r.right, H = r.bottom, t = c.b->titleHeight, cap = c.b->captionHeight;
    const int u = c.b->usersAreaHeight, g = c.b->groupsAreaHeight;
    if (c.b->list) MoveWindow(c.b->list, 1, t + 8, W - kSideWidth, H - t - 10, TRUE);
    // In a very low window an area can be smaller than its caption; the height then stops at 0
    // instead of going negative.
    if (c.b->usersList) MoveWindow(c.b->usersList, W - 161, t + cap + 12, kBoxWidth, std::max(0, u - cap), TRUE);
    if (c.b->groupsList) MoveWindow(c.b->groupsList, W - 161, t + u + cap + 18, kBoxWidth, std::max(0, g - cap), TRUE);
    // The four navigation buttons have consecutive ids from CMD_NAV_BACK on, in the order of the
    // places computed here.
    const DayViewPlaces p = DayViewLayoutOf(W, H, t);
    for (int i = 0; i < 4; ++i)
        if (HWND button = GetDlgItem(c.view, CMD_NAV_BACK + i))
            MoveWindow(button, p.buttons[i].x, p.buttons[i].y, p.buttons[i].width, p.buttons[i].height, TRUE);
}

// Leaves the black pen selected in the DC; OnPaint puts the former pen back at its end.
void CaptionBand(HDC dc, int x, int y, int w, int cap, UINT text) {
    SelectObject(dc, Planner().tools.blackPen);
    PlannerLine(dc, x, y + cap - 1, x + w + 1, y + cap - 1);
    DrawRaisedPanel(dc, x, y, x + w, y + cap - 2);
    const std::string s = std::string(TextLoad(text)).substr(0, 79);
    RECT r = {x, y, x + w, y + cap - 2};
    DrawTextA(dc, s.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void OnPaint(const ViewContext& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.view, &ps);
    RECT client;
    GetClientRect(c.view, &client);
    const int W = client.right, H = client.bottom, t = c.b->titleHeight;
    // The former pen, brush and font are kept and selected again before EndPaint, so the DC goes
    // back without objects of the view in it.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    ViewPaintFrame(dc, W, H, t);
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // Keeps 2 * t + 4 pixels clear at both ends of the title line: with t = 30 the text runs from
    // 69 to W - 70.
    const RECT title = {5 + 2 * t + 4, 5, W - 6 - (2 * t + 4), 5 + t};
    ViewDrawRangeTitle(dc, title, c.b->firstDate, c.b->dayCount, c.prefs ? c.prefs->WeekStart : 0,
                       c.prefs ? c.prefs->ShowWeekNumbers : 0);
    SetTextColor(dc, 0);
    if (c.b->viewFont) SelectObject(dc, c.b->viewFont);
    const int u = c.b->usersAreaHeight, g = c.b->groupsAreaHeight, cap = c.b->captionHeight;
    // The frames and captions repeat the offsets Layout uses for the list boxes (t + 12 and t + u
    // + 18); a change in one place needs the same change in the other.
    DrawSunkenBox(dc, W - 161, t + 12, 155, u - 1);
    CaptionBand(dc, W - 161, t + 12, 155, cap, kUsersText);
    DrawSunkenBox(dc, W - 161, t + u + 18, 155, g - 1);
    CaptionBand(dc, W - 161, t + u + 18, 155, cap, kGroupsText);
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

// --- commands -----------------------------------------------------------------------------------

void DateMoved(const ViewContext& c) {
    // The grid and the painted title both come from firstDate, so the refill and the repaint go
    // together.
    FreeViewFill(c);
    Invalidate(c);
    ViewDateFollowUp(c);
}

void ToRangeStart(const ViewContext& c) { c.b->firstDate = RangeStart(c); }

// True when the command was dealt with; false lets OnCommand offer it to OnItemCommand.
bool OnDateCommand(const ViewContext& c, UINT id) {
    if (ViewDateCommand(c, id, c.b->dayCount, true, [&c] { DateMoved(c); })) return true;
    switch (id) {
    case CMD_REFRESH:
        FreeViewFill(c);
        Invalidate(c);
        return true;
    case CMD_SHOW_DATE: {
        // A date within the range already shown leaves firstDate alone and costs no refill.
        const int32_t first = RangeStart(c);
        if (first != c.b->firstDate) {
            c.b->firstDate = first;
            FreeViewFill(c);
            Invalidate(c);
        }
        return true;
    }
    default:
        return false;
    }
}

void OnItemCommand(const ViewContext& c, UINT id) {
    // Times are minutes since midnight: without preferences an appointment starts at 540, nine
    // o'clock, and lasts 60 minutes.
    const int start = c.prefs ? c.prefs->WorkDayStart : 540, duration = c.prefs ? c.prefs->DefaultDuration : 60;
    switch (id) {
    case CMD_INSERT:
        if (FreeViewInsert(c, c.b->shownDate, start, duration)) Changed(c);
        MacroAnnounceEvent(1100);
        return;
    case CMD_REPEATING:
        if (c.calendar && ViewMayInsert() &&
            PlannerItems().InsertRepeating(ViewItemsOf(c), c.b->shownDate, start, duration)) {
            Changed(c);
            MacroAnnounceEvent(1100);
        }
        return;
    case CMD_PASTE:
        if (c.calendar && ViewMayInsert() &&
            PlannerItems().Paste(ViewItemsOf(c), c.b->shownDate, start, IntervalOf(c)))
            Changed(c);
        MacroAnnounceEvent(1125);
        return;
    case CMD_SEARCH_FREE:
        // The search changes shownDate alone, so the range start has to be worked out again before
        // the grid is filled.
        if (FreeViewFindFreeTime(c)) {
            ToRangeStart(c);
            FreeViewFill(c);
            ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
            Invalidate(c);
            ViewDateFollowUp(c);
        }
        MacroAnnounceEvent(1154);
        return;
    default:
        return;
    }
}

void OnGridNotice(const ViewContext& c, unsigned code) {
    if (code != PLN_INSERT) return;
    const int day = static_cast<int>(SendMessageA(c.b->list, PLM_GETSELDAY, 0, 0));
    const int time = static_cast<int>(SendMessageA(c.b->list, PLM_GETSELTIME, 0, 0));
    // The grid names the day as an offset from its first column: offset 2 is firstDate + 2.
    if (FreeViewInsert(c, c.b->firstDate + day, time, c.prefs ? c.prefs->DefaultDuration : 60)) Changed(c);
    MacroAnnounceEvent(1100);
}

LRESULT OnCommand(const ViewContext& c, WPARAM wParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The three child controls come first because their high word is a notification code, which
    // the command handlers below do not receive.
    if (id == kListId) {
        OnGridNotice(c, code);
        return 0;
    }
    if (id == kUsersId) {
        if (code == LBN_SELCHANGE) FreeViewFill(c);
        return 0;
    }
    if (id == kGroupsId) {
        if (code != LBN_SELCHANGE) return 0;
        // Matching members line by line and refilling can take a while, hence the wait cursor. The
        // fill must be called here, since lines selected by message send no LBN_SELCHANGE for the
        // users box.
        HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        FreeViewSelectMembers(c);
        FreeViewFill(c);
        SetCursor(old ? old : LoadCursorA(nullptr, IDC_ARROW));
        return 0;
    }
    if (OnDateCommand(c, id)) return 0;
    OnItemCommand(c, id);
    return 0;
}

HWND MakeBox(const ViewContext& c, int id) {
    // LBS_NOTIFY is what brings LBN_SELCHANGE to OnCommand, and LBS_NOINTEGRALHEIGHT keeps the box
    // at the exact height Layout gives it, so that it fills its painted frame.
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | LBS_NOTIFY | LBS_SORT |
                             LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT;
    return CreateWindowExA(0, "ListBox", "", kStyle, 0, 0, 0, 0, c.view,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Planner().instance, nullptr);
}

LRESULT OnCreate(const ViewContext& c) {
    // The class has to be registered before the grid window can be created from it.
    FreeListRegister(Planner().instance);
    Measure(c);
    c.b->list = CreateWindowExA(0, kFreeListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, c.view,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Planner().instance, nullptr);
    // The children are created with no size; Layout places them once they and the buttons exist.
    c.b->usersList = MakeBox(c, kUsersId);
    c.b->groupsList = MakeBox(c, kGroupsId);
    ViewCreateButtons(c, 4);
    for (HWND child : {c.b->list, c.b->usersList, c.b->groupsList})
        if (child && c.b->viewFont) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 0);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    // The order matters from here on: the range start needs dayCount, and the fill needs both
    // firstDate and the selection FillBoxes makes.
    c.b->dayCount = static_cast<int16_t>(DayCountOf(c));
    ToRangeStart(c);
    FillBoxes(c);
    FreeViewFill(c);
    return 0;
}

void OnDestroy(const ViewContext& c) {
    // The handles are cleared as the windows go, so that a message still arriving finds null,
    // which FreeViewFill, Layout and SelectedLines accept.
    for (HWND* child : {&c.b->list, &c.b->groupsList, &c.b->usersList}) {
        if (*child) DestroyWindow(*child);
        *child = nullptr;
    }
}

}  // namespace

// Turns the selected lines back into logins through the record ids in the item data, in the order
// of the box. A line whose id yields no login is left out, so the result can be shorter than the
// selection.
std::vector<std::string> FreeViewChosenUsers(HWND users) {
    std::vector<std::string> names;
    for (int line : SelectedLines(users)) {
        char login[CVNWORLD_LOGIN_SIZE] = "";
        if (USER_NAME(static_cast<int32_t>(SendMessageA(users, LB_GETITEMDATA, line, 0)), login) && login[0])
            names.push_back(login);
    }
    return names;
}

LRESULT FreeViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ViewContext c = ViewContextOf(view);
    // A window without its block cannot be served by any handler below, so the message gets the
    // default treatment.
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    LRESULT handed = 0;
    // The shared handling has the first say; what it answers never reaches the switch.
    if (ViewGridMessage(c, msg, wParam, lParam, &handed)) return handed;
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        OnDestroy(c);
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        Measure(c);
        Layout(c);
        Invalidate(c);
        return 0;
    case WM_SETFONT:
        // The caption height follows the font, so sizes are taken again before the children move;
        // the children then get the font held in the block.
        Measure(c);
        Layout(c);
        if (c.b->viewFont)
            for (HWND child : {c.b->list, c.b->usersList, c.b->groupsList})
                if (child) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 0);
        Invalidate(c);
        return 0;
    case WM_PAINT:
        OnPaint(c);
        return 0;
    case WM_DRAWITEM:
        ViewDrawNavButton(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return OnCommand(c, wParam);
    case WM_INITMENU:
        ViewNoEntryMenuState(c, reinterpret_cast<HMENU>(wParam), CMD_VIEW_FREE, false);
        return 0;
    case PLM_SETDAYCOLUMNS:
        // The view's own day count stays what FreeColumns gives.
        ToRangeStart(c);
        Measure(c);
        FreeViewFill(c);
        Invalidate(c);
        return 0;
    case PVM_RECONFIGURE:
        ViewConfigureList(view, c.prefs, c.b);
        Measure(c);
        // The number of columns may have changed with the preferences, and the fill passes
        // dayCount on to the grid.
        c.b->dayCount = static_cast<int16_t>(DayCountOf(c));
        FreeViewFill(c);
        return 0;
    case PVM_REFILL:
        FreeViewFill(c);
        return 0;
    case PLN_SHOWDATE:
        ViewShowDate(c, lParam);
        return 0;
    default:
        // Drops, keys and timers: nothing here (a drop is answered 0).
        return DefWindowProcA(view, msg, wParam, lParam);
    }
}

}  // namespace timemgr
