// The item dialogs under the dialog driver: the appointment and task
// editors' time, length, unit, alarm, priority and read-only rules, the
// repeating editor's pages and refusals, the type list's drawing, and the
// types and holidays dialogs writing the calendar and the holidays file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "controls/cvnctl_time.h"
#include "platform/cvnappdb.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/tests/boxes.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/daynotes.h"
#include "timemgr/items/daynotes_win.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/holidays.h"
#include "timemgr/items/smalldlg_win.h"
#include "timemgr/items/typelist_win.h"
#include "timemgr/items/types_win.h"
#include "timemgr/settings/macroevents.h"

using namespace timemgr;
using testsupport::DialogControl;

namespace {

using itemtest::AnswerBoxes;
using itemtest::g_boxes;

// Installs itself as the macro event listener for as long as it lives and puts the previous one
// back, so logs have to nest if a test ever uses two. Declare it before the dialog runs, or the
// announcements are missed.
class EventLog : public MacroEventListener {
public:
    EventLog() : before_(MacroEvents().SetListener(this)) {}
    ~EventLog() override { MacroEvents().SetListener(before_); }
    bool EventAnnounced(const std::vector<uint8_t>& block) override {
        auto e = talk::ReadEvent(block);
        // A block that cannot be read is logged as 0 instead of being dropped, so a comparison
        // with the exact list of numbers fails on it.
        numbers.push_back(e ? e->event : 0);
        return true;
    }
    std::vector<uint32_t> numbers;

private:
    MacroEventListener* before_;
};

// The cast to a signed 16-bit value lets a field that answers 0xFFFF read as -1, the start value
// the items use for no time of day.
int16_t TimeOf(const DialogControl& d, int id) {
    return static_cast<int16_t>(SendMessageA(d.Item(id), TIME_GETTIME, 0, 0));
}

// A typed time: the field's value, then its notice as typing sends it.
void TypeTime(const DialogControl& d, int id, int minutes) {
    SendMessageA(d.Item(id), TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(minutes), 0));
    SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(d.Item(id)));
}

void ChooseListEntry(const DialogControl& d, int id, int index) {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE has to be sent by hand.
    // Without it the dialog would show the new entry but never act on it.
    SendMessageA(d.Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d.Item(id)));
}

