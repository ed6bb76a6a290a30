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

}  // namespace conv
