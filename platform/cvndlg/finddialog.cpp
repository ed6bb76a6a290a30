// The modeless find and replace dialogs of CVNDLG (templates FINDDLG and
// REPLACEDLG). The texts go straight into the caller's buffers as they are
// typed; the buttons reach the owner as the commands CVNFIND_NEXT to
// CVNFIND_HELP.
#include "platform/cvndlg.h"

#include <cstring>
#include <string>

#include "platform/cvndlg/dlgcommon.h"
#include "platform/cvndlg/resource.h"

namespace {

constexpr WORD kDefaultLength = 80;

// State of one open find dialog, kept in DWLP_USER.
struct FindDialogState {
    FindBlock* block = nullptr;
    HWND owner = nullptr;
};

FindDialogState* StateOf(HWND dialog)
{
    return reinterpret_cast<FindDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

WORD MaxLength(const FindBlock* block)
{
    return block->maxLength == 0 ? kDefaultLength : block->maxLength;
}

// Copies the dialog's texts and options into the block.
void ReadInto(HWND dialog, FindBlock* block)
{
    const int size = MaxLength(block) + 1;
    if (block->findText != nullptr)
        GetDlgItemTextA(dialog, IDC_FINDTEXT, block->findText, size);
    if (block->replaceText != nullptr && GetDlgItem(dialog, IDC_REPLACETEXT) != nullptr)
        GetDlgItemTextA(dialog, IDC_REPLACETEXT, block->replaceText, size);
    if (IsDlgButtonChecked(dialog, IDC_MATCHCASE) == BST_CHECKED)
        block->options = static_cast<WORD>(block->options & ~CVNFIND_IGNORECASE);
    else
        block->options = static_cast<WORD>(block->options | CVNFIND_IGNORECASE);
}

void Tell(HWND dialog, FindDialogState& s, WORD command)
{
    ReadInto(dialog, s.block);
    SendMessageA(s.owner, WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(dialog));
}

void OnInit(HWND dialog, FindBlock* block)
{
    auto* s = new FindDialogState;
    s->block = block;
    s->owner = GetWindow(dialog, GW_OWNER);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    if (block->title != nullptr)
        SetWindowTextA(dialog, block->title);
    // The check first: setting the texts below reads the whole dialog back.
    CheckDlgButton(dialog, IDC_MATCHCASE,
                   (block->options & CVNFIND_IGNORECASE) ? BST_UNCHECKED : BST_CHECKED);
    const WORD max = MaxLength(block);
    SendDlgItemMessageA(dialog, IDC_FINDTEXT, EM_LIMITTEXT, max, 0);
    SendDlgItemMessageA(dialog, IDC_REPLACETEXT, EM_LIMITTEXT, max, 0);
    // The buffers hold at most max characters; read no further than that.
    // Both are taken before either is shown: showing one reads the whole
    // dialog back into the block, the other field still empty.
    auto text = [max](const char* t) { return t == nullptr ? std::string() : std::string(t, strnlen(t, max)); };
    const std::string find = text(block->findText), replace = text(block->replaceText);
    if (block->findText != nullptr)
        SetDlgItemTextA(dialog, IDC_FINDTEXT, find.c_str());
    if (block->replaceText != nullptr)
        SetDlgItemTextA(dialog, IDC_REPLACETEXT, replace.c_str());
    cvndlg::CentreOverOwner(dialog);
}

INT_PTR CALLBACK FindDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FindDialogState* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog, reinterpret_cast<FindBlock*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (s == nullptr)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_FINDTEXT:
        case IDC_REPLACETEXT:
            if (HIWORD(wParam) == EN_CHANGE)
                ReadInto(dialog, s->block);
            return TRUE;
        case IDOK:
            Tell(dialog, *s, CVNFIND_NEXT);
            return TRUE;
        case IDC_REPLACE:
            Tell(dialog, *s, CVNFIND_REPLACE);
            return TRUE;
        case IDC_REPLACEALL:
            Tell(dialog, *s, CVNFIND_REPLACEALL);
            return TRUE;
        case IDC_HELPBUTTON:
            Tell(dialog, *s, CVNFIND_HELP);
            return TRUE;
        case IDCANCEL:
            Tell(dialog, *s, CVNFIND_CLOSE);
            // The owner normally ends the dialog on CVNFIND_CLOSE.
            if (IsWindow(dialog))
                DestroyWindow(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        if (s != nullptr) {
            if (s->block->dialog == dialog)
                s->block->dialog = nullptr;
            delete s;
        }
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    }
    return FALSE;
}

HWND Open(HWND owner, FindBlock* block, const char* templ)
{
    if (block == nullptr || block->findText == nullptr)
        return nullptr;
    if (block->dialog != nullptr && IsWindow(block->dialog)) {
        SetActiveWindow(block->dialog);
        return block->dialog;
    }
    HWND dialog = CreateDialogParamA(cvndlg::Instance(), templ, owner, FindDialogProc,
                                     reinterpret_cast<LPARAM>(block));
    block->dialog = dialog;
    if (dialog != nullptr)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

}  // namespace

extern "C" {

HWND WINAPI FINDDIALOG(HWND owner, FindBlock* block)
{
    return Open(owner, block, "FINDDLG");
}

HWND WINAPI REPLACEDIALOG(HWND owner, FindBlock* block)
{
    if (block == nullptr || block->replaceText == nullptr)
        return nullptr;
    return Open(owner, block, "REPLACEDLG");
}

BOOL WINAPI READFINDDIALOG(FindBlock* block)
{
    if (block == nullptr || block->dialog == nullptr || !IsWindow(block->dialog))
        return FALSE;
    ReadInto(block->dialog, block);
    return TRUE;
}

void WINAPI ENDFINDDIALOG(FindBlock* block)
{
    if (block == nullptr || block->dialog == nullptr)
        return;
    HWND dialog = block->dialog;
    block->dialog = nullptr;
    if (IsWindow(dialog))
        DestroyWindow(dialog);
}

}  // extern "C"
