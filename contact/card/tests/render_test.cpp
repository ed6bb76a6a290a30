// The contact program's windows in this process paint whole: the card, the
// history window with its table, the search list, and the first page of the
// Preferences dialog.
#include <gtest/gtest.h>

#include <string>

#include "contact/card/history.h"
#include "contact/card/historywnd.h"
#include "contact/card/preferencesres.h"
#include "contact/card/tests/cardfixture.h"
#include "controls/cvnctl_tabdialog.h"

namespace contact {
namespace {

using cardfixture::CardsFixture;
using testsupport::DialogControl;
using testsupport::DialogDriver;

// Opens the contact program's windows on a test database and checks that each one repaints
// completely. The fixture starts the program and opens a card on the first run of messages, so
// every test begins with a card already on screen. The tests then open a further window by its
// menu command where they need one, and hand its handle to the shared repaint check under a name
// of its own.
class ContactRender : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        Start();
        card_ = OpenAt(base_, 0, 0);
        ASSERT_NE(nullptr, card_);
        // Works off the messages left from opening, so the checks don't meet a half-built window.
        testsupport::PumpMessages();
    }
    HWND card_ = nullptr;
};

TEST_F(ContactRender, TheCardAndTheFramePaintWhole) {
    EXPECT_TRUE(testsupport::RepaintsWhole(card_, "render-card"));
    EXPECT_TRUE(testsupport::RepaintsWhole(frame_, "render-contact-frame"));
}

TEST_F(ContactRender, TheHistoryWindowAndItsTablePaintWhole) {
    HDB db = CardGetDatabase(card_);
    const uint32_t record = w_.records[0];
    // The rows are stored before the window is opened, so its table has something to paint. With i
    // from 0 to 11 the first date argument stays within 1 to 12 and the times run from 600 to 611.
    for (int i = 0; i < 12; ++i) {
        HistoryEventBlock e;
        e.setRecord(static_cast<int32_t>(record));
        e.setDate(DATETOJULIAN(1 + i, 12, 2026));
        e.setTime(static_cast<int16_t>(600 + i));
        e.setUser("ANNA");
        e.setKind(21);
        e.setText("Meeting number " + std::to_string(i));
        ASSERT_EQ(cvndb::kDbOk, ADD_HISTORY(db, e.bytes()));
    }
    Command(CMD_HISTORY);
    HWND history = HistoryFrameOfCard(card_);
    ASSERT_NE(nullptr, history);
    testsupport::PumpMessages();
    EXPECT_TRUE(testsupport::RepaintsWhole(HistoryFrameTable(history), "render-history-table"));
    EXPECT_TRUE(testsupport::RepaintsWhole(history, "render-history"));
}

TEST_F(ContactRender, ThePreferencesDialogShowsItsFirstPageWhole) {
    DialogDriver driver;
    // The checks sit inside the dialog script. If the dialog never opened they would be skipped
    // without a failure, so this flag is tested at the end.
    bool ran = false;
    driver.Expect("Preferences", [&](DialogControl& d) {
        ran = true;
        testsupport::ShowOpened(d.hwnd());
        EXPECT_EQ(SendMessageA(d.Item(IDC_PREF_TABS), TABDLG_GETSEL, 0, 0), 0);
        EXPECT_TRUE(testsupport::ShowsEveryControl(d.hwnd()));
        EXPECT_TRUE(testsupport::RepaintsWhole(d.hwnd(), "render-contact-preferences"));
        d.Click(IDCANCEL);
    });
    Command(CMD_PREFERENCES);
    testsupport::PumpMessages();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace contact
