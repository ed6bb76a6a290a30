// Record and contact operations of the cards (see recordops.h).
#include "contact/card/recordops.h"

#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/bookmarks.h"
#include "contact/card/card.h"
#include "contact/card/fieldedit.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Bits of the rights' first word.
constexpr int kRightInsert = 12, kRightModify = 13, kRightDelete = 14, kRightTags = 15;

// What a claim does besides the checks every claim makes.
enum ClaimSteps : unsigned {
    // The values are single bits, so callers join them with |. Claim applies them in its own fixed
    // order: kClaimEndMode | kClaimReread is 3, and the mode is ended before the record is read.
    kClaimPlain = 0,
    kClaimReread = 1,     // read the record and contact again first
    kClaimEndMode = 2,    // end an edit or view in progress first
    kClaimContact = 4,    // a current contact is needed
    kClaimViewMode = 8,   // the card must be in view mode (the operation starts an edit)
};

HDB DbOf(HWND card) { return CardGetDatabase(card); }

// Goes from plain checks to steps with effects: the right, a writable database with a current
// record, the state asked for, then the end of a mode, the reread and last the reservation. On
// false no claim is held and the caller can simply return. On true the caller owns the claim and
// must see that each later way out gives it back.
bool Claim(HWND card, int right, unsigned steps) {
    if (!HasRight(Program().rights, 0, right)) return false;
    if (!DbOf(card) || CardWord(card, kSlotReadOnly) || !CardHasRecord(card)) return false;
    if ((steps & kClaimContact) && !CardHasContact(card)) return false;
    if ((steps & kClaimViewMode) && !CardIsViewMode(card)) return false;
    // Ending the mode must come before the reread, so that the buffer is loaded from what is
    // stored once that edit is over.
    if ((steps & kClaimEndMode) && !CardEndActiveMode(card)) return false;
    if ((steps & kClaimReread) && !CardRereadRecord(card)) return false;
    return CardClaimRecord(card);
}

// The start of a record or contact edit from the menu: the claim, the
// displayed and spare copies, the editor.
bool StartClaimedEdit(HWND frame, HWND card, int state, int kind) {
    if (!Claim(card, kRightModify, kClaimReread | kClaimViewMode)) return false;
    // Both copy calls stand between the reread in Claim and the start of the editor, so they work
    // on the stored record and not on anything typed.
    CardSyncDisplayCopy(card);
    CardSaveSpareCopy(card);
    SetCardWord(card, kSlotEditState, state);
    if (!CardBeginEditMode(frame, card, kind)) {
        // Without an editor no accept method will run later to release the claim, so it is
        // released here.
        CardReleaseRecord(card);
        return false;
    }
    MacroRecordEvent(1400, "*");
    return true;
}

// The start of accepting an edit: its event; a cancelled edit releases the
// claim and shows the stored record again (true).
bool EditCancelled(HWND card, int answer) {
    // Recorded for either answer, so a macro holds the end of a cancelled edit too. The claim is
    // released before the stored record is read back over the typed values.
    MacroRecordEvent(1401, "*");
    if (answer == kAnswerOk) return false;
    CardReleaseRecord(card);
    CardRereadRecord(card);
    CardRefreshRecord(card);
    return true;
}

// --- notices to the other cards --------------------------------------------------------

void Broadcast(HWND card, UINT msg, const void* record) {
    CardBroadcast(CardGetFrame(card), card, msg, reinterpret_cast<WPARAM>(card), reinterpret_cast<LPARAM>(record));
}

// Sends copies of both images to the other cards. They are freed as soon as Broadcast returns, so
// a receiver must copy whatever it wants to keep and must not hold on to the pointer.
void NoticeImages(HWND card, UINT msg, const CardRecordBuffer& b) {
    auto r = std::make_unique<SyncRecordRewritten>();
    r->db = DbOf(card);
    COPY_RECORDBUFFER(&r->record, &b.record);
    COPY_CONTACTBUFFER(&r->contact, &b.contact);
    r->recordId = b.recordAddress;
    r->contactId = b.contactAddress;
    Broadcast(card, msg, r.get());
    FREE_RECORDBUFFER(&r->record);
    FREE_CONTACTBUFFER(&r->contact);
}

