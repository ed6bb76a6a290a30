// Branch lines, End and Return, and the branch stack of a run.
//
// A branch line ('>', MacroBranch) joins a condition kind (none, If,
// ElseIf, While, Repeat, On) with an action (Goto a label, Gosub a label,
// Begin a block that a later End closes). The document's branch stack
// holds the open blocks and the Gosubs waiting for their Return, at most
// 256 entries. Each call answers the next line to run, or -1 to end the
// run (after the error box of its text where the run ends on a mistake).
// A condition that cannot be evaluated, or a Repeat count that cannot,
// ends the run too. "The next non-blank line after n" skips blank and
// comment lines from n + 1.
#pragma once

#include <cstdint>

#include "macro/engine/document.h"

int MacBranchExecute(MacroDocument& doc, int line);
int MacBranchEnd(MacroDocument& doc, int line);
int MacBranchReturn(MacroDocument& doc);

int MacBranchPush(MacroDocument& doc, const MacBranchEntry& entry);
int MacBranchPop(MacroDocument& doc, MacBranchEntry* out);
void MacBranchClear(MacroDocument& doc);

// The line after the End that matches the Begin at `line`, or -1.
int MacBranchFindEnd(MacroDocument& doc, int line);
// Where execution goes on when the branch at `line` is not taken.
int MacBranchSkipTarget(MacroDocument& doc, int line);
// The first line at or after `line` that is not an ElseIf branch line.
int MacBranchSkipElseIfs(MacroDocument& doc, int line);
// Drops the blocks a Goto to `target` leaves; 0 when an End is missing.
int MacBranchUnwindForGoto(MacroDocument& doc, int target);
// From `line` on, the first line that is not blank or a comment.
int MacNextCodeLine(const MacroDocument& doc, int line);
