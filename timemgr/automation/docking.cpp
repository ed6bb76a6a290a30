// Docking and undocking for the docking window of platform/cvndock: the
// participation query (code 11), the requests (codes 8 and 9) kept and run
// from the frame's queue, and the answer (code 10) sent to the asking
// window (service.h).
#include <windows.h>

#include <cstring>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "common/textload.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/logic/docking.h"
#include "timemgr/automation/service.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

using automation::DockDirection;

bool ForUs(const suitemsg::Received& in, size_t size) {
    return in.size >= size && codec::get_u32(in.data, 0) == kProgramTimeManager;
}

void Run(HWND frame, DockDirection direction) {
    AutomationState* s = Automation();
    PrefRecord* prefs = AutomationPrefs();
    if (!s || !s->dockPending || !prefs) return;
    s->dockPending = false;
    // The merge of the two diaries and the copy of the network files are
    // not in this build: a docking that asks for one fails and keeps the
    // paths in force.
    const automation::DockOutcome o =
        automation::DockRun(direction, CVNDOCKSTATUS(), *prefs, [](automation::DockWork) { return false; });
    if (o.switched) SendMessageA(frame, WM_COMMAND, CMD_REFRESH, 0);
    const std::vector<uint8_t> answer = automation::BuildDockAnswer(
        s->dockAsking, suitemsg::WireWindow(frame), s->dockStatus, o.status, o.text ? TextLoad(o.text) : "");
    suitemsg::Send(suitemsg::WindowFromWire(s->dockAsking), suitemsg::kDockAnswer, answer.data(), answer.size());
}

}  // namespace

LRESULT FrameAnswerDockQuery(HWND frame, const suitemsg::Received& in) {
    PrefRecord* prefs = AutomationPrefs();
    if (!ForUs(in, suitemsg::DockQuery::kSize) || !prefs || !prefs->Docking) return 0;
    uint8_t answer[suitemsg::DockQuery::kSize];
    std::memcpy(answer, in.data, sizeof answer);
    codec::put<suitemsg::DockQuery::Frame>(answer, suitemsg::WireWindow(frame));
    suitemsg::Reply(in, answer, sizeof answer);
    return 1;
}

void FrameTakeDockRequest(HWND frame, const suitemsg::Received& in) {
    AutomationState* s = Automation();
    if (!s || !ForUs(in, suitemsg::DockRequest::kSize)) return;
    s->dockAsking = codec::get<suitemsg::DockRequest::AskingWindow>(in.data);
    s->dockStatus = codec::get<suitemsg::DockRequest::StatusWindow>(in.data);
    s->dockPending = true;
    PostMessageA(frame, in.code == suitemsg::kDock ? FRM_DOCK : FRM_UNDOCK, 0, 0);
}

void FrameDock(HWND frame) { Run(frame, DockDirection::kDock); }
void FrameUndock(HWND frame) { Run(frame, DockDirection::kUndock); }

}  // namespace timemgr