void NoticeContact(HWND card, UINT msg, const CardRecordBuffer& b) {
    auto r = std::make_unique<SyncContactImage>();
    r->db = DbOf(card);
    COPY_CONTACTBUFFER(&r->contact, &b.contact);
    r->recordId = b.recordAddress;
    r->contactId = b.contactAddress;
    Broadcast(card, msg, r.get());
    FREE_CONTACTBUFFER(&r->contact);
}

// Takes both addresses as arguments, because by the time of the notice the card's buffer may
// already hold the primary contact in place of the deleted one.
void NoticeContactDeleted(HWND card, int32_t record, int32_t contact) {
    SyncContact r{DbOf(card), record, contact};
    Broadcast(card, kCardContactDeleted, &r);
}

void Repaint(HWND card) { CardRefreshRecord(card); }

// Derives the surname key first, so that a contact whose every shown
// field was emptied counts as empty.
bool ContactIsEmpty(cvndb::ContactImage& c) {
    ContactDeriveSurname(&c);
    return FieldIsContactEmpty(c);
}

// Prepares a contact image for ADD_CONTACT: its owner record, its marker, the surname key and one
// common time for created and modified. Marker 0 is used for a record's first contact and for one
// made primary, 1 for a further contact.
void StampNew(cvndb::ContactImage& c, int32_t owner, uint16_t marker) {
    c.owner = owner;
    c.secondary = marker;
    ContactDeriveSurname(&c);
    c.created = c.modified = CardStampNow();
}

bool StartEdit(HWND frame, HWND card, int state, int kind) {
    SetCardWord(card, kSlotEditState, state);
    return CardBeginEditMode(frame, card, kind);
}

}  // namespace

// Asks first whether another card edits or times the record, and only then tries to reserve it;
// each refusal shows its own message. A true result leaves the reservation held until
// CardReleaseRecord.
bool CardClaimRecord(HWND card) {
    if (CardIsRecordEditedElsewhere(card) || CardIsRecordTimedElsewhere(card)) {
        CardSayRecordInUse(card);
        return false;
    }
    if (!CardReserveRecord(card)) {
        CardSayRecordLockedBy(card);
        return false;
    }
    return true;
}

// --- records -------------------------------------------------------------------------

bool CardInsertRecordCommand(HWND frame, HWND card) {
    // Claim can't be used here, since it demands a current record and an insert may start on an
    // empty card. The right and the writable database are therefore checked directly, and no
    // record is reserved.
    if (!HasRight(Program().rights, 0, kRightInsert) || !DbOf(card) || CardWord(card, kSlotReadOnly)) return false;
    if (!CardIsViewMode(card) || !ActionStopIfRunning(card)) return false;
    // The spare copy and the position must be saved before the card is cleared.
    // CardRestorePosition goes back to that position if the editor does not start, or later if the
    // insert is cancelled or left empty.
    CardSaveSpareCopy(card);
    CardSavePosition(card);
    CardClearRecord(card);
    Repaint(card);
    CardShowSide(card, 0);
    if (!StartEdit(frame, card, 2, 2)) {
        CardRestorePosition(card);
        Repaint(card);
        return false;
    }
    MacroRecordEvent(1124, "*");
    MacroRecordEvent(1400, "*");
    return true;
}

