// Program numbers of the suite, as carried in suite messages and used by the
// launch functions of the world library.
#pragma once

#include <cstdint>

enum ProgramNumber : uint32_t {
    kProgramContact = 1,
    kProgramWordProcessor = 2,
    kProgramTimeManager = 3,
    kProgramMail = 4,
    kProgramGlobalClock = 5,
    kProgramDialer = 6,
    kProgramCalculator = 8,
};
