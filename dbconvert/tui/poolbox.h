// One object in a block of the store's pool: made in the block when the
// box is made, destroyed and given back with the box. An empty box (the
// pool had no room) holds nothing.
#pragma once

#include <new>
#include <utility>

#include "store/pool.h"

namespace tui {

template <class T>
class PoolBox {
    static_assert(alignof(T) <= store::StorePool::kParagraph, "pool blocks are paragraph-aligned");

public:
    PoolBox() = default;
    explicit PoolBox(store::StorePool& pool) : block_(pool, static_cast<uint32_t>(sizeof(T))) {
        if (block_) value_ = new (block_.get()) T();
    }
    ~PoolBox() { reset(); }
    PoolBox(PoolBox&& o) noexcept : block_(std::move(o.block_)), value_(std::exchange(o.value_, nullptr)) {}
    PoolBox& operator=(PoolBox&& o) noexcept {
        if (this != &o) {
            reset();
            block_ = std::move(o.block_);
            value_ = std::exchange(o.value_, nullptr);
        }
        return *this;
    }

    void reset() {
        if (value_) value_->~T();
        value_ = nullptr;
        block_.reset();
    }
    explicit operator bool() const { return value_ != nullptr; }
    T* get() const { return value_; }
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }

private:
    store::PoolBlock block_;
    T* value_ = nullptr;
};

}  // namespace tui
