// The filter choice (filterdlg_win.h). Libraries are loaded only from the
// program folder, by full path, and only those named ZT_ + letters, digits
// or "_" + .DLL.
#include "timemgr/items/filterdlg_win.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "platform/ztfilter.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/editfields_win.h"

namespace timemgr {

namespace {

// Finds filter libraries, describes them and lets the user pick one. AskLibrary loads a library,
// has it fill an information block and unloads it; FiltersFor calls it by ordinal to choose the
// dialog's entries, while drawing and the two query functions call it by name. FilterChooseDialog
// hands a FilterRun to GETFILTER, OnInit hangs its parts on the dialog as window properties, and
// Choose writes the chosen file name through that pointer. The list holds file names; the dialog
// fetches a description when it draws an entry.
constexpr DWORD kHelpFilter = 29;
constexpr int kFilterList = 800;
constexpr UINT kNoFilters = 2215;
constexpr char kFilterProp[] = "Filter", kFlagsProp[] = "Flags";
constexpr WORD kInfoOrdinal = 10;
constexpr char kInfoName[] = "AppFilterGetInfo";

// Lives on FilterChooseDialog's stack, which outlasts the modal dialog; library stays the caller's
// string.
struct FilterRun {
    std::string* library;
    uint16_t flags;
};

std::string ProgramFolder() {
    char folder[MAX_PATH] = "";
    return GETCVNPROGRAMPATH(folder, sizeof folder) ? folder : "";
}


// Asks the library for its information block; false when it cannot be
// loaded or has no information function.
bool AskLibrary(const std::string& library, bool byOrdinal, uint8_t (&info)[FilterInfoBlock::kSize]) {
    // The name is checked before a path is built from it, so a refused name never reaches
    // LoadLibraryExA.
    if (!ztfilter::FilterFileNameAllowed(library)) return false;
    const std::string folder = ProgramFolder();
    if (folder.empty()) return false;
    const std::string path = folder + "\\" + library;
    // With a full path, this flag makes Windows look for the filter's own dependencies in the
    // filter's folder first.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    // A filter has both: the information entry by ordinal and by name.
    const FARPROC byNumber = GetProcAddress(module, MAKEINTRESOURCEA(kInfoOrdinal));
    const FARPROC byName = GetProcAddress(module, kInfoName);
    const FARPROC proc = byNumber && byName ? (byOrdinal ? byNumber : byName) : nullptr;
    if (proc) {
        // Zeroed first, so fields the filter leaves alone read as no description and no flags.
        std::fill(std::begin(info), std::end(info), uint8_t{0});
        reinterpret_cast<FilterInfoProc>(reinterpret_cast<void*>(proc))(info);
        // Byte 80, the last of the 81 of the description, is forced to NUL so the text ends inside
        // its field; the flags start at byte 81.
        info[FilterInfoBlock::Description::width - 1] = 0;
    }
    // The block is the caller's memory, so it stays valid after the library is unloaded; proc is
    // only compared with null from here on.
    FreeLibrary(module);
    return proc != nullptr;
}

// Every requested bit must be present: a request of 3 against a filter offering 1 gives 1, not 3,
// and fails. A request of 0 passes for any filter.
bool HasFlags(const uint8_t* info, uint16_t flags) {
    return (codec::get<FilterInfoBlock::Flags>(info) & flags) == flags;
}

// The ZT_*.DLL files of the program folder supporting every flag.
std::vector<std::string> FiltersFor(uint16_t flags) {
    std::vector<std::string> found;
    const std::string folder = ProgramFolder();
    if (folder.empty()) return found;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "\\ZT_*.DLL").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        uint8_t info[FilterInfoBlock::kSize];
        if (AskLibrary(fd.cFileName, true, info) && HasFlags(info, flags)) found.push_back(fd.cFileName);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return found;
}

// Every way out of the dialog comes through here, which balances OnInit: properties must be
// removed before the window goes, and the help topic pushed there is popped once.
void End(HWND dialog, int result) {
    RemovePropA(dialog, kFilterProp);
    RemovePropA(dialog, kFlagsProp);
    PopHelp();
    EndDialog(dialog, result);
}

void OnInit(HWND dialog, FilterRun* run) {
    CENTRECHILDWINDOW(dialog);
    SetPropA(dialog, kFilterProp, run->library);
    SetPropA(dialog, kFlagsProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(run->flags)));
    // Pushed before the search for filters, because an empty result goes straight to End, which
    // pops it.
    PushHelp(kHelpFilter);
    const std::vector<std::string> filters = FiltersFor(run->flags);
    for (const std::string& f : filters)
        SendDlgItemMessageA(dialog, kFilterList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    if (filters.empty()) {
        FrameReportError(kNoFilters);
        End(dialog, 0);
    }
}

void OnDrawItem(HWND dialog, const DRAWITEMSTRUCT* d) {
    if (d->CtlID != kFilterList) return;
    // An empty list box can still be asked to draw itself for the focus; then only the white
    // background and the focus frame are drawn.
    const bool any = SendMessageA(d->hwndItem, LB_GETCOUNT, 0, 0) > 0;
    const bool selected = any && (d->itemState & ODS_SELECTED);
    HBRUSH fill = static_cast<HBRUSH>(GetStockObject(selected ? BLACK_BRUSH : WHITE_BRUSH));
    FillRect(d->hDC, &d->rcItem, fill);
    if (any && d->itemID != static_cast<UINT>(-1)) {
        char name[MAX_PATH] = "";
        // LB_GETTEXTLEN leaves out the NUL, so the length must be strictly below the buffer size.
        // On an error name stays empty and no text is drawn.
        if (SendMessageA(d->hwndItem, LB_GETTEXTLEN, d->itemID, 0) < static_cast<LRESULT>(sizeof name))
            SendMessageA(d->hwndItem, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(name));
        uint8_t info[FilterInfoBlock::kSize];
        // The library is loaded anew at each drawing of its entry; if that fails the row stays
        // blank.
        if (name[0] && AskLibrary(name, false, info)) {
            const std::string text = codec::get_text<FilterInfoBlock::Description>(info);
            const int mode = SetBkMode(d->hDC, TRANSPARENT);
            const COLORREF colour = SetTextColor(d->hDC, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
            TextOutA(d->hDC, d->rcItem.left + 4, d->rcItem.top, text.c_str(), static_cast<int>(text.size()));
            SetTextColor(d->hDC, colour);
            SetBkMode(d->hDC, mode);
        }
    }
    if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

void Choose(HWND dialog) {
    auto* library = static_cast<std::string*>(GetPropA(dialog, kFilterProp));
    HWND list = GetDlgItem(dialog, kFilterList);
    const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    char name[MAX_PATH] = "";
    // LB_GETCURSEL gives -1 with no selection; the caller's string is then left as it was, yet the
    // dialog still ends with 1.
    if (library && sel >= 0 && SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) < static_cast<LRESULT>(sizeof name)) {
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
        *library = name;
    }
    End(dialog, 1);
}

}  // namespace

int FilterHasFlags(const std::string& library, uint16_t flags) {
    uint8_t info[FilterInfoBlock::kSize];
    return AskLibrary(library, false, info) && HasFlags(info, flags) ? 1 : 0;
}

std::string FilterDescription(const std::string& library, uint16_t flags) {
    uint8_t info[FilterInfoBlock::kSize];
    if (!AskLibrary(library, false, info) || !HasFlags(info, flags)) return "";
    return codec::get_text<FilterInfoBlock::Description>(info);
}

extern "C" INT_PTR CALLBACK GETFILTER(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: OnInit(dialog, reinterpret_cast<FilterRun*>(lParam)); return TRUE;
    case WM_DRAWITEM: OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kFilterList:
            if (HIWORD(wParam) == LBN_DBLCLK) Choose(dialog);
            return TRUE;
        case IDOK: Choose(dialog); return TRUE;
        case IDCANCEL: End(dialog, 0); return TRUE;
        case kEdHelp: ShowHelp(kHelpFilter); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

int FilterChooseDialog(HWND owner, std::string* library, uint16_t flags) {
    FilterRun run{library, flags};
    // Comparing with 1 turns Cancel (0) and a dialog that could not be created (-1) alike into 0.
    return DialogBoxParamA(ItemsInstance(), "FILTERTYPES", owner, GETFILTER, reinterpret_cast<LPARAM>(&run)) == 1;
}

}  // namespace timemgr
