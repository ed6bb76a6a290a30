// The converter's run from start to end (ConvMain): it finds the
// installation (the folder of the contact program ZCONTACT.EXE, searched in
// the current directory, the converter's own directory and along PATH),
// reads the options of CVN6FLAGS and the command line, prepares the screen,
// shows the title screen and the banner, checks the configuration and the
// store key, starts the record manager and runs the selection loop; then
// it stops the record manager and leaves the screen cleared with the
// cursor shown.
//
// Options (either case, each after a "/"): C, B, L load colour set 0, 1
// or 2 at once; M, G, V force the display (monochrome, CGA, EGA/VGA); ?
// writes the option list to the standard error stream and ends the run at
// once. Other characters are skipped, other letters ignored; a later
// option of a kind overrides an earlier one.
//
// Exit codes: 0 after "/?" and after a run the user ended; 1 when the run
// could not start (no installation or console, the configuration, the
// store key, the record manager, no memory for the lists).
#pragma once

#include <string>
#include <vector>

#include "dbconvert/conv.h"

namespace conv {

inline constexpr char kInstallationProgram[] = "ZCONTACT.EXE";
enum : int { kExitDone = 0, kExitNotStarted = 1 };

// What the run needs of the system it runs on.
class ConvHost {
public:
    virtual ~ConvHost() = default;
    // Writes text to the standard error stream.
    virtual void writeError(const std::string& text) = 0;
    // The screen's backend, asked for once start-up first needs it (after
    // "/?" is known not to be there); null when there is none.
    virtual tui::TuiBackend* openScreen() = 0;
    // Ctrl+C and Ctrl+Break do nothing; critical errors fail the call.
    virtual void installHandlers() = 0;
    // The installation's store key; false when the setting is refused.
    virtual bool readStoreKey(std::string& key) = 0;
};

struct ConvOptionState {
    bool displayForced = false;
    bool colourChosen = false;
    bool help = false;
};

inline constexpr char kOptionHelp[] =
    "\nOptions: /C force colour\n"
    "\t /B force black and white\n"
    "\t /L force laptop colours\n"
    "\t /M force Monochrome Display Adaptor\n"
    "\t /G force Colour Graphics Adaptor\n"
    "\t /V force EGA/VGA adaptor\n";

// The banner of line 0: exactly 80 characters.
inline constexpr char kBanner[] =
    " \xFE Corvane Professional VI Version 6.06a.2     CORVANE 3-5 CONVERSION UTILITY \xFE ";
static_assert(sizeof kBanner - 1 == 80);

// The options of one text, applied as they come; stops at "/?".
void ConvReadOptions(Conv& c, const std::string& text, ConvOptionState& state);
void ConvTitleScreen(Conv& c);
void ConvDrawBanner(Conv& c);

// The whole run; answers the exit code. args[0] is the converter's own
// path.
int ConvMain(ConvHost& host, ConvFs& fs, recmgr::RecordManager& rm, const std::vector<std::string>& args);

}  // namespace conv
