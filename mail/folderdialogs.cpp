/*
 * Asks the user for mail folders and turns the answers into folder records. A file dialog names
 * the folder, a definition dialog takes its privacy flag, description and password, and the result
 * goes into a byte record whose fields are reached through MailFolderLayout. New folders pass
 * through both dialogs, opening uses the file dialog and then the password check, and modifying
 * uses the definition dialog alone. The file dialog calls back into the handlers at the end, which
 * look a name up among the current user's folders.
 */
#include "mail/folderdialogs.h"

#include <cstring>

#include "common/bytecodec.h"
#include "common/storekeysetting.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/folders.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnmsg.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

constexpr char kDefinitionTemplate[] = "ZMAILFOLDERCREATE";
constexpr int kSlotNewFolderDirectory = 40;
constexpr int kSlotOpenFolderDirectory = 41;
constexpr size_t kDescriptionMax = 63;

// The key handed on when a folder password is put into a record: the setting when it can be read,
// otherwise the default.
std::string StoreKey() {
    std::string key;
    if (!storekey::ReadSetting(key)) key = storekey::kDefault;
    return key;
}

// Lives on the stack of FolderDefinitionDialog while the modal dialog runs. The dialog only reads
// the record; its answers go to out when OK is pressed.
struct DefinitionDialog {
    const uint8_t* record;
    FolderDefinition* out;
};

std::string ItemText(HWND d, int id, size_t max) {
    // One character more than the limit, for the terminator: a limit of 63 reads through 64 bytes.
    // The count returned leaves the terminator out and is 0 for an empty field or a failure, so
    // both give an empty string.
    std::string t(max + 1, '\0');
    int n = GetDlgItemTextA(d, id, t.data(), static_cast<int>(max + 1));
    t.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return t;
}

void EnablePassword(HWND d, bool on) {
    EnableWindow(GetDlgItem(d, IDC_FOLDER_PASSWORD), on);
    EnableWindow(GetDlgItem(d, IDC_FOLDER_VERIFY), on);
}

void OnDefinitionInit(HWND d, const DefinitionDialog& ask) {
    CENTRECHILDWINDOW(d);
    SetDlgItemTextA(d, IDC_FOLDER_DESC, codec::get_text<MailFolderLayout::Description>(ask.record).c_str());
    SendDlgItemMessageA(d, IDC_FOLDER_DESC, EM_LIMITTEXT, kDescriptionMax, 0);
    CheckDlgButton(d, IDC_FOLDER_PRIVATE, codec::get<MailFolderLayout::Private>(ask.record) ? BST_CHECKED : BST_UNCHECKED);
    // The password boxes start empty even when the folder has one; only the check box shows that.
    // OK with the box on and nothing typed therefore gives an empty password, which
    // FolderModifyDialog takes as keeping the stored one.
    for (int id : {IDC_FOLDER_PASSWORD, IDC_FOLDER_VERIFY}) {
        SetDlgItemTextA(d, id, "");
        SendDlgItemMessageA(d, id, EM_LIMITTEXT, kFolderPasswordMax, 0);
    }
    const bool stored = codec::get<MailFolderLayout::PasswordLength>(ask.record) != 0;
    CheckDlgButton(d, IDC_FOLDER_USEPWD, stored ? BST_CHECKED : BST_UNCHECKED);
    EnablePassword(d, stored);
}

void Help(HWND d, DWORD context) {
    HWND frame = GetParent(d);
    HANDLE stack = frame ? reinterpret_cast<HANDLE>(SendMessageA(frame, kFrameGetHelpStack, 0, 0)) : nullptr;
    if (stack) SHOWHELPCONTEXT(stack, context);
}

