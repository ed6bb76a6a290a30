/*
 * Saves the old bytes of files about to be changed, so that an interrupted change can be undone. A
 * Journal does this step by step: begin() writes the header and target table, protect() appends
 * old bytes and then recounts them in the header, and commit() or abandon() ends the change.
 * Stage() and Clear() write the same format for a change whose images are known in advance. Both
 * kinds are undone by RollBack(), which trusts only what ReadHead() accepts. Throughout, the order
 * of writes and syncs decides what a crash leaves behind.
 */
#include "common/journal.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "common/bytecodec.h"

namespace journal {

namespace {

constexpr char kMagic[8] = {'C', 'V', 'N', 'J', 'R', 'N', 'L', '1'};
constexpr uint32_t kImageMagic = 0x474D494A;  // "JIMG"
constexpr uint32_t kVersion = 1;

struct Head {
    using Magic = codec::Field<0, 8>;
    using Version = codec::Field<8, 4>;
    using Targets = codec::Field<12, 4>;
    using Images = codec::Field<16, 4>;
    using Crc = codec::Field<24, 4>;
    using Counter = codec::Field<28, 4>;
    // Bytes 20 to 23 have no field; the writers leave them zero, and they still fall under the
    // header CRC, which covers the first 24 bytes. The counter at 28 lies outside it.
    static constexpr size_t kSize = 32;
};
// Ties the private layout to the public constant that callers may use to size their reads.
static_assert(Head::kSize == Journal::kHeaderSize);

struct ImageHead {
    using Magic = codec::Field<0, 4>;
    using Id = codec::Field<4, 4>;
    using Offset = codec::Field<8, 8>;
    using Length = codec::Field<16, 4>;
    using Crc = codec::Field<20, 4>;
    static constexpr size_t kSize = codec::end_of<Crc>;
};
static_assert(ImageHead::kSize == Journal::kImageHeadSize);

// Low word first. The high word is widened before the shift, since shifting a 32-bit value by 32
// is undefined: 0x100000005 is stored as the words 5 and 1.
uint64_t get_u64(const uint8_t* p, size_t off) {
    return codec::get_u32(p, off) | (static_cast<uint64_t>(codec::get_u32(p, off + 4)) << 32);
}
void put_u64(uint8_t* p, size_t off, uint64_t v) {
    codec::put_u32(p, off, static_cast<uint32_t>(v));
    codec::put_u32(p, off + 4, static_cast<uint32_t>(v >> 32));
}

// Eight tables of the reflected CRC-32 (polynomial 0xEDB88320): table 0 is
// the byte-wise one, table k advances a byte by k more bytes of zeros, so
// eight bytes are taken per step.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Built on the first call and shared afterwards; the language makes the initialisation of a local
// static run once, even with several threads.
const CrcTables& Tables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Each table follows from the one before it by pushing one more zero byte through table 0,
        // so table 0 must be complete first.
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
        return t;
    }();
    return tables;
}

// Header and target table as read from a journal file.
struct Parsed {
    std::vector<std::pair<uint32_t, uint64_t>> targets;
    uint32_t images = 0;
    uint64_t end = 0;  // first byte after the table
};

// Neither kEmpty nor kIncomplete leaves anything to undo, but kIncomplete means there are bytes in
// the journal that RollBack still has to cut.
enum class Parse { kEmpty, kIncomplete, kOk };

