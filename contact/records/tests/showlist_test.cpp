// The search list's rows over a card's search on an engine database:
// where the fill starts, what it shows beyond the last entry, stopping it,
// scrolling and paging at the ends, and putting the card on a row.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/cardbuffer.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/showlist.h"

namespace contact {
namespace {

// The list as the rows tell it: what it was sent, in order.
class SpyView : public ShowListView {
public:
    void Shifted(bool down) override { sent.push_back(down ? "down" : "up"); }
    // Logs the slot and the first four letters of the company, as in "store 1 Harb", so a test can
    // compare the whole sequence of calls with plain strings.
    void Stored(int slot, const ShowListRow& row) override {
        sent.push_back("store " + std::to_string(slot) + " " + std::string(row.record.slot[0]).substr(0, 4));
    }
    std::vector<std::string> sent;
};

// Each test gets its own database of four companies and a card buffer sorted by company name,
// which gives the order Adel, Blue, Harb, Swan.
class ShowList : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dir_.file("CARDS");
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, cardtest::FourCompanies(), &written_));
        db_ = OPEN_DB(base_.c_str());
        ASSERT_NE(db_, nullptr);
        b_ = std::make_unique<CardRecordBuffer>();
        InitCardBuffer(*b_);
        SetSortFieldSearch(*b_, 0);  // by company name
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT ended SetUp early, so the buffer and the database may
        // each still be null here. The images are released while the database is still open.
        if (b_) ReleaseImages(*b_);
        if (db_) CLOSE_DB(db_);
    }
    // Four letters of each row's company, "-" for an empty row.
    static std::string Shown(const ShowListRows& rows) {
        std::string s;
        for (int i = 0; i < rows.count(); ++i) {
            const ShowListRow* r = rows.At(i);
            // A row counts as empty both when At gives null and when the row has no record
            // address.
            s += (i ? "," : "") + (r && r->recordAddress ? std::string(r->record.slot[0]).substr(0, 4) : "-");
        }
        return s;
    }

    cardtest::ScratchFolder dir_;
    std::string base_;
    // Its records are indexed in the order of writing, not by name: 0 is Harbour Print and 1 is
    // Blue Gum Landscaping.
    cardtest::Written written_;
    HDB db_ = nullptr;
    std::unique_ptr<CardRecordBuffer> b_;
    SearchEnv env_;
};

// The selected row is the row count divided by three, rounded down: 6 rows give 2 and 3 rows give
// 1. With "Harbour" in 6 rows, Harb stands on row 2, Adel and Blue fill the two rows above, Swan
// follows and the last two stay empty.
TEST_F(ShowList, SortFieldFillShowsTheFoundRecordAThirdDown) {
    struct Case {
        const char* what;
        int rows;
        const char* value;  // the company typed, or null: start at the card's record
        ShowListRows::Fill fill;
        int selected;
        const char* shown;
    } cases[] = {
        {"from the first", 6, "", ShowListRows::kFilled, 2, "-,-,Adel,Blue,Harb,Swan"},
        {"records before it above", 6, "Harbour", ShowListRows::kFilled, 2, "Adel,Blue,Harb,Swan,-,-"},
        {"beyond the last entry: the last records", 3, "Zebra", ShowListRows::kFilled, 1, "Harb,Swan,-"},
        {"around the current record", 3, nullptr, ShowListRows::kFilled, 1, "Blue,Harb,Swan"},
    };
    for (const Case& c : cases) {
        // Read again for each case, because the case before may have overwritten the company in
        // the buffer.
        ASSERT_TRUE(ReadRecordAt(db_, *b_, written_.records[0], 0));  // Harbour Print
        // The fill takes its search value from the card's own company field, so the typed text
        // goes there.
        if (c.value) std::strcpy(b_->record.slot[0], c.value);
        ShowListRows rows(db_, *b_, c.rows, &env_);
        EXPECT_EQ(rows.FillRows(c.value == nullptr, nullptr), c.fill) << c.what;
        EXPECT_EQ(rows.selected(), c.selected) << c.what;
        EXPECT_EQ(Shown(rows), c.shown) << c.what;
    }
}

TEST_F(ShowList, NothingFoundAndAStopDuringTheFill) {
    SetSearchModeOf(*b_, kSearchKeyword, "NOWHERE");
    ShowListRows none(db_, *b_, 4, &env_);
    EXPECT_EQ(none.FillRows(false, nullptr), ShowListRows::kNothing);
    EXPECT_EQ(Shown(none), "-,-,-,-");
    // Esc after the second row keeps the rows filled so far; Enter picks.
    SetSearchModeOf(*b_, kSearchTagged);
    // All four records are tagged, so a fill that ran to its end would leave none of the four rows
    // empty.
    for (int tagged : {0, 1, 2, 3}) {
        cvndb::RecordImage r{};
        ASSERT_EQ(READ_RECORD(db_, &r, written_.records[tagged], -1), cvndb::kDbOk);
        r.tag = 1;
        ASSERT_EQ(WRITE_RECORD(db_, written_.records[tagged], &r), cvndb::kDbOk);
    }
    for (int key : {1, 2}) {
        int calls = 0;
        ShowListRows rows(db_, *b_, 4, &env_);
        // The callback gives the key on its first call and 0 after that. A count of one therefore
        // shows that the fill asks no more once it has an answer.
        EXPECT_EQ(rows.FillRows(false, [&] { return ++calls == 1 ? key : 0; }),
                  key == 1 ? ShowListRows::kStopped : ShowListRows::kPick);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(rows.selected(), 0);
        // Only the last two rows are compared, so the order in which tagged records are found
        // doesn't matter here.
        EXPECT_EQ(Shown(rows).substr(Shown(rows).size() - 4), ",-,-");
    }
}

