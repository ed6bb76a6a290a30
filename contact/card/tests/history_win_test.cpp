// The history window over a card in this process: the list of a record's
// events with their columns, deleting selected rows, the view-only filter
// with a user typed in lower case, the refusal on a read-only database,
// and writing the events to a text file through its dialogs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contact/card/history.h"
#include "contact/card/historyres.h"
#include "contact/card/historywnd.h"
#include "contact/card/services.h"
#include "contact/card/tests/cardfixture.h"
#include "controls/cvnctl_date.h"
#include "controls/cvnctl_table.h"

namespace contact {
namespace {

using cardfixture::CardsFixture;

// One listed row with its texts copied into strings, so it stays usable after the table has
// changed or deleted the row it came from.
struct Row {
    DWORD day;
    WORD minutes;
    std::string user, category, text;
};

// Opens a card on the sample's first record with an empty history, so that each test knows exactly
// which events exist. Events go in through AddEvent; Rows reads what the window shows and Stored
// what the database holds, and comparing the two tells hiding from deleting.
class HistoryWindowTest : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        inst_.AddUser("BERT", "Bert Olsen", testsupport::AllRights());
        Start();
        card_ = OpenAt(base_, 0, 0);
        ASSERT_NE(nullptr, card_);
        db_ = CardGetDatabase(card_);
        record_ = w_.records[0];
        // Removes the events the record may already have; the tests compare exact row and event
        // counts.
        DEL_RECORDHISTORY(db_, record_);
        day_ = DATETOJULIAN(27, 12, 2026);
    }
    // Files an event of the card's first record straight into the database.
    void AddEvent(uint16_t kind, const char* user, const std::string& text, int dayOffset = 0, int16_t minutes = 600) {
        // The event goes to the database without passing through the card or its window, so the
        // tests add their events before they open the history window and expect to see them
        // listed.
        HistoryEventBlock e;
        e.setRecord(static_cast<int32_t>(record_));
        e.setDate(day_ + dayOffset);
        e.setTime(minutes);
        e.setUser(user);
        e.setKind(kind);
        e.setText(text);
        // A failed ASSERT here leaves only this helper; the calling test goes on and then fails on
        // its counts.
        ASSERT_EQ(cvndb::kDbOk, ADD_HISTORY(db_, e.bytes()));
    }
    // Looks the window up anew on each call, so after closing it gives null instead of a stale
    // handle.
    HWND History() { return HistoryFrameOfCard(card_); }
    HWND Table() { return HistoryFrameTable(History()); }
    // Reads the table through its messages. Cell 1 carries both date and time, cells 2 to 4 the
    // user, category and text; cell 0 is not used. The table is in this process, so the text
    // pointers can be read directly, and a null one becomes an empty string.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        int n = static_cast<int>(SendMessageA(Table(), TBL_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            TableCell cells[5] = {};
            SendMessageA(Table(), TBL_GETROWCELLS, i, reinterpret_cast<LPARAM>(cells));
            auto text = [](const char* t) { return std::string(t ? t : ""); };
            rows.push_back({cells[1].day, cells[1].minutes, text(cells[2].text), text(cells[3].text), text(cells[4].text)});
        }
        return rows;
    }
    // Counts in the database whatever the window's filter hides.
    uint32_t Stored() { return COUNT_HISTORY(db_, record_); }

    HWND card_ = nullptr;
    HDB db_ = nullptr;
    uint32_t record_ = 0;
    int32_t day_ = 0;
};

