// CARDWNDPROC: the window procedure of every card while it is in view mode
// or shows its notepad or history; the side and view tabs; the field
// click-and-hold with its timer and tip; the status hints; and the mouse
// of the MDI client while a card holds the capture.
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardlist.h"
#include "contact/card/dbopen.h"
#include "contact/card/fielddrag.h"
#include "contact/card/fieldedit.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/statuspanel.h"
#include "contact/records/records.h"
#include "controls/cvnctl_tabstrip.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// The timer belongs to the MDI client, not to the card, so KillTimer has to name that window
// together with this id.
constexpr UINT_PTR kHoldTimerId = 0xFFFF;

void SetFrameBit(HWND frame, uint16_t bit, bool on) {
    if (FrameState* s = GetFrameState(frame)) s->flags = on ? (s->flags | bit) : (s->flags & ~bit);
}

// True when at least one bit of the mask is set, which lets CardClientDoubleClick test four
// gestures in one call.
bool FrameBit(HWND frame, uint16_t bit) {
    FrameState* s = GetFrameState(frame);
    return s && (s->flags & bit);
}

// An id of 0 clears the status line.
void Hint(HWND frame, UINT id) { FrameSetStatusText(frame, id ? TextLoad(id) : ""); }

void HintText(HWND frame, const char* format, const char* name) {
    char text[256];
    // The format must take exactly one string; a longer result is cut to fit the buffer.
    std::snprintf(text, sizeof text, format, name);
    FrameSetStatusText(frame, text);
}

// The strips sit in consecutive slots counted from kSlotTabs0. Slot 2 is the strip of sides and
// slot 3 the strip of views.
HWND TabsOf(HWND card, int slot) { return reinterpret_cast<HWND>(CardWord(card, static_cast<CardSlot>(kSlotTabs0 + slot))); }

// --- tabs ----------------------------------------------------------------------

void SetTab(HWND tabs, int tab, const char* text, int number, int textColour, int tabColour) {
    SendMessageA(tabs, TABS_SETTEXT, tab, reinterpret_cast<LPARAM>(text));
    // The number is the tab's identity. Handlers read it back through TabNumber instead of
    // trusting the position, which shifts when notepads are left out.
    SendMessageA(tabs, TABS_SETTABDATA, tab, number);
    SendMessageA(tabs, TABS_SETTABTEXTCOLOR, tab, static_cast<LPARAM>(Program().colours[textColour]));
    SendMessageA(tabs, TABS_SETTABCOLOR, tab, static_cast<LPARAM>(Program().colours[tabColour]));
}

void FillSideTabs(HWND card) {
    HWND tabs = TabsOf(card, 2);
    if (!tabs) return;
    // Without a database there are no sides, so the strip ends up empty.
    const int sides = CardGetDatabase(card) ? static_cast<int>(CardWord(card, kSlotSides)) : 0;
    // Setting the count to 0 drops the old tabs. Each new one is then made by raising the count
    // before its text and colours are set by index.
    SendMessageA(tabs, TABS_SETCOUNT, 0, 0);
    static const int kText[4] = {kClrTabSideTxt1, kClrTabSideTxt2, kClrTabSideTxt3, kClrTabSideTxt4};
    static const int kFill[4] = {kClrTabSide1, kClrTabSide2, kClrTabSide3, kClrTabSide4};
    // The limit of 4 keeps n inside the two colour tables, whatever the slot holds.
    for (int n = 0; n < sides && n < 4; ++n) {
        SendMessageA(tabs, TABS_SETCOUNT, n + 1, 0);
        SetTab(tabs, n, TextLoad(IDS_SIDE_FIRST + n), kTabSideFirst + n, kText[n], kFill[n]);
    }
}

