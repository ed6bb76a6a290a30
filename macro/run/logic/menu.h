// Macro menus: the items a macro builds (at most 64, each an item text
// that may mark a hot key with '&' and a value text, both of at most 127
// characters), and menu files.
//
// Menu file (".MMN", little-endian): a 61-byte header, then `count` items
// of 256 bytes each.
//   header   0  char[16] signature "Z6MMN Vers 1.0", 0x1A, NUL
//           16  u16      version 256
//           18  41 bytes zero
//           59  u16      item count
//   item     0  char[128] item text (NUL-padded)
//          128  char[128] value text
// A file is read only when its signature and version are these, its count
// is at most 64 and every item it counts is there; each text read ends at
// its field's last byte at the latest (a NUL is forced there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "macro/engine/value.h"

constexpr size_t kMacMenuMaxItems = 64;
constexpr size_t kMacMenuTextMax = 127;

struct MacMenuItem {
    std::string text;
    std::string value;
};

// The block behind a MENU value; copies of the value share it.
struct MacroMenu : MacroValueBlock {
    std::vector<MacMenuItem> items;
    std::shared_ptr<MacroValueBlock> copy_for(const std::shared_ptr<MacroValueBlock>& self) const override {
        return self;
    }
};

struct MacMenuFileHeader {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    using Reserved = codec::Field<18, 41>;
    using Count = codec::Field<59, 2>;
    static constexpr size_t kSize = codec::end_of<Count>;
};
static_assert(MacMenuFileHeader::kSize == 61);

struct MacMenuFileItem {
    using Text = codec::Field<0, 128>;
    using Value = codec::Field<128, 128>;
    static constexpr size_t kSize = codec::end_of<Value>;
};
static_assert(MacMenuFileItem::kSize == 256);

inline constexpr char kMacMenuSignature[] = "Z6MMN Vers 1.0\x1A";   // and its NUL
constexpr uint16_t kMacMenuVersion = 256;

// Adds an item (texts cut to 127 characters); false when the menu is full.
bool MacMenuAdd(MacroMenu& menu, std::string_view text, std::string_view value);

// The bytes of the menu's file.
std::vector<uint8_t> MacMenuWriteFile(const MacroMenu& menu);

enum class MacMenuReadError { kNone, kShort, kSignature, kVersion, kTooMany, kItemsMissing };
// Reads a menu file's bytes into `menu`; on any error the menu keeps its
// items.
MacMenuReadError MacMenuReadFile(const uint8_t* data, size_t size, MacroMenu& menu);

// What the choice of item `index` (0-based) gives: its value text, or its
// 1-based number when that is empty.
std::string MacMenuResult(const MacroMenu& menu, size_t index);

// A hot-key walk: from the item after `selection` round to it, the items
// whose text marks `key` (a letter after a single '&', "&&" a plain
// ampersand; compared in capitals). `first` gets the first match (-1 none).
struct MacMenuHotKey {
    int first = -1;
    int matches = 0;
};
MacMenuHotKey MacMenuFindHotKey(const MacroMenu& menu, int selection, char key);
// The selection after a move: below 0 wraps to the last, past the last to
// the first (an empty menu gives 0).
int MacMenuWrapSelection(int selection, int count);
