/*
 * Hands out memory blocks from one region that is allocated on first use and never moves, measured
 * in paragraphs of kParagraph bytes. table_ lists the blocks, used and free, in address order and
 * without gaps; bump_ is the paragraph after the last of them, and size_ the extent the pool has
 * grown to so far. alloc takes the first free block that fits or extends the end, free joins
 * neighbours, and realloc tries to resize in place before it moves a block.
 */
#include "store/pool.h"

#include <cassert>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer, freed blocks and the bytes past the requested length are poisoned, so
// that touching them is reported.
#define STORE_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define STORE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define STORE_POISON(p, n) ((void)(p), (void)(n))
#define STORE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace store {

StorePool::StorePool(uint32_t max_paragraphs, size_t max_entries)
    : max_paragraphs_(max_paragraphs), max_entries_(max_entries) {}

StorePool::~StorePool() {
    if (base_) {
        // The region must be unpoisoned before it goes back to the allocator, which may hand it
        // out again.
        STORE_UNPOISON(base_, static_cast<size_t>(max_paragraphs_) * kParagraph);
        ::operator delete[](base_, std::align_val_t(kParagraph));
    }
}

size_t StorePool::blocks_in_use() const {
    size_t n = 0;
    for (const Entry& e : table_) n += e.in_use;
    return n;
}

bool StorePool::reserve() {
    if (base_) return true;
    // The size grows by whole steps, so a maximum below one step could never serve a block.
    if (max_paragraphs_ < kGrowStep) return false;
    base_ = static_cast<uint8_t*>(::operator new[](static_cast<size_t>(max_paragraphs_) * kParagraph,
                                                   std::align_val_t(kParagraph), std::nothrow));
    if (!base_) return false;
    STORE_POISON(base_, static_cast<size_t>(max_paragraphs_) * kParagraph);
    // Entries are added only while the table is below max_entries_, so the vector does not
    // reallocate later.
    table_.reserve(max_entries_);
    return true;
}

// Raises the recorded size in steps until the free tail is greater than p
// (or, with equal_is_enough, not smaller than p). Refused growth leaves the
// recorded size as it was.
bool StorePool::grow_until_tail_exceeds(uint32_t p, bool equal_is_enough) {
    uint64_t size = size_;
    auto short_of = [&] {
        uint64_t tail = size - bump_;
        return equal_is_enough ? tail < p : tail <= p;
    };
    while (short_of()) {
        size += kGrowStep;
        if (size > max_paragraphs_) return false;
    }
    size_ = static_cast<uint32_t>(size);
    return true;
}

// Gives the table index of the used block that starts exactly at p, else -1. For a block at
// paragraph 4 with 3 paragraphs, a pointer to paragraph 5 lands on the entry after it, whose seg
// differs, and is refused.
long StorePool::find(const void* p) const {
    if (!base_ || !p) return -1;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    if (b < base_ || b >= base_ + static_cast<size_t>(max_paragraphs_) * kParagraph) return -1;
    size_t off = static_cast<size_t>(b - base_);
    if (off % kParagraph) return -1;
    uint32_t seg = static_cast<uint32_t>(off / kParagraph);
    size_t lo = 0, hi = table_.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (table_[mid].seg < seg) lo = mid + 1;
        else hi = mid;
    }
    if (lo < table_.size() && table_[lo].seg == seg && table_[lo].in_use) return static_cast<long>(lo);
    return -1;
}

void* StorePool::alloc(uint32_t bytes) {
    if (!reserve()) return nullptr;
    uint32_t p = paragraphs_for(bytes);
    for (size_t i = 0; i < table_.size(); ++i) {
        Entry& e = table_[i];
        if (e.in_use || e.size < p) continue;
        // With a full table the block is handed out whole, larger than asked for, as there is no
        // entry for the rest.
        if (e.size > p && table_.size() < max_entries_) {
            Entry rest{e.seg + p, e.size - p, false, 0};
            e.size = p;
            table_.insert(table_.begin() + static_cast<long>(i) + 1, rest);
        }
        // The entry is looked up afresh by its index after the insertion into the table.
        Entry& t = table_[i];
        t.in_use = true;
        t.bytes = bytes;
        STORE_UNPOISON(at(t.seg), bytes);
        return at(t.seg);
    }
    if (table_.size() >= max_entries_) return nullptr;
    // The free tail must be strictly greater than p here, so at least one paragraph stays free
    // behind the new block.
    if (!grow_until_tail_exceeds(p, false)) return nullptr;
    table_.push_back(Entry{bump_, p, true, bytes});
    bump_ += p;
    STORE_UNPOISON(at(table_.back().seg), bytes);
    return at(table_.back().seg);
}

