// The EXPORT topic's requests as the frame runs them: a hidden export card
// keeping its field definition as the property "FieldTable", the records
// of its selection handed out field by field with a Copy event for each,
// and the busy status while export cards stand.
#include <windows.h>

#include <array>
#include <cstring>

#include "common/bytecodec.h"
#include "contact/automation/automationres.h"
#include "contact/automation/service.h"
#include "contact/automation/topicwork.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/records/impexphost.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "common/textload.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

using automation::ImpExpDefinition;
using automation::RecSelReply;
using automation::Topic;

// Serves an export as a series of requests against one card: create, select, walk, destroy.
// DdeRunExportRequest turns the wire number into a card and picks the handler. Create stores the
// raw definition on the card, each walk parses it again to learn which field codes to send, and
// destroy frees it. Create, select and walk answer through Reply; destroy sends no reply but
// releases the macro call that waits for the export.
constexpr char kFieldTable[] = "FieldTable";
constexpr uint16_t kEventCopy = 4;
constexpr uint16_t kCopyExported = 2;
constexpr uint16_t kMacroFailed = 2;  // the waiting macro call's answer to a create that failed

void Reply(DdeServiceState& s, std::vector<uint8_t> reply) { WorkReply(s, Topic::kExport, std::move(reply)); }

template <size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

// The card's definition, read back from its property.
bool CardDefinition(HWND card, ImpExpDefinition* out) {
    return WorkReadBlock(card, kFieldTable, [out](const uint8_t* p, size_t size) {
        return automation::ReadImpExpDefinition(p, size, out);
    });
}

// The card exists only if the definition parses and can be stored on it; otherwise it is destroyed
// again and the reply carries wire number 0.
void RunCreate(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r) {
    ImpExpDefinition def;
    HWND card = nullptr;
    if (automation::ReadImpExpDefinition(r.data.data(), r.data.size(), &def)) {
        card = WorkCreateCard(s, frame, active, r, true);
        // Only the bytes the parsed codes account for are kept, so anything after them in the
        // request is dropped.
        const size_t size = automation::ImpExpDefinitionSize(def.codes.size());
        if (card && !WorkKeepBlock(card, kFieldTable, r.data.data(), size)) {
            WorkDestroyCard(frame, card);
            card = nullptr;
        }
    }
    // The number goes out low byte first: 0x0102 becomes 02 01.
    const uint16_t wire = card ? DdeCardWire(s, card) : 0;
    Reply(s, {static_cast<uint8_t>(wire), static_cast<uint8_t>(wire >> 8)});
    // On success the waiting macro call stays unanswered until RunDestroy; on failure no destroy
    // will follow, so it is answered now.
    if (card) WorkAnnounceStatus(s, Topic::kExport);
    else ImpExpAnswerWaitingCall(kMacroFailed);
}

// Shows the selection dialog unless a macro is playing, in which case the criteria already on the
// card stand. Without a record buffer the reply holds just the card number.
void RunSelect(DdeServiceState& s, HWND card, uint16_t wire) {
    CardRecordBuffer* b = CardLockRecord(card);
    RecSelReply r{.card = wire};
    if (b) {
        if (!Program().playing) {
            HWND focus = GetFocus();
            const int flags = CardHasRecord(card) ? 0x10 : 0;  // start in Current
            // Any dialog result but 1 counts as cancelled.
            r.cancelled =
                RecSelRunDialog(GetActiveWindow(), card, TextLoad(IDS_RS_SELECT), CardCriteria(*b), flags) != 1;
            // The window that had the focus may have gone while the dialog ran.
            if (focus && IsWindow(focus)) SetFocus(focus);
        }
        SetSearchModeOf(*b, kSearchSelected);
        // The list state starts as a copy of the search state, and this runs after a cancel too.
        codec::put<SearchStateLayout::ListField>(b->search, codec::get<SearchStateLayout::SearchField>(b->search));
        CardUnlockRecord(card);
    }
    Reply(s, Bytes(automation::BuildExportHeader(r)));
}

