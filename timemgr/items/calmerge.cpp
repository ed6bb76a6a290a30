// Calendar merge and copy (calmerge.h holds the rules).
#include "timemgr/items/calmerge.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "timemgr/items/calname.h"
#include "timemgr/items/clipfile.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

using cvnappdb::AppIndexKey;
namespace fs = std::filesystem;

// Compares two 9-byte name fields through SameName with both widths given, so neither field
// depends on a terminator. It serves the user part of an index key and the owner field of a record
// alike.
bool SameText9(const uint8_t* a, const uint8_t* b) {
    return cvnappdb::SameName(reinterpret_cast<const char*>(a), 9, reinterpret_cast<const char*>(b), 9);
}
bool SameUser(const std::string& user, const uint8_t* key) {
    return cvnappdb::SameName(user.c_str(), user.size(), reinterpret_cast<const char*>(key), AppIndexKey::User::width);
}
// For tasks the Time slot of the key carries the priority, so the same three comparisons fit both
// indexes.
bool SameKey(const uint8_t* a, const uint8_t* b) {
    return SameText9(a, b) && codec::get<AppIndexKey::Date>(a) == codec::get<AppIndexKey::Date>(b) &&
           codec::get<AppIndexKey::Time>(a) == codec::get<AppIndexKey::Time>(b);
}
// A negative start marks a note for the day; the other code here tests for `< 0`.
int16_t Start(const uint8_t* r) { return codec::get_i16(r, AppRecord::Start::offset); }

std::string ReadText(HAPPDB cal, bool task, const uint8_t* record) {
    // Text position 0 means that the item has no text, so the store isn't asked.
    if (!codec::get<AppRecord::TextPos>(record)) return {};
    std::vector<char> buf(cvnappdb::kTextMax, 0);
    if (!(task ? READ_TODONOTES(cal, record, buf.data()) : READ_APPNOTES(cal, record, buf.data()))) return {};
    buf.back() = 0;
    return buf.data();
}

// The member list; empty for none; *bad when it is there and does not check.
std::vector<uint8_t> ReadList(HAPPDB cal, bool task, const uint8_t* record, bool* bad) {
    *bad = false;
    const uint32_t size = task ? SIZE_TODOUSERLIST(cal, record) : SIZE_APPUSERLIST(cal, record);
    if (!size) return {};
    // A size above kMaxSize leaves the vector empty, and the test below then marks the list as bad
    // before anything is read.
    std::vector<uint8_t> list(size <= AppUserList::kMaxSize ? size : 0);
    if (list.empty() ||
        !(task ? READ_TODOUSERLIST(cal, record, list.data(), size) : READ_APPUSERLIST(cal, record, list.data(), size)) ||
        !ItemListValid(list)) {
        *bad = true;
        // An empty result alone doesn't tell "no list" from "bad list"; callers must look at *bad,
        // since an item with a bad list must be neither copied nor removed.
        return {};
    }
    return list;
}

// The filters of the options, notes for the day counted as appointments.
bool Wanted(const uint8_t* r, bool task, const MergeOptions& o) {
    const uint16_t kind = static_cast<uint16_t>(codec::get<AppRecord::Kind>(r));
    const uint16_t flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(r));
    if ((kind & cvnappdb::kItemGroup) && !o.MergeGroup) return false;
    // The repeating and notes filters apply to appointments only; tasks pass both whatever those
    // bits and the start hold.
    if (!task && (kind & cvnappdb::kItemRepeating) && !o.MergeRepeating) return false;
    if ((flags & cvnappdb::kFlagDelegated) && !o.MergeDelegated) return false;
    if ((flags & cvnappdb::kFlagComplete) && !o.MergeComplete) return false;
    // Together with the line above, this puts an item under exactly one of the two switches, so
    // with both off nothing is merged.
    if (!(flags & cvnappdb::kFlagComplete) && !o.MergeIncomplete) return false;
    if ((flags & cvnappdb::kFlagCancelled) && !o.MergeCancelled) return false;
    if (!task && Start(r) < 0 && !o.MergeNotes) return false;
    return true;
}

