// Painting a card: the labels and values of the current side with their
// buttons, the separator bars, the list-pane borders and the indicators of
// the header strip. Each field part is drawn through a memory picture.
#include <windows.h>

#include <cstring>
#include <string>

#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/logic/fieldeditor.h"
#include "controls/cvnctl_actiontimer.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Indicator sets of the program's bitmaps (startup order).
enum IndicatorSet { kSetTag = 0, kSetUserTag, kSetLink, kSetList, kSetNext, kSetPrevious, kSetField, kSetDate };
// These values are picture numbers within a set, passed straight to IndicatorBitmap, so they must
// follow the order of the bitmaps. The button sets reuse 0 and 2 as bare numbers for at rest and
// pressed.
enum IndicatorState { kOn = 0, kOff = 2, kNoRecord = 3 };
// Bit flags: PaintFields tests each part with &, and kPaintBoth is 1 | 2 = 3.
enum PaintParts { kPaintValues = 1, kPaintLabels = 2, kPaintBoth = 3 };

RECT ToRect(const CardRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
CardRect FromRect(const RECT& r) { return CardRect{r.left, r.top, r.right, r.bottom}; }

COLORREF Colour(int index) { return Program().colours[index]; }

void Fill(HDC dc, const CardRect& r, COLORREF colour) {
    RECT rr = ToRect(r);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rr, brush);
    DeleteObject(brush);
}

void FillBack(HDC dc, const CardRect& r) {
    RECT rr = ToRect(r);
    FillRect(dc, &rr, Program().cardBrush);
}

