// The fixed-length record file; the format is described in store/fixfile.h.
#include "store/fixfile.h"

#include "store/recfile_shared.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {
using H = RecFixFileHeader;
using S = RecFixSlotLayout;
void set_err(int* err, int v) {
    if (err) *err = v;
}
}  // namespace

bool RecFixFile::valid(uint32_t a) const {
    return a >= H::kSize && static_cast<int64_t>(a) + static_cast<int64_t>(slot_size()) <= size_;
}

int RecFixFile::lock_header() {
    if (!file_.is_open()) return kFixCannotOpen;
    switch (RecLockAndReadHeader(file_, hdr_.data(), H::kSize, env_)) {
    case RecHeaderRead::kOk: break;
    case RecHeaderRead::kNoLock: return kFixLockFailed;
    case RecHeaderRead::kNoRead: return kFixIo;
    }
    size_ = file_.size();
    if (codec::get<H::RecordLength>(hdr_.data()) != rec_len_) {
        unlock();
        return kFixIo;
    }
    return kFixOk;
}

int RecFixFile::write_header() {
    return RecWriteHeaderUnlock(file_, hdr_.data(), H::kSize) ? kFixOk : kFixIo;
}

int RecFixFile::read_head(uint32_t a, uint8_t* head) {
    if (!valid(a)) size_ = file_.size();
    if (!valid(a) || !file_.read_at(a, head, S::kHead)) return kFixIo;
    return kFixOk;
}

int RecFixFile::write_head(uint32_t a, const uint8_t* head) {
    if (a < H::kSize || !file_.write_at(a, head, S::kHead)) return kFixIo;
    return kFixOk;
}

int RecFixFile::write_record(uint32_t a, const uint8_t* rec) {
    uint8_t* out = scratch_.get();
    std::memcpy(out, rec, rec_len_);
    key_.apply(out, rec_len_, kScramble);
    if (a < H::kSize || !file_.write_at(a + S::kHead, out, rec_len_)) return kFixIo;
    return kFixOk;
}

std::unique_ptr<RecFixFile> RecFixFile::create(StoreEnv& env, const std::string& path, uint16_t record_length,
                                               std::string_view password, int* err) {
    set_err(err, kFixOk);
    if (record_length == 0) {
        set_err(err, kFixCannotCreate);
        return nullptr;
    }
    std::unique_ptr<RecFixFile> f(new RecFixFile(env));
    if (!f->file_.create(path, false)) {
        set_err(err, kFixCannotCreate);
        return nullptr;
    }
    RecNewHeader(f->hdr_.data(), kRecFixSignature, kRecFixVersion, password, env);
    codec::put<H::RecordLength>(f->hdr_.data(), record_length);
    f->rec_len_ = record_length;
    f->scratch_ = PoolBlock(env.pool, record_length);
    if (!f->scratch_) {
        set_err(err, kFixNoMemory);
        return nullptr;
    }
    f->key_ = StoreDataKey(f->hdr_.data(), kStoreShape);
    if (!f->file_.write_at(0, f->hdr_.data(), H::kSize)) {
        set_err(err, kFixIo);
        return nullptr;
    }
    if (f->commit()) {
        set_err(err, kFixCannotOpen);
        return nullptr;
    }
    f->size_ = H::kSize;
    return f;
}

std::unique_ptr<RecFixFile> RecFixFile::open(StoreEnv& env, const std::string& path, std::string_view password,
                                             int* err) {
    set_err(err, kFixOk);
    std::unique_ptr<RecFixFile> f(new RecFixFile(env));
    if (!f->file_.open_shared(path, kOpenReadWrite, false)) {
        set_err(err, kFixCannotOpen);
        return nullptr;
    }
    switch (RecLockAndReadHeader(f->file_, f->hdr_.data(), H::kSize, env)) {
    case RecHeaderRead::kOk: f->unlock(); break;
    case RecHeaderRead::kNoLock: set_err(err, kFixLockFailed); return nullptr;
    case RecHeaderRead::kNoRead: set_err(err, kFixIo); return nullptr;
    }
    f->rec_len_ = static_cast<uint16_t>(codec::get<H::RecordLength>(f->hdr_.data()));
    if (StoreHeaderCheck(f->hdr_.data(), kStoreShape, kRecFixSignature, {kRecFixVersion}) != HeaderStatus::kOk ||
        f->rec_len_ == 0) {
        set_err(err, kFixBadSignature);
        return nullptr;
    }
    if (!RecPasswordOpens(f->hdr_.data(), password, env)) {
        set_err(err, kFixBadPassword);
        return nullptr;
    }
    f->scratch_ = PoolBlock(env.pool, f->rec_len_);
    if (!f->scratch_) {
        set_err(err, kFixNoMemory);
        return nullptr;
    }
    f->key_ = StoreDataKey(f->hdr_.data(), kStoreShape);
    f->size_ = f->file_.size();
    return f;
}

