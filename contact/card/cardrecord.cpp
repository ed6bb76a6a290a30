// The card's record buffer and database header, reading and setting one
// field, and storing a record edit.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/fieldstate.h"
#include "contact/card/dbrepair.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/statuspanel.h"
#include "contact/card/logic/cardtexts.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

HDB DbOf(HWND card) { return CardGetDatabase(card); }

}  // namespace

// Null means the card has no database. The pointer is good only until CardUnlockHeader, so callers
// copy out what they need first. The unlock looks up the database again and does nothing without
// one, so it may also follow a null result.
cvndb::DbHeader* CardLockHeader(HWND card) {
    HDB db = DbOf(card);
    return db ? LOCK_DBHEADER(db) : nullptr;
}

void CardUnlockHeader(HWND card) {
    if (HDB db = DbOf(card)) UNLOCK_DBHEADER(db);
}

// Takes no lock: it hands out the pointer kept in the card's window word. The buffer stays owned
// by the window, so callers must not free it or keep it past the window's life. A window that is
// not a card gives null, as does a card whose slot is empty.
CardRecordBuffer* CardLockRecord(HWND card) {
    if (!CardIsCardWindow(card)) return nullptr;
    return reinterpret_cast<CardRecordBuffer*>(CardWord(card, kSlotBuffer));
}

void CardUnlockRecord(HWND) {}

void DbWriteHeader(HWND card) {
    if (HDB db = DbOf(card)) WRITE_DBHEADER(db, 1);
}

std::string DbGetFileName(HWND card) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    // strnlen stops at the end of the array, so a path that fills it without a terminator is still
    // read within bounds. The string is a copy and outlives the unlock below.
    std::string name = h ? LowerAscii(std::string_view(h->path, strnlen(h->path, sizeof h->path))) : std::string();
    CardUnlockHeader(card);
    return name;
}

std::string DbGetDescription(HWND card) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    std::string text = h ? std::string(h->description, strnlen(h->description, sizeof h->description)) : std::string();
    CardUnlockHeader(card);
    return text;
}

std::string DbGetBaseName(HWND card) { return LowerAscii(BaseNameOf(DbGetFileName(card))); }

bool CardsShareDatabase(HWND card, HWND other) { return DbSameDatabase(DbOf(card), DbOf(other)); }

void CardClearWorkingRecord(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) ClearWorkingRecord(*b);
}

void CardClearContact(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) ClearWorkingContact(*b);
}

void CardClearRecord(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) ClearRecord(*b);
}

void CardClearDisplayCopy(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) ClearDisplayCopy(*b);
    // The list boxes hold their own copies of the shown entries, so they are emptied along with
    // the buffer. A slot still at zero has no list box and is skipped.
    for (CardSlot list : {kSlotContactsList, kSlotKeywordsList})
        if (HWND w = reinterpret_cast<HWND>(CardWord(card, list))) SendMessageA(w, LB_RESETCONTENT, 0, 0);
}

void CardClearAll(HWND card) {
    CardClearRecord(card);
    CardClearDisplayCopy(card);
}

void CardUpdateCounts(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return;
    UpdateCounts(DbOf(card), *b);
    StatusPanelRefresh(CardGetFrame(card), kPanelPath | kPanelDetails);
}

void CardSyncDisplayCopy(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) SyncDisplayCopy(*b);
}

namespace {

// Both repaint labels and values: each field is drawn whole.
void Refresh(HWND card) {
    if (!CardLockRecord(card)) return;
    // The display copy is brought up to date first, so the counts, lists and repaint that follow
    // find it current.
    CardSyncDisplayCopy(card);
    CardUpdateCounts(card);
    CardFillContactList(card);
    CardFillKeywordList(card);
    CardRepaintRecord(card);
}

}  // namespace

void CardRefreshRecord(HWND card) { Refresh(card); }
void CardRefreshAll(HWND card) { Refresh(card); }

