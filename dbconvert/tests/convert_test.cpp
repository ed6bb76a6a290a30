// ConvDatabase on the fixtures, the bytes it writes worked out by hand: note
// chains (stamps, breaks, counts, links), keyword records, set and menu
// files with and without a password, the progress window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "conv_fixture.h"
#include "expect.h"
#include "dbconvert/convert.h"
#include "dbconvert/tui/tui.h"
#include "store/records.h"

using convtest::ConvTest;
using convtest::ReadFile;
using convtest::Unscrambled;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr size_t kNoteSlot = 15;   // notes file: password slot, its length at 32
constexpr size_t kStoreSlot = 16;  // every other store file

// A 270-byte note block as it should be.
std::vector<uint8_t> Block(uint32_t owner, uint32_t next, uint32_t prev, const std::string& text) {
    std::vector<uint8_t> b(270, 0);
    codec::put_u32(b.data(), 0, owner);
    codec::put_u32(b.data(), 4, next);
    codec::put_u16(b.data(), 8, static_cast<uint16_t>(text.size()));
    codec::put_u32(b.data(), 10, prev);
    std::memcpy(b.data() + 14, text.data(), text.size());
    return b;
}

// The card addresses of a converted database in the order of adding.
std::vector<uint32_t> Cards(const std::string& base) {
    store::StoreEnv env;
    std::unique_ptr<store::CardStore> cards;
    EXPECT_EQ(store::Result::kOk, store::StoreCardOpen(env, base, env.builtin_key, cards));
    std::vector<uint32_t> out;
    if (!cards) return out;
    store::StoreCardRecord r;
    uint32_t a = 0;
    for (store::Result e = cards->first_in_list(r, a); !e; e = cards->next_in_list(r, a, true, a)) out.push_back(a);
    return out;
}

// Scrambling by hand: each byte xor the key byte (the key and the byte
// behind it in turn) xor the previous output.
std::vector<uint8_t> ScrambledByHand(const std::string& text, const std::string& key) {
    std::vector<uint8_t> out;
    uint8_t carry = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t j = i % (key.size() + 1);
        const uint8_t k = j < key.size() ? static_cast<uint8_t>(key[j]) : 0;
        carry = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ k ^ carry);
        out.push_back(carry);
    }
    return out;
}

std::string Text(const std::vector<uint8_t>& b, size_t offset, size_t width) {
    return codec::get_text(b.data(), offset, width);
}

}  // namespace

