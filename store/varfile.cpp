// Variable-length record files; the format is described in store/varfile.h.
#include "store/varfile.h"

#include "store/recfile_shared.h"
#include "store/txn.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace store {

namespace {
using H = RecVarFileHeader;
using B = RecVarBlockLayout;
constexpr uint32_t kFirstBlock = H::kSize;
// Blocks read at once when a record's blocks lie one behind the other.
constexpr size_t kReadAhead = 8;

bool contains(const uint32_t* v, size_t n, uint32_t a) { return std::find(v, v + n, a) != v + n; }
}  // namespace

bool RecVarFile::valid(uint32_t a) const {
    return a >= kFirstBlock && (a - kFirstBlock) % kRecVarBlockSize == 0 &&
           static_cast<int64_t>(a) + static_cast<int64_t>(kRecVarBlockSize) <= size_;
}

bool RecVarFile::off_grid(uint32_t a) const {
    return a >= kFirstBlock && static_cast<int64_t>(a) < size_ && (a - kFirstBlock) % kRecVarBlockSize != 0;
}

// The list as the header states it must lie inside a whole file.
Result RecVarFile::check_lists() const {
    if (size_ < static_cast<int64_t>(kFirstBlock) || (size_ - kFirstBlock) % kRecVarBlockSize) return Result::kDamaged;
    uint32_t first = head_field(H::First::offset), last = head_field(H::Last::offset);
    uint32_t count = head_field(H::Count::offset);
    if (count == 0) return first == 0 && last == 0 ? Result::kOk : Result::kDamaged;
    if (!valid(first) || !valid(last) || count > block_limit()) return Result::kDamaged;
    return Result::kOk;
}

uint64_t RecVarFile::block_limit() const {
    return size_ > kFirstBlock ? static_cast<uint64_t>(size_ - kFirstBlock) / kRecVarBlockSize + 1 : 1;
}

Result RecVarFile::lock_header() {
    if (Result e = RecLockAndReadHeader(file_, hdr_.data(), H::kSize, env_, &hdr_epoch_)) return e;
    size_ = file_.size();
    return Result::kOk;
}

// Let go without writing: what the handle holds of the header may differ
// from the file now, so the next lock reads it again.
void RecVarFile::unlock() {
    hdr_epoch_ = 0;
    file_.unlock(0, H::kSize);
}

Result RecVarFile::write_header() { return RecWriteHeaderUnlock(file_, hdr_.data(), H::kSize); }

Result RecVarFile::commit() { return file_.reopen() ? Result::kOk : Result::kIo; }

Result RecVarFile::read_block(uint32_t a, uint8_t* b) {
    if (!valid(a) || !file_.read_at(a, b, kRecVarBlockSize)) return Result::kIo;
    key_.apply(b, kRecVarBlockSize, kUnscramble);
    // A block never holds more than its data area.
    return codec::get<B::DataCount>(b) > kRecVarBlockData ? Result::kDamaged : Result::kOk;
}

const std::vector<uint8_t>* RecVarFile::kept(uint32_t addr) {
    if (!env_.txn || !env_.txn->current()) return nullptr;
    if (kept_epoch_ != env_.txn->epoch()) {
        drop_kept();
        kept_epoch_ = env_.txn->epoch();
        return nullptr;
    }
    auto it = kept_.find(addr);
    return it == kept_.end() ? nullptr : &it->second;
}

// Kept from a read of a call, or from this program's own change (whose
// epoch moves on when it does not go out). Once full, nothing more.
void RecVarFile::keep(uint32_t addr, const uint8_t* data, size_t n) {
    if (!env_.txn || !env_.txn->settled()) return;
    if (kept_epoch_ != env_.txn->epoch()) {
        drop_kept();
        kept_epoch_ = env_.txn->epoch();
    }
    forget_kept(addr);
    if (kept_bytes_ + n > kMaxKept) return;
    kept_.emplace(addr, std::vector<uint8_t>(data, data + n));
    kept_bytes_ += n;
}

void RecVarFile::forget_kept(uint32_t addr) {
    auto it = kept_.find(addr);
    if (it == kept_.end()) return;
    kept_bytes_ -= it->second.size();
    kept_.erase(it);
}

