// Checks of file and driver names that come from other programs.
#include <gtest/gtest.h>

#include <string>

#include "contact/automation/logic/argnames.h"

using namespace contact::automation;

// Runs tables of names through the file and driver checks and compares the exact error, so a row
// also fixes which check wins when a name breaks several rules. Device names are refused in either
// case, with an extension, a trailing dot or space, behind a drive letter or as a folder, while
// CONSOLE.txt, COM10 and COM0 pass. The second test also covers the path built from a driver name.
TEST(ArgumentNames, FileNamesRefuseDevicesWildcardsControlsAndLength) {
    using E = NameError;
    // The lengths stand on both sides of each limit: 80 passes and 81 fails for a file name, 127
    // passes and 128 fails for a folder.
    const std::string s80(80, 'f'), s81(81, 'f'), s127(127, 'd'), s128(128, 'd');
    struct Case {
        std::string name;
        size_t max;
        NameError want;
    } cases[] = {
        {"notes.txt", kFileNameChars, E::kNone},
        {"C:\\DATA\\SAMPLE.CLP", kFileNameChars, E::kNone},
        {"\\\\server\\share\\offices.sel", kFileNameChars, E::kNone},
        {"..\\other\\x.mpd", kFileNameChars, E::kNone},
        {"CONSOLE.txt", kFileNameChars, E::kNone},
        {"COM10", kFileNameChars, E::kNone},
        {"COM0", kFileNameChars, E::kNone},
        {"A:\\", kFolderChars, E::kNone},
        {"", kFileNameChars, E::kEmpty},
        {s80, kFileNameChars, E::kNone},
        {s81, kFileNameChars, E::kTooLong},
        {s127, kFolderChars, E::kNone},
        {s128, kFolderChars, E::kTooLong},
        {"a*.txt", kFileNameChars, E::kWildcard},
        {"a?.txt", kFileNameChars, E::kWildcard},
        {std::string("bad\x01name"), kFileNameChars, E::kControl},
        {"tab\tname", kFileNameChars, E::kControl},
        {std::string("del\x7f"), kFileNameChars, E::kControl},
        {"CON", kFileNameChars, E::kDevice},
        {"con.txt", kFileNameChars, E::kDevice},
        {"C:\\DATA\\nul", kFileNameChars, E::kDevice},
        {"C:\\DATA\\Nul.", kFileNameChars, E::kDevice},
        {"C:CON", kFileNameChars, E::kDevice},
        {"LPT1.prn", kFileNameChars, E::kDevice},
        {"com9", kFileNameChars, E::kDevice},
        {"aux .txt", kFileNameChars, E::kDevice},
        {"PRN\\x.txt", kFileNameChars, E::kDevice},
        {"CONOUT$", kFileNameChars, E::kDevice},
        {"\\\\.\\PhysicalDrive0", kFileNameChars, E::kDevice},
        {"//./pipe/x", kFileNameChars, E::kDevice},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, CheckFileName(c.name, c.max)) << c.name;
}

// A driver name starts with zie_ in either case and has at most eight characters: zie_d-b1 has
// eight and passes, zie_dbase has nine and is too long.
TEST(ArgumentNames, DriversArePlainNamesOfDriverLibraries) {
    using E = NameError;
    // zie_x.dll also has nine characters but wants kNotPlain, so the test for plain characters
    // must come before the length.
    struct Case {
        const char* name;
        NameError want;
    } cases[] = {
        {"zie_csv", E::kNone},       {"ZIE_CSV", E::kNone},     {"zie_d-b1", E::kNone},
        {"", E::kEmpty},             {"zie_dbase", E::kTooLong}, {"cvndb", E::kNotDriver},
        {"zi_csv", E::kNotDriver},   {"..\\zie_x", E::kNotPlain}, {"zie_x.dll", E::kNotPlain},
        {"C:zie_x", E::kNotPlain},   {"zie x", E::kNotPlain},   {"zie/x", E::kNotPlain},
        {"zie_*", E::kWildcard},     {"zie_\t", E::kControl},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, CheckDriverName(c.name)) << c.name;

    // A folder with or without its closing backslash must give the same path, with a single
    // separator and .dll added.
    EXPECT_EQ("C:\\prog\\zie_csv.dll", DriverFile("C:\\prog", "zie_csv"));
    EXPECT_EQ("C:\\prog\\zie_csv.dll", DriverFile("C:\\prog\\", "zie_csv"));
}
