// The TIFF reader of ZWPG_TIF.DLL, without windows. A TIFF file is an
// 8-byte header ("II" little-endian or "MM" big-endian, the number 42, the
// offset of the first image directory), then directories of 12-byte
// entries (tag, type 1 byte / 3 short / 4 long, count, the value itself
// when it fits 4 bytes, else its offset). Read from the first directory:
// width 256, height 257, bits per sample 258, compression 259 (1 none,
// 32773 PackBits), photometric 262 (0 white is zero, 1 black is zero,
// 2 RGB, 3 palette), strip offsets 273, samples per pixel 277, rows per
// strip 278, strip byte counts 279, fill order 266, planar configuration
// 284 and predictor 317 (1 only, each), colour map 320 (3 x 2^bits shorts:
// reds, greens, blues). Kinds read: 1, 4 and 8 bits grey or palette, 8 + 8 + 8 bits RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zwpg {

// The picture as a packed bottom-up DIB, or empty when the file is not a
// TIFF picture of a kind read or is damaged (every offset and count is
// checked against the file's size).
std::vector<uint8_t> TiffToPackedDib(const uint8_t* file, size_t size);

}  // namespace zwpg
