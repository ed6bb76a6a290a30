// The topics of the service ZCONTACT and what the service's callback does
// with each call of the DDE library, by its code, topic and item (names
// compared without regard to case).
//
//   connect                       any topic: accepted
//   notice (code 2)               SYSTEM: a client has ended a conversation
//   request                       CVNINFO: its item's answer; FUNCTION,
//                                 OBJECT, VARIABLE: their reply; CVNEVENT:
//                                 the event block; RECSEL, IMPORT and
//                                 EXPORT: their reply and items; every
//                                 other topic: no data
//   advise start                  CVNINFO: kept on the advise list;
//                                 CVNEVENT: the conversation takes events;
//                                 others accepted
//   advise stop                   CVNEVENT: it takes them no more; others
//                                 accepted
//   poke                          COMMAND: its items; FUNCTION, OBJECT and
//                                 VARIABLE: their requests; RECSEL, IMPORT
//                                 and EXPORT: requests for a working card;
//                                 CVNINFO and SYSTEM accepted (no effect);
//                                 CVNEVENT refuses
//   execute                       any topic: the text is kept and run by
//                                 the frame
//   request finished              CVNINFO: the answer is released;
//                                 FUNCTION: the reply; CVNEVENT: the event
//                                 block; RECSEL, IMPORT and EXPORT: their
//                                 answer
//   anything else                 accepted without action
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace contact::automation {

constexpr char kServiceName[] = "ZCONTACT";

enum class Topic : uint8_t {
    kInfo, kEvent, kCommand, kFunction, kObject, kVariable, kRecSel, kImport, kExport, kSystem,
    kOther,
};
constexpr int kTopicCount = 10;

// The topic names in the order they are handed to the DDE library.
const std::array<const char*, kTopicCount>& TopicNames();
Topic TopicOf(std::string_view name);

enum class Route : uint8_t {
    kAccept,         // answers 1, does nothing
    kNoData,         // a request answered without data
    kRefuse,         // answers 0
    kClientLeft,
    kInfoRequest,
    kInfoAdvise,
    kInfoRelease,
    kCommandPoke,
    kExecute,
    kFunctionPoke,
    kFunctionRequest,
    kFunctionRelease,
    kObjectPoke,
    kObjectRequest,
    kVariablePoke,
    kVariableRequest,
    kEventRequest,
    kEventRelease,
    kEventAdvise,
    kEventUnadvise,
    kWorkPoke,       // RECSEL, IMPORT, EXPORT: the topic's request for its working card
    kWorkRequest,
    kWorkRelease,
};

// Callback codes of the DDE library (platform/cvndde.h).
enum CallbackCode : unsigned {
    kConnect = 1, kNotice = 2, kRequest = 3, kAdviseStart = 4, kAdviseStop = 5, kPoke = 6,
    kExecute = 7, kClientData = 8, kRequestDone = 9,
};

Route RouteCallback(unsigned code, std::string_view topic);

// The poke items of topic COMMAND; any other item is refused.
enum class CommandPoke : uint8_t { kActivate, kMinimize, kRestore, kClose, kLaunch, kPlay, kRecord, kStop, kUnknown };
CommandPoke CommandPokeOf(std::string_view item);

}  // namespace contact::automation
