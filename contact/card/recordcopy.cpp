// The record copy between the databases of two cards (see fielddrag.h);
// the engine work is in logic/recordcopy.h.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/fielddrag.h"
#include "contact/card/fielddragres.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/logic/recordcopy.h"

namespace contact {

// Copies the source card's current record into the target card's database; CardCopySelectedRecords
// calls it for each accepted record of a scan. Cards that share a database are refused before
// anything is locked. The source is locked first and the target second, and a failed target lock
// gives the source back, so no early return leaves a lock behind. Either output pointer may be
// null.
bool CardCopyRecordTo(HWND source, HWND target, int32_t* newRecord, int32_t* newContact) {
    if (CardsShareDatabase(source, target)) return false;
    CardRecordBuffer* from = CardLockRecord(source);
    if (!from) return false;
    if (!CardLockRecord(target)) {
        CardUnlockRecord(source);
        return false;
    }
    RecordCopyOptions o;
    // Set only when a card of nonzero level copies to one of level 0: levels 2 to 0 give true, 2
    // to 1 and 0 to 0 give false.
    o.downgrade = CardWord(source, kSlotLevel) != 0 && CardWord(target, kSlotLevel) == 0;
    o.restricted = CardWord(source, kSlotRestricted) != 0;
    const RecordCopyResult got = RecordCopyToDatabase(CardGetDatabase(source), static_cast<uint32_t>(from->recordAddress),
                                                      CardGetDatabase(target), o);
    if (newRecord) *newRecord = static_cast<int32_t>(got.record);
    if (newContact) *newContact = static_cast<int32_t>(got.contact);
    CardUnlockRecord(target);
    CardUnlockRecord(source);
    return true;
}

bool CardCopySelectedRecords(HWND owner, HWND source, HWND target, const uint8_t* criteria) {
    CardRecordBuffer* b = CardLockRecord(source);
    if (!b || !criteria) return false;
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    auto record = std::make_unique<cvndb::RecordImage>();
    auto contact = std::make_unique<cvndb::ContactImage>();
    CLEAR_RECORDBUFFER(record.get());
    CLEAR_CONTACTBUFFER(contact.get());
    if (!ProgressOpen(owner, FALSE)) {
        SetCursor(old);
        CardUnlockRecord(source);
        return false;
    }
    ProgressShow(owner, TRUE);
    const SelContext ctx{CardGetDatabase(source), Program().userKeyword};
    uint8_t scan[SelScanLayout::kSize] = {};
    // The scan moves the source card's own record address, because CardCopyRecordTo reads the
    // record to copy from that card's buffer. The scan array carries the position on to
    // SelNextMatch, which is not given the criteria again.
    b->recordAddress = static_cast<int32_t>(SelFirstMatch(criteria, scan, ctx, record.get(), nullptr, 0));
    b->contactAddress = 0;
    long copied = 0, scanned = 0;
    while (b->recordAddress != 0) {
        // Stopping here ends the loop early, yet the method still returns true and the records
        // copied so far stay.
        if (!ProgressPoll(owner)) break;
        // Each scanned record must pass this second test, so scanned can run ahead of copied: ten
        // candidates with seven accepted show 7 and 10.
        if (RecordCopyMatches(ctx, criteria, contact.get(), static_cast<uint32_t>(b->recordAddress))) {
            CardCopyRecordTo(source, target, nullptr, nullptr);
            ++copied;
        }
        b->recordAddress = static_cast<int32_t>(SelNextMatch(scan, ctx.db, record.get(), nullptr, 1));
        ++scanned;
        char text[128];
        std::snprintf(text, sizeof text, TextLoad(IDS_COPYING_RECORDS), copied, scanned);
        ProgressSetText(owner, text);
    }
    ProgressClose(owner);
    SetCursor(old);
    FREE_RECORDBUFFER(record.get());
    FREE_CONTACTBUFFER(contact.get());
    CardUnlockRecord(source);
    return true;
}

}  // namespace contact
