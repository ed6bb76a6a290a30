// The WPG reader of ZWPG_WPG.DLL, without windows: the first bitmap of a
// WPG 1 file. The file is a 16-byte prefix (FF 'W' 'P' 'C', the u32 offset
// of the records, product 1, file type 0x16, major version 1, minor 0, an
// encryption key that must be 0, 2 reserved bytes), then records: a type
// byte and a length (one byte; 0xFF: a u16; with its high bit set the low
// 15 bits and a further u16 make a 31-bit length). Read: 0x0E colour map
// (u16 first entry, u16 count, RGB triples), 0x0B bitmap (u16 width,
// height, depth, x and y resolution, then the run-length rows), 0x14
// bitmap (u16 angle, four u16 corners, then as 0x0B), 0x10 end. Rows are
// top-down, each (width x depth + 7) / 8 bytes, run-length coded: a byte
// 0x80 + n (n > 0) repeats the next byte n times, 0x80 repeats 0xFF the
// next byte's times, n (n > 0) copies the n bytes that follow, 0 repeats
// the previous row the next byte's times. Depths read: 1, 4 and 8 bits.
// Numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zwpg {

// The first bitmap as a packed bottom-up DIB (its colours from the file's
// colour map, else black and white, the 16 standard colours or a grey
// ramp), or empty when the file holds none read or is damaged.
std::vector<uint8_t> WpgToPackedDib(const uint8_t* file, size_t size);

}  // namespace zwpg
