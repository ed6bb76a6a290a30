// The task priority control's rules, window-free: a step of the value
// within the range and the text it shows.
#pragma once

#include <string>

namespace timemgr {

// value + by, raised to the minimum and then lowered to the maximum.
int PriorityStep(int value, int by, int minimum, int maximum);
// The value as a number ("3"), or in the letter format the character
// value + 64 ("C"); a value the range never checked is shown as it is.
std::string PriorityLabel(int value, bool letters);

}  // namespace timemgr