TEST_F(HistoryWindowTest, ListsTheEventsOfTheRecordWithTheirColumns) {
    AddEvent(1, "ANNA", "Field (3) City change");
    AddEvent(21, "BERT", "Meeting", 1, 615);
    AddEvent(7, "ANNA", "odd kind", 2);
    // Data that claims 26 bytes without a NUL ends at its length.
    HistoryEventBlock raw;
    raw.setRecord(static_cast<int32_t>(record_));
    raw.setDate(day_ + 3);
    raw.setTime(600);
    raw.setUser("ANNA");
    raw.setKind(90);
    raw.setText("abcdefghijklmnopqrstuvwxyz0123");
    // Has to follow setText, so that the shorter length is the one that stays. The text has 30
    // characters, so the row must end at "z" and lose "0123".
    codec::put<suitemsg::HistoryEventHeader::DataLength>(raw.bytes(), 26);
    ASSERT_EQ(cvndb::kDbOk, ADD_HISTORY(db_, raw.bytes()));

    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    EXPECT_EQ(kChildHistory, CardGetKind(card_));
    std::vector<Row> rows = Rows();
    ASSERT_EQ(4u, rows.size());
    struct Want {
        DWORD day;
        WORD minutes;
        const char *user, *category, *text;
    } want[] = {{static_cast<DWORD>(day_), 600, "ANNA", "Modify", "Field (3) City change"},
                {static_cast<DWORD>(day_ + 1), 615, "BERT", "Appointment", "Meeting"},
                {static_cast<DWORD>(day_ + 2), 600, "ANNA", "Unknown!", "odd kind"},
                {static_cast<DWORD>(day_ + 3), 600, "ANNA", "User", "abcdefghijklmnopqrstuvwxyz"}};
    // The rows are searched without regard to their order; together with the count of four above,
    // each event must appear and there is no room for an extra one.
    for (const Want& w : want) {
        bool found = false;
        for (const Row& r : rows)
            found |= r.day == w.day && r.minutes == w.minutes && r.user == w.user && r.category == w.category &&
                     r.text == w.text;
        EXPECT_TRUE(found) << w.category << " " << w.text;
    }
    // Quit through the accelerators: the card is back in its view.
    Key(Table(), 'Q', testsupport::kCtrl);
    EXPECT_EQ(nullptr, History());
    EXPECT_EQ(kChildCardView, CardGetKind(card_));
}

TEST_F(HistoryWindowTest, DeletingThreeSelectedRowsOfTenLeavesSeven) {
    for (int i = 0; i < 10; ++i) AddEvent(1, "ANNA", "change " + std::to_string(i), i);
    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    ASSERT_EQ(10u, Rows().size());
    std::vector<std::string> gone;
    // The texts are taken from the table rather than worked out from the row numbers, so the check
    // holds whatever order the list uses. Each TBL_SETSEL adds to the selection.
    for (int row : {1, 4, 8}) {
        SendMessageA(Table(), TBL_SETSEL, row, 1);
        gone.push_back(Rows()[static_cast<size_t>(row)].text);
    }
    Key(Table(), VK_DELETE);
    EXPECT_EQ(7u, Stored());
    std::vector<Row> rows = Rows();
    ASSERT_EQ(7u, rows.size());
    // The count alone would also fit if three wrong rows had gone, so the remaining texts are
    // compared with the selected ones.
    for (const Row& r : rows)
        for (const std::string& g : gone) EXPECT_NE(g, r.text);
    // Closing saves the record and lets it go: another card may edit it.
    Key(Table(), VK_ESCAPE);
    EXPECT_EQ(nullptr, History());
    EXPECT_EQ(7u, Stored());
    // Reserving works only once the history window has given up its own hold on the record. The
    // release after it undoes this test's reservation.
    EXPECT_TRUE(CardReserveRecord(card_));
    CardReleaseRecord(card_);
}

TEST_F(HistoryWindowTest, DeletingIsRefusedOnAReadOnlyDatabase) {
    for (int i = 0; i < 3; ++i) AddEvent(1, "ANNA", "change " + std::to_string(i));
    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    SendMessageA(Table(), TBL_SETSEL, 0, 1);
    // The flag is set after the window has opened and a row is selected, so the refusal has to
    // come from the delete itself. Both ways in are tried, the direct call and the Delete key.
    SetCardWord(card_, kSlotReadOnly, 1);
    EXPECT_FALSE(HistoryDeleteSelected(History()));
    Key(Table(), VK_DELETE);
    EXPECT_EQ(3u, Stored());
    EXPECT_EQ(3u, Rows().size());
    SetCardWord(card_, kSlotReadOnly, 0);
    // The refused attempts must leave the selection alone: the same call now finds the row
    // selected earlier and removes just that one, 3 to 2.
    EXPECT_TRUE(HistoryDeleteSelected(History()));
    EXPECT_EQ(2u, Stored());
}

