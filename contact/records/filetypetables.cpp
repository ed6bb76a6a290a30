// The file types of the contact program's file dialogs beside the
// database type: database setup files ("SUP"), selection criteria
// ("SEL"), clip files ("CLP") and merge/purge definitions ("MPD"); and
// what every type shares:
// reading and checking a header, the use-counted tables, the FILEINFO
// dialog and deleting a checked file.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/records/logic/filetypes.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvnfile.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Connects each file type of the dialogs to a header check and a table of handlers. A check names
// how many bytes to read and the functions that judge and describe them; the shared FileType
// functions do the reading, so the handlers of a type are thin wrappers. The tables live in
// Program() and are use-counted: the first acquire fills one and the last release clears its
// handlers, so each acquire needs its own release. Setup files borrow the checks of database set
// files instead of having their own.
const FileHeaderCheck kSelCheck{SelFileHeaderLayout::kSize, SelHeaderValid, SelHeaderDescription};
const FileHeaderCheck kClipCheck{kClipFileHeaderBytes, ClipHeaderValid, ClipHeaderDescription};
const FileHeaderCheck kMergePurgeCheck{kMergePurgeHeaderBytes, MergePurgeHeaderValid, MergePurgeHeaderDescription};

// The header bytes of a file; false when it cannot be opened or read.
bool ReadHeader(const char* file, uint8_t* bytes, size_t size, size_t* got) {
    *got = 0;
    // A null, empty or refused name fails here, before any attempt to open it, with the byte count
    // already at 0.
    if (!file || !*file || !CvnFileNameIsSafe(file)) return false;
    // Sharing both reading and writing lets the header be read while another handle has the file
    // open for writing, provided that handle shares reading.
    HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    BOOL ok = ReadFile(h, bytes, static_cast<DWORD>(size), &n, nullptr);
    CloseHandle(h);
    *got = n;
    // A file shorter than the header still counts as read. The callers hand the number of bytes
    // got to the check's valid function, which has to judge whether they are enough.
    return ok != FALSE;
}

struct InfoStart {
    const char* file;
    const FileHeaderCheck* check;
};

void SetNumber(HWND dialog, int id, unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lu", value);
    SetDlgItemTextA(dialog, id, text);
}

}  // namespace

BOOL FileTypeValid(const FileHeaderCheck& check, const char* file) {
    uint8_t bytes[kFileHeaderMaxBytes];
    size_t got = 0;
    // The order matters: the size test keeps the read within the local buffer, and valid looks at
    // the bytes only after a successful read.
    return check.bytes <= sizeof bytes && ReadHeader(file, bytes, check.bytes, &got) && check.valid(bytes, got);
}

// No buffer size is passed, so text must have room for the type's longest description and its
// closing null; FileInfoDialog passes 96 bytes. On failure text is not touched.
BOOL FileTypeDescription(const FileHeaderCheck& check, const char* file, char* text) {
    uint8_t bytes[kFileHeaderMaxBytes];
    size_t got = 0;
    if (!text || check.bytes > sizeof bytes || !ReadHeader(file, bytes, check.bytes, &got) || !check.valid(bytes, got))
        return FALSE;
    const std::string d = check.describe(bytes, got);
    std::memcpy(text, d.c_str(), d.size() + 1);
    // The header text is in the OEM character set, while the dialogs show it with the ANSI
    // functions. OemToCharA may convert in place.
    OemToCharA(text, text);
    return TRUE;
}

BOOL FileTypeDelete(const FileHeaderCheck& check, const char* file) {
    // The header is checked first, so a file of another kind that merely has the right extension
    // is not deleted.
    return FileTypeValid(check, file) && FILEDELETE(file);
}