uint32_t RecFixFile::add(const uint8_t* rec) {
    if (read_only()) {
        err_ = kFixReadOnly;
        return 0;
    }
    if ((err_ = lock_header())) return 0;
    auto fail = [&](int e) {
        unlock();
        err_ = e;
        return 0u;
    };
    uint8_t head[S::kHead];
    uint32_t slot = 0;
    uint32_t free_head = field(H::FreeHead::offset);
    if (valid(free_head) && !read_head(free_head, head) && codec::get<S::Deleted>(head) == 1) {
        slot = free_head;
        uint32_t next = codec::get<S::Next>(head);
        set_field(H::FreeHead::offset, valid(next) && next != slot ? next : 0);
    } else {
        set_field(H::FreeHead::offset, 0);
        if (size_ < static_cast<int64_t>(H::kSize) || size_ + static_cast<int64_t>(slot_size()) > UINT32_MAX)
            return fail(kFixIo);
        slot = static_cast<uint32_t>(size_);
    }
    uint32_t old_last = field(H::Last::offset);
    if (!valid(old_last) || old_last == slot) old_last = 0;
    if (old_last) {
        uint8_t lh[S::kHead];
        if (int e = read_head(old_last, lh)) return fail(e);
        codec::put<S::Next>(lh, slot);
        if (int e = write_head(old_last, lh)) return fail(e);
    }
    std::memset(head, 0, sizeof head);
    codec::put<S::Prev>(head, old_last);
    if (int e = write_head(slot, head)) return fail(e);
    if (int e = write_record(slot, rec)) return fail(e);
    size_ = std::max<int64_t>(size_, static_cast<int64_t>(slot) + static_cast<int64_t>(slot_size()));
    set_field(H::Last::offset, slot);
    if (!valid(field(H::First::offset))) set_field(H::First::offset, slot);
    set_field(H::Count::offset, field(H::Count::offset) + 1);
    if ((err_ = write_header())) return 0;
    if ((err_ = commit())) return 0;
    return slot;
}

int RecFixFile::remove(uint32_t addr) {
    if (read_only()) return err_ = kFixReadOnly;
    if ((err_ = lock_header())) return err_;
    auto fail = [&](int e) {
        unlock();
        return err_ = e;
    };
    uint8_t head[S::kHead];
    if (int e = read_head(addr, head)) return fail(e);
    if (codec::get<S::Deleted>(head) != 0) return fail(kFixIo);  // not a record
    uint32_t next = codec::get<S::Next>(head);
    uint32_t prev = codec::get<S::Prev>(head);
    if (field(H::First::offset) == addr) set_field(H::First::offset, next);
    if (field(H::Last::offset) == addr) set_field(H::Last::offset, prev);
    if (valid(next) && next != addr) {
        uint8_t n[S::kHead];
        if (int e = read_head(next, n)) return fail(e);
        codec::put<S::Prev>(n, prev);
        if (int e = write_head(next, n)) return fail(e);
    }
    if (valid(prev) && prev != addr) {
        uint8_t p[S::kHead];
        if (int e = read_head(prev, p)) return fail(e);
        codec::put<S::Next>(p, next);
        if (int e = write_head(prev, p)) return fail(e);
    }
    std::memset(head, 0, sizeof head);
    codec::put<S::Next>(head, field(H::FreeHead::offset));
    codec::put<S::Deleted>(head, 1);
    if (int e = write_head(addr, head)) return fail(e);
    set_field(H::FreeHead::offset, addr);
    uint32_t count = field(H::Count::offset);
    if (count) set_field(H::Count::offset, count - 1);
    if ((err_ = write_header())) return err_;
    return err_ = commit();
}

int RecFixFile::rewrite(uint32_t addr, const uint8_t* rec) {
    if (read_only()) return err_ = kFixReadOnly;
    if (!valid(addr)) size_ = file_.size();
    if (!valid(addr) || write_record(addr, rec)) return err_ = kFixIo;
    return err_ = commit() ? kFixIo : kFixOk;
}

int RecFixFile::read(uint32_t addr, uint8_t* rec) {
    if (!valid(addr)) size_ = file_.size();
    if (!valid(addr) || !file_.read_at(addr + S::kHead, rec, rec_len_)) return err_ = kFixIo;
    key_.apply(rec, rec_len_, kUnscramble);
    return err_ = kFixOk;
}

uint32_t RecFixFile::query(size_t off) {
    if ((err_ = lock_header())) return 0;
    unlock();
    return field(off);
}
uint32_t RecFixFile::first() { return query(H::First::offset); }
uint32_t RecFixFile::last() { return query(H::Last::offset); }
uint32_t RecFixFile::count() { return query(H::Count::offset); }

uint32_t RecFixFile::next(uint32_t addr) {
    uint8_t h[S::kHead];
    return read_head(addr, h) ? 0 : codec::get<S::Next>(h);
}
uint32_t RecFixFile::prev(uint32_t addr) {
    uint8_t h[S::kHead];
    return read_head(addr, h) ? 0 : codec::get<S::Prev>(h);
}

std::unique_ptr<RecFixFile> RecFixCreate(StoreEnv& env, const std::string& path, uint16_t record_length,
                                         std::string_view password, int* err) {
    return RecFixFile::create(env, path, record_length, password, err);
}
std::unique_ptr<RecFixFile> RecFixOpen(StoreEnv& env, const std::string& path, std::string_view password, int* err) {
    return RecFixFile::open(env, path, password, err);
}
void RecFixClose(std::unique_ptr<RecFixFile>& f) { f.reset(); }

}  // namespace store
