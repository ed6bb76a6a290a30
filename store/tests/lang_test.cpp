/*
 * Checks case mapping, text order and character class with and without the tables of a language
 * file, plus two text searches. The load tests write an image, or nothing, into a scratch
 * directory, load from there and ask loaded() before they query characters and strings. A load
 * that fails must leave the ASCII rules in force and no pool blocks in use.
 */
#include <gtest/gtest.h>

#include "store/lang.h"
#include "test_util.h"

using namespace store;

namespace {
// A language file in which 0x82 (e acute) and 0x90 (E acute) are a case
// pair that sorts between 'e' and 'f', and 0x81 (u umlaut) is a lower-case
// letter of weight 'u'.
std::vector<uint8_t> lang_file(uint16_t version) {
    // The version sits at bytes 7-8, low byte first. Three 128-byte tables for codes 128-255
    // follow: lower case at 9, upper case at 137, sort weight at 265.
    std::vector<uint8_t> f(LangFileLayout::kSize, 0);
    f[7] = static_cast<uint8_t>(version);
    f[8] = static_cast<uint8_t>(version >> 8);
    // Each code starts as its own lower case, upper case and weight, so only the entries changed
    // below differ from plain code order.
    for (int c = 128; c < 256; ++c) {
        f[9 + c - 128] = static_cast<uint8_t>(c);
        f[137 + c - 128] = static_cast<uint8_t>(c);
        f[265 + c - 128] = static_cast<uint8_t>(c);
    }
    // The pair needs both directions: entry 9 + 16 lowers 0x90, entry 137 + 2 raises 0x82.
    f[9 + 0x90 - 128] = 0x82;
    f[137 + 0x82 - 128] = 0x90;
    f[265 + 0x82 - 128] = 'e';
    f[265 + 0x90 - 128] = 'E';
    f[265 + 0x81 - 128] = 'u';
    return f;
}
}  // namespace

TEST(Lang, WithoutTheFileUpperCharactersHaveNoCaseAndSortByCode) {
    storetest::ScratchDir dir;
    StorePool pool;
    StoreLang lang(pool);
    StoreLangLoad(lang, dir.path().string());
    EXPECT_FALSE(lang.loaded());
    EXPECT_EQ(0x82, StoreCharUpper(lang, 0x82));
    EXPECT_EQ('A', StoreCharUpper(lang, 'a'));
    EXPECT_EQ('a', StoreCharLower(lang, 'A'));
    EXPECT_EQ(300, StoreCharUpper(lang, 300));
    EXPECT_LT(StoreStrCompare(lang, "A", "a"), 0);
    EXPECT_EQ(0, StoreStrCompareNoCase(lang, "ABC", "abc"));
    EXPECT_LT(StoreStrCompare(lang, "ab", "abc"), 0);
    EXPECT_GT(StoreStrCompare(lang, "abc", "ab"), 0);
    EXPECT_EQ(0, StoreStrNCompare(lang, "ab", "abc", 2));
    // Bytes must compare unsigned: 0x82 is 130 and follows 'e' (101), but as a signed char it
    // would be -126 and come first.
    EXPECT_LT(StoreStrCompare(lang, "e", "\x82"), 0);
    EXPECT_EQ(0, StoreCharClass(lang, 0x82));
    EXPECT_EQ(1, StoreCharClass(lang, 'Q'));
    EXPECT_EQ(2, StoreCharClass(lang, 'q'));
    EXPECT_EQ(0, StoreCharClass(lang, 256));
}

TEST(Lang, TablesFromTheFileDriveCaseOrderAndClass) {
    storetest::ScratchDir dir;
    storetest::write_all(dir.file(kLangFileName), lang_file(0x0100));
    StorePool pool;
    StoreLang lang(pool);
    StoreLangLoad(lang, dir.path().string());
    ASSERT_TRUE(lang.loaded());
    EXPECT_EQ(3u, pool.blocks_in_use());
    EXPECT_EQ(0x90, StoreCharUpper(lang, 0x82));
    EXPECT_EQ(0x82, StoreCharLower(lang, 0x90));
    // By code 130 would sort after 'f' (102); the weight 'e' (101) puts it between 'd' and 'f'.
    EXPECT_LT(StoreStrCompare(lang, "\x82", "f"), 0);
    EXPECT_GT(StoreStrCompare(lang, "\x82", "d"), 0);
    EXPECT_EQ(0, StoreStrCompareNoCase(lang, "caf\x82", "CAF\x90"));
    EXPECT_EQ(2, StoreCharClass(lang, 0x81));
    char text[] = "caf\x82";
    EXPECT_STREQ("CAF\x90", StoreStrUpper(lang, text));
    EXPECT_STREQ("caf\x82", StoreStrLower(lang, text));
    lang.unload();
    EXPECT_EQ(0u, pool.blocks_in_use());
}

TEST(Lang, DamagedFilesAreIgnored) {
    const auto good = lang_file(0x0100);
    // 300 bytes end inside the weight table, with both case tables complete; 9 bytes hold the
    // version but no table.
    struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"version 0x0101", lang_file(0x0101)},
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 300)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
    };
    for (auto& c : cases) {
        storetest::ScratchDir dir;
        storetest::write_all(dir.file(kLangFileName), c.bytes);
        StorePool pool;
        StoreLang lang(pool);
        StoreLangLoad(lang, dir.path().string());
        EXPECT_FALSE(lang.loaded()) << c.what;
        EXPECT_EQ(0x82, StoreCharUpper(lang, 0x82)) << c.what;
        EXPECT_EQ(0u, pool.blocks_in_use()) << c.what;
    }
}

TEST(Lang, SearchAndLastWord) {
    StorePool pool;
    StoreLang lang(pool);
    const char* t = "O'Brien, Pat. ";
    // Trailing blanks and punctuation are passed over to find the word, yet stay in the result;
    // the apostrophe does not split a word.
    EXPECT_STREQ("Pat. ", StoreLastWord(lang, t));
    EXPECT_STREQ("O'Brien", StoreLastWord(lang, "O'Brien"));
    EXPECT_STREQ("", StoreLastWord(lang, ""));
    EXPECT_STREQ("... ", StoreLastWord(lang, "... "));  // no word: the start
    EXPECT_STREQ("en, Pat. ", StoreStrSearch(lang, t, "en"));
    EXPECT_EQ(nullptr, StoreStrSearch(lang, t, "EN"));
    EXPECT_EQ(nullptr, StoreStrSearch(lang, "ab", "abc"));
}
