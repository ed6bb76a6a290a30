// The mail program's link to the contact program: a client conversation
// of the context's service with ZCONTACT's CVNINFO topic, and the advised
// data of the service's client conversations handed to the frame. The
// DDE layer does not always hear of a server that goes away, so while
// linked the relay window looks every second for the contact program's
// frame and reports the link ended once it is gone.
#include "common/programs.h"
#include "common/suitemsg.h"
#include "platform/cvndde.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

constexpr UINT kFrameRelay = 1072;
constexpr UINT_PTR kWatchTimer = 0x4C4B;
constexpr UINT kWatchMs = 1000;

MailContext* ContextOfRelay(HWND relay) {
    for (auto& [handle, ctx] : Lib().contexts)
        if (ctx->relay == relay) return ctx.get();
    return nullptr;
}

void StopWatch(MailContext& ctx) {
    KillTimer(ctx.relay, kWatchTimer);
    ctx.contactFrame = nullptr;
}
const char* const kFields[] = {"FIELDINFONAME", "FIELDINFOCOMPANY", "FIELDINFOPHONE"};

}  // namespace

LONG WINAPI mail::MailClientProc(uint32_t service, uint32_t conv, UINT code, LPCSTR topic, LPCSTR item, UINT,
                                 const void* data, DWORD length) {
    auto* ctx = static_cast<MailContext*>(DDEGETUSERDATA(service));
    if (ctx == nullptr || (code != CVNDDE_DATA && code != CVNDDE_NOTICE)) return 0;
    MailDdeRecord record = {};
    record.kind = code == CVNDDE_NOTICE ? MAIL_DDE_ENDED : MAIL_DDE_DATA;
    record.conversation = conv;
    record.topic = topic ? topic : "";
    record.item = item ? item : "";
    record.data = code == CVNDDE_DATA && data ? static_cast<const char*>(data) : "";
    record.length = code == CVNDDE_DATA && data ? length : 0;
    if (ctx->frame && IsWindow(ctx->frame)) SendMessageA(ctx->frame, kFrameRelay, 0, reinterpret_cast<LPARAM>(&record));
    return 1;
}

bool mail::ContactLinkTimer(HWND relay, UINT msg, WPARAM wParam) {
    if (msg != WM_TIMER || wParam != kWatchTimer) return false;
    MailContext* ctx = ContextOfRelay(relay);
    if (ctx == nullptr || ctx->contactLink == 0) {
        KillTimer(relay, kWatchTimer);
        return true;
    }
    if (ctx->contactFrame && IsWindow(ctx->contactFrame)) return true;
    const uint32_t conv = ctx->contactLink;
    StopWatch(*ctx);
    MailClientProc(ctx->service, conv, CVNDDE_NOTICE, "CVNINFO", "", 0, nullptr, 0);
    return true;
}

extern "C" {

uint32_t WINAPI OPEN_CONTACTLINK(HMAILCONTEXT context) {
    MailContext* ctx = ContextOf(context);
    if (ctx == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    if (ctx->contactLink) return Fail(MAIL_ERR_EXISTS), 0;
    ctx->contactLink = DDECONNECT(ctx->service, 1, "ZCONTACT", "CVNINFO", 0);
    if (ctx->contactLink == 0) return Fail(MAIL_ERR_FAILED), 0;
    if (const suitemsg::FrameClass* c = suitemsg::FrameClassOf(kProgramContact))
        ctx->contactFrame = FindWindowA(c->className, nullptr);
    if (ctx->contactFrame) SetTimer(ctx->relay, kWatchTimer, kWatchMs, nullptr);
    return ctx->contactLink;
}

BOOL WINAPI ADVISE_CONTACTLINK(HMAILCONTEXT context, UINT field, BOOL on) {
    MailContext* ctx = ContextOf(context);
    if (ctx == nullptr || ctx->contactLink == 0 || field >= 3) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    return DDETRANSACTION(ctx->contactLink, on ? CVNDDE_ADVISE : CVNDDE_UNADVISE, kFields[field], CF_TEXT, nullptr,
                          0) == CVNDDE_OK;
}

void WINAPI CLOSE_CONTACTLINK(HMAILCONTEXT context) {
    MailContext* ctx = ContextOf(context);
    if (ctx == nullptr || ctx->contactLink == 0) return;
    StopWatch(*ctx);
    DDEDISCONNECT(ctx->contactLink);
    ctx->contactLink = 0;
}

}  // extern "C"
