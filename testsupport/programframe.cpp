// The ready frame of a suite program (programframe.h).
#include "testsupport/programframe.h"

#include "common/bytecodec.h"
#include "common/suitemsg.h"

namespace testsupport {

// Broadcasts a presence query for the program and returns the frame from the first answer with
// result 1, a reply of the query's full size and the ready flag 1; other answers are skipped, and
// null means none qualified.
HWND ReadyProgramFrame(uint32_t program) {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, program);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, program)) {
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        if (codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()) != 1) continue;
        return suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
    }
    return nullptr;
}

}  // namespace testsupport
