// The merge send's conversation with ZCONTACT's RECSEL topic: a working
// card on the user's selection, walked step by step. Each poke's reply is
// advised on "return" in CVNTALK; it comes back through the frame (message
// 1072) to MERGE_RETURNDATA while the poking call dispatches messages.
// Every poke carries the working card's 2-byte value.
#include <algorithm>
#include <cstring>

#include "common/bytecodec.h"
#include "common/talk.h"
#include "platform/cvndde.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

// The card number stays 0 until "create" has answered; Step refuses to run without it, and
// BEGIN_MERGE refuses to run while there is one.
constexpr char kTopic[] = "RECSEL";
constexpr char kReturn[] = "return";
constexpr char kEmailItem[] = "fieldinfoemail";
constexpr ULONGLONG kReplyWaitMs = 30000;
// MERGE_RETURNDATA keeps at most this many bytes of a reply, so an answer of 5000 bytes is cut to
// its first 4096.
constexpr size_t kReplyMax = 4096;

UINT TalkFormat() { return RegisterClipboardFormatA(talk::kClipboardFormat); }

// Every export except CONNECT_MERGE starts here. A null result means a bad context or no
// conversation. One that the other side has ended still counts, since ended leaves conv set.
MailContext* Merging(HMAILCONTEXT context) {
    MailContext* ctx = ContextOf(context);
    return ctx && ctx->merge.conv ? ctx : nullptr;
}

