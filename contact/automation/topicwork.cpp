// The plumbing of the RECSEL, IMPORT and EXPORT topics: the callback keeps each
// poke with its own data and posts it to the frame, which runs the posted
// requests in their order; the replies are announced on "return" and
// handed out in CVNTALK; a conversation that ends destroys the working
// cards it made, as its "destroy" would have done.
#include "contact/automation/topicwork.h"

#include <cstring>
#include <memory>
#include <new>

#include "contact/automation/logic/impexp.h"
#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"

namespace contact {

namespace {

using automation::Topic;

// Carries a poke from the DDE callback to the frame window and its answer back to the client.
// DdeWorkPoke posts a heap-allocated WorkRequest, and DdeOnRunWorkRequest takes it over and hands
// it to the run of its topic. DdeServiceState is the shared ground: it holds the register of
// working cards, one reply buffer for each topic and the status text. WorkCreateCard enters a card
// in that register, and DdeWorkConversationEnded reads it to post a destroy request for each card
// the conversation still has.
constexpr char kStatusItem[] = "status";
constexpr char kReturnItem[] = "return";

// The register keeps a card's handle as a plain integer; RecSelCardOf and DdeWorkConversationEnded
// cast it back.
uintptr_t Key(HWND w) { return reinterpret_cast<uintptr_t>(w); }

// This chooser and the four below treat a topic other than RECSEL and IMPORT as EXPORT, so only
// the three working topics may reach them. A further topic would need its own branch in each.
UINT MessageOf(Topic t) {
    if (t == Topic::kRecSel) return kFrameRunRecSel;
    return t == Topic::kImport ? kFrameRunImport : kFrameRunExport;
}
const char* NameOf(Topic t) {
    if (t == Topic::kRecSel) return "RECSEL";
    return t == Topic::kImport ? "IMPORT" : "EXPORT";
}
int ItemOf(Topic t, const char* item) {
    if (t == Topic::kRecSel) return automation::RecSelItemCode(item);
    return t == Topic::kImport ? automation::ImportItemCode(item) : automation::ExportItemCode(item);
}
int DestroyItemOf(Topic t) {
    if (t == Topic::kRecSel) return automation::kRecSelDestroy;
    return t == Topic::kImport ? automation::kImportDestroy : automation::kExportDestroy;
}
std::vector<uint8_t>& ReplyOf(DdeServiceState& s, Topic t) {
    if (t == Topic::kRecSel) return s.recSelReply;
    return t == Topic::kImport ? s.importReply : s.exportReply;
}

bool Post(DdeServiceState& s, std::unique_ptr<WorkRequest> r) {
    const UINT msg = MessageOf(r->topic);
    const auto item = static_cast<WPARAM>(r->item);
    // The pointer is lent with get() until the post has succeeded; on failure r still owns the
    // request and frees it on return.
    if (!PostMessageA(s.frame, msg, item, reinterpret_cast<LPARAM>(r.get()))) return false;
    r.release();  // the frame's handler owns it now
    return true;
}

// The working card a RECSEL conversation made; null while it has none.
HWND RecSelCardOf(const DdeServiceState& s, CVNDDECONV conv) {
    for (const auto& [card, topic] : s.working.OfConversation(conv))
        if (topic == Topic::kRecSel) return reinterpret_cast<HWND>(card);
    return nullptr;
}

// Asks the windows themselves, not the register: it looks for a special card among the direct
// children of the frame's client window.
bool HasWorkingCard(HWND frame) {
    HWND client = FrameGetClient(frame);
    return client && FindWindowExA(client, nullptr, kSpecialCardClass, nullptr);
}

}  // namespace

// Returns 1 when the request is queued, not when it has run. An unknown item, lack of memory or a
// failed post gives 0.
LONG DdeWorkPoke(DdeServiceState& s, Topic topic, CVNDDECONV conv, const char* item, const void* data,
                 DWORD length) {
    const int code = ItemOf(topic, item);
    if (code == 0) return 0;
    auto r = std::unique_ptr<WorkRequest>(new (std::nothrow) WorkRequest);
    if (!r) return 0;
    r->topic = topic;
    r->item = code;
    r->conversation = conv;
    // The request runs after this call has returned, so the bytes are copied. Null data or a zero
    // length leaves the vector empty.
    if (data && length) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        r->data.assign(bytes, bytes + length);
    }
    return Post(s, std::move(r)) ? 1 : 0;
}

LONG DdeWorkRequest(DdeServiceState& s, Topic topic, CVNDDECONV conv, const char* item, UINT16* format,
                    const void** data) {
    if (talk::SameName(item, kReturnItem)) {
        // Taken by reference because *data will point into this buffer, which holds until the next
        // WorkReply on the topic replaces it.
        const std::vector<uint8_t>& reply = ReplyOf(s, topic);
        if (*format != s.talkFormat || reply.empty()) return 0;
        *data = reply.data();
        return static_cast<LONG>(reply.size());
    }
    // RECSEL passes its other items on as info requests about the conversation's own working card,
    // or about null while it has none.
    if (topic == Topic::kRecSel) return DdeInfoRequest(s, item, format, data, RecSelCardOf(s, conv));
    if (!talk::SameName(item, kStatusItem) || *format != CF_TEXT) return 0;
    // The count covers all conversations: an EXPORT card made by one makes the status "busy" for
    // another too. The text is kept in the state so that the pointer handed out outlives this
    // call.
    s.workStatus = s.working.CountOf(topic) ? "busy" : "";
    *data = s.workStatus.c_str();
    // The terminating zero is counted, so "busy" returns 5 and the empty status returns 1, which
    // still differs from the 0 for no data.
    return static_cast<LONG>(s.workStatus.size() + 1);
}

