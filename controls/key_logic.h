// The shortcut-key field's rules, window-free: how key presses build a
// combination of modifiers and one key, and the text it shows.
#pragma once

#include <string>

namespace cvnctl::keyfield {

constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;
constexpr unsigned kVkShift = 0x10, kVkControl = 0x11;

// Letters A to Z and function keys F1 to F24.
bool ValidKey(unsigned vk);

struct Combination {
    unsigned modifiers = 0;
    unsigned key = 0;  // 0 = none

    // A key went down; returns whether the combination changed.
    bool KeyDown(unsigned vk);
    // A key went up; returns whether the combination changed.
    bool KeyUp(unsigned vk);
};

// "Ctrl + Shift + F5": Ctrl, Shift, Alt in this order, then the key.
std::string Text(const Combination& c);

}  // namespace cvnctl::keyfield
