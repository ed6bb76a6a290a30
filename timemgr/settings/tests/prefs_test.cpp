// PrefLoad and PrefSave over a fake world that records every call: the
// order of the reads and writes against tables worked from the keys'
// reading and writing places, the defaults, the checks and the flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "timemgr/settings/prefs.h"

using namespace timemgr;

namespace {

// One entry of the log that FakeWorld keeps. Number reads leave size out of the initialiser, so it
// stays 0 and matches the 0 that kReads gives for a number.
struct Call {
    char op;            // 'S' read text, 'I' read number, 's' write text, 'i' write number,
                        // 'U' signed-in user, 'P' post-office path, 'F' flush
    std::string key;
    // Held as text for numbers too, so one comparison serves both kinds: a default of 540 is
    // logged as "540".
    std::string value;  // the default of a read, the value of a write
    int size = 0;       // of a text read
};

// An in-memory profile with one log for all kinds of call, so a test can check the order across
// kinds, such as the user being asked just before a certain read. Each override logs before it
// answers, so a call that fails is still counted. Writes also land in profile, where a test can
// look up what was saved.
class FakeWorld : public PrefWorld {
public:
    // Keys missing here are answered with the caller's default, so a test stores just the keys it
    // is about.
    std::map<std::string, std::string> profile;  // "Time Manager" keys
    std::optional<std::string> user = std::string("ANNA");
    std::string post_office;
    std::vector<Call> calls;

    // The size includes the terminating zero, so 80 yields at most 79 characters and 9 yields 8.
    // It must be at least 1, since 0 would become a huge length and cut nothing. The default is
    // logged before the cut, so an overlong one stays visible in the log even though the returned
    // text is shortened.
    std::string GetProfileString(const char* section, const char* key, const char* def, int size) override {
        EXPECT_STREQ(section, kPrefSection);
        calls.push_back({'S', key, def, size});
        auto it = profile.find(key);
        std::string v = it != profile.end() ? it->second : def;
        return v.substr(0, static_cast<size_t>(size - 1));
    }
    // Hands the number over uncut, so the narrowing to 16 bits has to happen in PrefLoad; a stored
    // 65537 arrives there as 65537. std::stol throws on text without a number, so tests must store
    // digits for keys read this way.
    int32_t GetProfileInt(const char* section, const char* key, int32_t def) override {
        EXPECT_STREQ(section, kPrefSection);
        calls.push_back({'I', key, std::to_string(def)});
        auto it = profile.find(key);
        return it != profile.end() ? static_cast<int32_t>(std::stol(it->second)) : def;
    }
    void WriteProfileString(const char* section, const char* key, const char* value) override {
        // Three null pointers ask for a flush. This has to be tested before anything else, because
        // the section comparison would fail and a std::string cannot be built from a null key or
        // value. The stored profile is left alone.
        if (!section && !key && !value) {
            calls.push_back({'F', "", ""});
            return;
        }
        EXPECT_STREQ(section, kPrefSection);
        calls.push_back({'s', key, value});
        profile[key] = value;
    }
    // Stores the decimal text that GetProfileInt parses, so -1 is kept as "-1" and a saved profile
    // can be compared as strings.
    void WriteProfileInt(const char* section, const char* key, int32_t value) override {
        EXPECT_STREQ(section, kPrefSection);
        calls.push_back({'i', key, std::to_string(value)});
        profile[key] = std::to_string(value);
    }
    bool GetUser(std::string* login) override {
        calls.push_back({'U', "", ""});
        // With no user set, the caller's string is left untouched and only the result tells of the
        // failure.
        if (!user) return false;
        *login = *user;
        return true;
    }
    // Returns the folder whole whatever the size; the size is just logged, for the test of the
    // link store path to check.
    std::string GetPostOfficePath(int size) override {
        calls.push_back({'P', "", "", size});
        return post_office;
    }

    // Keys of one kind of call in the order made, repeats included, so the length of the result is
    // the number of such calls.
    std::vector<std::string> Keys(char op) const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.op == op) out.push_back(c.key);
        return out;
    }
    // First matching call, or null if there was none, which is how a test shows that a key was not
    // touched. The pointer refers into calls and is good only until another call is logged.
    const Call* Find(char op, const std::string& key) const {
        for (const Call& c : calls)
            if (c.op == op && c.key == key) return &c;
        return nullptr;
    }
};

// The start-up values that the expectations in kReads are worked from. On this 1024 x 768 screen
// the default window is 1016 x 760 at (4, 4), which leaves 4 pixels on every side. Change the size
// or the directory here and those entries must change too.
PrefStartup Office() {
    PrefStartup s;
    s.current_directory = "C:\\WORK";
    s.screen_width = 1024;
    s.screen_height = 768;
    return s;
}

// Checks the result once for all callers. It uses EXPECT because gtest's ASSERT macros need a
// function that returns void.
std::unique_ptr<PrefRecord> Load(FakeWorld& w, const PrefStartup& s = Office()) {
    auto rec = PrefLoad(w, s);
    EXPECT_TRUE(rec);
    return rec;
}

