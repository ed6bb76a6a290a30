// The item operations in use (itemops.h).
#include "timemgr/views/itemops.h"

#include "timemgr/views/planner.h"

namespace timemgr {

int PlannerItemOperations::InsertRepeating(const ItemContext&, int32_t, int, int) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

int PlannerItemOperations::Paste(const ItemContext&, int32_t, int, int) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

PlannerItemOperations& PlannerItems() {
    PlannerItemOperations* set = Planner().itemOperations;
    return set ? *set : PlannerStoreItems();
}

void SetPlannerItemOperations(PlannerItemOperations* operations) { Planner().itemOperations = operations; }

}  // namespace timemgr
