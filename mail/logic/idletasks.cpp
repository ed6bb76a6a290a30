/*
 * Keeps a table of callbacks and runs one per call, in rotation. Add claims the first free slot,
 * RunNext resumes after the slot that ran last, and the busy flag spares it scanning an empty
 * table.
 */
#include "mail/logic/idletasks.h"

namespace zmail {

int IdleTasks::Add(Task task, uintptr_t word) {
    if (task == nullptr) return -1;
    if (!initialised_) {
        slots_ = {};
        last_ = 0;
        busy_ = false;
        initialised_ = true;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (slots_[i].task) continue;
        slots_[i] = {task, word};
        busy_ = true;
        return i;
    }
    return -1;
}

bool IdleTasks::Remove(int slot) {
    if (!initialised_ || slot < 0 || slot >= kSlots) return false;
    slots_[slot] = {};
    Recount();
    return true;
}

void IdleTasks::Recount() {
    busy_ = false;
    for (const Slot& s : slots_) busy_ = busy_ || s.task != nullptr;
}

bool IdleTasks::RunNext() {
    if (!initialised_ || !busy_) return false;
    // With last_ at 14 the scan tries 15, then 0, and comes back to 14 only at step 16.
    for (int step = 1; step <= kSlots; ++step) {
        int i = (last_ + step) % kSlots;
        // The copy keeps the task and its word valid even if the task removes its own slot while
        // it runs.
        Slot s = slots_[i];
        if (!s.task) continue;
        last_ = i;
        s.task(s.word);
        return true;
    }
    busy_ = false;
    return false;
}

}  // namespace zmail
