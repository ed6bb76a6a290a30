// The time manager's settings record, PrefRecord, and its profile keys.
//
// Every setting lives in one record that PrefLoad fills from the profile
// section "Time Manager" at start-up and PrefSave writes back at exit.
// The record exists only inside the program: a struct with one field per
// key, named by its key, and the merge options as the sub-struct that the
// calendar merges take whole. The stored form is the profile, key by key.
//
// One descriptor table (PrefKeys) gives each key its kind, field, default
// and its places in the order of reading and the order of writing; both
// PrefLoad and PrefSave run from it.
//
// Loading, in the reading order:
//   - texts are read with size 80 (PeopleViewOnlyGroup with 9), so a text
//     holds at most 79 characters; numbers are read as 32-bit values and
//     keep their low 16 bits, signed;
//   - computed defaults come from fields read earlier (DefaultLegend from
//     DefaultDiary, the Local and Network pairs from DefaultDiary,
//     DefaultLegend, AnniversaryPath and ToolbarName); ToolbarName's own
//     default is <current directory>\<login name or ZTIME>.ATB, or the
//     login name and ".ATB" alone when that would pass 79 characters;
//   - the five window keys are read only when SaveLayout is set, and
//     otherwise take their defaults (left 4, top 4, the full-screen client
//     area less 8, not maximised);
//   - a value that indexes a table and lies outside it reads as its default
//     (PrintPaper, the tab and task colours, TabPosition, DefaultView,
//     YearFirstMonth, PrintNotesPercent);
//   - then the checks: a placement that is not maximised and narrower or
//     lower than 384 or off the screen's top or left edge takes the default
//     placement; Colour, LineColour, FontSize, DayColumns and FreeColumns
//     outside their tables become 0; DayInterval and FreeInterval are held
//     to 1..480.
// Saving: SaveOnExit first and always; with SaveOnExit set, every other key
// in the writing order (numbers sign-extended; an empty ToolbarName or
// AnniversaryPath is not written; the window keys last, from the frame's
// place, and only with SaveLayout); then the profile is flushed, in every
// case.
//
// The profile and the signed-in user are reached only through the world
// library's calls, which PrefWorld stands for; the program's adapter
// (world_win.cpp) makes those calls, tests put a fake in its place.
// Window-free: built natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace timemgr {

inline constexpr char kPrefSection[] = "Time Manager";

// The merge options: the day items are merged from (0: every date; no
// profile key backs it and the record keeps 0), then the switches.
struct MergeOptions {
    uint32_t MergeFrom;
    int16_t MergeAppoints;
    int16_t MergeTasks;
    int16_t MergeNotes;
    int16_t MergeUsers;
    int16_t MergeTentative;
    int16_t MergeDelegated;
    int16_t MergeResched;
    int16_t MergeComplete;
    int16_t MergeCancelled;
    int16_t MergeIncomplete;
    int16_t MergeGroup;
    int16_t MergeRepeating;
    int16_t MergePrecedence;
};

// View kinds, the values of DefaultView.
enum ViewKind : int16_t {
    kViewWeekly = 0, kViewMonthly = 1, kViewYearly = 2, kViewTaskList = 3, kViewFreeTime = 4,
    kViewDaily = 5, kViewPeople = 6,
};

