// CVNAPPDB: the appointment store, calendars of appointments and tasks
// (CVNAPPDB.DLL in the Windows tree, a static library natively).
//
// A calendar is a set of files with one base name: the header (.APP), the
// appointment and task records (.ADT, .TDT), their texts and member lists
// (.ADM, .TDM), their indexes (.AIX, .TIX), the appointment types (.ATP)
// and the calendar's change file (.TDO). The formats, the keys and the
// locking are described at the top of platform/cvnappdb/calendar.cpp.
//
// Records travel as byte images through the layouts below, read and
// written with common/bytecodec.h: the 112-byte appointment and task
// records, the 15-byte walk key, the member list, the time block of
// CHG_APP and the 47-byte appointment type. Record numbers are u32, 0 none.
//
// Handles. A calendar handle is a number of this library, per process and
// never 0; every call checks it, so a closed or made-up handle is refused
// (the call answers 0). Calls answer nonzero for success; APPDB_LASTERROR
// gives the reason of a refusal.
//
// Changes. Every call that changes a calendar takes the calendar's write
// lock (between handles and processes) once, makes all its changes and
// commits once; every call that reads takes it as well, so it never meets
// a change half made. A change is whole or not at all, through the
// calendar's rollback journal <base>.JNL, even when its process dies.
// BEGIN_APPCHANGE / END_APPCHANGE put several calls under one lock and one
// commit: an item's record, text, member list and
// member keys are written together, and a reader that brackets a walk sees
// every item whole. The lock holds off every other handle of the calendar,
// those of this process too, so a bracket does not call the store through
// another handle of the same calendar.
//
// Window-free: includes no windows.h and is built natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/bytecodec.h"

#ifdef _WIN32
#define CVNAPPDB_CALL __stdcall
#else
#define CVNAPPDB_CALL
#endif

