// The file selection (SELFILE, template SELFILEDLG) and creation (NEWFILE,
// template NEWFILEDLG) dialogs of CVNFILE, driven by a file type's handlers.
#include "platform/cvnfile.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cvnfile_dialogs.h"
#include "platform/cvnfile_paths.h"
#include "platform/cvnfile/resource.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace {

using cvnfile::dlg::Ask;
using cvnfile::dlg::FullPath;
using cvnfile::dlg::IsFile;
using cvnfile::dlg::IsFolder;
using cvnfile::dlg::Notice;

// Runs one modal dialog that lets the user pick an existing file of a type or name a new one, and
// hands the full name back to the caller's buffer. The exported functions pack their arguments
// into a SelStart and Run passes it to the dialog procedure, which keeps a heap SelState on the
// window from WM_INITDIALOG until WM_NCDESTROY. The state's folder is what the lists show and what
// typed names are joined to, so a change of folder is followed by Fill. The caller's buffers are
// written in OnOk after its checks have passed, so a cancelled dialog leaves them as they were.
constexpr size_t kFileSize = 81;          // the caller's file name buffer
constexpr size_t kDescriptionSize = 41;   // the caller's description buffer

// Set by DllMain. Run needs it because the dialog templates are looked up in this module, not in
// the calling program.
HINSTANCE g_instance = nullptr;

enum class Kind { kSelect, kNew };

// The arguments of one call. The pointers stay the caller's, which holds because the dialog is
// modal and ends before the call returns. For kSelect the description is null and allowExisting is
// not looked at.
struct SelStart {
    Kind kind;
    HANDLE help;
    DWORD helpContext;
    const char* title;
    const char* folder;
    char* fileOut;
    char* description;
    bool allowExisting;
    const FileTypeHandlers* type;
};

// State of one open dialog, kept in DWLP_USER.
struct SelState {
    SelStart start{};
    std::string folder;      // absolute, with its trailing '\'
    std::string extension;   // of the type, without the dot
};

// Null before OnInit has stored the state and again after WM_NCDESTROY, so the dialog procedure
// must test it before use.
SelState* StateOf(HWND dialog)
{
    return reinterpret_cast<SelState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The text of a control without leading and trailing spaces; other white space stays. A missing
// control gives an empty string, since the buffer then holds just its zero byte.
std::string ItemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    int n = item != nullptr ? GetWindowTextLengthA(item) : 0;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    if (item != nullptr)
        GetWindowTextA(item, buf.data(), n + 1);
    std::string text(buf.data());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    return text;
}

// A type without a valid handler accepts any file that passed the other tests.
bool Valid(const SelState& s, const std::string& path)
{
    return s.start.type->valid == nullptr || s.start.type->valid(path.c_str());
}

