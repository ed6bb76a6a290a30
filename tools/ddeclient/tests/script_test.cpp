/*
 * Checks how one script line becomes a command and how bytes are shown as text and hex, without
 * any DDE conversation. Two tests run tables of lines through ParseCommand: accepted lines are
 * compared by verb, item, data and count, and refused lines must return false and leave an error
 * text. Each row gets a fresh Command and error string, so no row can pass on values left by the
 * one before.
 */
#include "tools/ddeclient/script.h"

#include <gtest/gtest.h>

namespace {

using ddeclient::Command;
using ddeclient::ParseCommand;
using ddeclient::Verb;

// Takes a view because the data contains NULs: a view built with an explicit length keeps them,
// where a plain C string would end at the first.
std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(DdeClientScript, ParsesEachCommand) {
    struct Case {
        const char* line;
        Verb verb;
        const char* item;
        std::vector<uint8_t> data;
        int count;
    };
    // The lengths include the NUL that ends execute and poke data: "[ViewToday]" has 11
    // characters, hence 12 bytes. Without text the data is that single NUL. Just one blank
    // separates item and text, so a second one belongs to the data.
    const Case cases[] = {
        {"execute [ViewToday]", Verb::kExecute, "", Bytes(std::string_view("[ViewToday]\0", 12)), 0},
        {"EXECUTE", Verb::kExecute, "", {0}, 0},
        {"request fieldinfocompany", Verb::kRequest, "fieldinfocompany", {}, 0},
        {"poke play MYMACRO\t12", Verb::kPoke, "play", Bytes(std::string_view("MYMACRO\t12\0", 11)), 0},
        {"poke ok  two blanks", Verb::kPoke, "ok", Bytes(std::string_view(" two blanks\0", 12)), 0},
        {"poke stop", Verb::kPoke, "stop", {0}, 0},
        {"pokehex perform 01 00 2a ff", Verb::kPokeHex, "perform", {0x01, 0x00, 0x2A, 0xFF}, 0},
        {"advise return", Verb::kAdvise, "return", {}, 0},
        {"unadvise return", Verb::kUnadvise, "return", {}, 0},
        {"wait 3", Verb::kWait, "", {}, 3},
        {"format CVNTALK", Verb::kFormat, "CVNTALK", {}, 0},
        {"topic FUNCTION", Verb::kTopic, "FUNCTION", {}, 0},
        {"quit", Verb::kQuit, "", {}, 0},
        {"   ", Verb::kNone, "", {}, 0},
        {"# a comment", Verb::kNone, "", {}, 0},
    };
    for (const Case& c : cases) {
        Command cmd;
        std::string error;
        ASSERT_TRUE(ParseCommand(c.line, &cmd, &error)) << c.line << ": " << error;
        EXPECT_EQ(cmd.verb, c.verb) << c.line;
        EXPECT_EQ(cmd.item, c.item) << c.line;
        EXPECT_EQ(cmd.data, c.data) << c.line;
        EXPECT_EQ(cmd.count, c.count) << c.line;
    }
}

TEST(DdeClientScript, RefusesBadLines) {
    const char* bad[] = {"request", "poke", "pokehex x 0", "pokehex x 0g", "wait", "wait 0", "wait x",
                         "wait 123456", "frobnicate now"};
    for (const char* line : bad) {
        Command cmd;
        std::string error;
        EXPECT_FALSE(ParseCommand(line, &cmd, &error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(DdeClientScript, ShowsDataAsTextAndHex) {
    const uint8_t data[] = {'B', 'u', 's', 'y', 0, '\t', 0x1A, '\\', 0xE9};
    EXPECT_EQ(ddeclient::EscapeText(data, sizeof data), "Busy\\0\\t\\x1A\\\\\\xE9");
    EXPECT_EQ(ddeclient::HexLines(data, 4), "0000  42 75 73 79\n");
    // One byte more than a row of 16, so the last byte must open a second row, whose offset 0010
    // is 16 in hex.
    std::vector<uint8_t> seventeen(17, 0xAB);
    EXPECT_EQ(ddeclient::HexLines(seventeen.data(), seventeen.size()),
              "0000  AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB\n0010  AB\n");
    EXPECT_EQ(ddeclient::HexLines(data, 0), "");
}

}  // namespace