bool CardAcceptRecordInsert(HWND card, int answer) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    MacroRecordEvent(1401, "*");
    // The new record counts as empty only when both halves are. A contact name alone is enough to
    // store a record, and so is a record field without a contact.
    const bool empty = FieldIsRecordEmpty(b->record) && ContactIsEmpty(b->contact);
    if (answer == kAnswerOk && !empty) {
        bool ok = CardInsertRecord(card, TextLoad(IDS_HIST_ENTERED), 0);
        DdeAdviseFieldChange(card, -1);
        return ok;
    }
    CardRestorePosition(card);
    Repaint(card);
    return false;
}

// Stores the card's buffer as a new record, then its contact if that has content, and moves the
// card to the result. The record has to go first because the contact needs its address as owner.
// The notice, keywords, and history follow only when everything wanted was stored.
bool CardInsertRecord(HWND card, const char* historyText, uint16_t subkind) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = DbOf(card);
    if (!b || !db || CardWord(card, kSlotReadOnly)) return false;
    const cvndb::Stamp now = CardStampNow();
    b->record.created = b->record.modified = now;
    const uint32_t record = ADD_RECORD(db, &b->record, -1);
    if (!record) {
        // Nothing was stored: the card shows the empty record it is on.
        CardClearRecord(card);
        Repaint(card);
        return false;
    }
    b->recordAddress = static_cast<int32_t>(record);
    // The address still belongs to the record shown before, so it is reset; it stays 0 when the
    // new record has no contact.
    b->contactAddress = 0;
    bool contactAdded = false, ok = true;
    if (!ContactIsEmpty(b->contact)) {
        StampNew(b->contact, static_cast<int32_t>(record), 0);
        const uint32_t contact = ADD_CONTACT(db, &b->contact);
        contactAdded = contact != 0;
        if (contactAdded) b->contactAddress = static_cast<int32_t>(contact);
        // A contact that was wanted but not added makes the insert fail, though the record itself
        // is already in the database. An empty contact leaves ok true.
        ok = contactAdded;
    }
    if (!ok) {
        // The record stands without its contact: show what was stored.
        CLEAR_CONTACTBUFFER(&b->contact);
        CardRereadRecord(card);
        Repaint(card);
        return false;
    }
    NoticeImages(card, kCardCountsChanged, *b);
    // The listed keywords take b->recordAddress as their owner, so this has to follow the
    // assignment of the new address.
    KeywordListStoreAll(card);
    SearchGotoRecordCard(card, b->recordAddress, b->contactAddress);
    if (CardWord(card, kSlotLevel) != 0) HistoryLogCreate(card, b->recordAddress, historyText, subkind);
    if (contactAdded) HistoryLogContactChange(card, b->recordAddress, b->contactAddress, 0);
    Repaint(card);
    return true;
}

bool CardModifyRecord(HWND frame, HWND card) { return StartClaimedEdit(frame, card, 3, 2); }

// Claims the record and puts the cursor on one placement of a side without starting the editor;
// CardEditAtField adds that. A placement without a field, or one hidden or protected for this
// card, is refused before the claim, so nothing has to be released.
bool CardModifyAtField(HWND, HWND card, int side, int placement) {
    if (!CardLockRecord(card)) return false;
    const int field = CardGetFieldPlacement(card, side, placement).field;
    if (field < 0 || FieldIsHiddenForCard(card, field) || FieldIsProtectedForCard(card, field)) return false;
    if (!Claim(card, kRightModify, kClaimReread | kClaimViewMode)) return false;
    CardSyncDisplayCopy(card);
    CardSaveSpareCopy(card);
    SetCardWord(card, kSlotEditState, 3);
    CardShowSide(card, side);
    CardSetSideCursor(card, side, placement);
    MacroRecordEvent(1400, "*");
    return true;
}

bool CardEditAtField(HWND frame, HWND card, int side, int placement, int kind) {
    if (!CardModifyAtField(frame, card, side, placement)) return false;
    if (!CardBeginEditMode(frame, card, kind)) {
        // CardModifyAtField returned true with the claim held, so a failed editor start must
        // release it here.
        CardReleaseRecord(card);
        return false;
    }
    MacroRecordEvent(1400, "*");
    return true;
}

