// The cards among the frame's MDI children and their synchronisation.
#include "contact/card/registry.h"

#include <cstring>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbopen.h"
#include "contact/card/dbrepair.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/logic/cardtexts.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Finds the card windows among the frame's MDI children by walking the sibling chain, and applies
// change notices from other cards to a card. The walk's cursor lives in the frame state: a First
// call sets it and each Next call goes on from it, so two walks at once on one frame disturb each
// other. CardBroadcast sends a message to cards it collected beforehand. The receivers ignore a
// null record or another database, then patch the card's buffer where needed and repaint. The last
// functions tell the user who holds a record.
bool ClassIs(HWND window, const char* name) {
    char text[128];
    if (!window || !GetClassNameA(window, text, sizeof text)) return false;
    return lstrcmpiA(text, name) == 0;
}

// Returns `w` itself when it qualifies, so a caller that wants to move on must pass the next
// sibling, as CardEnumNext does.
HWND Skip(HWND w, HWND except) {
    while (w && (w == except || !CardIsCardWindow(w))) w = GetWindow(w, GW_HWNDNEXT);
    return w;
}

// Stores the result even when it is null, so after the end of a walk further Next calls keep
// giving null until CardEnumFirst starts again.
HWND Found(HWND frame, HWND w) {
    if (FrameState* s = GetFrameState(frame)) s->enumCursor = w;
    return w;
}

// A null handle matches no card, not even one without a database.
bool OnDatabase(HWND card, HDB db) { return db && DbSameDatabase(CardGetDatabase(card), db); }

// From `w` on, the next card on the database (and record).
HWND NextOn(HWND frame, HWND w, HWND except, HDB db, bool record, int32_t r, int32_t c) {
    // The step moves the frame's cursor too, so after a hit the cursor stands on the returned card
    // and a FindNext call resumes behind it.
    for (; w; w = CardEnumNext(frame, except))
        if (OnDatabase(w, db) && (!record || CardShowsRecord(w, r, c))) return w;
    return nullptr;
}

constexpr DWORD kNoticeStyle = CVNMB_OK | CVNMB_NOTICE;

void Notice(HWND card, DWORD help, const char* text) {
    CVNREFUSEDKEY();
    // The text goes in as an argument of "%s", so a percent sign in a holder's name is not read as
    // a format.
    _MESSAGEBOXHELP(card, Program().helpStack, help, kNoticeStyle, TextLoad(IDS_MESSAGE), "%s", text);
}

}  // namespace

bool CardIsPlainCard(HWND window) { return ClassIs(window, kCardClass); }
bool CardIsSpecialCard(HWND window) { return ClassIs(window, kSpecialCardClass); }
bool CardIsCardWindow(HWND window) { return CardIsPlainCard(window) || CardIsSpecialCard(window); }

HWND CardEnumFirst(HWND frame, HWND except) {
    HWND client = FrameGetClient(frame);
    return Found(frame, client ? Skip(GetWindow(client, GW_CHILD), except) : nullptr);
}

HWND CardEnumNext(HWND frame, HWND except) {
    FrameState* s = GetFrameState(frame);
    HWND at = s ? s->enumCursor : nullptr;
    // A cursor window destroyed since the last step has no sibling to follow, so the walk ends
    // here.
    if (!at || !IsWindow(at)) return Found(frame, nullptr);
    return Found(frame, Skip(GetWindow(at, GW_HWNDNEXT), except));
}

HWND CardFindOnDatabase(HWND frame, HWND except, HDB db) {
    return NextOn(frame, CardEnumFirst(frame, except), except, db, false, 0, 0);
}
HWND CardFindNextOnDatabase(HWND frame, HWND except, HDB db) {
    return NextOn(frame, CardEnumNext(frame, except), except, db, false, 0, 0);
}
HWND CardFindOnRecord(HWND frame, HWND except, HDB db, int32_t record, int32_t contact) {
    return NextOn(frame, CardEnumFirst(frame, except), except, db, true, record, contact);
}
HWND CardFindNextOnRecord(HWND frame, HWND except, HDB db, int32_t record, int32_t contact) {
    return NextOn(frame, CardEnumNext(frame, except), except, db, true, record, contact);
}

bool CardShowsRecord(HWND card, int32_t record, int32_t contact) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    // Contact 0 matches whichever contact is shown. With record 10 and contact 7 on the card, (10,
    // 0) and (10, 7) match, but (10, 3) does not.
    bool shows = b->recordAddress == record && (contact == 0 || b->contactAddress == contact);
    CardUnlockRecord(card);
    return shows;
}

LRESULT CardBroadcast(HWND frame, HWND except, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The cards are taken first: a receiver may enumerate, or close itself
    // when its database no longer opens.
    std::vector<HWND> cards;
    for (HWND c = CardEnumFirst(frame, except); c; c = CardEnumNext(frame, except)) cards.push_back(c);
    for (HWND c : cards)
        if (IsWindow(c)) SendMessageA(c, msg, wParam, lParam);
    return 0;
}

// --- receivers -------------------------------------------------------------------

