// An item's attachments in the mail window: the nodes of its attachment
// list, loaded from a body and built into one, added, removed, and the
// attachments dialog.
#include <cstring>
#include <new>

#include "controls/cvnctl_editbox.h"
#include "platform/cvndlg.h"
#include "platform/cvnmail/dll/forms.h"
#include "platform/cvnmail/dll/library.h"
#include "platform/cvnmail/dll/resource.h"

using namespace mail;

namespace {

constexpr uint32_t kDataMax = MAIL_ATTACHDATA_MAX;  // a picture or a loaded attachment
// The limit is inclusive: ReadClip takes a file of 32768 bytes and turns down one of 32769.
constexpr uint32_t kClipMax = 32768;                 // a contact's or appointment's clip file
// Append refuses a node once the list holds this many, and AttachNodes stops copying at the same
// number.
constexpr int kNodesMax = 256;
constexpr DWORD kHelpAttachments = 235;

// The kinds that pass between a list and a stored body: LOAD_ATTACHLIST and AttachmentsOf both
// skip the rest. Kind 14, which MAKE_PICTUREATTACH can add, therefore lives in the list only.
bool Stored(uint16_t kind) { return kind == 0 || kind == 3 || kind == 4 || kind == 12; }

// Frees what a node owns, not the node. The kind decides how the picture handle is released, so it
// must still be the one the handle was made under. Clearing both fields makes a second call on the
// same node do nothing.
void FreeHeld(MailAttachNode& n) {
    if (n.data) GlobalFree(n.data);
    if (n.picture && n.kind == 11) DeleteObject(n.picture);
    if (n.picture && n.kind == 14) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(n.picture));
    n.data = nullptr;
    n.picture = nullptr;
}

// A packed DIB whose header, colour table and bits all lie within size.
bool PackedDibWhole(const void* bits, UINT size) {
    if (size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    // The header is copied out because the caller's bytes need not be aligned for it.
    std::memcpy(&h, bits, sizeof h);
    if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return false;
    if (h.biCompression != BI_RGB) return false;
    const uint64_t bitsPer = h.biBitCount;
    if (bitsPer != 1 && bitsPer != 4 && bitsPer != 8 && bitsPer != 16 && bitsPer != 24 && bitsPer != 32) return false;
    // A zero biClrUsed means a full table for the indexed depths: 16 entries at 4 bits, 256 at 8.
    // Above 8 bits it means no table.
    uint64_t colours = h.biClrUsed ? h.biClrUsed : (bitsPer <= 8 ? (1ull << bitsPer) : 0);
    if (bitsPer <= 8 && colours > (1ull << bitsPer)) return false;
    // A negative height marks a top-down bitmap. It is widened before the sign changes, since the
    // lowest 32-bit value has no positive counterpart in 32 bits.
    const uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, which gives 8
    // units or 32 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(h.biWidth) * bitsPer + 31) / 32) * 4;
    // For a 10 by 10 bitmap at 8 bits with a 40-byte header and a full table this is 40 + 1024 +
    // 12 * 10 = 1184 bytes. Spare bytes after the bits are accepted.
    return h.biSize + colours * 4 + stride * height <= size;
}

// One more than the highest id in use, so gaps are not filled: ids 1, 2 and 5 give 6. An empty
// list gives 1, which differs from the 0 that MAKE_PICTUREATTACH returns for failure.
uint16_t NextId(HMEMLIST list) {
    uint16_t top = 0;
    for (const MailAttachNode& n : AttachNodes(list)) top = std::max(top, n.id);
    return static_cast<uint16_t>(top + 1);
}

// Copies the bytes into a movable block that the node then owns. On failure the node holds no
// block, so the caller has nothing to free.
bool KeepData(MailAttachNode& n, const void* bytes, uint32_t size) {
    // A movable block of zero bytes could not be locked, so at least one byte is asked for;
    // dataSize still records the real size.
    n.data = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    void* p = n.data ? GlobalLock(n.data) : nullptr;
    if (!p) {
        if (n.data) GlobalFree(n.data);
        n.data = nullptr;
        return false;
    }
    std::memcpy(p, bytes, size);
    GlobalUnlock(n.data);
    n.dataSize = size;
    return true;
}

// Opens the file and closes it again, which tests that it exists and may be read at this moment.
// The sharing flags let the test succeed while another program has the file open for writing, if
// that program shares it.
bool Readable(const char* path) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
}

