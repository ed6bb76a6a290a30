/*
 * Works out which menu items are enabled or checked for the active mail window, without touching a
 * menu. Each list function turns a MenuContext into ItemState entries that the caller applies. The
 * Mail pop-up is driven by a table with one row per window kind, while the Edit and View pop-ups
 * use conditions written out in code.
 */
#include "mail/logic/menustates.h"

#include <cstring>

namespace zmail {

namespace {

bool ValidKind(int kind) { return kind >= 1 && kind <= 8; }

// One table row per kind: 'E' enabled unless iconic, 'G' grey, 'S' enabled
// when the user may send (and not iconic).
struct MailRow {
    // One letter per column of kMailColumns, so a row needs exactly eleven; a longer one would
    // index past the columns.
    const char* states;  // 223 224/225 226 227 228 229 230 231 232 233 234/235
};
const MailRow kMailRows[8] = {
    {"GGEEGEEEGGG"},  // 1 Inbox
    {"GGGEGEEEEGG"},  // 2 Outbox
    {"GGEEEEGEEGG"},  // 3 folder list
    {"GEEEGGGEGGE"},  // 4 Inbox item
    {"GEGEGGEEGGE"},  // 5 Outbox item
    {"EEEEGGGEEGE"},  // 6 folder item
    {"GGGGGGEGSSE"},  // 7 composing
    {"GGGGGGEGGSE"},  // 8 merge note
};
// The ids that share a state letter; 0 marks an unused second place and is skipped.
const uint16_t kMailColumns[11][2] = {{223, 0},   {224, 225}, {226, 0}, {227, 0}, {228, 0}, {229, 0},
                                      {230, 0},   {231, 0},   {232, 0}, {233, 0}, {234, 235}};

void Put(std::vector<ItemState>& out, uint16_t id, bool enabled, std::optional<bool> checked = std::nullopt) {
    out.push_back({id, enabled, checked});
}

}  // namespace

std::vector<ItemState> EditMenuStates(const MenuContext& c) {
    std::vector<ItemState> out;
    if (!ValidKind(c.kind)) return out;
    const bool e = !c.iconic;
    // Reading kinds 4 to 6 get only 215 and, when a cut is possible, 212; the rest of this menu
    // needs a composing window.
    const bool read = c.kind >= 4 && c.kind <= 6, composing = c.kind >= 7;
    Put(out, 220, composing && e);
    Put(out, 214, composing && e);
    Put(out, 215, (read || composing) && e);
    Put(out, 216, composing && e);
    Put(out, 217, composing && e);
    Put(out, 218, composing && e && c.phoneShown);
    Put(out, 211, composing && e && c.cutPossible);
    Put(out, 212, (read || composing) && e && c.cutPossible);
    Put(out, 213, composing && e && c.pastePossible);
    return out;
}

std::vector<ItemState> MailMenuStates(const MenuContext& c) {
    std::vector<ItemState> out;
    if (!ValidKind(c.kind)) return out;
    // The kind check above keeps this index within 0 to 7.
    const char* row = kMailRows[c.kind - 1].states;
    for (size_t i = 0; i < std::strlen(row); ++i) {
        // Any letter but E or S counts as grey. For kind 7 without the send right, 232 and 233
        // come out grey while 230, 234 and 235 stay enabled.
        bool on = row[i] == 'E' ? !c.iconic : row[i] == 'S' ? !c.iconic && c.maySend : false;
        for (uint16_t id : kMailColumns[i])
            if (id) Put(out, id, on);
    }
    return out;
}

bool ViewMenuAllGrey(int kind) { return kind >= 4 && kind <= 8; }

std::vector<ItemState> ViewMenuStates(const MenuContext& c) {
    std::vector<ItemState> out;
    if (c.kind < 1 || c.kind > 3) return out;
    const bool e = !c.iconic;
    // An order that is not offered gets an explicit unchecked state, so a mark left by another
    // window is cleared. An offered one keeps its mark even when the window is iconic.
    auto sort = [&](uint16_t id, bool offered) {
        if (offered) Put(out, id, e, c.sortCommand == id);
        else Put(out, id, false, false);
    };
    sort(242, c.kind != 1);
    sort(241, c.kind != 2);
    sort(243, true);
    sort(244, true);
    Put(out, 245, e);
    Put(out, 246, c.kind != 3 && e);
    Put(out, 247, c.kind == 1 && e);
    Put(out, 248, c.kind == 1 && e);
    Put(out, 249, c.kind == 2 && e);
    Put(out, 250, c.kind == 2 && e);
    return out;
}

bool SendInterfaceItemEnabled(const MenuContext& c) { return (c.kind == 1 || c.kind == 2) && !c.iconic; }

bool DockingItemEnabled(int dockStatus) { return dockStatus != 0; }

bool UserMaySend(int command, bool hasRights, uint16_t mailRightsWord) {
    return (command == 232 || command == 233) && hasRights && (mailRightsWord & kSendRight) != 0;
}

}  // namespace zmail
