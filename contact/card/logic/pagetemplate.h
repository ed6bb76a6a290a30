// The control items of a dialog template resource, read window-free so that
// a tabbed dialog can build one page's controls inside itself.
//
// Both forms windres writes are read, little-endian:
//   DLGTEMPLATE:   u32 style, u32 exStyle, u16 items, i16 x y cx cy,
//                  menu, class (sz_Or_Ord), caption (UTF-16, NUL-ended),
//                  with DS_SETFONT: u16 point size, face.
//   DLGTEMPLATEEX: u16 1, u16 0xFFFF, u32 help id, u32 exStyle, u32 style,
//                  then as above, with DS_SETFONT: u16 point size,
//                  u16 weight, u8 italic, u8 charset, face.
// Each item starts on a 4-byte boundary: (EX: u32 help id, u32 exStyle,
// u32 style | plain: u32 style, u32 exStyle), i16 x y cx cy, id (EX u32,
// plain u16), class (0xFFFF and an atom 0x80 button .. 0x85 combobox, or a
// name), text (sz_Or_Ord), u16 count of creation bytes and the bytes.
// A sz_Or_Ord is 0 (none), 0xFFFF and an ordinal, or a NUL-ended text.
// Every read is bounded by the resource's size; a template cut short or
// with an unknown atom reads as nothing. UTF-16 characters above 0xFF
// read as '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace contact {

struct PageControl {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t id = 0;
    std::string className;  // "button", "edit", ... for the atoms, else the name
    std::string text;       // empty for an ordinal text
};

struct PageTemplate {
    bool extended = false;
    uint32_t style = 0;
    std::vector<PageControl> controls;
};

std::optional<PageTemplate> ReadPageTemplate(const void* data, size_t size);

}  // namespace contact