// The clip file's bytes into the node: 499, 524 unreadable or empty or
// larger than a stored attachment may be, 512 memory.
int ReadClip(MailAttachNode& n, const char* path) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 524;
    LARGE_INTEGER size = {};
    std::vector<char> bytes;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart > 0 && size.QuadPart <= kClipMax;
    DWORD got = 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        // A read that returns fewer bytes than the size taken above counts as failure, so a
        // partial clip is never kept.
        ok = ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
    }
    CloseHandle(f);
    if (!ok) return 524;
    return KeepData(n, bytes.data(), got) ? 499 : 512;
}

// Copies the node into a new list item. On true the list's copy owns the data and picture handles
// and the caller must not free them; on false they remain the caller's, who calls FreeHeld.
bool Append(HMEMLIST list, const MailAttachNode& node) {
    if (MEMLISTCOUNT(list) >= kNodesMax) return false;
    HMEMITEM item = ADDMEMLISTITEM(list, sizeof(MailAttachNode));
    auto* p = item ? static_cast<MailAttachNode*>(LOCKMEMLISTITEM(item)) : nullptr;
    if (!p) return false;
    *p = node;
    UNLOCKMEMLISTITEM(item);
    return true;
}

// Walks the list items themselves, not the copies from AttachNodes, because Remove needs the item
// handle. Returns null when no node has the id.
HMEMITEM FindNode(HMEMLIST list, uint16_t id) {
    for (HMEMITEM i = NEXTMEMLISTITEM(list, nullptr, MEMLIST_NEXT); i; i = NEXTMEMLISTITEM(list, i, MEMLIST_NEXT)) {
        auto* p = static_cast<MailAttachNode*>(LOCKMEMLISTITEM(i));
        bool match = p && p->id == id;
        UNLOCKMEMLISTITEM(i);
        if (match) return i;
    }
    return nullptr;
}

// The handles are freed first, while the node can still be read; once the item is deleted nothing
// in the list leads to them.
void Remove(HMEMLIST list, HMEMITEM item) {
    if (auto* p = static_cast<MailAttachNode*>(LOCKMEMLISTITEM(item))) {
        FreeHeld(*p);
        UNLOCKMEMLISTITEM(item);
    }
    DELETEMEMLISTITEM(list, item);
}

// The name used for the dialog's row and suggested when saving: the description if there is one,
// otherwise the file name after its last backslash, so C:\docs\a.txt shows as a.txt. With neither,
// it is empty.
std::string Shown(const MailAttachNode& n) {
    if (n.description[0]) return n.description;
    const char* slash = std::strrchr(n.fileName, '\\');
    return slash ? slash + 1 : n.fileName;
}

// The attachments dialog.
struct DialogData {
    const MailAttachContext* ctx;
    bool changed = false;
};

// Decides whether the dialog may add or remove. Saving a copy does not depend on it.
bool Editable(const MailAttachContext* ctx) { return ctx->formKind == 1 || ctx->formKind == 3; }

// Rebuilds the rows and button states from the list, so it must run after each change to the list.
// The selection goes back to the first row.
void FillList(HWND d, const MailAttachContext* ctx) {
    HWND list = GetDlgItem(d, IDC_ATTACH_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const MailAttachNode& n : AttachNodes(ctx->list)) {
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Shown(n).c_str()));
        // Each row carries its node's id, so a row finds its node whatever position the list box
        // gives it.
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), n.id);
    }
    bool any = SendMessageA(list, LB_GETCOUNT, 0, 0) > 0;
    if (any) SendMessageA(list, LB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(d, IDC_ATTACH_ADD), Editable(ctx));
    EnableWindow(GetDlgItem(d, IDC_ATTACH_REMOVE), Editable(ctx) && any);
    EnableWindow(GetDlgItem(d, IDC_ATTACH_SAVE), any);
}

// Returns a copy of the node behind the selected row. The copy shares its handles with the list,
// so it must not be freed and is of use only until that node is removed.
std::optional<MailAttachNode> Selected(HWND d, const MailAttachContext* ctx) {
    HWND list = GetDlgItem(d, IDC_ATTACH_LIST);
    LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    // The list box answers LB_ERR, which is negative, when no row is selected.
    if (at < 0) return std::nullopt;
    auto id = static_cast<uint16_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    for (const MailAttachNode& n : AttachNodes(ctx->list))
        if (n.id == id) return n;
    return std::nullopt;
}

