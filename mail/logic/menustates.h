// Item states of the frame's pop-ups by the kind of the active mail window
// (MailWindowKind: 1 Inbox, 2 Outbox, 3 folder list, 4-6 an item read from
// the Inbox, the Outbox or a folder, 7 an item being composed, 8 a merge
// note being composed). Window-free: the answers the active window gives
// come in a MenuContext.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zmail {

struct MenuContext {
    int kind = 0;
    bool iconic = false;      // the active window is minimised: "E" items are grey
    bool maySend = false;     // MailUserMaySend
    bool cutPossible = false;    // child message 1086 for Cut (211)
    bool pastePossible = false;  // child message 1086 for Paste (213)
    bool phoneShown = false;     // child message 1099: a phone message in item mode
    int sortCommand = 0;         // child message 1070
};

struct ItemState {
    uint16_t id;
    bool enabled;
    std::optional<bool> checked;  // nothing: the check stays as it is

    bool operator==(const ItemState&) const = default;
};

// Edit pop-up; nothing for kinds outside 1-8.
std::vector<ItemState> EditMenuStates(const MenuContext& c);
// Mail pop-up; nothing for kinds outside 1-8.
std::vector<ItemState> MailMenuStates(const MenuContext& c);
// View pop-up for kinds 1-3; for kinds 4-8 every item is grey by position
// (ViewMenuAllGrey), and nothing is listed.
std::vector<ItemState> ViewMenuStates(const MenuContext& c);
bool ViewMenuAllGrey(int kind);
// Whether "by &Interface" is enabled in the View pop-up (kinds 1 and 2).
bool SendInterfaceItemEnabled(const MenuContext& c);
// File pop-up: "Doc&king..." is grey only while docking is not in use.
bool DockingItemEnabled(int dockStatus);

// MailUserMaySend: Send and Merge Send need the send right (bit 2 of the
// rights record's fourth word); every other command answers false.
constexpr uint16_t kSendRight = 0x0004;
bool UserMaySend(int command, bool hasRights, uint16_t mailRightsWord);

}  // namespace zmail
