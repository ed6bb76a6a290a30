// Our record manager; its calls are described in dbconvert/recmgr/recmgr.h
// and its files in dbconvert/recmgr/format.h.
//
// Invariants of an open file: keyOrder is a permutation of the physical
// indexes sorted by key 0 (equal keys in physical order); keys holds each
// record's key at physical index x keySize; current and keyAt are -1 or
// inside their vectors, and when keyAt is not -1, keyOrder[keyAt] is
// current.
#include "dbconvert/recmgr/recmgr.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "store/file.h"

namespace recmgr {

namespace {
// lookup compares these four bytes before it reads the handle that follows them.
constexpr uint8_t kBlockMark[4] = {'R', 'M', 'P', 'B'};
constexpr size_t kBlockHandle = 4;

// The text of a buffer up to its first NUL, at most n bytes.
std::string text_of(const void* p, size_t n) {
    if (!p) return {};
    const auto* s = static_cast<const char*>(p);
    // strnlen stops at n, so a buffer without a NUL is not read past its end.
    return std::string(s, strnlen(s, n));
}
}  // namespace

// current is a physical index, keyAt a place in keyOrder. The keyed gets set both, while a step
// moves current and drops keyAt.
struct RecMgr::OpenFile {
    RmImage image;
    size_t keySize = 0;
    std::vector<uint8_t> keys;
    std::vector<uint32_t> keyOrder;
    int64_t current = -1;
    int64_t keyAt = -1;

