// The macro file type that the file dialogs of CVNFILE list, describe and
// inspect through its handlers, and the FILEINFO dialog of MACINFO.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/textload.h"
#include "macro/engine/macfile.h"
#include "macro/engine/osfile.h"
#include "macro/frame/filecmds.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Presents macro files to the file dialogs as a table of callbacks. MACVALID reads just the
// fixed-size header, while MACDESCRIPTION takes its text from the file's info record. MACINFO runs
// a modal dialog whose procedure passes WM_INITDIALOG to OnInit, which calls those two again
// before it fills the controls. The dialog's result carries the outcome back: 1 when the user
// closed it, 2 when the file was refused.
constexpr FileTypeHandlers kMacroFileType = {"MAC", "Macro file", MACVALID, MACDESCRIPTION, MACINFO,
                                             MACCREATE, MACDELETE, MACRENAME};

void OnInit(HWND dialog, const char* file) {
    char description[kMacDescriptionMax + 1] = "";
    // EndDialog during WM_INITDIALOG closes the dialog before it is shown, and the 2 makes MACINFO
    // answer FALSE.
    if (!MACVALID(file)) {
        EndDialog(dialog, 2);
        return;
    }
    // The result goes unchecked because the buffer starts as an empty string, so a failed read
    // shows a blank description.
    MACDESCRIPTION(file, description);
    SetDlgItemTextA(dialog, IDC_FI_DESCRIPTION, description);
    std::string lower = file;
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    SetDlgItemTextA(dialog, IDC_FI_NAME, lower.c_str());
    DWORD day = 0, size = 0;
    WORD minutes = 0;
    if (FILEINFO(file, &day, &minutes, &size)) {
        char text[CVN_TEXT_MAX];
        SetDlgItemTextA(dialog, IDC_FI_DATE, STRDATE(static_cast<int32_t>(day), text, DATE_FORM_SHORT));
        SetDlgItemTextA(dialog, IDC_FI_TIME, STRTIME(static_cast<int16_t>(minutes), text));
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(size));
        SetDlgItemTextA(dialog, IDC_FI_SIZE, text);
    }
    CENTRECHILDWINDOW(dialog);
}

INT_PTR CALLBACK FileInfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // Nothing can be edited here, so both buttons count as a normal close.
        case IDOK:
        case IDCANCEL: EndDialog(dialog, 1); return TRUE;
        case IDC_HELPBUTTON: SHOWHELPCONTEXT(Program().helpStack, 0); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

// The table is a static constant, so the pointer stays valid for the whole run and the release has
// nothing to free.
const FileTypeHandlers* MacFileTypeAcquire() { return &kMacroFileType; }
void MacFileTypeRelease() {}

}  // namespace zmacro

using namespace zmacro;

extern "C" {

BOOL CALLBACK MACVALID(const char* file) {
    if (!file || !*file) return FALSE;
    std::vector<uint8_t> header;
    // The size test comes before the header check so that a short read never reaches code that
    // expects kSize bytes.
    return MacReadFile(MacFileNameWithExt(file), MacroFileHeader::kSize, &header) &&
           header.size() == MacroFileHeader::kSize && MacDocCheckHeader(header.data());
}

BOOL CALLBACK MACDESCRIPTION(const char* file, char* text) {
    MacroFileInfo info;
    if (!file || !text || !MacFileReadInfo(file, &info)) return FALSE;
    // No buffer size is passed in, so the caller must provide kMacDescriptionMax + 1 bytes; longer
    // descriptions are cut to fit.
    const size_t n = info.description.size() < kMacDescriptionMax ? info.description.size() : kMacDescriptionMax;
    std::memcpy(text, info.description.data(), n);
    text[n] = 0;
    return TRUE;
}

BOOL CALLBACK MACINFO(const char* file) {
    if (!file || !*file) return FALSE;
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, HELP_FILEINFO);
    const INT_PTR result = DialogBoxParamA(Program().instance, "FILEINFO", GetActiveWindow(), FileInfoDialogProc,
                                           reinterpret_cast<LPARAM>(file));
    if (help) POPHELPCONTEXT(help);
    // A dialog that could not be created answers -1 or 0, which is FALSE here as well.
    return result == 1;
}

BOOL CALLBACK MACCREATE(const char*) { return FALSE; }
BOOL CALLBACK MACDELETE(const char*) { return FALSE; }
BOOL CALLBACK MACRENAME(const char*) { return FALSE; }

}  // extern "C"
