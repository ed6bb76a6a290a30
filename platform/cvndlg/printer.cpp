// The printer choice of CVNDLG: the default printer, its settings, its
// description and the set-up dialog (template PRINTSETUPDLG).
#include "platform/cvndlg.h"

#include <winspool.h>

#include <string>
#include <vector>

#include "platform/cvndlg/dlgcommon.h"
#include "platform/cvndlg/resource.h"
#include "platform/cvnfile_paths.h"
#include "platform/cvnmsg.h"

namespace {

// Finds the installed printers and lets the user choose one with its orientation, keeping the
// choice in the caller's block as a name record plus a global DEVMODE handle. The set-up dialog
// fills its list from one enumeration, which its state holds while the dialog is open. OK looks
// the selected name up there, drops the settings of the former printer, fetches new ones through
// GETPRINTERSETTINGS and writes the orientation into them. That function keeps a handle it finds,
// so the old one must be freed before a change of printer.
struct PrinterEntry {
    std::string device;
    std::string driver;
    std::string port;
};

std::vector<PrinterEntry> InstalledPrinters()
{
    std::vector<PrinterEntry> out;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, count = 0;
    // The first call has no buffer and is expected to fail; it only reports the bytes needed. Zero
    // means there is nothing to list.
    EnumPrintersA(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return out;
    std::vector<BYTE> buf(needed);
    if (!EnumPrintersA(flags, nullptr, 2, buf.data(), needed, &needed, &count))
        return out;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
    for (DWORD i = 0; i < count; ++i) {
        // The structures point at strings inside buf, so the texts are copied out before it goes;
        // a null text becomes an empty one.
        auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
        out.push_back({text(info[i].pPrinterName), text(info[i].pDriverName),
                       text(info[i].pPortName)});
    }
    return out;
}

// Fills the name part when every text fits its field; refuses otherwise.
bool FillName(PrinterName* name, const PrinterEntry& entry)
{
    // Built aside and assigned at the end, so a text that does not fit leaves the caller's name as
    // it was.
    PrinterName fresh{};
    if (!cvnfile::CopyOut(entry.device, fresh.device, sizeof fresh.device) ||
        !cvnfile::CopyOut(entry.driver, fresh.driver, sizeof fresh.driver) ||
        !cvnfile::CopyOut(entry.port, fresh.port, sizeof fresh.port))
        return false;
    *name = fresh;
    return true;
}

// Ignores case. The result points into the vector and is valid only while that lives unchanged.
const PrinterEntry* FindPrinter(const std::vector<PrinterEntry>& printers, const std::string& device)
{
    for (const auto& p : printers)
        if (lstrcmpiA(p.device.c_str(), device.c_str()) == 0)
            return &p;
    return nullptr;
}

std::string DefaultDevice()
{
    char name[256];
    DWORD size = sizeof name;
    if (!GetDefaultPrinterA(name, &size))
        return {};
    return name;
}

void SetOrientation(HGLOBAL devMode, bool landscape)
{
    if (devMode == nullptr)
        return;
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(devMode));
    if (dm == nullptr)
        return;
    // A block can be shorter than DEVMODEA; it is written only if it reaches past dmOrientation,
    // which also covers dmFields, lying before it.
    if (GlobalSize(devMode) >= offsetof(DEVMODEA, dmOrientation) + sizeof dm->dmOrientation) {
        dm->dmFields |= DM_ORIENTATION;
        dm->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    GlobalUnlock(devMode);
}

// ---------------------------------------------------------------- set-up dialog

struct SetupState {
    PrinterBlock* block = nullptr;
    std::vector<PrinterEntry> printers;
};

void SetupInit(HWND dialog, PrinterBlock* block)
{
    auto* s = new SetupState;
    s->block = block;
    s->printers = InstalledPrinters();
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    HWND list = GetDlgItem(dialog, IDC_PRINTERLIST);
    for (const auto& p : s->printers)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.device.c_str()));
    std::string want = block->printer.device[0] != '\0'
                           ? std::string(block->printer.device,
                                         strnlen(block->printer.device, sizeof block->printer.device))
                           : DefaultDevice();
    LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(want.c_str()));
    // A name not in the list gives LB_ERR, -1, and the first entry is selected instead.
    SendMessageA(list, LB_SETCURSEL, at >= 0 ? at : 0, 0);
    EnableWindow(list, !s->printers.empty());
    CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE,
                     block->landscape ? IDC_LANDSCAPE : IDC_PORTRAIT);
    EnableWindow(GetDlgItem(dialog, IDC_HELPBUTTON), block->help != nullptr);
    cvndlg::CentreOverOwner(dialog);
}

