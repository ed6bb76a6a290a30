// Cache of unscrambled index pages, shared by all open index files of one
// StoreEnv. Write-through: every page read from disk and every page
// written is stored, so the cache never holds a page that differs from
// the file as this program last wrote it.
//
// 20 slots, each {age (-1 empty), owner handle, page address, image}. A
// slot belongs to one (owner, address): two handles on one file never
// share slots. A store takes the slot of the same page, else the last
// empty slot, else the oldest (the first of equal greatest ages); it sets
// that slot's age to 0 and ages every other slot in use by one (ages stop
// at 32767). A lookup does not change ages. The slots are one pool block,
// taken at the first store and freed when a drop empties the last slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/pool.h"

namespace store {

constexpr size_t kIdxPageSize = 1038;

class PageCache {
public:
    static constexpr int kSlots = 20;

    explicit PageCache(StorePool& pool) : pool_(pool) {}
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    bool lookup(const void* owner, uint32_t addr, uint8_t* buf) const;
    void store(const void* owner, uint32_t addr, const uint8_t* image);
    void drop(const void* owner);

    bool present() const { return slots_ != nullptr; }
    int slots_in_use() const;
    // Age of the slot holding (owner, addr), or -1.
    int age_of(const void* owner, uint32_t addr) const;

private:
    struct Slot {
        int16_t age;
        const void* owner;
        uint32_t addr;
        uint8_t image[kIdxPageSize];
    };
    StorePool& pool_;
    Slot* slots_ = nullptr;
};

}  // namespace store
