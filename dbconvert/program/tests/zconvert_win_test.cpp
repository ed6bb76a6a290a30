// ZCONVERT.EXE itself under Wine, on a throw-away installation (the contact
// program, CORVANE.SET, CORVANE.CLR, old databases written by MKOLDDB's
// library), its input from a script and its screens from the log of its
// test seam: a whole session with a batch, read back through the database
// engine, and its next run; the start-up cases; browsing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/installset.h"
#include "dbconvert/paths.h"
#include "dbconvert/startup.h"
#include "dbconvert/tests/screens.h"
#include "platform/cvndb.h"
#include "testsupport/installation.h"
#include "tools/mkolddb/oldfix.h"

namespace {

using convtest::Screen;
namespace fs = std::filesystem;

// The folder of the running test program with its final backslash, so that callers append a file
// name directly: "C:\t\bin\a.exe" gives "C:\t\bin\". The converter, its test build and the contact
// program are looked for there.
std::string ModuleFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Changes the letters a to z and leaves other bytes as they are, whatever the locale. File names
// and paths go through it before a comparison, since their case on disk is not what the tests
// check.
std::string Upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// What the path field shows of a path: tidied, its end when longer than
// the field's 40 characters.
std::string Field(const std::string& path) {
    std::string shown = conv::PathForDisplay(path, 40);
    // The blanks stand for the empty cells of the field, because a comparison with cells() covers
    // all 40 of them: "Z:\" becomes 3 characters and 37 blanks.
    shown.resize(40, ' ');
    return shown;
}

// A file that cannot be opened reads as an empty string. Binary mode keeps the CR of each line
// end, which Run takes out itself.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller goes on to start the converter that reads it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// An environment variable set for the while (null: removed).
class EnvFor {
public:
    // GetEnvironmentVariableA answers 0 for a variable that is not there and the size it needs
    // when the buffer is too small. Only a value that was really copied sets had_; otherwise the
    // destructor removes the variable.
    EnvFor(const char* name, const char* value) : name_(name) {
        char old[4096];
        const DWORD n = GetEnvironmentVariableA(name, old, sizeof old);
        had_ = n > 0 && n < sizeof old;
        if (had_) old_.assign(old, n);
        SetEnvironmentVariableA(name, value);
    }
    // Puts the old value back, or removes the variable when there was none to keep. A child
    // process gets its copy of the environment when it is created, so the object has to live until
    // CreateProcessA has returned.
    ~EnvFor() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    // A copy would put the old value back a second time, possibly over a value set in between.
    EnvFor(const EnvFor&) = delete;
    EnvFor& operator=(const EnvFor&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// What one run of the converter left behind. The code stays -1 when the process could not be
// started. The screens are keyed by the label of their dump, and at() throws for a label the run
// did not reach, which fails the test.
struct Result {
    int code = -1;
    std::string errors;  // the standard error stream
    std::map<std::string, Screen> screens;
};

// Holds a database of the engine open for a scope. The handle is null when opening fails, so tests
// assert it before they use it, and the destructor closes only a handle it has.
struct Database {
    HDB h;
    explicit Database(const std::string& path) : h(OPEN_DB(path.c_str())) {}
    ~Database() {
        if (h) CLOSE_DB(h);
    }
};

// The test framework makes a new object for each test, so every test starts with its own
// installation, the two old databases SALES and SECRET, and no converted ones. Tests drive the
// converter through Run and then look at its exit code, its screens and the files in the data
// folder.
class Zconvert : public ::testing::Test {
protected:
    Zconvert() {
        const std::string contact = bin + conv::kInstallationProgram;
        // The installation is the contact program's folder; a stand-in when
        // the contact program is not built.
        if (!CopyFileA(contact.c_str(), (program + conv::kInstallationProgram).c_str(), FALSE))
            WriteText(program + conv::kInstallationProgram, "");
        // The old databases are written into this folder, so it has to be there before the calls
        // of Old.
        CreateDirectoryA(old.c_str(), nullptr);
        Old("SALES", "sample");
        Old("SECRET", "owner");
    }

    // The assertions stand in a helper because a fatal one returns from its function, which a
    // constructor does not allow. A fatal failure here still keeps the test body from running, as
    // the framework checks for one after constructing the object.
    void Old(const std::string& base, const char* kind) {
        oldfix::Database d;
        ASSERT_TRUE(oldfix::KindDatabase(kind, d));
        ASSERT_TRUE(oldfix::WriteDatabase(old + base, d));
    }

    // Writes CORVANE.SET with dir as the database directory. A size above the encoded record's
    // pads it with zero bytes and one below it cuts the end off, which is how the start-up cases
    // get files of 1,451 and 2,000 bytes.
    void Settings(const std::string& dir, size_t size = installset::Layout::kSize) {
        installset::Record r;
        ASSERT_TRUE(installset::Encode({dir}, r));
        std::string bytes(r.begin(), r.end());
        bytes.resize(size, '\0');
        WriteText(program + installset::kFileName, bytes);
    }

    // Runs the converter on a script in the program folder (or another
    // folder, another copy of the program).
    Result Run(const std::string& script, const std::string& args = "", const char* flags = nullptr,
               const std::string& folder = "", const std::string& exe = "") {
        const std::string scriptPath = inst.root() + "\\script.txt";
        const std::string screensPath = inst.root() + "\\screens.txt";
        const std::string errorsPath = inst.root() + "\\errors.txt";
        WriteText(scriptPath, script);
        // Without this, a run that never draws its screen would be judged by the screens of the
        // run before it; the start-up cases rely on finding none.
        DeleteFileA(screensPath.c_str());
        Result r;
        {
            // The three variables reach the converter through the environment it inherits, and are
            // put back at the end of this block. Null flags remove CVN6FLAGS, so a value set on
            // the machine does not change the result.
            EnvFor s("ZCONVERT_SCRIPT", scriptPath.c_str());
            EnvFor l("ZCONVERT_SCREENS", screensPath.c_str());
            EnvFor f("CVN6FLAGS", flags);
            // The file handle has to be inheritable and CreateProcessA has to be told to pass
            // handles on; with just one of the two the converter could not write to it.
            SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
            HANDLE errors = CreateFileA(errorsPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
            EXPECT_NE(INVALID_HANDLE_VALUE, errors);
            STARTUPINFOA si = {};
            si.cb = sizeof si;
            si.dwFlags = STARTF_USESTDHANDLES;
            // No standard input is needed, as the keys come from the script. Standard output goes
            // to the same file as the errors, so an unexpected line on either stream shows up in
            // Result::errors.
            si.hStdInput = INVALID_HANDLE_VALUE;
            si.hStdOutput = errors;
            si.hStdError = errors;
            PROCESS_INFORMATION pi = {};
            const std::string converter = exe.empty() ? bin + "ZCONVERT.EXE" : exe;
            // The quotes keep a path with blanks in one argument. The string is not const because
            // CreateProcessA takes a writable buffer for the command line.
            std::string command = "\"" + converter + "\"" + (args.empty() ? "" : " " + args);
            // The converter looks for the installation in its current directory first, then in its
            // own folder, then along PATH, so this choice decides which installation it finds.
            const std::string cwd = folder.empty() ? program : folder;
            if (CreateProcessA(converter.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &si,
                               &pi)) {
                // A run gets 60 seconds. TerminateProcess does not wait for the process to end, so
                // a second wait follows; the exit code then reads 99 and not the value of a
                // process still running.
                if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
                    ADD_FAILURE() << "the converter did not end";
                    TerminateProcess(pi.hProcess, 99);
                    WaitForSingleObject(pi.hProcess, 5000);
                }
                DWORD code = 0;
                GetExitCodeProcess(pi.hProcess, &code);
                r.code = static_cast<int>(code);
                CloseHandle(pi.hThread);
                CloseHandle(pi.hProcess);
            } else {
                ADD_FAILURE() << "cannot start " << converter;
            }
            CloseHandle(errors);
        }
        // The standard error stream is a text stream: its lines end in CR LF.
        for (char ch : ReadText(errorsPath))
            if (ch != '\r') r.errors += ch;
        r.screens = convtest::ReadScreens(screensPath);
        return r;
    }

    // The test build converting SALES and SECRET (with its password) as one
    // batch, then the rest of the script.
    Result RunTestBuildBatch(const std::string& then) {
        // The keys leave the title, replace the path field's text by the folder of old databases,
        // add SALES, then SECRET with its password, and start the batch. The "+" stands for the
        // program directory. The text in then has to answer every later screen up to the
        // converter's end, or the script runs out and the run ends with another exit code.
        return Run("key Enter Ctrl+Y\ntype +..\\old\nkey Enter Tab Enter Down Enter\ntype Secret\nkey Enter Ctrl+S\n" +
                       then,
                   "", nullptr, "", bin + "convert_fulldisk.EXE");
    }
    // Lists every entry whatever its extension, so that a file left from a half-written database
    // is found as well.
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data)) out.push_back(e.path().filename().string());
        return out;
    }

