// An item window's attachments by position for macros: how many, the kind
// and description of one, and one written out as a file.
#include <cstring>

#include "platform/cvnmail/dll/forms.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

// Answers macro calls by taking an attachment list from AttachNodes anew in each call, so a
// pointer from At or AttachNodeById holds only while that call's vector lives. Positions count
// from zero. GET_ATTACHMENT turns a position into an id, and DETACH_FILE takes that id, not the
// position.
const MailAttachNode* At(const std::vector<MailAttachNode>& nodes, UINT index) {
    return index < nodes.size() ? &nodes[index] : nullptr;
}

}  // namespace

const MailAttachNode* mail::AttachNodeById(const std::vector<MailAttachNode>& nodes, UINT id) {
    for (const MailAttachNode& n : nodes)
        if (n.id == id) return &n;
    return nullptr;
}

bool mail::WriteAttachData(const MailAttachNode& n, const char* target) {
    const void* p = GlobalLock(n.data);
    if (!p) return false;
    bool ok = false;
    HANDLE f = CreateFileA(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        // GlobalSize may report more than was asked for at allocation, so the smaller figure wins:
        // dataSize 100 in a block of 104 writes 100 bytes. A dataSize larger than the block cannot
        // read past its end.
        DWORD size = static_cast<DWORD>(std::min<SIZE_T>(GlobalSize(n.data), n.dataSize)), written = 0;
        ok = WriteFile(f, p, size, &written, nullptr) && written == size;
        CloseHandle(f);
    }
    GlobalUnlock(n.data);
    return ok;
}

extern "C" {

int WINAPI COUNT_ATTACHMENTS(HMEMLIST list) { return static_cast<int>(AttachNodes(list).size()); }

UINT WINAPI GET_ATTACHMENT(HMEMLIST list, UINT index) {
    const auto nodes = AttachNodes(list);
    const MailAttachNode* n = At(nodes, index);
    return n ? n->id : 0;
}

int WINAPI GET_ATTACHMENTTYPE(HMEMLIST list, UINT index) {
    const auto nodes = AttachNodes(list);
    const MailAttachNode* n = At(nodes, index);
    return n ? n->kind : -1;
}

int WINAPI GET_ATTACHMENTDESC(HMEMLIST list, UINT index, LPSTR out, UINT room) {
    const auto nodes = AttachNodes(list);
    const MailAttachNode* n = At(nodes, index);
    if (!n || !out || room == 0) return -1;
    const char* text = n->description[0] ? n->description : n->fileName;
    if (!n->description[0]) {
        // Without a description the last part of the path stands in: "C:\docs\plan.txt" gives
        // "plan.txt".
        const char* slash = std::strrchr(n->fileName, '\\');
        if (slash) text = slash + 1;
    }
    // At most room - 1 characters fit before the terminator, and the length returned is that of
    // the cut text: "plan.txt" with room 5 gives "plan" and 4.
    lstrcpynA(out, text, static_cast<int>(room));
    return lstrlenA(out);
}

int WINAPI DETACH_FILE(HMEMLIST list, UINT attachment, LPCSTR target) {
    const auto nodes = AttachNodes(list);
    const MailAttachNode* n = AttachNodeById(nodes, attachment);
    if (!n || !target || !*target) return 524;
    // Kind 0 is copied from its path and replaces an existing target; other kinds need a memory
    // block to write from.
    bool ok = n->kind == 0 ? CopyFileA(n->fileName, target, FALSE) != FALSE : n->data && WriteAttachData(*n, target);
    return ok ? 499 : 524;
}

}  // extern "C"
