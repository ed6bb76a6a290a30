/*
 * Keeps a mailbox as maps in memory rebuilt from a record log: letters, settings, sends under way
 * and the identities of deleted inbox letters. A change looks things up in the maps, appends a
 * record and lets apply() update them, so live changes and replay share one path. Letter contents
 * stay in the file and are read back through the offset kept in each entry. Changes that touch
 * letters or sends finish with write_counts(), which puts totals in the header page where they can
 * be read without a replay. snapshot() turns the maps back into records when the log is rewritten.
 */
#include "platform/cvnmail/mailbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/bytecodec.h"

namespace mail {

namespace {

// These values are stored in the file as record kinds, so they must not be renumbered. The log
// refuses kind 0, and apply() refuses kinds it does not know.
enum Kind : uint16_t { kItem = 1, kStatus = 2, kDelete = 3, kSetting = 4, kSend = 5, kSent = 6, kForget = 7 };

// Number at 0 (4 bytes), box at 4, a zero byte at 5, status at 6, flags at 8, identity at 10 (16
// bytes), header size at 26 and body size at 30. The packed header and body follow.
constexpr uint32_t kMailItemHead = 34;
// A login field of 9 bytes, the list byte and a 2-byte index.
constexpr uint32_t kTargetSize = 12;
constexpr uint32_t kRecordOverhead = LogFile::kRecordHead;
constexpr int kMaxSlot = 4095;
constexpr size_t kMaxSettingText = 255;

void PutIdentity(std::vector<uint8_t>& v, size_t off, const Identity& id) {
    std::memcpy(v.data() + off, id.data(), id.size());
}
Identity GetIdentity(const uint8_t* p) {
    Identity id;
    std::memcpy(id.data(), p, id.size());
    return id;
}

// Lays out the identity, the queued number, the target count, the targets, two lengths, then
// header and body. Two targets, a 100-byte header and a 50-byte body take 22 + 24 + 8 + 100 + 50 =
// 204 bytes. An empty result means that a login did not go into its field; a valid record has at
// least 30 bytes, so the two cannot be confused.
std::vector<uint8_t> EncodeSend(const PendingSend& s) {
    std::vector<uint8_t> d(22 + s.targets.size() * kTargetSize + 8 + s.header.size() + s.body.size());
    PutIdentity(d, 0, s.identity);
    codec::put_u32(d.data(), 16, s.queued);
    codec::put_u16(d.data(), 20, static_cast<uint16_t>(s.targets.size()));
    size_t pos = 22;
    for (const SendTarget& t : s.targets) {
        if (!codec::put_text(d.data(), pos, 9, t.login)) return {};
        d[pos + 9] = t.list;
        codec::put_u16(d.data(), pos + 10, t.index);
        pos += kTargetSize;
    }
    codec::put_u32(d.data(), pos, static_cast<uint32_t>(s.header.size()));
    codec::put_u32(d.data(), pos + 4, static_cast<uint32_t>(s.body.size()));
    std::memcpy(d.data() + pos + 8, s.header.data(), s.header.size());
    if (!s.body.empty()) std::memcpy(d.data() + pos + 8 + s.header.size(), s.body.data(), s.body.size());
    return d;
}

}  // namespace

// For the outbox the prefix depends on the status, so the key of a letter changes when it moves
// into or out of MAIL_STATUS_QUEUED. The number is written as eight uppercase hex digits: inbox
// letter 26 is "MAIL:0000001A".
std::string MakeKey(Box box, uint16_t status, uint32_t number) {
    const char* prefix = box == kInbox ? "MAIL:" : status == MAIL_STATUS_QUEUED ? "CVNWIN:" : "SENT:";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%08X", prefix, number);
    return buf;
}

// Takes exactly eight uppercase hex digits after the first colon and refuses number 0. The prefix
// is not checked here; find() does that by building the key again.
bool ParseKey(std::string_view key, uint32_t* number) {
    size_t colon = key.find(':');
    if (colon == std::string_view::npos || key.size() - colon - 1 != 8 || key.size() > MAIL_KEY_MAX) return false;
    uint32_t n = 0;
    for (char c : key.substr(colon + 1)) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        n = n * 16 + static_cast<uint32_t>(d);
    }
    *number = n;
    return n != 0;
}