    // The names of the .CVN files without extension, in capitals. A directory is read in no fixed
    // order, so they are sorted to compare with a written-out list.
    std::vector<std::string> Converted() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data))
            if (Upper(e.path().extension().string()) == ".CVN") out.push_back(Upper(e.path().stem().string()));
        std::sort(out.begin(), out.end());
        return out;
    }

    // Members are initialised in the order they are declared, and program, old and data are made
    // from inst, so inst has to stay above them.
    testsupport::Installation inst;
    const std::string bin = ModuleFolder();
    const std::string program = inst.programDir() + "\\";
    const std::string old = inst.root() + "\\old\\";
    const std::string data = inst.sharedDir() + "\\DATA\\";
};

// The dialog's rows as the tables of its elements lay them out (the path
// field's row apart), with an empty batch list.
const char* const kSelectionRows[] = {
    "      ┌────────────────────────────────────────────────────────────────────┐    ",
    "      │                         DATABASE SELECTION                         │    ",
    "      │────────────────────────────────────────────────────────────────────│    ",
    nullptr,
    "      │  ┌───────────────┐                                                 │    ",
    nullptr,
    nullptr,
    nullptr,
    "      │  │               │   │                                        │    │    ",
    "      │  │               │   │                                        │    │    ",
    "      │  │               │   │                                        │    │    ",
    "      │  │               │   │                                        │    │    ",
    "      │  │               │   │                                        │    │    ",
    "      │  └───────────────┘   └────────────────────────────────────────┘    │    ",
    "      │ ┌────────┐ ╔════════╗  ┌────────┐ ┌────────┐ ┌────────┐ ┌────────┐ │    ",
    "      │ │ Browse │ ║ Add -> ║  │ Remove │ │ rEset  │ │ Start  │ │  Quit  │ │    ",
    "      │ └────────┘ ╚════════╝  └────────┘ └────────┘ └────────┘ └────────┘ │    ",
    "      └────────────────────────────────────────────────────────────────────┘    ",
};

