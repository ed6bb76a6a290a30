/*
 * Checks the time arithmetic and editing rules with no window. A Format says how a time is
 * written, and a Fields holds the value in minutes after midnight, with -1 for no time, together
 * with the caret's place. The tests set, type or paste into a Fields and then compare the value,
 * the shown text or the caret.
 */
#include "controls/time_logic.h"

#include <gtest/gtest.h>

#include <vector>

namespace cvnctl::timefield {
namespace {

const Format k12 = MakeFormat(0, 0, "", "", "");
const Format k12Zero = MakeFormat(0, 1, "", "", "");
// A 24-hour format shows no markers even when it is given some: 545 reads " 9:05" with these.
const Format k24 = MakeFormat(1, 0, "AM", "PM", ":");
const Format k24Zero = MakeFormat(1, 1, "", "", ".");

TEST(TimeFieldLogic, FormatFromProfileValues) {
    const Format f = MakeFormat(0, 1, "VORM", "NACHMITTAGS-UND-ABENDS", "h");
    EXPECT_FALSE(f.clock24);
    EXPECT_TRUE(f.leading_zero);
    EXPECT_EQ(f.morning, "vorm");
    EXPECT_EQ(f.afternoon, "nachmittags-und-aben");  // 20 characters kept
    EXPECT_EQ(f.afternoon.size(), 20u);
    EXPECT_EQ(f.separator, 'h');
    EXPECT_EQ(k12.morning, "am");
}

// Values are minutes after midnight: 545 is 9 * 60 + 5, and 1020 is 17:00, shown as 5 pm. Midnight
// is the row where the two texts differ, 12:00am on screen and 0:00am when copied. A missing
// leading zero is replaced by a blank, so the digits keep their places.
TEST(TimeFieldLogic, ShownTextsTable) {
    struct { const Format* fmt; int value; const char* shown; const char* copied; } cases[] = {
        {&k24, 545, " 9:05", " 9:05"},
        {&k24Zero, 545, "09.05", "09.05"},
        {&k12, 0, "12:00am", " 0:00am"},
        {&k12, 750, "12:30pm", "12:30pm"},
        {&k12, 1020, " 5:00pm", " 5:00pm"},
        {&k12Zero, 1020, "05:00pm", "05:00pm"},
        {&k12, 719, "11:59am", "11:59am"},
        {&k24, 1439, "23:59", "23:59"},
        {&k12, -1, "", ""},
    };
    for (const auto& c : cases) {
        Fields f;
        Set(f, *c.fmt, c.value);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(ShownText(f, *c.fmt), c.shown) << c.value;
        EXPECT_EQ(CopyText(f, *c.fmt), c.copied) << c.value;
    }
}

TEST(TimeFieldLogic, SetLimits) {
    Fields f;
    Set(f, k24, 60 * 30);  // beyond the day: the hour is limited
    EXPECT_EQ(f.hours, 23);
    Set(f, k12, 60 * 30);
    EXPECT_EQ(f.hours, 12);
    Set(f, k12, -1);
    EXPECT_EQ(f.hours, 0);
    EXPECT_EQ(f.minutes, 0);
}

std::vector<Typed> TypeAll(Fields& f, const Format& fmt, const std::vector<int>& digits) {
    std::vector<Typed> r;
    for (int d : digits) r.push_back(TypeDigit(f, fmt, d));
    return r;
}

TEST(TimeFieldLogic, TypingDigits) {
    Fields f;  // no time: typing starts from 0:00
    EXPECT_EQ(TypeAll(f, k12, {1, 7, 3, 0}), std::vector<Typed>(4, Typed::kAccepted));
    EXPECT_EQ(f.value, 1050);
    // Typed hours above 12 stay on screen as typed: 17 * 60 + 30 is 1050, but the text is not
    // turned into 5:30pm.
    EXPECT_EQ(ShownText(f, k12), "17:30pm");
    EXPECT_EQ(f.caret, 4);
    EXPECT_EQ(TypeDigit(f, k12, 5), Typed::kIgnored);  // digits beyond the field
    EXPECT_EQ(f.value, 1050);

    // A 2 typed over 9:00 would make 29, so the units fall to 0, while over 3:00 it makes 23 and
    // the units stay. A refused digit leaves both value and caret alone.
    struct { int caret; int start; int digit; Typed result; int value; int caret_after; } cases[] = {
        {0, 9 * 60, 3, Typed::kAccepted, 3 * 60, 2},   // no tens of hours: a one-digit hour
        {0, 9 * 60 + 15, 9, Typed::kAccepted, 9 * 60 + 15, 2},
        {0, 9 * 60, 2, Typed::kAccepted, 20 * 60, 1},  // never 29 hours
        {0, 3 * 60, 2, Typed::kAccepted, 23 * 60, 1},
        {1, 20 * 60, 4, Typed::kRefused, 20 * 60, 1},  // 24 hours
        {1, 20 * 60, 3, Typed::kAccepted, 23 * 60, 2},
        {2, 600, 6, Typed::kRefused, 600, 2},          // tens of minutes above 5
        {2, 600, 5, Typed::kAccepted, 650, 3},
        {3, 650, 9, Typed::kAccepted, 659, 4},
    };
    for (const auto& c : cases) {
        Fields g;
        Set(g, k24, c.start);
        // The caret is set after Set, so that each row starts at its own place: 0 and 1 are the
        // hour digits, 2 and 3 the minute digits.
        g.caret = c.caret;
        EXPECT_EQ(TypeDigit(g, k24, c.digit), c.result) << c.caret << " " << c.digit;
        EXPECT_EQ(g.value, c.value) << c.caret << " " << c.digit;
        EXPECT_EQ(g.caret, c.caret_after) << c.caret << " " << c.digit;
    }
}

// Types a text as the field takes its characters.
void TypeText(Fields& f, const Format& fmt, const std::string& text) {
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            TypeDigit(f, fmt, c - '0');
        } else if (c == fmt.separator || c == ':') {
            TypeSeparator(f, fmt, c);
        } else {
            TypeLetter(f, fmt, c);
        }
    }
}

