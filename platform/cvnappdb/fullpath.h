// A calendar's name made into a full path (from the current directory).
#pragma once

#include <string>

namespace cvnappdb {

// The full path of name; empty when it cannot be made.
std::string FullPath(const std::string& name);

}  // namespace cvnappdb
