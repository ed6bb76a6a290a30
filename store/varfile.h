// Variable-length record files (.RDT, .CDT): records as chains of
// 128-byte blocks, kept in one doubly linked list in the order of adding.
//
// RecVarFileHeader, 53 bytes at offset 0, little-endian:
//   offset 0  37 bytes  StoreFileHeader: "Z6VLR Vers 1.0", password slot and
//                       length (ASCII upper case), version 0x0100
//   offset 37  4 bytes  head of the free-block list (0 = empty)
//   offset 41  4 bytes  first record (address of its first block; 0 = none)
//   offset 45  4 bytes  last record
//   offset 49  4 bytes  number of records
// Block, 128 bytes at any offset from 53 on, scrambled as a whole with the
// header's password slot when the file has a password:
//   offset 0   4  next record in the list (0 = none)
//   offset 4   4  previous record in the list (0 = none)
//   offset 8   4  next block of this record (0 = last block)
//   offset 12  2  data bytes in this block, 0-114
//   offset 14 114 data bytes
// A record's address is that of its first block; only the first block's
// list fields count (further blocks carry copies of them). Data bytes
// behind the count are left as they were: an add builds all blocks of a
// record in one image, a rewrite puts each chunk over the block's old
// data. A free block holds the next free block's address at offset 0 and
// zeros elsewhere.
//
// An address is valid when a whole block lies there on the file's grid of
// blocks (53 + 128 k) inside the file. A file whose length is off the
// grid, or whose list names records outside it, is damaged (it was cut)
// and does not open. A chain or list link that is neither 0 nor valid, a
// list neighbour that does not link back, and a chain longer than the
// file holds are damage (kDamaged): a walk never loops, never reads out of
// bounds and never answers with part of a record. A free-list head that
// is not valid is passed over (new blocks go at the end); a free block
// that is not one, or links back to itself, is damage.
//
// Every change locks the header bytes (ten more tries with the
// environment's wait), re-reads the header, writes it back at the end
// (which unlocks it) and commits by closing and reopening the file.
// Reads of records take no lock. A record read in a call that may serve
// reads from what it cached (store/txn.h: current()), or added or
// rewritten by this program's change, is kept (up to 16 MiB of them) and
// read from memory in later calls of the same epoch; a new epoch drops
// what was kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/bytecodec.h"
#include "common/signature.h"
#include "store/env.h"
#include "store/file.h"
#include "store/header.h"
#include "store/result.h"

namespace store {

struct RecVarFileHeader {
    using Store = codec::Field<0, sig::StoreHeader::kSize>;
    using FreeHead = codec::Field<37, 4>;
    using First = codec::Field<41, 4>;
    using Last = codec::Field<45, 4>;
    using Count = codec::Field<49, 4>;
    static constexpr size_t kSize = codec::end_of<Count>;
};
static_assert(RecVarFileHeader::kSize == 53);
static_assert(RecVarFileHeader::FreeHead::offset == codec::end_of<RecVarFileHeader::Store>);

struct RecVarBlockLayout {
    using NextRecord = codec::Field<0, 4>;
    using PrevRecord = codec::Field<4, 4>;
    using NextBlock = codec::Field<8, 4>;
    using DataCount = codec::Field<12, 2>;
    using Data = codec::Field<14, 114>;
    static constexpr size_t kSize = codec::end_of<Data>;
};
static_assert(RecVarBlockLayout::kSize == 128);

inline constexpr char kRecVarSignature[] = "Z6VLR Vers 1.0";
constexpr uint16_t kRecVarVersion = 0x0100;
constexpr size_t kRecVarBlockSize = RecVarBlockLayout::kSize;
constexpr size_t kRecVarBlockData = RecVarBlockLayout::Data::width;

class RecVarFile {
public:
    // The file goes to out, which stays empty on a failure.
    static Result create(StoreEnv& env, const std::string& path, std::string_view password,
                         std::unique_ptr<RecVarFile>& out);
    static Result open(StoreEnv& env, const std::string& path, std::string_view password,
                       std::unique_ptr<RecVarFile>& out);
    RecVarFile(const RecVarFile&) = delete;
    RecVarFile& operator=(const RecVarFile&) = delete;

    // The new record's address goes to addr.
    Result add(const uint8_t* data, size_t len, uint32_t& addr);
    // The record's bytes into buf, their number into got: kNotFound when
    // no block lies at addr, kTooLong when the record does not fit (the
    // buffer must be at least one byte larger than the record), kDamaged
    // when the chain does not hold together.
    Result read(uint32_t addr, uint8_t* buf, size_t size, size_t& got);
    // Replaces a record's bytes; a length of 0 changes nothing.
    Result rewrite(uint32_t addr, const uint8_t* data, size_t len);
    Result remove(uint32_t addr);

