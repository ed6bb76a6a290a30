#include "controls/button_logic.h"

#include <gtest/gtest.h>

#include <string>

namespace cvnctl::buttons {
namespace {

// Runs a gesture: 'd' down, 'i' move inside, 'o' move outside, 'U' up
// inside, 'u' up outside. Returns the notices in order.
std::string RunGesture(const std::string& gesture, bool notify, int* press_out = nullptr) {
    int press = kUp;
    std::string notices;
    for (char g : gesture) {
        Events e;
        switch (g) {
        case 'd': e = Down(press, notify); break;
        case 'i': e = Move(press, notify, true); break;
        case 'o': e = Move(press, notify, false); break;
        case 'U': e = Up(press, notify, true); break;
        case 'u': e = Up(press, notify, false); break;
        }
        if (e.pressed) notices += 'P';
        if (e.moved) notices += 'M';
        if (e.clicked) notices += 'C';
        if (e.released) notices += 'R';
        if (press_out) *press_out = press;
    }
    return notices;
}

TEST(ButtonLogic, GesturesTable) {
    struct { const char* gesture; bool notify; const char* notices; int press; } cases[] = {
        {"dU", false, "C", kUp},
        {"doiU", false, "C", kUp},     // out and back in: one click
        {"dou", false, "", kUp},       // released outside: no click
        {"do", false, "", kUp},        // popped up outside
        {"doi", false, "", kPressed},
        {"dU", true, "PCR", kUp},
        {"dou", true, "PMR", kUp},     // released outside: still released
        {"do", true, "PM", kPressed},  // notification mode keeps the pressed look
    };
    for (const auto& c : cases) {
        int press = -1;
        EXPECT_EQ(RunGesture(c.gesture, c.notify, &press), c.notices) << c.gesture << " " << c.notify;
        EXPECT_EQ(press, c.press) << c.gesture << " " << c.notify;
    }
}

TEST(ButtonLogic, Looks) {
    EXPECT_EQ(LookOf(true, kPressed, true), kDisabled);
    EXPECT_EQ(LookOf(false, kPressed, true), kDown);
    EXPECT_EQ(LookOf(false, kUp, true), kChecked);
    EXPECT_EQ(LookOf(false, kUp, false), kNormal);
}

}  // namespace
}  // namespace cvnctl::buttons