void RecVarFile::drop_kept() {
    kept_.clear();
    kept_bytes_ = 0;
}

Result RecVarFile::write_block(uint32_t a, const uint8_t* b) {
    assert(codec::get<B::DataCount>(b) <= kRecVarBlockData);
    if (a < kFirstBlock) return Result::kIo;
    uint8_t out[kRecVarBlockSize];
    std::memcpy(out, b, sizeof out);
    key_.apply(out, sizeof out, kScramble);
    if (!file_.write_at(a, out, sizeof out)) return Result::kIo;
    size_ = std::max<int64_t>(size_, static_cast<int64_t>(a) + static_cast<int64_t>(kRecVarBlockSize));
    return Result::kOk;
}

// Takes the free list's head when it is valid: it must be a whole free
// block (its next field valid or 0, zeros elsewhere), else the list is
// damaged. Otherwise the block goes at the end of the file. The caller
// writes the block.
Result RecVarFile::alloc_block(uint32_t* a) {
    uint32_t head = head_field(H::FreeHead::offset);
    if (valid(head)) {
        uint8_t b[kRecVarBlockSize];
        if (Result e = read_block(head, b)) return e;
        uint32_t next = codec::get_u32(b, 0);
        bool free_block = std::all_of(b + 4, b + sizeof b, [](uint8_t x) { return x == 0; });
        if (!free_block || next == head || (next != 0 && !valid(next))) return Result::kDamaged;
        set_head_field(H::FreeHead::offset, next);
        *a = head;
        return Result::kOk;
    }
    set_head_field(H::FreeHead::offset, 0);
    if (size_ < static_cast<int64_t>(kFirstBlock) || size_ > static_cast<int64_t>(UINT32_MAX - kRecVarBlockSize))
        return Result::kNoMemory;
    *a = static_cast<uint32_t>(size_);
    size_ += kRecVarBlockSize;
    return Result::kOk;
}

Result RecVarFile::free_block(uint32_t a) {
    uint8_t b[kRecVarBlockSize] = {};
    codec::put_u32(b, 0, head_field(H::FreeHead::offset));
    if (Result e = write_block(a, b)) return e;
    set_head_field(H::FreeHead::offset, a);
    return Result::kOk;
}

// Frees the chain from a, stopping at an invalid address, at a block of
// keep (blocks still in use) or after as many blocks as the file holds.
Result RecVarFile::free_chain(uint32_t a, const uint32_t* keep, size_t keep_n) {
    uint64_t limit = block_limit();
    std::vector<uint32_t> freed;
    for (uint64_t steps = 0; valid(a) && steps < limit; ++steps) {
        if (contains(keep, keep_n, a) || contains(freed.data(), freed.size(), a)) break;
        uint8_t b[kRecVarBlockSize];
        if (Result e = read_block(a, b)) return e;
        uint32_t next = codec::get<B::NextBlock>(b);
        if (Result e = free_block(a)) return e;
        freed.push_back(a);
        a = next;
    }
    return Result::kOk;
}

Result RecVarFile::create(StoreEnv& env, const std::string& path, std::string_view password,
                          std::unique_ptr<RecVarFile>& out) {
    out.reset();
    std::unique_ptr<RecVarFile> f(new RecVarFile(env));
    if (!f->file_.create(path, false)) return Result::kIo;
    f->file_.bind(env.txn);
    RecNewHeader(f->hdr_.data(), kRecVarSignature, kRecVarVersion, password, env);
    f->key_ = StoreDataKey(f->hdr_.data(), kStoreShape);
    if (!f->file_.write_at(0, f->hdr_.data(), H::kSize)) return Result::kIo;
    if (Result e = f->commit()) return e;
    f->size_ = H::kSize;
    out = std::move(f);
    return Result::kOk;
}

