// The PCX reader of ZWPG_PCX.DLL, without windows. A PCX file is a
// 128-byte header (0: 0x0A; 1: version; 2: encoding, 1 = run-length; 3: bits
// per pixel and plane; 4-11: xmin, ymin, xmax, ymax; 16-63: 16-colour
// palette; 65: planes; 66: bytes per plane line), the run-length rows
// (a byte 0xC0 + n repeats the next byte n times), and for 8-bit pictures
// 0x0C and a 768-byte palette at the end. Kinds read: 1 bit x 1 plane,
// 1 bit x 4 planes, 2 and 4 bits x 1 plane (pixels packed, leftmost in the
// high bits; colours from the 16-colour palette), 8 bits x 1 plane, 8 bits
// x 3 planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zwpg {

// The picture as a packed bottom-up DIB (info header, colours, rows), or
// empty when the file is not a PCX picture of a kind read or is damaged.
std::vector<uint8_t> PcxToPackedDib(const uint8_t* file, size_t size);

}  // namespace zwpg
