#include "store/cache.h"

#include <cstring>
#include <new>

namespace store {

PageCache::~PageCache() {
    if (slots_) pool_.free(slots_);
}

bool PageCache::lookup(const void* owner, uint32_t addr, uint8_t* buf) const {
    if (!slots_) return false;
    for (int i = 0; i < kSlots; ++i) {
        const Slot& s = slots_[i];
        if (s.age >= 0 && s.owner == owner && s.addr == addr) {
            std::memcpy(buf, s.image, kIdxPageSize);
            return true;
        }
    }
    return false;
}

void PageCache::store(const void* owner, uint32_t addr, const uint8_t* image) {
    if (!slots_) {
        void* block = pool_.alloc(sizeof(Slot) * kSlots);
        if (!block) return;
        slots_ = static_cast<Slot*>(block);
        for (int i = 0; i < kSlots; ++i) {
            new (&slots_[i]) Slot{};
            slots_[i].age = -1;
        }
    }
    int same = -1, empty = -1, oldest = -1;
    for (int i = 0; i < kSlots; ++i) {
        const Slot& s = slots_[i];
        if (s.age >= 0 && s.owner == owner && s.addr == addr) {
            same = i;
            break;
        }
        if (s.age < 0) empty = i;
        else if (oldest < 0 || s.age > slots_[oldest].age) oldest = i;
    }
    int take = same >= 0 ? same : empty >= 0 ? empty : oldest;
    Slot& t = slots_[take];
    std::memcpy(t.image, image, kIdxPageSize);
    t.owner = owner;
    t.addr = addr;
    t.age = 0;
    for (int i = 0; i < kSlots; ++i)
        if (i != take && slots_[i].age >= 0 && slots_[i].age < INT16_MAX) ++slots_[i].age;
}

void PageCache::drop(const void* owner) {
    if (!slots_) return;
    for (int i = 0; i < kSlots; ++i)
        if (slots_[i].owner == owner) slots_[i].age = -1;
    if (slots_in_use() == 0) {
        pool_.free(slots_);
        slots_ = nullptr;
    }
}

int PageCache::slots_in_use() const {
    if (!slots_) return 0;
    int n = 0;
    for (int i = 0; i < kSlots; ++i) n += slots_[i].age >= 0;
    return n;
}

int PageCache::age_of(const void* owner, uint32_t addr) const {
    if (!slots_) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (slots_[i].age >= 0 && slots_[i].owner == owner && slots_[i].addr == addr) return slots_[i].age;
    return -1;
}

}  // namespace store
