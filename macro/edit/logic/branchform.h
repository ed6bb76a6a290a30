// The branch dialog's model, without windows: the rules that enable, show
// and hide its controls by condition kind, the action that a disabled one
// passes its selection to, and the branch body (macro/engine/code.h)
// loaded into three expression buffers and stored back.
#pragma once

#include <cstdint>

#include "macro/edit/logic/exprtokens.h"

namespace zmacro {

// What the dialog shows for a condition kind (none, If, ElseIf, While,
// Repeat; any other kind, as On, counts as none).
struct MacBranchControls {
    bool sides = false;          // Left and Right enabled
    bool condition = false;      // the two displays, the comparison radios and "is" shown
    bool count = false;          // Count enabled
    bool countShown = false;     // its display shown
    bool gotoOn = false;
    bool gosubOn = false;
    bool beginOn = false;
    bool operator==(const MacBranchControls&) const = default;
};
MacBranchControls MacBranchRules(uint8_t kind);
// The action selected after the rules of `kind` applied: a disabled Goto
// passes to Gosub, Gosub to Goto, Begin to Gosub.
uint8_t MacBranchPassAction(uint8_t kind, uint8_t action);
// Set label and the label's display are enabled for Goto and Gosub only.
inline bool MacBranchLabelOn(uint8_t action) { return action == mcode::kGoto || action == mcode::kGosub; }

// The dialog's working copy of a branch body.
struct MacBranchForm {
    uint8_t kind = mcode::kNoCondition;   // 0: no kind radio selected (a branch On)
    uint8_t comparison = '=';
    uint8_t action = mcode::kGoto;
    int16_t label = 0;
    int16_t conditionResult = 0;          // a condition's result variable, dropped on storing
    uint8_t left[kMacExprMax] = {};
    uint8_t right[kMacExprMax] = {};
    uint8_t count[kMacExprMax] = {};
};

// Loads a branch body (inside [branch, end)) into the form: If, ElseIf and
// While their condition's sides and comparison; Repeat and On their
// expression as the count; the unused buffers the empty expression. The
// buffers take over the references the body holds. False when the body
// breaks a rule or an expression passes 256 bytes.
bool MacBranchLoad(const uint8_t* branch, const uint8_t* end, MacBranchForm* form);
// Writes the form back as a branch body of at most `room` bytes by the
// selected kind and action (no kind: a branch without condition): the
// buffers the kind leaves unused release their references, as does the
// label of a Begin. The size written.
uint16_t MacBranchStore(MacroDocument& doc, MacBranchForm& form, uint8_t* branch, size_t room);

}  // namespace zmacro
