// Creating a card with everything it owns, closing one card or all of
// them, tearing a card down, and showing a side.
#include <windows.h>

#include <new>
#include <vector>

#include "common/textload.h"
#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/cardlist.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/statuspanel.h"
#include "controls/cvnctl_actiontimer.h"
#include "controls/cvnctl_tabstrip.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Builds a card window with its record buffer and child controls, and takes them down again.
// CardOpenEmpty goes through CardCreateWindow, which allocates the buffer, hands it to the window
// through WM_MDICREATE and then creates the lists, buttons, timer and tab strips. The handles of
// these children live in the card's window slots, where CardOnDestroy finds and clears them.
// CardClose clears rights, a running action and the current mode before it destroys the window.
// CardShowSide and CardShowNextSide change the side kept in kSlotSide.
constexpr int kMaxCards = 9;
constexpr DWORD kCardStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                             WS_MINIMIZEBOX;

// The child starts with no size, so the caller has to place it. For a child window the menu
// argument carries the control id. A failed creation returns null, which callers must expect.
HWND Child(HWND card, const char* cls, const char* text, DWORD style, int id, HFONT font) {
    HWND w = CreateWindowExA(0, cls, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, card,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Program().instance, nullptr);
    if (w) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return w;
}

void ToBottom(HWND w) {
    if (w) SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CreateChildren(HWND card) {
    ContactProgram& p = Program();
    const DWORD list = WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL;
    HWND contacts = Child(card, "LISTBOX", "", list | LBS_SORT, kIdContactsList, p.fonts[kFontA]);
    HWND keywords = Child(card, "LISTBOX", "", list, kIdKeywordsList, p.fonts[kFontA]);
    HWND contactsButton = Child(card, "BUTTON", TextLoad(IDS_CONTACTS), WS_VISIBLE | BS_PUSHBUTTON,
                                kIdContactsButton, p.fonts[kFontA]);
    HWND keywordsButton = Child(card, "BUTTON", TextLoad(IDS_KEYWORDS), WS_VISIBLE | BS_PUSHBUTTON,
                                kIdKeywordsButton, p.fonts[kFontA]);
    // The handles go into the slots before the two placing calls, which receive nothing but the
    // card and the pane flags.
    SetCardWord(card, kSlotContactsList, reinterpret_cast<LONG_PTR>(contacts));
    SetCardWord(card, kSlotKeywordsList, reinterpret_cast<LONG_PTR>(keywords));
    SetCardWord(card, kSlotContactsButton, reinterpret_cast<LONG_PTR>(contactsButton));
    SetCardWord(card, kSlotKeywordsButton, reinterpret_cast<LONG_PTR>(keywordsButton));
    CardPlaceLists(card, kPanesAtCreation);
    CardPlaceListButtons(card, kPanesAtCreation);

    const CardUnits u = CardUnitsNow();
    HWND timer = Child(card, ACTIONTIMER_CLASS, "", WS_VISIBLE, kIdActionTimer, p.fonts[kFontB]);
    if (timer) {
        CardRect r = IndicatorSlot(u, 3);
        MoveWindow(timer, r.left, r.top, r.Width(), r.Height(), FALSE);
        ShowWindow(timer, SW_SHOWNA);
    }
    SetCardWord(card, kSlotActionTimer, reinterpret_cast<LONG_PTR>(timer));
    // Each window is put below all the others in turn, so the timer ends lowest of the five and
    // the contacts list highest. ToBottom passes over a control that could not be created.
    for (HWND w : {contacts, keywords, contactsButton, keywordsButton, timer}) ToBottom(w);

    // The slot number picks both the rectangle and the window slot: 2 gives PaneSlotRect(u, 2) and
    // kSlotTabs0 + 2, which is kSlotTabs2.
    const struct {
        int slot, id, style;
    } strips[] = {{2, kIdSideTabs, TABS_RIGHT | TABS_SPREADREST}, {3, kIdViewTabs, TABS_BELOW | TABS_SPREADREST}};
    for (const auto& s : strips) {
        HWND tabs = Child(card, TABSTRIP_CLASS, "", WS_VISIBLE, s.id, p.fonts[kFontA]);
        if (!tabs) continue;
        CardRect r = PaneSlotRect(u, s.slot);
        MoveWindow(tabs, r.left, r.top, r.Width(), r.Height(), FALSE);
        SendMessageA(tabs, TABS_SETSTYLE, 0, s.style);
        SetCardWord(card, static_cast<CardSlot>(kSlotTabs0 + s.slot), reinterpret_cast<LONG_PTR>(tabs));
    }
    CardFillTabs(card);
}

}  // namespace

