// The converter's state for one run: what it works with (the text screen,
// the store's environment, the record manager, the file system) and what
// lives for the whole run (directories, the record manager's started flag,
// the critical-error flag, the drive table, the set body of the database
// being converted). Every routine of the converter takes it first; nothing
// lives in statics.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/installset.h"
#include "dbconvert/fs.h"
#include "dbconvert/recmgr/recmgr.h"
#include "dbconvert/tui/tui.h"
#include "store/env.h"
#include "store/setlayout.h"

namespace conv {

// The longest path the converter handles, as Windows allows (MAX_PATH less
// its NUL). A longer one is refused, never cut.
constexpr size_t kPathMax = 259;

// The progress window of one conversion (ConvProgress).
struct ConvProgressState {
    uint8_t* savedScreen = nullptr;
    int record = 0;
    std::string text;
    bool notes = false;
    bool keywords = false;
};

// How one database of a batch ended, for the report after the batch.
struct ConvOutcome {
    enum Kind { kConverted, kCancelled, kFailed };
    Kind kind = kFailed;
    std::string source;  // the old database's base name
    std::string dest;    // converted: the new database's base name
    int records = 0;     // converted, cancelled: the prospects converted
    std::string why;     // failed: the reason
    std::string detail;  // failed: a line more on it (how short of room)
};

struct Conv {
    Conv(tui::Tui& tui_, store::StoreEnv& env_, recmgr::RecordManager& recmgr_, ConvFs& fs_)
        : tui(tui_), env(env_), recmgr(recmgr_), fs(fs_) {}
    Conv(const Conv&) = delete;
    Conv& operator=(const Conv&) = delete;

    tui::Tui& tui;
    store::StoreEnv& env;  // its builtin_key keys every store the converter writes
    recmgr::RecordManager& recmgr;
    ConvFs& fs;

    std::string programDir;  // ends in a separator, or empty
    std::string destDir;     // ends in a separator
    bool recmgrStarted = false;
    bool criticalError = false;
    std::array<uint16_t, kDrives> drives{};
    int driveCount = 0;

    installset::Record config{};  // CORVANE.SET as read at start-up
    // The first write of the running conversion that failed (empty: none);
    // the conversion then stops and removes what it wrote.
    std::string writeFailure;
    std::vector<ConvOutcome> outcomes;  // of the batch so far
    std::array<uint8_t, store::SetFileBody::kSize> setBody{};
    ConvProgressState progress;
};

// Sets the key the stores are keyed with and the menu file holds (the
// installation's sStoreKey; empty: the built-in default). False, and the
// key unchanged, for a key of more than 15 characters.
bool ConvSetStoreKey(Conv& c, std::string_view key);

// Shows a message of the converter in the error box and waits for Ok; a
// final newline of the text is not shown.
void ConvError(Conv& c, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Notes that a write of the running conversion failed, and why; the first
// reason is kept. Nothing is shown: the conversion says it when it stops.
void ConvWriteFailed(Conv& c, const char* why);

}  // namespace conv
