// The colour record: the attributes of the title lines, the dialog shadows
// and the three dialog colour sets, loaded from the colour file.
//
// CORVANE.CLR (program directory), little-endian:
//   offset 0    18 bytes   header, not read
//   offset 18 + 216 n      colour record of scheme n (0 colour, 1 black and
//                          white, 2 laptop):
//     +0    90 x 16 bits   attributes by role (word 0 title line, 1 status
//                          line, 2 third line, 12 dialog shadow; the others
//                          belong to other text-mode programs)
//     +180   6 x 16 bits   dialog set 1
//     +192   6 x 16 bits   dialog set 2
//     +204   6 x 16 bits   dialog set 3
// A dialog set's words: normal, hot key, focused, focused hot key,
// disabled, selected. An attribute is a PC text attribute in the low byte
// (background high nibble, foreground low nibble); the high byte is unused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytecodec.h"

namespace tui {

struct TuiDialogColours {
    uint16_t normal = 0;
    uint16_t hotKey = 0;
    uint16_t focused = 0;
    uint16_t focusedHotKey = 0;
    uint16_t disabled = 0;
    uint16_t selected = 0;
};

// Roles of TuiColourSet::attributes that the converter uses.
enum : int { kRoleTitleLine = 0, kRoleStatusLine = 1, kRoleThirdLine = 2, kRoleShadow = 12 };
constexpr int kColourRoles = 90;

struct TuiColourSet {
    uint16_t attributes[kColourRoles] = {};
    TuiDialogColours dialog1, dialog2, dialog3;
};

// Colour schemes of the file.
enum : int { kSchemeColour = 0, kSchemeBlackWhite = 1, kSchemeLaptop = 2 };

struct ColourFileLayout {
    static constexpr size_t kHeaderSize = 18;
    using Attributes = codec::Field<0, kColourRoles * 2>;
    using Dialog1 = codec::Field<180, 12>;
    using Dialog2 = codec::Field<192, 12>;
    using Dialog3 = codec::Field<204, 12>;
    static constexpr size_t kRecordSize = codec::end_of<Dialog3>;
    static constexpr size_t RecordOffset(int scheme) { return kHeaderSize + kRecordSize * scheme; }
};
static_assert(ColourFileLayout::kRecordSize == 216);
static_assert(ColourFileLayout::RecordOffset(2) == 450);

inline constexpr char kColourFileName[] = "CORVANE.CLR";

void EncodeColourSet(const TuiColourSet& set, uint8_t* record);
TuiColourSet DecodeColourSet(const uint8_t* record);

}  // namespace tui