namespace cvnappdb {

constexpr uint16_t kCalendarVersion = 512;
inline constexpr char kCalendarSignature[] = "Z6APP Vers 1.0";
inline constexpr char kGroupOwner[] = "$$GROUP";
constexpr size_t kNameSize = 9;        // 8 characters and the NUL
constexpr size_t kTextMax = 30000;     // an item's text with its NUL
constexpr size_t kPathMax = 260;       // base path with its extension and NUL
constexpr size_t kDescriptionSize = 41;
constexpr int kTypes = 16;

// CalendarHeader, the first 59 bytes of the .APP file.
struct CalendarHeader {
    using Signature = codec::Field<0, 16>;  // text, 0x1A, NUL padding
    using Version = codec::Field<16, 2>;
    using Description = codec::Field<18, 41>;  // NUL-terminated, at most 40
    static constexpr size_t kSize = codec::end_of<Description>;
};
static_assert(CalendarHeader::kSize == 59);

// AppRecord, 112 bytes. Reserved bytes are 0 in new records.
struct AppRecord {
    using Date = codec::Field<0, 4>;        // of a repeating item: the rule's first day
    using Start = codec::Field<4, 2>;       // i16 minutes; -1 the notes of a day
    using EndDate = codec::Field<6, 4>;     // repeating: last day of the range (end kind 1)
    using End = codec::Field<10, 2>;        // i16 minutes
    using Flags = codec::Field<20, 2>;      // AppFlags
    using AlarmLead = codec::Field<22, 2>;  // i16 minutes
    using Owner = codec::Field<24, 9>;      // user name, or "$$GROUP"
    using SetBy = codec::Field<33, 9>;      // may be empty
    using RuleKind = codec::Field<42, 2>;   // 0 daily, 1 weekly, 2 monthly, 3 yearly
    using EndKind = codec::Field<44, 2>;    // 0 a duration, 1 until EndDate, 2 no end
    using DurationCount = codec::Field<46, 2>;
    using DurationUnit = codec::Field<48, 2>;  // 0 days, 1 working days, 2 weeks, 3 months, 4 years
    using Weekends = codec::Field<50, 2>;      // weekend policy (stored, not computed with)
    using Rule = codec::Field<52, 12>;         // W0-W5
    using TextPos = codec::Field<75, 4>;       // kept by the store; 0 no text
    using ListPos = codec::Field<79, 4>;       // kept by the store; 0 no list
    using Kind = codec::Field<83, 2>;          // 0 plain, 1 group, 2 repeating
    using Id = codec::Field<85, 4>;
    using Stored = codec::Field<108, 4>;       // the store's own; callers leave it
    static constexpr size_t kSize = 112;
    static constexpr size_t kRuleWords = 6;
    // Rule word i (W0 at 52, W1 at 54 ...).
    static constexpr size_t RuleWord(size_t i) { return Rule::offset + 2 * i; }
};
static_assert(codec::end_of<AppRecord::Stored> == AppRecord::kSize);

// TaskRecord, 112 bytes, the same frame.
struct TaskRecord {
    using Due = codec::Field<0, 4>;          // completion date, the date it is indexed by
    using Commence = codec::Field<6, 4>;     // 0 none
    using Flags = codec::Field<20, 2>;       // AppFlags; bits 0-1 the priority
    using Owner = codec::Field<24, 9>;
    using SetBy = codec::Field<33, 9>;
    using TextPos = codec::Field<75, 4>;
    using ListPos = codec::Field<79, 4>;
    using Kind = codec::Field<83, 2>;        // 0 plain, 1 group
    using Id = codec::Field<85, 4>;
    using Stored = codec::Field<108, 4>;
    static constexpr size_t kSize = 112;
};
static_assert(TaskRecord::kSize == AppRecord::kSize);

// AppFlags.
enum : uint16_t {
    kFlagAlarm = 0x0001,      // appointments; tasks: priority bit 0
    kFlagConfirmed = 0x0002,  // appointments; tasks: priority bit 1
    kFlagTentative = 0x0004,
    kFlagCancelled = 0x0008,
    kFlagRescheduled = 0x0010,
    kFlagDelegated = 0x0020,
    kFlagComplete = 0x0040,
    kFlagLinked = 0x0080,
    kFlagPriority = 0x0003,
    kFlagTypeMask = 0xFF00,
};
constexpr int kFlagTypeShift = 8;

// Item kinds (AppRecord::Kind).
enum : uint16_t { kItemPlain = 0, kItemGroup = 1, kItemRepeating = 2 };

// AppIndexKey, 15 bytes: the key of the walks. A task key carries the
// priority in its time word.
struct AppIndexKey {
    using User = codec::Field<0, 9>;
    using Date = codec::Field<9, 4>;
    using Time = codec::Field<13, 2>;  // i16
    static constexpr size_t kSize = codec::end_of<Time>;
};
static_assert(AppIndexKey::kSize == 15);

// AppUserList: count, notify flag, then count 13-byte entries (4 reserved
// bytes and the member's name); stored as count x 13 + 17 bytes.
struct AppUserList {
    using Count = codec::Field<0, 2>;
    using Notify = codec::Field<2, 2>;
    static constexpr size_t kEntriesAt = 4;
    static constexpr size_t kEntrySize = 13;
    static constexpr size_t kNameInEntry = 4;
    static constexpr size_t kFixed = 17;
    static constexpr size_t kMaxMembers = 255;
    static constexpr size_t SizeFor(size_t count) { return count * kEntrySize + kFixed; }
    static constexpr size_t NameAt(size_t i) { return kEntriesAt + kEntrySize * i + kNameInEntry; }
    static constexpr size_t kMaxSize = kMaxMembers * kEntrySize + kFixed;
};
static_assert(AppUserList::SizeFor(3) == 56 && AppUserList::NameAt(0) == 8);

// AppTimeBlock, 12 bytes: the argument of CHG_APP.
struct AppTimeBlock {
    using Date = codec::Field<0, 4>;
    using Start = codec::Field<4, 2>;
    using EndDate = codec::Field<6, 4>;
    using End = codec::Field<10, 2>;
    static constexpr size_t kSize = codec::end_of<End>;
};
static_assert(AppTimeBlock::kSize == 12);

// AppTypeRecord, 47 bytes: description, colour (COLORREF), switches (low
// byte the planners that show the type: 0x01 weekly, 0x02 monthly,
// 0x04 yearly, 0x08 daily; high byte the icon 0-35).
struct AppTypeRecord {
    using Description = codec::Field<0, 41>;
    using Colour = codec::Field<41, 4>;
    using Switches = codec::Field<45, 2>;
    static constexpr size_t kSize = codec::end_of<Switches>;
};
static_assert(AppTypeRecord::kSize == 47);

// User names compare without regard to case (ASCII letters), up to the
// NUL or the field's 9 bytes.
inline int CompareNames(const char* a, size_t a_width, const char* b, size_t b_width) {
    for (size_t i = 0;; ++i) {
        unsigned char x = i < a_width ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b_width ? static_cast<unsigned char>(b[i]) : 0;
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}
inline bool SameName(const char* a, size_t a_width, const char* b, size_t b_width) {
    return CompareNames(a, a_width, b, b_width) == 0;
}

// Results: APPDB_LASTERROR.
enum AppDbError {
    kAppOk = 0,
    kAppBadHandle = 1,   // no open calendar has this handle
    kAppBadArgument = 2,
    kAppNoFile = 3,      // a file of the set is missing or cannot be opened
    kAppBadFile = 4,     // wrong signature, password or damaged file
    kAppExists = 5,      // CREATE_APPOINT: a file of the set is already there
    kAppIo = 6,
    kAppLocked = 7,      // the calendar's write lock stays held elsewhere
    kAppReadOnly = 8,
    kAppNotFound = 9,    // no such record, key or text
    kAppTooLong = 10,    // a text over 30,000 bytes, a description over 40
    kAppBadList = 11,    // a member list whose size is not count x 13 + 17
    kAppNoTasks = 12,    // the calendar's task files are not open
    kAppDamaged = 13,    // a record, key or list does not check
};

}  // namespace cvnappdb

typedef uint32_t HAPPDB;

extern "C" {

// The key the files are keyed with when no password is given (null or
// empty: common/storekey.h's default; at most 15 characters). Takes effect
// for calendars opened afterwards.
int CVNAPPDB_CALL SET_APPSETTINGS(const char* store_key);
// With 1 every change is flushed to the disk before its call returns, so
// that it survives a power cut (slower); 0, the default, leaves that to the
// system. Takes effect for calendars opened afterwards; 0 for other values.
int CVNAPPDB_CALL SET_APPSYNCWRITES(int on);
// The reason of the handle's last refusal; with 0, of the last OPEN_APPOINT
// or CREATE_APPOINT that failed in this process.
int CVNAPPDB_CALL APPDB_LASTERROR(HAPPDB cal);
// For tests only: through this handle the nth record add or rewrite from
// now fails with kAppIo, as a failed write would; 0 ends it.
int CVNAPPDB_CALL APPDB_TESTFAILWRITE(HAPPDB cal, uint32_t nth);

// Calendars. name: the base path (a final ".APP" is dropped); password:
// empty for the store key; legend: the calendar whose types a new type
// file copies (empty or missing: the built-in types). The last argument of
// OPEN_APPOINT is accepted and changes nothing.
HAPPDB CVNAPPDB_CALL OPEN_APPOINT(const char* name, const char* password, const char* legend, int flag);
HAPPDB CVNAPPDB_CALL CREATE_APPOINT(const char* name, const char* description, const char* password,
                                    const char* legend);
int CVNAPPDB_CALL CLOSE_APPOINT(HAPPDB cal);
// Builds the calendar's two index files anew from its records (the keys of
// every item under each of its holders, the alarms afresh); the calendar
// must not be open elsewhere. 1 when done; APPDB_LASTERROR(0) says why not.
int CVNAPPDB_CALL REINDEX_APPOINT(const char* name, const char* password);
// A re-index run of its caller's own. REINDEX_OPEN opens the calendar
// (version 512 only) with its write lock held until REINDEX_CLOSE, and
// gives it two new, empty index files under temporary names (<base>.AI~,
// <base>.TI~) whose indexes compare with the three functions given
// (appointments, tasks by date, tasks by priority). The old index files
// stay as they are meanwhile. REINDEX_RECORD hands out the records in file
// order: the address after `after` (0: the first), 0 at the end; a record
// that cannot be read comes zeroed. REINDEX_ADDKEY enters a 15-byte key
// into index 0 or 1 of the new file of either side; ADD_APPALARM,
// COUNT_*, SIZE_/READ_*USERLIST work on the handle as on any other.
// REINDEX_CLOSE(keep 1) puts the new files in the place of the old ones
// and answers 1 when both stand; with keep 0 (or a handle closed by
// CLOSE_APPOINT, or a run that failed) the new files are dropped, the old
// ones stay and nothing of the run is kept. A process that dies during the
// run leaves the old files.
typedef int(CVNAPPDB_CALL* CvnAppKeyCompare)(const void* a, const void* b);
HAPPDB CVNAPPDB_CALL REINDEX_OPEN(const char* name, const char* password, CvnAppKeyCompare apps,
                                  CvnAppKeyCompare tasks_by_date, CvnAppKeyCompare tasks_by_priority);
uint32_t CVNAPPDB_CALL REINDEX_RECORD(HAPPDB cal, int tasks, uint32_t after, void* record);
int CVNAPPDB_CALL REINDEX_ADDKEY(HAPPDB cal, int tasks, int index, const void* key, uint32_t number);
int CVNAPPDB_CALL REINDEX_CLOSE(HAPPDB cal, int keep);
int CVNAPPDB_CALL APPOINT_VERSION(HAPPDB cal);
int CVNAPPDB_CALL APPOINT_UPDATEVERSION(HAPPDB cal);
// The .APP file's full path; out holds kPathMax bytes.
int CVNAPPDB_CALL APPOINT_FNAME(HAPPDB cal, char* out);
// out holds 41 bytes; a description over 40 characters is refused.
int CVNAPPDB_CALL GET_APPDESC(HAPPDB cal, char* out);
int CVNAPPDB_CALL PUT_APPDESC(HAPPDB cal, const char* text);
int CVNAPPDB_CALL ISTODOOPEN(HAPPDB cal);
uint32_t CVNAPPDB_CALL COUNT_APPOINTMENTS(HAPPDB cal);
uint32_t CVNAPPDB_CALL COUNT_TODOS(HAPPDB cal);

// Several changes under one lock and one commit; brackets nest. The
// outermost END_APPCHANGE answers 0 when the commit failed or a call inside
// failed in the store, and then none of the bracket's changes stands.
int CVNAPPDB_CALL BEGIN_APPCHANGE(HAPPDB cal);
int CVNAPPDB_CALL END_APPCHANGE(HAPPDB cal);

// Appointments. Records are 112-byte images; a key is 15 bytes in/out.
uint32_t CVNAPPDB_CALL ADD_APP(HAPPDB cal, void* record, int add_key);
int CVNAPPDB_CALL READ_APP(HAPPDB cal, void* record, uint32_t number);
int CVNAPPDB_CALL WRITE_APP(HAPPDB cal, const void* record, uint32_t number);
int CVNAPPDB_CALL CHG_APP(HAPPDB cal, const void* time_block, uint32_t number);
int CVNAPPDB_CALL DEL_APP(HAPPDB cal, uint32_t number, int remove_key);
int CVNAPPDB_CALL ADD_APPINDEXES(HAPPDB cal, const void* record, uint32_t number);
int CVNAPPDB_CALL DEL_APPINDEXES(HAPPDB cal, const void* record, uint32_t number);
uint32_t CVNAPPDB_CALL FIRST_APP(HAPPDB cal, void* record, void* key);
uint32_t CVNAPPDB_CALL NEXT_APP(HAPPDB cal, void* record, void* key, int forward);
// Texts: out holds 30,000 bytes. WRITE_ stores a new text when the
// record's text position is 0 and puts the position into the image.
int CVNAPPDB_CALL READ_APPNOTES(HAPPDB cal, const void* record, char* out);
int CVNAPPDB_CALL WRITE_APPNOTES(HAPPDB cal, void* record, const char* text);
int CVNAPPDB_CALL DEL_APPNOTES(HAPPDB cal, void* record);
// Member lists: SIZE_ gives the list's bytes (0 none); READ_ needs a
// buffer of at least that size (given in size).
uint32_t CVNAPPDB_CALL SIZE_APPUSERLIST(HAPPDB cal, const void* record);
int CVNAPPDB_CALL READ_APPUSERLIST(HAPPDB cal, const void* record, void* list, uint32_t size);
int CVNAPPDB_CALL WRITE_APPUSERLIST(HAPPDB cal, void* record, const void* list, uint32_t size);
int CVNAPPDB_CALL DEL_APPUSERLIST(HAPPDB cal, void* record);
// Alarms (index 1 of .AIX): the first entry not below key (user, day,
// minute of the alarm).
int CVNAPPDB_CALL ADD_APPALARM(HAPPDB cal, const void* record, uint32_t number);
int CVNAPPDB_CALL DEL_APPALARM(HAPPDB cal, const void* record, uint32_t number);
uint32_t CVNAPPDB_CALL FIRST_APPALARM(HAPPDB cal, void* record, void* key);
// Types 0-15; record: 47 bytes.
int CVNAPPDB_CALL GET_APPTYPE(HAPPDB cal, int type, void* record);
int CVNAPPDB_CALL PUT_APPTYPE(HAPPDB cal, int type, const void* record);

// Tasks: the same calls; sort 0 by (user, completion date, priority),
// other values by (user, priority, completion date).
uint32_t CVNAPPDB_CALL ADD_TODO(HAPPDB cal, void* record, int add_key);
int CVNAPPDB_CALL READ_TODO(HAPPDB cal, void* record, uint32_t number);
int CVNAPPDB_CALL WRITE_TODO(HAPPDB cal, const void* record, uint32_t number);
int CVNAPPDB_CALL DEL_TODO(HAPPDB cal, uint32_t number, int remove_key);
int CVNAPPDB_CALL ADD_TODOINDEXES(HAPPDB cal, const void* record, uint32_t number);
int CVNAPPDB_CALL DEL_TODOINDEXES(HAPPDB cal, const void* record, uint32_t number);
uint32_t CVNAPPDB_CALL FIRST_TODO(HAPPDB cal, void* record, void* key, int sort);
uint32_t CVNAPPDB_CALL NEXT_TODO(HAPPDB cal, void* record, void* key, int sort, int forward);
int CVNAPPDB_CALL READ_TODONOTES(HAPPDB cal, const void* record, char* out);
int CVNAPPDB_CALL WRITE_TODONOTES(HAPPDB cal, void* record, const char* text);
int CVNAPPDB_CALL DEL_TODONOTES(HAPPDB cal, void* record);
uint32_t CVNAPPDB_CALL SIZE_TODOUSERLIST(HAPPDB cal, const void* record);
int CVNAPPDB_CALL READ_TODOUSERLIST(HAPPDB cal, const void* record, void* list, uint32_t size);
int CVNAPPDB_CALL WRITE_TODOUSERLIST(HAPPDB cal, void* record, const void* list, uint32_t size);
int CVNAPPDB_CALL DEL_TODOUSERLIST(HAPPDB cal, void* record);

}  // extern "C"
