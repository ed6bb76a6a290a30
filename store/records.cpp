// The record store; the stored form is described in store/records.h.
#include "store/records.h"

#include <cassert>
#include <cstring>

#include "store/lang.h"
#include "store/setfile.h"

namespace store {

namespace {
// Record strings are read into a buffer of 64 blocks: more than any card
// takes, so a card whose texts were stored too long still reads.
constexpr size_t kReadBuffer = 64 * kRecVarBlockData + 1;

void set_err(int* err, int v) {
    if (err) *err = v;
}
}  // namespace

size_t StoreCardPack(const StoreCardRecord& r, uint8_t* out) {
    PackCursor c{out, out + kCardMaxStored};
    for (int i = 0; i < StoreCardRecord::kTexts; ++i) {
        std::string_view t = r.text[static_cast<size_t>(i)];
        t = t.substr(0, std::min(t.size(), t.find('\0')));
        if (t.size() >= kCardTextWidth[static_cast<size_t>(i)]) return 0;
        StorePackString(t, c);
    }
    if (!c.ok || c.end - c.p < static_cast<ptrdiff_t>(kCardNumberBytes)) return 0;
    codec::Writer w(c.p, kCardNumberBytes);
    w.u16(r.tag);
    w.u32(r.claim);
    for (uint32_t n : r.notepads) w.u32(n);
    assert(w.ok() && w.remaining() == 0);
    return static_cast<size_t>(c.p - out) + kCardNumberBytes;
}

bool StoreCardUnpack(const uint8_t* data, size_t len, StoreCardRecord& r) {
    StoreCardRecord t;
    UnpackCursor c{data, data + len};
    for (int i = 0; i < StoreCardRecord::kTexts; ++i)
        StoreUnpackStringMax(t.text[static_cast<size_t>(i)], c, kCardTextWidth[static_cast<size_t>(i)] - 1u);
    if (!c.ok) return false;
    codec::Reader rd(c.p, static_cast<size_t>(c.end - c.p));
    t.tag = rd.u16();
    t.claim = rd.u32();
    for (uint32_t& n : t.notepads) n = rd.u32();
    if (!rd.ok()) return false;
    r = std::move(t);
    return true;
}

bool StoreCardIsEmpty(const StoreCardRecord& r) {
    for (const auto& t : r.text)
        if (!t.empty()) return false;
    return true;
}

CardStore::CardStore(StoreEnv& env, std::unique_ptr<RecVarFile> rdt, std::unique_ptr<IdxHandle> rix)
    : env_(env), rdt_(std::move(rdt)), rix_(std::move(rix)), cursor_(*rix_), buf_(env.pool, kReadBuffer) {}

std::unique_ptr<CardStore> CardStore::create(StoreEnv& env, const std::string& base, std::string_view password,
                                             int* err) {
    int ve = 0;
    auto rdt = RecVarCreate(env, base + ".RDT", password, &ve);
    if (!rdt) {
        set_err(err, StoreResultOfVar(ve));
        return nullptr;
    }
    IdxOpenError why;
    auto rix = IdxCreate(env, base + ".RIX", password, &why);
    if (!rix) {
        set_err(err, StoreResultOfIdxOpen(why));
        return nullptr;
    }
    for (int i = 0; i < kCardIndexes; ++i) {
        int n = IdxAddIndex(*rix, i == kCardTagIndex ? kKeyInt32 : kKeyTextNoCase);
        if (n != i) {
            set_err(err, n < 0 ? StoreResultOfIdx(-n) : kStoreDamaged);
            return nullptr;
        }
    }
    std::unique_ptr<CardStore> s(new CardStore(env, std::move(rdt), std::move(rix)));
    if (!s->buf_) {
        set_err(err, kStoreNoMemory);
        return nullptr;
    }
    set_err(err, kStoreOk);
    return s;
}

std::unique_ptr<CardStore> CardStore::open(StoreEnv& env, const std::string& base, std::string_view password,
                                           int* err) {
    int ve = 0;
    auto rdt = RecVarOpen(env, base + ".RDT", password, &ve);
    if (!rdt) {
        set_err(err, StoreResultOfVar(ve));
        return nullptr;
    }
    IdxOpenError why;
    auto rix = IdxOpen(env, base + ".RIX", password, &why);
    if (!rix) {
        set_err(err, StoreResultOfIdxOpen(why));
        return nullptr;
    }
    if (rix->index_count() < kCardIndexes) {
        set_err(err, kStoreDamaged);
        return nullptr;
    }
    std::unique_ptr<CardStore> s(new CardStore(env, std::move(rdt), std::move(rix)));
    if (!s->buf_) {
        set_err(err, kStoreNoMemory);
        return nullptr;
    }
    set_err(err, kStoreOk);
    return s;
}

uint16_t CardStore::flags() const { return body_ ? StoreSetIndexFlags(body_) : 0; }

size_t CardStore::keys_of(const StoreCardRecord& r, uint16_t fl, StoreKey* keys) const {
    size_t n = 0;
    for (int i = 0; i < kCardTextIndexes; ++i) {
        if (i >= kCardOptionalFirst && !((fl >> (i - kCardOptionalFirst)) & 1)) continue;
        keys[n++] = StoreTextKey(i, r.text[kCardIndexText[static_cast<size_t>(i)]]);
    }
    return n;
}

uint32_t CardStore::add(const StoreCardRecord& r) {
    size_t len = StoreCardPack(r, buf_.get());
    if (!len) {
        err_ = kStoreTooLong;
        return 0;
    }
    uint32_t addr = rdt_->add(buf_.get(), len);
    if (!addr) {
        err_ = StoreResultOfVar(rdt_->last_error());
        return 0;
    }
    StoreKey keys[kCardIndexes];
    size_t n = keys_of(r, flags(), keys);
    if (r.tag) keys[n++] = StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr));
    cursor_.touched();
    if ((err_ = StoreInsertKeys(*rix_, keys, n, addr))) {
        rdt_->remove(addr);
        return 0;
    }
    return addr;
}

