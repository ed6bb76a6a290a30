// What a command of an execute string is checked for before it runs,
// besides its card: the signed-in user's rights, tested exactly as the
// menu command that does the same work tests them, and the file and driver
// names among its arguments, checked as typed names are (argnames.h).
#pragma once

#include <cstdint>

#include "contact/automation/logic/argnames.h"
#include "contact/automation/logic/commandtable.h"
#include "contact/card/logic/menurules.h"

namespace contact::automation {

// The menu command whose rights a step needs, 0 when it needs none.
uint16_t CommandMenuItem(int step);
bool CommandRightsAllow(int step, const RightsWords& rights);

// The first name of the command's arguments that fails its check, or
// NameError::kNone. An optional name left empty passes.
NameError CheckCommandNames(const ParsedCommand& command);

}  // namespace contact::automation
