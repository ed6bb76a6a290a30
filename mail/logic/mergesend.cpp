/*
 * Walks a selection of contact records and sends to their addresses in batches, and converts the
 * walk's replies and the list row prefix between bytes and structs. RunMergeSend drives a
 * MergeWalker for the records and a MergeSink for progress, cancelling and sending.
 */
#include "mail/logic/mergesend.h"

#include "mail/logic/texts.h"

namespace zmail {

std::optional<MergeStep> ReadMergeStep(const uint8_t* data, size_t size, uint16_t card) {
    using L = MergeStepLayout;
    // The size test comes first, so no field is read from a short reply.
    if (!data || size < L::kSize || codec::get<L::Card>(data) != card) return std::nullopt;
    MergeStep s;
    s.end = codec::get<L::End>(data) != 0;
    s.hasRecord = codec::get<L::HasRecord>(data) != 0;
    s.at = {card, codec::get<L::Record>(data), codec::get<L::Contact>(data)};
    return s;
}

std::array<uint8_t, MergeRowPrefixLayout::kSize> BuildMergeRowPrefix(const MergeIdentity& id) {
    using L = MergeRowPrefixLayout;
    // Zero-filling also supplies the four leading zero bytes.
    std::array<uint8_t, L::kSize> row{};
    codec::put<L::Card>(row.data(), id.card);
    codec::put<L::Record>(row.data(), id.record);
    codec::put<L::Contact>(row.data(), id.contact);
    return row;
}

int RunMergeSend(MergeWalker& walker, MergeSink& sink, bool maySend) {
    if (!maySend) return kMergeCancelled;
    if (!walker.First()) return kMergeNoRecord;
    std::vector<MergeAddress> batch;
    batch.reserve(kMergeBatch);
    bool more = true;
    while (more) {
        std::string address = walker.Address();
        if (address.size() > kMergeAddressMax) address.resize(kMergeAddressMax);
        if (!address.empty()) {
            sink.Gathered(address);
            // The identity is taken here because Next moves the walk to another record.
            batch.push_back({std::move(address), walker.Current()});
        }
        // Asked after gathering, so the address in hand is still sent when the user cancels.
        more = !sink.Cancelled();
        // A selection with 120 addresses goes out as 51, 51 and 18, the last after the loop.
        if (batch.size() == kMergeBatch) {
            if (int r = sink.SendBatch(batch); r != kMergeBatchSent) return r;
            batch.clear();
        }
        more = more && walker.Next();
    }
    if (!batch.empty())
        if (int r = sink.SendBatch(batch); r != kMergeBatchSent) return r;
    return kMergeSent;
}

int BatchResult(int storeResult) {
    if (storeResult == 1 || storeResult == 20) return kMergeBatchSent;
    return static_cast<int>(SendResultText(storeResult));
}

}  // namespace zmail
