// A directory of users and groups for the store's native tests, with its
// post office and local group folders in a temporary folder.
#pragma once

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/cvnmail/postoffice.h"

namespace mailtest {

// Owns one directory for its lifetime and hands out its path as text. FakeWorld copies only that
// text, so a TempDir must outlive each FakeWorld and each open store file built on it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("cvnmail" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing, because an
        // exception leaving a destructor would end the test program.
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class FakeWorld : public mail::Directory {
public:
    explicit FakeWorld(const TempDir& dir) : root_(dir.str()) {
        std::filesystem::create_directories(root_ + "/PO");
        std::filesystem::create_directories(root_ + "/LOCAL");
    }
    void add_user(const std::string& login, bool maySend = true) {
        // The right side of the assignment is evaluated before users_[login] inserts, so ids count
        // from 1: the first login gets 0 + 1 = 1, the second 1 + 1 = 2.
        users_[login] = {static_cast<int32_t>(users_.size() + 1), login, login + " Full", maySend};
    }
    void add_group(const std::string& name, std::vector<std::string> members) { groups_[name] = members; }
    void sign_in(const std::string& login) { me_ = login; }
    void set_dock(int s) { dock_ = s; }
    void set_sync_writes(bool on) { sync_ = on; }

    std::optional<mail::User> signed_in() override { return user(me_); }
    std::optional<mail::User> user(const std::string& login) override {
        // The argument is folded by UpperLogin but add_user stores its key as given, so logins
        // have to be added in the form UpperLogin returns. Group names are compared exactly.
        auto it = users_.find(mail::UpperLogin(login));
        if (it == users_.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::vector<std::string>> group(const std::string& name) override {
        auto it = groups_.find(name);
        if (it == groups_.end()) return std::nullopt;
        return it->second;
    }
    std::string post_office() override { return root_ + "/PO"; }
    std::string local_group() override { return root_ + "/LOCAL"; }
    int dock_status() override { return dock_; }
    mail::Identity new_identity() override {
        mail::Identity id{};
        // Drawn as int and narrowed, since uniform_int_distribution is not defined for 8-bit
        // types.
        std::uniform_int_distribution<int> d(0, 255);
        for (auto& b : id) b = static_cast<uint8_t>(d(rng_));
        return id;
    }
    // The clock stands still, so results do not depend on when the tests run. Note dates its
    // headers 740001, one more than this day.
    int32_t today() override { return 740000; }
    int16_t now() override { return 600; }
    char separator() override { return '/'; }
    bool sync_writes() override { return sync_; }

private:
    std::string root_;
    std::map<std::string, mail::User> users_;
    std::map<std::string, std::vector<std::string>> groups_;
    std::string me_;
    int dock_ = 0;
    bool sync_ = false;
    std::mt19937 rng_{std::random_device{}()};
};

// A note from nobody in particular to the given logins.
inline std::pair<mail::Header, mail::Body> Note(const std::vector<std::string>& to, const std::string& subject,
                                                const std::vector<std::string>& bcc = {}) {
    // The sender is left unset, and To and Bcc entries carry the same text as name and address.
    mail::Header h;
    for (const auto& t : to) {
        mail::Address a;
        a.name = t;
        a.address = t;
        h.to.push_back(a);
    }
    h.subject = subject;
    h.date = 740001;
    h.time = 61;
    mail::Body b;
    for (const auto& t : bcc) {
        mail::Address a;
        a.name = t;
        a.address = t;
        b.bcc.push_back(a);
    }
    b.note = "Text of " + subject;
    return {h, b};
}

inline mail::Address Group(const std::string& name) {
    mail::Address a;
    a.kind = MAIL_ADDR_GROUP;
    a.flags = MAIL_ADDRFLAG_GROUP;
    a.name = name;
    a.address = name;
    return a;
}

// Every Inbox key of a mailbox.
inline std::vector<std::string> Keys(mail::Mailbox& mb, mail::Box box = mail::kInbox, unsigned view = 0) {
    std::vector<std::string> out;
    std::string k;
    for (int guard = 0; guard < 100000; ++guard) {
        // The key found becomes the start of the next search. An error or an empty key ends the
        // walk, and the guard ends it should the keys ever run in a circle.
        if (mb.next(box, k, view, nullptr, &k) != MAIL_OK || k.empty()) break;
        out.push_back(k);
    }
    return out;
}

}  // namespace mailtest
