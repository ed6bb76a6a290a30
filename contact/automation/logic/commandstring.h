// Execute strings of the service: the shared grammar of common/commandstring.h.
#pragma once

#include "common/commandstring.h"

namespace contact::automation {

using cmdstring::ArgumentCursor;
using cmdstring::CommandName;
using cmdstring::ExecuteText;
using cmdstring::kMaxExecuteText;
using cmdstring::ReadNumber16;
using cmdstring::ReadNumber32;
using cmdstring::RunCommandString;
using cmdstring::Unquote;

}  // namespace contact::automation