void CardOnDatabaseChanged(HWND card, WPARAM, const CardConfigNotice* r) {
    if (!r || !OnDatabase(card, r->db)) return;
    CardPosition place;
    // The place must be taken before the reopen and is gone back to after it; if it could not be
    // read, the card is only refreshed.
    bool kept = CardGetPosition(card, &place);
    if (!CardReopenDatabase(CardGetFrame(card), card)) return;  // the card is gone
    if (kept) CardGotoPosition(card, place);
    CardRefreshAll(card);
}

void CardOnCountsChanged(HWND card, WPARAM, const SyncDatabase* r) {
    if (r && OnDatabase(card, r->db)) CardUpdateCounts(card);
}

void CardOnRecordRewritten(HWND card, WPARAM, const SyncRecordRewritten* r) {
    if (!r || !OnDatabase(card, r->db) || !CardShowsRecord(card, r->recordId, 0)) return;
    if (CardRecordBuffer* b = CardLockRecord(card)) {
        COPY_RECORDBUFFER(&b->record, &r->record);
        // A card on another contact of the same record keeps its own contact and takes over the
        // record only.
        if (r->contactId != 0 && b->contactAddress == r->contactId) COPY_CONTACTBUFFER(&b->contact, &r->contact);
        CardUnlockRecord(card);
    }
    CardRefreshRecord(card);
}

void CardOnRecordDeleted(HWND card, WPARAM, const SyncRecord* r) {
    if (!r || !OnDatabase(card, r->db)) return;
    // Only a card showing the deleted record is emptied, but the counts change for each card on
    // the database.
    if (CardShowsRecord(card, r->recordId, 0)) {
        CardClearRecord(card);
        CardRefreshRecord(card);
    }
    CardUpdateCounts(card);
}

void CardOnContactsChanged(HWND card, WPARAM, const SyncContactImage* r) {
    if (r && OnDatabase(card, r->db) && CardShowsRecord(card, r->recordId, 0)) CardRefreshRecord(card);
}

void CardOnContactRewritten(HWND card, WPARAM, const SyncContactImage* r) {
    if (!r || !OnDatabase(card, r->db) || !CardShowsRecord(card, r->recordId, 0)) return;
    // The contact image is copied only when this very contact is shown; the card is repainted in
    // either case.
    if (r->contactId != 0 && CardShowsRecord(card, r->recordId, r->contactId)) {
        if (CardRecordBuffer* b = CardLockRecord(card)) COPY_CONTACTBUFFER(&b->contact, &r->contact);
        CardUnlockRecord(card);
    }
    CardRefreshRecord(card);
}

void CardOnContactDeleted(HWND card, WPARAM, const SyncContact* r) {
    if (!r || !OnDatabase(card, r->db) || !CardShowsRecord(card, r->recordId, 0)) return;
    if (r->contactId != 0 && CardShowsRecord(card, r->recordId, r->contactId)) {
        if (CardRecordBuffer* b = CardLockRecord(card)) {
            // The deleted contact gives way to the record's primary one. Without a primary the
            // buffer is cleared and the address becomes 0, so no text of the deleted contact stays
            // on the card.
            uint32_t primary = READ_PRIMARYCONTACT(CardGetDatabase(card), &b->contact,
                                                   static_cast<uint32_t>(b->recordAddress));
            if (!primary) CLEAR_CONTACTBUFFER(&b->contact);
            b->contactAddress = static_cast<int32_t>(primary);
        }
        CardUnlockRecord(card);
    }
    CardRefreshRecord(card);
}

void CardOnPublicTagChanged(HWND card, WPARAM, const SyncTag* r) {
    if (!r || !OnDatabase(card, r->db) || !CardShowsRecord(card, r->recordId, 0)) return;
    // A nonzero tag of the notice is stored as 1, whatever its value.
    if (CardRecordBuffer* b = CardLockRecord(card)) b->record.tag = r->tag ? 1 : 0;
    CardUnlockRecord(card);
    CardRefreshRecord(card);
}

void CardOnUserTagChanged(HWND card, WPARAM, const SyncRecord* r) {
    // No buffer field is patched here, unlike for the public tag; the refresh alone has to bring
    // up the new state.
    if (r && OnDatabase(card, r->db) && CardShowsRecord(card, r->recordId, 0)) CardRefreshRecord(card);
}

void CardSayRecordInUse(HWND card) { Notice(card, 8105, TextLoad(IDS_IN_USE)); }

void CardSayRecordLockedBy(HWND card) {
    int32_t holder = 0;
    if (CardRecordBuffer* b = CardLockRecord(card)) holder = b->record.holder;
    CardUnlockRecord(card);
    char name[CVNWORLD_FULLNAME_SIZE] = "";
    // A failed lookup may leave text behind, so the name is emptied and the notice appears without
    // one.
    if (!USER_FULLNAME(holder, name)) name[0] = 0;
    char text[512];
    wsprintfA(text, TextLoad(IDS_IN_USE_BY), name);
    Notice(card, 8106, text);
}

}  // namespace contact
