// PeopleViewProc: the people view (peopleview.h).
#include "timemgr/views/peopleview.h"

#include <cstring>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/service.h"
#include "timemgr/items/smalldlg_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/busyfill.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/dayview.h"
#include "timemgr/views/logic/peoplegrid.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/peoplelist.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/view.h"
#include "timemgr/views/viewframe.h"

namespace timemgr {

namespace {

using cvnappdb::AppUserList;

// PeopleViewProc makes a ViewContext for each message, lets ViewGridMessage answer first and then
// hands the rest to the helpers here. The shared state is in the context's block c.b: the grid
// window, the shown date and a global memory block of login names. PeopleViewFill builds that
// block from the settings if there is none, then sends the date, the names and the busy times to
// the grid. The grid's rows follow the order of the block, so a clicked row leads back to a login
// name. Creation has to drop the old block, make the grid and lay it out before the first fill.
void Invalidate(const ViewContext& c) { InvalidateRect(c.view, nullptr, TRUE); }

// --- the people list ----------------------------------------------------------------------

std::vector<uint8_t> BytesOf(HGLOBAL list) {
    // The bytes are copied out under the lock, so callers work on their own copy and the block may
    // be freed or replaced meanwhile. A null handle or a failed lock gives an empty vector.
    // GlobalSize can exceed the size asked for, so the copy may have extra bytes at its end.
    if (!list) return {};
    const size_t size = GlobalSize(list);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(list));
    if (!p) return {};
    std::vector<uint8_t> bytes(p, p + size);
    GlobalUnlock(list);
    return bytes;
}

// The block has at least AppUserList::kFixed zeroed bytes, so even an empty vector becomes a list
// that PeopleViewNames reads as having no names. The caller owns the handle; nullptr means that no
// memory could be had or locked.
HGLOBAL BlockOf(const std::vector<uint8_t>& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max(bytes.size(), AppUserList::kFixed));
    if (!h) return nullptr;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(h))) {
        if (!bytes.empty()) memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(h);
        return h;
    }
    GlobalFree(h);
    return nullptr;
}

// Writes the layout PeopleViewNames reads back: the count in the fixed part, then each name at
// NameAt(i) in a field of 9 bytes. Offsets and width must stay the same in both.
std::vector<uint8_t> ListOf(const std::vector<std::string>& names) {
    std::vector<uint8_t> list(AppUserList::SizeFor(names.size()), 0);
    codec::put<AppUserList::Count>(list.data(), static_cast<uint16_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) codec::put_text(list.data(), AppUserList::NameAt(i), 9, names[i]);
    return list;
}

std::string LoginOf(int32_t id) {
    char login[CVNWORLD_LOGIN_SIZE] = "";
    return USER_NAME(id, login) ? std::string(login) : std::string();
}

// All users, or the members of the group PeopleViewOnlyGroup names.
HGLOBAL PeopleViewBuildList(const PrefRecord* prefs) {
    std::vector<std::pair<uint32_t, std::string>> source;
    char group[CVNWORLD_GROUPNAME_SIZE] = "";
    if (prefs) lstrcpynA(group, prefs->PeopleViewOnlyGroup, sizeof group);
    // The group counts only when PeopleViewUsers is 0 and its name is not empty. Any other case,
    // missing settings included, takes all users.
    if (prefs && prefs->PeopleViewUsers == 0 && group[0]) {
        // A group that is not found gives 0, the loop does not run and the list comes out empty
        // instead of falling back to all users.
        const int32_t g = FIND_GROUP(group);
        for (int32_t m = g ? FIRST_GROUP_MEMBER(g) : 0; m; m = NEXT_GROUP_MEMBER(g, m))
            source.emplace_back(static_cast<uint32_t>(m), LoginOf(m));
    } else {
        UserRecord u = {};
        for (int32_t id = FIRST_USER(&u); id; id = NEXT_USER(id, &u)) source.emplace_back(id, u.login);
    }
    return BlockOf(ListOf(PeopleListNames(source)));
}

