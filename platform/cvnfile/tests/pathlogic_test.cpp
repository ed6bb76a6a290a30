// File name logic: device names, safe names, the parts of a name, folders,
// patterns and filter lists.
#include "platform/cvnfile_paths.h"

#include <string>

#include <gtest/gtest.h>

namespace cvnfile {
namespace {

// Checks the pure name logic on strings, without touching a disk, so results do not depend on
// which files or drives exist. Most tests run a table of cases through one function and print the
// failing name. Together they fix the rules the dialogs and exported functions build on: which
// names are refused, where a name is split, how folders and names are joined, and what happens to
// text that does not fit.
TEST(DeviceNames, AreRecognisedWithAndWithoutExtension)
{
    // What counts is the part before the first dot, without trailing spaces: "Aux.tar.gz" and "NUL
    // .x" are still devices.
    for (const char* name : {"CON", "con", "PRN", "aux", "NUL", "nul.txt", "COM1", "com9.dat",
                             "LPT1", "lpt9", "CON.", "con ", "Aux.tar.gz", "NUL  .x"})
        EXPECT_TRUE(IsDeviceName(name)) << name;
    // Ports run from 1 to 9, so "COM0" and "COM10" are ordinary names, as is a device name with
    // anything more before the dot.
    for (const char* name : {"CONS", "con1", "COM0", "COM10", "LPT", "lpt0", "nulls.txt", "xcon",
                             "", "prn_file", "aux2"})
        EXPECT_FALSE(IsDeviceName(name)) << name;
}

TEST(SafeNames, RefuseDevicesWildcardsAndControlCharacters)
{
    for (const char* name : {"notes.txt", "c:\\data\\x.cvn", "..\\a.sel", "a b.clp", "\\\\srv\\s\\f",
                             "d:file.mac"})
        EXPECT_TRUE(IsSafeName(name)) << name;
    // A device name is refused in a folder part too, as in "lpt1\x.txt". One colon after a drive
    // letter is fine, a second is not, and a name ending in a separator names no file.
    for (const char* name : {"", "CON", "c:\\data\\nul.txt", "lpt1\\x.txt", "c:/aux/x", "*.txt",
                             "a?.txt", "a|b", "a>b", "\"q\"", "a\tb", "a:b:c", "c:\\data\\",
                             "x\x01y"})
        EXPECT_FALSE(IsSafeName(name)) << name;
    // 259 characters plus the terminating zero make MAX_PATH, 260.
    EXPECT_TRUE(IsSafeName(std::string(259, 'a')));
    EXPECT_FALSE(IsSafeName(std::string(260, 'a')));
}

// Folder and base name split after the last separator or drive colon, and the folder keeps it. The
// extension starts after the last dot of the last part, so the dot in "c:\my.dir\file" does not
// count and "c.tar.gz" gives "gz".
TEST(NameParts, FolderBaseExtension)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* withoutExt;
        const char* base;
        const char* ext;
    };
    const Case cases[] = {
        {"c:\\data\\x.cvn", "c:\\data\\", "c:\\data\\x", "x", "cvn"},
        {"x.cvn", "", "x", "x", "cvn"},
        {"c:x", "c:", "c:x", "x", ""},
        {"c:\\my.dir\\file", "c:\\my.dir\\", "c:\\my.dir\\file", "file", ""},
        {"a/b/c.tar.gz", "a/b/", "a/b/c.tar", "c.tar", "gz"},
        {"c:\\data\\", "c:\\data\\", "c:\\data\\", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderOf(c.name), c.folder) << c.name;
        EXPECT_EQ(WithoutExtension(c.name), c.withoutExt) << c.name;
        EXPECT_EQ(BaseOf(c.name), c.base) << c.name;
        EXPECT_EQ(ExtensionOf(c.name), c.ext) << c.name;
    }
}

// The extension may be given with or without its dot. An empty name stays empty rather than
// becoming ".MAC", and an empty extension adds no dot.
TEST(NameParts, DefaultExtensionOnlyWhenNoneThere)
{
    EXPECT_EQ(WithDefaultExtension("crit", "SEL"), "crit.SEL");
    EXPECT_EQ(WithDefaultExtension("crit", ".SEL"), "crit.SEL");
    EXPECT_EQ(WithDefaultExtension("crit.old", "SEL"), "crit.old");
    EXPECT_EQ(WithDefaultExtension("c:\\my.dir\\crit", "MAC"), "c:\\my.dir\\crit.MAC");
    EXPECT_EQ(WithDefaultExtension("", "MAC"), "");
    EXPECT_EQ(WithDefaultExtension("x", ""), "x");
}