void FillViewTabs(HWND card) {
    HWND tabs = TabsOf(card, 3);
    if (!tabs) return;
    SendMessageA(tabs, TABS_SETCOUNT, 0, 0);
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) return;
    int n = 0;
    auto add = [&](const char* text, int number, int textColour, int tabColour) {
        // The count grows to n + 1 so that index n exists when SetTab fills it; n moves on
        // afterwards, ready for the next tab.
        SendMessageA(tabs, TABS_SETCOUNT, n + 1, 0);
        SetTab(tabs, n++, text, number, textColour, tabColour);
    };
    add(TextLoad(IDS_DETAILS), kTabDetails, kClrTabDetailsTxt, kClrTabDetails);
    for (int pad = 0; pad < cvndb::kNotepads; ++pad) {
        const cvndb::NotepadDef& d = h->config.notepads[pad];
        // A notepad with this bit gets no tab, but the others keep their own numbers. If pad 0 is
        // left out, pad 1 sits at position 1 and still carries kTabNotepadFirst + 1.
        // CardMarkNotepadTabs must skip by the same test.
        if (d.flags & 0x40) continue;
        // Bit 0x80 selects the separate tab label over the notepad's name. Both are read with a
        // bound, since a full array may have no terminator.
        std::string text = (d.flags & 0x80) ? std::string(d.tab, strnlen(d.tab, sizeof d.tab))
                                            : std::string(d.name, strnlen(d.name, sizeof d.name));
        add(text.c_str(), kTabNotepadFirst + pad, kClrTabNotesTxt, kClrTabNotes);
    }
    // The history tab needs level 2 and a clear 0x8000 bit in the history mask.
    if (CardWord(card, kSlotLevel) == 2 && !(h->config.history_mask & 0x8000))
        add(TextLoad(IDS_HISTORY), kTabHistory, kClrTabHistoryTxt, kClrTabHistory);
    CardUnlockHeader(card);
}

int TabNumber(HWND tabs, int tab) { return static_cast<int>(SendMessageA(tabs, TABS_GETTABDATA, tab, 0)); }

void TabHint(HWND card, int number) {
    HWND frame = CardGetFrame(card);
    if (number == kTabDetails) return Hint(frame, IDS_HINT_DETAILS);
    if (number == kTabHistory) return Hint(frame, IDS_HINT_HISTORY);
    const char* format = TextLoad(IDS_HINT_VIEW);
    if (number >= kTabSideFirst && number < kTabSideFirst + 4) {
        std::string side = TextLoad(IDS_SIDE_FIRST + (number - kTabSideFirst));
        return HintText(frame, format, side.c_str());
    }
    if (number >= kTabNotepadFirst && number < kTabNotepadFirst + cvndb::kNotepads) {
        const cvndb::DbHeader* h = CardLockHeader(card);
        // Copied into a string because the header is unlocked before the hint is shown.
        std::string name = h ? h->config.notepads[number - kTabNotepadFirst].name : "";
        CardUnlockHeader(card);
        HintText(frame, format, name.c_str());
    }
}

void OnTab(HWND card, int slot, WPARAM wParam, LPARAM lParam) {
    HWND tabs = TabsOf(card, slot);
    int tab = TabsNoticeTab(lParam);
    // A negative index means the notice concerns no tab.
    if (!tabs || tab < 0) return;
    int number = TabNumber(tabs, tab);
    // Hovering only changes the status line; any other notice code falls through and switches the
    // view.
    if (TabsNoticeCode(wParam) == TABSN_HOVER) return TabHint(card, number);
    if (number == kTabDetails) {
        CardLeaveMode(card);
    } else if (number == kTabHistory) {
        // Nothing happens if the history is already open. Otherwise the present mode has to agree
        // to close first, or the card stays where it is.
        if (CardGetKind(card) != kChildHistory && CardLeaveMode(card)) CardShowHistory(card);
    } else if (number >= kTabSideFirst && number < kTabSideFirst + 4) {
        // While a field is being edited the side is changed through the field editor, so that the
        // edit moves along with it.
        if (CardIsEditing(card)) FieldEditShowSide(card, number - kTabSideFirst);
        else CardShowSide(card, number - kTabSideFirst);
    } else if (number >= kTabNotepadFirst && number < kTabNotepadFirst + cvndb::kNotepads) {
        CardShowNotepad(card, number - kTabNotepadFirst);
    }
}

// --- activation and commands -------------------------------------------------------

void OnActivated(HWND card) {
    DdeAdviseFieldChange(card, -1);
    DdeAdviseFieldNames(card, -1);
    DdeAdviseDatabase(card);
    // A card with a progress window gives it the focus and skips the rest, so the card list,
    // status panel and menus are not updated for it here.
    if (HWND progress = reinterpret_cast<HWND>(CardWord(card, kSlotProgress))) {
        SetFocus(progress);
        return;
    }
    if (CardGetKind(card) == kChildNotepad) NoteFocusOnActivate(card);
    if (CardGetKind(card) == kChildHistory) HistoryFocusOnActivate(card);
    HWND frame = CardGetFrame(card);
    CardListSelectActive(frame);
    StatusPanelRefresh(frame, kPanelPath | kPanelDetails);
    FrameUpdateMenus(frame);
}

