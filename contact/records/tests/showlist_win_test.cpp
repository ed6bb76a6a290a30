// The search list in this process: the search commands show it when the
// automatic search list is on, Esc during its fill keeps the rows so far,
// Enter picks, Ctrl+T tags the row's record, OK puts the card on the row,
// and nothing found gives the notice. The "Show" macro functions and
// execute strings open it; in a sort-field list a typed letter searches
// again.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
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
    // A macro function on the card with a field number and a value, or
    // neither; its answer code.
    uint16_t Call(uint16_t number, int field = 0, const char* value = nullptr) {
        const CardMacroFunction* f = FindCardMacroFunction(number);
        EXPECT_NE(f, nullptr) << number;
        if (!f) return 99;
        MacroCall call;
        call.frame = frame_;
        call.card = card_;
        call.args.resize(1);
        if (field) {
            MacroValue n, t;
            n.present = t.present = true;
            n.number = field;
            t.text = value ? value : "";
            call.args.push_back(n);
            call.args.push_back(t);
        }
        return f->worker(call).code;
    }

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

// Every "Show" form opens the list with its title and, for the sort field,
// with the first record at or after the value a third down; OK puts the
// card on the selected row, Cancel leaves it where it was (macro code 6).
TEST_F(SearchList, ShowFormsOpenTheListWithTheirTitle) {
    struct Case {
        const char* what;
        const char* title;
        std::function<int()> run;  // the macro code or the command's answer
        bool ok;                   // OK, else Cancel
        int answer;
        const char* company;       // where the card ends, or null: not on Swan Valley
    } cases[] = {
        {"1101", "Sort field", [&] { return int(Call(1101, 1, "Blue")); }, true, 0, "Blue Gum Landscaping"},
        {"1101 cancelled", "Sort field", [&] { return int(Call(1101, 1, "Blue")); }, false, 6, "Swan Valley Computing"},
        {"ShowSortField", "Sort field",
         [&] { return int(DdeExecuteCommand(frame_, card_, "ShowSortField(0,\"Harb\",1)")); }, true, 1, "Harbour Print"},
        {"1116 at the current record", "Sort field", [&] { return int(Call(1116)); }, true, 0, "Swan Valley Computing"},
        {"ShowRepeat", "Sort field", [&] { return int(DdeExecuteCommand(frame_, card_, "ShowRepeat")); }, false, 1,
         "Swan Valley Computing"},
        {"1102 over the criteria as they are", "Selected records", [&] { return int(Call(1102, 1)); }, false, 6,
         "Swan Valley Computing"},
        {"ShowTagged(1)", "Tagged records", [&] { return int(DdeExecuteCommand(frame_, card_, "ShowTagged(1)")); },
         false, 1, "Swan Valley Computing"},
        {"1103", "Tagged records", [&] { return int(Call(1103)); }, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SearchGotoRecordCard(card_, w_.records[2], w_.contacts[2][0]);
        CardRefreshRecord(card_);
        ASSERT_EQ(Field(card_, 0), "Swan Valley Computing");
        DialogDriver d;
        bool shown = false;
        d.Expect(c.title, [&](DialogControl& sl) {
            AfterFill(sl.hwnd(), [&, sl] {
                HWND list = sl.Item(IDC_SL_LIST);
                if (c.title == std::string("Sort field")) {
                    EXPECT_EQ(SendMessageA(list, BIGL_GETSEL, 0, 0), SendMessageA(list, BIGL_GETCOUNT, 0, 0) / 3)
                        << c.what << ": the found record a third down";
                } else {
                    // Outside a sort-field search a letter does nothing.
                    SendMessageA(list, WM_CHAR, 'H', 0);
                    EXPECT_EQ(d.shown().size(), 1u) << c.what;
                }
                sl.Click(c.ok ? IDOK : IDCANCEL);
                shown = true;
            });
        });
        EXPECT_EQ(c.run(), c.answer) << c.what;
        EXPECT_TRUE(shown) << c.what;
        if (c.company) {
            EXPECT_EQ(Field(card_, 0), c.company) << c.what;
        } else {
            EXPECT_NE(Field(card_, 0), "Swan Valley Computing") << c.what;
        }
    }
}

// A letter typed in a sort-field list asks for the new value starting with
// it and fills the list again from there; a blank starts from the card's
// value, and Cancel of the question keeps the rows.
TEST_F(SearchList, ALetterInTheSortFieldListSearchesAgain) {
    DialogDriver d;
    bool checked = false;
    d.Expect("Sort field", [&](DialogControl& sl) {
        AfterFill(sl.hwnd(), [&, sl] {
            HWND list = sl.Item(IDC_SL_LIST);
            const LRESULT third = SendMessageA(list, BIGL_GETCOUNT, 0, 0) / 3;
            d.Expect("Show sort field", [](DialogControl& ask) {
                EXPECT_EQ(ask.Text(CVNINPUT_PROMPT), "Company name:");
                EXPECT_EQ(ask.Text(CVNINPUT_EDIT), "h");
                ask.SetText(CVNINPUT_EDIT, "harb");
                ask.Click(IDOK);
            });
            SendMessageA(list, WM_CHAR, 'h', 0);
            EXPECT_EQ(d.PendingScripts(), 0u);
            EXPECT_EQ(SendMessageA(list, BIGL_GETSEL, 0, 0), third);
            std::string asked;
            d.Expect("Show sort field", [&](DialogControl& ask) {
                asked = ask.Text(CVNINPUT_EDIT);
                ask.Click(IDCANCEL);
            });
            SendMessageA(list, WM_CHAR, ' ', 0);
            EXPECT_EQ(d.PendingScripts(), 0u);
            EXPECT_FALSE(asked.empty()) << "a blank starts from the card's value";
            EXPECT_EQ(SendMessageA(list, BIGL_GETSEL, 0, 0), third) << "Cancel keeps the rows";
            SendMessageA(list, WM_CHAR, '\r', 0);  // no question for a control character
            EXPECT_EQ(d.PendingScripts(), 0u);
            sl.Click(IDOK);
            checked = true;
        });
    });
    EXPECT_EQ(SearchBySortField(card_, 0, "Zebra", 1), 0);
    ASSERT_TRUE(checked);
    EXPECT_EQ(Mode(), kSearchSortField);
    EXPECT_EQ(Field(card_, 0), "Harbour Print");
    EXPECT_EQ(d.UnexpectedCount(), 0u);
}

}  // namespace
}  // namespace contact
