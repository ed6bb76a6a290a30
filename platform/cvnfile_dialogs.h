// Small Win32 helpers for the file dialogs of CVNFILE and CVNDLG, part of
// CVNFILE's interface; header-only so that each DLL keeps its own copy.
#pragma once

#include <windows.h>

#include <cctype>
#include <string>

#include "platform/cvnmsg.h"

namespace cvnfile::dlg {

inline bool IsFolder(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool IsFile(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The absolute form of name, or empty when it has none that fits MAX_PATH.
inline std::string FullPath(const std::string& name)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
    return n == 0 || n >= MAX_PATH ? std::string() : std::string(full);
}

// Lists a found sub-folder of folder as "[name]", leaving out "." and, at a
// drive's root, "..".
inline void AddFolderEntry(HWND folders, const std::string& folder, const std::string& name)
{
    if (name == "." || (name == ".." && folder.size() <= 3))
        return;
    SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + name + "]").c_str()));
}

// Lists each drive as "[-x-]".
inline void AddDrives(HWND folders)
{
    char drives[128];
    DWORD n = GetLogicalDriveStringsA(sizeof drives, drives);
    if (n == 0 || n >= sizeof drives)
        return;
    for (const char* d = drives; *d != '\0'; d += lstrlenA(d) + 1) {
        std::string entry = "[-x-]";
        entry[2] = static_cast<char>(std::tolower(static_cast<unsigned char>(d[0])));
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

// The dialog's caption.
inline std::string Caption(HWND dialog)
{
    char title[128];
    GetWindowTextA(dialog, title, sizeof title);
    return title;
}

// A notice under the dialog's caption.
inline void Notice(HWND dialog, const std::string& text)
{
    _MESSAGEBOXHELP(dialog, nullptr, 0, CVNMB_NOTICE | CVNMB_OK, Caption(dialog).c_str(), "%s",
                    text.c_str());
}

// A yes/no question under the dialog's caption; true for Yes.
inline bool Ask(HWND dialog, const std::string& text)
{
    return _MESSAGEBOXHELP(dialog, nullptr, 0, CVNMB_QUESTION | CVNMB_YESNO,
                           Caption(dialog).c_str(), "%s", text.c_str()) == IDYES;
}

}  // namespace cvnfile::dlg
