// The conflict question (conflicting_win.h).
#include "timemgr/items/conflicting_win.h"

#include "platform/cvntools.h"
#include "timemgr/items/editfields_win.h"

namespace timemgr {

namespace {

// Asks the conflict question as a modal dialog and returns the button pressed as a ConflictAnswer.
// The help topic pushed at WM_INITDIALOG is popped in End, so every way of closing has to go
// through End to keep the help stack balanced.
constexpr DWORD kHelpConflicting = 63;
constexpr int kNewTimeButton = 100;

void End(HWND dialog, ConflictAnswer answer) {
    PopHelp();
    EndDialog(dialog, answer);
}

}  // namespace

extern "C" INT_PTR CALLBACK CONFLICTING(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        PushHelp(kHelpConflicting);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kNewTimeButton: End(dialog, kConflictNewTime); return TRUE;
        case IDOK: End(dialog, kConflictStore); return TRUE;
        case IDCANCEL: End(dialog, kConflictCancel); return TRUE;
        case kEdHelp: ShowHelp(kHelpConflicting); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

ConflictAnswer DlgConflicting(HWND owner) {
    const INT_PTR answer = DialogBoxParamA(ItemsInstance(), "CONFLICTING", owner, CONFLICTING, 0);
    // DialogBoxParamA gives -1 when the dialog can't be created; that and any other unexpected
    // value count as cancel, so nothing is stored without an answer.
    return answer == kConflictNewTime || answer == kConflictStore ? static_cast<ConflictAnswer>(answer) : kConflictCancel;
}

}  // namespace timemgr
