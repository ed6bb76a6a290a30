// B+-tree algorithms of the index file: key comparison, descent, steps,
// insertion with page splits and deletion with page merges. Page layout
// and tree shape are described in store/index.h.
//
// Buffers of the handle: 0 holds the page an algorithm works on, 1 the
// second half of a split or the neighbour of a merge, 2 the pages read
// and changed on the side (neighbours, children), 3 the descents and
// steps and the free-list pages.
#include <algorithm>
#include <cassert>
#include <vector>

#include "store/idx_internal.h"
#include "store/lang.h"

namespace store {

namespace {
int sign(int64_t v) { return (v > 0) - (v < 0); }

int64_t int_key(const IdxEntry& e, size_t width) {
    // Key bytes behind key_len are zero in an IdxEntry, so a short key
    // reads as if padded with zeros.
    return width == 2 ? codec::get_i16(e.key, 0) : codec::get_i32(e.key, 0);
}
}  // namespace

bool IdxAccess::usable(H& h, int index) {
    if (index < 0 || index >= h.index_count()) return false;
    return h.key_type(index) != kKeyCustom || static_cast<bool>(h.compare_[index]);
}

int IdxAccess::compare(H& h, int index, const IdxEntry& a, const IdxEntry& b) {
    if (b.sentinel()) return -1;
    if (a.sentinel()) return 1;
    int type = h.key_type(index);
    int r;
    switch (type) {
    case kKeyText:
    case kKeyTextNoCase: {
        size_t n = std::min(a.key_size(), b.key_size());
        const char* x = reinterpret_cast<const char*>(a.key);
        const char* y = reinterpret_cast<const char*>(b.key);
        r = type == kKeyText ? StoreStrNCompare(h.env_.lang, x, y, n) : StoreStrNCompareNoCase(h.env_.lang, x, y, n);
        if (r == 0) r = a.key_len - b.key_len;
        break;
    }
    case kKeyInt16: r = sign(int_key(a, 2) - int_key(b, 2)); break;
    case kKeyInt32: r = sign(int_key(a, 4) - int_key(b, 4)); break;
    case kKeyNone: return 0;
    case kKeyCustom: r = h.compare_[index](a.key, a.key_size(), b.key, b.key_size()); break;
    default: return type;
    }
    if (r == 0 && h.new_layout()) r = a.rec < b.rec ? -1 : a.rec > b.rec ? 1 : 0;
    return r;
}

int IdxAccess::page_search(H& h, int index, const IdxPage& p, const IdxEntry& k, bool for_insert, size_t* pos) {
    int c = 1;
    size_t off = 0, last = 0;
    for (; off < p.used(); off += p.size_at(off)) {
        c = compare(h, index, k, p.entry_at(off));
        if (c <= 0) {
            *pos = off;
            return c;
        }
        last = off;
    }
    *pos = for_insert ? p.used() : last;
    return c;
}

Result IdxAccess::descend(H& h, int index, const IdxEntry& k, bool for_insert, uint32_t* page, size_t* pos, int* cmp) {
    uint32_t addr = h.root(index);
    uint8_t* b = buf(h, 3);
    for (uint32_t depth = 0;; ++depth) {
        if (depth > h.page_limit_) return Result::kDamaged;
        if (Result e = read_page(h, addr, b)) return e;
        IdxPage p(b, h.new_layout());
        size_t at;
        int c = page_search(h, index, p, k, for_insert, &at);
        if (p.leaf()) {
            *page = addr;
            *pos = at;
            *cmp = c;
            return Result::kOk;
        }
        // Greater than every entry (only in a damaged tree): go on down the
        // last entry, where an insertion from a leaf search belongs.
        uint32_t child = p.entry_at(c > 0 ? p.last_off() : at).child;
        if (Result e = read_page(h, child, b)) return e;
        if (IdxPage(b, h.new_layout()).parent() != addr) return Result::kDamaged;
        addr = child;
    }
}

Result IdxAccess::descend_leftmost(H& h, int index, uint32_t* page) {
    uint32_t addr = h.root(index);
    uint8_t* b = buf(h, 3);
    for (uint32_t depth = 0;; ++depth) {
        if (depth > h.page_limit_) return Result::kDamaged;
        if (Result e = read_page(h, addr, b)) return e;
        IdxPage p(b, h.new_layout());
        if (p.leaf()) {
            if (p.prev() != 0) return Result::kDamaged;
            *page = addr;
            return Result::kOk;
        }
        uint32_t child = p.entry_at(0).child;
        if (Result e = read_page(h, child, b)) return e;
        if (IdxPage(b, h.new_layout()).parent() != addr) return Result::kDamaged;
        addr = child;
    }
}

Result IdxAccess::step_next(H& h, uint32_t* page, size_t* pos) {
    uint8_t* b = buf(h, 3);
    if (Result e = read_page(h, *page, b)) return e;
    IdxPage p(b, h.new_layout());
    if (!p.is_boundary(*pos)) return Result::kDamaged;
    if (p.key_len_at(*pos) < 0) return Result::kNotFound;
    size_t n = *pos + p.size_at(*pos);
    if (n < p.used()) {
        *pos = n;
        return Result::kOk;
    }
    uint32_t next = p.next();
    if (!next) return Result::kNotFound;
    if (--h.walk_budget_ < 0) return Result::kDamaged;
    uint32_t from = *page;
    bool leaf = p.leaf();
    if (Result e = read_page(h, next, b)) return e;
    if (p.prev() != from || p.leaf() != leaf) return Result::kDamaged;
    *page = next;
    *pos = 0;
    return Result::kOk;
}

Result IdxAccess::step_prev(H& h, uint32_t* page, size_t* pos) {
    uint8_t* b = buf(h, 3);
    if (Result e = read_page(h, *page, b)) return e;
    IdxPage p(b, h.new_layout());
    if (!p.is_boundary(*pos)) return Result::kDamaged;
    if (*pos > 0) {
        *pos = p.before(*pos);
        return Result::kOk;
    }
    uint32_t prev = p.prev();
    if (!prev) return Result::kNotFound;
    if (--h.walk_budget_ < 0) return Result::kDamaged;
    uint32_t from = *page;
    bool leaf = p.leaf();
    if (Result e = read_page(h, prev, b)) return e;
    if (p.next() != from || p.leaf() != leaf) return Result::kDamaged;
    *page = prev;
    *pos = p.last_off();
    return Result::kOk;
}

Result IdxAccess::find_exact(H& h, int index, const IdxEntry& k, uint32_t* page, size_t* pos, bool* found) {
    *found = false;
    int c;
    if (Result e = descend(h, index, k, false, page, pos, &c)) return e;
    if (c != 0) return Result::kOk;
    for (;;) {
        uint8_t* b = buf(h, 3);
        if (Result e = read_page(h, *page, b)) return e;
        IdxEntry cur = IdxPage(b, h.new_layout()).entry_at(*pos);
        if (cur.rec == k.rec) {
            *found = true;
            return Result::kOk;
        }
        if (compare(h, index, k, cur) != 0) return Result::kOk;
        Result s = step_next(h, page, pos);
        if (s == Result::kNotFound) return Result::kOk;
        if (s) return s;
    }
}

Result IdxAccess::set_children_parent(H& h, const IdxPage& p, uint32_t parent) {
    uint8_t* b = buf(h, 2);
    for (size_t off = 0; off < p.used(); off += p.size_at(off)) {
        uint32_t child = p.entry_at(off).child;
        if (Result e = read_page(h, child, b)) return e;
        IdxPage(b, h.new_layout()).set_parent(parent);
        if (Result e = write_page(h, child, b)) return e;
    }
    return Result::kOk;
}

Result IdxAccess::relink_away(H& h, const IdxPage& p) {
    uint8_t* b = buf(h, 2);
    uint32_t prev = p.prev(), next = p.next();
    if (prev) {
        if (Result e = read_page(h, prev, b)) return e;
        IdxPage(b, h.new_layout()).set_next(next);
        if (Result e = write_page(h, prev, b)) return e;
    }
    if (next) {
        if (Result e = read_page(h, next, b)) return e;
        IdxPage(b, h.new_layout()).set_prev(prev);
        if (Result e = write_page(h, next, b)) return e;
    }
    return Result::kOk;
}

// Inserts k at pos of the page in buffer 0 (at address addr, possibly
// changed but not yet written), splitting it and its parents as needed.
Result IdxAccess::tree_insert(H& h, int index, uint32_t addr, size_t pos, const IdxEntry& key) {
    IdxEntry k = key;
    for (uint32_t level = 0;; ++level) {
        if (level > h.page_limit_ + 1) return Result::kDamaged;
        IdxPage p = page(h, 0);
        if (p.fits(k)) {
            p.insert(pos, k);
            return write_page(h, addr, p.data());
        }
        IdxPage s = page(h, 1);
        if (p.parent() == 0) {
            s.init(0, false);
            IdxEntry top = p.entry_at(p.last_off());
            top.child = addr;
            s.insert(0, top);
            uint32_t root;
            if (Result e = alloc_page(h, &root)) return e;
            if (Result e = write_page(h, root, s.data())) return e;
            set_root(h, index, root);
            p.set_parent(root);
        }
        // Entries that start behind half of the bytes in use go right.
        size_t half = p.used() / 2, split = 0, left = 0;
        while (split <= half && split < p.used()) {
            split += p.size_at(split);
            ++left;
        }
        s.init(p.parent(), p.leaf());
        std::memcpy(s.area(), p.area() + split, p.used() - split);
        s.set_used(p.used() - split);
        s.set_count(p.count() - left);
        p.set_used(split);
        p.set_count(left);
        assert(s.count() > 0 && p.count() > 0);

        IdxPage& into = compare(h, index, k, s.entry_at(0)) >= 0 ? s : p;
        size_t at;
        page_search(h, index, into, k, true, &at);
        assert(into.fits(k));
        into.insert(at, k);

        uint32_t q;
        if (Result e = alloc_page(h, &q)) return e;
        uint32_t old_prev = p.prev(), old_next = p.next();
        s.set_prev(q);
        s.set_next(old_next);
        p.set_prev(old_prev);
        p.set_next(addr);
        if (Result e = write_page(h, addr, s.data())) return e;
        if (old_prev) {
            uint8_t* b = buf(h, 2);
            if (Result e = read_page(h, old_prev, b)) return e;
            IdxPage(b, h.new_layout()).set_next(q);
            if (Result e = write_page(h, old_prev, b)) return e;
        }
        if (Result e = write_page(h, q, p.data())) return e;
        if (!p.leaf())
            if (Result e = set_children_parent(h, p, q)) return e;

        IdxEntry sep = p.entry_at(p.last_off());
        sep.child = q;
        uint32_t parent = p.parent();
        if (Result e = read_page(h, parent, p.data())) return e;
        page_search(h, index, p, sep, true, &pos);
        k = sep;
        addr = parent;
    }
}

// Keeps the parent's entry for page x (and so on upwards while it is the
// parent's last entry) a copy of x's last entry.
Result IdxAccess::fix_up(H& h, int index, uint32_t x) {
    for (uint32_t level = 0;; ++level) {
        if (level > h.page_limit_ + 1) return Result::kDamaged;
        IdxPage p = page(h, 0);
        if (Result e = read_page(h, x, p.data())) return e;
        uint32_t parent = p.parent();
        if (!parent) return Result::kOk;
        IdxEntry copy = p.entry_at(p.last_off());
        copy.child = x;
        if (Result e = read_page(h, parent, p.data())) return e;
        size_t off = p.find_child(x);
        if (off == IdxPage::npos) return Result::kDamaged;
        if (same_entry(p.entry_at(off), copy, h.new_layout())) return Result::kOk;
        bool was_last = off == p.last_off();
        p.remove(off);
        if (Result e = tree_insert(h, index, parent, off, copy)) return e;
        if (!was_last) return Result::kOk;
        x = parent;  // after a split the last entry stays at the parent's address
    }
}

// Whether the parent's entries for left and right stand next to each
// other. Neighbours on a level with one parent need not: a page left with
// one child is replaced by that child, so subtrees can differ in depth and
// a parent's children can lie on different levels. Merging pages that are
// not side by side in their parent would put keys out of order.
Result IdxAccess::adjacent_in_parent(H& h, uint32_t parent, uint32_t left, uint32_t right, bool* yes) {
    *yes = false;
    uint8_t* b = buf(h, 2);
    if (Result e = read_page(h, parent, b)) return e;
    IdxPage r(b, h.new_layout());
    size_t off = r.find_child(left);
    if (off == IdxPage::npos) return Result::kDamaged;
    size_t behind = off + r.size_at(off);
    *yes = behind < r.used() && r.entry_at(behind).child == right;
    return Result::kOk;
}

// Removes the entry at pos of the page at addr.
Result IdxAccess::tree_delete(H& h, int index, uint32_t addr, size_t pos) {
    for (uint32_t level = 0;; ++level) {
        if (level > h.page_limit_ + 1) return Result::kDamaged;
        IdxPage p = page(h, 0);
        if (Result e = read_page(h, addr, p.data())) return e;
        if (!p.is_boundary(pos)) return Result::kDamaged;
        bool was_last = pos == p.last_off();
        p.remove(pos);

        if (p.count() == 0) {
            // The page is empty: free it, unlink it and remove its entry
            // from the parent.
            uint32_t parent = p.parent();
            if (!parent) return Result::kDamaged;
            if (Result e = free_page(h, addr)) return e;
            if (Result e = relink_away(h, p)) return e;
            if (Result e = read_page(h, parent, p.data())) return e;
            size_t off = p.find_child(addr);
            if (off == IdxPage::npos) return Result::kDamaged;
            addr = parent;
            pos = off;
            continue;
        }
        if (was_last && p.parent()) {
            if (Result e = write_page(h, addr, p.data())) return e;
            return fix_up(h, index, addr);
        }
        if (!p.leaf() && p.count() == 1) {
            // One child left: it takes the page's place.
            uint32_t child = p.entry_at(0).child;
            uint32_t parent = p.parent();
            if (Result e = free_page(h, addr)) return e;
            if (Result e = relink_away(h, p)) return e;
            uint8_t* b = buf(h, 2);
            if (Result e = read_page(h, child, b)) return e;
            IdxPage(b, h.new_layout()).set_parent(parent);
            if (Result e = write_page(h, child, b)) return e;
            if (!parent) {
                set_root(h, index, child);
                return Result::kOk;
            }
            if (Result e = read_page(h, parent, b)) return e;
            IdxPage r(b, h.new_layout());
            size_t off = r.find_child(addr);
            if (off == IdxPage::npos) return Result::kDamaged;
            IdxEntry e = r.entry_at(off);
            e.child = child;
            r.encode(r.area() + off, e);
            return write_page(h, parent, b);
        }
        if (p.used() < 255 && p.next()) {
            uint32_t next = p.next();
            IdxPage n = page(h, 1);
            if (Result e = read_page(h, next, n.data())) return e;
            bool side_by_side = false;
            if (n.parent() == p.parent())
                if (Result e = adjacent_in_parent(h, p.parent(), addr, next, &side_by_side)) return e;
            if (side_by_side && p.used() + n.used() < kIdxAreaSize) {
                if (Result e = relink_away(h, p)) return e;
                if (Result e = read_page(h, next, n.data())) return e;
                p.append_entries_of(n);
                p.set_next(n.next());
                if (Result e = write_page(h, next, p.data())) return e;
                if (Result e = free_page(h, addr)) return e;
                if (!p.leaf())
                    if (Result e = set_children_parent(h, p, next)) return e;
                uint32_t parent = p.parent();
                if (Result e = read_page(h, parent, p.data())) return e;
                size_t off = p.find_child(addr);
                if (off == IdxPage::npos) return Result::kDamaged;
                addr = parent;
                pos = off;
                continue;
            }
        }
        if (p.used() < 255 && p.prev()) {
            uint32_t prev = p.prev();
            IdxPage v = page(h, 1);
            if (Result e = read_page(h, prev, v.data())) return e;
            bool side_by_side = false;
            if (v.parent() == p.parent())
                if (Result e = adjacent_in_parent(h, p.parent(), prev, addr, &side_by_side)) return e;
            if (side_by_side && p.used() + v.used() < kIdxAreaSize) {
                if (Result e = relink_away(h, p)) return e;
                if (Result e = read_page(h, prev, v.data())) return e;
                v.append_entries_of(p);
                v.set_next(p.next());
                if (Result e = write_page(h, prev, v.data())) return e;
                if (!v.leaf())
                    if (Result e = set_children_parent(h, v, prev)) return e;
                if (Result e = free_page(h, addr)) return e;
                uint32_t parent = p.parent();
                if (Result e = read_page(h, parent, p.data())) return e;
                size_t off = p.find_child(prev);
                if (off == IdxPage::npos) return Result::kDamaged;
                p.remove(off);
                if (off >= p.used()) return Result::kDamaged;
                IdxEntry e = p.entry_at(off);
                if (e.child != addr) return Result::kDamaged;
                e.child = prev;
                p.encode(p.area() + off, e);
                return write_page(h, parent, p.data());
            }
        }
        // Not merged with either neighbour: the shrunken page is written.
        return write_page(h, addr, p.data());
    }
}

// Checks one index whole: every child names its parent and ends with the
// entry its parent holds for it, the leaves found from the root are the
// leaves of the level chain in the same order, linked both ways, and their
// entries are in key order. Subtrees may differ in depth (a page left with
// one child is replaced by that child).
Result IdxAccess::verify(H& h, int index, size_t& keys) {
    keys = 0;
    if (!usable(h, index)) return Result::kDamaged;
    uint8_t* a = buf(h, 0);
    uint8_t* b = buf(h, 1);
    const bool nl = h.new_layout();
    const bool strict = nl && h.key_type(index) != kKeyNone;
    std::vector<uint32_t> leaves;
    std::vector<uint32_t> todo{h.root(index)};
    if (Result e = read_page(h, todo.back(), a)) return e;
    if (IdxPage(a, nl).parent() != 0) return Result::kDamaged;
    uint32_t visited = 0;
    while (!todo.empty()) {
        uint32_t addr = todo.back();
        todo.pop_back();
        if (++visited > h.page_limit_) return Result::kDamaged;
        if (Result e = read_page(h, addr, a)) return e;
        IdxPage p(a, nl);
        if (p.leaf()) {
            leaves.push_back(addr);
            continue;
        }
        size_t first_child = todo.size();
        for (size_t off = 0; off < p.used(); off += p.size_at(off)) {
            IdxEntry e = p.entry_at(off);
            if (Result r = read_page(h, e.child, b)) return r;
            IdxPage c(b, nl);
            if (c.parent() != addr || !same_entry(c.entry_at(c.last_off()), e, nl)) return Result::kDamaged;
            todo.push_back(e.child);
        }
        std::reverse(todo.begin() + static_cast<long>(first_child), todo.end());
    }
    uint32_t prev = 0;
    bool have_last = false;
    IdxEntry last;
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (Result e = read_page(h, leaves[i], a)) return e;
        IdxPage p(a, nl);
        if (p.prev() != prev) return Result::kDamaged;
        uint32_t want_next = i + 1 < leaves.size() ? leaves[i + 1] : 0;
        if (p.next() != want_next) return Result::kDamaged;
        for (size_t off = 0; off < p.used(); off += p.size_at(off)) {
            IdxEntry e = p.entry_at(off);
            if (have_last) {
                int c = compare(h, index, last, e);
                if (c > 0 || (strict && c == 0)) return Result::kDamaged;
            }
            last = e;
            have_last = true;
            if (!e.sentinel()) ++keys;
        }
        prev = leaves[i];
    }
    if (!have_last || !last.sentinel()) return Result::kDamaged;
    return Result::kOk;
}

}  // namespace store
