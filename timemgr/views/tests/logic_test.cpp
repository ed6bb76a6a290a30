// The frame's and views' window-free rules: view kinds and the settings'
// tables, range starts, working weeks, column heads and range titles at
// narrowing widths, the date pane, the text comparison, the layouts of the
// frame and of a calendar window at the four tab positions, the command
// line, captions and menu states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/logic/caption.h"
#include "timemgr/views/logic/cmdline.h"
#include "timemgr/views/logic/layout.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/resource.h"

using namespace timemgr;

namespace {

// Checks the rules the frame and its views use as plain functions: numbers, texts and settings go
// in, and places, titles or menu plans come out, so no window is created. Most tests run a table
// of rows, many of them in pairs on either side of a limit. Dates are offsets from kMonday, so
// kMonday + 2 is a Wednesday. Where a rule depends on the width of a text, Tens stands in for the
// font, which makes the limits easy to work out by hand.
constexpr int32_t kMonday = 726467;  // 1 January 1990
constexpr int32_t kSaturday = kMonday + 5;
constexpr int32_t kSunday = kMonday + 6;

// Ten pixels a character.
int Tens(const std::string& text) { return static_cast<int>(text.size()) * 10; }

// Writes the default of each numeric key at that key's offset in the record; everything else stays
// zero. This holds only while the numeric settings are 16-bit fields, because the offset is used
// without a type check.
PrefRecord Defaults() {
    PrefRecord p{};
    for (const PrefKey& k : PrefKeys)
        if (k.kind == PrefKind::kNumber)
            *reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&p) + k.offset) = k.number;
    return p;
}

}  // namespace

TEST(ViewKinds, CommandsTabsAndEventsOfEachKind) {
    struct Row {
        unsigned command;
        int kind;
    };
    // Three ranges of command numbers lead to the same kinds. In the second, weekly stands apart
    // at 1158, so 1138 is monthly and a plain subtraction would not do. The rows with -1 lie just
    // past each range.
    const Row rows[] = {{300, kViewDaily},    {301, kViewWeekly},   {302, kViewMonthly}, {303, kViewYearly},
                        {304, kViewTaskList}, {305, kViewFreeTime}, {306, kViewPeople},  {1137, kViewDaily},
                        {1138, kViewMonthly}, {1139, kViewYearly},  {1140, kViewTaskList}, {1141, kViewFreeTime},
                        {1142, kViewPeople},  {1158, kViewWeekly},  {8192, kViewDaily},  {8193, kViewWeekly},
                        {8198, kViewPeople},  {307, -1},            {1143, -1},          {8199, -1}};
    for (const Row& r : rows) EXPECT_EQ(ViewKindOfCommand(r.command), r.kind) << r.command;
    // A tab's command and text number follow its position. Comparing the pointers shows that a
    // lookup by tab and one by kind reach the same entry.
    for (int tab = 0; tab < kViewKinds; ++tab) {
        const ViewKindInfo* k = ViewKindOfTab(tab);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->command, 300 + tab);
        EXPECT_EQ(k->tabText, 2910 + tab);
        EXPECT_EQ(ViewKindOf(k->kind), k);
    }
    EXPECT_EQ(ViewKindOf(kViewDaily)->event, 1200u);
    EXPECT_EQ(ViewKindOf(kViewWeekly)->event, 1210u);
    EXPECT_EQ(ViewKindOf(kViewPeople)->event, 1211u);
    // An unknown kind or tab gives a null pointer, which callers have to expect.
    EXPECT_EQ(ViewKindOf(7), nullptr);
    EXPECT_EQ(ViewKindOfTab(-1), nullptr);
}

