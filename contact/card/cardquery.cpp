// Card geometry from the card font, the side layout of a card, and the
// small queries on cards and on the frame's MDI children.
#include <windows.h>

#include "contact/card/card.h"
#include "contact/card/fieldedit.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "platform/cvnmacro.h"
#include "platform/cvnworld.h"

namespace contact {

// A slot number becomes a byte offset into the window's extra bytes: slot 3 lies at 24 with 8-byte
// words and at 12 with 4-byte ones. The window class has to reserve room for all slots. A null
// card reads as 0, which many callers rely on.
LONG_PTR CardWord(HWND card, CardSlot slot) {
    return card ? GetWindowLongPtrA(card, slot * static_cast<int>(sizeof(LONG_PTR))) : 0;
}

void SetCardWord(HWND card, CardSlot slot, LONG_PTR value) {
    if (card) SetWindowLongPtrA(card, slot * static_cast<int>(sizeof(LONG_PTR)), value);
}

CardUnits CardUnitsNow() {
    ContactProgram& p = Program();
    // The system font is measured once. A height of 0 means not yet measured, and the result stays
    // in the program state for later calls.
    if (p.systemMetrics.tmHeight == 0) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        GetTextMetricsA(dc, &p.systemMetrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    LONG base = GetDialogBaseUnits();
    CardFontMetrics m;
    // GetDialogBaseUnits packs the horizontal unit in the low word and the vertical one in the
    // high word.
    m.dialogUnitX = LOWORD(base);
    m.dialogUnitY = HIWORD(base);
    m.fontMaxWidth = p.metrics[kFontA].tmMaxCharWidth;
    m.fontHeight = p.metrics[kFontA].tmHeight;
    m.systemMaxWidth = p.systemMetrics.tmMaxCharWidth;
    m.systemHeight = p.systemMetrics.tmHeight;
    return CardUnitsOf(m);
}

// --- layouts ---------------------------------------------------------------------

void CardBuildLayout(HWND card) {
    // Replaces the tables of all sides with the built-in layout of the card's level. sideCount
    // stays 0 while they are filled and is set last, since the other functions accept a side only
    // when it is below that count. Pointers into the old placement vectors are invalid afterwards.
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return;
    for (SideTables& side : b->sides) side = SideTables{};
    b->sideCount = 0;
    const int level = static_cast<int>(CardWord(card, kSlotLevel));
    const int sides = SidesOfLevel(level);
    for (int s = 0; s < sides; ++s) {
        SideLayout layout = BuiltinSide(level, s);
        b->sides[s].placements.assign(layout.placements, layout.placements + layout.count);
        b->sides[s].bars.assign(layout.bars, layout.bars + layout.barCount);
    }
    b->sideCount = static_cast<int16_t>(sides);
}

// An invalid side or a missing record buffer counts as 0 placements, so callers can loop over the
// result without checking the side themselves.
int CardPlacementCount(HWND card, int side) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || side < 0 || side >= b->sideCount) return 0;
    return static_cast<int>(b->sides[side].placements.size());
}

int CardSeparatorCount(HWND card, int side) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || side < 0 || side >= b->sideCount) return 0;
    return static_cast<int>(b->sides[side].bars.size());
}

// Returns a copy, which stays valid when the layout is rebuilt. A bad side or index, including the
// -1 of an unset cursor, gives a default Placement.
Placement CardGetFieldPlacement(HWND card, int side, int index) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || side < 0 || side >= b->sideCount || index < 0 ||
        index >= static_cast<int>(b->sides[side].placements.size()))
        return Placement{};
    return b->sides[side].placements[static_cast<size_t>(index)];
}

Separator CardGetSeparator(HWND card, int side, int index) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || side < 0 || side >= b->sideCount || index < 0 ||
        index >= static_cast<int>(b->sides[side].bars.size()))
        return Separator{};
    return b->sides[side].bars[static_cast<size_t>(index)];
}