int CardStore::update(uint32_t addr, StoreCardRecord& r) {
    StoreCardRecord old;
    if ((err_ = read(old, addr))) return err_;
    r.claim = 0;
    size_t len = StoreCardPack(r, buf_.get());
    if (!len) return err_ = kStoreTooLong;
    // Index by index: the old key goes, then the new one comes.
    StoreKeyChange ch[2 * kCardIndexes];
    size_t n = 0;
    uint16_t fl = flags();
    const StoreLang& lang = env_.lang;
    for (int i = 0; i < kCardTextIndexes; ++i) {
        if (i >= kCardOptionalFirst && !((fl >> (i - kCardOptionalFirst)) & 1)) continue;
        const std::string& a = old.text[kCardIndexText[static_cast<size_t>(i)]];
        const std::string& b = r.text[kCardIndexText[static_cast<size_t>(i)]];
        if (StoreStrCompareNoCase(lang, a.c_str(), b.c_str()) == 0) continue;
        ch[n++] = {false, StoreTextKey(i, a)};
        ch[n++] = {true, StoreTextKey(i, b)};
    }
    if (old.tag != r.tag) {
        if (old.tag) ch[n++] = {false, StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr))};
        if (r.tag) ch[n++] = {true, StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr))};
    }
    cursor_.touched();
    if ((err_ = StoreApplyKeyChanges(*rix_, ch, n, addr))) return err_;
    return err_ = StoreResultOfVar(rdt_->rewrite(addr, buf_.get(), len));
}

int CardStore::remove(uint32_t addr) {
    StoreCardRecord old;
    if ((err_ = read(old, addr))) return err_;
    StoreKey keys[kCardIndexes];
    size_t n = keys_of(old, flags(), keys);
    if (old.tag) keys[n++] = StoreIntKey(kCardTagIndex, static_cast<int32_t>(addr));
    cursor_.touched();
    if ((err_ = StoreDeleteKeys(*rix_, keys, n, addr))) return err_;
    return err_ = StoreResultOfVar(rdt_->remove(addr));
}

