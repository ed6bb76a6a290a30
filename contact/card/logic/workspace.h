// The card place (CardPosition) and the card entries "sCard%d" of the
// workspace, without windows.
//
// Card entry: "%s %d %d %d %ld %ld %d %d": the database file name, 1 when
// the card is iconic, the left and top of its normal place, the record
// number, the contact number, the pane flags and 1 for the active card. A
// file name with blanks is written in double quotes and read back whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytecodec.h"

namespace contact {

// A card's place: database file name, record and contact numbers (0 none).
struct CardPosition {
    std::string file;
    int32_t record = 0;
    int32_t contact = 0;
};

// The 89-byte stored form (inside a CardStateBlock).
struct CardPositionBlock {
    using File = codec::Field<0, 81>;
    using Record = codec::Field<81, 4>;
    using Contact = codec::Field<85, 4>;
    static constexpr size_t kSize = codec::end_of<Contact>;
};
static_assert(CardPositionBlock::kSize == 89);

// False when the file name does not fit its 80 characters.
bool PutCardPosition(uint8_t* block, const CardPosition& position);
CardPosition GetCardPosition(const uint8_t* block);

constexpr int kDefaultPlace = 0x8000;  // the card's default placement

struct CardEntry {
    std::string file;
    int iconic = 0;
    int left = kDefaultPlace;
    int top = kDefaultPlace;
    int32_t record = 0;
    int32_t contact = 0;
    int panes = -1;  // -1: not saved
    int active = 0;
};

std::string FormatCardEntry(const CardEntry& entry);
// False for an empty text. Fields that cannot be read keep their defaults,
// and the fields after them too.
bool ParseCardEntry(std::string_view text, CardEntry* out);

// The profile key of card entry n (1 to 9).
std::string CardEntryKey(int n);
constexpr int kSavedCards = 9;

}  // namespace contact
