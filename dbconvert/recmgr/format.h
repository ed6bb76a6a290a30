// The file format of our record manager's files (the old databases'
// <base>A.DAT, <base>B.DAT and <base>C.DAT), shared by the record manager,
// which reads them, and the fixture writer MKOLDDB, which writes them.
//
// RmFileHeader, 80 bytes at offset 0, little-endian:
//   offset 0  16 bytes  signature "CVNRM Vers 1.0", 0x1A, NUL
//   offset 16  2 bytes  format version, 1
//   offset 18  2 bytes  flags: bit 0 the file was made by a fixture writer
//                       (synthetic data); other bits 0
//   offset 20  2 bytes  shortest record length, at least 1
//   offset 22  2 bytes  longest record length, at least the shortest
//   offset 24  4 bytes  number of records
//   offset 28  2 bytes  number of segments of key 0, 1-8
//   offset 30 8x4 bytes segments of key 0, unused ones zero, each:
//                         0 2 offset of the segment in the record
//                         2 1 width in bytes
//                         3 1 type: 0 unsigned little-endian integer
//                             (width 1, 2 or 4), 1 bytes (width 1-255)
//                       every segment lies inside the shortest record
//   offset 62  2 bytes  owner check: 0 none, 1 salted digest below
//   offset 64  8 bytes  salt
//   offset 72  8 bytes  digest of the owner name (RmOwnerDigest); the name
//                       itself is not kept
// Records follow from offset 80 in physical order, each a 2-byte length
// and that many bytes; the first byte after the last record is the end of
// the file. A record's position is the file offset of its length word.
//
// Key 0 of a record is its segments in segment order, concatenated; keys
// compare segment by segment (integers by value, bytes as unsigned bytes)
// and equal keys go by physical order.
//
// A file whose signature or version is not these is not a file of ours; a
// file whose header, lengths or count do not hold together is damaged.
// RmParse checks all of it before anything is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "common/signature.h"

namespace recmgr {

inline constexpr char kRmSignature[] = "CVNRM Vers 1.0";
constexpr uint16_t kRmFormatVersion = 1;
constexpr uint16_t kRmFlagSynthetic = 0x0001;
constexpr int kRmMaxSegments = 8;
constexpr uint16_t kRmOwnerNone = 0;
constexpr uint16_t kRmOwnerDigest = 1;

struct RmFileHeader {
    using Signature = codec::Field<0, sig::kSignatureSize>;
    using Version = codec::Field<16, 2>;
    using Flags = codec::Field<18, 2>;
    using MinLength = codec::Field<20, 2>;
    using MaxLength = codec::Field<22, 2>;
    using Count = codec::Field<24, 4>;
    using SegmentCount = codec::Field<28, 2>;
    using Segments = codec::Field<30, kRmMaxSegments * 4>;
    using OwnerCheck = codec::Field<62, 2>;
    using Salt = codec::Field<64, 8>;
    using Digest = codec::Field<72, 8>;
    static constexpr size_t kSize = codec::end_of<Digest>;
};
static_assert(RmFileHeader::Segments::end == RmFileHeader::OwnerCheck::offset);
static_assert(RmFileHeader::kSize == 80);

struct RmSegmentLayout {
    using Offset = codec::Field<0, 2>;
    using Width = codec::Field<2, 1>;
    using Type = codec::Field<3, 1>;
    static constexpr size_t kSize = codec::end_of<Type>;
};
static_assert(RmSegmentLayout::kSize * kRmMaxSegments == RmFileHeader::Segments::width);

constexpr size_t kRmLengthWord = 2;

enum RmSegmentType : uint8_t { kRmInteger = 0, kRmBytes = 1 };

struct RmSegment {
    uint16_t offset = 0;
    uint8_t width = 0;
    uint8_t type = kRmInteger;
};

// What a file's header says, as the writer gives it and the reader finds it.
struct RmFileShape {
    uint16_t flags = 0;
    uint16_t minLength = 1;
    uint16_t maxLength = 1;
    std::vector<RmSegment> key;
    uint16_t ownerCheck = kRmOwnerNone;
    std::array<uint8_t, 8> salt{};
    std::array<uint8_t, 8> digest{};
    // Sum of the segments' widths.
    size_t keySize() const;
};

// The digest of an owner name: 64-bit FNV-1a over the salt and the name,
// run 4,096 times, each round over the previous digest, the salt and the
// name. A check that the name is right, not a secret store.
std::array<uint8_t, 8> RmOwnerDigest(const std::array<uint8_t, 8>& salt, std::string_view name);
// Gives shape an owner name (empty: none) with the salt.
void RmSetOwner(RmFileShape& shape, const std::array<uint8_t, 8>& salt, std::string_view name);

// Key 0 of a record (shape.keySize() bytes) into key.
void RmRecordKey(const RmFileShape& shape, const uint8_t* record, uint8_t* key);
// Compares two keys of shape.keySize() bytes: below, equal or above 0.
int RmCompareKeys(const RmFileShape& shape, const uint8_t* a, const uint8_t* b);

// A file read whole and checked: where each record lies.
struct RmImage {
    RmFileShape shape;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> positions;  // physical order
    const uint8_t* data(uint32_t position) const { return bytes.data() + position + kRmLengthWord; }
    uint16_t length(uint32_t position) const { return codec::get_u16(bytes.data(), position); }
};

enum class RmParseResult { kOk, kNotOurs, kDamaged };
// Checks bytes whole (signature, version, header, every length, the count
// and the end) and fills image, which takes the bytes.
RmParseResult RmParse(std::vector<uint8_t> bytes, RmImage& image);

// Builds a file in memory: the header from shape, then the records added.
class RmFileWriter {
public:
    explicit RmFileWriter(const RmFileShape& shape);
    // The new record's position. The record's length must lie within the
    // shape's bounds (else nothing is added and 0 is answered).
    uint32_t add(const uint8_t* record, size_t length);
    uint32_t add(const std::vector<uint8_t>& record) { return add(record.data(), record.size()); }
    // The whole file, its count filled in.
    std::vector<uint8_t> bytes() const;

private:
    RmFileShape shape_;
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
};

// Writes the header of shape and count into the 80 bytes at hdr.
void RmWriteHeader(uint8_t* hdr, const RmFileShape& shape, uint32_t count);

}  // namespace recmgr
