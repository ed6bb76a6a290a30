// HALVORIXKEY: a field in which the user defines a shortcut key by pressing
// it. It shows the combination ("Ctrl + Shift + F5") and sends no
// notifications; the program reads the result with KEY_GETKEY.
#pragma once

#include <windows.h>

#define KEY_CLASS "HALVORIXKEY"

#define KEY_SETKEY (WM_USER + 1)  // lParam MAKELONG(modifiers, virtual key); no repaint
#define KEY_GETKEY (WM_USER + 2)  // returns MAKELONG(modifiers, virtual key)

#define KEY_MOD_SHIFT 1
#define KEY_MOD_CTRL  2
#define KEY_MOD_ALT   4

inline int KeyModifiers(LRESULT key) { return LOWORD(key); }
inline int KeyVirtualKey(LRESULT key) { return HIWORD(key); }