int Mailbox::open(const std::string& path, bool create) {
    LogFile::Owner o;
    o.reset = [this] { reset(); };
    o.apply = [this](uint16_t k, const uint8_t* p, size_t n, uint32_t at) { return apply(k, p, n, at); };
    o.snapshot = [this] { return snapshot(); };
    return log_.open(path, "CVNMAIL BOX 1", create, std::move(o));
}

// Must clear everything that apply() builds, since a full replay starts from here: a leftover
// letter would make its own kItem record look like a duplicate and the file look damaged.
void Mailbox::reset() {
    items_.clear();
    byIdentity_.clear();
    settings_.clear();
    pending_.clear();
    forgotten_.clear();
    forgottenSet_.clear();
    nextNumber_ = 1;
    unread_ = inbox_ = outbox_ = 0;
}

// The one place where records change the maps and counters, both for replayed records and for
// those just appended. False makes a replay report damage and makes a running change fail, so
// every size is checked before the bytes it covers are read.
bool Mailbox::apply(uint16_t kind, const uint8_t* p, size_t n, uint32_t at) {
    switch (kind) {
    case kItem: {
        if (n < kMailItemHead) return false;
        Entry e;
        uint32_t number = codec::get_u32(p, 0);
        e.box = p[4];
        e.status = codec::get_u16(p, 6);
        e.storeFlags = codec::get_u16(p, 8);
        e.identity = GetIdentity(p + 10);
        e.headerSize = codec::get_u32(p, 26);
        e.bodySize = codec::get_u32(p, 30);
        // The header size is checked against the rest of the payload first, so the subtraction for
        // the body size cannot wrap. Both sizes must fill the payload exactly. Numbers and
        // identities must be new among the live letters.
        if (number == 0 || items_.count(number) || (e.box != kInbox && e.box != kOutbox) ||
            e.headerSize > n - kMailItemHead || e.bodySize != n - kMailItemHead - e.headerSize ||
            byIdentity_.count(e.identity))
            return false;
        auto h = UnpackHeader(p + kMailItemHead, e.headerSize);
        if (!h) return false;
        e.summary = std::move(*h);
        // Offset of the payload in the file; load_bytes() and snapshot() add kMailItemHead to it
        // to reach the packed header.
        e.at = at;
        e.recordBytes = static_cast<uint32_t>(n) + kRecordOverhead;
        if (e.box == kInbox) {
            ++inbox_;
            unread_ += unread_status(e.status);
        } else {
            ++outbox_;
        }
        // The identity is read from e here, before e is moved into items_ on the next line.
        byIdentity_[e.identity] = number;
        items_[number] = std::move(e);
        if (number >= nextNumber_) nextNumber_ = number + 1;
        return true;
    }
    case kStatus: {
        if (n != 8) return false;
        auto it = items_.find(codec::get_u32(p, 0));
        if (it == items_.end()) return false;
        Entry& e = it->second;
        // Moves the total by the difference between the new and the old status, so it has to run
        // before e.status is overwritten.
        if (e.box == kInbox) unread_ += unread_status(codec::get_u16(p, 4)) - unread_status(e.status);
        e.status = codec::get_u16(p, 4);
        e.storeFlags = codec::get_u16(p, 6);
        return true;
    }
    case kDelete: {
        if (n != 4) return false;
        auto it = items_.find(codec::get_u32(p, 0));
        if (it == items_.end()) return false;
        Entry& e = it->second;
        if (e.box == kInbox) {
            --inbox_;
            unread_ -= unread_status(e.status);
            // Deleted inbox letters are remembered so that held() still knows them and a repeated
            // delivery does not bring them back. Deleted outbox letters are not remembered.
            if (forgottenSet_.insert(e.identity).second) forgotten_.push_back(e.identity);
            // The deque keeps the order of age and the set answers lookups; both must lose the
            // same oldest identity, or held() would disagree with what snapshot() saves.
            while (forgotten_.size() > kForgetRing) {
                forgottenSet_.erase(forgotten_.front());
                forgotten_.pop_front();
            }
        } else {
            --outbox_;
        }
        // e refers into items_, so its identity has to be used before the entry is erased.
        byIdentity_.erase(e.identity);
        items_.erase(it);
        return true;
    }
    case kSetting: {
        if (n < 8) return false;
        int slot = codec::get_u16(p, 0);
        Setting s;
        s.text = codec::get_u16(p, 2) == 1;
        s.number = codec::get_i32(p, 4);
        s.value.assign(reinterpret_cast<const char*>(p + 8), n - 8);
        s.recordBytes = static_cast<uint32_t>(n) + kRecordOverhead;
        if (slot > kMaxSlot || s.value.size() > kMaxSettingText) return false;
        // A later record for the same slot replaces the earlier one, which is how a setting is
        // changed.
        settings_[slot] = std::move(s);
        return true;
    }
    case kSend: {
        if (n < 22) return false;
        PendingSend s;
        s.identity = GetIdentity(p);
        s.queued = codec::get_u32(p, 16);
        uint32_t count = codec::get_u16(p, 20);
        size_t pos = 22;
        // Dividing the bytes left by the target size bounds the count before the loop reads
        // anything: a 204-byte payload leaves 182 bytes, room for at most 15 targets.
        if (count > (n - pos) / kTargetSize) return false;
        for (uint32_t i = 0; i < count; ++i) {
            SendTarget t;
            t.login = codec::get_text(p, pos, 9);
            t.list = p[pos + 9];
            t.index = codec::get_u16(p, pos + 10);
            s.targets.push_back(std::move(t));
            pos += kTargetSize;
        }
        if (n - pos < 8) return false;
        uint32_t hs = codec::get_u32(p, pos), bs = codec::get_u32(p, pos + 4);
        pos += 8;
        // The two lengths must use up the payload exactly. In the 204-byte example 150 bytes are
        // left here, so a header of 100 allows only a body of 50.
        if (hs > n - pos || bs != n - pos - hs) return false;
        s.header.assign(p + pos, p + pos + hs);
        s.body.assign(p + pos + hs, p + n);
        pending_[s.identity] = std::move(s);
        return true;
    }
    // An identity that is not pending is accepted and changes nothing.
    case kSent:
        if (n != MAIL_IDENTITY_SIZE) return false;
        pending_.erase(GetIdentity(p));
        return true;
    // Written by snapshot() to carry the remembered identities over a rewrite. They come oldest
    // first, so the ring drops them in the same order afterwards.
    case kForget:
        if (n % MAIL_IDENTITY_SIZE != 0) return false;
        for (size_t i = 0; i < n; i += MAIL_IDENTITY_SIZE) {
            Identity id = GetIdentity(p + i);
            if (forgottenSet_.insert(id).second) forgotten_.push_back(id);
        }
        while (forgotten_.size() > kForgetRing) {
            forgottenSet_.erase(forgotten_.front());
            forgotten_.pop_front();
        }
        return true;
    default:
        return false;
    }
}

