// The driver host's window-free half: which names load, the block a driver
// receives (checked at its fixed offsets), the request texts' cuts and the
// driver list's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contact/records/logic/impexphost.h"

namespace contact {
namespace {

// A driver name is "zie_" in either letter case and then a short tail of letters, digits and
// underscores. Tails of three and four characters pass here, while an empty tail and one of five
// are refused.
TEST(ImpExpHost, OnlyZieNamesOfLettersDigitsAndUnderscoresAreDrivers) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"zie_csv", true},   {"zie_vcf", true},   {"ZIE_Tst1", true}, {"zie_a_9", true},  {"zie_abcd", true},
        {"zie_", false},     {"zie_abcde", false}, {"zie_a.b", false}, {"..\\x", false},  {"zie_..\\", false},
        {"zie_a/b", false},  {"zie-csv", false},  {"zi_csv", false},  {"", false},       {"csv", false},
        {"zie_c v", false},  {"zie_c:", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ImpExpDriverNameValid(c.name), c.valid) << c.name;
    // The explicit length of 7 keeps the NUL and the "b" in the view. A check that stopped at the
    // NUL would see only "zie_a".
    EXPECT_FALSE(ImpExpDriverNameValid(std::string_view("zie_a\0b", 7)));
}

// The extension must be .dll in any letter case, and what precedes it must itself pass as a driver
// name. An empty string is the refusal.
TEST(ImpExpHost, AFileFoundGivesItsLowerCaseBaseNameOnlyWhenItIsADriverLibrary) {
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"ZIE_CSV.DLL", "zie_csv"}, {"zie_Vcf.dll", "zie_vcf"}, {"zie_tst1.Dll", "zie_tst1"},
        {"zie_toolong.dll", ""},    {"zie_csv.exe", ""},        {"zie_csv", ""},
        {"zie_c.v.dll", ""},        {"other.dll", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ImpExpDriverNameOfFile(c.file), c.name) << c.file;
}

// A header as a database of level 1 holds it, every name at its longest
// where that matters.
std::unique_ptr<cvndb::DbHeader> SampleHeader() {
    auto h = std::make_unique<cvndb::DbHeader>();
    std::memset(h.get(), 0, sizeof *h);
    std::strcpy(h->path, "C:\\SHARED\\DATA\\CARDS.CVN");
    std::strcpy(h->description, "Office cards");
    h->config.level = 1;
    std::strcpy(h->config.fields[0].name, "Company");
    std::strcpy(h->config.fields[17].name, "Birthday");
    // This fills the slot to its last byte, so whoever reads the name must stop at the slot's size
    // and not look for a NUL.
    std::memset(h->config.fields[75].name, 'Z', sizeof h->config.fields[75].name);  // no NUL
    std::strcpy(h->config.composed[0], "Name");
    std::memset(h->config.composed[21], 'C', sizeof h->config.composed[21]);  // 32, no NUL
    std::strcpy(h->config.notepads[0].name, "General");
    std::strcpy(h->config.notepads[9].name, "Tenth");
    return h;
}

// Reads up to the first NUL, so comparing with 20 letters also proves that the 21st byte is zero.
std::string At(const std::vector<uint8_t>& b, size_t offset) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset));
}
// Low byte first: the bytes 08 20 read as 0x2008, which is 8200.
uint16_t U16(const std::vector<uint8_t>& b, size_t offset) {
    return static_cast<uint16_t>(b[offset] | b[offset + 1] << 8);
}

