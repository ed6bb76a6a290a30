// Console key records to the codes the PC keyboard BIOS gives: the
// character typed (code page 437), or the key's scan code x 256 in its plain,
// Shift, Ctrl or Alt form (0x4B00 Left, 0x7300 Ctrl+Left, 0x1E00 Alt+A).
// The event reader maps these codes further (Ctrl characters, Shift forms).
#pragma once

#include <cstdint>

#include "dbconvert/tui/backend.h"

namespace tui {

// Virtual keys the translation knows (the console's numbers).
namespace vk {
constexpr uint16_t kBack = 0x08, kTab = 0x09, kClear = 0x0C, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                   kMenu = 0x12, kPause = 0x13, kCapital = 0x14, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21,
                   kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
                   kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kLeftWin = 0x5B, kRightWin = 0x5C,
                   kApps = 0x5D, kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D,
                   kDecimal = 0x6E, kDivide = 0x6F, kF1 = 0x70, kF10 = 0x79, kF11 = 0x7A, kF12 = 0x7B,
                   kNumLock = 0x90, kScroll = 0x91, kLeftShift = 0xA0, kRightMenu = 0xA5, kOem1 = 0xBA,
                   kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE, kOem2 = 0xBF,
                   kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD, kOem7 = 0xDE;
}  // namespace vk

// Shift, Ctrl, Alt, the locks and the Windows keys: they give no code.
bool IsModifierKey(uint16_t virtualKey);

// The BIOS code of a key-down record, -1 when the key gives none.
int BiosKeyCode(const TuiInputRecord& record);

// PC keyboard scan code of a letter A to Z.
uint8_t LetterScanCode(char letter);

}  // namespace tui

namespace tui {
// AltGr: Ctrl and Alt down with the character they make.
bool IsAltGr(const TuiInputRecord& record);
}  // namespace tui
