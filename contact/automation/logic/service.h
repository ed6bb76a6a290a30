// Which part of the contact program carries out the operation behind a
// command or a macro function.
#pragma once

#include <cstdint>

namespace contact::automation {

enum class Service : uint8_t {
    kCard,      // cards, records, contacts, fields, bookmarks, history
    kFrame,     // the frame window itself
    kNotes,     // notepads, actions and their timer, keywords
    kRecords,   // searches, selections, groups, clip files, import and
                // export, print merges, the database picker
    kDbTools,   // copy, merge, purge, backup and restore of databases
    kNothing,
};

}  // namespace contact::automation