// Carries items one at a time from source to target for the walks of CalMergeApps and
// CalMergeTasks. Merge filters an item, looks for its counterpart with FindMatch, then joins,
// keeps, replaces or adds. The set of handled numbers and the counts last as long as the object,
// so the two appointment passes must share one Merger. Since the set holds bare record numbers,
// one Merger serves either appointments or tasks of one source, not both.
class Merger {
public:
    Merger(HAPPDB target, HAPPDB source, bool task, const MergeOptions& o, const MergeReplacedHook& hook)
        : target_(target), source_(source), task_(task), o_(o), hook_(hook) {}

    void Merge(uint32_t number, const uint8_t* record, const uint8_t* key) {
        // The number is recorded before the filters run, so an item met again under another
        // member's key is dropped at once, whether it was merged or filtered out the first time.
        if (!done_.insert(number).second || !Wanted(record, task_, o_)) return;
        AppImage found{};
        // 0 means no match, and `found` has meaning only when the number isn't 0.
        const uint32_t match = FindMatch(record, key, &found);
        const bool notes = !task_ && Start(record) < 0;
        // Notes are joined before MergePrecedence is looked at, so that option has no effect on
        // notes that have a counterpart.
        if (match && notes) {
            JoinNotes(record, found, match);
            return;
        }
        if (match && o_.MergePrecedence) {
            ++counts_.kept;
            return;
        }
        AppImage copy{};
        std::memcpy(copy.data(), record, AppRecord::kSize);
        bool bad = false;
        const std::vector<uint8_t> list = ReadList(source_, task_, record, &bad);
        // The copy is stored before the item it replaces goes, in one
        // change: a failure leaves the target's item as it was.
        if (bad || !BEGIN_APPCHANGE(target_)) {
            ++counts_.failed;
            return;
        }
        uint32_t added = ItemStoreCopy(target_, task_, copy, ReadText(source_, task_, record), list);
        // A failed removal of the old item turns the whole replacement into a failure, so neither
        // the counts nor the hook report it.
        if (added && match && !ItemRemoveStored(target_, task_, match, found)) added = 0;
        // END_APPCHANGE stands first in the test so that the change is closed even when nothing
        // was stored.
        if (!END_APPCHANGE(target_) || !added) {
            ++counts_.failed;
            return;
        }
        ++counts_.added;
        // A replacement counts twice: three new items and two replacements give added 5 and
        // replaced 2.
        if (match) {
            ++counts_.replaced;
            // The hook runs after the change has ended successfully, so whatever follows the item
            // to its new number refers to a stored record.
            if (hook_) {
                MergeReplaced m;
                m.task = task_;
                m.oldRecord = found;
                m.oldNumber = match;
                (task_ ? READ_TODO : READ_APP)(target_, m.newRecord.data(), added);
                m.newNumber = added;
                hook_(m);
            }
        }
    }

    MergeCounts counts() const { return counts_; }

private:
    // The target item under the source's key that is the same item.
    uint32_t FindMatch(const uint8_t* record, const uint8_t* key, AppImage* found) {
        // The walk gets its own copy of the key, while the range test compares with the untouched
        // original.
        WalkKey k{};
        std::memcpy(k.data(), key, k.size());
        const bool notes = !task_ && Start(record) < 0;
        uint32_t match = 0;
        ItemWalk(
            target_, task_ ? WalkOrder::kTasksByDate : WalkOrder::kAppointments, found->data(), k.data(),
            [&](const uint8_t*, const uint8_t* got) { return SameKey(got, key); },
            [&](uint32_t n, const uint8_t* r, const uint8_t*) {
                // The record's date is compared although the key has one too, because repeating
                // items lie under (owner, 0, 0): two of them dated 100 and 200 share a key and
                // differ only here. The owner is compared for a similar reason, as a group item
                // lies under its members' names. Start is skipped for tasks and the identifier for
                // notes.
                const bool same = codec::get<AppRecord::Date>(r) == codec::get<AppRecord::Date>(record) &&
                                  SameText9(r + AppRecord::Owner::offset, record + AppRecord::Owner::offset) &&
                                  (task_ || Start(r) == Start(record)) &&
                                  (notes || codec::get<AppRecord::Id>(r) == codec::get<AppRecord::Id>(record));
                if (same) match = n;
                // Returning false ends the walk on the match, which leaves its record in `found`
                // for the caller.
                return !same;
            });
        return match;
    }

