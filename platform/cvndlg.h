// CVNDLG: the suite's common dialogs: file open and save (plain, typed and
// folder), find and replace, password entry and change, the About box and
// the printer choice.
//
// Inner working. Each dialog is a template of this library's resources
// (cvndlg.rc) run with DialogBoxParamA (modal) or CreateDialogParamA (the
// modeless find and replace dialogs) over the caller's owner. The blocks
// below live only inside the calling program, so they are structs with
// named fields; callers zero-fill a block and set the fields they use.
//
// File dialogs. The filter list is a run of NUL-terminated texts in pairs,
// pattern first and description second ("*.txt", "Text files (*.txt)"),
// ended by two empty texts; a pattern may hold several patterns separated by
// ';'. The dialog lists the folder's sub-folders and the files that match
// the chosen pattern (and that the validation callback accepts), shows the
// description callback's text for the selected file, and returns the full
// path of the chosen file in the path buffer. A path that does not fit the
// buffer is refused in the dialog with a message, never cut. Names that are
// device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an
// extension) are refused.
//
// Passwords. The typed text is kept only in the edit control and in a
// buffer on the stack that is wiped after the comparison; it is never
// logged, shown or stored.
#pragma once

#include <windows.h>

// The command ids the find and replace dialogs send to their owner as
// WM_COMMAND (LOWORD id, HIWORD 0, lParam the dialog).
enum : WORD {
    CVNFIND_NEXT = 65280,
    CVNFIND_REPLACE = 65281,
    CVNFIND_REPLACEALL = 65282,
    CVNFIND_CLOSE = 65283,
    CVNFIND_HELP = 65284,
};

// Options word bits of the find dialogs.
enum : WORD {
    CVNFIND_IGNORECASE = 0x0001,
};

// Help callback of a dialog: shows the help for `helpData` (the block's help
// data or context); returns nonzero when help was shown.
typedef BOOL(CALLBACK* CVNDLGHELPPROC)(DWORD helpData);

// File description callback: copies the description of `path` into `text`
// (at least 81 bytes) and returns nonzero, or returns 0 for none.
typedef BOOL(CALLBACK* CVNFILEDESCPROC)(const char* path, char* text);
// File validation callback: nonzero when `path` may be offered.
typedef BOOL(CALLBACK* CVNFILEVALIDPROC)(const char* path);

// Picture preview: draws the picture of `path` into `area` of `dc`; nonzero
// when it drew something.
typedef BOOL(CALLBACK* CVNPREVIEWPROC)(const char* path, HDC dc, const RECT* area);

// File dialog flags.
enum : WORD {
    CVNFD_DESCRIBE = 0x0001,       // show the description of the selected file
    CVNFD_PATHMUSTEXIST = 0x0002,  // the chosen file's folder must exist
    CVNFD_FILEMUSTEXIST = 0x0004,  // the chosen file must exist (an open dialog)
    CVNFD_CONFIRMREPLACE = 0x0008, // ask before an existing file is chosen for writing
};

struct FileDialogBlock {
    const char* title;           // caption
    char* path;                  // in: starting folder or file; out: the chosen path
    const char* typeLabel;       // label of the type list, null for "List files of &type:"
    const char* filters;         // filter list, see above; null for "*.*"
    WORD flags;                  // CVNFD_ bits
    WORD reserved1;              // 0
    CVNFILEDESCPROC describe;    // or null
    void* reserved2;             // null
    CVNFILEVALIDPROC validate;   // or null
    CVNDLGHELPPROC help;         // called with helpData by the Help button, or null
    DWORD helpData;
    UINT pathSize;               // bytes of the path buffer; 0 means 81
    CVNPREVIEWPROC preview;      // PICTUREFILEDIALOG: draws the selected file, or null
};

// The find and replace block. The dialog writes the texts straight into the
// caller's buffers (each maxLength + 1 bytes at least, maxLength 0 means 80).
struct FindBlock {
    const char* title;      // caption, null for "Find" / "Replace"
    char* findText;
    char* replaceText;      // null for the find dialog
    WORD maxLength;
    WORD options;           // CVNFIND_ bits, shown in and read back from the dialog
    HWND dialog;            // the open dialog, set by FINDDIALOG/REPLACEDIALOG
};

