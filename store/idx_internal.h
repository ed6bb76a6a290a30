// Inside of the index file: page images, page I/O and the tree algorithms
// that btree.cpp and index.cpp share. Not for the stores' use.
#pragma once

#include <cstring>

#include "store/index.h"

namespace store {

// A view of one page image in a buffer of kIdxPageSize bytes.
class IdxPage {
public:
    static constexpr size_t npos = SIZE_MAX;

    // Holds only a pointer: the buffer must outlive the view, and two views of one buffer see each
    // other's changes. new_layout decides the size of an entry's fixed part and how its addresses
    // are read.
    IdxPage(uint8_t* p, bool new_layout) : p_(p), head_(new_layout ? IdxEntryLayout::kHead : IdxOldEntryLayout::kHead), new_(new_layout) {}

    uint32_t parent() const { return codec::get<IdxPageLayout::Parent>(p_); }
    uint32_t prev() const { return codec::get<IdxPageLayout::Prev>(p_); }
    uint32_t next() const { return codec::get<IdxPageLayout::Next>(p_); }
    bool leaf() const { return codec::get<IdxPageLayout::Leaf>(p_) == 1; }
    uint16_t count() const { return static_cast<uint16_t>(codec::get<IdxPageLayout::Count>(p_)); }
    size_t used() const { return codec::get<IdxPageLayout::Used>(p_); }
    void set_parent(uint32_t v) { codec::put<IdxPageLayout::Parent>(p_, v); }
    void set_prev(uint32_t v) { codec::put<IdxPageLayout::Prev>(p_, v); }
    void set_next(uint32_t v) { codec::put<IdxPageLayout::Next>(p_, v); }
    void set_leaf(bool v) { codec::put<IdxPageLayout::Leaf>(p_, v ? 1 : 0); }
    void set_count(size_t v) { codec::put<IdxPageLayout::Count>(p_, static_cast<uint32_t>(v)); }
    void set_used(size_t v) { codec::put<IdxPageLayout::Used>(p_, static_cast<uint32_t>(v)); }

    uint8_t* data() const { return p_; }
    uint8_t* area() const { return p_ + IdxPageLayout::Area::offset; }
    size_t head() const { return head_; }

    // An empty page: zero header and area.
    void init(uint32_t parent, bool leaf) {
        std::memset(p_, 0, kIdxPageSize);
        set_parent(parent);
        set_leaf(leaf);
    }

    int16_t key_len_at(size_t off) const { return codec::get_i16(area(), off + IdxEntryLayout::KeyLength::offset); }
    // A negative length marks the sentinel, which has no key bytes: it takes head_ bytes, while an
    // entry with a 5-byte key takes head_ + 5.
    size_t size_at(size_t off) const {
        int16_t k = key_len_at(off);
        return head_ + (k < 0 ? 0 : static_cast<size_t>(k));
    }
    size_t size_of(const IdxEntry& e) const { return head_ + e.key_size(); }
    // Strictly less: an entry that would fill the area to its last byte is turned away, although
    // valid() accepts a page that is full to the end.
    bool fits(const IdxEntry& e) const { return used() + size_of(e) < kIdxAreaSize; }

    // The key length has the same offset in both layouts. The old layout has a single address, a
    // record in a leaf and a child in an inner page, so the other field keeps its default. The
    // length is not checked here; that is the work of valid().
    IdxEntry entry_at(size_t off) const {
        IdxEntry e;
        const uint8_t* q = area() + off;
        e.key_len = codec::get_i16(q, IdxEntryLayout::KeyLength::offset);
        if (new_) {
            e.rec = codec::get<IdxEntryLayout::Record>(q);
            e.child = codec::get<IdxEntryLayout::Child>(q);
        } else if (leaf()) {
            e.rec = codec::get<IdxOldEntryLayout::Address>(q);
        } else {
            e.child = codec::get<IdxOldEntryLayout::Address>(q);
        }
        if (e.key_len > 0) std::memcpy(e.key, q + head_, static_cast<size_t>(e.key_len));
        return e;
    }