// Builds the shortest log that replays to the present state: deleted letters and finished sends
// are left out, and status changes are folded into their letters. It runs before the rewrite
// touches the file, because contents are copied from the old offsets.
std::vector<LogRecord> Mailbox::snapshot() {
    std::vector<LogRecord> out;
    for (auto& [number, e] : items_) {
        LogRecord r{kItem, {}};
        r.data.resize(kMailItemHead + e.headerSize + e.bodySize);
        // Copies the packed header and body unchanged in one read; the fixed part in front is
        // filled from the entry, which holds the latest status and flags.
        if (!log_.read_at(e.at + kMailItemHead, r.data.data() + kMailItemHead, e.headerSize + e.bodySize)) return {};
        codec::put_u32(r.data.data(), 0, number);
        r.data[4] = e.box;
        codec::put_u16(r.data.data(), 6, e.status);
        codec::put_u16(r.data.data(), 8, e.storeFlags);
        PutIdentity(r.data, 10, e.identity);
        codec::put_u32(r.data.data(), 26, e.headerSize);
        codec::put_u32(r.data.data(), 30, e.bodySize);
        out.push_back(std::move(r));
    }
    for (auto& [slot, s] : settings_) {
        LogRecord r{kSetting, std::vector<uint8_t>(8 + s.value.size())};
        codec::put_u16(r.data.data(), 0, static_cast<uint16_t>(slot));
        codec::put_u16(r.data.data(), 2, s.text ? 1 : 0);
        codec::put_i32(r.data.data(), 4, s.number);
        std::memcpy(r.data.data() + 8, s.value.data(), s.value.size());
        out.push_back(std::move(r));
    }
    for (auto& [id, s] : pending_) {
        std::vector<uint8_t> d = EncodeSend(s);
        out.push_back({kSend, std::move(d)});
    }
    if (!forgotten_.empty()) {
        std::vector<uint8_t> d;
        for (const Identity& id : forgotten_) d.insert(d.end(), id.begin(), id.end());
        out.push_back({kForget, std::move(d)});
    }
    return out;
}