TEST_F(HistoryWindowTest, AUserTypedInLowerCaseMatchesThatUsersEvents) {
    AddEvent(1, "ANNA", "a1");
    AddEvent(1, "BERT", "b1");
    AddEvent(23, "BERT", "b2");
    AddEvent(1, "ANNA", "a2");
    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    testsupport::DialogDriver driver;
    // The script is queued before the key is sent, because the dialog opens and has to be answered
    // while Key is still running.
    driver.Expect("History view only", [](testsupport::DialogControl& d) {
        d.SetCheck(IDC_HF_SELECTED, false);
        d.SetCheck(IDC_HF_RESTRICTED, true);
        d.Click(IDC_HF_RESTRICTED);
        d.SetText(IDC_HF_USER, "bert");
        d.Click(IDOK);
    });
    Key(Table(), 'O', testsupport::kCtrl);
    // No script left over shows that the dialog really opened; without this check a command that
    // did nothing would be harder to tell from a wrong filter.
    EXPECT_EQ(0u, driver.PendingScripts());
    std::vector<Row> rows = Rows();
    ASSERT_EQ(2u, rows.size());
    for (const Row& r : rows) EXPECT_EQ("BERT", r.user);
    // The filter keeps the user as typed. The match with "BERT" comes from a comparison that
    // ignores case, not from changing the input.
    EXPECT_EQ("bert", HistoryFrameFilter(History())->user());
    EXPECT_EQ(kFilterRestricted, HistoryFrameFilter(History())->mode());
}

TEST_F(HistoryWindowTest, WritingDateAndTextWithTheCommaGivesShortDateLines) {
    AddEvent(1, "ANNA", "Field (3) City change, From 'A', To 'B'");
    AddEvent(90, "BERT", "Called back", 5);
    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    const std::string name = inst_.sharedDir() + "\\HISTORY.TXT";
    testsupport::DialogDriver driver;
    // Two dialogs with the same title follow each other, and the scripts answer them in the order
    // they were queued: first the filter, accepted as it opens, then the choice of columns.
    driver.Expect("History write", [](testsupport::DialogControl& d) { d.Click(IDOK); });  // the filter
    driver.Expect("History write", [](testsupport::DialogControl& d) {
        // Date and description are left as the dialog offers them, so the expected lines depend on
        // both being checked at the start.
        for (int id : {IDC_HW_TIME, IDC_HW_USER, IDC_HW_CATEGORY}) d.SetCheck(id, false);
        d.SetCheck(IDC_HW_TAB, false);
        d.SetCheck(IDC_HW_COMMA, true);
        d.Click(IDOK);
    });
    EXPECT_TRUE(HistoryWriteToFile(History(), name.c_str()));
    EXPECT_EQ(0u, driver.PendingScripts());
    // Binary mode keeps the carriage returns, which a text stream on Windows would drop before the
    // comparison.
    std::ifstream in(name, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    // Commas within a description are not quoted. The second event lies five days after 27
    // December, so its date crosses into the new year and shows that month and day are written
    // without leading zeros.
    EXPECT_EQ("12/27/2026,Field (3) City change, From 'A', To 'B'\r\n"
              "1/1/2027,Called back\r\n",
              got.str());
}

}  // namespace
}  // namespace contact

