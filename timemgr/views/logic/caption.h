// The caption of a calendar window and the title of a calendar file,
// window-free.
#pragma once

#include <string>

namespace timemgr {

// A calendar's title: its file name without drive, folder and extension.
std::string CalFileTitleOf(const std::string& path);

struct CaptionTexts {
    std::string untitled = "<untitled>";  // no calendar
    std::string docked = " (Docked)";
    std::string undocked = " (Undocked)";
};
// "<user>: <title>", or the title alone without a user; with docking in
// use (docking nonzero) the workstation's state after it: status 1
// docked, -1 undocked.
std::string CalCaptionOf(const std::string& user, const std::string& title, int docking, int dock_status,
                         const CaptionTexts& texts);

}  // namespace timemgr
