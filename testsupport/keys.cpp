// Keyboard state and key sequences.
#include "testsupport/testsupport.h"

namespace testsupport {
namespace {

// Sets the calling thread's keyboard state and sends key messages straight to a window procedure,
// so handlers that ask GetKeyState see the modifiers a test names. SendKey holds them through a
// KeyboardState until its last message has returned, and TypeText turns characters into such key
// presses. The state set belongs to the calling thread, so the window should live in that thread
// for the modifiers to count.
void Hold(BYTE* state, int vk, bool down) {
    state[vk] = down ? 0x80 : 0;
}

void ApplyModifiers(BYTE* state, unsigned modifiers) {
    Hold(state, VK_SHIFT, modifiers & kShift);
    Hold(state, VK_LSHIFT, modifiers & kShift);
    Hold(state, VK_CONTROL, modifiers & kCtrl);
    Hold(state, VK_LCONTROL, modifiers & kCtrl);
    Hold(state, VK_MENU, modifiers & kAlt);
    Hold(state, VK_LMENU, modifiers & kAlt);
    // A right-hand key still marked down would contradict the modifiers asked for, so these are
    // cleared every time.
    Hold(state, VK_RSHIFT, false);
    Hold(state, VK_RCONTROL, false);
    Hold(state, VK_RMENU, false);
}

}  // namespace

void SetModifiers(unsigned modifiers) {
    BYTE state[256];
    GetKeyboardState(state);
    ApplyModifiers(state, modifiers);
    SetKeyboardState(state);
}

KeyboardState::KeyboardState(unsigned modifiers) {
    GetKeyboardState(saved_);
    Set(modifiers);
}

KeyboardState::~KeyboardState() { SetKeyboardState(saved_); }

void KeyboardState::Set(unsigned modifiers) { SetModifiers(modifiers); }

LPARAM KeyLParam(UINT vk, bool up, bool alt) {
    UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) & 0xFF;
    // Repeat count 1 in the low word, scan code from bit 16: Enter, scan 0x1C, gives 0x001C0001,
    // and 0xC01C0001 on release.
    LPARAM l = 1 | (static_cast<LPARAM>(scan) << 16);
    if (alt) l |= static_cast<LPARAM>(1) << 29;
    if (up) l |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    return l;
}

void SendKey(HWND hwnd, UINT vk, unsigned modifiers, char ch) {
    KeyboardState held(modifiers);
    bool alt = modifiers & kAlt;
    SendMessageA(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyLParam(vk, false, alt));
    if (ch) {
        SendMessageA(hwnd, alt ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(ch),
                     KeyLParam(vk, false, alt));
    }
    SendMessageA(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyLParam(vk, true, alt));
}

void TypeText(HWND hwnd, const std::string& text) {
    for (char c : text) {
        SHORT scan = VkKeyScanA(c);
        UINT vk = scan == -1 ? 0 : LOBYTE(scan);
        unsigned mods = (scan != -1 && (HIBYTE(scan) & 1)) ? kShift : kNoModifiers;
        // A character the keyboard layout has no key for (scan -1) goes as a bare WM_CHAR.
        if (vk) {
            SendKey(hwnd, vk, mods, c);
        } else {
            SendMessageA(hwnd, WM_CHAR, static_cast<unsigned char>(c), 1);
        }
    }
}

}  // namespace testsupport
