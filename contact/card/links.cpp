// The phone numbers of a card's record and its links to items of the time
// manager in the shared link store.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/toolbars.h"
#include "contact/card/logic/cardtexts.h"
#include "platform/cvnlink.h"

namespace contact {

namespace {

static_assert(LinkKey::kSize == CVNLINK_RECORD_SIZE);

// Links of the store are few hundred; the bound keeps a store that answers
// oddly from looping.
constexpr int kMaxLinksOfRecord = 100000;

// The first link the store gives for the key, when it counts for the card.
bool FindCounting(CVNLINKSTORE store, const std::string& keyName, const std::string& base, int32_t record,
                  int32_t contact, uint8_t* found) {
    BuildLinkKey(found, keyName, record, contact);
    return CVNFIRSTLINK(store, found, 0) && LinkCountsFor(found, base, record, contact);
}

}  // namespace

size_t CardCollectDialNumbers(HWND card, char* out, size_t size) {
    if (!out || size < 2) return 0;
    out[0] = out[1] = 0;
    if (!card || !CardHasRecord(card)) return 2;
    CardRecordBuffer* b = CardLockRecord(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    size_t n = 2;
    if (b && h) {
        FieldValues v;
        FieldMapPointers(&b->record, &b->contact, &v);
        n = CollectDialNumbers(v, *h, out, size);
        FieldUnmapPointers(&b->record, &b->contact, &v);
    }
    CardUnlockHeader(card);
    return n;
}

bool CardFindAppointmentLink(HWND card, uint8_t* out) {
    CVNLINKSTORE store = Program().linkStore;
    CardRecordBuffer* b = CardLockRecord(card);
    if (!store || !b) return false;
    const int32_t record = b->record.id, contact = b->contact.id;
    if (record == 0 || contact == 0 || b->recordAddress == 0) return false;
    const std::string base = DbGetBaseName(card);
    uint8_t found[LinkKey::kSize];
    // First a link that names the card's database, then one that names none.
    bool ok = FindCounting(store, base, base, record, contact, found) ||
              FindCounting(store, "", base, record, contact, found);
    if (out) std::memcpy(out, found, sizeof found);
    return ok;
}

bool CardHasAppointmentLink(HWND card) { return CardFindAppointmentLink(card, nullptr); }

bool CardViewAppointment(HWND frame, HWND card) {
    uint8_t link[LinkKey::kSize];
    if (!CardHasRecord(card) || !CardFindAppointmentLink(card, link)) return false;
    TimeViewLink(frame, static_cast<int32_t>(codec::get<LinkKey::RecordId>(link)),
                 static_cast<int32_t>(codec::get<LinkKey::ContactId>(link)));
    return true;
}

bool TimeViewLink(HWND frame, int32_t record, int32_t contact) {
    char command[64];
    std::snprintf(command, sizeof command, "[ViewLink(,%ld,%ld)]", static_cast<long>(record),
                  static_cast<long>(contact));
    return TimeExecute(frame, command, false) != 0;
}

void LinkDeleteDatabaseRecordLinks(const std::string& base, int32_t record) {
    CVNLINKSTORE store = Program().linkStore;
    if (!store || record == 0) return;
    uint8_t found[LinkKey::kSize];
    for (const std::string& keyName : {base, std::string()}) {
        for (int n = 0; n < kMaxLinksOfRecord; ++n) {
            if (!FindCounting(store, keyName, base, record, 0, found)) break;
            if (!CVNDELETELINK(store, found)) break;
        }
    }
}

void LinkDeleteRecordLinks(HWND card, int32_t record) { LinkDeleteDatabaseRecordLinks(DbGetBaseName(card), record); }

}  // namespace contact
