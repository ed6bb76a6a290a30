// The second process of the mail tests under Wine. The signed-in user is
// CVNWORLD_USER, the installation CVNWORLD_PROFILE (both set by the test).
//   mailpeer notes OTHER COUNT OUT  send COUNT notes to OTHER, answer each
//                                   note read with a notice, then delete
//                                   every second Inbox item; OUT gets the
//                                   lines "kept S", "deleted S", "bad S"
//   mailpeer kill EVENT OUT [queue] send to ANNA, BERT, CARL and TEAM until
//                                   killed, setting the named event after
//                                   the first note; OUT gets the subject of
//                                   each note whose SEND_MAILITEM answered;
//                                   with queue each note is queued undocked,
//                                   docked and sent again from the Outbox,
//                                   each send followed by its DEL_OUTBOXITEM
//   mailpeer compose                COMPOSE_MAILITEM for a note
// Started under the name ZMAIL.EXE it stands in for the mail program: it
// shows a frame of the mail program's class and writes what
// GET_STARTCOMMAND hands out, twice, into MAILPEER_OUT.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/cvnmail.h"
#include "platform/cvnworld.h"

namespace {

alignas(8) uint8_t g_header[MAIL_HEADER_BUFFER];
alignas(8) uint8_t g_body[MAIL_BODY_BUFFER + 1];

MailItemHeader* Hdr() { return reinterpret_cast<MailItemHeader*>(g_header); }
MailItemBody* Bdy() { return reinterpret_cast<MailItemBody*>(g_body); }

// Builds a note to the given addresses in the two buffers, as the mail
// program does: fixed part, sender, recipients, subject.
void BuildNote(const std::vector<std::pair<UINT, std::string>>& to, const std::string& subject,
               const std::string& text) {
    std::memset(g_header, 0, sizeof g_header);
    std::memset(g_body, 0, sizeof g_body);
    uint8_t* p = g_header + MAIL_HEADER_FIXED;
    MailItemHeader* h = Hdr();
    h->status = MAIL_STATUS_NEW;
    h->date = 740000;
    h->recipients = reinterpret_cast<MailAddress*>(p);
    for (const auto& [kind, name] : to) {
        UINT flags = kind == MAIL_ADDR_GROUP ? MAIL_ADDRFLAG_GROUP : MAIL_ADDRFLAG_USER;
        p += MAKE_ADDRESS(kind, flags, name.c_str(), name.c_str(), reinterpret_cast<MailAddress*>(p), 512);
        ++h->recipientCount;
    }
    h->subject = reinterpret_cast<char*>(p);
    std::memcpy(p, subject.c_str(), subject.size() + 1);
    p += subject.size() + 1;
    h->size = static_cast<uint32_t>(p - g_header);
    MailItemBody* b = Bdy();
    auto* part = reinterpret_cast<MailTextPart*>(g_body + MAIL_BODY_FIXED);
    char* t = reinterpret_cast<char*>(g_body + MAIL_BODY_FIXED + MAIL_TEXTPART_FIXED);
    std::memcpy(t, text.c_str(), text.size() + 1);
    part->kind = 0;
    part->text = t;
    b->text = part;
    b->textLength = static_cast<uint32_t>(text.size());
    b->size = static_cast<uint32_t>(MAIL_BODY_FIXED + MAIL_TEXTPART_FIXED + text.size() + 1);
}

using NextProc = LPCSTR(WINAPI*)(HMAILBOX, LPCSTR, UINT, const void*);

std::vector<std::string> Keys(HMAILBOX mb, UINT view, NextProc next = NEXT_INBOXITEM) {
    std::vector<std::string> out;
    LPCSTR k = next(mb, nullptr, view, nullptr);
    while (k) {
        out.push_back(k);
        k = next(mb, out.back().c_str(), view, nullptr);
    }
    return out;
}

// The unread count against a recount; retried while the other process
// changes the mailbox between the two, which it may do through a whole
// burst of answers (bounded by the notes it has to answer). What a
// mismatch saw goes to *seen.
bool CountMatches(HMAILBOX mb, std::string* seen = nullptr) {
    int before = 0, recount = 0, after = 0;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 120000;) {
        before = COUNT_UNREADMAIL(mb);
        recount = static_cast<int>(Keys(mb, MAIL_VIEW_UNREAD).size());
        after = COUNT_UNREADMAIL(mb);
        if (before == after && before == recount) return true;
    }
    if (seen)
        *seen = std::to_string(before) + " " + std::to_string(recount) + " " + std::to_string(after) + " error " +
                std::to_string(GET_MAILERROR());
    return false;
}