// The grid shows full names while the list keeps logins; a login that cannot be found or read is
// shown as it is.
std::string FullNameOf(const std::string& login) {
    UserRecord u = {};
    const int32_t id = FIND_USER(login.c_str());
    return id && READ_USER(id, &u) ? std::string(u.fullName) : login;
}

// Serves both the first fill and every later refresh, since it resets the grid and sends
// everything again.
void PeopleViewFill(const ViewContext& c) {
    // Built only when there is none, so a refresh keeps the users picked with Select users. For
    // the same reason PVM_RECONFIGURE does not bring in a changed group setting.
    if (!c.b->peopleList) c.b->peopleList = PeopleViewBuildList(c.prefs);
    HWND grid = c.b->list;
    // Leaves before the wait cursor is set, so this return has no cursor to put back.
    if (!c.b->peopleList || !grid) return;
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const std::vector<std::string> people = PeopleViewNames(c.b->peopleList);
    const int32_t d = c.b->shownDate;
    SendMessageA(grid, PLM_RESETITEMS, 0, 0);
    SendMessageA(grid, PLM_SETDATE, 0, d);
    SendMessageA(grid, PLM_SETFIRSTWEEKDAY, static_cast<WPARAM>(SundayWeekday(d)), 0);
    SendMessageA(grid, PLM_SETDAYSPAN, 1, 1);
    SendMessageA(grid, PLM_SETFIRSTMONTH, static_cast<WPARAM>(c.prefs ? c.prefs->YearFirstMonth : 0), 0);
    SendMessageA(grid, PLM_SETWEEKSTART, static_cast<WPARAM>(c.prefs ? c.prefs->WeekStart : 0), 0);
    SendMessageA(grid, PLM_SETPEOPLECOUNT, people.size(), 0);
    // The row index i is the position in the list, which PersonAt relies on. No names or busy
    // times are sent for positions from kPeopleMax on.
    for (size_t i = 0; i < people.size() && i < kPeopleMax; ++i) {
        const std::string name = FullNameOf(people[i]);
        SendMessageA(grid, PLM_SETPERSONNAME, i, reinterpret_cast<LPARAM>(name.c_str()));
        // Without a calendar the rows have names only. The busy times are looked up by login, not
        // by the full name shown.
        if (c.calendar)
            ViewAddBusy(grid, i, c.calendar, c.prefs, people[i].c_str(), c.b->signedInUser, d, 1, kFillPeople);
    }
    // SetCursor gives null when there was no cursor before; the arrow then replaces the hourglass.
    SetCursor(old ? old : LoadCursorA(nullptr, IDC_ARROW));
}

// Clearing the handle prevents a second free and makes the next PeopleViewFill build the list
// anew.
void DropPeopleList(const ViewContext& c) {
    if (c.b->peopleList) GlobalFree(c.b->peopleList);
    c.b->peopleList = nullptr;
}

// Select users (308): the dialog on a copy of the list; on OK the list
// holds the users chosen until the view goes.
int PeopleViewSelectUsers(const ViewContext& c) {
    if (!c.calendar) return 0;
    std::vector<uint8_t> list = BytesOf(c.b->peopleList);
    // With no list yet the dialog gets a zeroed fixed part, which is a valid list of no users.
    if (list.size() < AppUserList::kFixed) list.assign(AppUserList::kFixed, 0);
    if (!SelectMembersDialog(c.view, &list, true)) return 0;
    // The new block is made before the old one is dropped, so a failed allocation keeps the
    // current list. The result is 1 only when the list was replaced, and only then does the caller
    // refill.
    HGLOBAL chosen = BlockOf(list);
    if (!chosen) return 0;
    DropPeopleList(c);
    c.b->peopleList = chosen;
    return 1;
}

// Reads the list again at each call. With three names, row 2 gives the last one, while row 3 or -1
// gives an empty string, which callers take as no person.
std::string PersonAt(const ViewContext& c, int row) {
    const std::vector<std::string> people = PeopleViewNames(c.b->peopleList);
    return row >= 0 && static_cast<size_t>(row) < people.size() ? people[static_cast<size_t>(row)] : std::string();
}

