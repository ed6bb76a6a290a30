// The converter's own date and time texts: the clock line, date and time
// fields. The calendar, today, the clock and the reading of typed dates are
// the tools library's (platform/cvntools.h); only the fixed-width texts the
// text screen shows are made here.
//
// The date order, the clock and the separators come from one settings
// record that start-up fills from the installation's settings file
// (CORVANE.SET, common/installset.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/installset.h"
#include "platform/cvntools.h"

namespace tui {

struct TuiDateSettings {
    int16_t dateOrder = 0;
    int16_t clock24 = 0;
    char dateSeparator = '/';
    char timeSeparator = ':';
};

struct ConfigDateLayout {
    using DateOrder = installset::Layout::DateOrder;
    using Clock = installset::Layout::Clock;
    using DateSeparator = installset::Layout::DateSeparator;
    using TimeSeparator = installset::Layout::TimeSeparator;
    static constexpr size_t kRecordSize = installset::Layout::kSize;
};

// The date and time fields of a whole settings record.
TuiDateSettings DateSettingsFromConfig(const installset::Record& record);
// The tools library's record for the same order, clock and separators; its
// weekdays count from Monday.
CVNINTL DateSettingsIntl(const TuiDateSettings& settings);

// Lengths of the texts (without the NUL).
constexpr size_t kDateTextLength = 14;
constexpr size_t kTimeTextLength = 7;
inline constexpr char kBlankTimeLayout[] = "  :    ";

// "Mon 01/01/1990": the weekday's first three letters, then day, month and
// year in fixed widths in the set order; 14 blanks for day 0. An unknown
// order writes the day-month-year form. out holds 15 bytes.
char* DateText(const TuiDateSettings& settings, int32_t dayNumber, char* out);
// Seven characters: "09:05  " on the 24-hour clock, " 9:05am" on the
// 12-hour one; the time separator, or a blank without it. A time outside
// 0-1439 (-1: none) gives seven blanks. out holds 8 bytes.
char* TimeText(const TuiDateSettings& settings, char* out, int minutes, bool withSeparator);
char* TimeTextWithSep(const TuiDateSettings& settings, char* out, int minutes);
// A typed time into the seven-character layout "  :    ". out holds 8 bytes.
char* TimeParseText(const char* text, char* out);
// Only the digits and "/", ":" and "." of the text.
std::string DateKeepChars(const char* text);
// Between minutes after midnight and 12-hour parts.
int TimeFromParts(int hours, int minutes, bool pm);
bool TimeToParts(int& hours, int& minutes, bool& pm, int value);

}  // namespace tui
