// The merge/purge wizard without windows: the order of its pages and the
// texts of its field lists.
//
// Pages by step: 0 start (new, then old once a definition was loaded),
// 1 sort field, 2 match fields, 3 combining details (with the fields to
// update on demand), 4 duplicate action, 5 end. A run goes from 0 to the
// end, an edit from 1 to 4.
#pragma once

#include <functional>
#include <string>

#include "contact/records/logic/mergepurgedef.h"

namespace contact {

// Results of a page.
constexpr int kMpPageOk = 1;
constexpr int kMpPageCancel = 2;
constexpr int kMpPageLoaded = 104;
constexpr int kMpPageContinue = 120;
constexpr int kMpPageBack = 121;

// Runs page(step) from first until the end step is reached: Back one step
// back (before the first step: accepted), OK accepted, Cancel cancelled,
// anything else one step on. 1 accepted, 0 cancelled.
int MergePurgeWizardDrive(int first, int end, const std::function<int(int step)>& page);

// "%d:\t%s" (sort field list) and "%d:%s\t%s" with ">>" for a marked field.
std::string MpSortFieldEntry(int field, const std::string& name);
std::string MpMarkedFieldEntry(int field, bool marked, const std::string& name);
// Whether a field shows the match mark: the sort field always.
bool MpMatchMarked(const MergePurgeDefinition& d, int field);
// Toggles match bit 0 of a field; the sort field stays marked. False when
// nothing changed.
bool MpToggleMatch(MergePurgeDefinition* d, int field);
// A loaded definition for a merge never deletes.
void MpFitLoadedToMode(MergePurgeDefinition* d);

}  // namespace contact
