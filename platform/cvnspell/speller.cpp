// CVNSPELL.DLL: the speller's calls and its modeless dialog SPELLDLG. The
// words known, ignored and changed live in one lexicon per process, made on
// the first SPELLOPEN from the word list CVNSPELL.DIC and the user word file, and
// kept until the library is unloaded; each speller handle is one open
// dialog over it.
#include "platform/cvnspell.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/cvnspell/speller_logic.h"
#include "platform/cvnworld.h"

namespace {

constexpr char kUserFile[] = "CVNSPELL.USR";
constexpr char kWordList[] = "CVNSPELL.DIC";
constexpr size_t kSuggestions = 8;
constexpr int kFirstCommand = 2200, kLastCommand = 2211;

struct Library {
    HINSTANCE instance = nullptr;
    std::unique_ptr<cvnspell::Lexicon> lexicon;  // made on the first SPELLOPEN
};

// Built on the first call, which DllMain makes at process attach, so the instance handle is there
// before any export runs. The lexicon starts null, and that null is what LoadWords tests.
Library& Lib() {
    static Library lib;  // the DLL's one instance handle and lexicon
    return lib;
}

struct Speller {
    HWND owner = nullptr;
    HWND dialog = nullptr;
};

// The handle is the Speller's own address. Callers test it for null before they use the result.
Speller* Of(HANDLE h) { return static_cast<Speller*>(h); }

// Empty when the local data folder cannot be found: LoadWords then goes on without the user's
// words, and SPELLADDWORD returns FALSE.
std::string UserFilePath() {
    char folder[MAX_PATH] = "";
    if (!GETCVNLOCALDATAPATH(folder, sizeof folder) || !folder[0]) return {};
    std::string path = folder;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    return path + kUserFile;
}

// A file that cannot be opened gives the same empty text as an empty one. So a missing user word
// file is no error at the first start, while LoadWords treats an empty word list as a failure.
// Sharing for writing lets the open succeed while another program has the file open to append a
// word.
std::string ReadWhole(const std::string& path) {
    std::string text;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return text;
    char piece[4096];
    // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop. Appending got
    // bytes keeps leftovers of the previous piece out when the last one is short.
    DWORD got = 0;
    while (ReadFile(f, piece, sizeof piece, &got, nullptr) && got > 0) text.append(piece, got);
    CloseHandle(f);
    return text;
}

// The word list lies beside the library: Debian's wamerican list, one word
// a line in UTF-8, copied there by the build.
std::string WordListPath() {
    char path[MAX_PATH] = "";
    DWORD n = GetModuleFileNameA(Lib().instance, path, sizeof path);
    // A path that does not fit comes back cut, with the buffer size as its length. It is refused
    // here, since a cut path would name another place.
    if (n == 0 || n >= sizeof path) return {};
    std::string p(path, n);
    size_t slash = p.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + kWordList;
}

// The lines of a UTF-8 list in the ANSI code page; a word the code page
// cannot spell exactly is left out.
std::string AnsiLines(const std::string& utf8) {
    std::string out;
    size_t at = 0;
    while (at < utf8.size()) {
        size_t end = utf8.find('\n', at);
        if (end == std::string::npos) end = utf8.size();
        std::string line = utf8.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // This limit also sizes the next buffer: UTF-8 never gives more UTF-16 units than it has
        // bytes, so 79 bytes fit 79 units.
        if (line.empty() || line.size() > cvnspell::kWordMax) continue;
        wchar_t wide[cvnspell::kWordMax + 1];
        int w = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(), static_cast<int>(line.size()), wide,
                                    static_cast<int>(cvnspell::kWordMax));
        // Malformed UTF-8 converts to 0 units because of MB_ERR_INVALID_CHARS, which drops this
        // line and keeps the rest of the list.
        if (w <= 0) continue;
        char ansi[2 * cvnspell::kWordMax + 2];
        BOOL lost = FALSE;
        // Without WC_NO_BEST_FIT_CHARS a letter missing from the code page could quietly become a
        // similar one, and a misspelling would count as known. With it such a letter sets lost and
        // the word is dropped.
        int a = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, w, ansi, sizeof ansi, nullptr, &lost);
        if (a <= 0 || lost) continue;
        out.append(ansi, static_cast<size_t>(a));
        out += '\n';
    }
    return out;
}

