// Docking and undocking the time manager: which paths are in force on the
// network and on the portable workstation, what a request answers, and the
// answer record (code 10 of common/suitemsg.h). Window-free.
//
// A request while the workstation is already in the asked state answers 3
// and changes nothing. With Docking off both answer 1. Docking merges the
// local diary into the network one when DockMergeLocal is on; undocking
// does nothing (DockMergeNetwork 0), merges the network diary into the
// local one (1) or copies its files over the local ones (2). Identical
// diary names need no merge. When the merge or copy fails the paths in
// force stay and the answer is 1; otherwise they switch and it is 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "timemgr/settings/prefs.h"

namespace timemgr::automation {

enum class DockDirection : uint8_t { kDock, kUndock };
enum class DockWork : uint8_t { kNone, kMergeLocalIntoNetwork, kMergeNetworkIntoLocal, kCopyNetworkToLocal };

enum : uint16_t { kDockDone = 0, kDockFailed = 1, kDockAlready = 3 };
// Texts of the answers.
enum : uint16_t {
    kTextAlreadyDocked = 2381,
    kTextAlreadyUndocked = 2382,
    kTextDockFailed = 2383,
    kTextUndockFailed = 2384,
};

struct DockOutcome {
    uint16_t status = kDockDone;
    uint16_t text = 0;     // 0: none
    bool switched = false; // the paths in force changed
};

// dockState: CVNDOCKSTATUS (-1 undocked). work(kind) carries out a merge or
// copy and answers whether it succeeded; it is asked only when needed.
DockOutcome DockRun(DockDirection direction, int dockState, PrefRecord& prefs,
                    const std::function<bool(DockWork)>& work);

// Code 10's 82 bytes.
std::vector<uint8_t> BuildDockAnswer(uint32_t askingWindow, uint32_t frame, uint32_t statusWindow, uint16_t status,
                                     const std::string& text);

}  // namespace timemgr::automation
