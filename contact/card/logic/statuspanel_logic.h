// The status panel's window-free rules: which half-hour slots of today an
// appointment marks, the details text in its three lengths, the hour labels
// of the slot bar, the bar's scrolling and the mail refresh clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace contact {

constexpr int kPanelSlots = 48;         // half hours of a day
constexpr int kPanelMinVisible = 4;
constexpr int kPanelMaxVisible = 16;

using PanelSlots = std::array<std::uint16_t, kPanelSlots>;
// Width in pixels of a text as the panel's font draws it.
using TextWidthFn = std::function<int(std::string_view)>;

// Marks the slot holding `startMinute` and every following slot that begins
// before `endMinute` (minutes after midnight). A start outside today marks
// nothing; an end past midnight stops at the last slot.
void MarkAppointmentSlots(PanelSlots& slots, int startMinute, int endMinute);

// True when an appointment or alarm owned by `owner` counts as the user's.
bool PanelOwnedByUser(std::string_view owner, std::string_view user);

// True when a task with these flags is still due (none of 0x08, 0x20, 0x40).
bool PanelTaskCounts(std::uint16_t taskFlags);

// The details value: the longest of the three forms that fits `width`;
// empty without a card (a negative record count).
std::string PanelDetailsText(std::int32_t records, std::int32_t contacts, int width,
                             const TextWidthFn& textWidth);

// The label of a slot's cell: "%d " of its 12-hour hour, followed by the
// morning or afternoon text when "12 " with that text fits `cellWidth`.
std::string PanelSlotLabel(int slot, std::string_view morning, std::string_view afternoon,
                           int cellWidth, const TextWidthFn& textWidth);

// Visible slots for an appointment section this wide, 4 to 16.
int PanelVisibleSlots(int sectionWidth);
// The first slot kept within 0 to 48 minus the visible slots.
int PanelClampFirstSlot(int firstSlot, int visibleSlots);
// The first slot when the panel is created at this minute of the day.
int PanelInitialFirstSlot(int nowMinute, int visibleSlots);

// Advances the mail clock by one 60-second tick; true (and the clock reset)
// when it has passed the check interval, `iCheckInterval` minutes, -1 meaning 10.
bool PanelMailTick(std::uint32_t& clockMs, int checkIntervalSetting);

}  // namespace contact
