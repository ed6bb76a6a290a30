// The RECSEL topic's requests as the frame runs them: a hidden working
// card, its selection set by the user, the walk through the records that
// match it, its selection to and from a clip file and its database.
#include <windows.h>

#include "common/bytecodec.h"
#include "contact/automation/topicwork.h"
#include "contact/card/card.h"
#include "contact/card/dbopen.h"
#include "contact/card/settings.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "common/textload.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using automation::RecSelReply;
using automation::Topic;

// Carries out RECSEL requests: the entry point at the end reads a card's wire value from the
// request, turns it into a window and picks a handler by item. Select and the walk work on the
// card's record buffer between lock and unlock, and still answer with just the card when no buffer
// can be had. Results are packed into fixed-size byte arrays and passed on to WorkReply as the
// topic's reply.
template <size_t N>
void Reply(DdeServiceState& s, const std::array<uint8_t, N>& reply) {
    WorkReply(s, Topic::kRecSel, std::vector<uint8_t>(reply.begin(), reply.end()));
}

// The low byte goes first whatever the machine's own order: 0x1234 is sent as 0x34, 0x12.
void ReplyWord(DdeServiceState& s, uint16_t word) {
    Reply(s, std::array<uint8_t, 2>{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
}

void ReplyCardOnly(DdeServiceState& s, uint16_t wire) { Reply(s, automation::BuildRecSelReply({.card = wire})); }

bool CurrentOnly(const CardRecordBuffer& b) { return codec::get<SearchStateLayout::CurrentOnly>(b.search) != 0; }

void RunSelect(DdeServiceState& s, HWND card, uint16_t wire) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) {
        ReplyCardOnly(s, wire);
        return;
    }
    // Noted before the dialog opens, because the dialog takes the focus away.
    HWND focus = GetFocus();
    const int flags = CardHasRecord(card) ? 0x10 : 0;  // start in Current
    RecSelReply r{.card = wire};
    // Only a result of 1 counts as a confirmed selection; every other value is reported as
    // cancelled.
    r.cancelled = RecSelRunDialog(GetActiveWindow(), card, TextLoad(IDS_RS_SELECT), CardCriteria(*b), flags) != 1;
    RecSelRecordEvents(CardCriteria(*b));
    // The window may have been destroyed while the dialog ran, so the handle is tested before it
    // gets the focus back.
    if (focus && IsWindow(focus)) SetFocus(focus);
    CardUnlockRecord(card);
    Reply(s, automation::BuildRecSelReply(r));
}

// first (direction -1), next (1) and previous (0).
void RunWalk(DdeServiceState& s, HWND card, uint16_t wire, int direction) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) {
        ReplyCardOnly(s, wire);
        return;
    }
    // The reply holds copies of the addresses, so it can still be built after the buffer is
    // unlocked.
    const RecSelReply r = DdeWalkCard(card, wire, *b, direction);
    CardUnlockRecord(card);
    Reply(s, automation::BuildRecSelReply(r));
}

// upload: the card's selected records appended to the clip file. A short
// request runs nothing and echoes only its card. The download into the
// card's database is not part of this build: it answers as failed.
void RunClip(DdeServiceState& s, HWND frame, HWND card, const WorkRequest& req) {
    automation::ClipRequest clip;
    // Stays false for a short request, a missing card or an empty file name, so all of these reach
    // the reply as failures.
    bool ok = false;
    if (!automation::ReadClipRequest(req.data.data(), req.data.size(), &clip)) {
        // Clears whatever a partial read left behind, so that nothing but the card is echoed.
        clip = {};
        automation::ReadCardRequest(req.data.data(), req.data.size(), &clip.card);
    } else if (req.item == automation::kRecSelUpload && card && !clip.file.empty()) {
        ok = ClipUploadForRecSel(frame, card, clip.file.c_str(), 0) == 1;
    } else if (req.item == automation::kRecSelDownload && card && !clip.file.empty()) {
        // The download writes back the keyword picked and the definition used.
        char file[MAX_PATH] = "", keyword[17] = "", definition[147] = "";
        lstrcpynA(file, clip.file.c_str(), sizeof file);
        // lstrcpynA cuts to the buffer and always ends the text: a keyword keeps at most 16 bytes,
        // a definition 146.
        lstrcpynA(keyword, clip.keyword.c_str(), sizeof keyword);
        lstrcpynA(definition, clip.mergePurge.c_str(), sizeof definition);
        ok = ClipDownloadForRecSel(frame, card, file, keyword, definition) != FALSE;
        clip.keyword = keyword;
        clip.mergePurge = definition;
    }
    Reply(s, automation::BuildClipReply(clip, !ok));
}

