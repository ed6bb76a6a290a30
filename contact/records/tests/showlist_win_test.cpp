// The search list in this process: the search commands show it when the
// automatic search list is on, Esc during its fill keeps the rows so far,
// Enter picks, Ctrl+T tags the row's record, OK puts the card on the row,
// and nothing found gives the notice.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "contact/records/showlistres.h"
#include "controls/cvnctl_biglist.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;
using namespace cardfixture;

// The list's script runs while the list fills (the fill pumps messages);
// what is to happen after the fill waits until the fill has ended (the
// "Press ESC" text is hidden again).
std::function<void()> g_later;
void CALLBACK RunLater(HWND window, UINT, UINT_PTR id, DWORD) {
    if (IsWindowVisible(GetDlgItem(window, IDC_SL_ESCTEXT))) return;  // still filling
    KillTimer(window, id);
    auto f = std::move(g_later);
    g_later = nullptr;
    if (f) f();
}
void AfterFill(HWND dialog, std::function<void()> f) {
    g_later = std::move(f);
    SetTimer(dialog, 1, 1, RunLater);
}

class SearchList : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        // Harbour Print, Blue Gum and Adelaide tagged; the list shows the
        // company name.
        HDB db = OPEN_DB(Set(base_).c_str());
        ASSERT_NE(db, nullptr);
        for (int r : {0, 1, 3}) {
            cvndb::RecordImage image{};
            ASSERT_EQ(READ_RECORD(db, &image, w_.records[r], -1), cvndb::kDbOk);
            image.tag = 1;
            ASSERT_EQ(WRITE_RECORD(db, w_.records[r], &image), cvndb::kDbOk);
        }
        CLOSE_DB(db);
        Start();
        card_ = OpenAt(base_, 2, 0);  // Swan Valley
        ASSERT_NE(card_, nullptr);
    }
    int Mode() { return SearchModeOf(*CardLockRecord(card_)); }
    static int Filled(HWND list) {
        int n = 0;
        const int count = static_cast<int>(SendMessageA(list, BIGL_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) n += SendMessageA(list, BIGL_GETITEM, static_cast<WPARAM>(i), 0) != 0;
        return n;
    }
    bool Tagged(int record) {
        cvndb::RecordImage image{};
        return READ_RECORD(CardGetDatabase(card_), &image, w_.records[record], -1) == cvndb::kDbOk && image.tag;
    }
    std::string CardCompany() { return CardLockRecord(card_)->record.slot[0]; }

    HWND card_ = nullptr;
};

TEST_F(SearchList, TagSearchShowsTheTaggedRecordsAndPutsTheCardOnThePickedRow) {
    ASSERT_TRUE(SearchListIsOn(frame_));
    DialogDriver d;
    std::string onRow1;
    bool checked = false;
    d.Expect("Tagged records", [&](DialogControl& sl) {
        AfterFill(sl.hwnd(), [&, sl] {
            HWND list = sl.Item(IDC_SL_LIST);
            EXPECT_EQ(Filled(list), 3) << "the three tagged records, no more";
            EXPECT_TRUE(IsWindowVisible(sl.Item(IDOK)));
            EXPECT_FALSE(IsWindowVisible(sl.Item(IDC_SL_ESCTEXT)));
            // Ctrl+T on the second row: its record loses its tag, the card stands on it.
            SendMessageA(list, BIGL_SETSEL, 1, 0);
            {
                testsupport::KeyboardState ctrl(testsupport::kCtrl);
                SendMessageA(list, WM_CHAR, 20, 0);
            }
            onRow1 = CardCompany();
            EXPECT_EQ(Filled(list), 3);
            sl.Click(IDOK);
            checked = true;
        });
    });
    Command(CMD_SEARCH_PTAGS);
    ASSERT_TRUE(checked);
    EXPECT_EQ(Mode(), kSearchTagged);
    EXPECT_EQ(Field(card_, 0), onRow1);
    const int row1 = onRow1 == "Harbour Print" ? 0 : onRow1 == "Blue Gum Landscaping" ? 1 : 3;
    EXPECT_FALSE(Tagged(row1));
    for (int r : {0, 1, 3})
        if (r != row1) {
            EXPECT_TRUE(Tagged(r)) << r;
        }
}

TEST_F(SearchList, EscDuringTheFillKeepsTheRowsSoFarAndCancelPutsTheSearchBack) {
    DialogDriver d;
    bool checked = false;
    d.Expect("Tagged records", [&](DialogControl& sl) {
        PostMessageA(sl.Item(IDC_SL_LIST), WM_KEYDOWN, VK_ESCAPE, 0);
        AfterFill(sl.hwnd(), [&, sl] {
            const int filled = Filled(sl.Item(IDC_SL_LIST));
            EXPECT_GE(filled, 1);
            EXPECT_LT(filled, 3) << "stopped before the end";
            EXPECT_TRUE(IsWindowVisible(sl.Item(IDCANCEL)));
            sl.Click(IDCANCEL);
            checked = true;
        });
    });
    EXPECT_EQ(SearchByTags(card_, true), 3);
    ASSERT_TRUE(checked);
    EXPECT_EQ(Mode(), kSearchSortField);
    EXPECT_EQ(Field(card_, 0), "Swan Valley Computing");
}

TEST_F(SearchList, EnterDuringTheFillPicksTheSelectedRow) {
    DialogDriver d;
    std::string first;
    d.Expect("Tagged records", [&](DialogControl& sl) {
        first = CardCompany();  // the card stands on the row being filled
        PostMessageA(sl.Item(IDC_SL_LIST), WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(SearchByTags(card_, true), 0);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(Mode(), kSearchTagged);
    EXPECT_NE(Field(card_, 0), "Swan Valley Computing");
    // Row 0 is the first tagged record: a fresh search without the list agrees.
    const std::string picked = Field(card_, 0);
    EXPECT_EQ(SearchByTags(card_, false), 0);
    EXPECT_EQ(Field(card_, 0), picked);
}

TEST_F(SearchList, NothingFoundGivesTheNoticeAndLeavesTheCard) {
    DialogDriver d;
    EXPECT_EQ(SearchByKeyword(card_, "NOWHERE", 1), 2);
    EXPECT_EQ(Boxes("No records found."), 1);
    EXPECT_EQ(Mode(), kSearchSortField);
    EXPECT_EQ(Field(card_, 0), "Swan Valley Computing");
}

TEST_F(SearchList, OpenSearchWindowStartsAtTheCurrentRecord) {
    DialogDriver d;
    bool checked = false;
    d.Expect("Sort field", [&](DialogControl& sl) {
        AfterFill(sl.hwnd(), [&, sl] {
            HWND list = sl.Item(IDC_SL_LIST);
            const int count = static_cast<int>(SendMessageA(list, BIGL_GETCOUNT, 0, 0));
            // A third down: the current record, the records before it above.
            EXPECT_EQ(SendMessageA(list, BIGL_GETSEL, 0, 0), count / 3);
            EXPECT_EQ(Filled(list), count / 3 >= 3 ? 4 : count / 3 + 1);
            sl.Click(IDCANCEL);
            checked = true;
        });
    });
    Command(CMD_SEARCH_OPEN);
    ASSERT_TRUE(checked);
    EXPECT_EQ(Field(card_, 0), "Swan Valley Computing");
}

}  // namespace
}  // namespace contact