// Writes the record first and then settles its contact in one of three ways: an emptied stored
// contact is deleted, a filled stored one is rewritten, and a filled one without an address is
// added. An empty contact without an address needs nothing. Notices and history wait until all
// writes succeeded; after a failure the card reads the stored record again.
bool CardAcceptRecordEdit(HWND card, int answer, bool release) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = DbOf(card);
    // EditCancelled is tested last, so its macro event is recorded only with a buffer and a
    // database. On cancel it has already released the claim, whatever the release argument says.
    if (!b || !db || EditCancelled(card, answer)) return false;
    const cvndb::Stamp now = CardStampNow();
    const uint32_t record = static_cast<uint32_t>(b->recordAddress);
    b->record.modified = now;
    bool ok = record != 0 && WRITE_RECORD(db, record, &b->record) == cvndb::kDbOk;
    bool added = false, deleted = false, rewritten = false;
    int32_t gone = 0;
    if (ok) {
        const bool empty = ContactIsEmpty(b->contact);
        if (b->contactAddress != 0 && empty) {
            // The old address is kept for the notice, because the buffer moves on to the primary
            // contact. If contact 57 is emptied and 60 is then primary, the card shows 60 while
            // the other cards are told that 57 is gone. With no primary left the image is cleared
            // and the address becomes 0.
            gone = b->contactAddress;
            ok = DEL_CONTACT(db, static_cast<uint32_t>(gone)) == cvndb::kDbOk;
            deleted = ok;
            if (ok) {
                uint32_t primary = READ_PRIMARYCONTACT(db, &b->contact, record);
                if (!primary) CLEAR_CONTACTBUFFER(&b->contact);
                b->contactAddress = static_cast<int32_t>(primary);
            }
        } else if (b->contactAddress != 0) {
            b->contact.modified = now;
            ok = WRITE_CONTACT(db, static_cast<uint32_t>(b->contactAddress), &b->contact) == cvndb::kDbOk;
            rewritten = ok;
        } else if (!empty) {
            StampNew(b->contact, static_cast<int32_t>(record), 0);
            const uint32_t a = ADD_CONTACT(db, &b->contact);
            ok = added = a != 0;
            if (ok) b->contactAddress = static_cast<int32_t>(a);
        }
    }
    if (!ok) CardRereadRecord(card);
    Repaint(card);
    if (ok) {
        NoticeImages(card, kCardRecordRewritten, *b);
        if (added) NoticeContact(card, kCardContactsChanged, *b);
        if (deleted) NoticeContactDeleted(card, b->recordAddress, gone);
        HistoryLogFieldChanges(card, b->recordAddress);
        if (rewritten) HistoryLogContactChange(card, b->recordAddress, b->contactAddress, 2);
    }
    // With release false the claim stays with the card after an accepted edit, and the caller has
    // to give it up.
    if (release) CardReleaseRecord(card);
    DdeAdviseFieldChange(card, -1);
    return ok;
}

// Deletes a record with all that hangs on it, using addresses alone and no card. The record is
// locked for the current user throughout, and a lock that can't be had counts as failure. The wait
// cursor, the image and the lock are given back on both outcomes.
bool DbDeleteRecord(HDB db, uint32_t record) {
    if (!db || !record) return false;
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    auto image = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(image.get());
    bool ok = LOCK_RECORD(db, image.get(), record, CURRENT_USER()) != 0;
    if (ok) {
        std::string base;
        // The name is copied into base while the header is locked, as the link removal below needs
        // it after the unlock. strnlen keeps the read inside the path array even if it has no
        // terminator.
        if (const cvndb::DbHeader* h = LOCK_DBHEADER(db)) {
            base = LowerAscii(BaseNameOf(std::string_view(h->path, strnlen(h->path, sizeof h->path))));
            UNLOCK_DBHEADER(db);
        }
        DEL_RECORDCONTACTS(db, record);
        // A record the engine did not remove is not reported as deleted.
        ok = DEL_RECORD(db, record) == cvndb::kDbOk;
        // Keywords, history and links go only once the record itself is gone, so a refused delete
        // leaves them in place.
        if (ok) {
            DEL_RECORDKEYWORDS(db, record);
            DEL_RECORDHISTORY(db, record);
            LinkDeleteDatabaseRecordLinks(base, static_cast<int32_t>(record));
        }
        UNLOCK_RECORD(db, image.get(), record);
    }
    FREE_RECORDBUFFER(image.get());
    SetCursor(old);
    if (!ok) CVNREFUSEDKEY();
    return ok;
}

