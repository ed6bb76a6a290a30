// Macro tool bar files (.ATB and .tlb: one format) and the bar's
// window-free rules: quick keys and the text of a play request.
//
// File format (little-endian):
//   offset  0  18 bytes  plain signature header: "ZWATB Vers 1.0", 0x1A,
//                        NUL padding to 16 bytes, u16 version 1
//   offset 18  u16       number of buttons, 0 to kMaxButtons
//   offset 20  the buttons, 181 bytes each, back to back:
//        0 char[17]  caption shown on the button (at most 16 characters)
//       17 char[80]  name of the macro the button plays (at most 79)
//       97 char[80]  help text shown while the mouse is over it (at most 79)
//      177 u16       quick key: virtual-key code, 0 for none
//      179 u16       quick key modifiers: bit 0 Shift, bit 1 Ctrl, bit 2 Alt
// The file is exactly 20 + 181 * count bytes; texts are NUL-terminated
// inside their fields. Anything else is a damaged file and is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bytecodec.h"

namespace cvnmacro {

struct ButtonRecord {
    using Caption = codec::Field<0, 17>;
    using Macro = codec::Field<17, 80>;
    using Help = codec::Field<97, 80>;
    using Key = codec::Field<177, 2>;
    using Modifiers = codec::Field<179, 2>;
    static constexpr size_t kSize = codec::end_of<Modifiers>;
};
static_assert(ButtonRecord::kSize == 181);

struct FileHeader {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    using Count = codec::Field<18, 2>;
    static constexpr size_t kSize = codec::end_of<Count>;
};
static_assert(FileHeader::kSize == 20);

constexpr const char* kSignature = "ZWATB Vers 1.0";
constexpr uint16_t kVersion = 1;
constexpr size_t kMaxButtons = 32;

enum Modifier : uint16_t { kShift = 1, kCtrl = 2, kAlt = 4 };

struct Button {
    std::string caption;
    std::string macro;
    std::string help;
    uint16_t key = 0;        // virtual-key code, 0 none
    uint16_t modifiers = 0;  // Modifier bits

    bool operator==(const Button&) const = default;
};

// Encodes buttons; false (and nothing) when there are too many or a text
// does not fit its field.
bool EncodeToolbar(const std::vector<Button>& buttons, std::vector<uint8_t>* out);
// Decodes a whole file; false with a reason in *error for a damaged one.
bool DecodeToolbar(const uint8_t* data, size_t size, std::vector<Button>* out, std::string* error);

// The button whose quick key is (key, modifiers); -1 for none.
int FindQuickKey(const std::vector<Button>& buttons, uint16_t key, uint16_t modifiers);

// Quick key names such as "Ctrl+Shift+F5" or "Alt+M". A quick key needs Ctrl
// or Alt, or is a function key F2 to F24 (F1 is help); keys are F1-F24,
// A-Z and 0-9 (virtual-key codes 0x70-0x87, 'A'-'Z', '0'-'9'). An empty
// name is no key.
bool ParseQuickKey(const std::string& name, uint16_t* key, uint16_t* modifiers);
std::string QuickKeyName(uint16_t key, uint16_t modifiers);

// The data of a "play" poke to the macro manager: the macro name, a tab and
// the tool bar's number in decimal.
std::string PlayRequest(const std::string& macro, uint32_t toolbar);

}  // namespace cvnmacro