    // Header fields under the lock: kNotFound for first and last of a file
    // without records.
    Result first(uint32_t& addr);
    Result last(uint32_t& addr);
    Result count(uint32_t& n);
    // List neighbours from the record's first block, without the lock;
    // kNotFound when there is none, kDamaged when the link leaves the file
    // or the neighbour does not link back.
    Result next(uint32_t addr, uint32_t& neighbour);
    Result prev(uint32_t addr, uint32_t& neighbour);

    bool read_only() const { return file_.read_only(); }
    // The file may have changed under the handle: its length is read again.
    void forget() {
        size_ = file_.size();
        hdr_epoch_ = 0;
        drop_kept();
    }
    const std::string& path() const { return file_.path(); }
    const uint8_t* header() const { return hdr_.data(); }

private:
    static constexpr size_t kMaxKept = 16u << 20;
    // The record kept for addr, when this call may use it.
    const std::vector<uint8_t>* kept(uint32_t addr);
    void keep(uint32_t addr, const uint8_t* data, size_t n);
    void forget_kept(uint32_t addr);
    void drop_kept();
    explicit RecVarFile(StoreEnv& env) : env_(env) {}
    bool valid(uint32_t a) const;
    // Inside the file but off its grid of blocks.
    bool off_grid(uint32_t a) const;
    uint64_t block_limit() const;
    Result check_lists() const;
    Result lock_header();
    Result write_header();  // writes and unlocks
    void unlock();
    Result commit();
    Result read_block(uint32_t a, uint8_t* b);
    Result write_block(uint32_t a, const uint8_t* b);
    Result alloc_block(uint32_t* a);
    Result free_block(uint32_t a);
    Result free_chain(uint32_t a, const uint32_t* keep, size_t keep_n);
    uint32_t head_field(size_t off) const { return codec::get_u32(hdr_.data(), off); }
    void set_head_field(size_t off, uint32_t v) { codec::put_u32(hdr_.data(), off, v); }
    Result query(size_t off, uint32_t& v);
    Result end(size_t head, size_t link, uint32_t& addr);
    Result neighbour(uint32_t addr, size_t field, uint32_t& out);

    StoreEnv& env_;
    StoreFile file_;
    std::array<uint8_t, RecVarFileHeader::kSize> hdr_{};
    DataKey key_;
    uint64_t hdr_epoch_ = 0;  // see RecLockAndReadHeader
    int64_t size_ = 0;  // length of the file, kept up to date by this handle
    std::unordered_map<uint32_t, std::vector<uint8_t>> kept_;
    uint64_t kept_epoch_ = 0;
    size_t kept_bytes_ = 0;
};

// The layer's operations under their store names.
inline Result RecVarCreate(StoreEnv& env, const std::string& path, std::string_view password,
                           std::unique_ptr<RecVarFile>& out) {
    return RecVarFile::create(env, path, password, out);
}
inline Result RecVarOpen(StoreEnv& env, const std::string& path, std::string_view password,
                         std::unique_ptr<RecVarFile>& out) {
    return RecVarFile::open(env, path, password, out);
}
inline void RecVarClose(std::unique_ptr<RecVarFile>& f) { f.reset(); }
inline Result RecVarAdd(RecVarFile& f, const uint8_t* data, size_t len, uint32_t& addr) { return f.add(data, len, addr); }
inline Result RecVarRead(RecVarFile& f, uint32_t addr, uint8_t* buf, size_t size, size_t& got) {
    return f.read(addr, buf, size, got);
}
inline Result RecVarRewrite(RecVarFile& f, uint32_t addr, const uint8_t* data, size_t len) {
    return f.rewrite(addr, data, len);
}
inline Result RecVarDelete(RecVarFile& f, uint32_t addr) { return f.remove(addr); }

// Field packing of the stores' record strings. A cursor walks a buffer
// of known end; nothing is read or written past it.
struct PackCursor {
    uint8_t* p;
    const uint8_t* end;
    bool ok = true;
};
struct UnpackCursor {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;
};
// Copies text and its NUL to the cursor; returns the bytes copied (0 and
// ok = false when it does not fit).
size_t StorePackString(std::string_view text, PackCursor& c);
// Copies the stored text; a text without its NUL before the end fails.
size_t StoreUnpackString(std::string& out, UnpackCursor& c);
// A stored text longer than max reads as empty (0 returned); otherwise
// characters below 32 become blanks and the size with the NUL is
// returned. The cursor moves past the stored text either way.
size_t StoreUnpackStringMax(std::string& out, UnpackCursor& c, size_t max);

}  // namespace store
