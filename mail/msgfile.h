// Message files of an item window (the format in mail/logic/msgfile.h),
// included text files, and the file dialogs of commands 214-216. Results
// are text ids: 499 done, 523 cannot open or create (or exists), 524 read
// or write short, 706 not a message file, 510 corrupt item, 512 memory,
// 709 not editable, 791 text the message box refuses.
#pragma once

#include <windows.h>

#include "mail/mailwindow.h"

namespace zmail {

UINT ItemWriteMessageFile(MailWindowState& s, const char* path, bool overwrite);
UINT ItemReadMessageFile(MailWindowState& s, const char* path);
// The file's text at the caret of the message text; DOS text through
// OemToAnsi first.
UINT ItemIncludeTextFile(MailWindowState& s, const char* path, bool dosText);

// Commands 214, 215 and 216 with their file dialogs; with `record` a
// success goes to the macro recorder.
UINT ItemReadFromFileDialog(MailWindowState& s, bool record);
UINT ItemSaveToFileDialog(MailWindowState& s, bool record);
UINT ItemIncludeTextDialog(MailWindowState& s, bool record);

extern "C" BOOL CALLBACK FILEREADVALID(const char* path);
extern "C" BOOL CALLBACK FILEREADDESCRIPTION(const char* path, char* text);
extern "C" BOOL CALLBACK INCLUDEDESCRIPTION(const char* path, char* text);

}  // namespace zmail
