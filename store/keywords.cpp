// The keyword store; the stored form is described in store/keywords.h.
#include "store/keywords.h"

#include <cstring>

#include "store/lang.h"

namespace store {

namespace {
using L = StoreKeywordLayout;
// Index 0 orders whole records by owner and then keyword, index 1 orders the keyword text alone.
// These numbers are fixed in create, open, keys_of and find.
constexpr int kKeywordIndexes = 2;

// Stops at the first NUL, at avail or at the field width, so a field filled to its end without a
// NUL is not read past.
size_t keyword_length(const uint8_t* k, size_t avail) {
    size_t n = 0;
    while (n < avail && n < L::Keyword::width && k[n]) ++n;
    return n;
}
}  // namespace

// The keyword ends at its first NUL: "ab", NUL, "cd" is stored as "ab". Without a NUL, find gives
// npos and min keeps the whole text.
Result StoreKeywordPack(const StoreKeywordRecord& k, uint8_t* out) {
    std::string_view t = k.keyword;
    t = t.substr(0, std::min(t.size(), t.find('\0')));
    codec::put<L::Owner>(out, k.owner);
    return codec::put_text<L::Keyword>(out, t) ? Result::kOk : Result::kTooLong;
}

// Text longer than kKeywordMaxText is not cut: the keyword reads as empty.
void StoreKeywordUnpack(const uint8_t* in, StoreKeywordRecord& k) {
    k.owner = codec::get<L::Owner>(in);
    size_t n = keyword_length(in + L::Keyword::offset, L::Keyword::width);
    if (n > kKeywordMaxText) n = 0;
    k.keyword.assign(reinterpret_cast<const char*>(in + L::Keyword::offset), n);
}

// The order of index 0: owner, then keyword without case, then length. Changing it would make
// existing .KIX files disagree with their own order.
int StoreKeywordCompare(const StoreLang& lang, const uint8_t* a, size_t a_len, const uint8_t* b, size_t b_len) {
    // A key shorter than a record (a damaged file) reads as zero-padded.
    uint8_t x[L::kSize] = {}, y[L::kSize] = {};
    std::memcpy(x, a, std::min(a_len, sizeof x));
    std::memcpy(y, b, std::min(b_len, sizeof y));
    uint32_t ox = codec::get<L::Owner>(x), oy = codec::get<L::Owner>(y);
    // Owners are unsigned 32-bit numbers, so they are compared and not subtracted: the difference
    // of 1 and 0xFFFFFFFF would not fit an int.
    if (ox != oy) return ox < oy ? -1 : 1;
    size_t lx = keyword_length(x + L::Keyword::offset, L::Keyword::width);
    size_t ly = keyword_length(y + L::Keyword::offset, L::Keyword::width);
    int r = StoreStrNCompareNoCase(lang, reinterpret_cast<const char*>(x + L::Keyword::offset),
                                   reinterpret_cast<const char*>(y + L::Keyword::offset), std::min(lx, ly));
    if (r) return r;
    // Reached when the shorter text is a prefix of the longer: "ab" against "abc" gives 2 - 3 =
    // -1, so the shorter comes first.
    return static_cast<int>(lx) - static_cast<int>(ly);
}

// cursor_ is built on the member kix_, as the parameter is null after the move. kix_ must
// therefore be declared before cursor_.
KeywordStore::KeywordStore(StoreEnv& env, std::unique_ptr<RecFixFile> kdt, std::unique_ptr<IdxHandle> kix)
    : env_(env), kdt_(std::move(kdt)), kix_(std::move(kix)), cursor_(*kix_) {
    // The comparison keeps a pointer to the language data, which must outlive the index handle. It
    // is registered here because operations on a key type 5 index give kDamaged without it.
    const StoreLang* lang = &env_.lang;
    IdxSetCompare(*kix_, 0, [lang](const uint8_t* a, size_t al, const uint8_t* b, size_t bl) {
        return StoreKeywordCompare(*lang, a, al, b, bl);
    });
}

Result KeywordStore::create(StoreEnv& env, const std::string& base, std::string_view password,
                            std::unique_ptr<KeywordStore>& out) {
    out.reset();
    std::unique_ptr<RecFixFile> kdt;
    if (Result e = RecFixCreate(env, base + ".KDT", L::kSize, password, kdt)) return e;
    std::unique_ptr<IdxHandle> kix;
    if (Result e = IdxCreate(env, base + ".KIX", password, kix)) return e;
    for (int i = 0; i < kKeywordIndexes; ++i) {
        int n = -1;
        if (Result e = IdxAddIndex(*kix, i == 0 ? kKeyCustom : kKeyTextNoCase, n)) return e;
        // The rest of the class addresses the indexes by fixed number, so each must get the number
        // of its turn.
        if (n != i) return Result::kDamaged;
    }
    out.reset(new KeywordStore(env, std::move(kdt), std::move(kix)));
    return Result::kOk;
}

Result KeywordStore::open(StoreEnv& env, const std::string& base, std::string_view password,
                          std::unique_ptr<KeywordStore>& out) {
    out.reset();
    std::unique_ptr<RecFixFile> kdt;
    if (Result e = RecFixOpen(env, base + ".KDT", password, kdt)) return e;
    // Records are read into buffers of L::kSize bytes, so a file with another record length cannot
    // be used.
    if (kdt->record_length() != L::kSize) return Result::kBadSignature;
    std::unique_ptr<IdxHandle> kix;
    if (Result e = IdxOpen(env, base + ".KIX", password, kix)) return e;
    if (kix->index_count() < kKeywordIndexes || kix->key_type(0) != kKeyCustom) return Result::kDamaged;
    out.reset(new KeywordStore(env, std::move(kdt), std::move(kix)));
    return Result::kOk;
}

// Builds both keys from the packed bytes, so that a later delete derives the same keys from the
// stored record as the insert did. keys needs room for kKeywordIndexes elements.
void KeywordStore::keys_of(const uint8_t* packed, StoreKey* keys) {
    keys[0].index = 0;
    std::memcpy(keys[0].bytes, packed, L::kSize);
    keys[0].length = static_cast<int>(L::kSize);
    size_t n = keyword_length(packed + L::Keyword::offset, L::Keyword::width);
    keys[1] = StoreTextKey(1, std::string_view(reinterpret_cast<const char*>(packed + L::Keyword::offset), n));
}

// The record goes in first because its slot is part of every index entry. When the keys cannot be
// inserted the record is taken out again and the insertion's error is returned; slot_out is set
// only on success.
Result KeywordStore::add(const StoreKeywordRecord& k, uint32_t& slot_out) {
    uint8_t rec[L::kSize];
    if (Result e = StoreKeywordPack(k, rec)) return e;
    uint32_t slot = 0;
    if (Result e = kdt_->add(rec, slot)) return e;
    StoreKey keys[kKeywordIndexes];
    keys_of(rec, keys);
    cursor_.touched();
    if (Result e = StoreInsertKeys(*kix_, keys, kKeywordIndexes, slot)) {
        (void)kdt_->remove(slot);
        return e;
    }
    slot_out = slot;
    return Result::kOk;
}

Result KeywordStore::update(uint32_t slot, const StoreKeywordRecord& k) {
    uint8_t old[L::kSize], rec[L::kSize];
    // The old bytes must be read before the rewrite, since the keys to delete are made from them.
    // Packing also comes before it, so a keyword that is too long leaves the record as it was.
    if (Result e = kdt_->read(slot, old)) return e;
    if (Result e = StoreKeywordPack(k, rec)) return e;
    if (Result e = kdt_->rewrite(slot, rec)) return e;
    StoreKey gone[kKeywordIndexes], come[kKeywordIndexes];
    keys_of(old, gone);
    keys_of(rec, come);
    cursor_.touched();
    if (Result e = StoreDeleteKeys(*kix_, gone, kKeywordIndexes, slot)) return e;
    return StoreInsertKeys(*kix_, come, kKeywordIndexes, slot);
}

Result KeywordStore::remove(uint32_t slot) {
    uint8_t old[L::kSize];
    // Read before the removal: the index keys can only be rebuilt from the record's bytes.
    if (Result e = kdt_->read(slot, old)) return e;
    if (Result e = kdt_->remove(slot)) return e;
    StoreKey keys[kKeywordIndexes];
    keys_of(old, keys);
    cursor_.touched();
    return StoreDeleteKeys(*kix_, keys, kKeywordIndexes, slot);
}

// Seeks the owner's first keyword anew after each removal. With 3 records in the file the loop
// runs at most 4 times: three removals and one search that finds nothing. Meeting the slot just
// removed again also ends it. An owner without keywords gives kOk.
Result KeywordStore::remove_all_of(uint32_t owner) {
    uint32_t before = 0;
    uint32_t limit = 0;
    if (Result e = kdt_->count(limit)) return e;
    for (uint32_t i = 0; i <= limit; ++i) {
        StoreKeywordRecord k;
        uint32_t slot = 0;
        Result r = first_of(k, owner, slot);
        if (r == Result::kNotFound || (!r && slot == before)) break;
        if (r) return r;
        if (Result e = remove(slot)) return e;
        before = slot;
    }
    return Result::kOk;
}

Result KeywordStore::read(StoreKeywordRecord& out, uint32_t slot) {
    uint8_t rec[L::kSize];
    if (Result e = kdt_->read(slot, rec)) return e;
    StoreKeywordUnpack(rec, out);
    return Result::kOk;
}

// Shared end of find, edge and step: turns an index entry into its record. k must stay a
// reference, because callers fill the same IdxKey in another argument of the call, and a copy
// could be taken before that. slot changes only on success.
Result KeywordStore::found(StoreKeywordRecord& out, Result r, const IdxKey& k, uint32_t& slot) {
    if (r) return r;
    if (Result e = read(out, k.rec)) return e;
    slot = k.rec;
    return Result::kOk;
}

// Gives the first entry not less than the key, which may be another keyword or another owner's;
// the caller must compare, as first_of does.
Result KeywordStore::find(StoreKeywordRecord& out, const StoreKeywordRecord& key, int index, uint32_t& slot) {
    IdxKey got;
    if (index == 1) {
        // Any text: one longer than a keyword still finds the keyword after it.
        StoreKey k = StoreTextKey(1, key.keyword);
        return found(out, cursor_.find(1, k.bytes, k.length, got), got, slot);
    }
    if (index != 0) return Result::kBadArgument;
    uint8_t rec[L::kSize];
    // Index 0 needs a packed record as its key, so here a keyword that is too long gives kTooLong,
    // unlike index 1.
    if (Result e = StoreKeywordPack(key, rec)) return e;
    StoreKey keys[kKeywordIndexes];
    keys_of(rec, keys);
    return found(out, cursor_.find(0, keys[0].bytes, keys[0].length, got), got, slot);
}

Result KeywordStore::edge(StoreKeywordRecord& out, int index, bool last, uint32_t& slot) {
    if (index < 0 || index >= kKeywordIndexes) return Result::kBadArgument;
    IdxKey got;
    return found(out, cursor_.edge(index, last, got), got, slot);
}

// Goes on from where the cursor stands, so an earlier find, edge or read_at decides what comes
// next.
Result KeywordStore::step(StoreKeywordRecord& out, int index, bool forward, uint32_t& slot) {
    if (index < 0 || index >= kKeywordIndexes) return Result::kBadArgument;
    IdxKey got;
    return found(out, cursor_.step(index, forward, got), got, slot);
}

// The empty keyword sorts before the owner's others, so the search lands on the first of them. If
// owner 7 has none and owner 9 follows, it lands on 9's record and the owner check gives
// kNotFound.
Result KeywordStore::first_of(StoreKeywordRecord& out, uint32_t owner, uint32_t& slot) {
    StoreKeywordRecord key{owner, ""}, k;
    uint32_t s = 0;
    if (Result e = find(k, key, 0, s)) return e;
    if (k.owner != owner) return Result::kNotFound;
    out = std::move(k);
    slot = s;
    return Result::kOk;
}

// On kNotFound out and slot are unchanged, but the cursor may already stand on a neighbouring
// owner's entry.
Result KeywordStore::next_of(StoreKeywordRecord& out, uint32_t owner, bool forward, uint32_t& slot) {
    StoreKeywordRecord k;
    uint32_t s = 0;
    if (Result e = step(k, 0, forward, s)) return e;
    if (k.owner != owner) return Result::kNotFound;
    out = std::move(k);
    slot = s;
    return Result::kOk;
}

// Follows the order of the record file and not that of an index; the cursor is not used.
Result KeywordStore::first_in_list(StoreKeywordRecord& out, uint32_t& slot) {
    uint32_t s = 0;
    if (Result e = kdt_->first(s)) return e;
    if (Result e = read(out, s)) return e;
    slot = s;
    return Result::kOk;
}

Result KeywordStore::next_in_list(StoreKeywordRecord& out, uint32_t from, bool forward, uint32_t& slot) {
    uint32_t s = 0;
    if (Result e = forward ? kdt_->next(from, s) : kdt_->prev(from, s)) return e;
    if (Result e = read(out, s)) return e;
    slot = s;
    return Result::kOk;
}

// Reads by slot and, for index 0 or 1, puts the cursor on that record's entry so that step can go
// on from it. A failed positioning does not fail the read; it shows only in positioned.
Result KeywordStore::read_at(StoreKeywordRecord& out, uint32_t slot, int index, bool* positioned) {
    if (positioned) *positioned = false;
    uint8_t rec[L::kSize];
    if (Result e = kdt_->read(slot, rec)) return e;
    if (index == 0 || index == 1) {
        StoreKey keys[kKeywordIndexes];
        keys_of(rec, keys);
        Result p = cursor_.position(index, keys[index].bytes, keys[index].length, slot);
        if (positioned) *positioned = !p;
    }
    StoreKeywordUnpack(rec, out);
    return Result::kOk;
}

// Walks the owner's keywords because index 0 ignores case, while a match here is decided by
// StoreStrCompare. The walk moves the store's cursor.
Result KeywordStore::has_keyword(uint32_t owner, std::string_view text) {
    std::string want(text.substr(0, std::min(text.size(), text.find('\0'))));
    StoreKeywordRecord k;
    uint32_t limit = 0;
    if (Result e = kdt_->count(limit)) return e;
    uint32_t slot = 0;
    Result r = first_of(k, owner, slot);
    // The record count bounds the walk, so index entries that keep leading on cannot hold it
    // forever.
    for (uint32_t i = 0; !r && i <= limit; ++i) {
        if (StoreStrCompare(env_.lang, k.keyword.c_str(), want.c_str()) == 0) return Result::kOk;
        r = next_of(k, owner, true, slot);
    }
    // A walk that ended or ran out of rounds gives kNotFound; other errors are passed on.
    return r && r != Result::kNotFound ? r : Result::kNotFound;
}

Result KeywordStore::count(uint32_t& n) { return kdt_->count(n); }

}  // namespace store