TEST(ViewKinds, SettingsOutsideTheirTablesReadAsTheKeysDefaults) {
    PrefRecord p = Defaults();
    EXPECT_EQ(ViewFontHeight(p), 8);
    EXPECT_EQ(ViewDayColumns(p), 7);
    // Colours are COLORREF values with blue in the high byte: 0xFF0000 is blue and 0x0000FF is
    // red.
    EXPECT_EQ(ViewLineColour(p), 0xFF0000u);
    p.FontSize = 2;
    p.DayColumns = 4;
    p.Colour = 6;
    p.LineColour = 2;
    // The settings are indexes into tables and not the values themselves: FontSize 2 stands for a
    // height of 20, DayColumns 4 for 14 days.
    EXPECT_EQ(ViewFontHeight(p), 20);
    EXPECT_EQ(ViewDayColumns(p), 14);
    EXPECT_EQ(ViewBackgroundColour(p, 1), 0xC0C0C0u);
    EXPECT_EQ(ViewLineColour(p), 0x0000FFu);
    // Past the tables: the defaults (FontSize 0, DayColumns 3, Colour 0,
    // LineColour 1), never a read beyond a table.
    p.FontSize = 3;
    p.DayColumns = -1;
    p.Colour = 7;
    p.LineColour = 99;
    EXPECT_EQ(ViewFontHeight(p), 8);
    EXPECT_EQ(ViewDayColumns(p), 7);
    EXPECT_EQ(ViewBackgroundColour(p, 0), PrefBackgroundColours[0][0]);
    EXPECT_EQ(ViewLineColour(p), 0xFF0000u);
    EXPECT_EQ(ViewPaletteColour(12, "DailyTabColour"), PrefPalette[12]);
    // An index outside the palette falls back to the default of the named key, so the name
    // matters: 8 for DailyTabColour, 12 for TaskPastColour.
    EXPECT_EQ(ViewPaletteColour(16, "DailyTabColour"), PrefPalette[8]);
    EXPECT_EQ(ViewPaletteColour(-3, "TaskPastColour"), PrefPalette[12]);
    EXPECT_EQ(PrefNumberDefault("TaskCurrentColour"), 9);
}

TEST(ViewKinds, LaunchCommandsNameTheSuitesPrograms) {
    // The codes skip 3 and 7, so they cannot be computed from the command number. Commands on
    // either side of 350 to 355 give 0.
    const uint32_t want[] = {1, 2, 4, 5, 6, 8};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(FrameLaunchProgramCode(350 + i), want[i]);
    EXPECT_EQ(FrameLaunchProgramCode(349), 0u);
    EXPECT_EQ(FrameLaunchProgramCode(356), 0u);
}

TEST(ViewDates, WeekdaysAndTheirColours) {
    // Two ways of counting weekdays meet here. SundayWeekday starts with Sunday as 0, while
    // ToolsWeekday turns that into a count from Monday, where Sunday is 6. Mixing them shifts a
    // result by one day.
    EXPECT_EQ(SundayWeekday(kMonday), 1);
    EXPECT_EQ(SundayWeekday(kSunday), 0);
    EXPECT_EQ(ToolsWeekday(0), 6);
    EXPECT_EQ(ToolsWeekday(1), 0);
    // Sundays are red, Saturdays blue and other days black.
    EXPECT_EQ(ViewDateColour(kSunday), 0x0000FFu);
    EXPECT_EQ(ViewDateColour(kSaturday), 0xFF0000u);
    EXPECT_EQ(ViewDateColour(kMonday + 2), 0u);
    EXPECT_EQ(ViewFormatDate(kMonday), "Monday January 1, 1990");
}