    void JoinNotes(const uint8_t* record, AppImage& found, uint32_t number) {
        const std::string mine = ReadText(target_, false, found.data());
        const std::string joined = MergeJoinNotes(mine, ReadText(source_, false, record));
        // Equal text covers three cases of MergeJoinNotes: no source text, source text already
        // present, and a result too long to store. The target is not written in any of them.
        if (joined == mine) {
            ++counts_.kept;
            return;
        }
        // The text is stored anew: the old one goes, then the record points
        // at the new one, in one change.
        bool ok = BEGIN_APPCHANGE(target_) != 0;
        // The old text is deleted while the record still holds its position; the position is
        // cleared only afterwards.
        if (ok && codec::get<AppRecord::TextPos>(found.data())) ok = DEL_APPNOTES(target_, found.data()) != 0;
        codec::put<AppRecord::TextPos>(found.data(), 0);
        // The record is written last, so that it is saved with the position of the new text.
        ok = ok && WRITE_APPNOTES(target_, found.data(), joined.c_str()) && WRITE_APP(target_, found.data(), number);
        const bool committed = END_APPCHANGE(target_) != 0;
        if (ok && committed) ++counts_.joined;
        else ++counts_.failed;
    }

    HAPPDB target_, source_;
    bool task_;
    // Both are references and must outlive the Merger. A defaulted hook is a temporary that lives
    // until the caller's full expression ends, which covers the merge.
    const MergeOptions& o_;
    const MergeReplacedHook& hook_;
    std::set<uint32_t> done_;
    MergeCounts counts_;
};

}  // namespace

std::string MergeJoinNotes(const std::string& target, const std::string& source) {
    // The search is for a substring, so a second merge of the same notes adds nothing; likewise
    // "Lunch" is not added to "Lunch at 12".
    if (source.empty() || target.find(source) != std::string::npos) return target;
    std::string joined = target.empty() ? source : target + "\n\n" + source;
    // The 1 is for the NUL. "Lunch" and "Call bank" join to 5 + 2 + 9 = 16 characters and need 17
    // bytes. A text that would not fit is left out whole, not cut.
    if (joined.size() + 1 > cvnappdb::kTextMax) return target;
    return joined;
}

MergeCounts CalMergeApps(HAPPDB target, HAPPDB source, const MergeOptions& o, const std::string& user,
                         const MergeReplacedHook& replaced) {
    Merger m(target, source, false, o, replaced);
    const std::string who = o.MergeUsers ? std::string() : user;
    // With MergeUsers every key is in range and the walk covers the other users too; otherwise it
    // is held to the keys of the current user.
    auto inRange = [&](const uint8_t*, const uint8_t* k) { return o.MergeUsers || SameUser(user, k); };
    AppImage r{};
    // Day 0 is kept for the keys of repeating items, so a merge-from day of 0 becomes 1. Time -1
    // lets the walk begin at the notes of the first day, which sort before its timed appointments.
    WalkKey key = AppWalkKey(who.c_str(), o.MergeFrom ? o.MergeFrom : 1, -1);
    ItemWalk(source, WalkOrder::kAppointments, r.data(), key.data(), inRange,
                [&](uint32_t n, const uint8_t* rec, const uint8_t* k) {
                    // Repeating items come from the second pass.
                    if (codec::get<AppIndexKey::Date>(k) != 0) m.Merge(n, rec, k);
                    return true;
                });
    if (o.MergeRepeating) {
        key = AppWalkKey(who.c_str(), 0, 0);
        // With MergeUsers the (owner, 0, 0) keys lie scattered between the users' dated keys, so
        // the walk goes on past keys that don't qualify instead of stopping at the first.
        ItemWalk(source, WalkOrder::kAppointments, r.data(), key.data(), inRange,
                    [&](uint32_t n, const uint8_t* rec, const uint8_t* k) {
                        if ((codec::get<AppRecord::Kind>(rec) & cvnappdb::kItemRepeating) &&
                            codec::get<AppIndexKey::Date>(k) == 0 && codec::get_i16(k, AppIndexKey::Time::offset) == 0)
                            m.Merge(n, rec, k);
                        return true;
                    });
    }
    return m.counts();
}