// Every key in reading order: key, text size (0 for a number) and the
// default handed over, for an empty profile in C:\WORK with ANNA signed in
// on a 1024 x 768 screen.
struct Read {
    const char* key;
    // Also decides which call is expected: non-zero means a text read, 0 a number read.
    int size;
    // Numbers are written as text here because that is how FakeWorld logs a default.
    const char* def;
};
// The order is part of what is tested, since some defaults are built from keys read earlier:
// ToolbarName has to be known before NetworkToolbar and LocalToolbar can default to it. The five
// window keys stand at the end, after SaveLayout, which decides whether they are read at all; one
// test counts on there being exactly five.
const Read kReads[] = {
    {"DefaultDiary", 80, "CORVANE"}, {"DefaultLegend", 80, "CORVANE"}, {"WeekStart", 0, "0"},
    {"WorkWeekStart", 0, "1"}, {"WorkWeekEnd", 0, "5"}, {"WorkDayStart", 0, "540"}, {"WorkDayEnd", 0, "1020"},
    {"SiestaStart", 0, "-1"}, {"SiestaEnd", 0, "-1"}, {"ShowWeekNumbers", 0, "0"}, {"DefaultView", 0, "0"},
    {"DefaultDuration", 0, "30"}, {"DefaultUnits", 0, "0"}, {"CheckConflicting", 0, "1"}, {"Colour", 0, "0"},
    {"LineColour", 0, "1"}, {"Toolbar", 0, "1"}, {"Tabs", 0, "1"}, {"TabPosition", 0, "0"},
    {"DailyTabColour", 0, "8"}, {"WeeklyTabColour", 0, "8"}, {"MonthlyTabColour", 0, "8"},
    {"YearlyTabColour", 0, "8"}, {"TaskListTabColour", 0, "8"}, {"FreeTabColour", 0, "8"},
    {"PeopleTabColour", 0, "8"}, {"DailyTabText", 0, "0"}, {"WeeklyTabText", 0, "0"},
    {"MonthlyTabText", 0, "0"}, {"YearlyTabText", 0, "0"}, {"TaskListTabText", 0, "0"}, {"FreeTabText", 0, "0"},
    {"PeopleTabText", 0, "0"}, {"DayInterval", 0, "30"}, {"DayViewDelegated", 0, "1"},
    {"DayViewCancelled", 0, "0"}, {"DayViewComplete", 0, "0"}, {"DayViewIncomplete", 0, "1"},
    {"DaySidePanel", 0, "1"}, {"DayNotes", 0, "1"}, {"DayViewGroup", 0, "1"}, {"DayViewRepeating", 0, "1"},
    {"DayColumns", 0, "3"}, {"WeekViewDelegated", 0, "1"}, {"WeekViewCancelled", 0, "0"},
    {"WeekViewComplete", 0, "0"}, {"WeekViewIncomplete", 0, "1"}, {"WeekSidePanel", 0, "1"},
    {"WeekNotes", 0, "1"}, {"WeekViewGroup", 0, "1"}, {"WeekViewRepeating", 0, "1"},
    {"MonthViewDelegated", 0, "1"}, {"MonthViewCancelled", 0, "0"}, {"MonthViewComplete", 0, "0"},
    {"MonthViewIncomplete", 0, "1"}, {"MonthSidePanel", 0, "1"}, {"MonthNotes", 0, "1"},
    {"MonthViewGroup", 0, "1"}, {"MonthViewRepeating", 0, "1"}, {"YearFirstMonth", 0, "0"},
    {"YearViewDelegated", 0, "1"}, {"YearViewCancelled", 0, "0"}, {"YearViewComplete", 0, "0"},
    {"YearViewIncomplete", 0, "1"}, {"YearSidePanel", 0, "1"}, {"YearNotes", 0, "1"}, {"YearViewGroup", 0, "1"},
    {"YearViewRepeating", 0, "1"}, {"FreeColumns", 0, "3"}, {"FreeInterval", 0, "30"},
    {"FreeViewDelegated", 0, "1"}, {"FreeViewCancelled", 0, "0"}, {"FreeViewComplete", 0, "0"},
    {"FreeViewIncomplete", 0, "1"}, {"FreeSidePanel", 0, "1"}, {"FreeNotes", 0, "1"}, {"FreeViewGroup", 0, "1"},
    {"FreeViewRepeating", 0, "1"}, {"PeopleViewUsers", 0, "1"}, {"PeopleViewOnlyGroup", 9, ""},
    {"PeopleViewDelegated", 0, "1"}, {"PeopleViewCancelled", 0, "0"}, {"PeopleViewComplete", 0, "0"},
    {"PeopleViewIncomplete", 0, "1"}, {"PeopleSidePanel", 0, "1"}, {"PeopleNotes", 0, "1"},
    {"PeopleViewGroup", 0, "1"}, {"PeopleViewRepeating", 0, "1"}, {"TaskRestrictOld", 0, "0"},
    {"TaskOldDays", 0, "14"}, {"TaskRestrictNew", 0, "0"}, {"TaskNewDays", 0, "14"}, {"TaskSortedBy", 0, "0"},
    {"TaskPriorityFormat", 0, "0"}, {"TaskViewDelegated", 0, "1"}, {"TaskViewCancelled", 0, "0"},
    {"TaskViewComplete", 0, "0"}, {"TaskViewIncomplete", 0, "1"}, {"TaskViewGroup", 0, "1"},
    {"TaskSidePanel", 0, "1"}, {"TaskNotes", 0, "1"}, {"TaskPastColour", 0, "12"},
    {"TaskCurrentColour", 0, "9"}, {"TaskFutureColour", 0, "2"}, {"AlarmLead", 0, "10"}, {"AlarmNew", 0, "1"},
    {"RescheduleRemind", 0, "1"}, {"DelegateRemind", 0, "1"}, {"DelegateMail", 0, "1"}, {"GroupMail", 0, "1"},
    {"SaveLayout", 0, "1"}, {"SaveOnExit", 0, "1"}, {"PrintCalendar", 0, "1"}, {"PrintLegend", 0, "1"},
    {"PrintNotes", 0, "1"}, {"PrintNotesPercent", 0, "10"}, {"PrintTopMargin", 0, "720"},
    {"PrintBottomMargin", 0, "720"}, {"PrintLeftMargin", 0, "720"}, {"PrintRightMargin", 0, "720"},
    {"PrintCropMarks", 0, "1"}, {"PrintPaper", 0, "0"}, {"PrintLandscape", 0, "0"}, {"PrintUnits", 0, "0"},
    {"MergeAppoints", 0, "1"}, {"MergeTasks", 0, "1"}, {"MergeNotes", 0, "1"}, {"MergeUsers", 0, "0"},
    {"MergePrecedence", 0, "0"}, {"MergeTentative", 0, "1"}, {"MergeDelegated", 0, "1"},
    {"MergeResched", 0, "1"}, {"MergeComplete", 0, "1"}, {"MergeCancelled", 0, "1"},
    {"MergeIncomplete", 0, "1"}, {"MergeGroup", 0, "1"}, {"MergeRepeating", 0, "1"},
    {"ToolbarName", 80, "C:\\WORK\\ANNA.ATB"}, {"AnniversaryPath", 80, "CORVANE.ANN"}, {"Docking", 0, "0"},
    {"NetworkDiary", 80, "CORVANE"}, {"LocalDiary", 80, "CORVANE"}, {"NetworkLegend", 80, "CORVANE"},
    {"LocalLegend", 80, "CORVANE"}, {"NetworkAnniversary", 80, "CORVANE.ANN"},
    {"LocalAnniversary", 80, "CORVANE.ANN"}, {"NetworkToolbar", 80, "C:\\WORK\\ANNA.ATB"},
    {"LocalToolbar", 80, "C:\\WORK\\ANNA.ATB"}, {"DockMergeLocal", 0, "1"}, {"DockMergeNetwork", 0, "1"},
    {"FontName", 80, "Helv"}, {"FontSize", 0, "0"}, {"TitleFontName", 80, "Helv"}, {"TitleFontSize", 0, "16"},
    {"StatusFontName", 80, "Helv"}, {"StatusFontSize", 0, "8"}, {"SidePanelFontName", 80, "Helv"},
    {"SidePanelFontSize", 0, "8"}, {"LegendFontName", 80, "Helv"}, {"LegendFontSize", 0, "8"},
    {"TabbedFontName", 80, "Helv"}, {"TabbedFontSize", 0, "8"}, {"NotesFontName", 80, "Helv"},
    {"NotesFontSize", 0, "8"}, {"LinkCompany", 0, "1"}, {"LinkContact", 0, "1"}, {"LinkAddress", 0, "0"},
    {"LinkPhone", 0, "1"}, {"LinkFax", 0, "0"}, {"WindowX", 0, "4"}, {"WindowY", 0, "4"},
    {"WindowWidth", 0, "1016"}, {"WindowHeight", 0, "760"}, {"WindowMaximised", 0, "0"},
};