TEST(ImpExpHost, TheBlockCarriesTheHeaderAtItsOffsetsAndTheRequestStaysEmpty) {
    // The fill shows up any byte that is left unwritten, which a zeroed buffer would hide.
    std::vector<uint8_t> b(3166, 0xAA);
    ImpExpFillFromHeader(*SampleHeader(), b.data());
    EXPECT_EQ(At(b, 0), "C:\\SHARED\\DATA\\CARDS.CVN");
    EXPECT_EQ(At(b, 145), "Office cards");
    EXPECT_EQ(U16(b, 186), 1);
    EXPECT_EQ(U16(b, 188), 0);  // field 0: a text
    EXPECT_EQ(At(b, 190), "Company");
    // Each field takes 23 bytes, a type word and 21 for the name. Field 17 is therefore at 188 +
    // 391 = 579, and all 76 end at 1936, where the composed names begin.
    EXPECT_EQ(U16(b, 188 + 17 * 23), 1);  // field 17: a date
    EXPECT_EQ(At(b, 188 + 17 * 23 + 2), "Birthday");
    EXPECT_EQ(U16(b, 188 + 75 * 23), 1);
    EXPECT_EQ(At(b, 188 + 75 * 23 + 2), std::string(20, 'Z'));  // cut to its slot, NUL kept
    EXPECT_EQ(At(b, 1936), "Name");
    EXPECT_EQ(At(b, 1936 + 21 * 31), std::string(30, 'C'));
    EXPECT_EQ(At(b, 2618), "General");
    EXPECT_EQ(At(b, 2618 + 9 * 21), "Tenth");
    for (size_t offset = 2828; offset < 3152; ++offset) ASSERT_EQ(b[offset], 0) << offset;  // the request
    EXPECT_EQ(U16(b, 3152), 0);
    // The order of the words matters: 8205 stands fourth, before 8203 and 8204. Six words from
    // 3154 end at 3166, the size of the block.
    const uint16_t contexts[] = {8200, 8201, 8202, 8205, 8203, 8204};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(U16(b, 3154 + 2 * i), contexts[i]) << i;
    // Every byte the header leaves unnamed is zero: no fill survives.
    size_t unnamed = 0;
    for (uint8_t v : b) unnamed += v == 0xAA;
    EXPECT_EQ(unnamed, 0u);
}

TEST(ImpExpHost, RequestTextsAreCutToTheirSlotsButALongDefinitionIsRefused) {
    std::vector<uint8_t> b(3166, 0);
    // Both slots are 81 bytes, 80 characters and a NUL, so 81 is the shortest text that gets cut.
    ImpExpSetTexts(b.data(), std::string(90, 'a'), std::string(81, 'b'));
    EXPECT_EQ(At(b, 2828), std::string(80, 'a'));
    EXPECT_EQ(At(b, 2909), std::string(80, 'b'));

    ASSERT_TRUE(ImpExpSetImportTexts(b.data(), std::string(20, 'K'), std::string(144, 'd')));
    EXPECT_EQ(At(b, 2990), std::string(16, 'K'));
    EXPECT_EQ(At(b, 3007), std::string(144, 'd'));
    EXPECT_EQ(U16(b, 3152), 0);

    // The refusal comes before any write: the keyword "NEW" would fit, yet it must not reach the
    // block either.
    const std::vector<uint8_t> before = b;
    EXPECT_FALSE(ImpExpSetImportTexts(b.data(), "NEW", std::string(145, 'e')));
    EXPECT_EQ(b, before);

    ImpExpSetAskMarks(b.data());
    EXPECT_EQ(b[2990], 0xFF);
    EXPECT_EQ(b[3007], 0xFF);
}

// A description may hold brackets of its own, so the name cannot be taken from the first one. The
// description ends at a NUL or after 127 characters, which leaves the name whole.
TEST(ImpExpHost, AListEntryIsTheDescriptionAndItsNameWhichReadsBack) {
    struct Case {
        std::string description, name, text;
    } cases[] = {
        {"Comma separated values", "zie_csv", "Comma separated values (zie_csv)"},
        {"Cards (vCard 2.1-4.0)", "zie_vcf", "Cards (vCard 2.1-4.0) (zie_vcf)"},
        {"", "zie_x", " (zie_x)"},
        {std::string("Cut\0here", 8), "zie_a", "Cut (zie_a)"},
        {std::string(200, 'd'), "zie_b", std::string(127, 'd') + " (zie_b)"},
    };
    for (const Case& c : cases) {
        const std::string text = ImpExpListText(c.description, c.name);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ImpExpNameOfListText(text), c.name) << text;
    }
    EXPECT_EQ(ImpExpNameOfListText("No name at all"), "");
    // Without a closing bracket the name still ends after eight characters, "zie_" and four more.
    EXPECT_EQ(ImpExpNameOfListText("Broken (zie_abcdefgh"), "zie_abcd");
}

}  // namespace
}  // namespace contact