MergeCounts CalMergeTasks(HAPPDB target, HAPPDB source, const MergeOptions& o, const std::string& user,
                          const MergeReplacedHook& replaced) {
    Merger m(target, source, true, o, replaced);
    AppImage r{};
    // Tasks have no reserved day 0, so the merge-from day is passed on unchanged and needs no
    // second pass.
    WalkKey key = AppWalkKey(o.MergeUsers ? "" : user.c_str(), o.MergeFrom, 0);
    ItemWalk(
        source, WalkOrder::kTasksByDate, r.data(), key.data(),
        [&](const uint8_t*, const uint8_t* k) { return o.MergeUsers || SameUser(user, k); },
        [&](uint32_t n, const uint8_t* rec, const uint8_t* k) {
            m.Merge(n, rec, k);
            return true;
        });
    return m.counts();
}

// Removes an item in the order keys, member list, text, record, because the earlier steps need the
// positions and fields the record holds. A failed step skips the rest. Merge calls this inside its
// own open change, so the BEGIN and END here are nested there.
bool ItemRemoveStored(HAPPDB calendar, bool task, uint32_t number, const AppImage& record) {
    AppImage r = record;
    const uint16_t kind = static_cast<uint16_t>(codec::get<AppRecord::Kind>(r.data()));
    bool bad = false;
    const std::vector<uint8_t> list = ReadList(calendar, task, r.data(), &bad);
    // A group item without a member list is treated as having no member keys.
    const bool group = (kind & cvnappdb::kItemGroup) && !list.empty();
    const bool repeating = !task && (kind & cvnappdb::kItemRepeating);
    if (bad || !BEGIN_APPCHANGE(calendar)) return false;
    bool ok = true;
    if (group) {
        const uint32_t count = codec::get<AppUserList::Count>(list.data());
        for (uint32_t i = 0; ok && i < count; ++i) {
            AppImage k = r;
            // The index key is built from the record's fields, so each member's key is reached by
            // putting that name in the owner field of a scratch copy. A list of three names gives
            // three deletions for the same number.
            codec::put_text<AppRecord::Owner>(k.data(), codec::get_text(list.data(), AppUserList::NameAt(i), 9));
            ok = task ? DEL_TODOINDEXES(calendar, k.data(), number) : DEL_APPINDEXES(calendar, k.data(), number);
        }
    } else if (repeating) {
        AppImage k = r;
        // Date and start 0 rebuild the (owner, 0, 0) key under which a repeating item is filed;
        // the real record `r` keeps its own values.
        codec::put<AppRecord::Date>(k.data(), 0);
        codec::put<AppRecord::Start>(k.data(), 0);
        ok = DEL_APPINDEXES(calendar, k.data(), number) != 0;
    }
    if (ok && codec::get<AppRecord::ListPos>(r.data()))
        ok = task ? DEL_TODOUSERLIST(calendar, r.data()) : DEL_APPUSERLIST(calendar, r.data());
    if (ok && codec::get<AppRecord::TextPos>(r.data()))
        ok = task ? DEL_TODONOTES(calendar, r.data()) : DEL_APPNOTES(calendar, r.data());
    // 1 leaves the ordinary owner key to the record's deletion; for group and repeating items the
    // keys were removed above, so 0 is passed.
    const int ownerKey = group || repeating ? 0 : 1;
    if (ok) ok = task ? DEL_TODO(calendar, number, ownerKey) : DEL_APP(calendar, number, ownerKey);
    // The change is ended even after a failed step, since BEGIN_APPCHANGE succeeded.
    const bool committed = END_APPCHANGE(calendar) != 0;
    return ok && committed;
}

bool CalSameCalendar(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Relative names are resolved against the current directory, and "." and ".." are folded as
    // text. If that fails, the base name itself is compared.
    std::string x = fs::absolute(fs::path(CalBaseName(a)), ec).lexically_normal().string();
    if (ec) x = CalBaseName(a);
    std::string y = fs::absolute(fs::path(CalBaseName(b)), ec).lexically_normal().string();
    if (ec) y = CalBaseName(b);
    auto norm = [](std::string s) {
        for (char& c : s) {
            // Only the letters a to z are folded. With both steps, "c:/cal/work" and "C:\CAL\Work"
            // become "C:\CAL\WORK".
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (c == '/') c = '\\';
        }
        return s;
    };
    return norm(x) == norm(y);
}

