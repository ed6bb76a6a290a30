// The merge commands: File Merge with its file dialog and the Merge
// options dialog (MERGE, MERGEOPTIONS), the merge by name of the macro
// functions and execute strings, and the merge and copy that docking
// runs, with their steps on the docking status window. The merge rules
// are calmerge.h's.
#pragma once

#include <windows.h>

#include <string>

#include "platform/cvnappdb.h"
#include "timemgr/items/calmerge.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// Control ids of the Merge options dialog.
enum MergeControl : int {
    kMergeFrom = 100, kMergeApps = 150, kMergeTasks = 151, kMergeNotes = 152, kMergeOwnUser = 153,
    kMergeAllUsers = 154, kMergeDelegated = 155, kMergeComplete = 156, kMergeCancelled = 157,
    kMergeIncomplete = 158, kMergeGroup = 159, kMergeRepeating = 160, kMergeIncoming = 161, kMergeExisting = 162,
};

// File Merge: 1 when a merge ran. Refuses the target itself (2235) and
// says when the chosen calendar cannot be opened (2210).
int CalMergeDialog(HWND owner, HAPPDB target, const std::string& user);
// With the stored options, no dialog and no message of its own: 1 when
// merged.
int CalMergeByName(HWND owner, HAPPDB target, const std::string& name, const std::string& user);
// Merges the second calendar into the first; direction nonzero: the
// first is the network diary. 1 done (also for one calendar named
// twice), 0 when one could not be opened (2230, 2231).
int CalMergeForDocking(HWND owner, HWND dockStatus, const PrefRecord& prefs, const std::string& first,
                       const std::string& second, int direction, const std::string& user);
// Copies the source calendar's nine files over the destination's; 1 when
// all were copied, 0 with the destination as it was.
int CalCopyFiles(HWND dockStatus, const std::string& destination, const std::string& source);

// The options dialog on a copy of the stored options, merge-from 0; on OK
// the copy goes to out. 1 OK, 0 Cancel.
int DlgMergeOptions(HWND owner, const PrefRecord& prefs, MergeOptions* out);
extern "C" INT_PTR CALLBACK MERGEOPTIONS(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
