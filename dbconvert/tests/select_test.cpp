// Choosing databases: the scan of a folder (which files count, protected
// databases, the limit of 128), the selection dialog driven by a script
// (add, the same twice, a password wrong then right, cancel, remove, reset,
// start), the browse dialog and its entries, and the conversion of a batch.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <array>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "conv_fixture.h"
#include "screens.h"
#include "dbconvert/paths.h"
#include "dbconvert/estimate.h"
#include "dbconvert/select.h"
#include "dbconvert/tui/script.h"
#include "dbconvert/tui/tests/tui_fixture.h"

namespace {

namespace fs = std::filesystem;
using convtest::ReadScreens;
using convtest::Screen;
using conv::ConvBatch;
using conv::ConvFoundList;

// A fake file system for the browse entries: folders and drives as the
// test sets them.
class DriveFs final : public conv::ConvFs {
public:
    char separator() const override { return '\\'; }
    char listSeparator() const override { return ';'; }
    bool ignoresCase() const override { return true; }
    // No variable is ever found, so nothing from the machine's environment can reach the browse
    // entries.
    bool getEnv(const std::string&, std::string&) override { return false; }
    std::string currentDir() override { return "C:\\"; }
    bool changeDir(const std::string&) override { return true; }
    bool exists(const std::string&) override { return false; }
    bool size(const std::string&, uint64_t&) override { return false; }
    bool remove(const std::string&) override { return false; }
    bool rename(const std::string&, const std::string&) override { return false; }
    // A folder the test never set lists as empty and still succeeds, since operator[] makes the
    // missing entry. Keys must match the asked path exactly, trailing backslash included.
    bool list(const std::string& dir, std::vector<conv::ConvDirEntry>& entries) override {
        entries = folders[dir];
        return true;
    }
    // Drives count from 1 for A:, so 14 is N:. A drive the test never set answers 0, without even
    // kDriveExists, which keeps it out of the list.
    uint16_t driveKind(int drive) override { return kinds[drive]; }
    // Drive 3 is C:, in step with the folder currentDir answers; change both together.
    int currentDrive() override { return 3; }
    bool selectDrive(int) override { return true; }
    bool space(const std::string&, uint64_t&, uint64_t&) override { return false; }

    std::map<std::string, std::vector<conv::ConvDirEntry>> folders;
    std::map<int, uint16_t> kinds;
};

// Each test first writes old databases under dir, then calls Script, which builds a fresh
// converter for one run of keys. A test may call Script several times: the files stay, the
// converter's state does not.
class SelectTest : public ::testing::Test {
protected:
    // Replaces the wait on a lock with nothing, so no test spends time there.
    SelectTest() { env.lock_wait = [](int) {}; }
    // c is null when no Script got as far as building it. The record manager has to stop while c
    // still exists, and the current folder goes back before the members, dir among them, are
    // destroyed.
    ~SelectTest() override {
        if (c) conv::ConvStopRecordManager(*c);
        fs::current_path(start_);
    }

    // The converter on a script; its dumps go to screens.txt.
    void Script(const std::string& text, conv::ConvFs* other = nullptr) {
        // Taken down in the reverse order of building: the converter uses the screen, the screen
        // uses the backend, and the backend writes to the log. The old log is replaced only once
        // the backend that points to it is gone.
        if (c) conv::ConvStopRecordManager(*c);
        c.reset();
        screen.reset();
        backend.reset();  // its clock goes before the next one comes
        log = std::make_unique<tui::ScreenLog>(dir.path("screens.txt"));
        std::string error;
        // A script that does not parse gives a null backend, with the reason in error.
        backend = tui::ScriptBackend::Parse(text, log.get(), error);
        ASSERT_TRUE(backend) << error;
        screen = std::make_unique<tui::Tui>(env.pool, env.lang, *backend);
        // The tests compare raw attributes such as 70 and 78, so the colours have to be the fixed
        // test set. The three dialog colours are separate members and are set here too.
        screen->TuiColours = tuitest::TestColours();
        screen->DlgColours1 = screen->TuiColours.dialog1;
        screen->DlgColours2 = screen->TuiColours.dialog2;
        screen->DlgColours3 = screen->TuiColours.dialog3;
        c = std::make_unique<conv::Conv>(*screen, env, rm, other ? *other : *system);
        // Ends in a separator because the tests append file names to destDir directly.
        c->destDir = dir.folder("new") + sep();
        ASSERT_TRUE(conv::ConvStartRecordManager(*c));
    }
    std::map<std::string, Screen> Screens() { return ReadScreens(dir.path("screens.txt")); }

