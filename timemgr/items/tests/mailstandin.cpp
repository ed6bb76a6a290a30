// A stand-in for the mail library's note call (ordinal 64), put in a copied
// program folder in place of CVNMAIL.DLL. Each call appends to the file that
// MAIL_STANDIN_LOG names: the names block through its closing empty name,
// the subject and a line feed. It answers 1, every name reached.
#include <windows.h>

#include <cstring>
#include <string>

extern "C" int WINAPI SEND_NOTELIST(LPCSTR names, LPCSTR subject, LPCSTR body) {
    (void)body;
    char path[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("MAIL_STANDIN_LOG", path, sizeof path)) return 1;
    std::string entry;
    if (names) {
        // Bounded: a block without its empty name is cut at 64 KB.
        const char* p = names;
        while (*p && entry.size() < 65536) {
            const size_t n = std::strlen(p);
            entry.append(p, n + 1);
            p += n + 1;
        }
    }
    entry.push_back('\0');
    if (subject) entry += subject;
    entry.push_back('\n');
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(f, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
    CloseHandle(f);
    return 1;
}
