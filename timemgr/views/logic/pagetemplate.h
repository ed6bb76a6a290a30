// The controls of a dialog template, read for a dialog page, window-free.
//
// Templates are Win32's, as windres writes them: DLGTEMPLATE, or
// DLGTEMPLATEEX (it starts with the words 1 and 0xFFFF). The header is
// read for its style and control count and skipped (place, size, menu,
// class, caption and, with DS_SETFONT or DS_SHELLFONT, the font); each
// control item starts on a 4-byte boundary and gives its style, extended
// style, place and size in dialog units, its id, its class (an atom
// 0x80-0x85 or a name), its text (a text, or an ordinal) and the count of
// its creation data, which is skipped. Texts are UTF-16; they are read as
// code page 1252 where it has the character and '?' elsewhere. Every field
// is checked against the bytes given: a damaged template reads as nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace timemgr {

struct TemplateControl {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t id = 0;
    std::string className;  // "button", "edit", ... or the template's name
    std::string text;
};

struct DialogTemplateInfo {
    uint32_t style = 0;
    bool extended = false;
    std::vector<TemplateControl> controls;
};

std::optional<DialogTemplateInfo> ReadDialogTemplate(const uint8_t* data, size_t size);

}  // namespace timemgr
