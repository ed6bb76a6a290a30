/*
 * Connects the mail windows with the macro system in both directions. MailRecordCommand packs a
 * command into an event block for the recorder. AnswerMacroRequest goes the other way:
 * WithMacroCall locks and decodes the request block, a callback of the window does the work, and
 * the reply carries the request's callId. NumberArgument and FilterOfMacroCall decode arguments
 * for such callbacks.
 */
#include "mail/macro.h"

#include <cstring>
#include <span>

#include "mail/frame.h"

namespace zmail {

HMAILCONTEXT MailContextOf(HWND frame) {
    return static_cast<HMAILCONTEXT>(SendMessageA(frame, kFrameGetContext, 0, 0));
}

void MailRecordCommand(HWND frame, uint32_t id, std::string_view format,
                       std::initializer_list<talk::EventValue> values) {
    // Checked first, so no block is built while nothing is recording.
    if (!GET_MACRORECORDING()) return;
    auto block = talk::BuildEvent(id, format, values);
    if (!block) return;
    MACRO_RECORDCOMMAND(MailContextOf(frame), frame, block->data(), static_cast<UINT>(block->size()));
}

// f runs at most once, before the unlock; on false it has not run at all.
bool WithMacroCall(LPARAM block, const std::function<void(const talk::CallView&)>& f) {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(block);
    if (!h) return false;
    SIZE_T size = GlobalSize(h);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    if (!p) return false;
    auto call = talk::ReadCall(std::span<const uint8_t>(p, size));
    if (call) f(*call);
    GlobalUnlock(h);
    return call.has_value();
}

// The size test matters as much as the type, since ReadDouble is handed only a pointer.
std::optional<double> NumberArgument(const talk::CallView& call, size_t index) {
    if (index >= call.args.size() || !call.args[index].Is(talk::Type::kNumber) || call.args[index].data.size() != 8)
        return std::nullopt;
    return talk::ReadDouble(call.args[index].data.data());
}

std::optional<ViewFilter> FilterOfMacroCall(const talk::CallView& call) {
    auto kind = NumberArgument(call, 0);
    if (!kind || call.args.size() != 4) return std::nullopt;
    ViewFilter f;
    int k = static_cast<int>(*kind);
    f.kind = static_cast<uint16_t>(k >= 1 && k <= 4 ? k : 0);
    if (call.args[1].Is(talk::Type::kString)) {
        auto d = call.args[1].data;
        const char* t = reinterpret_cast<const char*>(d.data());
        // The length is bounded by the argument's size, so a string without a NUL is not read past
        // its end.
        f.text.assign(t, strnlen(t, d.size()));
        if (f.text.size() > MAIL_KEY_MAX) f.text.resize(MAIL_KEY_MAX);
    }
    f.from = static_cast<int32_t>(NumberArgument(call, 2).value_or(0));
    f.to = static_cast<int32_t>(NumberArgument(call, 3).value_or(0));
    // Days 200 and 100 become 100 to 200.
    if (f.to < f.from) std::swap(f.to, f.from);
    return f;
}

void AnswerMacroRequest(HWND frame, WPARAM type, LPARAM block,
                        const std::function<std::optional<double>(uint32_t property)>& property,
                        const std::function<std::optional<UINT>(const talk::CallView& call)>& command) {
    if (type != kRequestCommand && type != kRequestObject) return;
    HMAILCONTEXT ctx = MailContextOf(frame);
    WithMacroCall(block, [&](const talk::CallView& call) {
        if (type == kRequestObject) {
            auto value = property(call.function);
            if (value) MACRO_OBJECTNUMBER(ctx, call.callId, *value, kMacroDone);
            else MACRO_OBJECTUNKNOWN(ctx, call.callId);
            return;
        }
        auto status = command(call);
        if (status) MACRO_RETURNSTATUS(ctx, call.callId, *status);
        else MACRO_BADCOMMAND(ctx, call.callId);
    });
}

}  // namespace zmail