Result RecVarFile::open(StoreEnv& env, const std::string& path, std::string_view password,
                        std::unique_ptr<RecVarFile>& out) {
    out.reset();
    std::unique_ptr<RecVarFile> f(new RecVarFile(env));
    if (!f->file_.open_shared(path, kOpenReadWrite, false)) return Result::kIo;
    f->file_.bind(env.txn);
    if (Result e = f->lock_header()) return e;
    f->unlock();
    if (Result e = StoreHeaderCheck(f->hdr_.data(), kStoreShape, kRecVarSignature, {kRecVarVersion})) return e;
    if (!RecPasswordOpens(f->hdr_.data(), password, env)) return Result::kBadPassword;
    if (Result e = f->check_lists()) return e;
    f->key_ = StoreDataKey(f->hdr_.data(), kStoreShape);
    out = std::move(f);
    return Result::kOk;
}

Result RecVarFile::add(const uint8_t* data, size_t len, uint32_t& addr_out) {
    if (read_only()) return Result::kReadOnly;
    if (Result e = lock_header()) return e;
    auto fail = [&](Result e) {
        unlock();
        return e;
    };
    uint32_t addr;
    if (Result e = alloc_block(&addr)) return fail(e);
    uint32_t old_last = head_field(H::Last::offset);
    if (!valid(old_last)) old_last = 0;
    if (old_last) {
        uint8_t b[kRecVarBlockSize];
        if (Result e = read_block(old_last, b)) return fail(e);
        codec::put<B::NextRecord>(b, addr);
        if (Result e = write_block(old_last, b)) return fail(e);
    }
    uint8_t b[kRecVarBlockSize] = {};
    codec::put<B::PrevRecord>(b, old_last);
    set_head_field(H::Last::offset, addr);
    if (!valid(head_field(H::First::offset))) set_head_field(H::First::offset, addr);
    uint32_t cur = addr;
    size_t pos = 0;
    // One image serves every block of the record: behind a short last
    // chunk the data area keeps the bytes of the chunk before it.
    do {
        size_t n = std::min(kRecVarBlockData, len - pos);
        if (n) std::memcpy(b + B::Data::offset, data + pos, n);
        codec::put<B::DataCount>(b, static_cast<uint32_t>(n));
        pos += n;
        uint32_t next = 0;
        if (pos < len)
            if (Result e = alloc_block(&next)) return fail(e);
        codec::put<B::NextBlock>(b, next);
        if (Result e = write_block(cur, b)) return fail(e);
        cur = next;
    } while (pos < len);
    set_head_field(H::Count::offset, head_field(H::Count::offset) + 1);
    if (Result e = write_header()) return e;
    if (Result e = commit()) return e;
    keep(addr, data, len);
    addr_out = addr;
    return Result::kOk;
}

Result RecVarFile::read(uint32_t addr, uint8_t* buf, size_t size, size_t& got) {
    got = 0;
    if (!file_.is_open()) return Result::kIo;
    // Another program may have made the file longer since this handle
    // last looked.
    auto usable = [&](uint32_t a) {
        if (valid(a) || a == 0) return valid(a);
        size_ = file_.size();
        return valid(a);
    };
    if (!usable(addr)) return off_grid(addr) ? Result::kDamaged : Result::kNotFound;
    if (const std::vector<uint8_t>* k = kept(addr)) {
        if (k->size() >= size) return Result::kTooLong;
        if (!k->empty()) std::memcpy(buf, k->data(), k->size());
        got = k->size();
        return Result::kOk;
    }
    const uint32_t first = addr;
    // Blocks added together lie one behind the other: one read fetches
    // several, and a block outside the span is read on its own.
    uint8_t span[kReadAhead * kRecVarBlockSize];
    uint32_t span_at = 0;
    size_t span_len = 0;
    size_t n_got = 0;
    for (uint64_t steps = 0; usable(addr); ++steps) {
        if (steps >= block_limit()) return Result::kDamaged;
        uint8_t b[kRecVarBlockSize];
        if (addr >= span_at && addr - span_at + kRecVarBlockSize <= span_len) {
            std::memcpy(b, span + (addr - span_at), kRecVarBlockSize);
        } else {
            size_t want = static_cast<size_t>(std::min<int64_t>(sizeof span, size_ - addr));
            want -= want % kRecVarBlockSize;
            if (!file_.read_at(addr, span, want)) return Result::kIo;
            span_at = addr;
            span_len = want;
            std::memcpy(b, span, kRecVarBlockSize);
        }
        key_.apply(b, kRecVarBlockSize, kUnscramble);
        size_t n = codec::get<B::DataCount>(b);
        if (n > kRecVarBlockData) return Result::kDamaged;
        if (n_got + n >= size) return Result::kTooLong;
        std::memcpy(buf + n_got, b + B::Data::offset, n);
        n_got += n;
        addr = codec::get<B::NextBlock>(b);
        // A link out of the file would end the record early.
        if (addr != 0 && !usable(addr)) return Result::kDamaged;
    }
    got = n_got;
    keep(first, buf, n_got);
    return Result::kOk;
}

