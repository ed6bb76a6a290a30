// Import and export through a filter library (impexp_win.h): the common
// sequence of every operation around the record moves of impexp.h.
#include "timemgr/filters/impexp_win.h"

#include <cstring>
#include <string>

#include "platform/cvnworld.h"
#include "platform/ztfilter.h"
#include "timemgr/filters/impexp.h"
#include "timemgr/items/askdlg_win.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/filterdlg_win.h"

namespace timemgr {

namespace {

using ztfilter::FilterRecord;

// Carries out one import or export, from the choice of the filter to the unloading of its library.
// The public calls pack their arguments into a Request for Run, which asks its questions first, so
// that a cancel loads nothing. Run then opens and prepares the library, moves the records through
// a LibraryPort, finishes and closes. The number open_ returns goes with the window into every
// later entry call. Blocks and library are released by scope: the blocks before finish_, the
// library as Run returns.
constexpr size_t kNameBlock = 81;
constexpr UINT kNoMemory = 2211;  // "There is insufficient memory available ..."

using OpenProc = WORD(WINAPI*)(HWND, WORD, WORD);
using RunProc = WORD(WINAPI*)(HWND, WORD);
using EndProc = void(WINAPI*)(HWND, WORD);
using RecordProc = WORD(WINAPI*)(HWND, WORD, uint8_t*);

// The values index kFlags and kRecordOrdinal in Run, so a change of order here must be made in
// both tables.
enum class Operation { kImportApps, kExportApps, kImportTasks, kExportTasks };

// The bound entry points of a loaded library; the library is freed with it.
class FilterLibrary {
public:
    // Nothing is thrown: every failure leaves bound_ false, and the caller must ask bound() before
    // using an entry. A library that loads but lacks an entry is still freed by the destructor.
    FilterLibrary(const char* name, WORD record_ordinal) {
        char folder[MAX_PATH] = "";
        if (!ztfilter::FilterFileNameAllowed(name) || !GETCVNPROGRAMPATH(folder, sizeof folder) || !folder[0]) return;
        const std::string path = std::string(folder) + "\\" + name;
        // With a full path, this flag makes Windows look for the library's own dependencies in its
        // folder instead of the host program's.
        module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module_) return;
        // The information entry must exist both by ordinal and by name. It is only looked up as
        // proof of a filter library, not called.
        const bool info = Bind(ztfilter::kOrdInfo) && GetProcAddress(module_, "AppFilterGetInfo");
        open_ = reinterpret_cast<OpenProc>(Bind(ztfilter::kOrdOpen));
        close_ = reinterpret_cast<EndProc>(Bind(ztfilter::kOrdClose));
        prepare1_ = reinterpret_cast<RunProc>(Bind(ztfilter::kOrdPrepare1));
        prepare2_ = reinterpret_cast<RunProc>(Bind(ztfilter::kOrdPrepare2));
        finish_ = reinterpret_cast<EndProc>(Bind(ztfilter::kOrdFinish));
        // Only the record entry of the chosen operation is needed, so a filter that can import but
        // not export still binds for an import.
        record_ = reinterpret_cast<RecordProc>(Bind(record_ordinal));
        bound_ = info && open_ && close_ && prepare1_ && prepare2_ && finish_ && record_;
    }
    ~FilterLibrary() {
        if (module_) FreeLibrary(module_);
    }
    // A copy would free the same module a second time.
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;
    bool bound() const { return bound_; }

    OpenProc open_ = nullptr;
    EndProc close_ = nullptr, finish_ = nullptr;
    RunProc prepare1_ = nullptr, prepare2_ = nullptr;
    RecordProc record_ = nullptr;

private:
    void* Bind(WORD ordinal) {
        // MAKEINTRESOURCEA passes the ordinal in place of a name; a missing entry gives null.
        return reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)));
    }
    HMODULE module_ = nullptr;
    bool bound_ = false;
};

// The run's record entry as the moves see it.
class LibraryPort : public FilterPort {
public:
    // Keeps a reference, so the library must outlive the port.
    LibraryPort(const FilterLibrary& lib, HWND window, WORD run) : lib_(lib), window_(window), run_(run) {}
    bool Next(uint8_t* record) override { return lib_.record_(window_, run_, record) != 0; }
    // The one entry type serves both directions and takes a writable pointer, hence the cast. Its
    // answer is dropped, so an export counts records handed over, not records accepted.
    void Take(const uint8_t* record) override { lib_.record_(window_, run_, const_cast<uint8_t*>(record)); }

private:
    const FilterLibrary& lib_;
    HWND window_;
    WORD run_;
};

