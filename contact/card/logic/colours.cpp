/*
 * Holds the table of colour settings with their defaults and reads a setting's text into a colour.
 * The parser takes one number at a time from a shared position and falls back to the default where
 * a number is unusable.
 */
#include "contact/card/logic/colours.h"

#include <cstddef>

namespace contact {

// The order must follow ColourIndex, which indexes this table.
const ColourKey kColourKeys[kColourCount] = {
    {"sClrCardBack", {192, 192, 192}},      {"sClrCardName1", {0, 32, 96}},
    {"sClrCardName2", {128, 0, 32}},        {"sClrCardInfo", {0, 0, 0}},
    {"sClrCardFldEdit", {255, 255, 180}},   {"sClrCardFldView", {255, 255, 255}},
    {"sClrContactFldEdit", {63, 255, 255}}, {"sClrContactFldView", {130, 255, 255}},
    {"sClrTabDetails", {255, 0, 0}},        {"sClrTabDetailsTxt", {255, 255, 255}},
    {"sClrTabNotes", {192, 192, 192}},      {"sClrTabNotesTxt", {0, 0, 0}},
    {"sClrTabHistory", {128, 128, 0}},      {"sClrTabHistoryTxt", {0, 0, 0}},
    {"sClrTabSide1", {255, 0, 0}},          {"sClrTabSideTxt1", {255, 255, 255}},
    {"sClrTabSide2", {255, 255, 0}},        {"sClrTabSideTxt2", {0, 0, 0}},
    {"sClrTabSide3", {0, 255, 255}},        {"sClrTabSideTxt3", {0, 0, 0}},
    {"sClrTabSide4", {0, 255, 0}},          {"sClrTabSideTxt4", {0, 0, 0}},
};

namespace {

// Reads the next number of the text: optional blanks, an optional sign and
// digits. False when there is none or it lies outside 0..255.
bool NextComponent(std::string_view text, size_t* pos, uint8_t* out) {
    size_t i = *pos;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    size_t start = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Stops growing past 999, so a long run of digits cannot overflow, yet all its digits are
        // still consumed.
        if (value < 1000) value = value * 10 + (text[i] - '0');
        ++i;
    }
    *pos = i;
    // The position has already moved past a number out of range, so the next call reads the one
    // after it.
    if (i == start || negative || value > 255) return false;
    *out = static_cast<uint8_t>(value);
    return true;
}

}  // namespace

Rgb ParseColour(std::string_view text, Rgb fallback) {
    size_t pos = 0;
    Rgb c = fallback;
    // A bad red drops the whole text, which is how "-1 -1 -1" yields the default. "10 -1 30" keeps
    // 10 and 30 and takes only green from the default; "10,20,30" stops at the comma and keeps
    // only red.
    if (!NextComponent(text, &pos, &c.red)) return fallback;
    if (!NextComponent(text, &pos, &c.green)) c.green = fallback.green;
    if (!NextComponent(text, &pos, &c.blue)) c.blue = fallback.blue;
    return c;
}

}  // namespace contact
