// Plans of stored calls and the arguments of entries (see functioncall.h).
#include "contact/automation/logic/functioncall.h"

#include <array>
#include <memory>

namespace contact::automation {

// Each early return leaves the action at kBadCall, so a plan counts as good only once its table
// entry is found. The call id and, if the header can be read, the number are filled in before
// that. A block for 2001 gives kFrame with the extra value 2001.
CallPlan PlanCall(std::span<const uint8_t> block, bool editPending) {
    CallPlan plan;
    plan.callId = talk::CallIdOf(block);
    const std::optional<talk::CallView> call = talk::ReadCall(block);
    if (call) plan.function = call->function;
    // Decided before the bad-call returns, so an unreadable block or an unknown number also
    // completes the edit. The test takes all 32 bits: 66658 (1122 plus 65536) is not 1122 and
    // completes it too.
    plan.finishEdit = editPending && !(call && call->function == kSetFieldFunction);
    if (!call || (plan.function >> 16) != 0) return plan;
    plan.entry = FindFunction(plan.function);
    if (!plan.entry) return plan;
    plan.action = plan.entry->service == Service::kFrame ? CallAction::kFrame : CallAction::kEntry;
    plan.extra = FunctionExtraValue(*plan.entry, plan.function);
    return plan;
}

namespace {

// Where the value of one letter lands before it becomes a MacroArg.
struct Slot {
    int16_t small = 0;  // i, t
    uint16_t word = 0;  // c, ?
    uint32_t day = 0;   // d
    std::string text;   // s
    std::unique_ptr<std::array<uint8_t, talk::kDbStateSize>> state;  // *
};

}  // namespace

std::vector<MacroArg> UnpackArguments(const talk::CallView& call, std::string_view format, size_t textLimit,
                                      const std::function<bool(uint16_t)>& isOpenCard) {
    std::vector<MacroArg> args(format.size());
    // Sized once and not resized afterwards: the destinations keep pointers into these slots, and
    // a reallocation would leave them dangling.
    std::vector<Slot> slots(format.size());
    std::vector<talk::Dest> dests;
    // Skipped letters add no destination, so positions in dests and in the format can drift apart.
    // GetArgs reports taken by destination, and this list leads back to the letter.
    std::vector<size_t> letterOf;  // the letter of each destination
    for (size_t k = 0; k < format.size(); ++k) {
        Slot& s = slots[k];
        switch (format[k]) {
        case 'c': dests.push_back(talk::Dest::Word(talk::Type::kDbCard, &s.word, isOpenCard)); break;
        case 'i': dests.push_back(talk::Dest::Int16(&s.small)); break;
        case 's': dests.push_back(talk::Dest::Text(&s.text, textLimit)); break;
        case 'd': dests.push_back(talk::Dest::Date(&s.day)); break;
        case 't': dests.push_back(talk::Dest::Time(&s.small)); break;
        case '?': dests.push_back(talk::Dest::Flag(&s.word)); break;
        case '*':
            s.state = std::make_unique<std::array<uint8_t, talk::kDbStateSize>>();
            dests.push_back(talk::Dest::State(s.state.get()));
            break;
        default: continue;  // takes no argument
        }
        letterOf.push_back(k);
    }
    std::vector<bool> taken;
    // On failure the result still has one argument per letter, none of them present.
    if (!talk::GetArgs(call, format, dests, &taken)) return args;
    for (size_t i = 0; i < letterOf.size(); ++i) {
        if (!taken[i]) continue;
        const size_t k = letterOf[i];
        Slot& s = slots[k];
        MacroArg& a = args[k];
        a.present = true;
        switch (format[k]) {
        case 'c': a.card = s.word; break;
        case 'i':
        case 't': a.number = s.small; break;
        case '?': a.number = s.word; break;
        case 'd': a.number = static_cast<int32_t>(s.day); break;
        case 's': a.text = std::move(s.text); break;
        case '*': a.state.assign(s.state->begin(), s.state->end()); break;
        }
    }
    return args;
}

}  // namespace contact::automation