// The fixed clock makes the date and time on screen comparable. The script gives a wrong password
// before the right one, removes SECRET, resets the list, then adds both databases again, so the
// batch that is converted has been through each list command. The dump labels are the keys the
// test looks up, and "trace convert" gives the labels that start with "convert ".
const char kSession[] = R"(clock 1990-01-01 09:00
dump title
key Enter
dump selection
key Ctrl+Y
type +..\old
key Enter
dump scanned
key Tab Enter Down Enter
type wrong
key Enter
dump wrong
key Enter Ctrl+Y
type Secret
key Enter
dump two
key Ctrl+R
dump removed
key Ctrl+E
dump reset
key Up Enter Down Enter
type Secret
key Enter
dump batch
trace convert
key Ctrl+S
dump report1
key Enter
dump report2
key Enter
dump after
key Esc
)";

}  // namespace

TEST_F(Zconvert, ASessionConvertsABatchThatReadsBackAndTheNextRunTakesTheNextSuffix) {
    const Result r = Run(kSession);
    ASSERT_EQ(conv::kExitDone, r.code) << r.errors;
    EXPECT_EQ("", r.errors);
    const auto& s = r.screens;

    const Screen& title = s.at("title");
    EXPECT_TRUE(title.shows("CORVANE 3-5 CONVERSION UTILITY"));
    EXPECT_TRUE(title.shows("│ Continue │"));

    const Screen& selection = s.at("selection");
    EXPECT_EQ(" ■ Corvane Professional VI Version 6.06a.2     CORVANE 3-5 CONVERSION UTILITY ■ ", selection.row(0));
    EXPECT_TRUE(selection.rowIn(0, "1F"));  // the colour scheme's title line
    EXPECT_EQ("Mon 01/01/1990", selection.cells(1, 2, 14));
    EXPECT_EQ("09:00  ", selection.cells(1, 71, 7));
    EXPECT_TRUE(selection.rowIn(1, "30"));
    EXPECT_TRUE(selection.rowIn(2, "17"));
    // The destination tidied ("PROGRAM\..\" gone), its end kept within the
    // 80 columns.
    const std::string dest = conv::PathForDisplay(Upper(program + "..\\shared\\DATA\\"), 48);
    // The expected text comes from the same routine that tidies paths for the screens, so this
    // checks first that it really took the ".." out; otherwise both sides could agree on an
    // untidied path.
    EXPECT_EQ(dest.find("..\\SHARED"), std::string::npos) << dest;
    // The words take 32 columns, which leaves 48 of the 80 for the path; hence the width given to
    // PathForDisplay above.
    std::string status = " Converted databases placed in: " + dest;
    status.resize(80, ' ');
    EXPECT_EQ(status, selection.cells(24, 0, 80));
    for (int i = 0; i < 18; ++i) {
        // The null rows, 7 and 9 to 11 on the screen, hold the path field and the first list
        // lines, whose content depends on the run; they are checked cell by cell.
        if (!kSelectionRows[i]) continue;
        EXPECT_EQ(kSelectionRows[i], selection.row(4 + i)) << "row " << 4 + i;
    }
    // The label takes 8 cells, the field 40 and the bracket 1, 49 in all. From column 7 the
    // field's text therefore starts at column 15, and the caret stands at 15 plus the text's
    // length, but no further than column 54, the field's last cell.
    EXPECT_EQ(" Path: [" + Field(program) + "]", selection.cells(7, 7, 49));
    // The path field has the focus: the caret stands after its text.
    EXPECT_EQ(std::to_string(15 + std::min<size_t>(conv::PathForDisplay(program, 40).size(), 39)) + " 7 block",
              selection.cursor);

    const Screen& scanned = s.at("scanned");
    EXPECT_EQ(" SALES         ", scanned.cells(9, 10, 15));
    EXPECT_EQ(" SECRET        ", scanned.cells(10, 10, 15));
    EXPECT_TRUE(s.at("wrong").shows("Wrong password"));
    const Screen& two = s.at("two");
    // The frame of the batch list encloses columns 30 to 69; the 38 cells from column 31 leave out
    // one at either side. Its first entry stands on row 11, the second on row 12.
    EXPECT_TRUE(two.cells(11, 31, 38).find("SALES") != std::string::npos);
    EXPECT_TRUE(two.cells(12, 31, 38).find("SECRET") != std::string::npos);
    EXPECT_EQ(std::string(38, ' '), s.at("removed").cells(12, 31, 38));
    EXPECT_EQ(std::string(38, ' '), s.at("reset").cells(11, 31, 38));
    EXPECT_EQ("78", s.at("reset").attr(18, 55));  // Start disabled
    EXPECT_TRUE(s.at("batch").cells(12, 31, 38).find("SECRET") != std::string::npos);

    // The progress window of each database.
    bool sales = false, secret = false;
    // How many progress screens a conversion leaves is not fixed, so the loop asks whether some
    // screen showed each database at a given record, and passes over traced screens without the
    // progress window.
    for (const auto& [label, screen] : s) {
        if (label.rfind("convert ", 0) != 0 || !screen.shows("│ Cancel │")) continue;
        sales = sales || (screen.shows("Converting: ") && screen.shows("OLD\\SALES") && screen.shows("Record# 2"));
        secret = secret || (screen.shows("OLD\\SECRET") && screen.shows("Record# 1"));
    }
    EXPECT_TRUE(sales);
    EXPECT_TRUE(secret);

    // After the batch, what became of each database.
    EXPECT_TRUE(s.at("report1").shows("SALES converted to SALES ")) << s.at("report1").row(10);
    EXPECT_TRUE(s.at("report1").shows("3 records"));
    EXPECT_TRUE(s.at("report2").shows("SECRET converted to SECRET"));

    const Screen& after = s.at("after");
    for (int i = 0; i < 18; ++i) {
        if (!kSelectionRows[i]) continue;
        EXPECT_EQ(kSelectionRows[i], after.row(4 + i)) << "row " << 4 + i;
    }
    // After this dump the script holds just Esc, so the dialog is also the screen at the
    // converter's last wait for input.
    EXPECT_EQ(after.rows, s.at("last").rows);
    const Screen& end = s.at("end");
    // The converter leaves a blank screen with the cursor at column 0 of row 23, whatever it
    // showed before.
    EXPECT_EQ("0 23 underline", end.cursor);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(std::string(80, ' '), end.row(row));
        EXPECT_TRUE(end.rowIn(row, "07"));
    }

    // What the batch wrote, read back as the contact program reads it.
    EXPECT_EQ((std::vector<std::string>{"SALES", "SECRET"}), Converted());
    {
        // The block closes both databases before the second run works in the same folder.
        Database sales(data + "SALES");
        ASSERT_NE(nullptr, sales.h);
        EXPECT_EQ(3u, COUNT_RECORDS(sales.h));
        EXPECT_EQ(3u, COUNT_CONTACTS(sales.h));
        Database secret(data + "SECRET");
        ASSERT_NE(nullptr, secret.h);
        EXPECT_EQ(3u, COUNT_RECORDS(secret.h));
        EXPECT_EQ(cvndb::kDbFullAccess, CHECK_DBPASSWORD(secret.h, "Secret"));
        EXPECT_EQ(cvndb::kDbRefused, CHECK_DBPASSWORD(secret.h, "wrong"));
    }

    // Esc typed ahead would cancel the conversion: it comes once the dialog is back.
    const Result again =
        Run("key Enter Ctrl+Y\ntype +..\\old\nkey Enter Tab Enter Ctrl+S\ndump done\nkey Enter\nkey Esc\n");
    ASSERT_EQ(conv::kExitDone, again.code) << again.errors;
    // SALES was taken, so the second conversion went to SALES1 and the first one's files stayed.
    EXPECT_EQ((std::vector<std::string>{"SALES", "SALES1", "SECRET"}), Converted());
    Database next(data + "SALES1");
    ASSERT_NE(nullptr, next.h);
    EXPECT_EQ(3u, COUNT_RECORDS(next.h));
}

