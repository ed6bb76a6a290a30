// The per-process state of CVNMAIL.DLL: the world as the store's
// directory, the post office, the handles handed out, the last error and
// the buffers that calls hand out texts in. Made at DLL attach, freed at
// detach.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cvnmail.h"
#include "platform/cvnmail/folder.h"
#include "platform/cvnmail/postoffice.h"

namespace mail {

// While the program holds a mailbox handle, the signed-in user and the
// installation's folders are looked up once and kept (the user's until
// another signs in); the send right and the docking status are asked for
// at each use, and without a handle everything is.
class WorldDirectory : public Directory {
public:
    void remember() { remember_ = true; }
    void forget();
    std::optional<User> signed_in() override;
    std::optional<User> user(const std::string& login) override;
    std::optional<std::vector<std::string>> group(const std::string& name) override;
    std::string post_office() override;
    std::string local_group() override;
    int dock_status() override;
    Identity new_identity() override;
    int32_t today() override;
    int16_t now() override;
    bool sync_writes() override;

private:
    bool remember_ = false;
    std::optional<User> me_;
    std::string postOffice_, localGroup_;
};

// A mail context: the DDE service and a hidden window that hands each
// execute and poke on to the frame after the DDE callback returned.
struct MailContext {
    HWND frame = nullptr;
    HWND relay = nullptr;
    uint32_t service = 0;
    std::deque<std::vector<uint8_t>> events;            // recorded commands, oldest first
    std::map<uint16_t, std::vector<uint8_t>> replies;   // by request id
    // The macro conversation (macrotalk.cpp): requests that came over DDE,
    // by request id the topic they came on; the last reply of each topic
    // (its item "return"); the last event; the conversations advised on
    // CVNEVENT "function".
    std::map<uint16_t, std::string> asked;
    std::map<std::string, std::vector<uint8_t>> returns;
    std::vector<uint8_t> event;
    std::set<uint32_t> recorders;
    uint32_t contactLink = 0;  // the conversation with ZCONTACT's CVNINFO, 0 none
    HWND contactFrame = nullptr;  // the contact program's frame while linked, watched
    // A merge send's conversation with ZCONTACT's RECSEL (mergelink.cpp).
    struct Merge {
        uint32_t conv = 0;       // 0: no merge runs
        uint16_t card = 0;       // the working card's value, 0 none
        bool waiting = false;    // a reply is awaited
        bool ended = false;      // the contact program ended the conversation
        std::vector<uint8_t> reply;
    } merge;
};

// An open mailbox handle: the window it was opened for and the login of
// the user it belongs to.
struct MailboxHandle {
    HWND window = nullptr;
    std::string login;
};

struct Library {
    explicit Library(HMODULE m) : module(m) {}
    ~Library() {
        for (const std::string& f : handoffFiles) DeleteFileA(f.c_str());
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    HMODULE module;
    WorldDirectory world;
    PostOffice po{world};
    int lastError = MAIL_OK;
    std::string userName, startCommand, filterText, serverStatus;
    uint32_t nextHandle = 1;
    std::map<uint32_t, MailboxHandle> mailboxes;
    std::map<uint32_t, std::string> keys;  // the last key handed out, per mailbox
    std::map<uint32_t, std::unique_ptr<Folder>> folders;
    std::map<const void*, std::pair<void*, void*>> unpacked;
    std::map<uint32_t, std::unique_ptr<MailContext>> contexts;
    bool recording = false, playing = false, mailProgram = false;
    std::vector<std::string> handoffFiles;  // clip files handed to the time manager
};

Library& Lib();
// Records the error and answers it.
int Fail(int code);
// The signed-in user's mailbox for a handle; 0 when the handle is unknown
// or belongs to a user who is no longer signed in.
Mailbox* OwnMailbox(HMAILBOX handle);

// Mailbox files stay open only while the program holds a mailbox handle: a
// call made without one closes, when it ends, the files it opened.
struct IdleRelease {
    IdleRelease() = default;
    IdleRelease(const IdleRelease&) = delete;
    IdleRelease& operator=(const IdleRelease&) = delete;
    ~IdleRelease();
};

// The one reply of a request: advised on the topic it came on when it came
// over DDE, else kept for MACRO_TAKEREPLY; a second reply is refused.
BOOL KeepReply(HMAILCONTEXT context, UINT request, std::optional<std::vector<uint8_t>> block);
MailContext* ContextOf(HMAILCONTEXT handle);

// The macro topics of the service (macrotalk.cpp).
bool IsMacroTopic(const char* topic);
LONG MacroTalkServe(MailContext& ctx, uint32_t conv, UINT code, const char* topic, const char* item,
                    UINT16* format, void* data, DWORD length);
// The relay's message of a macro request; false for any other message.
bool MacroTalkRelay(HWND relay, UINT msg, WPARAM wParam, LPARAM lParam);
// A reply to a request that came over DDE, advised on its topic's
// "return"; false when the request did not come that way.
bool MacroTalkAnswer(MailContext& ctx, uint16_t request, std::vector<uint8_t>& block);
// A recorded event advised on CVNEVENT "function" to attached recorders.
void MacroTalkAnnounce(MailContext& ctx, std::span<const uint8_t> event);

// Advised data and ended conversations of the service's own client
// conversations, handed to the frame as message 1072 (contactlink.cpp).
LONG WINAPI MailClientProc(uint32_t service, uint32_t conv, UINT code, LPCSTR topic, LPCSTR item, UINT format,
                           const void* data, DWORD length);

// The relay's timer that watches the contact program's frame while linked;
// false for any other message.
bool ContactLinkTimer(HWND relay, UINT msg, WPARAM wParam);

// Slots kept by the library itself.
constexpr int kStartCommandSlot = 4000;

}  // namespace mail
