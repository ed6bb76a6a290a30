/*
 * Pins down the tool bar file format byte by byte and the rules for quick keys, with no window or
 * disk file involved. Buttons are encoded into a byte vector, the bytes are compared with fixed
 * offsets, and decoding them must give equal buttons back. Sound bytes are then spoiled in one
 * place at a time to show that the decoder refuses them and leaves its output alone. The last test
 * takes key names to codes and back, then looks keys up in a list of buttons.
 */
#include "platform/cvnmacro/toolbarfile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using cvnmacro::Button;

// A record holds the caption in 17 bytes, the macro in 80 from offset 17, the help in 80 from 97,
// the key in 2 from 177 and the modifiers in 2 from 179, 181 in all. Changing any of these sizes
// breaks files already written.
TEST(ToolbarFile, OneButtonFileBytes) {
    std::vector<Button> buttons = {{"Dial", "DIALNOW", "Dials the number", 'D', cvnmacro::kCtrl}};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cvnmacro::EncodeToolbar(buttons, &bytes));
    ASSERT_EQ(bytes.size(), 20u + 181u);
    // Bytes 16 and 17 hold the version and 18 and 19 the button count, both low byte first.
    const uint8_t head[20] = {'Z', 'W', 'A', 'T', 'B', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0, 1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), head, 20), 0);
    const uint8_t* b = bytes.data() + 20;
    EXPECT_EQ(std::memcmp(b, "Dial\0", 5), 0);
    EXPECT_EQ(std::memcmp(b + 17, "DIALNOW\0", 8), 0);
    EXPECT_EQ(std::memcmp(b + 97, "Dials the number\0", 17), 0);
    EXPECT_EQ(b[177], 'D');
    EXPECT_EQ(b[178], 0);
    // The Ctrl modifier is stored as 2, so its value is part of the file format.
    EXPECT_EQ(b[179], 2);
    EXPECT_EQ(b[180], 0);
    for (size_t i = 5; i < 17; ++i) EXPECT_EQ(b[i], 0) << i;  // NUL padding

    std::vector<Button> back;
    std::string error;
    ASSERT_TRUE(cvnmacro::DecodeToolbar(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(back, buttons);
}

TEST(ToolbarFile, EncodingRefusesWhatDoesNotFit) {
    std::vector<Button> many(33);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(cvnmacro::EncodeToolbar(many, &bytes));
    // A text needs room for its NUL: 17 characters would take 18 bytes in a field of 17. In the
    // same way the 80 characters below would take 81 in a field of 80.
    EXPECT_FALSE(cvnmacro::EncodeToolbar({{std::string(17, 'c'), "M", "", 0, 0}}, &bytes));
    EXPECT_FALSE(cvnmacro::EncodeToolbar({{"c", std::string(80, 'm'), "", 0, 0}}, &bytes));
    EXPECT_FALSE(cvnmacro::EncodeToolbar({{"c", "m", "", 'A', 0}}, &bytes));  // a plain letter is no quick key
    // A bar without buttons is valid and encodes to the bare header.
    EXPECT_TRUE(cvnmacro::EncodeToolbar({}, &bytes));
    EXPECT_EQ(bytes.size(), 20u);
}

TEST(ToolbarFile, DamagedFilesAreRefused) {
    std::vector<uint8_t> good;
    // Two buttons make 20 + 2 * 181 = 382 bytes. The offsets in the cases below count on this
    // layout.
    ASSERT_TRUE(cvnmacro::EncodeToolbar({{"A", "MA", "", 0, 0}, {"B", "MB", "help", 0x74, 0}}, &good));
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    };
    // The count must match the size exactly. A count of 3 would need 563 bytes and a count of 1
    // just 201, so both are refused against 382. An offset such as 20 + 181 + 97 reaches the help
    // field of the second record, which shows that records after the first are checked too.
    const Case cases[] = {
        {"short header", [](std::vector<uint8_t>& b) { b.resize(19); }},
        {"signature", [](std::vector<uint8_t>& b) { b[2] = 'X'; }},
        {"version", [](std::vector<uint8_t>& b) { b[16] = 2; }},
        {"count above the size", [](std::vector<uint8_t>& b) { b[18] = 3; }},
        {"count below the size", [](std::vector<uint8_t>& b) { b[18] = 1; }},
        {"too many buttons", [](std::vector<uint8_t>& b) { b[18] = 200; }},
        {"cut last button", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"unterminated caption", [](std::vector<uint8_t>& b) { std::memset(b.data() + 20, 'x', 17); }},
        {"unterminated help", [](std::vector<uint8_t>& b) { std::memset(b.data() + 20 + 181 + 97, 'h', 80); }},
        {"bad modifiers", [](std::vector<uint8_t>& b) { b[20 + 181 + 179] = 9; }},
        {"key without modifiers", [](std::vector<uint8_t>& b) { b[20 + 177] = 'Q'; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        // Holds a button beforehand, so a decoder that clears or half fills its output on failure
        // is caught.
        std::vector<Button> out = {{"keep", "", "", 0, 0}};
        std::string error;
        EXPECT_FALSE(cvnmacro::DecodeToolbar(bad.data(), bad.size(), &out, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        ASSERT_EQ(out.size(), 1u) << c.what;  // left as it was
        EXPECT_EQ(out[0].caption, "keep") << c.what;
    }
}

TEST(ToolbarQuickKeys, NamesAndMatching) {
    struct Case {
        const char* name;
        bool ok;
        uint16_t key, mods;
        const char* back;
    };
    // Names are read without regard to case and written back in one spelling, so "alt+m" returns
    // as "Alt+M". Function keys count up from F1 at 0x70: F5 is 0x74 and F24 is 0x87.
    const Case cases[] = {
        {"Ctrl+Shift+F5", true, 0x74, cvnmacro::kCtrl | cvnmacro::kShift, "Ctrl+Shift+F5"},
        {"alt+m", true, 'M', cvnmacro::kAlt, "Alt+M"},
        {"F12", true, 0x7B, 0, "F12"},
        {"Shift+F24", true, 0x87, cvnmacro::kShift, "Shift+F24"},
        {"", true, 0, 0, ""},
        {"F1", false, 0, 0, ""},       // help
        {"M", false, 0, 0, ""},        // needs Ctrl or Alt
        {"Shift+M", false, 0, 0, ""},
        {"Ctrl+F25", false, 0, 0, ""},
        {"Ctrl+Tab", false, 0, 0, ""},
        {"Meta+M", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Start values other than zero, so the empty name passes only if the parser really writes
        // 0 to both.
        uint16_t key = 1, mods = 1;
        EXPECT_EQ(cvnmacro::ParseQuickKey(c.name, &key, &mods), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(mods, c.mods) << c.name;
        EXPECT_EQ(cvnmacro::QuickKeyName(key, mods), c.back) << c.name;
    }
    std::vector<Button> bar = {{"A", "MA", "", 'A', cvnmacro::kCtrl}, {"B", "MB", "", 0x74, 0}, {"C", "MC", "", 0, 0}};
    EXPECT_EQ(cvnmacro::FindQuickKey(bar, 'A', cvnmacro::kCtrl), 0);
    // Modifiers must match exactly; an extra Shift means that the key is not found.
    EXPECT_EQ(cvnmacro::FindQuickKey(bar, 'A', cvnmacro::kCtrl | cvnmacro::kShift), -1);
    EXPECT_EQ(cvnmacro::FindQuickKey(bar, 0x74, 0), 1);
    EXPECT_EQ(cvnmacro::FindQuickKey(bar, 0, 0), -1);  // a button without a key is never matched
    EXPECT_EQ(cvnmacro::PlayRequest("MYMACRO", 12), "MYMACRO\t12");
}

}  // namespace
