// Index files (.RIX, .CIX, .KIX): up to 32 B+-trees over one record file.
//
// IdxFileHeader, 209 bytes at offset 0, little-endian:
//   offset 0    37 bytes  StoreFileHeader: "Z6PDB Vers 1.0", password slot
//                         and length, version 0x0102
//   offset 37    4 bytes  head of the free-page list (0 = empty)
//   offset 41    2 bytes  number of indexes, 0-32
//   offset 43    4 bytes  change stamp, time (seconds since 1970)
//   offset 47    2 bytes  change stamp, word 0-32767
//   offset 49  32x4 bytes root page address of each index
//   offset 177 32x1 bytes key type of each index
// Bytes of unused indexes are 0. Pages follow at any offset from 209; a new
// page goes at the end of the file. A free page holds the next free page's
// address in its first 4 bytes (0 ends the list; the rest is zero when this
// program frees it). Every page is scrambled with the header's password
// slot as key when the file has a password.
//
// IdxPage, 1,038 bytes:
//   offset 0   4  parent page (0 in the root)
//   offset 4   4  previous page on the level (0 = none)
//   offset 8   4  next page on the level (0 = none)
//   offset 12  2  1 = leaf, 0 = internal
//   offset 14  2  number of entries
//   offset 16  2  bytes of the entry area in use
//   offset 18 1020 entry area, entries packed in key order
// IdxEntry of version 0x0102 files:
//   offset 0   4  record address (internal pages: that of the entry copied
//                 from below)
//   offset 4   2  key length 0-128; -1 is the high sentinel (no key bytes)
//   offset 6   4  child page (internal pages; 0 in leaves)
//   offset 10  n  key bytes
// Older versions (0x0100, 0x0101): 4 bytes (record address in leaves,
// child in internal pages), 2 bytes key length, key.
//
// Tree shape: each level is a chain of pages linked by previous and next.
// Every entry of an internal page stands for one child and is a copy of the
// child's last entry with the child's address. The last page of every level
// ends with the sentinel, and only it. In 0x0102 files equal keys are
// ordered by record address (unsigned). Every child's parent field names
// the page that lists it.
//
// Key types: 0 text by sort weight, 1 text by sort weight without case,
// 2 16-bit signed, 3 32-bit signed, 4 none (all equal), 5 compared by a
// routine the file's owner registers (IdxSetCompare). Text keys carry
// their NUL in the key length.
//
// Sharing: an operation locks the header bytes (ten more tries with the
// environment's wait), re-reads the header and compares the change stamp;
// a stamp that moved drops this handle's cached pages and makes the cursor
// re-seek. Every change writes the header with a stamp that is greater
// than the one it replaces, and commits by closing and reopening the file.
// A read (a find or a walk step) of a call whose change's epoch is the one
// the handle noted under its last lock (store/txn.h: no other program
// changed a file of the database since) runs on the cached pages alone,
// without the lock; when a page it needs is not cached it starts again
// under the lock. In a change of that epoch the header is not read again
// under the lock either: the file is as the handle left it.
//
// Everything read from the file is checked: a page address must lie inside
// the file on its grid of pages (209 + 1,038 k), a page's count and bytes in use must agree with its entries,
// children must name their parent, level links must agree in both
// directions, and no walk visits more pages than the file holds. A damaged
// file gives kDamaged (or kIo for a short read), never a read out of
// bounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

struct IdxFileHeader {
    using Store = codec::Field<0, sig::StoreHeader::kSize>;
    using FreeHead = codec::Field<37, 4>;
    using Count = codec::Field<41, 2>;
    using StampTime = codec::Field<43, 4>;
    using StampWord = codec::Field<47, 2>;
    using Roots = codec::Field<49, 32 * 4>;
    using KeyTypes = codec::Field<177, 32>;
    static constexpr size_t kSize = codec::end_of<KeyTypes>;
};
static_assert(IdxFileHeader::kSize == 209);
static_assert(IdxFileHeader::FreeHead::offset == codec::end_of<IdxFileHeader::Store>);

