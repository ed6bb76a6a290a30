// The history window's filter, category names, event texts, writer lines
// and print layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/suitemsg.h"
#include "contact/card/logic/historylist.h"

namespace contact {
namespace {

using H = suitemsg::HistoryEventHeader;

// Builds a raw history record: a zeroed header, then the text and its NUL. With dataLength at -1
// the header gets the true length, the text plus its NUL; any other value goes in as given while
// the buffer keeps its real size, so a test can make the header disagree with the bytes that
// follow.
std::vector<uint8_t> Event(uint16_t kind, int32_t day, const char* user, const char* text = "",
                           int dataLength = -1) {
    std::vector<uint8_t> e(H::kSize + std::strlen(text) + 1, 0);
    codec::put<H::Kind>(e.data(), kind);
    codec::put<H::Date>(e.data(), static_cast<uint32_t>(day));
    codec::put_text<H::User>(e.data(), user);
    codec::put<H::DataLength>(e.data(), dataLength < 0 ? static_cast<uint32_t>(std::strlen(text) + 1)
                                                        : static_cast<uint32_t>(dataLength));
    std::memcpy(e.data() + H::kSize, text, std::strlen(text) + 1);
    return e;
}

TEST(HistoryFilter, BlockLayout) {
    HistoryFilter f;
    // The copy is taken before any setter runs, so this pins the state of a new filter: every byte
    // zero, which means mode 0, no user and nothing excluded.
    for (uint8_t b : std::vector<uint8_t>(f.bytes(), f.bytes() + HistoryFilterLayout::kSize)) EXPECT_EQ(b, 0);
    f.setMode(2);
    f.setFromDay(0x01020304);
    f.setToDay(-2);
    f.setUser("supervisor");
    f.setExcluded(0x201);
    // The block is packed without padding, numbers low byte first: 2 bytes of mode, 4 each for the
    // two days, 9 for the user and 4 for the excluded mask, 23 in all. The day -2 appears as FE FF
    // FF FF, and 0x201 as 1, 2, 0, 0.
    const uint8_t want[23] = {2, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 's', 'u', 'p', 'e', 'r', 'v', 'i', 's', 0,
                              1, 2, 0, 0};
    std::vector<uint8_t> got(f.bytes(), f.bytes() + 23);
    EXPECT_EQ(got, std::vector<uint8_t>(want, want + 23));
    // The user field holds eight characters and a NUL, so "supervisor" is cut to "supervis" and
    // must not run into the mask behind it.
    EXPECT_EQ(f.user(), "supervis");
    EXPECT_EQ(f.toDay(), -2);
}

TEST(HistoryFilter, Passes) {
    // A bound of 0 or an empty user leaves that test open. Bit n of excluded drops the kinds of
    // group n, so 1u << 6 rejects both 21 and 22, while a kind without a group passes even with
    // all ten bits set.
    struct Case {
        uint16_t mode;
        int32_t from, to;
        const char* user;
        uint32_t excluded;
        uint16_t kind;
        int32_t day;
        const char* eventUser;
        bool passes;
    } cases[] = {
        {0, 100, 100, "X", 0x3FF, 1, 5, "ANN", true},   // all events ignores the rest
        {2, 0, 0, "", 0, 1, 5, "ANN", true},
        {2, 10, 0, "", 0, 1, 10, "ANN", true},          // bounds are inclusive
        {2, 10, 0, "", 0, 1, 9, "ANN", false},
        {2, 0, 10, "", 0, 1, 10, "ANN", true},
        {2, 0, 10, "", 0, 1, 11, "ANN", false},
        {2, -5, 0, "", 0, 1, -6, "ANN", false},         // signed day numbers
        {2, 0, 0, "ann", 0, 1, 5, "ANN", true},         // user without regard to case
        {2, 0, 0, "ann", 0, 1, 5, "ANNE", false},
        {2, 0, 0, "", 1u << 6, 21, 5, "ANN", false},    // appointments and tasks share a group
        {2, 0, 0, "", 1u << 6, 22, 5, "ANN", false},
        {2, 0, 0, "", 1u << 5, 20, 5, "ANN", false},    // word processor: kind 20
        {2, 0, 0, "", 1u << 5, 21, 5, "ANN", true},
        {2, 0, 0, "", 1u << 9, 90, 5, "ANN", false},
        {2, 0, 0, "", 1u << 8, 24, 5, "ANN", false},
        {2, 0, 0, "", 0x3FF, 7, 5, "ANN", true},        // a kind without a group
        {1, 0, 0, "BOB", 0, 1, 5, "ANN", false},        // the selected-rows mode restricts too
    };
    for (const Case& c : cases) {
        HistoryFilter f;
        f.setMode(c.mode);
        f.setFromDay(c.from);
        f.setToDay(c.to);
        f.setUser(c.user);
        f.setExcluded(c.excluded);
        // The temporary record lives until the full expression ends, so its data pointer stays
        // valid throughout the call.
        EXPECT_EQ(HistoryFilterPasses(f, Event(c.kind, c.day, c.eventUser).data()), c.passes)
            << "mode " << c.mode << " kind " << c.kind << " day " << c.day << " user " << c.user;
    }
}

TEST(HistoryFilter, CategoryNamesAndGroups) {
    const struct {
        uint16_t kind;
        const char* name;
        // The group is also the bit number in the filter's excluded mask; -1 marks a kind that no
        // bit can exclude. The cases sit on both sides of each gap, such as 19 and 25 around 20 to
        // 24, and 89 and 91 around 90.
        int group;
    } cases[] = {{0, "Create", 0},      {1, "Modify", 1},  {2, "Keyword", 2}, {3, "Tag", 3},
                 {4, "Copy", 4},        {5, "Unknown!", -1}, {19, "Unknown!", -1}, {20, "Print", 5},
                 {21, "Appointment", 6}, {22, "Task", 6},  {23, "Mail", 7},   {24, "Action", 8},
                 {25, "Unknown!", -1},  {89, "Unknown!", -1}, {90, "User", 9}, {91, "Unknown!", -1}};
    for (const auto& c : cases) {
        EXPECT_STREQ(HistoryCategoryName(c.kind), c.name) << c.kind;
        EXPECT_EQ(HistoryKindGroup(c.kind), c.group) << c.kind;
    }
}

// The text ends at whichever comes first: the NUL, the data length in the header or the end of the
// bytes read.
TEST(HistoryText, EndsAtTheBytesRead) {
    std::vector<uint8_t> e = Event(1, 1, "A", "hello world");
    EXPECT_EQ(HistoryEventText(e.data(), e.size()), "hello world");
    // Read short of the data: the text stops at the last byte read.
    EXPECT_EQ(HistoryEventText(e.data(), H::kSize + 5), "hello");
    // A data length that claims more than was read, without a NUL.
    std::vector<uint8_t> big = Event(1, 1, "A", "abc", 4000);
    // Dropping the NUL leaves the header and three characters, so only the size passed in can stop
    // the read; the claimed 4000 bytes would run past the buffer.
    big.pop_back();
    EXPECT_EQ(HistoryEventText(big.data(), big.size()), "abc");
    // A data length shorter than the text.
    std::vector<uint8_t> cut = Event(1, 1, "A", "abcdef", 2);
    EXPECT_EQ(HistoryEventText(cut.data(), cut.size()), "ab");
    // One byte less than a whole header means the data length cannot be relied on, and the result
    // is an empty text.
    EXPECT_EQ(HistoryEventText(e.data(), H::kSize - 1), "");
}

TEST(HistoryWrite, Lines) {
    HistoryLineFields f{"12/27/2026", "4:05p", "ANN", "Modify", "a, b"};
    // The flags follow the column order of the line: date, time, user, category, description. The
    // delimiter is 0 for a tab, 1 for a comma and 2 for a space.
    auto opts = [](bool d, bool t, bool u, bool c, bool x, int delim) {
        HistoryWriteOptions o;
        o.date = d, o.time = t, o.user = u, o.category = c, o.description = x, o.delimiter = delim;
        return o;
    };
    const struct {
        HistoryWriteOptions o;
        const char* line;
    } cases[] = {
        {opts(true, false, false, false, true, 1), "12/27/2026,a, b\r\n"},
        {opts(true, true, true, true, true, 0), "12/27/2026\t4:05p\tANN\tModify\ta, b\r\n"},
        {opts(false, true, true, false, false, 2), "4:05p ANN\r\n"},
        {opts(false, false, false, false, false, 1), "\r\n"},
    };
    // Delimiters stand only between chosen columns, so there is none at the end, and a line with
    // no columns is just the line end. The comma inside "a, b" is written as it is, without
    // quotes.
    for (const auto& c : cases) EXPECT_EQ(HistoryFormatLine(c.o, f), c.line);
    // An empty field still gets its delimiter.
    HistoryLineFields empty{"1/1/2000", "", "", "", "x"};
    // Time and user are chosen but empty and keep their places, giving three commas in a row; the
    // category is switched off and adds none.
    EXPECT_EQ(HistoryFormatLine(opts(true, true, true, false, true, 1), empty), "1/1/2000,,,x\r\n");
}

TEST(HistoryFrame, HeightsAndCaptionDrag) {
    // The arguments are the caption height and the full height. The minimum is two captions, 2 *
    // 18 = 36, and the half height adds two thirds of the remaining 300 to it.
    HistoryHeights h = HistoryHeightsOf(18, 336);
    EXPECT_EQ(36, h.minimum);
    EXPECT_EQ(236, h.half);  // (336 - 36) * 2 / 3 + 36
    EXPECT_EQ(336, h.full);
    const struct {
        int top, dy, want;
    } cases[] = {
        {300, -50, 250},   // within the limits
        {300, -400, 64},   // never higher than the full height (bottom 400)
        {300, 90, 364},    // never lower than twice the caption
        {64, 0, 64},
    };
    // The bottom edge stays at 400 while the top moves, so the top is held between 400 - 336 = 64
    // and 400 - 36 = 364.
    for (const auto& c : cases) EXPECT_EQ(HistoryDragTop(c.top, 400, c.dy, h), c.want) << c.top << " " << c.dy;
}

// Stands in for measuring with a real font, so that the expected column positions can be worked
// out by hand.
int TenPerChar(const char* text, void*) { return 10 * static_cast<int>(std::strlen(text)); }

TEST(HistoryPrint, ColumnsAndPages) {
    HistoryWriteOptions all;
    // Each column starts where the one before it ends, and a width is the measured text plus twice
    // the average of 3: 100 + 6 = 106 for the date, 60 + 6 = 66 for the time.
    HistoryPrintColumns c = HistoryLayoutColumns(all, 3, TenPerChar, nullptr);
    EXPECT_EQ(c.date, 0);
    EXPECT_EQ(c.time, 106);        // 10 characters + 2 averages
    EXPECT_EQ(c.user, 106 + 66);
    EXPECT_EQ(c.category, 172 + 66);
    EXPECT_EQ(c.description, 238 + 136);
    HistoryWriteOptions some;
    // A column that is switched off gets -1 and takes no room, so the later ones move left: the
    // time starts at 0, the category at 66 and the description at 66 + 136 = 202.
    some.date = some.user = false;
    c = HistoryLayoutColumns(some, 3, TenPerChar, nullptr);
    EXPECT_EQ(c.date, -1);
    EXPECT_EQ(c.user, -1);
    EXPECT_EQ(c.time, 0);
    EXPECT_EQ(c.category, 66);
    EXPECT_EQ(c.description, 202);

    // At 300 dots per inch the sides come in by a quarter inch and top and bottom by half an inch:
    // 20 + 75 = 95, 2400 - 75 = 2325, 30 + 150 = 180 and 3200 - 150 = 3050.
    HistoryPage p = HistoryPageRect(20, 30, 2400, 3200, 300, 300);
    EXPECT_EQ(p.left, 95);
    EXPECT_EQ(p.right, 2325);
    EXPECT_EQ(p.top, 180);
    EXPECT_EQ(p.bottom, 3050);
    EXPECT_EQ(HistoryLinesPerPage(p, 50), 58);  // 180 + 57 * 50 = 3030 < 3050
    // A line taller than the page still counts as one, so the number of lines per page does not
    // fall to zero.
    EXPECT_EQ(HistoryLinesPerPage({0, 0, 0, 10}, 100), 1);
}

}  // namespace
}  // namespace contact
