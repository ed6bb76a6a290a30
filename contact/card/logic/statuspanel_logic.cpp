/*
 * Computes what the status panel shows from plain numbers and strings, with text widths supplied
 * by a callback. The day is handled as 48 half-hour slots, and minutes after midnight are turned
 * into slot numbers by dividing by 30. The only state kept between calls belongs to the caller:
 * the slot array, which is marked but not cleared here, and the mail clock.
 */
#include "contact/card/logic/statuspanel_logic.h"

#include <algorithm>
#include <cstdio>

namespace contact {

namespace {
constexpr int kMinutesPerSlot = 30;
constexpr int kMinutesPerDay = kPanelSlots * kMinutesPerSlot;
constexpr std::uint32_t kTickMs = 60000;
}  // namespace

// From 550 to 600 marks slots 18 and 19; slot 20 begins at 600 and stays free. An end at or before
// the start still marks the first slot.
void MarkAppointmentSlots(PanelSlots& slots, int startMinute, int endMinute) {
    if (startMinute < 0 || startMinute >= kMinutesPerDay) return;
    int slot = startMinute / kMinutesPerSlot;
    slots[slot] = 1;
    for (++slot; slot < kPanelSlots && slot * kMinutesPerSlot < endMinute; ++slot) slots[slot] = 1;
}

bool PanelOwnedByUser(std::string_view owner, std::string_view user) {
    return owner == user || owner == "$$GROUP";
}

bool PanelTaskCounts(std::uint16_t taskFlags) { return (taskFlags & (0x08 | 0x20 | 0x40)) == 0; }

std::string PanelDetailsText(std::int32_t records, std::int32_t contacts, int width,
                             const TextWidthFn& textWidth) {
    if (records < 0) return {};
    char text[96];
    std::snprintf(text, sizeof text, "%ld %s %s %ld %s", static_cast<long>(records),
                  records == 1 ? "record" : "records", "and", static_cast<long>(contacts),
                  contacts == 1 ? "contact" : "contacts");
    if (textWidth(text) <= width) return text;
    std::snprintf(text, sizeof text, "%ld %s ", static_cast<long>(records),
                  records == 1 ? "record" : "records");
    if (textWidth(text) <= width) return text;
    // The last form is returned without measuring, so it can be wider than the cell.
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(records));
    return text;
}

std::string PanelSlotLabel(int slot, std::string_view morning, std::string_view afternoon,
                           int cellWidth, const TextWidthFn& textWidth) {
    const int hour = slot / 2;
    // Hours 0 and 12 both show as 12, and slot 27 is hour 13, shown as 1.
    const int shown = (hour == 0 || hour == 12) ? 12 : hour > 12 ? hour - 12 : hour;
    std::string label = std::to_string(shown) + " ";
    const std::string_view suffix = hour < 12 ? morning : afternoon;
    // Measuring with "12 " rather than the cell's own hour makes cells with the same suffix and
    // width decide alike.
    if (textWidth("12 " + std::string(suffix)) <= cellWidth) label += suffix;
    return label;
}

// A width of 432 gives (432 - 32) / 25 = 16 slots; 131 gives 3, raised to 4.
int PanelVisibleSlots(int sectionWidth) {
    return std::clamp((sectionWidth - 32) / 25, kPanelMinVisible, kPanelMaxVisible);
}

int PanelClampFirstSlot(int firstSlot, int visibleSlots) {
    return std::clamp(firstSlot, 0, kPanelSlots - visibleSlots);
}

// Starts three slots before the current one: minute 540 is slot 18, so the bar starts at 15.
int PanelInitialFirstSlot(int nowMinute, int visibleSlots) {
    return PanelClampFirstSlot(nowMinute / kMinutesPerSlot - 3, visibleSlots);
}

bool PanelMailTick(std::uint32_t& clockMs, int checkIntervalSetting) {
    const int minutes = checkIntervalSetting == -1 ? 10 : checkIntervalSetting;
    const std::int64_t interval = static_cast<std::int64_t>(minutes) * kTickMs;
    clockMs += kTickMs;
    // The comparison is strict: with 10 minutes the tenth tick only equals the interval and the
    // eleventh returns true.
    if (static_cast<std::int64_t>(clockMs) <= interval) return false;
    clockMs = 0;
    return true;
}

}  // namespace contact
