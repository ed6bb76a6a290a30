// A second process of the mail program's tests, signed in as CVNWORLD_USER
// on the installation of CVNWORLD_PROFILE (both set by the test). The last
// argument is the name of an event it sets once it stands.
//   mailhelper send TO COUNT PREFIX   COUNT notes to TO, subjects PREFIX-0 ...
//   mailhelper receipt TO COUNT PREFIX  the same, each asking for a read receipt
//   mailhelper unread                 the exit code is COUNT_UNREADMAIL (255: an error)
//   mailhelper subjects FILE          the subjects of the Inbox, one a line, into FILE
//                                     (exit code 6: an item could not be read)
//   mailhelper queued                 the exit code is the number of queued Outbox items
//   mailhelper recipients FILE        each Inbox item's subject and its number of
//                                     To entries ("subject:n"), one a line, into FILE
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mail/tests/note.h"
#include "platform/cvnmail.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace {

alignas(8) uint8_t g_header[MAIL_HEADER_BUFFER];

int Send(HMAILBOX mb, const std::string& to, int count, const std::string& prefix, bool receipt) {
    for (int i = 0; i < count; ++i) {
        auto note = std::make_unique<zmail::TestNote>(to, prefix + "-" + std::to_string(i), TODAY(), NOW());
        note->Header()->receipt = receipt ? 1 : 0;
        if (SEND_MAILITEM(mb, note->Header(), MAIL_HEADER_BUFFER, note->Body(), MAIL_BODY_BUFFER, nullptr, 0) !=
            MAIL_OK)
            return 4;
    }
    return 0;
}

int Subjects(HMAILBOX mb, const std::string& file, bool withRecipients) {
    std::ofstream out(file);
    std::string key;
    auto* h = reinterpret_cast<MailItemHeader*>(g_header);
    while (LPCSTR k = NEXT_INBOXITEM(mb, key.empty() ? nullptr : key.c_str(), MAIL_VIEW_ALL, nullptr)) {
        key = k;
        if (!READ_INBOXITEM(mb, key.c_str(), 0, h, sizeof g_header, nullptr, 0)) return 6;
        out << (h->subject ? h->subject : "");
        if (withRecipients) out << ":" << h->recipientCount;
        out << "\n";
    }
    return out ? 0 : 5;
}

int Queued(HMAILBOX mb) {
    int n = 0;
    std::string key;
    while (LPCSTR k = NEXT_OUTBOXITEM(mb, key.empty() ? nullptr : key.c_str(), MAIL_VIEW_UNSENT, nullptr)) {
        key = k;
        ++n;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[argc - 1])) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    if (!CREATEWORLD(nullptr, "", 1)) return 3;
    SET_MAILOPTIONS(1, 0);
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    std::string mode = argv[1];
    int r = 2;
    if (!mb) r = 3;
    else if (mode == "send" && argc == 6) r = Send(mb, argv[2], std::atoi(argv[3]), argv[4], false);
    else if (mode == "receipt" && argc == 6) r = Send(mb, argv[2], std::atoi(argv[3]), argv[4], true);
    else if (mode == "unread" && argc == 3) r = COUNT_UNREADMAIL(mb) < 0 ? 255 : COUNT_UNREADMAIL(mb);
    else if (mode == "subjects" && argc == 4) r = Subjects(mb, argv[2], false);
    else if (mode == "recipients" && argc == 4) r = Subjects(mb, argv[2], true);
    else if (mode == "queued" && argc == 3) r = Queued(mb);
    if (mb) CLOSE_MAILBOX(mb);
    DESTROYWORLD(nullptr);
    return r;
}
