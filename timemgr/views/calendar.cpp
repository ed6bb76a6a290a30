// AppChildWClass: the calendar window (calendar.h).
#include "timemgr/views/calendar.h"

#include <algorithm>
#include <new>

#include "common/textload.h"
#include "controls/cvnctl_tabstrip.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/filters/impexp_win.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/calmerge_win.h"
#include "timemgr/items/clipfile_win.h"
#include "timemgr/items/daynotes_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/smalldlg_win.h"
#include "timemgr/items/types_win.h"
#include "timemgr/print/print_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/logic/caption.h"
#include "timemgr/views/logic/layout.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/notes.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/sidepanel.h"
#include "timemgr/views/view.h"
#include "timemgr/views/viewframe.h"

namespace timemgr {

namespace {

constexpr COLORREF kTabGround = 0x7F7F7F;
constexpr COLORREF kTabTextWhite = 0xFFFFFF;
// Length without the terminator: CreateTabs makes its buffer one larger, and longer texts are cut.
constexpr int kTabTextMax = 80;
// Sent in the high word of lParam with a tab's command when the mouse is merely over the tab.
// OnCommand looks for it to tell a hover from a request to switch.
constexpr int kHoverCode = 512;

// Can be null; the helpers here then fall back to defaults or treat a panel as switched off.
const PrefRecord* Prefs() { return Planner().prefs.get(); }

// The kind's table entry holds a pointer to the member of the settings that belongs to it, so each
// view kind has its own side panel setting. An unknown kind or missing settings count as off.
int SideSetting(const PrefRecord* prefs, int kind) {
    const ViewKindInfo* k = ViewKindOf(kind);
    return prefs && k ? prefs->*(k->sidePanel) : 0;
}

int NotesSetting(const PrefRecord* prefs, int kind) {
    const ViewKindInfo* k = ViewKindOf(kind);
    return prefs && k ? prefs->*(k->notes) : 0;
}

// Overwrites the slot without closing what it held; whoever replaces a calendar must see to the
// old handle first.
void SetCalendar(HWND window, HAPPDB calendar) {
    SetWindowLongPtrA(window, kCalendarHandleSlot, static_cast<LONG_PTR>(calendar));
}

// Puts the result of an open into the window. An open may run a dialog
// (the old-version question), whose message loop can bring the window
// another calendar meanwhile: that one is closed, never left open.
void PutCalendar(HWND window, HAPPDB before, HAPPDB calendar) {
    // With before 5 and an opened calendar 7, a 6 found in the slot is closed and 7 stored. A 5 is
    // left alone, as the open has dealt with it, and a 7 must not be closed because it is the one
    // being stored.
    HAPPDB meanwhile = CalCalendar(window);
    if (meanwhile && meanwhile != before && meanwhile != calendar) CLOSE_APPOINT(meanwhile);
    SetCalendar(window, calendar);
}

// The frame menu's Task list item follows the calendar's task files.
void EnableTaskList(HAPPDB calendar) {
    HWND frame = Planner().frame;
    HMENU menu = frame ? GetMenu(frame) : nullptr;
    // No calendar greys the item as well, so this is also called after an open that failed.
    if (menu) EnableMenuItem(menu, CMD_VIEW_TASKS, MF_BYCOMMAND | (calendar && ISTODOOPEN(calendar) ? MF_ENABLED : MF_GRAYED));
}

// The caller owns the font and must delete it. A face name longer than LF_FACESIZE - 1 characters
// is cut, and a positive height is taken by Windows as the cell height.
HFONT MakeFont(int height, const char* face) {
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

// --- side panel and notes window ---------------------------------------------

void CreateSidePanel(HWND window, CalendarWindowBlock* b) {
    RECT c;
    GetClientRect(window, &c);
    // The position and the width of 1 are provisional: CalLayout moves the panel, with the width
    // PlacesOf reads from the panel's client area at that time.
    b->sidePanel = CreateWindowExA(0, kSidePanelClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1, c.bottom,
                                   window, reinterpret_cast<HMENU>(ID_SIDE_PANEL), Planner().instance, nullptr);
}

void DestroySidePanel(CalendarWindowBlock* b) {
    if (b->sidePanel) DestroyWindow(b->sidePanel);
    // Cleared because FollowPanelSettings and PlacesOf take a non-null handle to mean that the
    // panel exists.
    b->sidePanel = nullptr;
}

// The notes for the day are stored under the day the notes window shows,
// for the shown user, in the calendar now in the window: callers store
// them before anything changes one of the three and load them after.
bool SaveNotes(HWND window, const CalendarWindowBlock* b) {
    // No notes window counts as success, so callers need not ask first. False means that the store
    // refused and the text exists in the window alone; a caller that loads anyway replaces it.
    if (!b->notes || CalDayNotesSave(CalCalendar(window), b->notes, b->shownUser)) return true;
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
}

// The notes window shows the block's shown date and its notes.
void LoadNotes(HWND window, const CalendarWindowBlock* b) {
    if (!b->notes) return;
    // The date must go first: CalDayNotesLoad is given no date, so it can learn the day from the
    // notes window alone.
    SendMessageA(b->notes, NTM_SETDATE, 0, b->shownDate);
    CalDayNotesLoad(CalCalendar(window), b->notes, b->shownUser);
}

void CreateNotesWindow(HWND window, CalendarWindowBlock* b, const PrefRecord* prefs) {
    RECT c;
    GetClientRect(window, &c);
    // The height of 1 is provisional in the same way as the side panel's width; PlacesOf reads the
    // real height back.
    b->notes = CreateWindowExA(0, kNotesClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, c.right, 1,
                               window, reinterpret_cast<HMENU>(ID_NOTES), Planner().instance, nullptr);
    if (!b->notes) return;
    // Without settings the font stays null, and WM_SETFONT with null selects the system font.
    if (!b->notesFont && prefs) b->notesFont = MakeFont(prefs->NotesFontSize, prefs->NotesFontName);
    SendMessageA(b->notes, WM_SETFONT, reinterpret_cast<WPARAM>(b->notesFont), TRUE);
    LoadNotes(window, b);
}

void DestroyNotesWindow(HWND window, CalendarWindowBlock* b) {
    // The text lives in the window until it is stored, so the save has to come before
    // DestroyWindow. The calendar must still be open at this point.
    SaveNotes(window, b);
    if (b->notes) DestroyWindow(b->notes);
    b->notes = nullptr;
    // Deleted after the window that uses it. WM_SETFONT leaves ownership with the sender, so
    // nobody else frees it.
    if (b->notesFont) DeleteObject(b->notesFont);
    b->notesFont = nullptr;
}

// Side panel and notes window as the kind's settings want them.
void FollowPanelSettings(HWND window, CalendarWindowBlock* b, const PrefRecord* prefs, int kind) {
    // Wish and present state are compared, so a window that is already as wanted is not rebuilt
    // and keeps its contents. Takes the kind as an argument because SwitchView calls it before the
    // block holds the new one.
    const bool side = SideSetting(prefs, kind) != 0, notes = NotesSetting(prefs, kind) != 0;
    if (side && !b->sidePanel) CreateSidePanel(window, b);
    if (!side && b->sidePanel) DestroySidePanel(b);
    if (notes && !b->notes) CreateNotesWindow(window, b, prefs);
    if (!notes && b->notes) DestroyNotesWindow(window, b);
}

// --- tab strip -------------------------------------------------------------------

void StyleTabs(CalendarWindowBlock* b, const PrefRecord* prefs) {
    const int position = prefs ? prefs->TabPosition : static_cast<int>(kTabsTop);
    SendMessageA(b->tabStrip, TABS_SETSTYLE, 0, TabPositionCode(position) + TABS_SPREADREST);
}

// The strip is created 0 by 0, so its size is read back after the style has been set, and at
// creation the font too. PlacesOf uses the stored values until the next measurement.
void MeasureTabs(CalendarWindowBlock* b) {
    RECT r = {};
    GetClientRect(b->tabStrip, &r);
    b->tabHeight = static_cast<int16_t>(r.bottom);
    b->tabWidth = static_cast<int16_t>(r.right);
}

void ColourTabs(CalendarWindowBlock* b, const PrefRecord* prefs) {
    // The loop runs over tab positions, and ViewKindOfTab gives the kind at each. Without settings
    // the colour comes from the default under the same key and the text is black.
    for (int i = 0; i < kViewKinds; ++i) {
        const ViewKindInfo* k = ViewKindOfTab(i);
        COLORREF colour = ViewPaletteColour(prefs ? prefs->*(k->tabColour) : PrefNumberDefault(k->tabColourKey),
                                            k->tabColourKey);
        SendMessageA(b->tabStrip, TABS_SETTABCOLOR, i, static_cast<LPARAM>(colour));
        const bool white = prefs && prefs->*(k->tabTextWhite);
        SendMessageA(b->tabStrip, TABS_SETTABTEXTCOLOR, i, white ? kTabTextWhite : 0);
    }
}

void CreateTabs(HWND window, CalendarWindowBlock* b, const PrefRecord* prefs) {
    // An existing font is used again, for instance after an earlier attempt at creating the strip
    // failed. Without settings it is 8 high Helv.
    if (!b->tabFont) b->tabFont = prefs ? MakeFont(prefs->TabbedFontSize, prefs->TabbedFontName) : MakeFont(8, "Helv");
    b->tabStrip = CreateWindowExA(0, TABSTRIP_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                  reinterpret_cast<HMENU>(ID_TABS), Planner().instance, nullptr);
    if (!b->tabStrip) return;  // no controls library
    StyleTabs(b, prefs);
    SendMessageA(b->tabStrip, WM_SETFONT, reinterpret_cast<WPARAM>(b->tabFont), FALSE);
    MeasureTabs(b);
    SendMessageA(b->tabStrip, TABS_SETBKCOLOR, 0, kTabGround);
    // The count goes before texts, selection and colours, since those address tabs by their index.
    SendMessageA(b->tabStrip, TABS_SETCOUNT, kViewKinds, 0);
    for (int i = 0; i < kViewKinds; ++i) {
        char text[kTabTextMax + 1];
        lstrcpynA(text, TextLoad(ViewKindOfTab(i)->tabText), sizeof text);
        SendMessageA(b->tabStrip, TABS_SETTEXT, i, reinterpret_cast<LPARAM>(text));
    }
    if (const ViewKindInfo* k = ViewKindOf(b->viewKind)) SendMessageA(b->tabStrip, TABS_SETSEL, k->tab, 0);
    ColourTabs(b, prefs);
}

void UpdateTabs(CalendarWindowBlock* b, const PrefRecord* prefs) {
    StyleTabs(b, prefs);
    MeasureTabs(b);
    ColourTabs(b, prefs);
}

void DestroyTabs(CalendarWindowBlock* b) {
    // The strip goes before its font, which it may still use while it is being destroyed. The two
    // are tested separately because a failed CreateTabs leaves a font without a strip.
    if (b->tabStrip) DestroyWindow(b->tabStrip);
    b->tabStrip = nullptr;
    if (b->tabFont) DeleteObject(b->tabFont);
    b->tabFont = nullptr;
    // Zeroed so that PlacesOf does not keep measuring by a strip that is gone.
    b->tabHeight = b->tabWidth = 0;
}

// --- the view ---------------------------------------------------------------------

CalendarPlaces PlacesOf(HWND window, const PrefRecord* prefs, const CalendarWindowBlock* b, int side) {
    // Collects the present sizes of the window and its children for CalLayoutOf; a missing panel
    // leaves its measure at the default. The side comes from the caller because during a switch
    // the block still holds the old kind.
    CalendarMeasures m;
    RECT c;
    GetClientRect(window, &c);
    m.width = c.right;
    m.height = c.bottom;
    if (b->sidePanel) {
        RECT r;
        GetClientRect(b->sidePanel, &r);
        m.sideWidth = r.right;
    }
    if (b->notes) {
        RECT r;
        GetClientRect(b->notes, &r);
        m.notesHeight = r.bottom;
    }
    m.tabHeight = b->tabHeight;
    m.tabWidth = b->tabWidth;
    m.side = side;
    m.tabs = b->tabStrip != nullptr;
    m.position = prefs ? prefs->TabPosition : static_cast<int>(kTabsTop);
    return CalLayoutOf(m);
}

void Move(HWND w, const Place& p) {
    // Skipping null lets CalLayout run at any time, also before the view, the panels or the tabs
    // exist.
    if (w) MoveWindow(w, p.x, p.y, p.width, p.height, TRUE);
}

void CreateView(HWND window, CalendarWindowBlock* b, const PrefRecord* prefs) {
    // CreateWindowExA returns after the view has handled its creation messages, so the wait cursor
    // covers that work.
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // The place is worked out beforehand, so the view is created at its size instead of being
    // resized afterwards. Panels and tabs must therefore be there already.
    Place v = PlacesOf(window, prefs, b, SideSetting(prefs, b->viewKind)).view;
    b->view = CreateWindowExA(0, kViewClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, v.x, v.y,
                              v.width, v.height, window, reinterpret_cast<HMENU>(ID_VIEW), Planner().instance, nullptr);
    SetCursor(old);
}

void DestroyView(CalendarWindowBlock* b) {
    if (b->view) DestroyWindow(b->view);
    b->view = nullptr;
}

void ShowView(HWND window, CalendarWindowBlock* b, const PrefRecord* prefs, int kind) {
    // The same kind again keeps the standing view; with no view, the kind is created even if the
    // block already names it.
    if (b->view && b->viewKind == kind) return;
    if (b->tabStrip) SendMessageA(b->tabStrip, TABS_SETSEL, ViewKindOf(kind)->tab, 0);
    DestroyView(b);
    // Must be set before CreateView, which takes the side panel setting from the block's kind.
    b->viewKind = static_cast<int16_t>(kind);
    CreateView(window, b, prefs);
}

// Without a block or a view the answer is 0, the same as from a view that does not handle the
// message.
LRESULT ToView(const CalendarWindowBlock* b, UINT msg, WPARAM wParam, LPARAM lParam) {
    return b && b->view ? SendMessageA(b->view, msg, wParam, lParam) : 0;
}

// --- handlers -----------------------------------------------------------------------

void SwitchView(HWND window, CalendarWindowBlock* b, int kind) {
    const PrefRecord* prefs = Prefs();
    // Panels first, then the layout, then the view: CreateView measures the panels, so they must
    // have their final sizes for the new kind. The layout is given that kind's side setting
    // because the block's viewKind changes later, in ShowView.
    FollowPanelSettings(window, b, prefs, kind);
    CalLayout(window, prefs, b, SideSetting(prefs, kind));
    ShowView(window, b, prefs, kind);
    CalNotesFollowDate(window, b);  // a header click moves the shown date
    CalSetCaption(window, prefs, b, CalCalendar(window));
    MacroAnnounceEvent(ViewKindOf(kind)->event);
}

// A calendar chosen in a dialog (New, Open) goes into the window; the
// dialog has closed the one it replaced. None closes the window.
void TakeDialogCalendar(HWND window, CalendarWindowBlock* b, HAPPDB before, HAPPDB chosen) {
    // With 5 before and 5 chosen nothing happens. With none before and none chosen the test fails
    // on purpose, and the empty window is closed below.
    if (chosen == before && before) return;  // cancelled: the calendar stays
    PutCalendar(window, before, chosen);
    if (!chosen) {
        // Destroying the window runs WM_NCDESTROY, which deletes the block, so nothing here may
        // touch b afterwards.
        SendMessageA(GetParent(window), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
        return;
    }
    CalAttachCalendar(window, chosen, Prefs(), b);
}

// FRM_STARTED: the calendar a command-line word opened stays; else the
// default diary.
void OnStarted(HWND window, CalendarWindowBlock* b) {
    const PrefRecord* prefs = Prefs();
    HAPPDB calendar = CalCalendar(window);
    if (!calendar && prefs) {
        if (!prefs->DefaultDiary[0]) FrameReportError(IDS_NO_DEFAULT_DIARY);
        else calendar = CalOpenAndCheck(window, prefs->DefaultDiary, *prefs, 0, IDS_DEFAULT_DIARY_FAILED);
    }
    // A before of 0 means that any other calendar which reached the slot during the open is
    // closed. One that was there from the start equals the handle passed and is simply stored
    // again.
    PutCalendar(window, 0, calendar);
    if (!calendar) {
        SendMessageA(GetParent(window), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
        return;
    }
    // A standing view means the window was attached already; attaching again would put it back to
    // today and the default view.
    if (!b->view) CalAttachCalendar(window, calendar, prefs, b);
}

void OnOpenCalendar(HWND window, CalendarWindowBlock* b, const char* name) {
    if (!name) return;
    // Read before the open so that PutCalendar can tell the replaced calendar from one that
    // arrived meanwhile.
    const HAPPDB before = CalCalendar(window);
    SaveNotes(window, b);  // into the calendar that is about to close
    HAPPDB calendar = CalOpenByName(window, before, name, Prefs(), true);
    PutCalendar(window, before, calendar);
    CalSetCaption(window, Prefs(), b, calendar);
    if (calendar) {
        // A window that stands already gets its view at once; before
        // FRM_STARTED the start-up attaches it.
        if (b->view) ToView(b, WM_COMMAND, CMD_REFRESH, 0);
        else if (Planner().started) CalAttachCalendar(window, calendar, Prefs(), b);
    }
    // Runs after PutCalendar, because LoadNotes reads from whichever calendar is in the window's
    // slot.
    LoadNotes(window, b);
    EnableTaskList(calendar);
}

// A view that does not answer PVM_RECONFIGURE paints nothing of its own:
// its ground takes the background colour of the settings. The brush is
// the view class's, shared by every view, and kept with the frame's tools.
void FollowBackground(const CalendarWindowBlock* b, const PrefRecord* prefs) {
    if (!b->view || !prefs) return;
    PlannerTools& t = Planner().tools;
    HBRUSH brush = CreateSolidBrush(ViewBackgroundColour(*prefs, 0));
    if (!brush) return;
    // The class gets the new brush before the old one is deleted, so no view can erase its ground
    // with a deleted brush. If no brush can be made, the old one stays in use.
    SetClassLongPtrA(b->view, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
    if (t.viewBackground) DeleteObject(t.viewBackground);
    t.viewBackground = brush;
    InvalidateRect(b->view, nullptr, TRUE);
}

void OnReconfigure(HWND window, CalendarWindowBlock* b) {
    const PrefRecord* prefs = Prefs();
    CalCreateViewFonts(prefs, b);
    FollowPanelSettings(window, b, prefs, b->viewKind);
    // An answer of 0 means that the view did not take the message. It is also the answer when
    // there is no view, and FollowBackground then returns at once.
    if (!ToView(b, PVM_RECONFIGURE, 0, 0)) FollowBackground(b, prefs);
    if (b->sidePanel) SendMessageA(b->sidePanel, PVM_RECONFIGURE, 0, 0);
    // Follows the Tabs setting in each direction: a standing strip is restyled, a missing one
    // made, an unwanted one removed.
    if (prefs && prefs->Tabs) {
        if (b->tabStrip) UpdateTabs(b, prefs);
        else CreateTabs(window, b, prefs);
    } else if (b->tabStrip) {
        DestroyTabs(b);
    }
    // Comes last because the panels and the tabs may have appeared, gone or changed size above.
    CalLayout(window, prefs, b, SideSetting(prefs, b->viewKind));
}

void OnDestroy(HWND window, CalendarWindowBlock* b) {
    PlannerInstanceState& p = Planner();
    if (p.activeCalendar == window) p.activeCalendar = nullptr;
    // WM_DESTROY reaches a parent before its children are destroyed, so the notes text can still
    // be read here. The notes window must go before CLOSE_APPOINT, as its text is stored in the
    // calendar, and the view goes before the fonts made for it.
    DestroyTabs(b);
    DestroyView(b);
    DestroyNotesWindow(window, b);
    DestroySidePanel(b);
    CalDeleteViewFonts(b);
    HAPPDB calendar = CalCalendar(window);
    if (calendar) CLOSE_APPOINT(calendar);
    // Clears the slot so that CalCalendar gives no closed handle while the window finishes going
    // away.
    SetCalendar(window, 0);
}

// A notice of the tab strip: a press switches, a move over a tab shows its
// help in the frame's status bar.
void OnTabNotice(HWND window, CalendarWindowBlock* b, WPARAM wParam, LPARAM lParam) {
    // A tab outside 0 to kViewKinds - 1 is ignored. The others map to commands counted from
    // ID_TABS, so tab 2 becomes ID_TABS + 2, which ViewKindOfCommand turns back into a kind.
    const int tab = TabsNoticeTab(lParam);
    if (tab < 0 || tab >= kViewKinds) return;
    const UINT command = ID_TABS + tab;
    if (TabsNoticeCode(wParam) == TABSN_HOVER) {
        SendMessageA(Planner().frame, WM_COMMAND, command, MAKELPARAM(0, kHoverCode));
        return;
    }
    if (TabsNoticeCode(wParam) == TABSN_SELECT) SwitchView(window, b, ViewKindOfCommand(command));
}

bool RightOrRefuse(unsigned command) {
    // Reports the refusal itself, so a caller simply stops on false.
    if (RightAllows(command, FrameUserRights())) return true;
    FrameReportError(IDS_NO_RIGHT);
    return false;
}

// The Another user command: the user choice (with the chosen user's
// password), then the window shows that user's calendar.
// The window shows another user's calendar: the notes of the day follow.
void ShowUser(HWND window, CalendarWindowBlock* b, const char* user) {
    // The comparison ignores case, so the same name in other letters changes nothing and the view
    // is not filled again.
    if (!user || lstrcmpiA(user, b->shownUser) == 0) return;
    CalShowUser(window, user);
    ToView(b, WM_COMMAND, CMD_REFRESH, 0);
}

void ShowAnotherUser(HWND window, CalendarWindowBlock* b) {
    // The string returned by the dialog lives to the end of this statement, long enough for
    // ShowUser, which copies the name into the block.
    ShowUser(window, b, ViewSelectUserDialog(window, b->shownUser).c_str());
    MacroAnnounceEvent(1205, "s", {talk::EventValue::Text(b->shownUser)});
}

// A contact's link sent by another program: the shown user's item linked
// to it, on the shown date when one is there, else on any date, is shown
// and selected (a task in the task list).
void OnViewLink(HWND window, CalendarWindowBlock* b, const uint8_t* search) {
    if (!search) return;
    LinkBlock link{};
    // The search must hold at least link.size() bytes. It is copied because AppFindLink works
    // through a pointer to the block, and the item's kind, date and number are read from this copy
    // afterwards.
    std::copy(search, search + link.size(), link.begin());
    // The second search, with date 0, runs just when the shown date has no match.
    if (!AppFindLink(&link, static_cast<uint32_t>(b->shownDate), b->shownUser) &&
        !AppFindLink(&link, 0, b->shownUser)) {
        FrameReportError(IDS_LINK_NOT_FOUND);
        return;
    }
    HWND frame = Planner().frame;
    ShowWindow(frame, IsIconic(frame) ? SW_RESTORE : SW_SHOWNORMAL);
    // The switch comes before the selection, so that the task list is the view which receives it.
    if (codec::get<ContactLinkBlock::ItemKind>(link.data()) == 0 && b->viewKind != kViewTaskList)
        SwitchView(window, b, kViewTaskList);
    // Date, then show, then select: the view has to be on the item's day before the record can be
    // picked in it.
    b->shownDate = static_cast<int32_t>(codec::get<ContactLinkBlock::ItemDate>(link.data()));
    SendMessageA(frame, WM_COMMAND, CMD_SHOW_DATE, 0);
    SendMessageA(frame, PLM_SELECTRECORD, 0, static_cast<LPARAM>(codec::get<ContactLinkBlock::ItemNumber>(link.data())));
}

// The notes window's message for an Edit menu command while its edit has
// the focus.
UINT NotesCommandMessage(UINT command) {
    switch (command) {
    case CMD_CUT: return NTM_CUT;
    case CMD_COPY: return NTM_COPY;
    case CMD_PASTE: return NTM_PASTE;
    // Covers CMD_DELETE; OnCommand calls this with the four editing commands alone.
    default: return NTM_DELETE;
    }
}

// Notes for the day needs a notes window; while its edit has the focus
// Cut and Copy follow its selection and Paste the clipboard (the view
// leaves the three alone then).
void OnInitMenu(const CalendarWindowBlock* b, HMENU menu) {
    EnableMenuItem(menu, CMD_NOTES, MF_BYCOMMAND | (b->notes ? MF_ENABLED : MF_GRAYED));
    // The rest applies while the notes edit has the focus. WM_INITMENU goes to the view
    // afterwards, so what is set here stands as long as the view leaves these items alone.
    if (!NotesHaveFocus(b->notes)) return;
    const UINT selection = SendMessageA(b->notes, NTM_HASSELECTION, 0, 0) ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menu, CMD_CUT, MF_BYCOMMAND | selection);
    EnableMenuItem(menu, CMD_COPY, MF_BYCOMMAND | selection);
    EnableMenuItem(menu, CMD_PASTE, MF_BYCOMMAND | (SendMessageA(b->notes, NTM_CANPASTE, 0, 0) ? MF_ENABLED : MF_GRAYED));
}

// The record number of the item the view's list has selected, 0 none.
uint32_t SelectedRecord(const CalendarWindowBlock* b) {
    bool notOwn = false;
    HGLOBAL entry = b->list ? ViewSelectedEntry(b->list, &notOwn) : nullptr;
    const auto* e = entry ? static_cast<const PlannerEntryBlock*>(GlobalLock(entry)) : nullptr;
    // The number is copied while the block is locked; the pointer must not be used after
    // GlobalUnlock. No list, no selection and a failed lock all give 0.
    const uint32_t number = e ? e->recordNumber : 0;
    if (e) GlobalUnlock(entry);
    return number;
}

// The items came in from elsewhere: the view fills again and the other
// windows of the calendar hear of it.
void ItemsArrived(HWND window, CalendarWindowBlock* b, HAPPDB calendar) {
    // This replaces the text in the notes window, so callers store it before the items come in, as
    // OnClipOrMerge does.
    LoadNotes(window, b);
    ToView(b, WM_COMMAND, CMD_REFRESH, 0);
    if (b->view) ViewNotifyItemsChanged(b->view, calendar);
}

// Upload, Download and Merge for the view shown.
void OnClipOrMerge(HWND window, CalendarWindowBlock* b, HAPPDB calendar, UINT id) {
    // The dialogs belong to the view when there is one, otherwise to the calendar window.
    HWND owner = b->view ? b->view : window;
    const uint32_t date = static_cast<uint32_t>(b->shownDate);
    if (id == CMD_UPLOAD) {
        if (b->viewKind == kViewTaskList) ClipUploadTasks(owner, calendar, date, b->shownUser, SelectedRecord(b));
        else ClipUploadApps(owner, calendar, date, b->shownUser, SelectedRecord(b));
        return;
    }
    SaveNotes(window, b);
    const int done = id == CMD_DOWNLOAD ? ClipDownloadDialog(owner, calendar, date, b->shownUser)
                                        : CalMergeDialog(owner, calendar, b->shownUser);
    // A result of 0 means nothing came in, and the view and other windows are left as they are.
    if (done) ItemsArrived(window, b, calendar);
}

LRESULT OnCommand(HWND window, CalendarWindowBlock* b, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // ID_TABS is both the strip's control id and the command of tab 0. The notice code tells them
    // apart, so this test must come before ViewKindOfCommand would take the id for a view command.
    if (id == ID_TABS && (TabsNoticeCode(wParam) == TABSN_SELECT || TabsNoticeCode(wParam) == TABSN_HOVER)) {
        OnTabNotice(window, b, wParam, lParam);
        return 0;
    }
    const int kind = ViewKindOfCommand(id);
    if (kind >= 0) {
        // A hover that arrives as a command is passed to the frame for its help text; without this
        // test, moving over a tab would switch the view.
        if (id >= ID_TABS && HIWORD(lParam) == kHoverCode) SendMessageA(Planner().frame, WM_COMMAND, wParam, lParam);
        else SwitchView(window, b, kind);
        return 0;
    }
    // Read before any dialog runs: New and Open hand it on as the calendar that was there before.
    HAPPDB calendar = CalCalendar(window);
    switch (id) {
    case CMD_NEW:
        if (!RightOrRefuse(id)) return 0;
        SaveNotes(window, b);  // the dialog closes the calendar it replaces
        TakeDialogCalendar(window, b, calendar, CalCreateDialog(window, calendar, Prefs()));
        return 0;
    case CMD_OPEN:
        if (!RightOrRefuse(id)) return 0;
        SaveNotes(window, b);
        TakeDialogCalendar(window, b, calendar, CalOpenDialog(window, calendar, Prefs()));
        return 0;
    case CMD_PRINT:
        if (RightOrRefuse(id)) {
            SaveNotes(window, b);  // the report prints the notes as stored
            PrintReport({window, calendar, Planner().prefs.get(), b->shownDate, b->shownUser, b->taskSort,
                         {Planner().bitmaps.marks, Planner().bitmaps.types}});
            MacroAnnounceEvent(1053);
        }
        return 0;
    case CMD_DESCRIPTION:
        CalEditDescription(window, calendar);
        return 0;
    case CMD_IMPORT:
    case CMD_EXPORT:
        // The right is checked first, so a refused user does not reach the import or export. The
        // view is filled again just when the command reports a result.
        if (RightOrRefuse(id) && ImpExpCommand(b->view ? b->view : window, calendar, id, b->viewKind == kViewTaskList, b->shownDate,
                          b->shownUser, b->signedInUser)) {
            ToView(b, WM_COMMAND, CMD_REFRESH, 0);
            if (b->view) ViewNotifyItemsChanged(b->view, calendar);
        }
        return 0;
    case CMD_NOTES:
        // The command goes back and forth: into the notes, or back to the view when the notes
        // already have the focus.
        if (b->notes && !NotesHaveFocus(b->notes)) SetFocus(b->notes);
        else if (b->view) SetFocus(b->view);
        return 0;
    case CMD_DELETE:
    case CMD_CUT:
    case CMD_COPY:
    case CMD_PASTE:
        // The same ids serve the notes edit and the view's items, so the focus decides; without it
        // in the notes the view gets the command.
        if (NotesHaveFocus(b->notes)) {
            SendMessageA(b->notes, NotesCommandMessage(id), 0, 0);
            return 0;
        }
        return ToView(b, WM_COMMAND, wParam, lParam);
    case CMD_UPLOAD:
    case CMD_DOWNLOAD:
    case CMD_MERGE:
        OnClipOrMerge(window, b, calendar, id);
        return 0;
    case CMD_TYPES:
        AppTypesDialog(window, calendar);
        return 0;
    case CMD_ANOTHER_USER:
        if (RightOrRefuse(id)) ShowAnotherUser(window, b);
        return 0;
    case CMD_EDIT_TYPE:  // from the legend: the row in the notice code, -1 for none
        // The cast to a signed 16 bit value makes 0xFFFF into -1; otherwise no row would arrive as
        // 65535.
        AppEditTypeDialog(window, calendar, static_cast<int16_t>(HIWORD(wParam)));
        if (b->view) InvalidateRect(b->view, nullptr, TRUE);
        return 0;
    case CMD_HOLIDAYS:
        AnniHolidaysDialog(window);
        return 0;
    case CMD_REFRESH:
    case CMD_SHOW_DATE:
        ToView(b, WM_COMMAND, wParam, lParam);
        if (b->sidePanel) SendMessageA(b->sidePanel, WM_COMMAND, wParam, lParam);
        // The notes follow the block's shown date, which the view shows
        // too (a 999 with lParam 0 would otherwise leave them on no day).
        if (SaveNotes(window, b)) LoadNotes(window, b);
        return 0;
    default:
        break;
    }
    // The ranges depend on the order of the ids in resource.h: an id added between two limits goes
    // to the view without further ado. What matches none of them goes to the MDI default handling.
    const bool toView = id == CMD_UPLOAD || id == CMD_DOWNLOAD ||
                        id == CMD_MERGE || (id >= CMD_INSERT && id <= CMD_PASTE) || id == CMD_SEARCH_TEXT ||
                        id == CMD_SEARCH_FREE || (id >= CMD_ANOTHER_USER && id <= CMD_SORT_DATE) ||
                        id == CMD_LINKED_CONTACT || (id >= 1143 && id <= CMD_EXEC_LAST);
    if (toView) return ToView(b, WM_COMMAND, wParam, lParam);
    return DefMDIChildProcA(window, WM_COMMAND, wParam, lParam);
}

}  // namespace

CalendarWindowBlock* CalBlock(HWND window) {
    // The class test keeps the slot from being read on a window of another kind. Null is also the
    // answer before WM_NCCREATE and after WM_NCDESTROY.
    if (!IsCalendarWindow(window)) return nullptr;
    return reinterpret_cast<CalendarWindowBlock*>(GetWindowLongPtrA(window, kCalendarBlockSlot));
}

HAPPDB CalCalendar(HWND window) {
    if (!IsCalendarWindow(window)) return 0;
    return static_cast<HAPPDB>(GetWindowLongPtrA(window, kCalendarHandleSlot));
}

bool IsCalendarWindow(HWND window) {
    if (!window || !IsWindow(window)) return false;
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    // Window class names do not depend on case, hence the comparison without it. If GetClassNameA
    // fails the name stays empty and does not match.
    return lstrcmpiA(name, kCalendarClass) == 0;
}

void CalShowUser(HWND window, const char* user) {
    CalendarWindowBlock* b = CalBlock(window);
    if (!b || !user) return;
    // Stored under the old user before the name changes, then loaded under the new one; the other
    // way round would file one user's notes under another.
    SaveNotes(window, b);
    lstrcpynA(b->shownUser, user, sizeof b->shownUser);
    LoadNotes(window, b);
    CalSetCaption(window, Prefs(), b, CalCalendar(window));
}

void CalSetCaption(HWND window, const PrefRecord* prefs, CalendarWindowBlock* block, HAPPDB calendar) {
    CaptionTexts texts;
    texts.untitled = TextLoad(IDS_NO_CALENDAR);
    texts.docked = TextLoad(IDS_DOCKED);
    texts.undocked = TextLoad(IDS_UNDOCKED);
    // The dock state is asked for just when the Docking setting is on.
    const int docking = prefs ? prefs->Docking : 0;
    std::string caption = CalCaptionOf(block->shownUser, CalGetFileTitle(calendar), docking,
                                       docking ? CVNDOCKSTATUS() : 0, texts);
    SetWindowTextA(window, caption.c_str());
}

void CalNotesFollowDate(HWND window, const CalendarWindowBlock* b) {
    // With the date unchanged nothing is stored or loaded, so text being typed is not disturbed.
    if (!b || !b->notes || SendMessageA(b->notes, NTM_GETDATE, 0, 0) == b->shownDate) return;
    // Notes the store refused stay on their own day in the window.
    if (SaveNotes(window, b)) LoadNotes(window, b);
}

void CalLayout(HWND window, const PrefRecord* prefs, CalendarWindowBlock* block, int side) {
    // All places are worked out before the first window moves, so they rest on one consistent set
    // of sizes.
    const CalendarPlaces p = PlacesOf(window, prefs, block, side);
    Move(block->sidePanel, p.sidePanel);
    Move(block->notes, p.notes);
    Move(block->tabStrip, p.tabs);
    Move(block->view, p.view);
}

void CalAttachCalendar(HWND window, HAPPDB calendar, const PrefRecord* prefs, CalendarWindowBlock* b) {
    // A window attached again starts afresh.
    DestroyTabs(b);
    // Tabs and view go first because CalCreateViewFonts and CreateTabs below build their resources
    // anew.
    DestroyView(b);
    b->shownDate = TODAY();
    // Must be set before the panels, tabs and view are made, as each of them follows the kind.
    // Without settings the weekly view is shown.
    b->viewKind = prefs ? prefs->DefaultView : static_cast<int16_t>(kViewWeekly);
    CalCreateViewFonts(prefs, b);
    char user[CVNWORLD_LOGIN_SIZE] = "";
    // If the name cannot be had, both users are left empty instead of holding whatever the call
    // put in the buffer.
    if (!USER_NAME(CURRENT_USER(), user)) user[0] = 0;
    lstrcpynA(b->signedInUser, user, sizeof b->signedInUser);
    lstrcpynA(b->shownUser, user, sizeof b->shownUser);
    CalSetCaption(window, prefs, b, calendar);
    // A notes window that stays shows the day and user of the calendar now
    // in the window before anything could store its text there.
    LoadNotes(window, b);
    FollowPanelSettings(window, b, prefs, b->viewKind);
    // Panels and tabs stand before the view is created, so that its place leaves room for them;
    // CalLayout then moves everything into position.
    if (prefs && prefs->Tabs) CreateTabs(window, b, prefs);
    CreateView(window, b, prefs);
    CalLayout(window, prefs, b, SideSetting(prefs, b->viewKind));
    EnableTaskList(calendar);
}

extern "C" LRESULT CALLBACK CalChildWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that come before WM_NCCREATE; they go to the default handling below.
    CalendarWindowBlock* b = reinterpret_cast<CalendarWindowBlock*>(GetWindowLongPtrA(window, kCalendarBlockSlot));
    switch (msg) {
    case WM_NCCREATE:
        b = new (std::nothrow) CalendarWindowBlock;
        // FALSE from WM_NCCREATE makes the creation of the window fail, so a window does not go on
        // without its block.
        if (!b) return FALSE;
        SetWindowLongPtrA(window, kCalendarBlockSlot, reinterpret_cast<LONG_PTR>(b));
        SetCalendar(window, 0);
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrA(window, kCalendarBlockSlot, 0);
        // The local pointer is not cleared, but the second switch has no case for WM_NCDESTROY. A
        // case added there must not use the block.
        delete b;
        break;
    case WM_CREATE:
        Planner().activeCalendar = window;
        break;
    default:
        break;
    }
    if (!b) return DefMDIChildProcA(window, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        OnDestroy(window, b);
        return 0;
    case WM_SIZE:
        // Ends in DefMDIChildProcA, which MDI needs for WM_SIZE; WM_CHILDACTIVATE breaks out for
        // the same reason.
        CalLayout(window, Prefs(), b, SideSetting(Prefs(), b->viewKind));
        break;
    case WM_SETFOCUS:
        // The window itself takes no keys, so the focus is handed on to the view.
        if (b->view) SetFocus(b->view);
        return 0;
    case WM_CHILDACTIVATE:
        Planner().activeCalendar = window;
        break;
    case WM_COMMAND:
        return OnCommand(window, b, wParam, lParam);
    case WM_INITMENU:
        OnInitMenu(b, reinterpret_cast<HMENU>(wParam));
        ToView(b, msg, wParam, lParam);
        return 0;
    // These concern the view alone, and its answer is returned to the sender; without a view that
    // is 0.
    case WM_SETFONT:
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
    case PLM_SETLINECOLOUR:
    case PLM_SETDAYCOLUMNS:
    case PLM_SETWORKHOURS:
    case PLM_SETWORKWEEK:
    case PLM_SELECTRECORD:
    case FRM_MACROVALUE:
        return ToView(b, msg, wParam, lParam);
    case PLM_SETDATE:
        // Checked before the block changes, so an impossible date leaves the shown day as it was.
        if (!ViewDaysAllowed(static_cast<int32_t>(lParam))) {
            MessageBeep(MB_OK);  // no day the dates know
            return 0;
        }
        b->shownDate = static_cast<int32_t>(lParam);
        // The change goes through the frame as a command instead of straight to the view.
        SendMessageA(Planner().frame, WM_COMMAND, CMD_SHOW_DATE, 0);
        return 0;
    case PVM_RECONFIGURE:
        OnReconfigure(window, b);
        return 0;
    case PVM_ITEMSCHANGED:
        // Goes up to the frame unchanged, with the frame's answer as the result.
        return SendMessageA(Planner().frame, msg, wParam, lParam);
    case PVM_REFILL:
        // A view whose own handle is in lParam is not filled again.
        if (b->view && lParam != reinterpret_cast<LPARAM>(b->view)) ToView(b, msg, wParam, lParam);
        return 0;
    case PLN_APPDROPPED:
    case PLN_TASKDROPPED:
    case PLN_APPDROPCOPY:
    case PLN_TASKDROPCOPY:
        // Drops are passed on with lParam replaced by kDropNoList; whatever the sender put there
        // does not reach the view.
        return ToView(b, msg, wParam, kDropNoList);
    case PVM_USERCHANGED:
    case FRM_REFRESH:
        CalSetCaption(window, Prefs(), b, CalCalendar(window));
        return 0;
    case FRM_OPENCALENDAR:
        OnOpenCalendar(window, b, reinterpret_cast<const char*>(lParam));
        return 0;
    case FRM_MERGECLIPFILE:
        // Stored first, because ItemsArrived loads the notes again and would otherwise discard
        // text not yet saved.
        SaveNotes(window, b);
        if (lParam && ClipDownloadFile(CalCalendar(window), b->shownUser, reinterpret_cast<const char*>(lParam)))
            ItemsArrived(window, b, CalCalendar(window));
        return 0;
    case FRM_VIEWLINK:
        OnViewLink(window, b, reinterpret_cast<const uint8_t*>(lParam));
        return 0;
    case FRM_SHOWUSER:
        ShowUser(window, b, reinterpret_cast<const char*>(lParam));
        return 0;
    case FRM_STARTED:
        OnStarted(window, b);
        return 0;
    default:
        break;
    }
    return DefMDIChildProcA(window, msg, wParam, lParam);
}

}  // namespace timemgr
