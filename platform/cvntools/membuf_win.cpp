// Handing a text buffer to Windows as a moveable global block (CF_TEXT).
#include <windows.h>

#include <cstring>

#include "platform/cvntools.h"

extern "C" {

HGLOBAL CVNAPI MEMBUFTOGLOBAL(HMEMBUF buf) {
    const char* text = MEMBUFTEXT(buf);
    if (!text) return nullptr;
    SIZE_T n = MEMBUFLENGTH(buf);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n + 1);
    if (!block) return nullptr;
    char* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, text, n + 1);
    GlobalUnlock(block);
    return block;
}

}  // extern "C"
