// The record store: the main records (cards) of one database in <base>.RDT
// (a variable-length record file, store/varfile.h) with 18 indexes in
// <base>.RIX (store/index.h).
//
// Stored form of a card (one record string of .RDT), little-endian:
//   the 25 texts in field order, each with its NUL
//   tag word          2 bytes
//   claim holder      4 bytes (0 = free)
//   notepads      10 x 4 bytes (first note block of notepads 1-10; -1 = none)
// Length = sum of the text sizes + 46, at most 808 bytes.
//
// Text widths with the NUL (longest text = width - 1) and their indexes:
//   text 1 39 (index 0); texts 2-5 31; text 6 11 (1); texts 7-9 24 (2-4);
//   text 10 31; text 11 43; texts 12-13 31; text 14 11 (5);
//   texts 15-20 24 (6-11); texts 21-24 37 (12-15); text 25 77 (16)
// .RIX: indexes 0-16 of key type 1, the text with its NUL as key; index 17
// of key type 3, the record's own address as key, for tagged records only.
// Indexes 0-4 always get their keys, 5-16 only when bit (index - 5) of the
// set body's index flags is set; the flags are read at every add, update
// and delete. Keys are never unique; equal keys go by record address.
//
// Reading unpacks: a stored text longer than its field reads as empty
// (the fields behind it stay in place), characters below 32 read as
// blanks. A record string that does not hold its 25 texts and 46 bytes
// behind them is damaged and reads as nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/env.h"
#include "store/index.h"
#include "store/notes.h"
#include "store/pool.h"
#include "store/result.h"
#include "store/storebase.h"
#include "store/varfile.h"

namespace store {

struct StoreCardRecord {
    static constexpr int kTexts = 25;
    static constexpr int kNotepads = 10;
    std::array<std::string, kTexts> text;  // text[0] is text 1
    uint16_t tag = 0;                       // non-zero: tagged
    uint32_t claim = 0;                     // holder's identity; 0 = free
    std::array<uint32_t, kNotepads> notepads;
    StoreCardRecord() { notepads.fill(kNoteNone); }
    bool operator==(const StoreCardRecord&) const = default;
};

// Widths of the texts with their NULs.
inline constexpr std::array<uint8_t, StoreCardRecord::kTexts> kCardTextWidth = {
    39, 31, 31, 31, 31, 11, 24, 24, 24, 31, 43, 31, 31, 11, 24, 24, 24, 24, 24, 24, 37, 37, 37, 37, 77};
constexpr int kCardIndexes = 18;
constexpr int kCardTextIndexes = 17;
constexpr int kCardTagIndex = 17;
constexpr int kCardOptionalFirst = 5;
// The text (0-based) that is the key of index 0-16.
inline constexpr std::array<uint8_t, kCardTextIndexes> kCardIndexText = {0,  5,  6,  7,  8,  13, 14, 15, 16,
                                                                         17, 18, 19, 20, 21, 22, 23, 24};
constexpr size_t kCardNumberBytes = 46;
constexpr size_t kCardMaxStored = 762 + kCardNumberBytes;

// Packs into out (kCardMaxStored bytes), the length into len; kTooLong
// when a text is longer than its field.
Result StoreCardPack(const StoreCardRecord& r, uint8_t* out, size_t& len);
// kDamaged when the bytes do not hold a whole record (r is then untouched).
Result StoreCardUnpack(const uint8_t* data, size_t len, StoreCardRecord& r);
bool StoreCardIsEmpty(const StoreCardRecord& r);

class CardStore {
public:
    // base is the database's path without extension. The store goes to
    // out; when either file cannot be had nothing is left open.
    static Result create(StoreEnv& env, const std::string& base, std::string_view password,
                         std::unique_ptr<CardStore>& out);
    static Result open(StoreEnv& env, const std::string& base, std::string_view password,
                       std::unique_ptr<CardStore>& out);
    CardStore(const CardStore&) = delete;
    CardStore& operator=(const CardStore&) = delete;

