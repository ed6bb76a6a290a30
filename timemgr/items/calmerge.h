// Merging one calendar into another, and copying a calendar's nine files.
// Window-free.
//
// Identity: an item of the source is found again in the target under the
// same index key (user, date, time or priority) with the same date, for
// appointments the same start, the same owner (case ignored) and the same
// identifier; a copy keeps the source's identifier, so a second merge
// finds it. Notes for the day (start -1) match the notes of the same key,
// date and owner whatever their identifier, and are joined: the target's
// text, two line feeds, the source's text, unless the target already
// holds that text, and never over 30000 bytes with the NUL.
//
// Passes: appointments first by date (from the merge-from day, at least
// day 1), then the repeating ones under their keys (owner, 0, 0); tasks
// by (user, completion date, priority). An item found under several keys
// (a group item under each member) is merged once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// A target item that an incoming one replaced: the old record (already
// removed) and the new one, so that what points at the old record (the
// link to a contact) can follow.
struct MergeReplaced {
    bool task = false;
    AppImage oldRecord{};
    uint32_t oldNumber = 0;
    AppImage newRecord{};
    uint32_t newNumber = 0;
};
using MergeReplacedHook = std::function<void(const MergeReplaced&)>;

struct MergeCounts {
    uint32_t added = 0;     // copies stored (replacements included)
    uint32_t replaced = 0;  // target items an incoming one replaced
    uint32_t kept = 0;      // matches where the target's item stayed
    uint32_t joined = 0;    // notes for the day joined
    uint32_t failed = 0;    // items the store refused
};

// Merges the source's appointments (and notes for the day) or tasks into
// the target as the options say; user is the current user.
MergeCounts CalMergeApps(HAPPDB target, HAPPDB source, const MergeOptions& o, const std::string& user,
                         const MergeReplacedHook& replaced = {});
MergeCounts CalMergeTasks(HAPPDB target, HAPPDB source, const MergeOptions& o, const std::string& user,
                          const MergeReplacedHook& replaced = {});

// The notes of the day joined as above; `target` back when nothing is to
// be added or the joined text would not fit.
std::string MergeJoinNotes(const std::string& target, const std::string& source);

// Whether two names are one calendar: their base names' full paths
// compared without regard to case.
bool CalSameCalendar(const std::string& a, const std::string& b);

// Removes an item with its text, member list and every key it has.
bool ItemRemoveStored(HAPPDB calendar, bool task, uint32_t number, const AppImage& record);

// Copies the nine files of the source calendar over the destination's
// (both names cut to their base names). Every source file must be there;
// the copies are made under the source's write lock into temporary names
// beside the destination and put in place only when all nine stand, so a
// failure leaves the destination as it was. status is told each file's
// destination name. False on any failure.
enum class CalCopyResult { kOk, kMissingSource, kCannotOpenSource, kCopyFailed, kReplaceFailed };
CalCopyResult CalCopyCalendar(const std::string& destination, const std::string& source,
                              const std::function<void(const std::string&)>& status);
inline constexpr const char* kCalendarExtensions[9] = {".APP", ".ADT", ".ADM", ".AIX", ".TDO",
                                                       ".TDT", ".TDM", ".TIX", ".ATP"};

}  // namespace timemgr