struct PrefRecord {
    // General, display and tabs.
    char DefaultDiary[100];
    int16_t WeekStart;
    int16_t WorkWeekStart;
    int16_t WorkWeekEnd;
    int16_t WorkDayStart;
    int16_t WorkDayEnd;
    int16_t SiestaStart;
    int16_t SiestaEnd;
    int16_t Colour;
    int16_t LineColour;
    int16_t Toolbar;
    char ToolbarName[81];
    int16_t Tabs;
    int16_t TabPosition;
    int16_t DailyTabColour;
    int16_t WeeklyTabColour;
    int16_t MonthlyTabColour;
    int16_t YearlyTabColour;
    int16_t TaskListTabColour;
    int16_t FreeTabColour;
    int16_t PeopleTabColour;
    int16_t DailyTabText;
    int16_t WeeklyTabText;
    int16_t MonthlyTabText;
    int16_t YearlyTabText;
    int16_t TaskListTabText;
    int16_t FreeTabText;
    int16_t PeopleTabText;
    // The views: side panel, notes pane, filters, columns and intervals.
    int16_t DaySidePanel;
    int16_t DayNotes;
    int16_t DayViewDelegated;
    int16_t DayViewCancelled;
    int16_t DayViewComplete;
    int16_t DayViewIncomplete;
    int16_t DayViewGroup;
    int16_t DayViewRepeating;
    int16_t DayColumns;
    int16_t DayInterval;
    int16_t WeekSidePanel;
    int16_t WeekNotes;
    int16_t WeekViewDelegated;
    int16_t WeekViewCancelled;
    int16_t WeekViewComplete;
    int16_t WeekViewIncomplete;
    int16_t WeekViewGroup;
    int16_t WeekViewRepeating;
    int16_t MonthSidePanel;
    int16_t MonthNotes;
    int16_t MonthViewDelegated;
    int16_t MonthViewCancelled;
    int16_t MonthViewComplete;
    int16_t MonthViewIncomplete;
    int16_t MonthViewGroup;
    int16_t MonthViewRepeating;
    int16_t YearFirstMonth;
    int16_t YearSidePanel;
    int16_t YearNotes;
    int16_t YearViewDelegated;
    int16_t YearViewCancelled;
    int16_t YearViewComplete;
    int16_t YearViewIncomplete;
    int16_t YearViewGroup;
    int16_t YearViewRepeating;
    int16_t FreeColumns;
    int16_t FreeInterval;
    int16_t FreeSidePanel;
    int16_t FreeNotes;
    int16_t FreeViewDelegated;
    int16_t FreeViewCancelled;
    int16_t FreeViewComplete;
    int16_t FreeViewIncomplete;
    int16_t FreeViewGroup;
    int16_t FreeViewRepeating;
    int16_t PeopleViewUsers;
    char PeopleViewOnlyGroup[9];
    int16_t PeopleSidePanel;
    int16_t PeopleNotes;
    int16_t PeopleViewDelegated;
    int16_t PeopleViewCancelled;
    int16_t PeopleViewComplete;
    int16_t PeopleViewIncomplete;
    int16_t PeopleViewGroup;
    int16_t PeopleViewRepeating;
    // The task list.
    int16_t TaskRestrictOld;
    int16_t TaskOldDays;
    int16_t TaskRestrictNew;
    int16_t TaskNewDays;
    int16_t TaskSidePanel;
    int16_t TaskNotes;
    int16_t TaskViewDelegated;
    int16_t TaskViewCancelled;
    int16_t TaskViewComplete;
    int16_t TaskViewIncomplete;
    int16_t TaskSortedBy;
    int16_t TaskPriorityFormat;
    int16_t TaskViewGroup;
    int16_t TaskPastColour;
    int16_t TaskCurrentColour;
    int16_t TaskFutureColour;
    // Editing, saving and the frame's place.
    int16_t AlarmLead;
    int16_t AlarmNew;
    int16_t RescheduleRemind;
    int16_t DelegateRemind;
    int16_t DelegateMail;
    int16_t GroupMail;
    int16_t SaveOnExit;
    int16_t SaveLayout;
    int16_t WindowX;
    int16_t WindowY;
    int16_t WindowWidth;
    int16_t WindowHeight;
    int16_t WindowMaximised;
    // Holidays and printing.
    char AnniversaryPath[81];
    int16_t PrintCalendar;
    int16_t PrintLegend;
    int16_t PrintNotes;
    int16_t PrintNotesPercent;
    int16_t PrintTopMargin;
    int16_t PrintBottomMargin;
    int16_t PrintLeftMargin;
    int16_t PrintRightMargin;
    int16_t PrintCropMarks;
    int16_t PrintPaper;
    int16_t PrintLandscape;
    int16_t PrintUnits;
    MergeOptions merge;  // the block the calendar merges take whole
    // Display, calendars, editing and contact links.
    int16_t ShowWeekNumbers;
    int16_t DefaultView;
    char DefaultLegend[81];
    int16_t DefaultDuration;
    int16_t DefaultUnits;
    int16_t CheckConflicting;
    int16_t LinkCompany;
    int16_t LinkContact;
    int16_t LinkAddress;
    int16_t LinkPhone;
    int16_t LinkFax;
    // Fonts.
    char FontName[81];
    int16_t FontSize;
    char TitleFontName[81];
    int16_t TitleFontSize;
    char StatusFontName[81];
    int16_t StatusFontSize;
    char SidePanelFontName[81];
    int16_t SidePanelFontSize;
    char LegendFontName[81];
    int16_t LegendFontSize;
    char TabbedFontName[81];
    int16_t TabbedFontSize;
    char NotesFontName[81];
    int16_t NotesFontSize;
    // Docking.
    int16_t Docking;
    char LocalDiary[100];
    char NetworkDiary[100];
    char LocalToolbar[81];
    char NetworkToolbar[81];
    char LocalAnniversary[81];
    char NetworkAnniversary[81];
    char LocalLegend[81];
    char NetworkLegend[81];
    int16_t DockMergeLocal;
    int16_t DockMergeNetwork;
};

