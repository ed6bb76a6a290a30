// Window-free parts of the world library: hashes, the users file, the
// profile text and the launch names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cvnworld/launchnames.h"
#include "platform/cvnworld/password.h"
#include "platform/cvnworld/profile.h"
#include "platform/cvnworld/sha256.h"
#include "platform/cvnworld/usersfile.h"

namespace {

using namespace world;

// Writes the high half of each byte first, so 0x1a becomes "1a" and results can be compared with
// printed digests.
std::string Hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// The message lengths matter: 56 bytes no longer leave room for the padding and the length in one
// 64-byte block, so a second block is needed, and a million bytes run through many blocks.
TEST(Hashes, Sha256Vectors) {
    struct Case {
        std::string in;
        const char* want;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        Digest d = sha256(c.in.data(), c.in.size());
        EXPECT_EQ(Hex(d.data(), d.size()), c.want) << c.in.size();
    }
    // Fed in uneven pieces it gives the same digest.
    std::string msg(200, 'x');
    Sha256 s;
    // The first two pieces, 3 and 61 bytes, fill the 64-byte buffer exactly. The last 136 bytes
    // are two whole blocks and 8 left over.
    s.update(msg.data(), 3);
    s.update(msg.data() + 3, 61);
    s.update(msg.data() + 64, 136);
    Digest a = s.finish();
    EXPECT_EQ(a, sha256(msg.data(), msg.size()));
}

TEST(Hashes, HmacAndPbkdf2Vectors) {
    // RFC 4231 cases 1 and 6 (key longer than a block).
    std::string k1(20, '\x0b');
    Digest h1 = hmac_sha256(k1.data(), k1.size(), "Hi There", 8);
    EXPECT_EQ(Hex(h1.data(), 32), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // HMAC first hashes a key longer than the 64-byte block, so 131 bytes take another path than
    // the 20-byte key above.
    std::string k6(131, '\xaa');
    const char* m6 = "Test Using Larger Than Block-Size Key - Hash Key First";
    Digest h6 = hmac_sha256(k6.data(), k6.size(), m6, std::strlen(m6));
    EXPECT_EQ(Hex(h6.data(), 32), "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");

    // One iteration checks the first HMAC alone, two add the step that feeds a result back and
    // combines it by XOR, and 4096 repeats that step many times.
    struct Case {
        uint32_t iterations;
        const char* want;
    } cases[] = {
        {1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const Case& c : cases) {
        uint8_t out[32];
        // The salt length 4 leaves out the literal's terminating zero, which would change the
        // result.
        pbkdf2_hmac_sha256("password", reinterpret_cast<const uint8_t*>("salt"), 4, c.iterations, out, 32);
        EXPECT_EQ(Hex(out, 32), c.want) << c.iterations;
    }
    // Output longer than one block (RFC 7914 test vector, 64 bytes).
    uint8_t out[64];
    // 64 bytes take two 32-byte blocks, so the block number that goes into each derivation must
    // advance.
    pbkdf2_hmac_sha256("passwd", reinterpret_cast<const uint8_t*>("salt"), 4, 1, out, 64);
    EXPECT_EQ(Hex(out, 64),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(Hashes, PasswordVerification) {
    std::array<uint8_t, kSaltSize> salt{};
    salt[0] = 1;
    // verify_password takes the iteration count from the hash, so 1000 works here without matching
    // the default of 100000 and costs a hundredth of it.
    PasswordHash h = make_password_hash("secret", salt, 1000);
    EXPECT_TRUE(verify_password(h, "secret"));
    EXPECT_FALSE(verify_password(h, "Secret"));
    // The empty password is turned down before any hash is derived.
    EXPECT_FALSE(verify_password(h, ""));
    EXPECT_FALSE(verify_password(h, "secret "));
    // Another salt gives another hash of the same password.
    std::array<uint8_t, kSaltSize> salt2{};
    salt2[0] = 2;
    EXPECT_NE(make_password_hash("secret", salt2, 1000).hash, h.hash);
    // A default PasswordHash has zero iterations, which stands for "no password".
    PasswordHash none;
    EXPECT_TRUE(verify_password(none, ""));
    EXPECT_FALSE(verify_password(none, "x"));
}

// Sets the first word and leaves the others zero, so a test can find its bits at a known place.
std::array<uint16_t, kRightsWords> Rights(uint16_t first) {
    std::array<uint16_t, kRightsWords> r{};
    r[0] = first;
    return r;
}

// Pins the byte layout, so a change of field order or size shows here before it makes existing
// files unreadable. It then decodes the same bytes to check the way back.
TEST(UsersFile, BytesOfASmallFile) {
    UserDb db;
    int32_t anna = db.addUser("ANNA", "Anna Berg", Rights(0x0401));
    ASSERT_EQ(anna, 1);
    // Users and groups draw their ids from one counter: the user got 1, the group gets 2, and the
    // header below holds 3 as the next id.
    int32_t sales = db.addGroup("SALES", "Sales team");
    ASSERT_EQ(sales, 2);
    ASSERT_EQ(db.addMember(sales, anna), DbError::None);
    std::array<uint8_t, kSaltSize> salt{};
    salt.fill(0x5A);
    ASSERT_EQ(db.setPassword(anna, make_password_hash("pw", salt, 1000)), DbError::None);

    std::vector<uint8_t> f = db.encode();
    // 26 header bytes, 211 for the user, 79 for the group and 4 for its single member make 320.
    ASSERT_EQ(f.size(), 26u + 211 + 79 + 4);
    EXPECT_EQ(0, std::memcmp(f.data(), "ZWUSR Vers 1.0\x1A\0", 16));
    // Numbers are stored low byte first: the next id 3 takes four bytes, the version and the two
    // counts take two each.
    const uint8_t head[] = {1, 0, 3, 0, 0, 0, 1, 0, 1, 0};  // version, next id 3, 1 user, 1 group
    EXPECT_EQ(0, std::memcmp(f.data() + 16, head, sizeof head));
    // Within a user record the id is at 0, the login at 4, the full name at 13, the rights at 141,
    // the password flag at 157, the iterations at 159 and the salt at 163. 16 salt bytes and 32
    // hash bytes fill it up to 211.
    const uint8_t* u = f.data() + 26;
    EXPECT_EQ(u[0], 1);
    EXPECT_EQ(0, std::memcmp(u + 4, "ANNA\0", 5));
    EXPECT_EQ(0, std::memcmp(u + 13, "Anna Berg\0", 10));
    // The rights word 0x0401 appears as 0x01, then 0x04.
    EXPECT_EQ(u[141], 0x01);
    EXPECT_EQ(u[142], 0x04);
    EXPECT_EQ(u[157], 1);                       // has a password
    EXPECT_EQ(codec::get_u32(u, 159), 1000u);   // iterations
    EXPECT_EQ(u[163], 0x5A);                    // salt
    // The group follows the last user. Its member count is at 77 and the member ids start at 79,
    // four bytes each.
    const uint8_t* g = f.data() + 26 + 211;
    EXPECT_EQ(g[0], 2);
    EXPECT_EQ(0, std::memcmp(g + 4, "SALES\0", 6));
    EXPECT_EQ(0, std::memcmp(g + 13, "Sales team\0", 11));
    EXPECT_EQ(g[77], 1);
    EXPECT_EQ(g[79], 1);
    // The password text appears nowhere in the file.
    std::string bytes(f.begin(), f.end());
    EXPECT_EQ(bytes.find("pw"), std::string::npos);

    std::string why;
    auto back = UserDb::decode(f.data(), f.size(), &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->users().size(), 1u);
    EXPECT_EQ(back->users()[0].fullName, "Anna Berg");
    EXPECT_TRUE(verify_password(back->users()[0].password, "pw"));
    EXPECT_EQ(back->groups()[0].members, std::vector<int32_t>{1});
    EXPECT_EQ(back->nextId(), 3);
}

// Starts from one valid file and damages a fresh copy for each case. ANNA has id 1, BOB 2 and the
// group 3, so 4 is the next id, which no user may hold yet.
TEST(UsersFile, DamagedFilesAreRefused) {
    UserDb db;
    int32_t a = db.addUser("ANNA", "Anna", Rights(1));
    int32_t b = db.addUser("BOB", "Bob", Rights(1));
    int32_t g = db.addGroup("ALL", "");
    db.addMember(g, a);
    db.addMember(g, b);
    const std::vector<uint8_t> good = db.encode();
    // The undamaged file must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(UserDb::decode(good.data(), good.size()));
    // Start of the first user, the second user and the group; the cases add field offsets to
    // these.
    const size_t u0 = 26, u1 = 26 + 211, g0 = 26 + 2 * 211;

    struct Case {
        const char* what;
        size_t at;   // byte to change (or cut length when cut)
        uint8_t value;
        bool cut;
    } cases[] = {
        {"cut in the header", 20, 0, true},
        {"cut in a user", u1 + 100, 0, true},
        {"cut in the members", good.size() - 2, 0, true},
        {"signature", 0, 'X', false},
        {"version", 16, 2, false},
        {"user count beyond the bytes", 22, 9, false},
        {"group member count beyond the bytes", g0 + 77, 50, false},
        {"user id zero", u0, 0, false},
        {"user id repeated", u1, 1, false},
        {"user id at next id", u1, 4, false},
        {"login without NUL", u0 + 12, 'X', false},
        {"empty login", u0 + 4, 0, false},
        {"repeated login (case)", u1 + 4, 'a', false},  // "aOB" is fine, see below
        {"full name without NUL", u0 + 140, 'X', false},
        {"unknown flags", u0 + 157, 2, false},
        {"hash flag without iterations", u0 + 157, 1, false},
        {"iterations without flag", u0 + 159, 5, false},
        {"member is no user", g0 + 79, 9, false},
        {"member repeated", g0 + 83, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        // For a cut, at is the new length of the file; otherwise it is the index of the byte to
        // overwrite.
        if (c.cut) f.resize(c.at);
        else f[c.at] = c.value;
        std::string what = c.what;
        // The table's single byte gives "aOB", which clashes with nobody. Writing the whole login
        // as "anna" makes it differ from "ANNA" in case alone.
        if (what == "repeated login (case)") std::memcpy(f.data() + u1 + 4, "anna\0", 5);
        // Fills all nine login bytes. An X in the last byte alone would leave the zero right after
        // "ANNA" in place.
        if (what == "login without NUL") std::memset(f.data() + u0 + 4, 'X', 9);
        // The same for the 128 bytes of the full name, from 13 to 140.
        if (what == "full name without NUL") std::memset(f.data() + u0 + 13, 'X', 128);
        std::string why;
        EXPECT_FALSE(UserDb::decode(f.data(), f.size(), &why)) << c.what;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(UserDb::decode(longer.data(), longer.size())) << "bytes after the last group";
    std::vector<uint8_t> huge = good;
    // The password flag is set too, because a count without the flag is refused for that reason
    // alone, as in the table above.
    huge[u0 + 157] = 1;
    codec::put_u32(huge.data(), u0 + 159, kMaxIterations + 1);
    EXPECT_FALSE(UserDb::decode(huge.data(), huge.size())) << "iterations beyond the limit";
}

// addUser returns 0 when it refuses and puts the reason into e; ids start at 1, so 0 cannot be
// mistaken for a user.
TEST(UsersFile, RulesOfTheModel) {
    UserDb db;
    DbError e;
    EXPECT_EQ(db.addUser("", "x", Rights(0), &e), 0);
    EXPECT_EQ(e, DbError::BadName);
    // Nine letters are one too many: the login field has nine bytes, and the last is needed for
    // the terminating zero.
    EXPECT_EQ(db.addUser("NINECHARS", "x", Rights(0), &e), 0);
    EXPECT_EQ(db.addUser("A B", "x", Rights(0), &e), 0);
    EXPECT_EQ(db.addUser("ANNA", "line\nbreak", Rights(0), &e), 0);
    int32_t anna = db.addUser("ANNA", "Anna", Rights(0));
    // Logins that differ only in case count as the same, both when adding and in findUser.
    EXPECT_EQ(db.addUser("anna", "other", Rights(0), &e), 0);
    EXPECT_EQ(e, DbError::Duplicate);
    EXPECT_EQ(db.findUser("aNNa")->id, anna);
    int32_t g = db.addGroup("TEAM", "");
    EXPECT_EQ(db.addMember(g, anna), DbError::None);
    EXPECT_EQ(db.addMember(g, anna), DbError::Duplicate);
    // 99 was given to no one, so the member is not found.
    EXPECT_EQ(db.addMember(g, 99), DbError::NotFound);
    // Removing a user takes it out of its groups; ids are not reused.
    EXPECT_EQ(db.removeUser(anna), DbError::None);
    EXPECT_TRUE(db.group(g)->members.empty());
    // The group's id was given out after the first ANNA's, so an id above it shows that the freed
    // one did not come back, although the login may be used again.
    EXPECT_GT(db.addUser("ANNA", "Anna", Rights(0)), g);
}

// Covers the three ways set can work: replacing a line, adding to an existing section and starting
// a new section.
TEST(Profile, ReadsAndEditsInPlace) {
    ProfileText p("; settings\r\n[Contact Manager]\r\nsFontName = Arial \r\nnFontSize=12\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(p.get("contact manager", "SFONTNAME").value(), "Arial");
    EXPECT_EQ(p.get("Contact Manager", "missing"), std::nullopt);
    EXPECT_EQ(p.get("Missing", "x"), std::nullopt);
    ASSERT_TRUE(p.set("Contact Manager", "nFontSize", "14"));
    ASSERT_TRUE(p.set("Contact Manager", "sNew", "v"));
    ASSERT_TRUE(p.set("New Section", "k", "  padded  "));
    // The untouched font name line keeps its blanks, sNew stands before the blank line that closes
    // its section, and the new section is set off by a blank line of its own.
    EXPECT_EQ(p.text(),
              "; settings\r\n[Contact Manager]\r\nsFontName = Arial \r\nnFontSize=14\r\nsNew=v\r\n\r\n"
              "[Other]\r\nx=1\r\n\r\n[New Section]\r\nk=\"  padded  \"\r\n");
    // Parsing the written text again shows that the quotes preserve the blanks at both ends.
    EXPECT_EQ(ProfileText(p.text()).get("New Section", "k").value(), "  padded  ");
    EXPECT_TRUE(p.remove("Other", "X"));
    EXPECT_EQ(p.get("Other", "x"), std::nullopt);
}

TEST(Profile, KeysBeforeAnySectionAreNeitherListedNorRead) {
    // Here both the stray key and the key under "[]" have an empty section name; only the second
    // may be visible.
    ProfileText p("stray=1\r\n[]\r\nempty=2\r\n[S]\r\nk=3\r\n");
    // What keys() lists, get() reads, section by section.
    for (const char* section : {"", "S"}) {
        SCOPED_TRACE(section);
        for (const std::string& k : p.keys(section)) EXPECT_TRUE(p.get(section, k).has_value()) << k;
    }
    EXPECT_EQ(p.keys(""), std::vector<std::string>{"empty"});
    EXPECT_EQ(p.get("", "stray"), std::nullopt);
    EXPECT_EQ(p.get("", "empty").value(), "2");
    ASSERT_TRUE(p.set("S", "added", "4"));
    EXPECT_EQ(p.keys("S"), (std::vector<std::string>{"k", "added"}));
    // The stray line is still written back although it cannot be read through a section.
    EXPECT_EQ(p.text(), "stray=1\r\n[]\r\nempty=2\r\n[S]\r\nk=3\r\nadded=4\r\n");
}

TEST(Profile, ValueNeverAddsALineOrKey) {
    ProfileText p;
    // If this value got through, the text would gain an [Installation] section with a key of its
    // own when read again.
    EXPECT_FALSE(p.set("S", "k", "a\r\n[Installation]\r\nSharedData=C:\\"));
    EXPECT_FALSE(p.set("S", "k", "a\nb"));
    EXPECT_FALSE(p.set("S]", "k", "v"));
    EXPECT_FALSE(p.set("S", "k=x", "v"));
    EXPECT_FALSE(p.set("S", "", "v"));
    EXPECT_FALSE(p.set("S", ";k", "v"));
    // set checks names and value before it edits, so refused calls leave no trace, not even an
    // empty section.
    EXPECT_EQ(p.text(), "");
    // '=' and ';' do no harm inside a value: the first '=' ends the key, and ';' starts a comment
    // only at the beginning of a line.
    EXPECT_TRUE(p.set("S", "k", "a=b;c"));
    EXPECT_EQ(ProfileText(p.text()).get("S", "k").value(), "a=b;c");
}

// Takes both 32-bit limits and the first number above the upper one. The twenty-digit case would
// not fit 64 bits either, so it must be refused while the digits are still being read.
TEST(Profile, Integers) {
    struct Case {
        const char* text;
        std::optional<int32_t> want;
    } cases[] = {
        {"0", 0}, {" 42 ", 42}, {"-1", -1}, {"+7", 7}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"12x", std::nullopt},
        {"0x10", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_profile_int(c.text), c.want) << c.text;
}

TEST(LaunchNames, OnlyPlainExecutablesOfTheProgramDirectory) {
    struct Case {
        const char* name;
        const char* want;  // nullptr: refused
    } cases[] = {
        {"ztime", "ZTIME.EXE"},
        {"ZMAIL.EXE", "ZMAIL.EXE"},
        {"zcontact.exe", "ZCONTACT.EXE"},
        {"..\\ZTIME.EXE", nullptr},
        {"C:\\WINDOWS\\NOTEPAD.EXE", nullptr},
        {"sub/ztime", nullptr},
        {"C:ZTIME", nullptr},
        {"CON", nullptr},
        {"nul.exe", nullptr},
        {"COM1", nullptr},
        {"lpt9.exe", nullptr},
        {"CONOUT$", nullptr},
        {"*.exe", nullptr},
        {"ztime.bat", nullptr},
        {"cmd /c del", nullptr},  // a blank-free check is not needed, but no .EXE ending
        {" ztime", nullptr},
        {"ztime.", nullptr},
        {"", nullptr},
        {"%COMSPEC%", nullptr},
        {"a|b", nullptr},
    };
    for (const Case& c : cases) {
        auto got = plain_executable_name(c.name);
        if (c.want) {
            ASSERT_TRUE(got) << c.name;
            EXPECT_EQ(*got, c.want);
        } else {
            // On a wrong acceptance the message shows which name came out.
            EXPECT_FALSE(got) << c.name << " -> " << got.value_or("");
        }
    }
    // Cutting at the dot leaves "Con " and dropping the blank leaves the device name. "CONTACT"
    // only begins like one, and "COM10" has two digits where a single one is looked for.
    EXPECT_TRUE(is_device_name("Con .txt"));
    EXPECT_FALSE(is_device_name("CONTACT"));
    EXPECT_FALSE(is_device_name("COM10"));
}

TEST(LaunchNames, LaunchItemsAndProgramTable) {
    // Blanks are dropped around the menu text and the program, but the arguments keep their
    // leading blank.
    auto item = parse_launch_item(" &Notes | notes.exe | -q file.txt");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->menuText, "&Notes");
    EXPECT_EQ(item->executable, "NOTES.EXE");
    EXPECT_EQ(item->arguments, " -q file.txt");
    // A folder or drive is refused through the ':' and '\' in the program part, although the item
    // itself is well formed without arguments.
    EXPECT_FALSE(parse_launch_item("Editor|C:\\WINDOWS\\NOTEPAD.EXE"));
    EXPECT_FALSE(parse_launch_item("|ZTIME.EXE"));
    EXPECT_FALSE(parse_launch_item("no separator"));

    EXPECT_STREQ(suite_program(3)->executable, "ZTIME.EXE");
    EXPECT_STREQ(suite_program(0)->executable, "ZMACRO.EXE");
    // 7 is a gap in the table, so the result is null rather than the Calculator, which stands at
    // that position but has number 8.
    EXPECT_EQ(suite_program(7), nullptr);
}

}  // namespace