    // The set body (1,705 bytes) whose index flags decide indexes 5-16; the
    // caller keeps it while the store is open. Null: only indexes 0-4.
    void set_body(const uint8_t* body) { body_ = body; }
    void set_claim_check(ClaimHolderActive active) { active_ = std::move(active); }

    // The new record's address goes to addr; on a failure no keys are
    // left inserted.
    Result add(const StoreCardRecord& r, uint32_t& addr);
    // Replaces the keys that changed (texts compared without case) and
    // rewrites the record with its claim holder cleared (also in r).
    Result update(uint32_t addr, StoreCardRecord& r);
    Result remove(uint32_t addr);

    // Reads fill out and put the record's address into addr (both
    // untouched on a failure; kNotFound past the last entry). Index 0-16:
    // key is a text; index 17: the 4-byte address.
    Result find(StoreCardRecord& out, std::string_view key, int index, uint32_t& addr);
    Result find_tagged(StoreCardRecord& out, uint32_t from_addr, uint32_t& addr);
    Result step(StoreCardRecord& out, int index, bool forward, uint32_t& addr);
    // The first (or last) record on the index.
    Result edge(StoreCardRecord& out, int index, bool last, uint32_t& addr);
    Result first_in_list(StoreCardRecord& out, uint32_t& addr);
    Result next_in_list(StoreCardRecord& out, uint32_t from, bool forward, uint32_t& addr);
    // Reads the record and stands the index's cursor on its entry;
    // *positioned says whether the entry was found.
    Result read_at(StoreCardRecord& out, uint32_t addr, int index, bool* positioned = nullptr);
    Result read(StoreCardRecord& out, uint32_t addr);
    // Packs and rewrites without touching the indexes.
    Result write_at(uint32_t addr, const StoreCardRecord& r);
    Result count(uint32_t& n);

    // Takes the claim when it is free, the caller's or its holder is no
    // longer active: kOk when the caller holds the record afterwards,
    // kClaimed when another holds it. out gets the record either way.
    Result claim_at(StoreCardRecord& out, uint32_t addr, uint32_t who);
    Result release(uint32_t addr);
    // Frees the note chains of every notepad of r.
    Result delete_notepads(NoteStore& notes, const StoreCardRecord& r);

    RecVarFile& records() { return *rdt_; }
    IdxHandle& index() { return *rix_; }

private:
    CardStore(StoreEnv& env, std::unique_ptr<RecVarFile> rdt, std::unique_ptr<IdxHandle> rix);
    uint16_t flags() const;
    size_t keys_of(const StoreCardRecord& r, uint16_t flags, StoreKey* keys) const;
    Result found(StoreCardRecord& out, Result r, const IdxKey& k, uint32_t& addr);

    StoreEnv& env_;
    std::unique_ptr<RecVarFile> rdt_;
    std::unique_ptr<IdxHandle> rix_;
    StoreIndexCursor cursor_;
    const uint8_t* body_ = nullptr;
    ClaimHolderActive active_ = [](uint32_t) { return false; };
    PoolBlock buf_;  // packing and reading, from the store's pool
};

// The store's operations under their store names.
inline Result StoreCardCreate(StoreEnv& env, const std::string& base, std::string_view password,
                              std::unique_ptr<CardStore>& out) {
    return CardStore::create(env, base, password, out);
}
inline Result StoreCardOpen(StoreEnv& env, const std::string& base, std::string_view password,
                            std::unique_ptr<CardStore>& out) {
    return CardStore::open(env, base, password, out);
}
inline void StoreCardClose(std::unique_ptr<CardStore>& s) { s.reset(); }
inline Result StoreCardAdd(CardStore& s, const StoreCardRecord& r, uint32_t& addr) { return s.add(r, addr); }
inline Result StoreCardUpdate(CardStore& s, uint32_t addr, StoreCardRecord& r) { return s.update(addr, r); }
inline Result StoreCardDelete(CardStore& s, uint32_t addr) { return s.remove(addr); }

}  // namespace store
