/*
 * Decodes a PCX picture in two passes: the run-length data is first expanded into one buffer of
 * plane lines, then each line is rearranged into a DIB row. The header checks come before both,
 * because they bound the buffer's size and make sure a line holds all its pixels, which the pixel
 * loops rely on without checking again. Failures give an empty vector.
 */
#include "platform/zwpg/pcx.h"

#include <cstring>

#include "platform/zwpg/dib.h"

namespace zwpg {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 769;           // 0x0C and 256 RGB triples
constexpr uint32_t kSideMax = 16384;
constexpr uint64_t kDibMax = 64ull << 20;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool Bit(const uint8_t* row, uint32_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// Pixel x of a line packed at 2 or 4 bits, the leftmost in the high bits.
uint8_t Packed(const uint8_t* row, uint32_t x, uint8_t bits) {
    // At 2 bits there are 4 pixels a byte, so pixel 1 is shifted down by (4 - 1 - 1) * 2 = 4: 0x1B
    // gives 1.
    const uint32_t perByte = 8u / bits;
    const uint32_t shift = (perByte - 1 - x % perByte) * bits;
    return static_cast<uint8_t>((row[x / perByte] >> shift) & ((1u << bits) - 1));
}

}  // namespace

std::vector<uint8_t> PcxToPackedDib(const uint8_t* file, size_t size) {
    std::vector<uint8_t> none;
    if (!file || size < kHeaderSize || file[0] != 0x0A || file[2] != 1) return none;
    const uint8_t bits = file[3], planes = file[65];
    const uint16_t xmin = U16(file + 4), ymin = U16(file + 6), xmax = U16(file + 8), ymax = U16(file + 10);
    const uint32_t perLine = U16(file + 66);
    if (xmax < xmin || ymax < ymin) return none;
    const uint32_t width = xmax - xmin + 1u, height = ymax - ymin + 1u;
    if (width > kSideMax || height > kSideMax) return none;
    // Two-bit pixels have no DIB depth of their own: they widen to four.
    int dibBits;
    if (bits == 1 && planes == 1) dibBits = 1;
    else if ((bits == 1 && planes == 4) || ((bits == 2 || bits == 4) && planes == 1)) dibBits = 4;
    else if (bits == 8 && planes == 1) dibBits = 8;
    else if (bits == 8 && planes == 3) dibBits = 24;
    else return none;
    // A plane line must hold the full width, or the pixel loop would read into the next plane or
    // past the buffer. 100 pixels at 8 bits need 800 bits, so 2 bytes a line are refused.
    if (static_cast<uint64_t>(perLine) * 8 < static_cast<uint64_t>(width) * bits) return none;
    size_t end = size;
    if (dibBits == 8) {
        if (size < kHeaderSize + kPaletteSize || file[size - kPaletteSize] != 0x0C) return none;
        // The run-length data stops before the palette, so damaged rows cannot take palette bytes
        // as pixels.
        end = size - kPaletteSize;
    }
    const uint64_t lineBytes = static_cast<uint64_t>(perLine) * planes;
    const uint64_t stride = (static_cast<uint64_t>(width) * dibBits + 31) / 32 * 4;
    const uint32_t colours = dibBits <= 8 ? 1u << dibBits : 0;
    const uint64_t dibSize = 40 + colours * 4ull + stride * height;
    // Both sizes are worked out in 64 bits and checked before anything is allocated.
    if (lineBytes * height > kDibMax || dibSize > kDibMax) return none;

    // Every plane line unpacked; a run may go on into the next line.
    std::vector<uint8_t> raw(static_cast<size_t>(lineBytes * height));
    size_t in = kHeaderSize, out = 0;
    while (out < raw.size()) {
        if (in >= end) return none;
        uint8_t b = file[in++];
        size_t n = 1;
        // Both top bits set mark a count of up to 63 in the low six bits. A pixel byte of 0xC0 or
        // more therefore needs a run of one: 0xC1 0xF0 gives a single 0xF0.
        if ((b & 0xC0) == 0xC0) {
            n = b & 0x3F;
            if (in >= end) return none;
            b = file[in++];
        }
        // A run past the last line is clipped to keep the memset inside the buffer. A count of 0
        // writes nothing but still uses two input bytes, so the loop ends.
        if (n > raw.size() - out) n = raw.size() - out;
        std::memset(raw.data() + out, b, n);
        out += n;
    }

    PackedDib dib(width, height, dibBits, kSideMax);
    if (!dib.ok()) return none;
    if (dibBits == 1) {
        dib.SetColour(1, 255, 255, 255);
    } else if (dibBits == 4 || dibBits == 8) {
        const uint8_t* rgb = dibBits == 4 ? file + 16 : file + size - 768;
        for (uint32_t i = 0; i < colours; ++i) dib.SetColour(i, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = raw.data() + lineBytes * y;
        uint8_t* d = dib.Row(y);
        for (uint32_t x = 0; x < width; ++x) {
            switch (dibBits) {
            case 1: if (Bit(line, x)) d[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); break;
            case 4: {
                uint8_t v = 0;
                // The plane lines lie perLine bytes apart and plane p supplies bit p of the
                // colour: planes 0 and 2 set give 5.
                if (planes == 4)
                    for (int p = 0; p < 4; ++p) v |= static_cast<uint8_t>(Bit(line + perLine * p, x) << p);
                else
                    v = Packed(line, x, bits);
                // The left pixel of a pair goes in the high half: colours 5 and 8 give 0x58. The
                // OR needs the row to start as zeros.
                d[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
                break;
            }
            case 8: d[x] = line[x]; break;
            default:
                // The file's planes run red, green, blue, while a DIB pixel starts with blue.
                d[x * 3] = line[perLine * 2 + x];
                d[x * 3 + 1] = line[perLine + x];
                d[x * 3 + 2] = line[x];
            }
        }
    }
    return dib.Take();
}

}  // namespace zwpg
