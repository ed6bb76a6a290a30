// Pictures in the message text of an item window.
#include "mail/picture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/cvnctl_editbox.h"
#include "mail/common.h"
#include "mail/logic/formlayout.h"
#include "mail/logic/picturefile.h"
#include "mail/resource.h"
#include "platform/cvnmail.h"
#include "platform/cvntools.h"

namespace zmail {

// Reads a picture file into a packed DIB or enhanced metafile bits, then inserts, previews or
// draws it. Insertion and preview share ReadPicture, which tries its readers in turn and takes the
// first answer; the kind it sets, 12 or 14, decides how the bits are used. ItemInsertGraphicFile
// stores the bits in the window's attachment list and puts an item carrying only the attachment's
// id into the text. ItemDrawPicture later finds the node by that id.
const char* const kGraphicFilters[3] = {"ZWPG_WPG.DLL", "ZWPG_TIF.DLL", "ZWPG_PCX.DLL"};

namespace {

constexpr int kWmfFilter = 0;           // answers a metafile; the others a DIB block
constexpr UINT kPictureMax = MAIL_ATTACHDATA_MAX;  // bytes a picture attachment may hold

// The whole file, or nothing when it cannot be read or exceeds `limit`.
std::vector<uint8_t> ReadWhole(const char* path, uint64_t limit) {
    std::vector<uint8_t> out;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER n;
    // The size is compared in 64 bits before it is narrowed for ReadFile. An empty file gives the
    // same empty result as a failed read.
    if (GetFileSizeEx(f, &n) && n.QuadPart > 0 && static_cast<uint64_t>(n.QuadPart) <= limit) {
        out.resize(static_cast<size_t>(n.QuadPart));
        DWORD got = 0;
        if (!ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) || got != out.size()) out.clear();
    }
    CloseHandle(f);
    return out;
}

// Takes over the handle and deletes it whatever the outcome; null gives an empty result. The first
// GetEnhMetaFileBits call, without a buffer, only asks for the size.
std::vector<uint8_t> EnhBits(HENHMETAFILE m) {
    std::vector<uint8_t> out;
    if (!m) return out;
    UINT size = GetEnhMetaFileBits(m, 0, nullptr);
    if (size > 0 && size <= kPictureMax) {
        out.resize(size);
        if (GetEnhMetaFileBits(m, size, out.data()) != size) out.clear();
    }
    DeleteEnhMetaFile(m);
    return out;
}

// A picture read by one of the readers: a packed DIB or enhanced metafile bits.
struct Picture {
    UINT kind = 0;  // 12 DIB, 14 metafile, 0 none
    std::vector<uint8_t> bits;
};

// Takes over the block and frees it on every path. GlobalSize may exceed the size once asked for,
// so the copy can carry some bytes after the picture.
Picture FromGlobalDib(HGLOBAL block) {
    Picture p;
    if (!block) return p;
    SIZE_T size = GlobalSize(block);
    if (const auto* d = static_cast<const uint8_t*>(GlobalLock(block))) {
        if (size <= kPictureMax && PackedDibFits(d, size)) {
            p.kind = 12;
            p.bits.assign(d, d + size);
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return p;
}

// One filter library of the program directory on ordinal 3; a library
// that is missing or lacks the function gives nothing.
Picture FromFilter(int which, const char* path) {
    Picture p;
    char full[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, full, sizeof full);
    if (n == 0 || n >= sizeof full) return p;
    char* slash = std::strrchr(full, '\\');
    if (!slash) return p;
    slash[1] = 0;
    // The >= keeps room for the closing zero: with MAX_PATH at 260, directory and name together
    // may have 259 characters.
    if (std::strlen(full) + std::strlen(kGraphicFilters[which]) >= sizeof full) return p;
    std::strcat(full, kGraphicFilters[which]);
    // With a full path this flag makes Windows look for the library's own dependencies in the
    // library's directory.
    HMODULE lib = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) return p;
    using Reader = HANDLE(WINAPI*)(LPCSTR);
    auto read = reinterpret_cast<Reader>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(3))));
    if (read) {
        HANDLE h = read(path);
        if (h && which == kWmfFilter) {
            std::vector<uint8_t> bits = EnhBits(static_cast<HENHMETAFILE>(h));
            if (!bits.empty()) p = {14, std::move(bits)};
        } else if (h) {
            p = FromGlobalDib(static_cast<HGLOBAL>(h));
        }
    }
    // The library can go now, because p holds its own copy of the bits.
    FreeLibrary(lib);
    return p;
}

