/*
 * Opens a mail folder from its record, trying passwords in order: none for kind 0, then the one
 * held by a window that already shows the folder, then one typed by the user. The password is put
 * into the caller's record, and the open call works from that record. FolderOpenChecked and the
 * dialog procedure share one PasswordDialog, handed over as the dialog's init parameter and kept
 * in DWLP_USER, so it must outlive the modal call.
 */
#include "mail/folderopen.h"

#include <cstring>
#include <string>

#include "common/storekeysetting.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/folders.h"
#include "mail/resource.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

constexpr char kPasswordTemplate[] = "ZMAILFOLDERGETPWD";

// What the password dialog shows and gives back.
struct PasswordDialog {
    std::string folder;
    std::string typed;
};

// The password field starts blank each time the dialog opens, and the length limit set here is the
// one OnOk sizes its buffer for.
void OnInit(HWND d, PasswordDialog& ask) {
    CENTRECHILDWINDOW(d);
    SetDlgItemTextA(d, IDC_FOLDER_NAME, ask.folder.c_str());
    SetDlgItemTextA(d, IDC_FOLDER_PASSWORD, "");
    SendDlgItemMessageA(d, IDC_FOLDER_PASSWORD, EM_LIMITTEXT, kFolderPasswordMax, 0);
    MailFitLabel(d, IDC_FOLDER_PASSWORD_LABEL, {IDC_FOLDER_PASSWORD, IDC_FOLDER_NAME});
}

void OnOk(HWND d, PasswordDialog& ask) {
    // One byte above the field's limit leaves room for the closing null, so a password of full
    // length is read whole.
    char text[kFolderPasswordMax + 1] = "";
    GetDlgItemTextA(d, IDC_FOLDER_PASSWORD, text, sizeof text);
    ask.typed = text;
    SecureZeroMemory(text, sizeof text);
    EndDialog(d, IDOK);
}

void OnHelp(HWND d) {
    HWND frame = GetParent(d);
    HANDLE stack = frame ? reinterpret_cast<HANDLE>(SendMessageA(frame, kFrameGetHelpStack, 0, 0)) : nullptr;
    if (stack) SHOWHELPCONTEXT(stack, HELP_FOLDER_PASSWORD);
}

}  // namespace

extern "C" INT_PTR CALLBACK FOLDGETPWDDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it; messages such as WM_SETFONT come earlier, hence the
    // test under WM_COMMAND.
    auto* ask = reinterpret_cast<PasswordDialog*>(GetWindowLongPtrA(d, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(d, DWLP_USER, lParam);
        OnInit(d, *reinterpret_cast<PasswordDialog*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (!ask) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: OnOk(d, *ask); return TRUE;
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        case IDC_FOLDER_HELP: OnHelp(d); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

FolderOpenResult FolderOpenChecked(HWND owner, uint8_t* record) {
    FolderOpenResult out;
    int kind = READ_FOLDERINFO(record);
    if (kind < 0) {
        out.result = 2;
        return out;
    }
    // Gives 1 for an open folder, 0 for a refused password, else the store's error. The 0 is what
    // lets a refused lent password lead on to the dialog.
    auto open = [&]() {
        out.folder = OPEN_FOLDER(record, 0);
        if (out.folder) return 1;
        int error = GET_MAILERROR();
        return error == MAIL_ERR_PASSWORD ? 0 : error;
    };
    if (kind == 0) {
        out.result = open();
        return out;
    }
    // A window that shows the folder lends its password.
    HWND shown = owner ? reinterpret_cast<HWND>(SendMessageA(owner, kFrameFindFolderWindow, 0, reinterpret_cast<LPARAM>(record)))
                       : nullptr;
    uint8_t lent[MAIL_FOLDERRECORD_SIZE] = {};
    if (shown && SendMessageA(shown, kChildFolderRecord, 0, reinterpret_cast<LPARAM>(lent))) {
        // One copy takes both fields, which relies on Password following PasswordLength directly
        // in the record.
        std::memcpy(record + MailFolderLayout::PasswordLength::offset, lent + MailFolderLayout::PasswordLength::offset,
                    MailFolderLayout::PasswordLength::width + MailFolderLayout::Password::width);
        SecureZeroMemory(lent, sizeof lent);
        out.result = open();
        if (out.result != 0) return out;
    }
    std::string key;
    if (!storekey::ReadSetting(key)) key = storekey::kDefault;
    PasswordDialog ask;
    ask.folder = codec::get_text<MailFolderLayout::Description>(record);
    if (ask.folder.empty()) ask.folder = codec::get_text<MailFolderLayout::FileName>(record);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    out.result = FolderPasswordAttempts(
        [&](std::string* typed) {
            INT_PTR answer = DialogBoxParamA(instance, kPasswordTemplate, owner, FOLDGETPWDDLGPROC,
                                             reinterpret_cast<LPARAM>(&ask));
            typed->swap(ask.typed);
            return static_cast<int>(answer);
        },
        [&](const std::string& typed) {
            // A typed text that does not match counts as 0 and the store is not asked.
            if (!FolderSetPassword(record, typed, key)) return 0;
            return open();
        });
    // A handle goes back to the caller with result 1 alone; with another result it is closed here.
    if (out.result != 1 && out.folder) {
        CLOSE_FOLDER(out.folder);
        out.folder = 0;
    }
    return out;
}

}  // namespace zmail
