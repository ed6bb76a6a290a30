// Paths, drives and program search over a file system the test makes up,
// and the system's own layer (POSIX natively, Win32 under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "conv_fixture.h"
#include "dbconvert/paths.h"

using namespace conv;

namespace {

// The ull suffix makes products 64-bit. 5 * kGiB is 5368709120, which 32 bits cannot hold, so a
// count cut to 32 bits anywhere on the way fails the tests.
constexpr uint64_t kGiB = 1ull << 30;

// Drive letters, an environment, files and free space as a test sets them.
class FakeFs final : public ConvFs {
public:
    char separator() const override { return '\\'; }
    char listSeparator() const override { return ';'; }
    // This tells the converter that case does not matter, but the sets and maps below still
    // compare byte for byte. A test must spell its files in the case in which they are looked up.
    bool ignoresCase() const override { return true; }
    bool getEnv(const std::string& name, std::string& value) override {
        auto it = env.find(name);
        // A name that is not set leaves value as it was. Names match exactly, which is why "temp"
        // does not find "TEMP".
        if (it == env.end()) return false;
        value = it->second;
        return true;
    }
    std::string currentDir() override { return current; }
    bool changeDir(const std::string& dir) override {
        // Only recorded: current stays as it is, so later lookups still start from the directory
        // the test set.
        changes.push_back(dir);
        return true;
    }
    bool exists(const std::string& path) override { return files.count(path) > 0; }
    bool size(const std::string& path, uint64_t& bytes) override {
        if (!files.count(path)) return false;
        // Every listed file has the same size, chosen to lie past 4 GiB.
        bytes = 5 * kGiB;
        return true;
    }
    bool remove(const std::string& path) override { return files.erase(path) > 0; }
    bool rename(const std::string& from, const std::string& to) override {
        // Renaming onto a name that is taken fails and changes nothing; it does not replace the
        // target.
        if (!files.count(from) || files.count(to)) return false;
        files.erase(from);
        files.insert(to);
        return true;
    }
    bool list(const std::string&, std::vector<ConvDirEntry>& entries) override {
        entries.clear();
        return false;
    }
    // Drives count from 1, so 1 is A and 3 is C. A drive the test did not set reads as 0, which
    // means not there.
    uint16_t driveKind(int drive) override { return kinds[drive]; }
    int currentDrive() override { return PathDrive(current); }
    bool selectDrive(int drive) override {
        // Recorded before the outcome is known, so failed attempts count too. With failures[1] =
        // 2, the first two attempts on A fail and the third succeeds.
        selects.push_back(drive);
        if (failures[drive] > 0) {
            --failures[drive];
            return false;
        }
        return true;
    }
    bool space(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) override {
        // The path must match a key exactly, closing backslash included: "E:\" is found where "E:"
        // is not. The key "" stands for the current place.
        auto it = spaces.find(path);
        if (it == spaces.end()) return false;
        freeBytes = it->second.first;
        totalBytes = it->second.second;
        return true;
    }

    std::map<std::string, std::string> env;
    std::string current = "C:\\WORK";
    std::set<std::string> files;
    std::map<int, uint16_t> kinds;
    std::map<int, int> failures;  // reads of a drive that fail before it can be read
    std::map<std::string, std::pair<uint64_t, uint64_t>> spaces;
    std::vector<std::string> changes;
    std::vector<int> selects;
};

class PathsTest : public ::testing::Test {
protected:
    // The closing backslash matters to the expansion tests: "+DATA" and "+\DATA" must both come
    // out with exactly one backslash after CVN6.
    PathsTest() { c.programDir = "C:\\CVN6\\"; }
    // Members are built in the order written. tui is built from env and screen, and c from tui,
    // env, rm and fs, so moving either one up would hand it objects that do not exist yet.
    store::StoreEnv env;
    convtest::BoxBackend screen;
    tui::Tui tui{env.pool, env.lang, screen};
    recmgr::RecMgr rm;
    FakeFs fs;
    Conv c{tui, env, rm, fs};
};

}  // namespace

