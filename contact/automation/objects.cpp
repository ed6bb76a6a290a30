// The OBJECT and VARIABLE topics: a poke of "convert" or "value" keeps its
// request, the frame answers it on its message and announces item "return"
// of the topic.
#include <windows.h>

#include <optional>
#include <string>

#include "contact/automation/logic/objectvariable.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/card.h"
#include "contact/card/frame.h"

namespace contact {

namespace {

// Each topic works in three stages: a poke copies the client's bytes into the service state and
// posts a frame message, the frame builds the reply and announces it, and a request then hands the
// reply out. The stages meet only in the state's request and reply members. A second poke that
// arrives before the frame has run replaces the first, and both posted messages then answer the
// later one.
constexpr char kReturnItem[] = "return";

LONG Store(DdeServiceState& s, std::optional<std::vector<uint8_t>>& request, const char* item, const char* wanted,
           const void* data, DWORD length, UINT message) {
    // A null block is refused, but a non-null one of length 0 is kept as an empty request.
    if (!talk::SameName(item, wanted) || !data) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    request.emplace(bytes, bytes + length);
    // The message carries no data, so the bytes must already be in the state when it is posted.
    PostMessageA(s.frame, message, 0, 0);
    return 1;
}

LONG HandOut(const DdeServiceState& s, const std::vector<uint8_t>& reply, const char* item, UINT16* format,
             const void** data) {
    // An empty reply means that nothing has been answered yet; it is refused like a wrong item or
    // format.
    if (!talk::SameName(item, kReturnItem) || *format != s.talkFormat || reply.empty()) return 0;
    *data = reply.data();
    // The client gets a pointer into the state's own vector, which holds only until the next run
    // replaces that reply.
    return static_cast<LONG>(reply.size());
}

// The request as the frame runs it; an empty block (no request stored)
// answers code 1 with call id 0.
std::span<const uint8_t> Request(const std::optional<std::vector<uint8_t>>& request) {
    return request ? std::span<const uint8_t>(*request) : std::span<const uint8_t>();
}

}  // namespace

LONG DdeStoreObjectRequest(DdeServiceState& s, const char* item, const void* data, DWORD length) {
    return Store(s, s.objectRequest, item, "convert", data, length, kFrameRunObject);
}

LONG DdeStoreVariableRequest(DdeServiceState& s, const char* item, const void* data, DWORD length) {
    return Store(s, s.variableRequest, item, "value", data, length, kFrameRunVariable);
}

LONG DdeObjectRequestReply(DdeServiceState& s, const char* item, UINT16* format, const void** data) {
    return HandOut(s, s.objectReply, item, format, data);
}

LONG DdeVariableRequestReply(DdeServiceState& s, const char* item, UINT16* format, const void** data) {
    return HandOut(s, s.variableReply, item, format, data);
}

void DdeOnRunObject(HWND) {
    DdeServiceState* s = DdeState();
    if (!s) return;
    // The callback yields no description when the wire value names no open card or the card has no
    // database.
    s->objectReply = automation::AnswerConvert(Request(s->objectRequest), [s](uint16_t wire) -> std::optional<std::string> {
        HWND card = DdeCardOfWire(*s, wire);
        if (!card || !CardGetDatabase(card)) return std::nullopt;
        return DbGetDescription(card);
    });
    DdeAnnounceReturn(*s, "OBJECT", "CvnDDEAdvise error: CVNCARD.OBJECT.cvt-return (%d)");
}

void DdeOnRunVariable(HWND frame) {
    DdeServiceState* s = DdeState();
    if (!s) return;
    const uint16_t active = DdeCardWire(*s, FrameGetActiveChild(frame));
    s->variableReply = automation::AnswerVariable(Request(s->variableRequest), CardCount(frame), active);
    DdeAnnounceReturn(*s, "VARIABLE", "CvnDDEAdvise error: CVNCARD.VARIABLE.return (%d)");
}

}  // namespace contact
