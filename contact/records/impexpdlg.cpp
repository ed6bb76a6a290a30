// SELIMPEXP: the choice of an import or export driver among the program
// directory's zie_*.dll, and the installing of drivers from another folder
// ("&New"). Installing loads nothing from that folder: each file of a
// driver's name is copied (the user asked before each copy and before a
// driver is replaced) beside the program under a staging name, loaded there
// to read its description, and kept only when it is a driver.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "common/textload.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/records/impexphost.h"
#include "contact/records/impexpres.h"
#include "contact/records/logic/impexphost.h"
#include "contact/records/records.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

constexpr char kHelpFile[] = "ZCONTACT.HLP";

// The dialog's block, the caller's for the dialog's life.
struct ChooseBlock {
    HWND owner;
    const char* title;
    // Read by FillList to preselect an entry and written by Choose just before the dialog ends
    // with 1.
    std::string* name;
    // A bit tested against the capability bits that each driver reports.
    uint16_t direction;
};

// Null until OnInitDialog has stored the block, so OnCommand tests it before use.
ChooseBlock* BlockOf(HWND dialog) { return reinterpret_cast<ChooseBlock*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The characters pass as unsigned char because tolower is undefined for negative values, which a
// signed char above 127 would give.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Each file of a driver's name in folder + "zie_*.dll"; false from visit
// stops the walk.
template <class Visit>
void ForEachDriverFile(const std::string& folder, Visit visit) {
    WIN32_FIND_DATAA found;
    // The pattern is appended directly, so the folder must end with a backslash: "C:\APP\" becomes
    // "C:\APP\zie_*.dll".
    HANDLE find = FindFirstFileA((folder + "zie_*.dll").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // In this loop continue goes to the FindNextFileA condition, so a directory is passed over
        // and the walk still advances.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // An empty name marks a file that matched the pattern but is not taken as a driver; visit
        // never sees it.
        const std::string name = ImpExpDriverNameOfFile(found.cFileName);
        if (!name.empty() && !visit(name, std::string(found.cFileName))) break;
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

void EnableOk(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDOK), SendDlgItemMessageA(dialog, IDC_IE_LIST, LB_GETCURSEL, 0, 0) != LB_ERR);
}

// Each driver is loaded only long enough to read its description and bits. The list keeps nothing
// but the text, from which Choose later recovers the driver's name.
void FillList(HWND dialog, const ChooseBlock& b) {
    HWND list = GetDlgItem(dialog, IDC_IE_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const std::string folder = ImpExpProgramFolder();
    if (!folder.empty())
        ForEachDriverFile(folder, [&](const std::string& name, const std::string&) {
            // A file that does not load is left out; returning true keeps the walk going to the
            // next one.
            HMODULE driver = ImpExpLoadDriver(name);
            if (!driver) return true;
            std::string description;
            uint16_t bits = 0;
            // The bits are a mask, so a driver that reports both directions appears in the import
            // list and in the export list.
            if (ImpExpDriverInfo(driver, &description, &bits) && (bits & b.direction))
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ImpExpListText(description, name).c_str()));
            FreeLibrary(driver);
            return true;
        });
    // The entry of the name given, wherever sorting put it.
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    // An empty name preselects nothing, and OK then stays disabled until the user picks an entry.
    for (int i = 0; i < count && !b.name->empty(); ++i) {
        char text[zie::kDescriptionSize + 16] = "";
        // LB_GETTEXTLEN does not count the terminating zero, so a length equal to the buffer size
        // is already too long and the entry is skipped.
        if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        if (ImpExpNameOfListText(text) == *b.name) SendMessageA(list, LB_SETCURSEL, i, 0);
    }
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the button must be brought in line with the
    // selection here.
    EnableOk(dialog);
}