LRESULT OnCommand(HWND card, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    HWND frame = CardGetFrame(card);
    switch (id) {
    case IDOK:
    // The card does not handle these itself; the frame gets them with the parameters unchanged.
    case IDCANCEL: SendMessageA(frame, WM_COMMAND, wParam, lParam); return 0;
    case kIdContactsList:
        if (code == LBN_SELCHANGE) {
            ContactShowSelected(card);
            // Gives the focus back to the card so that the keyboard does not stay with the list
            // box after a click.
            SetFocus(card);
        } else if (code == LBN_DBLCLK && !ContactSearchSelected(card)) {
            CVNREFUSEDKEY();
        }
        return 0;
    case kIdContactsButton: SendMessageA(frame, WM_COMMAND, CMD_ADD_CONTACT, 0); return 1;
    case kIdKeywordsList:
        if (code == LBN_SELCHANGE) SetFocus(card);
        else if (code == LBN_DBLCLK && !KeywordSearchSelected(card)) CVNREFUSEDKEY();
        return 0;
    case kIdKeywordsButton: SendMessageA(frame, WM_COMMAND, CMD_KEYWORDS, 0); return 1;
    case kIdActionTimer: return ActionButtonNotify(card, code);
    default: break;
    }
    if (id >= 2200 && id <= 2211) {  // the speller's commands, for the notepad
        SendMessageA(frame, WM_COMMAND, wParam, lParam);
        return 0;
    }
    // Each strip owns 20 ids from 200 on. Id 245 gives (245 - 200) / 20 = 2, the side tabs, and
    // 279 gives 3, the view tabs.
    if (id >= 200 && id <= 279) OnTab(card, (id - 200) / 20, wParam, lParam);
    return 0;
}

// --- mouse on the card ------------------------------------------------------------

void CaptureWithClient(HWND card) {
    // With the capture on the card's parent, later moves and the button release reach the client,
    // where CardClientMouseMove and CardClientLeftUp carry the gesture on.
    if (HWND client = GetParent(card)) SetCapture(client);
}

void OnLeftDown(HWND card, int x, int y) {
    CardHit hit;
    int code = CardHitTestAt(card, x, y, &hit);
    HWND frame = CardGetFrame(card);
    ContactProgram& p = Program();
    if ((code == kHitField || code == kHitFieldButton) && CardIsViewMode(card)) {
        // Side and placement are stored before the gesture starts, because the timer, the move and
        // the release find the field from these and not from the mouse position.
        SetCardWord(card, kSlotSide, hit.index);
        CardSetSideCursor(card, hit.index, hit.placement);
        CaptureWithClient(card);
        if (code == kHitField) {
            SetFrameBit(frame, kFrameFieldHold, true);
            // What comes next decides the gesture. Moving starts a drag, holding until the timer
            // fires shows the tip, and an early release leads to an edit. The release leaves the
            // timer running, so the edit opens only when it fires and a double click can still
            // cancel it.
            p.holdTimer = SetTimer(GetParent(card), kHoldTimerId, GetDoubleClickTime(), MOUSEFIELDTIMER);
        } else {
            SetFrameBit(frame, kFrameFieldButton, true);
            CardDrawFieldButton(card, hit.placement, true);
            // Remembers how the button is drawn now, so that mouse moves redraw it only on a
            // change.
            p.fieldButtonPressed = true;
        }
        return;
    }
    if (code != kHitIndicator) return;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Stays 0 for indicators without a command, such as index 3, and nothing is sent. Ctrl turns
    // previous and next from records to contacts.
    UINT command = 0;
    switch (hit.index) {
    case 0: command = CMD_TAG_INVERT; break;
    case 1: command = CMD_UTAG_INVERT; break;
    case 2: command = CMD_APPOINTMENT; break;
    case 4: command = ctrl ? CMD_PREV_CONTACT : CMD_PREV_RECORD; break;
    case 5: command = CMD_SEARCH_OPEN; break;
    case 6: command = ctrl ? CMD_NEXT_CONTACT : CMD_NEXT_RECORD; break;
    default: break;
    }
    if (command) SendMessageA(frame, WM_COMMAND, command, 0);
}

void KillHoldTimer(HWND card) {
    ContactProgram& p = Program();
    if (p.holdTimer) KillTimer(GetParent(card), kHoldTimerId);
    p.holdTimer = 0;
}

