/*
 * Derives the card's and the frame's rectangles by plain arithmetic, without keeping any state.
 * Font metrics become units first, the units give the layout rectangle and the grid cells, and
 * each cell is divided into label, value and button. The header strip and the list panes are
 * derived from the same layout rectangle under different pane flags. The hit test goes through
 * these same functions, so a change to one of them also moves the area that answers to the mouse.
 * The status panel and frame bars are worked out separately from the sizes handed in.
 */
#include "contact/card/logic/geometry.h"

namespace contact {

namespace {

CardRect Make(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

// Indicator slots: first cell and share of the free width (in 32nds).
constexpr int kSlotStart[kIndicatorSlots + 1] = {0, 1, 2, 3, 5, 7, 9, 11, 13, 15};
// The shares are offsets from the left, not gaps between neighbours: slots 0 to 2 stay packed at
// the left, and slot 8 takes the whole free width and so ends at the strip's right edge.
constexpr int kSlotShare[kIndicatorSlots] = {0, 0, 0, 5, 10, 14, 18, 28, 32};

// The product is cut to 16 bits before the division, so 300 x 300 counts as 24464, not 90000. A
// system metric of zero or less divides by 1.
uint16_t Scaled(int unit, int font, int system) {
    uint16_t product = static_cast<uint16_t>(static_cast<uint16_t>(unit) * static_cast<uint16_t>(font));
    uint16_t divisor = static_cast<uint16_t>(system > 0 ? system : 1);
    return static_cast<uint16_t>(product / divisor);
}

}  // namespace

// Each step truncates and the next builds on the truncated value, so the order of the divisions
// matters. With bx 8 and by 16: mx 6, my 16, a 4, gx 9 and gy 40.
CardUnits CardUnitsOf(const CardFontMetrics& m) {
    CardUnits u;
    u.bx = Scaled(m.dialogUnitX, m.fontMaxWidth, m.systemMaxWidth);
    u.by = Scaled(m.dialogUnitY, m.fontHeight, m.systemHeight);
    u.mx = static_cast<uint16_t>(3 * u.bx / 4);
    u.my = u.by;
    u.a = static_cast<uint16_t>(3 * u.mx / 4);
    u.gx = static_cast<uint16_t>(6 * u.mx / 4);
    u.gy = static_cast<uint16_t>(20 * u.my / 8);
    return u;
}

// Either list pane widens the card to 103 columns, and both together widen it no further. With gx
// 9, a 4, gy 40 and my 16 the narrow layout runs from 4 to 707 and the wide one from 4 to 923. The
// bottom is 362 with or without the header flag, which moves the top alone.
CardRect CardCalcLayoutRect(const CardUnits& u, int panes) {
    int columns = (panes & (kPaneContacts | kPaneKeywords)) ? 103 : 79;
    CardRect r;
    r.left = u.a;
    r.right = columns * u.gx - u.a;
    r.top = (panes & kPaneHeader) ? 0 : kHeaderHeight;
    r.bottom = kHeaderHeight + 8 * u.gy + 5 * u.my / 8;
    return r;
}

CardRect CardCalcWindowRect(const CardUnits& u, int panes, int frameX, int frameY) {
    CardRect r = CardCalcLayoutRect(u, panes);
    r.right += frameX;
    r.bottom += frameY;
    return r;
}

int PaneSlotWidth(const CardUnits& u, int slot) {
    if (slot == 2) return kTabThickness;
    if (slot == 3) return CardCalcLayoutRect(u, kPanesWhole).Width();
    return 0;
}

int PaneSlotHeight(const CardUnits& u, int slot) {
    if (slot == 2) return CardCalcLayoutRect(u, kPanesWhole).Height();
    if (slot == 3) return kTabThickness;
    return 0;
}

// The slots are placed by the layout's width and height, not by its right and bottom: with the
// wide layout from 4 to 923 the side tabs begin at 919.
CardRect PaneSlotRect(const CardUnits& u, int slot) {
    CardRect whole = CardCalcLayoutRect(u, kPanesWhole);
    if (slot == 2) return Make(whole.Width(), 0, PaneSlotWidth(u, 2), PaneSlotHeight(u, 2));
    if (slot == 3) return Make(0, whole.Height(), PaneSlotWidth(u, 3), PaneSlotHeight(u, 3));
    return {};
}

// Slot 1 adds nothing, so a layout 919 wide gives 919 + 20 = 939. The creation flags and the
// whole-layout flags both hold the three pane bits and so give the same rectangle.
int CardClientWidth(const CardUnits& u) {
    return PaneSlotWidth(u, 1) + PaneSlotWidth(u, 2) + CardCalcLayoutRect(u, kPanesAtCreation).Width();
}

int CardClientHeight(const CardUnits& u) {
    return PaneSlotHeight(u, 0) + PaneSlotHeight(u, 3) + CardCalcLayoutRect(u, kPanesAtCreation).Height();
}

// Columns count from the client's left edge, not from the layout's left margin, and row 0 begins
// right below the header.
CardRect FieldCell(const CardUnits& u, const Placement& p) {
    return Make(p.column * u.gx, kHeaderHeight + p.row * u.gy, p.width * u.gx, u.gy);
}

CardRect SeparatorRect(const CardUnits& u, const Separator& s) {
    return Make(s.column * u.gx, kHeaderHeight + s.row * u.gy, s.width * u.gx, u.gy);
}

CardRect LabelRect(const CardUnits& u, const CardRect& cell) {
    return {cell.left + u.mx, cell.top, cell.right - 2 * u.mx, cell.top + 9 * u.my / 8 - 1};
}

// With my 16 a cell is 40 high: the label takes its rows 0 to 16 and the value rows 20 to 37. A
// point between them is in the cell but in neither part.
CardRect ValueRect(const CardUnits& u, const CardRect& cell) {
    return {cell.left + u.mx, cell.top + 10 * u.my / 8, cell.right - u.mx, cell.bottom - u.my / 8};
}

// The button lies inside the value rectangle. Without one the empty rectangle contains no point,
// so the hit test needs no special case.
CardRect ButtonRect(const CardRect& value, bool hasButton) {
    if (!hasButton) return {};
    return {value.right - kFieldButton, value.top, value.right, value.bottom};
}

CardRect TextBoxRect(const CardRect& value, bool hasButton) {
    CardRect r = value;
    if (hasButton) r.right -= kFieldButton;
    return r;
}

// Without the header flag the layout begins at 32, so the strip above it runs from 0 to 32 at the
// narrow card's width.
CardRect HeaderStrip(const CardUnits& u) {
    CardRect r = CardCalcLayoutRect(u, 0);
    r.top -= kHeaderHeight;
    r.bottom = r.top + kHeaderHeight;
    return r;
}

CardRect IndicatorSlot(const CardUnits& u, int slot) {
    CardRect strip = HeaderStrip(u);
    if (slot < 0 || slot >= kIndicatorSlots) return strip;
    int free = strip.Width() - 15 * kIndicatorCell;
    CardRect r;
    // A strip from 4 to 707 leaves 703 - 390 = 313 free. Slot 3 then starts at 4 + 313 x 5 / 32 +
    // 3 x 26 = 130 and, two cells wide, ends at 182.
    r.left = strip.left + free * kSlotShare[slot] / 32 + kSlotStart[slot] * kIndicatorCell;
    r.right = r.left + (kSlotStart[slot + 1] - kSlotStart[slot]) * kIndicatorCell;
    r.top = strip.top + 3;
    r.bottom = r.top + kIndicatorCell;
    return r;
}

// The area lies between the right edge of the narrow layout and that of the wide one. With those
// at 707 and 923 and a 4 it runs from 715 to 915.
CardRect ListPaneArea(const CardUnits& u) {
    CardRect both = CardCalcLayoutRect(u, kPaneContacts | kPaneHeader);
    CardRect r;
    r.top = 3;
    r.bottom = both.bottom - 6 * u.my / 8;
    r.left = CardCalcLayoutRect(u, 0).right + 2 * u.a;
    r.right = both.right - 2 * u.a;
    return r;
}

// The pane must be exactly one of the two flags; a combination gives an empty rectangle. The
// halves stand 8 pixels apart.
CardRect ListPane(const CardUnits& u, int pane) {
    CardRect area = ListPaneArea(u);
    int h = area.Height();
    if (pane == kPaneContacts) return {area.left, area.top, area.right, area.top + h / 2 - 4};
    if (pane == kPaneKeywords) return {area.left, area.top + h / 2 + 4, area.right, area.bottom};
    return {};
}

CardRect ListPaneCaption(const CardRect& pane) { return {pane.left, pane.top, pane.right, pane.top + 18}; }
CardRect ListPaneList(const CardRect& pane) { return {pane.left, pane.top + 22, pane.right, pane.bottom}; }

CardRect ListPaneButton(const CardRect& pane) {
    CardRect c = ListPaneCaption(pane);
    return {c.left - 3, c.top, c.right + 1, c.bottom};
}

CardRect ListPaneBorder(const CardRect& list) {
    return {list.left - 1, list.top - 1, list.right + 1, list.bottom + 1};
}

// Tries the narrow layout below the header first, then the header strip with its indicators.
// Points over the list panes lie right of both and come back as outside. The hit record is written
// on each path, so it must not be null.
int CardHitTest(const CardUnits& u, const Placement* placements, int count, int side, const bool* hasButton,
                int x, int y, CardHit* hit) {
    CardHit h;
    if (CardCalcLayoutRect(u, 0).Contains(x, y)) {
        for (int i = 0; i < count; ++i) {
            CardRect cell = FieldCell(u, placements[i]);
            // The first placement that contains the point wins, so the order of the array decides
            // where cells overlap.
            if (!cell.Contains(x, y)) continue;
            // The kind stays a plain field even on the button; the button shows in the return
            // value alone, and onValue is true there as well.
            h.kind = kHitField;
            h.index = side;
            h.placement = i;
            CardRect value = ValueRect(u, cell);
            h.onLabel = LabelRect(u, cell).Contains(x, y);
            h.onValue = value.Contains(x, y);
            int field = placements[i].field;
            bool button = hasButton && field >= 0 && field < 76 && hasButton[field];
            *hit = h;
            return ButtonRect(value, button).Contains(x, y) ? kHitFieldButton : kHitField;
        }
        h.kind = kHitCard;
        *hit = h;
        return kHitCard;
    }
    if (!HeaderStrip(u).Contains(x, y)) {
        *hit = h;
        return kHitOutside;
    }
    for (int i = 0; i < kIndicatorSlots; ++i) {
        if (!IndicatorSlot(u, i).Contains(x, y)) continue;
        h.kind = kHitIndicator;
        h.index = i;
        *hit = h;
        return kHitIndicator;
    }
    h.kind = kHitHeader;
    *hit = h;
    return kHitHeader;
}

// With my 16 one row needs 59 pixels and two rows need 96.
int StatusPanelHeight(int size, int my) {
    if (size == 2) return 2 * (9 * my / 8) + 3 * my / 8 + my / 2 + 46;
    if (size == 1) return 3 * my / 8 + 9 * my / 8 + my / 2 + 27;
    return 0;
}

// The sections shown depend on the inset width W, which is the client width less 8, with steps at
// 200, 400, 530 and 640. The output rectangle is written only when the result is true.
bool StatusSectionRect(int section, int size, int clientWidth, int clientHeight, const CardUnits& u,
                       CardRect* out) {
    const int my = u.my, a = u.a;
    CardRect inset{4, 4, clientWidth - 4, clientHeight - 4};
    const int W = inset.Width(), R = inset.right;
    const int row1 = 3 * my / 8 + 4;
    // This equals row1 + rowHeight, so the two rows meet without a gap; with my 16 they begin at
    // 10 and 47. The three formulas have to change together.
    const int row2 = 9 * my / 8 + 3 * my / 8 + 23;
    const int rowHeight = 9 * my / 8 + 19;
    auto put = [&](int row, int left, int right) {
        *out = {left, row, right, row + rowHeight};
        return true;
    };
    if (section == 64 && (size == 1 || size == 2)) {
        *out = inset;
        return true;
    }
    if (size == 2) {
        switch (section) {
        case 1:
        case 2: {
            int left = a + 4;
            int right = W > 400 ? left + W / 3 : W > 200 ? left + W / 2 : R - a;
            return put(section == 1 ? row1 : row2, left, right);
        }
        case 4:
            if (W <= 200) return false;
            return put(row1, (W > 400 ? W / 3 : W / 2) + a + 4, R - a);
        // Above 530 the second row is divided in ninths: with W 600 and a 4 this section runs from
        // 208 to 341, the next to 474 and the last from there. From 401 to 530 section 16 is
        // dropped and this one takes a full third.
        case 8: {
            if (W <= 400) return false;
            int left = W / 3 + a + 4;
            return put(row2, left, left + (W > 530 ? 2 * W / 9 : W / 3));
        }
        case 16: {
            if (W <= 530) return false;
            int left = 5 * W / 9 + a + 4;
            return put(row2, left, left + 2 * W / 9);
        }
        case 32:
            if (W <= 200) return false;
            return put(row2, (W > 530 ? 7 * W / 9 : W > 400 ? 2 * W / 3 : W / 2) + a + 4, R - a - 4);
        default: return false;
        }
    }
    if (size == 1) {
        // Above 640 the row is divided in tenths: with W 800 and a 4 sections 2, 8, 16, 32 and 4
        // begin at 8, 248, 328, 408 and 488. Narrower panels drop 16 first, then 8, then 32, and
        // at 200 or less section 2 has the row to itself. Each left edge repeats the widths before
        // it, so a changed fraction must be changed in its neighbours too.
        switch (section) {
        case 2: {
            int left = a + 4;
            int right = W > 640   ? left + 3 * W / 10
                        : W > 400 ? left + W / 4
                        : W > 200 ? left + W / 2
                                  : R - a;
            return put(row1, left, right);
        }
        case 4:
            if (W <= 200) return false;
            return put(row1, (W > 640 ? 3 * W / 5 : W / 2) + a + 4, R - a);
        case 8: {
            if (W <= 530) return false;
            int left = (W > 640 ? 3 * W / 10 : W / 4) + a + 4;
            return put(row1, left, left + (W > 640 ? W / 10 : W / 8));
        }
        case 16: {
            if (W <= 640) return false;
            int left = 4 * W / 10 + a + 4;
            return put(row1, left, left + W / 10);
        }
        case 32: {
            if (W <= 400) return false;
            if (W > 640) {
                int left = 5 * W / 10 + a + 4;
                return put(row1, left, left + W / 10);
            }
            if (W > 530) {
                int left = 3 * W / 8 + a + 4;
                return put(row1, left, left + W / 8);
            }
            int left = W / 4 + a + 4;
            return put(row1, left, left + W / 4);
        }
        default: return false;
        }
    }
    return false;
}

// Bars are stacked from the bottom: status, panel, tabs. With H 600, T 30, S 20, P 96 and B 24
// they begin at 580, 484 and 460, and the client fills 30 to 460. The launch bar shares the status
// bar's strip and height.
FrameRects FrameLayoutRects(const FrameBars& b) {
    auto height = [](int h) { return h > 0 ? h : 0; };
    const int W = b.width, H = b.height, T = b.toolbar, S = b.status, B = b.tabs, L = b.launch, P = b.panel;
    FrameRects r;
    r.toolbar = Make(0, 0, W, T);
    r.launch = Make(0, H - S, L, S);
    r.status = Make(L, H - S, W - L, S);
    r.tabs = Make(0, H - P - B - S, W, B);
    r.panel = Make(0, H - P - S, W, P);
    // In a frame too low for its bars the client height becomes 0 instead of negative.
    r.client = Make(0, T, W, height(H - P - B - S - T));
    return r;
}

}  // namespace contact
