// The pop-up menu of a field as the database stores it (the database item
// whose number is the field number), in its two forms, and the rows the
// menu dialog shows. Window-free; the texts are converted between OEM and
// ANSI by the caller.
//
// Levels 1 and 2: the entries one after another, each with its NUL (at
// most 255 characters each); the item's length is the sum of the entries'
// lengths plus one each.
// Level 0: 16 slots of w bytes, w the field's level-0 length capped at 40;
// an entry fills at most w characters and ends with a NUL only when it is
// shorter than its slot; the item's length is 16 x w.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace contact {

constexpr int kMenuSlots = 16;
constexpr int kMenuEntryMax = 255;
constexpr int kMenuSlotMax = 40;

// w of a field at level 0 (0 for a field that has no level-0 length).
int MenuSlotWidth(int field);
// The longest entry a field's menu takes at a level.
int MenuEntryMax(int field, int level);

// The entries of a stored menu: at levels 1 and 2 those that are not
// empty, at level 0 always sixteen (empty slots as empty texts). Bytes
// beyond length are not read.
std::vector<std::string> ParseFieldMenu(const uint8_t* data, size_t length, int level, int field);
// The stored form; entries are cut to what the form takes, level 0 keeps
// the first sixteen.
std::vector<uint8_t> BuildFieldMenu(const std::vector<std::string>& entries, int level, int field);

// A level-0 row of the dialog: the slot's letter (A to P), a colon, a tab
// and the entry cut to w characters.
std::string MenuRowText(int slot, std::string_view entry, int width);
// The entry of a level-0 row (what follows its three-character prefix).
std::string MenuRowEntry(std::string_view row);

}  // namespace contact
