// The entries every driver shares: the block copied and read, the file
// asked for, an import's file checked whole, and the take-over.
#include "platform/zie/driver/shell.h"

#include <commdlg.h>

#include <memory>

#include "platform/zie.h"
#include "platform/zie/driver/session.h"

namespace zie {

namespace {

// Takes an entry call up to the point where a thread of its own carries on. DriverStart reads the
// block into a new session, settles the file name and, for an import, has the format's reader
// parse the whole file before any thread exists. Every early return answers 0 and lets the
// unique_ptr free the session; only a started thread takes ownership and makes the answer 1.
constexpr DWORD kLargestFile = 256u << 20;

// The file from the common dialog; empty when the user cancelled.
std::string AskFile(const DriverKind& kind, uint16_t direction, HWND owner) {
    // Must begin as an empty string, since the dialog reads it as the initial file name. A path
    // too long for the buffer makes the dialog fail, which the caller sees as a cancel.
    char path[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kind.filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = kind.extension;
    ofn.lpstrTitle = kind.title;
    if (direction == kImports) {
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        return GetOpenFileNameA(&ofn) ? path : "";
    }
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return GetSaveFileNameA(&ofn) ? path : "";
}

// The whole file; false with the reason.
bool ReadWholeFile(const std::string& path, std::string* out, std::string* why) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *why = "The file " + path + " cannot be opened.";
        return false;
    }
    LARGE_INTEGER size = {};
    // Exactly 268435456 bytes still pass. The bound also keeps the size within the DWORD that
    // ReadFile takes.
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart <= kLargestFile;
    if (!ok) *why = "The file " + path + " is larger than 256 MiB.";
    if (ok) {
        out->resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file counts as read without a ReadFile call; what it means is left to the
        // format's reader.
        ok = out->empty() || (ReadFile(f, &(*out)[0], static_cast<DWORD>(out->size()), &read, nullptr) &&
                              read == out->size());
        if (!ok) *why = "The file " + path + " cannot be read.";
    }
    CloseHandle(f);
    return ok;
}

void Refuse(const DriverKind& kind, HWND owner, const std::string& text) {
    MessageBoxA(owner, (text + "\n\nNothing was imported.").c_str(), kind.title, MB_OK | MB_ICONSTOP);
}

}  // namespace

UINT DriverInfo(const DriverKind& kind, LPSTR description) {
    // A null buffer asks for the bits alone. The copy is cut to fit and always ends in a NUL, so
    // 128 bytes hold at most 127 characters.
    if (description) lstrcpynA(description, kind.description, static_cast<int>(kDescriptionSize));
    return kind.bits;
}

UINT DriverStart(const DriverKind& kind, uint16_t direction, HMODULE, HWND owner, const uint8_t* block) {
    using P = ImpExpParams;
    if (!block || !(kind.bits & direction)) return 0;
    auto s = std::make_unique<Session>();
    s->kind = &kind;
    s->direction = direction;
    s->owner = owner;
    if (!ReadDatabase(block, P::kSize, &s->db)) return 0;
    Definition& d = s->definition;
    d.driver = kind.name;
    d.text1 = codec::get_text<P::Text1>(block);
    d.text2 = codec::get_text<P::Text2>(block);
    // For an export these two texts stay empty.
    if (direction == kImports) {
        d.keyword = codec::get_text<P::Keyword>(block);
        d.mergePurge = codec::get_text<P::Definition>(block);
    }
    s->file = d.text1;
    if (s->file.empty()) {
        s->file = AskFile(kind, direction, owner);
        if (s->file.empty()) return 0;
        // A chosen path goes into the definition only if it is shorter than the field; otherwise
        // text1 stays empty while s->file keeps the full path for the file access.
        if (s->file.size() < P::Text1::width) d.text1 = s->file;
    }
    if (direction == kImports) {
        std::string bytes, why;
        if (!ReadWholeFile(s->file, &bytes, &why)) {
            Refuse(kind, owner, why);
            return 0;
        }
        Fault fault;
        if (!kind.read(bytes, d.text2, s->db, &s->records, &s->report, &fault)) {
            Refuse(kind, owner,
                   fault.line ? s->file + "\nLine " + std::to_string(fault.line) + ": " + fault.what + "."
                              : fault.what + ".");
            return 0;
        }
        if (s->records.empty()) {
            Refuse(kind, owner, "The file " + s->file + " holds no records.");
            return 0;
        }
    }
    // Its own reference keeps the module mapped until the thread has ended.
    HMODULE ref = nullptr;
    // Looks the module up by an address inside it and adds a reference, so the handle passed to
    // the entry is not needed.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&DriverStart), &ref))
        return 0;
    s->self = ref;
    // The thread may run and delete the session at once, so nothing may read through s after this
    // call succeeds. If it fails, s still owns the session and frees it.
    HANDLE thread = CreateThread(nullptr, 0, SessionThread, s.get(), 0, nullptr);
    if (!thread) {
        FreeLibrary(ref);
        return 0;
    }
    s.release();  // the thread owns it
    // Closing the handle does not end the thread; nobody waits on it.
    CloseHandle(thread);
    return 1;
}

}  // namespace zie
