// The room a conversion needs; see dbconvert/estimate.h.
#include "dbconvert/estimate.h"

#include <algorithm>
#include <cassert>

#include "store/fixfile.h"
#include "store/index.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/varfile.h"

namespace conv {

namespace {
constexpr uint64_t kEntryHead = 10;
constexpr uint64_t kPageArea = 1020;
constexpr uint64_t kSetFileBytes = 78 + 1705;
constexpr uint64_t kMenuFileBytes = 37 + 222;

// One file holds n indexes: a single header, then the pages of each.
uint64_t index_file(const ConvIndexTally* t, size_t n) {
    uint64_t pages = 0;
    for (size_t i = 0; i < n; ++i) pages += ConvIndexPages(t[i]);
    return store::IdxFileHeader::kSize + pages * store::kIdxPageSize;
}

std::string grouped(uint64_t n) {
    // A comma goes in where the digits left are a multiple of three: 1234567 has 6 left at index 1
    // and 3 at index 4, giving 1,234,567.
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

void ConvIndexTally::add(size_t keyLength) {
    ++keys;
    keyBytes += keyLength;
    longestKey = std::max(longestKey, static_cast<uint32_t>(keyLength));
}

// Assumes pages at their smallest fill and sums the levels up to a single root page. For 1,000
// keys of 20 bytes E is 30 and twice the fill 930: 30,010 bytes give 64 pages, then 4, then 1, so
// 69. An empty index still has one page.
uint64_t ConvIndexPages(const ConvIndexTally& t) {
    const uint64_t longest = kEntryHead + t.longestKey;
    // Twice the smallest fill, in whole bytes: 1,020 - 3 E.
    const uint64_t twiceFill = kPageArea - 3 * longest;
    assert(longest <= kEntryHead + store::kIdxMaxKey && twiceFill > 0);
    const auto pages_for = [twiceFill](uint64_t bytes) { return std::max<uint64_t>(1, bytes * 2 / twiceFill); };
    uint64_t level = pages_for(t.keys * kEntryHead + t.keyBytes + kEntryHead);
    uint64_t pages = level;
    // Each page of a level costs one entry of the longest size in the level above. Levels shrink
    // only while 2 E is below 1,020 - 3 E, so E must stay under 204.
    while (level > 1) {
        level = pages_for(level * longest);
        pages += level;
    }
    return pages;
}

uint64_t ConvEstimateBytes(const ConvOutputTally& t) {
    const uint64_t block = store::kRecVarBlockSize;
    const uint64_t slot = 10 + store::StoreKeywordLayout::kSize;
    return store::RecVarFileHeader::kSize + t.cardBlocks * block + store::RecVarFileHeader::kSize +
           t.contactBlocks * block + store::RecFixFileHeader::kSize + t.keywords * slot +
           store::NoteFileHeader::kSize + t.noteBlocks * store::NoteBlockLayout::kSize +
           index_file(t.cardKeys.data(), t.cardKeys.size()) + index_file(t.contactKeys.data(), t.contactKeys.size()) +
           index_file(t.keywordKeys.data(), t.keywordKeys.size()) + kSetFileBytes + kMenuFileBytes;
}

std::string ConvShortageText(uint64_t needed, uint64_t free) {
    // The shortage is 0 when there is enough room, as the unsigned difference would wrap around.
    return "Needs " + grouped(needed) + " bytes, " + grouped(free) + " free (" +
           grouped(needed > free ? needed - free : 0) + " short)";
}

}  // namespace conv
