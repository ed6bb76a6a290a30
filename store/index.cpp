// Index file handles: create, open, the header lock and change stamp,
// page I/O with scrambling and the cache, the free-page list, and the
// operations the stores call. The format is described in store/index.h.
#include <cassert>

#include "store/idx_internal.h"
#include "store/txn.h"

namespace store {

IdxHandle::IdxHandle(StoreEnv& env) : env_(env) {}

// Cached pages are filed under the handle's address. They must go with it, or a later handle at
// the same address could find them.
IdxHandle::~IdxHandle() { env_.cache.drop(this); }

uint16_t IdxHandle::version() const { return StoreHeaderVersion(hdr_.data(), kStoreShape); }
int IdxHandle::index_count() const { return static_cast<int>(codec::get<IdxFileHeader::Count>(hdr_.data())); }
// Roots are 4 bytes each, so index 2 lies 8 bytes behind the first. index is not checked here;
// callers keep it below the number of indexes.
uint32_t IdxHandle::root(int index) const {
    return codec::get_u32(hdr_.data(), IdxFileHeader::Roots::offset + 4 * static_cast<size_t>(index));
}
int IdxHandle::key_type(int index) const { return hdr_[IdxFileHeader::KeyTypes::offset + static_cast<size_t>(index)]; }
uint32_t IdxHandle::free_head() const { return codec::get<IdxFileHeader::FreeHead>(hdr_.data()); }

// Makes the handle rely on nothing it remembers. With epoch_ at 0 both header_known and
// cached_read_allowed say no, so the next operation locks and reads the header; the two flags make
// it drop cached pages and seek the cursor again.
void IdxHandle::forget() {
    env_.cache.drop(this);
    epoch_ = 0;
    stale_ = true;
    pages_stale_ = true;
}

// Stops at the first block the pool cannot give. The blocks taken before it stay with the handle,
// which the callers then discard.
bool IdxAccess::alloc_buffers(H& h) {
    for (auto& b : h.bufs_) {
        b = PoolBlock(h.env_.pool, kIdxPageSize);
        if (!b) return false;
    }
    return true;
}

// --- header --------------------------------------------------------------

Result IdxAccess::check_header(H& h) {
    // valid_addr measures against file_size_, so that must be set before this call; lock_header
    // and IdxOpen both do so.
    const uint8_t* p = h.hdr_.data();
    int n = h.index_count();
    if (n > kIdxMaxIndexes) return Result::kDamaged;
    uint32_t head = h.free_head();
    // A head of 0 is an empty free list. A root has no such exception: even an index without keys
    // owns a page.
    if (head != 0 && !valid_addr(h, head)) return Result::kDamaged;
    for (int i = 0; i < n; ++i)
        if (!valid_addr(h, h.root(i))) return Result::kDamaged;
    if (StorePasswordLength(p, kStoreShape) > kPasswordSlotSize) return Result::kDamaged;
    return Result::kOk;
}

// True when the running change already locked this handle in the same epoch and no foreign change
// was seen since. lock_header then takes the header from memory instead of reading the file.
bool IdxAccess::header_known(const H& h) {
    const StoreTxn* txn = h.env_.txn;
    return h.epoch_ != 0 && txn && txn->active() && txn->epoch() == h.epoch_ && !h.pages_stale_ && h.file_size_ > 0;
}

// On success the lock stays held, and the caller must give it back through unlock_header or
// write_header. On failure it is not held: each error path behind the lock releases it first.
// Stamp, file size and page limit are brought up to date here, so the operations that follow can
// rely on them.
Result IdxAccess::lock_header(H& h) {
    if (!h.file_.is_open()) return Result::kIo;
    if (!StoreLockRange(h.file_, 0, IdxFileHeader::kSize, h.env_.lock_wait)) return Result::kLocked;
    // Read into a local copy first, so that a failed read leaves the header in the handle as it
    // was.
    uint8_t fresh[IdxFileHeader::kSize];
    if (header_known(h)) {
        // In a change of the epoch the handle last locked in, the file is
        // as the handle left it: the change takes the header it holds.
        std::memcpy(fresh, h.hdr_.data(), sizeof fresh);
        h.file_.holds(0, fresh, sizeof fresh);
    } else if (!h.file_.read_at(0, fresh, sizeof fresh)) {
        h.file_.unlock(0, IdxFileHeader::kSize);
        return Result::kIo;
    }
    std::memcpy(h.hdr_.data(), fresh, sizeof fresh);
    uint32_t t = codec::get<IdxFileHeader::StampTime>(fresh);
    uint16_t w = static_cast<uint16_t>(codec::get<IdxFileHeader::StampWord>(fresh));
    // write_header records its own stamp as seen, so a difference here means that somebody else
    // wrote the file since this handle last looked.
    bool moved = t != h.seen_time_ || w != h.seen_word_;
    // Every change that makes the file longer writes a new stamp: under an
    // unchanged one the length is the one seen last.
    if (moved || h.file_size_ <= 0 || h.file_.in_change()) h.file_size_ = h.file_.size();
    // Signed arithmetic, so that a file shorter than its header gives a limit of 0 and not a huge
    // number. A file of kFirstPage + 3 * kIdxPageSize bytes gives 3.
    int64_t pages = (h.file_size_ - static_cast<int64_t>(kFirstPage)) / static_cast<int64_t>(kIdxPageSize);
    h.page_limit_ = pages > 0 ? static_cast<uint32_t>(pages) : 0;
    if (Result e = check_header(h)) {
        h.file_.unlock(0, IdxFileHeader::kSize);
        return e;
    }
    if (moved) {
        // The two flags are cleared apart from each other: pages_stale_ when the cache is dropped,
        // stale_ when the cursor is placed or sought again. An operation may do the first without
        // the second.
        h.stale_ = true;
        h.pages_stale_ = true;
    }
    // The stamp counts as seen only after the header passed its checks. One that failed them is
    // still a moved stamp at the next lock.
    h.seen_time_ = t;
    h.seen_word_ = w;
    // Nobody changes the file while the lock is held: what is cached from
    // now on is as current as the change's epoch.
    h.epoch_ = h.env_.txn && h.env_.txn->settled() ? h.env_.txn->epoch() : 0;
    return Result::kOk;
}

// Stricter than header_known: the cursor must be fresh too, and the transaction must be current.
// If one condition fails, the read takes the header lock and learns there whether the file has
// changed.
bool IdxAccess::cached_read_allowed(const H& h) {
    return h.epoch_ != 0 && h.env_.txn && h.env_.txn->current() && h.env_.txn->epoch() == h.epoch_ && !h.stale_ &&
           !h.pages_stale_ && h.file_size_ > 0;
}

void IdxAccess::unlock_header(H& h) { h.file_.unlock(0, IdxFileHeader::kSize); }

// The new stamp is greater than the one in the file: the clock's second
// when it has moved on, else the same second with the word counted up, so
// that every write changes the stamp and no stamp comes back.
Result IdxAccess::write_header(H& h) {
    uint8_t* p = h.hdr_.data();
    uint32_t t = codec::get<IdxFileHeader::StampTime>(p);
    uint32_t w = codec::get<IdxFileHeader::StampWord>(p);
    uint32_t now = h.env_.clock();
    // From a stamp of time 1000 and word 5, a clock at 1001 gives 1001 and 0. A clock at 1000, or
    // one set back, gives 1000 and 6. At word 0x7FFF the time itself goes up to 1001 with word 0,
    // ahead of the clock if need be.
    if (now > t) {
        t = now;
        w = 0;
    } else if (++w > 0x7FFF) {
        ++t;
        w = 0;
    }
    codec::put<IdxFileHeader::StampTime>(p, t);
    codec::put<IdxFileHeader::StampWord>(p, w);
    // Taken over as seen, so that the next lock_header does not mistake this handle's own write
    // for a foreign change and drop the cache.
    h.seen_time_ = t;
    h.seen_word_ = static_cast<uint16_t>(w);
    bool ok = h.file_.write_at(0, p, IdxFileHeader::kSize);
    // The lock is given back even when the write failed, so a caller must not unlock again after
    // write_header. A failed write is reported ahead of a failed unlock.
    bool unlocked = h.file_.unlock(0, IdxFileHeader::kSize);
    return !ok ? Result::kIo : unlocked ? Result::kOk : Result::kLocked;
}

void IdxAccess::commit(H& h) {
    // When the file cannot be reopened it is left closed, and from then on lock_header answers
    // kIo.
    if (!h.file_.reopen()) h.file_.close();
}

// --- pages ---------------------------------------------------------------

bool IdxAccess::valid_addr(const H& h, uint32_t a) {
    // The first test also protects the unsigned subtraction behind it from wrapping. The end of
    // the page is computed in 64 bits, because an address near the top of the 32-bit range plus a
    // page would overflow.
    return a >= kFirstPage && (a - kFirstPage) % kIdxPageSize == 0 &&
           static_cast<int64_t>(a) + static_cast<int64_t>(kIdxPageSize) <= h.file_size_;
}

// Looks in the cache first, then in the file. Pages are unscrambled before they are cached, so a
// cache hit needs no key. In a cached read a miss ends here with kMissed, before the file is
// touched, and read_op runs the operation again under the lock.
Result IdxAccess::read_raw(H& h, uint32_t a, uint8_t* b) {
    if (!valid_addr(h, a)) return Result::kDamaged;
    if (h.env_.cache.lookup(&h, a, b)) return Result::kOk;
    if (h.cache_only_) return kMissed;
    if (!h.file_.read_at(a, b, kIdxPageSize)) return Result::kIo;
    h.key_.apply(b, kIdxPageSize, kUnscramble);
    h.env_.cache.store(&h, a, b);
    return Result::kOk;
}

// Adds the check of the page's structure to read_raw. A page found in the cache with its checked
// mark is returned at once; otherwise it must pass valid() before the mark is set.
Result IdxAccess::read_page(H& h, uint32_t a, uint8_t* b) {
    // A cached page is looked through once after each store of it.
    bool checked = false;
    if (valid_addr(h, a) && h.env_.cache.lookup(&h, a, b, &checked) && checked) return Result::kOk;
    if (Result e = read_raw(h, a, b)) return e;
    if (!IdxPage(b, h.new_layout()).valid()) return Result::kDamaged;
    h.env_.cache.check(&h, a);
    return Result::kOk;
}

Result IdxAccess::write_page(H& h, uint32_t a, const uint8_t* b) {
    // No upper bound is tested: alloc_page hands out the end of the file as a new page, and this
    // write is what makes the file longer.
    if (a < kFirstPage) return Result::kDamaged;
    // Only whole tree pages and free pages (no entries) go out.
    assert(codec::get<IdxPageLayout::Count>(b) == 0 || IdxPage(const_cast<uint8_t*>(b), h.new_layout()).valid());
    uint8_t out[kIdxPageSize];
    // The page as it stands, from the cache, for a change's before-image.
    if (h.file_.in_change() && h.env_.cache.lookup(&h, a, out)) {
        // The cache holds the page in clear, while the change needs the bytes as they stand in the
        // file, so the old page is scrambled again first. out is then reused for the new content.
        h.key_.apply(out, kIdxPageSize, kScramble);
        h.file_.holds(a, out, kIdxPageSize);
    }
    // Scrambling works in place, so it is done on a copy: the caller's buffer and the cache must
    // keep the clear page.
    std::memcpy(out, b, kIdxPageSize);
    h.key_.apply(out, kIdxPageSize, kScramble);
    if (!h.file_.write_at(a, out, kIdxPageSize)) return Result::kIo;
    int64_t end = static_cast<int64_t>(a) + static_cast<int64_t>(kIdxPageSize);
    // A page written at the end extends the known size at once. valid_addr then accepts the new
    // address, and the next alloc_page gives the address behind it.
    if (end > h.file_size_) {
        h.file_size_ = end;
        h.page_limit_ = static_cast<uint32_t>((end - kFirstPage) / static_cast<int64_t>(kIdxPageSize));
    }
    // Cached only after the write succeeded, so a failed write does not put the new content in the
    // cache.
    h.env_.cache.store(&h, a, b);
    return Result::kOk;
}

// Takes the first page of the free list, or the end of the file when the list is empty. The new
// list head is set in memory only and reaches the file with write_header. A page at the end of the
// file is not reserved: until write_page has written it, a second call returns the same address.
// Buffer 3 is overwritten.
Result IdxAccess::alloc_page(H& h, uint32_t* a) {
    uint32_t head = h.free_head();
    if (head) {
        uint8_t* b = buf(h, 3);
        // read_raw and not read_page, because a free page has no entries and would be refused as
        // damaged.
        if (Result e = read_raw(h, head, b)) return e;
        uint32_t next = codec::get_u32(b, 0);
        // The first four bytes of a free page name the next one, and 0 ends the list. A page that
        // names itself would be handed out again and again.
        if (next == head || (next != 0 && !valid_addr(h, next))) return Result::kDamaged;
        // A free list that leads into the tree would hand out a page in use.
        if (IdxPage(b, h.new_layout()).valid()) return Result::kDamaged;
        set_free_head(h, next);
        *a = head;
        return Result::kOk;
    }
    // The new address has to fit in 32 bits with a whole page behind it, and a file without a full
    // header has no place for pages.
    if (h.file_size_ < static_cast<int64_t>(kFirstPage) || h.file_size_ > static_cast<int64_t>(UINT32_MAX - kIdxPageSize))
        return Result::kNoMemory;
    *a = static_cast<uint32_t>(h.file_size_);
    return Result::kOk;
}

// Puts the page at the front of the free list. If the list starts at A, freeing B writes A into
// B's first four bytes and makes B the head; the next alloc_page returns B and sets the head back
// to A. Zeroing the page clears its count, which alloc_page relies on to recognize a free page.
Result IdxAccess::free_page(H& h, uint32_t a) {
    uint8_t* b = buf(h, 3);
    std::memset(b, 0, kIdxPageSize);
    codec::put_u32(b, 0, h.free_head());
    // The page goes out before the head names it, so a failed write leaves the list as it was.
    // Buffer 3 is overwritten here as well.
    if (Result e = write_page(h, a, b)) return e;
    set_free_head(h, a);
    return Result::kOk;
}

// --- create, open, close -------------------------------------------------

Result IdxCreate(StoreEnv& env, const std::string& path, std::string_view password, std::unique_ptr<IdxHandle>& out) {
    // Emptied first, so that the caller holds no handle when the create fails.
    out.reset();
    auto h = IdxAccess::make(env);
    if (!IdxAccess::alloc_buffers(*h)) return Result::kNoMemory;
    if (!h->file_.create(path, false)) return Result::kIo;
    h->file_.bind(env.txn);
    h->hdr_.fill(0);
    StoredPassword pw = StoreMakePassword(password, PasswordCase::kAscii, nullptr, env.builtin_key);
    StoreHeaderWrite(h->hdr_.data(), kStoreShape, kIdxSignature, pw, kIdxVersion);
    // Taken from the finished header, so StoreHeaderWrite has to come first.
    h->key_ = StoreDataKey(h->hdr_.data(), kStoreShape);
    // A new file: the header goes out with a fresh stamp, without the lock.
    uint32_t now = env.clock();
    codec::put<IdxFileHeader::StampTime>(h->hdr_.data(), now);
    codec::put<IdxFileHeader::StampWord>(h->hdr_.data(), 0);
    h->seen_time_ = now;
    h->seen_word_ = 0;
    if (!h->file_.write_at(0, h->hdr_.data(), IdxFileHeader::kSize)) return Result::kIo;
    // The new file consists of its header alone, with no index and no page; IdxAddIndex writes the
    // first root.
    h->file_size_ = IdxFileHeader::kSize;
    IdxAccess::commit(*h);
    // commit reports nothing itself; a closed file is the sign that the reopening failed.
    if (!h->file_.is_open()) return Result::kIo;
    out = std::move(h);
    return Result::kOk;
}

namespace {

// Header checks of an open under the header lock.
Result check_opened(std::string_view password, StoreEnv& env, StoreFile& file, uint8_t* hdr) {
    // A file too short to hold a header counts as damaged, not as an I/O failure.
    if (!file.read_at(0, hdr, IdxFileHeader::kSize)) return Result::kDamaged;
    if (Result e = StoreHeaderCheck(hdr, kStoreShape, kIdxSignature, {0x0100, 0x0101, kIdxVersion})) return e;
    StoredPassword pw = StoreMakePassword(password, PasswordCase::kAscii, nullptr, env.builtin_key);
    return StorePasswordMatches(hdr, kStoreShape, pw) ? Result::kOk : Result::kBadPassword;
}

}  // namespace

// Locks, checks and measures the file, and fills the handle only when all of that went well. out
// stays empty on failure.
Result IdxOpen(StoreEnv& env, const std::string& path, std::string_view password, std::unique_ptr<IdxHandle>& out) {
    out.reset();
    auto h = IdxAccess::make(env);
    if (!IdxAccess::alloc_buffers(*h)) return Result::kNoMemory;
    if (!h->file_.open_shared(path, kOpenReadWrite, false)) return Result::kIo;
    h->file_.bind(env.txn);
    // Header and file size are read under one lock, so that they belong to the same state of the
    // file.
    if (!StoreLockRange(h->file_, 0, IdxFileHeader::kSize, env.lock_wait)) return Result::kLocked;
    Result status = check_opened(password, env, h->file_, h->hdr_.data());
    // A Result tests true for a failure, so this branch runs when signature, version and password
    // were accepted. file_size_ is set before check_header because the address checks need it.
    if (!status) {
        h->file_size_ = h->file_.size();
        // A file cut inside a page, or a header that names pages outside it.
        bool cut = (h->file_size_ - IdxAccess::kFirstPage) % static_cast<int64_t>(kIdxPageSize) != 0;
        if (cut || IdxAccess::check_header(*h)) status = Result::kDamaged;
    }
    h->file_.unlock(0, IdxFileHeader::kSize);
    if (status) return status;
    h->key_ = StoreDataKey(h->hdr_.data(), kStoreShape);
    // The stamp just read becomes the one seen last, so the first operation treats only a later
    // write as a foreign change.
    h->seen_time_ = codec::get<IdxFileHeader::StampTime>(h->hdr_.data());
    h->seen_word_ = static_cast<uint16_t>(codec::get<IdxFileHeader::StampWord>(h->hdr_.data()));
    h->stale_ = false;
    h->pages_stale_ = false;
    // Page 0 means that there is no cursor: a step then starts at the first or last key, and
    // IdxCurrentKey gives kNotFound.
    h->cur_page_ = 0;
    out = std::move(h);
    return Result::kOk;
}

// The handle's destructor drops its cached pages; nothing is written here, since each change
// already wrote its pages and header.
void IdxClose(std::unique_ptr<IdxHandle>& h) { h.reset(); }

void IdxSetCompare(IdxHandle& h, int index, IdxCompareFn fn) {
    // An index number out of range is ignored without a sign to the caller.
    if (index >= 0 && index < kIdxMaxIndexes) h.compare_[static_cast<size_t>(index)] = std::move(fn);
}

// Adds an index with an empty tree. The root page is written first, and only then do root, key
// type and count go into the header, which write_header sends out in one piece. If the page cannot
// be written, the header in the file stays as it was.
Result IdxAddIndex(IdxHandle& h, int key_type, int& index) {
    using A = IdxAccess;
    if (h.read_only()) return Result::kReadOnly;
    if (key_type < kKeyText || key_type > kKeyCustom) return Result::kBadArgument;
    if (Result e = A::lock_header(h)) return e;
    // The free-list head page may have changed under another program.
    if (h.pages_stale_) h.env_.cache.drop(&h);
    h.pages_stale_ = false;
    int n = h.index_count();
    uint32_t root = 0;
    Result e = n >= kIdxMaxIndexes ? Result::kNoMemory : A::alloc_page(h, &root);
    // The view lies on buffer 0 because alloc_page uses buffer 3.
    IdxPage p = A::page(h, 0);
    if (!e) {
        // An empty index is a leaf without a parent that holds only the sentinel. Without that
        // entry the page would have a count of 0 and be refused by valid().
        p.init(0, true);
        IdxEntry sentinel;
        sentinel.key_len = -1;
        p.insert(0, sentinel);
        e = A::write_page(h, root, p.data());
    }
    if (e) {
        // With epoch_ at 0 the next lock_header reads the header from the file instead of keeping
        // the one in memory.
        h.epoch_ = 0;  // the free list may have moved in memory only
        A::unlock_header(h);
        return e;
    }
    A::set_root(h, n, root);
    h.hdr_[IdxFileHeader::KeyTypes::offset + static_cast<size_t>(n)] = static_cast<uint8_t>(key_type);
    codec::put<IdxFileHeader::Count>(h.hdr_.data(), static_cast<uint32_t>(n + 1));
    // write_header gave the lock back even when it failed, so no unlock is needed on this path.
    if (Result w = A::write_header(h)) return w;
    A::commit(h);
    // The cursor may stand in another index, so it is taken away and the next step starts anew.
    h.cur_page_ = 0;
    index = n;
    return Result::kOk;
}

// --- keys ----------------------------------------------------------------

namespace {

using A = IdxAccess;

void hand_out(const IdxEntry& e, IdxKey& out) {
    out.length = e.key_len;
    out.rec = e.rec;
    // Bytes behind the key are cleared, so nothing of a longer key handed out earlier in the same
    // IdxKey remains.
    std::memset(out.bytes, 0, sizeof out.bytes);
    if (e.key_len > 0) std::memcpy(out.bytes, e.key, static_cast<size_t>(e.key_len));
}

// Starts an operation on index: the header lock (none for a read on the
// cached pages alone), and an index that can be used (one that is there,
// with its comparison when it needs one).
Result begin(IdxHandle& h, int index, bool& locked) {
    // The lock can be held although the result is a failure, namely when the index cannot be used.
    // Callers therefore decide by locked, not by the result, whether to unlock.
    locked = false;
    if (A::cache_only(h)) return A::usable(h, index) ? Result::kOk : Result::kDamaged;
    if (Result e = A::lock_header(h)) return e;
    locked = true;
    return A::usable(h, index) ? Result::kOk : Result::kDamaged;
}

}  // namespace

// Runs a read: on the cached pages alone when the handle may, and again
// under the lock when a page was not cached. op must change nothing of the
// handle before its first page read, or start over from what it changed.
template <class Op>
Result read_op(IdxHandle& h, Op op) {
    if (A::cached_read_allowed(h)) {
        // Set only around the cached run. That run takes no lock, so kMissed, which has the value
        // of kLocked, can only mean a missing page here. The repeat below runs with the flag off
        // and therefore locks.
        A::cache_only(h) = true;
        Result r = op();
        A::cache_only(h) = false;
        if (r != A::kMissed) return r;
    }
    return op();
}

struct IdxOps {
    // Own changes go through the cache, so only another program's change
    // makes the cached pages doubtful.
    static void drop_if_stale(IdxHandle& h) {
        // Clears only the doubt about the pages; stale_ stays as it is, so a cursor that has to be
        // sought again is still known as such.
        if (h.pages_stale_) h.env_.cache.drop(&h);
        h.pages_stale_ = false;
    }
    // The budget is the number of whole pages in the file as of the last lock. Seeks set it anew;
    // a step from a fresh cursor goes on with what is left.
    static void reset_walk(IdxHandle& h) { h.walk_budget_ = h.page_limit_; }