// Call it after the appends of a change, since apply() updates the totals as each record is
// appended. unread() reads offset 0 and pending_count() offset 16, so the layout must stay in step
// with them.
void Mailbox::write_counts(LogChange& c) {
    uint8_t* o = c.owner();
    codec::put_u32(o, 0, static_cast<uint32_t>(unread_));
    codec::put_u32(o, 4, static_cast<uint32_t>(inbox_));
    codec::put_u32(o, 8, static_cast<uint32_t>(outbox_));
    codec::put_u32(o, 12, nextNumber_);
    codec::put_u32(o, 16, static_cast<uint32_t>(pending_.size()));
}

// True for letters in the box and for deleted inbox letters still in the ring. Delivery, notices
// and add_all() use it to leave out what was already received.
bool Mailbox::held(const Identity& id) const { return byIdentity_.count(id) || forgottenSet_.count(id); }

bool Mailbox::in_view(const Entry& e, Box box, unsigned view) {
    if (e.box != box) return false;
    switch (view) {
    case MAIL_VIEW_READ: return e.status == MAIL_STATUS_READ;
    case MAIL_VIEW_UNREAD: return unread_status(e.status);
    case MAIL_VIEW_SENT: return e.status == MAIL_STATUS_SENT;
    case MAIL_VIEW_UNSENT: return e.status == MAIL_STATUS_QUEUED;
    default: return true;
    }
}

// The key is rebuilt from the entry and compared as a whole, so a wrong prefix, or an outbox key
// from before a status change, finds nothing. The pointer is good while the letter stays in
// items_.
Mailbox::Entry* Mailbox::find(Box box, const std::string& key, uint32_t* number) {
    if (!ParseKey(key, number)) return nullptr;
    auto it = items_.find(*number);
    if (it == items_.end() || it->second.box != box || MakeKey(box, it->second.status, *number) != key) return nullptr;
    return &it->second;
}

bool Mailbox::load_bytes(const Entry& e, std::vector<uint8_t>* header, std::vector<uint8_t>* body) {
    header->resize(e.headerSize);
    if (!log_.read_at(e.at + kMailItemHead, header->data(), e.headerSize)) return false;
    if (body) {
        body->resize(e.bodySize);
        if (!log_.read_at(e.at + kMailItemHead + e.headerSize, body->data(), e.bodySize)) return false;
    }
    return true;
}