// Fills *out only after the CRC over header and table has matched, so a caller never sees targets
// from a half-written header. A cleared header fails at the magic and comes back as kIncomplete.
Parse ReadHead(File& j, Parsed* out) {
    int64_t size = j.size();
    if (size <= 0) return Parse::kEmpty;
    uint8_t h[Head::kSize];
    if (static_cast<uint64_t>(size) < Head::kSize || !j.read_at(0, h, sizeof h)) return Parse::kIncomplete;
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0 || codec::get<Head::Version>(h) != kVersion)
        return Parse::kIncomplete;
    uint32_t t = codec::get<Head::Targets>(h);
    // The count is bounded before it sizes anything: at most 64 entries, so the table is at most
    // 768 bytes even when the header holds garbage.
    if (t == 0 || t > Journal::kMaxTargets) return Parse::kIncomplete;
    size_t tableSize = t * Journal::kTargetEntrySize;
    if (static_cast<uint64_t>(size) < Head::kSize + tableSize) return Parse::kIncomplete;
    std::vector<uint8_t> table(tableSize);
    if (!j.read_at(Head::kSize, table.data(), table.size())) return Parse::kIncomplete;
    // The CRC of the first 24 header bytes seeds the CRC of the table, so one value covers both
    // although the stored CRC and the counter lie between them.
    uint32_t crc = Crc32(table.data(), table.size(), Crc32(h, 24));
    if (crc != codec::get<Head::Crc>(h)) return Parse::kIncomplete;
    for (uint32_t i = 0; i < t; ++i)
        out->targets.emplace_back(codec::get_u32(table.data(), i * 12), get_u64(table.data(), i * 12 + 4));
    out->images = codec::get<Head::Images>(h);
    out->end = Head::kSize + tableSize;
    return Parse::kOk;
}

}  // namespace

