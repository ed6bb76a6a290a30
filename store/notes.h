// The notes file (.NDT): the notepads of all records of a database as
// chains of 270-byte blocks.
//
// NoteFileHeader, 40 bytes at offset 0, little-endian:
//   offset 0  15 bytes  signature "Z6NP Vers 1.0", 0x1A, NUL
//   offset 15 17 bytes  owner password, upper-cased with the language
//                       tables and scrambled; 0 behind it
//   offset 32  2 bytes  password length L
//   offset 34  2 bytes  version 0x0100 (not checked on open)
//   offset 36  4 bytes  free-block list head (-1 = empty), low word first
// NoteBlock, 270 bytes at any offset from 40 on, scrambled as a whole with
// the header's password slot when the file has a password:
//   offset 0   4  owning record (the writer's)
//   offset 4   4  next block of the chain (-1 = last)
//   offset 8   2  number of text characters, 0-256
//   offset 10  4  previous block (the writer's)
//   offset 14 256 text
// A free block's next field continues the free list. A block address is
// valid when the whole block lies in the file from 40 on; a block whose
// next field names itself reads as the last of its chain. Walks stop
// after as many blocks as the file holds.
//
// Every write commits by closing and reopening the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/bytecodec.h"
#include "common/signature.h"
#include "store/env.h"
#include "store/file.h"
#include "store/header.h"
#include "store/result.h"

namespace store {

struct NoteFileHeader {
    using Store = codec::Field<0, sig::NoteStoreHeader::kSize>;
    using FreeLow = codec::Field<36, 2>;
    using FreeHigh = codec::Field<38, 2>;
    static constexpr size_t kSize = codec::end_of<FreeHigh>;
};
static_assert(NoteFileHeader::kSize == 40);

struct NoteBlockLayout {
    using Owner = codec::Field<0, 4>;
    using Next = codec::Field<4, 4>;
    using Count = codec::Field<8, 2>;
    using Prev = codec::Field<10, 4>;
    using Text = codec::Field<14, 256>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(NoteBlockLayout::kSize == 270);

inline constexpr char kNoteSignature[] = "Z6NP Vers 1.0";
constexpr uint16_t kNoteVersion = 0x0100;
constexpr uint32_t kNoteNone = 0xFFFFFFFFu;
constexpr size_t kNoteBlockSize = NoteBlockLayout::kSize;
constexpr size_t kNoteSearchMax = 40;

class NoteStore {
public:
    // base is the database's path without extension. The store goes to
    // out, which stays empty on a failure.
    static Result create(StoreEnv& env, const std::string& base, std::string_view password,
                         std::unique_ptr<NoteStore>& out);
    static Result open(StoreEnv& env, const std::string& base, std::string_view password,
                       std::unique_ptr<NoteStore>& out);
    NoteStore(const NoteStore&) = delete;
    NoteStore& operator=(const NoteStore&) = delete;

    // buf holds 270 bytes. An address inside the header or beyond the file
    // is kNotFound; a block whose count is above 256 is not written
    // (kBadArgument).
    Result read_block(uint8_t* buf, uint32_t addr);
    Result write_block(uint8_t* buf, uint32_t addr);
    Result alloc_block(uint32_t& addr);
    Result free_chain(uint32_t first);
    // kOk when text (at most 40 characters) occurs in the notepad, ignoring
    // case; kNotFound when it does not.
    Result search(uint32_t first, std::string_view text);

    uint32_t free_head() const;
    bool read_only() const { return file_.read_only(); }
    const uint8_t* header() const { return hdr_.data(); }

private:
    explicit NoteStore(StoreEnv& env) : env_(env) {}
    bool valid(uint32_t a) const;
    uint64_t block_limit() const;
    Result lock_header();
    Result write_header();
    void set_free_head(uint32_t a);
    Result raw_read(uint32_t a, uint8_t* buf);
    Result raw_write(uint32_t a, const uint8_t* buf);

    StoreEnv& env_;
    StoreFile file_;
    std::array<uint8_t, NoteFileHeader::kSize> hdr_{};
    DataKey key_;
    int64_t size_ = 0;
};

inline Result StoreNoteCreate(StoreEnv& env, const std::string& base, std::string_view password,
                              std::unique_ptr<NoteStore>& out) {
    return NoteStore::create(env, base, password, out);
}
inline Result StoreNoteOpen(StoreEnv& env, const std::string& base, std::string_view password,
                            std::unique_ptr<NoteStore>& out) {
    return NoteStore::open(env, base, password, out);
}
inline void StoreNoteClose(std::unique_ptr<NoteStore>& h) { h.reset(); }
inline Result StoreNoteReadBlock(NoteStore& h, uint8_t* buf, uint32_t addr) { return h.read_block(buf, addr); }
inline Result StoreNoteWriteBlock(NoteStore& h, uint8_t* buf, uint32_t addr) { return h.write_block(buf, addr); }
inline Result StoreNoteAllocBlock(NoteStore& h, uint32_t& addr) { return h.alloc_block(addr); }
inline Result StoreNoteFreeChain(NoteStore& h, uint32_t first) { return h.free_chain(first); }
inline Result StoreNoteSearch(NoteStore& h, uint32_t first, std::string_view text) { return h.search(first, text); }

}  // namespace store
