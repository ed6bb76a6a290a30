// Texts compared without regard to case (ASCII letters), as names and
// paths from outside are compared here. Window-free.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace timemgr::automation {

inline bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace timemgr::automation
