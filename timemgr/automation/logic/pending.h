// What the DDE callback hands to the frame: executes and the pokes of
// FUNCTION "perform", VARIABLE "value" and OBJECT "convert" wait here, in
// the order they came, until the frame's message for them runs. Each taken
// piece of work posts one frame message, and each message takes exactly one
// piece of its kind, so none is lost or run twice. A full queue refuses.
// Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace timemgr::automation {

enum class PendingKind : uint8_t { kExecute, kCall, kVariable, kConvert };

struct PendingWork {
    PendingKind kind = PendingKind::kExecute;
    std::vector<uint8_t> data;  // an execute: its text without the NUL
    uint32_t service = 0;       // the DDE service the poke came through
};

class PendingQueue {
public:
    static constexpr size_t kCapacity = 32;
    // The longest execute text taken.
    static constexpr size_t kMaxExecute = 255;

    // Keeps a copy; false when the queue is full (an execute also when its
    // text, up to its first NUL, is longer than 255 characters).
    bool Push(PendingKind kind, const void* data, size_t size, uint32_t service);
    // The oldest piece of that kind.
    std::optional<PendingWork> Take(PendingKind kind);
    size_t size() const { return items_.size(); }

private:
    std::deque<PendingWork> items_;
};

}  // namespace timemgr::automation