// The question and the delete both run under the claim, so each refusal on the way must release
// it. The ask argument also decides about the macro event: a delete without a question is not
// recorded.
bool CardDeleteRecord(HWND, HWND card, bool ask) {
    if (!Claim(card, kRightDelete, kClaimPlain)) return false;
    if (!ActionStopIfRunning(card)) {
        CardReleaseRecord(card);
        return false;
    }
    if (ask && _MESSAGEBOXHELP(card, Program().helpStack, 8122, CVNMB_YESNO | CVNMB_QUESTION,
                               TextLoad(IDS_DELETE_RECORD_CAPTION), "%s", TextLoad(IDS_DELETE_RECORD_ASK)) != IDYES) {
        CardReleaseRecord(card);
        return false;
    }
    CardRecordBuffer* b = CardLockRecord(card);
    // Kept in a local because the card is cleared before the notice that names the record is sent.
    const int32_t record = b->recordAddress;
    const bool ok = DbDeleteRecord(DbOf(card), static_cast<uint32_t>(record));
    if (ok) {
        CardClearRecord(card);
        Repaint(card);
        SyncRecord r{DbOf(card), record};
        Broadcast(card, kCardRecordDeleted, &r);
    } else {
        CardReleaseRecord(card);
        CardRereadRecord(card);
        Repaint(card);
    }
    if (ask) MacroRecordEvent(1125, "*");
    DdeAdviseFieldChange(card, -1);
    return ok;
}