    // Entries vary in size and the page has no table of offsets, so positions are found by walking
    // from the start. The result is 0 for an empty page as well as for a page with one entry.
    size_t last_off() const {
        size_t off = 0, last = 0;
        while (off < used()) {
            last = off;
            off += size_at(off);
        }
        return last;
    }
    // With entries at 0, 20 and 34, before(34) is 20 and before(20) is 0. before(0) is 0 too, so a
    // caller has to recognize the first entry itself.
    size_t before(size_t pos) const {
        size_t off = 0, prev = 0;
        while (off < pos) {
            prev = off;
            off += size_at(off);
        }
        return prev;
    }
    // True only for the start of an entry. With entries at 0 and 20 and used() at 34, position 20
    // passes, 25 fails because the walk overshoots to 34, and 34 fails as the end of the page.
    bool is_boundary(size_t pos) const {
        size_t off = 0;
        while (off < pos) off += size_at(off);
        return off == pos && pos < used();
    }
    // Compares the child of one entry after another and gives npos when none matches. Old-layout
    // leaves store no child, so this is a search for inner pages.
    size_t find_child(uint32_t child) const {
        for (size_t off = 0; off < used(); off += size_at(off))
            if (entry_at(off).child == child) return off;
        return npos;
    }

    // Leaves the used size and the count alone; insert updates them. In the old layout the page's
    // leaf flag picks which address is written, so the flag must be set before entries are
    // encoded.
    void encode(uint8_t* q, const IdxEntry& e) const {
        codec::put_i16(q, IdxEntryLayout::KeyLength::offset, e.key_len);
        if (new_) {
            codec::put<IdxEntryLayout::Record>(q, e.rec);
            codec::put<IdxEntryLayout::Child>(q, e.child);
        } else {
            codec::put<IdxOldEntryLayout::Address>(q, leaf() ? e.rec : e.child);
        }
        if (e.key_len > 0) std::memcpy(q + head_, e.key, static_cast<size_t>(e.key_len));
    }
    // Opens a gap at off and fills it. The caller ensures that off is an entry's start or used(),
    // and that the entry fits. With used() at 60, a 14-byte entry put at 20 moves 40 bytes from 20
    // to 34 and leaves used() at 74.
    void insert(size_t off, const IdxEntry& e) {
        size_t s = size_of(e);
        std::memmove(area() + off + s, area() + off, used() - off);
        encode(area() + off, e);
        set_used(used() + s);
        set_count(count() + 1u);
    }
    // The size is read first because the move overwrites the entry. With used() at 74, removing 14
    // bytes at 20 moves the 40 bytes at 34 down to 20 and leaves used() at 60.
    void remove(size_t off) {
        size_t s = size_at(off);
        std::memmove(area() + off, area() + off + s, used() - off - s);
        set_used(used() - s);
        set_count(count() - 1u);
    }
    // Copies raw bytes, so o must have the same layout and lie in another buffer, and both used
    // sizes together must fit in the area. o itself stays unchanged.
    void append_entries_of(const IdxPage& o) {
        std::memcpy(area() + used(), o.area(), o.used());
        set_used(used() + o.used());
        set_count(count() + o.count());
    }

    // A page as read from a file must be whole: a known leaf flag, entries
    // that fill exactly the bytes in use and match the count, key lengths
    // of -1 or 0-128, the sentinel only last and only in a level's last
    // page.
    bool valid() const {
        uint32_t leaf_word = codec::get<IdxPageLayout::Leaf>(p_);
        // A page without entries is refused as well, which lets alloc_page tell a free page, whose
        // count is 0, from a page of a tree.
        if (leaf_word > 1 || used() > kIdxAreaSize || count() == 0) return false;
        size_t off = 0, n = 0;
        while (off < used()) {
            // The fixed part must lie inside the used bytes before its length field is read, and
            // below the whole entry must do so before the walk moves on.
            if (off + head_ > used()) return false;
            int16_t k = key_len_at(off);
            if (k < -1 || k > kIdxMaxKey) return false;
            size_t s = size_at(off);
            if (off + s > used()) return false;
            if (k < 0 && (off + s != used() || next() != 0)) return false;
            off += s;
            ++n;
        }
        return n == count();
    }

private:
    uint8_t* p_;
    size_t head_;
    bool new_;
};

struct IdxAccess {
    using H = IdxHandle;
    // Pages begin right behind the header, so address 0 never names a page and can stand for
    // "none".
    static constexpr uint32_t kFirstPage = IdxFileHeader::kSize;