    // Reads through buffer 3 and copies the entry out, so pages held in the other buffers stay
    // untouched. A position that is no longer the start of an entry is reported as damage instead
    // of being decoded from the middle of a key.
    static Result entry_at(IdxHandle& h, uint32_t page, size_t pos, IdxEntry& out) {
        uint8_t* b = A::buf(h, 3);
        if (Result e = A::read_page(h, page, b)) return e;
        IdxPage p(b, h.new_layout());
        if (!p.is_boundary(pos)) return Result::kDamaged;
        out = p.entry_at(pos);
        return Result::kOk;
    }

    // Puts the cursor on the entry at (page, pos).
    static Result stand_on(IdxHandle& h, uint32_t page, size_t pos) {
        // Read into a local entry first: when the read fails, the cursor keeps its old page,
        // position and key together.
        IdxEntry got;
        if (Result e = entry_at(h, page, pos, got)) return e;
        h.cur_ = got;
        h.cur_page_ = page;
        h.cur_pos_ = pos;
        return Result::kOk;
    }

    // Finds the cursor's entry again after the file changed under it.
    static Result reseek(IdxHandle& h, int index) {
        drop_if_stale(h);
        h.stale_ = false;
        reset_walk(h);
        uint32_t page;
        size_t pos;
        // The sentinel's length is -1: it counts as a key in the new layout, while the old one
        // seeks it with a plain descent. A length of 0 takes the descent in both.
        bool has_key = h.new_layout() ? h.cur_.key_len != 0 : h.cur_.key_len > 0;
        if (has_key) {
            bool found;
            if (Result e = A::find_exact(h, index, h.cur_, &page, &pos, &found)) return e;
        } else {
            int c;
            if (Result e = A::descend(h, index, h.cur_, false, &page, &pos, &c)) return e;
        }
        return stand_on(h, page, pos);
    }