namespace {

enum TagChange { kTagSet = 0, kTagClear = 1, kTagInvert = 2 };

// Serves set, clear and invert in one path. A set on a tagged record or a clear on an untagged one
// returns true with nothing written, logged or broadcast.
bool PublicTag(HWND card, TagChange change) {
    if (!Claim(card, kRightTags, kClaimEndMode | kClaimReread)) return false;
    CardRecordBuffer* b = CardLockRecord(card);
    const bool tagged = b->record.tag != 0;
    if ((change == kTagSet && tagged) || (change == kTagClear && !tagged)) {
        CardReleaseRecord(card);
        return true;
    }
    // Plain negation fits all three changes, since the cases without effect have left above: a set
    // arrives here only with an untagged record and a clear only with a tagged one.
    const bool tag = !tagged;
    // An inversion is recorded as the set or clear it turned out to be, so playback gives the same
    // result whatever the tag is then. The set and clear commands record their own event before
    // calling.
    if (change == kTagInvert) MacroRecordEvent(tag ? 1142 : 1143, "*");
    b->record.tag = b->shownRecord.tag = tag ? 1 : 0;
    CardRepaintIndicators(card);
    b->record.modified = CardStampNow();
    const bool ok =
        WRITE_RECORD(DbOf(card), static_cast<uint32_t>(b->recordAddress), &b->record) == cvndb::kDbOk;
    if (ok) {
        HistoryLogTag(card, b->recordAddress, tag ? 0 : 1);
        SyncTag r{DbOf(card), b->recordAddress, static_cast<uint16_t>(tag ? 1 : 0)};
        Broadcast(card, kCardPublicTagChanged, &r);
    } else {
        CardRereadRecord(card);
        Repaint(card);
    }
    CardReleaseRecord(card);
    return ok;
}

// The user's tag is a keyword of the record and not a field in it, so tagging adds a keyword and
// untagging deletes the one found. The address from FIND_RECORDKEYWORD serves both as the present
// state and as the keyword to delete.
bool UserTag(HWND card, TagChange change) {
    if (!Claim(card, kRightTags, kClaimEndMode | kClaimReread)) return false;
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = DbOf(card);
    // Without a prepared tag keyword the text is formed from the user name. If that is empty too,
    // the method fails without touching the record.
    const std::string text = Program().userKeyword.empty() ? FrameFormatUserName() : Program().userKeyword;
    const uint32_t record = static_cast<uint32_t>(b->recordAddress);
    const uint32_t found = text.empty() ? 0 : FIND_RECORDKEYWORD(db, record, text.c_str());
    if (text.empty() || (change == kTagSet && found) || (change == kTagClear && !found)) {
        CardReleaseRecord(card);
        return !text.empty();
    }
    bool ok;
    if (found) {
        if (change == kTagInvert) MacroRecordEvent(1145, "*");
        ok = DEL_KEYWORD(db, found) == cvndb::kDbOk;
    } else {
        if (change == kTagInvert) MacroRecordEvent(1144, "*");
        cvndb::KeywordImage k = {};
        k.owner = b->recordAddress;
        lstrcpynA(k.text, text.c_str(), sizeof k.text);
        ok = ADD_KEYWORD(db, &k) != 0;
    }
    if (ok) {
        // History code 2 stands for a tag set and 3 for one cleared, next to 0 and 1 of the public
        // tag. The value of found still tells the state before the change.
        HistoryLogTag(card, b->recordAddress, found ? 3 : 2);
        SyncUserTag r{db, b->recordAddress, static_cast<uint16_t>(found ? 0 : 1)};
        Broadcast(card, kCardUserTagChanged, &r);
    }
    CardFillKeywordList(card);
    CardRepaintIndicators(card);
    CardSaveRecord(card);
    CardReleaseRecord(card);
    return ok;
}

}  // namespace

bool CardTagRecord(HWND, HWND card) {
    MacroRecordEvent(1142, "*");
    return PublicTag(card, kTagSet);
}
bool CardUntagRecord(HWND, HWND card) {
    MacroRecordEvent(1143, "*");
    return PublicTag(card, kTagClear);
}
bool CardInvertTag(HWND, HWND card) { return PublicTag(card, kTagInvert); }
bool CardUserTagRecord(HWND, HWND card) {
    MacroRecordEvent(1144, "*");
    return UserTag(card, kTagSet);
}
bool CardUserUntagRecord(HWND, HWND card) {
    MacroRecordEvent(1145, "*");
    return UserTag(card, kTagClear);
}
bool CardInvertUserTag(HWND, HWND card) { return UserTag(card, kTagInvert); }

// Adds each text of the card's keyword listbox to the current record and logs those the database
// took. It does not look for keywords already stored, so it suits a record just added, as in
// CardInsertRecord.
bool KeywordListStoreAll(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    HWND list = reinterpret_cast<HWND>(CardWord(card, kSlotKeywordsList));
    HDB db = DbOf(card);
    if (!b || !list || !db || b->recordAddress == 0) return false;
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = "";
        // LB_GETTEXT copies the whole text and knows no buffer size, so the length is asked first.
        // 255 characters and the terminator just fit; 256 or more are skipped.
        if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        cvndb::KeywordImage k = {};
        k.owner = b->recordAddress;
        lstrcpynA(k.text, text, sizeof k.text);
        if (ADD_KEYWORD(db, &k)) HistoryStoreKeywordEvent(card, b->recordAddress, 0, k.text, nullptr);
    }
    return true;
}

// --- contacts ------------------------------------------------------------------------