// The test build whose store fails its writes after ZCONVERT_WRITE_BUDGET
// bytes, as a destination that fills: each database of the batch says it
// was not converted and why when it fails, the report after the batch
// says it again, and none of them is left in part.
TEST_F(Zconvert, ABatchOntoAFillingDiskLeavesNoDatabaseInPartAndSaysWhy) {
    // The budgets make the store fail at its very first write, or later on in a database. Each run
    // is a new process with the full budget, and the check at the end of the loop shows that the
    // next one starts with an empty folder.
    for (const char* budget : {"0", "3000", "20000"}) {
        SCOPED_TRACE(budget);
        EnvFor b("ZCONVERT_WRITE_BUDGET", budget);
        const Result r = RunTestBuildBatch(
            "dump failed1\nkey Enter\ndump failed2\nkey Enter\ndump report1\nkey Enter\ndump report2\nkey Enter\n"
            "dump back\nkey Esc\n");
        ASSERT_EQ(conv::kExitDone, r.code) << r.errors;
        const auto& s = r.screens;
        EXPECT_TRUE(s.at("failed1").shows("SALES not converted: ")) << s.at("failed1").row(11);
        EXPECT_TRUE(s.at("failed2").shows("SECRET not converted: ")) << s.at("failed2").row(11);
        for (const char* report : {"report1", "report2"}) {
            EXPECT_TRUE(s.at(report).shows("not converted:")) << report;
            EXPECT_TRUE(s.at(report).shows("Nothing of it was kept.")) << report;
        }
        EXPECT_TRUE(s.at("report1").shows("SALES not converted:"));
        EXPECT_TRUE(s.at("report2").shows("SECRET not converted:"));
        EXPECT_TRUE(s.at("back").shows("DATABASE SELECTION"));
        EXPECT_EQ(std::vector<std::string>{}, DataFiles());
    }
    // With room the same batch converts whole.
    const Result r =
        RunTestBuildBatch("dump report1\nkey Enter\ndump report2\nkey Enter\ndump back\nkey Esc\n");
    // The budget variable went away with the last turn of the loop, so this run of the same test
    // build writes without a limit. It shows that the failures came from the budget and not from
    // the script or the databases.
    ASSERT_EQ(conv::kExitDone, r.code) << r.errors;
    EXPECT_EQ((std::vector<std::string>{"SALES", "SECRET"}), Converted());
}

