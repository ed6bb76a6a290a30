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

// False when the keyword is longer than 16 characters.
bool StoreKeywordPack(const StoreKeywordRecord& k, uint8_t* out);
// A stored keyword without its NUL reads as empty.
void StoreKeywordUnpack(const uint8_t* in, StoreKeywordRecord& k);
int StoreKeywordCompare(const StoreLang& lang, const uint8_t* a, size_t a_len, const uint8_t* b, size_t b_len);

class KeywordStore {
public:
    static std::unique_ptr<KeywordStore> create(StoreEnv& env, const std::string& base, std::string_view password,
                                                int* err = nullptr);
    static std::unique_ptr<KeywordStore> open(StoreEnv& env, const std::string& base, std::string_view password,
                                              int* err = nullptr);
    KeywordStore(const KeywordStore&) = delete;
    KeywordStore& operator=(const KeywordStore&) = delete;

    // The new slot's address, or 0 (no keys are then left inserted).
    uint32_t add(const StoreKeywordRecord& k);
    int update(uint32_t slot, const StoreKeywordRecord& k);
    int remove(uint32_t slot);
    // Deletes every keyword of the main record.
    int remove_all_of(uint32_t owner);

    // Index 0: key is a keyword record (owner and text); index 1: a text.
    uint32_t find(StoreKeywordRecord& out, const StoreKeywordRecord& key, int index);
    uint32_t step(StoreKeywordRecord& out, int index, bool forward);
    // The first (or last) record on the index.
    uint32_t edge(StoreKeywordRecord& out, int index, bool last);
    uint32_t first_of(StoreKeywordRecord& out, uint32_t owner);
    uint32_t next_of(StoreKeywordRecord& out, uint32_t owner, bool forward);
    uint32_t first_in_list(StoreKeywordRecord& out);
    uint32_t next_in_list(StoreKeywordRecord& out, uint32_t slot, bool forward);
    int read_at(StoreKeywordRecord& out, uint32_t slot, int index, bool* positioned = nullptr);
    int read(StoreKeywordRecord& out, uint32_t slot);
    // 1 when one of the main record's keywords equals text exactly.
    int has_keyword(uint32_t owner, std::string_view text);
    uint32_t count();

    int last_error() const { return err_; }
    RecFixFile& records() { return *kdt_; }
    IdxHandle& index() { return *kix_; }

private:
    KeywordStore(StoreEnv& env, std::unique_ptr<RecFixFile> kdt, std::unique_ptr<IdxHandle> kix);
    static void keys_of(const uint8_t* packed, StoreKey* keys);
    uint32_t found(StoreKeywordRecord& out, int r, const IdxKey& k);

    StoreEnv& env_;
    std::unique_ptr<RecFixFile> kdt_;
    std::unique_ptr<IdxHandle> kix_;
    StoreIndexCursor cursor_;
    int err_ = 0;
};

inline std::unique_ptr<KeywordStore> StoreKeywordCreate(StoreEnv& env, const std::string& base,
                                                        std::string_view password, int* err = nullptr) {
    return KeywordStore::create(env, base, password, err);
}
inline std::unique_ptr<KeywordStore> StoreKeywordOpen(StoreEnv& env, const std::string& base,
                                                      std::string_view password, int* err = nullptr) {
    return KeywordStore::open(env, base, password, err);
}
inline void StoreKeywordClose(std::unique_ptr<KeywordStore>& s) { s.reset(); }
inline uint32_t StoreKeywordAdd(KeywordStore& s, const StoreKeywordRecord& k) { return s.add(k); }

}  // namespace store
