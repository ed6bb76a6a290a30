// Macro menus through the built-ins, the menu file byte for byte, damaged
// menu files and the hot keys of the menu dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "macro/run/tests/run_fixture.h"

namespace {

using namespace runtest;
using namespace zmacro;
using mtest::line;

// Exercises menus at three levels. The first test builds macro lines and plays them through a
// Player, so values pass through the run loop into the built-ins and on to the fake host's files.
// The second calls MacBuiltins directly to see reply codes that a run would turn into flags. The
// others work on a plain MacroMenu with the file and hot key functions. TwoItemFile is the fixed
// reference both for what the save built-in writes and for what MacMenuWriteFile returns.
constexpr uint16_t kNew = 9020, kAdd = 9021, kShow = 9022, kLoad = 9023, kSave = 9024, kAppend = 9044;

// The file of a menu with the items ("&Alpha", "a") and ("&Beta", ""),
// worked out by hand.
std::vector<uint8_t> TwoItemFile() {
    // A 61-byte header, then 256 bytes an item: 573 bytes in all. Whatever is not set below stays
    // zero, which also ends the texts.
    std::vector<uint8_t> f(61 + 2 * 256, 0);
    std::memcpy(f.data(), "Z6MMN Vers 1.0\x1A", 15);   // byte 15 stays NUL
    f[16] = 0x00;
    f[17] = 0x01;   // version 256
    // The low byte of the item count; byte 60 is its high byte and stays 0.
    f[59] = 2;
    std::memcpy(f.data() + 61, "&Alpha", 6);
    // The value field starts 128 bytes into the item, after the text field.
    f[61 + 128] = 'a';
    // The second item starts at 61 + 256 = 317. Its value field is left zero, which stands for the
    // empty value.
    std::memcpy(f.data() + 61 + 256, "&Beta", 5);
    return f;
}

TEST(RunMenu, BuiltMenuSavedShownAndLoadedBack) {
    Player r;
    const int16_t m = r.variable(mtype::kMenu, "M");
    const int16_t m2 = r.variable(mtype::kMenu, "M2");
    const int16_t s = r.variable(mtype::kString, "S");
    const Bytes out = Text("OUT.TXT");
    auto append = [&](const Bytes& what) { return r.call(0, kAppend, {out, mtest::empty(), what}); };
    r.add(r.call(m, kNew, {}));
    r.add(r.call(0, kAdd, {Var(m), Text("&Alpha"), Text("a")}));
    r.add(r.call(0, kAdd, {Var(m), Text("&Beta"), Text("")}));
    r.add(r.call(0, kSave, {Var(m), Text("PICK")}));
    r.add(r.call(s, kShow, {Var(m), Text("Pick"), mtest::empty()}));
    r.add(append(Var(s)));
    r.add(r.call(m2, kNew, {}));
    r.add(r.call(0, kLoad, {Var(m2), Text("PICK")}));
    // The add calls just build lines; nothing runs before play(). This choice therefore holds for
    // both shows, which is why OUT.TXT gets "2" twice and not "a" for the first.
    r.host.menu_choice = 1;   // the second item: no value text, so its number
    r.add(r.call(s, kShow, {Var(m2), Text("Again"), mtest::empty()}));
    r.add(append(Var(s)));
    r.add(append(Text("end")));
    r.add(r.call(0, kLoad, {Var(m2), Text("NONE")}));   // code 2: Error, the run goes on
    r.play();
    EXPECT_TRUE(r.world.shown.empty()) << r.world.shown[0];
    // The macro saved under the bare name PICK, so this also checks that the extension is added.
    EXPECT_EQ(r.host.files["PICK.MMN"], TwoItemFile());
    EXPECT_EQ(r.host.file("OUT.TXT"), "2\r\n2\r\nend\r\n");
    // The failed load is the last line on purpose: a later built-in reply would set the flags anew
    // and hide its Error.
    EXPECT_TRUE(r.state.error);
}

TEST(RunMenu, WithoutAMenuOrFullMenuAnswerTheirCodes) {
    mtest::World world;
    MacBuiltins b;
    FakeHost host;
    MacBuiltinReply reply;
    const std::vector<bool> none(3, false);
    // No menu: 9021 answers NUMBER 0 with code 6, 9022 an empty STRING with 6.
    ASSERT_TRUE(b.call(world.env, kAdd, {MacValueWord(mtype::kMenu, 5), MacValueString("x"), MacValueString("")},
                       none, host, &reply));
    EXPECT_EQ(reply.code, kResultNoMenu);
    EXPECT_EQ(reply.value.type, mtype::kNumber);
    MacroValue menu = b.new_menu();
    ASSERT_EQ(menu.type, mtype::kMenu);
    ASSERT_TRUE(b.call(world.env, kShow, {menu, MacValueString("c")}, none, host, &reply));
    EXPECT_EQ(reply.code, kResultNoMenu);   // empty
    // A MENU word that is not the value's own menu is no menu.
    MacroValue forged = MacValueWord(mtype::kMenu, MacValueGetWord(menu));
    EXPECT_EQ(b.menu_of(forged), nullptr);
    // Fills the menu to its limit of 64 items, so the add after the loop must fail. The
    // 200-character text is longer than an item holds, and the check on items[0] shows it cut to
    // kMacMenuTextMax.
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(b.call(world.env, kAdd, {menu, MacValueString(std::string(200, 'i')), MacValueString("v")}, none,
                           host, &reply));
        ASSERT_EQ(reply.code, kResultOk);
    }
    ASSERT_TRUE(b.call(world.env, kAdd, {menu, MacValueString("x"), MacValueString("")}, none, host, &reply));
    EXPECT_EQ(reply.code, kResultFailed);
    EXPECT_EQ(b.menu_of(menu)->items[0].text.size(), kMacMenuTextMax);
    // The menu is valid here; the empty file name alone brings this code.
    ASSERT_TRUE(b.call(world.env, kSave, {menu, MacValueString("")}, none, host, &reply));
    EXPECT_EQ(reply.code, kResultNoMenu);
    // The menu goes with its last value.
    std::weak_ptr<MacroMenu> kept = b.menu_of(menu);
    // The test watches through a weak_ptr because a shared_ptr of its own would keep the menu
    // alive and expired() could not turn true.
    MacValueFree(menu);
    EXPECT_TRUE(kept.expired());
}

