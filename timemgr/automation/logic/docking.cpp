// Docking and undocking (docking.h).
#include "timemgr/automation/logic/docking.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "common/bytecodec.h"
#include "common/programs.h"
#include "common/suitemsg.h"
#include "timemgr/automation/logic/nocase.h"

namespace timemgr::automation {

namespace {

// Decides whether a request to dock or undock takes effect and, when it does, rewrites the paths
// in force in the preference record. DockRun first turns away a request for the state the
// workstation is already in, then lets WorkOf pick the merge or copy and hands it to the caller's
// callback. SwitchPaths runs only after that work succeeded or was not needed, so a failure leaves
// the record as it was. BuildDockAnswer is separate: it packs a status and a text already looked
// up into the answer bytes.
template <size_t N, size_t M>
void CopyPath(char (&to)[N], const char (&from)[M]) {
    static_assert(N >= M, "a path in force holds its source");
    std::memcpy(to, from, M);
    // Ends the path even when a source of the same size fills its whole field.
    to[N - 1] = 0;
}

void SwitchPaths(PrefRecord& p, DockDirection direction) {
    if (direction == DockDirection::kDock) {
        CopyPath(p.DefaultDiary, p.NetworkDiary);
        CopyPath(p.DefaultLegend, p.NetworkLegend);
        CopyPath(p.AnniversaryPath, p.NetworkAnniversary);
        CopyPath(p.ToolbarName, p.NetworkToolbar);
    } else {
        CopyPath(p.DefaultDiary, p.LocalDiary);
        CopyPath(p.DefaultLegend, p.LocalLegend);
        CopyPath(p.AnniversaryPath, p.LocalAnniversary);
        CopyPath(p.ToolbarName, p.LocalToolbar);
    }
}

DockWork WorkOf(DockDirection direction, const PrefRecord& p) {
    if (direction == DockDirection::kDock) return p.DockMergeLocal ? DockWork::kMergeLocalIntoNetwork : DockWork::kNone;
    // Any value other than 1 or 2 means no work, and undocking then still switches the paths.
    switch (p.DockMergeNetwork) {
    case 1: return DockWork::kMergeNetworkIntoLocal;
    case 2: return DockWork::kCopyNetworkToLocal;
    default: return DockWork::kNone;
    }
}

}  // namespace

DockOutcome DockRun(DockDirection direction, int dockState, PrefRecord& prefs,
                    const std::function<bool(DockWork)>& work) {
    const bool dock = direction == DockDirection::kDock;
    DockOutcome out;
    // Only -1 counts as undocked, so a dockState of 0 is docked.
    if (dock ? dockState != -1 : dockState == -1) {
        out.status = kDockAlready;
        out.text = dock ? kTextAlreadyDocked : kTextAlreadyUndocked;
        return out;
    }
    bool done = false;
    if (prefs.Docking) {
        const DockWork w = WorkOf(direction, prefs);
        const bool same = SameNoCase(prefs.LocalDiary, prefs.NetworkDiary);
        // The order keeps the callback from running when there is nothing to merge. An empty
        // callback counts as failed work instead of throwing.
        done = w == DockWork::kNone || same || (work && work(w));
        if (done) {
            SwitchPaths(prefs, direction);
            out.switched = true;
        }
    }
    if (!done) {
        out.status = kDockFailed;
        out.text = dock ? kTextDockFailed : kTextUndockFailed;
    }
    return out;
}

std::vector<uint8_t> BuildDockAnswer(uint32_t askingWindow, uint32_t frame, uint32_t statusWindow, uint16_t status,
                                     const std::string& text) {
    using A = suitemsg::DockAnswer;
    std::vector<uint8_t> b(A::kSize, 0);
    codec::put<A::Program>(b.data(), kProgramTimeManager);
    codec::put<A::AskingWindow>(b.data(), askingWindow);
    codec::put<A::Frame>(b.data(), frame);
    codec::put<A::StatusWindow>(b.data(), statusWindow);
    codec::put<A::Result>(b.data(), status);
    // A successful answer carries no text, whatever the caller passed. Otherwise the cut leaves
    // one byte for the terminator.
    codec::put_text<A::Text>(b.data(), status == kDockDone ? std::string() : text.substr(0, A::Text::width - 1));
    return b;
}

}  // namespace timemgr::automation