void SetupOk(HWND dialog, SetupState& s)
{
    PrinterBlock* block = s.block;
    bool changed = false;
    LRESULT i = SendDlgItemMessageA(dialog, IDC_PRINTERLIST, LB_GETCURSEL, 0, 0);
    LRESULT len = i >= 0 ? SendDlgItemMessageA(dialog, IDC_PRINTERLIST, LB_GETTEXTLEN, i, 0) : -1;
    if (i >= 0 && len >= 0) {
        std::vector<char> text(static_cast<size_t>(len) + 1);
        SendDlgItemMessageA(dialog, IDC_PRINTERLIST, LB_GETTEXT, i,
                            reinterpret_cast<LPARAM>(text.data()));
        // Looked up by text, not by index, so the order of the list need not match that of the
        // vector.
        const PrinterEntry* chosen = FindPrinter(s.printers, text.data());
        if (chosen != nullptr && lstrcmpiA(chosen->device.c_str(), block->printer.device) != 0) {
            if (!FillName(&block->printer, *chosen)) {
                char title[128];
                GetWindowTextA(dialog, title, sizeof title);
                _MESSAGEBOXHELP(dialog, nullptr, 0, CVNMB_NOTICE | CVNMB_OK, title,
                                "The name of printer '%s' is too long to be kept.",
                                chosen->device.c_str());
                // The dialog stays open and the block is still untouched, so another printer can
                // be chosen.
                return;
            }
            // The settings belong to the former printer, so they are not carried over to the new
            // one. The handle must come from GlobalAlloc, since it is freed here.
            if (block->devMode != nullptr) {
                GlobalFree(block->devMode);
                block->devMode = nullptr;
            }
            changed = true;
        }
    }
    const WORD landscape = IsDlgButtonChecked(dialog, IDC_LANDSCAPE) == BST_CHECKED ? 1 : 0;
    if (landscape != (block->landscape ? 1 : 0)) {
        block->landscape = landscape;
        changed = true;
    }
    if (changed && block->printer.device[0] != '\0') {
        // If only the orientation changed, an existing handle stays and just its orientation is
        // rewritten; with a null one the settings are fetched first.
        GETPRINTERSETTINGS(&block->printer, &block->devMode);
        SetOrientation(block->devMode, landscape != 0);
    }
    // 1 is a change, 2 is OK without one and 0 is Cancel; PRINTERSETUPDIALOG turns only 1 into
    // TRUE.
    EndDialog(dialog, changed ? 1 : 2);
}

INT_PTR CALLBACK PrinterSetupDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<SetupState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetupInit(dialog, reinterpret_cast<PrinterBlock*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (s == nullptr)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            SetupOk(dialog, *s);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_HELPBUTTON:
            cvndlg::ShowHelp(s->block);
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        cvndlg::FreeState(dialog, s);
        return FALSE;
    }
    return FALSE;
}

}  // namespace

extern "C" {

BOOL WINAPI DEFAULTPRINTER(PrinterName* printer)
{
    if (printer == nullptr)
        return FALSE;
    *printer = PrinterName{};
    std::string device = DefaultDevice();
    if (device.empty())
        return FALSE;
    auto printers = InstalledPrinters();
    const PrinterEntry* entry = FindPrinter(printers, device);
    // A default printer missing from the enumeration is still returned, with empty driver and
    // port.
    PrinterEntry only{device, "", ""};
    return FillName(printer, entry != nullptr ? *entry : only);
}

BOOL WINAPI GETPRINTERSETTINGS(const PrinterName* printer, HGLOBAL* devMode)
{
    if (printer == nullptr || devMode == nullptr)
        return FALSE;
    // Existing settings count as success and are left as they are; pass a null handle to fetch
    // fresh ones.
    if (*devMode != nullptr)
        return TRUE;
    if (printer->device[0] == '\0')
        return FALSE;
    char device[sizeof printer->device];
    cvnfile::CopyOut(std::string(printer->device, strnlen(printer->device, sizeof device)), device,
                     sizeof device);
    HANDLE h = nullptr;
    if (!OpenPrinterA(device, &h, nullptr))
        return FALSE;
    // Mode 0 asks for the size, which includes the driver's private data after DEVMODEA; a
    // negative result is an error.
    LONG size = DocumentPropertiesA(nullptr, h, device, nullptr, nullptr, 0);
    BOOL ok = FALSE;
    if (size > 0) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
        if (block != nullptr) {
            auto* dm = static_cast<DEVMODEA*>(GlobalLock(block));
            ok = DocumentPropertiesA(nullptr, h, device, dm, nullptr, DM_OUT_BUFFER) == IDOK;
            GlobalUnlock(block);
            // On success the caller owns the handle; on failure it is freed here and *devMode
            // stays null.
            if (ok)
                *devMode = block;
            else
                GlobalFree(block);
        }
    }
    ClosePrinter(h);
    return ok;
}

BOOL WINAPI PRINTERDESCRIPTION(const PrinterName* printer, char* text)
{
    if (text == nullptr)
        return FALSE;
    if (printer == nullptr || printer->device[0] == '\0') {
        lstrcpyA(text, "No printer");
        return FALSE;
    }
    std::string device(printer->device, strnlen(printer->device, sizeof printer->device));
    std::string port(printer->port, strnlen(printer->port, sizeof printer->port));
    // Device "Laser" with port "LPT1:" gives "Laser on LPT1:", and without a port just "Laser".
    // The caller's text must hold 128 bytes.
    std::string d = port.empty() ? device : device + " on " + port;
    // device (80) + " on " + port (20) always fits 128 bytes.
    cvnfile::CopyOut(d, text, 128);
    return TRUE;
}

BOOL WINAPI PRINTERSETUPDIALOG(HWND owner, PrinterBlock* block)
{
    if (block == nullptr)
        return FALSE;
    return DialogBoxParamA(cvndlg::Instance(), "PRINTSETUPDLG", owner, PrinterSetupDialogProc,
                           reinterpret_cast<LPARAM>(block)) == 1;
}

}  // extern "C"
