// The macro conversation of the service ZMAIL: the topics FUNCTION, OBJECT,
// VARIABLE and CVNEVENT in the clipboard format CVNTALK.
//
// A poke of FUNCTION "perform" (a TalkCallBlock), OBJECT "convert" (a
// TalkConvertRequest) or VARIABLE "value" (a TalkVariableRequest, whose
// variable number the frame reads as an object command) is copied into a
// moveable global block and handed to the frame, after the DDE callback
// returned, as message 1079 with the request type 2, 3 or 4. The frame's
// one reply becomes that topic's "return" (a TalkReplyBlock), advised to
// the clients linked on it and answered to a request. While recording, a
// command's TalkEventBlock is advised on CVNEVENT "function".
#include <cstring>

#include "common/talk.h"
#include "platform/cvndde.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

constexpr UINT kRelayMacro = WM_APP + 3;  // wParam the request type, lParam a global block
constexpr UINT kFrameMacroRequest = 1079;
constexpr char kReturn[] = "return";
constexpr char kEvent[] = "CVNEVENT";
constexpr char kFunction[] = "function";

struct MacroTopic {
    const char* topic;
    const char* item;  // the poke that carries a request
    UINT type;
};
constexpr MacroTopic kTopics[] = {{"FUNCTION", "perform", 2}, {"OBJECT", "convert", 3}, {"VARIABLE", "value", 4}};

bool Is(const char* a, const char* b) { return a && lstrcmpiA(a, b) == 0; }

const MacroTopic* RequestTopic(const char* topic) {
    for (const MacroTopic& t : kTopics)
        if (Is(topic, t.topic)) return &t;
    return nullptr;
}

UINT16 TalkFormat() { return static_cast<UINT16>(RegisterClipboardFormatA(talk::kClipboardFormat)); }

LONG Hand(UINT16* format, void* data, const std::vector<uint8_t>& block) {
    if (!format || !data || block.empty()) return 0;
    *format = TalkFormat();
    *static_cast<const void**>(data) = block.data();
    return static_cast<LONG>(block.size());
}

LONG Poke(MailContext& ctx, const MacroTopic& t, const char* item, const void* data, DWORD length) {
    if (!Is(item, t.item) || data == nullptr || length < 2 || length > talk::kMaxLength * 2) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
    if (!block) return 0;
    void* p = GlobalLock(block);
    std::memcpy(p, data, length);
    GlobalUnlock(block);
    const uint16_t id = talk::CallIdOf(std::span<const uint8_t>(static_cast<const uint8_t*>(data), length));
    ctx.asked[id] = t.topic;
    if (!PostMessageA(ctx.relay, kRelayMacro, t.type, reinterpret_cast<LPARAM>(block))) {
        ctx.asked.erase(id);
        GlobalFree(block);
        return 0;
    }
    return 1;
}

}  // namespace

bool mail::IsMacroTopic(const char* topic) { return RequestTopic(topic) != nullptr || Is(topic, kEvent); }

LONG mail::MacroTalkServe(MailContext& ctx, uint32_t conv, UINT code, const char* topic, const char* item,
                          UINT16* format, void* data, DWORD length) {
    const MacroTopic* t = RequestTopic(topic);
    switch (code) {
    case CVNDDE_CONNECT: return 1;
    case CVNDDE_POKE: return t ? Poke(ctx, *t, item, data, length) : 0;
    case CVNDDE_REQUEST:
        if (t && Is(item, kReturn)) {
            auto it = ctx.returns.find(t->topic);
            return it == ctx.returns.end() ? 0 : Hand(format, data, it->second);
        }
        if (!t && Is(item, kFunction)) return Hand(format, data, ctx.event);
        return 0;
    case CVNDDE_ADVISE:
        if (!t && Is(item, kFunction)) ctx.recorders.insert(conv);
        return t ? Is(item, kReturn) : Is(item, kFunction);
    case CVNDDE_UNADVISE:
        if (!t && Is(item, kFunction)) ctx.recorders.erase(conv);
        return 1;
    case CVNDDE_NOTICE: ctx.recorders.erase(conv); return 1;
    default: return 1;
    }
}

bool mail::MacroTalkRelay(HWND relay, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != kRelayMacro) return false;
    HWND frame = reinterpret_cast<HWND>(GetWindowLongPtrA(relay, GWLP_USERDATA));
    HGLOBAL block = reinterpret_cast<HGLOBAL>(lParam);
    if (frame && IsWindow(frame)) SendMessageA(frame, kFrameMacroRequest, wParam, lParam);
    GlobalFree(block);
    return true;
}

bool mail::MacroTalkAnswer(MailContext& ctx, uint16_t request, std::vector<uint8_t>& block) {
    auto it = ctx.asked.find(request);
    if (it == ctx.asked.end()) return false;
    std::string topic = it->second;
    ctx.asked.erase(it);
    ctx.returns[topic] = std::move(block);
    DDEPOSTADVISE(ctx.service, topic.c_str(), kReturn);
    return true;
}

void mail::MacroTalkAnnounce(MailContext& ctx, std::span<const uint8_t> event) {
    if (ctx.recorders.empty()) return;
    ctx.event.assign(event.begin(), event.end());
    DDEPOSTADVISE(ctx.service, kEvent, kFunction);
}

namespace {

// A window as a macro value: its handle as an 8-byte number.
talk::TypedValue WindowValue(const char* type, HWND window) {
    talk::TypedValue v = talk::TypedValue::Number(static_cast<double>(reinterpret_cast<UINT_PTR>(window)));
    v.name = type;
    return v;
}

uint16_t Code(UINT status) { return status == 0 ? talk::kDone : talk::kFailed; }

BOOL Reply(HMAILCONTEXT context, UINT request, UINT status, const talk::TypedValue& value) {
    return KeepReply(context, request, talk::WriteReply(static_cast<uint16_t>(request), Code(status), value));
}

}  // namespace

extern "C" {

BOOL WINAPI MACRO_RETURNFOLDER(HMAILCONTEXT context, UINT request, HWND window, UINT status) {
    return Reply(context, request, status, WindowValue("FOLDER", window));
}

BOOL WINAPI MACRO_RETURNMAILITEM(HMAILCONTEXT context, UINT request, HWND window, UINT status) {
    return Reply(context, request, status, WindowValue("MAILITEM", window));
}

BOOL WINAPI MACRO_OBJECTWINDOW(HMAILCONTEXT context, UINT request, HWND window, UINT status) {
    return Reply(context, request, status, WindowValue("FOLDER", window));
}

BOOL WINAPI MACRO_QUERYNUMBER(HMAILCONTEXT context, UINT request, double value, UINT status) {
    talk::TypedValue v = talk::TypedValue::Number(value);
    v.name = "MAILITEM";
    return Reply(context, request, status, v);
}

BOOL WINAPI MACRO_QUERYFAIL(HMAILCONTEXT context, UINT request, UINT status) {
    return KeepReply(context, request, talk::WriteReply(static_cast<uint16_t>(request), Code(status)));
}

}  // extern "C"
