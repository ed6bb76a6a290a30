// The Preferences dialog's rules, window-free: the docking page's buttons
// enabled by its choices, the actions shown and stored, the shared/local
// name check, and what OK has the frame do.
#pragma once

#include <cstdint>
#include <string_view>

#include "contact/card/logic/dockplan.h"

namespace contact {

struct DockPageChoices {
    bool undockSelected = false;  // "Copy selected records"
    bool undockMerge = false;     // "Merge with existing"
    bool dockSelected = false;    // "Merge selected records"
    bool dockChanged = false;     // "Merge changed records"
};

struct DockPageEnabled {
    bool undockMerge = false;
    bool undockCriteria = false;
    bool undockMergeDef = false;
    bool dockCriteria = false;
    bool dockMergeDef = false;
};

DockPageEnabled DockPageRules(const DockPageChoices& c);

// iUndockAction shown as "Copy selected records" only for 2; any other
// value (1, the whole copy, comes only from the profile) shows "Do
// nothing" and is stored as 0.
inline bool UndockShowsSelected(int16_t undockAction) { return undockAction == 2; }
inline int16_t UndockActionStored(bool selectedChecked) { return selectedChecked ? 2 : 0; }
// iDockAction 1 merge selected, 2 merge changed, anything else nothing.
enum class DockChoice { kNothing, kSelected, kChanged };
DockChoice DockShown(int16_t dockAction);
int16_t DockActionStored(DockChoice c);

// Both names given and naming one file: the same normalised full path
// without regard to case, so another spelling of a path is caught too.
bool SameDockNames(std::string_view shared, std::string_view local, const FullPathFn& fullPath);

// The frame's view switches the display page edits.
struct FrameViewSwitches {
    int16_t toolBar = 0;
    int16_t cardList = 0;
    int16_t statusBar = 0;
    int16_t statusPanel = 0;  // 0 none
};

struct PreferencesEffects {
    bool refreshPanel = false;  // the panel was off and is on now
    bool relayout = false;      // a switch changed
};

PreferencesEffects PreferencesAfterOk(const FrameViewSwitches& before, const FrameViewSwitches& after);

}  // namespace contact
