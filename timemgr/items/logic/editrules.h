// The item editors' window-free rules: the length choices and their texts
// in minutes or hours, the start, end and length kept in step, the alarm's
// enabling, the task priority, the checks of a repeat rule, the appointment
// types' planner bits, the holidays list lines and the contact details
// appended to an item's text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace timemgr {

// The length list of the editors, in minutes.
inline constexpr std::array<int, 12> kLengthChoices = {15, 30, 60, 90, 120, 180, 240, 300, 360, 420, 480, 540};
enum LengthUnit : uint16_t { kLengthMinutes = 0, kLengthHours = 1 };
// The largest text an item holds, with its NUL.
inline constexpr size_t kItemTextBlock = 30000;

// A length as the field shows it: "%d" minutes, or hours as "%.2f".
std::string LengthText(int minutes, int unit);
// The length a field's text gives, in whole minutes: minutes read as an
// unsigned number; hours with a decimal comma taken as a point, times 60,
// cut to whole minutes. What is not a number reads 0.
int LengthFromText(const std::string& text, int unit);

// The three time fields of an editor.
struct ItemTimes {
    int start = -1;   // minutes, below 0 no time
    int length = 0;
    int end = -1;
};
// The last minute a time field holds.
inline constexpr int kLastMinute = 23 * 60 + 59;
// From changed: with a length the end follows the start, else the length
// follows the end.
ItemTimes TimesAfterStart(ItemTimes t);
// Length changed: the end follows.
ItemTimes TimesAfterLength(ItemTimes t);
// To changed: the length follows.
ItemTimes TimesAfterEnd(ItemTimes t);
// Whether a start and length would run past midnight (the end field,
// which holds at most the day's last minute, cut short). The editor
// refuses these rather than store a shorter item.
inline bool PassesMidnight(const ItemTimes& t) { return t.start >= 0 && t.start + t.length > kLastMinute + 1; }
// An appointment at 00:00 (or without a time) has no alarm.
inline bool AlarmAllowed(int start) { return start > 0; }
inline bool LeadAllowed(int start, bool alarm) { return start > 0 && alarm; }

// The task priority 0-3 as the control shows it (1-4) and back.
inline int PriorityShown(int priority) { return (priority & 3) + 1; }
inline uint16_t PriorityStored(int shown) { return static_cast<uint16_t>(shown < 1 ? 0 : shown > 4 ? 3 : shown - 1); }
// The control's text of a shown value: "1".."4", or "A".."D" with letters.
std::string PriorityText(int shown, bool letters);

// What is wrong with a repeat rule as the editor would store it.
enum class RepeatFault {
    kNone,
    kMonthlyDay,   // a day of month outside 1-31
    kYearlyDay,    // a day the chosen month cannot hold
    kCount,        // "For the next:" 0 units
};
struct RepeatRuleFields {
    int kind = 0;       // 0 daily .. 3 yearly
    int endKind = 2;    // 0 a count of units
    int count = 1;
    int monthlyByNth = 0, monthlyDay = 1;
    int yearlyByNth = 0, yearlyDay = 1, yearlyMonth = 2;  // month choice: 0 first, 1 last, 2-13 January-December
};
RepeatFault CheckRepeatRule(const RepeatRuleFields& r);
// The most days a month choice can have in any year (29 for February).
int MostDaysOfMonthChoice(int choice);

// Appointment types: the planner bits as the editor shows and stores them.
inline constexpr uint8_t kPlannerDaily = 0x08, kPlannerOldDaily = 0x01, kPlannerMonthly = 0x02,
                         kPlannerYearly = 0x04;
inline bool ShowsInDaily(uint8_t bits) { return (bits & (kPlannerDaily | kPlannerOldDaily)) != 0; }
uint8_t PlannerBits(bool daily, bool monthly, bool yearly);

// Holidays: the days listed for a month (1992, a leap year), and one line.
int HolidayListDays(int month);
std::string HolidayListLine(int day, const std::string& text);

// The contact fields appended to an item's text, and which of them the
// settings ask for.
struct ContactDetails {
    std::string company, name, address1, address2, city, state, postcode, country, phone, fax;
};
struct ContactLinkSwitches {
    bool company = false, contact = false, address = false, phone = false, fax = false;
};
// Appends the asked fields, one a line (city, state and postcode on one
// line joined by single blanks), after a CR LF when the text is not empty.
// Whatever would make the text longer than limit characters is left off.
void AppendContactDetails(std::string* text, const ContactDetails& d, const ContactLinkSwitches& s,
                          size_t limit = kItemTextBlock - 1);

}  // namespace timemgr