    static Result first(IdxHandle& h, int index, IdxKey& out) {
        return read_op(h, [&] { return first_at(h, index, out); });
    }
    // Goes down to the leftmost leaf and stands on its first entry. It sets the cursor up from
    // nothing, so read_op can run it a second time after a cached run broke off.
    static Result first_at(IdxHandle& h, int index, IdxKey& out) {
        bool locked;
        Result e = begin(h, index, locked);
        if (!e) {
            drop_if_stale(h);
            h.cur_ = IdxEntry{};
            h.stale_ = false;
            reset_walk(h);
            uint32_t page;
            e = A::descend_leftmost(h, index, &page);
            if (!e) e = stand_on(h, page, 0);
        }
        if (locked) A::unlock_header(h);
        if (e) return e;
        // A sentinel in first place means that the index has no keys.
        if (h.cur_.sentinel()) return Result::kNotFound;
        hand_out(h.cur_, out);
        return Result::kOk;
    }

    static Result last(IdxHandle& h, int index, IdxKey& out) {
        return read_op(h, [&] { return last_at(h, index, out); });
    }
    // Seeks the sentinel, which sorts behind the keys, and lets prev take one step back from it.
    // The lock is released in between. If the file changes in that gap, the step finds the cursor
    // stale and seeks the sentinel again by the key length of -1 left in cur_.
    static Result last_at(IdxHandle& h, int index, IdxKey& out) {
        bool locked;
        Result e = begin(h, index, locked);
        if (!e) {
            drop_if_stale(h);
            h.cur_ = IdxEntry{};
            h.cur_.key_len = -1;
            h.stale_ = false;
            reset_walk(h);
            uint32_t page;
            size_t pos;
            int c;
            e = A::descend(h, index, h.cur_, false, &page, &pos, &c);
            if (!e) {
                h.cur_page_ = page;
                h.cur_pos_ = pos;
            }
        }
        if (locked) A::unlock_header(h);
        if (e) return e;
        return prev(h, index, out);
    }

