// The pickers and the keyword restrictions in this process: the keyword
// picker driven by keys on its list, the search by keyword with and
// without it, the keyword restrictions of RECSEL, the field picker and the
// contact-name choice.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/logic/pickers.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/pickersres.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "controls/cvnctl_biglist.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;
using namespace cardfixture;

// Each test starts with a card on the first record of the fixture's database, searching by sort
// field. The dialogs are modal, so a test queues its scripts in a DialogDriver first and then
// makes the call that opens them.
class Pickers : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        inst_.SetProfile("Contact Manager", "iShowList", "0");  // straight to the first record
        Start();
        card_ = OpenAt(base_, 0, 0);
        ASSERT_NE(card_, nullptr);
    }
    int Mode() { return SearchModeOf(*CardLockRecord(card_)); }
    // Points into the card's own criteria, not to a copy: a write through it changes what the card
    // selects. Tests that only want to try a dialog copy the bytes first.
    uint8_t* Live() { return CardCriteria(*CardLockRecord(card_)); }
    // Reads a standard list box line by line. LB_GETTEXT takes no buffer size, so a line must fit
    // in 255 characters and its zero.
    static std::vector<std::string> Entries(HWND list) {
        std::vector<std::string> lines;
        const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[256] = "";
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            lines.push_back(text);
        }
        return lines;
    }
    // The rows the keyword picker's list holds: their values, 0 for none.
    static std::vector<int> Slots(HWND list) {
        std::vector<int> v;
        const int n = static_cast<int>(SendMessageA(list, BIGL_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) v.push_back(static_cast<int>(SendMessageA(list, BIGL_GETITEM, static_cast<WPARAM>(i), 0)));
        return v;
    }
    // The character goes straight to the list, whatever window has the focus. Pumping afterwards
    // lets posted messages arrive before the caller reads the edit field.
    static void Type(HWND list, char c) {
        SendMessageA(list, WM_CHAR, static_cast<WPARAM>(c), 0);
        testsupport::PumpMessages();
    }
    // Sends the key-down alone; no WM_CHAR follows from it, so navigation keys do not reach the
    // type-ahead.
    static void Press(HWND list, UINT vk) {
        SendMessageA(list, WM_KEYDOWN, vk, 0);
        testsupport::PumpMessages();
    }

    HWND card_ = nullptr;
};

TEST_F(Pickers, KeywordPickerFollowsKeysAndSearchesTheChosenKeyword) {
    // Keywords: CUSTOMER (twice), IT, SUPPLIER (twice), SYDNEY.
    DialogDriver d;
    d.Expect("Select keyword", [](DialogControl& k) {
        HWND list = k.Item(IDC_SK_LIST);
        const std::vector<int> slots = Slots(list);
        ASSERT_GE(slots.size(), 5u);
        // Four different keywords fill four rows, and the fifth row must be empty (0). A keyword
        // listed once per record would fill it.
        EXPECT_EQ(std::vector<int>(slots.begin(), slots.begin() + 5), (std::vector<int>{1, 2, 3, 4, 0}))
            << "each keyword once";
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "");
        Type(list, 's');
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "SUPPLIER");
        Type(list, 's');
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "SYDNEY");
        Type(list, 's');
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "SUPPLIER") << "back to the first S";
        // From SUPPLIER, the third row, one line up is IT.
        Press(list, VK_UP);
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "IT");
        Press(list, VK_PRIOR);  // the top stops the page: the selection goes up
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "CUSTOMER");
        // All four keywords fit in the list, so there is no page to turn and the selection drops
        // to the last row.
        Press(list, VK_NEXT);
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "SYDNEY");
        k.Click(IDOK);
    });
    // A null keyword asks for the picker; the result 0 means that a record was found.
    EXPECT_EQ(SearchByKeyword(card_, nullptr, 0), 0);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(Mode(), kSearchKeyword);
    EXPECT_EQ(Field(card_, 0), "Harbour Print");
    Key(card_, VK_NEXT);
    EXPECT_EQ(Field(card_, 0), "Harbour Print") << "the only SYDNEY record";
}

