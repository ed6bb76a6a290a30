// Group edit: GroupEditBegin leaves the card cleared in a group-edit entry
// (edit state 6); the user types the templates into its fields; the end of
// the entry runs GroupEditApply, which applies them to every selected
// record and its contacts (logic/groupedit.h) and returns the card to its
// kept position.
#include <windows.h>

#include <memory>

#include "common/textload.h"
#include "contact/card/bookmarks.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/fieldedit.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/records/group.h"
#include "contact/records/groupres.h"
#include "contact/records/logic/groupedit.h"
#include "contact/records/logic/groupwalk.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selscan.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

// Applies what the user types into a cleared card to every selected record. GroupEditBegin saves
// the card's position, clears it and starts the entry; Apply later takes the typed fields as
// templates, walks the records that match the criteria and hands each to EditRecord, which writes
// it and tells the other cards. Once the card is cleared, each way out that does not leave the
// entry running goes through BackToKeptPlace. Whether to ask for confirmation passes from the
// beginning to the end in the frame's groupEditAsked.
constexpr int kEditState = 6;
constexpr int kEditRight = 13;  // first rights word
// Bits, so that both can be set: 3 means that record and contact fields were typed, 0 that nothing
// was.
constexpr int kEnteredRecord = 1, kEnteredContact = 2;

// Tested when the entry begins and again when it is applied, because the user works on the card in
// between.
bool Allowed(HWND card) {
    return CardIsCardWindow(card) && CardGetDatabase(card) && !CardWord(card, kSlotReadOnly) &&
           HasRight(Program().rights, 0, kEditRight);
}

void BackToKeptPlace(HWND card, bool refresh) {
    CardRestorePosition(card);
    if (refresh) CardRefreshRecord(card);
}

int WhatEntered(const CardRecordBuffer& b) {
    return (FieldIsRecordEmpty(b.record) ? 0 : kEnteredRecord) | (FieldIsContactEmpty(b.contact) ? 0 : kEnteredContact);
}

using Images = GroupImages;

// One selected record: its fields from the record templates, then each
// contact that passes the criteria's contact ranges from the contact
// templates. A record or contact that cannot be written is left as it was.
void EditRecord(HWND card, int entered, const Images& templates, uint32_t address, int level) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    HWND frame = CardGetFrame(card);
    const uint8_t* criteria = CardCriteria(*b);
    // A record without contacts gets an empty contact buffer; otherwise the contact of the record
    // before it would still be there when the templates are applied.
    if (!FIRST_RECORDCONTACT(db, &b->contact, address)) CLEAR_CONTACTBUFFER(&b->contact);
    Images before;
    // The images from before the edit must be taken now, because the templates are applied
    // directly to the card's buffers. former gives access to these old values.
    COPY_RECORDBUFFER(before.record.get(), &b->record);
    COPY_CONTACTBUFFER(before.contact.get(), &b->contact);
    FieldValues former;
    FieldMapPointers(before.record.get(), before.contact.get(), &former);
    if (entered & kEnteredRecord) {
        CardStoreSpareRecord(card, before.record.get(), before.contact.get());
        GroupEditApplyTemplates(templates.record.get(), templates.contact.get(), &b->record, &b->contact, former, false,
                                level);
        b->record.modified = CardStampNow();
        // Notice and history follow only a successful write, so other cards do not hear of a
        // change that is not in the database.
        if (WRITE_RECORD(db, address, &b->record) == cvndb::kDbOk) {
            auto notice = std::make_unique<SyncRecordRewritten>();
            notice->db = db;
            COPY_RECORDBUFFER(&notice->record, &b->record);
            CLEAR_CONTACTBUFFER(&notice->contact);
            notice->recordId = static_cast<int32_t>(address);
            CardBroadcast(frame, card, kCardRecordRewritten, reinterpret_cast<WPARAM>(card),
                          reinterpret_cast<LPARAM>(notice.get()));
            // The notice owns its copy of the record and gives it up here, so receivers must be
            // done with it when CardBroadcast returns.
            FREE_RECORDBUFFER(&notice->record);
            HistoryLogFieldChanges(card, static_cast<int32_t>(address));
        }
    }
    if (entered & kEnteredContact) {
        // Bounds the walk should the chain of contacts run in a circle: with 3 contacts in the
        // database it ends after at most 4 turns.
        const uint32_t bound = COUNT_CONTACTS(db) + 1;
        uint32_t n = 0;
        for (uint32_t c = FIRST_RECORDCONTACT(db, &b->contact, address); c && n++ < bound;
             c = NEXT_RECORDCONTACT(db, &b->contact, address, 1)) {
            if (!SelMatchContactFields(criteria, db, &b->contact)) continue;
            COPY_CONTACTBUFFER(before.contact.get(), &b->contact);
            CardStoreSpareRecord(card, before.record.get(), before.contact.get());
            GroupEditApplyTemplates(templates.record.get(), templates.contact.get(), &b->record, &b->contact, former,
                                    true, level);
            b->contact.modified = CardStampNow();
            // The templates may have changed the contact name, so the surname is derived again
            // before the contact is written.
            ContactDeriveSurname(&b->contact);
            if (WRITE_CONTACT(db, c, &b->contact) == cvndb::kDbOk) {
                auto notice = std::make_unique<SyncContactImage>();
                notice->db = db;
                COPY_CONTACTBUFFER(&notice->contact, &b->contact);
                notice->recordId = static_cast<int32_t>(address);
                notice->contactId = static_cast<int32_t>(c);
                CardBroadcast(frame, card, kCardContactRewritten, reinterpret_cast<WPARAM>(card),
                              reinterpret_cast<LPARAM>(notice.get()));
                FREE_CONTACTBUFFER(&notice->contact);
                HistoryLogContactChange(card, static_cast<int32_t>(address), static_cast<int32_t>(c), 2);
            }
            SEEK_CONTACT(db, &b->contact, c, 0);  // the record's contact walk goes on from here
        }
    }
    FieldUnmapPointers(before.record.get(), before.contact.get(), &former);
}

