// The clipboard as tests read and fill it (testsupport.h).
#include <cstring>

#include "testsupport/testsupport.h"

namespace testsupport {

// An empty result can mean that the clipboard did not open, that the format is absent or that its
// block could not be locked.
std::vector<uint8_t> ClipboardBytes(UINT format) {
    std::vector<uint8_t> out;
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE h = GetClipboardData(format))
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(h))) {
            // GlobalSize gives the size of the allocated block, which may exceed what was asked
            // for, so extra bytes can follow the data.
            out.assign(p, p + GlobalSize(h));
            GlobalUnlock(h);
        }
    CloseClipboard();
    return out;
}

void PutOnClipboard(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& formats) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    for (const auto& [format, bytes] : formats) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        void* p = h ? GlobalLock(h) : nullptr;
        if (!p) {
            if (h) GlobalFree(h);
            continue;
        }
        std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(h);
        // Once SetClipboardData succeeds the system owns the block; only a refused one is still
        // ours to free.
        if (!SetClipboardData(format, h)) GlobalFree(h);
    }
    CloseClipboard();
}

}  // namespace testsupport