TEST(RunMenuFile, DamagedFilesLeaveTheMenuAsItWas) {
    MacroMenu good;
    MacMenuAdd(good, "&Alpha", "a");
    MacMenuAdd(good, "&Beta", "");
    const std::vector<uint8_t> file = MacMenuWriteFile(good);
    ASSERT_EQ(file, TwoItemFile());
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        MacMenuReadError error;
    };
    // Each case spoils the good file in one way. A count of 3 needs 61 + 3 * 256 = 829 bytes where
    // the file has 573. A high count byte of 1 makes 256 + 2 = 258 items: that answers kTooMany
    // although the items are missing as well, so the limit is tested before the size.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, MacMenuReadError::kShort},
        {"header cut", [](std::vector<uint8_t>& f) { f.resize(60); }, MacMenuReadError::kShort},
        {"signature", [](std::vector<uint8_t>& f) { f[14] = ' '; }, MacMenuReadError::kSignature},
        {"version", [](std::vector<uint8_t>& f) { f[16] = 1; }, MacMenuReadError::kVersion},
        {"65 items", [](std::vector<uint8_t>& f) {
             f[59] = 65;
             // Gives the file room for all 65 items, so that the count is its one fault.
             f.resize(61 + 65 * 256);
         }, MacMenuReadError::kTooMany},
        {"count past the items", [](std::vector<uint8_t>& f) { f[59] = 3; }, MacMenuReadError::kItemsMissing},
        {"last item cut", [](std::vector<uint8_t>& f) { f.pop_back(); }, MacMenuReadError::kItemsMissing},
        {"count wide", [](std::vector<uint8_t>& f) { f[60] = 1; }, MacMenuReadError::kTooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = file;
        c.damage(f);
        MacroMenu menu;
        // An item already in the menu shows that a failed read neither clears the menu nor adds to
        // it.
        MacMenuAdd(menu, "kept", "k");
        EXPECT_EQ(MacMenuReadFile(f.data(), f.size(), menu), c.error);
        ASSERT_EQ(menu.items.size(), 1u);
        EXPECT_EQ(menu.items[0].text, "kept");
    }
    // Texts that fill their fields get their NUL; bytes after a file's
    // items are not read.
    std::vector<uint8_t> f = file;
    // Neither field has a NUL left, so a reader that trusted the terminator would run from the
    // text into the value and on into the next item. 127 characters must come back from each
    // 128-byte field.
    std::memset(f.data() + 61, 'T', 128);
    std::memset(f.data() + 61 + 128, 'V', 128);
    f.push_back(0xEE);
    MacroMenu menu;
    ASSERT_EQ(MacMenuReadFile(f.data(), f.size(), menu), MacMenuReadError::kNone);
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].text, std::string(127, 'T'));
    EXPECT_EQ(menu.items[0].value, std::string(127, 'V'));
    EXPECT_EQ(menu.items[1].text, "&Beta");
}

TEST(RunMenuKeys, HotKeysWrapFromTheSelection) {
    MacroMenu m;
    for (const char* t : {"&Alpha", "A&&B", "&apple", "&Beta"}) MacMenuAdd(m, t, "");
    struct Case {
        int selection;
        char key;
        int first, matches;
    };
    // The search starts after the selection and wraps. From 0, 'a' finds item 2 first, and from 2
    // it comes round to item 0; both count two matches. The doubled ampersand in "A&&B" is a
    // literal one, so 'b' matches item 3 alone and '&' matches nothing.
    const Case cases[] = {{0, 'a', 2, 2}, {2, 'A', 0, 2}, {0, 'b', 3, 1}, {0, 'z', -1, 0}, {3, '&', -1, 0}};
    for (const Case& c : cases) {
        const MacMenuHotKey k = MacMenuFindHotKey(m, c.selection, c.key);
        EXPECT_EQ(k.first, c.first) << c.key;
        EXPECT_EQ(k.matches, c.matches) << c.key;
    }
    EXPECT_EQ(MacMenuWrapSelection(-1, 4), 3);
    EXPECT_EQ(MacMenuWrapSelection(4, 4), 0);
    EXPECT_EQ(MacMenuWrapSelection(2, 4), 2);
    // Item 1 has no value text, so the result is its number counted from one.
    EXPECT_EQ(MacMenuResult(m, 1), "2");
}

}  // namespace
