/*
 * Converts button lists to and from the bytes of a tool bar file, and handles quick keys as
 * numbers and as names. Encoding, decoding and parsing all pass keys through ValidKey, so the
 * three accept the same combinations. EncodeToolbar and DecodeToolbar build their result locally
 * and hand it over only at the end, so a failure leaves the caller's output as it was. Nothing
 * here touches a window or keeps state between calls.
 */
#include "platform/cvnmacro/toolbarfile.h"

#include <cassert>
#include <cctype>

#include "common/signature.h"

namespace cvnmacro {
namespace {

constexpr uint16_t kF1 = 0x70;
constexpr uint16_t kF24 = 0x87;

// Tells whether a NUL lies within the field; DecodeToolbar refuses a record whose text would fill
// its field without one.
bool TextInField(const uint8_t* p, size_t width) {
    for (size_t i = 0; i < width; ++i)
        if (p[i] == 0) return true;
    return false;
}

// No key is valid only without modifiers, and bits beyond the three known ones are refused. Shift
// alone does not make a letter or digit a quick key: Shift+A has modifiers 1, and 1 & (2 | 4) is
// 0. Shift+F5 passes because F5 needs no modifier, while F1 (0x70) lies below the range that
// starts at kF1 + 1 and needs Ctrl or Alt.
bool ValidKey(uint16_t key, uint16_t modifiers) {
    if (key == 0) return modifiers == 0;
    if (modifiers > 7) return false;
    bool named = (key >= kF1 && key <= kF24) || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    if (!named) return false;
    bool function = key >= kF1 + 1 && key <= kF24;
    return function || (modifiers & (kCtrl | kAlt));
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool EncodeToolbar(const std::vector<Button>& buttons, std::vector<uint8_t>* out) {
    if (buttons.size() > kMaxButtons) return false;
    // Starting from zeros gives the bytes that no field writes a fixed value. Button i begins at
    // 20 + 181 * i, so the third one is at 382.
    std::vector<uint8_t> bytes(FileHeader::kSize + buttons.size() * ButtonRecord::kSize, 0);
    sig::write_plain_header(bytes.data(), kSignature, kVersion);
    codec::put<FileHeader::Count>(bytes.data(), static_cast<uint32_t>(buttons.size()));
    for (size_t i = 0; i < buttons.size(); ++i) {
        uint8_t* p = bytes.data() + FileHeader::kSize + i * ButtonRecord::kSize;
        const Button& b = buttons[i];
        if (!ValidKey(b.key, b.modifiers)) return false;
        if (!codec::put_text<ButtonRecord::Caption>(p, b.caption) || !codec::put_text<ButtonRecord::Macro>(p, b.macro) ||
            !codec::put_text<ButtonRecord::Help>(p, b.help))
            return false;
        codec::put<ButtonRecord::Key>(p, b.key);
        codec::put<ButtonRecord::Modifiers>(p, b.modifiers);
    }
    assert(bytes.size() == FileHeader::kSize + buttons.size() * ButtonRecord::kSize);
    *out = std::move(bytes);
    return true;
}

bool DecodeToolbar(const uint8_t* data, size_t size, std::vector<Button>* out, std::string* error) {
    if (size < FileHeader::kSize) {
        *error = "the file is shorter than its header";
        return false;
    }
    if (!sig::check_signature(data, sig::kSignatureSize, kSignature)) {
        *error = "the file is not a macro tool bar file";
        return false;
    }
    if (codec::get<FileHeader::Version>(data) != kVersion) {
        *error = "the file has an unknown version";
        return false;
    }
    size_t count = codec::get<FileHeader::Count>(data);
    if (count > kMaxButtons) {
        *error = "the file names too many buttons";
        return false;
    }
    // The exact length, with the count already limited to 32, keeps every record read below inside
    // the data. Three buttons need 20 + 3 * 181 = 563 bytes; one byte more or less is refused.
    if (size != FileHeader::kSize + count * ButtonRecord::kSize) {
        *error = "the file's length does not match its number of buttons";
        return false;
    }
    std::vector<Button> buttons;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + FileHeader::kSize + i * ButtonRecord::kSize;
        if (!TextInField(p + ButtonRecord::Caption::offset, ButtonRecord::Caption::width) ||
            !TextInField(p + ButtonRecord::Macro::offset, ButtonRecord::Macro::width) ||
            !TextInField(p + ButtonRecord::Help::offset, ButtonRecord::Help::width)) {
            *error = "a button's text is not terminated";
            return false;
        }
        Button b;
        b.caption = codec::get_text<ButtonRecord::Caption>(p);
        b.macro = codec::get_text<ButtonRecord::Macro>(p);
        b.help = codec::get_text<ButtonRecord::Help>(p);
        b.key = static_cast<uint16_t>(codec::get<ButtonRecord::Key>(p));
        b.modifiers = static_cast<uint16_t>(codec::get<ButtonRecord::Modifiers>(p));
        if (!ValidKey(b.key, b.modifiers)) {
            *error = "a button has an invalid quick key";
            return false;
        }
        buttons.push_back(std::move(b));
    }
    *out = std::move(buttons);
    return true;
}

// The modifiers must match exactly, so Ctrl+Shift+M does not find a button with Ctrl+M. When two
// buttons share a quick key, the first in the list wins.
int FindQuickKey(const std::vector<Button>& buttons, uint16_t key, uint16_t modifiers) {
    // Without this, key 0 with no modifiers would match the first button that has no quick key.
    if (key == 0) return -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].key == key && buttons[i].modifiers == modifiers) return static_cast<int>(i);
    return -1;
}

