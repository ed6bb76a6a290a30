// The reset of the time to date (record action time 1) for the current
// record or every record of a selection, over the card's own criteria.
// Each record is reserved while it is rewritten; a record another card
// edits or times, or another user holds, is left and counted as not
// written.
#include <windows.h>

#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/actions.h"
#include "contact/card/actionsres.h"
#include "contact/card/card.h"
#include "contact/card/frameutil.h"
#include "contact/card/logic/menurules.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/logic/selscan.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// No sort order, no contact choice, starting in Current.
constexpr int kResetDialogFlags = 25;

// A record (and the contact the test used) as it was rewritten, to every
// card of the frame: the ones that show it take the new image.
void NoticeRewritten(HWND card, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact, uint32_t address,
                     uint32_t contactAddress) {
    auto r = std::make_unique<SyncRecordRewritten>();
    r->db = db;
    COPY_RECORDBUFFER(&r->record, record);
    COPY_CONTACTBUFFER(&r->contact, contact);
    r->recordId = static_cast<int32_t>(address);
    r->contactId = static_cast<int32_t>(contactAddress);
    CardBroadcast(CardGetFrame(card), nullptr, kCardRecordRewritten, reinterpret_cast<WPARAM>(card),
                  reinterpret_cast<LPARAM>(r.get()));
    FREE_RECORDBUFFER(&r->record);
    FREE_CONTACTBUFFER(&r->contact);
}

// The record's fields, a contact of it and the rest of the selection.
bool ResetMatches(SelConstBytes c, const SelContext& ctx, cvndb::RecordImage* record, cvndb::ContactImage* contact,
                  uint32_t address, uint32_t* used) {
    HDB db = ctx.db;
    if (!SelMatchFields(c, db, record)) return false;
    uint32_t at = FIRST_RECORDCONTACT(db, contact, address);
    if (at == 0) CLEAR_CONTACTBUFFER(contact);
    if (SelContactsMode(c) != 1 || at == 0) {
        if (!SelMatchContactFields(c, db, contact)) return false;
    } else {
        while (at && !SelMatchContactFields(c, db, contact)) at = NEXT_RECORDCONTACT(db, contact, address, 1);
        if (at == 0) return false;
    }
    if (!SelMatchRecord(c, ctx, record, contact, address, at, 0)) return false;
    *used = at;
    return true;
}

// Another card of the frame edits or times the record.
bool BusyElsewhere(HWND card, HDB db, uint32_t address) {
    HWND frame = CardGetFrame(card);
    for (HWND c = CardFindOnRecord(frame, card, db, static_cast<int32_t>(address), 0); c;
         c = CardFindNextOnRecord(frame, card, db, static_cast<int32_t>(address), 0))
        if (CardGetKind(c) != kChildCardView || CardWord(c, kSlotActionRunning) != 0) return true;
    return false;
}

// Resets one record under its reservation; false when it was not written.
bool ResetRecord(HWND card, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact, uint32_t address,
                 uint32_t contactAddress, bool held) {
    if (BusyElsewhere(card, db, address)) return false;
    if (!held && !LOCK_RECORD(db, record, address, CURRENT_USER())) return false;
    record->action_to_date = 0;
    record->modified = CardStampNow();
    const bool written = WRITE_RECORD(db, address, record) == cvndb::kDbOk;
    if (!held) UNLOCK_RECORD(db, record, address);
    if (written) NoticeRewritten(card, db, record, contact, address, contactAddress);
    return written;
}

bool MayReset(HWND card) {
    if (!HasRight(Program().rights, 0, 13) || CardWord(card, kSlotReadOnly) != 0) return false;
    const cvndb::DbHeader* h = CardLockHeader(card);
    const bool readOnly = !h || h->config.read_only != 0;
    CardUnlockHeader(card);
    return !readOnly;
}

void SayNotWritten(HWND card, int failed) {
    _MESSAGEBOXHELP(card, nullptr, 0, CVNMB_OK | CVNMB_NOTICE, TextLoad(IDS_ACT_RESET),
                    TextLoad(IDS_ACT_RESETFAILED), failed);
}