TEST(Folders, FixAddsTheSeparatorAndTrims)
{
    EXPECT_EQ(FixFolder("c:\\data"), "c:\\data\\");
    EXPECT_EQ(FixFolder("c:\\data\\"), "c:\\data\\");
    // Outer spaces go before the separator is added, and case is kept.
    EXPECT_EQ(FixFolder("  A:  "), "A:\\");
    EXPECT_EQ(FixFolder("a/b"), "a\\b\\");
    EXPECT_EQ(FixFolder(""), "");
    // Blank input must stay empty: a lone separator would mean the root of the current drive.
    EXPECT_EQ(FixFolder("   "), "");
    EXPECT_EQ(Join("c:\\data", "x.mac"), "c:\\data\\x.mac");
    // A second part with its own drive wins over the folder.
    EXPECT_EQ(Join("c:\\data", "d:\\y.mac"), "d:\\y.mac");
    EXPECT_EQ(Join("", "x.mac"), "x.mac");
}

// The size counts the terminating zero, so 6 bytes take "abcde" but not "abcdef". On refusal the
// earlier text is wiped, so a caller that ignores the result finds an empty string and not a stale
// or cut one.
TEST(CopyOut, RefusesWhatDoesNotFitAndLeavesTheBufferEmpty)
{
    char out[6] = "zzzzz";
    EXPECT_TRUE(CopyOut("abcde", out, 6));
    EXPECT_STREQ(out, "abcde");
    EXPECT_FALSE(CopyOut("abcdef", out, 6));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(CopyOut("a", nullptr, 6));
    EXPECT_FALSE(CopyOut("a", out, 0));
}

// "*.*" also matches a name without a dot, as Windows users expect. "?" stands for exactly one
// character, and "zie_*.dll" needs the underscore, so "zie.dll" fails.
TEST(Patterns, WildcardsIgnoreCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"notes.txt", "*.txt", true},   {"NOTES.TXT", "*.txt", true},
        {"notes.txt2", "*.txt", false}, {"notes", "*.*", true},
        {"zie_csv.dll", "zie_*.dll", true}, {"zie.dll", "zie_*.dll", false},
        {"a.b", "?.b", true},           {"ab.b", "?.b", false},
        {"abc", "a*c*", true},          {"x.app", "*.app", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
    // Patterns are separated by semicolons and may have spaces around them; an empty list matches
    // nothing.
    EXPECT_TRUE(MatchPatterns("p.pcx", "*.bmp; *.pcx"));
    EXPECT_FALSE(MatchPatterns("p.tif", "*.bmp;*.pcx"));
    EXPECT_FALSE(MatchPatterns("p.tif", ""));
}

// A list is a run of zero-terminated strings, pattern then description, closed by a pair of empty
// strings.
TEST(FilterLists, PairsEndAtTheEmptyPairAndStayInBounds)
{
    const char list[] = "*.txt\0Text files (*.txt)\0*.*\0All files (*.*)\0\0\0";
    auto filters = ParseFilterList(list, sizeof list);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].pattern, "*.txt");
    EXPECT_EQ(filters[0].description, "Text files (*.txt)");
    EXPECT_EQ(filters[1].pattern, "*.*");

    // An empty description alone does not end the list: the pattern before it is not empty, so the
    // pair counts.
    const char oneEmptyDescription[] = "*.acl\0\0\0\0";
    filters = ParseFilterList(oneEmptyDescription, sizeof oneEmptyDescription);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].pattern, "*.acl");
    EXPECT_EQ(filters[0].description, "");

    // A list without its end is read only within the bound.
    const char unterminated[6] = {'*', '.', 'a', '\0', 'x', 'y'};
    // The description "xy" has no terminating zero within the 6 bytes, so the pair is incomplete
    // and dropped.
    filters = ParseFilterList(unterminated, sizeof unterminated);
    EXPECT_TRUE(filters.empty());
    EXPECT_TRUE(ParseFilterList(nullptr).empty());
}

}  // namespace
}  // namespace cvnfile
