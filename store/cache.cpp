/*
 * Keeps index page images in one pool block whose slots are linked by slot number in the order
 * they were stored. where_ maps an owner and address to a slot, and each slot named there is also
 * in the list from oldest_ to youngest_. store() fills both, lookup() and check() go through the
 * map alone, and drop() takes an owner's slots out of both.
 */
#include "store/cache.h"

#include <cassert>
#include <cstring>
#include <new>

namespace store {

PageCache::~PageCache() {
    if (slots_) pool_.free(slots_);
}

// The block is sized by count_ at the first store, so the number must not change while slots_
// points to one.
void PageCache::set_slots(int slots) {
    assert(slots_ == nullptr && slots > 0);
    if (slots_ == nullptr && slots > 0) count_ = slots;
}

// slots_ needs no null test: where_ has entries only while the block exists.
bool PageCache::lookup(const void* owner, uint32_t addr, uint8_t* buf, bool* checked) const {
    auto it = where_.find(Key{owner, addr});
    if (it == where_.end()) return false;
    std::memcpy(buf, slots_[it->second].image, kIdxPageSize);
    if (checked) *checked = slots_[it->second].checked;
    return true;
}

void PageCache::check(const void* owner, uint32_t addr) {
    auto it = where_.find(Key{owner, addr});
    if (it != where_.end()) slots_[it->second].checked = true;
}

void PageCache::unlink(int i) {
    Slot& s = slots_[i];
    if (s.older >= 0) slots_[s.older].younger = s.younger;
    else oldest_ = s.younger;
    if (s.younger >= 0) slots_[s.younger].older = s.older;
    else youngest_ = s.older;
    s.older = s.younger = -1;
}

void PageCache::append(int i) {
    Slot& s = slots_[i];
    s.older = youngest_;
    s.younger = -1;
    if (youngest_ >= 0) slots_[youngest_].younger = i;
    else oldest_ = i;
    youngest_ = i;
}

void PageCache::store(const void* owner, uint32_t addr, const uint8_t* image) {
    if (!slots_) {
        void* block = pool_.alloc(static_cast<uint32_t>(sizeof(Slot) * static_cast<size_t>(count_)));
        if (!block) return;
        slots_ = static_cast<Slot*>(block);
        free_ = 0;
        emptied_.clear();
        oldest_ = youngest_ = -1;
    }
    Key key{owner, addr};
    int take;
    auto it = where_.find(key);
    if (it != where_.end()) {
        take = it->second;
        unlink(take);
    } else {
        // Slots emptied by drop() go first, then untouched ones. When neither is left every slot
        // is in the list, so oldest_ is a valid slot number.
        if (!emptied_.empty()) {
            take = emptied_.back();
            emptied_.pop_back();
        } else if (free_ < count_) {
            take = free_++;
            // The pool block is raw memory, so a slot is constructed when free_ first reaches it.
            new (&slots_[take]) Slot{};
        } else {
            take = oldest_;
            unlink(take);
            where_.erase(slots_[take].key);
        }
        slots_[take].key = key;
        slots_[take].used = true;
        where_.emplace(key, take);
    }
    Slot& t = slots_[take];
    std::memcpy(t.image, image, kIdxPageSize);
    t.checked = false;
    // A page stored as number 5 has age 2 once stores_ is 7.
    t.stored = ++stores_;
    append(take);
}

void PageCache::drop(const void* owner) {
    if (!slots_) return;
    for (int i = 0; i < free_; ++i) {
        Slot& s = slots_[i];
        if (!s.used || s.key.owner != owner) continue;
        unlink(i);
        where_.erase(s.key);
        s.used = false;
        emptied_.push_back(i);
    }
    if (where_.empty()) {
        pool_.free(slots_);
        slots_ = nullptr;
        emptied_.clear();
        free_ = 0;
        oldest_ = youngest_ = -1;
    }
}

int PageCache::age_of(const void* owner, uint32_t addr) const {
    auto it = where_.find(Key{owner, addr});
    if (it == where_.end()) return -1;
    uint64_t age = stores_ - slots_[it->second].stored;
    return age > 32767 ? 32767 : static_cast<int>(age);
}

}  // namespace store