    std::string Folder(const std::string& name) { return dir.folder(name) + sep(); }
    // Writes one database as files named after base, SALES giving SALESA.DAT, SALESB.DAT and so
    // on. The kind "owner" is protected with the password Secret; "sample" and "empty" open
    // without one.
    void Old(const std::string& folder, const std::string& base, const char* kind) {
        oldfix::Database d;
        ASSERT_TRUE(oldfix::KindDatabase(kind, d));
        ASSERT_TRUE(oldfix::WriteDatabase(folder + base, d));
    }
    char sep() const { return system->separator(); }

    // Members are destroyed from the last to the first, so c goes before the screen, env, rm and
    // system it was built on, and dir goes after them all. Keep this order when adding a member.
    convtest::Scratch dir;
    store::StoreEnv env;
    recmgr::RecMgr rm;
    std::unique_ptr<conv::ConvFs> system = conv::ConvSystemFs();
    std::unique_ptr<tui::ScreenLog> log;
    std::unique_ptr<tui::ScriptBackend> backend;
    std::unique_ptr<tui::Tui> screen;
    std::unique_ptr<conv::Conv> c;
    fs::path start_ = fs::current_path();
};

}  // namespace

TEST_F(SelectTest, TheScanKeepsDatabasesWhoseThreeFilesOpenByTheirFileNames) {
    const std::string old = Folder("old");
    Old(old, "SALES", "sample");
    Old(old, "SECRET", "owner");
    Old(old, "SEVENCH", "empty");   // a base of seven characters
    Old(old, "EIGHTCHR", "empty");  // EIGHTCHRA.DAT: not of the 8.3 form
    Old(old, "MY DB", "empty");     // a blank
    Old(old, "X.Y", "empty");       // two points
    fs::copy_file(old + "SALESA.DAT", old + "XA.DAT");  // no B or C file
    fs::copy_file(old + "SALESB.DAT", old + "LONELYB.DAT");
    // The name fits the pattern but belongs to a folder, so the name alone must not be enough to
    // count.
    fs::create_directory(old + "DIRA.DAT");
    Script("");
    ConvFoundList found;
    // Of all the names above only three remain, and they come sorted by name. A protected database
    // is kept and marked rather than left out.
    ASSERT_EQ(3, conv::ConvScanDatabases(*c, found, old));
    EXPECT_STREQ("SALES", found.entries[0].name);
    EXPECT_EQ(0, found.entries[0].needsPassword);
    EXPECT_STREQ("SECRET", found.entries[1].name);
    EXPECT_EQ(1, found.entries[1].needsPassword);
    EXPECT_STREQ("SEVENCH", found.entries[2].name);

    // The base before the A must have one to seven characters: A.DAT leaves none, and
    // EIGHTCHRA.DAT has eight. Letter case makes no difference, an underscore is allowed, and a
    // blank or a second point is not.
    struct Case {
        const char* name;
        bool counts;
    } names[] = {{"SALESA.DAT", true},   {"salesa.dat", true},  {"SEVENCHA.DAT", true}, {"AA.DAT", true},
                 {"A.DAT", false},       {"SALESB.DAT", false}, {"SALESA.DATX", false}, {"EIGHTCHRA.DAT", false},
                 {"MY DBA.DAT", false},  {"X.YA.DAT", false},   {"SALESA", false},      {"SALES_A.DAT", true}};
    for (const Case& k : names) EXPECT_EQ(k.counts, conv::ConvIsProspectFileName(k.name)) << k.name;
    // The argument is the path of the A file. 0 means it is no database to convert, here for want
    // of its B and C files; -1 means it is one that asks for a password.
    EXPECT_EQ(0, conv::ConvTestDatabase(*c, old + "XA.DAT"));
    EXPECT_EQ(0, conv::ConvTestDatabase(*c, old + "SALESB.DAT"));
    EXPECT_EQ(-1, conv::ConvTestDatabase(*c, old + "SECRETA.DAT"));
}