HWND CardCreateWindow(HWND frame, bool special, bool minimised, int x, int y, int panes) {
    ContactProgram& p = Program();
    HWND client = FrameGetClient(frame);
    if (!client) return nullptr;
    // The nothrow form turns lack of memory into a null pointer, so it ends in the error box and
    // not in an exception.
    auto* buffer = new (std::nothrow) CardRecordBuffer;
    if (!buffer) {
        _OOPS("%s", TextLoad(IDS_NO_MEMORY));
        return nullptr;
    }
    SetSearchMode(*buffer, kSearchNone);
    codec::put<SearchStateLayout::DontSort>(buffer->search, 1);

    const CardUnits u = CardUnitsNow();
    DWORD style = kCardStyle;
    if (minimised || special) style |= WS_MINIMIZE;
    if (special) style |= WS_DISABLED;
    RECT size = {0, 0, CardClientWidth(u), CardClientHeight(u)};
    // WS_MINIMIZE is left out so that the size comes out as that of the normal window, also for a
    // card that starts as an icon.
    AdjustWindowRectEx(&size, style & ~WS_MINIMIZE, FALSE, WS_EX_MDICHILD);
    const int cx = size.right - size.left, cy = size.bottom - size.top;
    if (x == kDefaultPlace || y == kDefaultPlace) {
        RECT area;
        GetClientRect(client, &area);
        // The first card is centred, later ones are left to Windows. With a client area 1000 wide
        // and a card 600 wide, x becomes (1000 - 600) / 2 = 200.
        bool centre = p.cardsCreated == 0;
        if (x == kDefaultPlace) x = centre ? (area.right - cx) / 2 : CW_USEDEFAULT;
        if (y == kDefaultPlace) y = centre ? (area.bottom - cy) / 2 : CW_USEDEFAULT;
    }
    ++p.cardsCreated;

    CardCreateParams params;
    params.buffer = buffer;
    params.special = special;
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = special ? kSpecialCardClass : kCardClass;
    mcs.szTitle = "";
    mcs.hOwner = p.instance;
    mcs.x = x;
    mcs.y = y;
    mcs.cx = cx;
    mcs.cy = cy;
    mcs.style = style;
    // The parameters may live on the stack because SendMessageA returns only after the creation
    // messages have been handled.
    mcs.lParam = reinterpret_cast<LPARAM>(&params);
    HWND card = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    if (!card) {
        // Once adopted is set the card window owns the buffer, and deleting it here as well would
        // free it twice. Without it the buffer still belongs to this function.
        if (!params.adopted) delete buffer;
        _OOPS("%s", TextLoad(IDS_NO_CARD_WINDOW));
        return nullptr;
    }

    RECT cardRect, clientRect;
    GetWindowRect(card, &cardRect);
    GetWindowRect(client, &clientRect);
    // A card that starts left of or above the client area is pushed back in. With the client's
    // left edge at 100 and the card's at 90, dx is 10; a card already inside gives 0.
    int dx = cardRect.left < clientRect.left ? clientRect.left - cardRect.left : 0;
    int dy = cardRect.top < clientRect.top ? clientRect.top - cardRect.top : 0;
    if ((dx || dy) && !IsIconic(card)) OFFSETWINDOW(card, dx, dy, TRUE);

    CreateChildren(card);
    CardInitBuffer(card);
    if (panes >= 0) {
        // The panes saved with the workspace.
        for (int pane : {kPaneContacts, kPaneKeywords})
            if ((panes & pane) != (kPanesAtCreation & pane)) CardTogglePane(card, pane);
    }
    UpdateWindow(card);
    return card;
}

