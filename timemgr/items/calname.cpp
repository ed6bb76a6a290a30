// Calendar base names (calname.h).
#include "timemgr/items/calname.h"

namespace timemgr {

// Cuts at the first full stop after the last slash, backslash or colon; without one the name
// returns whole.
std::string CalBaseName(const std::string& name) {
    size_t file = name.find_last_of("\\/:");
    file = file == std::string::npos ? 0 : file + 1;
    size_t dot = name.find('.', file);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace timemgr
