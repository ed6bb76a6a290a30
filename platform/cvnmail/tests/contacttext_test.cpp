#include <gtest/gtest.h>

#include <string>

#include "platform/cvnmail/contacttext.h"

using namespace mail;

namespace {

std::string L(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) out.append(t).push_back('\0');
    out.push_back('\0');
    return out;
}

TEST(ContactText, FilledFieldsBecomeLinesWithinTheRoom) {
    const std::string names = L({"Company", "Name", "", "Phone"});
    struct Case { const char* what; std::string values; size_t room; std::string text; };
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
    const Case cases[] = {
        {std::string("a\0bc\0\0", 6), V{"a", "bc", ""}},
        {std::string("a\0bc", 4), V{"a", "bc"}},
        {std::string("\0\0a\0\0", 5), V{"", "", "a", ""}},
        {"", V{}},
    };
    for (const Case& c : cases) EXPECT_EQ(ContactListTexts(c.bytes), c.texts) << c.bytes.size();
}

}  // namespace
