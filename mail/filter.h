// The "View Filter" dialog of the Inbox, the Outbox and folder windows.
#pragma once

#include <windows.h>

#include <cstdint>

#include "mail/logic/texts.h"

namespace zmail {

// MailRunFilterDialog: the dialog on the 138-byte record; 1 OK (the record
// rewritten), 2 Cancel (untouched), -1 when it could not be made.
int MailRunFilterDialog(HWND owner, uint8_t* record);
// Command 245 of a window whose filter is `current`: true with the new
// filter on OK; 512 shown when the dialog cannot be made.
bool MailChooseFilter(HWND frame, const ViewFilter& current, ViewFilter* chosen);

extern "C" INT_PTR CALLBACK ZMAILFILTERDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace zmail