// Checks the password before anything else and ends the dialog only when both entries agree. On a
// mismatch the dialog stays open with what was typed, so the user can correct it.
void OnDefinitionOk(HWND d, DefinitionDialog& ask) {
    FolderDefinition& out = *ask.out;
    out.usePassword = IsDlgButtonChecked(d, IDC_FOLDER_USEPWD) == BST_CHECKED;
    out.password.clear();
    if (out.usePassword) {
        std::string typed = ItemText(d, IDC_FOLDER_PASSWORD, kFolderPasswordMax);
        std::string verify = ItemText(d, IDC_FOLDER_VERIFY, kFolderPasswordMax);
        const bool same = lstrcmpiA(typed.c_str(), verify.c_str()) == 0;
        // The comparison is already held in same, so this copy can be wiped before either branch.
        SecureZeroMemory(verify.data(), verify.size());
        if (!same) {
            HANDLE stack = reinterpret_cast<HANDLE>(SendMessageA(GetParent(d), kFrameGetHelpStack, 0, 0));
            // The caption and the text use different slots because both must stay loaded during
            // the one call.
            _MESSAGEBOXHELP(GetParent(d), stack, HELP_VERIFY_MISMATCH, CVNMB_STYLE(CVNMB_NOTICE | CVNMB_OK, 0x000A),
                            MailLoadText(IDS_FOLDER_CAPTION, 1), "%s", MailLoadText(IDS_VERIFY_MISMATCH, 2));
            SecureZeroMemory(typed.data(), typed.size());
            return;
        }
        // Swapping hands the typed characters over without a second copy; the callers that receive
        // the password wipe it after use.
        out.password.swap(typed);
    }
    out.isPrivate = IsDlgButtonChecked(d, IDC_FOLDER_PRIVATE) == BST_CHECKED;
    out.description = ItemText(d, IDC_FOLDER_DESC, kDescriptionMax);
    EndDialog(d, IDOK);
}

// The directory part of a path, with its separator.
std::string DirectoryOf(const std::string& path) {
    // The colon counts as a separator too: C:\MAIL\A gives C:\MAIL\, C:A gives C:, and a bare name
    // gives an empty string.
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The folder file dialog: true with the chosen path.
bool ChooseFile(HWND frame, const char* directory, int slot, UINT title, const char* titleText, WORD flags,
                DWORD help, std::string* chosen) {
    char path[kFolderFileNameMax + 1] = "";
    const char* last = FrameGetMailPrefText(frame, slot);
    // Starts from the directory kept in the setting slot, then from the caller's directory, then
    // from nothing. lstrcpynA cuts a long text to the buffer and terminates it.
    lstrcpynA(path, last && *last ? last : directory ? directory : "", sizeof path);
    const UINT pair[2] = {664, 665};  // the mail store's mail-folder filter
    // Copied into a string because the block keeps only a pointer to the title, which must last
    // until the dialog returns.
    std::string caption = titleText ? titleText : MailLoadText(title, 3);
    FileDialogBlock b = {};
    b.title = caption.c_str();
    b.path = path;
    b.typeLabel = "";
    b.filters = MAKE_FILEFILTER(1, pair);
    b.flags = flags;
    b.describe = FMLDESCRIPTION;
    b.validate = FMLVALID;
    b.help = MAIL_DLGHOOK;
    b.helpData = static_cast<DWORD>(static_cast<uintptr_t>(SendMessageA(frame, kFrameGetHelpStack, 0, 0)));
    b.pathSize = sizeof path;
    MailFrameState* f = GetFrameState(frame);
    bool pushed = f && f->helpStack && PUSHHELPCONTEXT(f->helpStack, help);
    BOOL ok = TYPEDFILEDIALOG(frame, &b);
    // Freed right after the dialog, before the result is tested, so Cancel releases the filter as
    // well.
    FREE_FILEFILTER();
    if (pushed) POPHELPCONTEXT(f->helpStack);
    if (!ok) return false;
    path[sizeof path - 1] = 0;
    *chosen = path;
    // Only the directory is remembered, and only after a choice; Cancel leaves the setting alone.
    FrameSetMailPrefText(frame, slot, DirectoryOf(*chosen).c_str());
    return true;
}

// FMLVALID and FMLDESCRIPTION: the current user's folder of a file name.
bool FindOwnFolder(const char* path, char* description) {
    if (!path) return false;
    char name[kFolderFileNameMax + 1];
    lstrcpynA(name, path, sizeof name);
    std::string cut = FolderNameWithoutExtension(name);
    LPCSTR user = GET_MAILUSER();
    return user && FIND_FOLDER(cut.c_str(), user, description, static_cast<int>(kDescriptionMax)) != FALSE;
}

}  // namespace