TEST_F(ShowList, LinesAndPagesScrollOneRecordAtATimeAndStopAtTheEnds) {
    SpyView view;
    // Two rows make the selected row 2 / 3 = 0, so the first company stands at the top with no
    // empty row above it.
    ShowListRows rows(db_, *b_, 2, &env_, &view);
    ASSERT_EQ(rows.FillRows(false, nullptr), ShowListRows::kFilled);
    EXPECT_EQ(Shown(rows), "Adel,Blue");
    const uint32_t firstId = rows.At(0)->id;
    // Drops what the fill sent, leaving only the calls of the line scroll to compare.
    view.sent.clear();
    EXPECT_TRUE(rows.LineDown());
    // The shift has to come before the store: the rows move up first, then Harb goes into the
    // freed last slot.
    EXPECT_EQ(view.sent, (std::vector<std::string>{"up", "store 1 Harb"}));
    EXPECT_EQ(rows.ById(firstId), nullptr) << "a row scrolled out is gone";
    // The steps build on each other, starting from "Blue,Harb". The number passed in is the
    // selected row, and the answer is the row selected afterwards.
    struct Step {
        bool down;
        int from, to;
        const char* shown;
    } steps[] = {
        {true, 0, 0, "Harb,Swan"},  // one line: the whole page
        {true, 0, 1, "Harb,Swan"},  // at the end the selection moves instead
        {false, 1, 1, "Blue,Harb"},
        {false, 1, 1, "Adel,Blue"},
        {false, 1, 0, "Adel,Blue"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.down ? rows.PageDown(s.from) : rows.PageUp(s.from), s.to) << s.shown;
        EXPECT_EQ(Shown(rows), s.shown);
    }
    EXPECT_FALSE(rows.LineUp());
    // The card on a row: its record, and the search goes on from there.
    ASSERT_TRUE(rows.Take(1));
    // The steps above ended on "Adel,Blue", so row 1 is Blue Gum, and one search step onward gives
    // Harbour Print.
    EXPECT_EQ(std::string(b_->record.slot[0]), "Blue Gum Landscaping");
    EXPECT_EQ(b_->recordAddress, static_cast<int32_t>(written_.records[1]));
    ASSERT_EQ(SearchStep(db_, *b_, 1), 1);
    EXPECT_EQ(std::string(b_->record.slot[0]), "Harbour Print");
    rows.EmptyAll();
    EXPECT_EQ(Shown(rows), "-,-");
    EXPECT_FALSE(rows.Take(0));
}

TEST(ShowListColumns, ColumnsTakeAGapEachAndShrinkToTheRoom) {
    struct Case {
        const char* what;
        // Each entry is a field number and a width in units; -1 means no field.
        cvndb::SearchSlot entries[6];
        int unit;
        // Column i starts at edges[i], and the next edge adds its width and a gap of one unit. In
        // the first case 20 + 24 * 4 + 4 = 120, then 120 + 20 * 4 + 4 = 204. A skipped column has
        // width 0 and repeats the edge without a gap. In the last case 70 * 2 = 140 is cut to 156
        // - 20 - 2 = 134, which leaves no room for the others.
        std::vector<int> edges, widths;
        int list;
    } cases[] = {
        {"two columns", {{0, 24}, {2, 20}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, 4,
         {20, 120, 204, 204, 204, 204, 204}, {96, 80, 0, 0, 0, 0}, 312},
        {"no field or no width: no column", {{-1, 10}, {3, 0}, {5, 2}, {-1, 0}, {-1, 0}, {-1, 0}}, 4,
         {20, 20, 20, 32, 32, 32, 32}, {0, 0, 8, 0, 0, 0}, 312},
        {"too wide: cut to the room, then nothing", {{0, 70}, {2, 20}, {4, 1}, {-1, 0}, {-1, 0}, {-1, 0}}, 2,
         {20, 156, 156, 156, 156, 156, 156}, {134, 0, 0, 0, 0, 0}, 156},
    };
    for (const Case& c : cases) {
        const ShowListColumns got = ShowListLayoutColumns(c.entries, c.unit);
        EXPECT_EQ(std::vector<int>(got.edges, got.edges + 7), c.edges) << c.what;
        EXPECT_EQ(std::vector<int>(got.headingWidth, got.headingWidth + 6), c.widths) << c.what;
        EXPECT_EQ(got.listWidth, c.list) << c.what;
    }
}

}  // namespace
}  // namespace contact