void RunDatabase(DdeServiceState& s, HWND frame, HWND card, const WorkRequest& req) {
    bool ok = false;
    if (card) {
        // The position is taken before the database is opened, since opening may change where the
        // card stands.
        CardPosition before;
        const bool placed = CardGetPosition(card, &before);
        ok = DbOpenSelected(frame, card, false);
        CardPosition after;
        // A position means something only within its own file, so it is restored only when the
        // card ends up on the same file name, compared without regard to case.
        if (ok && placed && CardGetPosition(card, &after) && lstrcmpiA(before.file.c_str(), after.file.c_str()) == 0)
            CardGotoPosition(card, before);
    } else {
        // Without an open card for the wire value, a new card is made instead, and its creation
        // decides the 1 or 0 of the answer.
        ok = WorkCreateCard(s, frame, nullptr, req, true) != nullptr;
    }
    ReplyWord(s, ok ? 1 : 0);
}

}  // namespace

// Expects the caller to hold the lock on the card's buffer, which the searches read and change. A
// search limited to the current record is never run: both branches then report nothing found.
RecSelReply DdeWalkCard(HWND card, uint16_t wire, CardRecordBuffer& b, int direction) {
    const bool only = CurrentOnly(b);
    HDB db = CardGetDatabase(card);
    SearchEnv env = CardSearchEnv(false);
    auto address = [](int32_t a) { return static_cast<uint32_t>(a); };
    if (direction < 0) {
        const bool found = !only && SearchSelFirstAny(db, b, &env) != 0;
        return automation::RecSelFirstReply(wire, only, found, address(b.recordAddress), address(b.contactAddress));
    }
    if (only) return automation::RecSelStepReply(wire, true, false, 0, 0, 0, 0);
    // Saved before the step because the reply carries the old and the new addresses. Stepping from
    // record 500, contact 40 past the end answers not found with 500, 40, 0, 0.
    const int32_t record = b.recordAddress, contact = b.contactAddress;
    const bool found = SearchSelStepAny(db, b, direction, &env) != 0;
    if (!found) b.recordAddress = b.contactAddress = 0;  // past the end: no current record
    return automation::RecSelStepReply(wire, false, found, address(record), address(contact),
                                       address(b.recordAddress), address(b.contactAddress));
}

void DdeRunRecSelRequest(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r) {
    uint16_t wire = 0;
    // The result is not tested: when no card can be read, the wire value stays 0, and create does
    // not need it.
    automation::ReadCardRequest(r.data.data(), r.data.size(), &wire);
    HWND card = DdeCardOfWire(s, wire);
    switch (r.item) {
    case automation::kRecSelCreate: {
        // An answer of 0 tells the client that no card was made.
        HWND made = WorkCreateCard(s, frame, active, r, false);
        ReplyWord(s, made ? DdeCardWire(s, made) : 0);
        break;
    }
    case automation::kRecSelSelect: RunSelect(s, card, wire); break;
    case automation::kRecSelFirst: RunWalk(s, card, wire, -1); break;
    case automation::kRecSelNext: RunWalk(s, card, wire, 1); break;
    case automation::kRecSelPrevious: RunWalk(s, card, wire, 0); break;
    // Destroying sends no reply from here, and neither does an unknown item.
    case automation::kRecSelDestroy: WorkDestroyCard(frame, card); break;
    case automation::kRecSelUpload:
    case automation::kRecSelDownload: RunClip(s, frame, card, r); break;
    case automation::kRecSelDatabase: RunDatabase(s, frame, card, r); break;
    default: break;
    }
}

}  // namespace contact