// The cursors of the four sides lie in consecutive slots from kSlotCursor0, so side 2 is
// kSlotCursor0 + 2. Other sides give -1 instead of reading a neighbouring slot.
int CardGetSideCursor(HWND card, int side) {
    if (side < 0 || side > 3) return -1;
    return static_cast<int>(CardWord(card, static_cast<CardSlot>(kSlotCursor0 + side)));
}

void CardSetSideCursor(HWND card, int side, int index) {
    if (side >= 0 && side <= 3) SetCardWord(card, static_cast<CardSlot>(kSlotCursor0 + side), index);
}

// --- hit test ----------------------------------------------------------------------

int CardHitTestAt(HWND card, int x, int y, CardHit* hit) {
    // Gathers what the geometry test needs. With no valid side it still runs, with no placements,
    // and without a header every field counts as having no button. The placement pointer aims into
    // the side's vector, so the layout must not change before the test is done.
    CardRecordBuffer* b = CardLockRecord(card);
    const int side = static_cast<int>(CardWord(card, kSlotSide));
    bool buttons[kFieldCount] = {};
    const Placement* placements = nullptr;
    int count = 0;
    if (b && side >= 0 && side < b->sideCount) {
        placements = b->sides[side].placements.data();
        count = static_cast<int>(b->sides[side].placements.size());
        if (const cvndb::DbHeader* h = CardLockHeader(card)) {
            for (int f = 0; f < kFieldCount; ++f) buttons[f] = FieldHasButton(*h, f);
            CardUnlockHeader(card);
        }
    }
    return CardHitTest(CardUnitsNow(), placements, count, side, buttons, x, y, hit);
}

bool CardFieldAtPoint(HWND card, int x, int y, Placement* out) {
    CardHit hit;
    if (CardHitTestAt(card, x, y, &hit) != kHitField) return false;
    // For a field hit, hit.index is the side and hit.placement the index on it. Callers that want
    // just the yes or no may pass null for `out`.
    if (out) *out = CardGetFieldPlacement(card, hit.index, hit.placement);
    return true;
}

// --- queries -----------------------------------------------------------------------

int CardGetKind(HWND card) { return static_cast<int>(CardWord(card, kSlotKind)); }
bool CardIsViewMode(HWND card) { return CardGetKind(card) == kChildCardView; }
// Editing is a range of kinds, so the edit kinds must keep consecutive numbers between the first
// and the last.
bool CardIsEditing(HWND card) {
    int k = CardGetKind(card);
    return k >= kChildCardEditFirst && k <= kChildCardEditLast;
}
bool CardShowsDetails(HWND card) {
    int k = CardGetKind(card);
    return k == kChildCardView || CardIsEditing(card);
}

HDB CardGetDatabase(HWND card) {
    // The window is checked first, because the same slot offset in a window of another class would
    // be cast to a database handle.
    if (!CardIsCardWindow(card)) return nullptr;
    return reinterpret_cast<HDB>(CardWord(card, kSlotDatabase));
}

int CardGetCurrentField(HWND card) {
    int side = static_cast<int>(CardWord(card, kSlotSide));
    return CardGetFieldPlacement(card, side, CardGetSideCursor(card, side)).field;
}

bool CardHasRecord(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && b->recordAddress != 0;
}

bool CardHasContact(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && b->recordAddress != 0 && b->contactAddress != 0;
}

namespace {

// An unrestricted card has no hidden or protected fields. On a restricted one a missing header or
// a field number out of range counts as having the attribute, so in doubt the field stays closed.
bool FieldAttributeForCard(HWND card, int field, uint8_t attribute) {
    if (!CardWord(card, kSlotRestricted)) return false;
    const cvndb::DbHeader* h = CardLockHeader(card);
    bool set = !h || field < 0 || field >= kFieldCount || (h->config.fields[field].attributes & attribute);
    CardUnlockHeader(card);
    return set;
}

// Another card of the frame on the same record for which `busy` holds.
template <class Busy>
bool RecordBusyElsewhere(HWND card, Busy busy) {
    // Walks the frame's cards on the same database and record address and stops at the first for
    // which `busy` holds.
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    HWND frame = CardGetFrame(card);
    HDB db = CardGetDatabase(card);
    for (HWND c = CardFindOnRecord(frame, card, db, b->recordAddress, 0); c;
         c = CardFindNextOnRecord(frame, card, db, b->recordAddress, 0))
        if (busy(c)) return true;
    return false;
}

}  // namespace