    // One step forward or back from the cursor; off the end of a forward
    // walk the cursor's key is cleared.
    static Result step(IdxHandle& h, int index, bool forward, IdxKey& out) {
        return read_op(h, [&] { return step_at(h, index, forward, out); });
    }
    static Result step_at(IdxHandle& h, int index, bool forward, IdxKey& out) {
        // Without a cursor a step forward gives the first key and a step back the last one. last
        // sets a cursor before it calls prev, so the two do not call each other endlessly.
        if (!h.cur_page_) return forward ? first(h, index, out) : last(h, index, out);
        bool locked;
        Result e = begin(h, index, locked);
        if (!e && h.stale_) e = reseek(h, index);
        bool at_end = false;
        if (!e) {
            // The step works on copies, so the cursor's page and position stay where they are when
            // it fails or meets the end.
            uint32_t page = h.cur_page_;
            size_t pos = h.cur_pos_;
            Result s = forward ? A::step_next(h, index, &page, &pos) : A::step_prev(h, index, &page, &pos);
            if (!s) {
                e = entry_at(h, page, pos, h.cur_);
                h.cur_page_ = page;
                h.cur_pos_ = pos;
            } else if (s == Result::kNotFound) {
                at_end = true;
                if (forward) h.cur_.key_len = -1;
            } else {
                e = s;
            }
        }
        if (locked) A::unlock_header(h);
        if (e) return e;
        // A forward step that reaches the sentinel or an empty key has moved the cursor there but
        // reports the end and leaves out unchanged.
        if (at_end || (forward && h.cur_.key_len <= 0)) return Result::kNotFound;
        hand_out(h.cur_, out);
        return Result::kOk;
    }

