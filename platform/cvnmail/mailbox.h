// One user's mailbox: Inbox, Outbox, setting slots, sends under way and
// the identities of recently deleted Inbox items, in one record log
// (logfile.h, signature "CVNMAIL BOX 1").
//
// Records (payloads, little-endian):
//   1 item:    0 4 number; 4 1 box (1 Inbox, 2 Outbox); 5 1 0; 6 2 status;
//              8 2 store flags; 10 16 identity; 26 4 header size H;
//              30 4 body size B; 34 H packed header; 34+H B packed body
//   2 status:  0 4 number; 4 2 status; 6 2 store flags
//   3 delete:  0 4 number
//   4 setting: 0 2 slot; 2 2 kind (0 number, 1 text); 4 4 number; 8 text
//   5 send:    0 16 identity; 16 4 queued item's number or 0; 20 2 target
//              count N; N x {0 9 login; 9 1 list (0 To, 1 Cc, 2 Bcc);
//              10 2 addressee index}; then 4 H, 4 B, the delivered copy
//   6 sent:    0 16 identity (the send is finished)
//   7 forget:  n x 16 identities deleted from the Inbox (oldest first)
// Owner area: 0 4 unread count (statuses 3 and 5 in the Inbox); 4 4 Inbox
//   items; 8 4 Outbox items; 12 4 next item number; 16 4 sends under way
//   (send records not yet followed by their sent record).
// Invariants: item numbers are unique and rise; a live item's identity
//   occurs once; the owner area's counts equal a recount of the records.
// The unread count and the sends under way are read from the header alone,
// so a new opener that asks only for them reads none of the records.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cvnmail/item.h"
#include "platform/cvnmail/logfile.h"

namespace mail {

enum Box : uint8_t { kInbox = 1, kOutbox = 2 };

struct SendTarget {
    std::string login;
    uint8_t list = 0;      // 0 To, 1 Cc, 2 Bcc
    uint16_t index = 0;    // addressee within its list
};

struct PendingSend {
    Identity identity{};
    uint32_t queued = 0;
    std::vector<SendTarget> targets;
    std::vector<uint8_t> header, body;  // the delivered copy, packed
};

// Key texts: "MAIL:", "SENT:" or "CVNWIN:" and eight hex digits.
std::string MakeKey(Box box, uint16_t status, uint32_t number);
bool ParseKey(std::string_view key, uint32_t* number);

class Mailbox {
public:
    static constexpr size_t kForgetRing = 256;

    int open(const std::string& path, bool create);
    const std::string& path() const { return log_.path(); }
    void set_sync_writes(bool on) { log_.set_sync_writes(on); }

    // The key of the next item of the box after `previous` (empty: from the
    // start) in the view that passes the filter; "" at the end.
    int next(Box box, const std::string& previous, unsigned view, const ViewFilter* filter, std::string* key);
    // Reads an item; mode 0, 1 or 5 (platform/cvnmail.h).
    int read(Box box, const std::string& key, unsigned mode, Header* h, Body* b);
    int remove(Box box, const std::string& key);
    // Adds an item; its key out. An identity the mailbox already holds
    // gives MAIL_ERR_EXISTS and that item's key.
    int add(Box box, const Header& h, const Body& b, std::string* key);
    int unread(int* count);

    int get_setting(int slot, bool* text, int32_t* number, std::string* value);
    int set_setting(int slot, bool text, int32_t number, const std::string& value);
    // Hands a text slot's value out once: it is emptied in the same call.
    int take_setting(int slot, std::string* value);

    // Sending, in the sender's mailbox.
    int begin_send(const PendingSend& s);
    // Ends a send: marks the queued item sent, adds the failure notice (if
    // any) to the Inbox.
    int end_send(const Identity& id, const std::optional<std::pair<Header, Body>>& notice);
    int pending(std::vector<PendingSend>* out);
    // How many sends are under way, from the header.
    int pending_count(int* count);
    // The queued Outbox item of an identity: its key and whether it was sent.
    int find_queued(const Identity& id, std::string* key, bool* sent);

    // Delivery into this mailbox: adds the copy unless the identity is held
    // or was deleted lately (then MAIL_OK as well, *added false).
    int deliver(const Identity& id, const std::vector<uint8_t>& header, const std::vector<uint8_t>& body,
                bool* added);

    // Every item of a box, for moving between mailboxes.
    struct Whole {
        Header h;
        Body b;
        std::string key;
    };
    int take_all(Box box, std::vector<Whole>* out);
    int add_all(Box box, const std::vector<Whole>& items);
    int remove_keys(Box box, const std::vector<std::string>& keys);
    int settings(std::map<int, std::pair<bool, std::pair<int32_t, std::string>>>* out);

    int compact();
    // Counts as the records give them (for checks).
    int recount(int* unread, int* inbox, int* outbox);

private:
    struct Entry {
        uint8_t box = 0;
        uint16_t status = 0;
        uint16_t storeFlags = 0;
        Identity identity{};
        uint32_t at = 0;        // payload offset of the item record
        uint32_t headerSize = 0, bodySize = 0;
        uint32_t recordBytes = 0;
        Header summary;         // for views and filters
    };
    struct Setting {
        bool text = false;
        int32_t number = 0;
        std::string value;
        uint32_t recordBytes = 0;
    };

    void reset();
    bool apply(uint16_t kind, const uint8_t* p, size_t n, uint32_t at);
    std::vector<LogRecord> snapshot();
    Entry* find(Box box, const std::string& key, uint32_t* number);
    bool load(const Entry& e, Header* h, Body* b);
    bool load_bytes(const Entry& e, std::vector<uint8_t>* header, std::vector<uint8_t>* body);
    static bool in_view(const Entry& e, Box box, unsigned view);
    static bool unread_status(uint16_t s) { return s == MAIL_STATUS_NEW || s == MAIL_STATUS_UNREAD; }
    bool append_item(LogChange& c, Box box, uint16_t status, uint16_t flags, const Identity& id,
                     const std::vector<uint8_t>& header, const std::vector<uint8_t>& body, uint32_t* number);
    bool append_status(LogChange& c, uint32_t number, uint16_t status, uint16_t flags);
    bool append_delete(LogChange& c, uint32_t number);
    void write_counts(LogChange& c);
    bool held(const Identity& id) const;

    LogFile log_;
    std::map<uint32_t, Entry> items_;
    std::map<Identity, uint32_t> byIdentity_;
    std::map<int, Setting> settings_;
    std::map<Identity, PendingSend> pending_;
    std::deque<Identity> forgotten_;
    std::set<Identity> forgottenSet_;
    uint32_t nextNumber_ = 1;
    int unread_ = 0, inbox_ = 0, outbox_ = 0;
};

}  // namespace mail
