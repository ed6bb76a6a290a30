// The extras maps; the format is described in platform/cvndb/extrasmap.h.
#include "platform/cvndb/extrasmap.h"

#include <cstring>

#include "store/header.h"
#include "store/txn.h"
#include "store/varfile.h"

namespace cvndb {

namespace {

using store::Result;
using H = ExtrasMapHeader;
using S = ExtrasSlotLayout;
// Keeps one fixed-size scrambled slot for each possible record address, so a slot is found by
// arithmetic alone. An ExtrasMap comes from create or open, which check or write the header and
// derive key_ from it; read and write depend on that key. Both turn the address into an offset
// with at() and pass the slot through pack or unpack. They share kept_, a cache that is valid for
// one transaction epoch and is emptied when the epoch has moved on.
constexpr char kSignature[] = "Z6XMP Vers 1.0";
constexpr uint16_t kVersion = 0x0100;
// Blocks start right after the header of the mapped file, so this value is the lowest valid record
// address. It is stored in each map and compared on open.
constexpr uint32_t kFirstBlock = store::RecVarFileHeader::kSize;

// The signed days, users and times are stored as unsigned values of the same bits, which unpack
// casts back, so negative numbers survive. Zeroing first also fills the last field, which no line
// here sets.
void pack(const ExtrasSlot& s, uint8_t* b) {
    std::memset(b, 0, S::kSize);
    codec::put<S::Owner>(b, s.owner);
    codec::put<S::CreatedDay>(b, static_cast<uint32_t>(s.created[0]));
    codec::put<S::CreatedUser>(b, static_cast<uint32_t>(s.created[1]));
    codec::put<S::ModifiedDay>(b, static_cast<uint32_t>(s.modified[0]));
    codec::put<S::ModifiedUser>(b, static_cast<uint32_t>(s.modified[1]));
    codec::put<S::ActionLast>(b, static_cast<uint32_t>(s.action[0]));
    codec::put<S::ActionToDate>(b, static_cast<uint32_t>(s.action[1]));
    codec::put<S::ActionTotal>(b, static_cast<uint32_t>(s.action[2]));
    codec::put<S::Texts>(b, s.texts);
}

ExtrasSlot unpack(const uint8_t* b) {
    ExtrasSlot s;
    s.owner = codec::get<S::Owner>(b);
    s.created[0] = static_cast<int32_t>(codec::get<S::CreatedDay>(b));
    s.created[1] = static_cast<int32_t>(codec::get<S::CreatedUser>(b));
    s.modified[0] = static_cast<int32_t>(codec::get<S::ModifiedDay>(b));
    s.modified[1] = static_cast<int32_t>(codec::get<S::ModifiedUser>(b));
    s.action[0] = static_cast<int32_t>(codec::get<S::ActionLast>(b));
    s.action[1] = static_cast<int32_t>(codec::get<S::ActionToDate>(b));
    s.action[2] = static_cast<int32_t>(codec::get<S::ActionTotal>(b));
    s.texts = codec::get<S::Texts>(b);
    return s;
}

}  // namespace

// On failure out is null, as it is reset first and assigned only at the end. The new file holds
// just the 64-byte header; slots appear as records are written.
Result ExtrasMap::create(store::StoreEnv& env, const std::string& path, std::string_view key,
                         std::unique_ptr<ExtrasMap>& out) {
    out.reset();
    std::unique_ptr<ExtrasMap> m(new ExtrasMap(env));
    if (!m->file_.create(path, false)) return Result::kIo;
    m->file_.bind(env.txn);
    uint8_t h[H::kSize] = {};
    store::StoredPassword pw = store::StoreMakePassword(key, store::PasswordCase::kAscii, nullptr, env.builtin_key);
    store::StoreHeaderWrite(h, store::kStoreShape, kSignature, pw, kVersion);
    codec::put<H::SlotSize>(h, S::kSize);
    codec::put<H::BlockSize>(h, store::kRecVarBlockSize);
    codec::put<H::FirstBlock>(h, kFirstBlock);
    if (!m->file_.write_at(0, h, sizeof h)) return Result::kIo;
    // The key is taken from the finished header bytes. open derives it in the same way from the
    // bytes it reads, so both arrive at the same key.
    m->key_ = store::StoreDataKey(h, store::kStoreShape);
    out = std::move(m);
    return Result::kOk;
}

// Checks run from form to content: signature and version, then the geometry, then the password.
// kBadPassword therefore means that the map itself looked well formed. As in create, out is null
// on failure.
Result ExtrasMap::open(store::StoreEnv& env, const std::string& path, std::string_view key,
                       std::unique_ptr<ExtrasMap>& out) {
    out.reset();
    std::unique_ptr<ExtrasMap> m(new ExtrasMap(env));
    if (!m->file_.open_shared(path, store::kOpenReadWrite, false)) return Result::kIo;
    m->file_.bind(env.txn);
    uint8_t h[H::kSize];
    if (!m->file_.read_at(0, h, sizeof h)) return Result::kDamaged;
    if (Result e = store::StoreHeaderCheck(h, store::kStoreShape, kSignature, {kVersion})) return e;
    // at() computes with the constants of this code, so a map written with other sizes would have
    // its slots looked up in the wrong places.
    if (codec::get<H::SlotSize>(h) != S::kSize || codec::get<H::BlockSize>(h) != store::kRecVarBlockSize ||
        codec::get<H::FirstBlock>(h) != kFirstBlock)
        return Result::kDamaged;
    store::StoredPassword pw = store::StoreMakePassword(key, store::PasswordCase::kAscii, nullptr, env.builtin_key);
    if (!store::StorePasswordMatches(h, store::kStoreShape, pw)) return Result::kBadPassword;
    m->key_ = store::StoreDataKey(h, store::kStoreShape);
    out = std::move(m);
    return Result::kOk;
}

bool ExtrasMap::at(uint32_t addr, uint64_t* off) const {
    // The first test also keeps the subtraction from wrapping below zero. Address 309 is 53 + 2 *
    // 128, so block 2 with its slot at 64 + 2 * 40 = 144; address 100 lies 47 bytes into a block
    // and is refused.
    if (addr < kFirstBlock || (addr - kFirstBlock) % store::kRecVarBlockSize) return false;
    *off = H::kSize + static_cast<uint64_t>((addr - kFirstBlock) / store::kRecVarBlockSize) * S::kSize;
    return true;
}

// A slot past the end of the file is empty; one cut short is damage.
Result ExtrasMap::read_slot(uint64_t off, uint8_t* b) {
    size_t got = 0;
    if (!file_.read_some(off, b, S::kSize, &got)) return Result::kIo;
    if (got == 0) {
        std::memset(b, 0, S::kSize);
        return Result::kOk;
    }
    // A partial slot cannot be unscrambled, since the key is applied to the 40 bytes as a unit.
    if (got != S::kSize) return Result::kDamaged;
    key_.apply(b, S::kSize, store::kUnscramble);
    return Result::kOk;
}

// The address is checked before the cache. Without a transaction object, or when it is not
// current, the slot comes from the file and is not cached.
Result ExtrasMap::read(uint32_t addr, ExtrasSlot& out) {
    uint64_t off;
    if (!at(addr, &off)) return Result::kDamaged;
    const bool keep = env_.txn && env_.txn->current();
    // Entries from an earlier epoch may be out of date, so the whole cache goes, not just this
    // address.
    if (keep && kept_epoch_ != env_.txn->epoch()) {
        kept_.clear();
        kept_epoch_ = env_.txn->epoch();
    }
    if (keep) {
        auto it = kept_.find(addr);
        if (it != kept_.end()) {
            out = it->second;
            return Result::kOk;
        }
    }
    uint8_t b[S::kSize];
    if (Result e = read_slot(off, b)) return e;
    uint32_t owner = codec::get<S::Owner>(b);
    if (owner != 0 && owner != addr) {
        // A writer may be putting the slot down right now: once more when
        // its change is done.
        if (env_.txn && !env_.txn->wait_for_writer()) return Result::kLocked;
        if (Result e = read_slot(off, b)) return e;
        owner = codec::get<S::Owner>(b);
        // A foreign owner that is still there on the second read cannot be explained by a write in
        // progress.
        if (owner != 0 && owner != addr) return Result::kDamaged;
    }
    // With owner 0 the other fields are not looked at, so the caller gets a plain empty slot
    // whatever bytes are stored.
    out = owner ? unpack(b) : ExtrasSlot{};
    // A full cache, 131072 entries, takes no new ones but goes on serving those it has.
    if (keep && kept_.size() < kMaxKept) kept_[addr] = out;
    return Result::kOk;
}

Result ExtrasMap::write(uint32_t addr, const ExtrasSlot& s) {
    if (read_only()) return Result::kReadOnly;
    uint64_t off;
    if (!at(addr, &off)) return Result::kDamaged;
    // Dropped before the file is touched, so a failed write cannot leave the old content in the
    // cache.
    kept_.erase(addr);
    uint8_t b[S::kSize];
    pack(s, b);
    key_.apply(b, S::kSize, store::kScramble);
    if (!file_.write_at(off, b, sizeof b)) return Result::kIo;
    // Kept as a read gives it back; a change that does not go out moves
    // the epoch on.
    if (!env_.txn || !env_.txn->settled()) return Result::kOk;
    if (kept_epoch_ != env_.txn->epoch()) {
        kept_.clear();
        kept_epoch_ = env_.txn->epoch();
    }
    // The cache must answer as a read from the file would. A slot with owner 0 is therefore kept
    // as an empty one, and a slot with another owner is not kept, which leaves read to meet it in
    // the file and report it.
    if (kept_.size() < kMaxKept && (s.owner == 0 || s.owner == addr)) kept_[addr] = s.owner ? s : ExtrasSlot{};
    return Result::kOk;
}

}  // namespace cvndb
