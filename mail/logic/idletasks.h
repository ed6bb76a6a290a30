// The mail program's idle tasks: sixteen slots that the message loop runs
// round-robin, one task per pass, while its queue is empty. A task does one
// small step and returns; it stays in its slot until its owner removes it.
#pragma once

#include <array>
#include <cstdint>

namespace zmail {

class IdleTasks {
public:
    using Task = void (*)(uintptr_t word);
    static constexpr int kSlots = 16;

    // The first free slot takes the task and its word; -1 when all are busy.
    int Add(Task task, uintptr_t word);
    // Frees a slot; false for a slot outside 0-15 or before the first Add.
    bool Remove(int slot);
    // Runs the next task after the one that ran last (that one again only
    // when no other slot holds a task); false when none ran.
    bool RunNext();

    bool busy() const { return busy_; }
    int last() const { return last_; }

private:
    struct Slot {
        Task task = nullptr;
        uintptr_t word = 0;
    };
    void Recount();

    std::array<Slot, kSlots> slots_{};
    bool initialised_ = false;
    bool busy_ = false;
    int last_ = 0;
};

}  // namespace zmail
