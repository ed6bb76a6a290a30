// Answers of the OBJECT and VARIABLE topics (see objectvariable.h).
#include "contact/automation/logic/objectvariable.h"

#include "common/talk.h"

namespace contact::automation {

// Answers variable and conversion requests with finished reply blocks. Both functions parse the
// request first and answer kBadCall when that fails or when the variable or type pair is not
// supported.
std::vector<uint8_t> AnswerVariable(std::span<const uint8_t> request, int cardCount, uint16_t activeCard) {
    const std::optional<talk::VariableView> v = talk::ReadVariable(request);
    if (!v) return talk::WriteReply(talk::CallIdOf(request), talk::kBadCall);
    std::optional<std::vector<uint8_t>> reply;
    if (v->variable == kVariableCardCount)
        reply = talk::WriteReply(v->callId, talk::kDone, talk::TypedValue::Number(cardCount));
    else if (v->variable == kVariableActiveCard)
        reply = talk::WriteReply(v->callId, talk::kDone, talk::TypedValue::Card(activeCard));
    // The reply is still empty here for every number other than the two above.
    return reply ? std::move(*reply) : talk::WriteReply(v->callId, talk::kBadCall);
}

std::vector<uint8_t> AnswerConvert(std::span<const uint8_t> request, const DescribeCard& describe) {
    const std::optional<talk::ConvertView> c = talk::ReadConvert(request);
    if (!c) return talk::WriteReply(talk::CallIdOf(request), talk::kBadCall);
    if (c->target != talk::Type::kString || c->source.type != talk::Type::kDbCard)
        return talk::WriteReply(c->callId, talk::kBadCall);
    std::optional<std::string> text;
    // Reading the card takes two bytes; a shorter value skips describe and ends as kFailed with an
    // empty string.
    if (c->source.data.size() >= 2) text = describe(codec::get_u16(c->source.data.data(), 0));
    const uint16_t code = text ? talk::kDone : talk::kFailed;
    std::string description = text.value_or(std::string());
    // The cut has to come before WriteReply, whose result is dereferenced without a check: 200
    // characters become 127.
    if (description.size() > kDescriptionChars) description.resize(kDescriptionChars);
    // A text of at most 127 characters always fits a reply.
    return *talk::WriteReply(c->callId, code, talk::TypedValue::String(description));
}

}  // namespace contact::automation
