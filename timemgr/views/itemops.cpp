// The item operations' stand-in and the one in use (itemops.h).
#include "timemgr/views/itemops.h"

#include "timemgr/views/planner.h"

namespace timemgr {

namespace {

class Unavailable final : public PlannerItemOperations {
public:
    int Insert(const ItemContext&, int32_t, int, int) override { return Refuse(); }
    int Edit(const ItemContext&, HGLOBAL, bool) override { return Refuse(); }
    int Delete(const ItemContext&, HGLOBAL) override { return Refuse(); }
    int ChangeTime(const ItemContext&, HGLOBAL, int32_t) override { return Refuse(); }
    int DragMove(const ItemContext&, HGLOBAL, int32_t) override { return Refuse(); }
    int DragCopy(const ItemContext&, HGLOBAL, int32_t) override { return Refuse(); }

private:
    static int Refuse() {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
};

Unavailable& StandIn() {
    static Unavailable standIn;
    return standIn;
}

}  // namespace

PlannerItemOperations& PlannerItems() {
    PlannerItemOperations* set = Planner().itemOperations;
    return set ? *set : StandIn();
}

void SetPlannerItemOperations(PlannerItemOperations* operations) { Planner().itemOperations = operations; }

}  // namespace timemgr
