// The entry points of the filter libraries ZT_ICAL.DLL (ZTFILTER_ICAL 1)
// and ZT_CSV.DLL (ZTFILTER_ICAL 0) over the readers and writers of
// platform/ztfilter.h.
//
// A run lives from ordinal 11 to ordinal 12 in the library's table of
// runs, its handle the place in the table plus 1. Opening asks for the
// file (export: before replacing one); the first preparation step of an
// import reads and checks the whole file and refuses the run with the line
// and reason of a fault, so that nothing is imported; an export is written
// to a temporary file beside the chosen one and renamed over it at the
// finish, which shows what the run did. An iCalendar file with repeat
// rules asks, once it checks, up to which date they are made into
// appointments.
#include <windows.h>
#include <commdlg.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "platform/ztfilter.h"

namespace {

using namespace ztfilter;

#if ZTFILTER_ICAL
constexpr char kDescription[] = "iCalendar (*.ics)";
// Pairs of label and pattern, each ended by a zero. The literal's own terminator adds the second
// zero that closes the list for the file dialog.
constexpr char kFileTypes[] = "iCalendar files (*.ics)\0*.ics\0All files (*.*)\0*.*\0";
constexpr char kExtension[] = "ics";
#else
constexpr char kDescription[] = "Comma separated values (*.csv)";
constexpr char kFileTypes[] = "CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
constexpr char kExtension[] = "csv";
#endif
constexpr char kImportCaption[] = "Import", kExportCaption[] = "Export";
// Only the iCalendar build uses this caption, hence the attribute for the CSV build.
[[maybe_unused]] constexpr char kRepeatCaption[] = "Repeating events";
constexpr size_t kMaxRuns = 16;

// The workstation's zone as the system's time zone settings give it.
class WorkstationZone : public Zone {
public:
    // The offset is the local clock reading minus the UTC one, both as minutes since day 0: 12:00
    // UTC shown as 14:00 gives 120.
    int OffsetAtUtc(int64_t utc) const override {
        SYSTEMTIME st = At(utc), local;
        // The null zone stands for the one currently set in Windows. If the conversion fails, the
        // offset is 0 and local time is taken as UTC.
        if (!SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) return 0;
        const int64_t l = int64_t{DayOf(local.wYear, local.wMonth, local.wDay)} * 1440 + local.wHour * 60 + local.wMinute;
        return static_cast<int>(l - utc);
    }

private:
    static SYSTEMTIME At(int64_t minutes) {
        SYSTEMTIME st{};
        int y, m, d;
        SplitDay(static_cast<int32_t>(minutes / 1440), &y, &m, &d);
        st.wYear = static_cast<WORD>(y);
        st.wMonth = static_cast<WORD>(m);
        st.wDay = static_cast<WORD>(d);
        st.wHour = static_cast<WORD>(minutes % 1440 / 60);
        st.wMinute = static_cast<WORD>(minutes % 60);
        return st;
    }
};

// The program's ANSI code page.
class AnsiPage : public CodePage {
public:
    // Characters the code page lacks become "?", not a lookalike, because best fit is switched
    // off. The number of them is added to *replaced, which may be null.
    std::string FromUtf8(std::string_view utf8, size_t* replaced) const override {
        const std::wstring wide = Wide(CP_UTF8, utf8);
        if (wide.empty()) return "";
        BOOL defaulted = FALSE;
        // The first call has no buffer and only returns the length needed; the second fills a
        // string of exactly that size.
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                          0, "?", &defaulted);
        std::string out(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n, "?",
                            &defaulted);
        // Windows reports only that some character was replaced, not how many, so the question
        // marks are compared. If the input held one and the output holds three, two were replaced.
        if (defaulted && replaced) {
            size_t before = 0, after = 0;
            for (const char c : utf8) before += c == '?';
            for (const char c : out) after += c == '?';
            *replaced += after > before ? after - before : 0;
        }
        return out;
    }
    std::string ToUtf8(std::string_view ansi) const override {
        const std::wstring wide = Wide(CP_ACP, ansi);
        // For CP_UTF8 the default character and the used-default pointer must both be null, or the
        // call fails.
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
        return out;
    }

private:
    static std::wstring Wide(UINT page, std::string_view s) {
        // The conversion call rejects a length of 0, so empty text is answered here. Lengths are
        // passed explicitly, so no terminator ends up in the result.
        if (s.empty()) return L"";
        const int n = MultiByteToWideChar(page, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
        std::wstring w(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(page, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
        return w;
    }
};

// The state of one import or export between opening and closing. An import fills read in
// FilterPrepare and hands it out by next; an export collects in taken until FilterFinish writes
// it.
struct Run {
    WORD kind = kKindAppointments;
    bool import = true;
    std::string path;
    ReadResult read;
    size_t next = 0;
    std::vector<Item> taken;
    Report report;
};

struct Library {
    WorkstationZone zone;
    AnsiPage page;
    // A fixed table of kMaxRuns places, where a null pointer marks a free one. A handle stays tied
    // to its place, so entries must not be moved.
    std::vector<std::unique_ptr<Run>> runs = std::vector<std::unique_ptr<Run>>(kMaxRuns);
};
// The library's one state, made when the process loads it.
Library* g_library = nullptr;

// Handles 1 to 16 stand for places 0 to 15, and 0 means no run. A free place gives null too, so
// callers need to test only the result.
Run* RunOf(WORD handle) {
    if (!g_library || handle == 0 || handle > kMaxRuns) return nullptr;
    return g_library->runs[handle - 1].get();
}

bool AskFile(HWND window, bool import, std::string* path) {
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.lpstrFilter = kFileTypes;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = kExtension;
    ofn.lpstrTitle = import ? kImportCaption : kExportCaption;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (import ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    // Cancelling and a failure of the dialog look the same here: false, with *path left untouched.
    if (!(import ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn))) return false;
    *path = file;
    return true;
}

void Tell(HWND window, const Run& run, const std::string& text, UINT icon) {
    MessageBoxA(window, text.c_str(), run.import ? kImportCaption : kExportCaption, MB_OK | icon);
}

bool ReadWhole(const std::string& path, std::string* bytes, std::string* why) {
    // Other readers may share the file, but opening fails while another program holds it open for
    // writing.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *why = "The file cannot be opened.";
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) != 0;
    // The limit is checked before memory is reserved, and it also keeps the size within the DWORD
    // that ReadFile takes.
    if (ok && size.QuadPart > static_cast<LONGLONG>(kMaxFileBytes)) {
        *why = "The file is over 64 MiB.";
        ok = false;
    } else if (ok) {
        bytes->resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file succeeds without a read; getting fewer bytes than the size reported counts
        // as a failure.
        ok = bytes->empty() || (ReadFile(f, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) &&
                                got == bytes->size());
        if (!ok) *why = "The file cannot be read.";
    }
    CloseHandle(f);
    return ok;
}

// The temporary file lies in the target's own folder, so the rename stays on one volume, and an
// existing file keeps its content until the new one is complete.
bool WriteReplacing(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    HANDLE f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    // The flush comes before the rename, so that the new name does not point to data still in the
    // cache. A failed flush counts as a failed write.
    ok = FlushFileBuffers(f) && ok;
    // The handle was opened without sharing, so it must be closed before the file can be renamed
    // or deleted.
    CloseHandle(f);
    if (ok) ok = MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
}

bool ParseDate(const char* text, int32_t* day) { return PARSEDATE(text, day) != 0; }

// A Windows zone name ("W. Europe Standard Time") as a POSIX rule, from
// the zone's TZI record in the registry.
bool SystemZone(const std::string& name, std::string* rule) {
    // The name becomes the last part of a registry path, so one with a separator, which would lead
    // to a different key, is refused.
    if (name.empty() || name.find_first_of("\\/") != std::string::npos) return false;
    const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\" + name;
    uint8_t tzi[44] = {};
    DWORD size = sizeof tzi;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "TZI", RRF_RT_REG_BINARY, nullptr, tzi, &size) != ERROR_SUCCESS ||
        size != sizeof tzi)
        return false;
    // Bias, StandardBias, DaylightBias (minutes west), StandardDate and
    // DaylightDate (SYSTEMTIME: month 0 none, day the week 1-5, hour).
    const int32_t bias = codec::get_i32(tzi, 0), standardBias = codec::get_i32(tzi, 4), daylightBias = codec::get_i32(tzi, 8);
    // Bias and POSIX offsets both count west as positive, so the sign is kept. It is split off
    // first to keep the minutes positive: -330 gives "-5:30".
    const auto offset = [](int west) {
        const int a = west < 0 ? -west : west;
        return std::string(west < 0 ? "-" : "") + std::to_string(a / 60) + ":" + std::to_string(a % 60);
    };
    // Builds ",Mmonth.week.weekday/hour:minute" from the SYSTEMTIME at this offset. The record
    // holds the weekday before the week, hence +6 ahead of +4. Month 3, weekday 0, week 5, hour 2
    // give ",M3.5.0/2:0"; week 5 means the last in both forms.
    const auto change = [&](size_t at) {
        return ",M" + std::to_string(codec::get_u16(tzi, at + 2)) + "." + std::to_string(codec::get_u16(tzi, at + 6)) + "." +
               std::to_string(codec::get_u16(tzi, at + 4)) + "/" + std::to_string(codec::get_u16(tzi, at + 8)) + ":" +
               std::to_string(codec::get_u16(tzi, at + 10));
    };
    *rule = "STD" + offset(bias + standardBias);
    // Daylight time is added only if both changes have a month. POSIX wants its start first, so
    // the DaylightDate at 28 precedes the StandardDate at 12. Biases -60, 0 and -60 begin the rule
    // with "STD-1:0DST-2:0".
    if (codec::get_u16(tzi, 12 + 2) != 0 && codec::get_u16(tzi, 28 + 2) != 0)
        *rule += "DST" + offset(bias + daylightBias) + change(28) + change(12);
    return true;
}

