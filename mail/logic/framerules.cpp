/*
 * Holds the frame window's menu, command id, docking and accelerator decisions as plain functions
 * without shared state. ReadInterfaceMenu decodes a packed menu description, while the id
 * functions pack a menu position and an item into one number and unpack it again. The remaining
 * functions translate codes, with a defined answer for unknown ones.
 */
#include "mail/logic/framerules.h"

#include "common/bytecodec.h"

namespace zmail {

namespace {

struct MenuDescription {
    using Title = codec::Field<0, 32>;
    using Count = codec::Field<32, 2>;
    // Items follow the title and count directly, at byte 34, each 38 bytes long.
    static constexpr size_t kItemsOffset = codec::end_of<Count>;
};
struct MenuDescriptionItem {
    using Kind = codec::Field<0, 2>;
    using Text = codec::Field<2, 32>;
    using Number = codec::Field<34, 2>;
    using Flags = codec::Field<36, 2>;
    static constexpr size_t kSize = codec::end_of<Flags>;
};
// These stop the build when a field edit shifts the byte layout that the reader depends on.
static_assert(MenuDescription::kItemsOffset == 34);
static_assert(MenuDescriptionItem::kSize == 38);

constexpr uint16_t kSeparatorKind = 3;

}  // namespace

int LaunchProgramOf(int command) {
    switch (command) {
    case 270: return 1;
    case 271: return 2;
    case 272: return 3;
    case 273: return 5;
    case 274: return 6;
    case 275: return 8;
    default: return 0;
    }
}

// Position 2 and item 7 give 4207. Decoding needs positions 0 to 9 and items 0 to 99: item 100
// would read back as item 0 of the next position.
int InterfaceCommandId(int position, int item) { return 4000 + 100 * position + item; }
int SendInterfaceCommandId(int position, int itemPosition) { return 5000 + 100 * position + itemPosition; }
bool IsInterfaceCommand(int id) { return id / 1000 == 4; }
bool IsSendInterfaceCommand(int id) { return id / 1000 == 5; }
// Dropping the thousands lets one decoder serve both ranges: 4207 and 5207 both give 2.
int InterfacePositionOf(int id) { return (id % 1000) / 100; }
int InterfaceItemOf(int id) { return id % 100; }

int OtherMenuPosition(bool interfaceMenu) { return interfaceMenu ? 5 : 4; }
int MacroMenuPosition(bool childMaximised, bool interfaceMenu, bool otherMenu) {
    // Each menu present in front moves the macro menu one place right: a maximised child and an
    // interface menu give 6.
    return 4 + (childMaximised ? 1 : 0) + (interfaceMenu ? 1 : 0) + (otherMenu ? 1 : 0);
}

std::optional<InterfaceMenu> ReadInterfaceMenu(const uint8_t* data, size_t size) {
    if (data == nullptr || size < MenuDescription::kItemsOffset) return std::nullopt;
    InterfaceMenu m;
    m.title = codec::get_text<MenuDescription::Title>(data);
    size_t count = codec::get<MenuDescription::Count>(data);
    for (size_t i = 0; i < count; ++i) {
        size_t at = MenuDescription::kItemsOffset + i * MenuDescriptionItem::kSize;
        // The count comes from the data, so each item is checked before it is read: the second
        // spans bytes 72 to 109 and needs a size of 110. One item cut short refuses the whole
        // menu.
        if (at + MenuDescriptionItem::kSize > size) return std::nullopt;
        const uint8_t* p = data + at;
        InterfaceMenuItem item;
        item.separator = codec::get<MenuDescriptionItem::Kind>(p) == kSeparatorKind;
        item.text = codec::get_text<MenuDescriptionItem::Text>(p);
        item.number = static_cast<uint16_t>(codec::get<MenuDescriptionItem::Number>(p));
        item.flags = static_cast<uint16_t>(codec::get<MenuDescriptionItem::Flags>(p));
        m.items.push_back(std::move(item));
    }
    return m;
}

bool DockRequestAllowed(bool undock, int dockStatus, bool groupPathsKnown) {
    // Docking needs status -1 and ignores the group paths; undocking needs status 1 and known
    // paths.
    return undock ? dockStatus == 1 && groupPathsKnown : dockStatus == -1;
}

int DockResultOf(int storeAnswer) {
    // Any answer other than 1 or 0, negative ones included, counts as failed.
    return storeAnswer == 1 ? kDockDone : storeAnswer == 0 ? kDockNotDone : kDockFailed;
}

const char* AcceleratorName(int kind) {
    switch (kind) {
    case 1: return "ZmailInboxAccel";
    case 2: return "ZmailOutboxAccel";
    case 3: return "ZmailListAccel";
    case 4: return "ZmailNoteAccel";
    case 5: return "ZmailPhoneAccel";
    // Callers must expect nullptr for kinds outside 1 to 5.
    default: return nullptr;
    }
}

}  // namespace zmail
