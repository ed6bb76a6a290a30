// The item editors' window-free rules (editrules.h).
#include "timemgr/items/logic/editrules.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cvntools.h"

namespace timemgr {

namespace {

// Holds the editors' arithmetic and checks apart from their windows. The TimesAfter functions each
// take the three time fields by value and return them with the dependent one recomputed, while the
// length functions convert between minutes and field text. Repeat rules are checked against the
// longest form of a month, and contact details are added line by line under a size limit.
int ClampMinute(int m) { return m < 0 ? 0 : m > kLastMinute ? kLastMinute : m; }

void AddLine(std::string* text, const std::string& line, size_t limit) {
    // The 2 is the CR LF. A line goes in whole or not at all, and a shorter one after it may still
    // fit.
    if (line.empty() || text->size() + line.size() + 2 > limit) return;
    *text += line;
    *text += "\r\n";
}

}  // namespace

std::string LengthText(int minutes, int unit) {
    char out[32];
    if (unit == kLengthHours) std::snprintf(out, sizeof out, "%.2f", minutes / 60.0);
    else std::snprintf(out, sizeof out, "%d", minutes);
    return out;
}

int LengthFromText(const std::string& text, int unit) {
    if (unit != kLengthHours) {
        unsigned long v = 0;
        for (char c : text) {
            if (c < '0' || c > '9') break;
            v = v * 10 + static_cast<unsigned long>(c - '0');
            // Checked at each digit, so a long run of digits stops at 0xFFFF before v can
            // overflow.
            if (v > 0xFFFF) return 0xFFFF;
        }
        return static_cast<int>(v);
    }
    std::string s = text;
    for (char& c : s)
        if (c == ',') c = '.';
    const double hours = std::strtod(s.c_str(), nullptr);
    // Written as a negation so that a NaN reads 0 as well.
    if (!(hours > 0)) return 0;
    const double minutes = hours * 60.0;
    // The small addition offsets binary rounding before the cut: 4.10 x 60 comes out just under
    // 246 and would otherwise give 245.
    return minutes > 0xFFFF ? 0xFFFF : static_cast<int>(minutes + 1e-9);
}

ItemTimes TimesAfterStart(ItemTimes t) {
    if (t.start < 0) return t;
    if (t.length != 0) t.end = ClampMinute(t.start + t.length);
    else if (t.end >= 0) t.length = t.end - t.start;
    return t;
}

ItemTimes TimesAfterLength(ItemTimes t) {
    // Only the end is clamped: start 1380 with length 90 gives end 1439, and the length stays 90,
    // which lets PassesMidnight see the overrun.
    if (t.start >= 0) t.end = ClampMinute(t.start + t.length);
    return t;
}

ItemTimes TimesAfterEnd(ItemTimes t) {
    if (t.start >= 0) t.length = t.end - t.start;
    return t;
}

std::string PriorityText(int shown, bool letters) {
    if (shown < 1) shown = 1;
    if (shown > 4) shown = 4;
    return std::string(1, static_cast<char>((letters ? 'A' : '1') + shown - 1));
}

int MostDaysOfMonthChoice(int choice) {
    if (choice < 2 || choice > 13) return 31;  // the first month (January) or the last (December)
    // Choice 3 is February, month 2, and gives 29 in the leap year 1992.
    return DAYSINMONTH(choice - 1, 1992);
}

RepeatFault CheckRepeatRule(const RepeatRuleFields& r) {
    if (r.kind == 2 && !r.monthlyByNth && (r.monthlyDay < 1 || r.monthlyDay > 31)) return RepeatFault::kMonthlyDay;
    if (r.kind == 3 && !r.yearlyByNth &&
        (r.yearlyDay < 1 || r.yearlyDay > MostDaysOfMonthChoice(r.yearlyMonth)))
        return RepeatFault::kYearlyDay;
    if (r.endKind == 0 && r.count == 0) return RepeatFault::kCount;
    return RepeatFault::kNone;
}

uint8_t PlannerBits(bool daily, bool monthly, bool yearly) {
    // Daily is stored as kPlannerDaily alone; kPlannerOldDaily is read by ShowsInDaily but not
    // written here.
    return static_cast<uint8_t>((daily ? kPlannerDaily : 0) | (monthly ? kPlannerMonthly : 0) |
                                (yearly ? kPlannerYearly : 0));
}

int HolidayListDays(int month) { return DAYSINMONTH(month, 1992); }

std::string HolidayListLine(int day, const std::string& text) {
    std::string line = std::to_string(day);
    if (!text.empty()) line += "\t" + text;
    return line;
}

void AppendContactDetails(std::string* text, const ContactDetails& d, const ContactLinkSwitches& s, size_t limit) {
    if (!text->empty()) {
        if (text->size() + 2 > limit) return;
        *text += "\r\n";
    }
    if (s.company) AddLine(text, d.company, limit);
    if (s.contact) AddLine(text, d.name, limit);
    if (s.address) {
        AddLine(text, d.address1, limit);
        AddLine(text, d.address2, limit);
        std::string place;
        for (const std::string* part : {&d.city, &d.state, &d.postcode}) {
            // Empty parts are skipped before the blank is added, so a missing state leaves no
            // double blank.
            if (part->empty()) continue;
            if (!place.empty()) place += ' ';
            place += *part;
        }
        AddLine(text, place, limit);
        AddLine(text, d.country, limit);
    }
    if (s.phone) AddLine(text, d.phone, limit);
    if (s.fax) AddLine(text, d.fax, limit);
}

}  // namespace timemgr
