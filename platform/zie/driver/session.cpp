// The driver's thread: its window, the talk with the topic, the report,
// and the request to be freed.
#include "platform/zie/driver/session.h"

#include <memory>

#include "common/suitemsg.h"
#include "platform/zie.h"
#include "platform/zie/driver/driverwindow.h"
#include "platform/zie/driver/topictalk.h"

namespace zie {

namespace {

// Carries one import or export from start to end on the driver's own thread. SessionThread takes
// the session over and Work makes the window, runs the transfer and keeps the report up until it
// is closed. RunImport and RunExport each open a conversation, create a card, exchange records one
// at a time, tell the program to destroy the card and return the report text. Only after all of
// that is the frame asked to free the module, and the thread's own reference goes last.
constexpr DWORD kReplyLimitMs = 120000;  // a record's reply; create and select wait for the user
constexpr size_t kStatusEvery = 100;
constexpr size_t kMostExported = 10000000;  // bounds the walk of the export

// The edit control breaks lines at CR LF, while the reports are built with a bare LF. Apply it
// once only: a CR LF passed in would come out as CR CR LF.
std::string Lines(std::string text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += "\r\n";
        else out.push_back(c);
    }
    return out;
}

// The window may be null when it could not be made; the transfer then runs without showing its
// progress.
void Status(HWND w, const std::string& text) {
    if (w) DriverWindowShow(w, text, false);
}

std::string RunImport(Session& s, HWND w) {
    TopicTalk talk;
    if (!talk.Open(s.self, "IMPORT")) return ImportReportText(s, 0, {}, "the contact program did not answer");
    Definition d = s.definition;
    // This list fixes the order of the values in every record sent, so the definition and
    // EncodeImportRecord must use the same one.
    d.codes = ImportCodes(s.db, s.records);
    std::vector<uint8_t> reply;
    const std::vector<uint8_t> def = EncodeDefinition(d);
    if (def.empty()) return ImportReportText(s, 0, {}, "the request texts do not fit the definition");
    if (!talk.Ask("create", def, &reply, 0)) return ImportReportText(s, 0, {}, "the contact program did not answer");
    const uint16_t card = ReadCreateReply(reply.data(), reply.size());
    // Card 0 stands for a refusal as well as for a reply too short to hold a card.
    if (!card) return ImportReportText(s, 0, {}, "the contact program did not take the import");
    size_t imported = 0;
    std::vector<size_t> refused;
    std::string stopped;
    for (size_t i = 0; i < s.records.size(); ++i) {
        if (i % kStatusEvery == 0)
            Status(w, "Importing " + s.file + "\r\n" + std::to_string(i) + " of " + std::to_string(s.records.size()) +
                          " records");
        bool taken = false;
        // No reply, or one too short, ends the import; a record that is answered but not taken
        // only adds its source line to the report.
        if (!talk.Ask("record", EncodeImportRecord(card, s.db, s.records[i], d.codes), &reply, kReplyLimitMs) ||
            !ReadImportReply(reply.data(), reply.size(), &taken)) {
            stopped = "the contact program stopped answering";
            break;
        }
        if (taken) ++imported;
        else refused.push_back(s.records[i].line);
    }
    // Reached after a stop as well; if the conversation has ended, Tell just returns false.
    talk.Tell("destroy", CardRequest(card));
    return ImportReportText(s, imported, refused, stopped);
}

std::string RunExport(Session& s, HWND w) {
    TopicTalk talk;
    if (!talk.Open(s.self, "EXPORT")) return ExportReportText(s, 0, "the contact program did not answer");
    Definition d = s.definition;
    d.keyword.clear();
    d.mergePurge.clear();
    d.codes = ExportCodes(s.db);
    std::vector<uint8_t> reply;
    const std::vector<uint8_t> def = EncodeDefinition(d);
    if (def.empty()) return ExportReportText(s, 0, "the request texts do not fit the definition");
    if (!talk.Ask("create", def, &reply, 0)) return ExportReportText(s, 0, "the contact program did not answer");
    const uint16_t card = ReadCreateReply(reply.data(), reply.size());
    if (!card) return ExportReportText(s, 0, "the contact program did not take the export");
    std::string stopped;
    ExportStep step;
    Record r;
    Status(w, "Choose the records to export to " + s.file);
    // The selection's reply has the same head as a record's reply. Only its cancelled flag is used
    // here, and the next read resets the record.
    if (!talk.Ask("select", CardRequest(card), &reply, 0) ||
        !ReadExportReply(reply.data(), reply.size(), s.db, d.codes, &step, &r))
        stopped = "the contact program stopped answering";
    else if (step.cancelled)
        stopped = "the selection was cancelled";
    const char* item = "first";
    // The records start out empty for an export, because DriverStart fills them only for an
    // import.
    while (stopped.empty() && s.records.size() < kMostExported) {
        if (!talk.Ask(item, CardRequest(card), &reply, kReplyLimitMs) ||
            !ReadExportReply(reply.data(), reply.size(), s.db, d.codes, &step, &r)) {
            stopped = "the contact program stopped answering";
            break;
        }
        // Leaves stopped empty, which marks the walk as complete and lets the file be written.
        if (!step.hasRecord || step.end) break;
        // Moving from r is fine because ReadExportReply assigns a fresh record before it fills in
        // the next one.
        s.records.push_back(std::move(r));
        if (s.records.size() % kStatusEvery == 0)
            Status(w, "Exporting to " + s.file + "\r\n" + std::to_string(s.records.size()) + " records");
        item = "next";
    }
    talk.Tell("destroy", CardRequest(card));
    // All records are collected before the file is touched, so a cancelled or broken export leaves
    // an existing file as it was.
    if (!stopped.empty()) return ExportReportText(s, 0, stopped);

    std::string bytes;
    Fault fault;
    // The bytes are made before CREATE_ALWAYS empties the target, so a fault in the request text
    // costs no existing file.
    if (!s.kind->write(s.db, s.records, s.definition.text2, &bytes, &fault))
        return ExportReportText(s, 0, fault.what);
    HANDLE f = CreateFileA(s.file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked also counts as a failure.
    const bool ok = f != INVALID_HANDLE_VALUE &&
                    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    // The handle was opened without sharing, so it has to be closed before the file can be
    // deleted.
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    if (!ok) {
        DeleteFileA(s.file.c_str());
        return ExportReportText(s, 0, "the file could not be written");
    }
    return ExportReportText(s, s.records.size(), {});
}

// Suite message code 4 to the frame that loaded the driver. The frame frees
// the library while this thread still holds its own reference.
void AskToBeFreed(HWND owner, HMODULE module) {
    uint8_t rec[suitemsg::FreeLibraryRecord::kSize];
    // The handle travels as two 32-bit halves: 0x00007FF612340000 gives low 0x12340000 and high
    // 0x00007FF6. A 32-bit module has a high half of 0.
    const uint64_t v = reinterpret_cast<uintptr_t>(module);
    codec::put<suitemsg::FreeLibraryRecord::ModuleLow>(rec, static_cast<uint32_t>(v));
    codec::put<suitemsg::FreeLibraryRecord::ModuleHigh>(rec, static_cast<uint32_t>(v >> 32));
    COPYDATASTRUCT cds = {};
    cds.dwData = suitemsg::kFreeLibrary;
    cds.cbData = sizeof rec;
    cds.lpData = rec;
    DWORD_PTR result = 0;
    // The send is synchronous, so the record may live on this stack. The 30 second limit keeps a
    // frame that does not respond from holding the thread forever.
    SendMessageTimeoutA(owner, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 30000, &result);
}

// Everything the thread made is gone when this returns.
void Work(std::unique_ptr<Session> s) {
    // Without the class no transfer is tried, yet SessionThread still asks for the module to be
    // freed.
    if (!DriverWindowRegister(s->self)) return;
    HWND w = DriverWindowCreate(s->self, s->kind->title);
    const std::string report = Lines(s->direction == kImports ? RunImport(*s, w) : RunExport(*s, w));
    if (w && IsWindow(w)) {
        DriverWindowShow(w, report, true);
        MSG m;
        // Destroying the window posts no quit message, so IsWindow is what ends the loop; the > 0
        // test also leaves on WM_QUIT (0) and on an error (-1).
        while (IsWindow(w) && GetMessageA(&m, nullptr, 0, 0) > 0) {
            // Turns Enter into the default button and Escape into IDCANCEL, which OnCommand
            // handles alike.
            if (IsDialogMessageA(w, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    DriverWindowUnregister(s->self);
}

}  // namespace

std::string ImportReportText(const Session& s, size_t imported, const std::vector<size_t>& refused,
                             const std::string& stopped) {
    std::string out = "Import from " + s.file + "\n";
    out += std::to_string(s.records.size()) + " records read, " + std::to_string(imported) + " imported.\n";
    if (!stopped.empty()) out += "Stopped: " + stopped + ".\n";
    for (const size_t line : refused)
        out += "Line " + std::to_string(line) + ": the contact program did not take the record.\n";
    for (const FitReport& r : s.report) out += FitReportText(r) + "\n";
    return out;
}

std::string ExportReportText(const Session& s, size_t written, const std::string& stopped) {
    std::string out = "Export to " + s.file + "\n";
    out += std::to_string(s.records.size()) + " records read, " + std::to_string(written) + " written.\n";
    if (!stopped.empty()) out += "Stopped: " + stopped + "; nothing was written.\n";
    return out;
}

DWORD WINAPI SessionThread(void* session) {
    std::unique_ptr<Session> s(static_cast<Session*>(session));
    // Copied out first, because Work destroys the session before these two are needed.
    const HMODULE self = s->self;
    const HWND owner = s->owner;
    Work(std::move(s));
    AskToBeFreed(owner, self);
    // Dropping the reference and ending the thread must be one call: after a plain FreeLibrary the
    // code to return to could be unmapped. It does not return, so no destructor runs here; s was
    // already emptied by the move.
    FreeLibraryAndExitThread(self, 0);
}

}  // namespace zie
