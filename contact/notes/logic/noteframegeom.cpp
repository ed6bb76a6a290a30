// The notepad frame's measures (noteframegeom.h).
#include "contact/notes/logic/noteframegeom.h"

#include <algorithm>

namespace notes {

// Turns caption heights and buffer offsets into plain numbers and text, so that drawing the scroll
// bar and seeking from its thumb use the same scale.
NoteFrameHeights NoteFrameHeightsOf(int caption_height, int full) {
    NoteFrameHeights h;
    h.minimum = 2 * caption_height;
    // A full height below the minimum is raised to it: caption 20 and full 30 give 40 for all
    // three heights.
    h.full = std::max(full, h.minimum);
    h.half = h.minimum + (h.full - h.minimum) / 2;
    return h;
}

int NoteFrameClampTop(int top, int bottom, const NoteFrameHeights& h) {
    if (bottom - top > h.full) return bottom - h.full;
    if (bottom - top < h.minimum) return bottom - h.minimum;
    return top;
}

std::string NoteCaptionText(int notepad, const std::string& name) {
    return "Notepad " + std::to_string(notepad + 1) + ": " + name;
}

NoteScrollBar NoteScrollBarOf(const NoteBuffer& b) {
    NoteScrollBar s;
    int32_t scale = NoteBufferScrollScale(b);
    // An end limit of -1 or 0 gives 1; a positive one smaller than the scale divides to 0, which
    // the next line raises.
    s.maximum = b.end_limit > 0 ? b.end_limit / scale : 1;
    if (s.maximum == 0) s.maximum = 1;
    s.position = (b.window_start + static_cast<int32_t>(NoteBufferCaretLineStart(b))) / scale;
    return s;
}

int32_t NoteScrollTarget(const NoteBuffer& b, int32_t thumb) { return thumb * NoteBufferScrollScale(b); }

}  // namespace notes
