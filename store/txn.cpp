// A change of a database's store files; the protocol is described in
// store/txn.h.
#include "store/txn.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace store {

namespace {

// The first interval of r that ends at or behind off.
StoreTxn::Ranges::iterator first_touching(StoreTxn::Ranges& r, uint64_t off) {
    auto it = r.upper_bound(off);
    if (it != r.begin()) {
        auto before = std::prev(it);
        if (before->first + before->second.size() >= off) return before;
    }
    return it;
}

// Puts [off, off + n) into r, joined with the intervals it overlaps or
// touches; its bytes win over theirs.
void put(StoreTxn::Ranges& r, uint64_t off, const uint8_t* data, size_t n) {
    auto it = first_touching(r, off);
    uint64_t start = off, end = off + n;
    auto last = it;
    while (last != r.end() && last->first <= end) {
        start = std::min(start, last->first);
        end = std::max<uint64_t>(end, last->first + last->second.size());
        ++last;
    }
    if (it != last && it->first == start && it->first + it->second.size() == end) {
        // Inside one interval already.
        std::memcpy(it->second.data() + (off - start), data, n);
        return;
    }
    if (it == last) {
        r.emplace_hint(it, off, std::vector<uint8_t>(data, data + n));
        return;
    }
    // The first interval grows into the joined one when it starts it (as
    // a run of appends does), so that its bytes stay where they are.
    std::vector<uint8_t> joined;
    auto k = it;
    if (it->first == start) joined = std::move((k++)->second);
    joined.resize(static_cast<size_t>(end - start));
    for (; k != last; ++k) std::memcpy(joined.data() + (k->first - start), k->second.data(), k->second.size());
    std::memcpy(joined.data() + (off - start), data, n);
    r.erase(it, last);
    r.emplace(start, std::move(joined));
}

// How many bytes a and b have alike from the start, of n.
size_t same_prefix(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The length of the run of changes that a[0] starts (a[0] != b[0]): it
// ends before the first kGap bytes alike, found eight at a time.
size_t changed_run(const uint8_t* a, const uint8_t* b, size_t n, size_t gap) {
    size_t end = 1, alike = 0, i = 1;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            alike = 0;
            end = i + 8;
        } else if ((alike += 8) >= gap) {
            break;
        }
    }
    if (i + 8 > n)
        for (; i < n; ++i)
            if (a[i] != b[i]) end = i + 1;
    while (end > 1 && a[end - 1] == b[end - 1]) --end;
    return end;
}

// Copies [off, off + n) out of r when one interval holds all of it.
bool inside(const StoreTxn::Ranges& r, uint64_t off, size_t n, uint8_t* out) {
    auto it = r.upper_bound(off);
    if (it == r.begin()) return false;
    --it;
    if (it->first + it->second.size() < off + n) return false;
    std::memcpy(out, it->second.data() + (off - it->first), n);
    return true;
}

// Lays the parts of r inside [off, off + n) over out.
void overlay(const StoreTxn::Ranges& r, uint64_t off, size_t n, uint8_t* out) {
    auto it = r.upper_bound(off);
    if (it != r.begin()) --it;
    for (; it != r.end() && it->first < off + n; ++it) {
        uint64_t a = std::max(off, it->first);
        uint64_t b = std::min<uint64_t>(off + n, it->first + it->second.size());
        if (a < b) std::memcpy(out + (a - off), it->second.data() + (a - it->first), static_cast<size_t>(b - a));
    }
}

}  // namespace

