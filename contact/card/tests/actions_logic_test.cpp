// Action times, the action list item, the Action event's bytes and the
// time editor's conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "contact/card/logic/actions.h"

namespace contact {
namespace {

// Pins down the exact results of the action helpers: time texts and totals, the packed item list,
// the event's byte layout and the time editor's unit arithmetic. Where a test runs through a
// table, the failing input is printed with the result. The event tests share the values from
// Sample(), build bytes from them and parse these back, then damage the bytes to see what the
// parser accepts.
TEST(ActionTimes, FormatAndSaturatingTotals) {
    // Part seconds are dropped, not rounded: 59999 ms is 59 seconds. 90061000 ms is 25 hours, 1
    // minute and 1 second, and INT32_MAX ms is 2147483 whole seconds, or 596:31:23.
    const struct {
        int32_t ms;
        const char* text;
    } formats[] = {
        {0, "000:00:00"},         {999, "000:00:00"},        {3600000, "001:00:00"},
        {90061000, "025:01:01"},  {59999, "000:00:59"},      {INT32_MAX, "596:31:23"},
    };
    for (const auto& c : formats) EXPECT_EQ(c.text, ActionFormatTime(c.ms)) << c.ms;

    EXPECT_EQ(75000, ActionAddTime(30000, 45000));
    EXPECT_EQ(INT32_MAX, ActionAddTime(INT32_MAX - 5, 3600000));  // no wrap to a negative total
    // The true sum lies one below INT32_MIN, so the total stops at the lower limit too.
    EXPECT_EQ(INT32_MIN, ActionAddTime(INT32_MIN + 1, -2));
}

TEST(ActionList, ParseBuildAndTheItemBound) {
    const uint8_t item[] = "Incoming call\0Outgoing call\0\0Visit";  // last text without its NUL
    std::vector<std::string> texts = ActionListParse(item, sizeof item - 1);
    EXPECT_EQ((std::vector<std::string>{"Incoming call", "Outgoing call", "", "Visit"}), texts);
    EXPECT_TRUE(ActionListParse(item, 0).empty());

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ActionListBuild({"Incoming call", "Visit"}, &bytes));
    // The first 14 bytes are "Incoming call" with its NUL.
    EXPECT_EQ(std::vector<uint8_t>(item, item + 14), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14));
    // 14 bytes for the first text and 6 for "Visit" with its NUL.
    EXPECT_EQ(20u, bytes.size());

    // 16 texts of 255 characters take 4,096 bytes: one more byte is refused.
    std::vector<std::string> full(16, std::string(255, 'x'));
    EXPECT_EQ(kActionListMax, ActionListBytes(full));
    ASSERT_TRUE(ActionListBuild(full, &bytes));
    EXPECT_EQ(kActionListMax, bytes.size());
    // An empty text still costs its NUL, which brings the list to 4,097 bytes.
    full.push_back("");
    // A recognisable old content, so that a refused build which resized the output would be
    // noticed.
    bytes.assign(3, 7);
    EXPECT_FALSE(ActionListBuild(full, &bytes));
    EXPECT_EQ(3u, bytes.size());  // untouched
}

// Values whose bytes differ, so that a swapped byte order or a misplaced field shows in the event.
// The total is negative to test the sign, and the notes include their own NUL.
ActionEventValues Sample() {
    ActionEventValues v;
    v.record = 0x01020304;
    v.contact = 0x0A0B0C0D;
    v.date = 726467;
    v.time = 545;
    v.user = "ANNA";
    v.text = "Incoming call";
    v.elapsed = 65000;
    v.toDate = 120000;
    v.total = -1;
    v.notes = {'h', 'i', 0};
    return v;
}

