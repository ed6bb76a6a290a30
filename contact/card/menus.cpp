// The frame's menu bars, item states and accelerator table for the kind of
// the active MDI child.
#include <windows.h>

#include "contact/card/card.h"
#include "contact/card/docking.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"

namespace contact {

namespace {

// Positions of the card view bar's pop-ups that need a card.
constexpr int kCardViewPopupFirst = 1;  // Edit, Search, View, Print, Group
constexpr int kCardViewPopupLast = 5;

// Gathers what the card view rules need from the active child. The rights are filled in for any
// child; the other fields are read only from a card window and otherwise keep their defaults.
CardViewContext ContextOf(HWND frame) {
    CardViewContext c;
    c.rights = Program().rights;
    HWND child = FrameGetActiveChild(frame);
    c.card = CardIsCardWindow(child);
    if (!c.card) return c;
    c.record = CardHasRecord(child);
    c.writable = CardGetDatabase(child) && !CardWord(child, kSlotReadOnly);
    c.restricted = CardWord(child, kSlotRestricted) != 0;
    c.level = static_cast<int>(CardWord(child, kSlotLevel));
    return c;
}

// Sets every command item of the menu and its pop-ups (not the window list).
void ApplyToItems(HWND frame, HMENU menu, int depth) {
    // The top menu is depth 0, so five levels are handled. A null menu is accepted, which spares
    // callers the test.
    if (!menu || depth > 4) return;
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            ApplyToItems(frame, sub, depth + 1);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        // Separators report 0 and items that open a pop-up report -1. Identifiers from
        // ID_FIRST_MDI_CHILD up are the window list's.
        if (id == 0 || id == static_cast<UINT>(-1) || id >= ID_FIRST_MDI_CHILD) continue;
        EnableMenuItem(menu, i, MF_BYPOSITION | (FrameCommandEnabled(frame, id) ? MF_ENABLED : MF_GRAYED));
    }
}

// Top-level items of the card view bar; true when one was grey before.
bool ApplyCardViewPopups(HMENU bar, const CardViewContext& c) {
    bool wasGrey = false;
    int n = GetMenuItemCount(bar);
    for (int i = kCardViewPopupFirst; i <= kCardViewPopupLast && i < n; ++i) {
        UINT state = GetMenuState(bar, i, MF_BYPOSITION);
        // GetMenuState returns -1 for a missing item, and that value has every bit set, so it
        // would pass for grey.
        if (state != static_cast<UINT>(-1) && (state & MF_GRAYED)) wasGrey = true;
        EnableMenuItem(bar, i, MF_BYPOSITION | (CardViewPopupsEnabled(c) ? MF_ENABLED : MF_GRAYED));
    }
    return wasGrey;
}

}  // namespace

// A command must pass every test, and the first refusal decides. ApplyToItems asks this for each
// item, so a rule added here also shows in the menus.
bool FrameCommandEnabled(HWND frame, UINT command) {
    // Tested before the cast to 16 bits, which would turn 0x10005 into command 5.
    if (command > 0xFFFF) return false;
    uint16_t id = static_cast<uint16_t>(command);
    if (!CommandIsBuilt(id)) return false;
    const ContactProgram& p = Program();
    if (!MacroRightsAllow(id, p.rights)) return false;
    if (id == CMD_MACRO_PLAY && p.recording) return false;
    if ((id == CMD_MACRO_RECORD || id == CMD_MACRO_STOP) && p.playing) return false;
    if (id == CMD_DOCKING && !FrameDockingItemEnabled()) return false;
    int kind = FrameChildKind(FrameGetActiveChild(frame));
    // The card rules apply only while the active child uses the card view bar.
    if (MenuSetOfKind(kind) == kSetCardView && !CardViewAllows(id, ContextOf(frame))) return false;
    return true;
}

// Refreshes the macro pop-up alone, leaving the bar, accelerators and toolbar as they are.
void FrameApplyMacroRights(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (s) ApplyToItems(frame, s->macroPopup, 0);
}

// Brings the bar, its items, the accelerators and the toolbar in line with the active child. Item
// states are set before the bar is attached, so it appears with the right ones. A kind without a
// bar changes nothing.
void FrameUpdateMenus(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    int kind = FrameChildKind(FrameGetActiveChild(frame));
    MenuSet set = MenuSetOfKind(kind);
    HMENU bar = s->bars[set];
    if (!bar) return;
    bool grey = false;
    if (set == kSetCardView) grey = ApplyCardViewPopups(bar, ContextOf(frame));
    ApplyToItems(frame, bar, 0);

    ContactProgram& p = Program();
    // Attached only when it differs from the current one. With an MDI client the change goes
    // through WM_MDISETMENU, which also tells it which pop-up holds the window list.
    if (GetMenu(frame) != bar) {
        if (s->mdiClient)
            SendMessageA(s->mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar),
                         reinterpret_cast<LPARAM>(s->cardPopup));
        else
            SetMenu(frame, bar);
        DrawMenuBar(frame);
    } else if (grey) {
        // Changing a top-level item does not repaint the bar, so a bar that stays in place is
        // redrawn here.
        DrawMenuBar(frame);
    }
    p.accel = p.accels[set];

    HWND toolbar = s->toolbars[set];
    // A set without a toolbar leaves the previous one showing. The new one is recorded as shown
    // even when the setting keeps it hidden, and SW_SHOWNA does not activate it.
    if (toolbar && toolbar != s->shownToolbar) {
        if (s->shownToolbar) ShowWindow(s->shownToolbar, SW_HIDE);
        ShowWindow(toolbar, p.settings.toolBar ? SW_SHOWNA : SW_HIDE);
        s->shownToolbar = toolbar;
    }
}

}  // namespace contact