// Rebuilds both lists from s.folder and blanks the description, which belonged to the old
// selection. The name field is left alone, so a name already typed or picked survives a refresh.
void Fill(HWND dialog, SelState& s)
{
    HWND files = GetDlgItem(dialog, IDC_SF_FILES);
    HWND folders = GetDlgItem(dialog, IDC_SF_FOLDERS);
    SendMessageA(files, LB_RESETCONTENT, 0, 0);
    SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(dialog, IDC_SF_FOLDER, s.folder.c_str());
    SetDlgItemTextA(dialog, IDC_SF_DESCRIPTION, "");
    const std::string pattern = "*." + s.extension;
    WIN32_FIND_DATAA data;
    // The search asks for everything because subfolders are wanted too, whatever their names.
    // Files are matched against the type's pattern below, which also avoids the system's own
    // matching against short 8.3 names.
    HANDLE find = FindFirstFileA((s.folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                cvnfile::dlg::AddFolderEntry(folders, s.folder, name);
                continue;
            }
            // The cheap name tests come first, so the type's handler, which may have to open the
            // file, is not run for device names or other extensions.
            if (cvnfile::IsDeviceName(name) || !cvnfile::MatchPattern(name, pattern) ||
                !Valid(s, s.folder + name))
                continue;
            SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    cvnfile::dlg::AddDrives(folders);
}

// The full name for what is typed: the type's extension when it has none.
std::string NameFor(const SelState& s, const std::string& typed)
{
    return FullPath(cvnfile::Join(s.folder, cvnfile::WithDefaultExtension(typed, s.extension)));
}

// The full name of the selected file, empty when none is selected.
std::string Selected(HWND dialog, const SelState& s)
{
    HWND list = GetDlgItem(dialog, IDC_SF_FILES);
    LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected.
    if (i < 0)
        return {};
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_GETTEXTLEN does not count the terminating zero, so n must stay below MAX_PATH for the
    // text to fit in name.
    if (n <= 0 || n >= MAX_PATH)
        return {};
    char name[MAX_PATH];
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
    return s.folder + name;
}

// Copies the selection to the name field, where OnOk reads it, and shows the type's description of
// the file.
void OnSelChange(HWND dialog, SelState& s)
{
    std::string path = Selected(dialog, s);
    if (path.empty())
        return;
    // Selected puts s.folder in front of the list text, so cutting off that many characters gives
    // the bare name back.
    SetDlgItemTextA(dialog, IDC_SF_NAME, path.substr(s.folder.size()).c_str());
    char text[256] = {};
    // A handler that returns FALSE may have written part of a text; the field is then blanked
    // rather than showing it.
    if (s.start.type->describe == nullptr || !s.start.type->describe(path.c_str(), text))
        text[0] = '\0';
    text[sizeof text - 1] = '\0';
    SetDlgItemTextA(dialog, IDC_SF_DESCRIPTION, text);
}

// Moves the dialog to the selected folder or drive. A target that can't be resolved or is no
// folder leaves folder and lists unchanged.
void OpenFolder(HWND dialog, SelState& s)
{
    HWND list = GetDlgItem(dialog, IDC_SF_FOLDERS);
    LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    LRESULT n = i >= 0 ? SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) : -1;
    // An entry needs at least one character between its two brackets; the test also covers no
    // selection, where n is -1, and text too long for the buffer.
    if (n <= 2 || n >= MAX_PATH)
        return;
    char text[MAX_PATH];
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    // Drops the bracket at each end. "[-c-]" leaves "-c-", three characters with dashes outside,
    // and becomes "c:\"; "[sub]" leaves "sub" and is taken below the current folder.
    std::string inner(text + 1, static_cast<size_t>(n) - 2);
    std::string target = inner.size() == 3 && inner[0] == '-' && inner[2] == '-'
                             ? std::string(1, inner[1]) + ":\\"
                             : s.folder + inner;
    std::string full = FullPath(target);
    if (!full.empty() && IsFolder(full)) {
        s.folder = cvnfile::FixFolder(full);
        Fill(dialog, s);
    }
}