// Only RECSEL items that went through DdeInfoRequest need a release; the replies and the status
// text stay in the state.
LONG DdeWorkRelease(DdeServiceState& s, Topic topic, const char* item) {
    if (topic == Topic::kRecSel && !talk::SameName(item, kReturnItem)) DdeInfoRelease(s);
    return 1;
}

// The destroys are posted, not run here, so pokes already waiting in the frame's queue are run
// before them.
void DdeWorkConversationEnded(DdeServiceState& s, CVNDDECONV conv) {
    for (const auto& [card, topic] : s.working.OfConversation(conv)) {
        auto r = std::unique_ptr<WorkRequest>(new (std::nothrow) WorkRequest);
        if (!r) continue;
        // A card "database" made was never handed out and gets its value now.
        const uint16_t wire = DdeCardWire(s, reinterpret_cast<HWND>(card));
        r->topic = topic;
        r->item = DestroyItemOf(topic);
        // The wire value goes low byte first: 0x1234 is stored as 0x34, 0x12.
        r->data = {static_cast<uint8_t>(wire), static_cast<uint8_t>(wire >> 8)};
        Post(s, std::move(r));
    }
}

void DdeOnRunWorkRequest(HWND frame, LPARAM request) {
    // Takes back the ownership that Post gave up, so the request is freed on every way out, the
    // early return included.
    std::unique_ptr<WorkRequest> r(reinterpret_cast<WorkRequest*>(request));
    DdeServiceState* s = DdeState();
    if (!s || !r) return;
    HWND child = FrameGetActiveChild(frame);
    // The active card is looked up when the request runs, not when the poke came in; a child of
    // another kind counts as none.
    HWND active = CardIsPlainCard(child) ? child : nullptr;
    switch (r->topic) {
    case Topic::kRecSel: DdeRunRecSelRequest(*s, frame, active, *r); break;
    case Topic::kImport: DdeRunImportRequest(*s, frame, active, *r); break;
    default: DdeRunExportRequest(*s, frame, active, *r); break;
    }
}

HWND WorkCreateCard(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r, bool pick) {
    HWND card = CardCreateWindow(frame, true, false, kDefaultPlace, kDefaultPlace);
    if (!card) return nullptr;
    bool ok = true;
    if (active) {
        CardCloneCard(frame, active, card);
        CardActivate(active);  // the working card stays out of the user's way
    } else if (pick) {
        ok = DbOpenSelected(frame, card, false);
    }
    if (!ok) {
        // The card is not in the register yet, so destroying the window is all the undoing needed.
        WorkDestroyCard(frame, card);
        return nullptr;
    }
    s.working.Add(Key(card), r.topic, r.conversation);
    return card;
}

void WorkDestroyCard(HWND frame, HWND card) {
    if (!CardIsSpecialCard(card)) return;
    // An MDI child is destroyed through its client window. The message is sent, not posted, so the
    // card is gone before HasWorkingCard looks.
    SendMessageA(GetParent(card), WM_MDIDESTROY, reinterpret_cast<WPARAM>(card), 0);
    if (GetWindowLongPtrA(frame, kFrameHiddenSlot) && !HasWorkingCard(frame)) PostMessageA(frame, WM_CLOSE, 0, 0);
}

// On success the window property holds the block until WorkFreeBlock; on failure the block is
// freed here. A size of 0 returns false. GlobalSize may report more than the size asked for, so a
// reader in WorkReadBlock can be given a larger size than was kept.
bool WorkKeepBlock(HWND card, const char* property, const uint8_t* bytes, size_t size) {
    HGLOBAL block = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return false;
    }
    std::memcpy(p, bytes, size);
    GlobalUnlock(block);
    if (SetPropA(card, property, block)) return true;
    GlobalFree(block);
    return false;
}

void WorkFreeBlock(HWND card, const char* property) {
    // RemovePropA returns null when the property is not set, so a repeated call does nothing.
    if (HGLOBAL block = RemovePropA(card, property)) GlobalFree(block);
}

void WorkReply(DdeServiceState& s, Topic topic, std::vector<uint8_t> reply) {
    // Stored before it is announced, so a client that asks as soon as it hears of the reply gets
    // the new one.
    ReplyOf(s, topic) = std::move(reply);
    const char* name = NameOf(topic);
    char text[64];
    // The doubled percent sign leaves a %d in the result, so the text passed on is itself a
    // format. With RECSEL it takes 46 characters and the zero, within the 64.
    wsprintfA(text, "CvnDDEAdvise error: CVNCARD.%s.return (%%d)", name);
    DdeAnnounceReturn(s, name, text);
}

void WorkAnnounceStatus(DdeServiceState& s, Topic topic) {
    if (s.handle) DDEPOSTADVISE(s.handle, NameOf(topic), kStatusItem);
}

}  // namespace contact