TEST(TimeFieldLogic, TypedTextsTable) {
    // In "1:30p" the 1 first lands in the tens of the hour; the separator then makes it the whole
    // hour, and p adds twelve hours: 13 * 60 + 30 is 810.
    struct { const Format* fmt; int start; const char* typed; int value; const char* shown; } cases[] = {
        {&k12, 30, "9:00am", 540, " 9:00am"},  // was 12:30am
        {&k12, 30, "09:00am", 540, " 9:00am"},
        {&k12, 30, "9:45pm", 1305, " 9:45pm"},
        {&k12, 750, "1:30p", 810, " 1:30pm"},    // a one-digit hour ended by the separator
        {&k12, 750, "1:05a", 65, " 1:05am"},
        {&k12, 30, "11:15a", 675, "11:15am"},
        {&k12, -1, "7:20", 440, " 7:20am"},      // from no time
        {&k24, 30, "9:00", 540, " 9:00"},
        {&k24, 30, "2:05", 125, " 2:05"},
        {&k24, 30, "21:05", 1265, "21:05"},
        {&k24, 30, "23::", 1410, "23:30"},       // a separator after two hour digits changes nothing
    };
    for (const auto& c : cases) {
        Fields f;
        // A start below zero leaves the fresh Fields, which holds no time.
        if (c.start >= 0) Set(f, *c.fmt, c.start);
        TypeText(f, *c.fmt, c.typed);
        EXPECT_EQ(f.value, c.value) << c.typed;
        EXPECT_EQ(ShownText(f, *c.fmt), c.shown) << c.typed;
    }
    Fields f;  // a separator with no time, or away from the first hour digit, is ignored
    EXPECT_EQ(TypeSeparator(f, k12, ':'), Typed::kIgnored);
    Set(f, k12, 540);
    f.caret = 2;
    EXPECT_EQ(TypeSeparator(f, k12, ':'), Typed::kIgnored);
    EXPECT_EQ(f.caret, 2);
}

TEST(TimeFieldLogic, MarkerLetters) {
    Fields f;
    Set(f, k12, 750);  // 12:30pm
    EXPECT_EQ(TypeLetter(f, k12, 'A'), Typed::kAccepted);
    EXPECT_EQ(f.value, 30);
    EXPECT_EQ(ShownText(f, k12), "12:30am");
    EXPECT_EQ(TypeLetter(f, k12, 'p'), Typed::kAccepted);
    EXPECT_EQ(f.value, 750);
    Set(f, k12, 5 * 60);
    EXPECT_EQ(TypeLetter(f, k12, 'p'), Typed::kAccepted);
    EXPECT_EQ(f.value, 17 * 60);
    EXPECT_EQ(TypeLetter(f, k12, 'x'), Typed::kIgnored);
    EXPECT_EQ(TypeLetter(f, k24, 'a'), Typed::kIgnored);
}

TEST(TimeFieldLogic, PasteTable) {
    struct { const char* text; int value; } cases[] = {
        {"10:30pm", 1350}, {"10:30", 630}, {"9.15PM", 1275}, {"9.15 pm", 555}, {"10:00", -1}, {"no digits", -1},
        {"12:30pm", 750},   // an hour of 12 stays 12
        {"25:10", -1}, {"10:75", -1}, {"123:45", -1}, {"10:456", -1},
        {"99999999999999999999:1", -1},
    };
    for (const auto& c : cases) {
        Fields f;
        // Starting from 100 shows that a text that is turned down clears the time; it does not
        // leave the old one. The blank in "9.15 pm" hides the marker, so that row gives the
        // morning, 555.
        Set(f, k12, 100);
        Paste(f, k12, c.text);
        EXPECT_EQ(f.value, c.value) << c.text;
    }
}

// With digits 10 wide and a separator of 4, places after the separator are shifted by 4: x 25
// gives (25 - 4) / 10, place 2, and the caret for place 2 stands at 2 + 2 * 10 + 4 = 26.
TEST(TimeFieldLogic, CaretPlaces) {
    EXPECT_EQ(PlaceAt(0, 10, 4), 0);
    EXPECT_EQ(PlaceAt(15, 10, 4), 1);
    EXPECT_EQ(PlaceAt(23, 10, 4), 1);   // 23 - 4 = 19
    EXPECT_EQ(PlaceAt(25, 10, 4), 2);
    EXPECT_EQ(PlaceAt(200, 10, 4), 4);
    EXPECT_EQ(CaretX(0, 10, 4), 2);
    EXPECT_EQ(CaretX(1, 10, 4), 12);
    EXPECT_EQ(CaretX(2, 10, 4), 26);
    EXPECT_EQ(CaretX(4, 10, 4), 46);
}

}  // namespace
}  // namespace cvnctl::timefield
