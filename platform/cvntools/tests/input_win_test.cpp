// Text and date input dialogs, driven by the dialog driver.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Modal input dialogs are run without a user: a test first registers a script under the expected
// dialog title, then calls the input function, which returns once the script has clicked OK or
// Cancel. The result code, the caller's buffer or date and the driver's record of the dialog are
// checked afterwards. The fixture fixes the date order and redirects help calls into this shared
// list, and undoes both after each test. Each dialog needs its script registered before the call.
std::vector<std::pair<UINT, ULONG_PTR>> g_help;
BOOL CVNAPI RecordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
    g_help.push_back({command, data});
    return TRUE;
}

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        CVNINTL dmy;
        DEFAULTINTLSETTINGS(&dmy);
        // With the order fixed to day, month, year, the typed dates mean the same on every
        // machine.
        dmy.dateOrder = DATE_ORDER_DMY;
        SETINTLSETTINGS(&dmy);
        g_help.clear();
        SETWINHELPPROC(RecordHelp);
        help_ = CREATEHELPSTACK(nullptr, "ZTEST.HLP");
    }
    void TearDown() override {
        DESTROYHELPSTACK(help_);
        SETWINHELPPROC(nullptr);
        SETINTLSETTINGS(nullptr);
    }
    HANDLE help_ = nullptr;
    DialogDriver driver_;
};

TEST_F(InputTest, TextTypedAndAccepted) {
    // The limit passed below is 16 characters without the terminator, so the buffer has 17 bytes.
    char buffer[17] = "old";
    driver_.Expect("Database password", [&](DialogControl& d) {
        EXPECT_EQ(d.Text(CVNINPUT_EDIT), "old");
        EXPECT_TRUE(GetWindowLongPtrA(d.Item(CVNINPUT_EDIT), GWL_STYLE) & ES_PASSWORD);
        EXPECT_EQ(GETHELPCONTEXT(help_), 8051u);  // pushed while the dialog is up
        // Clicking Help must leave the dialog open, as the script goes on typing. It produces the
        // single HELP_CONTEXT call checked below, with the context pushed for this dialog.
        d.Click(CVNINPUT_HELP);
        d.SetText(CVNINPUT_EDIT, "secret");
        d.Click(IDOK);
    });
    EXPECT_EQ(CVNGETSTR(nullptr, help_, 8051, "Enter password:", "Database password", buffer, 16,
                        CVNGETSTR_HIDDEN, FALSE),
              1);
    EXPECT_STREQ(buffer, "secret");
    EXPECT_EQ(GETHELPCONTEXT(help_), 0u);  // popped afterwards
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0].first, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(g_help[0].second, 8051u);
    ASSERT_EQ(driver_.shown().size(), 1u);
    EXPECT_TRUE(driver_.shown()[0].HasStatic("Enter password:"));
    EXPECT_TRUE(driver_.shown()[0].HasButton(CVNINPUT_HELP));
}

