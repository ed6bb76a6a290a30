// The password entry and change dialogs of CVNDLG (templates PASSWORDDLG and
// CHANGEPASSWORDDLG). A typed password lives only in the edit control and in
// a stack buffer that is wiped once it has been compared.
#include "platform/cvndlg.h"

#include <cstring>

#include "platform/cvndlg/dlgcommon.h"
#include "platform/cvndlg/resource.h"

namespace {

// Runs two modal dialogs, one that checks a password and one that also takes a replacement for it.
// Each exported function refuses a block with nothing to compare against, then passes it through
// lParam to its dialog procedure, which hangs a heap state on DWLP_USER until WM_NCDESTROY. OK
// reads the edit controls into wiping buffers and compares; wrong passwords are counted in the
// state, and the dialog ends with 1 for success or 0 for cancel and used-up tries.
constexpr WORD kDefaultLength = 16;
constexpr int kBufferSize = 256;

// Keeps a limit between 1 and 255, so that the text and its terminator fit kBufferSize: 0 gives
// 16, 40 stays 40, 300 gives 255.
WORD LengthOr(WORD length)
{
    if (length == 0)
        return kDefaultLength;
    return length < kBufferSize ? length : static_cast<WORD>(kBufferSize - 1);
}

// A typed text held for one comparison, wiped when it goes.
class TypedText {
public:
    TypedText(HWND dialog, int id) { GetDlgItemTextA(dialog, id, text_, kBufferSize); }
    // SecureZeroMemory is used since the compiler may drop a plain memset on an object about to
    // die.
    ~TypedText() { SecureZeroMemory(text_, sizeof text_); }
    TypedText(const TypedText&) = delete;
    TypedText& operator=(const TypedText&) = delete;
    const char* c_str() const { return text_; }

private:
    char text_[kBufferSize];
};

// A callback takes precedence: when check is set, expected is not looked at. Otherwise the
// comparison is exact and case-sensitive.
bool Matches(const char* typed, const char* expected, CVNPASSWORDCHECKPROC check, void* data)
{
    if (check != nullptr)
        return check(typed, data) != FALSE;
    return expected != nullptr && std::strcmp(typed, expected) == 0;
}

void PrepareEdit(HWND dialog, int id, WORD maxLength, bool hidden)
{
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, maxLength, 0);
    SendDlgItemMessageA(dialog, id, EM_SETPASSWORDCHAR, hidden ? '*' : 0, 0);
}

// Empties the field, so the rejected text does not stay in the control, and puts the caret there.
void Retry(HWND dialog, int id, const char* status)
{
    SetDlgItemTextA(dialog, IDC_STATUS, status);
    SetDlgItemTextA(dialog, id, "");
    SetFocus(GetDlgItem(dialog, id));
}

// Counts one more failure; true once the allowed tries (at least one) are used.
bool OutOfTries(int& failures, WORD tries)
{
    // With tries 3 the first two failures return false and the third true; with 0 the first
    // failure already returns true.
    return ++failures >= (tries == 0 ? 1 : tries);
}

// Creates the dialog's state for the block passed in lParam and keeps it.
template <class State, class Block>
State* Attach(HWND dialog, LPARAM lParam)
{
    auto* s = new State;
    // Only the pointer is kept, so the block must outlive the dialog; the modal call of the
    // exported functions sees to that.
    s->block = reinterpret_cast<const Block*>(lParam);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    if (s->block->title != nullptr)
        SetWindowTextA(dialog, s->block->title);
    return s;
}

// Enables Help when there is a callback, centres the dialog and focuses id.
void Ready(HWND dialog, bool hasHelp, int id)
{
    EnableWindow(GetDlgItem(dialog, IDC_HELPBUTTON), hasHelp);
    cvndlg::CentreOverOwner(dialog);
    SetFocus(GetDlgItem(dialog, id));
}

void End(HWND dialog, bool& ended, INT_PTR result)
{
    // Set before EndDialog, which only marks the dialog for closing; messages can still arrive
    // until its loop ends, and a second OK must not count or copy again.
    ended = true;
    EndDialog(dialog, result);
}

// ---------------------------------------------------------------- entry

