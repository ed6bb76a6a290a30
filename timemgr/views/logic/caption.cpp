// Calendar window captions (caption.h).
#include "timemgr/views/logic/caption.h"

namespace timemgr {

// Builds calendar captions from a path, a user name and the docking state by string work alone.
std::string CalFileTitleOf(const std::string& path) {
    // The colon counts as a separator, so "A:team.cal" gives "team". Only the last extension goes:
    // "team.old.cal" gives "team.old".
    size_t cut = path.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string CalCaptionOf(const std::string& user, const std::string& title, int docking, int dock_status,
                         const CaptionTexts& texts) {
    const std::string& shown = title.empty() ? texts.untitled : title;
    std::string caption = user.empty() ? shown : user + ": " + shown;
    if (docking) {
        // Any other status adds nothing.
        if (dock_status == 1) caption += texts.docked;
        else if (dock_status == -1) caption += texts.undocked;
    }
    return caption;
}

}  // namespace timemgr
