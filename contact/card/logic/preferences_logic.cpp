// The Preferences dialog's rules (preferences_logic.h).
#include "contact/card/logic/preferences_logic.h"

namespace contact {

// The default-merge button of the undock half needs both the selection and merging, while that of
// the dock half needs either merge choice.
DockPageEnabled DockPageRules(const DockPageChoices& c) {
    DockPageEnabled e;
    e.undockMerge = c.undockSelected;
    e.undockCriteria = c.undockSelected;
    e.undockMergeDef = c.undockSelected && c.undockMerge;
    e.dockCriteria = c.dockSelected;
    e.dockMergeDef = c.dockSelected || c.dockChanged;
    return e;
}

DockChoice DockShown(int16_t dockAction) {
    switch (dockAction) {
    case 1: return DockChoice::kSelected;
    case 2: return DockChoice::kChanged;
    default: return DockChoice::kNothing;
    }
}

// Inverse of DockShown for 1 and 2. Any other stored value, such as 5, is shown as kNothing and so
// comes back as 0.
int16_t DockActionStored(DockChoice c) {
    switch (c) {
    case DockChoice::kSelected: return 1;
    case DockChoice::kChanged: return 2;
    default: return 0;
    }
}

// A blank name never counts as equal, not even to another blank one, and is settled before any
// path is resolved.
bool SameDockNames(std::string_view shared, std::string_view local, const FullPathFn& fullPath) {
    return !shared.empty() && !local.empty() && SameDockDatabase(shared, local, fullPath);
}

// Switching the panel from 0 to 1 sets both effects; from 1 to 0, or from 1 to 2, sets only
// relayout.
PreferencesEffects PreferencesAfterOk(const FrameViewSwitches& before, const FrameViewSwitches& after) {
    PreferencesEffects e;
    e.refreshPanel = before.statusPanel == 0 && after.statusPanel != 0;
    e.relayout = before.toolBar != after.toolBar || before.cardList != after.cardList ||
                 before.statusBar != after.statusBar || before.statusPanel != after.statusPanel;
    return e;
}

}  // namespace contact