struct IdxPageLayout {
    using Parent = codec::Field<0, 4>;
    using Prev = codec::Field<4, 4>;
    using Next = codec::Field<8, 4>;
    using Leaf = codec::Field<12, 2>;
    using Count = codec::Field<14, 2>;
    using Used = codec::Field<16, 2>;
    using Area = codec::Field<18, 1020>;
    static constexpr size_t kSize = codec::end_of<Area>;
};
static_assert(IdxPageLayout::kSize == kIdxPageSize);

struct IdxEntryLayout {
    using Record = codec::Field<0, 4>;
    using KeyLength = codec::Field<4, 2>;
    using Child = codec::Field<6, 4>;
    static constexpr size_t kHead = codec::end_of<Child>;
};
struct IdxOldEntryLayout {
    using Address = codec::Field<0, 4>;
    using KeyLength = codec::Field<4, 2>;
    static constexpr size_t kHead = codec::end_of<KeyLength>;
};
static_assert(IdxEntryLayout::kHead == 10 && IdxOldEntryLayout::kHead == 6);

inline constexpr char kIdxSignature[] = "Z6PDB Vers 1.0";
constexpr uint16_t kIdxVersion = 0x0102;
constexpr int kIdxMaxIndexes = 32;
constexpr int kIdxMaxKey = 128;
constexpr size_t kIdxAreaSize = IdxPageLayout::Area::width;

enum IdxKeyType { kKeyText = 0, kKeyTextNoCase = 1, kKeyInt16 = 2, kKeyInt32 = 3, kKeyNone = 4, kKeyCustom = 5 };

// Comparison of a key type 5 index: negative, 0 or positive.
using IdxCompareFn = std::function<int(const uint8_t* a, size_t a_len, const uint8_t* b, size_t b_len)>;

// One entry as the algorithms hold it.
struct IdxEntry {
    uint32_t rec = 0;
    int16_t key_len = 0;  // -1: the sentinel
    uint32_t child = 0;
    uint8_t key[kIdxMaxKey] = {};
    bool sentinel() const { return key_len < 0; }
    size_t key_size() const { return key_len < 0 ? 0 : static_cast<size_t>(key_len); }
};

// A key handed out by the walks and finds.
struct IdxKey {
    uint8_t bytes[kIdxMaxKey] = {};
    int length = 0;
    uint32_t rec = 0;
};

class IdxHandle;
// The handle goes to out, which stays empty on a failure.
Result IdxCreate(StoreEnv& env, const std::string& path, std::string_view password, std::unique_ptr<IdxHandle>& out);
Result IdxOpen(StoreEnv& env, const std::string& path, std::string_view password, std::unique_ptr<IdxHandle>& out);

class IdxHandle {
public:
    ~IdxHandle();
    IdxHandle(const IdxHandle&) = delete;
    IdxHandle& operator=(const IdxHandle&) = delete;

    uint16_t version() const;
    bool new_layout() const { return version() == kIdxVersion; }
    bool read_only() const { return file_.read_only(); }
    int index_count() const;
    uint32_t root(int index) const;
    int key_type(int index) const;
    const uint8_t* header() const { return hdr_.data(); }
    const std::string& path() const { return file_.path(); }
    uint32_t stamp_time() const { return seen_time_; }
    uint16_t stamp_word() const { return seen_word_; }
    uint32_t free_head() const;
    // The file may have changed under the handle (another program's change
    // rolled back, this program's change abandoned): the next operation
    // reads its pages from the file and finds its cursor's entry again.
    void forget();

private:
    friend struct IdxAccess;
    friend struct IdxOps;
    friend Result IdxCreate(StoreEnv&, const std::string&, std::string_view, std::unique_ptr<IdxHandle>&);
    friend Result IdxOpen(StoreEnv&, const std::string&, std::string_view, std::unique_ptr<IdxHandle>&);
    friend void IdxSetCompare(IdxHandle&, int, IdxCompareFn);
    friend Result IdxAddIndex(IdxHandle&, int, int&);
    friend Result IdxVerify(IdxHandle&, int, size_t&);
    explicit IdxHandle(StoreEnv& env);