// Hands out one item per call and moves on; 0 tells the caller that the list is used up, or that
// the handle, direction or kind does not fit. The items come from FilterPrepare, which must have
// run before.
WORD Deliver(WORD handle, uint8_t* record, bool tasks) {
    Run* run = RunOf(handle);
    if (!run || !record || !run->import || (run->kind == kKindTasks) != tasks) return 0;
    const std::vector<Item>& items = tasks ? run->read.tasks : run->read.appointments;
    if (run->next >= items.size()) return 0;
    ItemToRecord(items[run->next++], record);
    ++run->report.delivered;
    return 1;
}

WORD Take(WORD handle, const uint8_t* record, bool tasks) {
    Run* run = RunOf(handle);
    if (!run || !record || run->import || (run->kind == kKindTasks) != tasks) return 0;
    Item item = ItemFromRecord(record);
    // A text that reaches the record's limit is counted as cut, since the record has no room to
    // show whether more followed.
    if (item.text.size() >= FilterRecord::kTextMax) ++run->report.cut;
    run->taken.push_back(std::move(item));
    return 1;
}

}  // namespace

extern "C" {

// If the state cannot be allocated, attaching returns FALSE and Windows refuses to load the
// library. The nothrow form keeps an exception from leaving DllMain.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_library = new (std::nothrow) Library;
    if (reason == DLL_PROCESS_DETACH) {
        delete g_library;
        g_library = nullptr;
    }
    return reason != DLL_PROCESS_ATTACH || g_library != nullptr;
}