// Made on the first SPELLOPEN that can read the word list.
bool LoadWords() {
    Library& lib = Lib();
    // Later calls stop here, so ignored and changed words outlive a closed speller, and a word
    // file edited meanwhile is not read again.
    if (lib.lexicon) return true;
    const std::string list = AnsiLines(ReadWhole(WordListPath()));
    // Nothing has been stored yet, so the next SPELLOPEN tries the word list again.
    if (list.empty()) return false;
    lib.lexicon = std::make_unique<cvnspell::Lexicon>();
    lib.lexicon->AddList(list);
    const std::string user = UserFilePath();
    // The user file is in ANSI already and goes in without AnsiLines.
    if (!user.empty()) lib.lexicon->AddList(ReadWhole(user));
    return true;
}

cvnspell::Lexicon& Words() {
    Library& lib = Lib();
    if (!lib.lexicon) lib.lexicon = std::make_unique<cvnspell::Lexicon>();  // no speller is open then
    return *lib.lexicon;
}

// Reads at most 79 bytes of a control's text; the buffer starts empty so that the result is
// defined when nothing can be read.
std::string Item(HWND dialog, int id) {
    char text[cvnspell::kWordMax + 1] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A text too long for the buffer is cut to size - 1 bytes and closed with a zero, still with true
// as the answer: "brown" into 4 bytes gives "bro".
bool Copy(const std::string& from, char* to, int size) {
    if (!to || size <= 0) return false;
    lstrcpynA(to, from.c_str(), size);
    return true;
}

// Takes the word from the dialog itself, so CVNSPELL_WORD must be set before the call. The list is
// emptied first, or the suggestions of the previous word would stay in it.
void FillSuggestions(HWND dialog) {
    HWND list = GetDlgItem(dialog, CVNSPELL_SUGGESTIONS);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& w : Words().Suggest(Item(dialog, CVNSPELL_WORD), kSuggestions))
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
}