// Without b the body is not read at all.
bool Mailbox::load(const Entry& e, Header* h, Body* b) {
    std::vector<uint8_t> hb, bb;
    if (!load_bytes(e, &hb, b ? &bb : nullptr)) return false;
    auto hv = UnpackHeader(hb.data(), hb.size());
    if (!hv) return false;
    // Status records never touch the packed header, so its status and flags may be out of date;
    // the entry has the current values.
    hv->status = e.status;
    hv->storeFlags = e.storeFlags;
    hv->identity = e.identity;
    *h = std::move(*hv);
    if (b) {
        auto bv = UnpackBody(bb.data(), bb.size());
        if (!bv) return false;
        *b = std::move(*bv);
    }
    return true;
}

// The caller must have made sure that the identity is not in the box, because apply() refuses a
// duplicate and the whole change then fails. The header must also unpack, while the body is not
// looked at until load().
bool Mailbox::append_item(LogChange& c, Box box, uint16_t status, uint16_t flags, const Identity& id,
                          const std::vector<uint8_t>& header, const std::vector<uint8_t>& body, uint32_t* number) {
    std::vector<uint8_t> d(kMailItemHead + header.size() + body.size());
    // Numbers are never given twice, also after the records were rewritten.
    *number = std::max(nextNumber_, codec::get_u32(log_.owner(), 12));
    codec::put_u32(d.data(), 0, *number);
    d[4] = box;
    codec::put_u16(d.data(), 6, status);
    codec::put_u16(d.data(), 8, flags);
    PutIdentity(d, 10, id);
    codec::put_u32(d.data(), 26, static_cast<uint32_t>(header.size()));
    codec::put_u32(d.data(), 30, static_cast<uint32_t>(body.size()));
    std::memcpy(d.data() + kMailItemHead, header.data(), header.size());
    if (!body.empty()) std::memcpy(d.data() + kMailItemHead + header.size(), body.data(), body.size());
    return c.append(kItem, d);
}

bool Mailbox::append_status(LogChange& c, uint32_t number, uint16_t status, uint16_t flags) {
    std::vector<uint8_t> d(8);
    codec::put_u32(d.data(), 0, number);
    codec::put_u16(d.data(), 4, status);
    codec::put_u16(d.data(), 6, flags);
    // The 20 bytes of this record count as dead at once, since a rewrite folds the status into the
    // letter's own record.
    c.dead(8 + kRecordOverhead);
    return c.append(kStatus, d);
}

// The letter must exist: callers look it up with find() first.
bool Mailbox::append_delete(LogChange& c, uint32_t number) {
    std::vector<uint8_t> d(4);
    codec::put_u32(d.data(), 0, number);
    // Must come before the append, which erases the entry. A letter with a 1000-byte payload adds
    // 1012 bytes for its record and 16 for the delete record itself, 1028 in all.
    c.dead(items_[number].recordBytes + 4 + kRecordOverhead);
    return c.append(kDelete, d);
}

// Steps through the box by number. An empty previous key starts at 0, below the first number, and
// a previous letter deleted in the meantime does no harm, because the search only looks for a
// higher number. At the end the answer is MAIL_OK with an empty key.
int Mailbox::next(Box box, const std::string& previous, unsigned view, const ViewFilter* filter, std::string* key) {
    return log_.read([&] {
        uint32_t after = 0;
        if (!previous.empty() && !ParseKey(previous, &after)) return MAIL_ERR_NOTFOUND;
        key->clear();
        for (auto it = items_.upper_bound(after); it != items_.end(); ++it) {
            const Entry& e = it->second;
            if (!in_view(e, box, view)) continue;
            if (filter && !MatchFilter(e.summary, *filter)) continue;
            *key = MakeKey(box, e.status, it->first);
            break;
        }
        return MAIL_OK;
    });
}

