// Elapsed-time rules of the action timer, window-free.
#pragma once

#include <cstdint>
#include <string>

namespace cvnctl::actiontimer {

constexpr uint32_t kElapsedLimit = 2073600000u;  // 576 hours in milliseconds

// A time at or beyond 576 hours becomes 0.
uint32_t Limit(uint64_t ms);
// The elapsed time after a tick: adds the monotonic milliseconds between the
// last reading and now (nothing when the clock reads earlier).
uint32_t Advance(uint32_t elapsed, uint64_t last, uint64_t now);
// Which hand picture (0..5) shows the elapsed time: HAND0 only at zero, then
// HAND1 to HAND5, one step a second.
int HandIndex(uint32_t elapsed);
// "hh:mm:ss" for painting, "hhh:mm:ss" for the clipboard.
std::string PaintText(uint32_t elapsed);
std::string ClipboardText(uint32_t elapsed);

}  // namespace cvnctl::actiontimer
