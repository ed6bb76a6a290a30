// Geometry of the tab strip: thickness, tab lengths, row start and hit test;
// the mnemonics of its texts.
// Window-free; the strip's window procedure feeds it measured text extents.
#pragma once

#include <cstdint>
#include <string>

namespace cvnctl::tabstrip {

constexpr int kMaxTabs = 32;
constexpr uint32_t kSizeToText = 0x01;
constexpr uint32_t kSpreadRest = 0x02;
constexpr uint32_t kOuterMargin = 0x04;
constexpr uint32_t kAlignMask = 0x18;
constexpr uint32_t kAlignEnd = 0x08;
constexpr uint32_t kAlignCentre = 0x10;
constexpr uint32_t kSideMask = 0x60;
constexpr uint32_t kBelow = 0x20;
constexpr uint32_t kLeft = 0x40;
constexpr uint32_t kRight = 0x60;
constexpr uint32_t kClickSelects = 0x80;

inline bool Vertical(uint32_t style) { return (style & kSideMask) >= kLeft; }

// Character height + external leading + 5, one more with the outer margin.
int Thickness(int char_height, int external_leading, uint32_t style);

// Fills lengths[0..count) for a strip `strip_length` pixels long (its width
// above or below the page, its height beside it); extents are the tabs' text
// extents. count is at most kMaxTabs.
void ComputeLengths(uint32_t style, int count, int strip_length, const int* extents, int* lengths);

// Offset along the strip of the first tab's leading border.
int RowStart(uint32_t style, int strip_length, const int* lengths, int count);

// The tab whose span holds `along` strictly inside its borders, -1 for none.
int HitTest(uint32_t style, int strip_length, const int* lengths, int count, int along);

// The mnemonic of a tab text: the letter after a single '&' ("&&" is an
// ampersand), folded to upper case (ASCII and Latin-1); 0 for none.
unsigned char Mnemonic(const char* text);

// The text as shown without its mnemonic mark: each single '&' dropped,
// "&&" kept as one '&'.
std::string WithoutMnemonic(const char* text);

// The first of count texts whose mnemonic is `key` (any case), -1 for none.
int TabWithMnemonic(const char* const* texts, int count, unsigned char key);

}  // namespace cvnctl::tabstrip
