// CVNMACRO's calls that talk to the macro manager, its tool bar files and
// the library's start.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/cvndde.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmacro/internal.h"
#include "platform/cvnmsg.h"

namespace cvnmacro {

// Null until DllMain stores the handle at process attach; TellMacroManager passes it when it
// registers with the DDE library.
HINSTANCE g_instance = nullptr;

namespace {

constexpr const char* kNotRunning = "The macro manager is not running. Start it to play or record macros.";
// Grows with the button count: by the tests' sizes, a 20-byte header and 181 bytes a button, three
// buttons take 20 + 3 * 181 = 563 bytes.
constexpr size_t kMaxFileSize = FileHeader::kSize + kMaxButtons * ButtonRecord::kSize;

}  // namespace

HINSTANCE Instance() { return g_instance; }

// Each call registers a nameless service without topics, connects, pokes once and takes both down
// again, so no conversation outlives the call. True means that the poke itself came back as
// CVNDDE_OK. A poke that fails after connecting returns false without a box.
bool TellMacroManager(const char* item, const std::string& data) {
    CVNDDESERVICE me = DDEREGISTERSERVICE(g_instance, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    CVNDDECONV conv = me ? DDECONNECT(me, 1, "CVNMACRO", "COMMAND", 0) : 0;
    if (!conv) {
        if (me) DDEUNREGISTERSERVICE(me);
        _OOPS("%s", kNotRunning);
        return false;
    }
    // data is const, so the copy supplies a writable buffer for the transaction. The length counts
    // the NUL: "12" goes out as 3 bytes, and the empty text of "stop" as 1.
    std::string text = data;
    DWORD r = DDETRANSACTION(conv, CVNDDE_POKE, item, CF_TEXT, text.data(), static_cast<DWORD>(text.size() + 1));
    DDEDISCONNECT(conv);
    DDEUNREGISTERSERVICE(me);
    return r == CVNDDE_OK;
}

bool ReadButtons(const char* file, std::vector<Button>* out) {
    HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    // The size is checked before the buffer is allocated, so an oversized file is refused without
    // being read.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= kMaxFileSize;
    std::vector<uint8_t> bytes(ok ? static_cast<size_t>(size.QuadPart) : 0);
    DWORD got = 0;
    if (ok && !bytes.empty())
        ok = ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
    CloseHandle(h);
    if (!ok) return false;
    std::string error;
    // An empty file also gets here, with no bytes, and it is for the decoder to refuse it. The
    // error text is dropped; callers learn just true or false.
    return DecodeToolbar(bytes.data(), bytes.size(), out, &error);
}

bool WriteButtons(const char* file, const std::vector<Button>& buttons) {
    std::vector<uint8_t> bytes;
    if (!EncodeToolbar(buttons, &bytes)) return false;
    // Written beside the file first, then moved over it, so a failed write
    // leaves the old file whole.
    std::string temp = std::string(file) + ".new";
    // MAX_PATH counts the closing NUL, so the longest name accepted here, with ".new" added, has
    // 259 characters.
    if (temp.size() >= MAX_PATH) return false;
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    // CloseHandle stands first so that it runs even after a failed write. The handle was opened
    // without sharing, so it has to be closed before the move.
    ok = CloseHandle(h) && ok;
    if (ok) ok = MoveFileExA(temp.c_str(), file, MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
}

}  // namespace cvnmacro

extern "C" {

BOOL WINAPI PLAYNAMEDMACRO(HWND toolbar, LPCSTR macro) {
    if (!macro || !*macro) return FALSE;
    return cvnmacro::TellMacroManager("play", cvnmacro::PlayRequest(macro, cvnmacro::ToolbarNumber(toolbar)));
}

BOOL WINAPI PLAYMACRO(HWND frame, HWND toolbar) {
    std::string name;
    // Cancel and an empty entry both end here, before the macro manager is contacted.
    if (!cvnmacro::AskText(frame, "Play Macro", "&Macro name:", &name) || name.empty()) return FALSE;
    return PLAYNAMEDMACRO(toolbar, name.c_str());
}

BOOL WINAPI RECORDMACRO(HWND, HWND toolbar) {
    return cvnmacro::TellMacroManager("record", std::to_string(cvnmacro::ToolbarNumber(toolbar)));
}

BOOL WINAPI STOPMACRO(HWND, HWND) { return cvnmacro::TellMacroManager("stop", ""); }

BOOL WINAPI LOADMACROTOOLBAR(HWND frame, HWND toolbar) {
    // Checked before asking, so a window that is not a bar of this process brings up no dialog.
    if (!cvnmacro::ButtonsOf(toolbar)) return FALSE;
    std::string file;
    if (!cvnmacro::AskText(frame, "Load Tool Bar", "&File name:", &file) || file.empty()) return FALSE;
    if (READMACROTOOLBAR(toolbar, file.c_str())) return TRUE;
    _OOPS("Can't read the tool bar file %s.", file.c_str());
    return FALSE;
}

BOOL WINAPI EDITMACROTOOLBAR(HWND frame, HWND toolbar) {
    std::vector<cvnmacro::Button>* buttons = cvnmacro::ButtonsOf(toolbar);
    if (!buttons) return FALSE;
    // The editor works on a copy, so Cancel leaves the bar's buttons as they were.
    std::vector<cvnmacro::Button> edited = *buttons;
    if (!cvnmacro::EditButtons(frame, &edited)) return FALSE;
    *buttons = std::move(edited);
    cvnmacro::ButtonsChanged(toolbar);
    return TRUE;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) cvnmacro::g_instance = instance;
    return TRUE;
}
