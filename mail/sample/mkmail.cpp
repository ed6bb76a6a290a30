// MKMAIL: writes the sample mail of an installation: a second user and a
// few notes between that user and the signed-in one (CVNWORLD_USER, else
// the desktop's user), each sender keeping a copy in its Outbox.
//
//   MKMAIL [--peer NAME]    NAME (default ROBIN) is made when missing; the
//                           signed-in user writes to NAME, then MKMAIL runs
//                           again as NAME to answer
//   MKMAIL --answer NAME    as that second run: notes to NAME
//   MKMAIL ... --folder PATH  also a public folder "Projects" at PATH (no
//                           extension) with two notes, opened by the mail
//                           program at its start (its window list)
// Exit code: 0 done, 1 failed, 2 usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnmail.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace {

// Fills two mailboxes with sample mail by running twice. The first run signs in, makes the peer
// when missing and sends kToPeer through SendAll; AnswerAs then starts the same program as the
// peer, whose --answer run sends kToMe back. Build writes each note into the two global buffers,
// and the pointers in a record lead into those buffers, so a note has to be sent or filed before
// the next Build. A failing step returns the 1 from Fail, which becomes the exit code.
struct Note {
    const char* subject;
    const char* text;
    bool phone;
};

// Aligned to 8 because Build lays structures with pointers over the raw bytes.
alignas(8) uint8_t g_header[MAIL_HEADER_BUFFER];
alignas(8) uint8_t g_body[MAIL_BODY_BUFFER + 1];

int Fail(const std::string& text) {
    std::fprintf(stderr, "MKMAIL: %s\n", text.c_str());
    return 1;
}

// A note or phone message to one user in the two buffers, from `from`
// when one is given (the post office fills in the sender of a sent item).
void Build(const std::string& to, const Note& n, const char* from = nullptr) {
    std::memset(g_header, 0, sizeof g_header);
    std::memset(g_body, 0, sizeof g_body);
    auto* h = reinterpret_cast<MailItemHeader*>(g_header);
    // p moves through the variable part behind the fixed header: recipient, sender if given, then
    // subject. Where it ends gives h->size.
    uint8_t* p = g_header + MAIL_HEADER_FIXED;
    h->type = n.phone ? 1 : 0;
    h->status = MAIL_STATUS_NEW;
    h->date = TODAY();
    h->time = NOW();
    h->recipients = reinterpret_cast<MailAddress*>(p);
    p += MAKE_ADDRESS(MAIL_ADDR_RECIPIENT, MAIL_ADDRFLAG_USER, to.c_str(), to.c_str(),
                      reinterpret_cast<MailAddress*>(p), 512);
    h->recipientCount = 1;
    if (from) {
        h->sender = reinterpret_cast<MailAddress*>(p);
        p += MAKE_ADDRESS(MAIL_ADDR_SENDER, MAIL_ADDRFLAG_USER, from, from, reinterpret_cast<MailAddress*>(p), 512);
    }
    h->subject = reinterpret_cast<char*>(p);
    std::memcpy(p, n.subject, std::strlen(n.subject) + 1);
    p += std::strlen(n.subject) + 1;
    h->size = static_cast<uint32_t>(p - g_header);

    auto* b = reinterpret_cast<MailItemBody*>(g_body);
    uint8_t* q = g_body + MAIL_BODY_FIXED;
    auto* part = reinterpret_cast<MailTextPart*>(q);
    q += MAIL_TEXTPART_FIXED;
    b->text = part;
    part->kind = n.phone ? 1 : 0;
    // Copies a string with its terminator, moves q past it and returns where the copy starts: "555
    // 0142" takes 9 bytes.
    auto put = [&q](const char* text) {
        char* at = reinterpret_cast<char*>(q);
        std::memcpy(at, text, std::strlen(text) + 1);
        q += std::strlen(text) + 1;
        return at;
    };
    if (n.phone) {
        // For a phone message part->text leads to this structure and not to the characters;
        // part->kind, 1 here, tells the two apart.
        auto* phone = reinterpret_cast<MailPhoneMessage*>(q);
        q += MAIL_PHONE_FIXED;
        phone->caller = put("Mrs Lindqvist");
        phone->company = put("Harbour Supplies");
        phone->phone = put("555 0142");
        phone->pleaseCall = 1;
        phone->text = put(n.text);
        part->text = phone;
    } else {
        part->text = put(n.text);
    }
    // textLength counts the note's characters without the terminator and leaves out the caller's
    // details, while size covers everything used from the start of g_body.
    b->textLength = static_cast<uint32_t>(std::strlen(n.text));
    b->size = static_cast<uint32_t>(q - g_body);
}

int SendAll(const std::string& to, const std::vector<Note>& notes) {
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    if (!mb) return Fail("the mailbox of the signed-in user cannot be opened");
    for (const Note& n : notes) {
        Build(to, n);
        auto* h = reinterpret_cast<MailItemHeader*>(g_header);
        auto* b = reinterpret_cast<MailItemBody*>(g_body);
        int r = SEND_MAILITEM(mb, h, sizeof g_header, b, sizeof g_body, nullptr, 0);
        if (r != MAIL_OK) {
            CLOSE_MAILBOX(mb);
            return Fail(std::string("sending to ") + to + " failed: " + GET_MAILERRORTEXT(r));
        }
        // The copy is saved only after a successful send. Its result is not looked at, so a copy
        // that fails does not fail the run.
        SAVE_SENTITEM(mb, h, sizeof g_header, b, sizeof g_body);
    }
    CLOSE_MAILBOX(mb);
    return 0;
}

