/*
 * Sends mail into per-user mailbox files, finishes sends that were cut short, and moves items
 * between the post office and local folders. A docked send first records itself in the sender's
 * mailbox, then delivers to each target and closes the record; finish_pending repeats the last two
 * steps for records still open. An undocked send only queues the item in the local Outbox.
 * Mailboxes open on demand and stay in a shared map, so a Mailbox pointer holds until close_all.
 */
#include "platform/cvnmail/postoffice.h"

#include <algorithm>
#include <cctype>

namespace mail {

namespace {

bool IsZero(const Identity& id) {
    return std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; });
}

bool IsGroup(const Address& a) {
    return a.kind == MAIL_ADDR_GROUP || (a.flags & 0xFF00) == MAIL_ADDRFLAG_GROUP ||
           (a.flags & 0xFF00) == MAIL_ADDRFLAG_SEPARATELY;
}

std::string NameOf(const Address& a) { return a.address ? *a.address : a.name ? *a.name : std::string(); }

}  // namespace

std::string UpperLogin(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Upper-casing gives one path, and so one entry in open_, whatever the case of the login: with the
// default separator, "ann" and "Ann" in C:\PO both give C:\PO\ANN.MBX.
std::string PostOffice::path_in(const std::string& dir, const std::string& login) const {
    return dir + dir_.separator() + UpperLogin(login) + ".MBX";
}

void PostOffice::set_sync_off(bool off) {
    syncOff_ = off;
    // Each entry keeps the installation's answer from its opening, so switching back on restores
    // flushing only where it was asked for.
    for (auto& [path, o] : open_) o.mailbox->set_sync_writes(o.sync && !syncOff_);
}

int PostOffice::open_path(const std::string& path, Mailbox** out) {
    auto it = open_.find(path);
    if (it == open_.end()) {
        Open o{std::make_unique<Mailbox>(), dir_.sync_writes()};
        int r = o.mailbox->open(path, true);
        if (r != MAIL_OK) return r;
        o.mailbox->set_sync_writes(o.sync && !syncOff_);
        // Entered only after a successful open, so a path that failed is tried afresh on the next
        // call.
        it = open_.emplace(path, std::move(o)).first;
    }
    *out = it->second.mailbox.get();
    return MAIL_OK;
}

int PostOffice::of(const std::string& login, Mailbox** out) {
    std::string po = dir_.post_office();
    if (po.empty() || login.empty() || login.size() > MAIL_NAME_MAX) return MAIL_ERR_ARGUMENT;
    return open_path(path_in(po, login), out);
}

int PostOffice::own(Mailbox** out, std::string* login) {
    auto me = dir_.signed_in();
    if (!me) return MAIL_ERR_NOWORLD;
    if (login) *login = UpperLogin(me->login);
    if (dir_.dock_status() == -1) {
        std::string local = dir_.local_group();
        if (local.empty()) return MAIL_ERR_DOCKING;
        return open_path(path_in(local, me->login), out);
    }
    return of(me->login, out);
}

std::optional<Address> PostOffice::sender() {
    auto me = dir_.signed_in();
    if (!me) return std::nullopt;
    Address a;
    a.kind = MAIL_ADDR_SENDER;
    a.flags = MAIL_ADDRFLAG_USER;
    a.user = me->id;
    a.name = me->login;
    a.address = me->login;
    return a;
}

// Walks To, Cc and Bcc in that order. status, logins and known get one entry per addressee and
// share an index, while targets holds each login once. With Ann in To and a group of Ann and Bob
// in Cc, targets is ANN (list 0, index 0) and BOB (list 1, index 0), but logins[1] still names
// both.
PostOffice::Resolved PostOffice::resolve(const Header& h, const Body& b) {
    Resolved r;
    const std::vector<Address>* lists[3] = {&h.to, &b.cc, &b.bcc};
    for (uint8_t list = 0; list < 3; ++list) {
        for (size_t i = 0; i < lists[list]->size(); ++i) {
            const Address& a = (*lists[list])[i];
            ++r.addressees;
            SendStatus st;
            st.list = list;
            st.name = a.shown();
            std::vector<std::string> logins;
            std::string name = NameOf(a);
            bool known = true;
            if (IsGroup(a)) {
                auto members = dir_.group(name);
                if (members) logins = *members;
                else known = false;
            } else if (auto u = dir_.user(name)) {
                logins.push_back(u->login);
            } else {
                known = false;
            }
            if (!known) r.unknown.push_back(name);
            for (std::string& l : logins) l = UpperLogin(l);
            r.logins.push_back(logins);
            r.known.push_back(known);
            for (const std::string& up : logins) {
                bool seen = std::any_of(r.targets.begin(), r.targets.end(),
                                        [&](const SendTarget& t) { return t.login == up; });
                if (!seen) r.targets.push_back({up, list, static_cast<uint16_t>(i)});
            }
            r.status.push_back(std::move(st));
        }
    }
    return r;
}

std::pair<Header, Body> PostOffice::failure_notice(const User& me, const std::vector<std::string>& failed) {
    Header h;
    h.sender = sender();
    Address to;
    to.name = me.login;
    to.address = me.login;
    to.user = me.id;
    h.to.push_back(to);
    h.subject = "Undeliverable mail";
    h.status = MAIL_STATUS_NEW;
    h.date = dir_.today();
    h.time = dir_.now();
    // The notice needs an identity of its own, because a mailbox holds a live identity once and
    // the notice must stand beside the mail it reports on.
    h.identity = dir_.new_identity();
    Body b;
    b.identity = h.identity;
    std::string text = "These addressees could not be reached:";
    for (const std::string& f : failed) text += "\r\n" + f;
    b.note = text;
    return {h, b};
}

int PostOffice::deliver_all(Mailbox& own, const PendingSend& s, std::vector<std::string>* failed) {
    (void)own;
    // A failed target is noted and the rest still get their copy. The loop can be repeated after
    // an interruption: deliver answers MAIL_OK without a second copy when the identity is already
    // held.
    for (const SendTarget& t : s.targets) {
        Mailbox* mb = nullptr;
        bool added = false;
        int r = of(t.login, &mb);
        if (r == MAIL_OK) r = mb->deliver(s.identity, s.header, s.body, &added);
        if (r != MAIL_OK) failed->push_back(t.login);
    }
    return MAIL_OK;
}

int PostOffice::send(const Header& hIn, const Body& bIn, bool checkRight, std::vector<SendStatus>* status,
                     Identity* identityOut) {
    auto me = dir_.signed_in();
    if (!me) return MAIL_ERR_NOWORLD;
    if (checkRight) {
        // The right as it stands now, not as it stood at sign-in.
        auto now = dir_.user(me->login);
        if (!now || !now->maySend) return MAIL_ERR_NORIGHT;
    }
    Mailbox* mine = nullptr;
    int r = own(&mine);
    if (r != MAIL_OK) return r;

    // Sending a queued item again with its own identity lets find_queued recognise it below; a
    // zero identity marks a new mail.
    Identity id = IsZero(hIn.identity) ? dir_.new_identity() : hIn.identity;
    if (identityOut) *identityOut = id;

    Resolved res = resolve(hIn, bIn);
    if (status) *status = res.status;
    if (res.addressees == 0) return MAIL_ERR_NOADDRESSEE;
    auto allReached = [&] {
        if (status)
            for (SendStatus& s : *status) s.result = MAIL_OK;
    };

    std::string queuedKey;
    bool wasSent = false;
    uint32_t queued = 0;
    if (mine->find_queued(id, &queuedKey, &wasSent) == MAIL_OK) {
        if (wasSent) {
            allReached();
            return MAIL_OK;  // an earlier send of this queued item finished
        }
        // The number travels in the send record so that end_send can mark the Outbox item sent; 0
        // means there was none.
        ParseKey(queuedKey, &queued);
    }

    if (dir_.dock_status() == -1) {
        // Undocked: queued in the Outbox in this same call.
        Header q = hIn;
        q.identity = id;
        q.status = MAIL_STATUS_QUEUED;
        q.storeFlags = 0;
        q.sender = sender();
        // Bcc stays in the queued body, since a later docked send resolves its addressees from it.
        Body qb = bIn;
        qb.identity = id;
        std::string key;
        r = mine->add(kOutbox, q, qb, &key);
        // MAIL_ERR_EXISTS means the identity is already stored, so a repeated call succeeds
        // without a second item. Unknown names count as reached here too, as no delivery is tried
        // while undocked.
        if (r != MAIL_OK && r != MAIL_ERR_EXISTS) return r;
        allReached();
        return MAIL_OK;
    }

    // The delivered copy: the signed-in user as sender, no Bcc list.
    Header copy = hIn;
    copy.identity = id;
    copy.status = MAIL_STATUS_NEW;
    copy.storeFlags = 0;
    copy.bodyKey = 0;
    copy.check = 0;
    copy.sender = sender();
    // A zero date means not stamped yet; the time is replaced only together with it.
    if (copy.date == 0) {
        copy.date = dir_.today();
        copy.time = dir_.now();
    }
    Body cb = bIn;
    cb.identity = id;
    // The Bcc addressees still get the copy, because the targets were resolved from the untouched
    // bIn.
    cb.bcc.clear();
    cb.check = 0;

    PendingSend s;
    s.identity = id;
    s.queued = queued;
    s.targets = res.targets;
    s.header = PackHeader(copy);
    s.body = PackBody(cb);
    // Must precede the first delivery: if the process ends between here and end_send, the record
    // lets finish_pending deliver the same copy to the same targets.
    r = mine->begin_send(s);
    if (r != MAIL_OK) return r;

    std::vector<std::string> failed = res.unknown;
    deliver_all(*mine, s, &failed);
    std::optional<std::pair<Header, Body>> notice;
    if (!failed.empty()) notice = failure_notice(*me, failed);
    // Closes the send even when some targets failed, so they are not tried again; the notice tells
    // the sender which ones.
    r = mine->end_send(id, notice);
    if (r != MAIL_OK) return r;
    if (status) {
        // An addressee is reached when it was known and all its mailboxes
        // took the copy.
        for (size_t i = 0; i < status->size(); ++i) {
            bool ok = res.known[i];
            for (const std::string& l : res.logins[i])
                ok = ok && std::find(failed.begin(), failed.end(), l) == failed.end();
            (*status)[i].result = ok ? MAIL_OK : MAIL_ERR_PARTIAL;
        }
    }
    return failed.empty() ? MAIL_OK : MAIL_ERR_PARTIAL;
}

int PostOffice::finish_pending(int* finished) {
    *finished = 0;
    auto me = dir_.signed_in();
    if (!me) return MAIL_ERR_NOWORLD;
    if (dir_.dock_status() == -1) return MAIL_OK;  // the post office waits for docking
    Mailbox* mine = nullptr;
    int r = own(&mine);
    if (r != MAIL_OK) return r;
    // The header counts the sends under way: most openings read no more.
    int underWay = 0;
    r = mine->pending_count(&underWay);
    if (r != MAIL_OK || underWay == 0) return r;
    std::vector<PendingSend> list;
    r = mine->pending(&list);
    if (r != MAIL_OK) return r;
    // Each send is closed before the next begins, so after an error *finished counts the closed
    // ones.
    for (const PendingSend& s : list) {
        std::vector<std::string> failed;
        deliver_all(*mine, s, &failed);
        std::optional<std::pair<Header, Body>> notice;
        if (!failed.empty()) notice = failure_notice(*me, failed);
        r = mine->end_send(s.identity, notice);
        if (r != MAIL_OK) return r;
        ++*finished;
    }
    return MAIL_OK;
}

// Copies first and removes from the source last, so a failed copy leaves the source items in
// place. Settings are copied whatever the two flags say; the first error skips all later steps.
int PostOffice::move(const std::string& from, const std::string& to, bool inbox, bool outbox) {
    Mailbox *src = nullptr, *dst = nullptr;
    int r = open_path(from, &src);
    if (r == MAIL_OK) r = open_path(to, &dst);
    if (r != MAIL_OK) return r;
    std::map<int, std::pair<bool, std::pair<int32_t, std::string>>> settings;
    r = src->settings(&settings);
    for (auto& [slot, v] : settings) {
        if (r != MAIL_OK) break;
        r = dst->set_setting(slot, v.first, v.second.first, v.second.second);
    }
    for (Box box : {kInbox, kOutbox}) {
        if (r != MAIL_OK) break;
        if ((box == kInbox && !inbox) || (box == kOutbox && !outbox)) continue;
        std::vector<Mailbox::Whole> items;
        r = src->take_all(box, &items);
        if (r == MAIL_OK) r = dst->add_all(box, items);
        std::vector<std::string> keys;
        for (const auto& w : items) keys.push_back(w.key);
        if (r == MAIL_OK) r = src->remove_keys(box, keys);
    }
    return r;
}

// Moves from the local folder to the post office, undock the other way; both need both folders
// set, and neither changes the dock status.
int PostOffice::dock(bool inbox, bool outbox) {
    auto me = dir_.signed_in();
    if (!me) return MAIL_ERR_NOWORLD;
    std::string local = dir_.local_group(), po = dir_.post_office();
    if (local.empty() || po.empty()) return MAIL_ERR_DOCKING;
    return move(path_in(local, me->login), path_in(po, me->login), inbox, outbox);
}

int PostOffice::undock(bool inbox, bool outbox) {
    auto me = dir_.signed_in();
    if (!me) return MAIL_ERR_NOWORLD;
    std::string local = dir_.local_group(), po = dir_.post_office();
    if (local.empty() || po.empty()) return MAIL_ERR_DOCKING;
    return move(path_in(po, me->login), path_in(local, me->login), inbox, outbox);
}

int PostOffice::send_note(const std::vector<std::string>& names, const std::string& subject, const std::string& text) {
    Header h;
    for (const std::string& n : names) {
        Address a;
        a.name = n;
        a.address = n;
        h.to.push_back(a);
    }
    h.subject = subject;
    h.date = dir_.today();
    h.time = dir_.now();
    Body b;
    b.note = text;
    // Skips the send right check, so a user without that right can still send notes; an empty name
    // list ends in MAIL_ERR_NOADDRESSEE.
    int r = send(h, b, false, nullptr, nullptr);
    return r;
}

}  // namespace mail
