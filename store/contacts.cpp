// The contact store; the stored form is described in store/contacts.h.
#include "store/contacts.h"

#include <cassert>
#include <cstring>

#include "store/lang.h"

namespace store {

namespace {
constexpr size_t kReadBuffer = 64 * kRecVarBlockData + 1;
// Indexes 1-4 take texts and 5-8 take numbers, so index 7 stands for numbers[7 - 5], which is
// number 3.
constexpr int kFirstNumberIndex = 5;

// Called from the constructor, so a created and an opened index both have the order of index 0
// before the store searches it.
void register_compare(IdxHandle& h) { IdxSetCompare(h, 0, StoreContactOwnerCompare); }
}  // namespace

// Writes six bytes of owner and number, the nine texts, then 20 bytes of numbers and claim holder.
// out needs room for kContactMaxStored bytes, because the pack cursor may fill it up to there. len
// is set only on success; after kTooLong the buffer may hold part of a record.
Result StoreContactPack(const StoreContactRecord& r, uint8_t* out, size_t& len) {
    codec::Writer head(out, 6);
    head.u32(r.owner);
    head.u16(r.number);
    PackCursor c{out + 6, out + kContactMaxStored};
    for (int i = 0; i < StoreContactRecord::kTexts; ++i) {
        std::string_view t = r.text[static_cast<size_t>(i)];
        // Only the part before the first NUL is stored, since a NUL ends a text in the record. For
        // text 1, of width 10, nine characters pass and ten are refused.
        t = t.substr(0, std::min(t.size(), t.find('\0')));
        if (t.size() >= kContactTextWidth[static_cast<size_t>(i)]) return Result::kTooLong;
        StorePackString(t, c);
    }
    // With all texts at full width 6 + 171 = 177 bytes are used, which leaves 197 - 177 = 20, just
    // enough for the four numbers and the claim holder.
    if (!c.ok || c.end - c.p < 20) return Result::kTooLong;
    codec::Writer w(c.p, 20);
    for (int32_t n : r.numbers) w.i32(n);
    w.u32(r.claim);
    assert(w.ok() && w.remaining() == 0);
    len = static_cast<size_t>(c.p - out) + 20;
    return Result::kOk;
}

// Reads the fields in the order StoreContactPack writes them. They are collected in t, so r keeps
// its old content when the data is damaged.
Result StoreContactUnpack(const uint8_t* data, size_t len, StoreContactRecord& r) {
    StoreContactRecord t;
    codec::Reader head(data, len);
    t.owner = head.u32();
    t.number = head.u16();
    // This test must come before data + 6 is formed, as shorter data has no texts to point at.
    if (!head.ok()) return Result::kDamaged;
    UnpackCursor c{data + 6, data + len};
    for (int i = 0; i < StoreContactRecord::kTexts; ++i)
        StoreUnpackStringMax(t.text[static_cast<size_t>(i)], c, kContactTextWidth[static_cast<size_t>(i)] - 1u);
    if (!c.ok) return Result::kDamaged;
    codec::Reader rd(c.p, static_cast<size_t>(c.end - c.p));
    for (int32_t& n : t.numbers) n = rd.i32();
    t.claim = rd.u32();
    if (!rd.ok()) return Result::kDamaged;
    r = std::move(t);
    return Result::kOk;
}

// Texts 1-8 and the four numbers decide. Owner, contact number, text 9 and claim holder are not
// looked at, so a contact with only those filled counts as empty.
bool StoreContactIsEmpty(const StoreContactRecord& r) {
    for (int i = 0; i < 8; ++i)
        if (!r.text[static_cast<size_t>(i)].empty()) return false;
    for (int32_t n : r.numbers)
        if (n) return false;
    return true;
}

void StoreContactOwnerKey(uint32_t owner, uint16_t number, uint8_t* key) {
    codec::put_u32(key, 0, owner);
    codec::put_u16(key, 4, number);
}

int StoreContactOwnerCompare(const uint8_t* a, size_t a_len, const uint8_t* b, size_t b_len) {
    // A key shorter than 6 bytes (a damaged file) reads as zero-padded.
    uint8_t x[kContactOwnerKeySize] = {}, y[kContactOwnerKeySize] = {};
    std::memcpy(x, a, std::min<size_t>(a_len, sizeof x));
    std::memcpy(y, b, std::min<size_t>(b_len, sizeof y));
    uint32_t ox = codec::get_u32(x, 0), oy = codec::get_u32(y, 0);
    // Owners are compared, not subtracted, because the difference of two 32-bit unsigned values
    // may not fit an int. The 16-bit contact numbers can be subtracted: 3 against 65535 gives
    // -65532.
    if (ox != oy) return ox < oy ? -1 : 1;
    return static_cast<int>(codec::get_u16(x, 4)) - static_cast<int>(codec::get_u16(y, 4));
}

// cursor_ is bound to *cix_, so cix_ must stay declared ahead of cursor_ in the class. The
// constructor cannot report that the pool had no room for buf_; create() and open() test it
// afterwards and answer kNoMemory.
ContactStore::ContactStore(StoreEnv& env, std::unique_ptr<RecVarFile> cdt, std::unique_ptr<IdxHandle> cix)
    : env_(env), cdt_(std::move(cdt)), cix_(std::move(cix)), cursor_(*cix_), buf_(env.pool, kReadBuffer) {
    register_compare(*cix_);
}

Result ContactStore::create(StoreEnv& env, const std::string& base, std::string_view password,
                            std::unique_ptr<ContactStore>& out) {
    out.reset();
    std::unique_ptr<RecVarFile> cdt;
    if (Result e = RecVarCreate(env, base + ".CDT", password, cdt)) return e;
    std::unique_ptr<IdxHandle> cix;
    if (Result e = IdxCreate(env, base + ".CIX", password, cix)) return e;
    for (int i = 0; i < kContactIndexes; ++i) {
        int type = i == 0 ? kKeyCustom : i < kFirstNumberIndex ? kKeyTextNoCase : kKeyInt32;
        int n = -1;
        if (Result e = IdxAddIndex(*cix, type, n)) return e;
        // The rest of the class uses fixed index numbers, so the number handed out must be the one
        // expected: 0 for the owner key, 1-4 for texts, 5-8 for numbers.
        if (n != i) return Result::kDamaged;
    }
    std::unique_ptr<ContactStore> s(new ContactStore(env, std::move(cdt), std::move(cix)));
    if (!s->buf_) return Result::kNoMemory;
    out = std::move(s);
    return Result::kOk;
}

Result ContactStore::open(StoreEnv& env, const std::string& base, std::string_view password,
                          std::unique_ptr<ContactStore>& out) {
    out.reset();
    std::unique_ptr<RecVarFile> cdt;
    if (Result e = RecVarOpen(env, base + ".CDT", password, cdt)) return e;
    std::unique_ptr<IdxHandle> cix;
    if (Result e = IdxOpen(env, base + ".CIX", password, cix)) return e;
    // Fewer than nine indexes would leave some keys without a place, and index 0 must be the
    // custom type for the owner comparison to apply. The types of the other indexes are not
    // tested.
    if (cix->index_count() < kContactIndexes || cix->key_type(0) != kKeyCustom) return Result::kDamaged;
    std::unique_ptr<ContactStore> s(new ContactStore(env, std::move(cdt), std::move(cix)));
    if (!s->buf_) return Result::kNoMemory;
    out = std::move(s);
    return Result::kOk;
}

// Gives the key a contact has on one index, which must be 0 to 8. Index 2, for example, takes
// kContactIndexText[1] = 8, so its key is text 9. Adding, updating and removing all build their
// keys here, so a key is deleted in the same form in which it was inserted.
StoreKey ContactStore::key_of(const StoreContactRecord& c, int index) {
    if (index == 0) {
        StoreKey k;
        StoreContactOwnerKey(c.owner, c.number, k.bytes);
        k.length = kContactOwnerKeySize;
        return k;
    }
    if (index < kFirstNumberIndex)
        return StoreTextKey(index, c.text[kContactIndexText[static_cast<size_t>(index - 1)]]);
    return StoreIntKey(index, c.numbers[static_cast<size_t>(index - kFirstNumberIndex)]);
}

Result ContactStore::add(const StoreContactRecord& c, uint32_t& addr_out) {
    size_t len = 0;
    if (Result e = StoreContactPack(c, buf_.get(), len)) return e;
    uint32_t addr = 0;
    // The record goes in first because its address is part of what the keys are inserted with.
    if (Result e = cdt_->add(buf_.get(), len, addr)) return e;
    StoreKey keys[kContactIndexes];
    for (int i = 0; i < kContactIndexes; ++i) keys[i] = key_of(c, i);
    cursor_.touched();
    // Without its keys the contact could be met in the list but not through the indexes, so the
    // new record is taken out again and the error of the insertion is returned.
    if (Result e = StoreInsertKeys(*cix_, keys, kContactIndexes, addr)) {
        (void)cdt_->remove(addr);
        return e;
    }
    addr_out = addr;
    return Result::kOk;
}

Result ContactStore::update(uint32_t addr, StoreContactRecord& c) {
    StoreContactRecord old;
    // read() uses buf_ too, so the old contact must be unpacked before the new one is packed into
    // the buffer.
    if (Result e = read(old, addr)) return e;
    c.claim = 0;
    size_t len = 0;
    // Packing before the key changes means that a text that is too long is refused while the index
    // is still as it was. By then the claim holder in c is already cleared.
    if (Result e = StoreContactPack(c, buf_.get(), len)) return e;
    // Index by index: the old key goes, then the new one comes.
    StoreKeyChange ch[2 * kContactIndexes];
    size_t n = 0;
    for (int i = 0; i < kContactIndexes; ++i) {
        bool same;
        if (i == 0) {
            same = old.owner == c.owner && old.number == c.number;
        } else if (i < kFirstNumberIndex) {
            size_t t = kContactIndexText[static_cast<size_t>(i - 1)];
            // Text indexes ignore case, so "Smith" changed to "SMITH" needs no new key; only the
            // record changes. A changed index takes two entries in ch, at most 2 x 9 = 18.
            same = StoreStrCompareNoCase(env_.lang, old.text[t].c_str(), c.text[t].c_str()) == 0;
        } else {
            size_t k = static_cast<size_t>(i - kFirstNumberIndex);
            same = old.numbers[k] == c.numbers[k];
        }
        if (same) continue;
        ch[n++] = {false, key_of(old, i)};
        ch[n++] = {true, key_of(c, i)};
    }
    cursor_.touched();
    // If the key changes fail, the record is not rewritten and still holds the old fields.
    if (Result e = StoreApplyKeyChanges(*cix_, ch, n, addr)) return e;
    return cdt_->rewrite(addr, buf_.get(), len);
}

// The keys are built from the stored contact, not from anything the caller holds. They go before
// the record, so a failure there leaves the record in place.
Result ContactStore::remove(uint32_t addr) {
    StoreContactRecord old;
    if (Result e = read(old, addr)) return e;
    StoreKey keys[kContactIndexes];
    for (int i = 0; i < kContactIndexes; ++i) keys[i] = key_of(old, i);
    cursor_.touched();
    if (Result e = StoreDeleteKeys(*cix_, keys, kContactIndexes, addr)) return e;
    return cdt_->remove(addr);
}

Result ContactStore::remove_all_of(uint32_t owner) {
    // Each delete removes one contact, so the number of contacts bounds
    // the loop even when a damaged index keeps answering.
    uint32_t limit = 0;
    if (Result e = cdt_->count(limit)) return e;
    // With three contacts in the file the loop may run four times: three passes delete and the
    // fourth gets kNotFound, which is the normal end. The limit counts the contacts of all owners.
    for (uint32_t i = 0; i <= limit; ++i) {
        StoreContactRecord c;
        uint32_t a = 0;
        Result r = first_of(c, owner, a);
        if (r == Result::kNotFound) return Result::kOk;
        if (r) return r;
        if (Result e = remove(a)) return e;
    }
    return Result::kOk;
}

// Overwrites buf_, so nothing packed there survives a read. out is changed only on success.
Result ContactStore::read(StoreContactRecord& out, uint32_t addr) {
    size_t got = 0;
    if (Result e = cdt_->read(addr, buf_.get(), kReadBuffer, got)) return e;
    // A free block reads as an empty record string: no contact is there.
    if (got == 0) return Result::kNotFound;
    return StoreContactUnpack(buf_.get(), got, out);
}

// Shared end of find(), edge() and step(): passes on a cursor error or reads the contact the key
// points to. k must stay a reference, since the callers fill it in the same argument list and it
// may be bound before the cursor call has run.
Result ContactStore::found(StoreContactRecord& out, Result r, const IdxKey& k, uint32_t& addr) {
    if (r) return r;
    if (Result e = read(out, k.rec)) return e;
    addr = k.rec;
    return Result::kOk;
}

Result ContactStore::find(StoreContactRecord& out, const void* key, int key_len, int index, uint32_t& addr) {
    if (index < 0 || index >= kContactIndexes) return Result::kBadArgument;
    IdxKey got;
    return found(out, cursor_.find(index, key, key_len, got), got, addr);
}

Result ContactStore::find_text(StoreContactRecord& out, std::string_view text, int index, uint32_t& addr) {
    StoreKey k = StoreTextKey(index, text);
    return find(out, k.bytes, k.length, index, addr);
}

Result ContactStore::find_number(StoreContactRecord& out, int32_t value, int index, uint32_t& addr) {
    StoreKey k = StoreIntKey(index, value);
    return find(out, k.bytes, k.length, index, addr);
}

Result ContactStore::edge(StoreContactRecord& out, int index, bool last, uint32_t& addr) {
    if (index < 0 || index >= kContactIndexes) return Result::kBadArgument;
    IdxKey got;
    return found(out, cursor_.edge(index, last, got), got, addr);
}

Result ContactStore::step(StoreContactRecord& out, int index, bool forward, uint32_t& addr) {
    if (index < 0 || index >= kContactIndexes) return Result::kBadArgument;
    IdxKey got;
    return found(out, cursor_.step(index, forward, got), got, addr);
}

// Contact number 0 is the lowest, so the key sorts no later than any contact of this owner. The
// owner test turns a landing on another main record's contact into kNotFound, and the local copies
// keep out and addr unchanged then.
Result ContactStore::first_of(StoreContactRecord& out, uint32_t owner, uint32_t& addr) {
    uint8_t key[kContactOwnerKeySize];
    StoreContactOwnerKey(owner, 0, key);
    StoreContactRecord c;
    uint32_t a = 0;
    if (Result e = find(c, key, sizeof key, 0, a)) return e;
    if (c.owner != owner) return Result::kNotFound;
    out = std::move(c);
    addr = a;
    return Result::kOk;
}

// Goes on from where the cursor stands on index 0, so a first_of(), a find on index 0 or a
// read_at() with index 0 has to come before it.
Result ContactStore::next_of(StoreContactRecord& out, uint32_t owner, bool forward, uint32_t& addr) {
    StoreContactRecord c;
    uint32_t a = 0;
    if (Result e = step(c, 0, forward, a)) return e;
    if (c.owner != owner) return Result::kNotFound;
    out = std::move(c);
    addr = a;
    return Result::kOk;
}

Result ContactStore::first_in_list(StoreContactRecord& out, uint32_t& addr) {
    uint32_t a = 0;
    if (Result e = cdt_->first(a)) return e;
    if (Result e = read(out, a)) return e;
    addr = a;
    return Result::kOk;
}

// Follows the order of the record file, not an index, and does not use the cursor. addr is set
// only once the contact is read, so a caller can pass one variable as both from and addr.
Result ContactStore::next_in_list(StoreContactRecord& out, uint32_t from, bool forward, uint32_t& addr) {
    uint32_t a = 0;
    if (Result e = forward ? cdt_->next(from, a) : cdt_->prev(from, a)) return e;
    if (Result e = read(out, a)) return e;
    addr = a;
    return Result::kOk;
}

// Reads a contact by address and sets the cursor on its key, so that step() can go on from it. The
// address is passed along because several contacts may have equal keys. An index outside 0-8 just
// reads, and a failed positioning shows only in *positioned.
Result ContactStore::read_at(StoreContactRecord& out, uint32_t addr, int index, bool* positioned) {
    if (positioned) *positioned = false;
    StoreContactRecord c;
    if (Result e = read(c, addr)) return e;
    if (index >= 0 && index < kContactIndexes) {
        StoreKey k = key_of(c, index);
        Result p = cursor_.position(index, k.bytes, k.length, addr);
        if (positioned) *positioned = !p;
    }
    out = std::move(c);
    return Result::kOk;
}

// Leaves the indexes alone, so it suits only fields without a key, such as the claim holder. A
// change of owner, contact number, numbers or texts 2, 7, 8 or 9 has to go through update().
Result ContactStore::write_at(uint32_t addr, const StoreContactRecord& c) {
    size_t len = 0;
    if (Result e = StoreContactPack(c, buf_.get(), len)) return e;
    return cdt_->rewrite(addr, buf_.get(), len);
}

Result ContactStore::count(uint32_t& n) { return cdt_->count(n); }

Result ContactStore::claim_at(StoreContactRecord& out, uint32_t addr, uint32_t who) {
    StoreContactRecord c;
    if (Result e = read(c, addr)) return e;
    // A claim held by 7 and asked for by 9 is refused while active_(7) is true, otherwise 9 is
    // written over it. The default active_ answers false, so until set_claim_check() is called any
    // claim can be taken over. out is filled on kClaimed too and shows the holder.
    bool free = c.claim == 0 || c.claim == who || !active_(c.claim);
    if (free && c.claim != who) {
        c.claim = who;
        if (Result e = write_at(addr, c)) return e;
    }
    out = std::move(c);
    return free ? Result::kOk : Result::kClaimed;
}

// Clears the claim whoever holds it; the holder is not compared with the caller.
Result ContactStore::release(uint32_t addr) {
    StoreContactRecord c;
    if (Result e = read(c, addr)) return e;
    c.claim = 0;
    return write_at(addr, c);
}

}  // namespace store