const std::vector<Note> kFiled = {
    {"Shop fitting plan", "The new shelves go in on the 14th; the back room stays closed that day.", false},
    {"Supplier list", "Harbour Supplies for pallets, Northgate for the shop floor.", false},
};

// The sample folder with its notes, in the window list's first slot.
int FileSample(const std::string& path, const std::string& me, const std::string& peer) {
    uint8_t rec[MAIL_FOLDERRECORD_SIZE] = {};
    if (path.size() >= MailFolderLayout::FileName::width) return Fail("the folder path is too long");
    codec::put_text<MailFolderLayout::Owner>(rec, me);
    codec::put_text<MailFolderLayout::Description>(rec, "Projects");
    codec::put_text<MailFolderLayout::FileName>(rec, path);
    HMAILFOLDER folder = CREATE_FOLDER(rec, 0);
    if (!folder) return Fail(std::string("the sample folder cannot be made: ") + GET_MAILERRORTEXT(0));
    for (const Note& n : kFiled) {
        // The note is filed directly and not sent, so the sender has to be given here.
        Build(peer, n, me.c_str());
        auto* h = reinterpret_cast<MailItemHeader*>(g_header);
        auto* b = reinterpret_cast<MailItemBody*>(g_body);
        // Build sets MAIL_STATUS_NEW, so the change to read has to come after it.
        h->status = MAIL_STATUS_READ;
        if (!WRITE_FOLDERITEM(folder, h, h->size, b, b->size, "")) {
            CLOSE_FOLDER(folder);
            return Fail("a sample note cannot be filed");
        }
    }
    CLOSE_FOLDER(folder);
    HMAILBOX mb = OPEN_MAILBOX(nullptr);
    if (!mb) return Fail("the mailbox of the signed-in user cannot be opened");
    const std::string line = path + " 0 240 130 700 330";
    SET_MAILSETTING(47, reinterpret_cast<LPARAM>(line.c_str()));
    CLOSE_MAILBOX(mb);
    return 0;
}

// An existing user is left as it is, rights included; only a missing one is added.
bool EnsureUser(const std::string& login) {
    if (FIND_USER(login.c_str())) return true;
    UserRecord u = {};
    lstrcpynA(u.login, login.c_str(), sizeof u.login);
    lstrcpynA(u.fullName, "Robin Sample", sizeof u.fullName);
    UserRightsRecord rights = {};
    // All rights are switched on, then the administrator bit is taken out with its inverted mask:
    // a mask of 0x0004, for example, would turn 0xFFFF into 0xFFFB.
    for (uint16_t& w : rights.words) w = 0xFFFF;
    rights.words[CVNWORLD_RIGHT_ADMIN_WORD] &= static_cast<uint16_t>(~CVNWORLD_RIGHT_ADMIN);
    return ADD_USER(&u, &rights) != 0;
}

// Runs this program again as another user to write that user's notes.
int AnswerAs(const std::string& peer, const std::string& me) {
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n == 0 || n >= sizeof self) return Fail("cannot find this program's file");
    // CreateProcessA gets no separate program name below, so the quotes are what keeps a path with
    // spaces in one piece.
    std::string line = "\"" + std::string(self) + "\" --answer " + me;
    // The child inherits this environment, so the variable must be set before the process starts.
    SetEnvironmentVariableA("CVNWORLD_USER", peer.c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    if (!started) return Fail("cannot start the answering run");
    // The wait ends after two minutes at the latest. A child still running then reports
    // STILL_ACTIVE, 259, which counts as a failure; so does a failed query, since code starts as
    // 1.
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code == 0 ? 0 : Fail("the answering run failed");
}

const std::vector<Note> kToPeer = {
    {"Stock count on Friday", "Could you take the shelves in the back room? I will do the shop floor.", false},
    {"Holiday list", "Please put your days for August on the list by the end of the month.", false},
};
const std::vector<Note> kToMe = {
    {"Re: Stock count on Friday", "Yes, the back room is mine. I will bring the scanner.", false},
    {"Delivery from Harbour Supplies", "The pallets come on Tuesday morning, not Monday.", false},
    {"Call back", "About the invoice of last week; she is in until four.", true},
};

}  // namespace

int main(int argc, char** argv) {
    std::string peer = "ROBIN", answerTo, folder;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option without a value fails the i + 1 test and falls through to the usage text. That
        // returns before CREATEWORLD, so nothing has to be undone.
        if (a == "--peer" && i + 1 < argc) peer = argv[++i];
        else if (a == "--answer" && i + 1 < argc) answerTo = argv[++i];
        else if (a == "--folder" && i + 1 < argc) folder = argv[++i];
        else {
            std::fprintf(stderr, "usage: MKMAIL [--peer NAME] [--folder PATH] | --answer NAME\n");
            return 2;
        }
    }
    if (!CREATEWORLD(nullptr, "", 1)) return Fail("nobody could be signed in");
    int r;
    // This branch starts no further process, which ends the chain at two runs; --peer and --folder
    // have no effect in it.
    if (!answerTo.empty()) {
        r = SendAll(answerTo, kToMe);
    } else {
        char me[CVNWORLD_LOGIN_SIZE] = "";
        GETUSER(me, nullptr);
        if (!EnsureUser(peer)) r = Fail("the user " + peer + " cannot be made");
        else if ((r = SendAll(peer, kToPeer)) == 0) r = AnswerAs(peer, me);
        if (r == 0 && !folder.empty()) r = FileSample(folder, me, peer);
        if (r == 0) std::printf("sample mail between %s and %s\n", me, peer.c_str());
    }
    DESTROYWORLD(nullptr);
    return r;
}
