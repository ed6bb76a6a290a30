// What a docking or undocking request does, decided before any database is
// touched: refused in the wrong docking state, nothing to do, a failure, a
// whole-database copy or a transfer of selected records. Window-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace contact {

// Answer codes of a docking run.
constexpr int kDockDone = 0;
constexpr int kDockFailed = 1;
constexpr int kDockRefused = 3;

constexpr int kDockStateDocked = 1;
constexpr int kDockStateUndocked = -1;

enum class DockStep {
    Refuse,     // wrong docking state: answer 3, touch nothing
    Nothing,    // success without touching a database
    Fail,       // answer 1 without touching a database
    CopyWhole,  // copy the source database as a whole to the target
    Transfer,   // copy the selected records, replacing or merging
};

enum class DockCriteria {
    None,
    File,          // the criteria file, the reset criteria when unreadable
    ChangedSince,  // Create or Modify history events from the last docking day
};

struct DockRequest {
    bool docking = true;          // suite code 8; false for code 9
    bool fromDockWindow = false;  // a status window was given
    int dockState = 0;            // docking library's state: 1, -1 or 0
    int action = 0;               // iDockAction or iUndockAction
    bool undockMerge = false;     // fUndockMerge
    std::string sharedDb;         // sSharedDB
    std::string localDb;          // sLocalDB
};

struct DockPlan {
    DockStep step = DockStep::Nothing;
    std::string target, source;
    DockCriteria criteria = DockCriteria::None;
    const char* criteriaFile = nullptr;   // in the local data folder
    const char* definitionFile = nullptr;
    bool merge = false;
};

// Full path of a file name as the system resolves it (current folder and
// drive applied); the identity check normalises it further.
using FullPathFn = std::function<std::string(std::string_view)>;

// Lexical form of a full path: '/' as '\', repeated separators, "." and ".."
// folded, no trailing separator, upper case.
std::string DockPathIdentity(std::string_view fullPath);

// True when the two names open one database: both empty, or the same file
// by its normalised full path, without regard to case. One empty name and
// one set are never the same.
bool SameDockDatabase(std::string_view a, std::string_view b, const FullPathFn& fullPath);

DockPlan PlanDockRequest(const DockRequest& request, const FullPathFn& fullPath);

// The frame's title: the program's title, a blank, the docking mark
// ("[DOCKED]" while docked, "[UNDOCKED]" while undocked, nothing when
// docking is not in use), ": " and the signed-in user's login name.
std::string DockFrameTitle(std::string_view title, int dockState, std::string_view docked,
                           std::string_view undocked, std::string_view login);
// The File menu's Docking item works only while docking is in use.
inline bool DockingItemEnabled(int dockState) {
    return dockState == kDockStateDocked || dockState == kDockStateUndocked;
}

// Criteria (SelCriteria with its mode words) of the records that have a
// Create or Modify history event dated from dateText on: every other byte
// zero, the mode words too.
void DockChangedSinceCriteria(uint8_t* criteria, std::string_view dateText);
// True when the criteria let every record through (no field, keyword,
// note, contents, history, tag or user-tag restriction): a transfer
// without merge is then a copy of the whole database.
bool DockCriteriaSelectAll(const uint8_t* criteria);
// Sets the don't-sort and restricted mode words before the record copy.
void DockMarkForCopy(uint8_t* criteria);

// The name the new target of a replacing transfer is built under, beside
// the target: its base path (without ".CVN") with "~" added. Empty for an
// empty target.
std::string DockAsideName(std::string_view target);

}  // namespace contact