// The test build on a volume with 1,000 bytes free: the first database is
// refused before anything is written, the report says how short of room
// the volume is, and the batch stops.
TEST_F(Zconvert, ABatchOntoAVolumeWithoutRoomIsRefusedBeforeItWrites) {
    EnvFor room("ZCONVERT_FREE_SPACE", "1000");
    // One key answers the refusal and the reports follow at once: SECRET is not tried, unlike in
    // the test above, where each database shows its own failure.
    const Result r = RunTestBuildBatch(
        "dump refused\nkey Enter\ndump report1\nkey Enter\ndump report2\nkey Enter\ndump back\nkey Esc\n");
    ASSERT_EQ(conv::kExitDone, r.code) << r.errors;
    const auto& s = r.screens;
    EXPECT_TRUE(s.at("refused").shows("Not enough disk space to convert it")) << s.at("refused").row(11);
    EXPECT_TRUE(s.at("report1").shows("SALES not converted:"));
    EXPECT_TRUE(s.at("report1").shows("Not enough disk space to convert it"));
    // The bytes needed and the rest of the line depend on the database and the volume, so just the
    // fixed part between them is compared.
    EXPECT_TRUE(s.at("report1").shows(" bytes, 1,000 free (")) << s.at("report1").row(12);
    EXPECT_TRUE(s.at("report2").shows("SECRET not converted:"));
    EXPECT_TRUE(s.at("report2").shows("the batch stopped before it"));
    EXPECT_TRUE(s.at("back").shows("DATABASE SELECTION"));
    EXPECT_EQ(std::vector<std::string>{}, DataFiles());
}