// The writing order differs from the reading order, so the two tables must be kept up separately.
// SaveOnExit comes first here but late in kReads, FreeInterval and FreeColumns change places, and
// the docking keys follow the link keys instead of preceding the fonts. The closing flush has no
// entry, so tests add 1 to the length.
const char* const kWrites[] = {
    "SaveOnExit", "DefaultDiary", "DefaultLegend", "WeekStart", "WorkWeekStart", "WorkWeekEnd",
    "WorkDayStart", "WorkDayEnd", "SiestaStart", "SiestaEnd", "ShowWeekNumbers", "DefaultView",
    "DefaultDuration", "DefaultUnits", "CheckConflicting", "Colour", "LineColour", "Toolbar", "Tabs",
    "TabPosition", "DailyTabColour", "WeeklyTabColour", "MonthlyTabColour", "YearlyTabColour",
    "TaskListTabColour", "FreeTabColour", "PeopleTabColour", "DailyTabText", "WeeklyTabText",
    "MonthlyTabText", "YearlyTabText", "TaskListTabText", "FreeTabText", "PeopleTabText", "DayInterval",
    "DayViewDelegated", "DayViewCancelled", "DayViewComplete", "DayViewIncomplete", "DaySidePanel",
    "DayNotes", "DayViewGroup", "DayViewRepeating", "DayColumns", "WeekViewDelegated", "WeekViewCancelled",
    "WeekViewComplete", "WeekViewIncomplete", "WeekSidePanel", "WeekNotes", "WeekViewGroup",
    "WeekViewRepeating", "MonthViewDelegated", "MonthViewCancelled", "MonthViewComplete",
    "MonthViewIncomplete", "MonthSidePanel", "MonthNotes", "MonthViewGroup", "MonthViewRepeating",
    "YearFirstMonth", "YearViewDelegated", "YearViewCancelled", "YearViewComplete", "YearViewIncomplete",
    "YearSidePanel", "YearNotes", "YearViewGroup", "YearViewRepeating", "FreeInterval", "FreeColumns",
    "FreeViewDelegated", "FreeViewCancelled", "FreeViewComplete", "FreeViewIncomplete", "FreeSidePanel",
    "FreeNotes", "FreeViewGroup", "FreeViewRepeating", "PeopleViewUsers", "PeopleViewOnlyGroup",
    "PeopleViewDelegated", "PeopleViewCancelled", "PeopleViewComplete", "PeopleViewIncomplete",
    "PeopleSidePanel", "PeopleNotes", "PeopleViewGroup", "PeopleViewRepeating", "TaskRestrictOld",
    "TaskOldDays", "TaskRestrictNew", "TaskNewDays", "TaskSortedBy", "TaskPriorityFormat",
    "TaskViewDelegated", "TaskViewCancelled", "TaskViewComplete", "TaskViewIncomplete", "TaskViewGroup",
    "TaskSidePanel", "TaskNotes", "TaskPastColour", "TaskCurrentColour", "TaskFutureColour", "AlarmLead",
    "AlarmNew", "RescheduleRemind", "DelegateRemind", "DelegateMail", "GroupMail", "SaveLayout",
    "ToolbarName", "AnniversaryPath", "PrintCalendar", "PrintLegend", "PrintNotes", "PrintNotesPercent",
    "PrintTopMargin", "PrintBottomMargin", "PrintLeftMargin", "PrintRightMargin", "PrintCropMarks",
    "PrintPaper", "PrintLandscape", "PrintUnits", "MergeAppoints", "MergeTasks", "MergeNotes", "MergeUsers",
    "MergePrecedence", "MergeTentative", "MergeDelegated", "MergeResched", "MergeComplete", "MergeCancelled",
    "MergeIncomplete", "MergeGroup", "MergeRepeating", "FontName", "FontSize", "TitleFontName",
    "TitleFontSize", "StatusFontName", "StatusFontSize", "SidePanelFontName", "SidePanelFontSize",
    "LegendFontName", "LegendFontSize", "TabbedFontName", "TabbedFontSize", "NotesFontName", "NotesFontSize",
    "LinkCompany", "LinkContact", "LinkAddress", "LinkPhone", "LinkFax", "Docking", "NetworkDiary",
    "LocalDiary", "NetworkLegend", "LocalLegend", "NetworkAnniversary", "LocalAnniversary", "NetworkToolbar",
    "LocalToolbar", "DockMergeLocal", "DockMergeNetwork", "WindowX", "WindowY", "WindowWidth", "WindowHeight",
    "WindowMaximised",
};

}  // namespace