// A name click: that person's week, once the person's password is given
// (never asked of the signed-in user, the one shown or one without one).
void OnNameClick(const ViewContext& c) {
    // In this grid the selected "day" is the row of a person.
    const std::string person = PersonAt(c, static_cast<int>(SendMessageA(c.b->list, PLM_GETSELDAY, 0, 0)));
    if (person.empty()) return;
    // Logins are compared without regard to case. The password is looked up only when neither
    // comparison matches, and a refused prompt leaves the shown user as it was.
    const bool known = lstrcmpiA(person.c_str(), c.b->signedInUser) == 0 || lstrcmpiA(person.c_str(), c.b->shownUser) == 0;
    if (!known && ViewUserHasPassword(person) && !ViewAskUserPassword(c.view, person)) return;
    CalShowUser(c.window, person.c_str());
    // Posted: the switch destroys this view and its grid, which sent this.
    PostMessageA(c.window, WM_COMMAND, CMD_VIEW_WEEKLY, 0);
}

// Answers the grid's PLN_INSERT notice. Row and time both come from the grid's selection, so they
// must be read before PeopleViewFill resets it.
void OnDoubleClick(const ViewContext& c) {
    const std::string person = PersonAt(c, static_cast<int>(SendMessageA(c.b->list, PLM_GETSELDAY, 0, 0)));
    const int time = static_cast<int>(SendMessageA(c.b->list, PLM_GETSELTIME, 0, 0));
    if (person.empty() || !c.calendar || !ViewMayInsert()) return;
    // When nothing was inserted, neither the refill nor the notice to the other windows takes
    // place.
    if (!PlannerItems().InsertFor(ViewItemsOf(c), c.b->shownDate, time, c.prefs ? c.prefs->DefaultDuration : 60,
                                  person, {}))
        return;
    PeopleViewFill(c);
    ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
    Invalidate(c);
}

// --- layout and painting -------------------------------------------------------------------

void Layout(const ViewContext& c) {
    RECT r;
    GetClientRect(c.view, &r);
    // Depends on titleHeight, so ViewMeasureTitle has to run before this whenever the font may
    // have changed.
    const DayViewPlaces p = DayViewLayoutOf(r.right, r.bottom, c.b->titleHeight);
    if (c.b->list) MoveWindow(c.b->list, p.list.x, p.list.y, p.list.width, p.list.height, TRUE);
    // The four buttons have consecutive ids from CMD_NAV_BACK, in the order of p.buttons; one that
    // does not exist is passed over.
    for (int i = 0; i < 4; ++i)
        if (HWND button = GetDlgItem(c.view, CMD_NAV_BACK + i))
            MoveWindow(button, p.buttons[i].x, p.buttons[i].y, p.buttons[i].width, p.buttons[i].height, TRUE);
}