TEST(ViewDates, WorkingWeeksWrapPastSaturday) {
    // Packs the week as the function takes it, the first day in the low word and the last day in
    // the high word.
    auto week = [](int first, int last) { return static_cast<uint32_t>((last << 16) | first); };
    std::vector<int> in;
    for (int d = 0; d < 7; ++d)
        if (ViewIsWorkWeekDay(d, week(5, 1))) in.push_back(d);
    // From Friday (5) to Monday (1) the week runs over Saturday, so 5, 6, 0 and 1 belong to it. A
    // simple test for first <= day <= last would find none.
    EXPECT_EQ(in, (std::vector<int>{0, 1, 5, 6}));
    in.clear();
    for (int d = 0; d < 7; ++d)
        if (ViewIsWorkWeekDay(d, week(1, 5))) in.push_back(d);
    EXPECT_EQ(in, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ViewDates, RangeStartsAndNeverAfterTheShownDate) {
    PrefRecord p = Defaults();  // working week Monday (1) to Friday (5)
    struct Row {
        int32_t day;
        int count;
        int16_t workStart;
        int32_t want;
    };
    const Row rows[] = {
        {kMonday + 2, 4, 1, kMonday + 2},   // below five days: the day itself
        {kSaturday, 5, 1, kMonday + 3},     // a weekend day: the Thursday before
        {kSunday, 5, 1, kMonday + 4},
        {kMonday + 2, 5, 1, kMonday},       // a working day: its week's Monday
        {kSunday, 7, 1, kMonday},           // Sunday counts as 7: the Monday before
        {kMonday, 7, 1, kMonday},
        {kMonday + 7, 14, 1, kMonday + 7},
        // A working week from Wednesday: a Monday's range starts on the
        // Wednesday before it, not two days after it.
        {kMonday + 7, 7, 3, kMonday + 2},
        {kMonday + 9, 7, 3, kMonday + 9},
    };
    // For a Saturday with five days the range starts on Thursday, so it runs to Monday and covers
    // the weekend. With a week from Wednesday, kMonday + 7 goes back five days to kMonday + 2,
    // since kMonday + 9 would leave the shown date out of its own range.
    for (const Row& r : rows) {
        p.WorkWeekStart = r.workStart;
        const int32_t got = ViewRangeStart(r.day, r.count, p);
        EXPECT_EQ(got, r.want) << r.day << " " << r.count;
        // The rule that holds for every row: the range may not begin after the day it has to show.
        EXPECT_LE(got, r.day);
    }
}

TEST(ViewDates, ColumnHeadsNarrowToThreeTwoAndNoLetters) {
    // "Wednesday 99" is 120 pixels, "Wed 99" 60, "We 99" 50; each must be
    // narrower than the column less 8.
    struct Row {
        int width, want;
    };
    const Row rows[] = {{200, 9}, {129, 9}, {128, 2}, {69, 2}, {68, 1}, {59, 1}, {58, 0}, {0, 0}};
    // At 129 the room is 121, enough for the 120 pixels of the full name; at 128 it is exactly 120
    // and the name is shortened. The steps at 69 and 59 work the same way with 60 and 50.
    for (const Row& r : rows) EXPECT_EQ(ViewDayNameFit(Tens, r.width), r.want) << r.width;
    // The second argument is what ViewDayNameFit returns, the index of the last letter kept: 2
    // keeps three letters and 1 keeps two. 0 is the exception and drops the name altogether.
    EXPECT_EQ(ViewFormatDayHeader(kMonday + 2, 9), "Wednesday 3");
    EXPECT_EQ(ViewFormatDayHeader(kMonday + 2, 2), "Wed 3");
    EXPECT_EQ(ViewFormatDayHeader(kMonday + 2, 1), "We 3");
    EXPECT_EQ(ViewFormatDayHeader(kMonday + 2, 0), "3");
}

TEST(ViewDates, RangeTitlesShortenAsTheyNarrow) {
    const int32_t dec28 = kMonday + 3283;  // Monday 28 December 1998
    struct Row {
        int width;
        const char* want;
    };
    const Row rows[] = {
        {400, "December/January 1998/1999"}, {261, "December/January 1998/1999"},
        {260, "December/January 98/99"},     {221, "December/January 98/99"},
        {220, "Dec/Jan 98/99"},              {120, "De/Ja 98/99"},
        {100, "D/J 98/99"},                  {10, "D/J 98/99"},
    };
    // A title must be narrower than the width. The longest has 26 characters, 260 pixels, so it
    // fits at 261 but not at 260; with short years it has 22 and needs 221. The shortest form is
    // used even where it does not fit, as at 10.
    for (const Row& r : rows) EXPECT_EQ(ViewFormatRangeTitle(Tens, dec28, 7, r.width, 1, 0), r.want) << r.width;
    // Within one month and year; week numbers from the week start.
    EXPECT_EQ(ViewFormatRangeTitle(Tens, kMonday, 7, 400, 1, 1), "January 1990 [1]");
    // Fourteen days from 1 January cover two weeks, so both numbers appear.
    EXPECT_EQ(ViewFormatRangeTitle(Tens, kMonday, 14, 400, 1, 1), "January 1990 [1-2]");
    // The week is numbered from the range's first day, which still belongs to 1998, so it is 53
    // although the range runs into January.
    EXPECT_EQ(ViewFormatRangeTitle(Tens, dec28, 7, 400, 1, 1), "December/January 1998/1999 [53]");
    // Years outside 1900-1999 keep four digits.
    EXPECT_EQ(ViewFormatRangeTitle(Tens, kMonday + 3653 + 3650, 1, 10, 1, 0), "D 2009");
}

TEST(ViewDates, TheDatePaneShowsWeekdayColourWeekAndMoon) {
    // The arguments after the date are the day the week starts on, with Sunday as 0, and whether
    // to show the week number.
    DatePane monday = DatePaneOf(kMonday, 1, 0);
    EXPECT_EQ(monday.text, "Monday, January 1, 1990");
    EXPECT_EQ(monday.colour, 0u);
    EXPECT_EQ(DatePaneOf(kMonday, 1, 1).text, "Monday, January 1, 1990 [1]");
    // Weeks starting on Sunday: Sunday 7 January opens week 2.
    EXPECT_EQ(DatePaneOf(kSunday, 0, 1).text, "Sunday, January 7, 1990 [2]");
    EXPECT_EQ(DatePaneOf(kSunday, 0, 0).colour, 0x0000FFu);
    EXPECT_EQ(DatePaneOf(kSaturday, 0, 0).colour, 0xFF0000u);
    // The picture only on the four phase days, each phase in turn.
    std::vector<int> phases;
    // Sixty days hold about two lunar months of four phases each. Depending on where the span
    // begins, that gives 7 to 9 phase days.
    for (int32_t d = kMonday; d < kMonday + 60; ++d) {
        int ph = DatePaneOf(d, 0, 0).phase;
        if (ph) phases.push_back(ph);
    }
    ASSERT_GE(phases.size(), 7u);
    EXPECT_LE(phases.size(), 9u);
    // Phases are numbered 1 to 4 and 4 is followed by 1, as 4 % 4 + 1 = 1. A phase of 0 means no
    // picture.
    for (size_t i = 1; i < phases.size(); ++i) EXPECT_EQ(phases[i], phases[i - 1] % 4 + 1);
    // Day 0 stands for no date and gives an empty pane, even though the week number was asked for.
    DatePane none = DatePaneOf(0, 0, 1);
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.phase, 0);
}

