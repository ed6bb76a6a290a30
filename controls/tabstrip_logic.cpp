/*
 * Computes where tabs lie along a strip and which tab a position or a key picks, keeping no state
 * between calls. Lengths from ComputeLengths feed RowStart, and HitTest calls RowStart itself, so
 * hits follow the same offsets as painting as long as both get the same style, strip length and
 * lengths.
 */
#include "controls/tabstrip_logic.h"

#include <cassert>

namespace cvnctl::tabstrip {

int Thickness(int char_height, int external_leading, uint32_t style) {
    return char_height + external_leading + 5 + ((style & kOuterMargin) ? 1 : 0);
}

void ComputeLengths(uint32_t style, int count, int strip_length, const int* extents, int* lengths) {
    assert(count >= 0 && count <= kMaxTabs);
    // An empty strip leaves here too, which keeps the divisions by count below from dividing by
    // zero.
    if ((style & kSizeToText) || count == 0) {
        for (int i = 0; i < count; ++i) lengths[i] = extents[i] + 10;
        return;
    }
    const int total = strip_length + ((style & kOuterMargin) ? -1 : 1);
    const int each = total / count;
    const int rest = total % count;
    for (int i = 0; i < count; ++i) {
        // Without the margin, 100 pixels and 3 tabs make a total of 101: 34, 34, 33 with
        // kSpreadRest, else 33 each.
        lengths[i] = each + ((style & kSpreadRest) && i < rest ? 1 : 0);
    }
}

int RowStart(uint32_t style, int strip_length, const int* lengths, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += lengths[i];
    switch (style & kAlignMask) {
    // Negative when the tabs outrun the strip, so the first ones start before its edge.
    case kAlignEnd: return strip_length - sum + 1;
    case kAlignCentre: return (strip_length - sum + 1) / 2;
    default: return 0;
    }
}

int HitTest(uint32_t style, int strip_length, const int* lengths, int count, int along) {
    int start = RowStart(style, strip_length, lengths, count);
    for (int i = 0; i < count; ++i) {
        const int end = start + lengths[i];
        // Neighbours share a border pixel that belongs to neither: with lengths 33 and 33 from 0,
        // 33 misses and 34 is tab 1.
        if (along > start && along < end) return i;
        start = end;
    }
    return -1;
}

namespace {

unsigned char Fold(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    // 0xF7 is the division sign, not a letter; 0xFF has no Latin-1 capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

}  // namespace

unsigned char Mnemonic(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        // A trailing '&' folds the terminator and so yields 0, none.
        return Fold(static_cast<unsigned char>(p[1]));
    }
    return 0;
}

std::string WithoutMnemonic(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '&') {
            if (p[1] != '&') continue;
            ++p;
        }
        out += *p;
    }
    return out;
}

int TabWithMnemonic(const char* const* texts, int count, unsigned char key) {
    assert(count >= 0 && count <= kMaxTabs);
    const unsigned char want = Fold(key);
    // A zero key would otherwise match the first text that has no mnemonic.
    if (!want) return -1;
    for (int i = 0; i < count; ++i) {
        if (Mnemonic(texts[i]) == want) return i;
    }
    return -1;
}

}  // namespace cvnctl::tabstrip