// Reads one entry of a combo box or a list box. Neither message takes a buffer length, so entries
// must stay under 128 characters with their ending zero. An index with no entry leaves the text
// empty.
std::string ListText(HWND list, int index, bool combo) {
    char text[128] = "";
    SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// The frame registers the colour sample class; the type editor's template
// needs one to stand.
void RegisterSwatchStandIn() {
    WNDCLASSA wc = {};
    // A window class stays registered for the whole process, so from the second test on it is
    // already there and is left as it is.
    if (GetClassInfoA(GetModuleHandleA(nullptr), "Swatch", &wc)) return;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Swatch";
    RegisterClassA(&wc);
}

// Gives each test a new installation with ANNA signed in, an empty calendar and preferences of its
// own. Items() is global and is pointed at members of this fixture, so TearDown has to take those
// pointers out again before the members go.
class ItemDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        controls_ = LoadLibraryA("CVNCTL.DLL");
        ASSERT_NE(controls_, nullptr);
        ASSERT_TRUE(ItemsRegisterClasses(GetModuleHandleA(nullptr)));
        RegisterSwatchStandIn();
        // The collected message boxes are shared by all tests of the program. They are emptied
        // here so that a test can count its own from zero.
        g_boxes.clear();
        CvnMsgSetScript(AnswerBoxes, nullptr);
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        base_ = inst_.sharedDir() + "\\WORK";
        calendar_ = CREATE_APPOINT(base_.c_str(), "Work", "", "");
        ASSERT_NE(calendar_, 0u);
        prefs_ = PrefRecord{};
        // The path names a file that does not exist yet; the holidays code makes it on first use.
        // lstrcpynA cuts the path to the field and always ends it with a zero.
        lstrcpynA(prefs_.AnniversaryPath, (inst_.root() + "\\CORVANE.ANN").c_str(), sizeof prefs_.AnniversaryPath);
        Items().prefs = &prefs_;
        for (int i = 1; i < kTypeIconCount; ++i) icons_[i] = nullptr;
        // Slot 5 is the one icon with a bitmap, which is why the drawing test gives its type icon
        // 5. The fixture owns the bitmap and deletes it in TearDown.
        icons_[5] = LoadBitmapA(GetModuleHandleA(nullptr), "DollarBitmap");
        Items().typeIcons = icons_;
    }
    void TearDown() override {
        // The global pointers are cleared before the bitmap is deleted and the members are
        // destroyed, so nothing can reach them in between. TearDown also runs when SetUp stopped
        // at a failed ASSERT, hence the checks on the bitmap and the calendar.
        Items().typeIcons = nullptr;
        Items().prefs = nullptr;
        if (icons_[5]) DeleteObject(icons_[5]);
        if (calendar_) CLOSE_APPOINT(calendar_);
        CvnMsgSetScript(nullptr, nullptr);
        FreeLibrary(controls_);
    }
    // Stores type n in the calendar. The planner bits take the low byte of the switches and the
    // icon number the next one: planners 0x08 with icon 5 give 0x0508. It returns void because
    // ASSERT_TRUE can only be used in such a function.
    void SetType(int n, const char* text, COLORREF colour, uint8_t planners, uint8_t icon) {
        uint8_t t[cvnappdb::AppTypeRecord::kSize] = {};
        codec::put_text<cvnappdb::AppTypeRecord::Description>(t, text);
        codec::put<cvnappdb::AppTypeRecord::Colour>(t, colour);
        codec::put<cvnappdb::AppTypeRecord::Switches>(t, static_cast<uint32_t>(planners | (icon << 8)));
        ASSERT_TRUE(PUT_APPTYPE(calendar_, n, t));
    }

    HMODULE controls_ = nullptr;
    testsupport::Installation inst_;
    std::string base_;
    HAPPDB calendar_ = 0;
    PrefRecord prefs_{};
    HBITMAP icons_[kTypeIconCount] = {};
    testsupport::DialogDriver driver_;
};

}  // namespace

