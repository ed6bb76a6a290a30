/*
 * Checks the conversion of zero-separated name and value lists into "name: value" lines and back,
 * and the byte layout of the import blocks. Most tests run a table of cases and print a label or
 * size, so a failure shows which row broke.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/bytecodec.h"

#include "platform/cvnmail/contacttext.h"

using namespace mail;

namespace {

// Ends each text with a zero byte and the list with one more: L({"Acme"}) is six bytes.
std::string L(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) out.append(t).push_back('\0');
    out.push_back('\0');
    return out;
}

TEST(ContactText, FilledFieldsBecomeLinesWithinTheRoom) {
    const std::string names = L({"Company", "Name", "", "Phone"});
    struct Case { const char* what; std::string values; size_t room; std::string text; };
    // The room includes one byte beyond the text: "Company: Acme\r\n" has 15 characters, so 16
    // suffices and 15 gives nothing. With "Name: Ann Lee\r\n", also 15, the text would need 31, so
    // at 30 the second line is dropped whole.
    const Case cases[] = {
        {"empty fields skipped, a nameless field alone", L({"Acme", "", "x", "555"}), 512,
         "Company: Acme\r\nx\r\nPhone: 555\r\n"},
        {"more values than names", L({"", "", "", "", "extra"}), 512, "extra\r\n"},
        {"empty fields before the last", L({"", "", "", "555"}), 512, "Phone: 555\r\n"},
        {"nothing filled", L({"", ""}), 512, ""},
        {"the line that does not fit ends the text", L({"Acme", "Ann Lee"}), 16 + 14, "Company: Acme\r\n"},
        {"exactly room - 1", L({"Acme"}), 16, "Company: Acme\r\n"},
        {"one short", L({"Acme"}), 15, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ContactText(names, c.values, c.room), c.text) << c.what;
}

TEST(ContactText, ListsAreReadOnlyInsideTheirBytes) {
    using V = std::vector<std::string>;
    struct Case { std::string bytes; V texts; };
    // The explicit lengths keep the embedded zeros, where a plain literal would stop at the first.
    // Each zero ends a text, and bytes left after the last zero still count as one.
    const Case cases[] = {
        {std::string("a\0bc\0\0", 6), V{"a", "bc", ""}},
        {std::string("a\0bc", 4), V{"a", "bc"}},
        {std::string("\0\0a\0\0", 5), V{"", "", "a", ""}},
        {"", V{}},
    };
    for (const Case& c : cases) EXPECT_EQ(ContactListTexts(c.bytes), c.texts) << c.bytes.size();
}

TEST(ContactText, TheTextGoesBackToTheFieldsOfTheNames) {
    const std::vector<std::string> names = {"Company", "Name", "", "Phone", "name"};
    using F = std::vector<std::pair<int16_t, std::string>>;
    struct Case { const char* what; std::string text; F fields; };
    // Fields come in the order of the text, not of the names, and only the first ": " splits a
    // line, so "5: 55" survives as a value.
    const Case cases[] = {
        {"a made text", ContactText(L({"Company", "Name", "", "Phone"}), L({"Acme", "Ann", "", "5: 55"}), 512),
         F{{0, "Acme"}, {1, "Ann"}, {3, "5: 55"}}},
        {"case, the first of equal names, no CR", "NAME: Bo\ncompany: Co", F{{1, "Bo"}, {0, "Co"}}},
        {"unknown names, nameless lines and empty values left out", "Fax: 1\r\nplain\r\nPhone: \r\n: x\r\n", F{}},
    };
    for (const Case& c : cases) EXPECT_EQ(ContactFields(c.text, names), c.fields) << c.what;
}

TEST(ContactText, ImportBlocksCarryTheFieldsAndValues) {
    using L = ImportDefinitionLayout;
    const auto def = ImportDefinitionBlock({0, 3, 75}, "CLIENTS", "");
    // Three numbers of two bytes each follow the fixed part, so the third sits at kSize + 4.
    ASSERT_EQ(def.size(), L::kSize + 6);
    EXPECT_EQ(codec::get<L::Count>(def.data()), 3u);
    EXPECT_EQ(codec::get_i16(def.data(), L::kSize + 4), 75);
    EXPECT_EQ(codec::get_text<L::Keyword>(def.data()), "CLIENTS");
    EXPECT_EQ(codec::get_text<L::Driver>(def.data()), "");
    EXPECT_TRUE(ImportDefinitionBlock({}, std::string(16, 'K'), std::string(144, 'm')).size() == L::kSize);
    EXPECT_TRUE(ImportDefinitionBlock({}, std::string(17, 'K'), "").empty()) << "a keyword longer than its field";
    EXPECT_TRUE(ImportDefinitionBlock({}, "", std::string(145, 'm')).empty());
    const auto rec = ImportRecordBlock(0x1234, {"Acme", ""});
    EXPECT_EQ(rec, (std::vector<uint8_t>{0x34, 0x12, 0, 0, 'A', 'c', 'm', 'e', 0, 0}));
}

}  // namespace
