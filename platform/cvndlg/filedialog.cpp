// The file, picture and folder dialogs of CVNDLG (templates FILEDLG,
// PICTUREDLG and FOLDERDLG): FILEDIALOG, TYPEDFILEDIALOG, PICTUREFILEDIALOG
// and FOLDERDIALOG over a FileDialogBlock.
#include "platform/cvndlg.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/cvndlg/dlgcommon.h"
#include "platform/cvndlg/resource.h"
#include "platform/cvnfile_dialogs.h"
#include "platform/cvnfile_paths.h"
#include "platform/cvnmsg.h"

namespace {

using cvnfile::dlg::Ask;
using cvnfile::dlg::FullPath;
using cvnfile::dlg::IsFile;
using cvnfile::dlg::IsFolder;
using cvnfile::dlg::Notice;

// Runs the file, picture and folder dialogs through one dialog procedure and one state object. Run
// picks the template and passes the caller's block to OnInit, which works out the starting folder,
// name and filters and fills the lists. Browsing goes through ChangeFolder and FillLists, and
// picking a file through ShowDescription, which puts its name into the name field. OnOk reads that
// field, so typed and picked names pass the same checks before Deliver writes the path to the
// caller's buffer. Cancelling leaves that buffer untouched.
enum class Mode { kFile, kPicture, kFolder };

constexpr UINT kDefaultPathSize = 81;

struct FileDialogStart {
    FileDialogBlock* block;
    Mode mode;
};

// State of one open file dialog, kept in DWLP_USER.
struct FileDialogState {
    // Owned by the caller; it must stay valid until the dialog has closed, since its callbacks and
    // path buffer are used throughout.
    FileDialogBlock* block = nullptr;
    Mode mode = Mode::kFile;
    std::string folder;                      // absolute, with its trailing '\'
    std::vector<cvnfile::Filter> filters;
    std::string typedPattern;                // a pattern typed into the name, or empty
    // Serves the preview only: ShowDescription sets it, FillLists clears it and DrawPreview reads
    // it. OnOk goes by the name field instead.
    std::string selected;                    // full path of the selected file, or empty
    size_t pathSize = kDefaultPathSize;
};

FileDialogState* StateOf(HWND dialog)
{
    return reinterpret_cast<FileDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

std::string CurrentFolder()
{
    char dir[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
    // A return of MAX_PATH or more is the size needed, not a length written, so the buffer holds
    // no usable path then and the root of the current drive is used.
    return n == 0 || n >= MAX_PATH ? std::string("\\") : cvnfile::FixFolder(dir);
}

// A typed pattern wins over the type list. Otherwise the list index picks the filter, so the
// entries must stay in the order in which OnInit added them; with no selection or no filters
// everything matches.
std::string CurrentPatterns(HWND dialog, const FileDialogState& s)
{
    if (!s.typedPattern.empty())
        return s.typedPattern;
    LRESULT i = SendDlgItemMessageA(dialog, IDC_TYPELIST, CB_GETCURSEL, 0, 0);
    if (i >= 0 && static_cast<size_t>(i) < s.filters.size())
        return s.filters[static_cast<size_t>(i)].pattern;
    return "*.*";
}

// Rebuilds both lists from s.folder and the current patterns, and drops the selection with its
// description and preview. Call it after a change to either, or the lists show the old state.
void FillLists(HWND dialog, FileDialogState& s)
{
    HWND files = GetDlgItem(dialog, IDC_FILELIST);
    HWND folders = GetDlgItem(dialog, IDC_FOLDERLIST);
    SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    if (files != nullptr)
        SendMessageA(files, LB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(dialog, IDC_FOLDER, s.folder.c_str());
    SetDlgItemTextA(dialog, IDC_DESCRIPTION, "");
    s.selected.clear();
    InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW), nullptr, TRUE);

    const std::string patterns = CurrentPatterns(dialog, s);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((s.folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                cvnfile::dlg::AddFolderEntry(folders, s.folder, name);
                continue;
            }
            // The folder dialog may have no file list, in which case only sub-folders are
            // gathered. The caller's validation runs last, so it sees only names that already
            // match the pattern.
            if (files == nullptr || cvnfile::IsDeviceName(name) ||
                !cvnfile::MatchPatterns(name, patterns))
                continue;
            std::string path = s.folder + name;
            if (s.block->validate != nullptr && !s.block->validate(path.c_str()))
                continue;
            SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    // Drives are added even when the folder could not be read, so the user can still move
    // elsewhere.
    cvnfile::dlg::AddDrives(folders);
}

// Moves to another folder if it exists; otherwise folder and lists stay as they were. A typed
// pattern is kept, so it goes on filtering in the new folder.
void ChangeFolder(HWND dialog, FileDialogState& s, const std::string& folder)
{
    std::string full = FullPath(folder);
    if (full.empty() || !IsFolder(full))
        return;
    s.folder = cvnfile::FixFolder(full);
    FillLists(dialog, s);
    // OnOk takes the folder from this field, so it must follow the browsing; otherwise OK would
    // return the folder shown before.
    if (s.mode == Mode::kFolder)
        SetDlgItemTextA(dialog, IDC_FILENAME, s.folder.c_str());
}

void OpenFolderEntry(HWND dialog, FileDialogState& s)
{
    HWND list = GetDlgItem(dialog, IDC_FOLDERLIST);
    LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (i < 0)
        return;
    char text[MAX_PATH + 4];
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_GETTEXT takes no buffer size, so the length is checked first. Two characters or fewer
    // would be bare brackets, or the -1 of a failed call.
    if (n <= 2 || n >= static_cast<LRESULT>(sizeof text))
        return;
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    std::string entry(text);
    // Strips the brackets: "[docs]" gives "docs", a sub-folder of the current one, while "[-c-]"
    // gives "-c-", which is drive c and opens "c:\".
    std::string inner = entry.substr(1, entry.size() - 2);
    if (inner.size() == 3 && inner[0] == '-' && inner[2] == '-')
        ChangeFolder(dialog, s, std::string(1, inner[1]) + ":\\");
    else
        ChangeFolder(dialog, s, s.folder + inner);
}

// Copies the selected file's name into the name field, marks it for the preview and shows the
// caller's description, if there is a callback. A callback that returns 0 leaves the line empty.
void ShowDescription(HWND dialog, FileDialogState& s)
{
    HWND list = GetDlgItem(dialog, IDC_FILELIST);
    LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (i < 0)
        return;
    char name[MAX_PATH];
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n <= 0 || n >= MAX_PATH)
        return;
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
    SetDlgItemTextA(dialog, IDC_FILENAME, name);
    s.selected = s.folder + name;
    InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW), nullptr, TRUE);
    if (s.block->describe == nullptr)
        return;
    // The callbacks write at most 80 characters; the rest of the buffer is margin.
    char text[256] = {};
    std::string path = s.folder + name;
    if (!s.block->describe(path.c_str(), text))
        text[0] = '\0';
    text[sizeof text - 1] = '\0';
    SetDlgItemTextA(dialog, IDC_DESCRIPTION, text);
}

