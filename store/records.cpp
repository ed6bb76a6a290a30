// The record store; the stored form is described in store/records.h.
#include "store/records.h"

#include <cassert>
#include <cstring>

#include "store/lang.h"
#include "store/setlayout.h"

namespace store {

namespace {
// Record strings are read into a buffer of 64 blocks: more than any card
// takes, so a card whose texts were stored too long still reads.
constexpr size_t kReadBuffer = 64 * kRecVarBlockData + 1;

}  // namespace

// Each text is checked against its own field, then the number bytes against the space left. Full
// texts take 762 bytes, leaving exactly 46 of 808; a card of empty texts packs to 25 + 46 = 71.
Result StoreCardPack(const StoreCardRecord& r, uint8_t* out, size_t& len) {
    PackCursor c{out, out + kCardMaxStored};
    for (int i = 0; i < StoreCardRecord::kTexts; ++i) {
        std::string_view t = r.text[static_cast<size_t>(i)];
        // A NUL ends a text in the stored form, so one inside would shift the fields behind it;
        // only the part before it is packed.
        t = t.substr(0, std::min(t.size(), t.find('\0')));
        // The width counts the NUL: with width 11, 10 characters fit and 11 do not.
        if (t.size() >= kCardTextWidth[static_cast<size_t>(i)]) return Result::kTooLong;
        StorePackString(t, c);
    }
    if (!c.ok || c.end - c.p < static_cast<ptrdiff_t>(kCardNumberBytes)) return Result::kTooLong;
    codec::Writer w(c.p, kCardNumberBytes);
    w.u16(r.tag);
    w.u32(r.claim);
    for (uint32_t n : r.notepads) w.u32(n);
    assert(w.ok() && w.remaining() == 0);
    len = static_cast<size_t>(c.p - out) + kCardNumberBytes;
    return Result::kOk;
}

Result StoreCardUnpack(const uint8_t* data, size_t len, StoreCardRecord& r) {
    // Filled aside so that damage found halfway leaves r alone. Bytes behind the last notepad are
    // not looked at.
    StoreCardRecord t;
    UnpackCursor c{data, data + len};
    for (int i = 0; i < StoreCardRecord::kTexts; ++i)
        StoreUnpackStringMax(t.text[static_cast<size_t>(i)], c, kCardTextWidth[static_cast<size_t>(i)] - 1u);
    if (!c.ok) return Result::kDamaged;
    codec::Reader rd(c.p, static_cast<size_t>(c.end - c.p));
    t.tag = rd.u16();
    t.claim = rd.u32();
    for (uint32_t& n : t.notepads) n = rd.u32();
    if (!rd.ok()) return Result::kDamaged;
    r = std::move(t);
    return Result::kOk;
}

// Only the texts count: a card with just a tag, claim or notepads is still empty.
bool StoreCardIsEmpty(const StoreCardRecord& r) {
    for (const auto& t : r.text)
        if (!t.empty()) return false;
    return true;
}

// cursor_ needs *rix_, as the parameter has been moved from by then, so rix_ must stay declared
// before cursor_. create and open test buf_, which is null when the pool has no room.
CardStore::CardStore(StoreEnv& env, std::unique_ptr<RecVarFile> rdt, std::unique_ptr<IdxHandle> rix)
    : env_(env), rdt_(std::move(rdt)), rix_(std::move(rix)), cursor_(*rix_), buf_(env.pool, kReadBuffer) {}

Result CardStore::create(StoreEnv& env, const std::string& base, std::string_view password,
                         std::unique_ptr<CardStore>& out) {
    out.reset();
    std::unique_ptr<RecVarFile> rdt;
    if (Result e = RecVarCreate(env, base + ".RDT", password, rdt)) return e;
    std::unique_ptr<IdxHandle> rix;
    if (Result e = IdxCreate(env, base + ".RIX", password, rix)) return e;
    for (int i = 0; i < kCardIndexes; ++i) {
        int n = -1;
        if (Result e = IdxAddIndex(*rix, i == kCardTagIndex ? kKeyInt32 : kKeyTextNoCase, n)) return e;
        // Indexes are addressed by constants in the other methods, so they must be numbered 0 to
        // 17 in this order.
        if (n != i) return Result::kDamaged;
    }
    std::unique_ptr<CardStore> s(new CardStore(env, std::move(rdt), std::move(rix)));
    if (!s->buf_) return Result::kNoMemory;
    out = std::move(s);
    return Result::kOk;
}

Result CardStore::open(StoreEnv& env, const std::string& base, std::string_view password,
                       std::unique_ptr<CardStore>& out) {
    out.reset();
    std::unique_ptr<RecVarFile> rdt;
    if (Result e = RecVarOpen(env, base + ".RDT", password, rdt)) return e;
    std::unique_ptr<IdxHandle> rix;
    if (Result e = IdxOpen(env, base + ".RIX", password, rix)) return e;
    if (rix->index_count() < kCardIndexes) return Result::kDamaged;
    std::unique_ptr<CardStore> s(new CardStore(env, std::move(rdt), std::move(rix)));
    if (!s->buf_) return Result::kNoMemory;
    out = std::move(s);
    return Result::kOk;
}

uint16_t CardStore::flags() const { return body_ ? StoreSetIndexFlags(body_) : 0; }

// Fills keys without gaps and returns their number; add and remove append the tag key themselves.
// With fl = 2 only bit 1 is set, so indexes 0-4 and 6 give six keys.
size_t CardStore::keys_of(const StoreCardRecord& r, uint16_t fl, StoreKey* keys) const {
    size_t n = 0;
    for (int i = 0; i < kCardTextIndexes; ++i) {
        if (i >= kCardOptionalFirst && !((fl >> (i - kCardOptionalFirst)) & 1)) continue;
        keys[n++] = StoreTextKey(i, r.text[kCardIndexText[static_cast<size_t>(i)]]);
    }
    return n;
}

Result CardStore::add(const StoreCardRecord& r, uint32_t& addr_out) {
    size_t len = 0;
    if (Result e = StoreCardPack(r, buf_.get(), len)) return e;
    uint32_t addr = 0;
    // The record goes in first because its address is passed along with the keys and is itself the
    // tag key. If the keys fail, the record is taken out again.
    if (Result e = rdt_->add(buf_.get(), len, addr)) return e;
    StoreKey keys[kCardIndexes];
    size_t n = keys_of(r, flags(), keys);
    if (r.tag) keys[n++] = StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr));
    cursor_.touched();
    if (Result e = StoreInsertKeys(*rix_, keys, n, addr)) {
        (void)rdt_->remove(addr);
        return e;
    }
    addr_out = addr;
    return Result::kOk;
}

