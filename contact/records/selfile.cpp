// The selection criteria file type of the file dialogs ("SEL", "Record
// selection criteria"), and loading and saving the card's criteria with
// an error box naming a file that cannot be read or written.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/program.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

// The first bytes of a file; false when it cannot be opened.
bool ReadStart(const char* file, uint8_t* bytes, size_t size, size_t* got) {
    if (!file || !*file || !CvnFileNameIsSafe(file)) return false;
    HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    BOOL ok = ReadFile(h, bytes, static_cast<DWORD>(size), &n, nullptr);
    CloseHandle(h);
    *got = n;
    return ok != FALSE;
}

std::string WithSelExtension(const char* file) {
    char name[MAX_PATH] = "";
    if (!file || std::strlen(file) >= sizeof name) return {};
    std::strcpy(name, file);
    if (!FILENAMEWITHEXT(name, "SEL", sizeof name)) return {};
    return name;
}

std::string ToOem(const std::string& ansi) {
    std::string out = ansi;
    for (char& ch : out) ch = static_cast<char>(Program().ansiToOem[static_cast<unsigned char>(ch)]);
    return out;
}

}  // namespace

extern "C" BOOL CALLBACK SELVALID(const char* file) {
    uint8_t bytes[SelFileHeaderLayout::kSize];
    size_t got = 0;
    return ReadStart(file, bytes, sizeof bytes, &got) && SelHeaderValid(bytes, got);
}

extern "C" BOOL CALLBACK SELDESCRIPTION(const char* file, char* text) {
    uint8_t bytes[SelFileHeaderLayout::kSize];
    size_t got = 0;
    if (!text || !ReadStart(file, bytes, sizeof bytes, &got) || !SelHeaderValid(bytes, got)) return FALSE;
    std::string d = SelHeaderDescription(bytes, got);
    std::memcpy(text, d.c_str(), d.size() + 1);
    OemToCharA(text, text);
    return TRUE;
}

extern "C" BOOL CALLBACK SELINFO(const char* file) {
    char text[96] = "";
    if (!SELDESCRIPTION(file, text)) return FALSE;
    MessageBoxA(GetActiveWindow(), text, file, MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

extern "C" BOOL CALLBACK SELCREATE(const char*) { return FALSE; }
extern "C" BOOL CALLBACK SELDELETE(const char* file) { return SELVALID(file) && FILEDELETE(file); }
extern "C" BOOL CALLBACK SELRENAME(const char*) { return FALSE; }

const FileTypeHandlers* SelTypeTableAcquire() {
    ContactProgram& p = Program();
    if (p.selTypeUses++ == 0) {
        FileTypeHandlers& t = p.selType;
        std::memset(&t, 0, sizeof t);
        std::memcpy(t.extension, "SEL", 4);
        std::memcpy(t.description, "Record selection criteria", 26);
        t.valid = SELVALID;
        t.describe = SELDESCRIPTION;
        t.info = SELINFO;
        t.create = SELCREATE;
        t.remove = SELDELETE;
        t.rename = SELRENAME;
    }
    return &p.selType;
}

void SelTypeTableRelease() {
    ContactProgram& p = Program();
    if (p.selTypeUses > 0 && --p.selTypeUses == 0) {
        FileTypeHandlers& t = p.selType;
        t.valid = nullptr;
        t.describe = nullptr;
        t.info = t.create = t.remove = t.rename = nullptr;
    }
}

bool SelLoadCriteria(uint8_t* criteria, const char* file) {
    const std::string name = WithSelExtension(file);
    return !name.empty() && CvnFileNameIsSafe(name.c_str()) && SelLoadFile(criteria, name) == SelFileResult::kOk;
}

bool SelSaveCriteria(const uint8_t* criteria, const char* file, const char* description, bool selOnly) {
    const std::string name = WithSelExtension(file);
    if (name.empty() || !CvnFileNameIsSafe(name.c_str())) return false;
    // A name from outside must keep the SEL extension.
    if (selOnly && (name.size() < 4 || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str() + name.size() - 4,
                                                       4, ".SEL", 4) != CSTR_EQUAL))
        return false;
    return SelSaveFile(criteria, name, ToOem(description ? description : "")) == SelFileResult::kOk;
}

void SelReportFileError(UINT textId, const char* file) { _OOPS(TextLoad(textId), file ? file : ""); }

}  // namespace contact