namespace contact {
namespace {

TEST_F(HistoryWindowTest, PrintedLinesStayInsideThePageAndContinueOnFurtherPages) {
    AddEvent(1, "ANNA", "Field (3) City change");
    AddEvent(90, "BERT", "Called back", 1);
    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    HDC screen = GetDC(nullptr);
    const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    // The canvas takes the size of the screen and starts out white, so any pixel of another colour
    // counts as print.
    testsupport::Canvas canvas(width, height, RGB(255, 255, 255));
    // The margins are worked out from the canvas's own resolution, the same device that is printed
    // on, so the checks below use the page the printing should keep to.
    const HistoryPage page = HistoryPageRect(0, 0, width, height, GetDeviceCaps(canvas.dc(), LOGPIXELSX),
                                             GetDeviceCaps(canvas.dc(), LOGPIXELSY));
    HistoryFilter all;
    HistoryWriteOptions chosen;
    // The result is the number of pages; two events fit on one.
    EXPECT_EQ(1, HistoryPrintPages(History(), canvas.dc(), all, chosen, nullptr, false));
    const COLORREF white = RGB(255, 255, 255);
    // The strips above and to the left of the page must stay blank, while its top left corner must
    // hold something, or an empty print would pass too.
    EXPECT_EQ(0, canvas.CountOther({0, 0, width, page.top}, white));
    EXPECT_EQ(0, canvas.CountOther({0, 0, page.left, height}, white));
    EXPECT_GT(canvas.CountOther({page.left, page.top, page.left + 40, page.top + 40}, white), 0);  // the date

    // Only the description: it starts at the left edge of the page.
    canvas.Fill(white);
    HistoryWriteOptions text;
    text.date = text.time = text.user = text.category = false;
    EXPECT_EQ(1, HistoryPrintPages(History(), canvas.dc(), all, text, nullptr, false));
    EXPECT_GT(canvas.CountOther({page.left, page.top, page.left + 20, page.top + 40}, white), 0);
    // The description is the only column and both texts are short, so print in the right half
    // would mean that it still starts at its old place behind the hidden columns.
    EXPECT_EQ(0, canvas.CountOther({page.left + width / 2, 0, width, height}, white));

    // Two hundred events run over more than one page.
    for (int i = 0; i < 200; ++i) AddEvent(1, "ANNA", "event " + std::to_string(i));
    // The events are added while the window is open, with no command to it in between, and the
    // print must still take them in and run on to a second page.
    EXPECT_GT(HistoryPrintPages(History(), canvas.dc(), all, chosen, nullptr, false), 1);
}

}  // namespace
}  // namespace contact

namespace contact {
namespace {

// What the history window sends its table.
std::vector<testsupport::RecordedMessage> g_sent;
// The table's own window procedure, kept while TableSpy stands in its place.
WNDPROC g_tableProc = nullptr;
// Records each message before passing it on, so the table works as usual and messages sent during
// the handling are listed after the one that caused them.
LRESULT CALLBACK TableSpy(HWND h, UINT m, WPARAM w, LPARAM l) {
    g_sent.push_back({m, w, l});
    return CallWindowProcA(g_tableProc, h, m, w, l);
}

TEST_F(HistoryWindowTest, DeletingSelectedRowsWalksTheFirstSelectedRowUntilNoneIsLeft) {
    for (int i = 0; i < 4; ++i) AddEvent(1, "ANNA", "change " + std::to_string(i), i);
    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    SendMessageA(Table(), TBL_SETSEL, 1, 1);
    SendMessageA(Table(), TBL_SETSEL, 3, 1);
    // Both values must be read before the delete, since the rows move up and the numbers 1 and 3
    // then no longer name these events. They are the events' places in the database, used at the
    // end to look for them there.
    const LPARAM second = SendMessageA(Table(), TBL_GETROWDATA, 1, 0);
    const LPARAM fourth = SendMessageA(Table(), TBL_GETROWDATA, 3, 0);
    // Drops what an earlier use may have recorded, so the sequence begins with the delete.
    g_sent.clear();
    g_tableProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Table(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TableSpy)));
    EXPECT_TRUE(HistoryDeleteSelected(History()));
    // Puts the table's own procedure back as soon as the delete is done, so that later messages no
    // longer pass through the spy.
    SetWindowLongPtrA(Table(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_tableProc));
    using testsupport::Expected;
    // A start of -1 makes the search for a selected row begin before row 0.
    const WPARAM none = static_cast<WPARAM>(-1);
    // The search starts over from the top after each deletion instead of going on from the last
    // row. Deleting row 1 moves the selected row 3 up to 2, which is why the second round asks for
    // row 2. The third search finds nothing and ends the loop, and redrawing is off from the first
    // message to the last.
    EXPECT_TRUE(testsupport::SequenceMatches(
        g_sent,
        {Expected{WM_SETREDRAW, FALSE}, Expected{TBL_GETNEXTSEL, none}, Expected{TBL_GETROWDATA, 1},
         Expected{TBL_DELETEROW, 1}, Expected{TBL_GETNEXTSEL, none}, Expected{TBL_GETROWDATA, 2},
         Expected{TBL_DELETEROW, 2}, Expected{TBL_GETNEXTSEL, none}, Expected{WM_SETREDRAW, TRUE}},
        testsupport::MessagesOf({WM_SETREDRAW, TBL_GETNEXTSEL, TBL_GETROWDATA, TBL_DELETEROW})));
    EXPECT_EQ(2u, Stored());
    uint8_t head[63] = {};
    // The count shows that two events went; reading at the saved places shows that they were the
    // selected two.
    EXPECT_NE(cvndb::kDbOk, READ_HISTORYHEAD(db_, head, static_cast<uint32_t>(second)));
    EXPECT_NE(cvndb::kDbOk, READ_HISTORYHEAD(db_, head, static_cast<uint32_t>(fourth)));
}