int Apply(HWND card, int outcome) {
    MacroRecordEvent(1313, "*");
    HWND frame = CardGetFrame(card);
    FrameState* f = GetFrameState(frame);
    // Set by GroupEditBegin: an entry begun from the menu asks before it writes, one begun by a
    // macro does not.
    const bool asked = f && f->groupEditAsked;
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return 0;
    if (!Allowed(card)) {
        BackToKeptPlace(card, false);
        return 0;
    }
    const int entered = WhatEntered(*b);
    // Outcome 1 gives the entry up. An entry with nothing typed ends the same way, as there is no
    // template to apply.
    if (outcome == 1 || !entered) {
        BackToKeptPlace(card, true);
        return 0;
    }
    if (asked && _MESSAGEBOXHELP(frame, Program().helpStack, 8125, CVNMB_STYLE(CVNMB_YESNO | CVNMB_NOTICE, 0),
                                 TextLoad(IDS_GR_EDIT_CAPTION), TextLoad(IDS_GR_EDIT_ASK)) != IDYES) {
        BackToKeptPlace(card, true);
        return 0;
    }
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    ProgressScope progress(frame, TRUE);
    if (!progress.window()) {
        SetCursor(old);
        BackToKeptPlace(card, true);
        return 0;
    }
    ProgressShow(frame, TRUE);
    Images templates;
    // The walk reads each record into the card's own buffer and so overwrites what was typed; the
    // templates have to be copied out first.
    COPY_RECORDBUFFER(templates.record.get(), &b->record);
    COPY_CONTACTBUFFER(templates.contact.get(), &b->contact);
    const int level = static_cast<int>(CardWord(card, kSlotLevel));
    HDB db = CardGetDatabase(card);
    GroupScope scope;
    scope.criteria = CardCriteria(*b);
    scope.ctx.db = db;
    scope.ctx.userTag = FrameFormatUserName();
    uint8_t scan[SelScanLayout::kSize] = {};
    uint32_t r = SelFirstMatch(scope.criteria, scan, scope.ctx, &b->record, nullptr, 0);
    if (SelScanPath(scan) == kPathField) {
        // A walk along an index that the edit changes could meet a record
        // twice or miss one.
        const int field = codec::get<SelScanLayout::PathField>(scan);
        FieldValues t;
        FieldMapPointers(templates.record.get(), templates.contact.get(), &t);
        // The walk's own field is affected if a template was typed for it. It is also affected
        // when the walk follows the surname and a contact name was typed, because EditRecord
        // derives the surname from the name.
        const bool changed = (t.at[field] && t.Text(field)[0]) || (field == kSurnameField && t.Text(kContactNameField)[0]);
        FieldUnmapPointers(templates.record.get(), templates.contact.get(), &t);
        // Starts the scan again without a field index. Both the scan state and the first match of
        // the earlier call are replaced.
        if (changed) r = SelFirstMatch(scope.criteria, scan, scope.ctx, &b->record, nullptr, kSelNoFieldIndex);
    }
    const uint32_t bound = COUNT_RECORDS(db) + 1;
    // The bound ends a walk that would not end by itself: with 10 records it makes at most 11
    // turns. When ProgressPoll returns false the walk stops, and records already written keep
    // their changes.
    for (uint32_t n = 0; r && n < bound && ProgressPoll(frame); ++n) {
        // Without restricting criteria every record of the scan is edited; otherwise the record
        // must also pass GroupRecordMatches.
        if (!SelRestricted(scope.criteria) || GroupRecordMatches(scope, &b->record, r, kSelSkipPrimaryFilter, true))
            EditRecord(card, entered, templates, r, level);
        char text[256];
        wsprintfA(text, TextLoad(IDS_GR_EDIT_PROGRESS), static_cast<long>(n + 1));
        ProgressSetText(frame, text);
        // EditRecord has read and written in the same database, so the scan is set back to record
        // r before it moves on. If that fails, the walk ends here.
        if (!SelScanSeek(scan, db, r, 0)) break;
        r = SelNextMatch(scan, db, &b->record, nullptr, 1);
    }
    SetCursor(old);
    BackToKeptPlace(card, true);
    return 1;
}