BOOL FileTypeShowInfo(const char* templ, DWORD helpContext, DLGPROC proc, const char* file) {
    ContactProgram& p = Program();
    if (p.helpStack) PUSHHELPCONTEXT(p.helpStack, helpContext);
    // The file name pointer travels as the dialog's init parameter. The dialog is modal, so the
    // caller's string outlives it.
    INT_PTR r = DialogBoxParamA(p.instance, templ, GetActiveWindow(), proc, reinterpret_cast<LPARAM>(file));
    if (p.helpStack) POPHELPCONTEXT(p.helpStack);
    // FileInfoCommand ends the dialog with 1. A file that fails its check ends it with 2, and a
    // dialog that cannot be made gives -1 or 0; these all return FALSE.
    return r == 1;
}

// The init parameter already carries the file name, so the check cannot come that way. Each type
// therefore has a small dialog procedure of its own that adds its check and calls this one.
INT_PTR FileInfoDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, const FileHeaderCheck& check) {
    switch (msg) {
    case WM_INITDIALOG: {
        const char* file = reinterpret_cast<const char*>(lParam);
        char text[96] = "";
        // Getting the description includes the header check, so this one call also decides whether
        // the dialog opens at all.
        if (!FileTypeDescription(check, file, text)) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        SetDlgItemTextA(dialog, IDC_INFO_DESCRIPTION, text);
        SetDlgItemTextA(dialog, IDC_INFO_NAME, LowerAscii(file).c_str());
        DWORD day = 0, size = 0;
        WORD minutes = 0;
        // When FILEINFO fails, the dialog still opens with the name and description, and date,
        // time and size are left unset.
        if (FILEINFO(file, &day, &minutes, &size)) {
            char date[CVN_TEXT_MAX] = "", time[CVN_TEXT_MAX] = "";
            SetDlgItemTextA(dialog, IDC_FI_DATE, STRDATE(static_cast<int32_t>(day), date, DATE_FORM_SHORT));
            SetDlgItemTextA(dialog, IDC_FI_TIME, STRTIME(static_cast<int16_t>(minutes), time));
            SetNumber(dialog, IDC_INFO_TOTAL, size);
        }
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    }
    case WM_COMMAND: return FileInfoCommand(dialog, LOWORD(wParam));
    default: return FALSE;
    }
}

INT_PTR FileInfoCommand(HWND dialog, int id) {
    // OK and Cancel both end with 1, since closing the details in either way means that they were
    // shown.
    if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (id == 999 && Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
    return FALSE;
}

const FileTypeHandlers* FileTypeTableAcquire(FileTypeTable& table, const FileTypeHandlers& filled) {
    // Only the step from 0 to 1 copies the handlers in. A second acquire ignores its filled
    // argument and returns the same pointer as the first.
    if (table.uses++ == 0) table.record = filled;
    return &table.record;
}

void FileTypeTableRelease(FileTypeTable& table) {
    // With two users the first release leaves the handlers in place and the second clears them. A
    // release at count 0 does nothing, so the count cannot go negative. Extension and description
    // stay until the next fill.
    if (table.uses > 0 && --table.uses == 0) {
        FileTypeHandlers& t = table.record;
        t.valid = nullptr;
        t.describe = nullptr;
        t.info = t.create = t.remove = t.rename = nullptr;
    }
}

FileTypeHandlers FileTypeRecord(const char* extension, const char* description, CVNFTVALIDPROC valid,
                                CVNFTDESCPROC describe, CVNFTFILEPROC info, CVNFTFILEPROC create,
                                CVNFTFILEPROC remove, CVNFTFILEPROC rename) {
    // Starts with all members zeroed. The two texts are cut to the size of their arrays and always
    // end in a null.
    FileTypeHandlers t{};
    std::snprintf(t.extension, sizeof t.extension, "%s", extension);
    std::snprintf(t.description, sizeof t.description, "%s", description);
    t.valid = valid;
    t.describe = describe;
    t.info = info;
    t.create = create;
    t.remove = remove;
    t.rename = rename;
    return t;
}

// ---- database setup files: the checks of set files, no details shown

extern "C" BOOL CALLBACK SUPVALID(const char* file) { return CVNVALID(file); }
extern "C" BOOL CALLBACK SUPDESCRIPTION(const char* file, char* text) { return CVNDESCRIPTION(file, text); }
extern "C" BOOL CALLBACK SUPINFO(const char*) { return FALSE; }
extern "C" BOOL CALLBACK SUPCREATE(const char*) { return FALSE; }
extern "C" BOOL CALLBACK SUPDELETE(const char*) { return FALSE; }
extern "C" BOOL CALLBACK SUPRENAME(const char*) { return FALSE; }

// A setup file belongs with its database: the dialogs offer no Delete.
const FileTypeHandlers* SupTypeTableAcquire() {
    return FileTypeTableAcquire(Program().supType, FileTypeRecord("SUP", "Database setup", SUPVALID, SUPDESCRIPTION,
                                                                  SUPINFO, SUPCREATE, nullptr, SUPRENAME));
}
void SupTypeTableRelease() { FileTypeTableRelease(Program().supType); }

// The handlers of a type read by its header check: information in
// FILEINFO, Delete of a file passing the check, no Create or Rename.
#define CONTACT_CHECKED_FILE_TYPE(P, check, helpContext)                                                   \
    extern "C" BOOL CALLBACK P##VALID(const char* file) { return FileTypeValid(check, file); }            \
    extern "C" BOOL CALLBACK P##DESCRIPTION(const char* file, char* text) {                               \
        return FileTypeDescription(check, file, text);                                                    \
    }                                                                                                      \
    extern "C" INT_PTR CALLBACK P##INFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {     \
        return FileInfoDialog(dialog, msg, wParam, lParam, check);                                        \
    }                                                                                                      \
    extern "C" BOOL CALLBACK P##INFO(const char* file) {                                                  \
        return FileTypeShowInfo("FILEINFO", helpContext, P##INFODLGPROC, file);                           \
    }                                                                                                      \
    extern "C" BOOL CALLBACK P##CREATE(const char*) { return FALSE; }                                     \
    extern "C" BOOL CALLBACK P##DELETE(const char* file) { return FileTypeDelete(check, file); }          \
    extern "C" BOOL CALLBACK P##RENAME(const char*) { return FALSE; }

