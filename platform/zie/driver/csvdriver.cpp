// zie_csv.dll: comma-separated values (RFC 4180) in and out of the
// contact program.
#include <windows.h>

#include "platform/zie.h"
#include "platform/zie/csvmap.h"
#include "platform/zie/driver/shell.h"

namespace {

// Binds the CSV format to the shared driver code: one constant table names the driver, its dialog
// filter, reader and writer, and each exported entry hands that table on with its direction. The
// literal's own terminator supplies the second NUL that ends the filter list.
const zie::DriverKind kCsv = {
    "zie_csv",
    "Comma-separated values",
    zie::kImports | zie::kExports,
    "CSV import and export",
    "CSV files (*.csv)\0*.csv\0Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0",
    "csv",
    zie::CsvImport,
    zie::CsvExport,
};

}  // namespace

extern "C" {

UINT WINAPI CvnImpExpInfo(LPSTR description) { return zie::DriverInfo(kCsv, description); }

UINT WINAPI CsvImportEntry(HMODULE driver, HWND owner, uint8_t* block) {
    return zie::DriverStart(kCsv, zie::kImports, driver, owner, block);
}

UINT WINAPI CsvExportEntry(HMODULE driver, HWND owner, uint8_t* block) {
    return zie::DriverStart(kCsv, zie::kExports, driver, owner, block);
}

}  // extern "C"
