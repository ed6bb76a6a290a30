// ZWPG_WPG.DLL: ordinal 3 reads the first bitmap of a WPG file into an
// enhanced metafile picture that draws it at its own size; 0 when the file
// cannot be read or holds no bitmap read, so that the caller tries its
// next reader.
#include "platform/zwpg/dll/filter.h"
#include "platform/zwpg/wpg.h"

#include "common/bytecodec.h"

extern "C" HANDLE WINAPI ZWPG_READPICTURE(LPCSTR path) {
    const std::vector<uint8_t> dib = zwpg::ReadFileWith(path, zwpg::WpgToPackedDib);
    if (dib.empty()) return nullptr;
    const auto width = static_cast<int>(codec::get_u32(dib.data(), 4));
    const auto height = static_cast<int>(codec::get_u32(dib.data(), 8));
    const size_t bits = 40 + 4 * size_t{codec::get_u32(dib.data(), 32)};
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    if (!dc) return nullptr;
    StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, dib.data() + bits,
                  reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
    return CloseEnhMetaFile(dc);
}
