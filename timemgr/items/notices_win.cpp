// Mail notices of item operations (notices_win.h).
#include "timemgr/items/notices_win.h"

#include <windows.h>

#include "platform/cvnappdb.h"
#include "platform/cvnmail.h"
#include "platform/cvnworld.h"
#include "timemgr/items/calfiles_win.h"

namespace timemgr {

namespace {

using cvnappdb::AppUserList;

// Sends mail notes about item operations through CVNMAIL.DLL, which is loaded from the program
// folder for each note and released afterwards. Both senders build a list of NUL-terminated names,
// pass it to SendNoteList and count only the answer 1 as success.
constexpr UINT kNoMailLibrary = 2216, kNoticeFailed = 2217, kGroupNoticeFailed = 2218;
constexpr int kNoteListOrdinal = 64;

// Sends the note to the names (each with its NUL, then an empty one); the
// library's answer, -1 when it could not be loaded.
int SendNoteList(const std::string& names, const std::string& subject, const std::string& body) {
    char folder[MAX_PATH] = "";
    if (!GETCVNPROGRAMPATH(folder, sizeof folder)) folder[0] = 0;
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += "CVNMAIL.DLL";
    HMODULE lib = LoadLibraryA(path.c_str());
    auto send = lib ? reinterpret_cast<MailNoteListProc>(
                          reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(kNoteListOrdinal))))
                    : nullptr;
    if (!send) {
        if (lib) FreeLibrary(lib);
        FrameReportError(kNoMailLibrary);
        return -1;
    }
    // The library must stay loaded until the call returns, since send points into it.
    const int answer = send(names.c_str(), subject.c_str(), body.c_str());
    FreeLibrary(lib);
    return answer;
}

}  // namespace

bool AppSendNotice(const std::string& user, const std::string& subject, const std::string& body) {
    std::string names = user;
    // This NUL ends the name; the one c_str() adds after it is the empty name that ends the list.
    names.push_back('\0');
    const int answer = SendNoteList(names, subject, body);
    // A missing library gives -1 and has already been reported, so only the library's own answers
    // are reported here.
    if (answer >= 0 && answer != 1) FrameReportError(kNoticeFailed, user.c_str());
    return answer == 1;
}

bool AppSendGroupNotice(const std::vector<uint8_t>& list, const std::string& subject, const std::string& body) {
    if (list.size() < AppUserList::kFixed) return false;
    const uint32_t count = codec::get<AppUserList::Count>(list.data());
    // The count comes from the list itself, so it is checked against the bytes present before any
    // name is read.
    if (AppUserList::SizeFor(count) > list.size()) return false;
    std::string names;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = codec::get_text(list.data(), AppUserList::NameAt(i), cvnappdb::kNameSize);
        if (name.empty()) continue;
        names += name;
        names.push_back('\0');
    }
    // A list without names counts as sent, and the mail library is not loaded.
    if (names.empty()) return true;
    const int answer = SendNoteList(names, subject, body);
    if (answer >= 0 && answer != 1) FrameReportError(kGroupNoticeFailed);
    return answer == 1;
}

}  // namespace timemgr