// Defines SELVALID to SELRENAME, bound to kSelCheck and help context 8092. The names are pasted
// from the first argument, and the table below refers to them, so prefix and table entries must
// change together.
CONTACT_CHECKED_FILE_TYPE(SEL, kSelCheck, 8092)

const FileTypeHandlers* SelTypeTableAcquire() {
    // Unlike the setup type, this one passes a remove handler, SELDELETE, which checks the header
    // before it deletes.
    return FileTypeTableAcquire(Program().selType, FileTypeRecord("SEL", "Record selection criteria", SELVALID,
                                                                  SELDESCRIPTION, SELINFO, SELCREATE, SELDELETE,
                                                                  SELRENAME));
}
void SelTypeTableRelease() { FileTypeTableRelease(Program().selType); }

// The same set of handlers for clip files; CLPINFO opens the shared FILEINFO dialog under help
// context 8091.
CONTACT_CHECKED_FILE_TYPE(CLP, kClipCheck, 8091)

const FileTypeHandlers* ClipTypeTableAcquire() {
    return FileTypeTableAcquire(Program().clipType, FileTypeRecord("CLP", "Clipboard file", CLPVALID, CLPDESCRIPTION,
                                                                   CLPINFO, CLPCREATE, CLPDELETE, CLPRENAME));
}
void ClipTypeTableRelease() { FileTypeTableRelease(Program().clipType); }

// The macro's last use, for merge/purge definitions; it is undefined at the end so that the name
// does not reach further code.
CONTACT_CHECKED_FILE_TYPE(MPD, kMergePurgeCheck, 8093)

const FileTypeHandlers* MergePurgeTypeTableAcquire() {
    return FileTypeTableAcquire(Program().mpdType,
                                FileTypeRecord("MPD", "Merge/Purge definition file", MPDVALID, MPDDESCRIPTION, MPDINFO,
                                               MPDCREATE, MPDDELETE, MPDRENAME));
}
void MergePurgeTypeTableRelease() { FileTypeTableRelease(Program().mpdType); }

#undef CONTACT_CHECKED_FILE_TYPE

}  // namespace contact
