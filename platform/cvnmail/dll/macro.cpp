// The mail program's side of macros: recorded commands and replies to
// macro requests, kept in its context for the macro conversation; and the
// transport interfaces of this store, which has only the post office.
#include <cstring>

#include "common/talk.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

// Keeps two stores in a mail context: a queue of recorded events and a map of replies by request
// id. Recording appends an event and announces it, and MACRO_TAKEEVENT removes the oldest. The
// reply calls build a block and pass it to KeepReply, which offers it to the DDE conversation
// first and stores it for MACRO_TAKEREPLY only when that declines. The interface calls at the end
// keep no state and answer for a single send interface at position 0.
constexpr size_t kMaxEvents = 256;
constexpr int kPostOffice = 0;
constexpr char kPostOfficeName[] = "Post Office";

uint16_t Code(UINT status) { return status == 0 ? talk::kDone : talk::kFailed; }

// Copies the whole block or nothing. The take calls remove an entry only after a nonzero result,
// so a caller whose room was too small can ask again with more.
UINT CopyOut(const std::vector<uint8_t>& block, void* out, UINT room) {
    if (out == nullptr || block.size() > room) return 0;
    std::memcpy(out, block.data(), block.size());
    return static_cast<UINT>(block.size());
}

bool ValidMailbox(HMAILBOX mailbox) { return Lib().mailboxes.count(mailbox) != 0; }

}  // namespace

// The context stays owned by the library's map, so the pointer holds only while its entry does.
MailContext* mail::ContextOf(HMAILCONTEXT handle) {
    auto it = Lib().contexts.find(handle);
    return it == Lib().contexts.end() ? nullptr : it->second.get();
}

BOOL mail::KeepReply(HMAILCONTEXT handle, UINT request, std::optional<std::vector<uint8_t>> block) {
    MailContext* ctx = ContextOf(handle);
    // The reply calls narrow the id to 16 bits when they build the block but pass it here in full,
    // so 0x10001 is refused instead of answering request 1.
    if (ctx == nullptr || !block || request > 0xFFFF) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    auto id = static_cast<uint16_t>(request);
    if (MacroTalkAnswer(*ctx, id, *block)) return TRUE;
    // An id is free again once MACRO_TAKEREPLY has removed its reply.
    if (ctx->replies.count(id)) return Fail(MAIL_ERR_EXISTS), FALSE;
    ctx->replies[id] = std::move(*block);
    return TRUE;
}

extern "C" {

BOOL WINAPI MACRO_RECORDCOMMAND(HMAILCONTEXT context, HWND, const void* event, UINT size) {
    MailContext* ctx = ContextOf(context);
    if (ctx == nullptr || event == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    // With recording off the answer is FALSE but no error is recorded, unlike for a bad argument.
    if (!Lib().recording) return FALSE;
    std::span<const uint8_t> bytes(static_cast<const uint8_t*>(event), size);
    if (!talk::ReadEvent(bytes)) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    // A full queue gives up its oldest event, so the 257th pushes out the first.
    if (ctx->events.size() == kMaxEvents) ctx->events.pop_front();
    ctx->events.emplace_back(bytes.begin(), bytes.end());
    MacroTalkAnnounce(*ctx, bytes);
    return TRUE;
}

BOOL WINAPI MACRO_RETURNSTATUS(HMAILCONTEXT context, UINT request, UINT status) {
    return KeepReply(context, request, talk::WriteReply(static_cast<uint16_t>(request), Code(status)));
}

BOOL WINAPI MACRO_RETURNSTRING(HMAILCONTEXT context, UINT request, LPCSTR text, UINT status) {
    // Null text becomes an empty string, and longer text is cut to kMaxLength - 1 characters.
    std::string_view t = text ? std::string_view(text, strnlen(text, talk::kMaxLength - 1)) : std::string_view();
    return KeepReply(context, request,
                talk::WriteReply(static_cast<uint16_t>(request), Code(status), talk::TypedValue::String(t)));
}

BOOL WINAPI MACRO_RETURNNUMBER(HMAILCONTEXT context, UINT request, LONG value, UINT status) {
    return KeepReply(context, request,
                talk::WriteReply(static_cast<uint16_t>(request), Code(status), talk::TypedValue::Number(value)));
}

BOOL WINAPI MACRO_OBJECTNUMBER(HMAILCONTEXT context, UINT request, double value, UINT status) {
    return KeepReply(context, request,
                talk::WriteReply(static_cast<uint16_t>(request), Code(status), talk::TypedValue::Number(value)));
}

BOOL WINAPI MACRO_BADCOMMAND(HMAILCONTEXT context, UINT request) {
    return KeepReply(context, request, talk::WriteReply(static_cast<uint16_t>(request), talk::kBadCall));
}

BOOL WINAPI MACRO_OBJECTUNKNOWN(HMAILCONTEXT context, UINT request) {
    return KeepReply(context, request, talk::WriteReply(static_cast<uint16_t>(request), talk::kBadCall));
}

UINT WINAPI MACRO_TAKEEVENT(HMAILCONTEXT context, void* out, UINT room) {
    MailContext* ctx = ContextOf(context);
    if (ctx == nullptr || ctx->events.empty()) return 0;
    UINT n = CopyOut(ctx->events.front(), out, room);
    if (n) ctx->events.pop_front();
    return n;
}

UINT WINAPI MACRO_TAKEREPLY(HMAILCONTEXT context, UINT request, void* out, UINT room) {
    MailContext* ctx = ContextOf(context);
    if (ctx == nullptr || request > 0xFFFF) return 0;
    auto it = ctx->replies.find(static_cast<uint16_t>(request));
    if (it == ctx->replies.end()) return 0;
    UINT n = CopyOut(it->second, out, room);
    if (n) ctx->replies.erase(it);
    return n;
}

int WINAPI NEXT_INTERFACE(HMAILBOX, int) { return -1; }
HGLOBAL WINAPI GET_INTERFACEMENU(HMAILBOX, int) { return nullptr; }
int WINAPI DO_INTERFACEMENU(HMAILBOX, int, int) { return 0; }
int WINAPI DO_INTERFACEMACRO(HMAILBOX, UINT, UINT, const void*) { return 0; }

// Walks the positions: a negative `previous` gives 0, and passing that 0 back gives -1, the end.
// An unknown mailbox gives -1 at once.
int WINAPI NEXT_SENDINTERFACE(HMAILBOX mailbox, int previous) {
    return ValidMailbox(mailbox) && previous < kPostOffice ? kPostOffice : -1;
}

// The name is a constant of the library, so the caller must not free it.
LPCSTR WINAPI GET_SENDINTERFACENAME(HMAILBOX mailbox, int position) {
    return ValidMailbox(mailbox) && position == kPostOffice ? kPostOfficeName : nullptr;
}

BOOL WINAPI GET_INTERFACECHECK(HMAILBOX mailbox, int position, UINT view) {
    return ValidMailbox(mailbox) && position == kPostOffice && (view == 1 || view == 2);
}

// Refuses every change, so what GET_INTERFACECHECK answers for views 1 and 2 stays fixed.
BOOL WINAPI SET_INTERFACECHECK(HMAILBOX, int, UINT, BOOL) { return FALSE; }

}  // extern "C"