// Handles both the OK button and a double click on a file. A refusal returns without EndDialog, so
// the dialog stays open for another try.
void OnOk(HWND dialog, SelState& s)
{
    std::string typed = ItemText(dialog, IDC_SF_NAME);
    if (typed.empty())
        return;
    // The folder test comes before the extension is added: typing "sub" opens an existing folder
    // "sub" instead of looking for "sub.SEL".
    std::string asFolder = FullPath(cvnfile::Join(s.folder, typed));
    if (!asFolder.empty() && IsFolder(asFolder)) {
        s.folder = cvnfile::FixFolder(asFolder);
        SetDlgItemTextA(dialog, IDC_SF_NAME, "");
        Fill(dialog, s);
        return;
    }
    std::string full = NameFor(s, typed);
    // The typed text is tested as well as the result, because resolving a full path can change the
    // name.
    if (full.empty() || !cvnfile::IsSafeName(typed) || !cvnfile::IsSafeName(full)) {
        Notice(dialog, "'" + typed + "' is not a valid file name.");
        return;
    }
    // The size includes the terminating zero: 80 characters fit, 81 are refused. A cut name would
    // point to a different file.
    if (full.size() >= kFileSize) {
        Notice(dialog, "The name '" + full + "' is too long: at most " +
                           std::to_string(kFileSize - 1) + " characters fit.");
        return;
    }
    const bool exists = IsFile(full);
    if (s.start.kind == Kind::kSelect) {
        if (!exists) {
            Notice(dialog, "File '" + full + "' not found.");
            return;
        }
        if (!Valid(s, full)) {
            Notice(dialog, "'" + full + "' is not a " + s.start.type->description + " file.");
            return;
        }
    } else {
        // A new file may be typed with a path of its own, so its folder has to exist before the
        // name is accepted. The file itself is not created here.
        if (!IsFolder(std::string(cvnfile::FolderOf(full)))) {
            Notice(dialog, "Folder '" + std::string(cvnfile::FolderOf(full)) + "' not found.");
            return;
        }
        // Without allowExisting an existing file is refused outright; with it the user is asked,
        // and declining returns to the open dialog.
        if (exists && !s.start.allowExisting) {
            Notice(dialog, "File '" + full + "' already exists.");
            return;
        }
        if (exists && !Ask(dialog, "File '" + full + "' already exists.\nDo you want to replace it?"))
            return;
        std::string description = ItemText(dialog, IDC_SF_NEWDESCRIPTION);
        cvnfile::CopyOut(description, s.start.description, kDescriptionSize);
    }
    cvnfile::CopyOut(full, s.start.fileOut, kFileSize);
    EndDialog(dialog, 1);
}

// Runs a type's handler on the selected file. TRUE from the handler means the folder may have
// changed and the lists are filled again, which also drops the selection; FALSE leaves them as
// they are.
void RunHandler(HWND dialog, SelState& s, CVNFTFILEPROC handler, bool confirm)
{
    std::string path = Selected(dialog, s);
    if (path.empty() || handler == nullptr)
        return;
    if (confirm && !Ask(dialog, "Delete '" + path + "'?"))
        return;
    if (handler(path.c_str()))
        Fill(dialog, s);
}

void OnInit(HWND dialog, const SelStart& start)
{
    auto* s = new SelState;
    s->start = start;
    // Stored before the controls are touched, since setting their text can send WM_COMMAND back to
    // this dialog, which looks the state up.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    const FileTypeHandlers* type = start.type;
    // The length is bounded by the field's size, so an extension that fills its array without a
    // terminating zero is still read correctly.
    s->extension.assign(type->extension, strnlen(type->extension, sizeof type->extension));
    std::string description(type->description, strnlen(type->description, sizeof type->description));
    if (start.title != nullptr)
        SetWindowTextA(dialog, start.title);
    SetDlgItemTextA(dialog, IDC_SF_TYPE, (description + " (*." + s->extension + ")").c_str());

    std::string folder = start.folder != nullptr ? cvnfile::FixFolder(start.folder) : std::string();
    std::string full = folder.empty() ? std::string() : FullPath(folder);
    // No folder given, or one that does not exist, falls back to the current directory.
    // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small;
    // both give the root instead.
    if (full.empty() || !IsFolder(full)) {
        char dir[MAX_PATH];
        DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
        full = n > 0 && n < MAX_PATH ? dir : "\\";
    }
    s->folder = cvnfile::FixFolder(full);

    // The limit is in characters, without the terminating zero. It covers typing alone: folder and
    // extension are added later, so OnOk still checks the full length.
    SendDlgItemMessageA(dialog, IDC_SF_NAME, EM_LIMITTEXT, kFileSize - 1, 0);
    if (start.kind == Kind::kNew) {
        SendDlgItemMessageA(dialog, IDC_SF_NEWDESCRIPTION, EM_LIMITTEXT, kDescriptionSize - 1, 0);
        if (start.description != nullptr) {
            std::string d(start.description, strnlen(start.description, kDescriptionSize - 1));
            SetDlgItemTextA(dialog, IDC_SF_NEWDESCRIPTION, d.c_str());
        }
    }
    // A button whose handler is null is greyed out, and so is Help without a help handle.
    EnableWindow(GetDlgItem(dialog, IDC_SF_INFO), type->info != nullptr);
    EnableWindow(GetDlgItem(dialog, IDC_SF_DELETE), type->remove != nullptr);
    EnableWindow(GetDlgItem(dialog, IDC_SF_RENAME), type->rename != nullptr);
    EnableWindow(GetDlgItem(dialog, IDC_SF_HELP), start.help != nullptr);
    Fill(dialog, *s);
    CENTRECHILDWINDOW(dialog);
}

