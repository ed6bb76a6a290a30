// The folder dialogs: the folder definition dialog "ZmailFolderCreate"
// (FOLDCREATEDLGPROC, private flag, description, password), the file
// dialogs that name a new folder or choose one, opening through them, the
// modify dialog on an open folder, creating a folder, and the file-type
// handlers the file dialogs call for mail folders.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "mail/folderopen.h"

namespace zmail {

// What the folder definition dialog gives back (OK only).
struct FolderDefinition {
    bool isPrivate = false;
    bool usePassword = false;
    std::string description;  // at most 63 characters
    std::string password;     // at most 16; empty when usePassword is off
};

// Runs "ZmailFolderCreate" with the record's values; true on OK.
bool FolderDefinitionDialog(HWND owner, const uint8_t* record, FolderDefinition* out);
// FolderNewDialog: the "New Mail Folder" file dialog (starting in setting
// 40, else `directory`), then the definition dialog; true when the record
// was built. A chosen path too long for the record is shown and refused.
bool FolderNewDialog(HWND frame, const char* directory, uint8_t* record);
// FolderChooseDialog: the "Open Mail Folder" file dialog (setting 41); true
// when a folder was chosen (file name and description filled in).
bool FolderChooseDialog(HWND frame, const char* directory, uint8_t* record, const char* title, DWORD help);
// FolderReadDescription: the current user's description of the record's
// folder, or "" when the user has no such folder; false then.
bool FolderReadDescription(uint8_t* record);
// FolderOpenViaDialog: a folder chosen and opened with its password
// check; result 0 when nothing was chosen.
FolderOpenResult FolderOpenViaDialog(HWND owner, const char* directory, uint8_t* record, const char* title,
                                     DWORD help);
// FolderCreateRecord: the owner written and the folder created; 0 on failure.
HMAILFOLDER FolderCreateRecord(uint8_t* record);
// FolderModifyDialog: the definition dialog on an open folder and the new
// record written (an empty password keeps the stored one, the box off
// removes it); true with `out` filled (file name and owner kept).
bool FolderModifyDialog(HWND owner, HMAILFOLDER folder, const uint8_t* record, uint8_t* out);

extern "C" {
INT_PTR CALLBACK FOLDCREATEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The file-type handlers of mail folders.
BOOL CALLBACK FMLVALID(const char* path);
BOOL CALLBACK FMLDESCRIPTION(const char* path, char* text);
BOOL WINAPI FMLCREATE(void);
BOOL WINAPI FMLDELETE(void);
BOOL WINAPI FMLRENAME(void);
BOOL WINAPI FMLGETINFO(WORD a, WORD b);
}

}  // namespace zmail