bool Deliver(HWND dialog, FileDialogState& s, const std::string& path)
{
    // The closing NUL needs a byte as well: with a size of 81, a path of 80 characters fits and
    // one of 81 is refused. The dialog then stays open, as the callers end it only on true.
    if (path.size() >= s.pathSize) {
        char text[160];
        wsprintfA(text, "The path is too long: at most %u characters fit.",
                  static_cast<unsigned>(s.pathSize - 1));
        Notice(dialog, text);
        return false;
    }
    cvnfile::CopyOut(path, s.block->path, s.pathSize);
    return true;
}

// Handles OK, Enter and a double click on a file. The typed text may be a pattern, a folder or a
// file, tried in that order; only a file, or a folder in the folder dialog, ends the dialog.
void OnOk(HWND dialog, FileDialogState& s)
{
    std::string text = cvndlg::ItemText(dialog, IDC_FILENAME);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());

    if (s.mode == Mode::kFolder) {
        std::string full = FullPath(text.empty() ? s.folder : cvnfile::Join(s.folder, text));
        if (full.empty() || !IsFolder(full)) {
            Notice(dialog, "Folder '" + text + "' not found.");
            return;
        }
        if (Deliver(dialog, s, cvnfile::FixFolder(full)))
            EndDialog(dialog, 1);
        return;
    }

    if (text.empty())
        return;
    // A bare pattern such as "*.bmp" only refilters the current folder. One with a path, such as
    // "sub\*.bmp", is not taken as a pattern and goes on to the name checks.
    if (text.find_first_of("*?") != std::string::npos &&
        text.find_first_of("\\/:") == std::string::npos) {
        s.typedPattern = text;
        FillLists(dialog, s);
        return;
    }
    std::string full = FullPath(cvnfile::Join(s.folder, text));
    if (!full.empty() && IsFolder(full)) {
        // Typing a folder name opens it and goes back to the filter chosen in the type list. The
        // pattern must be cleared first, because ChangeFolder refills the lists with it.
        s.typedPattern.clear();
        ChangeFolder(dialog, s, full);
        SetDlgItemTextA(dialog, IDC_FILENAME, "");
        return;
    }
    if (full.empty() || !cvnfile::IsSafeName(full) || !cvnfile::IsSafeName(text)) {
        Notice(dialog, "'" + text + "' is not a valid file name.");
        return;
    }
    const WORD flags = s.block->flags;
    const bool exists = IsFile(full);
    if ((flags & CVNFD_FILEMUSTEXIST) && !exists) {
        Notice(dialog, "File '" + full + "' not found.");
        return;
    }
    std::string folder(cvnfile::FolderOf(full));
    if ((flags & CVNFD_PATHMUSTEXIST) && !IsFolder(folder)) {
        Notice(dialog, "Folder '" + folder + "' not found.");
        return;
    }
    // Validation applies to existing files only, so a new name can be given when saving. It comes
    // before the replace question, so the user is not asked about a file that would be turned
    // away.
    if (exists && s.block->validate != nullptr && !s.block->validate(full.c_str())) {
        Notice(dialog, "'" + full + "' is not a file of this type.");
        return;
    }
    if (exists && (flags & CVNFD_CONFIRMREPLACE) &&
        !Ask(dialog, "'" + full + "' already exists.\nDo you want to replace it?"))
        return;
    if (Deliver(dialog, s, full))
        EndDialog(dialog, 1);
}

