// Topics of the service and the routes of callbacks (see topics.h).
#include "contact/automation/logic/topics.h"

#include <iterator>

#include "common/talk.h"

namespace contact::automation {

namespace {

constexpr std::array<const char*, kTopicCount> kTopics = {
    "CVNINFO", "CVNEVENT", "COMMAND", "FUNCTION", "OBJECT", "VARIABLE", "RECSEL", "IMPORT", "EXPORT", "SYSTEM",
};

// The topics whose requests and pokes later parts of the service serve.
bool ServedLater(Topic t) {
    switch (t) {
    case Topic::kEvent:
    case Topic::kFunction:
    case Topic::kObject:
    case Topic::kVariable:
    case Topic::kRecSel:
    case Topic::kImport:
    case Topic::kExport: return true;
    default: return false;
    }
}

}  // namespace

const std::array<const char*, kTopicCount>& TopicNames() { return kTopics; }

Topic TopicOf(std::string_view name) {
    for (int i = 0; i < kTopicCount; ++i)
        if (talk::SameName(name, kTopics[static_cast<size_t>(i)])) return static_cast<Topic>(i);
    return Topic::kOther;
}

Route RouteCallback(unsigned code, std::string_view topic) {
    const Topic t = TopicOf(topic);
    switch (code) {
    case kNotice: return t == Topic::kSystem ? Route::kClientLeft : Route::kAccept;
    case kRequest: return t == Topic::kInfo ? Route::kInfoRequest : Route::kNoData;
    case kAdviseStart: return t == Topic::kInfo ? Route::kInfoAdvise : Route::kAccept;
    case kPoke:
        if (t == Topic::kCommand) return Route::kCommandPoke;
        return ServedLater(t) ? Route::kRefuse : Route::kAccept;
    case kExecute: return Route::kExecute;
    case kRequestDone: return t == Topic::kInfo ? Route::kInfoRelease : Route::kAccept;
    default: return Route::kAccept;
    }
}

CommandPoke CommandPokeOf(std::string_view item) {
    static constexpr const char* kItems[] = {"activate", "minimize", "restore", "close",
                                             "launch",   "play",     "record",  "stop"};
    for (size_t i = 0; i < std::size(kItems); ++i)
        if (talk::SameName(item, kItems[i])) return static_cast<CommandPoke>(i);
    return CommandPoke::kUnknown;
}

}  // namespace contact::automation