// Pokes the item and waits for its reply; false when none came.
bool Ask(MailContext& ctx, const char* item, const void* data, DWORD length) {
    auto& m = ctx.merge;
    if (m.ended) return false;
    m.reply.clear();
    // Set before the poke goes out, because the answer may be dispatched while the transaction is
    // still running, and MERGE_RETURNDATA drops data that arrives when nothing is waiting.
    m.waiting = true;
    // A poke without data of its own still sends two bytes, both zero, which stand for a card that
    // does not exist yet.
    uint8_t none[2] = {};
    if (DDETRANSACTION(m.conv, CVNDDE_POKE, item, TalkFormat(), const_cast<void*>(data ? data : none),
                       data ? length : sizeof none) != CVNDDE_OK) {
        m.waiting = false;
        return false;
    }
    const ULONGLONG end = GetTickCount64() + kReplyWaitMs;
    while (m.waiting && !m.ended) {
        MSG msg;
        // The reply is delivered by this very thread dispatching messages, so blocking here
        // without a pump would keep it from ever arriving. Other window procedures run in here too
        // and may change the merge state, hence the test before each message.
        while (m.waiting && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PeekMessage has taken the quit message off the queue; posting it again lets the
                // program's outer loop see it and end.
                PostQuitMessage(static_cast<int>(msg.wParam));
                m.waiting = false;
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (!m.waiting || now >= end) break;
        // Sleeps until a message comes, but at most 50 ms: with 10000 ms left it waits 50, with 20
        // left it waits 20. The test above ensures that now is below end, so the unsigned
        // difference cannot wrap.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                  QS_ALLINPUT);
    }
    const bool got = !m.waiting;
    m.waiting = false;
    return got;
}

bool AskCard(MailContext& ctx, const char* item) {
    uint8_t card[2];
    codec::put_u16(card, 0, ctx.merge.card);
    return Ask(ctx, item, card, sizeof card);
}

// Asks for one step of the card and copies the answer into the caller's buffer, cut to room. The
// return value is the number of bytes copied, not the full length of the reply.
UINT Step(HMAILCONTEXT context, const char* item, void* reply, UINT room) {
    MailContext* ctx = Merging(context);
    if (ctx == nullptr || ctx->merge.card == 0 || reply == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    if (!AskCard(*ctx, item)) return Fail(MAIL_ERR_FAILED), 0;
    const size_t n = std::min<size_t>(room, ctx->merge.reply.size());
    std::memcpy(reply, ctx->merge.reply.data(), n);
    return static_cast<UINT>(n);
}

}  // namespace

extern "C" {

uint32_t WINAPI CONNECT_MERGE(HMAILCONTEXT context) {
    MailContext* ctx = ContextOf(context);
    if (ctx == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    if (ctx->merge.conv) return Fail(MAIL_ERR_EXISTS), 0;
    uint32_t conv = DDECONNECT(ctx->service, 1, "ZCONTACT", kTopic, 0);
    if (conv == 0) return Fail(MAIL_ERR_FAILED), 0;
    // The link on "return" must stand before the first poke, since answers come over it alone. If
    // it is refused the conversation is closed again, so no half-made link is left.
    if (DDETRANSACTION(conv, CVNDDE_ADVISE, kReturn, TalkFormat(), nullptr, 0) != CVNDDE_OK) {
        DDEDISCONNECT(conv);
        return Fail(MAIL_ERR_FAILED), 0;
    }
    // Clears the card, the reply and the flags of an earlier conversation before conv marks this
    // one as open.
    ctx->merge = {};
    ctx->merge.conv = conv;
    return conv;
}

UINT WINAPI BEGIN_MERGE(HMAILCONTEXT context) {
    MailContext* ctx = Merging(context);
    if (ctx == nullptr || ctx->merge.card) return Fail(MAIL_ERR_ARGUMENT), 0;
    // The reply to "create" must hold at least the 2-byte card number; a number of 0 is refused
    // below because 0 means no card here.
    if (!Ask(*ctx, "create", nullptr, 0) || ctx->merge.reply.size() < 2) return Fail(MAIL_ERR_FAILED), 0;
    ctx->merge.card = codec::get_u16(ctx->merge.reply.data(), 0);
    if (ctx->merge.card == 0) return Fail(MAIL_ERR_FAILED), 0;
    return ctx->merge.card;
}

// With 0 it tells whether the conversation is alive, with 1 whether there is a working card as
// well; other values give FALSE.
BOOL WINAPI CHECK_MERGE(HMAILCONTEXT context, UINT which) {
    MailContext* ctx = Merging(context);
    if (ctx == nullptr || ctx->merge.ended) return FALSE;
    return which == 0 || (which == 1 && ctx->merge.card != 0);
}

UINT WINAPI FIRST_MERGERECORD(HMAILCONTEXT context, void* reply, UINT room) {
    return Step(context, "first", reply, room);
}

UINT WINAPI NEXT_MERGERECORD(HMAILCONTEXT context, void* reply, UINT room) {
    return Step(context, "next", reply, room);
}

// Fetches the text by a direct request, not by a poke and an advised reply, so it neither waits in
// Ask nor touches merge.reply.
UINT WINAPI GET_MERGEADDRESS(HMAILCONTEXT context, LPSTR out, UINT room) {
    MailContext* ctx = Merging(context);
    if (ctx == nullptr || out == nullptr || room == 0) return Fail(MAIL_ERR_ARGUMENT), 0;
    out[0] = '\0';
    if (ctx->merge.ended ||
        DDETRANSACTION(ctx->merge.conv, CVNDDE_REQUEST, kEmailItem, CF_TEXT, out, room) != CVNDDE_OK) {
        out[0] = '\0';
        return 0;
    }
    // The count is bounded by room, so a text that fills the buffer without a NUL is not read past
    // its end.
    return static_cast<UINT>(strnlen(out, room));
}

void WINAPI END_MERGE(HMAILCONTEXT context) {
    MailContext* ctx = Merging(context);
    if (ctx == nullptr || ctx->merge.card == 0) return;
    uint8_t card[2];
    codec::put_u16(card, 0, ctx->merge.card);
    // The card is given up without waiting for a reply, and it is forgotten below even if the
    // conversation has ended, so that BEGIN_MERGE can be called again.
    if (!ctx->merge.ended) DDETRANSACTION(ctx->merge.conv, CVNDDE_POKE, "destroy", TalkFormat(), card, sizeof card);
    ctx->merge.card = 0;
}

void WINAPI DISCONNECT_MERGE(HMAILCONTEXT context) {
    MailContext* ctx = Merging(context);
    if (ctx == nullptr) return;
    // Ending the conversation ends its link on "return" too (an advise stop
    // first can wait out the transaction bound under Wine).
    DDEDISCONNECT(ctx->merge.conv);
    ctx->merge = {};
}

// FALSE means the record is not for this conversation. A record that does belong to it gives TRUE,
// even when it is ignored because nothing waits or the item is another one.
BOOL WINAPI MERGE_RETURNDATA(HMAILCONTEXT context, const MailDdeRecord* record) {
    MailContext* ctx = Merging(context);
    if (ctx == nullptr || record == nullptr || record->conversation != ctx->merge.conv) return FALSE;
    auto& m = ctx->merge;
    if (record->kind == MAIL_DDE_ENDED) {
        m.ended = true;
        m.waiting = false;
        return TRUE;
    }
    if (!m.waiting || !record->item || lstrcmpiA(record->item, kReturn) != 0 || !record->data) return TRUE;
    const size_t n = std::min<size_t>(record->length, kReplyMax);
    m.reply.assign(reinterpret_cast<const uint8_t*>(record->data), reinterpret_cast<const uint8_t*>(record->data) + n);
    m.waiting = false;
    return TRUE;
}

}  // extern "C"
