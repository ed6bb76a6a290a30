// The queue of work the DDE callback leaves for the frame (pending.h).
#include "timemgr/automation/logic/pending.h"

#include <cstring>

namespace timemgr::automation {

bool PendingQueue::Push(PendingKind kind, const void* data, size_t size, uint32_t service) {
    if (items_.size() >= kCapacity) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data counts as empty whatever size says, so no byte is read through it.
    if (!bytes) size = 0;
    if (kind == PendingKind::kExecute && size) {
        const void* nul = std::memchr(bytes, 0, size);
        // Cut at the NUL before the length is checked: 300 bytes with a NUL at index 10 are
        // accepted as 10 characters.
        if (nul) size = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes);
        if (size > kMaxExecute) return false;
    }
    PendingWork w;
    w.kind = kind;
    w.data.assign(bytes, bytes + size);
    w.service = service;
    items_.push_back(std::move(w));
    return true;
}

std::optional<PendingWork> PendingQueue::Take(PendingKind kind) {
    // Scans from the front, so pieces of other kinds keep their places and order.
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->kind != kind) continue;
        // Moved out first, because erase destroys the element.
        PendingWork w = std::move(*it);
        items_.erase(it);
        return w;
    }
    return std::nullopt;
}

}  // namespace timemgr::automation