bool CardInsertContactCommand(HWND frame, HWND card) {
    // Unlike a new record, a new contact belongs to a stored one, so that record is claimed and
    // stays claimed until CardAcceptContactInsert releases it.
    if (!Claim(card, kRightInsert, kClaimReread | kClaimViewMode)) return false;
    CardSaveSpareCopy(card);
    CardSavePosition(card);
    CardClearContact(card);
    Repaint(card);
    CardShowSide(card, 0);
    if (!StartEdit(frame, card, 4, 3)) {
        CardReleaseRecord(card);
        CardRestorePosition(card);
        Repaint(card);
        return false;
    }
    MacroRecordEvent(1126, "*");
    MacroRecordEvent(1400, "*");
    return true;
}

bool CardAcceptContactInsert(HWND card, int answer) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    MacroRecordEvent(1401, "*");
    bool ok = false;
    // An empty contact is treated like a cancel: nothing is stored and the card goes back to the
    // position saved when the insert began. The claim is released below in both cases.
    if (answer == kAnswerOk && !ContactIsEmpty(b->contact)) {
        ok = ContactInsert(card);
        DdeAdviseFieldChange(card, -1);
    } else {
        CardRestorePosition(card);
        Repaint(card);
    }
    CardReleaseRecord(card);
    return ok;
}

bool ContactInsert(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = DbOf(card);
    if (!b || !db || CardWord(card, kSlotReadOnly) || b->recordAddress == 0) return false;
    // The marker depends on the address still in the buffer: with a contact there the new one is
    // marked 1, with address 0 it gets 0. The line must therefore run before contactAddress takes
    // the new value.
    StampNew(b->contact, b->recordAddress, b->contactAddress ? 1 : 0);
    const uint32_t contact = ADD_CONTACT(db, &b->contact);
    if (!contact) {
        CardRereadRecord(card);
        Repaint(card);
        return false;
    }
    // A new contact also counts as a change of its record, so the record's modified time is
    // written too.
    b->record.modified = CardStampNow();
    WRITE_RECORD(db, static_cast<uint32_t>(b->recordAddress), &b->record);
    b->contactAddress = static_cast<int32_t>(contact);
    NoticeContact(card, kCardContactsChanged, *b);
    HistoryLogContactChange(card, b->recordAddress, b->contactAddress, 1);
    SearchGotoRecordCard(card, b->recordAddress, b->contactAddress);
    Repaint(card);
    return true;
}

bool CardModifyContact(HWND frame, HWND card) { return StartClaimedEdit(frame, card, 5, 3); }

// Settles the contact in the same three ways as CardAcceptRecordEdit but does not write the record
// image. The notice variable remembers which way was taken and later picks the message; it stays 0
// when an empty contact had no address, and then nothing is sent.
bool CardAcceptContactEdit(HWND card, int answer) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = DbOf(card);
    if (!b || !db || EditCancelled(card, answer)) return false;
    const uint32_t record = static_cast<uint32_t>(b->recordAddress);
    const bool empty = ContactIsEmpty(b->contact);
    bool ok = true;
    UINT notice = 0;
    int32_t gone = 0;
    if (b->contactAddress != 0 && empty) {
        gone = b->contactAddress;
        ok = DEL_CONTACT(db, static_cast<uint32_t>(gone)) == cvndb::kDbOk;
        if (ok) {
            uint32_t primary = READ_PRIMARYCONTACT(db, &b->contact, record);
            if (!primary) CLEAR_CONTACTBUFFER(&b->contact);
            b->contactAddress = static_cast<int32_t>(primary);
            notice = kCardContactDeleted;
        }
    } else if (b->contactAddress != 0) {
        b->contact.modified = CardStampNow();
        ok = WRITE_CONTACT(db, static_cast<uint32_t>(b->contactAddress), &b->contact) == cvndb::kDbOk;
        notice = kCardContactRewritten;
    } else if (!empty) {
        StampNew(b->contact, b->recordAddress, 0);
        const uint32_t a = ADD_CONTACT(db, &b->contact);
        ok = a != 0;
        if (ok) b->contactAddress = static_cast<int32_t>(a);
        notice = kCardContactsChanged;
    }
    if (!ok) CardRereadRecord(card);
    Repaint(card);
    if (ok && notice == kCardContactDeleted) NoticeContactDeleted(card, b->recordAddress, gone);
    else if (ok && notice) NoticeContact(card, notice, *b);
    if (ok && notice == kCardContactRewritten) HistoryLogContactChange(card, b->recordAddress, b->contactAddress, 2);
    CardReleaseRecord(card);
    DdeAdviseFieldChange(card, -1);
    return ok;
}