void CardShowRecordPart(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return;
    // Only the record half is copied. The shown contact stays as it was; CardShowContactPart is
    // the counterpart for that half.
    COPY_RECORDBUFFER(&b->shownRecord, &b->record);
    CardRepaintFieldValues(card);
    CardRepaintIndicators(card);
}

void CardShowContactPart(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return;
    COPY_CONTACTBUFFER(&b->shownContact, &b->contact);
    CardRepaintFieldValues(card);
    CardRepaintIndicators(card);
}

void CardAdoptDisplayCopy(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) AdoptDisplayCopy(*b);
}

void CardSaveSpareCopy(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) SaveSpareCopy(*b);
}

// Either pointer may be null; that half of the spare copy then keeps its old content.
void CardStoreSpareRecord(HWND card, const cvndb::RecordImage* record, const cvndb::ContactImage* contact) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return;
    if (record) COPY_RECORDBUFFER(&b->spareRecord, record);
    if (contact) COPY_CONTACTBUFFER(&b->spareContact, contact);
}

bool CardRereadRecord(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && RereadRecord(DbOf(card), *b);
}

bool CardWriteRecord(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && WriteRecord(DbOf(card), *b);
}

cvndb::Stamp CardStampNow() { return cvndb::Stamp{TODAY(), CURRENT_USER()}; }

bool CardSaveRecord(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && SaveRecord(DbOf(card), *b, CardStampNow());
}

void CardInitBuffer(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return;
    InitCardBuffer(*b);
    // Goes through the card and not just the buffer, because the contact and keyword list boxes
    // have to be emptied too.
    CardClearDisplayCopy(card);
}

bool CardReserveRecord(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && ReserveRecord(DbOf(card), *b, CURRENT_USER());
}

void CardReleaseRecord(HWND card) {
    if (CardRecordBuffer* b = CardLockRecord(card)) ReleaseRecord(DbOf(card), *b);
}

// --- fields --------------------------------------------------------------------

namespace {

int LevelOf(HWND card) { return static_cast<int>(CardWord(card, kSlotLevel)); }

bool FieldOfCard(HWND card, int field) {
    return CardGetDatabase(card) && CardLockRecord(card) && FieldInRange(field, LevelOf(card));
}

}  // namespace

// The text buffer must hold kSlotSize characters. A date field fills day and empties text; any
// other field fills text and leaves day alone. On false neither output has been touched.
bool CardGetField(HWND card, int field, char* text, int32_t* day) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || !FieldInRange(field, LevelOf(card))) return false;
    bool editing = CardIsEditing(card);
    // During an edit the values come from the display copy, which takes the changes; outside an
    // edit they come from the working record.
    cvndb::RecordImage* record = editing ? &b->shownRecord : &b->record;
    cvndb::ContactImage* contact = editing ? &b->shownContact : &b->contact;
    FieldValues v;
    FieldMapPointers(record, contact, &v);
    if (FieldIsDate(field)) {
        if (day) *day = v.Day(field);
        if (text) text[0] = 0;
    } else if (text) {
        // The field under the caret is read from the editor, so a caller gets the text as it
        // stands there and not the display copy's value.
        const char* value = editing && CardGetCurrentField(card) == field ? b->editor.text : v.Text(field);
        lstrcpynA(text, value, cvndb::kSlotSize);
    }
    FieldUnmapPointers(record, contact, &v);
    return true;
}

