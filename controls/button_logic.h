// Press, drag and release of the push button and the bitmap button,
// window-free: what each mouse event does to the button's look and which
// notices it sends.
#pragma once

namespace cvnctl::buttons {

constexpr int kUp = 0, kPressed = 2;

// Looks at painting time.
enum Look { kNormal = 0, kDisabled = 1, kDown = 2, kChecked = 3 };
Look LookOf(bool disabled, int press, bool checked);

struct Events {
    bool repaint = false;
    bool pressed = false;   // BTNN_PRESSED (notification mode)
    bool moved = false;     // BTNN_MOVED (notification mode)
    bool clicked = false;   // BN_CLICKED
    bool released = false;  // BTNN_RELEASED (notification mode), after BN_CLICKED
};

// The left button went down on the button.
Events Down(int& press, bool notify);
// The mouse moved while the button holds the capture.
Events Move(int& press, bool notify, bool inside);
// The left button went up while the button holds the capture.
Events Up(int& press, bool notify, bool inside);

}  // namespace cvnctl::buttons