TEST_F(Zconvert, StartUpCases) {
    // A copy of the program in a folder of its own, for a run that finds
    // no installation anywhere.
    const std::string lonely = inst.root() + "\\lonely\\";
    const std::string empty = inst.root() + "\\empty\\";
    CreateDirectoryA(lonely.c_str(), nullptr);
    CreateDirectoryA(empty.c_str(), nullptr);
    // The copy needs its DLLs beside it to start. The contact program is not copied, so this
    // folder does not count as an installation.
    for (const auto& e : fs::directory_iterator(bin)) {
        const std::string name = Upper(e.path().filename().string());
        if (name == "ZCONVERT.EXE" || Upper(e.path().extension().string()) == ".DLL")
            CopyFileA(e.path().string().c_str(), (lonely + e.path().filename().string()).c_str(), FALSE);
    }
    const std::string reading = "Can't read configuration, I don't know where to put databases";
    const std::string illegal = "Illegal path in configuration, I don't know where to put databases";
    // One start of the converter. An empty title means that the run has to end before it draws a
    // screen, and the checks of the screen are then skipped; errors is the whole error stream,
    // compared exactly.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string args;
        const char* flags;
        int code;
        std::string errors;
        std::string title;  // the banner's attribute, when the screen is drawn
        std::string shown;  // a text of the first screen after the title
    } cases[] = {
        {"/? writes the options and ends before the screen", [] {}, "/C /? /B", nullptr, conv::kExitDone,
         conv::kOptionHelp, "", ""},
        {"no installation", [] {}, "", nullptr, conv::kExitNotStarted, "Can't find corvane directory\n", "", ""},
        {"the command line over CVN6FLAGS", [] {}, "/C", "/B", conv::kExitDone, "", "1F", "DATABASE SELECTION"},
        {"options in small letters", [] {}, "/b", "/C", conv::kExitDone, "", "70", "DATABASE SELECTION"},
        {"/M alone takes black and white", [] {}, "/M", nullptr, conv::kExitDone, "", "70", "DATABASE SELECTION"},
        {"/M with /C keeps colour", [] {}, "/M/C", nullptr, conv::kExitDone, "", "1F", "DATABASE SELECTION"},
        {"other letters and text are ignored", [] {}, "/X nonsense", nullptr, conv::kExitDone, "", "1F",
         "DATABASE SELECTION"},
        {"CORVANE.SET of 1,451 bytes", [&] { Settings("+..\\shared\\DATA\\", 1451); }, "", nullptr,
         conv::kExitNotStarted, "", "1F", reading},
        {"CORVANE.SET of 2,000 bytes", [&] { Settings("+..\\shared\\DATA\\", 2000); }, "", nullptr, conv::kExitDone,
         "", "1F", "Converted databases placed in: "},
        {"a database directory that is not there", [&] { Settings("+..\\nowhere\\"); }, "", nullptr,
         conv::kExitNotStarted, "", "1F", illegal},
        {"the root of a drive", [&] { Settings("C:\\"); }, "", nullptr, conv::kExitDone, "", "1F",
         "Converted databases placed in: C:\\     "},
        {"a store key the stores refuse",
         [&] { inst.SetProfile("Contact Manager", "sStoreKey", "0123456789ABCDEF"); }, "", nullptr,
         conv::kExitNotStarted, "", "1F", "The store key sStoreKey is longer than 15 characters"},
    };
    // One script serves every case. A start that is refused ends before it has used all the keys,
    // which does no harm; only waiting for input after the last key is an error.
    const std::string script = "clock 1990-01-01 09:00\nkey Enter\ndump first\nkey Enter\nkey Esc\n";
    for (const Case& k : cases) {
        // The cases share one installation, so the settings file and the store key are put back
        // before each setUp; otherwise the change of one case would reach those after it.
        Settings("+..\\shared\\DATA\\");
        inst.SetProfile("Contact Manager", "sStoreKey", "");
        k.setUp();
        // The case is picked by its description, so the text here and in the table have to change
        // together. It closes all three places of the search: an empty current directory, a
        // program folder without the contact program, and a PATH of system folders.
        const bool nowhere = std::string(k.what) == "no installation";
        std::unique_ptr<EnvFor> path;
        if (nowhere) path = std::make_unique<EnvFor>("PATH", "C:\\windows\\system32;C:\\windows");
        const Result r = Run(script, k.args, k.flags, nowhere ? empty : "", nowhere ? lonely + "ZCONVERT.EXE" : "");
        // PATH is put back before the next case, which has to run under the usual one.
        path.reset();
        EXPECT_EQ(k.code, r.code) << k.what;
        EXPECT_EQ(k.errors, r.errors) << k.what;
        if (k.title.empty()) {
            EXPECT_TRUE(r.screens.empty()) << k.what;  // the screen was never touched
            continue;
        }
        ASSERT_TRUE(r.screens.count("first")) << k.what;
        const Screen& first = r.screens.at("first");
        EXPECT_EQ(k.title, first.attr(0, 10)) << k.what;
        EXPECT_TRUE(first.shows(k.shown)) << k.what;
        // A start that is refused after the screen was drawn also has to leave the screen as a
        // normal end does.
        EXPECT_EQ("0 23 underline", r.screens.at("end").cursor) << k.what;
        EXPECT_TRUE(Converted().empty()) << k.what;
    }
}