TEST_F(ConvTest, SampleNotepadsBecomeChainsWorkedOutByHand) {
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    ASSERT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_EQ(std::vector<std::string>{}, screen.boxes);
    const std::vector<uint32_t> card = Cards(Dest("SAMPLE"));
    ASSERT_EQ(3u, card.size());

    const std::vector<uint8_t> ndt = ReadFile(Dest("SAMPLE.NDT"));
    ASSERT_EQ(40u + 12 * 270, ndt.size());
    // Blocks in the order they were taken; each notepad's text is worked
    // out in expect.h.
    const auto pads = convtest::SampleNotepads();
    const std::vector<std::vector<uint8_t>> want = {
        // Notepad 1: 255 bytes and the final 0 in one block.
        Block(card[0], kNone, kNone, pads[0][0]),
        // Notepad 2: 256 bytes: a block of 256 and one that holds only the
        // final 0, linked both ways.
        Block(card[0], 580, kNone, pads[0][1].substr(0, 256)),
        Block(card[0], kNone, 310, std::string(1, '\0')),
        // Notepad 3: 257 bytes.
        Block(card[0], 1120, kNone, pads[0][2].substr(0, 256)),
        Block(card[0], kNone, 850, std::string("d") + '\0'),
        // Notepads 4 to 8 and Bolt's two: one block each.
        Block(card[0], kNone, kNone, pads[0][3]),
        Block(card[0], kNone, kNone, pads[0][4]),
        Block(card[0], kNone, kNone, pads[0][5]),
        Block(card[0], kNone, kNone, pads[0][6]),
        Block(card[0], kNone, kNone, pads[0][7]),
        Block(card[1], kNone, kNone, pads[1][0]),
        Block(card[1], kNone, kNone, pads[1][9]),
    };
    EXPECT_EQ(257u, pads[0][2].size() - 1);
    EXPECT_EQ(convtest::StampBytes(726010, 600, "Annabel Smithson-Wallac") + "First call\nWill ring back" + '\0',
              pads[0][3]);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(want[i], Unscrambled(ndt, kNoteSlot, 40 + 270 * i, 270)) << "block " << i << " at " << 40 + 270 * i;

    // The chain heads in the cards.
    store::StoreEnv env2;
    std::unique_ptr<store::CardStore> cards;
    ASSERT_EQ(store::Result::kOk, store::StoreCardOpen(env2, Dest("SAMPLE"), env2.builtin_key, cards));
    store::StoreCardRecord r;
    ASSERT_EQ(store::Result::kOk, cards->read(r, card[0]));
    EXPECT_EQ((std::array<uint32_t, 10>{40, 310, 850, 1390, 1660, 1930, 2200, 2470, kNone, kNone}), r.notepads);
    ASSERT_EQ(store::Result::kOk, cards->read(r, card[1]));
    EXPECT_EQ((std::array<uint32_t, 10>{2740, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 3010}),
              r.notepads);
    ASSERT_EQ(store::Result::kOk, cards->read(r, card[2]));
    EXPECT_TRUE(std::all_of(r.notepads.begin(), r.notepads.end(), [](uint32_t a) { return a == kNone; }));
}

TEST_F(ConvTest, SampleKeywordsTrimmedRaisedAndInKeyOrder) {
    ASSERT_EQ(conv::kConvGoOn, Convert(Old("SAMPLE", oldfix::SampleDatabase())));
    const std::vector<uint32_t> card = Cards(Dest("SAMPLE"));
    ASSERT_EQ(3u, card.size());
    // Slots of 10 + 21 bytes from 55: owner, keyword and NUL padding. The
    // blanks-only keyword is not stored; key 0 gave them in text order.
    const std::vector<uint8_t> kdt = ReadFile(Dest("SAMPLE.KDT"));
    ASSERT_EQ(55u + 4 * 31, kdt.size());
    const std::pair<uint32_t, std::string> want[] = {
        {card[0], "ABCDEFGHIJKLMNOP"}, {card[0], "SUPPLIER"}, {card[0], "VIP"}, {card[2], "GEARS"}};
    for (size_t i = 0; i < std::size(want); ++i) {
        std::vector<uint8_t> rec(21, 0);
        codec::put_u32(rec.data(), 0, want[i].first);
        std::memcpy(rec.data() + 4, want[i].second.data(), want[i].second.size());
        EXPECT_EQ(rec, Unscrambled(kdt, kStoreSlot, 55 + 31 * i + 10, 21)) << i;
    }
}

