// The merge send without windows: the contact program's walk through its
// selection read from the 24-byte replies of its record-selection topic,
// the addresses gathered into batches of 51, each batch handed to a sender,
// and the list row prefix that ties an address to its contact record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bytecodec.h"

namespace zmail {

// Text ids the merge send ends with.
enum MergeResult : int {
    kMergeCancelled = 234,
    kMergeBatchSent = 499,
    kMergeNoAddressee = 511,
    kMergeNoMemory = 512,
    kMergeSent = 515,
    kMergeNoLink = 518,
    kMergeNoRecord = 712,
};

// Reply of the walk's first, next and previous steps (24 bytes):
//   0 2 card   2 2 zero   4 2 cancelled   6 2 end: no (further) record
//   8 2 record changed   10 2 contact changed   12 2 has a record
//   14 2 has a contact   16 4 record address   20 4 contact address
struct MergeStepLayout {
    using Card = codec::Field<0, 2>;
    using Zero = codec::Field<2, 2>;
    using Cancelled = codec::Field<4, 2>;
    using End = codec::Field<6, 2>;
    using RecordChanged = codec::Field<8, 2>;
    using ContactChanged = codec::Field<10, 2>;
    using HasRecord = codec::Field<12, 2>;
    using HasContact = codec::Field<14, 2>;
    using Record = codec::Field<16, 4>;
    using Contact = codec::Field<20, 4>;
    static constexpr size_t kSize = codec::end_of<Contact>;
};
static_assert(MergeStepLayout::kSize == 24);

// Which contact record an address came from.
struct MergeIdentity {
    uint16_t card = 0;
    uint32_t record = 0;
    uint32_t contact = 0;
    bool operator==(const MergeIdentity&) const = default;
};

struct MergeStep {
    bool end = false;  // no (further) record matched
    bool hasRecord = false;
    MergeIdentity at;
};

// A step's reply; nothing when it is short or answers for another card.
std::optional<MergeStep> ReadMergeStep(const uint8_t* data, size_t size, uint16_t card);

// The 14-byte prefix of a merge address list item, the address entry
// follows it: 0 4 zero, 4 2 card, 6 4 record, 10 4 contact.
struct MergeRowPrefixLayout {
    using Zero = codec::Field<0, 4>;
    using Card = codec::Field<4, 2>;
    using Record = codec::Field<6, 4>;
    using Contact = codec::Field<10, 4>;
    static constexpr size_t kSize = codec::end_of<Contact>;
};
static_assert(MergeRowPrefixLayout::kSize == 14);
std::array<uint8_t, MergeRowPrefixLayout::kSize> BuildMergeRowPrefix(const MergeIdentity& id);

inline constexpr size_t kMergeBatch = 51;
inline constexpr size_t kMergeAddressMax = 255;

struct MergeAddress {
    std::string address;
    MergeIdentity from;
};

// The contact program's selection, walked once.
class MergeWalker {
public:
    virtual ~MergeWalker() = default;
    // Goes to the first record; false when there is none.
    virtual bool First() = 0;
    // Goes on; false at the end.
    virtual bool Next() = 0;
    // The current record's address ("" when it has none) and identity.
    virtual std::string Address() = 0;
    virtual MergeIdentity Current() = 0;
};

// What the send reports to and asks of its window.
class MergeSink {
public:
    virtual ~MergeSink() = default;
    // An address being gathered.
    virtual void Gathered(const std::string& address) = 0;
    // The progress window's Cancel.
    virtual bool Cancelled() = 0;
    // Sends one batch: kMergeBatchSent when it went, else the text that ends the send.
    virtual int SendBatch(const std::vector<MergeAddress>& batch) = 0;
};

// The walk over a connected, started merge: records without an address are
// skipped, every 51 addresses go as one batch, a cancel sends what was
// gathered, the rest goes as a last batch. 515 when every batch went,
// 712 without a first record, else the failing batch's text (earlier
// batches stay sent). Without the send right nothing is walked: 234.
int RunMergeSend(MergeWalker& walker, MergeSink& sink, bool maySend);

// The store's result of one batch: 1 (sent) and 20 (some addressees failed,
// the notice is in the Inbox) count as sent; any other ends the send with
// the text of SendResultText.
int BatchResult(int storeResult);

}  // namespace zmail
