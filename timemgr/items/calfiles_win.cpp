// Calendar file commands, the description and old-version dialogs, the
// conversion, the file dialog's callbacks, the password change and the
// error box (calfiles_win.h).
#include "timemgr/items/calfiles_win.h"

#include <cstdio>
#include <cstring>

#include "common/textload.h"
#include "platform/cvnappdb.h"
#include "platform/cvndlg.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/items/calname.h"
#include "timemgr/items/convert.h"
#include "timemgr/items/reindex.h"
#include "timemgr/settings/macroevents.h"

namespace timemgr {

namespace {

// Opens, creates, describes, converts and reindexes calendar files, with the dialogs and messages
// around those steps. The open and create commands take the current calendar handle and return the
// one to use from then on; the old handle may have been closed, so callers must replace theirs.
// Paths are reduced by CalBaseName before use. An opened calendar with a different version goes
// through CheckVersion, which can ask, convert, reindex and open it again. Items() holds the
// window, instance and help stack that the dialogs and runs share.
constexpr UINT kOpenFailed = 2210;
constexpr UINT kCreateFailed = 2958;
constexpr UINT kOpenTitle = 2310, kNewTitle = 2311, kDescriptionTitle = 2312;
constexpr UINT kReindexTitle = 2327, kConvertTitle = 2372;
constexpr UINT kReindexCancelled = 2328, kReindexFailed = 2329;
constexpr UINT kConvertCancelled = 2373, kConvertFailed = 2374;
constexpr UINT kChangePasswordTitle = 2342;
constexpr DWORD kHelpNew = 100, kHelpOpen = 101, kHelpReindex = 102, kHelpConvert = 112;
constexpr DWORD kHelpPassword = 15, kHelpDescription = 31, kHelpOldVersion = 57;
constexpr int kDescriptionEdit = 153;
constexpr int kHelpButton = 998;
// Limit of the edit box, in characters. A calendar stores fewer, so CalEditDescription shortens
// the text again before saving it.
constexpr size_t kDescriptionMax = 79;

// The calendar filter: one pattern, an empty description, the empty pair.
constexpr char kCalendarFilter[] = "*.app\0\0\0";

// Until the host has an instance, resources are taken from the program that started the process.
HINSTANCE Instance() { return Items().instance ? Items().instance : GetModuleHandleA(nullptr); }

// A calendar of the older version is closed; converted and opened again
// when the user agrees.
HAPPDB CheckVersion(HWND owner, HAPPDB h, const std::string& base, const PrefRecord& prefs) {
    // A failed open passes straight through as 0, so callers need not test before calling.
    if (!h || APPOINT_VERSION(h) == cvnappdb::kCalendarVersion) return h;
    // The handle is given up before the question is asked, since the conversion works on the file
    // by its base name. From here on the old handle must not be used.
    CLOSE_APPOINT(h);
    // A conversion that was cancelled or failed leaves an old calendar,
    // which is not opened.
    if (!CalAskConvert(owner) || !CalConvertRun(owner, base)) return 0;
    // The version is not checked a second time, so one open asks the user about conversion once at
    // most.
    return OPEN_APPOINT(base.c_str(), "", prefs.DefaultLegend, 1);
}


// The shared file dialog for a calendar file; the chosen path, or empty.
std::string ChooseCalendar(HWND owner, UINT title, WORD flags, DWORD help, CVNFILEVALIDPROC validate) {
    char path[MAX_PATH] = "";
    // Kept in a local string because the block holds only a pointer to it, which must stay valid
    // while the dialog is up.
    std::string caption = TextLoad(title);
    FileDialogBlock b = {};
    b.title = caption.c_str();
    b.path = path;
    b.filters = kCalendarFilter;
    b.flags = flags;
    b.describe = APPDESCRIPTION;
    b.validate = validate;
    b.help = SELFILEHELP;
    b.helpData = help;
    b.pathSize = sizeof path;
    // Cancel and an empty path give the same empty result, so callers have a single case to test.
    if (!TYPEDFILEDIALOG(owner, &b) || !path[0]) return {};
    return path;
}

struct DescriptionBlock {
    const char* caption;
    // Room for 79 characters, the closing zero and one spare byte.
    char text[kDescriptionMax + 2];
};
constexpr char kDescriptionProp[] = "Description";

INT_PTR CALLBACK DescriptionProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        // The block lies on the stack of DlgGetDescription, which waits in DialogBoxParamA; the
        // pointer kept in the property is good for just that long.
        auto* b = reinterpret_cast<DescriptionBlock*>(lParam);
        CENTRECHILDWINDOW(dialog);
        PUSHHELPCONTEXT(Items().helpStack, kHelpDescription);
        SetPropA(dialog, kDescriptionProp, b);
        SetWindowTextA(dialog, b->caption);
        // Limits typing only. The text set below was already cut to the same length by
        // DlgGetDescription.
        SendDlgItemMessageA(dialog, kDescriptionEdit, EM_LIMITTEXT, kDescriptionMax, 0);
        SetDlgItemTextA(dialog, kDescriptionEdit, b->text);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: {
            auto* b = static_cast<DescriptionBlock*>(GetPropA(dialog, kDescriptionProp));
            // Both buttons share this branch because both must remove the property and pop the
            // help context, but only OK copies the text. The size given allows 79 characters and
            // the zero.
            if (LOWORD(wParam) == IDOK && b) GetDlgItemTextA(dialog, kDescriptionEdit, b->text, sizeof b->text - 1);
            RemovePropA(dialog, kDescriptionProp);
            POPHELPCONTEXT(Items().helpStack);
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
            return TRUE;
        }
        case kHelpButton:
            SHOWHELPCONTEXT(Items().helpStack, kHelpDescription);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// The answer is just yes or no, so no block or property is needed. The help context is still
// pushed and popped in pairs.
INT_PTR CALLBACK OldVersionProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        PUSHHELPCONTEXT(Items().helpStack, kHelpOldVersion);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            POPHELPCONTEXT(Items().helpStack);
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
            return TRUE;
        case kHelpButton:
            SHOWHELPCONTEXT(Items().helpStack, kHelpOldVersion);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// The name of an old user identifier, when it names a user.
bool OldUserName(uint32_t id, char* out) {
    char name[CVNWORLD_LOGIN_SIZE] = "";
    // Id 0, an unknown id and a user with an empty login all answer false, and out is then left
    // untouched.
    if (!id || !USER_NAME(static_cast<int32_t>(id), name) || !name[0]) return false;
    // out needs room for kNameSize bytes; a longer login is cut to fit with its closing zero.
    lstrcpynA(out, name, static_cast<int>(cvnappdb::kNameSize));
    return true;
}

// The progress window of a run, owned by the frame, with Cancel.
class StatusProgress : public CalRunProgress {
public:
    explicit StatusProgress(HWND owner) {
        HWND frame = Items().frame ? Items().frame : owner;
        // Creation may fail. Every method tests status_, so the run then goes on without a window
        // and cannot be cancelled from it.
        status_ = CREATESTATUSWINDOW(Instance(), frame, TRUE);
        if (status_) {
            CENTRECHILDWINDOW(status_);
            ShowWindow(status_, SW_SHOWNORMAL);
        }
    }
    ~StatusProgress() override {
        // The window lives exactly as long as this object, so its scope decides when the window
        // disappears.
        if (status_) DESTROYSTATUSWINDOW(status_);
    }
    // A copy would destroy the same window a second time.
    StatusProgress(const StatusProgress&) = delete;
    StatusProgress& operator=(const StatusProgress&) = delete;
    void Phase(unsigned text_id) override {
        if (status_) SETSTATUSTEXT(status_, TextLoad(text_id));
    }
    void Scale(int percent) override {
        if (status_) SETSTATUSSCALE(status_, percent);
    }
    bool Cancelled() override { return status_ && DIDSTATUSWINDOWCANCEL(status_); }

private:
    HWND status_ = nullptr;
};

BOOL CALLBACK CheckOwnPassword(const char* typed, void*) {
    // The block passes this to the password dialog as its check. A null entry counts as the empty
    // password.
    return CHECK_USER_PASSWORD(CURRENT_USER(), typed ? typed : "");
}

bool ReadHeader(const char* path, uint8_t* header) {
    if (!path) return false;
    // Sharing for both reading and writing lets the header be read while another handle has the
    // calendar open for writing, provided that handle shares reading.
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    BOOL ok = ReadFile(f, header, cvnappdb::CalendarHeader::kSize, &got, nullptr);
    CloseHandle(f);
    // ReadFile also succeeds at the end of a short file, so the count must be compared as well; a
    // file smaller than the header is refused.
    return ok && got == cvnappdb::CalendarHeader::kSize;
}

}  // namespace

ItemHost& Items() {
    // One host for the whole program, built at the first call.
    static ItemHost host;
    return host;
}

void FrameReportErrorV(UINT id, va_list args) {
    char format[256] = "";
    // An id without a text is dropped silently: no box appears.
    if (LoadStringA(Instance(), id, format, sizeof format) <= 0) return;
    char text[256];
    // Cuts the message to 255 characters. The arguments must match the placeholders in the
    // resource text, which the compiler cannot check.
    std::vsnprintf(text, sizeof text, format, args);
    // Passed through "%s" because the finished text may contain percent signs, from a calendar
    // name for instance, that would otherwise be read as placeholders.
    _OOPS("%s", text);
}

void FrameReportError(UINT id, ...) {
    va_list args;
    va_start(args, id);
    FrameReportErrorV(id, args);
    va_end(args);
}

// Handles everything waiting in the thread's queue, then returns without blocking. Dispatching can
// run other window procedures, so callers should expect handlers to run during the call.
void FramePumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PM_REMOVE has taken the quit message off the queue. Posting it again lets the outer
            // message loop see it and end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A fail_text of 0 keeps a failed open quiet. A base name that comes out empty counts as a failed
// open and never reaches OPEN_APPOINT.
HAPPDB CalOpenAndCheck(HWND owner, const std::string& name, const PrefRecord& prefs, int flag, UINT fail_text) {
    const std::string base = CalBaseName(name);
    HAPPDB h = base.empty() ? 0 : OPEN_APPOINT(base.c_str(), "", prefs.DefaultLegend, flag);
    if (!h) {
        if (fail_text) FrameReportError(fail_text);
        return 0;
    }
    return CheckVersion(owner, h, base, prefs);
}

HAPPDB CalOpenByName(HWND owner, HAPPDB calendar, const std::string& name, const PrefRecord* prefs, bool report) {
    if (!prefs) return calendar;
    // The current calendar is closed before the new one is tried, so a failure leaves the caller
    // with 0 and not with the old calendar.
    if (calendar) CLOSE_APPOINT(calendar);
    return CalOpenAndCheck(owner, name, *prefs, 1, report ? kOpenFailed : 0);
}

HAPPDB CalOpenDialog(HWND owner, HAPPDB calendar, const PrefRecord* prefs) {
    if (!prefs) return calendar;
    std::string path = ChooseCalendar(owner, kOpenTitle, CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST, kHelpOpen, nullptr);
    // Nothing has been closed yet, so cancelling the file dialog keeps the current calendar open.
    if (path.empty()) return calendar;
    const std::string base = CalBaseName(path);
    if (calendar) CLOSE_APPOINT(calendar);
    HAPPDB h = CalOpenAndCheck(owner, base, *prefs, 0, kOpenFailed);
    MacroAnnounceEvent(1051, "s", {talk::EventValue::Text(base)});
    return h;
}

// The result replaces the handle passed in: without prefs it is that same handle, otherwise the
// old one is closed and the answer is the new calendar or 0.
HAPPDB CalCreateByName(HAPPDB calendar, const std::string& name, const std::string& description,
                       const PrefRecord* prefs) {
    if (!prefs) return calendar;
    const std::string base = CalBaseName(name);
    if (calendar) CLOSE_APPOINT(calendar);
    return base.empty() ? 0 : CREATE_APPOINT(base.c_str(), description.c_str(), "", prefs->DefaultLegend);
}

HAPPDB CalCreateDialog(HWND owner, HAPPDB calendar, const PrefRecord* prefs) {
    if (!prefs) return calendar;
    std::string path = ChooseCalendar(owner, kNewTitle, CVNFD_PATHMUSTEXIST | CVNFD_CONFIRMREPLACE, kHelpNew, nullptr);
    if (path.empty()) return calendar;
    std::string description;
    // The second question also comes before anything is closed. Cancel here creates no file and
    // keeps the current calendar.
    if (!DlgGetDescription(owner, TextLoad(kDescriptionTitle), &description)) return calendar;
    const std::string base = CalBaseName(path);
    HAPPDB h = CalCreateByName(calendar, base, description, prefs);
    // A calendar that could not be made is said so, not left to vanish.
    if (!h) FrameReportError(kCreateFailed, base.c_str());
    MacroAnnounceEvent(1050, "ss", {talk::EventValue::Text(base), talk::EventValue::Text(description)});
    return h;
}

// text works both ways: it supplies the starting text and receives the result, but only on OK. It
// must not be null, while a null caption becomes an empty one.
int DlgGetDescription(HWND owner, const char* caption, std::string* text) {
    DescriptionBlock b = {};
    b.caption = caption ? caption : "";
    lstrcpynA(b.text, text->c_str(), static_cast<int>(kDescriptionMax + 1));
    INT_PTR r = DialogBoxParamA(Instance(), "GETDESCRIPTION", owner, DescriptionProc, reinterpret_cast<LPARAM>(&b));
    // DialogBoxParamA gives 0 for Cancel and -1 when the dialog could not be made; both leave text
    // as it was.
    if (r != 1) return 0;
    b.text[kDescriptionMax] = 0;
    *text = b.text;
    return 1;
}

void CalEditDescription(HWND owner, HAPPDB calendar) {
    if (!calendar) return;
    char current[cvnappdb::kDescriptionSize] = "";
    // If the description cannot be read, editing starts from an empty text.
    if (!GET_APPDESC(calendar, current)) current[0] = 0;
    std::string text = current;
    if (DlgGetDescription(owner, TextLoad(kDescriptionTitle), &text)) {
        // The calendar keeps at most 40 characters.
        if (text.size() > cvnappdb::kDescriptionSize - 1) text.resize(cvnappdb::kDescriptionSize - 1);
        PUT_APPDESC(calendar, text.c_str());
    }
}

int CalAskConvert(HWND owner) {
    // Only OK counts as consent; Cancel and a dialog that could not be created both answer 0.
    return DialogBoxParamA(Instance(), "OLDVERSION", owner, OldVersionProc, 0) == 1 ? 1 : 0;
}

void CalReindexRun(HWND owner, const std::string& base) {
    FramePumpMessages();
    CalRunResult r = CalRunResult::kOpenFailed;
    {
        // The inner block ends the life of the progress window before any error box is shown.
        StatusProgress progress(owner);
        r = CalReindexCalendar(base, progress);
    }
    switch (r) {
    case CalRunResult::kDone: break;
    case CalRunResult::kOpenFailed: FrameReportError(kOpenFailed); break;
    case CalRunResult::kCancelled: FrameReportError(kReindexCancelled); break;
    case CalRunResult::kFailed: FrameReportError(kReindexFailed); break;
    }
}

// True means that the conversion itself finished. The reindex that follows reports its own trouble
// and does not change the answer, so CheckVersion opens the calendar either way.
bool CalConvertRun(HWND owner, const std::string& base) {
    FramePumpMessages();
    CalRunResult r = CalRunResult::kOpenFailed;
    {
        StatusProgress progress(owner);
        // OldUserName is handed over as a callback, which keeps the user lookup out of the
        // conversion code.
        r = CalConvertCalendar(base, progress, OldUserName);
    }
    switch (r) {
    case CalRunResult::kDone: CalReindexRun(owner, base); return true;
    case CalRunResult::kOpenFailed: FrameReportError(kOpenFailed); break;
    case CalRunResult::kCancelled: FrameReportError(kConvertCancelled); break;
    case CalRunResult::kFailed: FrameReportError(kConvertFailed); break;
    }
    return false;
}

void CalConvertByName(HWND owner, const std::string& name) { CalConvertRun(owner, CalBaseName(name)); }

void CalReindexByName(HWND owner, const std::string& name) { CalReindexRun(owner, CalBaseName(name)); }

void CalReindexDialog(HWND owner) {
    std::string path = ChooseCalendar(owner, kReindexTitle, CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST, kHelpReindex,
                                      nullptr);
    if (path.empty()) return;
    const std::string base = CalBaseName(path);
    // CalReindexByName reduces the name once more, the same path that callers with only a name
    // take.
    CalReindexByName(owner, base);
    MacroAnnounceEvent(1052, "s", {talk::EventValue::Text(base)});
}

void CalConvertDialog(HWND owner) {
    // Unlike the other dialogs this one passes a validator, so that calendars already at the
    // current version can be told apart from those to convert.
    std::string path = ChooseCalendar(owner, kConvertTitle, CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST, kHelpConvert,
                                      APPISVALID);
    if (path.empty()) return;
    const std::string base = CalBaseName(path);
    CalConvertByName(owner, base);
    MacroAnnounceEvent(1060, "s", {talk::EventValue::Text(base)});
}

extern "C" BOOL CALLBACK APPDESCRIPTION(const char* path, char* text) {
    uint8_t header[cvnappdb::CalendarHeader::kSize];
    if (!text || !ReadHeader(path, header)) return FALSE;
    const uint8_t* d = header + cvnappdb::CalendarHeader::Description::offset;
    // The stored field may lack a closing zero, so the search stops one short of its width. text
    // needs room for the full width, including the zero added below.
    size_t n = strnlen(reinterpret_cast<const char*>(d), cvnappdb::CalendarHeader::Description::width - 1);
    std::memcpy(text, d, n);
    text[n] = 0;
    return TRUE;
}

extern "C" BOOL CALLBACK APPISVALID(const char* path) {
    uint8_t header[cvnappdb::CalendarHeader::kSize];
    if (!ReadHeader(path, header)) return FALSE;
    // TRUE means that the header could be read and its version differs from the current one. A
    // calendar that is already current answers FALSE, as does an unreadable file.
    return codec::get<cvnappdb::CalendarHeader::Version>(header) != cvnappdb::kCalendarVersion;
}

extern "C" BOOL CALLBACK SELFILEHELP(DWORD context) {
    // context is the help number that the caller put in the dialog's block, such as kHelpOpen or
    // kHelpPassword.
    SHOWHELPCONTEXT(Items().helpStack, context);
    return TRUE;
}

int FrameChangePassword(HWND owner) {
    char typed[CVNWORLD_PASSWORD_SIZE] = "";
    std::string title = TextLoad(kChangePasswordTitle);
    ChangePasswordBlock b = {};
    b.title = title.c_str();
    b.newPassword = typed;
    // Leaves one byte of the buffer for the closing zero.
    b.maxLength = CVNWORLD_PASSWORD_SIZE - 1;
    b.tries = 3;
    b.hidden = 1;
    b.help = SELFILEHELP;
    b.helpContext = kHelpPassword;
    b.check = CheckOwnPassword;
    // The new password is stored only after the dialog has succeeded; the && keeps that order. The
    // answer is 1 only when both steps worked.
    int changed = CHANGEPASSWORDDIALOG(owner, &b) && SET_USER_PASSWORD(CURRENT_USER(), typed) ? 1 : 0;
    // Done on success and failure alike. SecureZeroMemory is used because a plain memset of a
    // buffer about to go out of scope may be optimised away.
    SecureZeroMemory(typed, sizeof typed);
    return changed;
}

}  // namespace timemgr