bool ContactMakePrimary(HWND, HWND card) {
    if (!Claim(card, kRightModify, kClaimReread)) return false;
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = DbOf(card);
    auto primary = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(primary.get());
    const uint32_t record = static_cast<uint32_t>(b->recordAddress);
    const uint32_t at = READ_PRIMARYCONTACT(db, primary.get(), record);
    // When the current contact already is the primary one, nothing is written; the macro event and
    // the release still follow.
    if (static_cast<int32_t>(at) != b->contactAddress) {
        // The old primary is marked secondary before the current contact loses its mark. With 40
        // primary and 57 shown, 40 gets secondary 1 and then 57 gets 0. An old primary whose
        // marker is already nonzero is not rewritten.
        if (at && primary->secondary == 0 && b->contactAddress) {
            primary->secondary = 1;
            WRITE_CONTACT(db, at, primary.get());
        }
        if (b->contactAddress) {
            b->contact.secondary = 0;
            if (WRITE_CONTACT(db, static_cast<uint32_t>(b->contactAddress), &b->contact) == cvndb::kDbOk)
                HistoryLogContactChange(card, b->recordAddress, b->contactAddress, 4);
            NoticeContact(card, kCardContactsChanged, *b);
        }
        CardFillContactList(card);
    }
    MacroRecordEvent(1149, "*");
    FREE_CONTACTBUFFER(primary.get());
    CardReleaseRecord(card);
    return true;
}

bool ContactDelete(HWND, HWND card, bool ask) {
    if (!Claim(card, kRightDelete, kClaimContact)) return false;
    if (ask && _MESSAGEBOXHELP(card, Program().helpStack, 8123, CVNMB_YESNO | CVNMB_QUESTION,
                               TextLoad(IDS_DELETE_CONTACT_CAPTION), "%s", TextLoad(IDS_DELETE_CONTACT_ASK)) != IDYES) {
        CardReleaseRecord(card);
        return false;
    }
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = DbOf(card);
    const uint32_t record = static_cast<uint32_t>(b->recordAddress);
    // The address is saved because the buffer takes over the primary contact, or 0, before the
    // notice goes out.
    const int32_t gone = b->contactAddress;
    const bool ok = DEL_CONTACT(db, static_cast<uint32_t>(gone)) == cvndb::kDbOk;
    if (ok) {
        // Logged while the buffer still holds the deleted contact's image, which the read of the
        // primary contact then overwrites.
        HistoryLogContactChange(card, b->recordAddress, gone, 3);
        uint32_t primary = READ_PRIMARYCONTACT(db, &b->contact, record);
        if (!primary) CLEAR_CONTACTBUFFER(&b->contact);
        b->contactAddress = static_cast<int32_t>(primary);
        Repaint(card);
        NoticeContactDeleted(card, b->recordAddress, gone);
        b->record.modified = CardStampNow();
        WRITE_RECORD(db, record, &b->record);
    }
    if (ask) MacroRecordEvent(1127, "*");
    DdeAdviseFieldChange(card, -1);
    CardReleaseRecord(card);
    return ok;
}

}  // namespace contact
