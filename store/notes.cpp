// The notes file; the format is described in store/notes.h.
#include "store/notes.h"

#include <algorithm>
#include <cstring>

#include "store/lang.h"

namespace store {

namespace {
using H = NoteFileHeader;
using N = NoteBlockLayout;
}  // namespace

// The sum is taken in 64 bits, since an address near the top of the 32-bit range would wrap and
// seem to lie inside the file.
bool NoteStore::valid(uint32_t a) const {
    return a != kNoteNone && a >= H::kSize &&
           static_cast<int64_t>(a) + static_cast<int64_t>(kNoteBlockSize) <= size_;
}

// Bounds the chain walks, so that links running in a circle still come to an end. It is one more
// than the whole blocks in the file: a size of 580 gives 540 / 270 + 1 = 3.
uint64_t NoteStore::block_limit() const {
    return size_ > static_cast<int64_t>(H::kSize) ? static_cast<uint64_t>(size_ - H::kSize) / kNoteBlockSize + 1 : 1;
}

uint32_t NoteStore::free_head() const {
    return codec::get<H::FreeLow>(hdr_.data()) | (codec::get<H::FreeHigh>(hdr_.data()) << 16);
}

void NoteStore::set_free_head(uint32_t a) {
    codec::put<H::FreeLow>(hdr_.data(), a & 0xFFFF);
    codec::put<H::FreeHigh>(hdr_.data(), a >> 16);
}

// On kOk the header range stays locked, and hdr_ and size_ are fresh from the file. The caller
// must then release the lock, through write_header or by unlocking itself; on an error no lock is
// left.
Result NoteStore::lock_header() {
    if (!file_.is_open()) return Result::kIo;
    if (!StoreLockRange(file_, 0, H::kSize, env_.lock_wait)) return Result::kLocked;
    if (!file_.read_at(0, hdr_.data(), H::kSize)) {
        file_.unlock(0, H::kSize);
        return Result::kIo;
    }
    size_ = file_.size();
    return Result::kOk;
}

// Ends what lock_header began: the lock is released whether or not the write succeeds.
Result NoteStore::write_header() {
    bool ok = file_.write_at(0, hdr_.data(), H::kSize);
    file_.unlock(0, H::kSize);
    return ok ? Result::kOk : Result::kIo;
}

Result NoteStore::raw_read(uint32_t a, uint8_t* buf) {
    // The cached size may be out of date when the file has grown through another handle, so it is
    // read again before the address is refused.
    if (!valid(a)) size_ = file_.size();
    if (!valid(a)) return Result::kNotFound;
    if (!file_.read_at(a, buf, kNoteBlockSize)) return Result::kIo;
    key_.apply(buf, kNoteBlockSize, kUnscramble);
    if (codec::get<N::Next>(buf) == a) codec::put<N::Next>(buf, kNoteNone);
    return Result::kOk;
}

Result NoteStore::raw_write(uint32_t a, const uint8_t* buf) {
    // Scrambling works in place, so it is done on a copy and the caller's buffer stays readable.
    uint8_t out[kNoteBlockSize];
    std::memcpy(out, buf, sizeof out);
    key_.apply(out, sizeof out, kScramble);
    if (!file_.write_at(a, out, sizeof out)) return Result::kIo;
    // A write at the end extends the file; a write further in must not shrink the cached size.
    size_ = std::max<int64_t>(size_, static_cast<int64_t>(a) + static_cast<int64_t>(kNoteBlockSize));
    return file_.reopen() ? Result::kOk : Result::kIo;
}

Result NoteStore::create(StoreEnv& env, const std::string& base, std::string_view password,
                         std::unique_ptr<NoteStore>& out) {
    out.reset();
    std::unique_ptr<NoteStore> h(new NoteStore(env));
    if (!h->file_.create(base + ".NDT", false)) return Result::kIo;
    StoredPassword pw = StoreMakePassword(password, PasswordCase::kLanguage, &env.lang, env.builtin_key);
    StoreHeaderWrite(h->hdr_.data(), kNoteShape, kNoteSignature, pw, kNoteVersion);
    h->set_free_head(kNoteNone);
    // The key is derived from the header, so the password has to be stored in it first.
    h->key_ = StoreDataKey(h->hdr_.data(), kNoteShape);
    if (!h->file_.write_at(0, h->hdr_.data(), H::kSize) || !h->file_.reopen()) return Result::kIo;
    h->size_ = H::kSize;
    out = std::move(h);
    return Result::kOk;
}

Result NoteStore::open(StoreEnv& env, const std::string& base, std::string_view password,
                       std::unique_ptr<NoteStore>& out) {
    out.reset();
    std::unique_ptr<NoteStore> h(new NoteStore(env));
    if (!h->file_.open_shared(base + ".NDT", kOpenReadWrite, false)) return Result::kIo;
    // The lock is held just for the read, so the header is not taken in while another handle that
    // locks it is rewriting it.
    if (Result e = h->lock_header()) return e;
    h->file_.unlock(0, H::kSize);
    const uint8_t* hdr = h->hdr_.data();
    // The version is not checked: the notes file has only ever had one.
    if (!sig::check_signature(hdr, kNoteShape.sig_width, kNoteSignature)) return Result::kBadSignature;
    // The stored length is checked against the slot size before the password compare makes use of
    // the header.
    if (StorePasswordLength(hdr, kNoteShape) > kPasswordSlotSize) return Result::kDamaged;
    StoredPassword pw = StoreMakePassword(password, PasswordCase::kLanguage, &env.lang, env.builtin_key);
    if (!StorePasswordMatches(hdr, kNoteShape, pw)) return Result::kBadPassword;
    h->key_ = StoreDataKey(hdr, kNoteShape);
    out = std::move(h);
    return Result::kOk;
}

Result NoteStore::read_block(uint8_t* buf, uint32_t addr) {
    if (addr < H::kSize || addr == kNoteNone) return Result::kNotFound;
    return raw_read(addr, buf);
}

Result NoteStore::write_block(uint8_t* buf, uint32_t addr) {
    if (read_only()) return Result::kReadOnly;
    if (addr < H::kSize || addr == kNoteNone) return Result::kNotFound;
    // A block never claims more text than it holds.
    if (codec::get<N::Count>(buf) > N::Text::width) return Result::kBadArgument;
    // Changes the caller's buffer too: a block that names itself as next is turned into the last
    // of its chain.
    if (codec::get<N::Next>(buf) == addr) codec::put<N::Next>(buf, kNoteNone);
    return raw_write(addr, buf);
}

// Takes the head of the free list, or appends a zeroed block when the list is empty. In a new
// store the first block is at 40 and the next at 310. A recycled block keeps its old bytes in the
// file. addr is set only on success.
Result NoteStore::alloc_block(uint32_t& addr) {
    if (read_only()) return Result::kReadOnly;
    if (Result e = lock_header()) return e;
    uint32_t got = kNoteNone;
    uint32_t head = free_head();
    if (head != kNoteNone) {
        uint8_t b[kNoteBlockSize];
        // A Result tests false on kOk, so this branch is taken when the head could be read.
        // Otherwise the list is given up and the block comes from the end of the file.
        if (head >= H::kSize && !raw_read(head, b)) {
            got = head;
            uint32_t next = codec::get<N::Next>(b);
            set_free_head(next == head ? kNoteNone : next);
        } else {
            set_free_head(kNoteNone);
        }
    }
    if (got == kNoteNone) {
        // Block addresses have 32 bits and 0xFFFFFFFF means none, so the file may not grow that
        // far.
        if (size_ < static_cast<int64_t>(H::kSize) || size_ + static_cast<int64_t>(kNoteBlockSize) >= kNoteNone) {
            file_.unlock(0, H::kSize);
            return Result::kNoMemory;
        }
        got = static_cast<uint32_t>(size_);
        // A next field of 0 points into the header, which the walks treat as the end of a chain.
        uint8_t zero[kNoteBlockSize] = {};
        if (Result e = raw_write(got, zero)) {
            file_.unlock(0, H::kSize);
            return e;
        }
    }
    if (Result e = write_header()) return e;
    addr = got;
    return Result::kOk;
}

// Puts the whole chain in front of the free list. With the chain 40, 310 and an old head of 850,
// the head becomes 40 and block 310 leads on to 850.
Result NoteStore::free_chain(uint32_t first) {
    if (read_only()) return Result::kReadOnly;
    if (first < H::kSize || first == kNoteNone) return Result::kNotFound;
    if (Result e = lock_header()) return e;
    uint32_t old_head = free_head();
    if (first == old_head) {
        // Freed already: the list would come back to itself.
        file_.unlock(0, H::kSize);
        return Result::kNotFound;
    }
    set_free_head(first);
    if (Result e = write_header()) return e;
    // The chain's last readable block leads on to the old free list.
    uint8_t b[kNoteBlockSize];
    uint32_t at = first;
    if (raw_read(at, b)) return Result::kOk;
    uint64_t limit = block_limit();
    for (uint64_t steps = 0; steps < limit; ++steps) {
        uint32_t next = codec::get<N::Next>(b);
        // The next block is read into its own buffer, so that b still holds the last readable
        // block when the read fails; that block is written back below with its new link.
        uint8_t nb[kNoteBlockSize];
        if (next == kNoteNone || next == first || next < H::kSize || raw_read(next, nb)) break;
        at = next;
        std::memcpy(b, nb, sizeof b);
    }
    codec::put<N::Next>(b, old_head);
    return raw_write(at, b);
}

// Slides a window as long as the pattern over the text, byte by byte. The window outlives the
// change of block, so a "note" split into "no" and "te" across two blocks is found.
Result NoteStore::search(uint32_t first, std::string_view text) {
    if (text.size() > kNoteSearchMax) return Result::kBadArgument;
    std::string pattern(text);
    std::string window;
    uint8_t b[kNoteBlockSize];
    if (first < H::kSize) return Result::kNotFound;
    if (Result e = raw_read(first, b)) return e;
    uint64_t limit = block_limit();
    uint64_t steps = 0;
    size_t i = 0;
    for (;;) {
        // A stored count above 256 is cut to the text field, so the reads stay inside the block.
        size_t count = std::min<size_t>(codec::get<N::Count>(b), N::Text::width);
        if (i >= count) {
            uint32_t next = codec::get<N::Next>(b);
            if (++steps >= limit || next == kNoteNone || next < H::kSize || raw_read(next, b)) break;
            i = 0;
            continue;
        }
        window.push_back(static_cast<char>(b[N::Text::offset + i++]));
        if (window.size() > pattern.size()) window.erase(0, 1);
        if (window.size() == pattern.size() &&
            StoreStrCompareNoCase(env_.lang, window.c_str(), pattern.c_str()) == 0)
            return Result::kOk;
    }
    // An empty text is found in any notepad whose first block can be read, even one that holds no
    // characters.
    return pattern.empty() ? Result::kOk : Result::kNotFound;
}

}  // namespace store
