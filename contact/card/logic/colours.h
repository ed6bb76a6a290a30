// The colour settings of the contact program: keys, defaults and the
// reading of a value "red green blue" (three decimal numbers separated by
// blanks), without windows.
#pragma once

#include <cstdint>
#include <string_view>

namespace contact {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct ColourKey {
    const char* key;
    Rgb fallback;
};

constexpr int kColourCount = 22;
extern const ColourKey kColourKeys[kColourCount];

// Index of each colour in kColourKeys.
enum ColourIndex : int {
    kClrCardBack = 0,
    kClrCardName1,
    kClrCardName2,
    kClrCardInfo,
    kClrCardFldEdit,
    kClrCardFldView,
    kClrContactFldEdit,
    kClrContactFldView,
    kClrTabDetails,
    kClrTabDetailsTxt,
    kClrTabNotes,
    kClrTabNotesTxt,
    kClrTabHistory,
    kClrTabHistoryTxt,
    kClrTabSide1,
    kClrTabSideTxt1,
    kClrTabSide2,
    kClrTabSideTxt2,
    kClrTabSide3,
    kClrTabSideTxt3,
    kClrTabSide4,
    kClrTabSideTxt4,
};

// The key's default text, which yields the default colour.
constexpr char kColourDefaultText[] = "-1 -1 -1";

// Reads a colour value. A first number that is missing or outside 0..255
// gives the default colour; a second or third number that is missing or
// outside 0..255 takes that component of the default.
Rgb ParseColour(std::string_view text, Rgb fallback);

}  // namespace contact