void OnInit(HWND dialog, const FileDialogStart& start)
{
    auto* s = new FileDialogState;
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    FileDialogBlock* block = start.block;
    s->block = block;
    s->mode = start.mode;
    s->pathSize = block->pathSize == 0 ? kDefaultPathSize : block->pathSize;
    if (block->title != nullptr)
        SetWindowTextA(dialog, block->title);

    // The starting folder and name from the path buffer (read within its size).
    std::string start_path;
    if (block->path != nullptr) {
        size_t n = 0;
        // Stops at the buffer's size, so a path without a closing NUL is not read past its end.
        while (n < s->pathSize && block->path[n] != '\0')
            ++n;
        start_path.assign(block->path, n);
    }
    std::string name;
    std::string full = start_path.empty() ? std::string() : FullPath(start_path);
    // Three cases: an existing folder is opened with no name; a file path whose folder exists is
    // split, so "C:\docs\a.txt" gives "C:\docs\" and "a.txt"; anything else keeps its last part as
    // the name and starts in the current folder.
    if (!full.empty() && IsFolder(full)) {
        s->folder = cvnfile::FixFolder(full);
    } else if (!full.empty() && IsFolder(std::string(cvnfile::FolderOf(full)))) {
        s->folder = std::string(cvnfile::FolderOf(full));
        name = full.substr(s->folder.size());
    } else {
        s->folder = CurrentFolder();
        name = std::string(start_path.substr(cvnfile::LastPartStart(start_path)));
    }

    if (s->mode != Mode::kFolder) {
        s->filters = cvnfile::ParseFilterList(block->filters);
        if (s->filters.empty())
            s->filters.push_back({"*.*", "All files (*.*)"});
        HWND types = GetDlgItem(dialog, IDC_TYPELIST);
        for (const auto& f : s->filters) {
            const std::string& shown = f.description.empty() ? f.pattern : f.description;
            SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        }
        SendMessageA(types, CB_SETCURSEL, 0, 0);
        if (block->typeLabel != nullptr)
            SetDlgItemTextA(dialog, IDC_TYPELABEL, block->typeLabel);
        // A starting path may end in a pattern: "C:\docs\*.txt" filters the list by "*.txt" and
        // leaves the name field empty. This must happen before FillLists runs.
        if (name.find_first_of("*?") != std::string::npos) {
            s->typedPattern = name;
            name.clear();
        }
        SetDlgItemTextA(dialog, IDC_FILENAME, name.c_str());
        ShowWindow(GetDlgItem(dialog, IDC_DESCRIPTION),
                   block->describe != nullptr ? SW_SHOW : SW_HIDE);
    }
    SendDlgItemMessageA(dialog, IDC_FILENAME, EM_LIMITTEXT, MAX_PATH - 1, 0);
    FillLists(dialog, *s);
    if (s->mode == Mode::kFolder)
        SetDlgItemTextA(dialog, IDC_FILENAME, s->folder.c_str());
    EnableWindow(GetDlgItem(dialog, IDC_HELPBUTTON), block->help != nullptr);
    cvndlg::CentreOverOwner(dialog);
}