    static Result next(IdxHandle& h, int index, IdxKey& out) { return step(h, index, true, out); }
    static Result prev(IdxHandle& h, int index, IdxKey& out) { return step(h, index, false, out); }

    static Result find(IdxHandle& h, int index, const void* key, int key_len, IdxKey& out) {
        return read_op(h, [&] { return find_at(h, index, key, key_len, out); });
    }
    // Returns the entry on which the search ends, without a test for equality: when the key is
    // absent, out holds another key and the result is still kOk. The caller compares. kNotFound
    // comes only when the search ends on the sentinel.
    static Result find_at(IdxHandle& h, int index, const void* key, int key_len, IdxKey& out) {
        if (key_len < 0 || key_len > kIdxMaxKey) return Result::kBadArgument;
        bool locked;
        Result e = begin(h, index, locked);
        if (!e) {
            drop_if_stale(h);
            // The wanted key is put in cur_ first and is replaced by the entry found once stand_on
            // succeeds. Record 0 is a placeholder, since this search is by key.
            h.cur_ = A::make_entry(key, key_len, 0);
            h.stale_ = false;
            reset_walk(h);
            uint32_t page;
            size_t pos;
            int c;
            e = A::descend(h, index, h.cur_, false, &page, &pos, &c);
            if (!e) e = stand_on(h, page, pos);
        }
        if (locked) A::unlock_header(h);
        if (e) return e;
        if (h.cur_.sentinel()) return Result::kNotFound;
        hand_out(h.cur_, out);
        return Result::kOk;
    }