int CardStore::read(StoreCardRecord& out, uint32_t addr) {
    size_t got = rdt_->read(addr, buf_.get(), kReadBuffer);
    if (!got) return kStoreNotFound;
    return StoreCardUnpack(buf_.get(), got, out) ? kStoreOk : kStoreDamaged;
}

uint32_t CardStore::found(StoreCardRecord& out, int r, const IdxKey& k) {
    if (r) {
        err_ = StoreResultOfIdx(r);
        return 0;
    }
    if ((err_ = read(out, k.rec))) return 0;
    return k.rec;
}

uint32_t CardStore::find(StoreCardRecord& out, std::string_view key, int index) {
    if (index < 0 || index >= kCardTextIndexes) {
        err_ = kStoreNotFound;
        return 0;
    }
    StoreKey k = StoreTextKey(index, key);
    IdxKey got;
    return found(out, cursor_.find(index, k.bytes, k.length, got), got);
}

uint32_t CardStore::find_tagged(StoreCardRecord& out, uint32_t from_addr) {
    StoreKey k = StoreIntKey(kCardTagIndex, static_cast<int32_t>(from_addr));
    IdxKey got;
    return found(out, cursor_.find(kCardTagIndex, k.bytes, k.length, got), got);
}

uint32_t CardStore::edge(StoreCardRecord& out, int index, bool last) {
    if (index < 0 || index >= kCardIndexes) {
        err_ = kStoreNotFound;
        return 0;
    }
    IdxKey got;
    return found(out, cursor_.edge(index, last, got), got);
}

uint32_t CardStore::step(StoreCardRecord& out, int index, bool forward) {
    if (index < 0 || index >= kCardIndexes) {
        err_ = kStoreNotFound;
        return 0;
    }
    IdxKey got;
    return found(out, cursor_.step(index, forward, got), got);
}

uint32_t CardStore::first_in_list(StoreCardRecord& out) {
    uint32_t a = rdt_->first();
    if (!a || (err_ = read(out, a))) return 0;
    return a;
}

uint32_t CardStore::next_in_list(StoreCardRecord& out, uint32_t addr, bool forward) {
    uint32_t a = forward ? rdt_->next(addr) : rdt_->prev(addr);
    if (!a || (err_ = read(out, a))) return 0;
    return a;
}

int CardStore::read_at(StoreCardRecord& out, uint32_t addr, int index, bool* positioned) {
    if (positioned) *positioned = false;
    StoreCardRecord r;
    if ((err_ = read(r, addr))) return err_;
    if (index >= 0 && index < kCardIndexes) {
        StoreKey k = index == kCardTagIndex ? StoreIntKey(index, static_cast<int32_t>(addr))
                                            : StoreTextKey(index, r.text[kCardIndexText[static_cast<size_t>(index)]]);
        int p = cursor_.position(index, k.bytes, k.length, addr);
        if (positioned) *positioned = p == 0;
    }
    out = std::move(r);
    return kStoreOk;
}

int CardStore::write_at(uint32_t addr, const StoreCardRecord& r) {
    size_t len = StoreCardPack(r, buf_.get());
    if (!len) return err_ = kStoreTooLong;
    return err_ = StoreResultOfVar(rdt_->rewrite(addr, buf_.get(), len));
}

uint32_t CardStore::count() { return rdt_->count(); }

bool CardStore::claim_at(StoreCardRecord& out, uint32_t addr, uint32_t who) {
    StoreCardRecord r;
    if ((err_ = read(r, addr))) return false;
    bool free = r.claim == 0 || r.claim == who || !active_(r.claim);
    if (free && r.claim != who) {
        r.claim = who;
        if (write_at(addr, r)) return false;
    }
    out = std::move(r);
    return free;
}

int CardStore::release(uint32_t addr) {
    StoreCardRecord r;
    if ((err_ = read(r, addr))) return err_;
    r.claim = 0;
    return write_at(addr, r);
}

int CardStore::delete_notepads(NoteStore& notes, const StoreCardRecord& r) {
    int result = kStoreOk;
    for (uint32_t a : r.notepads)
        if (a != kNoteNone && !notes.free_chain(a)) result = kStoreIo;
    return err_ = result;
}

}  // namespace store