// Compares the whole sequence of reads with kReads, then looks at the record that results when
// every value is a default.
TEST(PrefLoad, EmptyProfileReadsEveryKeyInOrderWithItsDefault) {
    FakeWorld w;
    auto rec = Load(w);
    std::vector<Call> reads;
    // Calls that are not profile reads are dropped first; the one for the user would shift every
    // later index by one against kReads.
    for (const Call& c : w.calls)
        if (c.op == 'S' || c.op == 'I') reads.push_back(c);
    // Must stop the test on a mismatch, because the loop below indexes kReads by the position in
    // reads.
    ASSERT_EQ(reads.size(), std::size(kReads));
    for (size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(kReads[i].key);
        EXPECT_EQ(reads[i].key, kReads[i].key) << "read " << i + 1;
        EXPECT_EQ(reads[i].op, kReads[i].size ? 'S' : 'I');
        EXPECT_EQ(reads[i].size, kReads[i].size);
        EXPECT_EQ(reads[i].value, kReads[i].def);
    }
    // The signed-in user is asked once, for the tool bar file's default.
    ASSERT_EQ(w.Keys('U').size(), 1u);
    // The count of one above guarantees that the search finds an entry. The very next call has to
    // be the ToolbarName read, as its default contains the login.
    auto user = std::find_if(w.calls.begin(), w.calls.end(), [](const Call& c) { return c.op == 'U'; });
    ASSERT_NE(user + 1, w.calls.end());
    EXPECT_EQ((user + 1)->key, "ToolbarName");

    EXPECT_STREQ(rec->DefaultDiary, "CORVANE");
    // None of these keys is stored, so each field ends up with the fallback diary name.
    for (const char* t : {rec->DefaultLegend, rec->LocalDiary, rec->NetworkDiary, rec->LocalLegend, rec->NetworkLegend})
        EXPECT_STREQ(t, "CORVANE");
    for (const char* t : {rec->AnniversaryPath, rec->LocalAnniversary, rec->NetworkAnniversary})
        EXPECT_STREQ(t, "CORVANE.ANN");
    EXPECT_STREQ(rec->ToolbarName, "C:\\WORK\\ANNA.ATB");
    // No key in kReads belongs to this field, so zero has to come from the load itself.
    EXPECT_EQ(rec->merge.MergeFrom, 0u);
    EXPECT_EQ(rec->merge.MergeAppoints, 1);
    EXPECT_EQ(rec->merge.MergePrecedence, 0);
    EXPECT_EQ(rec->SiestaStart, -1);
    EXPECT_EQ(rec->WindowWidth, 1016);
    EXPECT_EQ(rec->WindowHeight, 760);
}

