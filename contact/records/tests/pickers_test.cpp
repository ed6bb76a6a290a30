// The pickers' rules: the keyword picker's rows and its window over a
// database's keywords (each text once, none that begins with a blank,
// lines, pages and the type-ahead), the field picker's fields and the
// contact-name choice.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/logic/keypick.h"
#include "contact/records/logic/pickers.h"

namespace contact {
namespace {

const char kLong[] = "ABCDEFGHIJKLMNOP";  // 16 characters

class KeyPick : public ::testing::Test {
protected:
    void Open(const std::vector<cardtest::TestCard>& cards) {
        const std::string base = dir_.file("KEYS");
        ASSERT_TRUE(cardtest::WriteTestDatabase(base, cards, nullptr));
        db_ = OPEN_DB(base.c_str());
        ASSERT_NE(db_, nullptr);
    }
    void SetUp() override {
        Open({{"One", {}, {"CUSTOMER", "ALPHA", kLong, " BLANK"}, ""},
              {"Two", {}, {"CUSTOMER", "BRAVO", kLong, "ZULU"}, ""},
              {"Three", {}, {"APPLE", "AUSTIN", "BETA", "CHARLIE", "DELTA"}, ""}});
    }
    void TearDown() override {
        if (db_) CLOSE_DB(db_);
    }
    static std::string Shown(const KeyPickWindow& w) {
        std::string s;
        for (const KeyPickRow& r : w.rows()) s += (s.empty() ? "" : ",") + r.text;
        return s;
    }