void WINAPI AppFilterGetInfo(uint8_t* info) {
    if (!info) return;
    // Cleared first, so that bytes not set below reach the caller as zero.
    std::fill(info, info + FilterInfo::kSize, uint8_t{0});
    codec::put_text<FilterInfo::Description>(info, kDescription);
    codec::put<FilterInfo::Flags>(info, kCanImport | kCanExport | kAppointments | kTasks);
}

// Takes the first free place and returns it plus 1. The result is 0 for an unknown kind, a full
// table or a cancelled dialog. Any direction other than kDirectionImport opens an export.
WORD WINAPI FilterOpenRun(HWND window, WORD kind, WORD direction) {
    if (!g_library || kind > kKindTasks) return 0;
    size_t slot = 0;
    while (slot < kMaxRuns && g_library->runs[slot]) ++slot;
    if (slot == kMaxRuns) return 0;
    auto run = std::make_unique<Run>();
    run->kind = kind;
    run->import = direction == kDirectionImport;
    if (!AskFile(window, run->import, &run->path)) return 0;
    // The run enters the table only once a file is chosen, so a cancelled dialog uses up no place.
    g_library->runs[slot] = std::move(run);
    return static_cast<WORD>(slot + 1);
}

// Frees the run and its place for the next opening. An export closed before FilterFinish leaves no
// file, as the items were only held in memory.
void WINAPI FilterCloseRun(HWND, WORD handle) {
    if (RunOf(handle)) g_library->runs[handle - 1].reset();
}