Result CardStore::update(uint32_t addr, StoreCardRecord& r) {
    // Read before packing: both use buf_, and the packed bytes must stay there until the rewrite.
    StoreCardRecord old;
    if (Result e = read(old, addr)) return e;
    r.claim = 0;
    size_t len = 0;
    if (Result e = StoreCardPack(r, buf_.get(), len)) return e;
    // Index by index: the old key goes, then the new one comes.
    StoreKeyChange ch[2 * kCardIndexes];
    size_t n = 0;
    uint16_t fl = flags();
    const StoreLang& lang = env_.lang;
    for (int i = 0; i < kCardTextIndexes; ++i) {
        if (i >= kCardOptionalFirst && !((fl >> (i - kCardOptionalFirst)) & 1)) continue;
        const std::string& a = old.text[kCardIndexText[static_cast<size_t>(i)]];
        const std::string& b = r.text[kCardIndexText[static_cast<size_t>(i)]];
        // A change of case alone, Smith to SMITH, needs no key change, as these indexes ignore
        // case; the record is still rewritten.
        if (StoreStrCompareNoCase(lang, a.c_str(), b.c_str()) == 0) continue;
        ch[n++] = {false, StoreTextKey(i, a)};
        ch[n++] = {true, StoreTextKey(i, b)};
    }
    // The key is the address, not the tag's value: 0 to 5 only inserts, 5 to 0 only deletes, 5 to
    // 6 deletes and inserts the same key.
    if (old.tag != r.tag) {
        if (old.tag) ch[n++] = {false, StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr))};
        if (r.tag) ch[n++] = {true, StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr))};
    }
    cursor_.touched();
    if (Result e = StoreApplyKeyChanges(*rix_, ch, n, addr)) return e;
    return rdt_->rewrite(addr, buf_.get(), len);
}

Result CardStore::remove(uint32_t addr) {
    // The keys are rebuilt from the stored record, so it is read first and removed last; if
    // deleting the keys fails, its removal is not tried.
    StoreCardRecord old;
    if (Result e = read(old, addr)) return e;
    StoreKey keys[kCardIndexes];
    size_t n = keys_of(old, flags(), keys);
    if (old.tag) keys[n++] = StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr));
    cursor_.touched();
    if (Result e = StoreDeleteKeys(*rix_, keys, n, addr)) return e;
    return rdt_->remove(addr);
}

Result CardStore::read(StoreCardRecord& out, uint32_t addr) {
    size_t got = 0;
    if (Result e = rdt_->read(addr, buf_.get(), kReadBuffer, got)) return e;
    // A free block reads as an empty record string: no card is there.
    if (got == 0) return Result::kNotFound;
    return StoreCardUnpack(buf_.get(), got, out);
}

