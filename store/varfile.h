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
// An address is valid when a whole block lies there: from 53 on and
// ending inside the file. An invalid list or chain address ends a walk,
// and no walk visits more blocks than the file holds, so a damaged file
// gives short reads and errors, never a loop or a read out of bounds.
//
// Every change locks the header bytes (ten more tries with the
// environment's wait), re-reads the header, writes it back at the end
// (which unlocks it) and commits by closing and reopening the file.
// Reads of records take no lock.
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

// The layer's result codes (0 success).
enum RecVarError {
    kVarOk = 0,
    kVarNoMemory = 1,
    kVarIo = 2,            // cannot create or open; seek, read or write failed
    kVarBadSignature = 3,  // wrong signature or version
    kVarBadPassword = 4,
    kVarLockFailed = 5,
    kVarReadOnly = 6,
};

class RecVarFile {
public:
    // Null with *err set when the file cannot be had.
    static std::unique_ptr<RecVarFile> create(StoreEnv& env, const std::string& path, std::string_view password,
                                              int* err = nullptr);
    static std::unique_ptr<RecVarFile> open(StoreEnv& env, const std::string& path, std::string_view password,
                                            int* err = nullptr);
    RecVarFile(const RecVarFile&) = delete;
    RecVarFile& operator=(const RecVarFile&) = delete;

    // The new record's address, or 0 with last_error() set.
    uint32_t add(const uint8_t* data, size_t len);
    // Bytes read, or 0 when the record does not fit (the buffer must be at
    // least one byte larger than the record) or the address is not valid.
    size_t read(uint32_t addr, uint8_t* buf, size_t size);
    // Replaces a record's bytes; a length of 0 changes nothing.
    int rewrite(uint32_t addr, const uint8_t* data, size_t len);
    int remove(uint32_t addr);

    // Header fields under the lock (0 on an error).
    uint32_t first();
    uint32_t last();
    uint32_t count();
    // List neighbours from the record's first block, without the lock.
    uint32_t next(uint32_t addr);
    uint32_t prev(uint32_t addr);

    int last_error() const { return err_; }
    bool read_only() const { return file_.read_only(); }
    const std::string& path() const { return file_.path(); }
    const uint8_t* header() const { return hdr_.data(); }

private:
    explicit RecVarFile(StoreEnv& env) : env_(env) {}
    bool valid(uint32_t a) const;
    uint64_t block_limit() const;
    int lock_header();
    int write_header();  // writes and unlocks
    void unlock();
    int commit();
    int read_block(uint32_t a, uint8_t* b);
    int write_block(uint32_t a, const uint8_t* b);
    int alloc_block(uint32_t* a);
    int free_block(uint32_t a);
    int free_chain(uint32_t a, const uint32_t* keep, size_t keep_n);
    uint32_t head_field(size_t off) const { return codec::get_u32(hdr_.data(), off); }
    void set_head_field(size_t off, uint32_t v) { codec::put_u32(hdr_.data(), off, v); }
    uint32_t query(size_t off);

    StoreEnv& env_;
    StoreFile file_;
    std::array<uint8_t, RecVarFileHeader::kSize> hdr_{};
    DataKey key_;
    int64_t size_ = 0;  // length of the file, kept up to date by this handle
    int err_ = 0;
};

// The layer's operations under their store names.
std::unique_ptr<RecVarFile> RecVarCreate(StoreEnv& env, const std::string& path, std::string_view password,
                                         int* err = nullptr);
std::unique_ptr<RecVarFile> RecVarOpen(StoreEnv& env, const std::string& path, std::string_view password,
                                       int* err = nullptr);
int RecVarClose(std::unique_ptr<RecVarFile>& f);
inline uint32_t RecVarAdd(RecVarFile& f, const uint8_t* data, size_t len) { return f.add(data, len); }
inline size_t RecVarRead(RecVarFile& f, uint32_t addr, uint8_t* buf, size_t size) { return f.read(addr, buf, size); }
inline int RecVarRewrite(RecVarFile& f, uint32_t addr, const uint8_t* data, size_t len) {
    return f.rewrite(addr, data, len);
}
inline int RecVarDelete(RecVarFile& f, uint32_t addr) { return f.remove(addr); }
inline uint32_t RecVarFirst(RecVarFile& f) { return f.first(); }
inline uint32_t RecVarLast(RecVarFile& f) { return f.last(); }
inline uint32_t RecVarCount(RecVarFile& f) { return f.count(); }
inline uint32_t RecVarNext(RecVarFile& f, uint32_t addr) { return f.next(addr); }
inline uint32_t RecVarPrev(RecVarFile& f, uint32_t addr) { return f.prev(addr); }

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