// The caller's path buffer must hold MAX_PATH characters, since that is the size passed on.
// SaveSelected puts a suggested name in it beforehand.
bool ChooseFile(HWND d, const MailAttachContext* ctx, const char* title, WORD flags, char* path) {
    FileDialogBlock b = {};
    b.title = title;
    b.path = path;
    b.pathSize = MAX_PATH;
    b.flags = flags;
    b.help = ctx->hook;
    b.helpData = static_cast<DWORD>(reinterpret_cast<uintptr_t>(ctx->helpStack));
    return FILEDIALOG(d, &b) != FALSE;
}

void SaveSelected(HWND d, DialogData& data) {
    auto n = Selected(d, data.ctx);
    if (!n) return;
    char path[MAX_PATH] = "";
    lstrcpynA(path, Shown(*n).c_str(), sizeof path);
    char title[128];
    LoadStringA(Lib().module, IDS_ATTACH_SAVE_TITLE, title, sizeof title);
    if (!ChooseFile(d, data.ctx, title, CVNFD_PATHMUSTEXIST | CVNFD_CONFIRMREPLACE, path)) return;
    bool ok = false;
    // A kind 0 node holds only a path, so the file is copied from where it lies now, and saving
    // fails if it has gone. Other kinds are written from the bytes in the node; one without bytes
    // ends at the message below.
    if (n->kind == 0) {
        ok = CopyFileA(n->fileName, path, FALSE) != FALSE;
    } else if (n->data) {
        const void* p = GlobalLock(n->data);
        HANDLE f = p ? CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE;
        DWORD written = 0;
        if (f != INVALID_HANDLE_VALUE) {
            ok = WriteFile(f, p, n->dataSize, &written, nullptr) && written == n->dataSize;
            CloseHandle(f);
        }
        if (p) GlobalUnlock(n->data);
    }
    if (!ok) {
        char text[256];
        LoadStringA(Lib().module, IDS_ATTACH_NOT_SAVED, text, sizeof text);
        MessageBoxA(d, text, title, MB_OK | MB_ICONEXCLAMATION);
    }
}