TEST(ViewDates, TextComparisonIgnoresCaseAndStopsAtTheEnd) {
    EXPECT_EQ(ViewCompareTextNoCase("Meeting", "mEETING", 7), 0);
    EXPECT_EQ(ViewCompareTextNoCase("\xC9t\xE9", "\xE9T\xC9", 3), 0);  // code page 1252 letters
    // The result says only whether the texts differ. It is 1 although abc sorts before abd, so it
    // cannot be used for ordering.
    EXPECT_EQ(ViewCompareTextNoCase("abc", "abd", 3), 1);
    EXPECT_EQ(ViewCompareTextNoCase("abc", "abd", 2), 0);
    // Texts shorter than the count end the comparison.
    EXPECT_EQ(ViewCompareTextNoCase("ab", "abc", 3), 1);
    // Both texts end after two characters, so the comparison ends there and does not read on to
    // the count of 30.
    EXPECT_EQ(ViewCompareTextNoCase("ab", "AB", 30), 0);
}

TEST(Layout, TheFramePlacesBarsAndClient) {
    FramePlaces p = FrameLayoutOf(800, 600, 29, 160, 30);
    // The launch bar takes 160 of the 800 pixels at the bottom and the status bar the other 640.
    // The client gets the height between the bars, 600 - 29 - 30 = 541.
    EXPECT_EQ(p.toolbar, (Place{0, 0, 800, 29}));
    EXPECT_EQ(p.launchBar, (Place{0, 570, 160, 30}));
    EXPECT_EQ(p.statusBar, (Place{160, 570, 640, 30}));
    EXPECT_EQ(p.mdiClient, (Place{0, 29, 800, 541}));
    // 40 - 29 - 30 would be -11 - 8 = -19; the height is held at 0.
    EXPECT_EQ(FrameLayoutOf(100, 40, 29, 160, 30).mdiClient.height, 0);
}