namespace {

bool CopyOne(const fs::path& from, const fs::path& to) {
    std::FILE* in = std::fopen(from.string().c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to.string().c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buf(32768);
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buf.data(), 1, buf.size(), in);
        if (n == 0) {
            // A read of 0 bytes means either the end or an error, and only ferror tells them
            // apart.
            ok = !std::ferror(in);
            break;
        }
        if (std::fwrite(buf.data(), 1, n, out) != n) {
            ok = false;
            break;
        }
    }
    std::fclose(in);
    // fclose writes out what is still buffered, so its failure also fails the copy. It stands
    // first so that the file is closed even when ok is already false.
    return std::fclose(out) == 0 && ok;
}

void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

CalCopyResult CalCopyCalendar(const std::string& destination, const std::string& source,
                              const std::function<void(const std::string&)>& status) {
    const std::string to = CalBaseName(destination), from = CalBaseName(source);
    for (const char* ext : kCalendarExtensions)
        if (!fs::is_regular_file(from + ext)) return CalCopyResult::kMissingSource;
    // Held open with its write lock taken, the source changes in no other
    // handle while it is copied.
    const HAPPDB held = OPEN_APPOINT(from.c_str(), "", "", 0);
    if (!held || !BEGIN_APPCHANGE(held)) {
        // OPEN_APPOINT may have succeeded with only the lock refused, and the handle must then
        // still be closed.
        if (held) CLOSE_APPOINT(held);
        return CalCopyResult::kCannotOpenSource;
    }
    bool ok = true;
    size_t copied = 0;
    for (; ok && copied < 9; ++copied) {
        const std::string ext = kCalendarExtensions[copied];
        if (status) status(to + ext);
        ok = CopyOne(from + ext, to + ext + "~");
    }
    END_APPCHANGE(held);
    CLOSE_APPOINT(held);
    if (!ok) {
        // The loop counts the file that failed as well: if the third copy fails, copied is 3 and
        // its partial "~" file is removed with the first two.
        for (size_t i = 0; i < copied; ++i) RemoveQuietly(to + kCalendarExtensions[i] + "~");
        return CalCopyResult::kCopyFailed;
    }
    // The old files step aside (with a journal of theirs, which belongs
    // to them) and the copies take their names; a failure puts them back.
    std::vector<std::string> names(kCalendarExtensions, kCalendarExtensions + 9);
    // The journal is the tenth name. It is only moved aside, since no copy of it was made.
    names.push_back(".JNL");
    std::vector<bool> aside(names.size(), false);
    size_t placed = 0;
    std::error_code ec;
    for (; placed < names.size(); ++placed) {
        const std::string name = to + names[placed];
        if (fs::exists(name, ec)) {
            // "-" marks an old file set aside and "~" a new copy not yet placed. The old file must
            // move first to free the name.
            fs::rename(name, name + "-", ec);
            if (ec) break;
            aside[placed] = true;
        }
        if (placed < 9) {
            fs::rename(name + "~", name, ec);
            if (ec) break;
        }
    }
    // The loop stopped at the index that failed. If placing the copy of file 4 failed, files 0 to
    // 3 give their names back to "~" and the old files 0 to 4 return from "-". File 4 is included
    // because its old file may already be aside.
    if (placed < names.size()) {
        for (size_t i = 0; i <= placed && i < names.size(); ++i) {
            const std::string name = to + names[i];
            if (i < 9 && i < placed) {
                // Each step has its own error code, so one failed rename doesn't stop the others
                // from being tried.
                std::error_code e2;
                fs::rename(name, name + "~", e2);
            }
            if (aside[i]) {
                std::error_code e2;
                fs::rename(name + "-", name, e2);
            }
        }
        for (size_t i = 0; i < 9; ++i) RemoveQuietly(to + kCalendarExtensions[i] + "~");
        return CalCopyResult::kReplaceFailed;
    }
    // The old files go only after every name has been placed; until then they are what the
    // rollback restores.
    for (size_t i = 0; i < names.size(); ++i)
        if (aside[i]) RemoveQuietly(to + names[i] + "-");
    return CalCopyResult::kOk;
}

}  // namespace timemgr
