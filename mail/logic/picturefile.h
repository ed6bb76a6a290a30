// Picture files read into attachments, checked before any byte is used:
// a bitmap file (14-byte file header, then a packed DIB: info header,
// colour table, rows padded to 32 bits) and a Windows metafile (an
// optional 22-byte placeable header with key 0x9AC6CDD7 in front of the
// metafile records).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zmail {

constexpr size_t kBitmapFileHeaderSize = 14;

// True when an uncompressed packed DIB of `size` bytes holds its header,
// colours and every row.
bool PackedDibFits(const uint8_t* dib, size_t size);
// The packed DIB inside a bitmap file: its offset and size.
bool PackedDibOfBitmapFile(const uint8_t* file, size_t size, size_t* at, size_t* dibSize);
// The metafile records of a .WMF file: where they start and their size.
bool WindowsMetafileBits(const uint8_t* file, size_t size, size_t* at, size_t* bitsSize);

}  // namespace zmail
