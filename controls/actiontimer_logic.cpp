/*
 * Holds the arithmetic of the timer as pure functions without state: one group advances and limits
 * the milliseconds, the other turns them into a picture number or a text.
 */
#include "controls/actiontimer_logic.h"

#include <cstdio>

namespace cvnctl::actiontimer {

uint32_t Limit(uint64_t ms) { return ms >= kElapsedLimit ? 0 : static_cast<uint32_t>(ms); }

uint32_t Advance(uint32_t elapsed, uint64_t last, uint64_t now) {
    if (now <= last) return Limit(elapsed);
    // The sum is formed in 64 bits, so a long gap reaches Limit without wrapping at 2^32.
    return Limit(static_cast<uint64_t>(elapsed) + (now - last));
}

int HandIndex(uint32_t elapsed) {
    const uint32_t seconds = elapsed / 1000;
    const int s = static_cast<int>(seconds % 60 % 5);
    // Multiples of five seconds show 5, except at zero: 999 ms gives 0, 4999 gives 4, 5000 gives 5
    // and 6000 gives 1.
    if (s == 0) return seconds >= 1 ? 5 : 0;
    return s;
}

namespace {
// The limit keeps hours at 575 or less, so the text fits the buffer easily.
std::string Format(const char* form, uint32_t elapsed) {
    const uint32_t seconds = elapsed / 1000;
    char text[32];
    std::snprintf(text, sizeof text, form, static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}
}  // namespace

std::string PaintText(uint32_t elapsed) { return Format("%02u:%02u:%02u", elapsed); }
std::string ClipboardText(uint32_t elapsed) { return Format("%03u:%02u:%02u", elapsed); }

}  // namespace cvnctl::actiontimer