// Only modes 1 and 5 on the inbox can change a status, so only they pay for a journaled change;
// other reads pass a null LogChange and stop after loading.
int Mailbox::read(Box box, const std::string& key, unsigned mode, Header* h, Body* b) {
    auto body = [&](LogChange* c) {
        uint32_t number = 0;
        Entry* e = find(box, key, &number);
        if (e == nullptr) return MAIL_ERR_NOTFOUND;
        if (!load(*e, h, b)) return MAIL_ERR_DAMAGED;
        if (c == nullptr) return MAIL_OK;
        // The header was loaded before the status record is appended, so the caller still sees
        // MAIL_STATUS_NEW this time and MAIL_STATUS_UNREAD on the next read.
        if (mode == 5 && e->status == MAIL_STATUS_NEW) {
            if (!append_status(*c, number, MAIL_STATUS_UNREAD, e->storeFlags)) return MAIL_ERR_FAILED;
        } else if (mode == 1 && unread_status(e->status)) {
            // The caller is told the letter was unread, while the file now has it as read.
            h->status = MAIL_STATUS_UNREAD;
            if (!append_status(*c, number, MAIL_STATUS_READ, e->storeFlags)) return MAIL_ERR_FAILED;
        }
        write_counts(*c);
        return MAIL_OK;
    };
    if (box != kInbox || (mode != 1 && mode != 5)) return log_.read([&] { return body(nullptr); });
    return log_.change([&](LogChange& c) { return body(&c); });
}

int Mailbox::remove(Box box, const std::string& key) {
    return log_.change([&](LogChange& c) {
        uint32_t number = 0;
        if (find(box, key, &number) == nullptr) return MAIL_ERR_NOTFOUND;
        if (!append_delete(c, number)) return MAIL_ERR_FAILED;
        write_counts(c);
        return MAIL_OK;
    });
}

int Mailbox::add(Box box, const Header& h, const Body& b, std::string* key) {
    // Packing needs nothing from the mailbox, so it is done before the lock is taken.
    std::vector<uint8_t> hb = PackHeader(h), bb = PackBody(b);
    return log_.change([&](LogChange& c) {
        // Looks only at letters in the box, in either direction, and not at the ring of deleted
        // ones, so a deleted letter can be added again. For a duplicate the caller gets the key of
        // the letter already there.
        auto it = byIdentity_.find(h.identity);
        if (it != byIdentity_.end()) {
            *key = MakeKey(static_cast<Box>(items_[it->second].box), items_[it->second].status, it->second);
            return MAIL_ERR_EXISTS;
        }
        uint32_t number = 0;
        if (!append_item(c, box, h.status, h.storeFlags, h.identity, hb, bb, &number)) return MAIL_ERR_FAILED;
        *key = MakeKey(box, h.status, number);
        write_counts(c);
        return MAIL_OK;
    });
}

// Reads the total left by the last write_counts() from the header page, with no replay, so its
// cost does not grow with the mailbox.
int Mailbox::unread(int* count) {
    return log_.read_header([&](const uint8_t* owner) {
        *count = static_cast<int>(codec::get_u32(owner, 0));
        return MAIL_OK;
    });
}

int Mailbox::pending_count(int* count) {
    return log_.read_header([&](const uint8_t* owner) {
        *count = static_cast<int>(codec::get_u32(owner, 16));
        return MAIL_OK;
    });
}

// Counts from the letters themselves, independent of the running totals and of those in the header
// page.
int Mailbox::recount(int* unread, int* inbox, int* outbox) {
    return log_.read([&] {
        *unread = *inbox = *outbox = 0;
        for (auto& [n, e] : items_) {
            if (e.box == kInbox) {
                ++*inbox;
                *unread += unread_status(e.status);
            } else {
                ++*outbox;
            }
        }
        return MAIL_OK;
    });
}

int Mailbox::get_setting(int slot, bool* text, int32_t* number, std::string* value) {
    if (slot < 0 || slot > kMaxSlot) return MAIL_ERR_ARGUMENT;
    return log_.read([&] {
        auto it = settings_.find(slot);
        // The outputs are cleared as well, so a caller that ignores the answer does not see old
        // values.
        if (it == settings_.end()) {
            *text = false;
            *number = 0;
            value->clear();
            return MAIL_ERR_NOTFOUND;
        }
        *text = it->second.text;
        *number = it->second.number;
        *value = it->second.value;
        return MAIL_OK;
    });
}