// Bitmap file, enhanced metafile, Windows metafile, then the filters.
Picture ReadPicture(const char* path) {
    // A bitmap file is longer than its DIB by the file header, so a picture of exactly kPictureMax
    // bytes still gets through.
    std::vector<uint8_t> file = ReadWhole(path, kPictureMax + kBitmapFileHeaderSize);
    if (!file.empty()) {
        size_t at = 0, size = 0;
        if (PackedDibOfBitmapFile(file.data(), file.size(), &at, &size))
            return {12, std::vector<uint8_t>(file.begin() + at, file.begin() + at + size)};
        // A file marked "BM" whose DIB was not accepted skips the metafile readers and goes to the
        // filters. So does a file that ReadWhole gave back empty, as the filters open the path
        // themselves.
        if (!(file.size() >= 4 && std::memcmp(file.data(), "BM", 2) == 0)) {
            std::vector<uint8_t> bits = EnhBits(GetEnhMetaFileA(path));
            if (!bits.empty()) return {14, std::move(bits)};
            if (WindowsMetafileBits(file.data(), file.size(), &at, &size)) {
                bits = EnhBits(SetWinMetaFileBits(static_cast<UINT>(size), file.data() + at, nullptr, nullptr));
                if (!bits.empty()) return {14, std::move(bits)};
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        Picture p = FromFilter(i, path);
        if (p.kind) return p;
    }
    return {};
}

// The text control places an item only on a character, whose place it
// takes, and never at the end of the text: a blank put in at the caret,
// with the caret left before it, is that character. False when the text
// has no room for it.
bool PutPlaceAtCaret(HWND text) {
    if (!SendMessageA(text, EB_INSERTTEXT, 1, reinterpret_cast<LPARAM>(" "))) return false;
    SendMessageA(text, WM_KEYDOWN, VK_LEFT, 0);
    return true;
}

}  // namespace

UINT ItemInsertGraphicFile(MailWindowState& s, const char* path) {
    HWND text = MailWndControl(s, kCtlText);
    if (!path || !text || !s.attachList) return IDS_NO_PICTURE;
    Picture p = ReadPicture(path);
    // The file is read before the blank goes in, so an unreadable picture leaves the text
    // unchanged.
    if (!p.kind || !PutPlaceAtCaret(text)) return IDS_NO_PICTURE;
    UINT id = MAKE_PICTUREATTACH(s.attachList, p.kind, p.bits.data(), static_cast<UINT>(p.bits.size()), 0);
    if (!id) {
        // The caret stands just before the blank, so Delete removes exactly that character.
        SendMessageA(text, WM_KEYDOWN, VK_DELETE, 0);  // the place goes again
        return IDS_NO_PICTURE;
    }
    EditBoxItem item = {};
    if (p.kind == 12) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, p.bits.data(), sizeof h);
        // The item holds its size in 16 bits, so a width of 70000 becomes 65535. A negative
        // biHeight marks a DIB stored from the top down; -480 means 480 rows.
        item.width = static_cast<WORD>(std::min<LONG>(h.biWidth, 0xFFFF));
        item.height = static_cast<WORD>(std::min<LONG>(h.biHeight < 0 ? -h.biHeight : h.biHeight, 0xFFFF));
        item.kind = EB_ITEM_DIB;
    } else {
        // Metafiles start at a fixed 100 by 100, whatever bounds their header gives.
        item.width = 100;
        item.height = 100;
        item.kind = EB_ITEM_METAFILE;
    }
    item.value = static_cast<WORD>(id);
    item.data = 0;  // drawn by the window from its node
    SendMessageA(text, EB_INSERTITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    s.modified = true;
    return IDS_DONE;
}

