/*
 * Turns mouse events into a new press value, which the caller keeps and passes by reference, and
 * into flags for repainting and notices; LookOf then picks the look, with disabled before pressed
 * and pressed before checked.
 */
#include "controls/button_logic.h"

namespace cvnctl::buttons {

Look LookOf(bool disabled, int press, bool checked) {
    if (disabled) return kDisabled;
    if (press == kPressed) return kDown;
    return checked ? kChecked : kNormal;
}

Events Down(int& press, bool notify) {
    Events e;
    press = kPressed;
    e.repaint = true;
    e.pressed = notify;
    return e;
}

Events Move(int& press, bool notify, bool inside) {
    Events e;
    if (notify) {
        e.moved = true;  // the look stays pressed while dragging
        return e;
    }
    const int now = inside ? kPressed : kUp;
    // A move that stays on one side of the edge needs no repaint.
    e.repaint = now != press;
    press = now;
    return e;
}

Events Up(int& press, bool notify, bool inside) {
    Events e;
    if (press == kPressed) {
        press = kUp;
        e.repaint = true;
    }
    e.clicked = inside;
    e.released = notify;
    return e;
}

}  // namespace cvnctl::buttons