// Stored values must pass on to the defaults of later keys. The one stored diary reappears as the
// legend and as the docking diaries and legends, the anniversary file as its network and local
// copies, and the tool bar file likewise.
TEST(PrefLoad, ComputedDefaultsFollowTheKeysReadBefore) {
    FakeWorld w;
    w.profile = {{"DefaultDiary", "D:\\CAL\\OFFICE"}, {"AnniversaryPath", "D:\\CAL\\HOLS.ANN"},
                 {"ToolbarName", "D:\\BARS\\TIME.ATB"}, {"NetworkLegend", "N:\\LEGEND"}};
    auto rec = Load(w);
    EXPECT_STREQ(rec->DefaultLegend, "D:\\CAL\\OFFICE");
    EXPECT_STREQ(rec->LocalDiary, "D:\\CAL\\OFFICE");
    EXPECT_STREQ(rec->NetworkDiary, "D:\\CAL\\OFFICE");
    EXPECT_STREQ(rec->LocalLegend, "D:\\CAL\\OFFICE");
    // This key has a value of its own, which wins over the derived default.
    EXPECT_STREQ(rec->NetworkLegend, "N:\\LEGEND");
    EXPECT_STREQ(rec->LocalAnniversary, "D:\\CAL\\HOLS.ANN");
    EXPECT_STREQ(rec->NetworkAnniversary, "D:\\CAL\\HOLS.ANN");
    EXPECT_STREQ(rec->LocalToolbar, "D:\\BARS\\TIME.ATB");
    // Looks at the default handed to the read, where the line above looks at the resulting field.
    EXPECT_EQ(w.Find('S', "NetworkToolbar")->value, "D:\\BARS\\TIME.ATB");
}