void OnDoubleClick(HWND card, int x, int y) {
    // The first click's release left the timer running. Stopping it here keeps the edit from
    // opening on top of the search.
    KillHoldTimer(card);
    CardHit hit;
    int code = CardHitTestAt(card, x, y, &hit);
    if (code != kHitField && code != kHitFieldButton) return;
    int field = CardGetFieldPlacement(card, hit.index, hit.placement).field;
    const cvndb::DbHeader* h = CardLockHeader(card);
    bool searchable = h && FieldIsSearchable(*h, field);
    CardUnlockHeader(card);
    // A non-zero result from the search is treated like a field that cannot be searched: the user
    // hears or sees the refusal.
    if (!searchable || SearchBySortField(card, field, nullptr, SearchListIsOn(CardGetFrame(card))) != 0)
        CVNREFUSEDKEY();
}

void OnMouseMove(HWND card, int x, int y) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    CardHit hit;
    int code = CardHitTestAt(card, x, y, &hit);
    HWND frame = CardGetFrame(card);
    const bool editing = CardIsEditing(card);
    const bool record = CardHasRecord(card);
    if (code == kHitFieldButton) {
        int field = CardGetFieldPlacement(card, hit.index, hit.placement).field;
        return Hint(frame, FieldIsDate(field) ? IDS_HINT_CALENDAR : IDS_HINT_MENU);
    }
    if (code == kHitField) {
        // Leaves the status line as it is while the user edits.
        if (editing) return;
        int field = CardGetFieldPlacement(card, hit.index, hit.placement).field;
        const cvndb::DbHeader* h = CardLockHeader(card);
        bool searchable = h && FieldIsSearchable(*h, field);
        CardUnlockHeader(card);
        // Over a field that is not searchable the status line shows the
        // field's help line while the card shows a record.
        if (searchable) return Hint(frame, record ? IDS_HINT_FIELD : IDS_HINT_SEARCH);
        if (!record) return Hint(frame, 0);
        h = CardLockHeader(card);
        // Reads at most 41 characters of the help line and copies them before the header is
        // unlocked.
        std::string help = h ? std::string(h->config.fields[field].help, strnlen(h->config.fields[field].help, 41)) : "";
        CardUnlockHeader(card);
        return FrameSetStatusText(frame, help.c_str());
    }
    if (code == kHitIndicator) {
        static const UINT kWithRecord[9] = {IDS_HINT_TAG,  IDS_HINT_USERTAG, IDS_HINT_APPOINTMENT,
                                            IDS_HINT_ACTION, IDS_HINT_PREVIOUS, IDS_HINT_LIST,
                                            IDS_HINT_NEXT, 0, 0};
        int i = hit.index;
        // Indicators from 7 on leave the status line alone.
        if (i >= 7) return;
        // These hints do not depend on a record. List and next appear even during an edit,
        // previous only outside one; indicators 0 to 3 need both a record and no edit.
        if (i == 5 || i == 6 || (i == 4 && !editing)) return Hint(frame, kWithRecord[i]);
        if (editing) return;
        return Hint(frame, record ? kWithRecord[i] : 0);
    }
    if (!editing) Hint(frame, 0);
}

// Shows the whole text of the held field in a tip over its value.
void ShowFieldTip(HWND client, HWND card) {
    int side = static_cast<int>(CardWord(card, kSlotSide));
    int placement = CardGetSideCursor(card, side);
    Placement p = CardGetFieldPlacement(card, side, placement);
    // No tip may reveal a field that is hidden for this card.
    if (FieldIsHiddenForCard(card, p.field)) return;
    char text[cvndb::kSlotSize] = "";
    int32_t day = 0;
    if (!CardGetField(card, p.field, text, &day)) return;
    if (FieldIsDate(p.field)) {
        char date[CVN_TEXT_MAX];
        // CardGetField leaves the text empty for a date field, so the day is written out in its
        // long form here.
        lstrcpynA(text, STRDATE(day, date, DATE_FORM_LONG), sizeof text);
    }
    if (!text[0]) return;
    CardUnits u = CardUnitsNow();
    CardRect value = ValueRect(u, FieldCell(u, p));
    ContactProgram& prog = Program();
    HWND tip = CREATETEXTWINDOW(prog.instance, card, prog.fonts[kFontA], text, value.Width(), 0);
    if (!tip) return;
    // One pixel up and left of the value: a value at (40, 12) puts the tip at (39, 11) on the
    // card, which is then turned into screen coordinates.
    POINT at = {value.left - 1, value.top - 1};
    ClientToScreen(card, &at);
    SetWindowPos(tip, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    prog.fieldTip = tip;
    SetFrameBit(CardGetFrame(card), kFrameFieldTip, true);
    // The button is still down. Taking the capture again brings its release to CardClientLeftUp,
    // which removes the tip; without it the tip could stay on screen.
    SetCapture(client);
}

}  // namespace

