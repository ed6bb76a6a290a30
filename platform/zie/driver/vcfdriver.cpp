// zie_vcf.dll: vCard files (2.1, 3.0 and 4.0 read; 4.0 written, 3.0 when
// the second request text asks) in and out of the contact program.
#include <windows.h>

#include "platform/zie.h"
#include "platform/zie/driver/shell.h"
#include "platform/zie/vcardmap.h"

namespace {

const zie::DriverKind kVcf = {
    "zie_vcf",
    "vCard address cards",
    zie::kImports | zie::kExports,
    "vCard import and export",
    "vCard files (*.vcf)\0*.vcf;*.vcard\0All files (*.*)\0*.*\0",
    "vcf",
    zie::VcfImport,
    zie::VcfExport,
};

}  // namespace

extern "C" {

UINT WINAPI CvnImpExpInfo(LPSTR description) { return zie::DriverInfo(kVcf, description); }

UINT WINAPI VcfImportEntry(HMODULE driver, HWND owner, uint8_t* block) {
    return zie::DriverStart(kVcf, zie::kImports, driver, owner, block);
}

UINT WINAPI VcfExportEntry(HMODULE driver, HWND owner, uint8_t* block) {
    return zie::DriverStart(kVcf, zie::kExports, driver, owner, block);
}

}  // extern "C"
