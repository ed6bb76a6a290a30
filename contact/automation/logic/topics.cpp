// Topics of the service and the routes of callbacks (see topics.h).
#include "contact/automation/logic/topics.h"

#include <iterator>

#include "common/talk.h"

namespace contact::automation {

namespace {

// Maps a callback's code and topic name to the route that handles it. RouteCallback resolves the
// name with TopicOf, then chooses by code, leaving requests, pokes and finished requests to one
// helper each; nothing is stored. The names must stand in the order of the Topic enumerators,
// because TopicOf casts the position found here.
constexpr std::array<const char*, kTopicCount> kTopics = {
    "CVNINFO", "CVNEVENT", "COMMAND", "FUNCTION", "OBJECT", "VARIABLE", "RECSEL", "IMPORT", "EXPORT", "SYSTEM",
};

// The topics of the working cards.
bool IsWorkTopic(Topic t) { return t == Topic::kRecSel || t == Topic::kImport || t == Topic::kExport; }

Route RequestRoute(Topic t) {
    switch (t) {
    case Topic::kInfo: return Route::kInfoRequest;
    case Topic::kFunction: return Route::kFunctionRequest;
    case Topic::kObject: return Route::kObjectRequest;
    case Topic::kVariable: return Route::kVariableRequest;
    case Topic::kEvent: return Route::kEventRequest;
    // COMMAND, SYSTEM and unknown topics have nothing to hand out and end at kNoData.
    default: return IsWorkTopic(t) ? Route::kWorkRequest : Route::kNoData;
    }
}

Route PokeRoute(Topic t) {
    switch (t) {
    case Topic::kCommand: return Route::kCommandPoke;
    case Topic::kFunction: return Route::kFunctionPoke;
    case Topic::kObject: return Route::kObjectPoke;
    case Topic::kVariable: return Route::kVariablePoke;
    default:
        if (IsWorkTopic(t)) return Route::kWorkPoke;
        // Events only go out, so a poke to CVNEVENT is refused, while the remaining topics,
        // unknown ones included, accept it without further work.
        return t == Topic::kEvent ? Route::kRefuse : Route::kAccept;
    }
}

// Pairs with RequestRoute: the info, function, event and work topics each get a release route
// after their data was requested.
Route RequestDoneRoute(Topic t) {
    switch (t) {
    case Topic::kInfo: return Route::kInfoRelease;
    case Topic::kFunction: return Route::kFunctionRelease;
    case Topic::kEvent: return Route::kEventRelease;
    default: return IsWorkTopic(t) ? Route::kWorkRelease : Route::kAccept;  // the OBJECT and VARIABLE replies need no release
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
    // Only a notice on SYSTEM means a client left; on other topics it is just accepted.
    case kNotice: return t == Topic::kSystem ? Route::kClientLeft : Route::kAccept;
    case kRequest: return RequestRoute(t);
    case kAdviseStart:
        if (t == Topic::kInfo) return Route::kInfoAdvise;
        return t == Topic::kEvent ? Route::kEventAdvise : Route::kAccept;
    // CVNINFO has a route for the start of an advise but none for its stop, which is simply
    // accepted.
    case kAdviseStop: return t == Topic::kEvent ? Route::kEventUnadvise : Route::kAccept;
    case kPoke: return PokeRoute(t);
    // The topic plays no part here, so an execute on an unknown topic takes this route too.
    case kExecute: return Route::kExecute;
    case kRequestDone: return RequestDoneRoute(t);
    default: return Route::kAccept;
    }
}

CommandPoke CommandPokeOf(std::string_view item) {
    // The order must match CommandPoke, since the position is cast: "play" is found at 5 and
    // becomes the enumerator with value 5, which MacroPeers::Poked relies on.
    static constexpr const char* kItems[] = {"activate", "minimize", "restore", "close",
                                             "launch",   "play",     "record",  "stop"};
    for (size_t i = 0; i < std::size(kItems); ++i)
        if (talk::SameName(item, kItems[i])) return static_cast<CommandPoke>(i);
    return CommandPoke::kUnknown;
}

}  // namespace contact::automation
