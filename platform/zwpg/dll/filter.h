// What every filter library does around its reader: the picture file read
// whole (at most 64 MB) and the DIB the reader made handed out in a
// moveable global block; 0 when the file cannot be read or the reader
// answers nothing.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zwpg {

using DibReader = std::vector<uint8_t> (*)(const uint8_t* file, size_t size);
// The reader's DIB of the file, empty when there is none.
std::vector<uint8_t> ReadFileWith(LPCSTR path, DibReader read);
HANDLE ReadDibFile(LPCSTR path, DibReader read);

}  // namespace zwpg
