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
// The operations answer 1 for success and 0 for failure, as the notes
// file always has. Every write commits by closing and reopening the file.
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
    // base is the database's path without extension.
    static std::unique_ptr<NoteStore> create(StoreEnv& env, const std::string& base, std::string_view password);
    static std::unique_ptr<NoteStore> open(StoreEnv& env, const std::string& base, std::string_view password);
    NoteStore(const NoteStore&) = delete;
    NoteStore& operator=(const NoteStore&) = delete;

    // buf holds 270 bytes. A block whose count is above 256 is not written.
    int read_block(uint8_t* buf, uint32_t addr);
    int write_block(uint8_t* buf, uint32_t addr);
    int alloc_block(uint32_t* addr);
    int free_chain(uint32_t first);
    // 1 when text (at most 40 characters) occurs in the notepad, ignoring case.
    int search(uint32_t first, std::string_view text);

    uint32_t free_head() const;
    bool read_only() const { return file_.read_only(); }
    const uint8_t* header() const { return hdr_.data(); }

private:
    explicit NoteStore(StoreEnv& env) : env_(env) {}
    bool valid(uint32_t a) const;
    uint64_t block_limit() const;
    bool lock_header();
    bool write_header();
    void set_free_head(uint32_t a);
    bool raw_read(uint32_t a, uint8_t* buf);
    bool raw_write(uint32_t a, const uint8_t* buf);

    StoreEnv& env_;
    StoreFile file_;
    std::array<uint8_t, NoteFileHeader::kSize> hdr_{};
    DataKey key_;
    int64_t size_ = 0;
};

std::unique_ptr<NoteStore> StoreNoteCreate(StoreEnv& env, const std::string& base, std::string_view password);
std::unique_ptr<NoteStore> StoreNoteOpen(StoreEnv& env, const std::string& base, std::string_view password);
int StoreNoteClose(std::unique_ptr<NoteStore>& h);
inline int StoreNoteReadBlock(NoteStore& h, uint8_t* buf, uint32_t addr) { return h.read_block(buf, addr); }
inline int StoreNoteWriteBlock(NoteStore& h, uint8_t* buf, uint32_t addr) { return h.write_block(buf, addr); }
inline int StoreNoteAllocBlock(NoteStore& h, uint32_t* addr) { return h.alloc_block(addr); }
inline int StoreNoteFreeChain(NoteStore& h, uint32_t first) { return h.free_chain(first); }
inline int StoreNoteSearch(NoteStore& h, uint32_t first, std::string_view text) { return h.search(first, text); }

}  // namespace store