TEST_F(Pickers, KeywordSearchThatIsCancelledOrFindsNothingLeavesTheCard) {
    struct Case {
        const char* keyword;  // null: the picker, cancelled
        int result;
    } cases[] = {{nullptr, 3}, {"NOWHERE", 2}, {"SEVENTEEN-LETTERS", 1}};
    for (const Case& c : cases) {
        DialogDriver d;  // the picker is closed by its default, Cancel
        EXPECT_EQ(SearchByKeyword(card_, c.keyword, 0), c.result) << (c.keyword ? c.keyword : "picker");
        // The card must still search by sort field and show the same record, whichever way the
        // search failed.
        EXPECT_EQ(Mode(), kSearchSortField);
        EXPECT_EQ(Field(card_, 0), "Harbour Print");
    }
    // An empty keyword typed into the picker counts as cancelled.
    DialogDriver d;
    d.Expect("Select keyword", [](DialogControl& k) {
        // Blanks alone count as no keyword: the result is 3 as for Cancel, not 2 as for a keyword
        // that is not found.
        k.SetText(IDC_SK_EDIT, "   ");
        k.Click(IDOK);
    });
    EXPECT_EQ(SearchByKeyword(card_, nullptr, 0), 3);
    // Given in lower case: the keyword is searched upper-cased.
    EXPECT_EQ(SearchByKeyword(card_, "supplier", 0), 0);
    EXPECT_EQ(Field(card_, 0), "Swan Valley Computing");
}