TEST_F(SelectTest, AFolderOfMoreThan128DatabasesFillsTheListTo128) {
    const std::string old = Folder("many");
    oldfix::Database d;
    ASSERT_TRUE(oldfix::KindDatabase("empty", d));
    // D000 to D129, two more than the list holds. The zero padding makes the order of the text the
    // order of the numbers.
    for (int i = 0; i < 130; ++i) {
        char base[8];
        std::snprintf(base, sizeof base, "D%03d", i);
        ASSERT_TRUE(oldfix::WriteDatabase(old + base, d));
    }
    Script("");
    ConvFoundList found;
    ASSERT_EQ(conv::kListMax, conv::ConvScanDatabases(*c, found, old));
    // Strictly less, so this checks for duplicates as well as for order.
    for (int i = 1; i < conv::kListMax; ++i)
        EXPECT_LT(std::strcmp(found.entries[i - 1].name, found.entries[i].name), 0);

    // The dialog on that folder: every one of the 128 added, then Add is
    // disabled and one more Enter adds nothing.
    std::string script = "key Tab Enter\n";
    // The first Enter above adds one database and these 127 rounds add the others, 128 in all.
    for (int i = 1; i < conv::kListMax; ++i) script += "key Down Enter\n";
    script += "dump full\nkey Down Enter Ctrl+S\n";
    Script(script);
    std::string pathText = old;
    ConvBatch batch;
    ASSERT_EQ(conv::kListMax, conv::ConvSelectDatabases(*c, pathText, batch));
    ASSERT_TRUE(batch);
    // Which 128 the list keeps follows the order the system lists them in.
    const std::string last = found.entries[conv::kListMax - 1].name;
    // The batch keeps the order of adding, which here is the order of the found list, so the first
    // and last entries of both must agree.
    EXPECT_STREQ(found.entries[0].name, batch->entries[0].name);
    EXPECT_EQ(last, batch->entries[conv::kListMax - 1].name);
    const auto screens = Screens();
    const Screen& full = screens.at("full");
    // One blank, the four characters of the name and ten blanks make the 15 cells. Row 16 is the
    // lowest row of both lists, so finding the last name there shows that each has scrolled to its
    // end.
    EXPECT_EQ(" " + last + "          ", full.cells(16, 10, 15));  // the last the list holds
    EXPECT_NE(std::string::npos, full.cells(16, 30, 40).find(last));
    EXPECT_EQ("78", full.attr(18, 20));  // Add -> disabled
    EXPECT_EQ("70", full.attr(18, 55));  // Start still there
}

