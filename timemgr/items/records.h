// The records of appointments and tasks and the small routines every
// writer of them uses.
//
// The stored layouts that cross the appointment store (AppRecord,
// TaskRecord, AppFlags, AppIndexKey, AppUserList, AppTimeBlock,
// AppTypeRecord) are the store's interface, platform/cvnappdb.h. This
// header adds what the time manager keeps besides: the meaning of the rule
// words, the contact link block, the clipboard block with its checked
// reader, new identifiers, and text counting and flattening.
// Window-free: built natively too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"

namespace timemgr {

using cvnappdb::AppRecord;
using cvnappdb::AppUserList;
using cvnappdb::TaskRecord;
using AppImage = std::array<uint8_t, AppRecord::kSize>;

// Repeat rules: AppRecord::RuleKind, the end kinds and duration units, and
// the choices the rule words W0-W5 hold.
enum RuleKind : uint16_t { kRuleDaily = 0, kRuleWeekly = 1, kRuleMonthly = 2, kRuleYearly = 3 };
enum EndKind : uint16_t { kEndDuration = 0, kEndDate = 1, kEndNone = 2 };
enum DurationUnit : uint16_t { kUnitDays = 0, kUnitWorkingDays = 1, kUnitWeeks = 2, kUnitMonths = 3, kUnitYears = 4 };
// Daily W0: the step is W0 / 2 + 1 days, odd choices count working days only.
// Weekly W0: the day; W1 the weeks between occurrences less 1.
enum WeeklyDay : uint16_t {
    kWeekFirstDay = 0, kWeekFirstWorkingDay = 1, kWeekFirstWeekendDay = 2, kWeekLastDay = 3,
    kWeekLastWorkingDay = 4, kWeekLastWeekendDay = 5, kWeekMonday = 6,  // 6-12 Monday to Sunday
};
// Monthly and yearly: W0 0 a fixed day (W1 the day of the month), else the
// nth (W2: 0-4 first to fifth, 5 last) day of kind W3; monthly W4 the
// months between less 1; yearly W4 the month choice, W5 the years between
// less 1.
enum DayKind : uint16_t { kDayAny = 0, kDayWorking = 1, kDayWeekend = 2, kDayMonday = 3 };  // 3-9 Monday to Sunday
enum MonthChoice : uint16_t { kMonthFirst = 0, kMonthLast = 1, kMonthJanuary = 2 };  // 2-13 January to December
constexpr uint16_t kNthLast = 5;

// ContactLinkBlock, 46 bytes; its first 38 bytes are the link store's key.
struct ContactLinkBlock {
    using Database = codec::Field<0, 9>;
    using RecordId = codec::Field<9, 4>;
    using ContactId = codec::Field<13, 4>;
    using ItemKind = codec::Field<17, 2>;  // 1 appointment, 0 task
    using ItemNumber = codec::Field<19, 4>;
    using ItemOwner = codec::Field<23, 9>;
    using ItemDate = codec::Field<32, 4>;
    using ItemStart = codec::Field<36, 2>;
    using RecordNumber = codec::Field<38, 4>;
    using ContactNumber = codec::Field<42, 4>;
    static constexpr size_t kKeySize = ItemStart::end;
    static constexpr size_t kSize = codec::end_of<ContactNumber>;
};
static_assert(ContactLinkBlock::kSize == 46 && ContactLinkBlock::kKeySize == 38);

// AppClipBlock, the data of the clipboard formats CorvaneAppoint and
// CorvaneTask: u16 item count, then per item the 112-byte record, u16 text
// length n (with its NUL), the text, u16 list length m (0: no list) and
// the list.
struct ClipItem {
    AppImage record{};
    std::string text;           // without the NUL
    std::vector<uint8_t> list;  // empty: none; else count x 13 + 17 bytes
};
enum class ClipError {
    kNone,
    kShort,      // a length or the count runs past the bytes given
    kBadText,    // a text length of 0, over 30,000, or without its NUL at the end
    kBadList,    // a list whose size is not count x 13 + 17
    kTrailing,   // bytes behind the last item
};
// Reads every item; on a fault nothing is handed out.
ClipError AppClipRead(const uint8_t* data, size_t size, std::vector<ClipItem>* items);
// The block of these items; empty when one does not fit the layout.
std::vector<uint8_t> AppClipWrite(const std::vector<ClipItem>& items);

// A text as a "Csv" field: in double quotes, each quote inside doubled.
std::string AppCsvQuoted(const std::string& text);

// New identifiers: two successive 16-bit draws of a generator seeded per
// process from the time, the process and the workstation, the first the
// high word, stored at offset 85.
class AppIdSource {
public:
    AppIdSource(uint64_t time, uint64_t process, const std::string& workstation);
    uint32_t Next();

private:
    std::mt19937 gen_;
};
// The process's own source, seeded on first use.
AppIdSource& AppProcessIds();
void AppNewId(uint8_t* record, AppIdSource& ids = AppProcessIds());
inline void TaskNewId(uint8_t* record, AppIdSource& ids = AppProcessIds()) { AppNewId(record, ids); }

// A new appointment record: zeroed, then both dates, start, end, flags,
// owner and set-by (names of at most 8 characters).
AppImage AppNewRecord(uint32_t date, int16_t start, int16_t end, uint16_t flags, std::string_view owner,
                      std::string_view set_by);

// The notes of a day share the appointments' index and their start of -1;
// they alone have end 0 and flags 0 there. An appointment with no time of
// day (start -1) always has flags (confirmed, tentative, a type...) or an
// end of -1, so it is never taken for notes.
inline bool AppIsDayNotes(const uint8_t* r) {
    return codec::get_i16(r, AppRecord::Start::offset) == -1 && codec::get_i16(r, AppRecord::End::offset) == 0 &&
           codec::get<AppRecord::Flags>(r) == 0;
}

// Characters of a text other than CR.
uint16_t AppCountTextChars(const char* text);
inline uint16_t TaskCountTextChars(const char* text) { return AppCountTextChars(text); }
// Copies the text, each LF a blank and each CR dropped, with a NUL; out
// holds size bytes and gets at most size - 1 characters. Returns the
// characters written.
size_t AppFlattenText(char* out, size_t size, const char* text);
inline size_t TaskFlattenText(char* out, size_t size, const char* text) { return AppFlattenText(out, size, text); }

}  // namespace timemgr