INT_PTR CALLBACK AttachDlgProc(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    // This is null until WM_INITDIALOG stores the pointer, which is why that case works from
    // lParam and WM_COMMAND checks for null.
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrA(d, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(d, DWLP_USER, lParam);
        CENTRECHILDWINDOW(d);
        FillList(d, reinterpret_cast<DialogData*>(lParam)->ctx);
        return TRUE;
    case WM_COMMAND:
        if (!data) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_ATTACH_ADD: {
            char path[MAX_PATH] = "";
            char title[128];
            LoadStringA(Lib().module, IDS_ATTACH_ADD_TITLE, title, sizeof title);
            // Kind 0 keeps the path of the chosen file, not its contents. The rows are rebuilt
            // only when the node was really added.
            if (ChooseFile(d, data->ctx, title, CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST, path) &&
                ADD_ATTACHMENT(data->ctx->list, 0, path, "", 0, data->ctx->text) == 499) {
                data->changed = true;
                FillList(d, data->ctx);
            }
            return TRUE;
        }
        case IDC_ATTACH_REMOVE:
            if (auto n = Selected(d, data->ctx); n && Editable(data->ctx)) {
                if (HMEMITEM item = FindNode(data->ctx->list, n->id)) Remove(data->ctx->list, item);
                data->changed = true;
                FillList(d, data->ctx);
            }
            return TRUE;
        case IDC_ATTACH_SAVE: SaveSelected(d, *data); return TRUE;
        case IDC_ATTACH_HELP:
            if (data->ctx->helpStack) SHOWHELPCONTEXT(data->ctx->helpStack, 0);
            return TRUE;
        case IDOK:
        // Both buttons close alike: additions and removals were made in the list at once, so
        // cancelling does not undo them and the result still reports them.
        case IDCANCEL: EndDialog(d, data->changed ? 1 : 0); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

namespace mail {

// Copies the nodes out so that callers can loop without holding items locked. The copies share the
// data and picture handles, which still belong to the list. A null list gives an empty result.
std::vector<MailAttachNode> AttachNodes(HMEMLIST list) {
    std::vector<MailAttachNode> out;
    if (!list) return out;
    for (HMEMITEM i = NEXTMEMLISTITEM(list, nullptr, MEMLIST_NEXT); i && out.size() < kNodesMax;
         i = NEXTMEMLISTITEM(list, i, MEMLIST_NEXT)) {
        // An item of another size is not a node of this layout and is passed over before it is
        // read as one.
        if (MEMLISTITEMSIZE(i) != sizeof(MailAttachNode)) continue;
        if (auto* p = static_cast<const MailAttachNode*>(LOCKMEMLISTITEM(i))) {
            out.push_back(*p);
            UNLOCKMEMLISTITEM(i);
        }
    }
    return out;
}

// Turns the list into attachments ready for a body, with their own copies of the bytes; the list
// is left as it was. Without a text window the recorded positions are used.
std::vector<Attachment> AttachmentsOf(HMEMLIST list, HWND text) {
    std::vector<Attachment> out;
    for (const MailAttachNode& n : AttachNodes(list)) {
        if (!Stored(n.kind)) continue;
        Attachment a;
        a.kind = n.kind;
        a.flags = n.flags;
        a.position = n.position;
        // A picture in the text is stored where the text holds it now.
        if (text && n.kind == 12) {
            const LRESULT at = SendMessageA(text, EB_FINDITEM, n.id, 0);
            // Only a result above zero replaces the recorded position; otherwise the node's own is
            // kept.
            if (at > 0) a.position = static_cast<uint32_t>(at);
        }
        // The length is bounded by the field, so a name that fills it without a NUL is not read
        // past its end.
        if (n.fileName[0]) a.fileName = std::string(n.fileName, strnlen(n.fileName, sizeof n.fileName));
        if (n.description[0]) a.description = std::string(n.description, strnlen(n.description, sizeof n.description));
        if (n.data) {
            // GlobalAlloc may round a block up, so GlobalSize alone could add stray bytes: 10
            // bytes of data in a 16-byte block give 10. The smaller value also stays within the
            // block.
            SIZE_T size = std::min<SIZE_T>(GlobalSize(n.data), n.dataSize);
            if (const auto* p = static_cast<const uint8_t*>(GlobalLock(n.data))) {
                a.data.assign(p, p + size);
                GlobalUnlock(n.data);
            }
        }
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace mail

extern "C" {

// Adds a body's storable attachments to whatever the list already holds and returns how many were
// added. A body that cannot be read reports MAIL_ERR_DAMAGED and adds none.
int WINAPI LOAD_ATTACHLIST(const MailAttachContext* ctx, const MailItemBody* body, UINT shift) {
    if (!ctx || !ctx->list || !body) return 0;
    auto b = ReadBody(body, body->size);
    if (!b) return Fail(MAIL_ERR_DAMAGED), 0;
    int loaded = 0;
    // Taken once and counted up from here, which spares a walk through the list for each
    // attachment.
    uint16_t id = NextId(ctx->list);
    for (const Attachment& a : b->attachments) {
        if (!Stored(a.kind) || a.data.size() > kDataMax) continue;
        MailAttachNode n = {};
        n.kind = a.kind;
        n.flags = a.flags;
        n.id = id++;
        // Moves the position along by the caller's offset: position 12 with a shift of 100 becomes
        // 112.
        n.position = a.position + shift;
        if (a.fileName) lstrcpynA(n.fileName, a.fileName->c_str(), sizeof n.fileName);
        if (a.description) lstrcpynA(n.description, a.description->c_str(), sizeof n.description);
        if (!a.data.empty()) {
            n.data = GlobalAlloc(GMEM_MOVEABLE, a.data.size());
            void* p = n.data ? GlobalLock(n.data) : nullptr;
            if (!p) {
                if (n.data) GlobalFree(n.data);
                // Only this attachment is dropped when memory fails. Its id is already used up,
                // which leaves a harmless gap.
                continue;
            }
            std::memcpy(p, a.data.data(), a.data.size());
            GlobalUnlock(n.data);
            n.dataSize = static_cast<uint32_t>(a.data.size());
        }
        if (!Append(ctx->list, n)) {
            FreeHeld(n);
            // A full list would refuse the rest as well, so loading stops. Nodes added before this
            // stay and are counted.
            break;
        }
        ++loaded;
    }
    return loaded;
}

// Takes the first item again each time round, because Remove deletes the item a walk would
// continue from. The list itself remains, empty.
void WINAPI FREE_ATTACHLIST(const MailAttachContext* ctx) {
    if (!ctx || !ctx->list) return;
    while (HMEMITEM i = NEXTMEMLISTITEM(ctx->list, nullptr, MEMLIST_NEXT)) Remove(ctx->list, i);
}

// Here ctx->value is the id of the node to remove. Returns 1 if it was found and removed,
// otherwise 0.
int WINAPI REMOVE_ATTACHMENT(const MailAttachContext* ctx) {
    if (!ctx || !ctx->list) return 0;
    HMEMITEM item = FindNode(ctx->list, ctx->value);
    if (!item) return 0;
    Remove(ctx->list, item);
    return 1;
}

// Returns 499 when added, 524 for a bad argument or file, and 512 when memory runs out or the list
// is full. Pictures go through MAKE_PICTUREATTACH instead.
int WINAPI ADD_ATTACHMENT(HMEMLIST list, UINT kind, LPCSTR name, LPCSTR description, UINT position, HWND) {
    if (!list || !name || (kind != 0 && kind != 3 && kind != 4)) return 524;
    MailAttachNode node = {};
    node.kind = static_cast<uint16_t>(kind);
    node.position = position;
    if (description) lstrcpynA(node.description, description, sizeof node.description);
    if (kind == 3) {
        // A contact: `name` is its text, kept with the NUL.
        if (!KeepData(node, name, static_cast<uint32_t>(std::strlen(name)) + 1)) return 512;
    } else {
        char full[MAX_PATH];
        // The full path is stored so that a later change of current directory does not matter.
        // When the buffer is too small the call returns the size it needs, which the next line
        // catches.
        DWORD n = GetFullPathNameA(name, sizeof full, full, nullptr);
        if (n == 0 || n >= sizeof full) return 524;
        lstrcpynA(node.fileName, full, sizeof node.fileName);
        // An appointment clip file is a hand-off that may go away: its bytes
        // are kept; a file is read when the item is written.
        int r = kind == 4 ? ReadClip(node, full) : Readable(full) ? 499 : 524;
        if (r != 499) return r;
    }
    node.id = NextId(list);
    if (Append(list, node)) return 499;
    FreeHeld(node);
    return 512;
}

// Returns the new node's id, or 0 on failure. Both kinds copy the bits, so the caller keeps its
// buffer: kind 12 holds them as a packed DIB, kind 14 as an enhanced metafile handle.
UINT WINAPI MAKE_PICTUREATTACH(HMEMLIST list, UINT kind, const void* bits, UINT size, UINT position) {
    if (!list || !bits || size == 0 || size > kDataMax || (kind != 12 && kind != 14)) return 0;
    MailAttachNode node = {};
    node.kind = static_cast<uint16_t>(kind);
    node.id = NextId(list);
    node.position = position;
    if (kind == 12) {
        if (!PackedDibWhole(bits, size)) return 0;
        node.data = GlobalAlloc(GMEM_MOVEABLE, size);
        void* p = node.data ? GlobalLock(node.data) : nullptr;
        if (!p) {
            if (node.data) GlobalFree(node.data);
            return 0;
        }
        std::memcpy(p, bits, size);
        GlobalUnlock(node.data);
        node.dataSize = size;
    } else {
        node.picture = SetEnhMetaFileBits(size, static_cast<const BYTE*>(bits));
        // Windows gives null when it cannot make a metafile from the bits, so no node is added for
        // them.
        if (!node.picture) return 0;
    }
    if (!Append(list, node)) {
        FreeHeld(node);
        return 0;
    }
    return node.id;
}

// Runs the dialog and returns 1 if the list was changed. The help context is pushed and popped
// under the same test, so the two calls stay paired.
int WINAPI SHOW_ATTACHMENTS(const MailAttachContext* ctx) {
    if (!ctx || !ctx->list) return 0;
    DialogData data{ctx};
    if (ctx->helpStack) PUSHHELPCONTEXT(ctx->helpStack, kHelpAttachments);
    INT_PTR r = DialogBoxParamA(Lib().module, "MAILATTACHMENTS", ctx->frame, AttachDlgProc,
                                reinterpret_cast<LPARAM>(&data));
    if (ctx->helpStack) POPHELPCONTEXT(ctx->helpStack);
    // DialogBoxParamA gives 0 or -1 when the dialog cannot be shown, and both come back as
    // unchanged.
    return r == 1 ? 1 : 0;
}

}  // extern "C"
