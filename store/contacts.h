// The contact store: the contacts of a database's main records in
// <base>.CDT (a variable-length record file, store/varfile.h) with nine
// indexes in <base>.CIX (store/index.h).
//
// Stored form of a contact (one record string of .CDT), little-endian:
//   owning main record address   4 bytes
//   contact number               2 bytes (unsigned)
//   texts 1-9 in order, each with its NUL
//   numbers 1-4              4 x 4 bytes (signed)
//   claim holder                 4 bytes (0 = free)
// Length = sum of the text sizes + 26, at most 197 bytes.
//
// Text widths with the NUL: text 1 10, text 2 24, texts 3-6 19, texts 7
// and 8 24, text 9 13; the longest text written and read back is the
// width - 1.
// .CIX: index 0 of key type 5, the 6-byte pair (owner, number) compared
// as unsigned owner address, then number; indexes 1-4 of key type 1 with
// texts 2, 9, 7 and 8 (with their NULs); indexes 5-8 of key type 3 with
// numbers 1-4. Every contact has a key in all nine indexes; equal keys go
// by contact address.
//
// Reading unpacks: a stored text longer than its field reads as empty
// (the fields behind it stay in place), characters below 32 as blanks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/env.h"
#include "store/index.h"
#include "store/pool.h"
#include "store/result.h"
#include "store/storebase.h"
#include "store/varfile.h"

namespace store {

struct StoreContactRecord {
    static constexpr int kTexts = 9;
    static constexpr int kNumbers = 4;
    uint32_t owner = 0;   // owning main record's address
    uint16_t number = 0;  // contact number
    std::array<std::string, kTexts> text;  // text[0] is text 1
    std::array<int32_t, kNumbers> numbers{};
    uint32_t claim = 0;
    bool operator==(const StoreContactRecord&) const = default;
};

inline constexpr std::array<uint8_t, StoreContactRecord::kTexts> kContactTextWidth = {10, 24, 19, 19, 19,
                                                                                      19, 24, 24, 13};
constexpr int kContactIndexes = 9;
constexpr int kContactOwnerKeySize = 6;
// The text (0-based) that is the key of indexes 1-4.
inline constexpr std::array<uint8_t, 4> kContactIndexText = {1, 8, 6, 7};
constexpr size_t kContactNumberBytes = 26;
constexpr size_t kContactMaxStored = 171 + kContactNumberBytes;

// As the card store's (store/records.h).
Result StoreContactPack(const StoreContactRecord& c, uint8_t* out, size_t& len);
Result StoreContactUnpack(const uint8_t* data, size_t len, StoreContactRecord& c);
bool StoreContactIsEmpty(const StoreContactRecord& c);
// The index 0 key of (owner, number) and its comparison.
void StoreContactOwnerKey(uint32_t owner, uint16_t number, uint8_t* key);
int StoreContactOwnerCompare(const uint8_t* a, size_t a_len, const uint8_t* b, size_t b_len);

// Results and outputs as those of the card store (store/records.h).
class ContactStore {
public:
    static Result create(StoreEnv& env, const std::string& base, std::string_view password,
                         std::unique_ptr<ContactStore>& out);
    static Result open(StoreEnv& env, const std::string& base, std::string_view password,
                       std::unique_ptr<ContactStore>& out);
    ContactStore(const ContactStore&) = delete;
    ContactStore& operator=(const ContactStore&) = delete;

    void set_claim_check(ClaimHolderActive active) { active_ = std::move(active); }

    Result add(const StoreContactRecord& c, uint32_t& addr);
    // Replaces the keys that changed and rewrites the contact with its
    // claim holder cleared (also in c).
    Result update(uint32_t addr, StoreContactRecord& c);
    Result remove(uint32_t addr);
    // Deletes every contact of the main record; stops at the first failure.
    Result remove_all_of(uint32_t owner);

    // Index 0: key is 6 bytes (StoreContactOwnerKey); 1-4 a text; 5-8 a
    // 4-byte number.
    Result find(StoreContactRecord& out, const void* key, int key_len, int index, uint32_t& addr);
    Result find_text(StoreContactRecord& out, std::string_view text, int index, uint32_t& addr);
    Result find_number(StoreContactRecord& out, int32_t value, int index, uint32_t& addr);
    Result step(StoreContactRecord& out, int index, bool forward, uint32_t& addr);
    // The first (or last) record on the index.
    Result edge(StoreContactRecord& out, int index, bool last, uint32_t& addr);
    // On index 0; kNotFound as soon as a contact belongs to another main
    // record.
    Result first_of(StoreContactRecord& out, uint32_t owner, uint32_t& addr);
    Result next_of(StoreContactRecord& out, uint32_t owner, bool forward, uint32_t& addr);
    Result first_in_list(StoreContactRecord& out, uint32_t& addr);
    Result next_in_list(StoreContactRecord& out, uint32_t from, bool forward, uint32_t& addr);
    Result read_at(StoreContactRecord& out, uint32_t addr, int index, bool* positioned = nullptr);
    Result read(StoreContactRecord& out, uint32_t addr);
    Result write_at(uint32_t addr, const StoreContactRecord& c);
    Result count(uint32_t& n);

    Result claim_at(StoreContactRecord& out, uint32_t addr, uint32_t who);
    Result release(uint32_t addr);

    RecVarFile& records() { return *cdt_; }
    IdxHandle& index() { return *cix_; }

private:
    ContactStore(StoreEnv& env, std::unique_ptr<RecVarFile> cdt, std::unique_ptr<IdxHandle> cix);
    static StoreKey key_of(const StoreContactRecord& c, int index);
    Result found(StoreContactRecord& out, Result r, const IdxKey& k, uint32_t& addr);

    StoreEnv& env_;
    std::unique_ptr<RecVarFile> cdt_;
    std::unique_ptr<IdxHandle> cix_;
    StoreIndexCursor cursor_;
    ClaimHolderActive active_ = [](uint32_t) { return false; };
    PoolBlock buf_;  // packing and reading, from the store's pool
};

inline Result StoreContactCreate(StoreEnv& env, const std::string& base, std::string_view password,
                                 std::unique_ptr<ContactStore>& out) {
    return ContactStore::create(env, base, password, out);
}
inline Result StoreContactOpen(StoreEnv& env, const std::string& base, std::string_view password,
                               std::unique_ptr<ContactStore>& out) {
    return ContactStore::open(env, base, password, out);
}
inline void StoreContactClose(std::unique_ptr<ContactStore>& s) { s.reset(); }
inline Result StoreContactAdd(ContactStore& s, const StoreContactRecord& c, uint32_t& addr) { return s.add(c, addr); }

}  // namespace store