extern "C" INT_PTR CALLBACK FOLDCREATEDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, so commands sent earlier are left
    // unhandled.
    auto* ask = reinterpret_cast<DefinitionDialog*>(GetWindowLongPtrA(d, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(d, DWLP_USER, lParam);
        OnDefinitionInit(d, *reinterpret_cast<DefinitionDialog*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (!ask) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_FOLDER_USEPWD: {
            bool on = IsDlgButtonChecked(d, IDC_FOLDER_USEPWD) == BST_CHECKED;
            EnablePassword(d, on);
            if (on) SetFocus(GetDlgItem(d, IDC_FOLDER_PASSWORD));
            return TRUE;
        }
        case IDOK: OnDefinitionOk(d, *ask); return TRUE;
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        case IDC_FOLDER_HELP: Help(d, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Cancel and a dialog that could not be made both give false, and out must not be used then.
bool FolderDefinitionDialog(HWND owner, const uint8_t* record, FolderDefinition* out) {
    DefinitionDialog ask{record, out};
    return DialogBoxParamA(Program().instance, kDefinitionTemplate, owner, FOLDCREATEDLGPROC,
                           reinterpret_cast<LPARAM>(&ask)) == IDOK;
}

bool FolderNewDialog(HWND frame, const char* directory, uint8_t* record) {
    std::string chosen;
    if (!ChooseFile(frame, directory, kSlotNewFolderDirectory, IDS_NEW_FOLDER, nullptr, 11, HELP_NEW_FOLDER, &chosen))
        return false;
    MailFrameState* f = GetFrameState(frame);
    // ChooseFile has already taken its own help context off, so the definition dialog needs one
    // pushed again.
    bool pushed = f && f->helpStack && PUSHHELPCONTEXT(f->helpStack, HELP_NEW_FOLDER);
    FolderDefinition def;
    bool ok = FolderDefinitionDialog(frame, record, &def);
    if (pushed) POPHELPCONTEXT(f->helpStack);
    if (!ok) return false;
    ok = FolderBuildRecord(record, def.isPrivate, chosen, def.description, def.password, StoreKey());
    // Wiped after its last use, before the result is looked at, so a refused record clears it too.
    SecureZeroMemory(def.password.data(), def.password.size());
    if (!ok) MailFrameMessageBox(frame, IDS_NO_FOLDER, 0);
    return ok;
}

bool FolderReadDescription(uint8_t* record) {
    std::string name = FolderNameWithoutExtension(codec::get_text<MailFolderLayout::FileName>(record));
    // The name is written back without its extension even when no folder is found.
    codec::put_text<MailFolderLayout::FileName>(record, name);
    char description[kDescriptionMax + 1] = "";
    LPCSTR user = GET_MAILUSER();
    bool found = user && FIND_FOLDER(name.c_str(), user, description, static_cast<int>(kDescriptionMax));
    // An unknown folder gets an empty description, so none from an earlier choice stays in the
    // record.
    codec::put_text<MailFolderLayout::Description>(record, found ? description : "");
    return found;
}

bool FolderChooseDialog(HWND frame, const char* directory, uint8_t* record, const char* title, DWORD help) {
    std::string chosen;
    if (!ChooseFile(frame, directory, kSlotOpenFolderDirectory, IDS_OPEN_FOLDER, title, 3, help, &chosen))
        return false;
    std::string name = FolderNameWithoutExtension(chosen);
    // Tested before the name is put into the record, so a refusal leaves the record unchanged.
    if (name.size() > kFolderFileNameMax) {
        MailFrameMessageBox(frame, IDS_NO_FOLDER, 0);
        return false;
    }
    codec::put_text<MailFolderLayout::FileName>(record, name);
    // The result is not needed: a folder the user does not have is still chosen, with an empty
    // description.
    FolderReadDescription(record);
    return true;
}

FolderOpenResult FolderOpenViaDialog(HWND owner, const char* directory, uint8_t* record, const char* title,
                                     DWORD help) {
    if (!FolderChooseDialog(owner, directory, record, title, help)) return {};
    // The caller's record may still carry the password length of another folder; it is cleared
    // before the check.
    codec::put<MailFolderLayout::PasswordLength>(record, 0);
    return FolderOpenChecked(owner, record);
}

HMAILFOLDER FolderCreateRecord(uint8_t* record) {
    if (!record) return 0;
    LPCSTR user = GET_MAILUSER();
    codec::put_text<MailFolderLayout::Owner>(record, user ? user : "");
    return CREATE_FOLDER(record, 0);
}

// The record and out must be different buffers, since out is zeroed while values are still to be
// read from the record. Cancel returns before out is touched.
bool FolderModifyDialog(HWND owner, HMAILFOLDER folder, const uint8_t* record, uint8_t* out) {
    FolderDefinition def;
    if (!FolderDefinitionDialog(owner, record, &def)) return false;
    std::memset(out, 0, MAIL_FOLDERRECORD_SIZE);
    codec::put<MailFolderLayout::Private>(out, def.isPrivate ? 1 : 0);
    bool ok = true;
    // Three cases: a typed password is set anew, a ticked box with nothing typed copies the stored
    // length and bytes together, and a cleared box leaves the zeros from memset, meaning no
    // password.
    if (def.usePassword && !def.password.empty()) {
        ok = FolderSetPassword(out, def.password, StoreKey());
    } else if (def.usePassword) {
        codec::put<MailFolderLayout::PasswordLength>(out, codec::get<MailFolderLayout::PasswordLength>(record));
        std::memcpy(out + MailFolderLayout::Password::offset, record + MailFolderLayout::Password::offset,
                    MailFolderLayout::Password::width);
    }
    SecureZeroMemory(def.password.data(), def.password.size());
    codec::put_text<MailFolderLayout::Description>(out, def.description);
    codec::put_text<MailFolderLayout::FileName>(out, codec::get_text<MailFolderLayout::FileName>(record));
    codec::put_text<MailFolderLayout::Owner>(out, codec::get_text<MailFolderLayout::Owner>(record));
    // When setting the password failed, the folder's information is not written at all.
    return ok && WRITE_FOLDERINFO(folder, out, 1);
}

extern "C" BOOL CALLBACK FMLVALID(const char* path) {
    char description[kDescriptionMax + 1] = "";
    return FindOwnFolder(path, description) ? TRUE : FALSE;
}

extern "C" BOOL CALLBACK FMLDESCRIPTION(const char* path, char* text) {
    char description[kDescriptionMax + 1] = "";
    bool found = FindOwnFolder(path, description);
    // The caller's text must have room for 64 characters; it becomes empty when the folder is not
    // found.
    if (text) lstrcpynA(text, found ? description : "", static_cast<int>(kDescriptionMax + 1));
    return found ? TRUE : FALSE;
}

// These four do no work and answer TRUE whatever they are given.
extern "C" BOOL WINAPI FMLCREATE(void) { return TRUE; }
extern "C" BOOL WINAPI FMLDELETE(void) { return TRUE; }
extern "C" BOOL WINAPI FMLRENAME(void) { return TRUE; }
extern "C" BOOL WINAPI FMLGETINFO(WORD, WORD) { return TRUE; }

}  // namespace zmail