INT_PTR CALLBACK SpellDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    Speller* s = reinterpret_cast<Speller*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        // The lParam is the Speller that SPELLOPEN passed to CreateDialogParamA. Until it is
        // stored, s is null and commands are left unhandled.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // Keeps typed text within what Item can read back, so a replacement is not cut on its way
        // to the owner.
        SendDlgItemMessageA(dialog, CVNSPELL_REPLACEMENT, EM_LIMITTEXT, cvnspell::kWordMax, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (!s) return FALSE;
        if (id == CVNSPELL_SUGGESTIONS && HIWORD(wParam) == LBN_SELCHANGE) {
            HWND list = GetDlgItem(dialog, CVNSPELL_SUGGESTIONS);
            const LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
            char text[256] = "";
            // LB_GETTEXT takes no buffer size, so the length is asked first. The strict comparison
            // leaves a byte for the closing zero: 255 characters fit, 256 do not.
            if (i != LB_ERR && SendMessageA(list, LB_GETTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text)) {
                SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                SetDlgItemTextA(dialog, CVNSPELL_REPLACEMENT, text);
            }
            return TRUE;
        }
        // Esc and the close box arrive as IDCANCEL. The dialog stays open here; the owner gets the
        // Close command and ends it with SPELLCLOSE.
        if (id == IDCANCEL) {
            PostMessageA(s->owner, WM_COMMAND, 2206, 0);
            return TRUE;
        }
        if (id >= kFirstCommand && id <= kLastCommand && HIWORD(wParam) == BN_CLICKED) {
            // Posted, not sent, so that this procedure has returned before the owner acts; the
            // owner may well destroy the dialog in answer.
            PostMessageA(s->owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // Needed before the first SPELLOPEN: both the dialog template and the folder of the word list
    // are found through this handle.
    if (reason == DLL_PROCESS_ATTACH) Lib().instance = instance;
    if (reason == DLL_PROCESS_DETACH) Lib().lexicon.reset();
    return TRUE;
}

extern "C" {

HANDLE WINAPI SPELLOPEN(HWND owner) {
    if (!owner || !IsWindow(owner)) return nullptr;
    if (!LoadWords()) {
        const std::string text = "The speller's word list " + WordListPath() + " cannot be read.";
        MessageBoxA(owner, text.c_str(), "Spelling", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto s = std::make_unique<Speller>();
    // Set before the dialog is made, because WM_INITDIALOG runs inside CreateDialogParamA and
    // hands the dialog procedure this Speller. Its dialog field is still null at that time.
    s->owner = owner;
    s->dialog = CreateDialogParamA(Lib().instance, "SPELLDLG", owner, SpellDialogProc, reinterpret_cast<LPARAM>(s.get()));
    // The unique_ptr frees the Speller on this path. On success release gives it to the caller as
    // the handle, and SPELLCLOSE takes it back.
    if (!s->dialog) return nullptr;
    return s.release();
}

HWND WINAPI SPELLWINDOW(HANDLE speller) { return speller ? Of(speller)->dialog : nullptr; }

BOOL WINAPI SPELLCHECKWORD(HANDLE speller, const char* word) { return speller && word && Words().Knows(word); }

BOOL WINAPI SPELLAUTOREPLACE(HANDLE speller, const char* word, char* replacement) {
    std::string r;
    if (!speller || !word || !Words().Replacement(word, r)) return FALSE;
    // The caller's buffer must hold 80 bytes, as no size is passed in. A null buffer gives FALSE.
    return Copy(r, replacement, static_cast<int>(cvnspell::kWordMax + 1));
}

BOOL WINAPI SPELLSHOWWORD(HANDLE speller, const char* word) {
    if (!speller || !word || !IsWindow(Of(speller)->dialog)) return FALSE;
    HWND d = Of(speller)->dialog;
    // Must come before FillSuggestions, which reads the word back from this item.
    SetDlgItemTextA(d, CVNSPELL_WORD, word);
    FillSuggestions(d);
    HWND list = GetDlgItem(d, CVNSPELL_SUGGESTIONS);
    char first[256] = "";
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0 && SendMessageA(list, LB_GETTEXTLEN, 0, 0) < static_cast<LRESULT>(sizeof first))
        SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    // Proposes the first entry of the list, or the word itself when there is none. The call then
    // returns at once; the user's choice reaches the owner later as a posted command.
    SetDlgItemTextA(d, CVNSPELL_REPLACEMENT, first[0] ? first : word);
    ShowWindow(d, SW_SHOW);
    return TRUE;
}

BOOL WINAPI SPELLGETWORD(HANDLE speller, char* word, int size) {
    return speller && Copy(Item(Of(speller)->dialog, CVNSPELL_WORD), word, size);
}

// Reads the control at the time of the call, so what the user typed over the proposal is included.
BOOL WINAPI SPELLGETREPLACEMENT(HANDLE speller, char* text, int size) {
    return speller && Copy(Item(Of(speller)->dialog, CVNSPELL_REPLACEMENT), text, size);
}

BOOL WINAPI SPELLCHANGEALL(HANDLE speller, const char* word, const char* replacement) {
    if (!speller || !word || !replacement) return FALSE;
    // Kept in memory alone: the change holds for later spellers of this process and is gone when
    // the library is unloaded.
    Words().ChangeAll(word, replacement);
    return TRUE;
}

BOOL WINAPI SPELLIGNOREALL(HANDLE speller, const char* word) {
    if (!speller || !word) return FALSE;
    Words().Ignore(word);
    return TRUE;
}

BOOL WINAPI SPELLADDWORD(HANDLE speller, const char* word) {
    if (!speller || !word) return FALSE;
    const std::string line = cvnspell::UserFileLine(word);
    const std::string path = UserFilePath();
    // The line is empty for a word AddList would skip on reading, such as one with a blank or of
    // 80 bytes.
    if (line.empty() || path.empty()) return FALSE;
    // Opening with FILE_APPEND_DATA alone makes the write land at the end of the file without a
    // seek, and OPEN_ALWAYS creates the file for the first word. A word added twice gives two
    // lines, which the lexicon's set merges on reading.
    HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return FALSE;
    DWORD wrote = 0;
    const BOOL ok = WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr) && wrote == line.size();
    CloseHandle(f);
    // The lexicon follows the file: after a failed or short write the word is not added for this
    // run either.
    if (ok) Words().Add(word);
    return ok;
}

// Refreshes the list alone; the replacement field keeps its text.
BOOL WINAPI SPELLSUGGEST(HANDLE speller) {
    if (!speller || !IsWindow(Of(speller)->dialog)) return FALSE;
    FillSuggestions(Of(speller)->dialog);
    return TRUE;
}

void WINAPI SPELLCLOSE(HANDLE speller) {
    // Takes ownership back, so the Speller is freed on return. The window goes first, since its
    // procedure still reads the Speller while it is being destroyed. IsWindow covers a dialog that
    // already went with its owner window.
    std::unique_ptr<Speller> s(Of(speller));
    if (s && s->dialog && IsWindow(s->dialog)) DestroyWindow(s->dialog);
}

}  // extern "C"