// Gives free blocks at the end back to the unused tail; size_ stays as it is. More than one can
// stand there, because each shrink in realloc adds a free entry without joining it to the next.
void StorePool::drop_free_tail() {
    while (!table_.empty() && !table_.back().in_use) {
        bump_ -= table_.back().size;
        table_.pop_back();
    }
}

bool StorePool::free(void* ptr) {
    long li = find(ptr);
    if (li < 0) return false;
    size_t i = static_cast<size_t>(li);
    STORE_POISON(at(table_[i].seg), static_cast<size_t>(table_[i].size) * kParagraph);
    table_[i].in_use = false;
    table_[i].bytes = 0;
    // The following block is joined first, as this leaves index i valid for the join with the
    // preceding one.
    if (i + 1 < table_.size() && !table_[i + 1].in_use) {
        table_[i].size += table_[i + 1].size;
        table_.erase(table_.begin() + static_cast<long>(i) + 1);
    }
    if (i > 0 && !table_[i - 1].in_use) {
        table_[i - 1].size += table_[i].size;
        table_.erase(table_.begin() + static_cast<long>(i));
    }
    drop_free_tail();
    assert(table_.empty() || table_.back().seg + table_.back().size == bump_);
    return true;
}

// A null ptr allocates, and a pointer find does not know gives null. When growth fails, null is
// returned and the old block stays in use with its contents.
void* StorePool::realloc(void* ptr, uint32_t bytes) {
    if (!ptr) return alloc(bytes);
    long li = find(ptr);
    if (li < 0) return nullptr;
    size_t i = static_cast<size_t>(li);
    uint32_t p = paragraphs_for(bytes);
    Entry& e = table_[i];
    if (p == e.size) {
        if (bytes > e.bytes) STORE_UNPOISON(at(e.seg), bytes);
        else STORE_POISON(at(e.seg) + bytes, static_cast<size_t>(e.size) * kParagraph - bytes);
        e.bytes = bytes;
        return ptr;
    }
    if (p < e.size) {
        if (table_.size() >= max_entries_) {
            // No room for the released rest: keep the block as it is.
            STORE_POISON(at(e.seg) + bytes, static_cast<size_t>(e.size) * kParagraph - bytes);
            e.bytes = bytes;
            return ptr;
        }
        Entry rest{e.seg + p, e.size - p, false, 0};
        e.size = p;
        e.bytes = bytes;
        STORE_POISON(at(e.seg) + bytes, static_cast<size_t>(p) * kParagraph - bytes + static_cast<size_t>(rest.size) * kParagraph);
        table_.insert(table_.begin() + static_cast<long>(i) + 1, rest);
        return ptr;
    }
    uint32_t d = p - e.size;
    // The last block grows in place by moving bump_; here a tail of exactly d paragraphs is
    // enough.
    if (i + 1 == table_.size()) {
        if (!grow_until_tail_exceeds(d, true)) return nullptr;
        table_[i].size += d;
        bump_ += d;
        STORE_UNPOISON(at(table_[i].seg), bytes);
        table_[i].bytes = bytes;
        return ptr;
    }
    Entry& n = table_[i + 1];
    // The neighbour must keep at least one paragraph, so no entry of size 0 arises. Growing from 4
    // to 7 beside a free 6 leaves it 3; beside a free 3 the block moves instead.
    if (!n.in_use && e.size + n.size > p) {
        n.seg += d;
        n.size -= d;
        e.size += d;
        e.bytes = bytes;
        STORE_UNPOISON(at(e.seg), bytes);
        return ptr;
    }
    // Read before alloc, which may insert into the table and shift the entry that e refers to.
    uint32_t old_bytes = e.bytes;
    void* fresh = alloc(bytes);
    if (!fresh) return nullptr;
    std::memcpy(fresh, ptr, old_bytes < bytes ? old_bytes : bytes);
    free(ptr);
    return fresh;
}

}  // namespace store
