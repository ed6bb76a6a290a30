// The fixed-length record file; the format is described in store/fixfile.h.
#include "store/fixfile.h"

#include "store/recfile_shared.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {
using H = RecFixFileHeader;
using S = RecFixSlotLayout;
}  // namespace

// Keeps equal-sized slots in one file, with a doubly linked list of records and a singly linked
// free list, both threaded through the slot heads and anchored in the header. Adding and removing
// lock and re-read the header, change slot heads, update the header image in hdr_, write it back,
// which ends the lock, and commit. Slot addresses are file offsets checked against size_, a cached
// length that is refreshed when it may be out of date. Records are scrambled in scratch_, so the
// caller's buffer stays as it was.
bool RecFixFile::valid(uint32_t a) const {
    return a >= H::kSize && (a - H::kSize) % slot_size() == 0 &&
           static_cast<int64_t>(a) + static_cast<int64_t>(slot_size()) <= size_;
}

bool RecFixFile::off_grid(uint32_t a) const {
    // Tells a broken address from one that is merely absent. With 20-byte records slots are 30
    // bytes and start at 55, 85, 115: address 60 in a 115-byte file is off the grid, while 115 is
    // just past the end.
    return a >= H::kSize && static_cast<int64_t>(a) < size_ && (a - H::kSize) % slot_size() != 0;
}

Result RecFixFile::check_lists() const {
    // The length test must come first: where size_t has 64 bits the subtraction is unsigned and
    // would wrap for a file shorter than its header.
    if (size_ < static_cast<int64_t>(H::kSize) || (size_ - H::kSize) % slot_size()) return Result::kDamaged;
    uint32_t first = field(H::First::offset), last = field(H::Last::offset), count = field(H::Count::offset);
    if (count == 0) return first == 0 && last == 0 ? Result::kOk : Result::kDamaged;
    uint64_t slots = static_cast<uint64_t>(size_ - H::kSize) / slot_size();
    // Free slots also take up room, so count may be below slots but not above it. Only the ends
    // are checked here; the links between are checked by neighbour() during a walk.
    if (!valid(first) || !valid(last) || count > slots) return Result::kDamaged;
    return Result::kOk;
}

// On success the header lock is held, and the caller must end it with unlock() or write_header().
Result RecFixFile::lock_header() {
    if (Result e = RecLockAndReadHeader(file_, hdr_.data(), H::kSize, env_, &hdr_epoch_)) return e;
    // Another handle may have added slots since the last look, and valid() depends on this length.
    size_ = file_.size();
    // The slot grid and the size of scratch_ were fixed from rec_len_ at opening, so a different
    // length now would make every address wrong.
    if (codec::get<H::RecordLength>(hdr_.data()) != rec_len_) {
        unlock();
        return Result::kDamaged;
    }
    return Result::kOk;
}

// This also gives up the lock, so callers return its error directly instead of unlocking again.
Result RecFixFile::write_header() { return RecWriteHeaderUnlock(file_, hdr_.data(), H::kSize); }

Result RecFixFile::read_head(uint32_t a, uint8_t* head) {
    // An address beyond the cached length may belong to a slot another handle has added, so the
    // length is read again before refusing.
    if (!valid(a)) size_ = file_.size();
    if (!valid(a)) return off_grid(a) ? Result::kDamaged : Result::kNotFound;
    return file_.read_at(a, head, S::kHead) ? Result::kOk : Result::kIo;
}

Result RecFixFile::write_head(uint32_t a, const uint8_t* head) {
    // Only the lower bound is tested, which protects the header. valid() would refuse the new slot
    // that add() writes at the end of the file.
    if (a < H::kSize || !file_.write_at(a, head, S::kHead)) return Result::kIo;
    return Result::kOk;
}

Result RecFixFile::write_record(uint32_t a, const uint8_t* rec) {
    uint8_t* out = scratch_.get();
    std::memcpy(out, rec, rec_len_);
    key_.apply(out, rec_len_, kScramble);
    if (a < H::kSize || !file_.write_at(a + S::kHead, out, rec_len_)) return Result::kIo;
    return Result::kOk;
}

