// The holidays file: one text per day of the year, shared by the calendars
// of a workstation (the settings' AnniversaryPath, default CORVANE.ANN).
//
// Format, little-endian:
//   0   AnniFileHeader, 18 bytes: "Z6ANN Vers 1.0", 0x1A, NUL padding (16),
//       version u16 256
//   18  12 x 31 records of 47 bytes, month by month, 31 slots a month
//       whatever its length; the record of day d of month m lies at
//       18 + (m - 1) x 1457 + (d - 1) x 47:
//         0 u16 day - 1, 2 u16 month - 1, 4 u16 0,
//         6 char[41] the holiday's text, NUL-terminated, empty for none
// The file is made on its first use (every record empty) and is open only
// for one read or write. A file with another signature or version is not
// used: reads find no holiday, writes fail. Window-free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytecodec.h"

namespace timemgr {

struct AnniDayRecord {
    using Day = codec::Field<0, 2>;
    using Month = codec::Field<2, 2>;
    using Zero = codec::Field<4, 2>;
    using Text = codec::Field<6, 41>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(AnniDayRecord::kSize == 47);
inline constexpr size_t kAnniHeaderSize = 18;
inline constexpr size_t kAnniFileSize = kAnniHeaderSize + 12 * 31 * AnniDayRecord::kSize;
static_assert(kAnniFileSize == 17502);
inline constexpr char kAnniSignature[] = "Z6ANN Vers 1.0";
inline constexpr uint16_t kAnniVersion = 256;
inline constexpr char kAnniDefaultPath[] = "CORVANE.ANN";

using AnniRecord = std::array<uint8_t, AnniDayRecord::kSize>;

// The record of a day (1-31) of a month (1-12) into record; the length of
// its text, 0 when there is none, the day is out of range or the file
// cannot be used.
size_t AnniReadDay(const std::string& path, int day, int month, AnniRecord* record);
// Writes the whole record of that day; the length of its text, 0 when it
// is empty or the write failed.
size_t AnniWriteDay(const std::string& path, int day, int month, const AnniRecord& record);

// The path of the settings' AnniversaryPath (empty: the default).
inline std::string AnniPathOf(const char* setting) {
    return setting && *setting ? std::string(setting) : std::string(kAnniDefaultPath);
}

}  // namespace timemgr
