// CVNMESSAGE of the other programs, through the carrier of
// common/suitemsg.h (frame.h).
#include <windows.h>

#include <cstring>

#include "common/bytecodec.h"
#include "common/programs.h"
#include "common/suitemsg.h"
#include "timemgr/automation/service.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

// Handles the messages other programs send to the frame as WM_COPYDATA. FrameOnSuiteMessage
// decodes the carrier, passes anything it cannot decode to the default frame procedure and
// switches on the code. Queries are answered through the return value or a reply, while work such
// as a refresh or the preferences is posted to the frame for later. Payload sizes are tested
// before fields are read.
constexpr uint16_t kEventAppointment = 21;
constexpr uint16_t kEventTask = 22;

// A payload shorter than 4 bytes, say 3, gives 0xFFFFFFFF instead of a read past its end.
uint32_t ProgramOf(const suitemsg::Received& in) { return in.size >= 4 ? codec::get_u32(in.data, 0) : 0xFFFFFFFFu; }

LRESULT AnswerPresence(HWND frame, const suitemsg::Received& in) {
    if (in.size < suitemsg::PresenceQuery::kSize || ProgramOf(in) != kProgramTimeManager) return 0;
    uint8_t answer[suitemsg::PresenceQuery::kSize];
    // The answer starts as a copy of the query, so fields not overwritten below go back to the
    // sender unchanged.
    std::memcpy(answer, in.data, sizeof answer);
    codec::put<suitemsg::PresenceQuery::Frame>(answer, suitemsg::WireWindow(frame));
    codec::put<suitemsg::PresenceQuery::One>(answer, 1);
    // Ready stays 0 while start-up is still under way, although the presence itself is already
    // confirmed.
    codec::put<suitemsg::PresenceQuery::Ready>(answer, Planner().started ? 1 : 0);
    suitemsg::Reply(in, answer, sizeof answer);
    return 1;
}

// Code 6: show the appointment's day or the task list.
void OpenHistoryItem(HWND frame, const suitemsg::Received& in) {
    if (!suitemsg::CheckHistoryEvent(in.data, in.size)) return;
    const uint32_t kind = codec::get<suitemsg::HistoryEventHeader::Kind>(in.data);
    if (kind == kEventAppointment) {
        // The daily view is chosen before the date is set. Both are sent, not posted, so they
        // complete in this order.
        SendMessageA(frame, WM_COMMAND, CMD_VIEW_DAILY, 0);
        SendMessageA(frame, PLM_SETDATE, 0,
                     static_cast<LPARAM>(codec::get<suitemsg::HistoryEventHeader::Date>(in.data)));
    } else if (kind == kEventTask) {
        SendMessageA(frame, WM_COMMAND, CMD_VIEW_TASKS, 0);
    }
}

}  // namespace

LRESULT FrameOnSuiteMessage(HWND frame, WPARAM wParam, LPARAM lParam) {
    suitemsg::Received in;
    if (!suitemsg::Decode(wParam, lParam, &in)) return DefFrameProcA(frame, Planner().mdiClient, WM_COPYDATA, wParam, lParam);
    switch (in.code) {
    case suitemsg::kPresence:
        return AnswerPresence(frame, in);
    case suitemsg::kStarted:
    case suitemsg::kEnding:
        // Posted because the sender is blocked until this function returns; it should not have to
        // wait for the work itself. Notices from programs other than the contact program are
        // dropped.
        if (ProgramOf(in) == kProgramContact)
            PostMessageA(frame, in.code == suitemsg::kStarted ? FRM_CONTACTSTARTED : FRM_CONTACTENDED, 0, 0);
        return 0;
    case suitemsg::kOpenHistoryItem:
        OpenHistoryItem(frame, in);
        return 0;
    case suitemsg::kDockPreferences:
        if (ProgramOf(in) == kProgramTimeManager) PostMessageA(frame, FRM_PREFERENCES, 0, 0);
        return 0;
    case suitemsg::kDockChanged:
        // The size test comes first so that Refresh is read only from a complete payload; only a
        // Refresh of 0 leads to a refresh here.
        if (in.size >= suitemsg::DockChanged::kSize && ProgramOf(in) == kProgramTimeManager &&
            codec::get<suitemsg::DockChanged::Refresh>(in.data) == 0)
            PostMessageA(frame, FRM_REFRESH, 0, 0);
        return 0;
    case suitemsg::kRetitle:
        PostMessageA(frame, FRM_REFRESH, 0, 0);
        return 0;
    case suitemsg::kLiveness:
        return 1;
    case suitemsg::kDockQuery:
        return FrameAnswerDockQuery(frame, in);
    case suitemsg::kDock:
    case suitemsg::kUndock:
        FrameTakeDockRequest(frame, in);
        return 0;
    default:
        return 0;
    }
}

}  // namespace timemgr