// The whole dialog on a script: the batch it answers, and the screens on
// the way.
TEST_F(SelectTest, TheDialogAddsRemovesResetsAndStartsTheBatch) {
    // A folder whose path is longer than a batch entry's 40 characters.
    const std::string old = Folder("old-databases-in-a-folder-with-a-long-name");
    ASSERT_GT(old.size(), 41u);
    Old(old, "SALES", "sample");
    Old(old, "SECRET", "owner");
    Old(old, "SEVENCH", "empty");
    // Tab Enter adds SALES and the next Enter tries it again. SECRET is refused once, then Ctrl+Y
    // clears the field for the right password, and SEVENCH follows. Ctrl+R takes SEVENCH out and
    // Ctrl+E empties the batch. The last part adds SALES, cancels the prompt for SECRET, adds
    // SECRET with its password, removes it and starts with SALES alone.
    Script(R"(dump start
key Tab Enter Enter
dump one
key Down Enter
dump prompt
type wrong
key Enter
dump wrong
key Enter Ctrl+Y
type Secret
key Enter Down Enter
dump three
key Ctrl+R
dump removed
key Ctrl+E
dump reset
key Up Up Enter Down Enter Esc
key Enter
type Secret
key Enter Ctrl+R Ctrl+S
)");
    std::string pathText = old;
    ConvBatch batch;
    ASSERT_EQ(1, conv::ConvSelectDatabases(*c, pathText, batch));
    ASSERT_TRUE(batch);
    EXPECT_EQ(old, batch->entries[0].dir);  // whole, though longer than a row shows
    EXPECT_STREQ("SALES", batch->entries[0].name);
    EXPECT_STREQ("", batch->entries[0].password);
    // The removed entry took its password with it.
    EXPECT_TRUE(batch->entries[1].dir.empty());
    // Compares the whole array by length. A comparison as C strings would stop at the first zero
    // and miss password characters left behind it.
    EXPECT_EQ(std::string(sizeof batch->entries[1].password, '\0'),
              std::string(batch->entries[1].password, sizeof batch->entries[1].password));

    // A line of the batch list as it shows a database.
    auto line = [&](const std::string& name) {
        // The text is padded to the width of a row with a blank on each side. The result has to
        // fill the 40 cells compared below, so kBatchRowWidth must stay 38 or these columns change
        // with it.
        std::string t = conv::ConvBatchRowText(old + name);
        t.resize(conv::kBatchRowWidth, ' ');
        return " " + t + " ";
    };
    const std::string blank(40, ' ');
    // A row shows the path tidied, with its end kept.
    EXPECT_EQ("Z:\\INSTALL\\OLD\\SALES", conv::ConvBatchRowText("Z:\\INSTALL\\PROGRAM\\..\\OLD\\SALES"));
    const auto screens = Screens();
    const Screen& start = screens.at("start");
    EXPECT_EQ("DATABASE SELECTION", start.cells(5, 32, 18));
    // The found list starts at row 9, column 10, while the batch list starts at row 11, column 30.
    EXPECT_EQ(" SALES         ", start.cells(9, 10, 15));
    EXPECT_EQ(" SECRET        ", start.cells(10, 10, 15));
    EXPECT_EQ(" SEVENCH       ", start.cells(11, 10, 15));
    // Remove, Reset and Start are disabled with an empty batch; Add is not.
    EXPECT_EQ("78", start.attr(18, 33));
    EXPECT_EQ("78", start.attr(18, 44));
    EXPECT_EQ("78", start.attr(18, 55));
    EXPECT_EQ("70", start.attr(18, 20));
    const Screen& one = screens.at("one");
    EXPECT_EQ(line("SALES"), one.cells(11, 30, 40));
    EXPECT_EQ(blank, one.cells(12, 30, 40));  // the same twice: one entry
    EXPECT_EQ("70", one.attr(18, 55));
    EXPECT_NE(std::string::npos, screens.at("prompt").row(9).find("PASSWORD FOR ..."));
    EXPECT_NE(std::string::npos, screens.at("wrong").row(11).find("Wrong password"));
    const Screen& three = screens.at("three");
    EXPECT_EQ(line("SALES"), three.cells(11, 30, 40));
    EXPECT_EQ(line("SECRET"), three.cells(12, 30, 40));
    EXPECT_EQ(line("SEVENCH"), three.cells(13, 30, 40));
    const Screen& removed = screens.at("removed");
    EXPECT_EQ(line("SECRET"), removed.cells(12, 30, 40));
    EXPECT_EQ(blank, removed.cells(13, 30, 40));
    const Screen& reset = screens.at("reset");
    EXPECT_EQ(blank, reset.cells(11, 30, 40));
    EXPECT_EQ("78", reset.attr(18, 33));
}

TEST_F(SelectTest, APasswordPromptCancelledLeavesTheDatabaseOut) {
    const std::string old = Folder("old");
    Old(old, "SECRET", "owner");
    // Esc drops the half-typed password and SECRET with it. The batch is still empty, so Ctrl+S
    // starts nothing, and the second Esc leaves the dialog.
    Script("key Tab Enter\ntype Sec\nkey Esc\nkey Ctrl+S\nkey Esc\n");
    std::string pathText = old;
    ConvBatch batch;
    EXPECT_EQ(conv::kSelectQuit, conv::ConvSelectDatabases(*c, pathText, batch));
    EXPECT_FALSE(batch);
    // Filled beforehand so the check below can tell a cleared buffer from one that was never
    // touched.
    char result[conv::kPasswordMax + 1] = "left over";
    Script("key Esc\n");
    EXPECT_EQ(0, conv::ConvAskPassword(*c, old, "SECRET", result));
    EXPECT_EQ(std::string(sizeof result, '\0'), std::string(result, sizeof result));
}