    const uint8_t* keyOf(uint32_t index) const { return keys.data() + static_cast<size_t>(index) * keySize; }
    void checkPositions() const {
        assert(current >= -1 && current < static_cast<int64_t>(image.positions.size()));
        assert(keyAt == -1 || keyOrder[static_cast<size_t>(keyAt)] == current);
    }
};

// Constructor and destructor are defined here, where OpenFile is complete, because destroying the
// map's unique_ptrs needs the full type.
RecMgr::RecMgr() = default;
RecMgr::~RecMgr() = default;

bool RecMgr::start() {
    // nextHandle_ is not reset, so a position block from before a stop does not match a file
    // opened after the restart.
    active_ = true;
    return true;
}

int RecMgr::call(RmCall& c) {
    const int status = dispatch(c);
    // A call that fails has used no data, except a get into a short buffer.
    if (status != kRmOk && status != kRmDataBufferTooShort) c.dataLength = 0;
    return status;
}

int RecMgr::dispatch(RmCall& c) {
    // Comes before the switch, so even version and a second stop answer kRmInactive.
    if (!active_) return kRmInactive;
    switch (c.operation) {
    case kRmOpen: return open(c);
    case kRmClose: return close(c);
    case kRmGetNext: return getNext(c);
    case kRmGetGreaterOrEqual: return getGreaterOrEqual(c);
    case kRmGetPosition: return getPosition(c);
    case kRmStepNext: return stepNext(c);
    case kRmStop:
        files_.clear();
        active_ = false;
        return kRmOk;
    case kRmVersion: return version(c);
    default: return kRmInvalidOperation;
    }
}

RecMgr::OpenFile* RecMgr::lookup(const uint8_t* position) {
    // The block holds a number and no pointer, so a stale or foreign block simply finds nothing in
    // the map.
    if (!position || std::memcmp(position, kBlockMark, sizeof kBlockMark) != 0) return nullptr;
    auto it = files_.find(codec::get_u32(position, kBlockHandle));
    return it == files_.end() ? nullptr : it->second.get();
}

int RecMgr::open(RmCall& c) {
    if (!c.position) return kRmInvalidOperation;
    if (c.keyNumber != kRmReadOnlyMode) return kRmAccessDenied;
    // The NUL must lie within keyLength; otherwise the name could have been cut short and would
    // name another file.
    if (!c.key || c.keyLength == 0 || !std::memchr(c.key, 0, c.keyLength)) return kRmInvalidFileName;
    const std::string name = text_of(c.key, c.keyLength);
    if (name.empty()) return kRmInvalidFileName;
    if (files_.size() >= kRmMaxOpenFiles) return kRmTooManyFiles;

    store::StoreFile file = store::StoreFileOpenShared(name, store::kOpenRead, false);
    if (!file.is_open()) return kRmFileNotFound;
    const int64_t size = file.size();
    // Checked before the buffer is allocated; record positions are 32 bits wide.
    if (size < 0 || static_cast<uint64_t>(size) > UINT32_MAX) return kRmIoError;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and goes on to RmParse, which answers kNotOurs.
    if (!bytes.empty() && !file.read_at(0, bytes.data(), bytes.size())) return kRmIoError;
    file.close();

    // Until it is moved into files_, the local pointer owns the file, so each early return below
    // frees it and leaves the caller's block untouched.
    auto f = std::make_unique<OpenFile>();
    switch (RmParse(std::move(bytes), f->image)) {
    case RmParseResult::kOk: break;
    case RmParseResult::kNotOurs: return kRmNotOurFile;
    case RmParseResult::kDamaged: return kRmIoError;
    }
    const RmFileShape& shape = f->image.shape;
    // A file without an owner check opens whatever name the caller gives.
    if (shape.ownerCheck == kRmOwnerDigest) {
        const std::string owner = text_of(c.data, c.data ? c.dataLength : 0);
        if (owner.empty() || RmOwnerDigest(shape.salt, owner) != shape.digest) return kRmOwnerWrong;
    }

    // Key 0's order, built once.
    const size_t n = f->image.positions.size();
    f->keySize = shape.keySize();
    // Keys are packed without gaps: with 8-byte keys, record index 3 has its key at byte 24.
    f->keys.resize(n * f->keySize);
    for (size_t i = 0; i < n; ++i)
        RmRecordKey(shape, f->image.data(f->image.positions[i]), f->keys.data() + i * f->keySize);
    f->keyOrder.resize(n);
    for (size_t i = 0; i < n; ++i) f->keyOrder[i] = static_cast<uint32_t>(i);
    const OpenFile& of = *f;
    // The indexes start in physical order and the sort is stable, which is what keeps equal keys
    // in that order. A plain std::sort could hand out duplicates in any order.
    std::stable_sort(f->keyOrder.begin(), f->keyOrder.end(), [&](uint32_t a, uint32_t b) {
        return RmCompareKeys(of.image.shape, of.keyOf(a), of.keyOf(b)) < 0;
    });

    const uint32_t handle = nextHandle_++;
    std::memset(c.position, 0, kRmPositionBlockSize);
    std::memcpy(c.position, kBlockMark, sizeof kBlockMark);
    codec::put_u32(c.position, kBlockHandle, handle);
    files_.emplace(handle, std::move(f));
    return kRmOk;
}

int RecMgr::close(RmCall& c) {
    OpenFile* f = lookup(c.position);
    if (!f) return kRmFileNotOpen;
    // This destroys the OpenFile, so f must not be used from here on.
    files_.erase(codec::get_u32(c.position, kBlockHandle));
    // Without the mark, a second close with this block answers kRmFileNotOpen.
    std::memset(c.position, 0, kRmPositionBlockSize);
    return kRmOk;
}

namespace {
// Hands record index of f to the call: its key (when asked; the caller
// has checked the key buffer) and its bytes.
template <class File>
int give(RmCall& c, const File& f, uint32_t index, bool withKey) {
    // The key is copied before the data so that, when both are one buffer, the record is what
    // remains.
    if (withKey) std::memmove(c.key, f.keyOf(index), f.keySize);
    const uint32_t at = f.image.positions[index];
    const uint16_t length = f.image.length(at);
    // A null data buffer counts as no room. Records are at least one byte long, so that gives
    // kRmDataBufferTooShort.
    const uint16_t room = c.data ? c.dataLength : 0;
    const uint16_t copied = std::min(length, room);
    if (copied) std::memmove(c.data, f.image.data(at), copied);
    c.dataLength = copied;
    return copied < length ? kRmDataBufferTooShort : kRmOk;
}
}  // namespace

int RecMgr::getNext(RmCall& c) {
    OpenFile* f = lookup(c.position);
    if (!f) return kRmFileNotOpen;
    if (c.keyNumber != 0) return kRmInvalidKeyNumber;
    if (f->keyAt < 0) return kRmInvalidPositioning;
    // The refusals come before keyAt moves. At the end it stays on the last entry, so a repeated
    // call answers the end again.
    if (static_cast<size_t>(f->keyAt) + 1 >= f->keyOrder.size()) return kRmEndOfFile;
    if (!c.key || c.keyLength < f->keySize) return kRmKeyBufferTooShort;
    ++f->keyAt;
    f->current = f->keyOrder[static_cast<size_t>(f->keyAt)];
    f->checkPositions();
    return give(c, *f, static_cast<uint32_t>(f->current), true);
}

int RecMgr::getGreaterOrEqual(RmCall& c) {
    OpenFile* f = lookup(c.position);
    if (!f) return kRmFileNotOpen;
    if (c.keyNumber != 0) return kRmInvalidKeyNumber;
    if (!c.key || c.keyLength < f->keySize) return kRmKeyBufferTooShort;
    // Exactly keySize bytes are taken, however long the caller's key buffer is.
    std::vector<uint8_t> wanted(static_cast<const uint8_t*>(c.key), static_cast<const uint8_t*>(c.key) + f->keySize);
    // The comparison must be the one that sorted keyOrder. Among equal keys the search stops at
    // the first, which is the earliest in physical order.
    auto it = std::lower_bound(f->keyOrder.begin(), f->keyOrder.end(), wanted.data(),
                               [&](uint32_t index, const uint8_t* key) {
                                   return RmCompareKeys(f->image.shape, f->keyOf(index), key) < 0;
                               });
    // A search that finds nothing leaves the previous position as it was.
    if (it == f->keyOrder.end()) return kRmEndOfFile;
    f->keyAt = it - f->keyOrder.begin();
    f->current = *it;
    f->checkPositions();
    return give(c, *f, *it, true);
}

int RecMgr::getPosition(RmCall& c) {
    OpenFile* f = lookup(c.position);
    if (!f) return kRmFileNotOpen;
    if (f->current < 0) return kRmInvalidPositioning;
    if (!c.data || c.dataLength < 4) {
        // Set here because call() leaves dataLength alone for this status.
        c.dataLength = 0;
        return kRmDataBufferTooShort;
    }
    codec::put_u32(static_cast<uint8_t*>(c.data), 0, f->image.positions[static_cast<size_t>(f->current)]);
    c.dataLength = 4;
    return kRmOk;
}

int RecMgr::stepNext(RmCall& c) {
    OpenFile* f = lookup(c.position);
    if (!f) return kRmFileNotOpen;
    // With no current record this is -1 + 1 = 0, the first record. After a keyed get, the step
    // goes on from that record's physical place.
    const int64_t next = f->current + 1;
    if (next >= static_cast<int64_t>(f->image.positions.size())) return kRmEndOfFile;
    f->current = next;
    // keyOrder[keyAt] would no longer be current, so the key path is dropped and get next is
    // refused until another keyed get.
    f->keyAt = -1;
    f->checkPositions();
    // The position has already moved, so a short buffer does not make the next step repeat this
    // record.
    return give(c, *f, static_cast<uint32_t>(next), false);
}

int RecMgr::version(RmCall& c) {
    if (!c.data || c.dataLength < kRmVersionSize) {
        c.dataLength = 0;
        return kRmDataBufferTooShort;
    }
    auto* p = static_cast<uint8_t*>(c.data);
    // Needs no open file. The five bytes come out as 6, 0, 0, 0, 'N'.
    codec::put_u16(p, 0, kRmOurVersion);
    codec::put_u16(p, 2, kRmOurRevision);
    p[4] = 'N';
    c.dataLength = kRmVersionSize;
    return kRmOk;
}

}  // namespace recmgr