MacroAnswer EditStartFunction(const MacroCall& c) {
    MacroAnswer a;
    // Answers 2 when the handle is not a card, 4 when the entry has begun and 0 when it was
    // refused. A macro passes ask as false, so no selection dialog appears.
    if (!CardIsCardWindow(c.card)) a.code = 2;
    else a.code = GroupEditBegin(c.frame, c.card, false) ? 4 : 0;
    return a;
}

constexpr CardMacroFunction kEditStart = {1312, "MacroGroupEditStart", "c", 0, EditStartFunction};

}  // namespace

int GroupEditBegin(HWND frame, HWND card, bool ask) {
    if (!Allowed(card) || !CardIsViewMode(card) || ProgressWindowOf(CardGetFrame(card))) return 0;
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return 0;
    // Must come before the card is cleared, as this is the place that BackToKeptPlace returns to.
    CardSavePosition(card);
    CardClearRecord(card);
    CardRefreshRecord(card);
    if (ask && RecSelRunDialog(frame, card, TextLoad(IDS_GR_EDIT_TITLE), CardCriteria(*b), 1) != 1) {
        BackToKeptPlace(card, true);
        return 0;
    }
    // Set before edit mode begins and put back to 0 if that fails, so the card is not left marked
    // as in a group edit.
    SetCardWord(card, kSlotEditState, kEditState);
    if (!CardBeginEditMode(frame, card, 2)) {
        SetCardWord(card, kSlotEditState, 0);
        BackToKeptPlace(card, true);
        return 0;
    }
    if (FrameState* f = GetFrameState(CardGetFrame(card))) f->groupEditAsked = ask;
    // Recorded only once the entry has begun, the criteria ahead of the start event; a refused or
    // cancelled start records neither.
    RecSelRecordEvents(CardCriteria(*b));
    MacroRecordEvent(1312, "*");
    return 1;
}

void GroupEditApply(HWND card, int outcome) { Apply(card, outcome); }

const CardMacroFunction* FindGroupEditMacroFunction(uint16_t number) {
    return number == kEditStart.number ? &kEditStart : nullptr;
}

}  // namespace contact