// The Copy event of an exported record, with the definition's two texts.
void WriteExportEvent(HWND card, const ImpExpDefinition& def) {
    std::unique_ptr<HistoryEventBlock> event = HistoryNewEvent(card);
    // Without an event block the record gets no history entry, but its values are still sent.
    if (!event) return;
    char text[256];
    wsprintfA(text, TextLoad(IDS_EXPORTED), def.text1.c_str(), def.text2.c_str());
    event->setKind(kEventCopy);
    event->setSubkind(kCopyExported);
    event->setText(text);
    HISTORYEVENT(card, event->bytes());
}

// Moves to a record by direction (-1 first, 1 next, 0 previous) and replies with the header,
// followed by the field values if a record was found.
void RunWalk(DdeServiceState& s, HWND card, uint16_t wire, int direction) {
    CardRecordBuffer* b = CardLockRecord(card);
    ImpExpDefinition def;
    if (!b || !CardDefinition(card, &def)) {
        Reply(s, Bytes(automation::BuildExportHeader({.card = wire})));
        return;
    }
    const RecSelReply r = DdeWalkCard(card, wire, *b, direction);
    std::vector<uint8_t> reply = Bytes(automation::BuildExportHeader(r));
    if (r.hasRecord) {
        // Address 0 means the record has no contact, so the buffer's contact image must not be
        // read as one.
        cvndb::ContactImage* contact = b->contactAddress ? &b->contact : nullptr;
        const bool restricted = CardWord(card, kSlotRestricted) != 0;
        automation::ExportAppendValues(CardGetDatabase(card), &b->record, contact,
                                       static_cast<uint32_t>(b->recordAddress), def.codes, restricted, &reply);
        // Written for every record handed out, so stepping back to one adds another entry.
        WriteExportEvent(card, def);
    }
    CardUnlockRecord(card);
    Reply(s, std::move(reply));
}

void RunDestroy(DdeServiceState& s, HWND frame, HWND card) {
    if (!CardIsSpecialCard(card)) return;
    ImpExpDefinition def;
    // Read before the property is freed below, because the recorded event needs its texts.
    const bool defined = CardDefinition(card, &def);
    if (CardRecordBuffer* b = CardLockRecord(card)) {
        // The selection is recorded first, then event 1205 with the driver and its two texts.
        RecSelRecordEvents(CardCriteria(*b));
        if (defined) {
            const talk::EventValue values[] = {talk::EventValue::Text(def.driver), talk::EventValue::Text(def.text1),
                                               talk::EventValue::Text(def.text2)};
            MacroRecordEvent(1205, "sss*", values);
        }
        CardUnlockRecord(card);
    }
    // The block hangs on the window as a property, so it has to go while the window still exists.
    WorkFreeBlock(card, kFieldTable);
    WorkDestroyCard(frame, card);
    // Announced after the card is gone, so the status no longer reflects it.
    WorkAnnounceStatus(s, Topic::kExport);
    ImpExpAnswerWaitingCall(0);
}

}  // namespace

void DdeRunExportRequest(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r) {
    uint16_t wire = 0;
    // A create request carries a definition instead of a card number; whatever is read here is not
    // used for it.
    automation::ReadCardRequest(r.data.data(), r.data.size(), &wire);
    HWND card = DdeCardOfWire(s, wire);
    if (card && !GetPropA(card, kFieldTable)) card = nullptr;  // only export cards take these requests
    switch (r.item) {
    case automation::kExportCreate: RunCreate(s, frame, active, r); break;
    case automation::kExportSelect: RunSelect(s, card, wire); break;
    case automation::kExportFirst: RunWalk(s, card, wire, -1); break;
    case automation::kExportNext: RunWalk(s, card, wire, 1); break;
    case automation::kExportPrevious: RunWalk(s, card, wire, 0); break;
    case automation::kExportDestroy: RunDestroy(s, frame, card); break;
    default: break;
    }
}

}  // namespace contact
