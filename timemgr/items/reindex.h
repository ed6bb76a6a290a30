// The rebuild of a calendar's two index files from its record files, run
// through the store's re-index opening (REINDEX_OPEN): the keys of each
// record in file order, the alarm entries through ADD_APPALARM. The new
// files replace the old ones only when the run ends; Cancel or a failure
// keeps the old ones. Window-free: the progress is the caller's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cvnappdb.h"

namespace timemgr {

// What a long run over a calendar reports and asks while it goes.
class CalRunProgress {
public:
    virtual ~CalRunProgress() = default;
    virtual void Phase(unsigned text_id) = 0;  // the text of the phase now running
    virtual void Scale(int percent) = 0;
    virtual bool Cancelled() = 0;  // asked once per record
};

enum class CalRunResult { kDone, kCancelled, kOpenFailed, kFailed };

// Texts of the phases.
constexpr unsigned kReindexAppsText = 2325, kReindexTasksText = 2326;

// Key order of both indexes of .AIX and index 0 of .TIX (user without
// regard to case, then date and time as signed numbers), and of index 1 of
// .TIX (user, priority, date). -1, 0 or 1.
extern "C" int CVNAPPDB_CALL CalCompareAppKeys(const void* a, const void* b);
extern "C" int CVNAPPDB_CALL CalCompareTaskKeysByDate(const void* a, const void* b);
extern "C" int CVNAPPDB_CALL CalCompareTaskKeysByPriority(const void* a, const void* b);

// Rebuilds both index files of the calendar at base (a base name).
CalRunResult CalReindexCalendar(const std::string& base, CalRunProgress& progress);

}  // namespace timemgr