// Each field is changed once and the one that depends on it is read back. Choosing 90 from 540
// moves the end to 630; typing an end of 585 then makes the length 585 - 540 = 45. The block gets
// the last state when OK is clicked.
TEST_F(ItemDialogs, AppointmentKeepsStartLengthAndEndInStep) {
    AppEditBlock b;
    b.date = 740000;
    b.start = 540;
    b.length = 30;
    b.end = 570;
    b.text = "Budget";
    int16_t toAfterLength = 0;
    std::string lengthAfterTo;
    // The script is queued first, because AppEditorRun returns only after the dialog has closed.
    // What the script finds goes into locals, which are checked afterwards.
    driver_.Expect("Appointment", [&](DialogControl& d) {
        ChooseListEntry(d, 102, 3);  // 90
        toAfterLength = TimeOf(d, 104);
        TypeTime(d, 104, 9 * 60 + 45);
        lengthAfterTo = d.Text(102);
        d.Click(IDOK);
    });
    ASSERT_EQ(AppEditorRun(nullptr, calendar_, &b), 1);
    EXPECT_EQ(toAfterLength, 630);
    EXPECT_EQ(lengthAfterTo, "45");
    EXPECT_EQ(b.start, 540);
    EXPECT_EQ(b.length, 45);
    EXPECT_EQ(b.end, 585);
    EXPECT_EQ(b.text, "Budget");
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

// The limit is the start plus the length, not the end field. 1410 + 90 = 1500 lies past 1440 and
// is refused, while 1410 + 30 = 1440 ends exactly at midnight and is accepted, although the end
// field shows 23:59.
TEST_F(ItemDialogs, AnAppointmentPastMidnightIsRefusedWithAMessageNeverCut) {
    AppEditBlock b;
    b.date = 740000;
    b.start = 23 * 60 + 30;
    b.length = 30;
    b.end = 23 * 60 + 59;
    bool openAfterRefusal = false;
    driver_.Expect("Appointment", [&](DialogControl& d) {
        ChooseListEntry(d, 102, 3);  // 90 minutes at 11:30pm
        d.Click(IDOK);
        // Control 102 exists only while the dialog does, so finding it after the OK click proves
        // that the refusal left the editor open.
        openAfterRefusal = IsWindow(d.Item(102)) != 0;
        ChooseListEntry(d, 102, 1);  // 30: ends at midnight
        d.Click(IDOK);
    });
    ASSERT_EQ(AppEditorRun(nullptr, calendar_, &b), 1);
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("must end by midnight"), std::string::npos);
    EXPECT_EQ(b.start, 23 * 60 + 30);
    EXPECT_EQ(b.length, 30);
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

// The choices are the same lengths in both units, so the fourth one, 90 minutes, reads 1.50 here.
// Switching to minutes and back must leave 60 minutes as 1.00, and the typed 1,5 is stored as 90.
// The block holds minutes whatever unit is shown.
TEST_F(ItemDialogs, LengthsInHoursReadWithADecimalComma) {
    AppEditBlock b;
    b.start = 600;
    b.length = 60;
    b.end = 660;
    b.lengthUnit = 1;
    std::string choice, shownAfterSwitch;
    driver_.Expect("Appointment", [&](DialogControl& d) {
        choice = ListText(d.Item(102), 3, true);
        ChooseListEntry(d, 124, 0);  // to minutes and back
        ChooseListEntry(d, 124, 1);
        shownAfterSwitch = d.Text(102);
        d.SetText(102, "1,5");
        d.Click(IDOK);
    });
    ASSERT_EQ(AppEditorRun(nullptr, calendar_, &b), 1);
    EXPECT_EQ(choice, "1.50");
    EXPECT_EQ(shownAfterSwitch, "1.00");
    EXPECT_EQ(b.length, 90);
    EXPECT_EQ(b.lengthUnit, 1);
}

TEST_F(ItemDialogs, NoAlarmAtMidnightAndReadOnlyItemsCannotBeStored) {
    AppEditBlock b;
    b.start = 0;
    b.end = 30;
    b.length = 30;
    b.alarm = 1;
    b.readOnly = 1;
    // Each flag starts as the opposite of what is expected, so the test also fails if the script
    // never ran.
    bool alarmAtMidnight = true, alarmAtOne = false, leadAtOne = false, ok = true;
    driver_.Expect("Appointment", [&](DialogControl& d) {
        alarmAtMidnight = IsWindowEnabled(d.Item(105)) != 0;
        // The block comes with its alarm on. At start 0 the alarm box is still disabled; one
        // minute later both the box and the lead time are enabled. OK stays disabled throughout
        // because of readOnly, not because of the times.
        TypeTime(d, 101, 1);
        alarmAtOne = IsWindowEnabled(d.Item(105)) != 0;
        leadAtOne = IsWindowEnabled(d.Item(106)) != 0;
        ok = IsWindowEnabled(d.Item(IDOK)) != 0;
        d.Click(998);  // Help stays open
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(AppEditorRun(nullptr, calendar_, &b), 0);
    EXPECT_FALSE(alarmAtMidnight);
    EXPECT_TRUE(alarmAtOne);
    EXPECT_TRUE(leadAtOne);
    EXPECT_FALSE(ok);
    EXPECT_EQ(b.start, 0);  // Cancel keeps the block
}

TEST_F(ItemDialogs, TaskPriorityShowsOneHigherAndStoresBack) {
    TaskEditBlock b;
    b.commencement = 740000;
    b.completion = 740010;
    b.priority = 3;
    b.priorityLetters = 1;
    b.text = "Report";
    LRESULT shown = 0;
    driver_.Expect("Task", [&](DialogControl& d) {
        // The control is asked for its number, so the check does not depend on priorityLetters
        // being set. The stored 3 is shown as 4 and must come back as 3 when OK is clicked.
        shown = SendMessageA(d.Item(270), WM_USER + 3, 0, 0);
        d.Click(IDOK);
    });
    ASSERT_EQ(TaskEditorRun(nullptr, calendar_, &b), 1);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(b.priority, 3);
    EXPECT_EQ(b.completion, 740010u);
    EXPECT_EQ(b.text, "Report");
}

// A page is made when its kind is first chosen and keeps its contents after that. The test opens
// on the monthly page, types a day, goes to another kind and back, and expects the typed 15 to be
// there still and to be stored.
TEST_F(ItemDialogs, RepeatingEditorOpensOnTheKindAndKeepsEveryPage) {
    RepeatEditBlock b;
    b.kind = kRuleMonthly;
    b.monthlyDay = 10;
    b.start = 540;
    b.length = 60;
    b.end = 600;
    bool monthlyShown = false, dailyMade = true;
    std::string dayAfterSwitch;
    driver_.Expect("Repeating Appointment", [&](DialogControl& d) {
        testsupport::PumpMessages();  // the posted page request
        // The page's own style bit is read, since IsWindowVisible would also depend on the windows
        // above it. Before the messages are pumped the page does not exist yet and the item would
        // be null.
        monthlyShown = d.Item(506) && (GetWindowLongA(d.Item(506), GWL_STYLE) & WS_VISIBLE);
        dailyMade = d.Item(501) != nullptr;
        d.SetText(506, "15");
        // CheckRadioButton only moves the mark; the click that follows is what makes the editor
        // change pages.
        CheckRadioButton(d.hwnd(), 170, 173, 171);
        d.Click(171);
        CheckRadioButton(d.hwnd(), 170, 173, 172);
        d.Click(172);
        dayAfterSwitch = d.Text(506);
        d.Click(IDOK);
    });
    ASSERT_EQ(RepeatEditorRun(nullptr, calendar_, &b), 1);
    EXPECT_TRUE(monthlyShown);
    EXPECT_FALSE(dailyMade);
    EXPECT_EQ(dayAfterSwitch, "15");
    EXPECT_EQ(b.kind, kRuleMonthly);
    EXPECT_EQ(b.monthlyDay, 15);
}

// Both refusals must leave the dialog open and the caller's block alone. The first is 30 February,
// the second a count of 0 for a rule that ends after a number of times. Cancel then returns 0 with
// the old day and month.
TEST_F(ItemDialogs, RepeatRulesThatCannotHappenAreRefusedAndNothingIsWritten) {
    RepeatEditBlock b;
    b.kind = kRuleYearly;
    b.yearlyDay = 1;
    b.yearlyMonth = kMonthJanuary;
    driver_.Expect("Repeating Appointment", [&](DialogControl& d) {
        testsupport::PumpMessages();
        d.SetText(512, "30");
        ChooseListEntry(d, 515, 3);  // February
        d.Click(IDOK);                // refused: still open
        // The day is put right first, so that the second refusal can only come from the count.
        d.SetText(512, "1");
        d.SetCheck(132, false);
        d.SetCheck(130, true);
        d.SetText(133, "0");
        d.Click(IDOK);  // refused again
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(RepeatEditorRun(nullptr, calendar_, &b), 0);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_NE(g_boxes[0].find("month does not have"), std::string::npos);
    EXPECT_NE(g_boxes[1].find("For the next:"), std::string::npos);
    EXPECT_EQ(b.yearlyDay, 1);
    EXPECT_EQ(b.yearlyMonth, kMonthJanuary);
}

// Draws the same entry plain and selected and compares pixels. The swatch at x 9 keeps its colour,
// the background at x 2 turns from white to black, and each pixel of the 16 by 16 icon area must
// be the exact inverse.
TEST_F(ItemDialogs, TypeListDrawsTheSwatchAndInvertsTheIconWhenSelected) {
    SetType(1, "Money", RGB(200, 0, 0), 0x08, 5);
    ASSERT_NE(icons_[5], nullptr);
    testsupport::Canvas plain(100, 16), chosen(100, 16);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = 1;
    item.itemData = 1;
    item.rcItem = {0, 0, 100, 16};
    item.hDC = plain.dc();
    TypeListDraw(calendar_, &item);
    item.hDC = chosen.dc();
    item.itemState = ODS_SELECTED;
    TypeListDraw(calendar_, &item);
    EXPECT_EQ(plain.Pixel(9, 8), RGB(200, 0, 0));
    EXPECT_EQ(chosen.Pixel(9, 8), RGB(200, 0, 0));
    EXPECT_EQ(plain.Pixel(2, 8), RGB(255, 255, 255));
    EXPECT_EQ(chosen.Pixel(2, 8), RGB(0, 0, 0));
    int inverted = 0, icon = 0;
    for (int x = 20; x < 36; ++x)
        for (int y = 0; y < 16; ++y) {
            const COLORREF a = plain.Pixel(x, y), b = chosen.Pixel(x, y);
            // Without this count the test would pass with no icon drawn at all, because a white
            // background inverted to black also matches.
            if (a != RGB(255, 255, 255)) ++icon;
            // Inverting sets the unused top byte of the COLORREF as well, so it is masked off
            // before comparing.
            if (b == (~a & 0xFFFFFF)) ++inverted;
        }
    EXPECT_GT(icon, 0);
    EXPECT_EQ(inverted, 16 * 16);
}

// Bit 0x01 counts as daily when read, but the editor writes 0x08 for it. The stored 0x05 with icon
// 0 therefore becomes 0x0C with icon 7, or 0x070C. The 47 characters typed are cut to the 39 the
// record keeps, and the colour is untouched.
TEST_F(ItemDialogs, TypesAreEditedAndStoredWithTheDailyBit) {
    SetType(2, "Travel", RGB(0, 0, 200), 0x01 | 0x04, 0);
    EventLog events;
    bool dailyChecked = false;
    driver_.Expect("Appointment types", [&](DialogControl& d) {
        SendMessageA(d.Item(160), LB_SETCURSEL, 2, 0);
        // This click opens the editor on top of the list, so the second script runs before the
        // click returns. Both scripts must be queued before AppTypesDialog is called.
        d.Click(161);
        d.Click(IDOK);
    });
    driver_.Expect("Edit Appointment Type", [&](DialogControl& d) {
        dailyChecked = d.IsChecked(170);
        d.SetText(153, "Travel abroad, with a description of forty-five");
        SendMessageA(d.Item(175), LB_SETCURSEL, 7, 0);
        d.Click(IDOK);
    });
    AppTypesDialog(nullptr, calendar_);
    EXPECT_TRUE(dailyChecked);
    uint8_t t[cvnappdb::AppTypeRecord::kSize] = {};
    ASSERT_TRUE(GET_APPTYPE(calendar_, 2, t));
    EXPECT_EQ(codec::get_text<cvnappdb::AppTypeRecord::Description>(t), "Travel abroad, with a description of fo");
    EXPECT_EQ(codec::get<cvnappdb::AppTypeRecord::Switches>(t), 0x08u | 0x04u | (7u << 8));
    EXPECT_EQ(codec::get<cvnappdb::AppTypeRecord::Colour>(t), RGB(0, 0, 200));
    EXPECT_EQ(events.numbers, std::vector<uint32_t>{1119});
    // Another number than 0-15 opens the list instead.
    driver_.ExpectClick("Appointment types", IDOK);
    AppEditTypeDialog(nullptr, calendar_, 16);
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

TEST_F(ItemDialogs, HolidaysAreEditedIntoTheFile) {
    EventLog events;
    std::string line;
    int februaryDays = 0;
    driver_.Expect("National Holidays", [&](DialogControl& d) {
        ChooseListEntry(d, 181, 1);
        // February always lists 29 days, whatever the year. Row 28 is therefore the 29th, as rows
        // count from zero.
        februaryDays = static_cast<int>(SendMessageA(d.Item(180), LB_GETCOUNT, 0, 0));
        SendMessageA(d.Item(180), LB_SETCURSEL, 28, 0);
        d.Click(161);
        // Read after the editor has closed and before OK in the list, so it shows that the row is
        // redrawn at once.
        line = ListText(d.Item(180), 28, false);
        d.Click(IDOK);
    });
    std::string title;
    driver_.Expect("Edit National Holiday", [&](DialogControl& d) {
        title = d.Text(182);
        d.SetText(153, "Leap day");
        d.Click(IDOK);
    });
    AnniHolidaysDialog(nullptr);
    EXPECT_EQ(februaryDays, 29);
    EXPECT_EQ(title, "29 February");
    EXPECT_EQ(line, "29\tLeap day");
    const std::vector<uint8_t> bytes = testsupport::Installation::ReadFileBytes(prefs_.AnniversaryPath);
    ASSERT_EQ(bytes.size(), kAnniFileSize);
    // Day and month are stored from zero, so 29 February is 0x1C and 1, and the text starts six
    // bytes into the record. The record's place is 18 + 1457 + 28 x 47 = 2791.
    const uint8_t want[] = {0x1C, 0, 0x01, 0, 0, 0, 'L', 'e', 'a', 'p', ' ', 'd', 'a', 'y', 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2791, bytes.begin() + 2791 + sizeof want),
              std::vector<uint8_t>(want, want + sizeof want));
    EXPECT_EQ(events.numbers, std::vector<uint32_t>{1121});
}

TEST_F(ItemDialogs, AHolidayThatCannotBeWrittenIsSaidAndTheFileKept) {
    AnniRecord r{};
    // Reading an empty day gives 0 but makes the file, which must exist for OPEN_EXISTING below
    // and for the copy of its bytes.
    ASSERT_EQ(AnniReadDay(prefs_.AnniversaryPath, 1, 1, &r), 0u);  // made
    const std::vector<uint8_t> before = testsupport::Installation::ReadFileBytes(prefs_.AnniversaryPath);
    // While this handle is open others may read the file but not write it, so the dialog can list
    // the days and fails only when it stores one.
    HANDLE held = CreateFileA(prefs_.AnniversaryPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    driver_.Expect("National Holidays", [&](DialogControl& d) {
        SendMessageA(d.Item(180), LB_SETCURSEL, 0, 0);
        d.Click(161);
        d.Click(IDOK);
    });
    driver_.Expect("Edit National Holiday", [&](DialogControl& d) {
        d.SetText(153, "New Year");
        d.Click(IDOK);  // refused: stays open
        d.Click(IDCANCEL);
    });
    AnniHolidaysDialog(nullptr);
    CloseHandle(held);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Unable to write the holidays file"), std::string::npos);
    EXPECT_EQ(testsupport::Installation::ReadFileBytes(prefs_.AnniversaryPath), before);
}

namespace {

constexpr uint32_t kNotesDay = 740123;

// Names a fixed day when the notes code asks for one, so saving and loading through this window
// both use kNotesDay. Other messages get the default handling.
LRESULT CALLBACK NotesStandIn(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kNotesGetDay) return kNotesDay;
    return DefWindowProcA(w, msg, wParam, lParam);
}

}  // namespace

TEST_F(ItemDialogs, NotesWindowTextIsSavedAsTheDaysNotes) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NotesStandIn;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NotesStandIn";
    RegisterClassA(&wc);
    HWND notes = CreateWindowExA(0, "NotesStandIn", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(notes, nullptr);
    CalDayNotesSetText(notes, "Dentist");
    CalDayNotesAppend(notes, " at four");
    ASSERT_TRUE(CalDayNotesSave(calendar_, notes, "ANNA"));
    // The window is emptied so that the text found after loading can only have come from the
    // calendar. DayNotesLoad then reads the same record without the window.
    CalDayNotesClear(notes);
    EXPECT_EQ(CalDayNotesGetText(notes), "");
    CalDayNotesLoad(calendar_, notes, "ANNA");
    EXPECT_EQ(CalDayNotesGetText(notes), "Dentist at four");
    EXPECT_EQ(DayNotesLoad(calendar_, "ANNA", kNotesDay), "Dentist at four");
    // Appending stops at the block.
    CalDayNotesSetText(notes, std::string(29990, 'x'));
    // 29990 + 40 would be 30030 characters. Only nine of the new ones are taken, which leaves
    // 29999.
    CalDayNotesAppend(notes, std::string(40, 'y'));
    EXPECT_EQ(CalDayNotesGetText(notes).size(), 29999u);
    // Without a notes window nothing happens.
    EXPECT_TRUE(CalDayNotesSave(calendar_, nullptr, "ANNA"));
    EXPECT_EQ(CalDayNotesGetText(nullptr), "");
    DestroyWindow(notes);
}

TEST_F(ItemDialogs, AnotherUserWithAPasswordMustGiveIt) {
    inst_.AddUser("BOB", "Bob Carr", testsupport::AllRights(), "secret");
    inst_.AddUser("CARL", "Carl Dunn", testsupport::AllRights());
    ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);  // signs ANNA in
    std::vector<std::string> listed;
    auto choose = [&](const char* fullName) {
        // fullName is copied, since it is a parameter of the outer lambda and is gone when the
        // script runs. The list of names is held by reference so that the test can look at it
        // afterwards.
        return [&, fullName](DialogControl& d) {
            HWND list = d.Item(503);
            listed.clear();
            for (int i = 0; i < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i)
                listed.push_back(ListText(list, i, false));
            // Starting at -1 searches from the first row. The match is on the beginning of the
            // entry, so no test user's name may begin with another's.
            SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(fullName));
            d.Click(IDOK);
        };
    };
    auto typePassword = [](const char* typed, int times) {
        return [typed, times](DialogControl& d) {
            // The password dialog can close before all tries are used, so its window is checked
            // before each one.
            for (int i = 0; i < times && IsWindow(d.hwnd()); ++i) {
                d.SetText(1301, typed);
                d.Click(IDOK);
            }
        };
    };
    // A wrong answer keeps the shown user.
    driver_.Expect("Select User", choose("Bob Carr"));
    driver_.Expect("Enter password", typePassword("wrong", 3));
    EXPECT_EQ(ViewSelectUserDialog(nullptr, "ANNA"), "ANNA");
    EXPECT_EQ(listed, (std::vector<std::string>{"Bob Carr", "Carl Dunn"}));  // never oneself
    // The right one shows the user.
    driver_.Expect("Select User", choose("Bob Carr"));
    driver_.Expect("Enter password", typePassword("secret", 1));
    EXPECT_EQ(ViewSelectUserDialog(nullptr, "ANNA"), "BOB");
    // A user without a password, the shown user again and oneself never ask.
    driver_.Expect("Select User", choose("Carl Dunn"));
    EXPECT_EQ(ViewSelectUserDialog(nullptr, "ANNA"), "CARL");
    driver_.Expect("Select User", choose("Bob Carr"));
    // BOB has a password, but he is already the shown user. No password script is queued here, so
    // being asked would count as an unexpected dialog.
    EXPECT_EQ(ViewSelectUserDialog(nullptr, "BOB"), "BOB");
    driver_.ExpectClick("Select User", 501);
    EXPECT_EQ(ViewSelectUserDialog(nullptr, "BOB"), "ANNA");
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
    // Nothing left in the queue means that each expected dialog did appear, the password ones
    // included.
    EXPECT_EQ(driver_.PendingScripts(), 0u);
    DESTROYWORLD(nullptr);
}

// The argument must go into the message as plain text, never as a format of its own, or the %s and
// %d in a path would be read as fields. The second message would have 34 + 400 characters and is
// cut to 255.
TEST_F(ItemDialogs, ErrorTextsKeepPercentSignsOfTheirArgumentsAndStayShort) {
    FrameReportError(2963, "C:\\100%s\\%d.ANN");
    FrameReportError(2963, std::string(400, 'z').c_str());
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], "Unable to write the holidays file C:\\100%s\\%d.ANN");
    EXPECT_EQ(g_boxes[1].size(), 255u);
}