void CardFillTabs(HWND card) {
    FillSideTabs(card);
    FillViewTabs(card);
}

void CardSyncViewTabs(HWND card) {
    const int side = static_cast<int>(CardWord(card, kSlotSide));
    // A negative result means no active notepad. The pad >= 0 test below keeps it from matching a
    // number just under kTabNotepadFirst.
    const int pad = NoteActivePadIndex(reinterpret_cast<HWND>(CardWord(card, kSlotNotepad)));
    const int kind = CardGetKind(card);
    for (int slot : {2, 3}) {
        HWND tabs = TabsOf(card, slot);
        if (!tabs) continue;
        int count = static_cast<int>(SendMessageA(tabs, TABS_GETCOUNT, 0, 0));
        for (int t = 0; t < count; ++t) {
            int n = TabNumber(tabs, t);
            bool match = (n == kTabDetails && CardShowsDetails(card)) || (n == kTabSideFirst + side) ||
                         (pad >= 0 && n == kTabNotepadFirst + pad) || (n == kTabHistory && kind == kChildHistory);
            if (match) {
                // The first match wins in each strip; a strip without a match keeps its old
                // selection.
                SendMessageA(tabs, TABS_SETSEL, t, 0);
                break;
            }
        }
    }
}

void CardMarkNotepadTabs(HWND card) {
    HWND tabs = TabsOf(card, 3);
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!tabs || !h) {
        CardUnlockHeader(card);
        return;
    }
    HWND notes = reinterpret_cast<HWND>(CardWord(card, kSlotNotepad));
    // Position 0 is the details tab, so notepads start at 1. The index only advances for pads that
    // have a tab, in step with FillViewTabs; otherwise the colours would land on the wrong tabs.
    int tab = 1;
    for (int pad = 0; pad < cvndb::kNotepads; ++pad) {
        if (h->config.notepads[pad].flags & 0x40) continue;
        // Notepads without text are greyed, so the user can tell them apart without opening them.
        COLORREF c = NoteHasText(notes, card, pad) ? Program().colours[kClrTabNotesTxt] : RGB(128, 128, 128);
        SendMessageA(tabs, TABS_SETTABTEXTCOLOR, tab++, static_cast<LPARAM>(c));
    }
    CardUnlockHeader(card);
}

// True means the card is free to enter another mode. Closing a notepad or history or ending an
// edit can fail, and callers must then leave the view as it is.
bool CardLeaveMode(HWND card) {
    switch (CardGetKind(card)) {
    case kChildCardView: return true;
    case kChildNotepad: return NoteCloseNotepad(reinterpret_cast<HWND>(CardWord(card, kSlotNotepad)), 1);
    case kChildHistory: return HistoryCloseWindow(reinterpret_cast<HWND>(CardWord(card, kSlotHistory)));
    case 2:
    case 3:
    case 5: return CardEndEditMode(card, 0);
    default: return false;  // a sort-field search being typed
    }
}

void CardShowNotepad(HWND card, int notepad) {
    if (CardGetKind(card) == kChildNotepad) {
        HWND notes = reinterpret_cast<HWND>(CardWord(card, kSlotNotepad));
        // The notepad window is already open, so only the page changes and nothing has to be
        // closed.
        NoteGotoNotepad(notes, notepad);
        NoteSetFocus(card);
        return;
    }
    if (!CardLeaveMode(card)) return;
    if (NoteOpenNotepad(CardGetFrame(card), card)) NoteOpenNotepadNumber(card, notepad);
}

void CardShowHistory(HWND card) {
    if (CardGetKind(card) == kChildHistory) return;
    if (CardLeaveMode(card)) HistoryOpenWindow(card);
}

