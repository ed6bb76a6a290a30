// Helpers of the appointment store's tests: record images, keys, walks,
// and writing an item the way the time manager does.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"

namespace appdbtest {

// A folder of its own for one test, removed at the end.
class ScratchDir {
public:
    // Two random numbers in the name keep the folders of tests running at the same time apart.
    ScratchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("appdbtest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // With an error code remove_all does not throw for a file it cannot remove, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the first owner still uses
    // it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using cvnappdb::AppIndexKey;
using cvnappdb::AppRecord;
using cvnappdb::AppUserList;
using cvnappdb::TaskRecord;
using Rec = std::array<uint8_t, AppRecord::kSize>;
using Key = std::array<uint8_t, AppIndexKey::kSize>;

constexpr int32_t kMonday = 726467;  // 1 January 1990

inline Rec App(const char* owner, uint32_t date, int16_t start, int16_t end, uint16_t flags = cvnappdb::kFlagConfirmed,
               uint16_t kind = cvnappdb::kItemPlain) {
    // Every field not set below stays zero, so the record starts with no text and no member list.
    // A start and end of -1 make a day note.
    Rec r{};
    codec::put<AppRecord::Date>(r.data(), date);
    codec::put_i16(r.data(), AppRecord::Start::offset, start);
    codec::put<AppRecord::EndDate>(r.data(), date);
    codec::put_i16(r.data(), AppRecord::End::offset, end);
    codec::put<AppRecord::Flags>(r.data(), flags);
    codec::put_text<AppRecord::Owner>(r.data(), owner);
    codec::put_text<AppRecord::SetBy>(r.data(), owner);
    codec::put<AppRecord::Kind>(r.data(), kind);
    return r;
}

inline Rec Task(const char* owner, uint32_t due, uint16_t priority, uint16_t kind = cvnappdb::kItemPlain) {
    Rec r{};
    codec::put<TaskRecord::Due>(r.data(), due);
    // The priority sits in the flag word itself, unshifted; bits outside the mask are dropped.
    codec::put<TaskRecord::Flags>(r.data(), priority & cvnappdb::kFlagPriority);
    codec::put_text<TaskRecord::Owner>(r.data(), owner);
    codec::put<TaskRecord::Kind>(r.data(), kind);
    return r;
}

inline Key MakeKey(const char* user, uint32_t date, int16_t time) {
    // Zeroed first, so that bytes after a short user name are equal and two keys can be compared
    // as whole arrays.
    Key k{};
    codec::put_text<AppIndexKey::User>(k.data(), user);
    codec::put<AppIndexKey::Date>(k.data(), date);
    codec::put_i16(k.data(), AppIndexKey::Time::offset, time);
    return k;
}

inline std::vector<uint8_t> List(const std::vector<std::string>& members, uint16_t notify = 0) {
    // Sized by the member count: three members take 3 * 13 + 17 = 56 bytes.
    std::vector<uint8_t> l(AppUserList::SizeFor(members.size()), 0);
    codec::put<AppUserList::Count>(l.data(), static_cast<uint32_t>(members.size()));
    codec::put<AppUserList::Notify>(l.data(), notify);
    for (size_t i = 0; i < members.size(); ++i) codec::put_text(l.data(), AppUserList::NameAt(i), 9, members[i]);
    return l;
}

inline std::string Owner(const Rec& r) { return codec::get_text<AppRecord::Owner>(r.data()); }

// One entry of a walk: the record number and the key it was found under.
struct Found {
    uint32_t number;
    std::string user;
    uint32_t date;
    int16_t time;
    bool operator==(const Found& o) const {
        return number == o.number && user == o.user && date == o.date && time == o.time;
    }
};

// Walks from key while the key's user stays user (at most limit steps),
// appointments, or tasks in a sort.
inline std::vector<Found> Walk(HAPPDB cal, const char* user, uint32_t date, int16_t time, int task_sort = -1,
                               size_t limit = 10000) {
    std::vector<Found> out;
    Key k = MakeKey(user, date, time);
    Rec r{};
    // k goes in as the place to start from and comes back as the key found, which the loop reads
    // and then hands on to the next step.
    uint32_t n = task_sort < 0 ? FIRST_APP(cal, r.data(), k.data()) : FIRST_TODO(cal, r.data(), k.data(), task_sort);
    while (n && out.size() < limit) {
        std::string u = codec::get_text<AppIndexKey::User>(k.data());
        // The index holds the keys of all users one after another, so another name ends the walk.
        // The comparison is exact: user must be spelt as in the key.
        if (u != user) break;
        out.push_back({n, u, codec::get<AppIndexKey::Date>(k.data()), codec::get_i16(k.data(), AppIndexKey::Time::offset)});
        n = task_sort < 0 ? NEXT_APP(cal, r.data(), k.data(), 1) : NEXT_TODO(cal, r.data(), k.data(), task_sort, 1);
    }
    return out;
}

inline std::vector<uint32_t> Numbers(const std::vector<Found>& f) {
    std::vector<uint32_t> n;
    for (const Found& x : f) n.push_back(x.number);
    return n;
}

// A group item as the time manager writes one: record without a key, its
// list, the record again, one key per member; all in one bracket.
inline uint32_t AddGroupApp(HAPPDB cal, Rec r, const std::vector<std::string>& members, const char* text = "") {
    // r is the function's own copy; the owner, kind and positions set in it do not reach the
    // caller's record.
    BEGIN_APPCHANGE(cal);
    codec::put_text<AppRecord::Owner>(r.data(), cvnappdb::kGroupOwner);
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
    uint32_t n = 0;
    // The text goes first because writing it puts its position into r, which ADD_APP then stores.
    // The 0 adds the record without a key, as its owner field names no real user.
    if (WRITE_APPNOTES(cal, r.data(), text) && (n = ADD_APP(cal, r.data(), 0))) {
        std::vector<uint8_t> l = List(members);
        WRITE_APPUSERLIST(cal, r.data(), l.data(), static_cast<uint32_t>(l.size()));
        // Writing the list has put the list's position into r after the record was stored, so the
        // record is written once more under the same number.
        WRITE_APP(cal, r.data(), n);
        for (const std::string& m : members) {
            // Each key is made from a copy that carries the member as owner; r keeps the group
            // owner.
            Rec k = r;
            codec::put_text<AppRecord::Owner>(k.data(), m);
            ADD_APPINDEXES(cal, k.data(), n);
        }
    }
    // The bracket is ended on both paths, also when the text or the record was refused and n is
    // still 0.
    return END_APPCHANGE(cal) ? n : 0;
}

// Deletes an item as the time manager does: text, member keys, list,
// record (with its owner key when it has no members).
inline bool DeleteApp(HAPPDB cal, uint32_t n) {
    Rec r{};
    // The record is read first, since the calls below find the text, the list and the keys by its
    // fields.
    if (!READ_APP(cal, r.data(), n)) return false;
    BEGIN_APPCHANGE(cal);
    DEL_APPNOTES(cal, r.data());
    uint8_t l[AppUserList::kMaxSize];
    size_t members = 0;
    if (SIZE_APPUSERLIST(cal, r.data()) && READ_APPUSERLIST(cal, r.data(), l, sizeof l)) {
        members = codec::get<AppUserList::Count>(l);
        for (size_t i = 0; i < members; ++i) {
            Rec k = r;
            // The key to remove is named by the record with the member's name in the owner field,
            // just as it was entered.
            codec::put_text(k.data(), AppRecord::Owner::offset, 9, codec::get_text(l, AppUserList::NameAt(i), 9));
            DEL_APPINDEXES(cal, k.data(), n);
        }
    }
    // The list goes after the loop, which takes the members' names from it.
    DEL_APPUSERLIST(cal, r.data());
    // Items with members never had a key under their owner, so 0 is passed for them; others lose
    // the owner's key along with the record.
    bool ok = DEL_APP(cal, n, members ? 0 : 1);
    return END_APPCHANGE(cal) && ok;
}

}  // namespace appdbtest
