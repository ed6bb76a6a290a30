// A device bitmap printed as a device-independent one: its rows turned
// bottom-up behind a 40-byte info header and the colour table of its depth,
// fixed by rule (red, green and blue of entry n follow bits 2, 1 and 0 of n):
//   1 bit: 0 black, 1 white;
//   4 bits: 0-7 128 in each colour whose bit is set, 8 grey 192, 9-15 255 in
//     each colour whose bit is set;
//   8 bits: 0-6 as for 4 bits, 7 grey 192, 248 grey 128, 249-255 255 in each
//     colour whose bit is set in n - 248, all others black;
//   24 bits: no colour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zmail {

// The colour table of `bitsPerPixel` as RGBQUADs (blue, green, red, 0).
std::vector<uint8_t> MailPrintColours(int bitsPerPixel);
// The bitmap of width x height whose rows lie top-down `stride` bytes
// apart in `bits` (`size` bytes) as a packed DIB; empty for another depth,
// a size of 0 or rows that do not fit.
std::vector<uint8_t> MailBitmapToDib(int width, int height, int bitsPerPixel, const uint8_t* bits, size_t size,
                                     size_t stride);

}  // namespace zmail