// Case does not matter and modifiers may come in any order. "Ctrl+Shift+F5" gives modifiers 2 | 1
// = 3 and key 0x70 + 5 - 1 = 0x74. On failure both outputs are 0.
bool ParseQuickKey(const std::string& name, uint16_t* key, uint16_t* modifiers) {
    *key = 0;
    *modifiers = 0;
    if (name.empty()) return true;
    std::string rest = Upper(name);
    uint16_t mods = 0;
    for (;;) {
        size_t plus = rest.find('+');
        // Stops at the last part; a name ending in a plus, such as "Ctrl+", keeps it in rest and
        // is refused below.
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string part = rest.substr(0, plus);
        if (part == "SHIFT") mods |= kShift;
        else if (part == "CTRL") mods |= kCtrl;
        else if (part == "ALT") mods |= kAlt;
        else return false;
        rest = rest.substr(plus + 1);
    }
    uint16_t k = 0;
    // Upper-case letters and digits have their character codes as virtual-key codes. A lone "F" is
    // taken here as the letter, before the function keys are tried.
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
        k = static_cast<uint16_t>(rest[0]);
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < rest.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
            n = n * 10 + (rest[i] - '0');
        }
        if (n < 1 || n > 24) return false;
        k = static_cast<uint16_t>(kF1 + n - 1);
    } else {
        return false;
    }
    if (!ValidKey(k, mods)) return false;
    *key = k;
    *modifiers = mods;
    return true;
}

// Writes modifiers in the fixed order Ctrl, Alt, Shift. For a valid combination ParseQuickKey
// turns the name back into the same pair: key 0x74 with modifiers 3 becomes "Ctrl+Shift+F5".
std::string QuickKeyName(uint16_t key, uint16_t modifiers) {
    if (key == 0) return {};
    std::string s;
    if (modifiers & kCtrl) s += "Ctrl+";
    if (modifiers & kAlt) s += "Alt+";
    if (modifiers & kShift) s += "Shift+";
    if (key >= kF1 && key <= kF24) s += "F" + std::to_string(key - kF1 + 1);
    else s += static_cast<char>(key);
    return s;
}

std::string PlayRequest(const std::string& macro, uint32_t toolbar) {
    return macro + "\t" + std::to_string(toolbar);
}

}  // namespace cvnmacro