TEST_F(Pickers, KeywordRestrictionsSetThroughThePickerChooseTheRecords) {
    DialogDriver d;
    // The dialogs nest, so the scripts do too: each one queues the script of the next dialog just
    // before the click that opens it. That click returns when the inner dialog has closed, and the
    // checks after it see the outcome.
    d.Expect("Selected records", [&d](DialogControl& rs) {
        rs.SetCheck(IDC_RS_ALL, false);
        rs.SetCheck(IDC_RS_RESTRICTED, true);
        rs.Click(IDC_RS_RESTRICTED);
        ASSERT_TRUE(IsWindowEnabled(rs.Item(IDC_RS_KEYWORDS)));
        d.Expect("Keyword restrictions", [&d](DialogControl& kr) {
            // Each list has eight slots, and an empty slot shows as a dash and a blank.
            for (int id : {IDC_KR_INCLUDEANY, IDC_KR_INCLUDEALL, IDC_KR_EXCLUDEANY, IDC_KR_EXCLUDEALL})
                EXPECT_EQ(Entries(kr.Item(id)), std::vector<std::string>(8, "- ")) << id;
            // The second slot of "exclude any", then Set with the focus gone.
            SetFocus(kr.Item(IDC_KR_EXCLUDEANY));
            // LB_SETCURSEL does not notify the dialog, so it has to ask the list for the selected
            // slot when Set is clicked.
            SendMessageA(kr.Item(IDC_KR_EXCLUDEANY), LB_SETCURSEL, 1, 0);
            d.Expect("Select keyword", [](DialogControl& k) {
                Type(k.Item(IDC_SK_LIST), 'i');
                EXPECT_EQ(k.Text(IDC_SK_EDIT), "IT");
                k.Click(IDOK);
            });
            kr.Click(IDC_KR_SET);
            EXPECT_EQ(Entries(kr.Item(IDC_KR_EXCLUDEANY))[1], "- IT");
            EXPECT_EQ(SendMessageA(kr.Item(IDC_KR_EXCLUDEANY), LB_GETCURSEL, 0, 0), 1);
            kr.Click(IDOK);
        });
        rs.Click(IDC_RS_KEYWORDS);
        // The button stays pushed after its dialog has closed, now that a keyword is set.
        EXPECT_EQ(SendMessageA(rs.Item(IDC_RS_KEYWORDS), BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
        rs.Click(IDOK);
    });
    Command(CMD_SEARCH_SELECTED);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(SelKeyword(Live(), SelKeywordList::kExcludeAny, 1), "IT");
    // The keyword stays in the slot it was set in; the empty slot before it is not closed up.
    EXPECT_EQ(SelKeyword(Live(), SelKeywordList::kExcludeAny, 0), "");
    // Every record but Swan Valley (IT), in the criteria's sort order.
    std::vector<std::string> seen{Field(card_, 0)};
    // Two steps reach the third and last record, and the others must leave the card there. Only a
    // repeat of the last name is dropped, so a jump back to the first record would add a name and
    // fail the comparison.
    for (int i = 0; i < 4; ++i) {
        Key(card_, VK_NEXT);
        if (Field(card_, 0) != seen.back()) seen.push_back(Field(card_, 0));
    }
    // Sorted by name, so the check is about which records are chosen and not about their order.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Adelaide Hills Bakery", "Blue Gum Landscaping", "Harbour Print"}));
}

TEST_F(Pickers, KeywordRestrictionsCancelAndReset) {
    SelSetKeyword(Live(), SelKeywordList::kIncludeAll, 7, "OLD");
    SelSetFieldText(Live(), 0, SelBound::kFrom, "A");
    // The dialog gets this copy, so the card's own criteria are not what it edits.
    std::vector<uint8_t> c(Live(), Live() + SelCriteriaLayout::kMemorySize);
    const std::vector<uint8_t> before = c;
    DialogDriver d;
    d.Expect("Keyword restrictions", [](DialogControl& kr) {
        EXPECT_EQ(Entries(kr.Item(IDC_KR_INCLUDEALL))[7], "- OLD");
        // Only the list box changes, from OLD to NEW in the last slot; the criteria bytes must not
        // follow unless the dialog is accepted.
        SendMessageA(kr.Item(IDC_KR_INCLUDEALL), LB_DELETESTRING, 7, 0);
        SendMessageA(kr.Item(IDC_KR_INCLUDEALL), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("- NEW"));
        kr.Click(IDCANCEL);
    });
    // 2 is IDCANCEL.
    EXPECT_EQ(RecSelKeywordRestrictions(frame_, card_, c.data()), 2);
    EXPECT_EQ(c, before) << "Cancel keeps the lists";
    // Reset clears the four lists at once: Cancel afterwards keeps them cleared.
    d.Expect("Keyword restrictions", [](DialogControl& kr) {
        kr.Click(IDC_KR_RESET);
        EXPECT_EQ(Entries(kr.Item(IDC_KR_INCLUDEALL)), std::vector<std::string>(8, "- "));
        kr.Click(IDCANCEL);
    });
    EXPECT_EQ(RecSelKeywordRestrictions(frame_, card_, c.data()), 2);
    EXPECT_FALSE(SelHasKeywords(c.data()));
    // Reset clears keywords only: the field restriction set at the start is still there.
    EXPECT_EQ(SelFieldText(c.data(), 0, SelBound::kFrom), "A");
}

// Has the dialog draw one list row into a bitmap of the test's own and reads single pixels back,
// so the result does not depend on what is visible on the screen.
TEST_F(Pickers, FieldRestrictionsDrawThreeColumnsUnderTheirHeadings) {
    DialogDriver d;
    bool drawn = false;
    d.Expect("Field restrictions", [&drawn](DialogControl& fr) {
        HWND list = fr.Item(IDC_FR_LIST);
        const int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(height, 8);
        RECT to;
        // The column edge is worked out from the "from" control: its left side in the list's
        // coordinates, less 2. The check therefore follows the dialog's layout instead of a fixed
        // number.
        GetWindowRect(fr.Item(IDC_FR_FROM), &to);
        POINT p = {to.left, to.top};
        ScreenToClient(list, &p);
        const int bar = p.x - 2;  // the right edge of the field column
        BITMAPINFO bi = {};
        // The negative height makes row 0 the top line, and 32 bits per pixel keep colours exact
        // for the comparisons below.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 400, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bmp);
        // The row is drawn plain and then selected.
        for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = IDC_FR_LIST;
            dis.itemID = 0;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = state;
            dis.hwndItem = list;
            dis.hDC = dc;
            dis.rcItem = {0, 0, 400, height};
            // An owner-drawn list leaves the drawing to its parent, so the message goes to the
            // dialog and not to the list.
            SendMessageA(fr.hwnd(), WM_DRAWITEM, IDC_FR_LIST, reinterpret_cast<LPARAM>(&dis));
            // The grey line and the white one beside it must survive the selection colour; the
            // pixel near the right end shows the row's background, which does change.
            EXPECT_EQ(GetPixel(dc, bar, height / 2), RGB(128, 128, 128)) << state;
            EXPECT_EQ(GetPixel(dc, bar + 1, height / 2), RGB(255, 255, 255)) << state;
            EXPECT_EQ(GetPixel(dc, 398, 1), state ? GetSysColor(COLOR_HIGHLIGHT) : RGB(192, 192, 192)) << state;
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        drawn = true;
        fr.Click(IDCANCEL);
    });
    std::vector<uint8_t> c(Live(), Live() + SelCriteriaLayout::kMemorySize);
    EXPECT_EQ(RecSelFieldRestrictions(frame_, card_, c.data()), IDCANCEL);
    // A failed ASSERT in the script leaves only the script, and a dialog that never opens runs
    // none; in both cases drawn stays false.
    EXPECT_TRUE(drawn);
}

TEST_F(Pickers, FieldPickerListsFieldsAndGivesTheChosenNumber) {
    DialogDriver d;
    d.Expect("Show by sort field", [](DialogControl& f) {
        const std::vector<std::string> lines = Entries(f.Item(IDC_SF_LIST));
        ASSERT_EQ(lines.size(), 75u);  // four sides, without the surname key
        EXPECT_EQ(lines[0], "1:\tCompany name");
        EXPECT_EQ(lines[36].substr(0, 4), "37:\t");
        // Lines are numbered one above the field: row 36 is field 36, row 37 is already field 38.
        // Past the gap the row is therefore not the field number.
        EXPECT_EQ(lines[37].substr(0, 4), "39:\t") << "field 37 left out";
        EXPECT_EQ(SendMessageA(f.Item(IDC_SF_LIST), LB_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(f.SelectString(IDC_SF_LIST, "9:\tOffice"));
        f.Click(IDOK);
    });
    // The line "9:" stands for field 8, and that is what comes back; Cancel gives -1.
    EXPECT_EQ(SelFieldDialog(frame_, card_, "Show by sort field", false), 8);
    d.ExpectClick("Show by sort field", IDCANCEL);
    EXPECT_EQ(SelFieldDialog(frame_, card_, "Show by sort field", false), -1);
    EXPECT_EQ(d.PendingScripts(), 0u);
}

// The option or a leading blank settles the choice without a dialog; only option 0 with a plain
// name asks. 2 stands for the first name, 37 for the last, -1 for Cancel.
TEST_F(Pickers, ContactChoiceFromTheOptionsOrTheDialog) {
    struct Case {
        uint8_t option;
        const char* name;
        int click;  // 0: no dialog expected
        int choice;
        const char* after;
    } cases[] = {
        {kContactByFirst, "Anna", 0, 2, "Anna"},
        {kContactByFirst, " Smith", 0, 37, "Smith"},
        {kContactNoName, " Smith", 0, 2, " Smith"},
        {0, "Anna", IDC_CN_LAST, 37, "Anna"},
        {0, "Anna", IDC_CN_FIRST, 2, "Anna"},
        {0, "Anna", IDCANCEL, -1, "Anna"},
    };
    HDB db = CardGetDatabase(card_);
    for (const Case& c : cases) {
        // Written into the open database's header anew for each case, and unlocked before the call
        // that reads it.
        LOCK_DBHEADER(db)->config.options[kContactSearchOption] = c.option;
        UNLOCK_DBHEADER(db);
        DialogDriver d;
        if (c.click) d.ExpectClick("Contact name", c.click);
        // The name needs a writable buffer because the call changes it in place: " Smith" comes
        // back as "Smith" when searched by last name.
        char name[64];
        lstrcpynA(name, c.name, sizeof name);
        EXPECT_EQ(SelContactDialog(card_, nullptr, name), c.choice) << int(c.option) << c.name << c.click;
        EXPECT_STREQ(name, c.after);
        // Counts the dialogs that really opened, so one that appears where the option should
        // decide makes the case fail.
        EXPECT_EQ(d.shown().size(), c.click ? 1u : 0u);
    }
}

}  // namespace
}  // namespace contact