// Inverting on entry and on exit makes calls chain: Crc32(b, nb, Crc32(a, na)) equals the CRC of a
// followed by b.
uint32_t Crc32(const void* data, size_t n, uint32_t crc) {
    const CrcTables& t = Tables();
    const auto* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (; n >= 8; n -= 8, p += 8) {
        // The running CRC is folded into the first four bytes only. The first byte has seven more
        // behind it in this step and so uses table 7, the last uses table 0.
        uint32_t lo = crc ^ codec::get_u32(p, 0), hi = codec::get_u32(p, 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    // Takes the 0 to 7 bytes left over; 20 bytes make two steps of eight and four single ones
    // here.
    for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

Journal::Entry* Journal::find(uint32_t id) {
    for (Entry& e : targets_)
        if (e.id == id) return &e;
    return nullptr;
}

// Rewrites header and table as a whole from targets_ and images_. begin() calls it once and
// protect() after each image, so the count on disk follows images_. The change counter stays 0.
Result Journal::writeHeader() {
    std::vector<uint8_t> buf(Head::kSize + targets_.size() * kTargetEntrySize, 0);
    std::memcpy(buf.data(), kMagic, sizeof kMagic);
    codec::put<Head::Version>(buf.data(), kVersion);
    codec::put<Head::Targets>(buf.data(), static_cast<uint32_t>(targets_.size()));
    codec::put<Head::Images>(buf.data(), images_);
    for (size_t i = 0; i < targets_.size(); ++i) {
        codec::put_u32(buf.data(), Head::kSize + i * 12, targets_[i].id);
        put_u64(buf.data(), Head::kSize + i * 12 + 4, targets_[i].size);
    }
    uint32_t crc = Crc32(buf.data() + Head::kSize, buf.size() - Head::kSize, Crc32(buf.data(), 24));
    codec::put<Head::Crc>(buf.data(), crc);
    if (!j_.write_at(0, buf.data(), buf.size()) || !j_.sync()) return Result::kIo;
    return Result::kOk;
}

Result Journal::begin(const std::vector<Target>& targets) {
    assert(!active_);
    if (targets.empty() || targets.size() > kMaxTargets) return Result::kArgument;
    // Cutting a hot journal would destroy the only copy of the old bytes, so it has to be rolled
    // back before a new change begins.
    if (IsHot(j_)) return Result::kArgument;
    targets_.clear();
    images_ = 0;
    for (const Target& t : targets) {
        if (t.file == nullptr || find(t.id) != nullptr) return Result::kArgument;
        // This size is the reference for the whole change: protect() saves nothing beyond it, and
        // a rollback cuts the file back to it.
        int64_t s = t.file->size();
        if (s < 0) return Result::kIo;
        targets_.push_back({t.id, t.file, static_cast<uint64_t>(s)});
    }
    // An empty journal (the state after every commit) needs no cut.
    int64_t js = j_.size();
    // A journal emptied by Clear() keeps its length, so it passes the hot test above but still has
    // bytes to cut.
    if (js < 0 || (js > 0 && !j_.truncate(0))) return Result::kIo;
    Result r = writeHeader();
    if (r != Result::kOk) return r;
    // The first image goes right behind the table; with two targets that is 32 + 24 = 56.
    end_ = Head::kSize + targets_.size() * kTargetEntrySize;
    active_ = true;
    return Result::kOk;
}

Result Journal::protect(uint32_t id, uint64_t off, uint64_t n) {
    assert(active_);
    Entry* e = find(id);
    if (e == nullptr) return Result::kArgument;
    // Bytes past the old size need no image, because a rollback cuts them off. With size 100,
    // offset 90 and n 20, the next line leaves 10 bytes to save; at offset 100 there are none.
    if (off >= e->size || n == 0) return Result::kOk;
    n = std::min<uint64_t>(n, e->size - off);
    while (n > 0) {
        // Long ranges become several images, each synced and counted on its own; this also bounds
        // the buffer to 16 MiB plus the image head.
        uint32_t len = static_cast<uint32_t>(std::min<uint64_t>(n, kMaxImage));
        std::vector<uint8_t> buf(ImageHead::kSize + len);
        if (!e->file->read_at(off, buf.data() + ImageHead::kSize, len)) return Result::kIo;
        codec::put<ImageHead::Magic>(buf.data(), kImageMagic);
        codec::put<ImageHead::Id>(buf.data(), id);
        put_u64(buf.data(), ImageHead::Offset::offset, off);
        codec::put<ImageHead::Length>(buf.data(), len);
        codec::put<ImageHead::Crc>(buf.data(), Crc32(buf.data() + ImageHead::kSize, len));
        // The image must be on disk before the header counts it; otherwise a crash could leave a
        // count that includes an image never fully written.
        if (!j_.write_at(end_, buf.data(), buf.size()) || !j_.sync()) return Result::kIo;
        // Moves only after a successful append, so a failed one is overwritten by the next image.
        end_ += buf.size();
        ++images_;
        Result r = writeHeader();
        if (r != Result::kOk) return r;
        off += len;
        n -= len;
    }
    return Result::kOk;
}

Result Journal::commit() {
    assert(active_);
    // The targets go to disk first. Were the journal cut earlier, a crash could leave half-written
    // targets and nothing to restore them from.
    for (Entry& e : targets_)
        if (!e.file->sync()) return Result::kIo;
    if (!j_.truncate(0) || !j_.sync()) return Result::kIo;
    active_ = false;
    return Result::kOk;
}

Result Journal::abandon() {
    assert(active_);
    // Reads the change back from the journal file itself, just as recovery after a crash does;
    // only the files come from this object. If it fails, the change stays active.
    Result r = RollBack(j_, [this](uint32_t id) -> File* {
        Entry* e = find(id);
        return e ? e->file : nullptr;
    });
    if (r == Result::kOk) active_ = false;
    return r;
}

bool IsHot(File& journalFile) {
    Parsed p;
    return ReadHead(journalFile, &p) == Parse::kOk;
}

// Looks at the magic alone, so true does not yet mean hot: the version, the counts and the CRC are
// left to ReadHead().
bool HeaderWritten(File& j) {
    uint8_t m[sizeof kMagic];
    return j.read_at(0, m, sizeof m) && std::memcmp(m, kMagic, sizeof kMagic) == 0;
}

// The two results need different lengths: the magic takes 8 bytes, the counter all 32. After
// Clear(), written is false while the counter still carries its value.
void PeekHeader(const uint8_t* bytes, size_t n, bool* written, uint32_t* counter) {
    *written = n >= sizeof kMagic && std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
    *counter = n >= Head::kSize ? codec::get<Head::Counter>(bytes) : 0;
}

Result RollBack(File& j, const std::function<File*(uint32_t)>& resolve) {
    Parsed p;
    Parse state = ReadHead(j, &p);
    if (state == Parse::kEmpty) return Result::kOk;
    if (state == Parse::kIncomplete) {
        // Nothing was written to a target before the header stood.
        return j.truncate(0) && j.sync() ? Result::kOk : Result::kIo;
    }
    std::vector<std::pair<File*, uint64_t>> files;
    // Every target has to resolve before any file is touched; one unknown id ends the rollback
    // with journal and targets unchanged.
    for (auto& [id, size] : p.targets) {
        File* f = resolve(id);
        if (f == nullptr) return Result::kDamaged;
        files.emplace_back(f, size);
    }
    auto targetOf = [&](uint32_t id) -> size_t {
        for (size_t i = 0; i < p.targets.size(); ++i)
            if (p.targets[i].first == id) return i;
        // One past the last index stands for "not found"; files and p.targets have equal length
        // here, and the check below tests for it before indexing.
        return files.size();
    };
    int64_t jsize = j.size();
    if (jsize < 0) return Result::kIo;
    // Every image is checked before the first is written back.
    struct Found {
        uint64_t pos;  // of its data in the journal
        size_t target;
        uint64_t off;
        uint32_t len;
        uint32_t crc;
    };
    std::vector<Found> found;
    std::vector<uint8_t> data;
    uint64_t pos = p.end;
    for (uint32_t i = 0; i < p.images; ++i) {
        uint8_t h[ImageHead::kSize];
        // The loop follows the header's count, not the file's length, so an appended but uncounted
        // image is ignored, while a counted one that does not fit is damage.
        if (pos + ImageHead::kSize > static_cast<uint64_t>(jsize) || !j.read_at(pos, h, sizeof h))
            return Result::kDamaged;
        uint32_t len = codec::get<ImageHead::Length>(h);
        uint64_t off = get_u64(h, ImageHead::Offset::offset);
        size_t t = targetOf(codec::get<ImageHead::Id>(h));
        // The order of these tests matters: the target index is checked before files[t] is read,
        // and the offset before it is subtracted from the size, which would otherwise wrap.
        if (codec::get<ImageHead::Magic>(h) != kImageMagic || len == 0 || len > Journal::kMaxImage ||
            t == files.size() || off > files[t].second || len > files[t].second - off ||
            pos + ImageHead::kSize + len > static_cast<uint64_t>(jsize))
            return Result::kDamaged;
        data.resize(len);
        if (!j.read_at(pos + ImageHead::kSize, data.data(), len)) return Result::kIo;
        if (Crc32(data.data(), len) != codec::get<ImageHead::Crc>(h)) return Result::kDamaged;
        // Only the position and description are kept, not the data, so memory holds one image at a
        // time, at most 16 MiB.
        found.push_back({pos + ImageHead::kSize, t, off, len, codec::get<ImageHead::Crc>(h)});
        pos += ImageHead::kSize + len;
    }
    // Last first: of two images of one range the earlier holds what was
    // there before the change.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const Found& f = *it;
        // Say a range held A, was saved, became B and was saved again: writing back B and then A
        // ends with A.
        data.resize(f.len);
        if (!j.read_at(f.pos, data.data(), f.len)) return Result::kIo;
        if (Crc32(data.data(), f.len) != f.crc) return Result::kDamaged;
        if (!files[f.target].first->write_at(f.off, data.data(), f.len)) return Result::kIo;
    }
    for (auto& [f, size] : files) {
        int64_t now = f->size();
        if (now < 0) return Result::kIo;
        // Only files that grew are cut; this removes what the change appended, for which no image
        // exists.
        if (static_cast<uint64_t>(now) > size && !f->truncate(size)) return Result::kIo;
        if (!f->sync()) return Result::kIo;
    }
    // Cut last, after every target is synced. A crash before this point leaves the journal hot,
    // and the next rollback writes the same bytes again.
    return j.truncate(0) && j.sync() ? Result::kOk : Result::kIo;
}

Result Stage(File& j, const std::vector<TargetSize>& targets, const std::vector<Image>& images, bool sync,
             uint32_t counter) {
    if (targets.empty() || targets.size() > Journal::kMaxTargets) return Result::kArgument;
    size_t tableSize = targets.size() * Journal::kTargetEntrySize;
    size_t total = Head::kSize + tableSize;
    uint32_t count = 0;
    for (const Image& im : images) {
        const TargetSize* t = nullptr;
        // Applies the same bounds that RollBack() checks on reading, so that a staged image is not
        // later reported as damage.
        for (const TargetSize& c : targets)
            if (c.id == im.id) t = &c;
        if (t == nullptr || im.length == 0 || im.offset > t->size || im.length > t->size - im.offset)
            return Result::kArgument;
        // Rounds up: an image of 40 MiB makes three pieces of 16, 16 and 8 MiB, each with its own
        // head. The count in the header is of pieces, not of images passed in.
        size_t pieces = (im.length + Journal::kMaxImage - 1) / Journal::kMaxImage;
        total += pieces * ImageHead::kSize + im.length;
        count += static_cast<uint32_t>(pieces);
    }
    std::vector<uint8_t> buf(total, 0);
    uint8_t* table = buf.data() + Head::kSize;
    for (size_t i = 0; i < targets.size(); ++i) {
        codec::put_u32(table, i * Journal::kTargetEntrySize, targets[i].id);
        put_u64(table, i * Journal::kTargetEntrySize + 4, targets[i].size);
    }
    size_t at = Head::kSize + tableSize;
    for (const Image& im : images) {
        for (size_t done = 0; done < im.length;) {
            uint32_t len = static_cast<uint32_t>(std::min<size_t>(im.length - done, Journal::kMaxImage));
            uint8_t* h = buf.data() + at;
            std::memcpy(h + ImageHead::kSize, im.data + done, len);
            codec::put<ImageHead::Magic>(h, kImageMagic);
            codec::put<ImageHead::Id>(h, im.id);
            put_u64(h, ImageHead::Offset::offset, im.offset + done);
            codec::put<ImageHead::Length>(h, len);
            codec::put<ImageHead::Crc>(h, Crc32(h + ImageHead::kSize, len));
            at += ImageHead::kSize + len;
            done += len;
        }
    }
    // The body behind an empty header first: until the header stands the
    // journal is not hot.
    if (!j.write_at(Head::kSize, buf.data() + Head::kSize, buf.size() - Head::kSize)) return Result::kIo;
    // Without this sync the header could reach the disk ahead of the images it vouches for.
    if (sync && !j.sync()) return Result::kIo;
    uint8_t* h = buf.data();
    std::memcpy(h, kMagic, sizeof kMagic);
    codec::put<Head::Version>(h, kVersion);
    codec::put<Head::Targets>(h, static_cast<uint32_t>(targets.size()));
    codec::put<Head::Images>(h, count);
    // Taken after the fields before it are set, since they are part of the sum; the counter is
    // not, so its place in the order is free.
    codec::put<Head::Crc>(h, Crc32(table, tableSize, Crc32(h, 24)));
    codec::put<Head::Counter>(h, counter);
    if (!j.write_at(0, h, Head::kSize)) return Result::kIo;
    if (sync && !j.sync()) return Result::kIo;
    return Result::kOk;
}

// Overwrites only the 32 header bytes. With the magic gone the images behind it no longer count,
// and the file needs no cut. A caller that wants the change to last must have its targets on disk
// before this call, as nothing here syncs them.
Result Clear(File& j, bool sync, uint32_t counter) {
    uint8_t empty[Head::kSize] = {};
    codec::put<Head::Counter>(empty, counter);
    if (!j.write_at(0, empty, sizeof empty)) return Result::kIo;
    if (sync && !j.sync()) return Result::kIo;
    return Result::kOk;
}

}  // namespace journal