// The preview pane: white, with the selected file's picture drawn by the
// caller's preview routine.
void DrawPreview(const FileDialogState& s, const DRAWITEMSTRUCT& item)
{
    FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (s.block->preview == nullptr || s.selected.empty())
        return;
    RECT area = item.rcItem;
    // Saving and restoring the DC undoes the clipping and whatever the callback selected or set,
    // so later drawing is not affected.
    int saved = SaveDC(item.hDC);
    IntersectClipRect(item.hDC, area.left, area.top, area.right, area.bottom);
    s.block->preview(s.selected.c_str(), item.hDC, &area);
    RestoreDC(item.hDC, saved);
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has run, as a dialog receives some messages before it; hence the
    // checks below.
    FileDialogState* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog, *reinterpret_cast<const FileDialogStart*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        if (s == nullptr)
            return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            OnOk(dialog, *s);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_HELPBUTTON:
            if (s->block->help != nullptr)
                s->block->help(s->block->helpData);
            return TRUE;
        case IDC_FILELIST:
            if (code == LBN_SELCHANGE)
                ShowDescription(dialog, *s);
            else if (code == LBN_DBLCLK) {
                // The name must be in the field before OnOk, which reads it from there.
                ShowDescription(dialog, *s);
                OnOk(dialog, *s);
            }
            return TRUE;
        case IDC_FOLDERLIST:
            if (code == LBN_DBLCLK)
                OpenFolderEntry(dialog, *s);
            return TRUE;
        case IDC_TYPELIST:
            if (code == CBN_SELCHANGE) {
                s->typedPattern.clear();
                FillLists(dialog, *s);
            }
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM:
        if (s != nullptr && wParam == IDC_PREVIEW) {
            DrawPreview(*s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            // A dialog procedure's return value only says that the message was handled; the result
            // for the sender goes through DWLP_MSGRESULT.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    // The state is freed at the window's last message rather than at EndDialog, because EndDialog
    // only marks the dialog for closing and handlers still use the state after it.
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    }
    return FALSE;
}

BOOL Run(HWND owner, FileDialogBlock* block, Mode mode)
{
    if (block == nullptr || block->path == nullptr)
        return FALSE;
    FileDialogStart start{block, mode};
    const char* templ = mode == Mode::kFolder    ? "FOLDERDLG"
                        : mode == Mode::kPicture ? "PICTUREDLG"
                                                 : "FILEDLG";
    INT_PTR r = DialogBoxParamA(cvndlg::Instance(), templ, owner, FileDialogProc,
                                reinterpret_cast<LPARAM>(&start));
    // Only OnOk ends the dialog with 1. Cancel gives 0 and a dialog that could not be created
    // gives -1, which must not count as a choice.
    return r == 1;
}

}  // namespace

extern "C" {

BOOL WINAPI FILEDIALOG(HWND owner, FileDialogBlock* block)
{
    return Run(owner, block, Mode::kFile);
}

BOOL WINAPI TYPEDFILEDIALOG(HWND owner, FileDialogBlock* block)
{
    return Run(owner, block, Mode::kFile);
}

// The mode changes nothing but the template; the drawing itself is asked for by the preview
// control through WM_DRAWITEM.
BOOL WINAPI PICTUREFILEDIALOG(HWND owner, FileDialogBlock* block)
{
    return Run(owner, block, Mode::kPicture);
}

BOOL WINAPI FOLDERDIALOG(HWND owner, FileDialogBlock* block)
{
    return Run(owner, block, Mode::kFolder);
}

}  // extern "C"
