// The link store's logic over a LinkFile; the format is described in
// linkstore.h.
#include "platform/cvnlink/linkstore.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "common/signature.h"

namespace cvnlink {
namespace {

// Keeps links in fixed-size slots behind a header and runs each operation as one cycle under the
// file lock. Apart from creating an empty store, a LinkStore method has Load read and check the
// whole file into an Image, scans that copy, and sends changes to the file as small writes before
// the lock is released. No image is kept between calls, so a slot number is only good while the
// lock is held. Changes need the exclusive lock; searching and counting use the shared one.
int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Compares two text fields without regard to ASCII case. Bytes behind the common NUL are ignored,
// so "AB", NUL, "x" equals "ab", NUL, "y"; fields that fill the width without a NUL are equal when
// all their bytes agree.
bool SameText(const uint8_t* a, const uint8_t* b, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

bool EmptyText(const uint8_t* p) { return p[0] == 0; }

bool Terminated(const uint8_t* p, size_t width) { return std::memchr(p, 0, width) != nullptr; }

template <class F>
uint32_t U(const uint8_t* p) { return codec::get<F>(p); }

// Copies a record with its two texts NUL-padded behind their first NUL, so
// stored records carry no stray bytes.
void Normalise(const uint8_t* in, uint8_t* out) {
    std::memcpy(out, in, LinkRecord::kSize);
    // For example, "AB", a NUL and six leftover bytes become "AB" and seven zeros.
    for (size_t off : {LinkRecord::DbName::offset, LinkRecord::Owner::offset}) {
        bool nul = false;
        for (size_t i = 0; i < 9; ++i) {
            if (nul) out[off + i] = 0;
            else if (out[off + i] == 0) nul = true;
        }
        out[off + 8] = 0;
    }
}

// Holds the file lock for a scope. The destructor unlocks only after a successful Lock, and
// copying is barred because a copy would unlock a second time.
class Locked {
public:
    Locked(LinkFile& f, bool exclusive) : f_(f), ok_(f.Lock(exclusive)) {}
    ~Locked() {
        if (ok_) f_.Unlock();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    bool ok() const { return ok_; }

private:
    LinkFile& f_;
    bool ok_;
};

}  // namespace

// Equality over all eight fields, with text case ignored. Add uses it to spot duplicates and
// Delete to pick the slot; since stray bytes behind a NUL don't count, Delete needs no normalised
// record.
bool SameLink(const uint8_t a[LinkRecord::kSize], const uint8_t b[LinkRecord::kSize]) {
    if (!SameText(a + LinkRecord::DbName::offset, b + LinkRecord::DbName::offset, 9)) return false;
    if (!SameText(a + LinkRecord::Owner::offset, b + LinkRecord::Owner::offset, 9)) return false;
    return U<LinkRecord::RecordId>(a) == U<LinkRecord::RecordId>(b) &&
           U<LinkRecord::ContactId>(a) == U<LinkRecord::ContactId>(b) &&
           U<LinkRecord::Kind>(a) == U<LinkRecord::Kind>(b) &&
           U<LinkRecord::ItemRecord>(a) == U<LinkRecord::ItemRecord>(b) &&
           U<LinkRecord::Date>(a) == U<LinkRecord::Date>(b) && U<LinkRecord::Start>(a) == U<LinkRecord::Start>(b);
}

// Tests a stored link against a partly filled key; an empty owner matches any owner. Mode 1 then
// compares item kind and record number alone. Other modes need a non-zero record identity, while
// an empty database name, contact 0 or date 0 matches anything: a key with record 7 and the rest
// zero finds any link of record 7.
bool Matches(const uint8_t key[LinkRecord::kSize], const uint8_t rec[LinkRecord::kSize], int mode) {
    const uint8_t* key_owner = key + LinkRecord::Owner::offset;
    if (!EmptyText(key_owner) && !SameText(key_owner, rec + LinkRecord::Owner::offset, 9)) return false;
    if (mode == 1) {
        return U<LinkRecord::Kind>(key) == U<LinkRecord::Kind>(rec) &&
               U<LinkRecord::ItemRecord>(key) == U<LinkRecord::ItemRecord>(rec);
    }
    uint32_t record = U<LinkRecord::RecordId>(key);
    if (record == 0 || record != U<LinkRecord::RecordId>(rec)) return false;
    const uint8_t* key_db = key + LinkRecord::DbName::offset;
    if (!EmptyText(key_db) && !SameText(key_db, rec + LinkRecord::DbName::offset, 9)) return false;
    uint32_t contact = U<LinkRecord::ContactId>(key);
    if (contact != 0 && contact != U<LinkRecord::ContactId>(rec)) return false;
    uint32_t date = U<LinkRecord::Date>(key);
    if (date != 0 && date != U<LinkRecord::Date>(rec)) return false;
    return true;
}

std::string StoreFileName(const std::string& path, size_t max_path) {
    if (path.empty()) return {};
    size_t last = path.find_last_of("\\/:");
    // The dot is looked for only in the last part: "S:\OFFICE.1\CORVANE" still gets ".LNK", while
    // "S:\OFFICE\A.DAT" stays as it is.
    size_t base = last == std::string::npos ? 0 : last + 1;
    std::string name = path;
    if (path.find('.', base) == std::string::npos) name += ".LNK";
    // The extra one is the NUL: with a limit of 260, a name of 259 characters passes and one of
    // 260 gives an empty result.
    if (name.size() + 1 > max_path) return {};
    return name;
}

// The whole store as read under a lock.
struct LinkStore::Image {
    uint32_t slots = 0;
    uint32_t live = 0;  // slots in use
    std::vector<uint8_t> bytes;  // slots * Slot::kSize
};

// The caller must hold the lock, or a writer could change the file between these reads.
Result LinkStore::Load(Image* image) {
    uint8_t h[StoreHeader::kSize];
    uint64_t size = 0;
    if (!file_->Size(&size)) return Result::kIoError;
    if (size < StoreHeader::kSize || !file_->ReadAt(0, h, sizeof h)) return Result::kDamaged;
    if (!sig::check_signature(h, sig::kSignatureSize, kSignature) || codec::get<StoreHeader::Version>(h) != kVersion)
        return Result::kDamaged;
    image->slots = codec::get<StoreHeader::Slots>(h);
    if (image->slots > kMaxSlots) return Result::kDamaged;
    uint64_t need = StoreHeader::kSize + static_cast<uint64_t>(image->slots) * Slot::kSize;
    // The file may be longer than the header says, but not shorter. Checking this before the
    // resize also keeps a damaged count from asking for more memory than the file's own size.
    if (need > size) return Result::kDamaged;
    image->bytes.resize(static_cast<size_t>(image->slots) * Slot::kSize);
    if (!image->bytes.empty() && !file_->ReadAt(StoreHeader::kSize, image->bytes.data(), image->bytes.size()))
        return Result::kIoError;
    uint32_t used = 0;
    for (uint32_t i = 0; i < image->slots; ++i) {
        uint32_t state = codec::get<Slot::State>(image->bytes.data() + static_cast<size_t>(i) * Slot::kSize);
        if (state > 1) return Result::kDamaged;
        // State is 0 or 1 here, so the sum counts the slots in use.
        used += state;
    }
    image->live = used;
    return Result::kOk;
}

Result LinkStore::Open() {
    Locked lock(*file_, false);
    if (!lock.ok()) return Result::kIoError;
    Image image;
    return Load(&image);
}

Result LinkStore::Create() {
    Locked lock(*file_, true);
    if (!lock.ok()) return Result::kIoError;
    uint64_t size = 0;
    if (!file_->Size(&size)) return Result::kIoError;
    // When two programs create the store at once, the exclusive lock makes the second wait, find
    // the header the first has written and check it instead of writing its own.
    if (size > 0) {
        Image image;
        return Load(&image);
    }
    uint8_t h[StoreHeader::kSize] = {};
    sig::write_plain_header(h, kSignature, kVersion);
    codec::put<StoreHeader::Slots>(h, 0);
    if (!file_->WriteAt(0, h, sizeof h) || !file_->Flush()) return Result::kIoError;
    return Result::kOk;
}

Result LinkStore::Add(const uint8_t record[LinkRecord::kSize]) {
    if (!Terminated(record + LinkRecord::DbName::offset, LinkRecord::DbName::width) ||
        !Terminated(record + LinkRecord::Owner::offset, LinkRecord::Owner::width))
        return Result::kBadRecord;
    Locked lock(*file_, true);
    if (!lock.ok()) return Result::kIoError;
    Image image;
    Result r = Load(&image);
    if (r != Result::kOk) return r;
    uint8_t clean[LinkRecord::kSize];
    Normalise(record, clean);
    // The value image.slots means no free slot was found. With states 1, 0, 1 this becomes 1 and
    // the count stays 3; with three slots in use it stays 3 and the count grows to 4. The loop
    // goes on past a free slot because an equal link may follow.
    uint32_t free_slot = image.slots;
    for (uint32_t i = 0; i < image.slots; ++i) {
        const uint8_t* slot = image.bytes.data() + static_cast<size_t>(i) * Slot::kSize;
        if (codec::get<Slot::State>(slot) == 0) {
            if (free_slot == image.slots) free_slot = i;
        } else if (SameLink(slot + Slot::Record::offset, clean)) {
            return Result::kOk;
        }
    }
    if (free_slot == image.slots && image.slots >= kMaxSlots) return Result::kIoError;
    uint8_t slot[Slot::kSize];
    codec::put<Slot::State>(slot, 1);
    std::memcpy(slot + Slot::Record::offset, clean, LinkRecord::kSize);
    uint64_t at = StoreHeader::kSize + static_cast<uint64_t>(free_slot) * Slot::kSize;
    if (!file_->WriteAt(at, slot, sizeof slot)) return Result::kIoError;
    // The slot is written before the count: if the count can't be written, the header still
    // describes the old slots and Load ignores the extra bytes.
    if (free_slot == image.slots) {
        uint8_t count[4];
        codec::put_u32(count, 0, image.slots + 1);
        if (!file_->WriteAt(StoreHeader::Slots::offset, count, sizeof count)) return Result::kIoError;
    }
    if (!file_->Flush()) return Result::kIoError;
    return Result::kOk;
}

Result LinkStore::Find(const uint8_t key[LinkRecord::kSize], int mode, uint8_t out[LinkRecord::kSize]) {
    Locked lock(*file_, false);
    if (!lock.ok()) return Result::kIoError;
    Image image;
    Result r = Load(&image);
    if (r != Result::kOk) return r;
    // Slot order decides which match comes first; as Add reuses freed slots, that need not be the
    // oldest link.
    for (uint32_t i = 0; i < image.slots; ++i) {
        const uint8_t* slot = image.bytes.data() + static_cast<size_t>(i) * Slot::kSize;
        if (codec::get<Slot::State>(slot) == 1 && Matches(key, slot + Slot::Record::offset, mode)) {
            std::memcpy(out, slot + Slot::Record::offset, LinkRecord::kSize);
            return Result::kOk;
        }
    }
    return Result::kNotFound;
}

Result LinkStore::Delete(const uint8_t record[LinkRecord::kSize]) {
    Locked lock(*file_, true);
    if (!lock.ok()) return Result::kIoError;
    Image image;
    Result r = Load(&image);
    if (r != Result::kOk) return r;
    for (uint32_t i = 0; i < image.slots; ++i) {
        const uint8_t* slot = image.bytes.data() + static_cast<size_t>(i) * Slot::kSize;
        if (codec::get<Slot::State>(slot) == 1 && SameLink(slot + Slot::Record::offset, record)) {
            // Only the state is cleared; the record's bytes stay until Add reuses the slot. One
            // removal is enough because Add stores no equal link twice.
            uint8_t state[2] = {0, 0};
            uint64_t at = StoreHeader::kSize + static_cast<uint64_t>(i) * Slot::kSize;
            assert(image.live > 0);
            if (!file_->WriteAt(at, state, sizeof state) || !file_->Flush()) return Result::kIoError;
            return Result::kOk;
        }
    }
    return Result::kNotFound;
}

Result LinkStore::Count(uint32_t* live) {
    Locked lock(*file_, false);
    if (!lock.ok()) return Result::kIoError;
    Image image;
    Result r = Load(&image);
    if (r == Result::kOk) *live = image.live;
    return r;
}

}  // namespace cvnlink
