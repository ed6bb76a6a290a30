/*
 * Decodes a binary dialog template into a DialogTemplate by moving one reader forward through the
 * bytes. The header is read first, since its style decides whether font fields follow and its
 * count how many items do. ReadTextOrOrdinal handles the fields that may be absent, a number or a
 * text. A failed step discards what was gathered, so callers get a complete template or nothing.
 */
#include "mail/logic/dlgtemplate.h"

#include "common/bytecodec.h"

namespace zmail {

namespace {

constexpr uint32_t kSetFont = 0x40;
constexpr size_t kMaxText = 1024;  // characters of one text in a template

// A NUL-ended UTF-16 text as ANSI: characters above 255 become '?'.
bool ReadText(codec::Reader& r, std::string* out) {
    out->clear();
    // The bound is inclusive to leave room for the NUL after 1024 characters; a longer text fails.
    for (size_t n = 0; n <= kMaxText; ++n) {
        uint16_t c = r.u16();
        if (!r.ok()) return false;
        if (c == 0) return true;
        out->push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    return false;
}

// A text or an ordinal; *ordinal is 0 for a text or none.
bool ReadTextOrOrdinal(codec::Reader& r, std::string* text, uint16_t* ordinal) {
    *ordinal = 0;
    text->clear();
    // The first word is read on a copy, because for a plain text it is already the first character
    // and ReadText must still find it.
    codec::Reader peek = r;
    uint16_t first = peek.u16();
    if (!peek.ok()) return false;
    if (first == 0) return r.skip(2);
    if (first == 0xFFFF) {
        r.skip(2);
        *ordinal = r.u16();
        return r.ok();
    }
    return ReadText(r, text);
}

const char* SystemClass(uint16_t atom) {
    switch (atom) {
    case 0x80: return "button";
    case 0x81: return "edit";
    case 0x82: return "static";
    case 0x83: return "listbox";
    case 0x84: return "scrollbar";
    case 0x85: return "combobox";
    default: return nullptr;
    }
}

// Skips 0 to 3 bytes: position 18 moves by 2, position 20 stays, thanks to the outer remainder.
bool AlignTo4(codec::Reader& r) { return r.skip((4 - r.pos() % 4) % 4); }

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(const void* data, size_t size) {
    if (data == nullptr) return std::nullopt;
    codec::Reader r(data, size);
    DialogTemplate t;
    t.style = r.u32();
    r.u32();  // extended style
    uint16_t count = r.u16();
    t.x = r.i16();
    t.y = r.i16();
    t.cx = r.i16();
    t.cy = r.i16();
    // An extended template begins with a version word and then 0xFFFF, which lands in the high
    // half of this style.
    if (!r.ok() || (t.style & 0xFFFF0000u) == 0xFFFF0000u) return std::nullopt;  // an extended template
    std::string ignored;
    uint16_t ordinal = 0;
    if (!ReadTextOrOrdinal(r, &ignored, &ordinal) || !ReadTextOrOrdinal(r, &ignored, &ordinal)) return std::nullopt;
    if (!ReadText(r, &t.caption)) return std::nullopt;
    if (t.style & kSetFont) {
        t.pointSize = r.u16();
        if (!ReadText(r, &t.face)) return std::nullopt;
    }
    for (uint16_t i = 0; i < count; ++i) {
        if (!AlignTo4(r)) return std::nullopt;
        DialogItem item;
        item.style = r.u32();
        item.exStyle = r.u32();
        item.x = r.i16();
        item.y = r.i16();
        item.cx = r.i16();
        item.cy = r.i16();
        item.id = r.u16();
        uint16_t atom = 0;
        if (!r.ok() || !ReadTextOrOrdinal(r, &item.className, &atom)) return std::nullopt;
        if (atom) {
            const char* name = SystemClass(atom);
            // An unknown atom refuses the whole template rather than leaving an item without a
            // class.
            if (!name) return std::nullopt;
            item.className = name;
        }
        if (!ReadTextOrOrdinal(r, &item.text, &ordinal)) return std::nullopt;
        uint16_t extra = r.u16();
        if (!r.skip(extra)) return std::nullopt;
        t.items.push_back(std::move(item));
    }
    return t;
}

}  // namespace zmail
