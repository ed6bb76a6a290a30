// ZTFILTER: the time manager's import and export filters ZT_ICAL.DLL
// (iCalendar) and ZT_CSV.DLL (comma separated values), and the blocks and
// entry points every ZT_*.DLL shares with the time manager.
//
// A filter library exports `AppFilterGetInfo` (also ordinal 10) and the
// ordinals 11-19 below, all WINAPI. The time manager moves one FilterRecord
// per call between the library and its calendar.
//
// The readers and writers are window-free and built natively too: a reader
// checks the whole file first and hands out nothing when it finds a fault
// (the line and the reason in ReadFault); texts come out in the program's
// ANSI code page through a CodePage, times in the workstation's zone
// through a Zone, both injectable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"

namespace ztfilter {

// Ability flags of a filter and of an operation's question.
enum : uint16_t { kCanImport = 0x01, kCanExport = 0x02, kAppointments = 0x04, kTasks = 0x08 };

// FilterInfo, 83 bytes: what the information entry fills.
struct FilterInfo {
    using Description = codec::Field<0, 81>;  // NUL-terminated
    using Flags = codec::Field<81, 2>;
    static constexpr size_t kSize = codec::end_of<Flags>;
};
static_assert(FilterInfo::kSize == 83);

// FilterRecord, 4,118 bytes: one appointment or task.
struct FilterRecord {
    using Date = codec::Field<0, 4>;        // start (commencement) day number; import: 0 the default date
    using EndDate = codec::Field<4, 4>;     // end (completion) day number
    using Start = codec::Field<8, 2>;       // i16 minutes after midnight
    using End = codec::Field<10, 2>;        // i16 minutes
    using Length = codec::Field<12, 2>;     // i16 minutes
    using Priority = codec::Field<14, 2>;   // tasks 0..3
    using AlarmSet = codec::Field<16, 2>;   // bit 0
    using AlarmAt = codec::Field<18, 2>;    // reference time in minutes, 0 none
    using AlarmLead = codec::Field<20, 2>;  // minutes
    using Text = codec::Field<22, 4096>;    // NUL-terminated
    static constexpr size_t kSize = codec::end_of<Text>;
    static constexpr size_t kTextMax = Text::width - 1;
};
static_assert(FilterRecord::kSize == 4118);

// A filter library's file name as the time manager takes it: "ZT_", then
// letters, digits or "_", then ".DLL" (in any case).
bool FilterFileNameAllowed(std::string_view name);

// Ordinals of the entry points.
enum : uint16_t {
    kOrdInfo = 10, kOrdOpen = 11, kOrdClose = 12, kOrdPrepare1 = 13, kOrdPrepare2 = 14, kOrdFinish = 15,
    kOrdImportApp = 16, kOrdExportApp = 17, kOrdImportTask = 18, kOrdExportTask = 19,
};
// Run kinds and directions of ordinal 11.
enum : uint16_t { kKindAppointments = 0, kKindTasks = 1 };
enum : uint16_t { kDirectionExport = 0, kDirectionImport = 1 };

// One item as the readers give and the writers take it: the FilterRecord's
// fields, the text in the ANSI code page.
struct Item {
    int32_t date = 0, end_date = 0;
    int16_t start = 0, end = 0, length = 0;  // all 0: no time
    uint16_t priority = 0;                   // tasks 0..3
    bool alarm = false;
    uint16_t alarm_at = 0, lead = 0;
    std::string text;
    bool operator==(const Item&) const = default;
};
// The item in a FilterRecord (the text cut to its 4,095 bytes) and back.
void ItemToRecord(const Item& item, uint8_t* record);
Item ItemFromRecord(const uint8_t* record);

struct ReadFault {
    size_t line = 0;  // 1-based; 0 the whole file
    std::string reason;
};
// What a run did, shown at its finish.
struct Report {
    size_t read = 0;          // items in the file (or given to a writer)
    size_t delivered = 0;     // handed to the time manager, or written
    size_t expanded = 0;      // occurrences made from repeat rules
    size_t cut = 0;           // texts cut to the record's length
    size_t replaced = 0;      // characters without a place in the code page
    size_t not_carried = 0;   // properties or values left behind
    std::vector<std::string> left;  // their names, each once
    void Leave(std::string_view what);
};
std::string ReportText(const Report& report, bool import);

// Conversion between UTF-8 and the program's ANSI code page; a character
// the code page lacks becomes "?" and is counted.
class CodePage {
public:
    virtual ~CodePage() = default;
    virtual std::string FromUtf8(std::string_view utf8, size_t* replaced) const = 0;
    virtual std::string ToUtf8(std::string_view ansi) const = 0;
};
// Windows-1252, the native builds' code page.
const CodePage& Windows1252();
// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or
// values above U+10FFFF); *bad gets the offset of the first fault.
bool ValidUtf8(std::string_view bytes, size_t* bad = nullptr);

// The workstation's zone: minutes to add to a UTC time for the local wall
// time at that moment. Times are minutes since day number 0.
class Zone {
public:
    virtual ~Zone() = default;
    virtual int OffsetAtUtc(int64_t utc) const = 0;
    int64_t ToLocal(int64_t utc) const { return utc + OffsetAtUtc(utc); }
    // A local wall time's UTC moment (a wall time skipped in spring maps
    // past the change, one repeated in autumn to its first moment).
    int64_t ToUtc(int64_t local) const;
};
// The zone without offset.
const Zone& UtcZone();

struct ReadOptions {
    const CodePage* code_page = &Windows1252();
    const Zone* zone = &UtcZone();
    int32_t expand_to = 0;  // last day repeat rules are expanded to
    // Parses a date the ISO forms do not cover (CSV); null: none.
    bool (*parse_date)(const char* text, int32_t* day) = nullptr;
    // The POSIX TZ rule of a zone the system knows by this name, asked for
    // a TZID the file does not describe before the IANA names; null: none.
    bool (*system_zone)(const std::string& name, std::string* rule) = nullptr;
};
constexpr size_t kMaxFileBytes = size_t{64} << 20;
constexpr size_t kMaxLineBytes = size_t{1} << 20;
constexpr size_t kMaxOccurrencesPerEvent = 5000;
constexpr size_t kMaxOccurrencesPerFile = 100000;

struct ReadResult {
    std::vector<Item> appointments, tasks;
    Report report;
};

// iCalendar (RFC 5545). False with the fault when the file does not check;
// then the result is empty.
bool IcalRead(std::string_view file, const ReadOptions& options, ReadResult* out, ReadFault* fault);
// The file of these items: UTF-8, CR LF, folded at 75 octets; timed items
// in UTC. stamp is the UTC moment of DTSTAMP; uid_seed makes the UIDs.
struct WriteOptions {
    const CodePage* code_page = &Windows1252();
    const Zone* zone = &UtcZone();
    int64_t stamp = 0;
    std::string uid_seed = "ztime";
};
std::string IcalWrite(const std::vector<Item>& appointments, const std::vector<Item>& tasks,
                      const WriteOptions& options);

// CSV (RFC 4180), ",", ";" or tab as the header row has it.
bool CsvRead(std::string_view file, const ReadOptions& options, ReadResult* out, ReadFault* fault);
// UTF-8 with BOM, CR LF, a header row; tasks and appointments share the
// columns.
std::string CsvWrite(const std::vector<Item>& items, bool tasks, const WriteOptions& options);

// Day numbers of the readers and writers (0 is 1 January of the year 1).
int32_t DayOf(int year, int month, int day);
void SplitDay(int32_t day, int* year, int* month, int* mday);
int Weekday(int32_t day);  // 0 Monday .. 6 Sunday

}  // namespace ztfilter