extern "C" void CALLBACK MOUSEFIELDTIMER(HWND client, UINT, UINT_PTR id, DWORD) {
    ContactProgram& p = Program();
    // A Windows timer repeats until it is killed, so this makes it fire once.
    KillTimer(client, id);
    p.holdTimer = 0;
    HWND frame = GetParent(client);
    SetFrameBit(frame, kFrameFieldHold, false);
    HWND card = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    if (!CardIsCardWindow(card)) return;
    int side = static_cast<int>(CardWord(card, kSlotSide));
    // CardClientLeftUp has given up the capture by the time an early release gets here, so a
    // capture still on the client means the button is being held.
    if (GetCapture() != client) {
        // Released before the time ran out: edit at the field.
        CardEditAtField(frame, card, side, CardGetSideCursor(card, side), 5);
        return;
    }
    // Released before the tip is tried, because ShowFieldTip may return without one; it takes the
    // capture again only when a tip is up.
    ReleaseCapture();
    ShowFieldTip(client, card);
}

void CardClientMouseMove(HWND client, HWND active, WPARAM wParam, POINT pt) {
    HWND frame = GetParent(client);
    if (FrameBit(frame, kFrameFieldHold)) {
        FrameSetStatusText(frame, "");
        // The bit and the timer are both cleared before the drag starts, so the same press cannot
        // also end in a tip or an edit. The first move is enough; there is no minimum distance.
        SetFrameBit(frame, kFrameFieldHold, false);
        ReleaseCapture();
        if (Program().holdTimer) KillTimer(client, kHoldTimerId);
        Program().holdTimer = 0;
        if (CardIsCardWindow(active)) FieldDragStart(frame, active);
        return;
    }
    if (FrameBit(frame, kFrameFieldButton)) {
        FrameSetStatusText(frame, "");
        if (!CardIsCardWindow(active)) return;
        POINT at = pt;
        // The point arrives in client window coordinates, while the hit test works in those of the
        // card.
        MapWindowPoints(client, active, &at, 1);
        CardHit hit;
        int side = static_cast<int>(CardWord(active, kSlotSide));
        int placement = CardGetSideCursor(active, side);
        // Only the button that was pressed counts; being over another field's button is the same
        // as being outside.
        bool over = CardHitTestAt(active, at.x, at.y, &hit) == kHitFieldButton && hit.placement == placement;
        if (over != Program().fieldButtonPressed) CardDrawFieldButton(active, placement, over);
        Program().fieldButtonPressed = over;
        return;
    }
    if (FrameBit(frame, kFrameFieldDrag)) {
        FieldDragSetCursor(frame, wParam);
        return;
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    FrameSetStatusText(frame, TextLoad(IDS_HINT_CLIENT));
}

// The gesture bits are tested in turn and just one branch runs, so a release ends a single
// gesture.
void CardClientLeftUp(HWND client, HWND active, WPARAM wParam, POINT pt) {
    HWND frame = GetParent(client);
    ContactProgram& p = Program();
    if (FrameBit(frame, kFrameFieldHold)) {
        SetFrameBit(frame, kFrameFieldHold, false);
        ReleaseCapture();
    } else if (FrameBit(frame, kFrameFieldButton)) {
        SetFrameBit(frame, kFrameFieldButton, false);
        ReleaseCapture();
        // The edit opens only if the pointer is on the button at release; sliding off before
        // letting go cancels the click.
        if (p.fieldButtonPressed && CardIsCardWindow(active)) {
            int side = static_cast<int>(CardWord(active, kSlotSide));
            int placement = CardGetSideCursor(active, side);
            // Drawn as released before the edit opens over the field.
            CardDrawFieldButton(active, placement, false);
            CardEditAtField(frame, active, side, placement, 6);
        }
        p.fieldButtonPressed = false;
    } else if (FrameBit(frame, kFrameFieldDrag)) {
        FieldDrop(frame, wParam, pt);
    } else if (FrameBit(frame, kFrameFieldTip)) {
        if (p.fieldTip) DestroyWindow(p.fieldTip);
        p.fieldTip = nullptr;
        SetFrameBit(frame, kFrameFieldTip, false);
        ReleaseCapture();
    }
}

void CardClientRightUp(HWND client, HWND, WPARAM wParam, POINT pt) {
    // Releasing the right button also ends a drag. The button state goes along for FieldDrop to
    // judge.
    if (FrameBit(GetParent(client), kFrameFieldDrag)) FieldDrop(GetParent(client), wParam, pt);
}

void CardClientDoubleClick(HWND client, HWND active, WPARAM wParam, POINT) {
    // Only the client's own empty area: a card takes its own double clicks.
    HWND frame = GetParent(client);
    // A double click in the middle of a gesture is ignored, so it cannot open a card or database
    // while the frame still tracks the mouse.
    if (FrameBit(frame, kFrameFieldHold | kFrameFieldButton | kFrameFieldDrag | kFrameFieldTip)) return;
    if (wParam & MK_SHIFT) {
        if (!CardIsCardWindow(active)) return;
        // Shift makes a second card from the active one: an empty card is opened first and then
        // filled by cloning. If it cannot be opened, nothing is cloned.
        HWND copy = CardOpenEmpty(frame);
        if (copy) CardCloneCard(frame, active, copy);
        return;
    }
    DbOpenSelected(frame, nullptr, true);
}

namespace {

// The buffer and the first words come with the create parameters.
void OnNcCreate(HWND card, const CREATESTRUCTA* cs) {
    // For an MDI child the create parameters point to an MDICREATESTRUCT, and the caller's own
    // data hangs on its lParam. Without that data the card has no buffer and CardLockRecord
    // returns null.
    const MDICREATESTRUCTA* mdi = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams);
    auto* params = mdi ? reinterpret_cast<CardCreateParams*>(mdi->lParam) : nullptr;
    if (!params) return;
    SetCardWord(card, kSlotBuffer, reinterpret_cast<LONG_PTR>(params->buffer));
    SetCardWord(card, kSlotSpecial, params->special ? 1 : 0);
    SetCardWord(card, kSlotSide, -1);
    SetCardWord(card, kSlotPanes, kPanesAtCreation);
    // Tells the creator that the window now owns the buffer; OnNcDestroy deletes it.
    params->adopted = true;
}

void OnNcDestroy(HWND card) {
    auto* b = reinterpret_cast<CardRecordBuffer*>(CardWord(card, kSlotBuffer));
    // The slot is emptied before the delete, so CardLockRecord can no longer hand out the freed
    // buffer. WM_NCDESTROY is the window's last message, so the handling of WM_DESTROY still finds
    // the buffer in place.
    SetCardWord(card, kSlotBuffer, 0);
    delete b;
}

void OnSize(HWND card) {
    CardUnits u = CardUnitsNow();
    for (int slot : {2, 3}) {
        HWND tabs = TabsOf(card, slot);
        CardRect r = PaneSlotRect(u, slot);
        if (tabs) MoveWindow(tabs, r.left, r.top, r.Width(), r.Height(), TRUE);
    }
}

void OnSetFocus(HWND card) {
    ShowCaret(card);
    // A running progress window takes the focus ahead of any notepad or history; in the view mode
    // the focus stays on the card.
    if (HWND progress = reinterpret_cast<HWND>(CardWord(card, kSlotProgress))) SetFocus(progress);
    else if (CardGetKind(card) == kChildNotepad) NoteSetFocus(card);
    else if (CardGetKind(card) == kChildHistory) HistorySetFocus(card);
}

void OnKillFocus(HWND card) {
    HideCaret(card);
    if (CardWord(card, kSlotProgress)) return;
    if (CardGetKind(card) == kChildNotepad) NoteKillFocus(card);
    else if (CardGetKind(card) == kChildHistory) HistoryKillFocus(card);
}

void OnPaint(HWND card) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(card, &ps);
    // BeginPaint and EndPaint run even for an iconic card, since they validate the window; without
    // them Windows would keep sending WM_PAINT.
    if (!IsIconic(card)) CardPaint(card, dc, &ps.rcPaint);
    EndPaint(card, &ps);
}

