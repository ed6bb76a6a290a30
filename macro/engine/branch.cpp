// Branch statements and the branch stack.
#include "macro/engine/branch.h"

#include "macro/engine/code.h"
#include "macro/engine/eval.h"
#include "macro/engine/reftables.h"

namespace {

using namespace mcode;

// A branch line taken apart. The cursor points into the line's own bytes and not into a copy, so
// it is good only as long as the line is neither moved nor changed.
struct BranchLine {
    uint8_t action = 0;
    uint8_t kind = 0;
    int16_t label = 0;
    MacroCursor rest;   // what follows the label id
};

// Fails for a line that cannot be locked, is no branch, or whose stated body length is shorter
// than the fixed head. The callers rely on this test to tell branch lines from others.
bool read_branch(MacroDocument& doc, int line, BranchLine* b) {
    const uint8_t* p = MacDocLockLine(doc, line);
    if (p == nullptr || codec::get_u16(p, 0) != kBranch) return false;
    const size_t n = codec::get_u16(p, 2);
    if (n < MacroBranch::kHead) return false;
    const uint8_t* body = p + MacroLine::kHead;
    b->action = body[0];
    b->kind = body[1];
    b->label = codec::get_i16(body, MacroBranch::Label::offset);
    b->rest = {body + MacroBranch::kHead, body + n};
    return true;
}

bool is_elseif(MacroDocument& doc, int line) {
    BranchLine b;
    return read_branch(doc, line, &b) && b.kind == kElseIf;
}

int next_after(MacroDocument& doc, int line) { return MacNextCodeLine(doc, line + 1); }

// Returns -1 so that callers can report the mistake and end the run in one statement.
int fail(MacroDocument& doc, int text) {
    doc.env->show(doc.env->text(text));
    return -1;
}

// The truth of the condition of a branch line, -1 when it cannot be had.
int condition_of(MacroDocument& doc, int line) {
    BranchLine b;
    if (!read_branch(doc, line, &b)) return -1;
    return MacEvalConditionTruth(doc, b.rest);
}

// After a pass of a Repeat or While entry: runs it again (pushing the
// entry back) or goes on after `after`. `again` is where a new pass starts.
int repeat_or_go_on(MacroDocument& doc, MacBranchEntry e, int again, int after) {
    if (e.kind == kRepeat) {
        if (--e.count == 0) return next_after(doc, after);
    } else {
        int t = condition_of(doc, e.branch_line);
        if (t < 0) return -1;
        if (t == 0) return next_after(doc, after);
        e.count = 0;
    }
    return MacBranchPush(doc, e) ? again : -1;
}

}  // namespace

// A negative line is handed through as -1, so a failed search can be passed straight in. Past the
// last line the answer is the line count, not -1.
int MacNextCodeLine(const MacroDocument& doc, int line) {
    const int n = static_cast<int>(doc.line_count());
    if (line < 0) return -1;
    while (line < n) {
        int code = MacDocLineCode(doc, line);
        if (code != kBlank && code != kComment) break;
        ++line;
    }
    return line > n ? n : line;
}

int MacBranchPush(MacroDocument& doc, const MacBranchEntry& entry) {
    if (doc.branch_stack.size() >= kMacBranchStackMax) {
        fail(doc, kTextMaxBranches);
        return 0;
    }
    doc.branch_stack.push_back(entry);
    return 1;
}

int MacBranchPop(MacroDocument& doc, MacBranchEntry* out) {
    if (doc.branch_stack.empty()) return 0;
    if (out) *out = doc.branch_stack.back();
    doc.branch_stack.pop_back();
    return 1;
}

void MacBranchClear(MacroDocument& doc) { doc.branch_stack.clear(); }

int MacBranchFindEnd(MacroDocument& doc, int line) {
    const int n = static_cast<int>(doc.line_count());
    int depth = 0;
    for (int i = line + 1; i < n; ++i) {
        int code = MacDocLineCode(doc, i);
        BranchLine b;
        if (code == kBranch && read_branch(doc, i, &b) && b.action == kBegin) ++depth;
        else if (code == kEnd && depth-- == 0) return i + 1;
    }
    return fail(doc, kTextBeginWithoutEnd);
}

// Without Begin the branch governs only its own line, so execution goes on right below. With Begin
// the whole block is skipped.
int MacBranchSkipTarget(MacroDocument& doc, int line) {
    BranchLine b;
    if (!read_branch(doc, line, &b)) return -1;
    if (b.action != kBegin) return next_after(doc, line);
    int f = MacBranchFindEnd(doc, line);
    return f < 0 ? -1 : MacNextCodeLine(doc, f);
}

