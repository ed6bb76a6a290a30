// The keyword store: the keywords of a database's main records in
// <base>.KDT (a fixed-length record file of 21-byte records,
// store/fixfile.h) with two indexes in <base>.KIX (store/index.h).
//
// StoreKeywordRecord as stored (one slot record), little-endian:
//   offset 0  4 bytes  address of the owning main record in .RDT
//   offset 4 17 bytes  the keyword, NUL-terminated (up to 16 characters),
//                      NUL-padded
// .KIX: index 0 of key type 5, the whole 21-byte record as key, compared
// by owner address (unsigned), then the keywords without case over the
// length of the shorter one, then the keyword lengths; index 1 of key
// type 1, the keyword with its NUL. Equal keys go by slot address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/bytecodec.h"
#include "store/env.h"
#include "store/fixfile.h"
#include "store/index.h"
#include "store/result.h"
#include "store/storebase.h"

namespace store {

struct StoreKeywordLayout {
    using Owner = codec::Field<0, 4>;
    using Keyword = codec::Field<4, 17>;
    static constexpr size_t kSize = codec::end_of<Keyword>;
};
static_assert(StoreKeywordLayout::kSize == 21);
constexpr size_t kKeywordMaxText = StoreKeywordLayout::Keyword::width - 1;

struct StoreKeywordRecord {
    uint32_t owner = 0;
    std::string keyword;  // up to 16 characters
    bool operator==(const StoreKeywordRecord&) const = default;
};

// kTooLong when the keyword is longer than 16 characters.
Result StoreKeywordPack(const StoreKeywordRecord& k, uint8_t* out);
// A stored keyword without its NUL reads as empty.
void StoreKeywordUnpack(const uint8_t* in, StoreKeywordRecord& k);
int StoreKeywordCompare(const StoreLang& lang, const uint8_t* a, size_t a_len, const uint8_t* b, size_t b_len);

// Results and outputs as those of the card store (store/records.h).
class KeywordStore {
public:
    static Result create(StoreEnv& env, const std::string& base, std::string_view password,
                         std::unique_ptr<KeywordStore>& out);
    static Result open(StoreEnv& env, const std::string& base, std::string_view password,
                       std::unique_ptr<KeywordStore>& out);
    KeywordStore(const KeywordStore&) = delete;
    KeywordStore& operator=(const KeywordStore&) = delete;

    // The new slot's address goes to slot; on a failure no keys are left
    // inserted.
    Result add(const StoreKeywordRecord& k, uint32_t& slot);
    Result update(uint32_t slot, const StoreKeywordRecord& k);
    Result remove(uint32_t slot);
    // Deletes every keyword of the main record.
    Result remove_all_of(uint32_t owner);

    // Index 0: key is a keyword record (owner and text); index 1: a text.
    Result find(StoreKeywordRecord& out, const StoreKeywordRecord& key, int index, uint32_t& slot);
    Result step(StoreKeywordRecord& out, int index, bool forward, uint32_t& slot);
    // The first (or last) record on the index.
    Result edge(StoreKeywordRecord& out, int index, bool last, uint32_t& slot);
    Result first_of(StoreKeywordRecord& out, uint32_t owner, uint32_t& slot);
    Result next_of(StoreKeywordRecord& out, uint32_t owner, bool forward, uint32_t& slot);
    Result first_in_list(StoreKeywordRecord& out, uint32_t& slot);
    Result next_in_list(StoreKeywordRecord& out, uint32_t from, bool forward, uint32_t& slot);
    Result read_at(StoreKeywordRecord& out, uint32_t slot, int index, bool* positioned = nullptr);
    Result read(StoreKeywordRecord& out, uint32_t slot);
    // kOk when one of the main record's keywords equals text exactly,
    // kNotFound when none does.
    Result has_keyword(uint32_t owner, std::string_view text);
    Result count(uint32_t& n);

    RecFixFile& records() { return *kdt_; }
    IdxHandle& index() { return *kix_; }

private:
    KeywordStore(StoreEnv& env, std::unique_ptr<RecFixFile> kdt, std::unique_ptr<IdxHandle> kix);
    static void keys_of(const uint8_t* packed, StoreKey* keys);
    Result found(StoreKeywordRecord& out, Result r, const IdxKey& k, uint32_t& slot);

    StoreEnv& env_;
    std::unique_ptr<RecFixFile> kdt_;
    std::unique_ptr<IdxHandle> kix_;
    StoreIndexCursor cursor_;
};

inline Result StoreKeywordCreate(StoreEnv& env, const std::string& base, std::string_view password,
                                 std::unique_ptr<KeywordStore>& out) {
    return KeywordStore::create(env, base, password, out);
}
inline Result StoreKeywordOpen(StoreEnv& env, const std::string& base, std::string_view password,
                               std::unique_ptr<KeywordStore>& out) {
    return KeywordStore::open(env, base, password, out);
}
inline void StoreKeywordClose(std::unique_ptr<KeywordStore>& s) { s.reset(); }
inline Result StoreKeywordAdd(KeywordStore& s, const StoreKeywordRecord& k, uint32_t& slot) { return s.add(k, slot); }

}  // namespace store