// A moveable zero-filled global block, locked while it lives.
class LockedBlock {
public:
    // On failure data() stays null, which Run checks before any move.
    explicit LockedBlock(size_t size) {
        handle_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (handle_) data_ = static_cast<uint8_t*>(GlobalLock(handle_));
    }
    ~LockedBlock() {
        if (data_) GlobalUnlock(handle_);
        if (handle_) GlobalFree(handle_);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    uint8_t* data() const { return data_; }

private:
    HGLOBAL handle_ = nullptr;
    uint8_t* data_ = nullptr;
};

// The strings are borrowed for the length of the run. default_date dates undated imports and
// starts the range offered for an appointment export; a task export does not read it.
struct Request {
    Operation op;
    HWND view;
    HAPPDB calendar;
    int32_t default_date;
    const char* owner;   // the user of an export
    const char* set_by;  // imports only
};

int Run(const Request& q) {
    static constexpr uint16_t kFlags[] = {
        ztfilter::kCanImport | ztfilter::kAppointments, ztfilter::kCanExport | ztfilter::kAppointments,
        ztfilter::kCanImport | ztfilter::kTasks, ztfilter::kCanExport | ztfilter::kTasks};
    static constexpr WORD kRecordOrdinal[] = {ztfilter::kOrdImportApp, ztfilter::kOrdExportApp, ztfilter::kOrdImportTask,
                                              ztfilter::kOrdExportTask};
    const int op = static_cast<int>(q.op);
    const bool tasks = q.op == Operation::kImportTasks || q.op == Operation::kExportTasks;
    const bool import = q.op == Operation::kImportApps || q.op == Operation::kImportTasks;
    char name[kNameBlock] = "";
    if (!FrameChooseFilter(q.view, name, kFlags[op])) return 0;
    DateRangeBlock range;
    if (q.op == Operation::kExportApps) {
        range.from = static_cast<uint32_t>(q.default_date);
        // Both ends count in the export, so 700000 to 700007, left unchanged in the dialog, covers
        // eight days.
        range.to = static_cast<uint32_t>(q.default_date + 7);
        if (!DateRangeDialog(q.view, &range)) return 0;
    }
    FilterLibrary lib(name, kRecordOrdinal[op]);
    if (!lib.bound()) return 0;
    const WORD run = lib.open_(q.view, tasks ? ztfilter::kKindTasks : ztfilter::kKindAppointments,
                              import ? ztfilter::kDirectionImport : ztfilter::kDirectionExport);
    // If the first step fails, the second is not tried. A refused run is closed but not finished.
    if (!lib.prepare1_(q.view, run) || !lib.prepare2_(q.view, run)) {
        lib.close_(q.view, run);
        return 0;
    }
    if (!tasks) FramePumpMessages();
    int result = 1;
    {
        LockedBlock text(cvnappdb::kTextMax), record(FilterRecord::kSize);
        char* t = reinterpret_cast<char*>(text.data());
        LibraryPort port(lib, q.view, run);
        if (!text.data() || !record.data()) {
            // The run is already prepared, so this path still goes through finish_ and close_
            // below.
            FrameReportError(kNoMemory);
            result = 0;
        } else if (q.op == Operation::kImportApps) {
            // The count of added items is dropped: the result is 1 even when no record was moved.
            ImpExpMoveImportApps(q.calendar, q.default_date, q.owner, q.set_by, port, record.data(), t);
        } else if (q.op == Operation::kImportTasks) {
            ImpExpMoveImportTasks(q.calendar, q.default_date, q.owner, q.set_by, port, record.data(), t);
        } else if (q.op == Operation::kExportApps) {
            ImpExpMoveExportApps(q.calendar, static_cast<int32_t>(range.from), static_cast<int32_t>(range.to), q.owner,
                                 port, record.data(), t);
        } else {
            ImpExpMoveExportTasks(q.calendar, q.owner, port, record.data(), t);
        }
    }
    lib.finish_(q.view, run);
    lib.close_(q.view, run);
    return result;
}

}  // namespace

int FrameChooseFilter(HWND window, char* buffer, uint16_t flags) {
    std::string chosen;
    // A name over 80 characters is refused, since a cut one would name a different file. The
    // buffer is untouched when 0 is returned.
    if (!FilterChooseDialog(window, &chosen, flags) || chosen.size() >= kNameBlock) return 0;
    std::memcpy(buffer, chosen.c_str(), chosen.size() + 1);
    return 1;
}

int ImpExpImportApps(HWND view, HAPPDB calendar, int32_t default_date, const char* owner, const char* set_by) {
    return Run({Operation::kImportApps, view, calendar, default_date, owner, set_by});
}
int ImpExpExportApps(HWND view, HAPPDB calendar, int32_t default_date, const char* user) {
    return Run({Operation::kExportApps, view, calendar, default_date, user, ""});
}
int ImpExpImportTasks(HWND view, HAPPDB calendar, int32_t default_date, const char* owner, const char* set_by) {
    return Run({Operation::kImportTasks, view, calendar, default_date, owner, set_by});
}
int ImpExpExportTasks(HWND view, HAPPDB calendar, int32_t default_date, const char* user) {
    return Run({Operation::kExportTasks, view, calendar, default_date, user, ""});
}

int ImpExpCommand(HWND view, HAPPDB calendar, UINT command, bool tasks, int32_t shown_date, const char* shown_user,
                  const char* signed_in) {
    if (!calendar) return 0;
    // Imported items belong to the shown user and are marked as set by the signed-in one. Any
    // command other than Import is treated as Export, so callers must pass only these two.
    if (command == kImportCommand)
        return tasks ? ImpExpImportTasks(view, calendar, shown_date, shown_user, signed_in)
                     : ImpExpImportApps(view, calendar, shown_date, shown_user, signed_in);
    if (tasks) ImpExpExportTasks(view, calendar, shown_date, shown_user);
    else ImpExpExportApps(view, calendar, shown_date, shown_user);
    // An export adds nothing to the calendar, so it answers 0 even when it went through, and the
    // views are not refilled.
    return 0;
}

}  // namespace timemgr
