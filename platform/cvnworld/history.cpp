// History events handed to the contact program, and the alarm timer.
#include <windows.h>

#include <vector>

#include "common/suitemsg.h"
#include "platform/cvnworld.h"

namespace {

constexpr UINT kAlarmPeriodMs = 60000;

// One delivered answer is enough for true. With no answers at all the loop does not run and the
// result is false.
bool Deliver(const std::vector<uint8_t>& request) {
    bool taken = false;
    for (const suitemsg::Answer& a :
         suitemsg::Broadcast(suitemsg::kHistoryEvent, request.data(), request.size(), kProgramContact))
        taken = taken || a.delivered;
    return taken;
}

}  // namespace

extern "C" {

// The caller gives no length: HistoryEventSize works it out from the event itself, so event must
// point to a complete event.
BOOL WINAPI HISTORYEVENT(HWND card, const void* event) {
    if (event == nullptr) return FALSE;
    const auto* p = static_cast<const uint8_t*>(event);
    std::vector<uint8_t> request;
    if (!suitemsg::BuildHistoryForCard(suitemsg::WireWindow(card), p, suitemsg::HistoryEventSize(p), &request))
        return FALSE;
    return Deliver(request);
}

BOOL WINAPI HISTORYEVENTTODB(LPCSTR database, const void* event) {
    if (event == nullptr || database == nullptr) return FALSE;
    const auto* p = static_cast<const uint8_t*>(event);
    std::vector<uint8_t> request;
    if (!suitemsg::BuildHistoryForDatabase(database, p, suitemsg::HistoryEventSize(p), &request)) return FALSE;
    return Deliver(request);
}

void WINAPI KICKSTARTTIMER(HWND frame) {
    if (frame == nullptr) return;
    KillTimer(frame, CVNWORLD_ALARMTIMER);
    SetTimer(frame, CVNWORLD_ALARMTIMER, kAlarmPeriodMs, nullptr);
    // The first tick from SetTimer comes only after 60000 ms, so one WM_TIMER is posted by hand
    // and the frame does its alarm work without that wait.
    PostMessageA(frame, WM_TIMER, CVNWORLD_ALARMTIMER, 0);
}

}  // extern "C"
