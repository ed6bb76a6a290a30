// The contact store; the stored form is described in store/contacts.h.
#include "store/contacts.h"

#include <cassert>
#include <cstring>

#include "store/lang.h"

namespace store {

namespace {
constexpr size_t kReadBuffer = 64 * kRecVarBlockData + 1;
constexpr int kFirstNumberIndex = 5;

void set_err(int* err, int v) {
    if (err) *err = v;
}

void register_compare(IdxHandle& h) { IdxSetCompare(h, 0, StoreContactOwnerCompare); }
}  // namespace

size_t StoreContactPack(const StoreContactRecord& r, uint8_t* out) {
    codec::Writer head(out, 6);
    head.u32(r.owner);
    head.u16(r.number);
    PackCursor c{out + 6, out + kContactMaxStored};
    for (int i = 0; i < StoreContactRecord::kTexts; ++i) {
        std::string_view t = r.text[static_cast<size_t>(i)];
        t = t.substr(0, std::min(t.size(), t.find('\0')));
        if (t.size() >= kContactTextWidth[static_cast<size_t>(i)]) return 0;
        StorePackString(t, c);
    }
    if (!c.ok || c.end - c.p < 20) return 0;
    codec::Writer w(c.p, 20);
    for (int32_t n : r.numbers) w.i32(n);
    w.u32(r.claim);
    assert(w.ok() && w.remaining() == 0);
    return static_cast<size_t>(c.p - out) + 20;
}

bool StoreContactUnpack(const uint8_t* data, size_t len, StoreContactRecord& r) {
    StoreContactRecord t;
    codec::Reader head(data, len);
    t.owner = head.u32();
    t.number = head.u16();
    if (!head.ok()) return false;
    UnpackCursor c{data + 6, data + len};
    for (int i = 0; i < StoreContactRecord::kTexts; ++i)
        StoreUnpackStringMax(t.text[static_cast<size_t>(i)], c, kContactTextWidth[static_cast<size_t>(i)] - 1u);
    if (!c.ok) return false;
    codec::Reader rd(c.p, static_cast<size_t>(c.end - c.p));
    for (int32_t& n : t.numbers) n = rd.i32();
    t.claim = rd.u32();
    if (!rd.ok()) return false;
    r = std::move(t);
    return true;
}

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
    if (ox != oy) return ox < oy ? -1 : 1;
    return static_cast<int>(codec::get_u16(x, 4)) - static_cast<int>(codec::get_u16(y, 4));
}

ContactStore::ContactStore(StoreEnv& env, std::unique_ptr<RecVarFile> cdt, std::unique_ptr<IdxHandle> cix)
    : env_(env), cdt_(std::move(cdt)), cix_(std::move(cix)), cursor_(*cix_), buf_(env.pool, kReadBuffer) {
    register_compare(*cix_);
}

std::unique_ptr<ContactStore> ContactStore::create(StoreEnv& env, const std::string& base,
                                                   std::string_view password, int* err) {
    int ve = 0;
    auto cdt = RecVarCreate(env, base + ".CDT", password, &ve);
    if (!cdt) {
        set_err(err, StoreResultOfVar(ve));
        return nullptr;
    }
    IdxOpenError why;
    auto cix = IdxCreate(env, base + ".CIX", password, &why);
    if (!cix) {
        set_err(err, StoreResultOfIdxOpen(why));
        return nullptr;
    }
    for (int i = 0; i < kContactIndexes; ++i) {
        int type = i == 0 ? kKeyCustom : i < kFirstNumberIndex ? kKeyTextNoCase : kKeyInt32;
        int n = IdxAddIndex(*cix, type);
        if (n != i) {
            set_err(err, n < 0 ? StoreResultOfIdx(-n) : kStoreDamaged);
            return nullptr;
        }
    }
    std::unique_ptr<ContactStore> s(new ContactStore(env, std::move(cdt), std::move(cix)));
    if (!s->buf_) {
        set_err(err, kStoreNoMemory);
        return nullptr;
    }
    set_err(err, kStoreOk);
    return s;
}

