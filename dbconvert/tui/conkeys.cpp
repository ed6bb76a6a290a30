/*
 * Translates key records with lookup tables and arithmetic on virtual key numbers, keeping no
 * state. BiosKeyCode drops modifier keys, then tries the Alt form, the Ctrl form and last the
 * plain or shifted one; in each of these a kSpecialKeys entry wins over the computed codes and
 * kCharKeys. In the tables 0 stands for no code, which OrNone turns into the -1 that callers see.
 */
#include "dbconvert/tui/conkeys.h"

#include "dbconvert/tui/cp437.h"

namespace tui {
namespace {

// Keys whose code does not follow from their character: plain, Shift, Ctrl
// and Alt forms (0 where the BIOS gives nothing).
struct SpecialKey {
    uint16_t virtualKey;
    uint16_t plain, shift, ctrl, alt;
};

// F11 and F12 are listed because they do not continue the run of F1 to F10: plain F10 is 0x3B00 +
// 9 * 0x100 = 0x4400, but F11 is 0x8500.
constexpr SpecialKey kSpecialKeys[] = {
    {vk::kHome, 0x4700, 0x4700, 0x7700, 0x9700},   {vk::kUp, 0x4800, 0x4800, 0x8D00, 0x9800},
    {vk::kPrior, 0x4900, 0x4900, 0x8400, 0x9900},  {vk::kLeft, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {vk::kClear, 0x4C00, 0x4C00, 0x8F00, 0},       {vk::kRight, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {vk::kEnd, 0x4F00, 0x4F00, 0x7500, 0x9F00},    {vk::kDown, 0x5000, 0x5000, 0x9100, 0xA000},
    {vk::kNext, 0x5100, 0x5100, 0x7600, 0xA100},   {vk::kInsert, 0x5200, 0x5200, 0x9200, 0xA200},
    {vk::kDelete, 0x5300, 0x5300, 0x9300, 0xA300}, {vk::kTab, 0x0009, 0x0F00, 0x9400, 0xA500},
    {vk::kBack, 0x0008, 0x0008, 0x007F, 0x0E00},   {vk::kReturn, 0x000D, 0x000D, 0x000A, 0x1C00},
    {vk::kEscape, 0x001B, 0x001B, 0x001B, 0x0100}, {vk::kSpace, 0x0020, 0x0020, 0x0020, 0x0020},
    {vk::kF11, 0x8500, 0x8700, 0x8900, 0x8B00},    {vk::kF12, 0x8600, 0x8800, 0x8A00, 0x8C00},
};

// Keys that give their character plainly and a code of their own with Ctrl
// or Alt.
struct CharKey {
    uint16_t virtualKey;
    uint16_t ctrl, alt;
};

// There is no Shift column: the shifted character arrives in the record itself.
constexpr CharKey kCharKeys[] = {
    {vk::kOemMinus, 0x001F, 0x8200}, {vk::kOemPlus, 0, 0x8300},      {vk::kOem1, 0, 0x2700},
    {vk::kOem7, 0, 0x2800},          {vk::kOem3, 0, 0x2900},         {vk::kOem4, 0x001B, 0x1A00},
    {vk::kOem6, 0x001D, 0x1B00},     {vk::kOem5, 0x001C, 0x2B00},    {vk::kOemComma, 0, 0x3300},
    {vk::kOemPeriod, 0, 0x3400},     {vk::kOem2, 0xB500, 0x3500},    {'2', 0x0300, 0x7900},
    {'6', 0x001E, 0x7D00},           {vk::kAdd, 0x9000, 0x4E00},     {vk::kSubtract, 0x8E00, 0x4A00},
    {vk::kMultiply, 0x9600, 0x3700}, {vk::kDivide, 0x9500, 0xA400},
};

constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

const SpecialKey* FindSpecial(uint16_t virtualKey) {
    for (const SpecialKey& k : kSpecialKeys)
        if (k.virtualKey == virtualKey) return &k;
    return nullptr;
}

const CharKey* FindCharKey(uint16_t virtualKey) {
    for (const CharKey& k : kCharKeys)
        if (k.virtualKey == virtualKey) return &k;
    return nullptr;
}

int OrNone(uint16_t code) { return code != 0 ? code : -1; }

// The digit codes follow the keyboard row, with 0 after 9: Alt+3 is 0x7A00, Alt+9 is 0x8000 and
// Alt+0 is 0x8100. Letters put their scan code in the high byte, so Alt+Q is 0x1000.
int AltCode(uint16_t key) {
    if (key >= 'A' && key <= 'Z') return LetterScanCode(static_cast<char>(key)) << 8;
    if (key >= '1' && key <= '9') return 0x7800 + (key - '1') * 0x100;
    if (key == '0') return 0x8100;
    if (key >= vk::kF1 && key <= vk::kF10) return 0x6800 + (key - vk::kF1) * 0x100;
    if (const CharKey* c = FindCharKey(key)) return OrNone(c->alt);
    return -1;
}

// Letters give control characters 1 to 26, so Ctrl+C is 3. Of the digits only 2 and 6 have a code,
// through kCharKeys.
int CtrlCode(uint16_t key) {
    if (key >= 'A' && key <= 'Z') return key - 'A' + 1;
    if (key >= vk::kF1 && key <= vk::kF10) return 0x5E00 + (key - vk::kF1) * 0x100;
    if (const CharKey* c = FindCharKey(key)) return OrNone(c->ctrl);
    return -1;
}

}  // namespace

bool IsModifierKey(uint16_t key) {
    return key == vk::kShift || key == vk::kControl || key == vk::kMenu || key == vk::kCapital ||
           key == vk::kNumLock || key == vk::kScroll || key == vk::kPause || key == vk::kLeftWin ||
           key == vk::kRightWin || key == vk::kApps || (key >= vk::kLeftShift && key <= vk::kRightMenu);
}

uint8_t LetterScanCode(char letter) {
    return letter >= 'A' && letter <= 'Z' ? kLetterScans[letter - 'A'] : 0;
}

bool IsAltGr(const TuiInputRecord& r) {
    // Testing for a character of 32 or more separates typing from a shortcut: a layout that makes
    // '@' with AltGr passes, while Ctrl+Alt+A with character 0 does not and goes on to its Alt
    // code, 0x1E00.
    return (r.controlState & kAnyAlt) != 0 && (r.controlState & kAnyCtrl) != 0 && r.character >= 32;
}

int BiosKeyCode(const TuiInputRecord& r) {
    const uint16_t key = r.virtualKey;
    if (IsModifierKey(key)) return -1;
    const bool alt = (r.controlState & kAnyAlt) != 0;
    const bool ctrl = (r.controlState & kAnyCtrl) != 0;
    const bool shift = (r.controlState & kShift) != 0;
    const bool altGr = IsAltGr(r);
    const SpecialKey* special = FindSpecial(key);
    // Alt is tested before Ctrl, so when both are down without a typed character the Alt form
    // wins.
    if (alt && !altGr) {
        if (special) return OrNone(special->alt);
        return AltCode(key);
    }
    if (ctrl && !altGr) {
        if (special) return OrNone(special->ctrl);
        return CtrlCode(key);
    }
    if (special) return shift ? special->shift : special->plain;
    if (key >= vk::kF1 && key <= vk::kF10) return (shift ? 0x5400 : 0x3B00) + (key - vk::kF1) * 0x100;
    // The character already reflects Shift and Caps Lock. A key that yields none, such as a dead
    // key, ends in -1.
    if (r.character != 0) return UnicodeToCp437(r.character);
    return -1;
}

}  // namespace tui