TEST(Layout, CalendarWindowAtTheFourTabPositions) {
    CalendarMeasures m;
    m.width = 600;
    m.height = 400;
    m.sideWidth = 100;
    m.notesHeight = 50;
    m.tabHeight = 20;
    m.tabWidth = 30;
    m.tabs = true;
    struct Row {
        int side, position;
        Place tabs, view;
    };
    // Side panel on the left (1): content from x0 = 99, 501 wide; on the right: from 0.
    const Row rows[] = {
        {1, kTabsTop, {99, 0, 501, 20}, {99, 19, 501, 331}},
        {1, kTabsBottom, {99, 330, 501, 20}, {99, 0, 501, 331}},
        {1, kTabsLeft, {99, 0, 30, 350}, {128, 0, 471, 350}},
        {1, kTabsRight, {570, 0, 30, 350}, {99, 0, 472, 350}},
        {0, kTabsTop, {0, 0, 501, 20}, {0, 19, 501, 331}},
        {0, kTabsRight, {570, 0, 30, 350}, {0, 0, 472, 350}},
    };
    // Neighbouring parts share a border of one pixel. The left panel starts at -1 and is 100 wide,
    // so the content starts at 99; tabs of height 20 at the top put the view at 19, which leaves
    // 350 - 19 = 331. The notes take the lowest 50 of the 400 pixels.
    for (const Row& r : rows) {
        m.side = r.side;
        m.position = r.position;
        CalendarPlaces p = CalLayoutOf(m);
        EXPECT_EQ(p.tabs, r.tabs) << r.side << " " << r.position;
        EXPECT_EQ(p.view, r.view) << r.side << " " << r.position;
        EXPECT_EQ(p.sidePanel, (Place{r.side == 1 ? -1 : 501, 0, 100, 400}));
        EXPECT_EQ(p.notes, (Place{r.side == 1 ? 99 : 0, 350, 501, 50}));
    }
    // Without tabs the view takes the whole content area above the notes.
    m.tabs = false;
    m.side = 0;
    EXPECT_EQ(CalLayoutOf(m).view, (Place{0, 0, 501, 350}));
    const int codes[] = {TabPositionCode(0), TabPositionCode(1), TabPositionCode(2), TabPositionCode(3)};
    EXPECT_EQ(std::vector<int>(codes, codes + 4), (std::vector<int>{0, 32, 64, 96}));
}

TEST(CommandLine, BlanksSeparateSlashPOpensNothingLongWordsAreRefused) {
    // The two lengths on either side of the limit: a word of 81 characters is still opened, one of
    // 82 is refused.
    const std::string long81(81, 'c'), long82(82, 'c');
    const std::string line = "  WORK  /P c:\\a.b\\home\tdiary /p " + long81 + " " + long82;
    std::vector<CommandWord> words = CommandLineWords(line.c_str());
    // Only spaces separate words, so the tab stays inside the third one. The count is asserted
    // because the loop reads arrays of that size.
    ASSERT_EQ(words.size(), 6u);
    const WordUse uses[] = {WordUse::kOpen, WordUse::kIgnore, WordUse::kOpen, WordUse::kIgnore, WordUse::kOpen,
                            WordUse::kTooLong};
    const std::string texts[] = {"WORK", "/P", "c:\\a.b\\home\tdiary", "/p", long81, long82};
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].use, uses[i]) << i;
        EXPECT_EQ(words[i].text, texts[i]) << i;
    }
    EXPECT_TRUE(CommandLineWords("").empty());
    EXPECT_TRUE(CommandLineWords("    ").empty());
    EXPECT_TRUE(CommandLineWords(nullptr).empty());
    // Only the whole word /P, in either case, is ignored; a longer word that begins with it is
    // treated as a name to open.
    EXPECT_EQ(CommandLineWords("/px")[0].use, WordUse::kOpen);
}

