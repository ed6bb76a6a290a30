// Macro files: a file with entries in every table worked by hand, the old
// version, damaged files, and writing that keeps the old file on failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"

using namespace mtest;
namespace fs = std::filesystem;

namespace {

// A text padded with zeros to its field.
Bytes field(const std::string& s, size_t width) {
    // The argument must not be longer than width, because resize would cut it and also drop the
    // closing NUL. "Demo" in a 41-byte field becomes 4 letters and 37 zeros.
    Bytes b(s.begin(), s.end());
    b.resize(width, 0);
    return b;
}

// The file worked by hand: description "Demo", help line "Shows all",
// password "pw"; modules STRAY (id 1, count 2) and CVNMACRO (2, 1); the
// object type STRAYCARD (1, 1); [Today] of CVNMACRO (-1, 1); variables
// Card of STRAYCARD (1, 0) and N of NUMBER (2, 1); the label Top at line 0
// (1, 1); two lines:
//   0: N = STRAY.Count() + [Today]
//   1: Goto Top
Bytes hand_file(uint16_t version = 512) {
    // Version 512 carries 41 + 61 + 17 = 119 bytes of texts. Version 256 stops after the help line
    // at 102 bytes, so everything behind it lies 17 bytes earlier and the offsets below do not fit
    // it.
    Bytes info = version == 512 ? cat({field("Demo", 41), field("Shows all", 61), field("pw", 17)})
                                : cat({field("Demo", 41), field("Shows all", 61)});
    return cat({
        {'Z', 'W', 'M', 'A', 'C', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0x00},
        u16(version),
        info,
        {0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x1E, 0x00, 0x00, 0x00},
        {0x01, 0x00, 0x00, 0x00, 0x02, 0x00}, field("STRAY", 9),
        {0x02, 0x00, 0x00, 0x00, 0x01, 0x00}, field("CVNMACRO", 9),
        {0x01, 0x00, 0x00, 0x00, 0x01, 0x00}, field("STRAYCARD", 17),
        {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}, field("CVNMACRO", 9), {0x84, 0x03, 0x00, 0x00},
        {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, field("Card", 32), field("STRAYCARD", 17),
        {0x02, 0x00, 0x00, 0x00, 0x01, 0x00}, field("N", 32), field("NUMBER", 17),
        {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, field("Top", 32),
        {0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00},
        {0x40, 0x00, 0x12, 0x00, 0x02, 0x00, 0x28, 0x00, 0x3A, 0x04, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00,
         0x2B, 0x02, 0xFF, 0xFF, 0x29, 0x00},
        {0x3E, 0x00, 0x04, 0x00, 0x3E, 0x21, 0x01, 0x00},
    });
}

// Offsets in the hand file.
constexpr size_t kCounts = 18 + 119;
// The count block is 16 bytes long, so the first module entry starts at 137 + 16 = 153.
constexpr size_t kModules = kCounts + 16;
// Skips two module entries of 15 bytes, one object entry of 23 and one system variable entry of
// 19: 153 + 72 = 225.
constexpr size_t kVariables = kModules + 30 + 23 + 19;
// Skips two variables of 55 bytes and one label of 40, so the index starts at 375. Its two 4-byte
// offsets put the code at 383.
constexpr size_t kIndex = kVariables + 110 + 40;
constexpr size_t kCode = kIndex + 8;

// The same document made through the tables' own fields.
void hand_document(World& w, MacroDocument& doc) {
    doc.description = "Demo";
    doc.help_line = "Shows all";
    doc.password = "pw";
    // Each entry is id, count, catalogue number. The counts are set by hand to the values in the
    // file, so the byte comparison holds only while MacDocInsertLineRecord below leaves them
    // alone.
    doc.modules = {{1, 2, w.module("STRAY")}, {2, 1, w.module("CVNMACRO")}};
    doc.objects = {{1, 1, static_cast<uint16_t>(w.type("STRAYCARD"))}};
    doc.sysvars = {{-1, 1, w.sysvar("CVNMACRO", 900)}};
    doc.variables.resize(2);
    doc.variables[0] = {1, 0, w.type("STRAYCARD"), "Card", {}};
    doc.variables[1] = {2, 1, mtype::kNumber, "N", {}};
    doc.labels = {{1, 1, 0, "Top"}};
    // The target is variable 2 (N). The call names function key 2 of module id 1, and the system
    // variable goes by its negative id -1.
    Bytes l0 = line('@', expr(2, {call(':', 2, 1, {}), var('+', -1)}));
    Bytes l1 = line('>', branch('>', '!', 1));
    MacDocInsertLineRecord(doc, 0, l0.data(), l0.size());
    MacDocInsertLineRecord(doc, 1, l1.data(), l1.size());
}

// Uses EXPECT because the fatal ASSERT macros return without a value and so cannot stand in a
// function returning Bytes. After a failure the caller still gets whatever was written to b.
Bytes encode(const MacroDocument& doc) {
    Bytes b;
    EXPECT_EQ(1, MacFileEncode(doc, &b));
    return b;
}

// A folder of its own for each test, with a random number in the name so that runs side by side do
// not share files. It goes away with the object, also when an ASSERT leaves the test early.
struct Scratch {
    fs::path dir;
    Scratch() {
        dir = fs::temp_directory_path() / ("macfile_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~Scratch() {
        // The overload with an error code does not throw on a file system error; an exception
        // leaving the destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
};

// A file that cannot be opened gives an empty result rather than an error, so callers have to
// compare the content or check the size.
Bytes read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
void write_all(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

TEST(MacroFile, WritingGivesTheHandWorkedBytesAndReadingGivesThemBack) {
    World w;
    MacroDocument doc(w.env);
    hand_document(w, doc);
    const Bytes hand = hand_file();
    // 18 + 119 + 16 + 30 + 23 + 19 + 110 + 40 + 8 + 30 = 413, in the order of the file.
    ASSERT_EQ(413u, hand.size());
    EXPECT_EQ(hex(hand), hex(encode(doc)));

    MacroDocument read(w.env);
    // Set beforehand so that the check below proves that decoding clears the flag.
    read.modified = true;
    ASSERT_EQ(1, MacFileDecode(read, hand.data(), hand.size()));
    EXPECT_FALSE(read.modified);
    EXPECT_EQ("pw", read.password);
    EXPECT_EQ(doc.code, read.code);
    EXPECT_EQ(doc.index, read.index);
    ASSERT_EQ(2u, read.variables.size());
    EXPECT_EQ(w.type("STRAYCARD"), read.variables[0].type);
    EXPECT_EQ(w.sysvar("CVNMACRO", 900), read.sysvars[0].sysvar);
    EXPECT_EQ(hand, encode(read));

    // Through a file: the extension MAC is added; the modified flag clears.
    Scratch s;
    doc.modified = true;
    ASSERT_EQ(1, MacDocWriteFile(doc, s.file("demo")));
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(hand, read_all(s.file("demo.MAC")));
    MacroDocument again(w.env);
    ASSERT_EQ(1, MacDocReadFile(again, s.file("demo.MAC")));
    EXPECT_EQ(hand, encode(again));
    MacroFileInfo info;
    ASSERT_EQ(1, MacFileReadInfo(s.file("demo"), &info));
    EXPECT_EQ(512, info.version);
    EXPECT_EQ("Demo", info.description);
}

TEST(MacroFile, HeadersVersionsAndTexts) {
    World w;
    // Version 256: no password; saving writes version 512 with 119 bytes.
    Bytes old = hand_file(256);
    MacroDocument doc(w.env);
    ASSERT_EQ(1, MacFileDecode(doc, old.data(), old.size()));
    EXPECT_EQ("", doc.password);
    EXPECT_EQ("Shows all", doc.help_line);
    Bytes want = hand_file();
    // The password is the last 17 bytes of the texts, from 102 up to 119. The old file has none,
    // so a save as version 512 must fill them with zeros and leave the rest equal.
    std::fill(want.begin() + 18 + 102, want.begin() + 18 + 119, 0);
    EXPECT_EQ(want, encode(doc));

    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        int check;   // MacDocCheckHeader
        int old;     // MacDocIsOldMacro
    } cases[] = {
        {"as written", [](Bytes&) {}, 1, 0},
        {"letters in other case", [](Bytes& f) { std::memcpy(f.data(), "zwmac VERS 1.0", 14); }, 1, 0},
        {"version 0x0300", [](Bytes& f) { f[16] = 0; f[17] = 3; }, 0, 0},
        {"version 0", [](Bytes& f) { f[17] = 0; }, 0, 0},
        {"no 0x1A", [](Bytes& f) { f[14] = 0; }, 0, 0},
        {"text-mode macro", [](Bytes& f) { std::memcpy(f.data(), "z6mac Vers 1.0", 14); }, 0, 1},
        {"other file", [](Bytes& f) { std::memcpy(f.data(), "Z6SEL", 5); }, 0, 0},
    };
    // Both checks get a bare pointer without a size, so a caller has to supply the signature and
    // the version word, 18 bytes. Bytes 16 and 17 hold 512 as 00 02, which is why changing byte 17
    // alone gives 0x0300 or 0.
    for (const Case& c : cases) {
        Bytes f = hand_file();
        c.change(f);
        EXPECT_EQ(c.check, MacDocCheckHeader(f.data())) << c.what;
        EXPECT_EQ(c.old, MacDocIsOldMacro(f.data())) << c.what;
    }

    // A text without its NUL is cut to its field less one byte; a text too
    // long for its field is not written.
    Bytes f = hand_file();
    std::fill(f.begin() + 18, f.begin() + 18 + 41, 'x');
    ASSERT_EQ(1, MacFileDecode(doc, f.data(), f.size()));
    EXPECT_EQ(std::string(40, 'x'), doc.description);
    // Now 41 characters, which would fill the field and leave no room for the NUL, so encoding
    // must return 0 rather than shorten the text.
    doc.description += "y";
    Bytes none;
    EXPECT_EQ(0, MacFileEncode(doc, &none));

    // A macro without lines or tables is 153 bytes.
    MacroDocument blank(w.env);
    // Signature 16, version 2, texts 119 and counts 16 make 153, the same place where the tables
    // of the hand file start.
    EXPECT_EQ(153u, encode(blank).size());
}

TEST(MacroFile, DamagedFilesAreRefusedAndLeaveTheDocumentAsItWas) {
    World w;
    const Bytes good = hand_file();
    // Overwrites one little-endian count, with at counted from the start of the count block. The
    // code size needs width 4: 65536 is 00 00 01 00, and two bytes of it would read as 0.
    auto counts = [](Bytes& f, size_t at, uint32_t v, size_t width = 2) {
        for (size_t i = 0; i < width; ++i) f[kCounts + at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Forty expressions, each nested in the next, for the test of the nesting limit further down.
    Bytes deep = empty();
    for (int i = 0; i < 40; ++i) deep = expr(0, {sub(':', 0, deep)});
    // A null message means the file is refused without an error box. Only names the catalogue
    // cannot resolve are reported, and a variable's unknown type is reported as a missing object.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;   // the error box, or null for none
    } cases[] = {
        {"signature", [](Bytes& f) { f[0] = 'Y'; }, nullptr},
        {"version", [](Bytes& f) { f[16] = 0x01; }, nullptr},
        {"16,384 lines", [&](Bytes& f) { counts(f, 10, 16384); }, nullptr},
        {"64 KB of code", [&](Bytes& f) { counts(f, 12, 65536, 4); }, nullptr},
        {"1,490 variables", [&](Bytes& f) { counts(f, 8, 1490); }, nullptr},
        {"1,725 labels", [&](Bytes& f) { counts(f, 4, 1725); }, nullptr},
        {"10,923 system variables", [&](Bytes& f) { counts(f, 6, 10923); }, nullptr},
        {"more module entries than bytes", [&](Bytes& f) { counts(f, 0, 500); }, nullptr},
        {"index not starting at 0", [](Bytes& f) { f[kIndex] = 1; }, nullptr},
        {"index out of order", [](Bytes& f) { f[kIndex + 4] = 0x15; }, nullptr},
        {"length past the body", [](Bytes& f) { f[kCode + 2] = 0x13; }, nullptr},
        {"kind above 4", [](Bytes& f) { f[kCode + 9] = 5; }, nullptr},
        {"line code 'A'", [](Bytes& f) { f[kCode + 22] = 'A'; }, nullptr},
        {"id 0 in the modules", [](Bytes& f) { f[kModules] = 0; }, nullptr},
        {"one id twice", [](Bytes& f) { f[kModules + 15] = 1; }, nullptr},
        {"one module twice", [](Bytes& f) { std::memcpy(&f[kModules + 21], "STRAY\0\0\0", 9); }, nullptr},
        {"positive system variable id", [](Bytes& f) { f[kModules + 54] = 0x7F; }, nullptr},
        {"a line naming a missing variable", [](Bytes& f) { f[kCode + 4] = 7; }, nullptr},
        {"unknown module", [](Bytes& f) { std::memcpy(&f[kModules + 6], "NOSUCH", 6); }, "Missing macro module 'NOSUCH'"},
        {"unknown object type", [](Bytes& f) { std::memcpy(&f[kModules + 36], "WIDGET\0\0\0", 9); },
         "Missing macro object 'WIDGET'"},
        {"unknown variable number", [](Bytes& f) { f[kModules + 68] = 0xE7; }, "Missing macro system variable 'CVNMACRO#999'"},
        {"unknown variable type", [](Bytes& f) { std::memcpy(&f[kVariables + 38], "GADGET\0\0\0\0", 10); },
         "Missing macro object 'GADGET'"},
    };
    for (const Case& c : cases) {
        Bytes f = good;
        c.damage(f);
        w.shown.clear();
        MacroDocument doc(w.env);
        hand_document(w, doc);
        // Makes the document differ from the damaged file, whose description is "Demo". Had
        // decoding filled in even the texts before refusing, the comparison with the earlier
        // encoding would show it.
        doc.description = "kept";
        const Bytes before = encode(doc);
        EXPECT_EQ(0, MacFileDecode(doc, f.data(), f.size())) << c.what;
        EXPECT_EQ(before, encode(doc)) << c.what;
        if (c.message) {
            // Exactly one box: reading stops at the first missing name. ASSERT also guards the
            // access to shown[0].
            ASSERT_EQ(1u, w.shown.size()) << c.what;
            EXPECT_EQ(c.message, w.shown[0]);
        } else {
            EXPECT_TRUE(w.shown.empty()) << c.what;
        }
    }
    // Nesting past the limit in a line of its own.
    {
        MacroDocument doc(w.env);
        hand_document(w, doc);
        Bytes l = line('@', deep);
        // Appended straight to the code, with its index entry 30 just behind the 22 + 8 bytes of
        // the first two lines. Encoding accepts the line; it is the reader that enforces the
        // nesting limit.
        doc.code.insert(doc.code.end(), l.begin(), l.end());
        doc.index.push_back(30);
        Bytes f;
        ASSERT_EQ(1, MacFileEncode(doc, &f));
        MacroDocument read(w.env);
        EXPECT_EQ(0, MacFileDecode(read, f.data(), f.size()));
    }
    // Every shorter file is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        MacroDocument doc(w.env);
        EXPECT_EQ(0, MacFileDecode(doc, good.data(), n)) << n;
    }
    // A label beyond the lines is held to the line count.
    Bytes f = good;
    f[kIndex - 40 + 6] = 9;
    MacroDocument doc(w.env);
    ASSERT_EQ(1, MacFileDecode(doc, f.data(), f.size()));
    EXPECT_EQ(2, doc.labels[0].line);
}

TEST(MacroFile, AFailedSaveKeepsTheOldFile) {
    World w;
    Scratch s;
    MacroDocument doc(w.env);
    hand_document(w, doc);
    const std::string path = s.file("keep.MAC");
    write_all(path, {1, 2, 3});
    // The temporary file cannot be made: a folder stands in its place.
    fs::create_directory(path + ".~tmp");
    // The flag must survive a failed save, or the user's changes would count as saved.
    doc.modified = true;
    EXPECT_EQ(0, MacDocWriteFile(doc, path));
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ((Bytes{1, 2, 3}), read_all(path));
    fs::remove(path + ".~tmp");
    // A catalogue that cannot name a module writes nothing either.
    doc.modules[0].module = 77;
    EXPECT_EQ(0, MacDocWriteFile(doc, path));
    EXPECT_EQ((Bytes{1, 2, 3}), read_all(path));
    doc.modules[0].module = w.module("STRAY");
    ASSERT_EQ(1, MacDocWriteFile(doc, path));
    EXPECT_EQ(hand_file(), read_all(path));
    EXPECT_FALSE(fs::exists(path + ".~tmp"));
    EXPECT_EQ(0, MacDocReadFile(doc, s.file("missing")));
}

TEST(MacroFile, LargeCodeGoesThroughWhole) {
    World w;
    MacroDocument doc(w.env);
    // Five lines of 4,007 bytes: 20,035 code bytes, written in pieces of
    // 8,192.
    const Bytes body = expr(0, {text(':', std::string(3990, 'x'))});
    // The body is 4,003 bytes, 3,990 of text and 13 around it; the line head adds 4. The call
    // returns the number of the inserted line. With pieces of 8,192 the code takes two full ones
    // and a rest of 3,651, so lines run across the borders.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(i, MacDocInsertLine(doc, i, '@', body.size(), body.data()));
    ASSERT_EQ(20035u, doc.code.size());
    Scratch s;
    ASSERT_EQ(1, MacDocWriteFile(doc, s.file("big")));
    MacroDocument read(w.env);
    ASSERT_EQ(1, MacDocReadFile(read, s.file("big")));
    EXPECT_EQ(doc.code, read.code);
}

TEST(MacroFile, AFileWrittenUnderWineReadsAndWritesBackByteEqual) {
    World w;
    const Bytes file = read_all(std::string(MACRO_FIXTURES) + "/wine_written.MAC");
    // 153 bytes is a macro without content, so this rules out a missing or blank fixture before
    // the tables are looked at.
    ASSERT_GT(file.size(), 153u);
    MacroDocument doc(w.env);
    ASSERT_EQ(1, MacFileDecode(doc, file.data(), file.size()));
    // These make sure the fixture really has such entries, as otherwise the byte comparison would
    // say little about those tables.
    EXPECT_FALSE(doc.objects.empty());
    EXPECT_FALSE(doc.sysvars.empty());
    EXPECT_FALSE(doc.labels.empty());
    EXPECT_EQ(file, encode(doc));
}
