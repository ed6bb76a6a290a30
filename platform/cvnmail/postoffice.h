// The post office: the mailboxes of the installation's users, sending with
// its exactly-once rules, notices, and moving mail on docking. Window-free:
// the users, groups and folders come through a Directory (the world
// library in the DLL, a table in tests).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cvnmail/mailbox.h"

namespace mail {

struct User {
    int32_t id = 0;
    std::string login;
    std::string fullName;
    bool maySend = false;
};

class Directory {
public:
    virtual ~Directory() = default;
    virtual std::optional<User> signed_in() = 0;
    virtual std::optional<User> user(const std::string& login) = 0;
    // Member logins of a group; nothing when there is no such group.
    virtual std::optional<std::vector<std::string>> group(const std::string& name) = 0;
    virtual std::string post_office() = 0;   // without a trailing backslash
    virtual std::string local_group() = 0;
    virtual int dock_status() = 0;           // 1 docked, -1 undocked, 0 not in use
    virtual Identity new_identity() = 0;
    virtual int32_t today() = 0;
    virtual int16_t now() = 0;
    virtual char separator() { return '\\'; }
    // The installation's iSyncWrites: flush every commit to the disk.
    virtual bool sync_writes() { return false; }
};

// One send status entry (93 bytes in the caller's array).
struct SendStatus {
    uint16_t result = MAIL_ERR_PARTIAL;
    uint8_t list = 0;
    std::string name;
};

class PostOffice {
public:
    explicit PostOffice(Directory& dir) : dir_(dir) {}

    // Switches flushing off for this process whatever the installation
    // asks (a power cut may then lose the last changes, a kill never does).
    void set_sync_off(bool off);
    // Whether a file opened now is flushed at each commit.
    bool sync_writes() { return !syncOff_ && dir_.sync_writes(); }
    // The signed-in user's own mailbox (the local one while undocked) and
    // that user's login.
    int own(Mailbox** out, std::string* login = nullptr);
    // A user's mailbox in the post office.
    int of(const std::string& login, Mailbox** out);

    // Sends as the signed-in user. `checkRight`: refuse a user without the
    // send right (SEND_MAILITEM; notices do not ask). Stamps the identity
    // into *identityOut. Status entries in To, Cc, Bcc order.
    int send(const Header& h, const Body& b, bool checkRight, std::vector<SendStatus>* status,
             Identity* identityOut);
    // Finishes the sends that the user's own mailbox records; their count.
    int finish_pending(int* finished);
    // Moves Inbox and Outbox between the post office and the local mailbox.
    int dock(bool inbox, bool outbox);
    int undock(bool inbox, bool outbox);

    // Closes every mailbox file this post office opened.
    void close_all() { open_.clear(); }

    // A note to each name (ordinal 64): MAIL_OK when every name was reached.
    int send_note(const std::vector<std::string>& names, const std::string& subject, const std::string& text);

    // The sender entry of the signed-in user.
    std::optional<Address> sender();

private:
    struct Resolved {
        std::vector<SendTarget> targets;     // one per mailbox to reach
        std::vector<std::string> unknown;    // names that are no user or group
        std::vector<SendStatus> status;
        std::vector<std::vector<std::string>> logins;  // per addressee
        std::vector<bool> known;                       // per addressee
        size_t addressees = 0;
    };
    Resolved resolve(const Header& h, const Body& b);
    int deliver_all(Mailbox& own, const PendingSend& s, std::vector<std::string>* failed);
    std::pair<Header, Body> failure_notice(const User& me, const std::vector<std::string>& failed);
    std::string path_in(const std::string& dir, const std::string& login) const;
    int open_path(const std::string& path, Mailbox** out);
    int move(const std::string& from, const std::string& to, bool inbox, bool outbox);

    struct Open {
        std::unique_ptr<Mailbox> mailbox;
        bool sync = false;  // the installation's setting when it was opened
    };

    Directory& dir_;
    bool syncOff_ = false;
    std::map<std::string, Open> open_;  // by path
};

std::string UpperLogin(std::string s);

}  // namespace mail
