// Reading an Inbox item for its window: the records, the read receipt sent
// once, the Inbox told that the item was opened, and the sender put into
// the address book when the setting asks for it.
#pragma once

#include <windows.h>

#include "platform/cvnmail.h"

namespace zmail {

// Reads Inbox item `key` with read mode `mode` into the buffers (8,192 and
// 65,535 bytes). An item handed out as received and unread (status 5):
// its receipt is sent when asked for, its status becomes 4 read, the Inbox
// hears of it (notice kind 1, command 229), and with setting 2 its sender
// goes into the address book. With mode 1 the store hands status 5 to one
// opener only, so a receipt goes once. 0, or 509 when it cannot be read.
int ItemReadInboxRecords(HWND frame, const char* key, UINT mode, MailItemHeader* header, MailItemBody* body);

}  // namespace zmail