// Copies one driver file into the program directory; false when the user
// cancelled the whole install.
bool InstallOne(HWND dialog, const std::string& from, const std::string& program,
                const std::string& name, const std::string& file) {
    const std::string caption = TextLoad(IDS_IE_INSTALL_CAPTION);
    const std::string source = Lower(from + file);
    const int asked = _CVNMESSAGEBOXSIMPLE(dialog, CVNMB_STYLE(CVNMB_YESNOCANCEL | CVNMB_QUESTION, 0),
                                           caption.c_str(), TextLoad(IDS_IE_ASK_COPY), source.c_str());
    // Cancel returns false, which stops ForEachDriverFile; No returns true and skips this file
    // only.
    if (asked == IDCANCEL) return false;
    if (asked != IDYES) return true;
    // The target is built from the driver's name and not from the file name found, so it matches
    // the path that ImpExpLoadDriver will look for.
    const std::string target = program + name + ".dll";
    if (FILEEXISTS(target.c_str()) &&
        _CVNMESSAGEBOXSIMPLE(dialog, CVNMB_STYLE(CVNMB_YESNO | CVNMB_QUESTION, 0), caption.c_str(),
                             TextLoad(IDS_IE_ASK_REPLACE), name.c_str()) != IDYES)
        return true;
    // Staging in the program directory leaves an installed driver untouched until the new one has
    // proved to be a driver, and makes the last step a rename within one folder.
    const std::string staging = program + name + ".new";
    // FALSE lets the copy overwrite a staging file left from an earlier install. A copy that fails
    // skips this file and the walk goes on.
    if (!CopyFileA((from + file).c_str(), staging.c_str(), FALSE)) return true;
    HMODULE copy = LoadLibraryExA(staging.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    std::string description;
    uint16_t bits = 0;
    const bool driver = copy && ImpExpDriverInfo(copy, &description, &bits);
    // The library must be released before the steps below, since Windows does not delete the file
    // of a loaded library. The description is a copy and outlives it.
    if (copy) FreeLibrary(copy);
    if (driver) {
        char text[512];
        CVNFORMATTEXT(text, sizeof text, TextLoad(IDS_IE_INSTALLING), description.c_str(), source.c_str());
        ProgressSetText(dialog, text);
    }
    // The staging file is removed in both failing cases: when it is no driver, and when the move
    // fails, for instance because the installed driver is in use.
    if (!driver || !MoveFileExA(staging.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        DeleteFileA(staging.c_str());
    return true;
}

// The progress window is the dialog's own: closing it enables the dialog,
// never the frame under the modal dialog.
void Install(HWND dialog) {
    // Room for the 80 characters the prompt accepts and the terminating zero.
    char typed[81] = "A:\\";
    if (!CVNGETSTR(dialog, Program().helpStack, HELP_IE_NEW, TextLoad(IDS_IE_NEW_PROMPT),
                   TextLoad(IDS_IE_NEW_CAPTION), typed, 80, 0, TRUE))
        return;
    char from[MAX_PATH] = "";
    // FIXPATH changes the path in place, so the typed text moves to a buffer of full path size
    // first.
    lstrcpynA(from, typed, sizeof from);
    const std::string program = ImpExpProgramFolder();
    if (!FIXPATH(from, sizeof from) || !from[0] || program.empty()) return;
    // Keeps Windows from raising its own error box when the drive holds no disk; the search then
    // simply finds nothing. The mode belongs to the whole process, so the old one is put back
    // after the walk.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    bool opened = false;
    ForEachDriverFile(from, [&](const std::string& name, const std::string& file) {
        // The progress window opens at the first driver file, so a folder without drivers shows
        // none.
        if (!opened) {
            opened = ProgressOpen(dialog, TRUE) != nullptr;
            ProgressShow(dialog, TRUE);
        }
        // Polled before each file: a stop here ends the walk, and drivers already installed stay.
        if (!ProgressPoll(dialog)) return false;
        return InstallOne(dialog, from, program, name, file);
    });
    SetErrorMode(oldMode);
    if (opened) ProgressClose(dialog);
    SetFocus(dialog);
}

INT_PTR OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* b = reinterpret_cast<ChooseBlock*>(lParam);
    // Stored first because the later handlers reach the block only through BlockOf.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    SetWindowTextA(dialog, b->title);
    FillList(dialog, *b);
    return TRUE;
}

void Choose(HWND dialog, ChooseBlock* b) {
    HWND list = GetDlgItem(dialog, IDC_IE_LIST);
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    // A double click can arrive with nothing selected; the dialog then stays open and the name is
    // not touched.
    if (at == LB_ERR) return;
    char text[zie::kDescriptionSize + 16] = "";
    if (SendMessageA(list, LB_GETTEXTLEN, at, 0) >= static_cast<LRESULT>(sizeof text)) return;
    SendMessageA(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(text));
    *b->name = ImpExpNameOfListText(text);
    // Only result 1 counts as a choice in ImpExpChooseDriver; Cancel ends with 2.
    EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    ChooseBlock* b = BlockOf(dialog);
    if (!b) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: Choose(dialog, b); return TRUE;
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case IDC_IE_NEW: Install(dialog); return TRUE;
    case IDC_IE_HELP:
        WinHelpA(dialog, kHelpFile, HELP_CONTEXT, b->direction == zie::kImports ? HELP_IE_IMPORT : HELP_IE_EXPORT);
        return TRUE;
    case IDC_IE_LIST:
        if (HIWORD(wParam) == LBN_DBLCLK) Choose(dialog, b);
        else if (HIWORD(wParam) == LBN_SELCHANGE) EnableOk(dialog);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK IMPEXPDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, lParam);
    case WM_COMMAND: return OnCommand(dialog, wParam);
    default: return FALSE;
    }
}

bool ImpExpChooseDriver(HWND owner, const char* title, std::string* name, uint16_t direction) {
    ChooseBlock b{owner, title, name, direction};
    // Whatever ends the dialog without a choice, a failure to open it included, the caller gets
    // its name back unchanged.
    const std::string kept = *name;
    const INT_PTR r = RecordsDialogRun("SELIMPEXP", owner, IMPEXPDLGPROC, reinterpret_cast<LPARAM>(&b),
                                       direction == zie::kImports ? HELP_IE_IMPORT : HELP_IE_EXPORT);
    if (r != 1) *name = kept;
    return r == 1;
}

}  // namespace contact