TEST_F(SelectTest, ABatchConvertsInOrderAndStopsAtAWrongPassword) {
    const std::string old = Folder("old");
    Old(old, "SALES", "sample");
    Old(old, "SECRET", "owner");
    Script("");
    // Makes a new batch each time because ConvConvertBatch releases the one it is given. SECRET
    // stands first so that a wrong password is met before SALES has its turn.
    auto fill = [&](ConvBatch& batch, const char* firstPassword) {
        batch = ConvBatch(env.pool);
        ASSERT_TRUE(batch);
        batch->entries[0].dir = old;
        std::strcpy(batch->entries[0].name, "SECRET");
        std::strcpy(batch->entries[0].password, firstPassword);
        batch->entries[1].dir = old;
        std::strcpy(batch->entries[1].name, "SALES");
        batch->count = 2;
    };
    ConvBatch batch;
    fill(batch, "Secret");
    conv::ConvConvertBatch(*c, batch, 2);
    EXPECT_FALSE(batch);
    EXPECT_TRUE(convtest::Exists(c->destDir + "SECRET.CVN"));
    EXPECT_TRUE(convtest::Exists(c->destDir + "SALES.CVN"));
    EXPECT_FALSE(c->tui.progress.open);

    fill(batch, "wrong");
    conv::ConvConvertBatch(*c, batch, 2);  // its box is answered by the script's Esc
    // SECRET.CVN and SALES.CVN are still there from the first run, so the names with a 1 are the
    // ones to look for. SALES1 must be missing too: the batch stops at SECRET and does not go on
    // to the next entry.
    EXPECT_FALSE(convtest::Exists(c->destDir + "SECRET1.CVN"));
    EXPECT_FALSE(convtest::Exists(c->destDir + "SALES1.CVN"));
}

TEST_F(SelectTest, TheBatchListWipesItsPasswordsWhenItGoes) {
    // The list is built inside a plain byte buffer so that its bytes can still be read after its
    // destructor has run. alignas is needed for placing the object there.
    alignas(conv::ConvBatchList) unsigned char raw[sizeof(conv::ConvBatchList)];
    auto* list = new (raw) conv::ConvBatchList();
    std::strcpy(list->entries[5].password, "Secret");
    // The offset is taken while the list is alive; afterwards only raw is read.
    const size_t at = static_cast<size_t>(reinterpret_cast<unsigned char*>(list->entries[5].password) - raw);
    list->~ConvBatchList();
    EXPECT_EQ(std::string(conv::kPasswordMax + 1, '\0'),
              std::string(reinterpret_cast<const char*>(raw + at), conv::kPasswordMax + 1));
}

