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
#include "timemgr/items/calmerge_win.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

using automation::DockDirection;

// The size is tested before the program code is read, so a short message is turned down without
// reading past its end. A message naming another program is ignored by both callers.
bool ForUs(const suitemsg::Received& in, size_t size) {
    return in.size >= size && codec::get_u32(in.data, 0) == kProgramTimeManager;
}

// The merge or copy of the diaries that a docking asks for.
bool DockWork(HWND frame, HWND status, const PrefRecord& prefs, automation::DockWork w) {
    char user[CVNWORLD_LOGIN_SIZE] = "";
    USER_NAME(CURRENT_USER(), user);
    switch (w) {
    // In these calls the diary that receives the entries stands first and the one they come from
    // second.
    case automation::DockWork::kMergeLocalIntoNetwork:
        return CalMergeForDocking(frame, status, prefs, prefs.NetworkDiary, prefs.LocalDiary, 1, user) != 0;
    case automation::DockWork::kMergeNetworkIntoLocal:
        return CalMergeForDocking(frame, status, prefs, prefs.LocalDiary, prefs.NetworkDiary, 0, user) != 0;
    case automation::DockWork::kCopyNetworkToLocal:
        return CalCopyFiles(status, prefs.LocalDiary, prefs.NetworkDiary) != 0;
    case automation::DockWork::kNone:
        break;
    }
    // Having no work to do counts as success.
    return true;
}

void Run(HWND frame, DockDirection direction) {
    AutomationState* s = Automation();
    PrefRecord* prefs = AutomationPrefs();
    // One set of windows and one flag serve all requests. If two arrive before the first is run,
    // the second overwrites the windows; the first posted message then does the work for them and
    // the next one finds nothing pending and returns.
    if (!s || !s->dockPending || !prefs) return;
    // Cleared before the work starts, so that a dock message handled while the merge is running
    // does not start it again.
    s->dockPending = false;
    const automation::DockOutcome o = automation::DockRun(direction, CVNDOCKSTATUS(), *prefs, [&](automation::DockWork w) {
        return DockWork(frame, suitemsg::WindowFromWire(s->dockStatus), *prefs, w);
    });
    if (o.switched) SendMessageA(frame, WM_COMMAND, CMD_REFRESH, 0);
    const std::vector<uint8_t> answer = automation::BuildDockAnswer(
        s->dockAsking, suitemsg::WireWindow(frame), s->dockStatus, o.status, o.text ? TextLoad(o.text) : "");
    suitemsg::Send(suitemsg::WindowFromWire(s->dockAsking), suitemsg::kDockAnswer, answer.data(), answer.size());
}

}  // namespace

// Returns 1 only when a reply was sent. The reply is the query's own bytes with the frame's window
// put in, so the asker gets its other fields back unchanged.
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
    // The post carries no data: Run picks up the two windows from the state, which is why they are
    // stored first. A code other than kDock is run as an undock.
    PostMessageA(frame, in.code == suitemsg::kDock ? FRM_DOCK : FRM_UNDOCK, 0, 0);
}

void FrameDock(HWND frame) { Run(frame, DockDirection::kDock); }
void FrameUndock(HWND frame) { Run(frame, DockDirection::kUndock); }

}  // namespace timemgr