// The world library's calls that the settings make.
class PrefWorld {
public:
    virtual ~PrefWorld() = default;
    // GETCVNPROFILESTRING: the stored text or def, cut to size - 1.
    virtual std::string GetProfileString(const char* section, const char* key, const char* def, int size) = 0;
    // GETCVNPROFILEINT.
    virtual int32_t GetProfileInt(const char* section, const char* key, int32_t def) = 0;
    // WRITECVNPROFILESTRING; three null pointers flush the profile.
    virtual void WriteProfileString(const char* section, const char* key, const char* value) = 0;
    // WRITECVNPROFILEINT.
    virtual void WriteProfileInt(const char* section, const char* key, int32_t value) = 0;
    // GETUSER: the signed-in user's login name; false when nobody is.
    virtual bool GetUser(std::string* login) = 0;
    // GETCVNPOSTOFFICEPATH with a buffer of size bytes ("" when unknown).
    virtual std::string GetPostOfficePath(int size) = 0;
};

// What loading needs of the system besides the profile.
struct PrefStartup {
    std::string current_directory;  // of the current drive
    int screen_width = 640;         // the full-screen client area
    int screen_height = 480;
};

// The frame window's place when the settings are saved.
struct FramePlace {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool maximised = false;
};

// A new record filled from the profile; null when it cannot be allocated.
std::unique_ptr<PrefRecord> PrefLoad(PrefWorld& world, const PrefStartup& startup);
// Writes the record back; frame is the frame's place (null: the record's
// own window fields).
void PrefSave(const PrefRecord& rec, PrefWorld& world, const FramePlace* frame);

// Placement defaults of a screen: left 4, top 4, full size less 8.
void PrefDefaultPlacement(const PrefStartup& startup, PrefRecord& rec);

// The link store shared with the contact program: the post-office folder
// (at most 79 characters), a backslash, "CORVANE". out holds 88 bytes;
// returns 1.
int PrefLinkStorePath(PrefWorld& world, char* out);
inline constexpr size_t kPrefLinkStorePathSize = 88;

// The colour tables (COLORREF, 0x00BBGGRR). Indexes outside a table give
// its entry 0.
inline constexpr int kPrefBackgrounds = 7;
inline constexpr int kPrefLineColours = 3;
inline constexpr int kPrefPaletteSize = 16;
extern const uint32_t PrefBackgroundColours[kPrefBackgrounds][2];  // light, dark
extern const uint32_t PrefLineColours[kPrefLineColours];
extern const uint32_t PrefPalette[kPrefPaletteSize];
uint32_t PrefBackgroundColour(int colour, int dark);
uint32_t PrefLineColour(int line_colour);
uint32_t PrefPaletteColour(int index);

// The descriptor table, for readers that walk every key.
enum class PrefKind : uint8_t { kNumber, kText };
enum class PrefFrom : uint8_t {
    kFixed,     // the literal default
    kSameAs,    // the value of another key read earlier
    kToolbar,   // the composed tool bar file
    kLeft, kTop, kWidth, kHeight,  // the default placement
};
struct PrefKey {
    const char* key;
    PrefKind kind;
    size_t offset;          // of the field in PrefRecord
    size_t width;           // bytes of a text field
    int16_t number;         // default of a number
    const char* text;       // default of a text; kSameAs: the key it copies
    PrefFrom from;
    uint8_t read;           // place in the reading order, from 1
    uint8_t written;        // place in the writing order, from 1
    bool ranged;            // outside low..high reads as the default
    int16_t low, high;
    bool layout;            // a window key: only with SaveLayout
    bool skip_empty;        // not written when empty
};
inline constexpr size_t kPrefKeyCount = 174;
extern const PrefKey PrefKeys[kPrefKeyCount];

}  // namespace timemgr
