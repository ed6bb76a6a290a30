// What a driver that took over carries to its thread, and the thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/zie/driver/shell.h"
#include "platform/zie/exchange.h"

namespace zie {

struct Session {
    const DriverKind* kind = nullptr;
    uint16_t direction = 0;
    HMODULE self = nullptr;  // the driver's own reference on its module
    HWND owner = nullptr;    // the contact program's frame
    Database db;
    Definition definition;   // texts and marks as the block gave them
    std::string file;
    std::vector<Record> records;  // import: the whole file, fitted
    std::vector<FitReport> report;
};

// The thread of a driver that took over; it owns the session (a new
// Session) and ends by freeing the driver's module.
DWORD WINAPI SessionThread(void* session);

// The closing report's text of an import and of an export (CR LF lines).
std::string ImportReportText(const Session& s, size_t imported, const std::vector<size_t>& refused,
                             const std::string& stopped);
std::string ExportReportText(const Session& s, size_t written, const std::string& stopped);

}  // namespace zie
