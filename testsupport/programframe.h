// The frame of a suite program that another process started, once it
// answers the presence query (code 0 of common/suitemsg.h) as ready.
#pragma once

#include <windows.h>

#include <cstdint>

namespace testsupport {

// Null while no frame of the program answers ready.
HWND ReadyProgramFrame(uint32_t program);

}  // namespace testsupport
