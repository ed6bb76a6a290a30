// The sample macro: a short macro with each kind of statement (a comment,
// calculations, calls of the macro manager's own functions, a condition
// line, branches with labels, a block, a subroutine, Stop and Pause),
// built through the macro engine with the module catalogue given.
// Window-free: built natively too.
#pragma once

#include <string>

#include "macro/engine/document.h"

namespace mksample {

// Fills an empty document; false when the catalogue lacks the macro
// manager's own module or one of the functions the sample calls.
bool BuildSampleMacro(MacroDocument& doc);
// Writes the sample macro to a file (the extension MAC is added when the
// name has none); an existing file is never replaced. message gets a line
// for the user.
bool WriteSampleMacro(MacroEnv& env, const std::string& path, std::string* message);

// MKSAMPLE's --macro step (macro_main.cpp): the sample macro with the
// modules of the program directory; when the profile names no folder of
// macro files yet, the macro's folder becomes it. 0 done, 1 failed.
int MacroMain(const std::string& path);

}  // namespace mksample