std::unique_ptr<ContactStore> ContactStore::open(StoreEnv& env, const std::string& base, std::string_view password,
                                                 int* err) {
    int ve = 0;
    auto cdt = RecVarOpen(env, base + ".CDT", password, &ve);
    if (!cdt) {
        set_err(err, StoreResultOfVar(ve));
        return nullptr;
    }
    IdxOpenError why;
    auto cix = IdxOpen(env, base + ".CIX", password, &why);
    if (!cix) {
        set_err(err, StoreResultOfIdxOpen(why));
        return nullptr;
    }
    if (cix->index_count() < kContactIndexes || cix->key_type(0) != kKeyCustom) {
        set_err(err, kStoreDamaged);
        return nullptr;
    }
    std::unique_ptr<ContactStore> s(new ContactStore(env, std::move(cdt), std::move(cix)));
    if (!s->buf_) {
        set_err(err, kStoreNoMemory);
        return nullptr;
    }
    set_err(err, kStoreOk);
    return s;
}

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

uint32_t ContactStore::add(const StoreContactRecord& c) {
    size_t len = StoreContactPack(c, buf_.get());
    if (!len) {
        err_ = kStoreTooLong;
        return 0;
    }
    uint32_t addr = cdt_->add(buf_.get(), len);
    if (!addr) {
        err_ = StoreResultOfVar(cdt_->last_error());
        return 0;
    }
    StoreKey keys[kContactIndexes];
    for (int i = 0; i < kContactIndexes; ++i) keys[i] = key_of(c, i);
    cursor_.touched();
    if ((err_ = StoreInsertKeys(*cix_, keys, kContactIndexes, addr))) {
        cdt_->remove(addr);
        return 0;
    }
    return addr;
}

