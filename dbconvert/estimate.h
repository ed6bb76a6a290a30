// The room a conversion needs, reckoned from what it will write before it
// writes anything: the old database is read once ahead of the conversion
// and each record counted as its new files store it.
//
// Bytes of each new file:
//   .RDT, .CDT  53 + 128 x blocks; a record takes ceil(length / 114)
//               blocks (at least one)
//   .KDT        55 + 31 x keywords
//   .NDT        40 + 270 x blocks; a notepad's converted text and its final
//               0 fill ceil((text + 1) / 256) blocks
//   .RIX, .CIX, .KIX  209 + 1,038 x pages, per index at most
//               pages(level 0 bytes) + pages(level 1 bytes) + ... below
//   .CVN 1,783 (78 + 1,705), .MDT 259
// Index pages: level 0 holds every key's entry (10 bytes + the key) and
// the 10-byte sentinel; each level above one entry per page below, no
// longer than the longest entry E. Only inserts happen, and a split leaves
// both halves at least m = 1,020 / 2 - 1.5 E bytes (it cuts at half of a
// page that no longer fits an entry, and one entry at most lies across the
// cut), so a level of more than one page has at most bytes / m of them.
// The reckoning is never below what is written and, for pages filled half
// and more, within about twice of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace conv {

struct Conv;

// The keys one index gets.
struct ConvIndexTally {
    uint64_t keys = 0;
    uint64_t keyBytes = 0;
    uint32_t longestKey = 0;
    void add(size_t keyLength);
};

struct ConvOutputTally {
    uint64_t cardBlocks = 0, contactBlocks = 0, noteBlocks = 0, keywords = 0;
    std::array<ConvIndexTally, 18> cardKeys;
    std::array<ConvIndexTally, 9> contactKeys;
    std::array<ConvIndexTally, 2> keywordKeys;
};

// Pages an index takes in its file for those keys.
uint64_t ConvIndexPages(const ConvIndexTally& t);
// Bytes of the nine files of a converted database.
uint64_t ConvEstimateBytes(const ConvOutputTally& t);

// Reads the old database <source>A.DAT to C.DAT (through the record
// manager, files of its own, nothing shown) as the conversion will, and
// counts what it will write. False when the files cannot be opened (the
// conversion then says why).
bool ConvMeasureDatabase(Conv& c, const std::string& source, const std::string& password, ConvOutputTally& out);

// The line that shows how short of room a volume is: "Needs 58,555
// bytes, 21,249 free (37,306 short)".
std::string ConvShortageText(uint64_t needed, uint64_t free);

}  // namespace conv