Result RecFixFile::create(StoreEnv& env, const std::string& path, uint16_t record_length, std::string_view password,
                          std::unique_ptr<RecFixFile>& out) {
    out.reset();
    if (record_length == 0) return Result::kBadArgument;
    std::unique_ptr<RecFixFile> f(new RecFixFile(env));
    // The buffer is taken before the file is created, so running out of memory leaves an existing
    // file at path untouched.
    f->scratch_ = PoolBlock(env.pool, static_cast<uint32_t>(RecFixSlotLayout::kHead + record_length));
    if (!f->scratch_) return Result::kNoMemory;
    if (!f->file_.create(path, false)) return Result::kIo;
    f->file_.bind(env.txn);
    RecNewHeader(f->hdr_.data(), kRecFixSignature, kRecFixVersion, password, env);
    codec::put<H::RecordLength>(f->hdr_.data(), record_length);
    f->rec_len_ = record_length;
    f->key_ = StoreDataKey(f->hdr_.data(), kStoreShape);
    if (!f->file_.write_at(0, f->hdr_.data(), H::kSize)) return Result::kIo;
    if (Result e = f->commit()) return e;
    f->size_ = H::kSize;
    out = std::move(f);
    return Result::kOk;
}

Result RecFixFile::open(StoreEnv& env, const std::string& path, std::string_view password,
                        std::unique_ptr<RecFixFile>& out) {
    out.reset();
    std::unique_ptr<RecFixFile> f(new RecFixFile(env));
    // This may fall back to read-only; add(), remove() and rewrite() then return kReadOnly.
    if (!f->file_.open_shared(path, kOpenReadWrite, false)) return Result::kIo;
    f->file_.bind(env.txn);
    if (Result e = RecLockAndReadHeader(f->file_, f->hdr_.data(), H::kSize, env)) return e;
    f->unlock();
    f->rec_len_ = static_cast<uint16_t>(codec::get<H::RecordLength>(f->hdr_.data()));
    if (Result e = StoreHeaderCheck(f->hdr_.data(), kStoreShape, kRecFixSignature, {kRecFixVersion})) return e;
    if (f->rec_len_ == 0) return Result::kDamaged;
    if (!RecPasswordOpens(f->hdr_.data(), password, env)) return Result::kBadPassword;
    f->scratch_ = PoolBlock(env.pool, static_cast<uint32_t>(RecFixSlotLayout::kHead + f->rec_len_));
    if (!f->scratch_) return Result::kNoMemory;
    f->key_ = StoreDataKey(f->hdr_.data(), kStoreShape);
    f->size_ = f->file_.size();
    // Needs rec_len_ and size_, both set above, because the grid follows from them.
    if (Result e = f->check_lists()) return e;
    out = std::move(f);
    return Result::kOk;
}

