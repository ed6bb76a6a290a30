// Running a macro: the run state of the program, the interpreter loop by
// line code, the Play, Pause and Stop rules, the last-result flags and the
// value stack and scratch value of system variables 990 and 991.
//
// The loop runs inside the program's message handling: before each line it
// takes one queued message through its pump, and while the run is paused it
// sleeps on the queue until Play (one step), Pause (go on) or Stop. A Stop
// request is looked at before every line, so Stop ends a run before the
// next line whatever the line was doing. A line that ends the run on a
// fault (not on Stop) is reported with its number and its statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macro/engine/document.h"
#include "macro/frame/logic/toolrules.h"

namespace zmacro {

constexpr size_t kMacValueStackMax = 4096;

struct MacRunState {
    int mode = kRunIdle;        // MacRunMode
    bool paused = false;        // survives the end of a run
    bool stop = false;          // looked at before every line
    bool step = false;          // Play while paused: exactly one line
    bool waiting = false;       // a line waits for the user (9999)
    // The last-result flags.
    bool error = false, cancel = false, yes = false, no = false;
    std::vector<MacroValue> stack;   // system variable 990
    MacroValue scratch;              // system variable 991
    int toolbar = 0;                 // the number a "play" request named
};

// What the loop needs of the program around it.
class MacRunPump {
public:
    virtual ~MacRunPump() = default;
    // Takes one queued message, if there is one.
    virtual void poll() = 0;
    // Sleeps until a message comes and takes it.
    virtual void wait() = 0;
    // The current line moved from `old_line` to `new_line`.
    virtual void moved(int old_line, int new_line) = 0;
};

enum class MacPlayStart { kStart, kStep, kRefused };
// Play: while playing it requests one step; while recording or with a
// request pending it does nothing; idle starts a run.
MacPlayStart MacRunPlayDecision(MacRunState& s);
// Pause: playing or idle inverts the paused flag; recording does nothing.
// True when the flag changed.
bool MacRunPauseCommand(MacRunState& s);
// Stop: ends a wait, releases a paused run and sets the stop request while
// playing. Answers the mode it acted on.
int MacRunStopCommand(MacRunState& s);

// The start and end of a run on a document: fresh empty values for every
// variable, the stop request, the flags, the stack and the scratch value
// cleared, six decimals, line 0 current; at the end the branch stack
// emptied and the values freed. 0 when the values cannot be made (the
// mode goes back to idle).
int MacRunBegin(MacRunState& s, MacroDocument& doc);
void MacRunEnd(MacRunState& s, MacroDocument& doc);

// One line by its line code: the next line, or -1 to end the run.
int MacRunLine(MacRunState& s, MacroDocument& doc, int line);
// The loop from the current line; 1.
int MacRunLoop(MacRunState& s, MacroDocument& doc, MacRunPump& pump);

// The text that names a line that ended a run: "Line 4: A := Upper(B)".
std::string MacRunLineText(MacroDocument& doc, int line);

// The flags of a reply's result code: bit 1 Error, bit 2 Cancel, bit 3
// Yes, bit 4 No. Bit 0 (bad call) fails the line.
void MacRunApplyResultCode(MacRunState& s, uint16_t code);
// The status text of the flags: "[Error]=0  [Cancel]=0  [Yes]=0  [No]=0".
std::string MacRunResultsText(const MacRunState& s);

// 990: a push (a full stack keeps its values) and a pop (an empty stack
// leaves the target as it was). 991: the scratch value.
int MacRunPush(MacRunState& s, const MacroValue& v);
int MacRunPop(MacRunState& s, MacroValue& out);

// A "play" request's text: the macro name before the first tab and the
// tool-bar number of the digits after it (0 without a tab).
void MacRunSplitRequest(std::string_view text, std::string* name, int* toolbar);

}  // namespace zmacro
