// The notepad frame's measures without the window: its three heights,
// the clamp of a caption drag, the caption text and the scroll bar of a
// note window.
#pragma once

#include <cstdint>
#include <string>

#include "contact/notes/logic/notebuffer.h"

namespace notes {

struct NoteFrameHeights {
    int minimum = 0;  // twice the caption height
    int half = 0;     // minimum + (full - minimum) / 2
    int full = 0;     // the card's layout rectangle
};
NoteFrameHeights NoteFrameHeightsOf(int caption_height, int full);
// The top edge of a frame dragged to top with its bottom edge kept: the
// height stays between the minimum and the full height.
int NoteFrameClampTop(int top, int bottom, const NoteFrameHeights& h);

// "Notepad %d: %s" with the notepad counted from 1.
std::string NoteCaptionText(int notepad, const std::string& name);

// The note window's vertical scroll bar: maximum end limit / scale (1 when
// that is 0), position the caret line's start / scale.
struct NoteScrollBar {
    int32_t maximum = 1;
    int32_t position = 0;
};
NoteScrollBar NoteScrollBarOf(const NoteBuffer& b);
// The offset a thumb position seeks to.
int32_t NoteScrollTarget(const NoteBuffer& b, int32_t thumb);

}  // namespace notes