Result RecVarFile::rewrite(uint32_t addr, const uint8_t* data, size_t len) {
    if (read_only()) return Result::kReadOnly;
    if (len == 0) return Result::kOk;
    forget_kept(addr);
    if (Result e = lock_header()) return e;
    auto fail = [&](Result e) {
        unlock();
        return e;
    };
    if (!valid(addr)) return fail(Result::kNotFound);
    std::vector<uint32_t> used;  // blocks of the new chain so far
    uint32_t cur = addr;
    size_t pos = 0;
    for (;;) {
        uint8_t b[kRecVarBlockSize];
        if (Result e = read_block(cur, b)) return fail(e);
        used.push_back(cur);
        // The chunk goes over the block's old data; bytes behind it stay.
        size_t n = std::min(kRecVarBlockData, len - pos);
        std::memcpy(b + B::Data::offset, data + pos, n);
        codec::put<B::DataCount>(b, static_cast<uint32_t>(n));
        pos += n;
        uint32_t old_next = codec::get<B::NextBlock>(b);
        bool old_usable = valid(old_next) && !contains(used.data(), used.size(), old_next);
        if (pos < len) {
            uint32_t next = old_next;
            if (!old_usable)
                if (Result e = alloc_block(&next)) return fail(e);
            codec::put<B::NextBlock>(b, next);
            if (!old_usable) {
                // A new block: written empty first so that the chain's
                // next read finds a whole block there.
                uint8_t z[kRecVarBlockSize] = {};
                if (Result e = write_block(next, z)) return fail(e);
            }
            if (Result e = write_block(cur, b)) return fail(e);
            cur = next;
            continue;
        }
        if (old_usable)
            if (Result e = free_chain(old_next, used.data(), used.size())) return fail(e);
        codec::put<B::NextBlock>(b, 0);
        if (Result e = write_block(cur, b)) return fail(e);
        break;
    }
    if (Result e = write_header()) return e;
    if (Result e = commit()) return e;
    keep(addr, data, len);
    return Result::kOk;
}

Result RecVarFile::remove(uint32_t addr) {
    if (read_only()) return Result::kReadOnly;
    forget_kept(addr);
    if (Result e = lock_header()) return e;
    auto fail = [&](Result e) {
        unlock();
        return e;
    };
    uint8_t b[kRecVarBlockSize];
    if (!valid(addr)) return fail(Result::kNotFound);
    if (Result e = read_block(addr, b)) return fail(e);
    uint32_t next = codec::get<B::NextRecord>(b);
    uint32_t prev = codec::get<B::PrevRecord>(b);
    if (head_field(H::First::offset) == addr) set_head_field(H::First::offset, next);
    if (head_field(H::Last::offset) == addr) set_head_field(H::Last::offset, prev);
    if (valid(next) && next != addr) {
        uint8_t n[kRecVarBlockSize];
        if (Result e = read_block(next, n)) return fail(e);
        codec::put<B::PrevRecord>(n, prev);
        if (Result e = write_block(next, n)) return fail(e);
    }
    if (valid(prev) && prev != addr) {
        uint8_t p[kRecVarBlockSize];
        if (Result e = read_block(prev, p)) return fail(e);
        codec::put<B::NextRecord>(p, next);
        if (Result e = write_block(prev, p)) return fail(e);
    }
    if (Result e = free_chain(addr, nullptr, 0)) return fail(e);
    uint32_t count = head_field(H::Count::offset);
    if (count) set_head_field(H::Count::offset, count - 1);
    if (Result e = write_header()) return e;
    return commit();
}

