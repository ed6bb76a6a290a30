// The clipboard block and its checked reader, new identifiers, and the
// text routines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "timemgr/items/records.h"

using namespace timemgr;

namespace {

// Writes a count and one 9-byte name field per member. A list takes 13 bytes a member plus 17, so
// two names give 43 bytes. Unwritten bytes stay zero, which lets a list be compared whole after a
// round trip.
std::vector<uint8_t> MemberList(const std::vector<std::string>& names) {
    std::vector<uint8_t> l(AppUserList::SizeFor(names.size()), 0);
    codec::put<AppUserList::Count>(l.data(), static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) codec::put_text(l.data(), AppUserList::NameAt(i), 9, names[i]);
    return l;
}

// Each record byte holds its own offset, so a record copied short or to the wrong place shows in
// the bytes themselves.
ClipItem Item(const std::string& text, std::vector<std::string> members = {}) {
    ClipItem it;
    for (size_t i = 0; i < it.record.size(); ++i) it.record[i] = static_cast<uint8_t>(i);
    it.text = text;
    if (!members.empty()) it.list = MemberList(members);
    return it;
}

}  // namespace

TEST(ClipBlock, LayoutOfItemsWithAndWithoutAList) {
    std::vector<uint8_t> one = AppClipWrite({Item("Call back")});
    const size_t n = std::string("Call back").size() + 1;
    // Count 2, record 112, text length 2, text with its NUL 10 and list length 2 make 128 bytes.
    ASSERT_EQ(one.size(), n + 118);
    EXPECT_EQ(codec::get_u16(one.data(), 0), 1);
    EXPECT_EQ(one[2], 0);
    EXPECT_EQ(one[2 + 111], 111);
    EXPECT_EQ(codec::get_u16(one.data(), 2 + 112), n);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&one[2 + 114])), "Call back");
    EXPECT_EQ(codec::get_u16(one.data(), 2 + 114 + n), 0);  // no list, and nothing for it

    std::vector<ClipItem> items = {Item("Board", {"ANNA", "BERT", "CARL"}), Item("")};
    std::vector<uint8_t> two = AppClipWrite(items);
    // Each item costs 116 bytes besides its text and list. The list of three takes 3 x 13 + 17 =
    // 56, and an empty text still takes its NUL: 2 + 178 + 117 = 297.
    ASSERT_EQ(two.size(), 2 + (116 + 6 + 56) + (116 + 1));
    EXPECT_EQ(codec::get_u16(two.data(), 2 + 114 + 6), 56);
    std::vector<ClipItem> back;
    ASSERT_EQ(AppClipRead(two.data(), two.size(), &back), ClipError::kNone);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].record, items[0].record);
    EXPECT_EQ(back[0].text, "Board");
    EXPECT_EQ(back[0].list, items[0].list);
    EXPECT_EQ(back[1].text, "");
    EXPECT_TRUE(back[1].list.empty());
}

TEST(ClipBlock, EveryLengthIsCheckedAgainstTheBytes) {
    const std::vector<uint8_t> good = AppClipWrite({Item("Board", {"ANNA", "BERT"}), Item("Memo")});
    // Offsets of the first item's length words: 114 for the text, then 122 for the list, behind
    // the six bytes of "Board" and its NUL.
    const size_t text1 = 2 + 112, list1 = text1 + 2 + 6;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ClipError want;
    };
    auto with = [&](size_t at, uint16_t v) {
        std::vector<uint8_t> b = good;
        codec::put_u16(b.data(), at, v);
        return b;
    };
    std::vector<uint8_t> no_nul = good;
    no_nul[text1 + 2 + 5] = 'x';
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // The bounds are checked before the shape: a list length of 0x7000 does not suit two members
    // either, yet the answer is kShort. A length of 30 stays inside the block, but two members
    // need 43, and a count of 3 would need 56.
    std::vector<Case> cases = {
        {"empty", {}, ClipError::kShort},
        {"one byte", {1}, ClipError::kShort},
        {"count over the items", with(0, 3), ClipError::kShort},
        {"huge count", with(0, 0xFFFF), ClipError::kShort},
        {"text past the end", with(text1, 0xFFF0), ClipError::kShort},
        {"text length 0", with(text1, 0), ClipError::kBadText},
        {"text without its NUL", no_nul, ClipError::kBadText},
        {"list not count x 13 + 17", with(list1, 30), ClipError::kBadList},
        {"list size against its count", with(list1 + 2, 3), ClipError::kBadList},
        {"list past the end", with(list1, 0x7000), ClipError::kShort},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), ClipError::kShort},
        {"bytes behind the last item", longer, ClipError::kTrailing},
    };
    for (const Case& c : cases) {
        // The output starts with one item, to show that a failed read does not clear or extend it.
        std::vector<ClipItem> items = {Item("left alone")};
        EXPECT_EQ(AppClipRead(c.bytes.data(), c.bytes.size(), &items), c.want) << c.what;
        ASSERT_EQ(items.size(), 1u) << c.what;
        EXPECT_EQ(items[0].text, "left alone") << c.what;
    }
    std::vector<ClipItem> items;
    EXPECT_EQ(AppClipRead(good.data(), good.size(), &items), ClipError::kNone);
    EXPECT_TRUE(AppClipWrite({Item(std::string(cvnappdb::kTextMax, 'x'))}).empty());
    ClipItem bad = Item("x");
    // The writer answers an empty block for a bad list too: 20 bytes match no count, as no members
    // take 17 and one takes 30.
    bad.list.assign(20, 0);
    EXPECT_TRUE(AppClipWrite({bad}).empty());
}