TEST(Caption, UserTitleAndDockingState) {
    CaptionTexts t;
    // The third argument switches the docking text on and the fourth picks it: 1 for docked, -1
    // for undocked, 0 for none. With the third at 0 the fourth has no effect.
    EXPECT_EQ(CalCaptionOf("ANNA", "CORVANE", 0, 1, t), "ANNA: CORVANE");
    EXPECT_EQ(CalCaptionOf("", "CORVANE", 0, 0, t), "CORVANE");
    EXPECT_EQ(CalCaptionOf("ANNA", "", 0, 0, t), "ANNA: <untitled>");
    EXPECT_EQ(CalCaptionOf("ANNA", "WORK", 1, 1, t), "ANNA: WORK (Docked)");
    EXPECT_EQ(CalCaptionOf("ANNA", "WORK", 1, -1, t), "ANNA: WORK (Undocked)");
    EXPECT_EQ(CalCaptionOf("ANNA", "WORK", 1, 0, t), "ANNA: WORK");
    EXPECT_EQ(CalCaptionOf("ANNA", "WORK", 0, -1, t), "ANNA: WORK");
    // The extension is cut from the last part of the path only, so the dot in DIARY.OLD does no
    // harm. Both kinds of slash separate the parts.
    EXPECT_EQ(CalFileTitleOf("C:\\DIARY.OLD\\WORK.APP"), "WORK");
    EXPECT_EQ(CalFileTitleOf("/shared/DATA/CORVANE.APP"), "CORVANE");
    EXPECT_EQ(CalFileTitleOf("CORVANE"), "CORVANE");
}

TEST(Menus, StatesWithoutAndWithACalendarWindow) {
    MenuInputs none;
    none.rights = 0xFFFF;
    MenuPlan p = PlanMenu(none);
    // Reading with at() throws for an id the plan does not hold, so each of these items must have
    // been decided, not merely left out.
    for (unsigned id : {150u, 152u, 300u, 304u, 309u, 451u, 455u, 111u, 170u}) EXPECT_FALSE(p.enabled.at(id)) << id;
    EXPECT_TRUE(p.enabled.at(CMD_NEW));
    EXPECT_TRUE(p.enabled.at(CMD_OPEN));
    EXPECT_TRUE(p.enabled.at(CMD_CHANGE_PASSWORD));
    EXPECT_EQ(p.checked, 0u);

    // With a calendar window but no view state filled in, the commands of the window are on and
    // those of the view are still grey.
    MenuInputs one = none;
    one.calendarWindow = one.calendarOpen = one.todoOpen = true;
    one.viewKind = kViewWeekly;
    one.clipboardOpened = one.clipboardUsable = true;
    p = PlanMenu(one);
    for (unsigned id : {300u, 301u, 302u, 303u, 304u, 305u, 306u, 451u, 455u, 111u, 106u, 105u, 109u, 110u, 113u,
                        103u, 104u, 309u, 310u, 311u, 312u})
        EXPECT_TRUE(p.enabled.at(id)) << id;
    // The view's commands wait for the view; Docking while docking is not in use.
    for (unsigned id : {114u, 150u, 153u, 164u, 170u, 200u, 201u, 308u, 315u}) EXPECT_FALSE(p.enabled.at(id)) << id;
    // Sending is the mail program's and always offered.
    for (unsigned id : {115u, 116u}) EXPECT_EQ(p.enabled.count(id), 0u) << id;
    // Copies are changed for the single cases, so one and the plan p made from it stay valid for
    // the checks that follow.
    MenuInputs docking = one;
    docking.dockStatus = -1;
    EXPECT_TRUE(PlanMenu(docking).enabled.at(CMD_DOCKING));
    // Types, holidays and another user stand; the types need an open calendar.
    EXPECT_TRUE(p.enabled.at(CMD_ANOTHER_USER));
    EXPECT_TRUE(p.enabled.at(CMD_TYPES));
    EXPECT_TRUE(p.enabled.at(CMD_HOLIDAYS));
    MenuInputs closed = one;
    closed.calendarOpen = false;
    EXPECT_FALSE(PlanMenu(closed).enabled.at(CMD_TYPES));
    EXPECT_TRUE(PlanMenu(closed).enabled.at(CMD_HOLIDAYS));
    // The plan names one checked command, that of the view shown.
    EXPECT_EQ(p.checked, static_cast<unsigned>(CMD_VIEW_WEEKLY));
    // From here one itself is changed, step by step: the last check runs with both the task list
    // and the calendar closed.
    one.todoOpen = false;
    EXPECT_FALSE(PlanMenu(one).enabled.at(CMD_VIEW_TASKS));
    one.calendarOpen = false;
    EXPECT_FALSE(PlanMenu(one).enabled.at(CMD_DESCRIPTION));
}