// Returns null for a missing database, a bad field number or a cancelled dialog. For a date field
// the result is the day pointer in disguise, so callers may only test it against null and must
// read the value from day.
const char* FieldAskValue(HWND card, int field, char* text, int32_t* day) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h || field < 0 || field >= kFieldCount) {
        CardUnlockHeader(card);
        return nullptr;
    }
    char prompt[32];
    std::snprintf(prompt, sizeof prompt, "%s:", h->config.fields[field].name);
    int style = h->config.fields[field].capitalisation & CVNGETSTR_CASEMASK;
    // Name and style are already copied, so the header is not kept locked while the user sits in
    // the dialog.
    CardUnlockHeader(card);
    const char* caption = TextLoad(IDS_EDIT_FIELD);
    HANDLE help = Program().helpStack;
    if (FieldIsDate(field)) {
        CardGetField(card, field, nullptr, day);
        return CVNGETDATE(card, help, 0, prompt, caption, day) ? reinterpret_cast<const char*>(day) : nullptr;
    }
    CardGetField(card, field, text, nullptr);
    int max = FieldMaxLength(field, LevelOf(card));
    // Cuts the present value to the length the dialog accepts. The write is at index max, so max
    // must stay below the size of the caller's buffer.
    text[max] = 0;
    return CVNGETSTR(card, help, 0, prompt, caption, text, max, static_cast<UINT>(style), FALSE) ? text : nullptr;
}

// With neither value nor day given, the user is asked. A cancelled dialog counts as success, while
// false means the field was refused or the value could not be stored.
bool CardSetField(HWND card, int field, const char* value, const int32_t* day) {
    if (!FieldOfCard(card, field)) return false;
    if (CardWord(card, kSlotReadOnly)) return false;
    if (FieldIsHiddenForCard(card, field) || FieldIsProtectedForCard(card, field)) return false;
    char text[cvndb::kSlotSize] = "";
    int32_t asked = 0;
    if (!value && !day) {
        if (!FieldAskValue(card, field, text, &asked)) return true;  // cancelled: nothing changes
        // Both pointers are set whatever the field's type; the date test below picks the one that
        // applies.
        value = text;
        day = &asked;
    }
    CardRecordBuffer* b = CardLockRecord(card);
    const bool date = FieldIsDate(field);
    if (CardIsEditing(card)) {
        // The value must suit the field's type: a date field given only text yields false and
        // stores nothing. The working record is not changed here and no pending edit begins.
        bool ok = date ? day && FieldStoreDay(&b->shownRecord, &b->shownContact, field, *day)
                       : value && FieldStoreValue(&b->shownRecord, &b->shownContact, field, value);
        if (ok && CardGetCurrentField(card) == field) {
            // The field under the caret: the editor takes the value.
            EditLoadField(card, true);
            EditShowCaretField(card);
        }
        if (ok) CardRepaintField(card, field);
        return ok;
    }
    // The first value set on a card opens a pending edit, and later values on the same card skip
    // this block. Three fields set in a row thus claim the record once and are accepted together.
    if (MacroEditCard() != card) {
        // A value set on another card is stored there first.
        if (MacroEditIsPending()) MacroFinishPendingEdit();
        if (!CardHasRecord(card) || !CardRereadRecord(card) || !CardClaimRecord(card)) return false;
        // Saved after the reread and before the first store, so the spare copy holds the record as
        // it was before the macro's changes.
        CardSaveSpareCopy(card);
        MacroBeginPendingEdit(card);
    }
    bool ok = date ? day && FieldStoreDay(&b->record, &b->contact, field, *day)
                   : value && FieldStoreValue(&b->record, &b->contact, field, value);
    CardSyncDisplayCopy(card);
    CardRepaintField(card, field);
    return ok;
}

// --- the pending edit of a macro -------------------------------------------------

bool MacroEditIsPending() { return Program().macroEditCard != nullptr; }
HWND MacroEditCard() { return Program().macroEditCard; }
// There is one pending edit for the whole program, and this overwrites the slot, so an earlier
// edit must be finished first, as CardSetField does.
void MacroBeginPendingEdit(HWND card) { Program().macroEditCard = card; }

void MacroFinishPendingEdit() {
    HWND card = Program().macroEditCard;
    // Cleared before the edit is accepted, so code that runs during acceptance sees no pending
    // edit and cannot finish it a second time. The card may have been closed meanwhile, hence the
    // window checks below.
    Program().macroEditCard = nullptr;
    if (card && IsWindow(card) && CardIsCardWindow(card)) CardAcceptRecordEdit(card, kAnswerOk);
}

}  // namespace contact
