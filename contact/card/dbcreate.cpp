// File New: the new database's name, options and password, its creation
// from a standard configuration or another database's, and its card.
#include "contact/card/dbcreate.h"

#include <cstring>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbcreateres.h"
#include "contact/card/dbopen.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Both limits leave out the terminating null, so buffers are declared one larger: 40 characters
// need 41 bytes, 16 need 17.
constexpr int kDescriptionChars = 40;
constexpr int kPasswordChars = 16;

// One hidden password prompt; false on Cancel.
bool AskPassword(HWND owner, DWORD help, UINT prompt, char (&entry)[kPasswordChars + 1]) {
    // The buffer may still hold an earlier entry, so it is emptied to start the prompt blank.
    entry[0] = '\0';
    return CVNGETSTR(owner, Program().helpStack, help, TextLoad(prompt), TextLoad(IDS_DBC_PW_CAPTION), entry,
                     kPasswordChars, CVNGETSTR_HIDDEN, FALSE) != 0;
}

// The loaded text goes in as an argument of "%s", so a percent sign in the resource is shown and
// not read as a format.
void Say(HWND owner, DWORD help, DWORD style, UINT text) {
    _MESSAGEBOXHELP(owner, Program().helpStack, help, style, TextLoad(IDS_DBC_PW_CAPTION), "%s", TextLoad(text));
}

void Refuse(HWND owner, DWORD help) {
    CVNREFUSEDKEY();
    Say(owner, help, CVNMB_OK, IDS_DBC_PW_WRONG);
}

// The folder kept under a profile key (empty when none).
void ProfileFolder(const char* key, char (&folder)[81]) {
    folder[0] = '\0';
    GETCVNPROFILESTRING(kContactSection, key, "", folder, sizeof folder);
}

// The configuration the new database takes: a standard one (SUP) or
// another database's set file; false on Cancel.
bool PickConfiguration(HWND frame, bool standard, char (&config)[MAX_PATH]) {
    ContactProgram& p = Program();
    char folder[81];
    ProfileFolder(standard ? "sSUPPath" : "sDatabasePath", folder);
    config[0] = '\0';
    BOOL chosen;
    if (standard) {
        // The type table stays acquired for as long as the file picker uses it and is released on
        // both outcomes, so the choice is tested only afterwards.
        const FileTypeHandlers* type = SupTypeTableAcquire();
        chosen = SELFILE(frame, p.helpStack, 8034, TextLoad(IDS_DBC_CONFIG_TITLE), folder, config, type);
        SupTypeTableRelease();
    } else {
        const FileTypeHandlers* type = DbTypeTableAcquire(p.instance);
        chosen = SELFILE(frame, p.helpStack, 8035, TextLoad(IDS_DBC_CONFIG_TITLE), folder, config, type);
        DbTypeTableRelease();
    }
    // A chosen name still counts as a cancel when the extension step reports failure, so callers
    // get true only after both have succeeded.
    return chosen && FILENAMEEXT(config, standard ? "SUP" : "CVN", sizeof config);
}

// --- the options dialog ----------------------------------------------------------------

DbCreateBlock* BlockOf(HWND dialog) { return reinterpret_cast<DbCreateBlock*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The block is stored before any control is touched, because filling the edit control can already
// send WM_COMMAND to this dialog. The result is FALSE because the focus is set here; TRUE would
// let Windows move it to its default control.
INT_PTR OnInitDialog(HWND dialog, DbCreateBlock* block) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(block));
    SendDlgItemMessageA(dialog, IDC_DBC_DESCRIPTION, EM_LIMITTEXT, kDescriptionChars, 0);
    SetDlgItemTextA(dialog, IDC_DBC_DESCRIPTION, block->description);
    CheckDlgButton(dialog, IDC_DBC_STANDARD, BST_CHECKED);
    CheckDlgButton(dialog, IDC_DBC_COPYCONFIG, BST_UNCHECKED);
    CENTRECHILDWINDOW(dialog);
    SetFocus(GetDlgItem(dialog, IDC_DBC_DESCRIPTION));
    return FALSE;
}

// Writes the choices back through the block's pointers, which happens on OK only. The caller's
// description buffer must hold 41 bytes.
void OnOk(HWND dialog, DbCreateBlock* block) {
    char text[kDescriptionChars + 1] = "";
    GetDlgItemTextA(dialog, IDC_DBC_DESCRIPTION, text, sizeof text);
    lstrcpynA(block->description, text, kDescriptionChars + 1);
    *block->standard = IsDlgButtonChecked(dialog, IDC_DBC_STANDARD) == BST_CHECKED ? 1 : 0;
    *block->second = 0;
    EndDialog(dialog, 1);
}

// Works on an empty local slot, so DbSetPassword skips the question for the current password. The
// local copy is wiped once the block has it.
void OnSetPassword(HWND dialog, DbCreateBlock* block) {
    PasswordSlot slot = {};
    DbSetPassword(dialog, &slot, false);
    *block->password = slot;
    SecureZeroMemory(&slot, sizeof slot);
}

// The block is null until WM_INITDIALOG has stored it, and commands arriving earlier are left
// unhandled.
INT_PTR OnCommand(HWND dialog, int id) {
    DbCreateBlock* block = BlockOf(dialog);
    if (!block) return FALSE;
    switch (id) {
    case IDOK: OnOk(dialog, block); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_DBC_PASSWORD: OnSetPassword(dialog, block); return TRUE;
    case IDC_DBC_HELP: SHOWHELPCONTEXT(Program().helpStack, 0); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK DBCREATEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<DbCreateBlock*>(lParam));
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    default: return FALSE;
    }
}

