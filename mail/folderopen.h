// Opening a mail folder with its password check: the password dialog
// "ZmailFolderGetPwd" (FOLDGETPWDDLGPROC) and FolderOpenChecked.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvnmail.h"

namespace zmail {

struct FolderOpenResult {
    int result = 0;          // 1 opened, 0 cancelled, 2 unreadable or the dialog failed, 29 three wrong
                             // passwords, else the mail store's error
    HMAILFOLDER folder = 0;  // with result 1
};

// Opens the folder of `record` (183 bytes; its stored password is filled in
// by a matching typed one). A public folder opens at once; a private one
// after the password dialog matched within three attempts.
FolderOpenResult FolderOpenChecked(HWND owner, uint8_t* record);

extern "C" INT_PTR CALLBACK FOLDGETPWDDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace zmail
