// What other programs tell the mail program: command strings (frame
// message 1080) and macro requests (frame message 1079), run by the frame
// or handed to the mail window they concern.
#pragma once

#include <windows.h>

#include "mail/frame.h"

namespace zmail {

// MailRunCommandString: each bracketed command of the text, with the
// server status "Busy" while it runs.
void MailRunCommandString(HWND frame, MailFrameState& s, const char* text);
// MailRunMacroBlock: a request of type 2 (a call), 3 (a conversion) or 4
// (an object request) in a global block, answered with exactly one reply
// here or by the window it is handed to; other types are ignored.
void MailRunMacroBlock(HWND frame, MailFrameState& s, WPARAM type, LPARAM block);

}  // namespace zmail