    static Result find_entry(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec) {
        return read_op(h, [&] { return find_entry_at(h, index, key, key_len, rec); });
    }
    // Looks for key and record together. The cursor moves to the place found in either case, so
    // after kNotFound a walk can go on from where the entry would be.
    static Result find_entry_at(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec) {
        if (key_len < 0 || key_len > kIdxMaxKey) return Result::kBadArgument;
        bool locked;
        Result e = begin(h, index, locked);
        bool found = false;
        if (!e) {
            drop_if_stale(h);
            h.cur_ = A::make_entry(key, key_len, rec);
            h.stale_ = false;
            reset_walk(h);
            uint32_t page;
            size_t pos;
            e = A::find_exact(h, index, h.cur_, &page, &pos, &found);
            if (!e) e = stand_on(h, page, pos);
        }
        if (locked) A::unlock_header(h);
        if (e) return e;
        return found ? Result::kOk : Result::kNotFound;
    }

    static Result current(IdxHandle& h, int index, IdxKey& out) {
        return read_op(h, [&] { return current_at(h, index, out); });
    }
    static Result current_at(IdxHandle& h, int index, IdxKey& out) {
        if (!h.cur_page_) return Result::kNotFound;
        bool locked;
        Result e = begin(h, index, locked);
        if (!e && h.stale_) e = reseek(h, index);
        // Read from the page again even when the cursor is fresh, so that cur_ holds the entry as
        // it stands now.
        if (!e) e = entry_at(h, h.cur_page_, h.cur_pos_, h.cur_);
        if (locked) A::unlock_header(h);
        if (e) return e;
        if (h.cur_.sentinel()) return Result::kNotFound;
        hand_out(h.cur_, out);
        return Result::kOk;
    }