TEST_F(PathsTest, ExpandTakesVariablesAndTheProgramDirectoryInCapitals) {
    // "TEMP" and "TEMP%" are both set so that the result shows which name was taken. LONG is one
    // character over kPathMax and cannot fit whatever follows it.
    fs.env = {{"TEMP", "C:\\TMP"}, {"TEMP%", "X:"}, {"SLASHED", "C:\\TMP\\"}, {"LONG", std::string(kPathMax + 1, 'l')}};
    const std::string longDir = "c:\\" + std::string(150, 'd');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"+DATA", "C:\\CVN6\\DATA"},
        {"+\\DATA", "C:\\CVN6\\DATA"},
        {"+A+B", "C:\\CVN6\\A+B"},  // only the first
        {"%TEMP\\DB", "C:\\TMP\\DB"},
        {"%SLASHED\\DB", "C:\\TMP\\DB"},   // one backslash where the value ends in one
        {"%TEMP%\\DB", "X:\\DB"},           // "%" is a character of names
        {"%NONE\\db", "%NONE\\DB"},         // not set: kept
        {"%temp\\db", "%TEMP\\DB"},         // small letters are no name
        {"%LONG\\DB", "\\DB"},              // a value that does not fit is left out
        {"c:\\data", "C:\\DATA"},
        {longDir, "C:\\" + std::string(150, 'D')},  // not cut at 80
    };
    for (const Case& k : cases) {
        // PathExpand works in place, so it gets a copy and k.in stays whole for the failure
        // message.
        std::string t = k.in;
        EXPECT_TRUE(PathExpand(c, t)) << k.in;
        EXPECT_EQ(k.out, t) << k.in;
    }
    // The directory form does the same expansion and also closes the result with a backslash.
    std::string dir = "+DATA";
    EXPECT_TRUE(PathExpandDir(c, dir));
    EXPECT_EQ("C:\\CVN6\\DATA\\", dir);
    // A result longer than a path can be is refused, the text unchanged.
    std::string tooLong = "+" + std::string(kPathMax - 4, 'x');
    // The text itself is within the limit, at kPathMax - 3 characters. Putting the 8 characters of
    // the program directory in place of "+" makes it kPathMax + 4, so it is the result that is
    // measured.
    EXPECT_FALSE(PathExpand(c, tooLong));
    EXPECT_EQ("+" + std::string(kPathMax - 4, 'x'), tooLong);
}

TEST_F(PathsTest, ProgramSearchGoesCurrentOwnThenPath) {
    // The entries cover a directory without a closing backslash, one with it, an empty one and one
    // too long to take a file name. The last two stand behind E:\TWO, so they matter to the search
    // that finds nothing.
    fs.env["PATH"] = "E:\\ONE;E:\\TWO\\;;" + std::string(kPathMax, 'p');
    fs.files = {"E:\\TWO\\CVN6.EXE"};
    std::string found;
    ASSERT_TRUE(PathSearchProgram(c, "D:\\BIN\\ZCONVERT.EXE", "CVN6.EXE", found));
    EXPECT_EQ("E:\\TWO\\", found);
    // The earlier file stays in place here and below. Each search therefore has one more match
    // than the last, and the answer shows which place goes first.
    fs.files.insert("D:\\BIN\\CVN6.EXE");
    ASSERT_TRUE(PathSearchProgram(c, "D:\\BIN\\ZCONVERT.EXE", "CVN6.EXE", found));
    EXPECT_EQ("D:\\BIN\\", found);
    fs.files.insert("C:\\WORK\\CVN6.EXE");
    ASSERT_TRUE(PathSearchProgram(c, "D:\\BIN\\ZCONVERT.EXE", "CVN6.EXE", found));
    EXPECT_EQ("C:\\WORK\\", found);

    // A bare drive as the own directory; a root as the current one.
    fs.files = {"D:\\CVN6.EXE"};
    ASSERT_TRUE(PathSearchProgram(c, "D:ZCONVERT.EXE", "CVN6.EXE", found));
    EXPECT_EQ("D:\\", found);
    // A root already ends in a backslash, and none may be added. The program name has no directory
    // of its own here.
    fs.current = "C:\\";
    fs.files = {"C:\\CVN6.EXE"};
    ASSERT_TRUE(PathSearchProgram(c, "ZCONVERT.EXE", "CVN6.EXE", found));
    EXPECT_EQ("C:\\", found);

    // The marker shows that neither of the two failing searches writes to found.
    found = "kept";
    fs.files.clear();
    EXPECT_FALSE(PathSearchProgram(c, "D:\\BIN\\ZCONVERT.EXE", "CVN6.EXE", found));
    // E:\ONE is in PATH and holds the program, so the failure comes from the unreadable current
    // directory alone: the search gives up and does not go on to PATH.
    fs.files = {"E:\\ONE\\CVN6.EXE"};
    fs.current.clear();  // cannot be read
    EXPECT_FALSE(PathSearchProgram(c, "D:\\BIN\\ZCONVERT.EXE", "CVN6.EXE", found));
    EXPECT_EQ("kept", found);
}

