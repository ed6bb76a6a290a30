// A calendar's name made into a full path (from the current directory),
// and a file moved over another.
#pragma once

#include <string>

namespace cvnappdb {

// The full path of name; empty when it cannot be made.
std::string FullPath(const std::string& name);
// Renames from to to, replacing a file there; false when it could not.
bool MoveOver(const std::string& from, const std::string& to);

}  // namespace cvnappdb
