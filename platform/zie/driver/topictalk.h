// One conversation of a driver with the contact program's IMPORT or
// EXPORT topic: pokes in the format CVNTALK, each answered on the advised
// item "return".
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/cvndde.h"

namespace zie {

class TopicTalk {
public:
    TopicTalk() = default;
    ~TopicTalk();
    TopicTalk(const TopicTalk&) = delete;
    TopicTalk& operator=(const TopicTalk&) = delete;

    // A client of its own on this thread, connected to the topic and
    // advised on "return"; false when the program does not answer.
    bool Open(HINSTANCE module, const char* topic);
    // Pokes the item and waits, dispatching this thread's messages, for
    // the reply; limitMs 0 waits as long as the conversation stands (the
    // program may ask the user first). False when the poke was refused,
    // the conversation ended or no reply came in time.
    bool Ask(const char* item, const std::vector<uint8_t>& data, std::vector<uint8_t>* reply, DWORD limitMs);
    // Pokes without waiting for a reply.
    bool Tell(const char* item, const std::vector<uint8_t>& data);

private:
    static LONG WINAPI OnClient(CVNDDESERVICE service, CVNDDECONV conv, UINT code, LPCSTR topic, LPCSTR item,
                                UINT format, const void* data, DWORD length);

    CVNDDESERVICE service_ = 0;
    CVNDDECONV conv_ = 0;
    UINT format_ = 0;
    bool replied_ = false;
    bool ended_ = false;
    std::vector<uint8_t> reply_;
};

}  // namespace zie