TEST(Menus, EachRightGreysItsCommandWhereverItIs) {
    struct Row {
        unsigned command;
        uint16_t bit;
    };
    const Row rows[] = {{CMD_NEW, 0x01}, {CMD_OPEN, 0x02}, {CMD_PRINT, 0x04}, {CMD_ANOTHER_USER, 0x10},
                        {CMD_CHANGE_PASSWORD, 0x20}};
    for (const Row& r : rows) {
        EXPECT_TRUE(RightAllows(r.command, r.bit));
        // All rights except the one in question, so nothing but that bit can cause the refusal.
        EXPECT_FALSE(RightAllows(r.command, static_cast<uint16_t>(0xFFFF & ~r.bit)));
        // A missing right has to grey the command both with and without a calendar window, since
        // the plan differs between the two.
        for (bool window : {false, true}) {
            MenuInputs in;
            in.calendarWindow = in.calendarOpen = window;
            in.rights = static_cast<uint16_t>(0xFFFF & ~r.bit);
            MenuPlan p = PlanMenu(in);
            EXPECT_FALSE(p.enabled.at(r.command)) << r.command << " " << window;
        }
    }
    // A command that no right governs is allowed even when no rights are given.
    EXPECT_TRUE(RightAllows(CMD_EXIT, 0));
}

TEST(ViewDates, DaysAllowedLieBetweenTheFirstAndLastDayTheDatesKnow) {
    struct {
        int32_t first;
        int count;
        bool allowed;
    } cases[] = {{1, 1, true}, {0, 1, false}, {-5, 1, false}, {CVN_DAY_MAX, 1, true}, {CVN_DAY_MAX + 1, 1, false},
                 {CVN_DAY_MAX - 6, 7, true}, {CVN_DAY_MAX - 5, 7, false}, {CVN_DAY_MAX, 0, true}};
    // The last day is first + count - 1 and may not pass CVN_DAY_MAX. Seven days from CVN_DAY_MAX
    // - 6 end exactly on it; from CVN_DAY_MAX - 5 they would end one day too late.
    for (auto c : cases) EXPECT_EQ(ViewDaysAllowed(c.first, c.count), c.allowed) << c.first << " " << c.count;
    // A range shown on one of the last days ends on the last.
    PrefRecord prefs{};
    prefs.WorkWeekStart = 1;
    prefs.WorkWeekEnd = 5;
    // Near the end the start has to move back to make room: fourteen days shown on CVN_DAY_MAX can
    // start no later than CVN_DAY_MAX - 13.
    for (int count : {1, 2, 5, 7, 14})
        for (int32_t day : {int32_t{CVN_DAY_MAX}, int32_t{CVN_DAY_MAX - 3}})
            EXPECT_LE(ViewRangeStart(day, count, prefs) + count - 1, CVN_DAY_MAX) << count << " " << day;
    // Away from the end of the calendar a short range still starts on the day itself.
    EXPECT_EQ(ViewRangeStart(100, 2, prefs), 100);
}
