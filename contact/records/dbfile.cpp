// The database picker and the database file type of the file dialogs:
// its handlers check a set file's header, give its description and show
// its details in the dialog DBINFO.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/records/logic/filetypes.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvnfile.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Supplies the file dialogs' handlers for database set files and runs the two pickers that use
// them. A picker opens in the folder kept in the profile, holds the use-counted handler table in
// Program().dbType while its dialog runs, and keeps the chosen file's folder afterwards. The
// handlers judge a file by its header through kDbCheck. The details dialog checks the header
// first, then opens the database and goes through the part files that share its base name.
const FileHeaderCheck kDbCheck{kDbFileHeaderBytes, DbFileHeaderValid, DbFileDescription};

// baseId is the first of three consecutive control ids: the entry count, then date and time, then
// size. For ".rdt" the count goes to 1405, the date to 1406 and the size to 1407. With a null
// count the first control is not written.
struct PartFile {
    const char* extension;
    int baseId;
    uint32_t(CVNDB_CALL* count)(HDB);
};

const PartFile kParts[] = {
    {".cvn", 1400, nullptr},     {".rdt", 1405, COUNT_RECORDS}, {".rix", 1410, nullptr},
    {".cdt", 1415, COUNT_CONTACTS}, {".cix", 1420, nullptr},     {".kdt", 1425, COUNT_KEYWORDS},
    {".kix", 1430, nullptr},     {".ndt", 1435, nullptr},       {".mdt", 1440, nullptr},
};

void SetNumber(HWND dialog, int id, unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lu", value);
    SetDlgItemTextA(dialog, id, text);
}

void FillInfo(HWND dialog, const char* file) {
    char text[96] = "";
    if (CVNDESCRIPTION(file, text)) SetDlgItemTextA(dialog, IDC_INFO_DESCRIPTION, text);
    char base[MAX_PATH] = "";
    FILENAMEPATHBASE(file, base);
    SetDlgItemTextA(dialog, IDC_INFO_NAME, LowerAscii(base).c_str());
    // A null db does not end the filling: the counts are left out, while names, dates and sizes
    // still come from the files themselves.
    HDB db = OPEN_DB(base);
    unsigned long total = 0;
    for (const PartFile& part : kParts) {
        std::string name = std::string(base) + part.extension;
        DWORD day = 0, size = 0;
        WORD minutes = 0;
        // A part that FILEINFO cannot report on leaves its controls unset and adds nothing to the
        // total.
        if (!FILEINFO(name.c_str(), &day, &minutes, &size)) continue;
        total += size;
        if (part.count && db) SetNumber(dialog, part.baseId, part.count(db));
        char date[CVN_TEXT_MAX], time[CVN_TEXT_MAX];
        std::string when = std::string(STRDATE(static_cast<int32_t>(day), date, DATE_FORM_SHORT)) + " " +
                           STRTIME(static_cast<int16_t>(minutes), time);
        SetDlgItemTextA(dialog, part.baseId + 1, when.c_str());
        SetNumber(dialog, part.baseId + 2, size);
    }
    SetNumber(dialog, IDC_INFO_TOTAL, total);
    if (db) CLOSE_DB(db);
}

}  // namespace

extern "C" BOOL CALLBACK CVNVALID(const char* file) { return FileTypeValid(kDbCheck, file); }

extern "C" BOOL CALLBACK CVNDESCRIPTION(const char* file, char* text) {
    return FileTypeDescription(kDbCheck, file, text);
}

extern "C" BOOL CALLBACK CVNINFO(const char* file) { return FileTypeShowInfo("DBINFO", 8090, CVNINFODLGPROC, file); }

extern "C" BOOL CALLBACK CVNCREATE(const char*) { return FALSE; }
extern "C" BOOL CALLBACK CVNDELETE(const char*) { return FALSE; }
extern "C" BOOL CALLBACK CVNRENAME(const char*) { return FALSE; }

extern "C" INT_PTR CALLBACK CVNINFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const char* file = reinterpret_cast<const char*>(lParam);
        if (!CVNVALID(file)) {
            // Any end code but 1 makes FileTypeShowInfo return FALSE, so CVNINFO reports that no
            // details were shown.
            EndDialog(dialog, 2);
            return TRUE;
        }
        FillInfo(dialog, file);
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    }
    case WM_COMMAND: return FileInfoCommand(dialog, LOWORD(wParam));
    default: return FALSE;
    }
}

// A database is its set file and the part files beside it, maybe open on
// a card: the file dialogs offer no Delete for it.
const FileTypeHandlers* DbTypeTableAcquire(HINSTANCE) {
    // The record is built on every call but copied into the table only when no one holds it yet.
    // The null stands in the place of the remove handler.
    return FileTypeTableAcquire(Program().dbType, FileTypeRecord("CVN", "Database", CVNVALID, CVNDESCRIPTION, CVNINFO,
                                                                 CVNCREATE, nullptr, CVNRENAME));
}

void DbTypeTableRelease() { FileTypeTableRelease(Program().dbType); }

int DbTypeTableUses() { return Program().dbType.uses; }

namespace {

// Runs a database file dialog in the last database folder and keeps the
// folder of the chosen file for the next one.
template <class Dialog>
BOOL PickDatabaseFile(HWND frame, char* name, Dialog dialog) {
    ContactProgram& p = Program();
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kContactSection, "sDatabasePath", "", folder, sizeof folder);
    HWND owner = GetActiveWindow();
    if (!owner) owner = frame;
    const FileTypeHandlers* type = DbTypeTableAcquire(p.instance);
    BOOL chosen = dialog(owner, p.helpStack, folder, type);
    // Released before the result is looked at, so a cancelled dialog also gives back its use of
    // the table.
    DbTypeTableRelease();
    if (!chosen) return FALSE;
    char chosenFolder[MAX_PATH] = "";
    // The dialog callback writes to the same name buffer, so name now holds the chosen path. A
    // cancelled dialog returned above and leaves the stored folder as it was.
    if (FILENAMEPATH(name, chosenFolder)) WRITECVNPROFILESTRING(kContactSection, "sDatabasePath", chosenFolder);
    return TRUE;
}

}  // namespace

BOOL SelDatabaseFile(HWND frame, const char* title, char* name, DWORD helpContext, int) {
    // The callback supplies what differs between the two pickers. It captures by reference, which
    // holds because PickDatabaseFile calls it before returning.
    return PickDatabaseFile(frame, name, [&](HWND owner, HANDLE help, const char* folder, const FileTypeHandlers* type) {
        return SELFILE(owner, help, helpContext, title, folder, name, type);
    });
}

BOOL SelLocalDatabaseFile(HWND frame, const char* title, char* name, DWORD helpContext, int) {
    // NEWFILE takes a description buffer; what it holds afterwards is not passed on to the caller.
    char description[41] = "";
    constexpr WORD kExistingAfterConfirm = 3;
    return PickDatabaseFile(frame, name, [&](HWND owner, HANDLE help, const char* folder, const FileTypeHandlers* type) {
        return NEWFILE(owner, help, helpContext, title, folder, name, description, kExistingAfterConfirm, type);
    });
}

}  // namespace contact
