// The keyword store; the stored form is described in store/keywords.h.
#include "store/keywords.h"

#include <cstring>

#include "store/lang.h"

namespace store {

namespace {
using L = StoreKeywordLayout;
constexpr int kKeywordIndexes = 2;

void set_err(int* err, int v) {
    if (err) *err = v;
}

size_t keyword_length(const uint8_t* k, size_t avail) {
    size_t n = 0;
    while (n < avail && n < L::Keyword::width && k[n]) ++n;
    return n;
}
}  // namespace

bool StoreKeywordPack(const StoreKeywordRecord& k, uint8_t* out) {
    std::string_view t = k.keyword;
    t = t.substr(0, std::min(t.size(), t.find('\0')));
    codec::put<L::Owner>(out, k.owner);
    return codec::put_text<L::Keyword>(out, t);
}

void StoreKeywordUnpack(const uint8_t* in, StoreKeywordRecord& k) {
    k.owner = codec::get<L::Owner>(in);
    size_t n = keyword_length(in + L::Keyword::offset, L::Keyword::width);
    if (n > kKeywordMaxText) n = 0;
    k.keyword.assign(reinterpret_cast<const char*>(in + L::Keyword::offset), n);
}

int StoreKeywordCompare(const StoreLang& lang, const uint8_t* a, size_t a_len, const uint8_t* b, size_t b_len) {
    // A key shorter than a record (a damaged file) reads as zero-padded.
    uint8_t x[L::kSize] = {}, y[L::kSize] = {};
    std::memcpy(x, a, std::min(a_len, sizeof x));
    std::memcpy(y, b, std::min(b_len, sizeof y));
    uint32_t ox = codec::get<L::Owner>(x), oy = codec::get<L::Owner>(y);
    if (ox != oy) return ox < oy ? -1 : 1;
    size_t lx = keyword_length(x + L::Keyword::offset, L::Keyword::width);
    size_t ly = keyword_length(y + L::Keyword::offset, L::Keyword::width);
    int r = StoreStrNCompareNoCase(lang, reinterpret_cast<const char*>(x + L::Keyword::offset),
                                   reinterpret_cast<const char*>(y + L::Keyword::offset), std::min(lx, ly));
    if (r) return r;
    return static_cast<int>(lx) - static_cast<int>(ly);
}

KeywordStore::KeywordStore(StoreEnv& env, std::unique_ptr<RecFixFile> kdt, std::unique_ptr<IdxHandle> kix)
    : env_(env), kdt_(std::move(kdt)), kix_(std::move(kix)), cursor_(*kix_) {
    const StoreLang* lang = &env_.lang;
    IdxSetCompare(*kix_, 0, [lang](const uint8_t* a, size_t al, const uint8_t* b, size_t bl) {
        return StoreKeywordCompare(*lang, a, al, b, bl);
    });
}

std::unique_ptr<KeywordStore> KeywordStore::create(StoreEnv& env, const std::string& base,
                                                   std::string_view password, int* err) {
    int fe = 0;
    auto kdt = RecFixCreate(env, base + ".KDT", L::kSize, password, &fe);
    if (!kdt) {
        set_err(err, fe == kFixCannotCreate || fe == kFixCannotOpen || fe == kFixIo ? kStoreIo : kStoreNoMemory);
        return nullptr;
    }
    IdxOpenError why;
    auto kix = IdxCreate(env, base + ".KIX", password, &why);
    if (!kix) {
        set_err(err, StoreResultOfIdxOpen(why));
        return nullptr;
    }
    for (int i = 0; i < kKeywordIndexes; ++i) {
        int n = IdxAddIndex(*kix, i == 0 ? kKeyCustom : kKeyTextNoCase);
        if (n != i) {
            set_err(err, n < 0 ? StoreResultOfIdx(-n) : kStoreDamaged);
            return nullptr;
        }
    }
    set_err(err, kStoreOk);
    return std::unique_ptr<KeywordStore>(new KeywordStore(env, std::move(kdt), std::move(kix)));
}

std::unique_ptr<KeywordStore> KeywordStore::open(StoreEnv& env, const std::string& base, std::string_view password,
                                                 int* err) {
    int fe = 0;
    auto kdt = RecFixOpen(env, base + ".KDT", password, &fe);
    if (!kdt) {
        int r = fe == kFixBadPassword    ? kStoreBadPassword
                : fe == kFixBadSignature ? kStoreBadFile
                : fe == kFixLockFailed   ? kStoreLocked
                                         : kStoreIo;
        set_err(err, r);
        return nullptr;
    }
    if (kdt->record_length() != L::kSize) {
        set_err(err, kStoreBadFile);
        return nullptr;
    }
    IdxOpenError why;
    auto kix = IdxOpen(env, base + ".KIX", password, &why);
    if (!kix) {
        set_err(err, StoreResultOfIdxOpen(why));
        return nullptr;
    }
    if (kix->index_count() < kKeywordIndexes || kix->key_type(0) != kKeyCustom) {
        set_err(err, kStoreDamaged);
        return nullptr;
    }
    set_err(err, kStoreOk);
    return std::unique_ptr<KeywordStore>(new KeywordStore(env, std::move(kdt), std::move(kix)));
}

void KeywordStore::keys_of(const uint8_t* packed, StoreKey* keys) {
    keys[0].index = 0;
    std::memcpy(keys[0].bytes, packed, L::kSize);
    keys[0].length = static_cast<int>(L::kSize);
    size_t n = keyword_length(packed + L::Keyword::offset, L::Keyword::width);
    keys[1] = StoreTextKey(1, std::string_view(reinterpret_cast<const char*>(packed + L::Keyword::offset), n));
}

uint32_t KeywordStore::add(const StoreKeywordRecord& k) {
    uint8_t rec[L::kSize];
    if (!StoreKeywordPack(k, rec)) {
        err_ = kStoreTooLong;
        return 0;
    }
    uint32_t slot = kdt_->add(rec);
    if (!slot) {
        err_ = kdt_->last_error() == kFixReadOnly ? kStoreReadOnly : kStoreIo;
        return 0;
    }
    StoreKey keys[kKeywordIndexes];
    keys_of(rec, keys);
    cursor_.touched();
    if ((err_ = StoreInsertKeys(*kix_, keys, kKeywordIndexes, slot))) {
        kdt_->remove(slot);
        return 0;
    }
    return slot;
}

int KeywordStore::update(uint32_t slot, const StoreKeywordRecord& k) {
    uint8_t old[L::kSize], rec[L::kSize];
    if (kdt_->read(slot, old)) return err_ = kStoreNotFound;
    if (!StoreKeywordPack(k, rec)) return err_ = kStoreTooLong;
    if (int e = kdt_->rewrite(slot, rec)) return err_ = e == kFixReadOnly ? kStoreReadOnly : kStoreIo;
    StoreKey gone[kKeywordIndexes], come[kKeywordIndexes];
    keys_of(old, gone);
    keys_of(rec, come);
    cursor_.touched();
    if ((err_ = StoreDeleteKeys(*kix_, gone, kKeywordIndexes, slot))) return err_;
    return err_ = StoreInsertKeys(*kix_, come, kKeywordIndexes, slot);
}

int KeywordStore::remove(uint32_t slot) {
    uint8_t old[L::kSize];
    if (kdt_->read(slot, old)) return err_ = kStoreNotFound;
    if (int e = kdt_->remove(slot)) return err_ = e == kFixReadOnly ? kStoreReadOnly : kStoreIo;
    StoreKey keys[kKeywordIndexes];
    keys_of(old, keys);
    cursor_.touched();
    return err_ = StoreDeleteKeys(*kix_, keys, kKeywordIndexes, slot);
}

int KeywordStore::remove_all_of(uint32_t owner) {
    uint32_t before = 0;
    uint32_t limit = kdt_->count() + 1;
    for (uint32_t i = 0; i < limit; ++i) {
        StoreKeywordRecord k;
        uint32_t slot = first_of(k, owner);
        if (!slot || slot == before) break;
        if (int e = remove(slot)) return e;
        before = slot;
    }
    return err_ = kStoreOk;
}

int KeywordStore::read(StoreKeywordRecord& out, uint32_t slot) {
    uint8_t rec[L::kSize];
    if (kdt_->read(slot, rec)) return kStoreNotFound;
    StoreKeywordUnpack(rec, out);
    return kStoreOk;
}

uint32_t KeywordStore::found(StoreKeywordRecord& out, int r, const IdxKey& k) {
    if (r) {
        err_ = StoreResultOfIdx(r);
        return 0;
    }
    if ((err_ = read(out, k.rec))) return 0;
    return k.rec;
}

uint32_t KeywordStore::find(StoreKeywordRecord& out, const StoreKeywordRecord& key, int index) {
    IdxKey got;
    if (index == 1) {
        // Any text: one longer than a keyword still finds the keyword after it.
        StoreKey k = StoreTextKey(1, key.keyword);
        return found(out, cursor_.find(1, k.bytes, k.length, got), got);
    }
    uint8_t rec[L::kSize];
    if (index != 0 || !StoreKeywordPack(key, rec)) {
        err_ = kStoreNotFound;
        return 0;
    }
    StoreKey keys[kKeywordIndexes];
    keys_of(rec, keys);
    return found(out, cursor_.find(0, keys[0].bytes, keys[0].length, got), got);
}

uint32_t KeywordStore::edge(StoreKeywordRecord& out, int index, bool last) {
    if (index < 0 || index >= 2) {
        err_ = kStoreNotFound;
        return 0;
    }
    IdxKey got;
    return found(out, cursor_.edge(index, last, got), got);
}

uint32_t KeywordStore::step(StoreKeywordRecord& out, int index, bool forward) {
    if (index != 0 && index != 1) {
        err_ = kStoreNotFound;
        return 0;
    }
    IdxKey got;
    return found(out, cursor_.step(index, forward, got), got);
}

uint32_t KeywordStore::first_of(StoreKeywordRecord& out, uint32_t owner) {
    StoreKeywordRecord key{owner, ""}, k;
    uint32_t slot = find(k, key, 0);
    if (!slot) return 0;
    if (k.owner != owner) {
        err_ = kStoreNotFound;
        return 0;
    }
    out = std::move(k);
    return slot;
}

uint32_t KeywordStore::next_of(StoreKeywordRecord& out, uint32_t owner, bool forward) {
    StoreKeywordRecord k;
    uint32_t slot = step(k, 0, forward);
    if (!slot) return 0;
    if (k.owner != owner) {
        err_ = kStoreNotFound;
        return 0;
    }
    out = std::move(k);
    return slot;
}

uint32_t KeywordStore::first_in_list(StoreKeywordRecord& out) {
    uint32_t slot = kdt_->first();
    if (!slot || (err_ = read(out, slot))) return 0;
    return slot;
}

uint32_t KeywordStore::next_in_list(StoreKeywordRecord& out, uint32_t slot, bool forward) {
    uint32_t a = forward ? kdt_->next(slot) : kdt_->prev(slot);
    if (!a || (err_ = read(out, a))) return 0;
    return a;
}

int KeywordStore::read_at(StoreKeywordRecord& out, uint32_t slot, int index, bool* positioned) {
    if (positioned) *positioned = false;
    uint8_t rec[L::kSize];
    if (kdt_->read(slot, rec)) return err_ = kStoreNotFound;
    if (index == 0 || index == 1) {
        StoreKey keys[kKeywordIndexes];
        keys_of(rec, keys);
        int p = cursor_.position(index, keys[index].bytes, keys[index].length, slot);
        if (positioned) *positioned = p == 0;
    }
    StoreKeywordUnpack(rec, out);
    return err_ = kStoreOk;
}

int KeywordStore::has_keyword(uint32_t owner, std::string_view text) {
    std::string want(text.substr(0, std::min(text.size(), text.find('\0'))));
    StoreKeywordRecord k;
    uint32_t limit = kdt_->count() + 1;
    uint32_t slot = first_of(k, owner);
    for (uint32_t i = 0; slot && i < limit; ++i) {
        if (StoreStrCompare(env_.lang, k.keyword.c_str(), want.c_str()) == 0) return 1;
        slot = next_of(k, owner, true);
    }
    return 0;
}

uint32_t KeywordStore::count() { return kdt_->count(); }

}  // namespace store