    static Result next_many(IdxHandle& h, int index, IdxKey* out, int max, int& got) {
        return read_op(h, [&] { return next_many_at(h, index, out, max, got); });
    }
    // Takes the first key with an ordinary step, which seeks a stale cursor again, and the rest in
    // a loop under one lock. With three keys left and max 10 it gives got 3 and kOk; the next call
    // gives got 0 and kNotFound.
    static Result next_many_at(IdxHandle& h, int index, IdxKey* out, int max, int& got) {
        got = 0;
        if (max <= 0) return Result::kOk;
        if (Result r = next(h, index, out[0])) return r;
        got = 1;
        bool locked;
        // next ran its own read_op, which leaves the cached mode switched off, so this begin takes
        // the header lock. If that fails, the one key already fetched is still returned.
        Result e = begin(h, index, locked);
        // begin sets stale_ when another program wrote the file since the first step. The batch
        // then ends early, and the next call seeks the cursor again.
        while (!e && !h.stale_ && got < max) {
            uint32_t page = h.cur_page_;
            size_t pos = h.cur_pos_;
            Result s = A::step_next(h, index, &page, &pos);
            if (s == Result::kNotFound) {
                h.cur_.key_len = -1;
                break;
            }
            if (s) {
                e = s;
                break;
            }
            IdxEntry got_entry;
            if ((e = entry_at(h, page, pos, got_entry))) break;
            // The cursor moves with each entry, so the next call goes on right behind the last key
            // handed out.
            h.cur_ = got_entry;
            h.cur_page_ = page;
            h.cur_pos_ = pos;
            if (got_entry.key_len <= 0) break;
            hand_out(got_entry, out[got++]);
        }
        if (locked) A::unlock_header(h);
        // What was handed out stands; a failure after it shows at the next step.
        return Result::kOk;
    }

    // The entries behind `after` (or, when it went, from the one that took
    // its place), found and walked under one lock.
    static Result next_after(IdxHandle& h, int index, const IdxKey& after, IdxKey* out, int max, int& got) {
        return read_op(h, [&] { return next_after_at(h, index, after, out, max, got); });
    }
    // Does not depend on the cursor but leaves it on the last entry read. The caller passes the
    // key it got last, and the walk resumes there whatever other operations did to the handle in
    // between.
    static Result next_after_at(IdxHandle& h, int index, const IdxKey& after, IdxKey* out, int max, int& got) {
        got = 0;
        // Shuts out the length of -1 as well, so a walk cannot be resumed from the sentinel.
        if (after.length < 0 || after.length > kIdxMaxKey) return Result::kBadArgument;
        bool locked;
        Result e = begin(h, index, locked);
        if (!e) {
            drop_if_stale(h);
            h.stale_ = false;
            reset_walk(h);
            IdxEntry k = A::make_entry(after.bytes, after.length, after.rec);
            uint32_t page;
            size_t pos;
            bool found;
            e = A::find_exact(h, index, k, &page, &pos, &found);
            // With keys A, C and D, a start after C finds C and steps on to D. A start after B,
            // deleted meanwhile, does not find it and already stands on C, so stepping would skip
            // a key.
            Result s = e ? e : found ? A::step_next(h, index, &page, &pos) : Result::kOk;
            while (!e && got < max) {
                if (s == Result::kNotFound) break;
                if (s) {
                    e = s;
                    break;
                }
                IdxEntry entry;
                if ((e = entry_at(h, page, pos, entry))) break;
                h.cur_ = entry;
                h.cur_page_ = page;
                h.cur_pos_ = pos;
                if (entry.key_len <= 0) break;
                hand_out(entry, out[got++]);
                s = A::step_next(h, index, &page, &pos);
            }
        }
        if (locked) A::unlock_header(h);
        // Unlike next_many_at, a failure is returned even when some keys were already copied; got
        // tells how many.
        if (e) return e;
        return got ? Result::kOk : Result::kNotFound;
    }

    // Reads only the bytes from the time to the end of the word, without the lock and without
    // touching the stamp the handle has seen. A later lock_header therefore still notices the
    // change.
    static Result peek_stamp(IdxHandle& h, uint32_t& time, uint16_t& word) {
        uint8_t b[IdxFileHeader::StampWord::end - IdxFileHeader::StampTime::offset];
        if (!h.file_.read_at(IdxFileHeader::StampTime::offset, b, sizeof b)) return Result::kIo;
        time = codec::get_u32(b, 0);
        word = codec::get_u16(b, IdxFileHeader::StampWord::offset - IdxFileHeader::StampTime::offset);
        return Result::kOk;
    }

    // A change that failed half-way still writes the header, so that the
    // roots and the free list stay in step with the pages already written.
    static Result finish_change(IdxHandle& h, Result result) {
        // Also gives back the header lock, whatever the outcome, so insert and remove must not
        // unlock after this call.
        Result w = A::write_header(h);
        A::commit(h);
        // The failure of the change itself counts more than one of the header write.
        return result ? result : w;
    }