// The limit is 79 characters because the read has room for 80 with the terminating zero. A
// 70-character directory, a backslash and the 8 characters of ANNA.ATB make exactly 79 and are
// kept; one more letter makes 80 and the directory is dropped whole, not cut. A directory that
// already ends in a backslash gets no second one, so 71 + 8 is again 79.
TEST(PrefLoad, ToolbarDefaultIsTheCurrentDirectoryAndLoginWithin79Characters) {
    // Three characters for the drive and root plus 67 letters.
    const std::string dir70 = "C:\\" + std::string(67, 'D');  // 70 characters
    struct Case {
        std::string dir;
        // Without a value nobody is signed in, and the file name falls back to ZTIME.ATB.
        std::optional<std::string> user;
        std::string want;
    } cases[] = {
        {"C:\\WORK", "ANNA", "C:\\WORK\\ANNA.ATB"},
        {"C:\\", "ANNA", "C:\\ANNA.ATB"},
        {"C:\\WORK", std::nullopt, "C:\\WORK\\ZTIME.ATB"},
        {"", std::nullopt, "ZTIME.ATB"},
        {dir70, "ANNA", dir70 + "\\ANNA.ATB"},      // 79 characters: kept
        {dir70 + "X", "ANNA", "ANNA.ATB"},          // 80: the name alone
        {dir70 + "\\", "ANNA", dir70 + "\\ANNA.ATB"},
        {"C:\\" + std::string(200, 'L'), "BERNHARD", "BERNHARD.ATB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        FakeWorld w;
        w.user = c.user;
        PrefStartup s = Office();
        s.current_directory = c.dir;
        auto rec = Load(w, s);
        // The logged default is the uncut one, so a path that is too long would show here. The
        // field alone could hide it, since the fake shortens what it returns.
        EXPECT_EQ(w.Find('S', "ToolbarName")->value, c.want);
        EXPECT_EQ(rec->ToolbarName, c.want);
    }
}

// The record holds 16-bit signed fields, so a stored number wraps instead of being limited: 65537
// is 65536 + 1 and gives 1, 65535 gives -1, and 40000 - 65536 gives -25536. A negative number that
// fits, such as -2, comes through unchanged.
TEST(PrefLoad, NumbersKeepTheirLowSixteenBitsSigned) {
    FakeWorld w;
    w.profile = {{"AlarmLead", "65537"}, {"WorkDayStart", "65535"}, {"PrintTopMargin", "40000"},
                 {"WorkDayEnd", "-2"}};
    auto rec = Load(w);
    EXPECT_EQ(rec->AlarmLead, 1);
    EXPECT_EQ(rec->WorkDayStart, -1);
    EXPECT_EQ(rec->PrintTopMargin, -25536);
    EXPECT_EQ(rec->WorkDayEnd, -2);
}

// There are three kinds of correction. Intervals move to the nearer end of 1 to 480, so 600
// becomes 480 and -3 becomes 1. Tab and task colours and the notes percentage return to their
// defaults, so 101 percent becomes 10. The others go to 0 even where the default for a missing key
// is something else: DayColumns 5 gives 0, not 3, and LineColour 3 gives 0, not 1. Many cases come
// in pairs on both sides of a limit.
TEST(PrefLoad, ValuesOutsideTheirTablesAreCorrected) {
    struct Case {
        const char* key;
        const char* stored;
        int16_t want;
        // A pointer to member lets one loop check a different field of the record in each case.
        int16_t PrefRecord::*field;
    } cases[] = {
        {"Colour", "7", 0, &PrefRecord::Colour},          {"Colour", "-1", 0, &PrefRecord::Colour},
        {"Colour", "6", 6, &PrefRecord::Colour},          {"LineColour", "3", 0, &PrefRecord::LineColour},
        {"LineColour", "-1", 0, &PrefRecord::LineColour}, {"LineColour", "2", 2, &PrefRecord::LineColour},
        {"FontSize", "3", 0, &PrefRecord::FontSize},      {"FontSize", "-5", 0, &PrefRecord::FontSize},
        {"DayColumns", "5", 0, &PrefRecord::DayColumns},  {"DayColumns", "-1", 0, &PrefRecord::DayColumns},
        {"DayColumns", "4", 4, &PrefRecord::DayColumns},  {"FreeColumns", "5", 0, &PrefRecord::FreeColumns},
        {"FreeColumns", "-2", 0, &PrefRecord::FreeColumns},
        {"DayInterval", "0", 1, &PrefRecord::DayInterval}, {"DayInterval", "600", 480, &PrefRecord::DayInterval},
        {"DayInterval", "-3", 1, &PrefRecord::DayInterval}, {"DayInterval", "480", 480, &PrefRecord::DayInterval},
        {"FreeInterval", "481", 480, &PrefRecord::FreeInterval}, {"FreeInterval", "0", 1, &PrefRecord::FreeInterval},
        {"PrintPaper", "24", 0, &PrefRecord::PrintPaper}, {"PrintPaper", "-1", 0, &PrefRecord::PrintPaper},
        {"PrintPaper", "23", 23, &PrefRecord::PrintPaper},
        {"DailyTabColour", "16", 8, &PrefRecord::DailyTabColour},
        {"DailyTabColour", "-1", 8, &PrefRecord::DailyTabColour},
        {"PeopleTabColour", "15", 15, &PrefRecord::PeopleTabColour},
        {"FreeTabColour", "99", 8, &PrefRecord::FreeTabColour},
        {"TaskPastColour", "16", 12, &PrefRecord::TaskPastColour},
        {"TaskCurrentColour", "-1", 9, &PrefRecord::TaskCurrentColour},
        {"TaskFutureColour", "20", 2, &PrefRecord::TaskFutureColour},
        {"TabPosition", "4", 0, &PrefRecord::TabPosition}, {"TabPosition", "3", 3, &PrefRecord::TabPosition},
        {"DefaultView", "7", 0, &PrefRecord::DefaultView}, {"DefaultView", "-1", 0, &PrefRecord::DefaultView},
        {"DefaultView", "6", 6, &PrefRecord::DefaultView},
        {"YearFirstMonth", "12", 0, &PrefRecord::YearFirstMonth},
        {"YearFirstMonth", "11", 11, &PrefRecord::YearFirstMonth},
        {"PrintNotesPercent", "101", 10, &PrefRecord::PrintNotesPercent},
        {"PrintNotesPercent", "-1", 10, &PrefRecord::PrintNotesPercent},
        {"PrintNotesPercent", "100", 100, &PrefRecord::PrintNotesPercent},
        {"WeekStart", "9", 9, &PrefRecord::WeekStart},  // indexes no table: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.stored);
        FakeWorld w;
        // Just the one key is stored, so no other value can influence the result.
        w.profile[c.key] = c.stored;
        auto rec = Load(w);
        EXPECT_EQ((*rec).*c.field, c.want);
    }
}

// A window that is not maximised needs x and y of at least 0 and both sides of at least 384. One
// bad value replaces all four: with width 383 the good position (10, 20) is given up as well. If
// maximised, the same numbers are kept as stored. The last case sits exactly on the limits and is
// accepted.
TEST(PrefLoad, PlacementOffTheScreenOrTooSmallTakesTheDefaultUnlessMaximised) {
    struct Case {
        const char* max;
        const char* x;
        const char* y;
        const char* width;
        const char* height;
        // In the order x, y, width, height.
        int16_t want[4];
    } cases[] = {
        {"0", "10", "20", "383", "500", {4, 4, 1016, 760}},
        {"1", "10", "20", "383", "500", {10, 20, 383, 500}},
        {"0", "10", "20", "500", "383", {4, 4, 1016, 760}},
        {"0", "-1", "20", "800", "600", {4, 4, 1016, 760}},
        {"0", "10", "-1", "800", "600", {4, 4, 1016, 760}},
        {"0", "0", "0", "384", "384", {0, 0, 384, 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.x << " " << c.y << " " << c.width << " " << c.height);
        FakeWorld w;
        // SaveLayout is not stored and so defaults to 1; with 0 these five keys would not be read.
        w.profile = {{"WindowMaximised", c.max}, {"WindowX", c.x}, {"WindowY", c.y}, {"WindowWidth", c.width},
                     {"WindowHeight", c.height}};
        auto rec = Load(w);
        EXPECT_EQ(rec->WindowX, c.want[0]);
        EXPECT_EQ(rec->WindowY, c.want[1]);
        EXPECT_EQ(rec->WindowWidth, c.want[2]);
        EXPECT_EQ(rec->WindowHeight, c.want[3]);
    }
}

TEST(PrefLoad, WithoutSaveLayoutTheWindowKeysAreNotRead) {
    FakeWorld w;
    // The placement is one that would pass the checks and differs from the default throughout, so
    // any use of it would show in the fields below.
    w.profile = {{"SaveLayout", "0"}, {"WindowX", "100"}, {"WindowY", "100"}, {"WindowWidth", "900"},
                 {"WindowHeight", "700"}, {"WindowMaximised", "1"}};
    auto rec = Load(w);
    for (const char* key : {"WindowX", "WindowY", "WindowWidth", "WindowHeight", "WindowMaximised"})
        EXPECT_EQ(w.Find('I', key), nullptr) << key;
    // Exactly the five window keys are missing; every other read still takes place.
    EXPECT_EQ(w.Keys('I').size() + w.Keys('S').size(), std::size(kReads) - 5);
    EXPECT_EQ(rec->WindowX, 4);
    EXPECT_EQ(rec->WindowY, 4);
    EXPECT_EQ(rec->WindowWidth, 1016);
    EXPECT_EQ(rec->WindowHeight, 760);
    // The stored 1 is ignored along with the position.
    EXPECT_EQ(rec->WindowMaximised, 0);
}

// Starts from a record loaded with defaults, changes a few fields and saves into a fresh world, so
// that world's log and profile hold nothing but what PrefSave did.
TEST(PrefSave, WritesEveryKeyInOrderThenTheWindowAndFlushes) {
    FakeWorld load;
    auto rec = Load(load);
    // A negative number shows that the sign survives the writing.
    rec->WeekStart = -1;
    // The notes font is changed while the tabbed font, its neighbour in the writing order, keeps
    // Helv and 8, so a mix-up of the two pairs would be noticed.
    std::strcpy(rec->NotesFontName, "Arial");
    rec->NotesFontSize = 11;
    // The frame is given by its edges, while the profile stores sizes: 830 - 30 gives the width
    // 800 and 640 - 40 the height 600.
    FramePlace frame{30, 40, 830, 640, true};
    FakeWorld w;
    PrefSave(*rec, w, &frame);

    // One more than the table for the flush. The test has to stop here on a mismatch, as the loop
    // indexes calls by position.
    ASSERT_EQ(w.calls.size(), std::size(kWrites) + 1);
    for (size_t i = 0; i < std::size(kWrites); ++i) {
        SCOPED_TRACE(kWrites[i]);
        EXPECT_EQ(w.calls[i].key, kWrites[i]) << "write " << i + 1;
    }
    EXPECT_EQ(w.calls.back().op, 'F');
    EXPECT_EQ(w.profile["WeekStart"], "-1");
    EXPECT_EQ(w.profile["NotesFontName"], "Arial");
    EXPECT_EQ(w.profile["NotesFontSize"], "11");
    EXPECT_EQ(w.profile["TabbedFontName"], "Helv");
    EXPECT_EQ(w.profile["TabbedFontSize"], "8");
    EXPECT_EQ(w.profile["WindowX"], "30");
    EXPECT_EQ(w.profile["WindowY"], "40");
    EXPECT_EQ(w.profile["WindowWidth"], "800");
    EXPECT_EQ(w.profile["WindowHeight"], "600");
    EXPECT_EQ(w.profile["WindowMaximised"], "1");
    // A text key has to go through the string call, not the number call.
    EXPECT_EQ(w.Find('i', "DefaultDiary"), nullptr);
    EXPECT_EQ(w.Find('s', "DefaultDiary")->value, "CORVANE");
}

// Loads a filled profile, saves the record into an empty world and compares the two profiles key
// by key.
TEST(PrefSave, EveryKeyComesBackAsItWasStored) {
    // A distinct value for every key: a field shared by two keys or a key
    // written from another's field shows as a difference.
    FakeWorld first;
    int n = 0;
    for (const PrefKey& k : PrefKeys) {
        ++n;
        // Entries marked as layout are not stored, and the comparison at the end runs over the
        // stored keys, so it leaves them out. They still advance n, which keeps each value tied to
        // the place in PrefKeys.
        if (k.layout) continue;
        // The third key, if a number, stores "3" and the fourth "-4"; a text in fifth place stores
        // "T5". The alternating sign also tests negative numbers, and the values are small enough
        // to survive 16 bits.
        first.profile[k.key] = k.kind == PrefKind::kText ? "T" + std::to_string(n) : std::to_string(n % 2 ? n : -n);
    }
    // Values the checks would change keep their tables.
    for (const char* key : {"Colour", "LineColour", "FontSize", "DayColumns", "FreeColumns", "TabPosition",
                            "DefaultView", "YearFirstMonth", "PrintPaper"})
        first.profile[key] = "1";
    // The remainder lies between 0 and 12, so the value is between 3 and 15. That is below the 16
    // at which a colour is corrected and well within 100 percent.
    for (const char* key : {"DailyTabColour", "WeeklyTabColour", "MonthlyTabColour", "YearlyTabColour",
                            "TaskListTabColour", "FreeTabColour", "PeopleTabColour", "TaskPastColour",
                            "TaskCurrentColour", "TaskFutureColour", "PrintNotesPercent"})
        first.profile[key] = std::to_string(3 + first.profile.size() % 13);
    // Both intervals lie within 1 to 480 and differ from each other, so swapping the two fields
    // would be noticed.
    first.profile["DayInterval"] = "45";
    first.profile["FreeInterval"] = "15";
    // With 0, PrefSave would stop after this one key and nothing else would come back.
    first.profile["SaveOnExit"] = "1";
    first.profile["SaveLayout"] = "1";
    first.profile["PeopleViewOnlyGroup"] = "SALES";
    auto rec = Load(first);
    FakeWorld second;
    PrefSave(*rec, second, nullptr);
    // Indexing a missing key yields an empty string, so a key that was not written fails the
    // comparison too.
    for (const auto& [key, value] : first.profile) EXPECT_EQ(second.profile[key], value) << key;
}

// An empty tool bar or anniversary file name is skipped instead of being written as empty text,
// and SaveLayout 0 holds back the window keys.
TEST(PrefSave, EmptyFilesAndTheWindowWithoutSaveLayoutAreNotWritten) {
    FakeWorld load;
    auto rec = Load(load);
    rec->ToolbarName[0] = 0;
    rec->AnniversaryPath[0] = 0;
    rec->SaveLayout = 0;
    FakeWorld w;
    // A frame is passed on purpose, so the missing window keys can be due to SaveLayout alone.
    FramePlace frame{1, 2, 3, 4, false};
    PrefSave(*rec, w, &frame);
    for (const char* key : {"ToolbarName", "AnniversaryPath", "WindowX", "WindowY", "WindowWidth", "WindowHeight",
                            "WindowMaximised"})
        EXPECT_EQ(w.profile.count(key), 0u) << key;
    // The 7 are two file names and five window keys; the 1 is the flush.
    EXPECT_EQ(w.calls.size(), std::size(kWrites) - 7 + 1);
    // The docking copy was filled when the record was loaded and is a field of its own, so
    // emptying ToolbarName afterwards does not affect it.
    EXPECT_EQ(w.profile["LocalToolbar"], "C:\\WORK\\ANNA.ATB");
    EXPECT_EQ(w.calls.back().op, 'F');
}

// The switch itself must still be saved. If it were held back as well, turning it off would be
// forgotten and the next start would read the old value.
TEST(PrefSave, WithoutSaveOnExitOnlyThatKeyIsWrittenAndTheProfileFlushed) {
    FakeWorld load;
    auto rec = Load(load);
    rec->SaveOnExit = 0;
    FakeWorld w;
    PrefSave(*rec, w, nullptr);
    ASSERT_EQ(w.calls.size(), 2u);
    EXPECT_EQ(w.calls[0].op, 'i');
    EXPECT_EQ(w.calls[0].key, "SaveOnExit");
    EXPECT_EQ(w.calls[0].value, "0");
    EXPECT_EQ(w.calls[1].op, 'F');
}

// The folder and the name are joined by exactly one backslash, whether or not the folder ends in
// one, and an empty folder gives the bare name. The longest case is 79 + 8 = 87 characters, so the
// buffer needs at least 88 with the terminating zero.
TEST(PrefLinkStorePath, PostOfficeFolderAndCorvane) {
    struct Case {
        std::string folder, want;
    } cases[] = {
        {"", "CORVANE"},
        {"S:\\POSTOFF", "S:\\POSTOFF\\CORVANE"},
        {"S:\\POSTOFF\\", "S:\\POSTOFF\\CORVANE"},
        {std::string(79, 'P'), std::string(79, 'P') + "\\CORVANE"},
    };
    for (const Case& c : cases) {
        FakeWorld w;
        w.post_office = c.folder;
        char out[kPrefLinkStorePathSize];
        // Filling the buffer first makes a missing terminating zero visible, as the x characters
        // would then follow the path.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(PrefLinkStorePath(w, out), 1);
        EXPECT_EQ(std::string(out), c.want);
        // The post-office path is the only thing asked for; neither the profile nor the user is
        // consulted.
        ASSERT_EQ(w.calls.size(), 1u);
        EXPECT_EQ(w.calls[0].size, 80);
    }
}

// Windows colour values hold red in the lowest byte and blue in the third, so 0xC0FFFF is red 255,
// green 255, blue 192. A background index outside the table falls back to entry 0 with the second
// argument still respected, while the line and palette colours give 0, which is black.
TEST(PrefColours, TablesAndIndexesOutsideThem) {
    EXPECT_EQ(PrefBackgroundColour(0, 0), 0xC0FFFFu);  // (255,255,192)
    EXPECT_EQ(PrefBackgroundColour(3, 1), 0x7F7FFFu);  // (255,127,127)
    EXPECT_EQ(PrefBackgroundColour(6, 1), 0xC0C0C0u);
    EXPECT_EQ(PrefBackgroundColour(7, 0), PrefBackgroundColour(0, 0));
    // Compared with (0, 1) and not (0, 0), to show that just the first argument is replaced.
    EXPECT_EQ(PrefBackgroundColour(-1, 1), PrefBackgroundColour(0, 1));
    EXPECT_EQ(PrefLineColour(1), 0xFF0000u);  // blue
    EXPECT_EQ(PrefLineColour(2), 0x0000FFu);  // red
    EXPECT_EQ(PrefLineColour(3), 0u);
    EXPECT_EQ(PrefPaletteColour(12), 0x0000FFu);  // red
    EXPECT_EQ(PrefPaletteColour(9), 0xFF0000u);   // blue
    EXPECT_EQ(PrefPaletteColour(2), 0x007F00u);   // dark green
    // The palette ends at 15, the same limit that PrefLoad applies to the tab and task colours.
    EXPECT_EQ(PrefPaletteColour(16), 0u);
}