void FillBackground(HWND card, HDC dc) {
    RECT r;
    GetClientRect(card, &r);
    FillRect(dc, &r, Program().cardBrush);
}

// The card drawn into a given DC (a memory bitmap).
void OnPrintClient(HWND card, HDC dc, LPARAM flags) {
    if (flags & PRF_ERASEBKGND) FillBackground(card, dc);
    CardPaint(card, dc, nullptr);
}

// An edit state ended: the operation of that state takes the outcome.
void OnEditEnded(HWND card, WPARAM command) {
    // Command 901 gives outcome 1 and every other command gives 2, including 3120, which is tested
    // again below.
    const int outcome = command == 901 ? 1 : 2;
    // Read once up front, because the operation may change the slot and the last test needs the
    // state that ended.
    const int state = static_cast<int>(CardWord(card, kSlotEditState));
    switch (state) {
    case 1: SearchBySortFieldOnCard(card, outcome); break;
    case 2: CardAcceptRecordInsert(card, outcome); break;
    case 3: CardAcceptRecordEdit(card, outcome); break;
    case 4: CardAcceptContactInsert(card, outcome); break;
    case 5: CardAcceptContactEdit(card, outcome); break;
    case 6: GroupEditApply(card, outcome); break;
    default: break;
    }
    // Only the record and contact edits, states 2 to 5, go on to the notepad. State 3 ended by
    // 3120, for example, runs CardAcceptRecordEdit with outcome 2 and then opens it.
    if (state >= 2 && state <= 5 && command == 3120) NoteOpenNotepad(CardGetFrame(card), card);
}