BOOL CALLBACK ItemPreviewPicture(const char* path, HDC dc, const RECT* area) {
    if (!path || !dc || !area) return FALSE;
    const Picture p = ReadPicture(path);
    HENHMETAFILE metafile = nullptr;
    LONG width = 0, height = 0;
    if (p.kind == 12) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, p.bits.data(), sizeof h);
        width = h.biWidth;
        height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    } else if (p.kind == 14) {
        metafile = SetEnhMetaFileBits(static_cast<UINT>(p.bits.size()), p.bits.data());
        ENHMETAHEADER h = {};
        if (metafile && GetEnhMetaFileHeader(metafile, sizeof h, &h)) {
            // The bounds include their last row and column, hence the 1: from 0 to 99 is 100 wide.
            width = h.rclBounds.right - h.rclBounds.left + 1;
            height = h.rclBounds.bottom - h.rclBounds.top + 1;
        }
    }
    const LONG roomX = area->right - area->left, roomY = area->bottom - area->top;
    BOOL drawn = FALSE;
    if (width > 0 && height > 0 && roomX > 0 && roomY > 0) {
        // The larger side fills the room; the other keeps the proportions.
        LONG w = roomX, h = static_cast<LONG>(int64_t{height} * roomX / width);
        // In a room of 100 by 100, a picture 200 wide and 100 high becomes 100 by 50 and passes;
        // one 100 wide and 200 high would need a height of 200, so it is fitted by height to 50 by
        // 100. The products are taken in 64 bits so that large sizes do not overflow.
        if (h > roomY) {
            h = roomY;
            w = static_cast<LONG>(int64_t{width} * roomY / height);
        }
        const LONG x = area->left + (roomX - w) / 2, y = area->top + (roomY - h) / 2;
        // Keeps a very thin picture visible: 1000 by 1 in a room 100 wide scales to a height of 0,
        // which becomes 1.
        const RECT fit = {x, y, x + std::max<LONG>(w, 1), y + std::max<LONG>(h, 1)};
        drawn = p.kind == 12 ? DRAWDIBMEMORY(dc, p.bits.data(), static_cast<DWORD>(p.bits.size()), &fit)
                             : DRAWMETAFILE(dc, metafile, &fit);
    }
    if (metafile) DeleteEnhMetaFile(metafile);
    return drawn;
}

bool ItemDrawPicture(const MailWindowState& s, const DRAWITEMSTRUCT& d) {
    if (!s.attachList) return false;
    for (HMEMITEM i = NEXTMEMLISTITEM(s.attachList, nullptr, MEMLIST_NEXT); i;
         i = NEXTMEMLISTITEM(s.attachList, i, MEMLIST_NEXT)) {
        // Entries of another size are not MailAttachNode structures and must not be copied as one.
        if (MEMLISTITEMSIZE(i) != sizeof(MailAttachNode)) continue;
        MailAttachNode n;
        if (const auto* p = static_cast<const MailAttachNode*>(LOCKMEMLISTITEM(i))) {
            // Copying the node lets the entry be unlocked before drawing. The handles in the copy
            // still belong to the list, so nothing here frees them.
            n = *p;
            UNLOCKMEMLISTITEM(i);
        } else {
            continue;
        }
        if (n.id != d.itemID) continue;
        switch (n.kind) {
        case 11: return DRAWBITMAP(d.hDC, static_cast<HBITMAP>(n.picture), &d.rcItem) != FALSE;
        case 12: {
            // Kind 12 keeps its bits in a global block that must stay locked while it is drawn;
            // kinds 11 and 14 are drawn straight from a handle.
            const void* bits = n.data ? GlobalLock(n.data) : nullptr;
            if (!bits) return false;
            BOOL ok = DRAWDIBMEMORY(d.hDC, bits, n.dataSize, &d.rcItem);
            GlobalUnlock(n.data);
            return ok != FALSE;
        }
        case 14: return DRAWMETAFILE(d.hDC, static_cast<HENHMETAFILE>(n.picture), &d.rcItem) != FALSE;
        default: return false;
        }
    }
    return false;
}

}  // namespace zmail