void OnPaint(const ViewContext& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.view, &ps);
    RECT client;
    GetClientRect(c.view, &client);
    const int W = client.right, H = client.bottom, t = c.b->titleHeight;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    ViewPaintFrame(dc, W, H, t);
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // Leaves 2 * t + 4 pixels clear on each side inside the frame. For t = 20 and W = 300 the
    // panel runs from x = 49 to 250 and from y = 5 to 25.
    RECT title = {5 + 2 * t + 4, 5, W - 6 - (2 * t + 4), 5 + t};
    DrawRaisedPanel(dc, title.left, title.top, title.right, title.bottom);
    const std::string text = PeopleViewTitle(c.b->shownDate, c.prefs ? c.prefs->WeekStart : 0,
                                             c.prefs ? c.prefs->ShowWeekNumbers : 0);
    DrawTextA(dc, text.c_str(), -1, &title, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The device context gets its own objects back before EndPaint; oldFont is null when there was
    // no title font to select.
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

// --- commands -----------------------------------------------------------------------------------

void DateMoved(const ViewContext& c) {
    PeopleViewFill(c);
    Invalidate(c);
    ViewDateFollowUp(c);
}

bool OnDateCommand(const ViewContext& c, UINT id) {
    // The callback holds a reference to this call's context, so it must run before OnDateCommand
    // returns. Without settings a week counts as 7 day columns.
    if (ViewDateCommand(c, id, c.prefs ? ViewDayColumns(*c.prefs) : 7, false, [&c] { DateMoved(c); })) return true;
    switch (id) {
    case CMD_REFRESH:
    case CMD_SHOW_DATE:
        PeopleViewFill(c);
        Invalidate(c);
        return true;
    default:
        return false;
    }
}

LRESULT OnCommand(const ViewContext& c, WPARAM wParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Whatever the grid sends ends here, so its notice codes never reach the menu commands below.
    if (id == kListId) {
        if (code == PLN_DAYCLICKED) OnNameClick(c);
        else if (code == PLN_INSERT) OnDoubleClick(c);
        return 0;
    }
    if (OnDateCommand(c, id)) return 0;
    switch (id) {
    case CMD_INSERT:
        if (c.calendar && ViewMayInsert() &&
            PlannerItems().Insert(ViewItemsOf(c), c.b->shownDate, c.prefs ? c.prefs->WorkDayStart : 540,
                                  c.prefs ? c.prefs->DefaultDuration : 60)) {
            PeopleViewFill(c);
            ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
        }
        // The event is announced even when nothing was inserted.
        MacroAnnounceEvent(1100);
        return 0;
    case CMD_SELECT_USERS:
        if (PeopleViewSelectUsers(c)) {
            PeopleViewFill(c);
            Invalidate(c);
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT OnCreate(const ViewContext& c) {
    // The class must be registered before CreateWindowExA names it below.
    PeopleListRegister(Planner().instance);
    ViewMeasureTitle(c);
    // Every people view starts from the settings.
    DropPeopleList(c);
    // Created with no size; Layout gives it its place once the buttons exist too.
    c.b->list = CreateWindowExA(0, kPeopleListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, c.view,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Planner().instance, nullptr);
    ViewCreateButtons(c, 4);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    PeopleViewFill(c);
    // The focus goes to the view, whose WM_SETFOCUS passes it on to the grid.
    SetFocus(c.view);
    return 0;
}

}  // namespace

std::vector<std::string> PeopleViewNames(HGLOBAL list) {
    const std::vector<uint8_t> bytes = BytesOf(list);
    std::vector<std::string> names;
    if (bytes.size() < AppUserList::kFixed) return names;
    const size_t count = codec::get<AppUserList::Count>(bytes.data());
    // A count that needs more bytes than the block has rejects the whole list, so no name is read
    // past the end. A larger block is accepted, as GlobalSize may round up.
    if (AppUserList::SizeFor(count) > bytes.size()) return names;
    for (size_t i = 0; i < count; ++i) names.push_back(codec::get_text(bytes.data(), AppUserList::NameAt(i), 9));
    return names;
}

LRESULT PeopleViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ViewContext c = ViewContextOf(view);
    // Messages that come while the view has no block, and so no state to work on, get the default
    // handling.
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    LRESULT handed = 0;
    if (ViewGridMessage(c, msg, wParam, lParam, &handed)) return handed;
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        DropPeopleList(c);
        // The grid is destroyed here and its handle cleared, so that later messages and
        // PeopleViewFill find no grid and leave it alone.
        if (c.b->list) DestroyWindow(c.b->list);
        c.b->list = nullptr;
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        Layout(c);
        Invalidate(c);
        return 0;
    case WM_SETFONT:
        // A new font changes the title height, and the layout follows from that, hence measure
        // first and lay out second.
        ViewMeasureTitle(c);
        Layout(c);
        if (c.b->viewFont && c.b->list) SendMessageA(c.b->list, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 1);
        Invalidate(c);
        return 0;
    case WM_SETFOCUS:
        if (c.b->list) SetFocus(c.b->list);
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
        ViewNoEntryMenuState(c, reinterpret_cast<HMENU>(wParam), CMD_VIEW_PEOPLE, true);
        return 0;
    case PVM_RECONFIGURE:
        ViewMeasureTitle(c);
        ViewConfigureList(view, c.prefs, c.b);
        PeopleViewFill(c);
        return 0;
    case PVM_REFILL:
        // Items changed in another window of the calendar.
        PeopleViewFill(c);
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