// Checks a typed password; used instead of `expected` when set (a caller
// that keeps only a salted hash checks it here).
typedef BOOL(CALLBACK* CVNPASSWORDCHECKPROC)(const char* typed, void* data);

// The callers' words "3 and 1" are tries 3 and hidden 1.
struct PasswordBlock {
    const char* title;
    const char* prompt;
    const char* expected;           // the password to match (ignored when check is set)
    WORD maxLength;                 // characters the edit takes (0 means 16)
    WORD tries;                     // attempts before the dialog gives up (0 means 1)
    WORD hidden;                    // nonzero: typing shows '*'
    CVNDLGHELPPROC help;            // or null
    DWORD helpContext;
    CVNPASSWORDCHECKPROC check;     // or null
    void* checkData;
};

struct ChangePasswordBlock {
    const char* title;
    const char* oldPassword;        // the current password (ignored when check is set)
    char* newPassword;              // out: maxLength + 1 bytes
    WORD maxLength;                 // 0 means 16
    WORD tries;                     // attempts at the old password (0 means 1)
    WORD hidden;
    CVNDLGHELPPROC help;
    DWORD helpContext;
    CVNPASSWORDCHECKPROC check;     // checks the old password when set
    void* checkData;
};

// The printer: device, driver and port names.
struct PrinterName {
    char device[81];
    char driver[81];
    char port[21];
};

// The printer choice of a print run, zero-filled by the caller.
struct PrinterBlock {
    WORD chosen;                // 0: the print dialog fills in the default printer
    PrinterName printer;
    HGLOBAL devMode;            // moveable block with the printer's DEVMODE, 0 = none yet
    WORD landscape;             // orientation shown and chosen by the set-up dialog
    WORD resetDC;               // set to 0 by callers before they create the DC
    CVNDLGHELPPROC help;        // help of the set-up dialog, or null
    DWORD helpContext;
};

extern "C" {

// Modal file dialogs: nonzero when a file (folder) was chosen; its full path
// is then in block->path (a folder with its trailing '\'). FILEDIALOG and
// TYPEDFILEDIALOG take the same block and both honour its callbacks: a
// validation callback limits the list, a description callback fills the
// description line.
BOOL WINAPI FILEDIALOG(HWND owner, FileDialogBlock* block);
BOOL WINAPI TYPEDFILEDIALOG(HWND owner, FileDialogBlock* block);
BOOL WINAPI FOLDERDIALOG(HWND owner, FileDialogBlock* block);
// The file dialog with a preview pane that block->preview draws for the
// selected file.
BOOL WINAPI PICTUREFILEDIALOG(HWND owner, FileDialogBlock* block);

// Modeless find and replace: open the dialog (block->dialog is set; the
// owner's message loop should offer messages to it with IsDialogMessage),
// read its texts and options back into the block, close it.
HWND WINAPI FINDDIALOG(HWND owner, FindBlock* block);
HWND WINAPI REPLACEDIALOG(HWND owner, FindBlock* block);
BOOL WINAPI READFINDDIALOG(FindBlock* block);
void WINAPI ENDFINDDIALOG(FindBlock* block);

// Nonzero when the typed password matched (within block->tries attempts).
BOOL WINAPI PASSWORDDIALOG(HWND owner, const PasswordBlock* block);
// Nonzero when the old password matched and the new one was typed twice
// alike; the new password is then in block->newPassword.
BOOL WINAPI CHANGEPASSWORDDIALOG(HWND owner, const ChangePasswordBlock* block);

// The About box: the title, an extra line (or null), the icon (or null).
void WINAPI ABOUTDIALOG(HWND owner, const char* title, const char* extra, HICON icon);

// The system's default printer; FALSE (names empty) when there is none.
BOOL WINAPI DEFAULTPRINTER(PrinterName* printer);
// Makes *devMode a moveable block with the printer's settings when it is 0;
// FALSE when the printer gives none.
BOOL WINAPI GETPRINTERSETTINGS(const PrinterName* printer, HGLOBAL* devMode);
// "<device> on <port>", or "No printer" when none; text of at least 128 bytes.
BOOL WINAPI PRINTERDESCRIPTION(const PrinterName* printer, char* text);
// Printer set-up: pick the printer and the orientation; nonzero when the
// printer or its settings changed.
BOOL WINAPI PRINTERSETUPDIALOG(HWND owner, PrinterBlock* block);

}  // extern "C"