uint32_t StoreTxnTargetId(const std::string& path) {
    if (path.size() < 4 || path[path.size() - 4] != '.') return 0;
    uint32_t id = 0;
    for (size_t i = path.size() - 3; i < path.size(); ++i) {
        char c = path[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return 0;
        id = id << 8 | static_cast<uint8_t>(c);
    }
    return id;
}

StoreTxn::StoreTxn() = default;

StoreTxn::~StoreTxn() {
    if (active_) abort();
}

Result StoreTxn::open(const std::string& base, bool create) {
    close();
    base_ = base;
    std::string path = base + ".JNL";
    // A journal that only reads still shows a hot change to check().
    if (jnl_.open_shared(path, kOpenReadWrite, false)) return jnl_.read_only() ? Result::kReadOnly : Result::kOk;
    if (!create) return Result::kNotFound;
    return jnl_.create(path, false) ? Result::kOk : Result::kIo;
}

void StoreTxn::close() {
    if (active_) abort();
    jnl_.close();
}

bool StoreTxn::take_write_lock() {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_timeout_ms_);
    for (int tries = 0; !jnl_.try_lock(kWriteLockOffset, 1); ++tries) {
        if (std::chrono::steady_clock::now() >= until) return false;
        if (tries < 20) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool StoreTxn::peek(bool* written, uint32_t* counter) {
    uint8_t h[journal::Journal::kHeaderSize];
    size_t got = 0;
    if (!jnl_.read_some(0, h, sizeof h, &got)) return false;
    journal::PeekHeader(h, got, written, counter);
    return true;
}

void StoreTxn::saw(uint32_t counter) {
    if (counter != counter_) ++epoch_;
    counter_ = counter;
}

// Under the write lock: a journal whose header stands is hot. The files
// go back and the counter moves on past the dead change's.
Result StoreTxn::roll_back() {
    bool written;
    uint32_t counter;
    if (!peek(&written, &counter)) return Result::kIo;
    if (!written) {
        saw(counter);
        return Result::kOk;
    }
    StoreJournalFile j(jnl_);
    std::vector<std::unique_ptr<StoreFile>> files;
    std::vector<std::unique_ptr<StoreJournalFile>> views;
    auto resolve = [&](uint32_t id) -> journal::File* {
        char ext[5] = {'.', static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id), 0};
        if (id >> 24 || StoreTxnTargetId(std::string("x") + ext) != id) return nullptr;
        auto f = std::make_unique<StoreFile>();
        if (!f->open_shared(base_ + ext, kOpenReadWrite, false) || f->read_only()) return nullptr;
        views.push_back(std::make_unique<StoreJournalFile>(*f));
        files.push_back(std::move(f));
        return views.back().get();
    };
    journal::Result r = journal::RollBack(j, resolve);
    ++epoch_;
    counter_ = counter + 1;
    if (r == journal::Result::kOk && journal::Clear(j, sync_, counter_) != journal::Result::kOk) r = journal::Result::kIo;
    if (reset_) reset_();
    switch (r) {
    case journal::Result::kOk: return Result::kOk;
    case journal::Result::kDamaged: return Result::kDamaged;
    default: return Result::kIo;
    }
}

Result StoreTxn::check() {
    current_ = false;
    if (active_ || !jnl_.is_open()) return Result::kOk;
    bool written;
    uint32_t counter;
    if (!peek(&written, &counter)) return Result::kIo;
    if (!written) {
        saw(counter);
        current_ = true;
        return Result::kOk;
    }
    // A writer that holds the lock is in the middle of its commit; the
    // header locks keep its files whole for the reader.
    if (!jnl_.try_lock(kWriteLockOffset, 1)) return Result::kOk;
    Result r = roll_back();
    jnl_.unlock(kWriteLockOffset, 1);
    return r;
}

bool StoreTxn::wait_for_writer() {
    if (active_ || !jnl_.is_open()) return true;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_timeout_ms_);
    while (!jnl_.lockable(kWriteLockOffset, 1)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Result StoreTxn::recover() {
    if (active_ || !jnl_.is_open()) return Result::kOk;
    if (!take_write_lock()) return Result::kLocked;
    Result r = roll_back();
    jnl_.unlock(kWriteLockOffset, 1);
    return r;
}

Result StoreTxn::begin() {
    assert(!active_);
    current_ = false;
    if (!jnl_.is_open() || jnl_.read_only()) return Result::kReadOnly;
    if (!take_write_lock()) return Result::kLocked;
    if (Result r = roll_back()) {
        jnl_.unlock(kWriteLockOffset, 1);
        return r;
    }
    active_ = true;
    return Result::kOk;
}

// --- the files' hooks ----------------------------------------------------------

StoreTxn::Part& StoreTxn::part(StoreFile& f) {
    if (f.change_) return *static_cast<Part*>(f.change_);
    auto p = std::make_unique<Part>();
    p->file = &f;
    p->h = f.h_;
    p->id = StoreTxnTargetId(f.path());
    f.change_ = p.get();
    parts_.push_back(std::move(p));
    return *parts_.back();
}

uint64_t StoreTxn::disk_size(const Part& p) const {
    if (p.fixed) return p.base;
    int64_t s = os::size(p.h);
    return s > 0 ? static_cast<uint64_t>(s) : 0;
}

void StoreTxn::fix(Part& p) {
    if (p.fixed) return;
    if (p.file && p.file->known_epoch_ == epoch_ && p.file->known_size_ >= 0)
        p.base = static_cast<uint64_t>(p.file->known_size_);
    else
        p.base = disk_size(p);
    p.fixed = true;
}

bool StoreTxn::read(StoreFile& f, uint64_t off, void* buf, size_t n, size_t* got) {
    Part& p = part(f);
    // A file the change has not locked or written reads as it is.
    if (!p.fixed) return os::read_at(p.h, off, buf, n, got);
    uint64_t disk = disk_size(p);
    uint64_t end = std::max(disk, p.end);
    size_t avail = off >= end ? 0 : static_cast<size_t>(std::min<uint64_t>(n, end - off));
    *got = avail;
    if (avail == 0) return true;
    auto* out = static_cast<uint8_t*>(buf);
    if (inside(p.written, off, avail, out)) return true;
    if (!inside(p.kept, off, avail, out)) {
        size_t from_disk = off >= disk ? 0 : static_cast<size_t>(std::min<uint64_t>(avail, disk - off));
        size_t g = 0;
        if (from_disk && !os::read_at(p.h, off, out, from_disk, &g)) return false;
        std::memset(out + g, 0, avail - g);
        // Under a held lock the file stays as read until the change ends.
        if (p.held && g && kept_bytes_ + g <= kMaxKept) {
            put(p.kept, off, out, g);
            kept_bytes_ += g;
        }
    }
    overlay(p.written, off, avail, out);
    return true;
}

bool StoreTxn::write(StoreFile& f, uint64_t off, const void* buf, size_t n) {
    Part& p = part(f);
    if (p.id == 0) return false;  // not a file the journal can name
    fix(p);
    if (n == 0) return true;
    put(p.written, off, static_cast<const uint8_t*>(buf), n);
    p.end = std::max(p.end, off + n);
    return true;
}

void StoreTxn::holds(StoreFile& f, uint64_t off, const void* bytes, size_t n) {
    Part& p = part(f);
    // Only bytes of the file as it stands under a held lock, not yet kept.
    if (!p.held || n == 0 || off + n > p.base || kept_bytes_ + n > kMaxKept) return;
    auto it = p.kept.upper_bound(off);
    if (it != p.kept.begin() && std::prev(it)->first + std::prev(it)->second.size() >= off + n) return;
    auto w = p.written.upper_bound(off);
    if (w != p.written.begin() && std::prev(w)->first + std::prev(w)->second.size() > off) return;
    if (w != p.written.end() && w->first < off + n) return;
    put(p.kept, off, static_cast<const uint8_t*>(bytes), n);
    kept_bytes_ += n;
}

int64_t StoreTxn::size(StoreFile& f) {
    Part& p = part(f);
    return static_cast<int64_t>(std::max(disk_size(p), p.end));
}

bool StoreTxn::lock(StoreFile& f, uint64_t off, uint64_t len) {
    Part& p = part(f);
    for (auto& l : p.locks)
        if (l.first == off && l.second == len) return true;
    if (!os::try_lock(p.h, off, len, !f.read_only())) return false;
    p.locks.emplace_back(off, len);
    if (!p.held) {
        // Nobody else changes the file from now on: its length now is the
        // length before the change.
        p.held = true;
        fix(p);
    }
    return true;
}

bool StoreTxn::unlock(StoreFile& f, uint64_t off, uint64_t len) {
    Part& p = part(f);
    for (auto& l : p.locks)
        if (l.first == off && l.second == len) return true;  // let go when the change ends
    return os::unlock(p.h, off, len);
}

void StoreTxn::adopt(StoreFile& f) {
    Part& p = part(f);
    p.file = nullptr;
    f.change_ = nullptr;
}

void StoreTxn::moved(StoreFile& from, StoreFile& to) {
    (void)from;
    static_cast<Part*>(to.change_)->file = &to;
}

// --- commit ------------------------------------------------------------------------

// The bytes a held-back interval starts with on disk: kept from a read,
// else read now. Null when they cannot be read.
const uint8_t* StoreTxn::old_bytes(Part& p, uint64_t off, size_t n, std::vector<std::vector<uint8_t>>& olds) {
    auto it = p.kept.upper_bound(off);
    if (it != p.kept.begin()) {
        --it;
        if (it->first + it->second.size() >= off + n) return it->second.data() + (off - it->first);
    }
    std::vector<uint8_t> old(n);
    size_t got = 0;
    if (!os::read_at(p.h, off, old.data(), n, &got) || got != n) return nullptr;
    olds.push_back(std::move(old));
    return olds.back().data();
}

Result StoreTxn::write_out() {
    // Only the bytes that differ go out and into the journal: runs of
    // changed bytes, joined when they lie closer than a write costs (and
    // the end of an interval that grows the file).
    constexpr size_t kGap = 256;
    struct Out {
        Part* part;
        uint64_t off;
        const uint8_t* data;
        size_t n;
    };
    std::vector<Out> outs;
    std::vector<journal::TargetSize> targets;
    std::vector<journal::Image> images;
    std::vector<std::vector<uint8_t>> olds;
    for (auto& p : parts_) {
        size_t before = outs.size();
        for (auto& [off, bytes] : p->written) {
            size_t n = bytes.size();
            size_t below = off < p->base ? static_cast<size_t>(std::min<uint64_t>(n, p->base - off)) : 0;
            const uint8_t* old = nullptr;
            if (below && !(old = old_bytes(*p, off, below, olds))) return Result::kIo;
            // Runs of changed bytes less than kGap apart go as one.
            size_t at = 0;
            while (at < n) {
                if (at < below) {
                    at += same_prefix(bytes.data() + at, old + at, below - at);
                    if (at == n) break;
                }
                size_t end = at < below ? at + changed_run(bytes.data() + at, old + at, below - at, kGap) : n;
                if (end == below) end = n;  // and on into the bytes that grow the file
                if (at < below) images.push_back({p->id, off + at, old + at, std::min(end, below) - at});
                outs.push_back({p.get(), off + at, bytes.data() + at, end - at});
                at = end;
            }
        }
        if (outs.size() > before) targets.push_back({p->id, p->base});
    }
    if (outs.empty()) return Result::kOk;
    StoreJournalFile j(jnl_);
    // The counter moves with the header that makes the journal hot, and
    // stays moved when it is emptied.
    uint32_t counter = counter_ + 1;
    if (journal::Stage(j, targets, images, sync_, counter) != journal::Result::kOk) {
        // Nothing reached a file; a header that stands is rolled back now.
        (void)roll_back();
        return Result::kIo;
    }
    bool ok = true;
    for (const Out& o : outs) ok = ok && os::write_at(o.part->h, o.off, o.data, o.n);
    if (ok && sync_) ok = flush_files();
    if (ok && journal::Clear(j, sync_, counter) == journal::Result::kOk) {
        counter_ = counter;  // this program's own change: its caches hold it
        return Result::kOk;
    }
    // Put back what was written; should that fail too the journal stays hot
    // for the next writer.
    (void)roll_back();
    return Result::kIo;
}

// Flushes every file the change wrote, side by side: the flushes of
// several files cost about as long as one.
bool StoreTxn::flush_files() {
    std::vector<os::Handle> hs;
    for (auto& p : parts_)
        if (!p->written.empty()) hs.push_back(p->h);
    std::vector<std::future<bool>> rest;
    for (size_t i = 1; i < hs.size(); ++i) rest.push_back(std::async(std::launch::async, [h = hs[i]] { return os::sync(h); }));
    bool ok = hs.empty() || os::sync(hs[0]);
    for (auto& f : rest) ok = f.get() && ok;
    return ok;
}

void StoreTxn::end_change() {
    for (auto& p : parts_) {
        for (auto& [off, len] : p->locks) os::unlock(p->h, off, len);
        if (p->file && p->fixed) {
            // Of a change that did not go out the epoch moves on.
            p->file->known_size_ = static_cast<int64_t>(std::max(p->base, p->end));
            p->file->known_epoch_ = epoch_;
        }
        if (p->file) p->file->change_ = nullptr;
        else os::close(p->h);
    }
    parts_.clear();
    kept_bytes_ = 0;
    active_ = false;
    jnl_.unlock(kWriteLockOffset, 1);
}

Result StoreTxn::commit() {
    if (!active_) return Result::kOk;
    Result r = write_out();
    end_change();
    if (r) {
        // The caches may hold writes that never went out.
        ++epoch_;
        if (reset_) reset_();
    }
    return r;
}

void StoreTxn::abort() {
    if (!active_) return;
    end_change();
    ++epoch_;  // what the handles cached may hold writes that never went out
    if (reset_) reset_();
}

}  // namespace store