// DialogBoxParamA gives 1 for OK, 0 for Cancel and -1 when the dialog could not be created; only
// the last is reported. The help context is popped before that, so push and pop stay paired on
// each outcome.
bool DbCreateDialog(DbCreateBlock* block) {
    ContactProgram& p = Program();
    PUSHHELPCONTEXT(p.helpStack, 8014);
    const INT_PTR r = DialogBoxParamA(p.instance, IDD_DBCREATE_NAME, block->owner, DBCREATEDLGPROC,
                                      reinterpret_cast<LPARAM>(block));
    POPHELPCONTEXT(p.helpStack);
    if (r == -1) _OOPS(TextLoad(IDS_NO_DIALOG), IDD_DBCREATE_NAME);
    return r == 1;
}

// Sets, changes or removes the password in the slot, where a length of 0 means none. The slot is
// written only on the paths that return true, so a cancel or a wrong current password leaves it as
// it was. Comparisons ignore case, and typed text is wiped once it is no longer needed.
bool DbSetPassword(HWND owner, PasswordSlot* slot, bool confirm) {
    char entry[kPasswordChars + 1];
    if (slot->length) {
        if (!AskPassword(owner, 8058, IDS_DBC_PW_CURRENT, entry)) return false;
        const bool same = lstrcmpiA(entry, slot->text) == 0;
        SecureZeroMemory(entry, sizeof entry);
        if (!same) {
            Refuse(owner, 8115);
            return false;
        }
    }
    for (;;) {
        if (!AskPassword(owner, 8059, IDS_DBC_PW_NEW, entry)) return false;
        if (!entry[0]) {
            // A blank entry removes an existing password after a Yes; with none set there is
            // nothing to remove, and it counts as a cancel.
            if (!slot->length) return false;
            const int answer = _MESSAGEBOXHELP(owner, Program().helpStack, 8116, CVNMB_QUESTION | CVNMB_YESNO,
                                               TextLoad(IDS_DBC_PW_CAPTION), "%s", TextLoad(IDS_DBC_PW_REMOVE));
            if (answer != IDYES) continue;
            SecureZeroMemory(slot, sizeof *slot);
            return true;
        }
        char again[kPasswordChars + 1];
        const bool asked = AskPassword(owner, 8060, IDS_DBC_PW_AGAIN, again);
        const bool same = asked && lstrcmpiA(entry, again) == 0;
        SecureZeroMemory(again, sizeof again);
        if (!asked) {
            SecureZeroMemory(entry, sizeof entry);
            return false;
        }
        // A mismatch asks for the new password again, but not for the current one, which was
        // checked before the loop.
        if (!same) {
            SecureZeroMemory(entry, sizeof entry);
            Refuse(owner, 8117);
            continue;
        }
        if (confirm) Say(owner, 8118, CVNMB_OK, IDS_DBC_PW_CHANGED);
        // Stored in upper case: "Blue7" repeated as "blue7" matches and is kept as "BLUE7" with
        // length 5.
        CharUpperA(entry);
        // Clearing the whole slot first leaves no tail of a longer old password behind the new
        // one.
        SecureZeroMemory(slot, sizeof *slot);
        lstrcpynA(slot->text, entry, sizeof slot->text);
        slot->length = static_cast<uint16_t>(lstrlenA(slot->text));
        SecureZeroMemory(entry, sizeof entry);
        return true;
    }
}

// Asks for the name, the options and the configuration in that order, and creates nothing until
// all three are given.
bool DbCreateNew(HWND frame, HWND card) {
    ContactProgram& p = Program();
    char folder[81];
    ProfileFolder("sDatabasePath", folder);
    char name[MAX_PATH] = "", description[kDescriptionChars + 1] = "";
    PasswordSlot password = {};
    const FileTypeHandlers* type = DbTypeTableAcquire(p.instance);
    const BOOL named = NEWFILE(frame, p.helpStack, 8041, TextLoad(IDS_DBC_CREATE_TITLE), folder, name, description, 0,
                               type);
    DbTypeTableRelease();
    if (!named) return false;
    int standard = 1, second = 0;
    // The block only points at these locals, which is sound because the dialog is modal and ends
    // before they go out of scope.
    DbCreateBlock block{frame, description, &standard, &second, &password};
    char config[MAX_PATH];
    // The order within the condition matters: the options dialog sets standard, which then decides
    // the kind of file the picker offers.
    const bool ready = DbCreateDialog(&block) && PickConfiguration(frame, standard != 0, config);
    HDB db = ready ? CREATE_DB(name, password.text, description, config, 1, 0) : nullptr;
    // Wiped before the tests below so that the cancelled, failed and successful paths all pass
    // through it.
    SecureZeroMemory(&password, sizeof password);
    if (!ready) return false;
    if (!db) {
        _MESSAGEBOXHELP(frame, p.helpStack, 8114, CVNMB_STYLE(0x1001, 0), TextLoad(IDS_DBC_ERROR),
                        TextLoad(IDS_DBC_CANNOT_CREATE), name);
        return false;
    }
    // The handle from creation is closed first, since the card opens the database again by name.
    // From here on false means only that no card shows it; the database has been created.
    CLOSE_DB(db);
    if (!card) card = CardOpenEmpty(frame);
    if (!card) return false;
    const bool opened = DbOpenIntoCard(frame, card, name, kOpenNoChecks, true);
    if (opened) CardRefreshAll(card);
    return opened;
}

}  // namespace contact
