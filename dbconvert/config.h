// The installation's configuration as the converter reads it: CORVANE.SET
// of the program directory (common/installset.h), the database directory
// converted databases go to, and the date and time settings of the text
// screen.
#pragma once

#include <string>

#include "dbconvert/conv.h"

namespace conv {

// Reads <programDir><name>.SET into c.config: exactly one block of 1,452
// bytes (a longer file gives its first 1,452). False when the file is
// missing or shorter.
bool ConvReadConfig(Conv& c, const std::string& name);

// Reads CORVANE.SET and checks its database directory; each failure shows
// "%s, I don't know where to put databases" with its reason. True with the
// destination directory set and the date and time settings taken.
bool ConvCheckConfig(Conv& c);

// The date and time settings of c.config into the text screen's.
void ConvTakeDateSettings(Conv& c);

}  // namespace conv
