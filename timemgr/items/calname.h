// Calendar names as the time manager hands them to the appointment store:
// the base name without the file name's extension. Only the file name is
// cut, at its first full stop: a full stop in a folder's name stays
// ("C:\DIARY.OLD\WORK.APP" is "C:\DIARY.OLD\WORK"). Window-free.
#pragma once

#include <string>

namespace timemgr {

std::string CalBaseName(const std::string& name);

}  // namespace timemgr