TEST(NewIds, SeededPerProcessAndWorkstation) {
    // The same start gives the same identifiers; another process or
    // workstation at the same moment gives others.
    AppIdSource a(1234567, 100, "DESK1"), same(1234567, 100, "DESK1");
    AppIdSource other_process(1234567, 101, "DESK1"), other_desk(1234567, 100, "DESK2");
    std::set<uint32_t> seen;
    size_t high_words = 0;
    for (int i = 0; i < 2000; ++i) {
        uint32_t id = a.Next();
        EXPECT_EQ(id, same.Next());
        EXPECT_NE(id, other_process.Next());
        EXPECT_NE(id, other_desk.Next());
        seen.insert(id);
        if (id >> 16) ++high_words;
    }
    // One repeated identifier in 2000 is tolerated, and up to ten may have an upper half of zero.
    EXPECT_GE(seen.size(), 1999u);
    EXPECT_GE(high_words, 1990u);

    AppImage r{};
    r.fill(0xEE);
    // The twin has the same seed, so it tells which identifier is due without drawing one from
    // ids. The 0xEE on either side shows that nothing but the identifier is written.
    AppIdSource ids(42, 7, "DESK1"), twin(42, 7, "DESK1");
    AppNewId(r.data(), ids);
    EXPECT_EQ(codec::get<AppRecord::Id>(r.data()), twin.Next());
    EXPECT_EQ(r[84], 0xEE);
    EXPECT_EQ(r[89], 0xEE);
    uint32_t first = codec::get<AppRecord::Id>(r.data());
    TaskNewId(r.data());
    EXPECT_NE(codec::get<AppRecord::Id>(r.data()), first);
}

TEST(ItemTexts, CountingAndFlattening) {
    struct Case {
        const char* text;
        uint16_t chars;
        const char* flat;
    } cases[] = {
        {"", 0, ""},
        {"Lunch", 5, "Lunch"},
        {"Call\r\nback\r\n", 10, "Call back "},
        {"a\nb\rc", 4, "a bc"},
        {"\r\r\r", 0, ""},
    };
    // A line feed counts as one character and flattens to a blank; a carriage return counts for
    // nothing and is dropped. So "a\nb\rc" counts 4 and becomes "a bc".
    for (const Case& c : cases) {
        EXPECT_EQ(AppCountTextChars(c.text), c.chars) << c.text;
        EXPECT_EQ(TaskCountTextChars(c.text), c.chars);
        char out[32];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(AppFlattenText(out, sizeof out, c.text), std::strlen(c.flat));
        EXPECT_STREQ(out, c.flat);
    }
    char small[5];
    // Five bytes hold four characters and the NUL, so the text is cut and the answer is the length
    // written, not the length needed.
    EXPECT_EQ(AppFlattenText(small, sizeof small, "one\r\ntwo"), 4u);
    EXPECT_STREQ(small, "one ");
    std::string big(cvnappdb::kTextMax - 1, 'x');
    EXPECT_EQ(AppCountTextChars(big.c_str()), cvnappdb::kTextMax - 1);
}

TEST(ClipBlock, CsvFieldsDoubleTheirQuotes) {
    const uint32_t june4 = static_cast<uint32_t>(DATETOJULIAN(4, 6, 1997));
    ClipItem budget;
    budget.record = AppNewRecord(june4, 540, 600, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    budget.text = "Budget";
    // Seven bytes of text with its NUL, and the 118 of an item without a list.
    EXPECT_EQ(AppClipWrite({budget}).size(), 125u);
    const std::pair<const char*, const char*> cases[] = {
        {"Budget", "\"Budget\""}, {"", "\"\""}, {"Say \"hello\"", "\"Say \"\"hello\"\"\""}, {"\"", "\"\"\"\""}};
    for (auto [text, want] : cases) EXPECT_EQ(AppCsvQuoted(text), want) << text;
}