    cardtest::ScratchFolder dir_;
    HDB db_ = nullptr;
};

TEST_F(KeyPick, EveryTextOnceInIndexOrderAndNoneBeginningWithABlank) {
    KeyPickWindow w(db_, 20);
    w.FillFrom("");
    // The 16-character text of two records is followed by the next text.
    EXPECT_EQ(Shown(w), std::string(kLong) + ",ALPHA,APPLE,AUSTIN,BETA,BRAVO,CHARLIE,CUSTOMER,DELTA,ZULU");
    // Backwards each row finds the same row before it, and the first has none.
    for (size_t i = w.rows().size() - 1; i > 0; --i) {
        auto before = KeyPickBefore(db_, w.rows()[i]);
        ASSERT_TRUE(before) << i;
        EXPECT_EQ(before->text, w.rows()[i - 1].text);
        EXPECT_EQ(before->entry, w.rows()[i - 1].entry) << "the first entry of the text";
    }
    EXPECT_FALSE(KeyPickBefore(db_, w.rows().front()));
    EXPECT_FALSE(KeyPickAfter(db_, w.rows().back()));
    // A start that begins with a blank counts from the top.
    EXPECT_EQ(KeyPickFirstFrom(db_, " X")->text, kLong);
    EXPECT_EQ(KeyPickFirstFrom(db_, "CUT")->text, "DELTA");
}

TEST_F(KeyPick, LinesAndPagesStopAtTheEnds) {
    KeyPickWindow w(db_, 4);
    w.FillFrom("AP");
    EXPECT_EQ(Shown(w), "APPLE,AUSTIN,BETA,BRAVO");
    EXPECT_TRUE(w.LineUp());
    EXPECT_TRUE(w.LineUp());
    EXPECT_EQ(Shown(w), std::string(kLong) + ",ALPHA,APPLE,AUSTIN");
    EXPECT_FALSE(w.LineUp());
    struct Step {
        bool down;
        int from, to;
        const char* shown;
    } steps[] = {
        {true, 1, 1, "AUSTIN,BETA,BRAVO,CHARLIE"},      // a whole page: the selection stays
        {true, 1, 1, "CHARLIE,CUSTOMER,DELTA,ZULU"},
        {true, 1, 3, "CHARLIE,CUSTOMER,DELTA,ZULU"},    // at the end the selection moves
        {false, 3, 3, "AUSTIN,BETA,BRAVO,CHARLIE"},
        {false, 3, 3, "ABCDEFGHIJKLMNOP,ALPHA,APPLE,AUSTIN"},
        {false, 2, 0, "ABCDEFGHIJKLMNOP,ALPHA,APPLE,AUSTIN"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.down ? w.PageDown(s.from) : w.PageUp(s.from), s.to) << s.shown;
        EXPECT_EQ(Shown(w), s.shown);
    }
    w.FillFrom("DELTA");
    EXPECT_EQ(w.PageUp(1), 1);
    EXPECT_EQ(Shown(w), "BRAVO,CHARLIE,CUSTOMER,DELTA");
    EXPECT_TRUE(w.LineDown());
    EXPECT_FALSE(w.LineDown());
    EXPECT_EQ(Shown(w), "CHARLIE,CUSTOMER,DELTA,ZULU");
}

TEST_F(KeyPick, TypeAheadStepsThroughALetterAndReturnsToItsFirst) {
    KeyPickWindow w(db_, 4);
    struct Typed {
        const char* start;  // a refill before the key, or null
        int selected;
        char c;
        int now;
        const char* shown;
    } table[] = {
        {"", 0, 'a', 1, "ABCDEFGHIJKLMNOP,ALPHA,APPLE,AUSTIN"},
        {nullptr, 1, 'A', 2, "ABCDEFGHIJKLMNOP,ALPHA,APPLE,AUSTIN"},
        {nullptr, 2, 'a', 3, "ABCDEFGHIJKLMNOP,ALPHA,APPLE,AUSTIN"},
        {nullptr, 3, 'a', 0, "ABCDEFGHIJKLMNOP,ALPHA,APPLE,AUSTIN"},  // back to the first A
        {nullptr, 0, 'c', 3, "AUSTIN,BETA,BRAVO,CHARLIE"},  // later letter: it becomes the last row
        {nullptr, 3, 'c', 3, "BETA,BRAVO,CHARLIE,CUSTOMER"},  // scrolled in below
        {nullptr, 3, 'c', 2, "BETA,BRAVO,CHARLIE,CUSTOMER"},
        {nullptr, 2, 'b', 0, "BETA,BRAVO,CHARLIE,CUSTOMER"},  // earlier letter from the top row: refilled
        {"AUSTIN", 3, 'b', 1, "AUSTIN,BETA,BRAVO,CHARLIE"},   // earlier letter shown below the top row
        {"APPLE", 1, 'a', 0, "ABCDEFGHIJKLMNOP,ALPHA,APPLE,AUSTIN"},  // the run starts above: refilled from A
        {"AUSTIN", 1, 'x', 3, "CHARLIE,CUSTOMER,DELTA,ZULU"},  // no X: ZULU is the last row
        {nullptr, 1, '\t', 1, "CHARLIE,CUSTOMER,DELTA,ZULU"},  // below a blank: ignored
        {nullptr, 1, 'z', 3, "CHARLIE,CUSTOMER,DELTA,ZULU"},
    };
    for (const Typed& t : table) {
        if (t.start) w.FillFrom(t.start);
        EXPECT_EQ(w.TypeAhead(t.selected, t.c), t.now) << t.c << " from " << t.selected;
        EXPECT_EQ(Shown(w), t.shown) << t.c;
    }
}

TEST(KeyPickEmpty, ADatabaseWithoutKeywordsShowsNoRows) {
    cardtest::ScratchFolder dir;
    const std::string base = dir.file("NOKEYS");
    ASSERT_TRUE(cardtest::WriteTestDatabase(base, {{"One", {}, {}, ""}}, nullptr));
    HDB db = OPEN_DB(base.c_str());
    ASSERT_NE(db, nullptr);
    KeyPickWindow w(db, 5);
    w.FillFrom("");
    EXPECT_TRUE(w.rows().empty());
    EXPECT_FALSE(w.LineDown());
    EXPECT_EQ(w.TypeAhead(0, 'a'), 0);
    EXPECT_EQ(w.PageDown(-1), -1);
    CLOSE_DB(db);
}

TEST(FieldPicker, OffersTheLevelsFieldsButTheSurnameKeyAndWhatTheCardMayNotSee) {
    auto h = std::make_unique<cvndb::DbHeader>();
    std::strcpy(h->config.fields[0].name, "Company name");
    h->config.fields[0].options |= cvndb::kFieldIndexed;
    h->config.fields[5].options |= cvndb::kFieldIndexed;
    h->config.fields[5].attributes |= kAttrHidden;
    h->config.fields[60].options |= cvndb::kFieldIndexed;
    h->config.fields[37].options |= cvndb::kFieldIndexed;
    struct Case {
        int level;
        bool indexedOnly, restricted;
        size_t count;
        std::vector<int> some;  // the first ones, or all when count is small
    } cases[] = {
        {0, false, false, 37, {0, 1, 2, 3, 4, 5, 6}},
        {2, false, false, 75, {0, 1, 2, 3, 4, 5, 6}},
        {0, true, false, 2, {0, 5}},  // two sides: never field 60
        {1, true, false, 3, {0, 5, 60}},
        {1, true, true, 2, {0, 60}},
        {0, false, true, 36, {0, 1, 2, 3, 4, 6}},
    };
    for (const Case& c : cases) {
        h->config.level = static_cast<uint8_t>(c.level);
        const std::vector<int> got = SelFieldChoices(*h, c.indexedOnly, c.restricted);
        EXPECT_EQ(got.size(), c.count) << c.level << c.indexedOnly << c.restricted;
        ASSERT_GE(got.size(), c.some.size());
        EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + static_cast<long>(c.some.size())), c.some);
        for (int f : got) EXPECT_NE(f, 37);
    }
    EXPECT_EQ(SelFieldLine(*h, 0), "1:\tCompany name");
}

TEST(ContactChoice, TheOptionsDecideAndALeadingBlankAsksForTheLastName) {
    struct Case {
        uint8_t option;
        const char* name;
        int choice;
        const char* after;
    } cases[] = {
        {kContactNoName, " Smith", 2, " Smith"},  // not a name field: as it stands
        {kContactNoName | kContactByLast, "Smith", 2, "Smith"},
        {kContactByFirst, " Smith", 37, "Smith"},
        {kContactByFirst, "Anna", 2, "Anna"},
        {kContactByLast, "Smith", 37, "Smith"},
        {0, "Anna", kContactSearchAsk, "Anna"},
        {0, " Smith", 37, "Smith"},
        {0, "", kContactSearchAsk, ""},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(SelContactChoice(c.option, name), c.choice) << int(c.option) << " " << c.name;
        EXPECT_EQ(name, c.after);
    }
}

}  // namespace
}  // namespace contact