// An export has nothing to prepare and returns 1 at once. For an import, 0 means that reading
// failed or the user cancelled.
WORD WINAPI FilterPrepare(HWND window, WORD handle) {
    Run* run = RunOf(handle);
    if (!run) return 0;
    if (!run->import) return 1;
    std::string bytes, why;
    if (!ReadWhole(run->path, &bytes, &why)) {
        Tell(window, *run, run->path + "\r\n" + why + "\r\nNothing was imported.", MB_ICONSTOP);
        return 0;
    }
    ReadOptions options;
    options.code_page = &g_library->page;
    options.zone = &g_library->zone;
    options.expand_to = TODAY() + 365;
    options.parse_date = ParseDate;
    options.system_zone = SystemZone;
    ReadFault fault;
#if ZTFILTER_ICAL
    bool ok = IcalRead(bytes, options, &run->read, &fault);
    // Repeating events become single appointments up to a date the user
    // gives (a year ahead unless changed), asked once the file checks.
    if (ok && bytes.find("RRULE") != std::string::npos) {
        int32_t last = options.expand_to;
        // Cancelling the question ends the preparation with 0 and without a message.
        if (!CVNGETDATE(window, nullptr, 0, "Make the appointments of repeating events up to:", kRepeatCaption, &last))
            return 0;
        // The file is read a second time only for a changed date; with the date unchanged, or 0 or
        // less, the first reading stands.
        if (last > 0 && last != options.expand_to) {
            options.expand_to = last;
            ok = IcalRead(bytes, options, &run->read, &fault);
        }
    }
#else
    const bool ok = CsvRead(bytes, options, &run->read, &fault);
#endif
    if (!ok) {
        const std::string where = fault.line ? ", line " + std::to_string(fault.line) : "";
        Tell(window, *run, run->path + where + ": " + fault.reason + ".\r\nNothing was imported.", MB_ICONSTOP);
        return 0;
    }
    // The reader's counts replace the run's, but the number already delivered is counted by
    // Deliver and is carried over.
    const Report delivered = run->report;
    run->report = run->read.report;
    run->report.delivered = delivered.delivered;
    return 1;
}

// FilterPrepare does all the work in one step, so this only confirms that the handle is open.
WORD WINAPI FilterPrepareMore(HWND, WORD handle) { return RunOf(handle) ? 1 : 0; }

// An import only shows its report here; an export writes its file first. The run stays in the
// table until FilterCloseRun.
void WINAPI FilterFinish(HWND window, WORD handle) {
    Run* run = RunOf(handle);
    if (!run) return;
    if (run->import) {
        run->report.read = run->read.report.read;
        Tell(window, *run, ReportText(run->report, true), MB_ICONINFORMATION);
        return;
    }
    WriteOptions options;
    options.code_page = &g_library->page;
    options.zone = &g_library->zone;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Joins the two 32-bit halves. A minute is 600000000 ticks, so 36000000000 ticks are 60
    // minutes, added to the day number of 1601-01-01 to fit the program's own count.
    const uint64_t ticks = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    // FILETIME counts 100 ns from 1601-01-01.
    options.stamp = int64_t{DayOf(1601, 1, 1)} * 1440 + static_cast<int64_t>(ticks / 600000000ULL);
    // The tick count sets the UIDs of exports made at different times apart; IcalWrite adds a
    // running number for each item.
    options.uid_seed = std::to_string(ticks);
#if ZTFILTER_ICAL
    // A run holds one kind of item, so the other list is passed empty.
    const std::string bytes = run->kind == kKindTasks ? IcalWrite({}, run->taken, options) : IcalWrite(run->taken, {}, options);
#else
    const std::string bytes = CsvWrite(run->taken, run->kind == kKindTasks, options);
#endif
    if (!WriteReplacing(run->path, bytes)) {
        Tell(window, *run, run->path + "\r\nThe file cannot be written.", MB_ICONSTOP);
        return;
    }
    // All items taken went into the file, so both counts are the same.
    run->report.read = run->report.delivered = run->taken.size();
    Tell(window, *run, ReportText(run->report, false), MB_ICONINFORMATION);
}

// The last argument is the kind the entry point serves; a run opened for the other kind gets 0.
WORD WINAPI FilterImportApp(HWND, WORD handle, uint8_t* record) { return Deliver(handle, record, false); }
WORD WINAPI FilterExportApp(HWND, WORD handle, const uint8_t* record) { return Take(handle, record, false); }
WORD WINAPI FilterImportTask(HWND, WORD handle, uint8_t* record) { return Deliver(handle, record, true); }
WORD WINAPI FilterExportTask(HWND, WORD handle, const uint8_t* record) { return Take(handle, record, true); }

}  // extern "C"