// Does not call write_counts(), as settings are in none of the header totals; the owner's area
// keeps what it had.
int Mailbox::set_setting(int slot, bool text, int32_t number, const std::string& value) {
    if (slot < 0 || slot > kMaxSlot || value.size() > kMaxSettingText) return MAIL_ERR_ARGUMENT;
    return log_.change([&](LogChange& c) {
        auto it = settings_.find(slot);
        // The size of the old record has to be taken before the append replaces the entry. The new
        // record is live and is not counted.
        if (it != settings_.end()) c.dead(it->second.recordBytes);
        std::vector<uint8_t> d(8 + value.size());
        codec::put_u16(d.data(), 0, static_cast<uint16_t>(slot));
        codec::put_u16(d.data(), 2, text ? 1 : 0);
        codec::put_i32(d.data(), 4, number);
        std::memcpy(d.data() + 8, value.data(), value.size());
        return c.append(kSetting, d) ? MAIL_OK : MAIL_ERR_FAILED;
    });
}

// Reads and empties a setting under one lock, so two processes cannot both take the same value. An
// unset or empty slot gives MAIL_OK and an empty value, with no record written.
int Mailbox::take_setting(int slot, std::string* value) {
    value->clear();
    if (slot < 0 || slot > kMaxSlot) return MAIL_ERR_ARGUMENT;
    return log_.change([&](LogChange& c) {
        auto it = settings_.find(slot);
        if (it == settings_.end() || it->second.value.empty()) return MAIL_OK;
        *value = it->second.value;
        c.dead(it->second.recordBytes);
        // The slot stays present as text with number 0 and no value, so a later get_setting()
        // answers MAIL_OK, not MAIL_ERR_NOTFOUND.
        std::vector<uint8_t> d(8, 0);
        codec::put_u16(d.data(), 0, static_cast<uint16_t>(slot));
        codec::put_u16(d.data(), 2, 1);
        return c.append(kSetting, d) ? MAIL_OK : MAIL_ERR_FAILED;
    });
}

int Mailbox::settings(std::map<int, std::pair<bool, std::pair<int32_t, std::string>>>* out) {
    return log_.read([&] {
        out->clear();
        for (auto& [slot, s] : settings_) (*out)[slot] = {s.text, {s.number, s.value}};
        return MAIL_OK;
    });
}

int Mailbox::begin_send(const PendingSend& s) {
    return log_.change([&](LogChange& c) {
        // Repeating a send that is already pending succeeds without writing a second record.
        if (pending_.count(s.identity)) return MAIL_OK;
        std::vector<uint8_t> d = EncodeSend(s);
        if (d.empty()) return MAIL_ERR_ARGUMENT;
        // Counted as dead already now, because the record is dropped from the log once the send
        // ends. end_send() therefore adds only its own 28 bytes.
        c.dead(static_cast<uint32_t>(d.size()) + kRecordOverhead);
        if (!c.append(kSend, d)) return MAIL_ERR_FAILED;
        write_counts(c);
        return MAIL_OK;
    });
}

// Marks the queued letter, files the notice and drops the pending send in one change, so a crash
// leaves either all three done or the send still pending for another try.
int Mailbox::end_send(const Identity& id, const std::optional<std::pair<Header, Body>>& notice) {
    std::vector<uint8_t> nh, nb;
    if (notice) {
        nh = PackHeader(notice->first);
        nb = PackBody(notice->second);
    }
    return log_.change([&](LogChange& c) {
        auto p = pending_.find(id);
        if (p == pending_.end()) return MAIL_OK;  // another caller finished it
        uint32_t queued = p->second.queued;
        auto q = items_.find(queued);
        // Number 0 means that no outbox letter belongs to the send. The letter may also have been
        // deleted since, or already carry flag 1; in these cases there is nothing to mark.
        if (queued && q != items_.end() && q->second.box == kOutbox && !(q->second.storeFlags & 1) &&
            !append_status(c, queued, q->second.status, q->second.storeFlags | 1))
            return MAIL_ERR_FAILED;
        if (notice && !held(notice->first.identity)) {
            uint32_t number = 0;
            if (!append_item(c, kInbox, MAIL_STATUS_NEW, 0, notice->first.identity, nh, nb, &number))
                return MAIL_ERR_FAILED;
        }
        std::vector<uint8_t> d(id.begin(), id.end());
        c.dead(static_cast<uint32_t>(d.size()) + kRecordOverhead);
        if (!c.append(kSent, d)) return MAIL_ERR_FAILED;
        write_counts(c);
        return MAIL_OK;
    });
}