HWND CardOpenEmpty(HWND frame) {
    // The limit is tested here and not in CardCreateWindow, so direct callers of that function are
    // not held to it.
    if (CardCount(frame) >= kMaxCards) return nullptr;
    HWND card = CardCreateWindow(frame, false, false, kDefaultPlace, kDefaultPlace);
    if (!card) return nullptr;
    ShowWindow(card, SW_SHOW);
    CardListAdd(card);
    FrameUpdateMenus(frame);
    return card;
}

bool CardClose(HWND card) {
    if (!CardIsCardWindow(card)) return false;
    if (!HasRight(Program().rights, 0, 10)) return false;
    // Both calls can refuse, and they run while the window still exists. A refusal leaves the card
    // open, and no macro event is recorded.
    if (!ActionStopIfRunning(card) || !CardLeaveMode(card)) return false;
    SendMessageA(GetParent(card), WM_MDIDESTROY, reinterpret_cast<WPARAM>(card), 0);
    MacroRecordEvent(1001, "*");
    return true;
}

void CardCloseAll(HWND frame) {
    // The handles are collected first because closing a card during the enumeration would remove
    // the window the next step starts from. IsWindow then skips cards that vanished while others
    // were closing.
    std::vector<HWND> cards;
    for (HWND c = CardEnumFirst(frame, nullptr); c; c = CardEnumNext(frame, nullptr)) cards.push_back(c);
    for (HWND c : cards)
        if (IsWindow(c)) CardClose(c);
}

void CardOnDestroy(HWND card) {
    // A pending macro edit is stored first, while the card still has its database and record.
    if (MacroEditCard() == card) MacroFinishPendingEdit();
    DdeForgetCard(card);
    // The frame is looked up now and kept for the panel and menu updates at the end.
    HWND frame = CardGetFrame(card);
    CardCloseDatabase(card);
    if (HWND notes = reinterpret_cast<HWND>(CardWord(card, kSlotNotepad))) DestroyWindow(notes);
    SetCardWord(card, kSlotNotepad, 0);
    for (CardSlot slot : {kSlotContactsList, kSlotContactsButton, kSlotKeywordsList, kSlotKeywordsButton,
                          kSlotActionTimer, kSlotTabs0, kSlotTabs1, kSlotTabs2, kSlotTabs3}) {
        if (HWND w = reinterpret_cast<HWND>(CardWord(card, slot))) DestroyWindow(w);
        // The slot is cleared so that later code finds no handle of a destroyed window. Tab slots
        // 0 and 1 were not filled at creation and are simply passed over.
        SetCardWord(card, slot, 0);
    }
    ActionFreeNotes(card);
    // This empties the buffer but does not delete it, as the window keeps it until WM_NCDESTROY.
    if (CardRecordBuffer* b = CardLockRecord(card)) {
        ReleaseImages(*b);
        for (SideTables& side : b->sides) side = SideTables{};
        b->sideCount = 0;
    }
    if (!CardWord(card, kSlotSpecial)) CardListRemove(card);
    StatusPanelRefresh(frame, kPanelPath | kPanelDetails);  // also after a card of a DDE import
    FrameUpdateMenus(frame);
}

bool CardShowSide(HWND card, int side) {
    if (side < 0 || side >= CardWord(card, kSlotSides)) return false;
    // The event is recorded even when the side is already showing, but not for a side out of
    // range. Macros count sides from 1, so side 0 is recorded as 1.
    MacroRecordEvent(1210, "*i", side + 1);
    if (CardWord(card, kSlotSide) == side) return true;
    SetCardWord(card, kSlotSide, side);
    CardRepaint(card);
    CardSyncViewTabs(card);
    return true;
}

void CardShowNextSide(HWND card) {
    const int sides = static_cast<int>(CardWord(card, kSlotSides));
    if (!CardGetDatabase(card) || sides <= 0) return;
    // The remainder wraps the last side to the first: of four sides, 3 leads to (3 + 1) % 4 = 0. A
    // side of -1 also leads to 0. The test for sides above prevents a division by zero.
    CardShowSide(card, static_cast<int>((CardWord(card, kSlotSide) + 1) % sides));
}

}  // namespace contact