int Notes(const std::string& other, int count, const std::string& outPath) {
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    if (mb == 0) return 3;
    char me[16] = {};
    std::strncpy(me, GET_MAILUSER(), 8);
    std::ofstream out(outPath);
    std::set<std::string> answered;
    int sent = 0, expected = 2 * count, seen = 0;
    std::vector<std::string> handled;
    DWORD start = GetTickCount();
    while ((sent < count || seen < expected) && GetTickCount() - start < 480000) {
        if (sent < count) {
            BuildNote({{MAIL_ADDR_RECIPIENT, other}}, std::string(me) + "-" + std::to_string(sent), "note");
            if (SEND_MAILITEM(mb, Hdr(), sizeof g_header, Bdy(), sizeof g_body, nullptr, 0) != MAIL_OK) return 4;
            ++sent;
            if (std::string seen; !CountMatches(mb, &seen)) out << "bad count " << seen << "\n";
        }
        for (const std::string& k : Keys(mb, MAIL_VIEW_UNREAD)) {
            if (!READ_INBOXITEM(mb, k.c_str(), 1, Hdr(), sizeof g_header, nullptr, 0)) continue;
            if (Hdr()->status != MAIL_STATUS_UNREAD) {
                out << "bad seen twice " << k << "\n";
                continue;
            }
            std::string subject = Hdr()->subject ? Hdr()->subject : "";
            ++seen;
            if (subject.rfind("RE: ", 0) != 0) {
                BuildNote({{MAIL_ADDR_RECIPIENT, other}}, "RE: " + subject, "read");
                if (SEND_NOTICE(mb, Hdr(), sizeof g_header, Bdy(), sizeof g_body, nullptr, 0) != MAIL_OK) return 5;
            }
            if (std::string seen; !CountMatches(mb, &seen)) out << "bad count " << seen << "\n";
        }
    }
    // Delete every second item; keep the rest.
    std::vector<std::string> all = Keys(mb, MAIL_VIEW_ALL);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!READ_INBOXITEM(mb, all[i].c_str(), 0, Hdr(), sizeof g_header, nullptr, 0)) continue;
        std::string subject = Hdr()->subject ? Hdr()->subject : "";
        if (i % 2 == 0) {
            if (!DEL_INBOXITEM(mb, all[i].c_str())) return 6;
            out << "deleted " << subject << "\n";
        } else {
            out << "kept " << subject << "\n";
        }
        if (std::string seen; !CountMatches(mb, &seen)) out << "bad count " << seen << "\n";
    }
    CLOSE_MAILBOX(mb);
    return 0;
}

int Kill(const char* event, const char* outPath, bool queue) {
    HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, event);
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    std::ofstream out(outPath, std::ios::app);
    if (mb == 0 || started == nullptr || !out) return 3;
    for (int i = 0;; ++i) {
        std::string subject = "k" + std::to_string(GetTickCount()) + "-" + std::to_string(i);
        BuildNote({{MAIL_ADDR_RECIPIENT, "ANNA"}, {MAIL_ADDR_RECIPIENT, "BERT"}, {MAIL_ADDR_RECIPIENT, "CARL"},
                   {MAIL_ADDR_GROUP, "TEAM"}},
                  subject, "text");
        if (queue) SETCVNDOCKSTATUS(-1);
        if (SEND_MAILITEM(mb, Hdr(), sizeof g_header, Bdy(), sizeof g_body, nullptr, 0) == MAIL_OK)
            out << subject << std::endl;
        if (queue) {
            DOCK_MAIL(mb, 0, TRUE, TRUE);
            SETCVNDOCKSTATUS(0);
            for (const std::string& k : Keys(mb, MAIL_VIEW_UNSENT, NEXT_OUTBOXITEM)) {
                if (!READ_OUTBOXITEM(mb, k.c_str(), 0, Hdr(), sizeof g_header, Bdy(), sizeof g_body)) continue;
                if (SEND_MAILITEM(mb, Hdr(), sizeof g_header, Bdy(), sizeof g_body, nullptr, 0) == MAIL_OK)
                    DEL_OUTBOXITEM(mb, k.c_str());
            }
        }
        SetEvent(started);
    }
}

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

int StandInMail() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZmailWClass";
    RegisterClassA(&wc);
    HWND frame = CreateWindowA("ZmailWClass", "Mail", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               wc.hInstance, nullptr);
    if (!CREATEWORLD(frame, "", 1)) return 3;
    char path[MAX_PATH] = {};
    GetEnvironmentVariableA("MAILPEER_OUT", path, MAX_PATH);
    std::ofstream out(path);
    for (int i = 0; i < 2; ++i) {
        LPCSTR c = GET_STARTCOMMAND();
        out << (c ? c : "(none)") << "\n";
    }
    out.close();
    DESTROYWORLD(frame);
    DestroyWindow(frame);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string exe = self;
    if (exe.size() >= 9 && lstrcmpiA(exe.c_str() + exe.size() - 9, "ZMAIL.EXE") == 0) return StandInMail();
    if (argc < 2 || !CREATEWORLD(nullptr, "", 1)) return 2;
    std::string mode = argv[1];
    int r = 2;
    if (mode == "notes" && argc == 5) {
        SET_MAILOPTIONS(1, 0);
        r = Notes(argv[2], std::atoi(argv[3]), argv[4]);
    } else if (mode == "kill" && argc >= 4) {
        r = Kill(argv[2], argv[3], argc == 5 && std::string(argv[4]) == "queue");
    } else if (mode == "compose") {
        r = COMPOSE_MAILITEM(nullptr, 0, 1) ? 0 : 1;
    }
    DESTROYWORLD(nullptr);
    return r;
}