INT_PTR CALLBACK SelFileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    SelState* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog, *reinterpret_cast<const SelStart*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (s == nullptr)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOk(dialog, *s);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_SF_FILES:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                OnSelChange(dialog, *s);
            } else if (HIWORD(wParam) == LBN_DBLCLK) {
                // The name field is filled first because OnOk reads the field, not the list.
                OnSelChange(dialog, *s);
                OnOk(dialog, *s);
            }
            return TRUE;
        case IDC_SF_FOLDERS:
            if (HIWORD(wParam) == LBN_DBLCLK)
                OpenFolder(dialog, *s);
            return TRUE;
        case IDC_SF_INFO:
            RunHandler(dialog, *s, s->start.type->info, false);
            return TRUE;
        case IDC_SF_DELETE:
            RunHandler(dialog, *s, s->start.type->remove, true);
            return TRUE;
        case IDC_SF_RENAME:
            RunHandler(dialog, *s, s->start.type->rename, false);
            return TRUE;
        case IDC_SF_HELP:
            if (s->start.help != nullptr)
                SHOWHELPCONTEXT(s->start.help, s->start.helpContext);
            return TRUE;
        }
        return FALSE;
    // The last message a window gets, so no later one can reach the deleted state.
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    }
    return FALSE;
}

BOOL Run(HWND owner, const SelStart& start)
{
    if (start.fileOut == nullptr || start.type == nullptr)
        return FALSE;
    const char* templ = start.kind == Kind::kNew ? "NEWFILEDLG" : "SELFILEDLG";
    // OK ends the dialog with 1 and Cancel with 0; DialogBoxParamA gives 0 or -1 when it can't
    // open the dialog. Comparing with 1 turns the failures into FALSE too.
    return DialogBoxParamA(g_instance, templ, owner, SelFileDialogProc,
                           reinterpret_cast<LPARAM>(&start)) == 1;
}

}  // namespace

extern "C" {

// fileOut needs room for kFileSize bytes.
BOOL WINAPI SELFILE(HWND owner, HANDLE help, DWORD helpContext, const char* title,
                    const char* folder, char* fileOut, const FileTypeHandlers* type)
{
    SelStart start{Kind::kSelect, help, helpContext, title, folder, fileOut, nullptr, false, type};
    return Run(owner, start);
}

// descriptionInOut is required: its text is shown at the start and replaced on OK, so it needs
// room for kDescriptionSize bytes. TRUE means a name was chosen, not that a file was made.
BOOL WINAPI NEWFILE(HWND owner, HANDLE help, DWORD helpContext, const char* title,
                    const char* folder, char* fileOut, char* descriptionInOut, WORD allowExisting,
                    const FileTypeHandlers* type)
{
    if (descriptionInOut == nullptr)
        return FALSE;
    SelStart start{Kind::kNew, help, helpContext, title, folder, fileOut, descriptionInOut,
                   allowExisting != 0, type};
    return Run(owner, start);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_instance = instance;
    return TRUE;
}

}  // extern "C"
