// Row store: an ordered memory list of zero-filled byte blocks (see platform/cvntools.h).
#include "platform/cvntools.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

// Keeps byte blocks in a caller-chosen order as a vector of item pointers, each item recording its
// owner and position. Changes to the order only lower the list's numbered mark, and InList
// renumbers the tail when it meets a position at or past that mark, so a run of changes can share
// one pass. An item with an owner is freed through its list; one without belongs to the caller.
// There is no locking, and even a look-up may write positions, so a list must not be used by two
// threads at once.
struct CvnMemItem {
    CvnMemList* owner = nullptr;  // null while detached or free-standing
    uint32_t position = 0;        // valid while owner is set
    uint32_t size = 0;
    std::max_align_t* bytes = nullptr;
};

struct CvnMemList {
    std::vector<CvnMemItem*> items;  // in list order
    size_t numbered = 0;             // items[i]->position == i for every i below this
};

namespace {

CvnMemItem* NewItem(uint32_t size) {
    auto* item = new (std::nothrow) CvnMemItem;
    if (!item) return nullptr;
    // Rounds up to whole max_align_t units, which aligns the block for ordinary types: with
    // 16-byte units, size 20 gives (20 + 15) / 16 = 2 units.
    size_t units = (static_cast<size_t>(size) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    // A size of 0 still gets one unit, so its block can be locked like the others.
    if (units == 0) units = 1;
    item->bytes = new (std::nothrow) std::max_align_t[units];
    if (!item->bytes) {
        delete item;
        return nullptr;
    }
    std::memset(item->bytes, 0, units * sizeof(std::max_align_t));
    item->size = size;
    return item;
}

void DeleteItem(CvnMemItem* item) {
    delete[] item->bytes;
    delete item;
}

// Positions behind a change are numbered again only when one is asked for.
void Renumber(CvnMemList* list, size_t from) {
    // The mark only moves down here: with the mark at 3, a change at 5 leaves it at 3, because 3
    // and 4 are already unnumbered.
    if (from < list->numbered) list->numbered = from;
}

void Number(CvnMemList* list) {
    // Positions below the mark are exact, so with 5 items and the mark at 2 only items 2, 3 and 4
    // are written.
    for (size_t i = list->numbered; i < list->items.size(); ++i) list->items[i]->position = static_cast<uint32_t>(i);
    list->numbered = list->items.size();
}

bool InList(CvnMemList* list, CvnMemItem* item) {
    // Reads the item itself, so the handle must not have been freed.
    if (!list || !item || item->owner != list) return false;
    if (item->position >= list->numbered) Number(list);
    return item->position < list->items.size() && list->items[item->position] == item;
}

// Links item into list at index at.
bool LinkAt(CvnMemList* list, size_t at, CvnMemItem* item) {
    try {
        // Inserting comes before the item is changed; if memory runs out, the item is still
        // unowned and the caller can free it or try again.
        list->items.insert(list->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    } catch (const std::bad_alloc&) {
        return false;
    }
    item->owner = list;
    item->position = static_cast<uint32_t>(at);  // exact now; a stale position always lies at or past the numbered mark
    Renumber(list, at);
    return true;
}

// Links item into list beside ref (or at the end with no ref).
bool Link(CvnMemList* list, CvnMemItem* ref, CvnMemItem* item, int where) {
    size_t at = list->items.size();
    if (ref) {
        if (!InList(list, ref)) return false;
        // InList has just made ref's position current. Any where other than MEMLIST_BEFORE means
        // after.
        at = ref->position + (where == MEMLIST_BEFORE ? 0u : 1u);
    }
    return LinkAt(list, at, item);
}

void Unlink(CvnMemList* list, CvnMemItem* item) {
    // Callers must have passed InList just before: with NDEBUG the assert is gone, and nothing
    // else here brings the position up to date.
    assert(InList(list, item));
    size_t at = item->position;
    list->items.erase(list->items.begin() + static_cast<std::ptrdiff_t>(at));
    item->owner = nullptr;
    Renumber(list, at);
}

}  // namespace

extern "C" {

HMEMLIST CVNAPI CREATEMEMLIST(void) { return new (std::nothrow) CvnMemList; }

void CVNAPI DESTROYMEMLIST(HMEMLIST list) {
    if (!list) return;
    for (CvnMemItem* item : list->items) DeleteItem(item);
    delete list;
}

HMEMITEM CVNAPI INSERTMEMLISTITEM(HMEMLIST list, HMEMITEM ref, uint32_t size, int where) {
    // A foreign reference is refused before a block is allocated for nothing.
    if (!list || (ref && !InList(list, ref))) return nullptr;
    CvnMemItem* item = NewItem(size);
    if (!item) return nullptr;
    if (!Link(list, ref, item, where)) {
        DeleteItem(item);
        return nullptr;
    }
    return item;
}

HMEMITEM CVNAPI ADDMEMLISTITEM(HMEMLIST list, uint32_t size) {
    return INSERTMEMLISTITEM(list, nullptr, size, MEMLIST_AFTER);
}

// Blocks stay where they were allocated, so locking only returns the pointer; nothing is counted,
// and unlocking has nothing to undo.
void* CVNAPI LOCKMEMLISTITEM(HMEMITEM item) { return item ? item->bytes : nullptr; }

void CVNAPI UNLOCKMEMLISTITEM(HMEMITEM) {}

int CVNAPI DELETEMEMLISTITEM(HMEMLIST list, HMEMITEM item) {
    if (!InList(list, item)) return 0;
    Unlink(list, item);
    DeleteItem(item);
    return 1;
}

HMEMITEM CVNAPI NEXTMEMLISTITEM(HMEMLIST list, HMEMITEM item, int direction) {
    if (!list || list->items.empty()) return nullptr;
    bool back = direction == MEMLIST_PREVIOUS;
    if (!item) return back ? list->items.back() : list->items.front();
    if (!InList(list, item)) return nullptr;
    if (back) return item->position == 0 ? nullptr : list->items[item->position - 1];
    size_t next = item->position + 1u;
    return next < list->items.size() ? list->items[next] : nullptr;
}

int CVNAPI DETACHMEMLISTITEM(HMEMLIST list, HMEMITEM item) {
    if (!InList(list, item)) return 0;
    Unlink(list, item);
    return 1;
}

int CVNAPI ATTACHMEMLISTITEM(HMEMLIST list, HMEMITEM ref, HMEMITEM item, int where) {
    // An item that still has an owner is refused; otherwise it would stand in the lists twice and
    // be freed twice.
    if (!list || !item || item->owner) return 0;
    return Link(list, ref, item, where) ? 1 : 0;
}

int CVNAPI FREEMEMLISTITEM(HMEMITEM item) {
    if (!item || item->owner) return 0;
    DeleteItem(item);
    return 1;
}

HMEMITEM CVNAPI ALLOCMEMLISTITEM(uint32_t size) { return NewItem(size); }

uint32_t CVNAPI MEMLISTITEMSIZE(HMEMITEM item) { return item ? item->size : 0; }

uint32_t CVNAPI MEMLISTCOUNT(HMEMLIST list) {
    return list ? static_cast<uint32_t>(list->items.size()) : 0;
}

HMEMITEM CVNAPI MEMLISTITEMAT(HMEMLIST list, uint32_t pos) {
    if (!list || pos >= list->items.size()) return nullptr;
    // Indexes the vector directly, so reading by position does not trigger a renumbering.
    return list->items[pos];
}

int CVNAPI ATTACHMEMLISTITEMAT(HMEMLIST list, uint32_t pos, HMEMITEM item) {
    if (!list || !item || item->owner) return 0;
    // A position past the end is brought back to it: 9 in a list of 3 links at index 3.
    size_t at = pos < list->items.size() ? pos : list->items.size();
    return LinkAt(list, at, item) ? 1 : 0;
}

int32_t CVNAPI MEMLISTPOSITION(HMEMLIST list, HMEMITEM item) {
    return InList(list, item) ? static_cast<int32_t>(item->position) : -1;
}

void CVNAPI SORTMEMLIST(HMEMLIST list, MEMLISTCOMPARE compare, void* context) {
    if (!list || !compare) return;
    // The comparison receives the blocks, not the handles. It must order them consistently and
    // must not touch the list, whose vector is being rearranged.
    std::stable_sort(list->items.begin(), list->items.end(), [&](CvnMemItem* a, CvnMemItem* b) {
        return compare(a->bytes, b->bytes, context) < 0;
    });
    // Any item may have moved, so all positions count as stale.
    Renumber(list, 0);
}

void CVNAPI REVERSEMEMLIST(HMEMLIST list) {
    if (!list) return;
    std::reverse(list->items.begin(), list->items.end());
    Renumber(list, 0);
}

}  // extern "C"
