// The notes window's window-free rules: its measures and the edit's place
// from the font's line height, the date title's text and colour, where the
// moon picture and a holiday's text go in the title band, and whether a
// selection is one.
#pragma once

#include <cstdint>
#include <string>

#include "timemgr/views/logic/layout.h"

namespace timemgr {

// The edit holds at most this many characters: with its NUL they fit the
// 30,000-byte buffer the notes move through.
constexpr int kNotesTextMax = 29999;

struct NotesMeasures {
    int lineHeight = 0;   // text height + external leading
    int titleHeight = 0;  // lineHeight + 5
    int height = 0;       // the window's own: title + five lines + 12
};
NotesMeasures NotesMeasuresOf(int text_height, int external_leading);
// The edit inside a client area W x H.
Place NotesEditPlace(const NotesMeasures& m, int width, int height);

// "Friday January 5, 1990"; empty for day 0.
std::string NotesTitleText(int32_t day);
// Red on a Sunday, blue on a Saturday, else black (COLORREF values).
uint32_t NotesTitleColour(int32_t day);

// The title band from `left` to `right`: the moon picture after a date
// text `text_width` wide, and the holiday text `holiday_width` wide,
// right-aligned, only where it fits.
struct NotesBand {
    int moonX = -1;         // -1: no room for the picture
    int holidayLeft = 0;    // the band's left edge for the holiday text
    bool holidayFits = false;
};
NotesBand NotesBandOf(int left, int right, int text_width, int holiday_width);

// A selection from `start` to `end` of the edit is one only when it holds
// a character: a caret alone is none.
inline bool NotesHasSelection(uint32_t start, uint32_t end) { return start != end; }

}  // namespace timemgr