// Takes the first free slot, or else the end of the file, and links it behind the last record.
// With 20-byte records and one record at 55, the file is 85 bytes long: the new slot is 85, slot
// 55 gets next 85, the new head gets prev 55, and the header gets last 85 and count 2.
Result RecFixFile::add(const uint8_t* rec, uint32_t& addr) {
    if (read_only()) return Result::kReadOnly;
    if (Result e = lock_header()) return e;
    // hdr_ may already hold changed fields at this point; unlock() clears hdr_epoch_ so that the
    // next lock reads the header afresh.
    auto fail = [&](Result e) {
        unlock();
        return e;
    };
    uint8_t head[S::kHead];
    uint32_t slot = 0;
    uint32_t free_head = field(H::FreeHead::offset);
    if (valid(free_head)) {
        if (Result e = read_head(free_head, head)) return fail(e);
        uint32_t next = codec::get<S::Next>(head);
        // A slot still in use must not be handed out, as its record would be overwritten.
        if (codec::get<S::Deleted>(head) != 1 || next == free_head || (next != 0 && !valid(next)))
            return fail(Result::kDamaged);
        slot = free_head;
        set_field(H::FreeHead::offset, next);
    } else {
        set_field(H::FreeHead::offset, 0);
        // Addresses are stored in 32 bits, so the end of the new slot may not pass UINT32_MAX. The
        // first test also catches the -1 of a failed size query.
        if (size_ < static_cast<int64_t>(H::kSize) || size_ + static_cast<int64_t>(slot_size()) > UINT32_MAX)
            return fail(Result::kNoMemory);
        slot = static_cast<uint32_t>(size_);
    }
    uint32_t old_last = field(H::Last::offset);
    // Linking the slot to itself would make a loop, so such a last record counts as none.
    if (!valid(old_last) || old_last == slot) old_last = 0;
    if (old_last) {
        uint8_t lh[S::kHead];
        if (Result e = read_head(old_last, lh)) return fail(e);
        codec::put<S::Next>(lh, slot);
        if (Result e = write_head(old_last, lh)) return fail(e);
    }
    // Clears next and the deleted mark as well, which turns a reused free slot into the tail of
    // the record list.
    std::memset(head, 0, sizeof head);
    codec::put<S::Prev>(head, old_last);
    if (Result e = write_head(slot, head)) return fail(e);
    if (Result e = write_record(slot, rec)) return fail(e);
    // A reused slot lies inside the file, so the length grows only for a slot added at the end.
    size_ = std::max<int64_t>(size_, static_cast<int64_t>(slot) + static_cast<int64_t>(slot_size()));
    set_field(H::Last::offset, slot);
    if (!valid(field(H::First::offset))) set_field(H::First::offset, slot);
    set_field(H::Count::offset, field(H::Count::offset) + 1);
    if (Result e = write_header()) return e;
    if (Result e = commit()) return e;
    addr = slot;
    return Result::kOk;
}

// Joins the two neighbours and puts the slot at the front of the free list. Removing 85 from 55,
// 85, 115 gives 55 next 115 and 115 prev 55; slot 85 takes the old free head as its next, and the
// free head becomes 85. The file keeps its length.
Result RecFixFile::remove(uint32_t addr) {
    if (read_only()) return Result::kReadOnly;
    if (Result e = lock_header()) return e;
    auto fail = [&](Result e) {
        unlock();
        return e;
    };
    uint8_t head[S::kHead];
    if (Result e = read_head(addr, head)) return fail(e);
    // This also stops a second removal from putting the same slot on the free list twice.
    if (codec::get<S::Deleted>(head) != 0) return fail(Result::kNotFound);  // not a record
    uint32_t next = codec::get<S::Next>(head);
    uint32_t prev = codec::get<S::Prev>(head);
    if (field(H::First::offset) == addr) set_field(H::First::offset, next);
    if (field(H::Last::offset) == addr) set_field(H::Last::offset, prev);
    // An address of 0 fails valid(), so the missing neighbour at either end of the list is passed
    // over.
    if (valid(next) && next != addr) {
        uint8_t n[S::kHead];
        if (Result e = read_head(next, n)) return fail(e);
        codec::put<S::Prev>(n, prev);
        if (Result e = write_head(next, n)) return fail(e);
    }
    if (valid(prev) && prev != addr) {
        uint8_t p[S::kHead];
        if (Result e = read_head(prev, p)) return fail(e);
        codec::put<S::Next>(p, next);
        if (Result e = write_head(prev, p)) return fail(e);
    }
    std::memset(head, 0, sizeof head);
    codec::put<S::Next>(head, field(H::FreeHead::offset));
    codec::put<S::Deleted>(head, 1);
    if (Result e = write_head(addr, head)) return fail(e);
    set_field(H::FreeHead::offset, addr);
    uint32_t count = field(H::Count::offset);
    // A count already at 0 stays there instead of wrapping to the largest value.
    if (count) set_field(H::Count::offset, count - 1);
    if (Result e = write_header()) return e;
    return commit();
}

