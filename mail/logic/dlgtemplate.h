// Reading a dialog template resource (the DLGTEMPLATE form the resource
// compiler writes for a DIALOG): its header and the controls it lists, so
// that a tabbed dialog can build a page's controls itself. Bounded by the
// bytes of the resource: a template cut short or damaged reads as nothing.
//
// Layout, little-endian, 16-bit words unless said: u32 style, u32 extended
// style, item count, x, y, cx, cy (dialog units), then menu, class and
// caption, each either 0 (none), 0xFFFF and an ordinal, or a NUL-ended
// UTF-16 text; with style DS_SETFONT (0x40) the point size and the font
// face. Each item starts on a 4-byte boundary: u32 style, u32 extended
// style, x, y, cx, cy, id, then class (0xFFFF and an atom 0x80 button,
// 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box,
// or a text), its text (an ordinal or a text), and a count of extra bytes
// with the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmail {

struct DialogItem {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint16_t id = 0;
    std::string className;  // "button", "edit", ... for the system atoms
    std::string text;       // empty for an ordinal text
};

struct DialogTemplate {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    uint16_t pointSize = 0;  // with DS_SETFONT
    std::string face;
    std::vector<DialogItem> items;
};

// The template, or nothing when it is cut short, damaged or an extended one.
std::optional<DialogTemplate> ReadDialogTemplate(const void* data, size_t size);

}  // namespace zmail
