// What the windows laid over a card from its bottom edge up (the notepad
// and the history frames) share: sizing over the bottom edge and the
// caption drag's focus rectangle on the screen.
#pragma once

#include <windows.h>

namespace contact {

// Moves the window to a height with its bottom edge kept.
void OverlaySizeTo(HWND window, int height);
// The start of a caption drag: the window takes the focus and the mouse,
// the cursor and the window rectangle (screen) are recorded, the rectangle
// drawn.
void OverlayBeginDrag(HWND window, POINT* start, RECT* rect);
// Erases or draws the drag rectangle (screen coordinates).
void OverlayDrawDragRect(const RECT& rect);
// Paints a tool strip under an overlay: the card's background colour with
// a line along the top edge in the context's pen.
void OverlayPaintStrip(HWND strip);
// The end: erases the rectangle, moves the window to it and lets the
// mouse go.
void OverlayEndDrag(HWND window, const RECT& rect);

}  // namespace contact
