// The installation's settings file CORVANE.SET in the program directory:
// 1,452 bytes, little-endian, of which the suite reads these fields and
// leaves every other byte alone:
//   offset  14  81 bytes  database directory, NUL-terminated, at most 80
//                         characters: where the converter puts what it
//                         converts ("%NAME%" variables and "+" for the
//                         program directory allowed)
//   offset 982  16 bits   date order: 0 day-month-year, 1 month-day-year,
//                         2 year-month-day
//   offset 984  16 bits   clock: nonzero 24-hour, 0 12-hour with am/pm
//   offset 986   8 bits   date separator
//   offset 987   8 bits   time separator
// Test installations and the sample installation write one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bytecodec.h"

namespace installset {

struct Layout {
    using DatabaseDir = codec::Field<14, 81>;
    using DateOrder = codec::Field<982, 2>;
    using Clock = codec::Field<984, 2>;
    using DateSeparator = codec::Field<986, 1>;
    using TimeSeparator = codec::Field<987, 1>;
    static constexpr size_t kSize = 1452;
};
static_assert(codec::end_of<Layout::TimeSeparator> <= Layout::kSize);

inline constexpr char kFileName[] = "CORVANE.SET";
inline constexpr size_t kDirectoryMax = Layout::DatabaseDir::width - 1;

struct Settings {
    std::string_view databaseDir;
    uint16_t dateOrder = 0;
    uint16_t clock24 = 1;
    char dateSeparator = '/';
    char timeSeparator = ':';
};

using Record = std::array<uint8_t, Layout::kSize>;

// The whole file for these settings, zeros elsewhere; false when the
// directory does not fit its field.
inline bool Encode(const Settings& s, Record& out) {
    out.fill(0);
    if (!codec::put_text<Layout::DatabaseDir>(out.data(), s.databaseDir)) return false;
    codec::put<Layout::DateOrder>(out.data(), s.dateOrder);
    codec::put<Layout::Clock>(out.data(), s.clock24);
    codec::put<Layout::DateSeparator>(out.data(), static_cast<uint8_t>(s.dateSeparator));
    codec::put<Layout::TimeSeparator>(out.data(), static_cast<uint8_t>(s.timeSeparator));
    return true;
}

}  // namespace installset
