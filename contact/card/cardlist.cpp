// CvnCardList: the database tab strip of the frame.
#include "contact/card/cardlist.h"

#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/logic/cardtexts.h"
#include "controls/cvnctl_tabstrip.h"

namespace contact {

namespace {

// Keeps a tab strip in step with the open cards and turns a click on a tab into the activation of
// its card. The strip stores each card's window handle as tab data, and CardListState holds the
// strip and the number of tabs in use. CardListAdd appends a tab without a label, CardListUpdate
// labels it and selects the active card, and CardListRemove closes the gap. The public functions
// start from the frame's strip and do nothing when there is none.
constexpr int kTabsId = 100;
constexpr int kStyle = TABS_SIZETOTEXT | TABS_OUTERMARGIN;

struct CardListState {
    HWND tabs = nullptr;
    int count = 0;
};

// The state pointer sits at offset 0 of the window's extra bytes, so the class needs room for one
// pointer there. It is null before WM_NCCREATE and after WM_NCDESTROY.
CardListState* StateOf(HWND list) { return reinterpret_cast<CardListState*>(GetWindowLongPtrA(list, 0)); }

HWND ListOf(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s ? s->tabStrip : nullptr;
}

// A tab number outside 0 to count - 1 gives null, so callers may pass a number they have not
// checked.
HWND CardOfTab(const CardListState* s, int tab) {
    if (!s || !s->tabs || tab < 0 || tab >= s->count) return nullptr;
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(SendMessageA(s->tabs, TABS_GETTABDATA, tab, 0)));
}

// The count is a parameter so that CardListRemove can leave the last tab out of the search.
int TabOfCard(const CardListState* s, HWND card, int count) {
    for (int i = 0; i < count; ++i)
        if (CardOfTab(s, i) == card) return i;
    return -1;
}

void SetTabText(const CardListState* s, int tab, HWND card) {
    std::string text = CardTabText(DbGetDescription(card), DbGetFileName(card), TextLoad(IDS_NONE));
    SendMessageA(s->tabs, TABS_SETTEXT, tab, reinterpret_cast<LPARAM>(text.c_str()));
}

void OnCreate(HWND list, CardListState* s) {
    ContactProgram& p = Program();
    s->tabs = CreateWindowExA(0, TABSTRIP_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, list,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabsId)), p.instance, nullptr);
    s->count = 0;
    if (!s->tabs) return;
    SendMessageA(s->tabs, TABS_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_APPWORKSPACE)));
    SendMessageA(s->tabs, TABS_SETSTYLE, 0, kStyle);
    SendMessageA(s->tabs, TABS_SETCOUNT, 0, 0);
    SendMessageA(s->tabs, WM_SETFONT, reinterpret_cast<WPARAM>(p.fonts[kFontC]), FALSE);
}

void OnCommand(HWND list, CardListState* s, WPARAM wParam, LPARAM lParam) {
    if (TabsNoticeId(wParam) != kTabsId) return;
    HWND frame = GetParent(list);
    if (TabsNoticeCode(wParam) == TABSN_HOVER) {
        FrameSetStatusText(frame, TextLoad(IDS_HINT_CARDLIST));
        return;
    }
    if (TabsNoticeCode(wParam) != TABSN_SELECT) return;
    HWND card = CardOfTab(s, TabsNoticeTab(lParam));
    if (!card) return;
    // An iconic card is restored through the MDI client before it is activated, so the click
    // brings up the full window.
    if (IsIconic(card)) SendMessageA(GetParent(card), WM_MDIRESTORE, reinterpret_cast<WPARAM>(card), 0);
    CardActivate(card);
}

void OnDestroy(CardListState* s) {
    if (s->tabs) DestroyWindow(s->tabs);
    s->tabs = nullptr;
}

void OnSize(CardListState* s, int width, int height) {
    if (!s->tabs) return;
    MoveWindow(s->tabs, 0, 0, width, height, TRUE);
    ShowWindow(s->tabs, SW_SHOWNA);
}

}  // namespace

