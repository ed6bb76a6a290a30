// The items of the frame's pop-ups by the kind of the active mail window,
// the View checks, the pop-ups of the mail library's transport interfaces
// and the "&Other" pop-up that starts the suite's programs.
#include <windows.h>

#include <cstring>

#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/framerules.h"
#include "common/programs.h"
#include "mail/logic/menustates.h"
#include "mail/logic/views.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnworld.h"

namespace zmail {

namespace {

// These count the bar's own pop-ups from 0. BarPopup corrects them for a maximised child, so they
// must not be handed to GetSubMenu directly when the frame's live bar is meant.
constexpr int kFilePosition = 0, kEditPosition = 1, kMailPosition = 2, kViewPosition = 3;
constexpr int kSendInterfacePosition = 5;  // inside the View pop-up
constexpr int kInterfaceNumber = 4, kSendInterfaceNumber = 5;
// MailMenuCheckView walks exactly these ids, so a new View choice that excludes the others must be
// added here as well.
constexpr UINT kViewItems[] = {CMD_VIEW_ALL, CMD_VIEW_UNREAD, CMD_VIEW_READ, CMD_VIEW_SENT, CMD_VIEW_UNSENT};

const LaunchMenuEntry kLaunchEntries[] = {
    {CMD_LAUNCH_CONTACT, 1, 0, "F6"}, {CMD_LAUNCH_WP, 2, 0, "Shift+F6"},   {CMD_LAUNCH_TIME, 3, 0, "F7"},
    {0, 0, 0, nullptr},               {CMD_LAUNCH_CLOCK, 5, 0, "F8"},      {CMD_LAUNCH_DIALER, 6, 0, "Shift+F8"},
    {CMD_LAUNCH_CALC, 8, 0, "F9"},
};
// The 7 counts every row of kLaunchEntries, the all-zero one included, and must change with the
// table.
const LaunchMenuDesc kLaunchMenu = {ID_FIRST_LAUNCH_ITEM, 7, kLaunchEntries};

bool ChildMaximised(HWND frame) {
    HWND child = MailActiveChild(frame);
    return child && IsZoomed(child);
}

// Windows puts the child's system menu at the front of the bar while an MDI child is maximised,
// which moves each pop-up one place to the right. Edit is then found at 1 + 1 = 2 instead of 1.
HMENU BarPopup(HWND frame, int position) {
    return GetSubMenu(GetMenu(frame), position + (ChildMaximised(frame) ? 1 : 0));
}

// Both conditions must hold: the rule's verdict and an entry in MailCommandBuilt. A rule can
// therefore not light up an item that GreyUnbuilt has just greyed.
void Enable(HMENU popup, UINT id, bool on) {
    EnableMenuItem(popup, id, MF_BYCOMMAND | (on && MailCommandBuilt(static_cast<int>(id)) ? MF_ENABLED : MF_GRAYED));
}

// An item's check is optional. Without a value the present mark stays as it is, while false
// removes it.
void Apply(HMENU popup, const std::vector<ItemState>& items) {
    for (const ItemState& i : items) {
        Enable(popup, i.id, i.enabled);
        if (i.checked) CheckMenuItem(popup, i.id, MF_BYCOMMAND | (*i.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// Every command item of a pop-up that this build does not carry out is grey.
void GreyUnbuilt(HMENU popup) {
    for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
        UINT id = GetMenuItemID(popup, i);
        // GetMenuItemID answers -1 for an entry that opens a pop-up and 0 for a separator; neither
        // is a command. Ids from ID_FIRST_MDI_CHILD up are also left alone, as MailCommandBuilt
        // does not list them and would have them greyed.
        if (id == static_cast<UINT>(-1) || id == 0 || id >= ID_FIRST_MDI_CHILD) continue;
        // This loop only greys. Enabling is left to the state rules that run after it, so an item
        // without a rule keeps the state it had.
        if (!MailCommandBuilt(static_cast<int>(id))) EnableMenuItem(popup, i, MF_BYPOSITION | MF_GRAYED);
    }
}

// The child window is asked by message for what it can do now, so the answers are fresh at each
// opening of a pop-up. Without a child the fields that depend on it become false or 0.
MenuContext ContextOf(HWND child) {
    MenuContext c;
    c.kind = MailChildKind(child);
    c.iconic = child && IsIconic(child);
    c.maySend = MailUserMaySend(CMD_SEND);
    c.cutPossible = child && SendMessageA(child, kChildEditPossible, CMD_CUT, 0) != 0;
    c.pastePossible = child && SendMessageA(child, kChildEditPossible, CMD_PASTE, 0) != 0;
    c.phoneShown = child && SendMessageA(child, kChildShowsPhone, 0, 0) != 0;
    c.sortCommand = child ? static_cast<int>(SendMessageA(child, kChildSortCommand, 0, 0)) : 0;
    return c;
}

void RefreshSendInterfaceChecks(MailFrameState& s, int kind) {
    InterfaceMenuBlock* b = s.sendInterfaceMenu;
    if (!b) return;
    // The library is asked about view 2 for the Outbox and view 1 for any other kind.
    // MailSendInterfaceToggle uses the same mapping; if the two differ, a click changes another
    // setting than the mark shows.
    UINT view = kind == kKindOutbox ? 2 : 1;
    for (int i = 0, n = GetMenuItemCount(b->popup); i < n; ++i) {
        // The position is recovered from the id and not from the menu index i, because
        // MailSendInterfaceMenuCreate skips interfaces without a name and the two can then differ.
        UINT id = GetMenuItemID(b->popup, i);
        bool on = GET_INTERFACECHECK(b->mailbox, InterfacePositionOf(static_cast<int>(id)), view) != FALSE;
        CheckMenuItem(b->popup, i, MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
    }
}

void ViewPopup(MailFrameState& s, HMENU popup, HWND child, const MenuContext& c) {
    // Greying by position also reaches the entry that opens the send interface pop-up, which has
    // no command id to address it by.
    if (ViewMenuAllGrey(c.kind)) {
        for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) EnableMenuItem(popup, i, MF_BYPOSITION | MF_GRAYED);
        return;
    }
    Apply(popup, ViewMenuStates(c));
    if (s.sendInterfaceMenu) {
        bool on = SendInterfaceItemEnabled(c);
        // The entry sits at this position only when MailSendInterfaceMenuCreate has inserted it,
        // hence the test of the block first. Without it another View item would be switched.
        EnableMenuItem(popup, kSendInterfacePosition, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
        // Only an Inbox or Outbox that is not minimised refreshes the marks; for other windows
        // they stay as last set.
        if ((c.kind == kKindInbox || c.kind == kKindOutbox) && !IsIconic(child)) RefreshSendInterfaceChecks(s, c.kind);
    }
}

}  // namespace

// Enable and GreyUnbuilt both consult this list, so a command that is handled elsewhere but not
// entered here stays grey in the menus.
bool MailCommandBuilt(int command) {
    switch (command) {
    case CMD_PREFERENCES: case CMD_EXIT: case CMD_DOCKING:
    case CMD_DELETE: case CMD_SEND: case CMD_MERGE_SEND: case CMD_CHECK_MAILBOX:
    case CMD_CUT: case CMD_COPY: case CMD_PASTE: case CMD_NEW_NOTE: case CMD_NEW_PHONE:
    case CMD_NEXT_ITEM: case CMD_PREVIOUS_ITEM: case CMD_REPLY: case CMD_FORWARD: case CMD_READ:
    case CMD_CANCEL_ITEM: case CMD_ATTACH: case CMD_LINK:
    case CMD_NEW_FOLDER: case CMD_OPEN_FOLDER: case CMD_MODIFY_FOLDER: case CMD_DELETE_FOLDER: case CMD_NEW_WINDOW:
    case CMD_LIST: case CMD_MOVE: case CMD_SAVE: case CMD_ADDRESS_BOOK:
    case 551: case 656: case 657: case 734:  // the item form's keys
        return true;
    case CMD_READ_FILE: case CMD_SAVE_FILE: case CMD_INSERT_TEXT: case CMD_INSERT_GRAPHIC: case CMD_FILTER: case CMD_SPELL: case CMD_PRINT:
        return true;
    case CMD_SORT_SENDER: case CMD_SORT_RECIPIENT: case CMD_SORT_DATE: case CMD_SORT_SUBJECT:
    case CMD_VIEW_ALL: case CMD_VIEW_UNREAD: case CMD_VIEW_READ: case CMD_VIEW_SENT: case CMD_VIEW_UNSENT:
    case CMD_MACRO_PLAY: case CMD_MACRO_RECORD: case CMD_MACRO_LOADBAR: case CMD_MACRO_EDITBAR: case CMD_MACRO_MANAGER:
    case CMD_ABOUT: case CMD_HELP_CONTENTS: case CMD_HELP_SEARCH: case CMD_HELP_HELP:
        return true;
    default:
        // These ranges include both ends and rest on the numeric order of the ids. A new id placed
        // between two bounds counts as built without further entry.
        return (command >= CMD_CASCADE && command <= CMD_PREVIOUS_WINDOW) || (command >= 722 && command <= 731) ||
               (command >= CMD_LAUNCH_CONTACT && command <= CMD_LAUNCH_CALC);
    }
}

// Greying comes first, then the rules for the pop-up being opened. The reverse order would give
// the same greys, but items with no rule depend on this first pass.
void MailMenuInitPopup(HWND frame, MailFrameState& s, HMENU popup) {
    GreyUnbuilt(popup);
    if (s.interfaceMenu && popup == s.interfaceMenu->popup) {
        MailInterfaceMenuFill(s);
        return;
    }
    // The File pop-up is settled before a child is looked for, since docking depends on
    // CVNDOCKSTATUS and must be right with no mail window open.
    if (popup == BarPopup(frame, kFilePosition)) {
        Enable(popup, CMD_DOCKING, DockingItemEnabled(CVNDOCKSTATUS()));
        return;
    }
    HWND child = MailActiveChild(frame);
    // With no active child the other pop-ups keep their earlier states, apart from the greying
    // already done.
    if (!child) return;
    MenuContext c = ContextOf(child);
    if (popup == BarPopup(frame, kEditPosition)) Apply(popup, EditMenuStates(c));
    else if (popup == BarPopup(frame, kMailPosition)) Apply(popup, MailMenuStates(c));
    else if (popup == BarPopup(frame, kViewPosition)) ViewPopup(s, popup, child, c);
    else return;
    DrawMenuBar(frame);
}

void MailMenuCheckView(HWND frame, int value) {
    HMENU view = BarPopup(frame, kViewPosition);
    // At most one of the five ids can equal this one; a result outside them clears all five marks.
    int checked = CheckedViewItem(value);
    for (UINT id : kViewItems)
        CheckMenuItem(view, id, MF_BYCOMMAND | (static_cast<int>(id) == checked ? MF_CHECKED : MF_UNCHECKED));
}

// The pop-up is inserted empty and gets its entries when it is opened. Once inserted it belongs to
// the menu bar; before that nobody else would free it, so a failed insert destroys it here.
void MailInterfaceMenuCreate(MailFrameState& s) {
    if (COUNT_INTERFACES(s.mailbox) <= 0) return;
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    if (!InsertMenuA(s.menuBar, kInterfaceNumber, MF_BYPOSITION | MF_POPUP | MF_STRING,
                     reinterpret_cast<UINT_PTR>(popup), MailLoadText(IDS_INTERFACE, 0))) {
        DestroyMenu(popup);
        return;
    }
    s.interfaceMenu = new InterfaceMenuBlock{s.mailbox, popup, kInterfaceNumber};
}

void MailSendInterfaceMenuCreate(MailFrameState& s) {
    // With one send interface or none there is nothing to choose between, so no pop-up is made and
    // the block stays null.
    if (COUNT_SENDINTERFACES(s.mailbox) <= 1) return;
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    int inserted = 0;
    for (int pos = NEXT_SENDINTERFACE(s.mailbox, -1); pos >= 0; pos = NEXT_SENDINTERFACE(s.mailbox, pos)) {
        LPCSTR name = GET_SENDINTERFACENAME(s.mailbox, pos);
        // Only rows really appended are counted. If positions 0, 2 and 3 exist and 2 has no name,
        // position 0 gets its id with count 0 and position 3 with count 1.
        if (name && AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(SendInterfaceCommandId(pos, inserted)), name))
            ++inserted;
    }
    HMENU view = GetSubMenu(s.menuBar, kViewPosition);
    if (!InsertMenuA(view, kSendInterfacePosition, MF_BYPOSITION | MF_POPUP | MF_STRING,
                     reinterpret_cast<UINT_PTR>(popup), MailLoadText(IDS_SEND_INTERFACE, 0))) {
        DestroyMenu(popup);
        return;
    }
    s.sendInterfaceMenu = new InterfaceMenuBlock{s.mailbox, popup, kSendInterfaceNumber};
}

// Only the blocks are deleted, as the pop-ups belong to the menus they were inserted in. The null
// pointers make later fills and commands return early.
void MailInterfaceMenusFree(MailFrameState& s) {
    delete s.interfaceMenu;
    delete s.sendInterfaceMenu;
    s.interfaceMenu = s.sendInterfaceMenu = nullptr;
}

HMENU MailLaunchMenuCreate(MailFrameState& s) {
    HMENU popup = CREATELAUNCHMENU(0, kProgramMail, &kLaunchMenu);
    if (!popup) return nullptr;
    // The place depends on whether the interface pop-up is on the bar, so MailInterfaceMenuCreate
    // has to run before this.
    if (!InsertMenuA(s.menuBar, OtherMenuPosition(s.interfaceMenu != nullptr), MF_BYPOSITION | MF_POPUP | MF_STRING,
                     reinterpret_cast<UINT_PTR>(popup), MailLoadText(IDS_MENU_OTHER, 0))) {
        DestroyMenu(popup);
        return nullptr;
    }
    return popup;
}

// Rebuilds the whole pop-up from the library's present answers. The old entries are deleted from
// the front, and DeleteMenu destroys their submenus with them.
void MailInterfaceMenuFill(MailFrameState& s) {
    InterfaceMenuBlock* b = s.interfaceMenu;
    if (!b) return;
    while (GetMenuItemCount(b->popup) > 0) DeleteMenu(b->popup, 0, MF_BYPOSITION);
    for (int pos = NEXT_INTERFACE(b->mailbox, -1); pos >= 0; pos = NEXT_INTERFACE(b->mailbox, pos)) {
        HGLOBAL block = GET_INTERFACEMENU(b->mailbox, pos);
        const auto* data = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
        // The block's size goes along to bound the reading. The result is used after the unlock,
        // so it must own its texts and not point into the block.
        auto menu = data ? ReadInterfaceMenu(data, GlobalSize(block)) : std::nullopt;
        if (data) GlobalUnlock(block);
        if (!menu) continue;
        HMENU sub = CreatePopupMenu();
        bool ok = sub && InsertMenuA(b->popup, static_cast<UINT>(pos), MF_BYPOSITION | MF_POPUP | MF_STRING,
                                     reinterpret_cast<UINT_PTR>(sub), menu->title.c_str());
        for (const InterfaceMenuItem& item : menu->items) {
            if (!ok) break;
            ok = item.separator ? AppendMenuA(sub, MF_SEPARATOR, 0, nullptr)
                                : AppendMenuA(sub, MF_STRING | item.flags,
                                              static_cast<UINT_PTR>(InterfaceCommandId(pos, item.number)),
                                              item.text.c_str());
        }
        if (ok) continue;
        int at = GetMenuItemCount(b->popup);
        // A submenu that could not be completed is taken out whole. RemoveMenu detaches it without
        // destroying it, so that DestroyMenu below frees it once; DeleteMenu would already have
        // destroyed it.
        while (at-- > 0)
            if (GetSubMenu(b->popup, at) == sub) RemoveMenu(b->popup, static_cast<UINT>(at), MF_BYPOSITION);
        if (sub) DestroyMenu(sub);
    }
}

int MailInterfaceMenuCommand(MailFrameState& s, int id) {
    if (!IsInterfaceCommand(id) || !s.interfaceMenu) return 0;
    // The id carries both the interface's position and the item's number, as InterfaceCommandId
    // joined them in MailInterfaceMenuFill.
    return DO_INTERFACEMENU(s.interfaceMenu->mailbox, InterfacePositionOf(id), InterfaceItemOf(id));
}

int MailSendInterfaceToggle(MailFrameState& s, int id, int kind) {
    InterfaceMenuBlock* b = s.sendInterfaceMenu;
    if (!IsSendInterfaceCommand(id) || !b) return 0;
    UINT view = kind == kKindOutbox ? 2 : 1;
    int position = InterfacePositionOf(id);
    // The present state comes from the library and not from the menu's mark. A checked entry gives
    // true here, so false is written and the mark is removed.
    bool was = GET_INTERFACECHECK(b->mailbox, position, view) != FALSE;
    int answer = SET_INTERFACECHECK(b->mailbox, position, view, !was);
    CheckMenuItem(b->popup, static_cast<UINT>(id), MF_BYCOMMAND | (was ? MF_UNCHECKED : MF_CHECKED));
    return answer;
}

}  // namespace zmail
