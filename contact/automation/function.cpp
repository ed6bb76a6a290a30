// The FUNCTION topic: the poke of "perform" keeps the call block, the frame
// runs it on its message (the dispatcher's own numbers, else the card's
// worker of the number) and the reply is announced on item "return". Also
// the DBCARD values of the frame's children.
#include <windows.h>

#include <string_view>

#include "contact/automation/logic/functioncall.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/cardmacros.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

using automation::CallAction;
using automation::CallPlan;
using automation::MacroArg;

constexpr char kFunctionTopic[] = "FUNCTION";
constexpr char kReturnItem[] = "return";

uintptr_t Key(HWND w) { return reinterpret_cast<uintptr_t>(w); }

// 2000 to 2003: the frame to the front (disabled again while a macro
// plays), maximised, minimised, restored; 2004 the shown macro tool bar.
void RunFrameFunction(DdeServiceState& s, HWND frame, const CallPlan& plan) {
    switch (plan.function) {
    case 2000:
        EnableWindow(frame, TRUE);
        SetActiveWindow(frame);
        if (Program().playing) EnableWindow(frame, FALSE);
        break;
    case 2001: ShowWindow(frame, SW_SHOWMAXIMIZED); break;
    case 2002: ShowWindow(frame, SW_MINIMIZE); break;
    case 2003: ShowWindow(frame, SW_RESTORE); break;
    case 2004: {
        // The bar's number among the frame's four, 0 when none is shown.
        uint16_t number = 0;
        if (FrameState* f = GetFrameState(frame)) {
            for (int i = 0; i < 4; ++i)
                if (f->toolbars[i] && f->toolbars[i] == f->shownToolbar) number = static_cast<uint16_t>(i + 1);
        }
        s.functionReply.Toolbar(number, talk::kDone);
        return;
    }
    default: s.functionReply.Failure(); return;
    }
    s.functionReply.Code(talk::kDone);
}

void SendAnswer(DdeServiceState& s, const MacroAnswer& a) {
    automation::ReplySlot& r = s.functionReply;
    switch (a.type) {
    case MacroValueType::kNone: r.Code(a.code); break;
    case MacroValueType::kString: r.String(a.text, a.code); break;
    case MacroValueType::kNumber: r.Number(a.number, a.code); break;
    case MacroValueType::kFlag: r.Flag(static_cast<uint16_t>(a.flag), a.code); break;
    case MacroValueType::kCard: r.Card(DdeCardWire(s, a.card), a.code); break;
    case MacroValueType::kState:
        if (a.state.size() == talk::kDbStateSize)
            r.State(std::span<const uint8_t, talk::kDbStateSize>(a.state.data(), talk::kDbStateSize), a.code);
        else
            r.Code(talk::kFailed);
        break;
    }
}

// The card's worker of the number; a number whose card operation this
// build does not carry out answers as one without an entry.
void RunEntry(DdeServiceState& s, HWND frame, HWND card, const talk::CallView& call, const CallPlan& plan) {
    const CardMacroFunction* f = FindCardMacroFunction(static_cast<uint16_t>(plan.function));
    if (!f) {
        s.functionReply.Failure();
        return;
    }
    const std::string_view format = f->format;
    std::vector<MacroArg> args =
        automation::UnpackArguments(call, format, static_cast<size_t>(f->textLimit),
                                    [&s](uint16_t wire) { return DdeCardOfWire(s, wire) != nullptr; });
    MacroCall c;
    c.frame = frame;
    c.card = card;
    c.args.resize(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        MacroValue& v = c.args[i];
        v.present = args[i].present;
        v.number = args[i].number;
        v.text = std::move(args[i].text);
        if (format[i] == 'c' && v.present) {
            v.card = DdeCardOfWire(s, args[i].card);
            c.card = v.card;  // a card named by the caller stands for the active one
        }
    }
    const MacroAnswer a = f->worker(c);
    if (a.later) {
        s.functionReply.Free();  // nothing is announced now
        return;
    }
    SendAnswer(s, a);
}

}  // namespace

uint16_t DdeCardWire(DdeServiceState& s, HWND child) { return child ? s.cards.Add(Key(child)) : 0; }

HWND DdeCardOfWire(const DdeServiceState& s, uint16_t wire) {
    HWND w = reinterpret_cast<HWND>(s.cards.WindowOf(wire));
    return w && IsWindow(w) && CardIsCardWindow(w) ? w : nullptr;
}

void DdeForgetCard(HWND card) {
    if (DdeServiceState* s = DdeState()) {
        s->cards.Remove(Key(card));
        s->working.Remove(Key(card));
    }
}

bool DdeAnnounceReturn(DdeServiceState& s, const char* topic, const char* errorText) {
    if (!s.handle) return false;
    DWORD e = DDEPOSTADVISE(s.handle, topic, kReturnItem);
    if (e == CVNDDE_OK) return true;
    _OOPSOK(errorText, static_cast<int>(e));
    return false;
}

LONG MacroStoreCall(DdeServiceState& s, const char* item, const void* data, DWORD length) {
    if (!talk::SameName(item, "perform") || !data) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    s.call.emplace(bytes, bytes + length);  // replaces a call not yet run
    PostMessageA(s.frame, kFrameRunFunction, 0, 0);
    return 1;
}

LONG MacroRequestReply(DdeServiceState& s, const char* item, UINT16* format, const void** data) {
    const std::vector<uint8_t>& reply = s.functionReply.reply();
    if (!talk::SameName(item, kReturnItem) || *format != s.talkFormat || reply.empty()) return 0;
    *data = reply.data();
    return static_cast<LONG>(reply.size());
}

// The reply stays kept until the next one: nothing to release.
LONG MacroReleaseReply(DdeServiceState&, const char* item) { return talk::SameName(item, kReturnItem) ? 1 : 0; }

uint16_t MacroCallId() {
    DdeServiceState* s = DdeState();
    return s ? s->functionReply.callId() : 0;
}

void MacroAnswerLater(uint16_t callId, uint16_t code) {
    DdeServiceState* s = DdeState();
    if (!s) return;
    s->functionReply.BeginCall(callId);
    s->functionReply.Code(code);
    DdeAnnounceReturn(*s, kFunctionTopic, "CvnDDEAdvise error: CVNCARD.FUNCTION.return (%d)");
}

void DdeOnRunFunction(HWND frame) {
    DdeServiceState* s = DdeState();
    if (!s) return;
    if (!s->call) {
        // Two pokes before one message: the second call has run already.
        s->functionReply.Failure();
    } else {
        const std::vector<uint8_t> block = std::move(*s->call);
        s->call.reset();  // a poke during the run stores the next call
        const CallPlan plan = automation::PlanCall(block, MacroEditIsPending());
        s->functionReply.BeginCall(plan.callId);
        if (plan.finishEdit) MacroFinishPendingEdit();
        switch (plan.action) {
        case CallAction::kBadCall: s->functionReply.Failure(); break;
        case CallAction::kFrame: RunFrameFunction(*s, frame, plan); break;
        case CallAction::kEntry: RunEntry(*s, frame, FrameGetActiveChild(frame), *talk::ReadCall(block), plan); break;
        }
    }
    if (s->functionReply.reply().empty()) return;  // a value too long for a block: nothing to send
    DdeAnnounceReturn(*s, kFunctionTopic, "CvnDDEAdvise error: CVNCARD.FUNCTION.return (%d)");
}

}  // namespace contact
