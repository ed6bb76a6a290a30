/*
 * Builds a combination from key presses and releases and turns it into text. Modifiers gather
 * until a valid key completes the combination; it then stays until the next Shift or Ctrl press.
 */
#include "controls/key_logic.h"

namespace cvnctl::keyfield {

bool ValidKey(unsigned vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= 112 && vk <= 135); }

bool Combination::KeyDown(unsigned vk) {
    if (vk == kVkShift || vk == kVkControl) {
        // A set key starts a new combination.
        if (key) modifiers = 0;
        modifiers |= vk == kVkShift ? kShift : kCtrl;
        key = 0;
        return true;
    }
    if (key || !ValidKey(vk)) return false;
    key = vk;
    return true;
}

bool Combination::KeyUp(unsigned vk) {
    // Once a key is set, releasing the modifiers leaves the finished combination standing.
    if (key || (vk != kVkShift && vk != kVkControl)) return false;
    // A modifier released before any key is dropped.
    modifiers &= ~(vk == kVkShift ? kShift : kCtrl);
    return true;
}

std::string Text(const Combination& c) {
    std::string text;
    if (c.modifiers & kCtrl) text += "Ctrl + ";
    if (c.modifiers & kShift) text += "Shift + ";
    // KeyDown never sets kAlt; it comes from modifiers stored directly, as by KEY_SETKEY.
    if (c.modifiers & kAlt) text += "Alt + ";
    if (c.key >= 'A' && c.key <= 'Z') {
        text += static_cast<char>(c.key);
    } else if (c.key >= 112 && c.key <= 135) {
        // 112 gives F1, 135 gives F24.
        text += "F" + std::to_string(c.key - 111);
    }
    return text;
}

}  // namespace cvnctl::keyfield
