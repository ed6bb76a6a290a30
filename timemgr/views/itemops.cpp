// The item operations in use (itemops.h).
#include "timemgr/views/itemops.h"

#include "timemgr/views/planner.h"

namespace timemgr {

namespace {

// What needs a dialog that is not set is refused.
int Refuse() {
    // The 0 answered here reads as "calendar unchanged" for the operations and as "no record
    // found" for SearchText, so one refusal serves both kinds of result.
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

}  // namespace

int PlannerItemOperations::InsertRepeating(const ItemContext&, int32_t, int, int) { return Refuse(); }
int PlannerItemOperations::InsertFor(const ItemContext&, int32_t, int, int, const std::string&,
                                     const std::vector<std::string>&) {
    return Refuse();
}
int PlannerItemOperations::Paste(const ItemContext&, int32_t, int, int) { return Refuse(); }
int PlannerItemOperations::Reschedule(const ItemContext&, HGLOBAL) { return Refuse(); }
int PlannerItemOperations::Alarm(const ItemContext&, HGLOBAL) { return Refuse(); }
int PlannerItemOperations::Delegate(const ItemContext&, HGLOBAL) { return Refuse(); }
int PlannerItemOperations::FindFree(const ItemContext&) { return Refuse(); }
int PlannerItemOperations::DeleteRange(const ItemContext&, int32_t, int32_t) { return Refuse(); }
uint32_t PlannerItemOperations::SearchText(const ItemContext&) { return static_cast<uint32_t>(Refuse()); }

PlannerItemOperations& PlannerItems() {
    // The pointer is read at each call, so a set installed later is used from the next operation
    // on. Null falls back to the store's static set, which lets a reference be returned either
    // way.
    PlannerItemOperations* set = Planner().itemOperations;
    return set ? *set : PlannerStoreItems();
}

// Only the pointer is kept and nothing is deleted here, so the set must outlive its use.
void SetPlannerItemOperations(PlannerItemOperations* operations) { Planner().itemOperations = operations; }

}  // namespace timemgr
