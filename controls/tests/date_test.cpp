/*
 * Exercises the date control as its parent sees it: a composite window holding an entry field and
 * a drop-down button. Messages sent to the outer window act on the field, and the field's notices
 * go up to the parent under the outer control's id but with the field's handle. The fixture fixes
 * the international settings, activates the parent and discards creation traffic before a test
 * starts. Dates are compared as day numbers, so adding 1 or 7 moves by a day or a week.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/cvnctl.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 410;
constexpr int kWidth = 180, kHeight = 26;

// The id is the outer control's, yet lParam is the inner field's handle. A parent that compares
// lParam with the date control would not match it.
Expected Changed(HWND field) { return Expected::Command(kId, DATEN_CHANGED, reinterpret_cast<LPARAM>(field)); }

class DateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        // Default settings make typed dates independent of the machine; a test below types the
        // month first.
        CVNINTL intl;
        DEFAULTINTLSETTINGS(&intl);
        SETINTLSETTINGS(&intl);
        ShowWindow(parent_.hwnd(), SW_SHOW);
        SetForegroundWindow(parent_.hwnd());
        // Focus tests need an active parent, since keyboard focus belongs to the active window's
        // tree.
        SetActiveWindow(parent_.hwnd());
        date_ = parent_.CreateChild(DATE_CLASS, "", WS_TABSTOP, 10, 10, kWidth, kHeight, kId);
        ASSERT_NE(date_, nullptr);
        // Created after the date control, so it is the next tab stop and shows where Tab went.
        next_ = parent_.CreateChild("EDIT", "", WS_TABSTOP, 10, 50, 100, 20, 411);
        field_ = GetDlgItem(date_, DATE_FIELD_ID);
        ASSERT_NE(field_, nullptr);
        // Delivers what creation left in the queue before the record is cleared; otherwise it
        // could turn up in a test's notices.
        testsupport::PumpMessages();
        parent_.Clear();
    }
    void TearDown() override { SETINTLSETTINGS(nullptr); }

    // Window rectangles are in screen coordinates. Mapping both corners as two points turns them
    // into the date control's client coordinates.
    RECT ChildRect(int id) const {
        RECT r;
        GetWindowRect(GetDlgItem(date_, id), &r);
        MapWindowPoints(nullptr, date_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Runs the queue as a dialog would, so that Tab moves the focus.
    void PumpAsDialog() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message the dialog handling has consumed must not be dispatched a second time.
            if (!IsDialogMessageA(parent_.hwnd(), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    // Uses EXPECT because ASSERT cannot leave a function that returns a value. Callers therefore
    // check the handle themselves. FindWindowA looks at top-level windows, so the calendar must be
    // one.
    HWND OpenCalendar() {
        EXPECT_EQ(SendMessageA(date_, DATE_OPENCALENDAR, 0, 0), 0);
        HWND cal = FindWindowA(CALENDAR_CLASS, nullptr);
        EXPECT_NE(cal, nullptr);
        return cal;
    }
    LRESULT Send(UINT msg, LPARAM lParam = 0) { return SendMessageA(date_, msg, 0, lParam); }
    // The change notices passed on to the parent, against a table.
    ::testing::AssertionResult Changes(const std::vector<Expected>& want) const {
        // Keeps DATEN_CHANGED alone, so the field's other notices do not upset the count.
        return parent_.Matches(want, testsupport::NoticesOf(kId, {DATEN_CHANGED}));
    }

    RecordingParent parent_;
    HWND date_ = nullptr, field_ = nullptr, next_ = nullptr;
};

TEST_F(DateTest, LaysOutFieldAndButtonAndKeepsThemOnResize) {
    const RECT field = ChildRect(DATE_FIELD_ID), button = ChildRect(DATE_BUTTON_ID);
    EXPECT_EQ(field.left, 2);
    EXPECT_EQ(field.top, 2);
    // At width 180 the field spans x = 2 to 159 and the button starts at 160. The column left
    // between them, x = 159, belongs to the frame.
    EXPECT_EQ(field.right - field.left, kWidth - 23);
    EXPECT_EQ(field.bottom - field.top, kHeight - 3);
    EXPECT_EQ(button.left, kWidth - 20);
    EXPECT_EQ(button.right - button.left, 20);
    EXPECT_EQ(button.bottom - button.top, kHeight);
    MoveWindow(date_, 10, 10, 250, 30, TRUE);
    EXPECT_EQ(ChildRect(DATE_BUTTON_ID).left, 230);
    // After widening to 250 the field ends at 229 and the button starts at 230, the same gap as
    // before.
    EXPECT_EQ(ChildRect(DATE_FIELD_ID).right, 2 + 250 - 23);
}

TEST_F(DateTest, TemplatesMaySpellTheClassInAnotherCase) {
    // Window class names are matched without regard to case.
    HWND other = parent_.CreateChild("HalvorixDate", "", 0, 10, 100, 150, 24, 412);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(SendMessageA(other, DATE_SETDATE, 0, DATETOJULIAN(1, 4, 2026)), 1);
    EXPECT_EQ(SendMessageA(other, DATE_GETDATE, 0, 0), DATETOJULIAN(1, 4, 2026));
}

TEST_F(DateTest, MessagesReachTheFieldAndNoticesCarryTheControlsId) {
    const int32_t day = DATETOJULIAN(3, 3, 2027);
    EXPECT_EQ(Send(DATE_SETDATE, day), 1);
    EXPECT_EQ(Send(DATE_GETDATE), day);
    EXPECT_EQ(Send(DATE_NEXTDAY), 1);
    EXPECT_EQ(Send(DATE_GETDATE), day + 1);
    EXPECT_EQ(Send(WM_USER + 8), 0);
    // Setting the date and stepping a day each give one notice; the message answered with 0 gives
    // none.
    EXPECT_TRUE(Changes({Changed(field_), Changed(field_)}));
    // The field's other notices come with the control's id too.
    for (const auto& c : parent_.Commands()) {
        EXPECT_EQ(c.id, kId);
        EXPECT_EQ(c.lParam, reinterpret_cast<LPARAM>(field_));
    }
}

TEST_F(DateTest, TypedDateCommittedWithTabReachesTheParent) {
    SetFocus(date_);
    // Focus given to the outer window must land in the field, or the typed keys would go nowhere.
    ASSERT_EQ(GetFocus(), field_);
    testsupport::TypeText(field_, "12/25/2026");
    // Forgets notices raised while typing, so the one expected below comes from leaving the field.
    parent_.Clear();
    // Posted rather than sent, because the dialog loop can act on Tab only when it takes it from
    // the queue.
    PostMessageA(field_, WM_KEYDOWN, VK_TAB, testsupport::KeyLParam(VK_TAB, false, false));
    PostMessageA(field_, WM_KEYUP, VK_TAB, testsupport::KeyLParam(VK_TAB, true, false));
    PumpAsDialog();
    EXPECT_EQ(GetFocus(), next_);
    EXPECT_TRUE(Changes({Changed(field_)}));
    EXPECT_EQ(Send(DATE_GETDATE), DATETOJULIAN(25, 12, 2026));
}

TEST_F(DateTest, CalendarClosedWithEscapeLeavesTheValue) {
    const int32_t day = DATETOJULIAN(15, 6, 2026);
    Send(DATE_SETDATE, day);
    parent_.Clear();
    HWND cal = OpenCalendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(GetFocus(), cal);
    // Moves the calendar's day first, so that closing with Escape has a choice to discard.
    SendMessageA(cal, WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageA(cal, WM_KEYDOWN, VK_ESCAPE, 1);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(cal));
    EXPECT_EQ(Send(DATE_GETDATE), day);
    EXPECT_TRUE(Changes({}));
    EXPECT_EQ(GetFocus(), field_);
}

TEST_F(DateTest, CalendarChoiceWithEnterSetsTheDate) {
    const int32_t day = DATETOJULIAN(15, 6, 2026);
    Send(DATE_SETDATE, day);
    parent_.Clear();
    HWND cal = OpenCalendar();
    ASSERT_NE(cal, nullptr);
    SendMessageA(cal, WM_KEYDOWN, VK_DOWN, 1);
    SendMessageA(cal, WM_KEYDOWN, VK_RETURN, 1);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(cal));
    // Down moves one week: 15 June becomes 22 June.
    EXPECT_EQ(Send(DATE_GETDATE), day + 7);
    EXPECT_TRUE(Changes({Changed(field_)}));
    // The button opens the same calendar.
    SendMessageA(date_, WM_COMMAND, MAKEWPARAM(DATE_BUTTON_ID, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(date_, DATE_BUTTON_ID)));
    // The first calendar window is gone, so its handle has to be looked up again.
    cal = FindWindowA(CALENDAR_CLASS, nullptr);
    ASSERT_NE(cal, nullptr);
    SendMessageA(cal, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(IsWindow(cal));
}

TEST_F(DateTest, PaintsTheSunkenFrameAndTheButton) {
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(date_);
    EXPECT_EQ(canvas.Pixel(0, kHeight / 2), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.Pixel(kWidth / 2, 0), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.Pixel(1, kHeight / 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(kWidth / 2, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(kWidth / 2, kHeight - 1), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(kWidth - 21, kHeight / 2), RGB(255, 255, 255));
    // The button, drawn through WM_DRAWITEM: black outline, light grey face,
    // raised when drawn whole or for a press, sunken for a focus change.
    Canvas button(20, kHeight);
    // Filled in by hand so the button paints on the test's own canvas instead of the screen.
    DRAWITEMSTRUCT di = {};
    di.CtlType = ODT_BUTTON;
    di.CtlID = DATE_BUTTON_ID;
    di.itemAction = ODA_DRAWENTIRE;
    di.hwndItem = GetDlgItem(date_, DATE_BUTTON_ID);
    di.hDC = button.dc();
    di.rcItem = {0, 0, 20, kHeight};
    EXPECT_EQ(SendMessageA(date_, WM_DRAWITEM, DATE_BUTTON_ID, reinterpret_cast<LPARAM>(&di)), 1);
    EXPECT_EQ(button.Pixel(19, kHeight / 2), RGB(0, 0, 0));
    EXPECT_EQ(button.Pixel(1, kHeight / 2), RGB(255, 255, 255));
    EXPECT_EQ(button.Pixel(18, kHeight / 2), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(button.Pixel(2, 2), RGB(0xC0, 0xC0, 0xC0));
    struct Look {
        UINT action;
        UINT state;
        bool raised;
    };
    // The look follows the action alone: ODS_SELECTED alters nothing, and both focus actions paint
    // sunken.
    const Look looks[] = {
        {ODA_DRAWENTIRE, 0, true},
        {ODA_DRAWENTIRE, ODS_SELECTED, true},
        {ODA_SELECT, ODS_SELECTED, true},
        {ODA_SELECT, 0, true},
        {ODA_FOCUS, ODS_FOCUS, false},
        {ODA_FOCUS, 0, false},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(testing::Message() << "action " << l.action << " state " << l.state);
        di.itemAction = l.action;
        di.itemState = l.state;
        // The same canvas is reused, so each call has to paint over the look before it.
        SendMessageA(date_, WM_DRAWITEM, DATE_BUTTON_ID, reinterpret_cast<LPARAM>(&di));
        EXPECT_EQ(button.Pixel(19, kHeight / 2), RGB(0, 0, 0));
        EXPECT_EQ(button.Pixel(1, kHeight / 2), l.raised ? RGB(255, 255, 255) : RGB(0x80, 0x80, 0x80));
        EXPECT_EQ(button.Pixel(18, kHeight / 2), l.raised ? RGB(0x80, 0x80, 0x80) : RGB(0xC0, 0xC0, 0xC0));
    }
}

}  // namespace
