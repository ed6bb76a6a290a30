/*
 * Plays key presses and releases into a Combination, with no window involved, and checks the
 * modifiers, the key and the display text that result.
 */
#include "controls/key_logic.h"

#include <gtest/gtest.h>

#include <vector>

namespace cvnctl::keyfield {
namespace {

struct Step {
    bool down;
    unsigned vk;
};

// Works on a copy and returns it, so each table row starts from an empty combination by default.
Combination Press(std::vector<Step> steps, Combination c = {}) {
    for (const Step& s : steps) s.down ? c.KeyDown(s.vk) : c.KeyUp(s.vk);
    return c;
}

TEST(KeyFieldLogic, CombinationsTable) {
    struct Case {
        std::vector<Step> steps;
        unsigned modifiers, key;
        const char* text;
    };
    // Once a key is set, another key alone changes nothing, but a new modifier starts over: after
    // Ctrl, A, Shift, B only Shift + B is left, although Ctrl was never released. 135 (F24) is the
    // last function key accepted.
    const Case cases[] = {
        {{{true, kVkControl}, {true, kVkShift}, {true, 116}}, 3, 116, "Ctrl + Shift + F5"},
        {{{true, kVkControl}, {false, kVkControl}}, 0, 0, ""},           // released without a key
        {{{true, kVkControl}, {true, 'A'}, {true, 'B'}}, kCtrl, 'A', "Ctrl + A"},
        {{{true, kVkControl}, {true, 'A'}, {true, kVkShift}, {true, 'B'}}, kShift, 'B', "Shift + B"},
        {{{true, kVkControl}, {true, 'A'}, {false, kVkControl}}, kCtrl, 'A', "Ctrl + A"},
        {{{true, '5'}}, 0, 0, ""},                                        // digits refused
        {{{true, 0x24}}, 0, 0, ""},                                       // Home refused
        {{{true, 135}}, 0, 135, "F24"},
        {{{true, 136}}, 0, 0, ""},
    };
    for (const auto& c : cases) {
        const Combination got = Press(c.steps);
        EXPECT_EQ(got.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(got.key, c.key) << c.text;
        EXPECT_EQ(Text(got), c.text);
    }
    EXPECT_EQ(Text({kAlt, 'Z'}), "Alt + Z");
    // The text order is fixed and does not follow the order of the flags.
    EXPECT_EQ(Text({kAlt | kCtrl | kShift, 'Q'}), "Ctrl + Shift + Alt + Q");
}

}  // namespace
}  // namespace cvnctl::keyfield
