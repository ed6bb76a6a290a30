// Printing, faxing and mailing the records through the word processor (ZWP)
// and the mail program (ZMAIL): one execute string on the receiver's COMMAND
// topic, the receiver started first when it does not answer. Menu commands
// 1501-1505, execute-string commands PrintReport to PrintEmail and macro
// functions 1250-1254.
#pragma once

#include <windows.h>

#include <optional>

#include "contact/card/cardmacros.h"

namespace contact {

// 1 when the receiver took the text; 0 after an error box when it could not
// be reached or refused the execute.
int PrintMergeThroughWp(HWND frame, const char* document, const char* action);
int MailMergeThroughMail(HWND frame, const char* action);

int PrintMergeReport(HWND frame);
int PrintMergeLetter(HWND frame);
int PrintMergeLabels(HWND frame);
int PrintMergeFax(HWND frame);
int MailMergeEmail(HWND frame);

// Menu ids 1501-1505; false for other ids.
bool HandoffMenuCommand(HWND frame, UINT id);
// Execute-string steps PrintReport to PrintEmail; nothing for other steps.
std::optional<bool> HandoffRunCommandStep(int step, HWND frame);
const CardMacroFunction* FindHandoffMacroFunction(uint16_t number);

}  // namespace contact