bool FieldIsHiddenForCard(HWND card, int field) { return FieldAttributeForCard(card, field, kAttrHidden); }
bool FieldIsProtectedForCard(HWND card, int field) { return FieldAttributeForCard(card, field, kAttrProtected); }

bool CardIsRecordEditedElsewhere(HWND card) {
    // Any kind other than plain view counts as edited, so a card showing its notepad or history
    // blocks as well.
    return RecordBusyElsewhere(card, [](HWND c) { return CardGetKind(c) != kChildCardView; });
}

bool CardIsRecordTimedElsewhere(HWND card) {
    return RecordBusyElsewhere(card, [](HWND c) { return CardWord(c, kSlotActionRunning) != 0; });
}

HWND CardGetFrame(HWND window) {
    // Two steps up: the parent of a card is the MDI client, and the parent of that is the frame. A
    // null on the way gives null.
    HWND parent = window ? GetParent(window) : nullptr;
    return parent ? GetParent(parent) : nullptr;
}

HWND FrameGetClient(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s ? s->mdiClient : nullptr;
}

void CardActivate(HWND card) {
    if (HWND client = GetParent(card)) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(card), 0);
}

int CardCount(HWND frame) {
    int n = 0;
    for (HWND c = CardEnumFirst(frame, nullptr); c; c = CardEnumNext(frame, nullptr))
        if (CardIsPlainCard(c)) ++n;
    return n;
}

// Leaves whatever mode the card is in through the closing function of that mode and passes on its
// result. A kind that matches none of the cases has nothing to end and gives true.
bool CardEndActiveMode(HWND card) {
    int kind = CardGetKind(card);
    if (kind >= kChildCardEditFirst && kind <= kChildCardEditLast) return CardEndEditMode(card, 1);
    if (kind == kChildNotepad)
        return NoteCloseNotepad(reinterpret_cast<HWND>(CardWord(card, kSlotNotepad)), 1);
    if (kind == kChildHistory) return HistoryCloseWindow(reinterpret_cast<HWND>(CardWord(card, kSlotHistory)));
    return true;
}

std::string FrameFormatUserName() {
    int32_t user = CURRENT_USER();
    char name[CVNWORLD_LOGIN_SIZE] = "";
    // The checks run from left to right, so the name is looked up only for a nonzero user. A login
    // name of abc gives " #abc#", while no user, a failed lookup or an empty name gives an empty
    // text.
    if (!user || !USER_NAME(user, name) || !name[0]) return std::string();
    return std::string(" #") + name + "#";
}

void FrameCascadeCards(HWND frame) {
    if (HWND client = FrameGetClient(frame)) SendMessageA(client, WM_MDICASCADE, 0, 0);
    // The event is recorded even when the frame has no client window to send the message to.
    MacroRecordEvent(1012, "");
}

void FrameArrangeIcons(HWND frame) {
    if (HWND client = FrameGetClient(frame)) SendMessageA(client, WM_MDIICONARRANGE, 0, 0);
    MacroRecordEvent(1013, "");
}

// Shifts the rectangle by the screen position of the client origin: with the origin at (100,50),
// (10,10,30,20) becomes (110,60,130,70). `in` may be the same rectangle as *out, as the new value
// is complete before it is assigned.
void CardClientToScreenRect(HWND card, RECT* out, const RECT& in) {
    POINT origin = {0, 0};
    ClientToScreen(card, &origin);
    *out = {in.left + origin.x, in.top + origin.y, in.right + origin.x, in.bottom + origin.y};
}

}  // namespace contact