TEST_F(InputTest, TextLimitAndCancel) {
    char buffer[5] = "keep";
    driver_.Expect("Text", [&](DialogControl& d) {
        // The text is longer than the buffer could hold, but after Cancel nothing may be copied,
        // so "keep" has to survive.
        d.SetText(CVNINPUT_EDIT, "much too long");
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(CVNGETSTR(nullptr, nullptr, 0, "Edit", "Text", buffer, 4, 0, TRUE), 0);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_FALSE(driver_.shown()[0].HasButton(CVNINPUT_HELP));  // no help given

    char cut[5] = "";
    driver_.Expect("Text", [&](DialogControl& d) {
        // Sent as single WM_CHAR messages because an edit control applies its limit to typing, not
        // to text set by a program. Of the seven letters a to g, the first four stay.
        SendMessageA(d.Item(CVNINPUT_EDIT), WM_CHAR, 'a', 0);
        for (char c : std::string("bcdefg")) SendMessageA(d.Item(CVNINPUT_EDIT), WM_CHAR, c, 0);
        d.Click(IDOK);
    });
    EXPECT_EQ(CVNGETSTR(nullptr, nullptr, 0, "Edit", "Text", cut, 4, 0, TRUE), 1);
    EXPECT_STREQ(cut, "abcd");  // typing stops at the limit
    // A limit of 0 leaves no room for text, and the call returns 0 as for Cancel. No script is
    // registered, because no dialog is expected.
    EXPECT_EQ(CVNGETSTR(nullptr, nullptr, 0, "Edit", "Text", cut, 0, 0, TRUE), 0);
}

TEST_F(InputTest, Capitalisation) {
    // With CVNGETSTR_WORDS a letter after an apostrophe counts as the start of a word too, so
    // o'neil becomes O'Neil. Style 0 must return the text exactly as typed.
    struct Case {
        UINT style;
        const char* typed;
        const char* want;
    } cases[] = {
        {CVNGETSTR_WORDS, "john o'neil smith", "John O'Neil Smith"},
        {0, "As Typed", "As Typed"},
    };
    for (const Case& c : cases) {
        char buffer[64] = "";
        driver_.Expect("Name", [&](DialogControl& d) {
            d.SetText(CVNINPUT_EDIT, c.typed);
            d.Click(IDOK);
        });
        EXPECT_EQ(CVNGETSTR(nullptr, nullptr, 0, "Name:", "Name", buffer, 63, c.style, FALSE), 1);
        EXPECT_STREQ(buffer, c.want);
    }
    driver_.Expect("Upper", [&](DialogControl& d) {
        // Upper case is left to the edit control, so looking for its style is enough and nothing
        // has to be typed.
        EXPECT_TRUE(GetWindowLongPtrA(d.Item(CVNINPUT_EDIT), GWL_STYLE) & ES_UPPERCASE);
        d.Click(IDCANCEL);
    });
    char b[8] = "";
    CVNGETSTR(nullptr, nullptr, 0, "", "Upper", b, 7, CVNGETSTR_UPPER, FALSE);
}

TEST_F(InputTest, DateTypedShowsItsReading) {
    // The arguments are day, month, year. Read the other way round, 01/02/1990 would be 2 January,
    // so the spelled-out reading also proves the date order.
    int32_t day = DATETOJULIAN(1, 2, 1990);
    driver_.Expect("Edit field", [&](DialogControl& d) {
        EXPECT_EQ(d.Text(CVNINPUT_EDIT), "01/02/1990");
        EXPECT_EQ(d.Text(CVNINPUT_READING), "Thursday, 1 February 1990");
        d.SetText(CVNINPUT_EDIT, "31/12/1999");
        // The reading follows the edit field at once, before any button is clicked.
        EXPECT_EQ(d.Text(CVNINPUT_READING), "Friday, 31 December 1999");
        d.Click(IDOK);
    });
    EXPECT_EQ(CVNGETDATE(nullptr, nullptr, 0, "Birthday:", "Edit field", &day), 1);
    EXPECT_EQ(day, DATETOJULIAN(31, 12, 1999));
}

TEST_F(InputTest, DateRefusesBadTextAndCancelKeepsTheValue) {
    // A starting value that both the refused OK and the Cancel must leave alone.
    int32_t day = 726467;
    driver_.Expect("Enter Date", [&](DialogControl& d) {
        // Well formed, but February has no 31st day. OK must refuse it and the reading goes blank
        // instead of rolling over into March.
        d.SetText(CVNINPUT_EDIT, "31/02/1990");
        d.Click(IDOK);  // not a date: the dialog stays
        EXPECT_TRUE(IsWindow(d.hwnd()));
        EXPECT_EQ(d.Text(CVNINPUT_READING), "");
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(CVNGETDATE(nullptr, nullptr, 0, "", "Enter Date", &day), 0);
    EXPECT_EQ(day, 726467);

    driver_.Expect("Enter Date", [&](DialogControl& d) {
        d.SetText(CVNINPUT_EDIT, "");
        d.Click(IDOK);
    });
    // Returns 1 with day 0, so callers can tell a cleared date from Cancel, which returns 0 and
    // leaves the value unchanged.
    EXPECT_EQ(CVNGETDATE(nullptr, nullptr, 0, "", "Enter Date", &day), 1);
    EXPECT_EQ(day, 0);  // an empty field is no date
}

}  // namespace
