// The service's topics in their order and what its callback does with each
// code, topic and COMMAND poke item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/automation/logic/topics.h"

using namespace contact::automation;

// Checks three lookups that need no window and no conversation: a topic name to its Topic, a
// callback code and topic to a Route, and a COMMAND poke item to a CommandPoke. The tests share no
// state and may run in any order. Their expectations show that names match without regard to case
// but otherwise exactly, and that an unknown name gets a value of its own, kOther or kUnknown.
TEST(ServiceTopics, TenTopicsInTheirOrder) {
    std::vector<std::string> names(TopicNames().begin(), TopicNames().end());
    // Comparing whole vectors checks order and count as well as spelling, so a name added, dropped
    // or moved fails here.
    EXPECT_EQ((std::vector<std::string>{"CVNINFO", "CVNEVENT", "COMMAND", "FUNCTION", "OBJECT", "VARIABLE", "RECSEL",
                                        "IMPORT", "EXPORT", "SYSTEM"}),
              names);
    EXPECT_EQ(Topic::kInfo, TopicOf("cvninfo"));
    EXPECT_EQ(Topic::kSystem, TopicOf("System"));
    EXPECT_EQ(Topic::kOther, TopicOf("TOPICS"));
    // The leading space counts: names are not trimmed before the comparison, so this is not
    // COMMAND.
    EXPECT_EQ(Topic::kOther, TopicOf(" COMMAND"));
}

// A route depends on code and topic together: CVNEVENT is answered on a request, refused on a poke
// and released on kRequestDone. Some codes accept whatever the topic, as kConnect does with
// "anything", and the unlisted code 42 is accepted too.
TEST(ServiceTopics, CallbacksTakeTheRoutesOfTheTable) {
    struct Case {
        unsigned code;
        const char* topic;
        Route route;
    } cases[] = {
        {kConnect, "CVNINFO", Route::kAccept},        {kConnect, "anything", Route::kAccept},
        {kNotice, "SYSTEM", Route::kClientLeft},      {kNotice, "COMMAND", Route::kAccept},
        {kRequest, "CVNINFO", Route::kInfoRequest},   {kRequest, "cvnInfo", Route::kInfoRequest},
        {kRequest, "COMMAND", Route::kNoData},        {kRequest, "SYSTEM", Route::kNoData},
        {kRequest, "FUNCTION", Route::kFunctionRequest}, {kRequest, "object", Route::kObjectRequest},
        {kRequest, "VARIABLE", Route::kVariableRequest}, {kRequest, "CVNEVENT", Route::kEventRequest},
        {kRequest, "RECSEL", Route::kWorkRequest},    {kRequest, "export", Route::kWorkRequest},
        {kRequest, "IMPORT", Route::kWorkRequest},
        {kAdviseStart, "CVNINFO", Route::kInfoAdvise}, {kAdviseStart, "CVNEVENT", Route::kEventAdvise},
        {kAdviseStart, "FUNCTION", Route::kAccept},   {kAdviseStop, "CVNEVENT", Route::kEventUnadvise},
        {kAdviseStop, "CVNINFO", Route::kAccept},     // nothing leaves the advise list
        {kPoke, "COMMAND", Route::kCommandPoke},      {kPoke, "command", Route::kCommandPoke},
        {kPoke, "CVNINFO", Route::kAccept},           {kPoke, "SYSTEM", Route::kAccept},
        {kPoke, "FUNCTION", Route::kFunctionPoke},    {kPoke, "OBJECT", Route::kObjectPoke},
        {kPoke, "VARIABLE", Route::kVariablePoke},    {kPoke, "RECSEL", Route::kWorkPoke},
        {kPoke, "IMPORT", Route::kWorkPoke},            {kPoke, "EXPORT", Route::kWorkPoke},
        {kPoke, "CVNEVENT", Route::kRefuse},
        {kExecute, "COMMAND", Route::kExecute},       {kExecute, "SYSTEM", Route::kExecute},
        {kExecute, "CVNINFO", Route::kExecute},
        {kRequestDone, "CVNINFO", Route::kInfoRelease}, {kRequestDone, "FUNCTION", Route::kFunctionRelease},
        {kRequestDone, "CVNEVENT", Route::kEventRelease}, {kRequestDone, "OBJECT", Route::kAccept},
        {kRequestDone, "VARIABLE", Route::kAccept},   {kRequestDone, "RECSEL", Route::kWorkRelease},
        {kRequestDone, "EXPORT", Route::kWorkRelease},
        {kClientData, "CVNINFO", Route::kAccept},     {42, "COMMAND", Route::kAccept},
    };
    // One loop serves the whole table, so the code and topic are streamed to tell which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(c.route, RouteCallback(c.code, c.topic)) << c.code << " " << c.topic;
}

// Case is ignored here as well, but "stop " with its trailing space and the empty item both end as
// kUnknown.
TEST(ServiceTopics, CommandPokeItems) {
    using P = CommandPoke;
    struct Case {
        const char* item;
        CommandPoke poke;
    } cases[] = {
        {"activate", P::kActivate}, {"Activate", P::kActivate}, {"MINIMIZE", P::kMinimize}, {"restore", P::kRestore},
        {"close", P::kClose},       {"launch", P::kLaunch},     {"play", P::kPlay},         {"record", P::kRecord},
        {"stop", P::kStop},         {"timelink", P::kUnknown},  {"", P::kUnknown},          {"stop ", P::kUnknown},
    };
    // The item in the message names the failing row.
    for (const auto& c : cases) EXPECT_EQ(c.poke, CommandPokeOf(c.item)) << c.item;
}
