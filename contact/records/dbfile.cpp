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

// The header of a file; false when it cannot be read whole.
bool ReadHeader(const char* file, uint8_t* bytes) {
    if (!file || !*file) return false;
    HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    BOOL ok = ReadFile(h, bytes, kDbFileHeaderBytes, &got, nullptr);
    CloseHandle(h);
    return ok && got == kDbFileHeaderBytes;
}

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
    HDB db = OPEN_DB(base);
    unsigned long total = 0;
    for (const PartFile& part : kParts) {
        std::string name = std::string(base) + part.extension;
        DWORD day = 0, size = 0;
        WORD minutes = 0;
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

extern "C" BOOL CALLBACK CVNVALID(const char* file) {
    uint8_t bytes[kDbFileHeaderBytes];
    return ReadHeader(file, bytes) && DbFileHeaderValid(bytes, sizeof bytes);
}

extern "C" BOOL CALLBACK CVNDESCRIPTION(const char* file, char* text) {
    uint8_t bytes[kDbFileHeaderBytes];
    if (!text || !ReadHeader(file, bytes) || !DbFileHeaderValid(bytes, sizeof bytes)) return FALSE;
    std::string d = DbFileDescription(bytes, sizeof bytes);
    std::memcpy(text, d.c_str(), d.size() + 1);
    OemToCharA(text, text);
    return TRUE;
}

extern "C" BOOL CALLBACK CVNINFO(const char* file) {
    ContactProgram& p = Program();
    if (p.helpStack) PUSHHELPCONTEXT(p.helpStack, 8090);
    INT_PTR r = DialogBoxParamA(p.instance, "DBINFO", GetActiveWindow(), CVNINFODLGPROC,
                                reinterpret_cast<LPARAM>(file));
    if (p.helpStack) POPHELPCONTEXT(p.helpStack);
    return r == 1;
}

extern "C" BOOL CALLBACK CVNCREATE(const char*) { return FALSE; }
extern "C" BOOL CALLBACK CVNDELETE(const char*) { return FALSE; }
extern "C" BOOL CALLBACK CVNRENAME(const char*) { return FALSE; }

extern "C" INT_PTR CALLBACK CVNINFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const char* file = reinterpret_cast<const char*>(lParam);
        if (!CVNVALID(file)) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        FillInfo(dialog, file);
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == 999 && Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        return FALSE;
    default: return FALSE;
    }
}

const FileTypeHandlers* DbTypeTableAcquire(HINSTANCE) {
    ContactProgram& p = Program();
    if (p.dbTypeUses++ == 0) {
        FileTypeHandlers& t = p.dbType;
        std::memset(&t, 0, sizeof t);
        std::memcpy(t.extension, "CVN", 4);
        std::memcpy(t.description, "Database", 9);
        t.valid = CVNVALID;
        t.describe = CVNDESCRIPTION;
        t.info = CVNINFO;
        t.create = CVNCREATE;
        t.remove = CVNDELETE;
        t.rename = CVNRENAME;
    }
    return &p.dbType;
}

void DbTypeTableRelease() {
    ContactProgram& p = Program();
    if (p.dbTypeUses > 0 && --p.dbTypeUses == 0) {
        FileTypeHandlers& t = p.dbType;
        t.valid = nullptr;
        t.describe = nullptr;
        t.info = t.create = t.remove = t.rename = nullptr;
    }
}

int DbTypeTableUses() { return Program().dbTypeUses; }

BOOL SelDatabaseFile(HWND frame, const char* title, char* name, DWORD helpContext, int) {
    ContactProgram& p = Program();
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kContactSection, "sDatabasePath", "", folder, sizeof folder);
    HWND owner = GetActiveWindow();
    if (!owner) owner = frame;
    const FileTypeHandlers* type = DbTypeTableAcquire(p.instance);
    BOOL chosen = SELFILE(owner, p.helpStack, helpContext, title, folder, name, type);
    DbTypeTableRelease();
    if (!chosen) return FALSE;
    char chosenFolder[MAX_PATH] = "";
    if (FILENAMEPATH(name, chosenFolder)) WRITECVNPROFILESTRING(kContactSection, "sDatabasePath", chosenFolder);
    return TRUE;
}

}  // namespace contact
