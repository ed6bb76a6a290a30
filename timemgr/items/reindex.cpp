// Rebuilding a calendar's indexes (reindex.h).
#include "timemgr/items/reindex.h"

#include <cstring>
#include <vector>

#include "common/bytecodec.h"

namespace timemgr {

namespace {

using cvnappdb::AppIndexKey;
using cvnappdb::AppRecord;
using cvnappdb::AppUserList;
using cvnappdb::TaskRecord;
// Rebuilds the keys of a calendar by walking its records and entering one key for each holder.
// CalReindexCalendar opens the store and has Run::Side walk the appointments, then the tasks; Side
// hands each owned record to App or Task, which enter keys through Key. A group item's holders
// come from its member list, other items have their owner. One progress count runs over both
// sides, and the outcome decides whether REINDEX_CLOSE is told to keep the new indexes.
constexpr size_t kNameWidth = cvnappdb::kNameSize;

// Compares instead of subtracting, since a difference of two far-apart dates could overflow an
// int.
int Sign(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The name decides first; priority_first only swaps the two other parts. For one user, date 10
// with priority 2 comes before date 12 with priority 1 by date, but after it by priority.
int CompareKeys(const void* a, const void* b, bool priority_first) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    if (int c = cvnappdb::CompareNames(reinterpret_cast<const char*>(x), kNameWidth,
                                       reinterpret_cast<const char*>(y), kNameWidth))
        return c;
    const int d = Sign(codec::get_i32(x, AppIndexKey::Date::offset), codec::get_i32(y, AppIndexKey::Date::offset));
    const int t = Sign(codec::get_i16(x, AppIndexKey::Time::offset), codec::get_i16(y, AppIndexKey::Time::offset));
    if (priority_first) return t ? t : d;
    return d ? d : t;
}

bool IsGroupName(const char* name) {
    return cvnappdb::SameName(name, kNameWidth, cvnappdb::kGroupOwner, sizeof cvnappdb::kGroupOwner);
}

// A key of a holder's name (at most 8 characters), date and time word.
void MakeKey(uint8_t* key, const char* name, uint32_t date, int16_t time) {
    // Zeroing the whole key leaves no stray bytes behind a short name, and copying at most 8
    // characters keeps the NUL.
    std::memset(key, 0, AppIndexKey::kSize);
    std::memcpy(key, name, strnlen(name, kNameWidth - 1));
    codec::put_u32(key, AppIndexKey::Date::offset, date);
    codec::put_i16(key, AppIndexKey::Time::offset, time);
}

class Run {
public:
    Run(HAPPDB h, CalRunProgress& p, uint32_t total) : h_(h), p_(p), total_(total) {}

    // One side in file order; false when a key could not be entered or
    // the file does not walk as its count says.
    bool Side(bool tasks, bool* cancelled) {
        const uint32_t count = tasks ? COUNT_TODOS(h_) : COUNT_APPOINTMENTS(h_);
        uint8_t rec[AppRecord::kSize];
        uint32_t seen = 0;
        // Record number 0 both starts the walk and ends it; each call gets the number before and
        // returns the next.
        for (uint32_t a = REINDEX_RECORD(h_, tasks, 0, rec); a; a = REINDEX_RECORD(h_, tasks, a, rec)) {
            // More records than the count means the walk cannot be trusted to end, so it stops as
            // a failure.
            if (++seen > count) return false;
            ++done_;
            // Widened to 64 bits because done_ * 100 would overflow 32 bits from about 43 million
            // records. 30 of 120 gives 25.
            p_.Scale(total_ ? static_cast<int>(uint64_t{done_} * 100 / total_) : 0);
            // A record with an empty owner gets no key but still counts towards the progress.
            if (rec[AppRecord::Owner::offset] && !(tasks ? Task(rec, a) : App(rec, a))) return false;
            if (p_.Cancelled()) {
                *cancelled = true;
                // Cancelling is no failure: it returns true and is told apart by the flag alone.
                return true;
            }
        }
        return true;
    }

private:
    bool Key(bool tasks, int index, const char* name, uint32_t date, int16_t time, uint32_t a) {
        // Having nothing to enter counts as success, so such a name does not end the run.
        if (!*name || IsGroupName(name)) return true;  // no holder, or the group's own name
        uint8_t key[AppIndexKey::kSize];
        MakeKey(key, name, date, time);
        return REINDEX_ADDKEY(h_, tasks, index, key, a) != 0;
    }

    // The member names of a group item's list, when it reads and checks.
    std::vector<const char*> Members(bool tasks, const uint8_t* rec) {
        // The names point into list_, so they hold only until the next call of Members. An
        // unreadable or inconsistent list gives no names.
        std::vector<const char*> names;
        if (!codec::get<AppRecord::ListPos>(rec)) return names;
        const uint32_t size = tasks ? SIZE_TODOUSERLIST(h_, rec) : SIZE_APPUSERLIST(h_, rec);
        if (size < AppUserList::kFixed || size > AppUserList::kMaxSize) return names;
        list_.assign(size, 0);
        if (!(tasks ? READ_TODOUSERLIST(h_, rec, list_.data(), size) : READ_APPUSERLIST(h_, rec, list_.data(), size)))
            return names;
        const size_t n = codec::get<AppUserList::Count>(list_.data());
        // The stored count must fit the bytes read, or NameAt would lead past the buffer.
        if (n > AppUserList::kMaxMembers || AppUserList::SizeFor(n) > size) return names;
        for (size_t i = 0; i < n; ++i) {
            char* name = reinterpret_cast<char*>(list_.data() + AppUserList::NameAt(i));
            // Ends the name in place, so a field filled to its last byte cannot run into the next.
            name[kNameWidth - 1] = 0;
            names.push_back(name);
        }
        return names;
    }

