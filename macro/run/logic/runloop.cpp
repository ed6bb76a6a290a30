/*
 * Drives a macro from its current line to its end: MacRunBegin resets the state, MacRunLoop runs
 * line after line through MacRunLine, and MacRunEnd frees what the run held. Play, Pause and Stop
 * only change flags in the shared MacRunState; the loop acts on them between lines, after its pump
 * has let messages in. The last-result flags, the value stack and the request text have small
 * helpers of their own.
 */
#include "macro/run/logic/runloop.h"

#include <cstdio>

#include "macro/engine/branch.h"
#include "macro/engine/code.h"
#include "macro/engine/env.h"
#include "macro/engine/eval.h"
#include "macro/engine/reftables.h"
#include "macro/frame/logic/linetext.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

constexpr char kIllegalLineCode[] = "Illegal line code";

bool Skipped(const MacroDocument& doc, int n) {
    const int code = MacDocLineCode(doc, n);
    return code == mcode::kBlank || code == mcode::kComment;
}

}  // namespace

// The step is requested even when the run is not paused; the next line then clears it without any
// other effect.
MacPlayStart MacRunPlayDecision(MacRunState& s) {
    if (s.mode == kRunPlaying) {
        s.step = true;
        return MacPlayStart::kStep;
    }
    return s.mode == kRunIdle ? MacPlayStart::kStart : MacPlayStart::kRefused;
}

bool MacRunPauseCommand(MacRunState& s) {
    if (s.mode == kRunRecording) return false;
    s.paused = !s.paused;
    return true;
}

int MacRunStopCommand(MacRunState& s) {
    s.waiting = false;
    if (s.paused) MacRunPauseCommand(s);
    if (s.mode == kRunPlaying) s.stop = true;
    return s.mode;
}

// `paused` is left alone, so a run begun while paused waits before its first line. When the values
// cannot be made, those already there are freed again.
int MacRunBegin(MacRunState& s, MacroDocument& doc) {
    s.mode = kRunPlaying;
    if (!MacVarInitValues(doc)) {
        MacVarFreeValues(doc);
        s.mode = kRunIdle;
        return 0;
    }
    s.stack.clear();
    MacValueFree(s.scratch);
    s.stop = s.step = s.waiting = false;
    s.error = s.cancel = s.yes = s.no = false;
    doc.env->number_decimals = 6;
    doc.current_line = 0;
    doc.block_selected = false;
    return 1;
}

// The four last-result flags are not touched, so they can still be read after the run; MacRunBegin
// clears them.
void MacRunEnd(MacRunState& s, MacroDocument& doc) {
    MacBranchClear(doc);
    s.stack.clear();
    MacValueFree(s.scratch);
    MacVarFreeValues(doc);
    s.waiting = false;
    s.step = false;
    s.mode = kRunIdle;
}

int MacRunLine(MacRunState& s, MacroDocument& doc, int n) {
    switch (MacDocLineCode(doc, n)) {
    case mcode::kStop: s.stop = true; return n + 1;
    case mcode::kPause: MacRunPauseCommand(s); return n + 1;
    case mcode::kBlank:
    case mcode::kComment: return n + 1;
    case mcode::kEnd: return MacBranchEnd(doc, n);
    case mcode::kReturn: return MacBranchReturn(doc);
    case mcode::kBranch: return MacBranchExecute(doc, n);
    case mcode::kCondition: return MacEvalConditionLine(doc, n);
    case mcode::kExpression: return MacEvalCalcLine(doc, n);
    default: doc.env->show(kIllegalLineCode); return -1;
    }
}

int MacRunLoop(MacRunState& s, MacroDocument& doc, MacRunPump& pump) {
    const int lines = static_cast<int>(doc.line_count());
    int n = doc.current_line;
    for (;;) {
        while (n >= 0 && n < lines && Skipped(doc, n)) ++n;
        // Blank and comment lines are passed over without polling. A line below 0, which is how a
        // fault arrives here, ends the loop as running past the last line does.
        if (n < 0 || n >= lines || s.stop) break;
        pump.poll();
        while (!s.stop && s.paused && !s.step) pump.wait();
        // Stop may have come during the poll or the wait, after the test above, and must still
        // keep this line from running.
        if (s.stop) break;
        // Used up before the line runs, so a Play that comes during the line lets one more line
        // through.
        s.step = false;
        const int next = MacRunLine(s, doc, n);
        // A line cut short by Stop ends the run as Stop does, without a box.
        if (next < 0 && !s.stop) doc.env->show(MacRunLineText(doc, n));
        // Running off the end keeps the current line where it was: in a document of 10 lines a
        // next line of 10 moves nothing. The pump hears only of real changes.
        if (next >= 0 && next != doc.current_line) {
            const int old = doc.current_line;
            doc.current_line = static_cast<int16_t>(next < lines ? next : doc.current_line);
            if (doc.current_line != old) pump.moved(old, doc.current_line);
        }
        n = next;
    }
    return 1;
}

std::string MacRunLineText(MacroDocument& doc, int line) {
    std::string statement;
    if (HMEMBUF buf = CREATEMEMBUF()) {
        // The text is copied into the string before the buffer is destroyed. Without a buffer or a
        // statement the result is just the line's number, counted from 1.
        if (MacPutLine(buf, doc, line) > 0) statement = MEMBUFTEXT(buf);
        DESTROYMEMBUF(buf);
    }
    char head[32];
    std::snprintf(head, sizeof head, "Line %d: ", line + 1);
    return head + statement;
}

// Each flag is set or cleared by every reply, so nothing stays from an earlier one. Code 20 is 4 +
// 16 and sets Cancel and No. Bit 0 is left to the caller to test.
void MacRunApplyResultCode(MacRunState& s, uint16_t code) {
    s.error = (code & 2) != 0;
    s.cancel = (code & 4) != 0;
    s.yes = (code & 8) != 0;
    s.no = (code & 16) != 0;
}

std::string MacRunResultsText(const MacRunState& s) {
    char text[64];
    std::snprintf(text, sizeof text, "[Error]=%d  [Cancel]=%d  [Yes]=%d  [No]=%d", s.error ? 1 : 0, s.cancel ? 1 : 0,
                  s.yes ? 1 : 0, s.no ? 1 : 0);
    return text;
}

// The copy is made first, so a failed copy leaves the stack as it was. Only that failure answers
// 0; a full stack still answers 1.
int MacRunPush(MacRunState& s, const MacroValue& v) {
    if (s.stack.size() >= kMacValueStackMax) return 1;
    MacroValue copy;
    if (!MacValueCopy(copy, v)) return 0;
    s.stack.push_back(std::move(copy));
    return 1;
}

int MacRunPop(MacRunState& s, MacroValue& out) {
    if (s.stack.empty()) return 1;
    out = std::move(s.stack.back());
    s.stack.pop_back();
    return 1;
}

void MacRunSplitRequest(std::string_view text, std::string* name, int* toolbar) {
    const size_t tab = text.find('\t');
    *name = std::string(text.substr(0, tab));
    *toolbar = 0;
    if (tab == std::string_view::npos) return;
    // The limit stops the number before it can overflow: "1234567" ends as 123456, since that is
    // no longer below 100000. Any other character ends it too, so "12x" gives 12.
    for (size_t i = tab + 1; i < text.size() && text[i] >= '0' && text[i] <= '9' && *toolbar < 100000; ++i)
        *toolbar = *toolbar * 10 + (text[i] - '0');
}

}  // namespace zmacro
