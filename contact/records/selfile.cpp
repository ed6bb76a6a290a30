// Loading and saving the card's selection criteria, with an error box
// naming a file that cannot be read or written.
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

// Turns a file name into a full SEL name and hands it with the criteria to SelLoadFile or
// SelSaveFile. WithSelExtension runs first and returns an empty string for an unusable name; the
// name must then pass CvnFileNameIsSafe. Failure comes back as a plain false, and the error box is
// a separate call, SelReportFileError.
std::string WithSelExtension(const char* file) {
    char name[MAX_PATH] = "";
    // The buffer must hold the terminator too: with MAX_PATH at 260, a name of 259 characters is
    // copied and one of 260 is refused.
    if (!file || std::strlen(file) >= sizeof name) return {};
    std::strcpy(name, file);
    if (!FILENAMEWITHEXT(name, "SEL", sizeof name)) return {};
    return name;
}

std::string ToOem(const std::string& ansi) {
    std::string out = ansi;
    // Without the unsigned cast a byte such as 0xE4 could index the table at -28 instead of 228.
    for (char& ch : out) ch = static_cast<char>(Program().ansiToOem[static_cast<unsigned char>(ch)]);
    return out;
}

}  // namespace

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
