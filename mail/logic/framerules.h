// Rules of the mail frame without windows: launching, the command ids and
// positions of the pop-ups the transport interfaces add, the description
// records of those pop-ups, the answers to dock requests, and the
// accelerator tables by window kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmail {

// Commands 270-275 start programs 1, 2, 3, 5, 6 and 8; 0 for any other.
int LaunchProgramOf(int command);

// "&Interface" items: 4000 + 100 x interface position + item number;
// "by &Interface" items: 5000 + 100 x interface position + item position.
int InterfaceCommandId(int position, int item);
int SendInterfaceCommandId(int position, int itemPosition);
bool IsInterfaceCommand(int id);      // the thousands are 4
bool IsSendInterfaceCommand(int id);  // the thousands are 5
// The interface position and item number of an "&Interface" id.
int InterfacePositionOf(int id);
int InterfaceItemOf(int id);

// Menu-bar positions: "&Interface" at 4 when present, "&Other" at 5 with it
// or 4 without, "M&acro" after them; one further right for each while a
// child window is maximised.
int OtherMenuPosition(bool interfaceMenu);
int MacroMenuPosition(bool childMaximised, bool interfaceMenu, bool otherMenu);

// The description of an interface's pop-up that the mail library hands
// out: title text at 0 (32 bytes), u16 item count at 32, then from 34 the
// items of 38 bytes: u16 kind (3 separator) at 0, text from 2 (32 bytes),
// u16 item number at 34, u16 menu flags at 36. Read only as far as the
// bytes given reach.
struct InterfaceMenuItem {
    bool separator = false;
    std::string text;
    uint16_t number = 0;
    uint16_t flags = 0;
};
struct InterfaceMenu {
    std::string title;
    std::vector<InterfaceMenuItem> items;
};
std::optional<InterfaceMenu> ReadInterfaceMenu(const uint8_t* data, size_t size);

// Dock and undock requests: the reply's result codes.
enum DockResult : int { kDockDone = 0, kDockFailed = 1, kDockNotDone = 2, kDockRefused = 3 };
// True when the docking state lets the request go to the mail store: a dock
// only while undocked (-1), an undock only while docked (1) with both the
// local and the shared group folder known.
bool DockRequestAllowed(bool undock, int dockStatus, bool groupPathsKnown);
// The result of the store's answer: 1 done, 0 not done, any other failed.
int DockResultOf(int storeAnswer);

// Accelerator tables by kind (frame message 1100): 1 Inbox, 2 Outbox,
// 3 list, 4 note, 5 phone; nullptr for any other.
const char* AcceleratorName(int kind);

}  // namespace zmail