int ContactStore::update(uint32_t addr, StoreContactRecord& c) {
    StoreContactRecord old;
    if ((err_ = read(old, addr))) return err_;
    c.claim = 0;
    size_t len = StoreContactPack(c, buf_.get());
    if (!len) return err_ = kStoreTooLong;
    // Index by index: the old key goes, then the new one comes.
    StoreKeyChange ch[2 * kContactIndexes];
    size_t n = 0;
    for (int i = 0; i < kContactIndexes; ++i) {
        bool same;
        if (i == 0) {
            same = old.owner == c.owner && old.number == c.number;
        } else if (i < kFirstNumberIndex) {
            size_t t = kContactIndexText[static_cast<size_t>(i - 1)];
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
    if ((err_ = StoreApplyKeyChanges(*cix_, ch, n, addr))) return err_;
    return err_ = StoreResultOfVar(cdt_->rewrite(addr, buf_.get(), len));
}

int ContactStore::remove(uint32_t addr) {
    StoreContactRecord old;
    if ((err_ = read(old, addr))) return err_;
    StoreKey keys[kContactIndexes];
    for (int i = 0; i < kContactIndexes; ++i) keys[i] = key_of(old, i);
    cursor_.touched();
    if ((err_ = StoreDeleteKeys(*cix_, keys, kContactIndexes, addr))) return err_;
    return err_ = StoreResultOfVar(cdt_->remove(addr));
}

int ContactStore::remove_all_of(uint32_t owner) {
    // Each delete removes one contact, so the number of contacts bounds
    // the loop even when a damaged index keeps answering.
    uint32_t limit = cdt_->count() + 1;
    for (uint32_t i = 0; i < limit; ++i) {
        StoreContactRecord c;
        uint32_t a = first_of(c, owner);
        if (!a) return err_ == kStoreNotFound ? (err_ = kStoreOk) : err_;
        if (int e = remove(a)) return e;
    }
    return err_ = kStoreOk;
}

int ContactStore::read(StoreContactRecord& out, uint32_t addr) {
    size_t got = cdt_->read(addr, buf_.get(), kReadBuffer);
    if (!got) return kStoreNotFound;
    return StoreContactUnpack(buf_.get(), got, out) ? kStoreOk : kStoreDamaged;
}

uint32_t ContactStore::found(StoreContactRecord& out, int r, const IdxKey& k) {
    if (r) {
        err_ = StoreResultOfIdx(r);
        return 0;
    }
    if ((err_ = read(out, k.rec))) return 0;
    return k.rec;
}

uint32_t ContactStore::find(StoreContactRecord& out, const void* key, int key_len, int index) {
    if (index < 0 || index >= kContactIndexes) {
        err_ = kStoreNotFound;
        return 0;
    }
    IdxKey got;
    return found(out, cursor_.find(index, key, key_len, got), got);
}

uint32_t ContactStore::find_text(StoreContactRecord& out, std::string_view text, int index) {
    StoreKey k = StoreTextKey(index, text);
    return find(out, k.bytes, k.length, index);
}

uint32_t ContactStore::find_number(StoreContactRecord& out, int32_t value, int index) {
    StoreKey k = StoreIntKey(index, value);
    return find(out, k.bytes, k.length, index);
}

uint32_t ContactStore::edge(StoreContactRecord& out, int index, bool last) {
    if (index < 0 || index >= kContactIndexes) {
        err_ = kStoreNotFound;
        return 0;
    }
    IdxKey got;
    return found(out, cursor_.edge(index, last, got), got);
}

uint32_t ContactStore::step(StoreContactRecord& out, int index, bool forward) {
    if (index < 0 || index >= kContactIndexes) {
        err_ = kStoreNotFound;
        return 0;
    }
    IdxKey got;
    return found(out, cursor_.step(index, forward, got), got);
}

uint32_t ContactStore::first_of(StoreContactRecord& out, uint32_t owner) {
    uint8_t key[kContactOwnerKeySize];
    StoreContactOwnerKey(owner, 0, key);
    StoreContactRecord c;
    uint32_t a = find(c, key, sizeof key, 0);
    if (!a) return 0;
    if (c.owner != owner) {
        err_ = kStoreNotFound;
        return 0;
    }
    out = std::move(c);
    return a;
}

uint32_t ContactStore::next_of(StoreContactRecord& out, uint32_t owner, bool forward) {
    StoreContactRecord c;
    uint32_t a = step(c, 0, forward);
    if (!a) return 0;
    if (c.owner != owner) {
        err_ = kStoreNotFound;
        return 0;
    }
    out = std::move(c);
    return a;
}

uint32_t ContactStore::first_in_list(StoreContactRecord& out) {
    uint32_t a = cdt_->first();
    if (!a || (err_ = read(out, a))) return 0;
    return a;
}

uint32_t ContactStore::next_in_list(StoreContactRecord& out, uint32_t addr, bool forward) {
    uint32_t a = forward ? cdt_->next(addr) : cdt_->prev(addr);
    if (!a || (err_ = read(out, a))) return 0;
    return a;
}

int ContactStore::read_at(StoreContactRecord& out, uint32_t addr, int index, bool* positioned) {
    if (positioned) *positioned = false;
    StoreContactRecord c;
    if ((err_ = read(c, addr))) return err_;
    if (index >= 0 && index < kContactIndexes) {
        StoreKey k = key_of(c, index);
        int p = cursor_.position(index, k.bytes, k.length, addr);
        if (positioned) *positioned = p == 0;
    }
    out = std::move(c);
    return kStoreOk;
}

int ContactStore::write_at(uint32_t addr, const StoreContactRecord& c) {
    size_t len = StoreContactPack(c, buf_.get());
    if (!len) return err_ = kStoreTooLong;
    return err_ = StoreResultOfVar(cdt_->rewrite(addr, buf_.get(), len));
}

uint32_t ContactStore::count() { return cdt_->count(); }

bool ContactStore::claim_at(StoreContactRecord& out, uint32_t addr, uint32_t who) {
    StoreContactRecord c;
    if ((err_ = read(c, addr))) return false;
    bool free = c.claim == 0 || c.claim == who || !active_(c.claim);
    if (free && c.claim != who) {
        c.claim = who;
        if (write_at(addr, c)) return false;
    }
    out = std::move(c);
    return free;
}

int ContactStore::release(uint32_t addr) {
    StoreContactRecord c;
    if ((err_ = read(c, addr))) return err_;
    c.claim = 0;
    return write_at(addr, c);
}

}  // namespace store
