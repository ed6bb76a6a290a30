// A row of the readers' refusal tables: the bytes, and the line and the
// words the fault must give.
#pragma once

#include <cstddef>
#include <string>

namespace zie {

struct Refusal {
    const char* name;
    std::string bytes;
    size_t line;
    const char* what;
};

}  // namespace zie