struct PasswordState {
    const PasswordBlock* block = nullptr;
    int failures = 0;
    bool ended = false;   // EndDialog ran: later commands are ignored
};

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<PasswordState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        s = Attach<PasswordState, PasswordBlock>(dialog, lParam);
        const PasswordBlock* b = s->block;
        SetDlgItemTextA(dialog, IDC_PROMPT, b->prompt != nullptr ? b->prompt : "Password:");
        PrepareEdit(dialog, IDC_PASSWORD, LengthOr(b->maxLength), b->hidden != 0);
        Ready(dialog, b->help != nullptr, IDC_PASSWORD);
        // FALSE keeps the focus that Ready has set; TRUE would let the dialog manager move it to
        // its own default control.
        return FALSE;
    }
    case WM_COMMAND:
        if (s == nullptr || s->ended)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: {
            const PasswordBlock* b = s->block;
            bool ok;
            {
                // The inner block wipes the typed text before the dialog is ended or reset.
                TypedText typed(dialog, IDC_PASSWORD);
                ok = Matches(typed.c_str(), b->expected, b->check, b->checkData);
            }
            if (ok) {
                End(dialog, s->ended, 1);
            } else if (OutOfTries(s->failures, b->tries)) {
                End(dialog, s->ended, 0);
            } else {
                Retry(dialog, IDC_PASSWORD, "Incorrect password. Try again.");
            }
            return TRUE;
        }
        case IDCANCEL:
            End(dialog, s->ended, 0);
            return TRUE;
        case IDC_HELPBUTTON:
            cvndlg::ShowHelp(s->block);
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        cvndlg::FreeState(dialog, s);
        return FALSE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- change

struct ChangeState {
    const ChangePasswordBlock* block = nullptr;
    int failures = 0;
    bool ended = false;
};

INT_PTR CALLBACK ChangePasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<ChangeState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        s = Attach<ChangeState, ChangePasswordBlock>(dialog, lParam);
        const ChangePasswordBlock* b = s->block;
        const WORD max = LengthOr(b->maxLength);
        for (int id : {IDC_OLDPASSWORD, IDC_NEWPASSWORD, IDC_CONFIRMPASSWORD})
            PrepareEdit(dialog, id, max, b->hidden != 0);
        Ready(dialog, b->help != nullptr, IDC_OLDPASSWORD);
        return FALSE;
    }
    case WM_COMMAND:
        if (s == nullptr || s->ended)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: {
            const ChangePasswordBlock* b = s->block;
            bool oldOk;
            {
                TypedText old(dialog, IDC_OLDPASSWORD);
                oldOk = Matches(old.c_str(), b->oldPassword, b->check, b->checkData);
            }
            // The old password is checked on every OK, and only this check uses up tries; mistakes
            // in the new one can be corrected without limit.
            if (!oldOk) {
                if (OutOfTries(s->failures, b->tries))
                    End(dialog, s->ended, 0);
                else
                    Retry(dialog, IDC_OLDPASSWORD, "Incorrect password. Try again.");
                return TRUE;
            }
            TypedText fresh(dialog, IDC_NEWPASSWORD);
            TypedText confirm(dialog, IDC_CONFIRMPASSWORD);
            if (std::strcmp(fresh.c_str(), confirm.c_str()) != 0) {
                SetDlgItemTextA(dialog, IDC_CONFIRMPASSWORD, "");
                Retry(dialog, IDC_NEWPASSWORD, "The new passwords do not match.");
                return TRUE;
            }
            const size_t max = LengthOr(b->maxLength);
            const size_t n = std::strlen(fresh.c_str());
            // EM_LIMITTEXT restrains typing, not text set by a program, so the length is checked
            // again before the copy.
            if (n > max) {
                Retry(dialog, IDC_NEWPASSWORD, "The new password is too long.");
                return TRUE;
            }
            // newPassword must have room for the limit plus the terminator, 17 bytes with a
            // maxLength of 0. It is written only on this path, so a cancelled dialog leaves it
            // alone.
            std::memcpy(b->newPassword, fresh.c_str(), n + 1);
            End(dialog, s->ended, 1);
            return TRUE;
        }
        case IDCANCEL:
            End(dialog, s->ended, 0);
            return TRUE;
        case IDC_HELPBUTTON:
            cvndlg::ShowHelp(s->block);
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        cvndlg::FreeState(dialog, s);
        return FALSE;
    }
    return FALSE;
}

}  // namespace

extern "C" {

BOOL WINAPI PASSWORDDIALOG(HWND owner, const PasswordBlock* block)
{
    if (block == nullptr || (block->expected == nullptr && block->check == nullptr))
        return FALSE;
    // DialogBoxParamA returns -1 or 0 when the dialog cannot be created, so only an explicit 1
    // counts as accepted.
    return DialogBoxParamA(cvndlg::Instance(), "PASSWORDDLG", owner, PasswordDialogProc,
                           reinterpret_cast<LPARAM>(block)) == 1;
}

BOOL WINAPI CHANGEPASSWORDDIALOG(HWND owner, const ChangePasswordBlock* block)
{
    if (block == nullptr || block->newPassword == nullptr ||
        (block->oldPassword == nullptr && block->check == nullptr))
        return FALSE;
    return DialogBoxParamA(cvndlg::Instance(), "CHANGEPASSWORDDLG", owner,
                           ChangePasswordDialogProc, reinterpret_cast<LPARAM>(block)) == 1;
}

}  // extern "C"