    StoreEnv& env_;
    StoreFile file_;
    std::array<uint8_t, IdxFileHeader::kSize> hdr_{};
    DataKey key_;
    uint32_t seen_time_ = 0;
    uint16_t seen_word_ = 0;
    uint64_t epoch_ = 0;        // the change's epoch at the last lock (0 none)
    bool cache_only_ = false;   // a read on the cached pages alone
    bool stale_ = false;        // the cursor must be re-sought
    bool pages_stale_ = false;  // another program changed the file
    // Cursor.
    uint32_t cur_page_ = 0;  // 0: no position
    size_t cur_pos_ = 0;
    IdxEntry cur_;
    int64_t walk_budget_ = 0;  // pages a walk may still cross
    int64_t file_size_ = 0;    // length of the file, set under the lock
    uint32_t page_limit_ = 0;  // pages the file can hold, set under the lock
    // Page buffers from the pool: the page of an operation and three more
    // for splits, merges and their neighbours.
    PoolBlock bufs_[4];
    std::array<IdxCompareFn, kIdxMaxIndexes> compare_{};
};

void IdxClose(std::unique_ptr<IdxHandle>& h);

// Adds an index of key_type; its number goes to index. At most 32
// indexes (kNoMemory beyond).
Result IdxAddIndex(IdxHandle& h, int key_type, int& index);
void IdxSetCompare(IdxHandle& h, int index, IdxCompareFn fn);

// An index that is not there, or of key type 5 without its comparison,
// gives kDamaged; a key length outside 0-128 kBadArgument.
Result IdxInsertKey(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec, bool unique);
Result IdxDeleteKey(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec);
// Walks: kNotFound at either end.
Result IdxFirstKey(IdxHandle& h, int index, IdxKey& out);
Result IdxLastKey(IdxHandle& h, int index, IdxKey& out);
Result IdxNextKey(IdxHandle& h, int index, IdxKey& out);
Result IdxPrevKey(IdxHandle& h, int index, IdxKey& out);
// The first entry not less than key (of equal keys, the first).
Result IdxFindKey(IdxHandle& h, int index, const void* key, int key_len, IdxKey& out);
// Positions the cursor on the entry (key, rec): kOk found, kNotFound not
// (the cursor then stands where the entry would be).
Result IdxFindEntry(IdxHandle& h, int index, const void* key, int key_len, uint32_t rec);
Result IdxCurrentKey(IdxHandle& h, int index, IdxKey& out);
// Up to max steps forward under one header lock, as max calls of
// IdxNextKey would give them; got says how many came. Stops early (with
// what it has) when the file changed since the last operation.
Result IdxNextKeys(IdxHandle& h, int index, IdxKey* out, int max, int& got);
// Up to max entries behind the entry `after` (when it is not there any
// more, from the entry that follows where it was) under one header lock;
// kNotFound when none follows.
Result IdxNextKeysAfter(IdxHandle& h, int index, const IdxKey& after, IdxKey* out, int max, int& got);
// Reads the change stamp without the header lock; kIo when it cannot be
// read (another program may hold the lock). A stamp equal to the one an
// operation saw means the file is as it was then.
Result IdxPeekStamp(IdxHandle& h, uint32_t& time, uint16_t& word);

// Checks the whole of one index: links, parents, order, counts. kOk or
// kDamaged/kIo; keys gets the number of leaf entries (sentinel not
// counted). For tests and repair tools.
Result IdxVerify(IdxHandle& h, int index, size_t& keys);

}  // namespace store
