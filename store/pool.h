// The store's memory pool: paragraph blocks carved out of one large region.
//
// Every buffer of the store (index page buffers, the page cache, the
// language tables) comes from a StorePool. The pool reserves one region of
// at most max_paragraphs 16-byte paragraphs on its first allocation and
// records how much of it is in use in steps of 1,024 paragraphs, so that it
// behaves like a memory block grown on demand. All bookkeeping lives in the
// block table (no header inside a block): a block of p paragraphs uses
// exactly p paragraphs of the region.
//
// Block table: entries in address order, each {paragraph offset, size in
// paragraphs, in use}; consecutive entries are adjacent and together cover
// exactly the paragraphs below the bump mark. A request of n bytes takes
// n / 16 + 1 paragraphs. Allocation is first fit over the table, then the
// space above the bump mark. Freeing joins free neighbours and drops free
// entries from the end of the table, lowering the bump mark. The region
// never shrinks while the pool lives.
//
// The table holds at most max_entries entries (373 by default); when it is
// full an allocation that needs a new entry fails with null.
//
// Under AddressSanitizer every byte not handed out is poisoned, so an
// overrun of a block is caught even though the blocks share one region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace store {

class StorePool {
public:
    static constexpr uint32_t kParagraph = 16;
    static constexpr uint32_t kGrowStep = 1024;         // paragraphs
    static constexpr uint32_t kDefaultMaxParagraphs = 1u << 18;  // 4 MiB
    static constexpr size_t kDefaultTableEntries = 373;

    struct Entry {
        uint32_t seg;    // paragraph offset from the region's base
        uint32_t size;   // paragraphs
        bool in_use;
        uint32_t bytes;  // bytes asked for (for poisoning; not a layout)
    };

    explicit StorePool(uint32_t max_paragraphs = kDefaultMaxParagraphs,
                       size_t max_entries = kDefaultTableEntries);
    ~StorePool();
    StorePool(const StorePool&) = delete;
    StorePool& operator=(const StorePool&) = delete;

    void* alloc(uint32_t bytes);
    // Returns false (and changes nothing) for a pointer the table does not
    // know as the start of a block in use.
    bool free(void* p);
    // Null p allocates. Unknown p or no memory: null, the old block stays.
    void* realloc(void* p, uint32_t bytes);

    static uint32_t paragraphs_for(uint32_t bytes) { return bytes / kParagraph + 1; }

    // Inspection.
    bool exists() const { return base_ != nullptr; }
    uint32_t recorded_size() const { return size_; }
    uint32_t bump_mark() const { return bump_; }
    const std::vector<Entry>& table() const { return table_; }
    size_t blocks_in_use() const;

private:
    bool reserve();
    bool grow_until_tail_exceeds(uint32_t p, bool equal_is_enough);
    long find(const void* p) const;
    uint8_t* at(uint32_t seg) const { return base_ + static_cast<size_t>(seg) * kParagraph; }
    void drop_free_tail();

    uint32_t max_paragraphs_;
    size_t max_entries_;
    uint8_t* base_ = nullptr;
    uint32_t size_ = 0;  // recorded size, paragraphs
    uint32_t bump_ = 0;  // paragraphs handed out from the bottom
    std::vector<Entry> table_;
};

// A block from a pool, freed when the holder goes.
class PoolBlock {
public:
    PoolBlock() = default;
    PoolBlock(StorePool& pool, uint32_t bytes) : pool_(&pool), p_(static_cast<uint8_t*>(pool.alloc(bytes))) {}
    ~PoolBlock() { reset(); }
    PoolBlock(PoolBlock&& o) noexcept : pool_(o.pool_), p_(o.p_) { o.p_ = nullptr; }
    PoolBlock& operator=(PoolBlock&& o) noexcept {
        if (this != &o) {
            reset();
            pool_ = o.pool_;
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (p_) pool_->free(p_);
        p_ = nullptr;
    }
    uint8_t* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    StorePool* pool_ = nullptr;
    uint8_t* p_ = nullptr;
};

// The allocator's operations under their store names.
inline void* StoreMemAlloc(StorePool& pool, uint32_t bytes) { return pool.alloc(bytes); }
inline bool StoreMemFree(StorePool& pool, void* p) { return pool.free(p); }
inline void* StoreMemRealloc(StorePool& pool, void* p, uint32_t bytes) { return pool.realloc(p, bytes); }

}  // namespace store