    static std::unique_ptr<IdxHandle> make(StoreEnv& env) { return std::unique_ptr<IdxHandle>(new IdxHandle(env)); }
    static bool alloc_buffers(H& h);
    // Buffer 3 is scratch space for alloc_page, free_page and IdxOps::entry_at, so a view of it
    // does not survive a call of these.
    static uint8_t* buf(H& h, int i) { return h.bufs_[i].get(); }
    static IdxPage page(H& h, int i) { return IdxPage(h.bufs_[i].get(), h.new_layout()); }

    // Header fields of the in-memory image.
    static void set_root(H& h, int index, uint32_t a) { codec::put_u32(h.hdr_.data(), IdxFileHeader::Roots::offset + 4 * index, a); }
    // Changes the image in memory only; write_header carries it to the file.
    static void set_free_head(H& h, uint32_t a) { codec::put<IdxFileHeader::FreeHead>(h.hdr_.data(), a); }

    // A read on the cached pages alone met a page that is not cached.
    static constexpr Result::Code kMissed = Result::kLocked;
    // Whether a read may run on the cached pages alone (store/index.h).
    static bool cached_read_allowed(const H& h);
    // A reference, so that read_op can switch the flag. While it is set, begin takes no lock and
    // read_raw stops at a page that is not cached.
    static bool& cache_only(H& h) { return h.cache_only_; }
    // Whether the header the handle holds is the file's (store/index.h).
    static bool header_known(const H& h);

    // The header lock and the commit.
    static Result lock_header(H& h);
    // For operations that leave the header as it was; a change gives the lock back through
    // write_header.
    static void unlock_header(H& h);
    static Result write_header(H& h);  // new stamp, write, unlock
    static void commit(H& h);
    static Result check_header(H& h);

    // Page I/O.
    static bool valid_addr(const H& h, uint32_t a);
    // Does not look at the entries, so it can also fetch free pages; read_page adds the check for
    // a tree page.
    static Result read_raw(H& h, uint32_t a, uint8_t* buf);
    static Result read_page(H& h, uint32_t a, uint8_t* buf);
    static Result write_page(H& h, uint32_t a, const uint8_t* buf);
    static Result alloc_page(H& h, uint32_t* a);
    static Result free_page(H& h, uint32_t a);

    // Keys and the tree.
    static bool usable(H& h, int index);
    static int compare(H& h, int index, const IdxEntry& a, const IdxEntry& b);
    static int page_search(H& h, int index, const IdxPage& p, const IdxEntry& k, bool for_insert, size_t* pos);
    static Result descend(H& h, int index, const IdxEntry& k, bool for_insert, uint32_t* page, size_t* pos, int* cmp);
    static Result descend_leftmost(H& h, int index, uint32_t* page);
    // kNotFound at the end; the entry reached must sort after (before) the
    // one left, or the index is damaged.
    static Result step_next(H& h, int index, uint32_t* page, size_t* pos);
    static Result step_prev(H& h, int index, uint32_t* page, size_t* pos);
    // page and pos are set even when found is false: callers put the cursor there or walk on from
    // there.
    static Result find_exact(H& h, int index, const IdxEntry& k, uint32_t* page, size_t* pos, bool* found);
    static Result tree_insert(H& h, int index, uint32_t page, size_t pos, const IdxEntry& k);
    static Result tree_delete(H& h, int index, uint32_t page, size_t pos);
    static Result verify(H& h, int index, size_t& keys);

    // key_len is taken as it comes, so callers hold it to 0 to kIdxMaxKey before the narrowing and
    // the copy.
    static IdxEntry make_entry(const void* key, int key_len, uint32_t rec) {
        IdxEntry e;
        e.rec = rec;
        e.key_len = static_cast<int16_t>(key_len);
        if (key_len > 0) std::memcpy(e.key, key, static_cast<size_t>(key_len));
        return e;
    }
    // Inner entries of the old layout carry no record, so rec counts only in the new one. Lengths
    // are compared first, so that one size serves for both keys.
    static bool same_entry(const IdxEntry& a, const IdxEntry& b, bool new_layout) {
        return (!new_layout || a.rec == b.rec) && a.key_len == b.key_len &&
               std::memcmp(a.key, b.key, a.key_size()) == 0;
    }

private:
    static Result relink_away(H& h, const IdxPage& p);
    static Result set_children_parent(H& h, const IdxPage& p, uint32_t parent);
    static Result fix_up(H& h, int index, uint32_t page);
    static Result adjacent_in_parent(H& h, uint32_t parent, uint32_t left, uint32_t right, bool* yes);
};

}  // namespace store