// Ends the index lookups: a failed cursor call is passed on, else the entry's record is loaded.
// addr is set last, so a failed read leaves it alone.
Result CardStore::found(StoreCardRecord& out, Result r, const IdxKey& k, uint32_t& addr) {
    if (r) return r;
    if (Result e = read(out, k.rec)) return e;
    addr = k.rec;
    return Result::kOk;
}

Result CardStore::find(StoreCardRecord& out, std::string_view key, int index, uint32_t& addr) {
    if (index < 0 || index >= kCardTextIndexes) return Result::kBadArgument;
    StoreKey k = StoreTextKey(index, key);
    IdxKey got;
    // got is bound by reference, so found sees what the cursor wrote whatever order the arguments
    // are evaluated in.
    return found(out, cursor_.find(index, k.bytes, k.length, got), got, addr);
}

Result CardStore::find_tagged(StoreCardRecord& out, uint32_t from_addr, uint32_t& addr) {
    StoreKey k = StoreIntKey(kCardTagIndex, static_cast<int32_t>(from_addr));
    IdxKey got;
    return found(out, cursor_.find(kCardTagIndex, k.bytes, k.length, got), got, addr);
}

Result CardStore::edge(StoreCardRecord& out, int index, bool last, uint32_t& addr) {
    if (index < 0 || index >= kCardIndexes) return Result::kBadArgument;
    IdxKey got;
    return found(out, cursor_.edge(index, last, got), got, addr);
}

Result CardStore::step(StoreCardRecord& out, int index, bool forward, uint32_t& addr) {
    if (index < 0 || index >= kCardIndexes) return Result::kBadArgument;
    IdxKey got;
    return found(out, cursor_.step(index, forward, got), got, addr);
}

Result CardStore::first_in_list(StoreCardRecord& out, uint32_t& addr) {
    uint32_t a = 0;
    if (Result e = rdt_->first(a)) return e;
    if (Result e = read(out, a)) return e;
    addr = a;
    return Result::kOk;
}

Result CardStore::next_in_list(StoreCardRecord& out, uint32_t from, bool forward, uint32_t& addr) {
    uint32_t a = 0;
    if (Result e = forward ? rdt_->next(from, a) : rdt_->prev(from, a)) return e;
    if (Result e = read(out, a)) return e;
    addr = a;
    return Result::kOk;
}

Result CardStore::read_at(StoreCardRecord& out, uint32_t addr, int index, bool* positioned) {
    if (positioned) *positioned = false;
    StoreCardRecord r;
    if (Result e = read(r, addr)) return e;
    // An index out of range, such as -1, is no error: the cursor is simply left alone.
    if (index >= 0 && index < kCardIndexes) {
        StoreKey k = index == kCardTagIndex ? StoreIntKey(index, static_cast<int32_t>(addr))
                                            : StoreTextKey(index, r.text[kCardIndexText[static_cast<size_t>(index)]]);
        // addr goes along with the key because several records may share one key. A miss shows
        // only in positioned; the call still returns kOk.
        Result p = cursor_.position(index, k.bytes, k.length, addr);
        if (positioned) *positioned = !p;
    }
    out = std::move(r);
    return Result::kOk;
}

// Fit only for changes that touch no key, like the claim in claim_at and release; changed indexed
// texts or tags go through update.
Result CardStore::write_at(uint32_t addr, const StoreCardRecord& r) {
    size_t len = 0;
    if (Result e = StoreCardPack(r, buf_.get(), len)) return e;
    return rdt_->rewrite(addr, buf_.get(), len);
}

Result CardStore::count(uint32_t& n) { return rdt_->count(n); }

Result CardStore::claim_at(StoreCardRecord& out, uint32_t addr, uint32_t who) {
    StoreCardRecord r;
    if (Result e = read(r, addr)) return e;
    // active_ is asked only about another's non-zero claim. With claim 7 and who 9, an active 7
    // gives kClaimed, an inactive one is replaced by 9. Until set_claim_check is called, no holder
    // counts as active.
    bool free = r.claim == 0 || r.claim == who || !active_(r.claim);
    if (free && r.claim != who) {
        r.claim = who;
        if (Result e = write_at(addr, r)) return e;
    }
    out = std::move(r);
    return free ? Result::kOk : Result::kClaimed;
}

Result CardStore::release(uint32_t addr) {
    StoreCardRecord r;
    if (Result e = read(r, addr)) return e;
    r.claim = 0;
    return write_at(addr, r);
}

Result CardStore::delete_notepads(NoteStore& notes, const StoreCardRecord& r) {
    // A chain that fails does not stop the others; the first failure is returned. The notepad
    // numbers in r and in the stored record stay as they are.
    Result result;
    for (uint32_t a : r.notepads)
        if (a != kNoteNone)
            if (Result e = notes.free_chain(a); e && !result) result = e;
    return result;
}

}  // namespace store
