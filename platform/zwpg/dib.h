// A packed bottom-up DIB as the readers hand it out: a 40-byte info header,
// the colour table (2^bits entries of blue, green, red, 0 for 1, 4 and 8
// bits; none for 24), then the rows, bottom row first, each padded to 32
// bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zwpg {

class PackedDib {
public:
    // Empty (ok() false) for another depth, a side of 0 or above `sideMax`,
    // or a DIB larger than 64 MB.
    PackedDib(uint32_t width, uint32_t height, int bits, uint32_t sideMax = 16384);
    bool ok() const { return !bytes_.empty(); }
    uint32_t stride() const { return stride_; }
    void SetColour(uint32_t i, uint8_t red, uint8_t green, uint8_t blue);
    // Row y counted from the top of the picture.
    uint8_t* Row(uint32_t y);
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    uint32_t height_ = 0, stride_ = 0, colours_ = 0;
};

}  // namespace zwpg
