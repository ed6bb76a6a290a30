// Actions of a card, window-free: the shown form of an action time, the
// running totals, the database's list of action texts (item 37), the data
// of an Action history event and the time editor's conversions.
//
// Action history event (kind 24): the 63-byte head of common/suitemsg.h,
// then this data, little-endian:
//     0  256  action text, NUL-terminated, rest zero
//   256    2  1
//   258    2  notes length in bytes with their NUL, 0 without notes
//   260    4  elapsed time (ms)
//   264    4  time to date (ms)
//   268    4  total time (ms)
//   272    n  the notes
// The event's data never passes the engine's 4,096 bytes: longer notes are
// cut and keep their NUL.
//
// Action list (database item 37): NUL-terminated texts one after the
// other, no count, at most 4,096 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"

namespace contact {

// "%03d:%02d:%02d": hours (low 16 bits of the quotient), minutes, seconds.
std::string ActionFormatTime(int32_t ms);
// a + b held at the 32-bit limits.
int32_t ActionAddTime(int32_t a, int32_t b);

constexpr int kActionListItem = 37;
constexpr size_t kActionListMax = 4096;
constexpr size_t kActionTextMax = 255;

// The texts of the item's bytes; a last text without NUL ends at length.
std::vector<std::string> ActionListParse(const uint8_t* data, size_t length);
// The bytes of the texts (each with its NUL); false when they pass 4,096.
bool ActionListBuild(const std::vector<std::string>& texts, std::vector<uint8_t>* out);
// The bytes the texts take in the item.
size_t ActionListBytes(const std::vector<std::string>& texts);

struct ActionEventLayout {
    using Text = codec::Field<0, 256>;
    using One = codec::Field<256, 2>;
    using NotesLength = codec::Field<258, 2>;
    using Elapsed = codec::Field<260, 4>;
    using ToDate = codec::Field<264, 4>;
    using Total = codec::Field<268, 4>;
    static constexpr size_t kSize = codec::end_of<Total>;
};
static_assert(ActionEventLayout::kSize == 272);

constexpr size_t kActionEventDataMax = 4096;
constexpr size_t kActionEventNotesMax = kActionEventDataMax - ActionEventLayout::kSize;  // 3,824 with the NUL

struct ActionEventValues {
    int32_t record = 0, contact = 0, date = 0;
    int16_t time = 0;
    std::string user;         // at most 8 characters kept
    std::string text;         // at most 255 characters kept
    int32_t elapsed = 0, toDate = 0, total = 0;
    std::vector<char> notes;  // with their NUL; empty: none
};
// A whole event: head (kind 24, program 1) and data.
std::vector<uint8_t> ActionEventBuild(const ActionEventValues& v);
// The data of an Action event of size bytes (head included); the notes end
// at the bytes there are and always with a NUL. False when the event is
// not whole or too short for the data.
bool ActionEventParse(const uint8_t* event, size_t size, ActionEventValues* out);

// The time editor: units 0 seconds, 1 minutes, 2 hours.
enum ActionTimeUnit { kUnitSeconds = 0, kUnitMinutes = 1, kUnitHours = 2 };
constexpr int kActionTimePresets[12] = {15, 30, 60, 90, 120, 180, 240, 300, 360, 420, 480, 540};

// A value field's text as a number; text that is no number counts as 0.
double ActionTimeParse(std::string_view text);
// The value field when the editor opens: whole seconds with "%.0f".
std::string ActionTimeInitialText(int32_t ms);
// A unit switch of the value x: the value field's new text, and whether
// the preset list is filled again (then with hours when listHours).
struct ActionUnitSwitch {
    std::string value;
    bool refill = false;
    bool listHours = false;
};
ActionUnitSwitch ActionTimeSwitchUnit(double x, int from, int to);
// A preset as the list shows it in a unit list: "%d", or "%.2f" of
// preset / 60 for hours.
std::string ActionTimePresetText(int preset, bool hours);
// Milliseconds of the value in the unit, truncated and held at the 32-bit
// limits (no number: 0).
int32_t ActionTimeToMs(double value, int unit);

}  // namespace contact