extern "C" LRESULT CALLBACK CARDLISTWNDPROC(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The pointer is read before the message is handled, so WM_NCDESTROY can clear the window's
    // copy and still delete the state.
    CardListState* s = StateOf(list);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(list, 0, reinterpret_cast<LONG_PTR>(new CardListState));
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrA(list, 0, 0);
        delete s;
        break;
    case WM_CREATE:
        if (s) OnCreate(list, s);
        break;
    case WM_DESTROY:
        if (s) OnDestroy(s);
        break;
    case WM_SIZE:
        if (s) OnSize(s, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_COMMAND:
        if (s) OnCommand(list, s, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        FrameSetStatusText(GetParent(list), TextLoad(IDS_HINT_CARDLIST));
        break;
    default:
        break;
    }
    return DefWindowProcA(list, msg, wParam, lParam);
}

HWND CardListCreate(HWND frame) {
    return CreateWindowExA(0, kCardListClass, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_CARDLIST)), Program().instance,
                           nullptr);
}

void CardListAdd(HWND card) {
    HWND list = ListOf(CardGetFrame(card));
    CardListState* s = list ? StateOf(list) : nullptr;
    if (!s || !s->tabs) return;
    // The strip grows before the data is set, because the new tab does not exist until then. With
    // two cards the count becomes 3, the handle goes to tab 2, and s->count follows last.
    SendMessageA(s->tabs, TABS_SETCOUNT, s->count + 1, 0);
    SendMessageA(s->tabs, TABS_SETTABDATA, s->count, reinterpret_cast<LPARAM>(card));
    ++s->count;
}

void CardListUpdate(HWND card) {
    HWND frame = CardGetFrame(card);
    HWND list = ListOf(frame);
    CardListState* s = list ? StateOf(list) : nullptr;
    if (!s || !s->tabs) return;
    int tab = TabOfCard(s, card, s->count);
    if (tab >= 0) SetTabText(s, tab, card);
    CardListSelectActive(frame);
}

void CardListSelectActive(HWND frame) {
    HWND list = ListOf(frame);
    CardListState* s = list ? StateOf(list) : nullptr;
    if (!s || !s->tabs) return;
    // If the active child has no tab, the search gives -1 and the selection stays as it was.
    int tab = TabOfCard(s, FrameGetActiveChild(frame), s->count);
    if (tab >= 0) SendMessageA(s->tabs, TABS_SETSEL, tab, 0);
}

void CardListRemove(HWND card) {
    HWND list = ListOf(CardGetFrame(card));
    CardListState* s = list && IsWindow(list) ? StateOf(list) : nullptr;
    if (!s || !s->tabs || s->count == 0) return;
    // The last tab is searched separately because its removal needs no shifting. With A, B, C, D,
    // removing B finds tab 1, moves C to 1 and D to 2, and cuts the count to 3. Removing D gives
    // -1 here, matches the last tab below and only shortens the strip. A card without a tab
    // changes nothing.
    int tab = TabOfCard(s, card, s->count - 1);
    if (tab < 0 && CardOfTab(s, s->count - 1) != card) return;
    if (tab >= 0) {
        for (int i = tab; i + 1 < s->count; ++i) {
            HWND next = CardOfTab(s, i + 1);
            SendMessageA(s->tabs, TABS_SETTABDATA, i, reinterpret_cast<LPARAM>(next));
            // Data and label are separate in the strip, so the label has to be set again for the
            // card that moved down.
            SetTabText(s, i, next);
        }
    }
    --s->count;
    SendMessageA(s->tabs, TABS_SETCOUNT, s->count, 0);
}

HWND CardListGetCard(HWND frame, int index) {
    HWND list = ListOf(frame);
    return list ? CardOfTab(StateOf(list), index) : nullptr;
}

// The height follows the font that OnCreate gives the strip, plus 4 pixels: a font 16 high gives
// 20.
int CardListHeight() { return Program().metrics[kFontC].tmHeight + 4; }

}  // namespace contact
