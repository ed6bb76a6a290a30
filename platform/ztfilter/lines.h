// What both filters' readers and writers share: lines with their numbers
// for the faults, digits, dates as text and the alarm of an exported item.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ztfilter.h"

namespace ztfilter {

struct Line {
    size_t number = 0;  // 1-based, of its first physical line
    std::string text;
};

// A leading UTF-8 byte order mark is dropped.
std::string_view DropBom(std::string_view file);
// The physical lines without their CR LF or LF.
std::vector<std::string_view> SplitLines(std::string_view file);
// Text of a fault.
inline bool Fail(ReadFault* fault, size_t line, std::string reason) {
    fault->line = line;
    fault->reason = std::move(reason);
    return false;
}

// The n digits at s[at] as a number; false when they are not all there.
bool Digits(std::string_view s, size_t at, size_t n, int* out);
// "yyyy<sep>mm<sep>dd" of a day number (sep may be empty).
std::string DayText(int32_t day, const char* sep);
// Minutes before the start an exported item's alarm goes off: its lead,
// or the time from its reference time to its start when only that is set.
inline int ExportLead(const Item& item) {
    return item.alarm_at && item.alarm_at <= item.start && item.lead == 0 ? item.start - item.alarm_at : item.lead;
}

// A CSV row: its fields and the line it starts on.
struct CsvRow {
    size_t line = 0;
    std::vector<std::string> fields;
};
// ",", ";" or tab, whichever the first row has most of outside quotes.
char CsvSeparator(std::string_view text);
// The rows of CSV text split into fields (quotes, doubled quotes, line
// breaks in quotes); blank rows are dropped. False with the line of an
// unclosed quote or an over-long row.
bool CsvSplitRows(std::string_view text, char sep, std::vector<CsvRow>* rows, ReadFault* fault);

}  // namespace ztfilter