TEST_F(ConvTest, SetFileAndMenuFileWithAndWithoutPassword) {
    oldfix::Database d = oldfix::SampleDatabase();
    const std::string plainSource = Old("PLAIN", d);
    d.owner = "Abc";
    const std::string ownedSource = Old("OWNED", d);
    ASSERT_EQ(conv::kConvGoOn, Convert(plainSource));
    ASSERT_EQ(conv::kConvGoOn, Convert(ownedSource, "Abc"));
    EXPECT_EQ(std::vector<std::string>{}, screen.boxes);

    const std::vector<uint8_t> plain = ReadFile(Dest("PLAIN.CVN"));
    ASSERT_EQ(1783u, plain.size());
    EXPECT_EQ(std::string("Z6SET Vers 1.0\x1A\0", 16), std::string(plain.begin(), plain.begin() + 16));
    EXPECT_TRUE(std::all_of(plain.begin() + 16, plain.begin() + 35, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(0x0110, codec::get_u16(plain.data(), 35));
    EXPECT_EQ("Converted Database", Text(plain, 37, 41));
    EXPECT_TRUE(std::all_of(plain.begin() + 37 + 18, plain.begin() + 78, [](uint8_t b) { return b == 0; }));

    // Body: old names trimmed in slots 0-9 and 12-19 (21 bytes each, 20
    // characters at most), the template's in 10, 11 and 20-36.
    const std::vector<uint8_t> body(plain.begin() + 78, plain.end());
    const char* const slots[37] = {
        "Firm", "Title", "Contact", "Street 1", "Street 2", "Town", "State", "Zip", "Phone", "Fax", "Mobile",
        "Home", "Job", "Section", "Trade", "", "Rep", "First", "Last", "ABCDEFGHIJKLMNOPQRST", "Next visit",
        "Mail address 1", "Mail address 2", "Mail suburb", "Mail state", "Postcode", "User 1", "User 2", "User 3",
        "User 4", "User 5", "User 6", "User 7", "User 8", "User 9", "User 10", "User 11"};
    for (size_t i = 0; i < 37; ++i) {
        EXPECT_EQ(slots[i], Text(body, 21 * i, 21)) << "slot " << i;
        EXPECT_EQ(0, body[21 * i + 20]) << "slot " << i;
    }
    // Field definition area: words of records 1, 7, 16, 17 and 25, the
    // three zero records and the closing word.
    const auto words = [&](size_t record) {
        std::vector<uint16_t> w;
        for (size_t i = 0; i < 12; ++i) w.push_back(codec::get_u16(body.data(), 777 + 24 * (record - 1) + 2 * i));
        return w;
    };
    EXPECT_EQ((std::vector<uint16_t>{1, 33, 2, 4, 3, 18, 6, 8, 7, 3, 0, 0}), words(1));
    EXPECT_EQ((std::vector<uint16_t>{27, 20, 1, 22, 28, 20, 0, 0, 0, 0, 0, 0}), words(7));
    EXPECT_EQ((std::vector<uint16_t>{36, 20, 1, 22, 37, 20, 0, 0, 0, 0, 0, 0}), words(16));
    EXPECT_EQ((std::vector<uint16_t>{37, 20, 1, 22, 36, 20, 0, 0, 0, 0, 0, 0}), words(17));
    EXPECT_EQ((std::vector<uint16_t>{21, 15, 20, 15, 2, 3, 3, 20, 6, 10, 0, 0}), words(25));
    EXPECT_TRUE(std::all_of(body.begin() + 1377, body.begin() + 1451, [](uint8_t b) { return b == 0; }));
    // Notepad names as they stand (blanks kept), ten words of 15, zeros.
    const char* const pads[10] = {"Calls",     "  Visits  ", "Orders",    "Notepad 4", "Notepad 5",
                                  "Notepad 6", "Notepad 7",  "Notepad 8", "Notepad 9", "ABCDEFGHIJKLMNOPQRST"};
    for (size_t n = 0; n < 10; ++n) {
        EXPECT_EQ(pads[n], Text(body, 1451 + 21 * n, 21)) << n;
        EXPECT_EQ(15, codec::get_u16(body.data(), 1661 + 2 * n)) << n;
    }
    EXPECT_TRUE(std::all_of(body.begin() + 1681, body.end(), [](uint8_t b) { return b == 0; }));

    // Protected: the password as typed, scrambled with the built-in key, its
    // length, and a body that unscrambles to the one above.
    const std::vector<uint8_t> owned = ReadFile(Dest("OWNED.CVN"));
    ASSERT_EQ(1783u, owned.size());
    EXPECT_EQ(ScrambledByHand("Abc", "Z6KEYS"), std::vector<uint8_t>(owned.begin() + 16, owned.begin() + 19));
    EXPECT_TRUE(std::all_of(owned.begin() + 19, owned.begin() + 33, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(3, codec::get_u16(owned.data(), 33));
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 35, plain.begin() + 78),
              std::vector<uint8_t>(owned.begin() + 35, owned.begin() + 78));
    EXPECT_NE(body, std::vector<uint8_t>(owned.begin() + 78, owned.end()));
    EXPECT_EQ(body, Unscrambled(owned, kStoreSlot, 78, 1705));

    // The menu file: the store key scrambled with itself, in both.
    for (const char* name : {"PLAIN.MDT", "OWNED.MDT"}) {
        const std::vector<uint8_t> mdt = ReadFile(Dest(name));
        std::vector<uint8_t> want(259, 0);
        std::memcpy(want.data(), "Z6MNU Vers 1.0\x1A", 15);
        const std::vector<uint8_t> key = ScrambledByHand("Z6KEYS", "Z6KEYS");
        std::copy(key.begin(), key.end(), want.begin() + 16);
        want[33] = 6;
        want[35] = 0x00;
        want[36] = 0x01;
        EXPECT_EQ(want, mdt) << name;
    }
}

TEST_F(ConvTest, EmptyProspectFileGivesADatabaseWithoutCards) {
    oldfix::Database d;
    ASSERT_TRUE(oldfix::KindDatabase("empty", d));
    ASSERT_EQ(conv::kConvGoOn, Convert(Old("EMPTY", d)));
    EXPECT_EQ(std::vector<std::string>{}, screen.boxes);
    EXPECT_TRUE(Cards(Dest("EMPTY")).empty());
    EXPECT_EQ(40u, ReadFile(Dest("EMPTY.NDT")).size());
    EXPECT_EQ(55u, ReadFile(Dest("EMPTY.KDT")).size());
    const std::vector<uint8_t> cvn = ReadFile(Dest("EMPTY.CVN"));
    ASSERT_EQ(1783u, cvn.size());
    EXPECT_EQ("Company name", Text(cvn, 78, 21));
    EXPECT_EQ("Next contact", Text(cvn, 78 + 21 * 19, 21));
    EXPECT_EQ(259u, ReadFile(Dest("EMPTY.MDT")).size());
}

TEST_F(ConvTest, ProgressWindowShowsTheSourceAndEachRecord) {
    struct Case {
        std::string source, title;
    } cases[] = {
        {"C:\\OLD\\SALES", std::string(23, ' ') + "Converting: C:\\OLD\\SALES" + std::string(23, ' ')},
        {std::string(58, 'p'), "Converting: " + std::string(58, 'p')},
        // Longer paths lose their start, never the padding.
        {"D:" + std::string(70, 'q') + "\\SALES", "Converting: ..." + std::string(49, 'q') + "\\SALES"},
        // "PROGRAM\..\" is tidied away.
        {"C:\\SUITE\\PROGRAM\\..\\OLD\\SALES", std::string(20, ' ') + "Converting: C:\\SUITE\\OLD\\SALES" + std::string(20, ' ')},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.title, conv::ConvProgressTitle(k.source)) << k.source;
        EXPECT_EQ(70u, conv::ConvProgressTitle(k.source).size());
    }

    // What the window showed when the old files were closed.
    std::string title, line;
    const std::string source = Old("SAMPLE", oldfix::SampleDatabase());
    const int closes = Ahead(source, recmgr::kRmClose);
    rm.hook = [&](recmgr::RmCall& call, int nth) {
        if (call.operation == recmgr::kRmClose && nth == closes + 1) {
            title = convtest::Row(tui.screen, 9);
            line = convtest::Row(tui.screen, 11);
        }
        return -1;
    };
    ASSERT_EQ(conv::kConvGoOn, Convert(source));
    EXPECT_NE(std::string::npos, title.find(conv::ConvProgressTitle(source).substr(0, 40)));
    EXPECT_NE(std::string::npos, line.find("Record# 3 Cog Works (Keywords)")) << line;
    // The window is gone afterwards.
    EXPECT_FALSE(tui.progress.open);
}
