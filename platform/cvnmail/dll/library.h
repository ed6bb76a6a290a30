// The per-process state of CVNMAIL.DLL: the world as the store's
// directory, the post office, the handles handed out, the last error and
// the buffers that calls hand out texts in. Made at DLL attach, freed at
// detach.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cvnmail.h"
#include "platform/cvnmail/folder.h"
#include "platform/cvnmail/postoffice.h"

namespace mail {

class WorldDirectory : public Directory {
public:
    std::optional<User> signed_in() override;
    std::optional<User> user(const std::string& login) override;
    std::optional<std::vector<std::string>> group(const std::string& name) override;
    std::string post_office() override;
    std::string local_group() override;
    int dock_status() override;
    Identity new_identity() override;
    int32_t today() override;
    int16_t now() override;
};

// A mail context: the DDE service and a hidden window that hands each
// execute and poke on to the frame after the DDE callback returned.
struct MailContext {
    HWND frame = nullptr;
    HWND relay = nullptr;
    uint32_t service = 0;
    std::deque<std::vector<uint8_t>> events;            // recorded commands, oldest first
    std::map<uint16_t, std::vector<uint8_t>> replies;   // by request id
};

struct Library {
    explicit Library(HMODULE m) : module(m) {}
    HMODULE module;
    WorldDirectory world;
    PostOffice po{world};
    int lastError = MAIL_OK;
    std::string userName, startCommand, filterText, serverStatus;
    uint32_t nextHandle = 1;
    std::map<uint32_t, HWND> mailboxes;
    std::map<uint32_t, std::string> keys;  // the last key handed out, per mailbox
    std::map<uint32_t, std::unique_ptr<Folder>> folders;
    std::map<const void*, std::pair<void*, void*>> unpacked;
    std::map<uint32_t, std::unique_ptr<MailContext>> contexts;
    bool recording = false, playing = false, mailProgram = false;
};

Library& Lib();
// Records the error and answers it.
int Fail(int code);
// The signed-in user's mailbox for a handle; 0 when the handle is unknown.
Mailbox* OwnMailbox(HMAILBOX handle);

// Slots kept by the library itself.
constexpr int kStartCommandSlot = 4000;

}  // namespace mail
