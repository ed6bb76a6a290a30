#include "contact/records/logic/mergepurgewiz.h"

namespace contact {

int MergePurgeWizardDrive(int first, int end, const std::function<int(int step)>& page) {
    int step = first;
    // Each page either moves on, moves back or ends the wizard; a walk
    // back and forth is the user's, bounded by the pages they press.
    while (step < end) {
        const int r = page(step);
        if (r == kMpPageOk) return 1;
        if (r == kMpPageCancel) return 0;
        if (r == kMpPageBack) {
            if (--step < first) return 1;
        } else {
            ++step;
        }
    }
    return 1;
}

std::string MpSortFieldEntry(int field, const std::string& name) { return std::to_string(field + 1) + ":\t" + name; }

std::string MpMarkedFieldEntry(int field, bool marked, const std::string& name) {
    return std::to_string(field + 1) + ":" + (marked ? ">>" : "") + "\t" + name;
}

bool MpMatchMarked(const MergePurgeDefinition& d, int field) {
    return field == d.sortField || (d.match[field] & kMatchCompared);
}

bool MpToggleMatch(MergePurgeDefinition* d, int field) {
    if (field < 0 || field >= cvndb::kFields || field == d->sortField) return false;
    d->match[field] ^= kMatchCompared;
    return true;
}

void MpFitLoadedToMode(MergePurgeDefinition* d) {
    if (d->mode == kMergePurgeMerge && d->action == kDupDelete) d->action = kDupNothing;
}

}  // namespace contact
