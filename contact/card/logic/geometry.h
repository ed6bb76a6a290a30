// Every rectangle of a card, computed from the card font's metrics, the
// pane flags and the side layout; the hit test; the rectangles of the
// status panel's sections and of the frame's bars. Window-free: the
// metrics are handed in.
#pragma once

#include <cstdint>

#include "contact/card/logic/layouts.h"

namespace contact {

// Right and bottom lie outside, as in a Windows rectangle.
struct CardRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Meets(const CardRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const CardRect&) const = default;
};

// What the units come from: the system's dialog base units, and the
// maximum character width and height of the card font and the system font.
struct CardFontMetrics {
    int dialogUnitX = 0, dialogUnitY = 0;
    int fontMaxWidth = 0, fontHeight = 0;
    int systemMaxWidth = 0, systemHeight = 0;
};

// Units in unsigned 16-bit arithmetic: scaled base units (bx, by), margin
// unit (mx, my), a = 3mx/4 and the grid cell (gx, gy).
struct CardUnits {
    uint16_t bx = 0, by = 0, mx = 0, my = 0, a = 0, gx = 0, gy = 0;
};
CardUnits CardUnitsOf(const CardFontMetrics& m);

constexpr int kHeaderHeight = 32;
constexpr int kIndicatorCell = 26;
constexpr int kFieldButton = 18;
constexpr int kTabThickness = 20;
constexpr int kIndicatorSlots = 9;

// Pane flags of a card: bit 0 contacts pane, bit 1 keywords pane, bit 2 the
// layout rectangle includes the header strip; 15 at creation.
constexpr int kPaneContacts = 1;
constexpr int kPaneKeywords = 2;
constexpr int kPaneHeader = 4;
constexpr int kPanesAtCreation = 15;
// What the notepad and history views lay out with.
constexpr int kPanesWhole = 255;

CardRect CardCalcLayoutRect(const CardUnits& u, int panes);
// The card window for the pane flags: the layout rectangle grown by the
// window's frame (frameX across, frameY down: caption and borders).
CardRect CardCalcWindowRect(const CardUnits& u, int panes, int frameX, int frameY);
// Pane slots 0 top, 1 left, 2 right (side tabs), 3 bottom (view tabs);
// only 2 and 3 exist.
int PaneSlotWidth(const CardUnits& u, int slot);
int PaneSlotHeight(const CardUnits& u, int slot);
CardRect PaneSlotRect(const CardUnits& u, int slot);
// The card's client size at creation: the slots around the layout.
int CardClientWidth(const CardUnits& u);
int CardClientHeight(const CardUnits& u);

CardRect FieldCell(const CardUnits& u, const Placement& p);
CardRect SeparatorRect(const CardUnits& u, const Separator& s);
CardRect LabelRect(const CardUnits& u, const CardRect& cell);
CardRect ValueRect(const CardUnits& u, const CardRect& cell);
// The button: the right 18 pixels of the value; empty without a button.
CardRect ButtonRect(const CardRect& value, bool hasButton);
// Where the value's text goes: the value less the button.
CardRect TextBoxRect(const CardRect& value, bool hasButton);

CardRect HeaderStrip(const CardUnits& u);
// Indicator slot 0-8 of the header strip; 9 or more: the whole strip.
CardRect IndicatorSlot(const CardUnits& u, int slot);

// The two list panes: 1 contacts, 2 keywords.
CardRect ListPaneArea(const CardUnits& u);
CardRect ListPane(const CardUnits& u, int pane);
CardRect ListPaneCaption(const CardRect& pane);
CardRect ListPaneList(const CardRect& pane);
CardRect ListPaneButton(const CardRect& pane);
CardRect ListPaneBorder(const CardRect& list);

// Hit test of a point of the card's client area.
enum CardHitCode : int {
    kHitOutside = -1,
    kHitField = 0,
    kHitIndicator = 3,
    kHitCard = 4,
    kHitHeader = 6,
    kHitFieldButton = 7,
};
struct CardHit {
    int kind = kHitOutside;  // the code
    int index = -1;          // the side for a field, the indicator, -1 the header
    int placement = -1;
    bool onLabel = false;
    bool onValue = false;
};
// hasButton: 76 flags by field number.
int CardHitTest(const CardUnits& u, const Placement* placements, int count, int side, const bool* hasButton,
                int x, int y, CardHit* hit);

// Status panel: its height for a panel size (0 none, 1 one row, 2 two
// rows), and the rectangle of a section (1 database path, 2 details, 4
// appointments, 8 next alarm, 16 tasks, 32 mail, 64 the whole panel) for
// the panel's client size; false when the section is not shown.
int StatusPanelHeight(int size, int my);
bool StatusSectionRect(int section, int size, int clientWidth, int clientHeight, const CardUnits& u,
                       CardRect* out);

// The frame's children for a client area W x H and the bars' sizes: tool
// bar height T, status bar height S, tab strip height B, launch bar width L
// and status panel height P (0 for a bar that is not shown).
struct FrameBars {
    int width = 0, height = 0;
    int toolbar = 0, status = 0, tabs = 0, launch = 0, panel = 0;
};
struct FrameRects {
    CardRect toolbar, launch, status, tabs, panel, client;
};
FrameRects FrameLayoutRects(const FrameBars& bars);

}  // namespace contact
