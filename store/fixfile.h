// The fixed-length record file (.KDT): one record per slot, the slots in
// a doubly linked list in the order of adding, deleted slots in a free
// list.
//
// RecFixFileHeader, 55 bytes at offset 0, little-endian:
//   offset 0  37 bytes  StoreFileHeader: "Z6DTA Vers 1.0", password slot and
//                       length (ASCII upper case), version 0x0100
//   offset 37  2 bytes  record length R (1 and more)
//   offset 39  4 bytes  head of the free-slot list (0 = empty)
//   offset 43  4 bytes  first record (slot address; 0 = none)
//   offset 47  4 bytes  last record
//   offset 51  4 bytes  number of records
// Slot, 10 + R bytes at any offset from 55 on:
//   offset 0   4  next record; in a free slot the next free slot (0 = none)
//   offset 4   4  previous record (0 = none; 0 in a free slot)
//   offset 8   2  1 = deleted (free), 0 = in use
//   offset 10  R  the record, scrambled with the header's password slot
//                 when the file has a password; the slot head is plain
// A slot address is valid when the whole slot lies in the file on its
// grid of slots (55 + (10 + R) k). A file whose length is off the grid, or
// whose list names slots outside it, is damaged and does not open. A list
// neighbour that does not link back, or is marked free, is damage, and so
// is a free-list head that names a slot in use or a free slot that links
// back to itself; a free-list head outside the file is passed over and new
// slots go at the end of the file.
//
// Adds and deletes lock the header (ten more tries with the environment's
// wait), re-read it, write it back (unlocking) and commit by closing and
// reopening the file; a rewrite takes no lock.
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
#include "store/pool.h"
#include "store/result.h"

namespace store {

struct RecFixFileHeader {
    using Store = codec::Field<0, sig::StoreHeader::kSize>;
    using RecordLength = codec::Field<37, 2>;
    using FreeHead = codec::Field<39, 4>;
    using First = codec::Field<43, 4>;
    using Last = codec::Field<47, 4>;
    using Count = codec::Field<51, 4>;
    static constexpr size_t kSize = codec::end_of<Count>;
};
static_assert(RecFixFileHeader::kSize == 55);

struct RecFixSlotLayout {
    using Next = codec::Field<0, 4>;
    using Prev = codec::Field<4, 4>;
    using Deleted = codec::Field<8, 2>;
    static constexpr size_t kHead = codec::end_of<Deleted>;
};
static_assert(RecFixSlotLayout::kHead == 10);

inline constexpr char kRecFixSignature[] = "Z6DTA Vers 1.0";
constexpr uint16_t kRecFixVersion = 0x0100;

class RecFixFile {
public:
    // The file goes to out, which stays empty on a failure; a record
    // length of 0 is kBadArgument.
    static Result create(StoreEnv& env, const std::string& path, uint16_t record_length, std::string_view password,
                         std::unique_ptr<RecFixFile>& out);
    static Result open(StoreEnv& env, const std::string& path, std::string_view password,
                       std::unique_ptr<RecFixFile>& out);
    RecFixFile(const RecFixFile&) = delete;
    RecFixFile& operator=(const RecFixFile&) = delete;

    uint16_t record_length() const { return rec_len_; }
    // rec holds record_length() bytes; the slot's address goes to addr.
    Result add(const uint8_t* rec, uint32_t& addr);
    // kNotFound when no slot lies at addr (or, for remove, it is free).
    Result remove(uint32_t addr);
    Result rewrite(uint32_t addr, const uint8_t* rec);
    // kNotFound also for a deleted slot.
    Result read(uint32_t addr, uint8_t* rec);

    // As the variable-length file's (store/varfile.h).
    Result first(uint32_t& addr);
    Result last(uint32_t& addr);
    Result count(uint32_t& n);
    Result next(uint32_t addr, uint32_t& neighbour);
    Result prev(uint32_t addr, uint32_t& neighbour);

    bool read_only() const { return file_.read_only(); }
    // The file may have changed under the handle: its length is read again.
    void forget() {
        size_ = file_.size();
        hdr_epoch_ = 0;
    }
    const uint8_t* header() const { return hdr_.data(); }

private:
    explicit RecFixFile(StoreEnv& env) : env_(env) {}
    size_t slot_size() const { return RecFixSlotLayout::kHead + rec_len_; }
    bool valid(uint32_t a) const;
    bool off_grid(uint32_t a) const;
    Result check_lists() const;
    Result end(size_t head, size_t link, uint32_t& addr);
    Result lock_header();
    // Without writing: the next lock reads the header again.
    void unlock() {
        hdr_epoch_ = 0;
        file_.unlock(0, RecFixFileHeader::kSize);
    }
    Result write_header();
    Result commit() { return file_.reopen() ? Result::kOk : Result::kIo; }
    Result read_head(uint32_t a, uint8_t* head);
    Result write_head(uint32_t a, const uint8_t* head);
    Result write_record(uint32_t a, const uint8_t* rec);
    uint32_t field(size_t off) const { return codec::get_u32(hdr_.data(), off); }
    void set_field(size_t off, uint32_t v) { codec::put_u32(hdr_.data(), off, v); }
    Result query(size_t off, uint32_t& v);
    Result neighbour(uint32_t addr, bool forward, uint32_t& out);

    StoreEnv& env_;
    StoreFile file_;
    std::array<uint8_t, RecFixFileHeader::kSize> hdr_{};
    DataKey key_;
    uint16_t rec_len_ = 0;
    PoolBlock scratch_;  // a slot being read, a record being scrambled for writing
    uint64_t hdr_epoch_ = 0;  // see RecLockAndReadHeader
    int64_t size_ = 0;
};

inline Result RecFixCreate(StoreEnv& env, const std::string& path, uint16_t record_length, std::string_view password,
                           std::unique_ptr<RecFixFile>& out) {
    return RecFixFile::create(env, path, record_length, password, out);
}
inline Result RecFixOpen(StoreEnv& env, const std::string& path, std::string_view password,
                         std::unique_ptr<RecFixFile>& out) {
    return RecFixFile::open(env, path, password, out);
}
inline void RecFixClose(std::unique_ptr<RecFixFile>& f) { f.reset(); }
inline Result RecFixAdd(RecFixFile& f, const uint8_t* rec, uint32_t& addr) { return f.add(rec, addr); }
inline Result RecFixDelete(RecFixFile& f, uint32_t addr) { return f.remove(addr); }

}  // namespace store