int Mailbox::pending(std::vector<PendingSend>* out) {
    return log_.read([&] {
        out->clear();
        for (auto& [id, s] : pending_) out->push_back(s);
        return MAIL_OK;
    });
}

// Finds only outbox letters still in MAIL_STATUS_QUEUED. Flag 1, set by end_send(), is what sent
// reports; the status itself does not change there.
int Mailbox::find_queued(const Identity& id, std::string* key, bool* sent) {
    return log_.read([&] {
        auto it = byIdentity_.find(id);
        if (it == byIdentity_.end()) return MAIL_ERR_NOTFOUND;
        const Entry& e = items_[it->second];
        if (e.box != kOutbox || e.status != MAIL_STATUS_QUEUED) return MAIL_ERR_NOTFOUND;
        *key = MakeKey(kOutbox, e.status, it->second);
        *sent = (e.storeFlags & 1) != 0;
        return MAIL_OK;
    });
}

int Mailbox::deliver(const Identity& id, const std::vector<uint8_t>& header, const std::vector<uint8_t>& body,
                     bool* added) {
    *added = false;
    return log_.change([&](LogChange& c) {
        // A letter that is already here, or was deleted and is still remembered, is accepted with
        // MAIL_OK and added left false, so the sender can safely repeat a delivery.
        if (held(id)) return MAIL_OK;
        uint32_t number = 0;
        if (!append_item(c, kInbox, MAIL_STATUS_NEW, 0, id, header, body, &number)) return MAIL_ERR_FAILED;
        *added = true;
        write_counts(c);
        return MAIL_OK;
    });
}

// Only copies the letters; nothing is removed, and remove_keys() can delete them later by the keys
// returned here. One unreadable letter fails the call, with the earlier ones left in out.
int Mailbox::take_all(Box box, std::vector<Whole>* out) {
    return log_.read([&] {
        out->clear();
        for (auto& [number, e] : items_) {
            if (e.box != box) continue;
            Whole w;
            if (!load(e, &w.h, &w.b)) return MAIL_ERR_DAMAGED;
            w.key = MakeKey(box, e.status, number);
            out->push_back(std::move(w));
        }
        return MAIL_OK;
    });
}

int Mailbox::add_all(Box box, const std::vector<Whole>& items) {
    return log_.change([&](LogChange& c) {
        for (const Whole& w : items) {
            // The maps are updated by each append, so this also skips a second letter with the
            // same identity within the list.
            if (held(w.h.identity)) continue;
            uint32_t number = 0;
            if (!append_item(c, box, w.h.status, w.h.storeFlags, w.h.identity, PackHeader(w.h), PackBody(w.b),
                             &number))
                return MAIL_ERR_FAILED;
        }
        write_counts(c);
        return MAIL_OK;
    });
}

int Mailbox::remove_keys(Box box, const std::vector<std::string>& keys) {
    return log_.change([&](LogChange& c) {
        for (const std::string& k : keys) {
            uint32_t number = 0;
            // Keys that no longer match a letter are passed over, so the same list can be given
            // again after a partial or repeated run.
            if (find(box, k, &number) == nullptr) continue;
            if (!append_delete(c, number)) return MAIL_ERR_FAILED;
        }
        write_counts(c);
        return MAIL_OK;
    });
}

// The function adds no records; the true at the end makes change() rewrite the log from snapshot()
// whatever the amount of dead bytes.
int Mailbox::compact() {
    return log_.change([&](LogChange& c) {
        write_counts(c);
        return MAIL_OK;
    }, true);
}

}  // namespace mail