// LineTo leaves out the end point of a segment, so the last point of the list stays unpainted.
// Callers either choose a point one pixel further or let the next line start there.
void Line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    bool first = true;
    for (POINT p : points) {
        if (first) MoveToEx(dc, p.x, p.y, nullptr);
        else LineTo(dc, p.x, p.y);
        first = false;
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A part of the card drawn off screen: a memory picture of the rectangle,
// filled with the card background, copied to the target at the end.
class MemoryPicture {
public:
    // The members are initialised in declaration order. rect_ has to come before dc_, because
    // CREATEMEMDC is given its address while dc_ is being set.
    MemoryPicture(HDC target, const CardRect& r) : rect_(ToRect(r)), dc_(CREATEMEMDC(&mem_, target, &rect_)) {
        FillBack(dc_, r);
    }
    // The copy to the target happens here, so whatever is drawn becomes visible when the object
    // goes out of scope. The copy has to come before the memory picture is deleted.
    ~MemoryPicture() {
        BITBLTMEMDC(&mem_);
        DELETEMEMDC(&mem_);
    }
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;
    HDC dc() const { return dc_; }

private:
    RECT rect_;
    MEMDCSTATE mem_;
    HDC dc_;
};

// Text drawn transparently in a font and colour; the DC's own come back.
class TextInk {
public:
    // Each call returns the previous setting, which the destructor puts back. The object must
    // therefore end before its DC does, as it does for a local declared after the MemoryPicture.
    TextInk(HDC dc, HFONT font, COLORREF colour)
        : dc_(dc), font_(SelectObject(dc, font)), mode_(SetBkMode(dc, TRANSPARENT)), colour_(SetTextColor(dc, colour)) {}
    ~TextInk() {
        SetTextColor(dc_, colour_);
        SetBkMode(dc_, mode_);
        SelectObject(dc_, font_);
    }
    TextInk(const TextInk&) = delete;
    TextInk& operator=(const TextInk&) = delete;

private:
    HDC dc_;
    HGDIOBJ font_;
    int mode_;
    COLORREF colour_;
};

// What painting a card needs, taken once per paint.
struct PaintState {
    HWND card;
    CardUnits u;
    CardRecordBuffer* b;
    const cvndb::DbHeader* h;
    int side;
    int kind;
    bool restricted;
    bool record;
    int caretPlacement;  // the placement whose value the editor holds, -1 none
    // Filled by FieldMapPointers over the buffer's shown record and contact, and usable until
    // DropState unmaps it.
    FieldValues values;
};

bool IsSortField(const PaintState& s, int field) {
    return SearchModeOf(*s.b) == kSearchSortField && SearchFieldOf(*s.b) == field;
}

// The label of the sort field is painted inverted: the label colour becomes the ground and the
// card background colour becomes the ink. A searchable field also gets a small triangle in front
// of its name.
void PaintLabel(HDC dc, const PaintState& s, const CardRect& cell, int field) {
    CardRect r = LabelRect(s.u, cell);
    if (r.Empty()) return;
    FillBack(dc, r);
    COLORREF label = Colour(FieldInContact(field) ? kClrCardName2 : kClrCardName1);
    bool high = IsSortField(s, field);
    if (high) Fill(dc, r, label);
    CardRect text = r;
    if (FieldIsSearchable(*s.h, field)) {
        // With r.left = 10 and r.top = 20 the corners are (10,21), (16,27) and (10,33). The text
        // then starts at 17, just right of the tip.
        POINT tri[3] = {{r.left, r.top + 1}, {r.left + 6, r.top + 7}, {r.left, r.top + 13}};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
        HGDIOBJ oldBrush = SelectObject(dc, white);
        HGDIOBJ oldPen = SelectObject(dc, grey);
        Polygon(dc, tri, 3);
        // The old pen and brush go back into the DC first, since a GDI object must not be deleted
        // while it is selected.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(grey);
        DeleteObject(white);
        text.left += 7;
    }
    TextInk ink(dc, Program().fonts[kFontA], high ? Colour(kClrCardBack) : label);
    RECT tr = ToRect(text);
    const char* name = s.h->config.fields[field].name;
    // The length is limited to the size of the name array, so a name that fills it without a
    // closing zero is not read past its end.
    DrawTextA(dc, name, static_cast<int>(strnlen(name, sizeof s.h->config.fields[field].name)), &tr,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

// The button counts as enabled when the card has a record or is being edited and the field is
// neither hidden nor protected for this card. A disabled button is drawn up even when the caller
// asks for pressed.
void DrawButton(HDC dc, HWND card, int field, const CardRect& r, bool up) {
    Fill(dc, r, RGB(192, 192, 192));
    bool enabled = (CardHasRecord(card) || CardIsEditing(card)) && !FieldIsHiddenForCard(card, field) &&
                   !FieldIsProtectedForCard(card, field);
    if (!enabled) up = true;
    HBITMAP bmp = IndicatorBitmap(FieldIsDate(field) ? kSetDate : kSetField, enabled ? 0 : 1);
    // Pressing moves the picture one pixel right and down. For r.left = 100 and r.top = 50 it is
    // placed at (101,50) when up and at (102,51) when pressed.
    RECT at = {r.left + (up ? 1 : 2), r.top + (up ? 0 : 1), r.left + (up ? 1 : 2) + kFieldButton,
               r.top + (up ? 0 : 1) + kFieldButton};
    if (bmp) DRAWBITMAP(dc, bmp, &at);
    RECT outline = ToRect(r);
    FrameRect(dc, &outline, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    if (up) {
        // Raised look: white along the top and left, grey along the bottom and right. The white
        // line stops short of (L + 1, B - 2), and the grey one begins on exactly that pixel.
        Line(dc, RGB(255, 255, 255), {{R - 3, T + 1}, {L + 1, T + 1}, {L + 1, B - 2}});
        Line(dc, RGB(128, 128, 128), {{L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T}});
    } else {
        Line(dc, RGB(128, 128, 128), {{R - 2, T + 1}, {L + 1, T + 1}, {L + 1, B - 1}});
    }
}

// Gives the stored value as it may be shown. On a restricted card a hidden field reads "..."
// unless it is open for editing. An empty hidden field stays empty, so the dots also tell that
// there is a value.
std::string ValueText(const PaintState& s, int field) {
    std::string text;
    if (FieldIsDate(field)) {
        char date[CVN_TEXT_MAX];
        text = STRDATE(s.values.Day(field), date, DATE_FORM_LONG);
    } else {
        text = s.values.Text(field);
    }
    bool open = CardIsEditing(s.card) && s.b->editPermissions[field];
    if (s.restricted && !text.empty() && !open && (s.h->config.fields[field].attributes & kAttrHidden))
        return "...";
    return text;
}

// The editor's selection drawn again in the highlight colours.
void PaintSelection(HDC dc, const FieldEditorState& e, int x, const CardRect& tb, const RECT& clip) {
    // Runs while the caller's TextInk is active, so the widths below are measured in the font the
    // value was drawn with.
    if (!EditorHasSelection(e)) return;
    const int a = SelectionStart(e), b = SelectionEnd(e);
    // Both widths are measured from the start of the text. With x = 10, before.cx = 30 and upto.cx
    // = 54 the highlight spans 40 to 64.
    SIZE before = {0, 0}, upto = {0, 0};
    GetTextExtentPoint32A(dc, e.text, a, &before);
    GetTextExtentPoint32A(dc, e.text, b, &upto);
    RECT span = {x + before.cx, tb.top + 1, x + upto.cx, tb.bottom - 1};
    // A selection can reach beyond the visible part of a scrolled text. Cutting the span to the
    // clip keeps the highlight off the button and the frame.
    IntersectRect(&span, &span, &clip);
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    const COLORREF oldInk = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    const int fontHeight = Program().metrics[kFontB].tmHeight;
    ExtTextOutA(dc, x + before.cx, tb.top + (tb.Height() - fontHeight) / 2 + 1, ETO_CLIPPED | ETO_OPAQUE, &span,
                e.text + a, static_cast<UINT>(b - a), nullptr);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldInk);
}

// With `caret` set the text comes from the editor's buffer instead of the record, so typing that
// is not yet stored is shown, together with its scroll position and selection.
void PaintValue(HDC dc, const PaintState& s, const CardRect& cell, int field, bool caret) {
    CardRect box = ValueRect(s.u, cell);
    if (box.Empty()) return;
    RECT br = ToRect(box);
    FillBack(dc, box);
    const bool contact = FieldInContact(field);
    bool open = CardIsEditing(s.card) && s.b->editPermissions[field];
    COLORREF fill, ink;
    // An open field takes the edit colours, and being open needs both an editing card and
    // permission for this very field. A field without permission on an editing card falls through
    // to the later cases.
    if (open) {
        fill = Colour(contact ? kClrContactFldEdit : kClrCardFldEdit);
        ink = GetSysColor(COLOR_WINDOWTEXT);
    } else if (s.kind == 3 || s.kind == 4) {
        fill = Colour(kClrCardBack);
        ink = Colour(kClrCardInfo);
    } else {
        fill = Colour(contact ? kClrContactFldView : kClrCardFldView);
        ink = Colour(kClrCardInfo);
    }
    Fill(dc, box, fill);
    SINKRECT(dc, &br);
    const bool button = FieldHasButton(*s.h, field);
    // A repaint draws the button up in every case. The pressed look comes from CardDrawFieldButton
    // alone and is lost with the next paint of the value.
    if (button) DrawButton(dc, s.card, field, ButtonRect(box, true), true);

    std::string text = caret ? std::string(s.b->editor.text, EditorLength(s.b->editor)) : ValueText(s, field);
    CardRect tb = TextBoxRect(box, button);
    RECT clip = {tb.left + 1, tb.top, tb.right - 1, tb.bottom};
    TextInk textInk(dc, Program().fonts[kFontB], ink);
    int fontHeight = Program().metrics[kFontB].tmHeight;
    // Centres the line and moves it down by one pixel: a box with top 40 and height 20 and a font
    // height of 16 give 40 + 2 + 1 = 43. PaintSelection uses the same formula, and the two must
    // stay equal or the highlighted text would jump.
    int y = tb.top + (tb.Height() - fontHeight) / 2 + 1;
    // The scroll is in pixels. With tb.left = 100 and a scroll of 30 the text starts at 71, and
    // the clip, which begins at 101, cuts off its first 30 pixels.
    int x = tb.left + 1 - (caret ? s.b->editor.scroll : 0);
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(text.size()), nullptr);
    if (caret) PaintSelection(dc, s.b->editor, x, tb, clip);
}

// Collects the state and keeps the header locked on success, so each true result needs one
// DropState. On false the header has already been unlocked and the caller just returns.
bool TakeState(HWND card, PaintState* s) {
    s->card = card;
    s->b = CardLockRecord(card);
    s->h = CardLockHeader(card);
    s->side = static_cast<int>(CardWord(card, kSlotSide));
    // The side is checked against sideCount because PaintFields indexes the side tables with it
    // unchecked. A card whose layout is not built has a count of 0 and fails here.
    if (!s->b || !s->h || s->side < 0 || s->side >= s->b->sideCount) {
        if (s->h) CardUnlockHeader(card);
        return false;
    }
    s->u = CardUnitsNow();
    s->kind = CardGetKind(card);
    s->restricted = CardWord(card, kSlotRestricted) != 0;
    s->record = s->b->recordAddress != 0;
    // The value -1 matches no placement index, so outside editing no field is drawn from the
    // editor.
    s->caretPlacement = CardIsEditing(card) ? CardGetSideCursor(card, s->side) : -1;
    FieldMapPointers(&s->b->shownRecord, &s->b->shownContact, &s->values);
    return true;
}

// The counterpart of a successful TakeState. Neither s->values nor s->h may be used after it.
void DropState(PaintState* s) {
    FieldUnmapPointers(&s->b->shownRecord, &s->b->shownContact, &s->values);
    CardUnlockHeader(s->card);
}

void PaintFields(HWND card, HDC dc, const CardRect* clip, int parts) {
    PaintState s;
    if (!TakeState(card, &s)) return;
    const SideTables& side = s.b->sides[s.side];
    for (size_t i = 0; i < side.placements.size(); ++i) {
        const Placement& p = side.placements[i];
        CardRect cell = FieldCell(s.u, p);
        // Cells outside the clip are skipped before a memory picture is made for them.
        if (clip && !cell.Meets(*clip)) continue;
        // The field number indexes the header's field table and the permission array, so a
        // placement without a valid field is left out here.
        if (p.field < 0 || p.field >= kFieldCount) continue;
        // The part painted goes through a memory picture of its own: the
        // whole cell, the label alone or the value alone.
        CardRect part = parts == kPaintBoth    ? cell
                        : parts == kPaintLabels ? LabelRect(s.u, cell)
                                                : ValueRect(s.u, cell);
        // Lives for one pass of the loop, and its destructor copies the part to dc at the end of
        // that pass. The painters keep using card coordinates on it.
        MemoryPicture picture(dc, part);
        if (parts & kPaintLabels) PaintLabel(picture.dc(), s, cell, p.field);
        if (parts & kPaintValues)
            PaintValue(picture.dc(), s, cell, p.field, static_cast<int>(i) == s.caretPlacement);
    }
    // The bars are strips of card background drawn straight on the target. They come after the
    // fields, so they stay on top where they touch a cell.
    for (const Separator& bar : side.bars) {
        CardRect r = SeparatorRect(s.u, bar);
        if (!clip || r.Meets(*clip)) FillBack(dc, r);
    }
    DropState(&s);
}

void PaintPanes(HWND card, HDC dc) {
    const CardUnits u = CardUnitsNow();
    const int panes = static_cast<int>(CardWord(card, kSlotPanes));
    for (int pane : {kPaneContacts, kPaneKeywords}) {
        // kSlotPanes holds a set of bits, and a pane whose bit is clear gets no border.
        if (!(panes & pane)) continue;
        RECT r = ToRect(ListPaneBorder(ListPaneList(ListPane(u, pane))));
        SINKRECT(dc, &r);
    }
    // Painting also sets the enabled state of the lists and their buttons: they work only on a
    // card in view mode that has a record. A change of mode or record therefore has to repaint the
    // pane area to take effect on them.
    bool enable = CardHasRecord(card) && CardIsViewMode(card);
    for (CardSlot slot : {kSlotContactsList, kSlotKeywordsList, kSlotContactsButton, kSlotKeywordsButton})
        if (HWND w = reinterpret_cast<HWND>(CardWord(card, slot))) EnableWindow(w, enable);
}

void DrawIndicator(HDC dc, const CardUnits& u, int slot, int set, int state) {
    RECT r = ToRect(IndicatorSlot(u, slot));
    if (HBITMAP bmp = IndicatorBitmap(set, state)) DRAWBITMAP(dc, bmp, &r);
}

// The indicators whose slots the clip reaches (all without a clip).
void PaintIndicators(HWND card, HDC dc, const CardRect* clip) {
    HDB db = CardGetDatabase(card);
    if (!db) return;
    const CardUnits u = CardUnitsNow();
    // Each slot is tested by itself, which also spares the keyword and appointment lookups below
    // when their indicators are not being painted.
    auto reached = [&](int slot) { return !clip || IndicatorSlot(u, slot).Meets(*clip); };
    CardRecordBuffer* b = CardLockRecord(card);
    const bool record = b && b->recordAddress != 0;
    // The record test comes first in the condition because b may be null. When it is, `record` is
    // false and b is not read.
    if (reached(0)) DrawIndicator(dc, u, 0, kSetTag, !record ? kNoRecord : b->shownRecord.tag ? kOn : kOff);
    if (reached(1)) {
        // Without a user keyword the indicator shows off, and the database is not searched.
        const std::string& name = Program().userKeyword;
        bool tagged = record && !name.empty() &&
                      FIND_RECORDKEYWORD(db, static_cast<uint32_t>(b->recordAddress), name.c_str());
        DrawIndicator(dc, u, 1, kSetUserTag, !record ? kNoRecord : tagged ? kOn : kOff);
    }
    if (reached(2)) {
        bool linked = record && CardWord(card, kSlotLevel) && CardHasAppointmentLink(card);
        DrawIndicator(dc, u, 2, kSetLink, !record ? kNoRecord : linked ? kOn : kOff);
    }
    // Slot 3 is covered by a child window, so it gets a message to show its start or stop face
    // instead of a picture drawn here.
    if (reached(3))
        if (HWND timer = reinterpret_cast<HWND>(CardWord(card, kSlotActionTimer)))
            SendMessageA(timer, record ? ACT_SHOWSTART : ACT_SHOWSTOP, 0, 0);
    if (reached(4)) DrawIndicator(dc, u, 4, kSetPrevious, CardWord(card, kSlotPrevPressed) ? 2 : 0);
    if (reached(5)) DrawIndicator(dc, u, 5, kSetList, 0);
    if (reached(6)) DrawIndicator(dc, u, 6, kSetNext, CardWord(card, kSlotNextPressed) ? 2 : 0);
}

// UpdateWindow makes the paint happen before this returns, so callers must have stored the new
// state first. With a rectangle the background is not erased, as the painters fill what they
// cover; without one the whole window is erased.
void Invalidate(HWND card, const CardRect* r, bool whenIconic) {
    if (!card || (!whenIconic && IsIconic(card))) return;
    if (r) {
        RECT rr = ToRect(*r);
        InvalidateRect(card, &rr, FALSE);
    } else {
        InvalidateRect(card, nullptr, TRUE);
    }
    UpdateWindow(card);
}

CardRect FieldArea() { return CardCalcLayoutRect(CardUnitsNow(), 0); }

// The value rectangle of the first placement of the current side that holds
// the field.
bool FieldValueRect(HWND card, int field, CardRect* out) {
    // Looks at the current side alone. A field that is placed on another side gives false, and
    // CardRepaintField then does nothing.
    int side = static_cast<int>(CardWord(card, kSlotSide));
    for (int i = 0, n = CardPlacementCount(card, side); i < n; ++i) {
        Placement p = CardGetFieldPlacement(card, side, i);
        if (p.field != field) continue;
        *out = ValueRect(CardUnitsNow(), FieldCell(CardUnitsNow(), p));
        return true;
    }
    return false;
}

}  // namespace

// A null clip paints everything. Otherwise fields, panes and indicators are each tested against
// the clip.
void CardPaint(HWND card, HDC dc, const RECT* clip) {
    CardRect c = clip ? FromRect(*clip) : CardRect{};
    const CardUnits u = CardUnitsNow();
    PaintFields(card, dc, clip ? &c : nullptr, kPaintBoth);
    CardRect panes = ListPaneArea(u);
    // The list borders lie outside the pane area, so it is widened by 2 pixels on both sides: 200
    // to 300 becomes 198 to 302. The repaint functions for the panes use the same margin.
    panes.left -= 2;
    panes.right += 2;
    if (!clip || panes.Meets(c)) PaintPanes(card, dc);
    if (!clip || HeaderStrip(u).Meets(c)) PaintIndicators(card, dc, clip ? &c : nullptr);
}

void CardRepaint(HWND card) {
    CardMarkNotepadTabs(card);
    Invalidate(card, nullptr, true);
}

// Marks the header strip, the panes and the fields, then updates once, so the three areas arrive
// in a single paint.
void CardRepaintRecord(HWND card) {
    if (!card) return;
    const CardUnits u = CardUnitsNow();
    CardRect panes = ListPaneArea(u);
    panes.left -= 2;
    panes.right += 2;
    RECT parts[] = {ToRect(HeaderStrip(u)), ToRect(panes), ToRect(FieldArea())};
    for (const RECT& r : parts) InvalidateRect(card, &r, FALSE);
    CardMarkNotepadTabs(card);
    UpdateWindow(card);
}

void CardRepaintPanes(HWND card) {
    CardRect area = ListPaneArea(CardUnitsNow());
    area.left -= 2;
    area.right += 2;
    Invalidate(card, &area, true);
}

void CardRepaintIndicators(HWND card) {
    CardMarkNotepadTabs(card);
    CardRect strip = HeaderStrip(CardUnitsNow());
    Invalidate(card, &strip, true);
}

void CardRepaintValues(HWND card) {
    CardRect area = FieldArea();
    Invalidate(card, &area, false);
}

void CardRepaintFieldValues(HWND card) {
    CardRect area = FieldArea();
    Invalidate(card, &area, false);
}

void CardRepaintField(HWND card, int field) {
    CardRect r;
    if (FieldValueRect(card, field, &r)) Invalidate(card, &r, false);
}

void CardRepaintAllFields(HWND card) {
    CardRect area = FieldArea();
    Invalidate(card, &area, false);
}

// The pressed state goes into the card's slot before the repaint, because PaintIndicators reads it
// from there. It also survives later paints that way.
void CardDrawPrevButton(HWND card, bool pressed) {
    SetCardWord(card, kSlotPrevPressed, pressed ? 1 : 0);
    CardRect r = IndicatorSlot(CardUnitsNow(), 4);
    Invalidate(card, &r, false);
}

void CardDrawNextButton(HWND card, bool pressed) {
    SetCardWord(card, kSlotNextPressed, pressed ? 1 : 0);
    CardRect r = IndicatorSlot(CardUnitsNow(), 6);
    Invalidate(card, &r, false);
}

// Draws directly and stores nothing: PaintIndicators draws this slot in state 0, so the next paint
// of the strip releases the button.
void CardDrawListIndicator(HWND card, int state) {
    if (!card || IsIconic(card) || !CardGetDatabase(card)) return;
    HDC dc = GetDC(card);
    DrawIndicator(dc, CardUnitsNow(), 5, kSetList, state ? 2 : 0);
    ReleaseDC(card, dc);
}

// `placement` is an index into the current side, not a field number. The pressed look is drawn
// straight on the window and is not kept.
void CardDrawFieldButton(HWND card, int placement, bool pressed) {
    int side = static_cast<int>(CardWord(card, kSlotSide));
    Placement p = CardGetFieldPlacement(card, side, placement);
    if (!card || IsIconic(card)) return;
    CardUnits u = CardUnitsNow();
    CardRect r = ButtonRect(ValueRect(u, FieldCell(u, p)), true);
    HDC dc = GetDC(card);
    DrawButton(dc, card, p.field, r, !pressed);
    ReleaseDC(card, dc);
}

void CardSetCaption(HWND card) {
    std::string title = CardTitleText(DbGetDescription(card), DbGetFileName(card));
    SetWindowTextA(card, title.c_str());
}

}  // namespace contact
