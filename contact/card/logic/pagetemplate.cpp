// Reading dialog template resources (pagetemplate.h).
#include "contact/card/logic/pagetemplate.h"

#include "common/bytecodec.h"

namespace contact {

namespace {

// The style bit that says a point size and a face name follow the caption. Without it the items
// start right after the caption.
constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT
constexpr uint16_t kOrdinalMark = 0xFFFF;
constexpr uint16_t kFirstAtom = 0x80;
// Indexed by atom minus kFirstAtom, so the order is fixed: 0x80 is button and 0x85 is combobox.
const char* const kAtomClasses[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
constexpr uint16_t kAtomCount = sizeof kAtomClasses / sizeof kAtomClasses[0];

// Stops at the NUL or when the reader fails, so a text cut short still returns what was read. The
// caller has to test r.ok() afterwards.
std::string ReadText(codec::Reader& r) {
    std::string out;
    while (r.ok()) {
        const uint16_t c = r.u16();
        if (c == 0) break;
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

// A sz_Or_Ord field: the text, or empty with *ordinal set.
std::string ReadTextOrOrdinal(codec::Reader& r, uint16_t* ordinal) {
    *ordinal = 0;
    // The mark is peeked at straight from the buffer, so two bytes must be there first. A plain
    // text is then read from its first character.
    if (!r.need(2)) return {};
    if (codec::get_u16(r.here(), 0) == kOrdinalMark) {
        r.u16();
        *ordinal = r.u16();
        return {};
    }
    return ReadText(r);
}

// Padding counts from the start of the resource: position 30 skips 2 bytes, position 32 none. If
// fewer bytes remain than the padding needs, nothing is skipped.
void AlignItem(codec::Reader& r) {
    const size_t pad = (4 - r.pos() % 4) % 4;
    if (pad <= r.remaining()) r.skip(pad);
}

}  // namespace

std::optional<PageTemplate> ReadPageTemplate(const void* data, size_t size) {
    if (!data) return std::nullopt;
    codec::Reader r(data, size);
    PageTemplate t;
    // The size test comes first because both words are read directly from the buffer.
    if (size >= 4 && codec::get_u16(r.here(), 0) == 1 && codec::get_u16(r.here(), 2) == kOrdinalMark) {
        t.extended = true;
        r.skip(4 + 4 + 4);  // version, signature, help id, extended style
        t.style = r.u32();
    } else {
        t.style = r.u32();
        r.u32();  // extended style
    }
    const uint16_t count = r.u16();
    r.skip(8);  // place and size
    uint16_t ordinal = 0;
    ReadTextOrOrdinal(r, &ordinal);  // menu
    ReadTextOrOrdinal(r, &ordinal);  // window class
    ReadText(r);                     // caption
    if (t.style & kSetFont) {
        r.u16();                     // point size
        if (t.extended) r.skip(4);   // weight, italic, character set
        ReadText(r);                 // face
    }
    // One test covers the whole header, and it must pass before count is used.
    if (!r.ok()) return std::nullopt;

    for (uint16_t i = 0; i < count; ++i) {
        AlignItem(r);
        PageControl c;
        if (t.extended) {
            r.u32();  // help id
            c.exStyle = r.u32();
            c.style = r.u32();
        } else {
            c.style = r.u32();
            c.exStyle = r.u32();
        }
        c.x = r.i16();
        c.y = r.i16();
        c.cx = r.i16();
        c.cy = r.i16();
        c.id = t.extended ? r.u32() : r.u16();
        uint16_t atom = 0;
        c.className = ReadTextOrOrdinal(r, &atom);
        if (atom) {
            // With six classes the valid atoms are 0x80 to 0x85. An ordinal of 0 does not get
            // here, but leaves the class empty and is refused below.
            if (atom < kFirstAtom || atom >= kFirstAtom + kAtomCount) return std::nullopt;
            c.className = kAtomClasses[atom - kFirstAtom];
        }
        c.text = ReadTextOrOrdinal(r, &ordinal);
        r.skip(r.u16());  // creation data
        if (!r.ok() || c.className.empty()) return std::nullopt;
        t.controls.push_back(std::move(c));
    }
    return t;
}

}  // namespace contact