TEST_F(PathsTest, NamesAndPartsOfPaths) {
    struct Case {
        std::string path, base, drive, dir, name;
    } cases[] = {
        {"C:\\DATA\\SALES.CVN", "SALES", "C:", "\\DATA\\", "SALES.CVN"},
        {"C:\\DATA\\SALES", "SALES", "C:", "\\DATA\\", "SALES"},
        {"d:SALES.A.DAT", "SALES.A", "d:", "", "SALES.A.DAT"},
        {"/tmp/old/SALES", "SALES", "", "/tmp/old/", "SALES"},
        {"C:\\DATA\\", "", "C:", "\\DATA\\", ""},
    };
    for (const Case& k : cases) {
        // Only the last extension goes: SALES.A.DAT gives SALES.A. The case of the letters is
        // kept.
        EXPECT_EQ(k.base, PathBaseName(k.path)) << k.path;
        // Drive, directory and name put together give the path again, so the directory keeps its
        // closing separator and a missing part is empty.
        const PathParts p = PathSplit(k.path);
        EXPECT_EQ(k.drive, p.drive) << k.path;
        EXPECT_EQ(k.dir, p.dir) << k.path;
        EXPECT_EQ(k.name, p.name) << k.path;
    }
    // The drive comes from the current directory, C:\WORK. The last part is taken as a folder
    // name: it loses ".cvn" and gains a backslash.
    std::string t = "\\data\\sales.cvn";
    EXPECT_TRUE(PathMakeFull(c, t));
    EXPECT_EQ("C:\\DATA\\SALES\\", t);
    t = "D:\\X";
    EXPECT_TRUE(PathMakeFull(c, t));
    EXPECT_EQ("D:\\X\\", t);

    std::string r = "old";
    EXPECT_TRUE(PathCombine("C:\\DATA\\", "SALES.CVN", r));
    EXPECT_EQ("C:\\DATA\\SALES.CVN", r);
    EXPECT_TRUE(PathCombine("C:\\DATA\\", "SUB\\SALES.CVN", r));
    EXPECT_EQ("C:\\DATA\\SUB\\SALES.CVN", r);
    // A leading backslash replaces the whole directory but keeps the drive.
    EXPECT_TRUE(PathCombine("C:\\DATA\\", "\\TOP\\SALES.CVN", r));
    EXPECT_EQ("C:\\TOP\\SALES.CVN", r);
    // The reverse case: a drive alone replaces the drive, and the directory still comes from the
    // first path.
    EXPECT_TRUE(PathCombine("C:\\DATA\\", "E:SALES.CVN", r));
    EXPECT_EQ("E:\\DATA\\SALES.CVN", r);
    // Without a file name the call fails and empties r, which still held the previous result.
    // Callers cannot count on the old text surviving, as they can with PathExpand.
    EXPECT_FALSE(PathCombine("C:\\DATA\\", "E:\\DIR\\", r));
    EXPECT_EQ("", r);
}