    bool App(const uint8_t* rec, uint32_t a) {
        const uint16_t kind = codec::get<AppRecord::Kind>(rec);
        const char* owner = reinterpret_cast<const char*>(rec + AppRecord::Owner::offset);
        char name[kNameWidth] = {};
        std::memcpy(name, owner, kNameWidth - 1);
        const uint32_t date = codec::get<AppRecord::Date>(rec);
        const int16_t start = codec::get_i16(rec, AppRecord::Start::offset);
        const bool alarm = codec::get<AppRecord::Flags>(rec) & cvnappdb::kFlagAlarm;
        // Tested before the group bit, so a repeating item gets a single key under its owner at
        // day 0, time 0, and skips the alarm step.
        if (kind & cvnappdb::kItemRepeating) return Key(false, 0, name, 0, 0, a);
        if (!(kind & cvnappdb::kItemGroup)) {
            if (!Key(false, 0, name, date, start, a)) return false;
        } else {
            std::vector<const char*> members = Members(false, rec);
            // A group item without a usable list gets neither key nor alarm, yet the run goes on.
            if (members.empty()) return true;
            for (const char* m : members)
                if (!Key(false, 0, m, date, start, a)) return false;
        }
        // The store enters the alarm under every key holder at once.
        return !alarm || ADD_APPALARM(h_, rec, a) != 0;
    }

    bool Task(const uint8_t* rec, uint32_t a) {
        const uint16_t kind = codec::get<TaskRecord::Kind>(rec);
        const uint32_t due = codec::get<TaskRecord::Due>(rec);
        // The priority is cut out of the flags word and stored as the key's time word, which index
        // 1 sorts by before the date.
        const auto priority = static_cast<int16_t>(codec::get<TaskRecord::Flags>(rec) & cvnappdb::kFlagPriority);
        std::vector<const char*> holders;
        // Declared outside the branch because holders keeps a pointer to it until the loop below
        // is done.
        char owner[kNameWidth] = {};
        if (kind & cvnappdb::kItemGroup) {
            holders = Members(true, rec);
        } else {
            std::memcpy(owner, rec + TaskRecord::Owner::offset, kNameWidth - 1);
            holders.push_back(owner);
        }
        // Both task indexes hold every holder's key.
        for (const char* h : holders)
            if (!Key(true, 0, h, due, priority, a) || !Key(true, 1, h, due, priority, a)) return false;
        return true;
    }

    HAPPDB h_;
    CalRunProgress& p_;
    uint32_t total_;
    // Not reset between the two sides, so the percentage climbs once over the total of both.
    uint32_t done_ = 0;
    std::vector<uint8_t> list_;
};

}  // namespace

// The store calls these three during the run, so they carry its C linkage and calling convention.
extern "C" int CVNAPPDB_CALL CalCompareAppKeys(const void* a, const void* b) { return CompareKeys(a, b, false); }
extern "C" int CVNAPPDB_CALL CalCompareTaskKeysByDate(const void* a, const void* b) { return CompareKeys(a, b, false); }
extern "C" int CVNAPPDB_CALL CalCompareTaskKeysByPriority(const void* a, const void* b) {
    return CompareKeys(a, b, true);
}

CalRunResult CalReindexCalendar(const std::string& base, CalRunProgress& progress) {
    HAPPDB h = base.empty() ? 0
                            : REINDEX_OPEN(base.c_str(), "", CalCompareAppKeys, CalCompareTaskKeysByDate,
                                           CalCompareTaskKeysByPriority);
    if (!h) return CalRunResult::kOpenFailed;
    Run run(h, progress, COUNT_TODOS(h) + COUNT_APPOINTMENTS(h));
    bool cancelled = false;
    progress.Phase(kReindexAppsText);
    bool ok = run.Side(false, &cancelled);
    // The tasks are walked only when the appointments went through and the calendar's task side is
    // open.
    if (ok && !cancelled && ISTODOOPEN(h)) {
        progress.Phase(kReindexTasksText);
        ok = run.Side(true, &cancelled);
    }
    const bool keep = ok && !cancelled;
    // Runs on every path once the open has succeeded; 0 tells the store to drop the new files.
    const bool placed = REINDEX_CLOSE(h, keep ? 1 : 0) != 0;
    // Side leaves ok true on a cancel, so a failed run is never reported as cancelled. Done needs
    // both a full run and a successful close.
    if (cancelled && ok) return CalRunResult::kCancelled;
    return keep && placed ? CalRunResult::kDone : CalRunResult::kFailed;
}

}  // namespace timemgr
