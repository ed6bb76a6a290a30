// The extras of the records of one variable-length record file, found by
// the record's address without an index: <base>.XRM for the main records
// of .RDT, <base>.XCM for the contacts of .CDT. Internal to CVNDB.
//
// File, little-endian:
//   Header, 64 bytes: StoreFileHeader (store/header.h) "Z6XMP Vers 1.0",
//     password slot keyed as every store file, version 0x0100; then
//     37 2  slot size (40)
//     39 4  block size of the mapped file (128)
//     43 4  offset of its first block (53)
//     the rest 0.
//   Slot of the record whose first block is block b (address 53 + 128 b),
//   40 bytes at 64 + 40 b, scrambled as a unit with the header's key:
//     0  4  owner: the record's address; 0 = the record has no extras
//     4  8  creation stamp (day, user)
//     12 8  modification stamp
//     20 4, 24 4, 28 4  action times: last, to date, overall
//     32 4  address of the record's further slots in .XDT (0 = none)
//     36 4  0
// A slot past the end of the file reads as empty. A slot whose owner is
// another address is damage. Only the engine writes the maps, within its
// changes (under the database's write lock); reads take no lock, and a
// read that finds a foreign owner waits for a change under way to end
// and reads again before it calls it damage. A slot read in a call that
// may serve reads from what it cached (store/txn.h: current()), or written
// by this program's change, is kept for the later calls of the same epoch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/bytecodec.h"
#include "store/env.h"
#include "store/file.h"
#include "store/result.h"
#include "store/scramble.h"

namespace cvndb {

struct ExtrasSlotLayout {
    using Owner = codec::Field<0, 4>;
    using CreatedDay = codec::Field<4, 4>;
    using CreatedUser = codec::Field<8, 4>;
    using ModifiedDay = codec::Field<12, 4>;
    using ModifiedUser = codec::Field<16, 4>;
    using ActionLast = codec::Field<20, 4>;
    using ActionToDate = codec::Field<24, 4>;
    using ActionTotal = codec::Field<28, 4>;
    using Texts = codec::Field<32, 4>;
    using Zero = codec::Field<36, 4>;
    static constexpr size_t kSize = codec::end_of<Zero>;
};
static_assert(ExtrasSlotLayout::kSize == 40);

struct ExtrasMapHeader {
    using Store = codec::Field<0, 37>;
    using SlotSize = codec::Field<37, 2>;
    using BlockSize = codec::Field<39, 4>;
    using FirstBlock = codec::Field<43, 4>;
    static constexpr size_t kSize = 64;
};

// One slot as the engine holds it.
struct ExtrasSlot {
    uint32_t owner = 0;
    int32_t created[2] = {};
    int32_t modified[2] = {};
    int32_t action[3] = {};
    uint32_t texts = 0;
};

class ExtrasMap {
public:
    static store::Result create(store::StoreEnv& env, const std::string& path, std::string_view key,
                                std::unique_ptr<ExtrasMap>& out);
    static store::Result open(store::StoreEnv& env, const std::string& path, std::string_view key,
                              std::unique_ptr<ExtrasMap>& out);

    // The slot of the record at addr (owner 0 when it has none); kDamaged
    // for an address off the mapped file's block grid or a slot of
    // another owner.
    store::Result read(uint32_t addr, ExtrasSlot& out);
    store::Result write(uint32_t addr, const ExtrasSlot& s);
    bool read_only() const { return file_.read_only(); }

private:
    explicit ExtrasMap(store::StoreEnv& env) : env_(env) {}
    bool at(uint32_t addr, uint64_t* off) const;
    store::Result read_slot(uint64_t off, uint8_t* b);

    static constexpr size_t kMaxKept = 1u << 17;
    store::StoreEnv& env_;
    store::StoreFile file_;
    store::DataKey key_;
    std::unordered_map<uint32_t, ExtrasSlot> kept_;
    uint64_t kept_epoch_ = 0;
};

}  // namespace cvndb