Result RecVarFile::query(size_t off, uint32_t& v) {
    if (Result e = lock_header()) return e;
    unlock();
    v = head_field(off);
    return Result::kOk;
}

// The first (or last) record of the list, which links to none before (or
// after) it.
Result RecVarFile::end(size_t head, size_t link, uint32_t& addr) {
    uint32_t a = 0;
    if (Result e = RecListEnd(query(head, a), a)) return e;
    if (!valid(a)) return Result::kDamaged;
    uint8_t b[kRecVarBlockSize];
    if (Result e = read_block(a, b)) return e;
    if (codec::get_u32(b, link) != 0) return Result::kDamaged;
    addr = a;
    return Result::kOk;
}

Result RecVarFile::first(uint32_t& addr) { return end(H::First::offset, B::PrevRecord::offset, addr); }
Result RecVarFile::last(uint32_t& addr) { return end(H::Last::offset, B::NextRecord::offset, addr); }

Result RecVarFile::count(uint32_t& n) { return query(H::Count::offset, n); }

// A neighbour must link back: a list whose link goes back to an earlier
// record, or out of the file, is damaged, so a walk never loops.
Result RecVarFile::neighbour(uint32_t addr, size_t field, uint32_t& out) {
    if (!valid(addr)) size_ = file_.size();
    if (!valid(addr)) return off_grid(addr) ? Result::kDamaged : Result::kNotFound;
    uint8_t b[kRecVarBlockSize];
    if (Result e = read_block(addr, b)) return e;
    uint32_t n = codec::get_u32(b, field);
    if (n == 0) return Result::kNotFound;
    if (!valid(n)) size_ = file_.size();
    if (n == addr || !valid(n)) return Result::kDamaged;
    uint8_t nb[kRecVarBlockSize];
    if (Result e = read_block(n, nb)) return e;
    size_t back = field == B::NextRecord::offset ? B::PrevRecord::offset : B::NextRecord::offset;
    if (codec::get_u32(nb, back) != addr) return Result::kDamaged;
    out = n;
    return Result::kOk;
}

Result RecVarFile::next(uint32_t addr, uint32_t& neighbour_out) {
    return neighbour(addr, B::NextRecord::offset, neighbour_out);
}

Result RecVarFile::prev(uint32_t addr, uint32_t& neighbour_out) {
    return neighbour(addr, B::PrevRecord::offset, neighbour_out);
}

// --- field packing ---------------------------------------------------------

size_t StorePackString(std::string_view text, PackCursor& c) {
    size_t n = text.find('\0');
    if (n == std::string_view::npos) n = text.size();
    if (!c.ok || static_cast<size_t>(c.end - c.p) < n + 1) {
        c.ok = false;
        return 0;
    }
    std::memcpy(c.p, text.data(), n);
    c.p[n] = 0;
    c.p += n + 1;
    return n + 1;
}

namespace {
// Length of the stored text at the cursor, or SIZE_MAX without a NUL.
size_t stored_length(const UnpackCursor& c) {
    const void* nul = std::memchr(c.p, 0, static_cast<size_t>(c.end - c.p));
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - c.p) : SIZE_MAX;
}
}  // namespace

size_t StoreUnpackString(std::string& out, UnpackCursor& c) {
    out.clear();
    size_t n = c.ok ? stored_length(c) : SIZE_MAX;
    if (n == SIZE_MAX) {
        c.ok = false;
        return 0;
    }
    out.assign(reinterpret_cast<const char*>(c.p), n);
    c.p += n + 1;
    return n + 1;
}

size_t StoreUnpackStringMax(std::string& out, UnpackCursor& c, size_t max) {
    out.clear();
    size_t n = c.ok ? stored_length(c) : SIZE_MAX;
    if (n == SIZE_MAX) {
        c.ok = false;
        return 0;
    }
    const uint8_t* text = c.p;
    c.p += n + 1;
    if (n > max) return 0;
    out.assign(reinterpret_cast<const char*>(text), n);
    for (char& ch : out)
        if (static_cast<uint8_t>(ch) < 32) ch = ' ';
    return n + 1;
}

}  // namespace store
