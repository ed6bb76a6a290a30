// Loading the macro module libraries into the catalogue (Windows tree).
//
// Every "zmi_*.dll" of a folder is loaded by its full path (never through
// the search path, so a library in the current folder is never taken) and
// its entries are found with GetProcAddress: CvnNoModules by name, the
// rest by ordinal (platform/zmi.h). A library that does not load, lacks
// CvnNoModules or describes no module is freed and left out. The
// catalogue's libraries are freed when it is cleared.
#pragma once

#include <string>

#include "macro/engine/catalogue.h"

// The libraries of the program directory (GETCVNPROGRAMPATH). Answers 1.
int MacroLoadModules(MacroCatalogue& catalogue);
// The libraries of one folder; answers the number of libraries kept.
int MacroLoadModulesFrom(MacroCatalogue& catalogue, const std::string& folder);
// Frees every library and empties the tables.
void MacroFreeModules(MacroCatalogue& catalogue);
