// The owner-drawn colour lists of the Preferences pages (prefsdlg.h).
#include <windows.h>

#include "timemgr/settings/dialog/prefsdlg.h"
#include "timemgr/settings/prefsdlg_logic.h"

namespace timemgr {

namespace {

// Draws one item of an owner-drawn colour list straight from the DRAWITEMSTRUCT, keeping no state
// between calls. Each draw function first lets DrawGround paint the item's ground and the sample's
// frame, then fills the sample with the colour of the item's number, and ends with the focus
// rectangle. The geometry works on PrefRect, so rectangles are converted on the way in and out.
RECT ToRect(const PrefRect& r) { return {r.left, r.top, r.right, r.bottom}; }
PrefRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// An empty or inverted area is left out before a brush is made; the brush is freed as soon as it
// is used.
void Paint(HDC dc, const PrefRect& area, COLORREF colour) {
    if (area.right <= area.left || area.bottom <= area.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = ToRect(area);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The item's ground and the sample's frame (filled with fill, or the
// current brush when it is null); the frame, or none for no item.
bool DrawGround(const DRAWITEMSTRUCT* d, HBRUSH fill, PrefRect* frame) {
    FillRect(d->hDC, &d->rcItem, static_cast<HBRUSH>(GetStockObject(d->itemState & ODS_SELECTED ? BLACK_BRUSH : WHITE_BRUSH)));
    // An empty list sends item -1: it gets its ground but no sample, and frame stays unset.
    if (static_cast<int>(d->itemID) < 0) return false;
    *frame = PrefSwatchFrame(FromRect(d->rcItem));
    HGDIOBJ old = fill ? SelectObject(d->hDC, fill) : nullptr;
    Rectangle(d->hDC, frame->left, frame->top, frame->right, frame->bottom);
    // The caller's brush must leave the device context here, as PrefDrawLineColour deletes it
    // next.
    if (old) SelectObject(d->hDC, old);
    return true;
}

void DrawFocus(const DRAWITEMSTRUCT* d) {
    // DrawFocusRect inverts pixels, so it has to come last and just once; a second call would wipe
    // it out.
    if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

}  // namespace

void PrefMeasureSwatch(MEASUREITEMSTRUCT* item) {
    item->itemWidth = kPrefSwatchWidth;
    item->itemHeight = kPrefSwatchHeight;
}

void PrefDrawBackground(const DRAWITEMSTRUCT* d) {
    PrefRect frame;
    if (DrawGround(d, nullptr, &frame)) {
        const int item = static_cast<int>(d->itemID);
        Paint(d->hDC, PrefSwatchLightHalf(frame), PrefBackgroundColour(item, 0));
        Paint(d->hDC, PrefSwatchDarkHalf(frame), PrefBackgroundColour(item, 1));
    }
    DrawFocus(d);
}

void PrefDrawLineColour(const DRAWITEMSTRUCT* d) {
    // The line colour fills the frame itself, so the brush must exist before DrawGround; item -1
    // gets none.
    HBRUSH brush = static_cast<int>(d->itemID) >= 0 ? CreateSolidBrush(PrefLineColour(static_cast<int>(d->itemID))) : nullptr;
    PrefRect frame;
    DrawGround(d, brush, &frame);
    if (brush) DeleteObject(brush);
    DrawFocus(d);
}

void PrefDrawPaletteColour(const DRAWITEMSTRUCT* d) {
    PrefRect frame;
    if (DrawGround(d, nullptr, &frame)) Paint(d->hDC, PrefSwatchInside(frame), PrefPaletteColour(static_cast<int>(d->itemID)));
    DrawFocus(d);
}

}  // namespace timemgr
