// The Inbox's archive at close: read items older than the set number of
// days move into the archive folder.
#pragma once

#include <windows.h>

namespace zmail {

// InboxArchive: the read items dated before today less setting 68 (at
// least one day) written into the folder named by setting 67 (opened with
// its password check) and then removed from the Inbox; an item that cannot
// be read or written stays. 499, 512, 508 no such folder, or the opening's
// result (0 cancelled, 29 three wrong passwords).
UINT InboxArchive(HWND frame);

}  // namespace zmail