TEST(ActionEvent, BytesOfTheHeadAndData) {
    const std::vector<uint8_t> e = ActionEventBuild(Sample());
    // A head of 63 bytes, then 272 fixed bytes of data (256 for the text, 4 for two words, 12 for
    // three times), then the 3 bytes of notes.
    ASSERT_EQ(63u + 272 + 3, e.size());
    // Starting from zeros also requires every byte not set below to be zero in the event.
    std::vector<uint8_t> want(e.size(), 0);
    auto put = [&](size_t at, std::vector<uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), want.begin() + at); };
    put(0, {4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A});   // record, contact
    put(8, {0xC3, 0x15, 0x0B, 0x00});               // 726,467
    put(12, {0x21, 0x02});                          // 545 minutes
    put(14, {'A', 'N', 'N', 'A'});
    put(23, {24, 0});                               // kind, subkind 0
    put(57, {1, 0, 0, 0});                          // program 1
    put(61, {0x13, 0x01});                          // 275 bytes of data
    put(63, {'I', 'n', 'c', 'o', 'm', 'i', 'n', 'g', ' ', 'c', 'a', 'l', 'l'});
    // The second word is the length of the notes, 3 with the NUL.
    put(63 + 256, {1, 0, 3, 0});
    // The three times, low byte first: 65000 is 0xFDE8, 120000 is 0x1D4C0, and -1 is four 0xFF
    // bytes.
    put(63 + 260, {0xE8, 0xFD, 0, 0, 0xC0, 0xD4, 0x01, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    put(63 + 272, {'h', 'i', 0});
    EXPECT_EQ(want, e);

    ActionEventValues back;
    ASSERT_TRUE(ActionEventParse(e.data(), e.size(), &back));
    EXPECT_EQ("Incoming call", back.text);
    EXPECT_EQ("ANNA", back.user);
    EXPECT_EQ(65000, back.elapsed);
    EXPECT_EQ(120000, back.toDate);
    EXPECT_EQ(-1, back.total);
    EXPECT_EQ(Sample().notes, back.notes);
}

TEST(ActionEvent, LongTextsAndNotesAreCutAndForeignLengthsClamped) {
    ActionEventValues v = Sample();
    // Longer than the 256-byte text field, which holds 255 characters and a NUL.
    v.text = std::string(300, 't');
    v.notes.assign(5000, 'n');
    v.notes.push_back(0);
    std::vector<uint8_t> e = ActionEventBuild(v);
    ASSERT_EQ(63u + kActionEventDataMax, e.size());
    EXPECT_EQ(0, e[63 + 255]);                   // the text keeps its NUL
    EXPECT_EQ(0, e.back());                      // so do the notes
    ActionEventValues back;
    ASSERT_TRUE(ActionEventParse(e.data(), e.size(), &back));
    EXPECT_EQ(255u, back.text.size());
    EXPECT_EQ(kActionEventNotesMax, back.notes.size());

    // Another program's event claiming more notes than its data holds.
    e = ActionEventBuild(Sample());
    // The notes length becomes 0x7FFF, or 32767, while the data holds only 3 bytes of notes. The
    // parser must go by what is there.
    e[63 + 258] = 0xFF;
    e[63 + 259] = 0x7F;
    ASSERT_TRUE(ActionEventParse(e.data(), e.size(), &back));
    EXPECT_EQ(Sample().notes, back.notes);
    e[63 + 273] = 'x';
    e[63 + 274] = 'y';  // and no NUL within the data
    ASSERT_TRUE(ActionEventParse(e.data(), e.size(), &back));
    // The three bytes present are kept and a NUL is added, so four come back.
    EXPECT_EQ((std::vector<char>{'h', 'x', 'y', 0}), back.notes);

    // Too short for the data, or not whole.
    std::vector<uint8_t> shortEvent(e.begin(), e.begin() + 63 + 100);
    // The length field is set to the 100 bytes really present, so the refusal comes from the data
    // being shorter than its 272 fixed bytes.
    shortEvent[61] = 100;
    shortEvent[62] = 0;
    EXPECT_FALSE(ActionEventParse(shortEvent.data(), shortEvent.size(), &back));
    // Here the length field still claims 275 bytes, but the last one is missing.
    EXPECT_FALSE(ActionEventParse(e.data(), e.size() - 1, &back));
}

TEST(ActionTimeEditor, UnitSwitchesAndMilliseconds) {
    // 90 seconds become 1.50 minutes, and 1e12 hours stop at the largest 32-bit number. Switching
    // to the same unit gives an empty value and sets neither flag. In these cases listHours is set
    // just when the new unit is hours. Minutes to seconds expects no refill, but hours to seconds
    // does.
    const struct {
        double x;
        int from, to;
        const char* value;
        bool refill, hours;
    } switches[] = {
        {90, kUnitSeconds, kUnitMinutes, "1.50", true, false},
        {600, kUnitSeconds, kUnitMinutes, "10", true, false},
        {120, kUnitSeconds, kUnitMinutes, "2.00", true, false},
        {0.25, kUnitHours, kUnitSeconds, "900", true, false},
        {1.5, kUnitMinutes, kUnitSeconds, "90", false, false},
        {90, kUnitMinutes, kUnitHours, "1.50", true, true},
        {36000, kUnitSeconds, kUnitHours, "10", true, true},
        {0.5, kUnitHours, kUnitMinutes, "30", true, false},
        {5, kUnitMinutes, kUnitMinutes, "", false, false},
        {1e12, kUnitHours, kUnitSeconds, "2147483647", true, false},
    };
    for (const auto& c : switches) {
        ActionUnitSwitch s = ActionTimeSwitchUnit(c.x, c.from, c.to);
        EXPECT_EQ(c.value, s.value) << c.x << " " << c.from << "->" << c.to;
        EXPECT_EQ(c.refill, s.refill) << c.x;
        EXPECT_EQ(c.hours, s.listHours) << c.x;
    }

    EXPECT_EQ("15", ActionTimePresetText(15, false));
    // Presets are given in minutes; with the flag set they are shown in hours, so 15 / 60 gives
    // 0.25.
    EXPECT_EQ("0.25", ActionTimePresetText(15, true));
    EXPECT_EQ("9.00", ActionTimePresetText(540, true));
    // Whole seconds only: 65999 ms gives 65, not 66.
    EXPECT_EQ("65", ActionTimeInitialText(65999));

    // Text that is no number counts as 0, and results outside 32 bits stop at the nearer limit.
    // 1.5 hours are 5400000 ms; 2.0005 seconds lose their half millisecond.
    const struct {
        const char* text;
        int unit;
        int32_t ms;
    } values[] = {
        {"15", kUnitSeconds, 15000},   {"15", kUnitMinutes, 900000}, {"1.5", kUnitHours, 5400000},
        {"abc", kUnitMinutes, 0},      {"", kUnitSeconds, 0},        {"99999999", kUnitHours, INT32_MAX},
        {"-1e20", kUnitSeconds, INT32_MIN}, {"2.0005", kUnitSeconds, 2000},
    };
    for (const auto& c : values) EXPECT_EQ(c.ms, ActionTimeToMs(ActionTimeParse(c.text), c.unit)) << c.text;
}

}  // namespace
}  // namespace contact