TEST_F(SelectTest, BrowsingEntersASubdirectoryComesBackByDotDotAndCancelKeepsThePath) {
    const std::string root = Folder("tree");
    fs::create_directory(root + "beta");
    fs::create_directory(root + "alpha");
    fs::create_directory(root + ".hidden");
#ifdef _WIN32
    // A leading point does not hide a folder on Windows, so the attribute has to be set there.
    SetFileAttributesA((root + ".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
#endif
    convtest::Touch(root + "file.txt");
    Script("");
    conv::ConvBrowseList list;
    conv::ConvBrowseEntries(*c, root, list);
    // The count takes in "..", so alpha and beta make three. The hidden folder and file.txt are
    // left out.
    ASSERT_EQ(3, list.directories);  // then the drives, where the system has them
    EXPECT_EQ("..", list.names[0]);
    EXPECT_EQ("alpha", list.names[1]);
    EXPECT_EQ("beta", list.names[2]);

    const std::string before = system->currentDir();
    // The highlight starts on "..", so one Down reaches alpha.
    Script("key Down Enter\n");
    std::string pathText = root;
    conv::ConvBrowse(*c, pathText);
    // The answer is a full path without a separator at its end, which is why one is added before
    // the next browse.
    EXPECT_EQ(fs::canonical(root + "alpha").string(), pathText);
    // Browsing must leave the process in the folder it was in.
    EXPECT_EQ(before, system->currentDir());

    Script("key Enter\n");
    pathText += sep();
    conv::ConvBrowse(*c, pathText);
    EXPECT_EQ(fs::canonical(root).string(), pathText);

    Script("key Down Down Esc\n");
    const std::string kept = root + "alpha" + sep();
    pathText = kept;
    conv::ConvBrowse(*c, pathText);
    EXPECT_EQ(kept, pathText);
    Script("key Down c\n");  // the Cancel button's hot key
    conv::ConvBrowse(*c, pathText);
    EXPECT_EQ(kept, pathText);
}

TEST_F(SelectTest, BrowseEntriesNameTheDrivesAndLeaveDotDotOutAtARoot) {
    DriveFs drives;
    drives.kinds = {{1, conv::kDriveExists}, {3, conv::kDriveExists | conv::kDriveFixed},
                    {14, conv::kDriveExists | conv::kDriveFixed | conv::kDriveRemote}};
    // Out of order on purpose, to show the sorting. Hidden entries, system entries and plain files
    // must all drop out, leaving DATA and WORK.
    drives.folders["C:\\"] = {{"WORK", conv::kAttrDirectory},
                              {"$RECYCLE.BIN", conv::kAttrDirectory | conv::kAttrHidden | conv::kAttrSystem},
                              {"SYSTEM", conv::kAttrDirectory | conv::kAttrSystem},
                              {"HIDDEN", conv::kAttrDirectory | conv::kAttrHidden},
                              {"DATA", conv::kAttrDirectory},
                              {"FILE.TXT", 0}};
    // D100 to D199. With ".." that makes 101 directory entries, too many to fit beside the three
    // drives.
    for (int i = 0; i < 100; ++i)
        drives.folders["C:\\MANY\\"].push_back({"D" + std::to_string(100 + i), conv::kAttrDirectory});
    Script("", &drives);
    conv::ConvBrowseList list;
    conv::ConvBrowseEntries(*c, "C:\\", list);
    const std::vector<std::string> expected = {"DATA", "WORK", "A:", "C:", "N: (Net)"};
    ASSERT_EQ(static_cast<int>(expected.size()), list.count);
    for (int i = 0; i < list.count; ++i) EXPECT_EQ(expected[static_cast<size_t>(i)], list.items[i]);
    // Only DATA and WORK: a root has no parent, so ".." is not listed.
    EXPECT_EQ(2, list.directories);

    conv::ConvBrowseEntries(*c, "C:\\MANY\\", list);
    ASSERT_EQ(conv::kBrowseMax, list.count);  // the drives keep their place
    EXPECT_EQ("..", list.names[0]);
    EXPECT_EQ("N: (Net)", list.names[conv::kBrowseMax - 1]);
    // Room for the three drives is kept first and the directories are cut to what remains.
    EXPECT_EQ(conv::kBrowseMax - 3, list.directories);
}

// The batch's report: one box of three lines per database.
TEST(BatchReport, SaysWhatBecameOfEachDatabase) {
    using O = conv::ConvOutcome;
    // The initialisers go by position: what happened, the old name, the new name, the records, the
    // reason and a detail. A detail takes the third line in place of "Nothing of it was kept."; in
    // the last case it is 58,555 - 21,249 = 37,306 bytes short.
    struct Case {
        O outcome;
        std::array<std::string, 3> lines;
    } cases[] = {
        {{O::kConverted, "SALES", "SALES1", 3000, "", ""}, {"SALES converted to SALES1", "3000 records", ""}},
        {{O::kConverted, "ONE", "ONE", 1, "", ""}, {"ONE converted to ONE", "1 record", ""}},
        {{O::kCancelled, "SALES", "", 578, "", ""}, {"SALES cancelled after 578 records", "Nothing of it was kept.", ""}},
        {{O::kFailed, "GEN", "", 0, "Unable to write GEN.MDT", ""},
         {"GEN not converted:", "Unable to write GEN.MDT", "Nothing of it was kept."}},
        // Refused for want of room: how short the volume is.
        {{O::kFailed, "GEN", "", 0, "Not enough disk space to convert it", conv::ConvShortageText(58555, 21249)},
         {"GEN not converted:", "Not enough disk space to convert it", "Needs 58,555 bytes, 21,249 free (37,306 short)"}},
    };
    for (const Case& k : cases) EXPECT_EQ(k.lines, conv::ConvOutcomeLines(k.outcome)) << k.lines[0];
}