// Paths as the screens show them: tidied, and cut at the start when too
// long so that the folder stays in sight.
TEST(PathDisplay, TidiedAndCutAtTheStart) {
    struct Case {
        const char* path;
        size_t width;
        const char* shown;
    };
    const Case cases[] = {
        {"C:\\SUITE\\PROGRAM\\..\\SHARED\\DATA\\", 80, "C:\\SUITE\\SHARED\\DATA\\"},
        {"C:\\SUITE\\PROGRAM\\.\\..\\OLD\\", 80, "C:\\SUITE\\OLD\\"},
        {"C:\\A\\B\\..\\..\\C", 80, "C:\\C"},
        {"..\\OLD\\", 80, "..\\OLD\\"},
        {"/srv/suite/program/../shared/", 80, "/srv/suite/shared/"},
        {"C:\\", 40, "C:\\"},
        {"Z:\\HOME\\USER\\A-VERY-LONG-FOLDER-NAME\\SUITE\\OLD\\", 40, "...ER\\A-VERY-LONG-FOLDER-NAME\\SUITE\\OLD\\"},
        {"Z:\\HOME\\USER\\PROGRAM\\..\\A-VERY-LONG-FOLDER-NAME\\SUITE\\OLD\\", 48,
         "Z:\\HOME\\USER\\A-VERY-LONG-FOLDER-NAME\\SUITE\\OLD\\"},
    };
    for (const Case& k : cases) {
        const std::string shown = conv::PathForDisplay(k.path, k.width);
        EXPECT_EQ(shown, k.shown) << k.path;
        EXPECT_LE(shown.size(), k.width) << k.path;
    }
}

TEST_F(PathsTest, DriveTableKeepsWhatItFoundUntilADriveGoes) {
    // The file system numbers drives from 1, while c.drives and the DriveIs functions count from
    // 0: C is kinds[3] here and drives[2] below.
    fs.kinds = {{1, kDriveExists}, {3, kDriveExists | kDriveFixed}, {7, kDriveExists | kDriveFixed | kDriveRemote}};
    DriveTableRefresh(c);
    // This counts the drives that are there, not the highest letter: A, C and G make 3.
    EXPECT_EQ(3, c.driveCount);
    EXPECT_EQ(kDriveExists, c.drives[0]);
    EXPECT_EQ(0, c.drives[1]);
    EXPECT_EQ(kDriveExists | kDriveFixed | kDriveRemote, c.drives[6]);
    // Removable means there and not fixed, so for a missing drive such as B both answers are no.
    EXPECT_TRUE(DriveIsRemovable(c, 0));
    EXPECT_FALSE(DriveIsFixed(c, 0));
    EXPECT_TRUE(DriveIsFixed(c, 2));
    EXPECT_FALSE(DriveIsRemovable(c, 1));  // not there at all
    EXPECT_TRUE(PathIsOnFixedDrive(c, "C:\\DATA"));
    EXPECT_TRUE(PathIsOnFixedDrive(c, "\\DATA"));  // the current drive, C
    EXPECT_TRUE(PathIsOnRemovableDrive(c, "a:\\"));
    EXPECT_FALSE(PathIsOnRemovableDrive(c, "B:\\"));

    // Bits set earlier stay while the drive is there; a drive that went is 0.
    fs.kinds = {{1, kDriveExists}, {3, kDriveExists}};
    DriveTableRefresh(c);
    EXPECT_EQ(2, c.driveCount);
    EXPECT_EQ(kDriveExists | kDriveFixed, c.drives[2]);
    EXPECT_EQ(0, c.drives[6]);
}

TEST_F(PathsTest, AnUnreadableDriveAsksAbortOrRetry) {
    fs.kinds = {{1, kDriveExists}, {3, kDriveExists | kDriveFixed}};
    DriveTableRefresh(c);
    struct Case {
        int failures;
        std::deque<uint16_t> answers;
        bool selected;
        size_t boxes;
    } cases[] = {
        {0, {}, true, 0},
        {2, {'R', 'R'}, true, 2},
        {1, {'A'}, false, 1},
        {1, {tui::vk::kEscape}, false, 1},
    };
    for (const Case& k : cases) {
        // DriveSelectChecked numbers drives from 1, so this is A. With two failures and two R
        // answers it tries three times and shows two boxes.
        fs.failures[1] = k.failures;
        screen.answers = k.answers;
        // Boxes are counted per case, so those of the case before must go.
        screen.screens.clear();
        EXPECT_EQ(k.selected, DriveSelectChecked(c, 1)) << k.failures;
        ASSERT_EQ(k.boxes, screen.screens.size());
        for (const std::string& s : screen.screens) EXPECT_NE(std::string::npos, s.find("Error accessing drive A:"));
        // Abort and Escape both leave criticalError set; a drive that was selected in the end
        // leaves it clear.
        EXPECT_EQ(!k.selected, c.criticalError);
    }
    fs.selects.clear();
    EXPECT_FALSE(DriveSelectChecked(c, 2));  // not in the table: nothing asked
    EXPECT_TRUE(fs.selects.empty());

    // The closing backslash is dropped before the change, except at a root, where "C:" alone would
    // mean the current directory of that drive.
    EXPECT_TRUE(PathChangeDir(c, "C:\\DATA\\"));
    EXPECT_TRUE(PathChangeDir(c, "C:\\"));
    EXPECT_TRUE(PathChangeDir(c, "\\OTHER\\"));
    EXPECT_EQ((std::vector<std::string>{"C:\\DATA", "C:\\", "\\OTHER"}), fs.changes);
    fs.failures[1] = 1;
    screen.answers = {'A'};
    EXPECT_FALSE(PathChangeDir(c, "A:\\DATA\\"));
    // The drive is selected first, so after an abort changeDir is not called and the count stays
    // at three.
    EXPECT_EQ(3u, fs.changes.size());
}

