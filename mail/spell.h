// Checking the spelling of a composed item's message text through
// CVNSPELL: the walk stops at each unknown word, shown in the speller's
// modeless dialog, whose buttons come back as WM_COMMAND 2200-2211.
#pragma once

#include <windows.h>

#include "mail/mailwindow.h"

namespace zmail {

// 499 when the check waits at an unknown word, 716 when the whole text
// passed, 792 when no speller could be opened (the frame stays enabled).
UINT MailSpellCheckStart(MailWindowState& s);
// True when it stopped at an unknown word; false at the end of the text,
// with the check ended.
bool MailSpellCheckNext(MailWindowState& s);
// Ends a running check: the speller closed, the frame enabled again.
void MailSpellCheckEnd(MailWindowState& s);
// Commands 2200-2211 of the speller's dialog.
void MailSpellCommand(MailWindowState& s, int command);

}  // namespace zmail
