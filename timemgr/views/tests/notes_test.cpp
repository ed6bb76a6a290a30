// The notes window's rules: measures from the font, the edit's place, the
// date title's text and colour, the title band's moon and holiday places,
// and what counts as a selection.
#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "timemgr/views/logic/notes.h"

using namespace timemgr;

TEST(NotesWindow, MeasuresAndTheEditsPlace) {
    const NotesMeasures m = NotesMeasuresOf(13, 2);
    EXPECT_EQ(m.lineHeight, 15);
    EXPECT_EQ(m.titleHeight, 20);
    EXPECT_EQ(m.height, 20 + 5 * 15 + 12);
    EXPECT_EQ(NotesEditPlace(m, 300, 107), (Place{5, 27, 291, 75}));
    // A window too small for the title never gives the edit a negative size.
    EXPECT_EQ(NotesEditPlace(m, 4, 10), (Place{5, 27, 0, 0}));
}

TEST(NotesWindow, TitleTextAndColourByWeekday) {
    struct {
        int day, month, year;
        const char* text;
        uint32_t colour;
    } cases[] = {
        {5, 1, 1990, "Friday January 5, 1990", 0},
        {6, 1, 1990, "Saturday January 6, 1990", 0xFF0000},
        {7, 1, 1990, "Sunday January 7, 1990", 0x0000FF},
        {27, 12, 2026, "Sunday December 27, 2026", 0x0000FF},
        {1, 3, 812, "Thursday March 1, 0812", 0},
    };
    for (const auto& c : cases) {
        const int32_t d = DATETOJULIAN(c.day, c.month, c.year);
        EXPECT_EQ(NotesTitleText(d), c.text);
        EXPECT_EQ(NotesTitleColour(d), c.colour) << c.text;
    }
    EXPECT_EQ(NotesTitleText(0), "");
}

TEST(NotesWindow, MoonAndHolidayOnlyWhereTheyFit) {
    // Band 7..200, date text 150 wide: moon at 161, holiday from 177.
    NotesBand b = NotesBandOf(7, 200, 150, 20);
    EXPECT_EQ(b.moonX, 161);
    EXPECT_EQ(b.holidayLeft, 177);
    EXPECT_TRUE(b.holidayFits);
    EXPECT_FALSE(NotesBandOf(7, 200, 150, 23).holidayFits);  // 23 + 177 is not below 200
    EXPECT_EQ(NotesBandOf(7, 200, 182, 0).moonX, -1);       // 193 + 8 passes the band
}

TEST(NotesWindow, ACaretAloneIsNoSelection) {
    EXPECT_FALSE(NotesHasSelection(0, 0));
    EXPECT_FALSE(NotesHasSelection(7, 7));
    EXPECT_TRUE(NotesHasSelection(0, 3));
    EXPECT_TRUE(NotesHasSelection(2, 5));
}