TEST_F(PathsTest, FreeSpaceInBytesAndPercentPast4GiB) {
    // The odd 5 bytes show up any rounding of the byte count on its way through.
    fs.spaces = {{"", {6 * kGiB + 5, 12 * kGiB}}, {"E:\\", {kGiB, 4 * kGiB}}, {"D:\\DATA\\", {3, 4}}};
    EXPECT_EQ(6 * kGiB + 5, DriveFreeSpace(c, 0, false));
    EXPECT_EQ(50u, DriveFreeSpace(c, 0, true));
    // Drives count from 1 here and 0 is the current one, so 5 is E: 1 of 4 GiB is 25 percent.
    EXPECT_EQ(25u, DriveFreeSpace(c, 5, true));
    EXPECT_EQ(0u, DriveFreeSpace(c, 6, false));
    EXPECT_EQ(3u, PathFreeSpace(c, "D:\\DATA\\SALES", false));
    EXPECT_EQ(75u, PathFreeSpace(c, "D:\\DATA\\", true));
    EXPECT_EQ(kGiB, PathFreeSpace(c, "E:\\NEW\\", false));  // the drive, when the folder cannot be asked
    EXPECT_EQ(6 * kGiB + 5, PathFreeSpace(c, "", false));
    fs.files = {"A.DAT"};
    EXPECT_EQ(5 * kGiB, FileSize(c, "A.DAT"));
    // A missing file gives 0, so a size of 0 does not show that the file exists.
    EXPECT_EQ(0u, FileSize(c, "B.DAT"));
}

TEST(SystemFs, AnswersForTheMachineItRunsOn) {
    std::unique_ptr<ConvFs> fs = ConvSystemFs();
    const std::string temp = std::filesystem::temp_directory_path().string();
    EXPECT_FALSE(fs->currentDir().empty());
    uint64_t free = 0, total = 0;
    EXPECT_TRUE(fs->space(temp, free, total));
    EXPECT_GT(total, 0u);
    EXPECT_TRUE(fs->space("", free, total));
    EXPECT_TRUE(fs->exists(temp));
    uint64_t n = 1;
    EXPECT_FALSE(fs->size(temp + fs->separator() + "no such file", n));
#ifdef _WIN32
    // This needs a machine whose C is a local fixed drive; a further bit such as kDriveRemote
    // would fail the comparison.
    EXPECT_EQ(kDriveExists | kDriveFixed, fs->driveKind(3));
    EXPECT_TRUE(fs->selectDrive(3));
    int unused = 0;
    // Takes the highest letter without a drive. With all 26 in use the assertion below stops the
    // test.
    for (int d = 26; d >= 1 && !unused; --d)
        if (fs->driveKind(d) == 0) unused = d;
    ASSERT_NE(0, unused);
    EXPECT_FALSE(fs->selectDrive(unused));
    EXPECT_EQ('\\', fs->separator());
#else
    // There are no drive letters on this side, so kind and current drive are both 0.
    EXPECT_EQ(0, fs->driveKind(3));
    EXPECT_EQ(0, fs->currentDrive());
    EXPECT_EQ('/', fs->separator());
#endif
}
