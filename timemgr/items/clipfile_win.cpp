// Clip-file commands and their dialogs (clipfile_win.h).
#include "timemgr/items/clipfile_win.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/textload.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/editfields_win.h"
#include "timemgr/items/status_win.h"

namespace timemgr {

namespace {

// Runs the clip-file commands on top of clipfile.h's reader and writers. An upload asks in turn
// for the options, the file, append or replace, and a description for a new file, and touches the
// file only once all are answered. A download checks the header first, then asks what to take and
// shows progress in a status window; ClipDownloadFile does the same without any window. The upload
// dialogs edit a copy of the options held as a window property, while the choice dialogs pack
// their answer into the dialog result, where 0 means cancelled. Each dialog procedure pushes its
// help context at the start and must pop it on each way out.
constexpr DWORD kHelpUploadApps = 38, kHelpUploadTasks = 39, kHelpDownload = 40, kHelpClipfileOp = 41;
constexpr UINT kNotClipfile = 2207, kCannotCreate = 2208, kCannotOpen = 2209;
constexpr UINT kSelectTitle = 2300, kDescriptionTitle = 2301, kDownloading = 2302;
constexpr char kRangeProp[] = "Range";
// One pattern, an empty description, the empty pair.
constexpr char kClipFilter[] = "*.acl\0\0\0";

// The file dialog for a clip file; the chosen name made upper case with
// its extension, or empty.
std::string ChooseClipfile(HWND owner, WORD flags, DWORD help) {
    char path[MAX_PATH] = "";
    const std::string caption = TextLoad(kSelectTitle);
    FileDialogBlock b = {};
    b.title = caption.c_str();
    b.path = path;
    b.filters = kClipFilter;
    b.flags = flags;
    b.describe = CLIPDESCRIPTION;
    // A help number of 0 leaves the dialog without a help callback.
    b.help = help ? SELFILEHELP : nullptr;
    b.helpData = help;
    b.pathSize = sizeof path;
    // Cancelling and an empty name look the same to the callers: both give an empty string, which
    // ends the command.
    if (!TYPEDFILEDIALOG(owner, &b) || !path[0]) return {};
    return ClipFileName(path);
}

bool Exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// --- the upload dialogs ---------------------------------------------------

void EnableRange(HWND dialog, bool tasks) {
    // The dates and the choice of user matter only for a range, so they are greyed while the
    // current item is chosen. The commence and completion buttons are touched for tasks only.
    const bool range = Checked(dialog, kClipRange);
    for (int id : {kClipFrom, kClipTo, kClipOwnUser, kClipAllUsers}) EnableWindow(GetDlgItem(dialog, id), range);
    if (tasks)
        for (int id : {kClipByCommence, kClipByCompletion}) EnableWindow(GetDlgItem(dialog, id), range);
}

// Fills the controls from the options and stores their address as a property, where UploadProc
// finds it for the later messages. EndClipDialog undoes the property and the help context.
void UploadOnInit(HWND dialog, ClipUploadOptions* o, bool tasks) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(tasks ? kHelpUploadTasks : kHelpUploadApps);
    SetPropA(dialog, kRangeProp, o);
    // With no item selected the current-item choice is greyed, so it must not stay checked; the
    // range is chosen instead.
    if (!o->itemAvailable) o->currentItem = false;
    EnableWindow(GetDlgItem(dialog, kClipCurrent), o->itemAvailable);
    CheckRadioButton(dialog, kClipCurrent, kClipRange, o->currentItem ? kClipCurrent : kClipRange);
    SetDateField(dialog, kClipFrom, o->from);
    SetDateField(dialog, kClipTo, o->to);
    CheckRadioButton(dialog, kClipOwnUser, kClipAllUsers, o->allUsers ? kClipAllUsers : kClipOwnUser);
    if (tasks) CheckRadioButton(dialog, kClipByCommence, kClipByCompletion, o->byCompletion ? kClipByCompletion : kClipByCommence);
    // Comes last because it reads the state of the radio buttons set above.
    EnableRange(dialog, tasks);
}

void UploadOnOk(HWND dialog, ClipUploadOptions* o, bool tasks) {
    o->currentItem = Checked(dialog, kClipCurrent);
    o->from = GetDateField(dialog, kClipFrom);
    o->to = GetDateField(dialog, kClipTo);
    o->allUsers = Checked(dialog, kClipAllUsers);
    if (tasks) o->byCompletion = Checked(dialog, kClipByCompletion);
}

void EndClipDialog(HWND dialog, INT_PTR result) {
    // Windows expects a window's properties to be removed before the window is destroyed, so this
    // stands ahead of EndDialog.
    RemovePropA(dialog, kRangeProp);
    PopHelp();
    EndDialog(dialog, result);
}

INT_PTR UploadProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, bool tasks) {
    // Null for messages that arrive before WM_INITDIALOG has set the property, which is why that
    // case takes the pointer from lParam.
    auto* o = static_cast<ClipUploadOptions*>(GetPropA(dialog, kRangeProp));
    switch (msg) {
    case WM_INITDIALOG:
        UploadOnInit(dialog, reinterpret_cast<ClipUploadOptions*>(lParam), tasks);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kClipCurrent:
        case kClipRange:
            EnableRange(dialog, tasks);
            return TRUE;
        case IDOK:
            if (o) UploadOnOk(dialog, o, tasks);
            EndClipDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndClipDialog(dialog, 0);
            return TRUE;
        case kEdHelp:
            ShowHelp(tasks ? kHelpUploadTasks : kHelpUploadApps);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

int RunUpload(HWND owner, ClipUploadOptions* options, const char* templ, DLGPROC proc) {
    // The dialog works on this copy, so cancelling leaves the caller's options unchanged. It can
    // live on the stack because the dialog is modal.
    ClipUploadOptions copy = *options;
    const INT_PTR r = DialogBoxParamA(ItemsInstance(), templ, owner, proc, reinterpret_cast<LPARAM>(&copy));
    // Tested against 1 and not for nonzero: DialogBoxParamA answers -1 when the dialog cannot be
    // made.
    if (r != 1) return 0;
    *options = copy;
    return 1;
}

// --- the choice dialogs ---------------------------------------------------

int Choice(HWND dialog, int first, int last) {
    // Answers the checked button's distance from the first, so the ids of a group must be
    // consecutive and in the order of the values they stand for. With none checked the answer is
    // 0, the first choice.
    for (int id = first; id <= last; ++id)
        if (Checked(dialog, id)) return id - first;
    return 0;
}

// Serves both dialogs that only ask for radio buttons. They keep no state outside the controls;
// the answer is worked out when OK is pressed.
INT_PTR ChoiceProc(HWND dialog, UINT msg, WPARAM wParam, DWORD help, bool download) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        PushHelp(help);
        if (download) {
            CheckRadioButton(dialog, kDownBoth, kDownTasks, kDownBoth);
            // The preset is both kinds of item, each for its own owner.
            CheckRadioButton(dialog, kDownOwn, kDownToMe, kDownEach);
        } else {
            CheckRadioButton(dialog, kOpAppend, kOpWipe, kOpAppend);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            // The low byte holds which items (1 to 3), the next byte whose (0, 256 or 512). Tasks
            // only, all for the current user, gives 3 | 2 << 8 = 515. Adding 1 keeps an OK answer
            // from being 0, the value for Cancel.
            const INT_PTR r = download ? (Choice(dialog, kDownBoth, kDownTasks) + 1) | (Choice(dialog, kDownOwn, kDownToMe) << 8)
                                       : Choice(dialog, kOpAppend, kOpWipe) + 1;
            PopHelp();
            EndDialog(dialog, r);
            return TRUE;
        }
        case IDCANCEL:
            PopHelp();
            EndDialog(dialog, 0);
            return TRUE;
        case kEdHelp:
            ShowHelp(help);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// --- the commands ---------------------------------------------------------

using Writer = uint32_t (*)(std::FILE*, HAPPDB, const std::string&, uint32_t, const ClipUploadOptions&, bool*);

// The common course of both uploads. Any cancelled step returns 0 before the file is opened for
// writing, so an existing clip file is still whole at that point.
int Upload(HWND owner, HAPPDB calendar, uint32_t date, const std::string& user, uint32_t selected, bool tasks) {
    if (!calendar) return 0;
    ClipUploadOptions o;
    // A selected record is offered and preset as the current item; without one only the range
    // remains.
    o.currentItem = o.itemAvailable = selected != 0;
    // The range is preset to the single day passed in.
    o.from = o.to = date;
    if (!(tasks ? DlgUploadTasks(owner, &o) : DlgUploadApps(owner, &o))) return 0;
    const std::string path = tasks ? ChooseClipfile(owner, 0, 0)
                                   : ChooseClipfile(owner, CVNFD_DESCRIBE | CVNFD_PATHMUSTEXIST, 109);
    if (path.empty()) return 0;
    bool append = false;
    if (Exists(path)) {
        const int op = DlgClipfileOp(owner);
        if (!op) return 0;
        append = op == 1;
    }
    std::string description;
    // Asked only when the file is made anew; an append keeps the description already in the
    // header.
    if (!append && !DlgGetDescription(owner, TextLoad(kDescriptionTitle), &description)) return 0;
    const Writer write = tasks ? ClipWriteTasks : ClipWriteApps;
    uint32_t written = 0;
    const ClipFileResult r = ClipUploadFile(path, append, description, [&](std::FILE* f, bool* failed) {
        return write(f, calendar, user, selected, o, failed);
    }, &written);
    switch (r) {
    case ClipFileResult::kOk: return 1;
    case ClipFileResult::kNotClipfile: FrameReportError(kNotClipfile); return 0;
    // A failed write gets the same message as a file that could not be made.
    default: FrameReportError(kCannotCreate); return 0;
    }
}

// Reads the header of an open file; false when it is not a clip file's.
bool ReadHeader(std::FILE* f, ClipHeader* h) {
    // Leaves the file right after the header, where ClipDownloadRun expects to begin.
    return std::fread(h->data(), 1, h->size(), f) == h->size() && ClipHeaderValid(h->data());
}

uint64_t SizeOf(const std::string& path) {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(path, ec);
    // An unknown size becomes 0, which the callers turn into no bytes left, so no item is read.
    return ec ? 0 : n;
}

}  // namespace

extern "C" INT_PTR CALLBACK UPLOADAPPS(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return UploadProc(dialog, msg, wParam, lParam, false);
}
extern "C" INT_PTR CALLBACK UPLOADTASKS(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return UploadProc(dialog, msg, wParam, lParam, true);
}
extern "C" INT_PTR CALLBACK DOWNLOAD(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    return ChoiceProc(dialog, msg, wParam, kHelpDownload, true);
}
extern "C" INT_PTR CALLBACK CLIPFILEOP(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    return ChoiceProc(dialog, msg, wParam, kHelpClipfileOp, false);
}

// The name picks the dialog template from the items module and must go with its own procedure.
int DlgUploadApps(HWND owner, ClipUploadOptions* options) { return RunUpload(owner, options, "UPLOADAPPS", UPLOADAPPS); }
int DlgUploadTasks(HWND owner, ClipUploadOptions* options) { return RunUpload(owner, options, "UPLOADTASKS", UPLOADTASKS); }
int DlgDownload(HWND owner) { return static_cast<int>(DialogBoxParamA(ItemsInstance(), "DOWNLOAD", owner, DOWNLOAD, 0)); }
int DlgClipfileOp(HWND owner) {
    return static_cast<int>(DialogBoxParamA(ItemsInstance(), "CLIPFILEOP", owner, CLIPFILEOP, 0));
}

int ClipUploadApps(HWND owner, HAPPDB calendar, uint32_t date, const std::string& user, uint32_t selected) {
    return Upload(owner, calendar, date, user, selected, false);
}
int ClipUploadTasks(HWND owner, HAPPDB calendar, uint32_t date, const std::string& user, uint32_t selected) {
    return Upload(owner, calendar, date, user, selected, true);
}

int ClipDownloadDialog(HWND owner, HAPPDB calendar, uint32_t, const std::string& user) {
    if (!calendar) return 0;
    const std::string path = ChooseClipfile(owner, CVNFD_DESCRIBE | CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST, 110);
    if (path.empty()) return 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        FrameReportError(kCannotOpen);
        return 0;
    }
    ClipHeader h{};
    int result = 0;
    // The header is checked before the user is asked anything about the download.
    if (!ReadHeader(f, &h)) {
        FrameReportError(kNotClipfile);
    } else if (const int choice = DlgDownload(owner)) {
        // Lives to the end of this branch, so the window is still there for each progress call.
        ItemStatusWindow status(Items().frame ? Items().frame : owner, kDownloading);
        const uint64_t size = SizeOf(path);
        // The size is compared before subtracting because both are unsigned: a size of 0 less 130
        // would wrap to a huge number. The choice is split back into its parts: 515 gives 3 and
        // 512.
        const ClipDownloadResult r =
            ClipDownloadRun(f, size > h.size() ? size - h.size() : 0, calendar, choice & 0xFF, choice & 0xFF00, user,
                            codec::get<ClipfileHeader::Count>(h.data()), [&](int percent) { return status.KeepOn(percent); });
        if (r.error != ClipItemError::kNone) FrameReportError(kNotClipfile);
        // Says that a download ran, not that it finished: damage, a refused store and a cancelled
        // run all end here too, and the items added before stay.
        result = 1;
    }
    std::fclose(f);
    return result;
}