    // Finds the place, then changes the tree under the same lock. Until tree_insert runs nothing
    // has been written, so the earlier exits only unlock; from there on finish_change must follow,
    // whether the insertion worked or not.
    static Result insert(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec, bool unique) {
        if (h.read_only()) return Result::kReadOnly;
        if (key_len < 0 || key_len > kIdxMaxKey) return Result::kBadArgument;
        bool locked;
        if (Result e = begin(h, index, locked)) {
            if (locked) A::unlock_header(h);
            return e;
        }
        drop_if_stale(h);
        IdxEntry k = A::make_entry(key, key_len, rec);
        // The cursor is meant to stand on the new entry. Its page is not known until the tree has
        // settled, so only the key is kept, and stale_ makes the next cursor operation seek it.
        // This holds even if the insertion is refused.
        h.cur_ = k;
        h.stale_ = true;
        uint32_t page;
        size_t pos;
        int c;
        if (Result e = A::descend(h, index, k, true, &page, &pos, &c)) {
            A::unlock_header(h);
            return e;
        }
        // c is 0 when the descent met an equal key. Without unique the new entry is added beside
        // it.
        if (c == 0 && unique) {
            A::unlock_header(h);
            return Result::kExists;
        }
        // tree_insert is called with the target page loaded in buffer 0.
        Result e = A::read_page(h, page, A::buf(h, 0));
        if (!e) e = A::tree_insert(h, index, page, pos, k);
        return finish_change(h, e);
    }

    // Deletes only the entry that matches key and record. Among several entries with the same key
    // the others stay.
    static Result remove(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec) {
        if (h.read_only()) return Result::kReadOnly;
        if (key_len < 0 || key_len > kIdxMaxKey) return Result::kBadArgument;
        bool locked;
        if (Result e = begin(h, index, locked)) {
            if (locked) A::unlock_header(h);
            return e;
        }
        drop_if_stale(h);
        reset_walk(h);
        IdxEntry k = A::make_entry(key, key_len, rec);
        uint32_t page;
        size_t pos;
        bool found;
        if (Result e = A::find_exact(h, index, k, &page, &pos, &found)) {
            A::unlock_header(h);
            return e;
        }
        if (!found) {
            A::unlock_header(h);
            return Result::kNotFound;
        }
        // The cursor moves to the entry behind the deleted one and is
        // re-sought by the next cursor operation.
        uint32_t np = page;
        size_t npos = pos;
        // The neighbour is looked up before the deletion, while page and pos still describe the
        // tree. With keys A, B and C, deleting B leaves C in cur_, and IdxCurrentKey then gives C.
        Result s = A::step_next(h, index, &np, &npos);
        if (!s) {
            s = entry_at(h, np, npos, h.cur_);
            h.cur_page_ = np;
            h.cur_pos_ = npos;
        } else if (s == Result::kNotFound) {
            s = Result::kOk;
            h.cur_ = IdxEntry{};
            // Nothing follows the deleted entry, so the cursor is set to the sentinel's key and
            // will be sought there.
            h.cur_.key_len = -1;
            h.cur_page_ = page;
            h.cur_pos_ = pos;
        }
        // If the neighbour cannot be read, the deletion is called off before a page has been
        // written.
        if (s) {
            A::unlock_header(h);
            return s;
        }
        // tree_delete may move entries, so the page and position just stored are only provisional;
        // the next cursor operation seeks by cur_.
        h.stale_ = true;
        return finish_change(h, A::tree_delete(h, index, page, pos));
    }
};

Result IdxInsertKey(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec, bool unique) {
    return IdxOps::insert(h, index, key, key_len, rec, unique);
}
Result IdxDeleteKey(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec) {
    return IdxOps::remove(h, index, key, key_len, rec);
}
Result IdxFirstKey(IdxHandle& h, int index, IdxKey& out) { return IdxOps::first(h, index, out); }
Result IdxLastKey(IdxHandle& h, int index, IdxKey& out) { return IdxOps::last(h, index, out); }
Result IdxNextKey(IdxHandle& h, int index, IdxKey& out) { return IdxOps::next(h, index, out); }
Result IdxPrevKey(IdxHandle& h, int index, IdxKey& out) { return IdxOps::prev(h, index, out); }
Result IdxFindKey(IdxHandle& h, int index, const void* key, int key_len, IdxKey& out) {
    return IdxOps::find(h, index, key, key_len, out);
}
Result IdxFindEntry(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec) {
    return IdxOps::find_entry(h, index, key, key_len, rec);
}
Result IdxCurrentKey(IdxHandle& h, int index, IdxKey& out) { return IdxOps::current(h, index, out); }
Result IdxNextKeys(IdxHandle& h, int index, IdxKey* out, int max, int& got) {
    return IdxOps::next_many(h, index, out, max, got);
}
Result IdxNextKeysAfter(IdxHandle& h, int index, const IdxKey& after, IdxKey* out, int max, int& got) {
    return IdxOps::next_after(h, index, after, out, max, got);
}
Result IdxPeekStamp(IdxHandle& h, uint32_t& time, uint16_t& word) { return IdxOps::peek_stamp(h, time, word); }

// Does not go through read_op, so it holds the header lock for the whole check and other programs
// cannot change the index meanwhile. The cursor is left alone, and a stale one stays marked as
// stale.
Result IdxVerify(IdxHandle& h, int index, size_t& keys) {
    bool locked;
    Result e = begin(h, index, locked);
    if (!e) {
        IdxOps::drop_if_stale(h);
        e = A::verify(h, index, keys);
    }
    if (locked) A::unlock_header(h);
    return e;
}

}  // namespace store