// The current record only: the card's own images.
int ResetCurrent(HWND card, HDB db, CardRecordBuffer& b) {
    if (b.recordAddress == 0) return 1;
    // A card timing its record holds its reservation already.
    const bool held = CardWord(card, kSlotActionRunning) != 0;
    if (!ResetRecord(card, db, &b.record, &b.contact, static_cast<uint32_t>(b.recordAddress),
                     static_cast<uint32_t>(b.contactAddress), held))
        SayNotWritten(card, 1);
    return 1;
}

int ResetScan(HWND card, HDB db, SelConstBytes criteria, bool ask) {
    HWND frame = CardGetFrame(card);
    ProgressShow(frame, TRUE);
    auto record = std::make_unique<cvndb::RecordImage>();
    auto contact = std::make_unique<cvndb::ContactImage>();
    CLEAR_RECORDBUFFER(record.get());
    CLEAR_CONTACTBUFFER(contact.get());
    uint8_t scan[SelScanLayout::kSize] = {};
    SelContext ctx;
    ctx.db = db;
    ctx.userTag = Program().userKeyword.empty() ? FrameFormatUserName() : Program().userKeyword;
    CardRecordBuffer* own = CardLockRecord(card);
    const uint32_t ownRecord = own ? static_cast<uint32_t>(own->recordAddress) : 0;
    const bool ownHeld = CardWord(card, kSlotActionRunning) != 0;
    int32_t count = 0;
    int failed = 0;
    bool cancelled = false;
    for (uint32_t r = SelFirstMatch(criteria, scan, ctx, record.get(), contact.get(), 0); r;
         r = SelNextMatch(scan, db, record.get(), contact.get(), 1)) {
        if (!ProgressPoll(frame)) {
            cancelled = true;
            break;
        }
        uint32_t used = 0;
        if (ResetMatches(criteria, ctx, record.get(), contact.get(), r, &used) &&
            !ResetRecord(card, db, record.get(), contact.get(), r, used, ownHeld && r == ownRecord))
            ++failed;
        ++count;
        char text[64];
        wsprintfA(text, TextLoad(IDS_ACT_RESETTING), static_cast<int>(count));
        ProgressSetText(frame, text);
    }
    FREE_RECORDBUFFER(record.get());
    FREE_CONTACTBUFFER(contact.get());
    ProgressClose(frame);
    if (failed && !cancelled)
        SayNotWritten(card, failed);
    else if (ask && !cancelled)
        _MESSAGEBOXHELP(card, nullptr, 0, CVNMB_OK | CVNMB_NOTICE, TextLoad(IDS_ACT_RESET), "%s",
                        TextLoad(IDS_ACT_RESET));
    return 1;
}

}  // namespace

int ActionResetTimeToDate(HWND card, bool ask) {
    CardRecordBuffer* b = CardIsCardWindow(card) ? CardLockRecord(card) : nullptr;
    HDB db = CardGetDatabase(card);
    if (!b || !db) return 0;
    if (!MayReset(card)) {
        MessageBeep(static_cast<UINT>(-1));
        return 0;
    }
    uint8_t* criteria = CardCriteria(*b);
    if (ask && !RecSelRunDialog(CardGetFrame(card), card, TextLoad(IDS_ACT_RESET), criteria, kResetDialogFlags))
        return 0;
    RecSelRecordEvents(criteria);
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HWND frame = CardGetFrame(card);
    if (!ProgressOpen(frame, TRUE)) {
        SetCursor(cursor);
        return 0;
    }
    int r;
    if (SelCurrentOnly(criteria)) {
        ProgressClose(frame);
        r = ResetCurrent(card, db, *b);
    } else {
        r = ResetScan(card, db, criteria, ask);
    }
    SetCursor(cursor);
    return r;
}

void ActionResetTimeMenu(HWND card) { ActionResetTimeToDate(card, true); }

}  // namespace contact