int ClipDownloadFile(HAPPDB calendar, const std::string& user, const std::string& path) {
    if (!calendar) return 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    ClipHeader h{};
    int result = 0;
    if (ReadHeader(f, &h)) {
        const uint64_t size = SizeOf(path);
        // The empty function means no progress and no way to cancel.
        const ClipDownloadResult r = ClipDownloadRun(f, size > h.size() ? size - h.size() : 0, calendar, kClipBoth,
                                                     kClipEachOwner, user, codec::get<ClipfileHeader::Count>(h.data()), {});
        // Stricter than the dialog's result: 1 needs the stream read to its end and each item
        // stored. A file with a header and no items also gives 1. On 0, some items may already
        // have been added.
        result = r.error == ClipItemError::kNone && !r.storeFailed ? 1 : 0;
    }
    std::fclose(f);
    return result;
}

// Called by the file dialog through the describe member of its block. The buffer at text must hold
// 81 bytes: up to 80 characters and the NUL.
extern "C" BOOL CALLBACK CLIPDESCRIPTION(const char* path, char* text) {
    if (!path || !text) return FALSE;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return FALSE;
    ClipHeader h{};
    const size_t got = std::fread(h.data(), 1, h.size(), f);
    std::fclose(f);
    // A short file describes as far as it goes; the text stays bounded.
    if (got < h.size()) std::memset(h.data() + got, 0, h.size() - got);
    const std::string d = ClipHeaderDescription(h.data());
    std::memcpy(text, d.c_str(), d.size() + 1);
    return TRUE;
}

}  // namespace timemgr