int MacBranchSkipElseIfs(MacroDocument& doc, int line) {
    for (int m = MacNextCodeLine(doc, line); m >= 0; m = MacNextCodeLine(doc, m)) {
        if (!is_elseif(doc, m)) return m;
        m = MacBranchSkipTarget(doc, m);
        if (m < 0) return -1;
    }
    return -1;
}

// Pops blocks until one encloses the target and pushes that one back. With a Begin at 10 and its
// End at 20, a Goto to 15 keeps the block and one to 30 drops it. A Gosub entry stops the search,
// because its Return is still to come.
int MacBranchUnwindForGoto(MacroDocument& doc, int target) {
    MacBranchEntry e;
    while (MacBranchPop(doc, &e)) {
        if (e.action == kGosub) return MacBranchPush(doc, e);
        int f = MacBranchFindEnd(doc, e.branch_line);
        if (f < 0) return 0;
        if (e.branch_line <= target && target < f) return MacBranchPush(doc, e);
    }
    return 1;
}

// First decides whether the condition holds, then carries out the action.
int MacBranchExecute(MacroDocument& doc, int n) {
    BranchLine b;
    if (!read_branch(doc, n, &b)) return -1;
    int32_t count = 0;
    bool taken = false;
    switch (b.kind) {
    case kNoCondition: taken = true; break;
    case kRepeat: {
        bool ok;
        count = MacEvalCount(doc, b.rest, &ok);
        if (!ok) return -1;
        taken = count > 0;
        break;
    }
    case kWhile: {
        int t = MacEvalConditionTruth(doc, b.rest);
        if (t < 0) return -1;
        taken = t != 0;
        break;
    }
    // If walks its own ElseIf chain and End steps over it, so meeting one in normal flow means
    // that no If precedes it.
    case kElseIf: return fail(doc, kTextElseIfWithoutIf);
    case kOn: {
        MacroCursor c = b.rest;
        MacEvalExpression(doc, c, 0, nullptr);
        return -1;
    }
    case kIf:
        for (;;) {
            int t = condition_of(doc, n);
            if (t < 0) return -1;
            if (t) break;
            int m = MacBranchSkipTarget(doc, n);
            if (m < 0 || !is_elseif(doc, m)) return m;
            // The chain moves on to the next ElseIf. From here n is the line whose branch is
            // taken, not the If that started it.
            n = m;
        }
        // Read again because action and label must come from the branch that held, which may be an
        // ElseIf.
        if (!read_branch(doc, n, &b)) return -1;
        taken = true;
        break;
    default: return -1;
    }
    if (!taken) return MacBranchSkipTarget(doc, n);
    int target = n + 1;
    if (b.label) {
        MacDescriptor d;
        if (!MacLabelDescriptor(doc, b.label, &d)) return -1;
        target = d.type_or_line;
    }
    switch (b.action) {
    case kBegin:
        if (!MacBranchPush(doc, {kBegin, b.kind, static_cast<int16_t>(n), 0, count})) return -1;
        return next_after(doc, n);
    case kGosub:
        if (!MacBranchPush(doc, {kGosub, b.kind, static_cast<int16_t>(n), static_cast<int16_t>(target), count})) return -1;
        return target;
    case kGoto:
        if (b.label == 0) return next_after(doc, n);
        return MacBranchUnwindForGoto(doc, target) ? target : -1;
    default: return -1;
    }
}

int MacBranchEnd(MacroDocument& doc, int e) {
    MacBranchEntry top;
    // The entry on top must be a Begin. An End reached with a Gosub on top belongs to no block
    // opened since that call.
    if (!MacBranchPop(doc, &top) || top.action != kBegin) return fail(doc, kTextEndWithoutBegin);
    switch (top.kind) {
    case kRepeat:
    case kWhile: return repeat_or_go_on(doc, top, next_after(doc, top.branch_line), e);
    case kIf:
    // One body of the chain has run, so the ElseIf branches after this End are passed over
    // untested.
    case kElseIf: return MacBranchSkipElseIfs(doc, e + 1);
    default: return next_after(doc, e);
    }
}

int MacBranchReturn(MacroDocument& doc) {
    MacBranchEntry top;
    // Blocks left open inside the subroutine are dropped on the way down to its Gosub.
    do {
        if (!MacBranchPop(doc, &top)) return fail(doc, kTextReturnWithoutGosub);
    } while (top.action != kGosub);
    switch (top.kind) {
    case kRepeat:
    // A repeated Gosub starts again at its label line and, when done, goes on below the branch
    // line.
    case kWhile: return repeat_or_go_on(doc, top, top.target_line, top.branch_line);
    case kIf:
    case kElseIf: return MacBranchSkipElseIfs(doc, top.branch_line + 1);
    default: return next_after(doc, top.branch_line);
    }
}
