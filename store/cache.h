// Cache of unscrambled index pages, shared by all open index files of one
// StoreEnv. Write-through: every page read from disk and every page
// written is stored, so the cache never holds a page that differs from
// the file as this program last wrote it.
//
// 20 slots (or as many as the owner of the environment asks for), each
// {age, owner handle, page address, image, whether the owner found the
// image sound since its store}. A slot belongs to one (owner,
// address): two handles on one file never share slots. A store takes the
// slot of the same page, else an empty slot, else the oldest; it makes
// that slot's age 0 and every other slot in use one older. A slot's age is
// the number of stores since its own, reported up to 32767; the oldest is
// the one stored longest ago (ages do not stop at 32767 for this). A
// lookup does not change ages. The slots are one pool block, taken at the
// first store and freed when a drop empties the last slot; a table finds
// a page's slot in constant time and a list keeps the slots in the order
// of their stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/pool.h"

namespace store {

constexpr size_t kIdxPageSize = 1038;

class PageCache {
public:
    static constexpr int kSlots = 20;

    explicit PageCache(StorePool& pool, int slots = kSlots) : pool_(pool), count_(slots) {}
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // *checked (when asked) tells whether the image was found sound since
    // its store (see check).
    bool lookup(const void* owner, uint32_t addr, uint8_t* buf, bool* checked = nullptr) const;
    void store(const void* owner, uint32_t addr, const uint8_t* image);
    // The owner found the cached image of addr sound: a lookup says so
    // until the next store of it.
    void check(const void* owner, uint32_t addr);
    void drop(const void* owner);
    // Number of slots; only while the cache holds nothing.
    void set_slots(int slots);

    bool present() const { return slots_ != nullptr; }
    int slots() const { return count_; }
    int slots_in_use() const { return static_cast<int>(where_.size()); }
    // Age of the slot holding (owner, addr), or -1.
    int age_of(const void* owner, uint32_t addr) const;

private:
    struct Key {
        const void* owner;
        uint32_t addr;
        bool operator==(const Key& o) const { return owner == o.owner && addr == o.addr; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.owner) ^ (static_cast<size_t>(k.addr) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Slot {
        uint64_t stored;  // number of the store that filled it
        Key key;
        int older, younger;  // neighbours in the order of stores (-1 none)
        bool used;
        bool checked;  // see check
        uint8_t image[kIdxPageSize];
    };
    void unlink(int i);
    void append(int i);

    StorePool& pool_;
    int count_;
    Slot* slots_ = nullptr;
    std::unordered_map<Key, int, KeyHash> where_;
    int oldest_ = -1, youngest_ = -1;
    int free_ = 0;  // slots [free_, count_) were never used since the block came
    std::vector<int> emptied_;
    uint64_t stores_ = 0;
};

}  // namespace store