TEST_F(HistoryWindowTest, ViewingTheSelectedRowsAndDeletingADateRange) {
    for (int i = 0; i < 8; ++i) AddEvent(1, "ANNA", "change " + std::to_string(i), i);
    Command(CMD_HISTORY);
    ASSERT_NE(nullptr, History());
    // With a current row the filter opens on "Currently selected".
    SendMessageA(Table(), TBL_SETSEL, 2, 1);
    SendMessageA(Table(), TBL_SETSEL, 5, 1);
    testsupport::DialogDriver driver;
    bool offered = false;
    driver.Expect("History view only", [&](testsupport::DialogControl& d) {
        // Kept in a variable and checked after the command, when the dialog has closed. The choice
        // must be both checked and enabled, as rows are selected.
        offered = d.IsChecked(IDC_HF_SELECTED) && IsWindowEnabled(d.Item(IDC_HF_SELECTED));
        d.Click(IDOK);
    });
    Command(CMD_HISTORY_ONLY);
    EXPECT_TRUE(offered);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("change 2", rows[0].text);
    EXPECT_EQ("change 5", rows[1].text);
    // The view now shows two rows, but all eight events are still stored: viewing only hides the
    // others.
    EXPECT_EQ(8u, Stored());

    // Delete range over days 3 to 5: three events go, the window's own
    // filter stays.
    const int32_t from = day_ + 3, to = day_ + 5;
    driver.Expect("History delete range", [&](testsupport::DialogControl& d) {
        d.SetCheck(IDC_HF_SELECTED, false);
        d.SetCheck(IDC_HF_RESTRICTED, true);
        d.Click(IDC_HF_RESTRICTED);
        // Both ends belong to the range, so the events of days 3, 4 and 5 go and 8 - 3 = 5 remain.
        // Those of days 3 and 4 are not in the current view, so the range works on the record's
        // events and not on the rows shown.
        SendMessageA(d.Item(IDC_HF_FROM), DATE_SETDATE, 0, from);
        SendMessageA(d.Item(IDC_HF_TO), DATE_SETDATE, 0, to);
        d.Click(IDOK);
    });
    Command(CMD_HISTORY_DELETE_RANGE);
    EXPECT_EQ(0u, driver.PendingScripts());
    EXPECT_EQ(5u, Stored());
    // The delete dialog was set to the restricted mode; the window must still be in the selected
    // mode chosen for the view, so the two filters are separate.
    EXPECT_EQ(kFilterSelected, HistoryFrameFilter(History())->mode());
}

}  // namespace
}  // namespace contact
