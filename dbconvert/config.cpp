// The installation's configuration; see dbconvert/config.h.
#include "dbconvert/config.h"

#include "dbconvert/paths.h"
#include "dbconvert/tui/datetext.h"
#include "store/file.h"

namespace conv {

namespace {
using L = installset::Layout;

void config_failed(Conv& c, const char* reason) { ConvError(c, "%s, I don't know where to put databases", reason); }
}  // namespace

bool ConvReadConfig(Conv& c, const std::string& name) {
    store::StoreFile f = store::StoreFileOpenShared(c.programDir + name + ".SET", store::kOpenRead, false);
    if (!f.is_open()) return false;
    installset::Record record{};
    if (!store::StoreFileReadBlock(f, record.data(), record.size())) return false;
    c.config = record;
    return true;
}

void ConvTakeDateSettings(Conv& c) { c.tui.dates = tui::DateSettingsFromConfig(c.config); }

bool ConvCheckConfig(Conv& c) {
    if (c.programDir.empty()) {
        config_failed(c, "Can't find Corvane 6");
        return false;
    }
    if (!ConvReadConfig(c, "CORVANE")) {
        config_failed(c, "Can't read configuration");
        return false;
    }
    ConvTakeDateSettings(c);
    // A directory as long as its whole field has no NUL: not a path.
    const std::string field(reinterpret_cast<const char*>(c.config.data()) + L::DatabaseDir::offset,
                            L::DatabaseDir::width);
    const size_t nul = field.find('\0');
    std::string dir = field.substr(0, nul);
    bool legal = nul != std::string::npos && PathExpandDir(c, dir);
    if (legal) {
        // A bare drive (a root cut by its separator) or a directory that is there.
        const std::string cut = dir.substr(0, dir.empty() ? 0 : dir.size() - 1);
        legal = (cut.size() == 2 && PathDrive(cut) != 0) || (!cut.empty() && FileExists(c, cut));
    }
    if (!legal) {
        config_failed(c, "Illegal path in configuration");
        return false;
    }
    c.destDir = dir;
    return true;
}

}  // namespace conv
