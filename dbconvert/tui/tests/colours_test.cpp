/*
 * Checks how a colour scheme is read from the colour file into TuiColours and the three dialog
 * sets. The fixture gives the loader a program directory of its own and zeroes the colours, so a
 * value found afterwards came from the file or from the test. Most tests write a file of numbered
 * bytes and compare words with the offsets they must come from; the last one loads the real colour
 * file and judges its contents.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "dbconvert/tui/colours.h"
#include "tui_fixture.h"

using namespace tui;

namespace {

class Colours : public tuitest::TuiTest {
protected:
    Colours() {
        // The running test's name is part of the path, so the tests of this fixture do not share a
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("clr_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        tui.programDir = dir_.string() + "/";
        // The base fixture has filled in its test colours, which would hide a word the loader
        // failed to set.
        tui.TuiColours = TuiColourSet{};
        tui.DlgColours1 = tui.DlgColours2 = tui.DlgColours3 = TuiDialogColours{};
    }
    ~Colours() override { std::filesystem::remove_all(dir_); }

    void Write(const std::vector<uint8_t>& bytes) {
        // Text mode would turn a byte of 10 into two on Windows and shift the offsets behind it.
        std::ofstream f(dir_ / kColourFileName, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dir_;
};

// A file whose every byte tells its offset: byte i holds i % 251.
std::vector<uint8_t> Numbered(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

// The word is stored low byte first: offset 450 holds 199 and 451 holds 200, giving 0xC8C7.
uint16_t WordAt(size_t offset) {
    return static_cast<uint16_t>(offset % 251 | ((offset + 1) % 251) << 8);
}

// Bit 7 may mean blinking or a bright background, so the foreground must differ from the
// background read both ways; 0xF7 fails the first test, 0x88 the second.
bool Readable(uint16_t attr) { return (attr & 0x0F) != ((attr >> 4) & 0x07) && (attr & 0x0F) != (attr >> 4); }

}  // namespace

// Scheme 2 starts at 18 + 2 * 216 = 450. Its 216 bytes are 90 role words (180 bytes) and three
// dialog sets of 12 bytes each.
TEST_F(Colours, SchemeTwoComesFromBytes450To665) {
    Write(Numbered(18 + 3 * 216));
    ASSERT_TRUE(TuiLoadColours(tui, kSchemeLaptop));
    EXPECT_EQ(WordAt(450), tui.TuiColours.attributes[kRoleTitleLine]);
    EXPECT_EQ(WordAt(450 + 2 * kRoleShadow), tui.TuiColours.attributes[kRoleShadow]);
    EXPECT_EQ(WordAt(450 + 178), tui.TuiColours.attributes[89]);
    EXPECT_EQ(WordAt(450 + 180), tui.DlgColours1.normal);
    EXPECT_EQ(WordAt(450 + 192 + 2), tui.DlgColours2.hotKey);
    EXPECT_EQ(WordAt(450 + 204 + 10), tui.DlgColours3.selected);
    EXPECT_EQ(WordAt(664), tui.TuiColours.dialog3.selected);
}

TEST_F(Colours, AShortFileChangesOnlyTheBytesItHolds) {
    tui.TuiColours.dialog3.selected = 0x1234;
    tui.TuiColours.attributes[kRoleShadow] = 0x0808;
    Write(Numbered(18 + 20));  // scheme 0 up to word 9
    ASSERT_TRUE(TuiLoadColours(tui, kSchemeColour));
    EXPECT_EQ(WordAt(18), tui.TuiColours.attributes[kRoleTitleLine]);
    EXPECT_EQ(WordAt(18 + 18), tui.TuiColours.attributes[9]);
    EXPECT_EQ(0x0808, tui.TuiColours.attributes[kRoleShadow]);
    // The file ends long before this word, yet the value put into TuiColours arrives here: the
    // dialog sets are copied from the record even after a short read.
    EXPECT_EQ(0x1234, tui.DlgColours3.selected);
}

TEST_F(Colours, WithoutTheFileEveryAttributeStaysZero) {
    EXPECT_FALSE(TuiLoadColours(tui, kSchemeColour));
    for (uint16_t a : tui.TuiColours.attributes) EXPECT_EQ(0, a);
    EXPECT_EQ(0, tui.DlgColours1.normal);
    EXPECT_EQ(0, tui.DlgColours2.focused);
    EXPECT_EQ(0, tui.DlgColours3.disabled);
}

TEST_F(Colours, TheBuiltColourFileHoldsThreeReadableSchemes) {
    const std::filesystem::path built = SUITE_COLOUR_FILE;
    // The exact size matters because a short file would still load and leave words of the previous
    // scheme in place.
    ASSERT_EQ(18u + 3 * 216, std::filesystem::file_size(built));
    std::filesystem::copy_file(built, dir_ / kColourFileName);
    for (int scheme = 0; scheme < 3; ++scheme) {
        ASSERT_TRUE(TuiLoadColours(tui, scheme));
        const TuiColourSet& c = tui.TuiColours;
        for (int role : {kRoleTitleLine, kRoleStatusLine, kRoleThirdLine, kRoleShadow})
            EXPECT_TRUE(Readable(c.attributes[role])) << "scheme " << scheme << " role " << role;
        for (const TuiDialogColours& d : {c.dialog1, c.dialog2, c.dialog3})
            for (uint16_t a : {d.normal, d.hotKey, d.focused, d.focusedHotKey, d.disabled, d.selected})
                EXPECT_TRUE(Readable(a)) << "scheme " << scheme << " attribute " << std::hex << a;
        // A focused element and a hot key stand out from the normal colour.
        EXPECT_NE(c.dialog1.normal, c.dialog1.focused);
        EXPECT_NE(c.dialog1.normal, c.dialog1.hotKey);
    }
}