// Replaces only the record bytes, so the slot's links stay as they are. The deleted mark is not
// looked at: the caller must pass the address of a slot in use.
Result RecFixFile::rewrite(uint32_t addr, const uint8_t* rec) {
    if (read_only()) return Result::kReadOnly;
    if (!valid(addr)) size_ = file_.size();
    if (!valid(addr)) return Result::kNotFound;
    if (Result e = write_record(addr, rec)) return e;
    return commit();
}

Result RecFixFile::read(uint32_t addr, uint8_t* rec) {
    if (!valid(addr)) size_ = file_.size();
    if (!valid(addr)) return off_grid(addr) ? Result::kDamaged : Result::kNotFound;
    // The slot head with the record: a deleted slot holds no record.
    uint8_t* slot = scratch_.get();
    // Head and record come in one read, which is why scratch_ has room for both. write_record()
    // uses the same buffer, so calls on one object must not overlap.
    if (!file_.read_at(addr, slot, slot_size())) return Result::kIo;
    if (codec::get<S::Deleted>(slot) != 0) return Result::kNotFound;
    std::memcpy(rec, slot + S::kHead, rec_len_);
    key_.apply(rec, rec_len_, kUnscramble);
    return Result::kOk;
}

Result RecFixFile::query(size_t off, uint32_t& v) {
    // Locking brings in a fresh header, so the value includes what other handles have written. The
    // lock is dropped before the value is used, and it may be outdated soon after.
    if (Result e = lock_header()) return e;
    unlock();
    v = field(off);
    return Result::kOk;
}

// The first (or last) slot of the list: in use, linking to none before
// (or after) it.
Result RecFixFile::end(size_t head, size_t link, uint32_t& addr) {
    uint32_t a = 0;
    if (Result e = RecListEnd(query(head, a), a)) return e;
    uint8_t h[S::kHead];
    // lock_header() has just refreshed size_, so an address outside it is damage, not a stale
    // length.
    if (!valid(a)) return Result::kDamaged;
    if (Result e = read_head(a, h)) return e;
    if (codec::get<S::Deleted>(h) != 0 || codec::get_u32(h, link) != 0) return Result::kDamaged;
    addr = a;
    return Result::kOk;
}

Result RecFixFile::first(uint32_t& addr) { return end(H::First::offset, S::Prev::offset, addr); }
Result RecFixFile::last(uint32_t& addr) { return end(H::Last::offset, S::Next::offset, addr); }

Result RecFixFile::count(uint32_t& n) { return query(H::Count::offset, n); }

// A neighbour must be in use and link back, so a walk never loops.
Result RecFixFile::neighbour(uint32_t addr, bool forward, uint32_t& out) {
    uint8_t h[S::kHead];
    if (Result e = read_head(addr, h)) return e;
    uint32_t n = forward ? codec::get<S::Next>(h) : codec::get<S::Prev>(h);
    // The normal end of a walk, in either direction.
    if (n == 0) return Result::kNotFound;
    if (n == addr) return Result::kDamaged;
    uint8_t nh[S::kHead];
    // kNotFound for the caller's own address is passed on above, but a stored link that leads
    // outside the file is damage.
    if (Result e = read_head(n, nh)) return e == Result::kNotFound ? Result::kDamaged : e;
    uint32_t back = forward ? codec::get<S::Prev>(nh) : codec::get<S::Next>(nh);
    // Going forward from 55 with next 85, slot 85 must be in use and have prev 55.
    if (codec::get<S::Deleted>(nh) != 0 || back != addr) return Result::kDamaged;
    out = n;
    return Result::kOk;
}

Result RecFixFile::next(uint32_t addr, uint32_t& neighbour_out) { return neighbour(addr, true, neighbour_out); }
Result RecFixFile::prev(uint32_t addr, uint32_t& neighbour_out) { return neighbour(addr, false, neighbour_out); }

}  // namespace store
