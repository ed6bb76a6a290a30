// The edit buttons, the bookmark, the kept place and search state, and the
// state block of macros.
#include "contact/card/bookmarks.h"

#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/records/records.h"

namespace contact {

// If the second button fails, the first stays with its handle in its card slot, so
// CardRemoveEditButtons can still destroy it.
bool CardCreateEditButtons(HWND card, int which) {
    const CardUnits u = CardUnitsNow();
    const struct {
        int bit, id, text, slot;
        CardSlot word;
    } buttons[] = {{1, IDOK, IDS_OK, 7, kSlotOk}, {2, IDCANCEL, IDS_CANCEL, 8, kSlotCancel}};
    for (const auto& b : buttons) {
        if (!(which & b.bit)) continue;
        // Created hidden and without size; font and place are set before it is shown, so it does
        // not appear half finished. For a child window the menu argument is the control's id.
        HWND button = CreateWindowExA(0, "BUTTON", TextLoad(b.text), WS_CHILD, 0, 0, 0, 0, card,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), Program().instance, nullptr);
        if (!button) return false;
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(Program().fonts[kFontA]), FALSE);
        const CardRect r = IndicatorSlot(u, b.slot);
        MoveWindow(button, r.left, r.top, r.Width(), r.Height(), FALSE);
        ShowWindow(button, SW_SHOWNA);
        SetCardWord(card, b.word, reinterpret_cast<LONG_PTR>(button));
    }
    return true;
}

// 3 is bit 1 for OK plus bit 2 for Cancel.
bool CardAddEditButtons(HWND card) { return CardCreateEditButtons(card, 3); }

void CardRemoveEditButtons(HWND card) {
    for (CardSlot word : {kSlotOk, kSlotCancel}) {
        if (HWND button = reinterpret_cast<HWND>(CardWord(card, word))) DestroyWindow(button);
        // Clearing the slot leaves no stale handle behind, so a second call does nothing.
        SetCardWord(card, word, 0);
    }
}

bool CardSaveSearchState(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    CardPosition place;
    // The place is read first; if that fails, the state kept earlier stays whole.
    if (!b || !CardGetPosition(card, &place)) return false;
    SaveSearchState(*b, place);
    return true;
}

bool CardRestoreSearchState(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    std::memcpy(b->search, b->keptSearch, sizeof b->search);
    // Going to the place works from a copy and not from the field in the record buffer. The same
    // holds in CardRestorePosition.
    const CardPosition place = b->keptPlace;
    const bool r = CardGotoPosition(card, place);
    CardRefreshAll(card);
    return r;
}

bool CardSavePosition(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && CardGetPosition(card, &b->keptPlace);
}

bool CardRestorePosition(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    const CardPosition place = b->keptPlace;
    return CardGotoPosition(card, place);
}

bool CardGetState(HWND card, uint8_t* block) {
    CardRecordBuffer* b = CardLockRecord(card);
    CardPosition place;
    if (!b || !block) return false;
    const bool r = CardGetPosition(card, &place);
    GetStateBlock(*b, place, block);
    return r;
}

bool CardSetState(HWND card, const uint8_t* block, size_t size) {
    CardRecordBuffer* b = CardLockRecord(card);
    // The block is checked before anything is taken from it, so a refused one leaves the card's
    // search state unchanged.
    if (!b || !StateBlockIsSound(block, size)) return false;
    PutStateSearch(*b, block);
    return CardGotoPosition(card, GetCardPosition(block + CardStateBlockLayout::Position::offset));
}

bool CardShowPosition(HWND card, const CardPosition& position) {
    const bool r = CardGotoPosition(card, position);
    // The search follows only if the card reached the position; the record is redrawn either way.
    if (r) SearchGotoRecordCard(card, position.record, position.contact);
    CardRefreshRecord(card);
    return r;
}

bool CardPlaceBookmark(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    // A null header stands for both failures, no record buffer and no header, so one test covers
    // them.
    cvndb::DbHeader* h = b ? CardLockHeader(card) : nullptr;
    if (!h) return false;
    h->config.bookmark_record = b->recordAddress;
    h->config.bookmark_contact = b->contactAddress;
    // Written while the header is still locked, after both halves of the bookmark are set, so
    // record and contact are stored together.
    DbWriteHeader(card);
    CardUnlockHeader(card);
    MacroRecordEvent(1140, "*");
    return true;
}

bool CardGotoBookmark(HWND card) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) return false;
    // The path may fill its array without a closing zero, so its length is bounded by the array.
    // It is copied into the string before the header is unlocked.
    CardPosition place{std::string(h->path, strnlen(h->path, sizeof h->path)), h->config.bookmark_record,
                       h->config.bookmark_contact};
    CardUnlockHeader(card);
    const bool r = CardShowPosition(card, place);
    MacroRecordEvent(1141, "*");
    DdeAdviseFieldChange(card, -1);
    return r;
}

}  // namespace contact