template <class Record>
const Record* RecordOf(LPARAM lParam) {
    // The cast is unchecked, so each message below must name the very type its sender passes. The
    // record stays the sender's and is only read.
    return reinterpret_cast<const Record*>(lParam);
}

}  // namespace

extern "C" LRESULT CALLBACK CARDWNDPROC(HWND card, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Breaks instead of returning, because DefMDIChildProcA supplies the non-zero result without
    // which the window would not be created.
    case WM_NCCREATE: OnNcCreate(card, reinterpret_cast<const CREATESTRUCTA*>(lParam)); break;
    case WM_NCDESTROY: OnNcDestroy(card); break;
    case WM_DESTROY: CardOnDestroy(card); return 0;
    // Passed on as well, since the default MDI child procedure needs WM_SIZE to manage maximized
    // children.
    case WM_SIZE: OnSize(card); break;
    case WM_SETFOCUS: OnSetFocus(card); return 0;
    case WM_KILLFOCUS: OnKillFocus(card); return 0;
    case WM_PAINT: OnPaint(card); return 0;
    case WM_PRINTCLIENT: OnPrintClient(card, reinterpret_cast<HDC>(wParam), lParam); return 0;
    case WM_ERASEBKGND:
        if (!IsIconic(card)) FillBackground(card, reinterpret_cast<HDC>(wParam));
        // Non-zero tells Windows that the background needs no further erasing.
        return 1;
    case WM_CHILDACTIVATE: OnActivated(card); break;
    case WM_MDIACTIVATE:
        // lParam names the card being activated. The one losing activation gets this message too
        // and must not run the activation steps.
        if (reinterpret_cast<HWND>(lParam) == card) OnActivated(card);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // Keys of the view mode come as the frame's accelerator commands;
        // the card takes keys only during a field drag.
        FieldDragKey(card, msg, wParam);
        return 0;
    case WM_COMMAND: return OnCommand(card, wParam, lParam);
    case WM_MOUSEMOVE: OnMouseMove(card, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: OnLeftDown(card, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(card, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_RBUTTONDOWN:
    // Right clicks on a card end here and do not reach the default procedure.
    case WM_RBUTTONDBLCLK: return 0;
    case kCardEditEnded: OnEditEnded(card, wParam); return 0;
    case kCardConfigChanged: CardOnDatabaseChanged(card, wParam, RecordOf<CardConfigNotice>(lParam)); return 0;
    case kCardCountsChanged: CardOnCountsChanged(card, wParam, RecordOf<SyncDatabase>(lParam)); return 0;
    case kCardRecordRewritten: CardOnRecordRewritten(card, wParam, RecordOf<SyncRecordRewritten>(lParam)); return 0;
    case kCardRecordDeleted: CardOnRecordDeleted(card, wParam, RecordOf<SyncRecord>(lParam)); return 0;
    case kCardContactsChanged: CardOnContactsChanged(card, wParam, RecordOf<SyncContactImage>(lParam)); return 0;
    case kCardContactRewritten: CardOnContactRewritten(card, wParam, RecordOf<SyncContactImage>(lParam)); return 0;
    case kCardContactDeleted: CardOnContactDeleted(card, wParam, RecordOf<SyncContact>(lParam)); return 0;
    case kCardPublicTagChanged: CardOnPublicTagChanged(card, wParam, RecordOf<SyncTag>(lParam)); return 0;
    case kCardUserTagChanged: CardOnUserTagChanged(card, wParam, RecordOf<SyncRecord>(lParam)); return 0;
    default: break;
    }
    return DefMDIChildProcA(card, msg, wParam, lParam);
}

}  // namespace contact
