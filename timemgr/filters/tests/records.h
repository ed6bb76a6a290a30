// FilterRecord blocks for the host's tests, built field by field at the
// offsets of the record's layout.
#pragma once

#include <cstring>
#include <vector>

#include "common/bytecodec.h"
#include "platform/ztfilter.h"

namespace impexptest {

using Record = std::vector<uint8_t>;

inline Record Rec(uint32_t date, uint32_t end_date, int16_t start, int16_t end, int16_t length, uint16_t alarm = 0,
                  uint16_t at = 0, uint16_t lead = 0, const char* text = "") {
    Record r(ztfilter::FilterRecord::kSize, 0);
    codec::put_u32(r.data(), 0, date);
    codec::put_u32(r.data(), 4, end_date);
    codec::put_i16(r.data(), 8, start);
    codec::put_i16(r.data(), 10, end);
    codec::put_i16(r.data(), 12, length);
    codec::put_u16(r.data(), 16, alarm);
    codec::put_u16(r.data(), 18, at);
    codec::put_u16(r.data(), 20, lead);
    std::memcpy(r.data() + 22, text, std::strlen(text) + 1);
    return r;
}

}  // namespace impexptest