TEST_F(Zconvert, BrowsingIntoAFolderBackByDotDotToAnotherDriveAndCancel) {
    // Enter on ".." climbs from the program folder to the root of the installation, two steps down
    // the list pick "old", and ".." leads back. Esc after moving in the list has to leave the
    // dialog as it was. Ctrl+End goes to the list's last entry, a drive.
    const Result r = Run(R"(key Enter Ctrl+B
dump program
key Enter Ctrl+B
dump root
key Down Down Enter
dump old
key Ctrl+B Enter
dump back
key Ctrl+B Down Esc
dump cancelled
key Ctrl+B Ctrl+End Enter
dump drive
key Ctrl+B
dump at the root
key Esc Esc
)");
    ASSERT_EQ(conv::kExitDone, r.code) << r.errors;
    const auto& s = r.screens;
    // Lines of the browse list: the first at row 10, its text from column 28.
    EXPECT_EQ("..          ", s.at("program").cells(10, 28, 12));
    const Screen& root = s.at("root");
    // The folders come in order of name after "..", and the drives follow them. Just the first six
    // lines are compared, as the drives after C: depend on the system.
    const char* const entries[] = {"..", "local", "old", "program", "shared", "C:"};
    for (int i = 0; i < 6; ++i) {
        std::string e = entries[i];
        e.resize(12, ' ');
        EXPECT_EQ(e, root.cells(10 + i, 28, 12)) << i;
    }
    EXPECT_EQ(" SALES         ", s.at("old").cells(9, 10, 15));
    EXPECT_EQ(Field(Upper(inst.root() + "\\old\\")), s.at("old").cells(7, 15, 40));
    EXPECT_EQ(std::string(15, ' '), s.at("back").cells(9, 10, 15));
    EXPECT_EQ(Field(Upper(inst.root() + "\\")), s.at("back").cells(7, 15, 40));
    EXPECT_EQ(s.at("back").rows, s.at("cancelled").rows);
    // The last drive in the list is Z:, which Wine maps by default; its root has no folder above
    // it, so the next list must not start with "..".
    EXPECT_EQ(Field("Z:\\"), s.at("drive").cells(7, 15, 40));
    EXPECT_NE("..", s.at("at the root").cells(10, 28, 2));
}
