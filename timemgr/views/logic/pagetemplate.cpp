// Reading dialog templates (pagetemplate.h).
#include "timemgr/views/logic/pagetemplate.h"

#include "common/bytecodec.h"

namespace timemgr {

namespace {

// Turns the bytes of a Win32 dialog template into a list of controls. A cursor walks the bytes
// from front to back, and each read first checks how many are left. The first read that fails sets
// a lasting flag, after which reads give 0 or an empty text, so ReadDialogTemplate tests the flag
// once after the header and once per control. The order of its reads is the template's layout:
// moving or dropping one shifts the fields after it.
constexpr uint32_t kSetFont = 0x40;     // DS_SETFONT
constexpr uint32_t kShellFont = 0x48;   // DS_SHELLFONT: DS_SETFONT | DS_FIXEDSYS
constexpr uint16_t kOrdinal = 0xFFFF;

// Indexed by atom - 0x80, so the order is fixed: 0x80 is "button", 0x82 "static".
const char* const kAtoms[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};

// Code page 1252 for the UTF-16 characters it has.
char From1252(uint16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // The index is the byte less 0x80, so 0x20AC at index 0 gives 0x80. A 0 marks a byte without a
    // character and is passed over in the search.
    static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// Borrows the bytes, which must outlive it. at_ never passes size_, so size_ - at_ can't wrap.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }

    uint16_t Word() {
        if (!Need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(codec::get_u16(data_, at_));
        at_ += 2;
        return v;
    }
    uint32_t Dword() {
        if (!Need(4)) return 0;
        uint32_t v = codec::get_u32(data_, at_);
        at_ += 4;
        return v;
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    void Skip(size_t n) {
        if (Need(n)) at_ += n;
    }
    void Align4() {
        // Rounds up from the template's first byte, not from a memory address: 5 becomes 8, and 8
        // stays 8.
        size_t to = (at_ + 3) & ~size_t{3};
        if (to > size_) {
            at_ = size_;  // the last item may end without padding
            return;
        }
        at_ = to;
    }
    // A NUL-terminated UTF-16 text.
    std::string Text() {
        std::string out;
        for (;;) {
            uint16_t c = Word();
            // A failed Word gives 0 and clears ok_, so a text without its NUL still ends the loop.
            if (!ok_ || c == 0) return out;
            out += From1252(c);
        }
    }
    // A text or an ordinal (0xFFFF and a word); 0x0000 alone is empty.
    std::string TextOrOrdinal(uint16_t* ordinal) {
        *ordinal = 0;
        if (!Need(2)) return {};
        // Only looks at the word: a plain text must still be read from its first character.
        if (codec::get_u16(data_, at_) == kOrdinal) {
            at_ += 2;
            *ordinal = Word();
            return {};
        }
        return Text();
    }

private:
    bool Need(size_t n) {
        // Comparing with what is left avoids the overflow that at_ + n could have.
        if (ok_ && n <= size_ - at_) return true;
        ok_ = false;
        return false;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

std::optional<DialogTemplateInfo> ReadDialogTemplate(const uint8_t* data, size_t size) {
    if (!data) return std::nullopt;
    Reader r(data, size);
    DialogTemplateInfo info;
    uint16_t count = 0;
    if (size >= 4 && codec::get_u16(data, 0) == 1 && codec::get_u16(data, 2) == kOrdinal) {
        info.extended = true;
        r.Skip(4);  // version and signature
        r.Dword();  // help id
        r.Dword();  // extended style
        info.style = r.Dword();
    } else {
        info.style = r.Dword();
        r.Dword();  // extended style
    }
    count = r.Word();
    r.Skip(8);  // place and size
    uint16_t ordinal = 0;
    r.TextOrOrdinal(&ordinal);  // menu
    r.TextOrOrdinal(&ordinal);  // class
    r.Text();                   // caption
    if ((info.style & kSetFont) || (info.style & kShellFont) == kShellFont) {
        r.Word();  // point size
        if (info.extended) r.Skip(4);  // weight, italic, character set
        r.Text();  // face
    }
    // Without this test a cut header would pass as a valid dialog with no controls.
    if (!r.ok()) return std::nullopt;
    for (uint16_t i = 0; i < count; ++i) {
        r.Align4();
        TemplateControl c;
        if (info.extended) {
            r.Dword();  // help id
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        c.id = info.extended ? r.Dword() : r.Word();
        uint16_t atom = 0;
        c.className = r.TextOrOrdinal(&atom);
        if (atom) {
            // Keeps the index inside kAtoms. An atom of 0 skips this and is refused below for its
            // empty class name.
            if (atom < 0x80 || atom > 0x85) return std::nullopt;
            c.className = kAtoms[atom - 0x80];
        }
        uint16_t text_ordinal = 0;
        c.text = r.TextOrOrdinal(&text_ordinal);
        // An ordinal of 101 is kept as "#101".
        if (text_ordinal) c.text = "#" + std::to_string(text_ordinal);
        uint16_t extra = r.Word();
        r.Skip(extra);
        if (!r.ok() || c.className.empty()) return std::nullopt;
        info.controls.push_back(std::move(c));
    }
    return info;
}

}  // namespace timemgr
