// The item-mode handlers of a mail window for macro requests (child
// message 1079) and command-string commands (child message 1088).
#pragma once

#include <windows.h>

#include "mail/mailwindow.h"

namespace zmail {

// ItemMacroRequest: one reply for a request of type 2 or 4; other types
// get none.
void ItemMacroRequest(MailWindowState& s, WPARAM type, LPARAM block);
// ItemCommandString: a command with its argument text (after the "(").
void ItemCommandString(MailWindowState& s, int id, const char* args);

}  // namespace zmail
