// What every zie_*.dll driver shares: CvnImpExpInfo and the entries at
// ordinals 11 and 12 (platform/zie.h) over a file format's reader and
// writer.
//
// An entry call, on the contact program's thread:
//   1. copies the block (it lives only for the call) and reads the
//      database's fields from it;
//   2. takes the file from the first request text, or asks for it with the
//      common file dialog when the text is empty (Cancel: 0, nothing done);
//   3. import: reads and fits the whole file; a refused file shows its
//      fault with the line and answers 0, so that nothing is imported;
//   4. takes over: holds a reference on its own module, starts the
//      driver's thread and answers 1.
// The driver's thread opens the driver's window, talks to the contact
// program's IMPORT or EXPORT topic, shows its closing report in the window
// and, once the user closed it, asks the program with suite message code 4
// to free the module, and ends with FreeLibraryAndExitThread (its own
// reference keeps the code mapped until then).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zie/record.h"
#include "platform/zie/text.h"

namespace zie {

struct DriverKind {
    const char* name;         // the driver's name, "zie_csv"
    const char* description;  // what CvnImpExpInfo reports
    uint16_t bits;            // kImports | kExports
    const char* title;        // caption of the driver's window and boxes
    const char* filter;       // the file dialogs' filter, pairs of NUL-ended texts
    const char* extension;    // default extension without the dot
    // The whole file read and fitted; false with its fault.
    bool (*read)(std::string_view file, std::string_view text2, const Database& db, std::vector<Record>* out,
                 std::vector<FitReport>* report, Fault* fault);
    // The records as the file's bytes; false with its fault.
    bool (*write)(const Database& db, const std::vector<Record>& records, std::string_view text2, std::string* out,
                  Fault* fault);
};

// CvnImpExpInfo: the description into the 128-byte buffer, the bits.
UINT DriverInfo(const DriverKind& kind, LPSTR description);
// Ordinal 11 (direction kImports) or 12 (kExports).
UINT DriverStart(const DriverKind& kind, uint16_t direction, HMODULE self, HWND owner, const uint8_t* block);

}  // namespace zie
