// ConvMain from start to end on a script, on this system's file system
// (natively under the sanitizers too): a session that converts a batch, and
// the runs that cannot start.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/installset.h"
#include "conv_fixture.h"
#include "dbconvert/paths.h"
#include "dbconvert/startup.h"
#include "dbconvert/tui/script.h"
#include "screens.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the program's surroundings: it feeds ConvMain the scripted screen and notes what
// was asked of it, so a test can check the error text, whether a screen was opened and whether the
// handlers went in.
class ScriptHost final : public conv::ConvHost {
public:
    // The check is EXPECT because ASSERT returns from the function, which a constructor does not
    // allow.
    ScriptHost(const std::string& script, const std::string& logPath) : log(logPath) {
        std::string error;
        backend = tui::ScriptBackend::Parse(script, &log, error);
        EXPECT_TRUE(backend) << error;
    }
    void writeError(const std::string& text) override { errors += text; }
    tui::TuiBackend* openScreen() override {
        opened = true;
        // The host keeps ownership, so it must outlive the run.
        return backend.get();
    }
    void installHandlers() override { handlers = true; }
    bool readStoreKey(std::string& k) override {
        k = key;
        // 15 characters pass and 16 are refused. The key is handed over either way; the return
        // value is what tells them apart.
        return k.size() <= 15;
    }

    // Declared before backend, which holds a pointer to it and so has to be destroyed first.
    tui::ScreenLog log;
    std::unique_ptr<tui::ScriptBackend> backend;
    std::string errors, key;
    bool opened = false, handlers = false;
};

class StartUp : public ::testing::Test {
protected:
    StartUp() {
        // This file marks the program folder; the last test removes it to make the search fail.
        convtest::Touch(program + conv::kInstallationProgram);
        // A leading + stands for the program folder, so this path leads to DATA beside it.
        Settings(std::string("+..") + sep + "DATA" + sep);
        fs::create_directory(dir.path("DATA"));
        oldfix::Database d;
        EXPECT_TRUE(oldfix::KindDatabase("sample", d));
        EXPECT_TRUE(oldfix::WriteDatabase(dir.folder("old") + sep + "SALES", d));
        // Run passes the bare name ZCONVERT, with no folder in it, so the program folder is made
        // the current one.
        fs::current_path(program);
    }
    ~StartUp() override { fs::current_path(start); }

    // The encoded record is cut or padded with zeros to size, which is how a test gets a settings
    // file that is too short.
    void Settings(const std::string& databaseDir, size_t size = installset::Layout::kSize) {
        installset::Record r;
        ASSERT_TRUE(installset::Encode({databaseDir}, r));
        std::vector<uint8_t> bytes(r.begin(), r.end());
        bytes.resize(size, 0);
        convtest::WriteFile(program + installset::kFileName, bytes);
    }
    int Run(ScriptHost& host, std::vector<std::string> args = {"ZCONVERT"}) {
        recmgr::RecMgr rm;
        return conv::ConvMain(host, *system, rm, args);
    }

    convtest::Scratch dir;
    std::unique_ptr<conv::ConvFs> system = conv::ConvSystemFs();
    const char sep = system->separator();
    const std::string program = dir.folder("program") + sep;
    // Initialised before the constructor's body changes the current folder, so it holds the one to
    // go back to.
    const fs::path start = fs::current_path();
};

}  // namespace

TEST_F(StartUp, ASessionFromTheTitleToTheEndConvertsItsBatch) {
    // Ctrl+Y clears the path field before the new path is typed. Tab Enter adds SALES, Ctrl+S
    // converts it, Enter closes the report and Esc ends the session from the selection dialog.
    const std::string script =
        std::string("key Enter Ctrl+Y\ntype +..") + sep + "old\nkey Enter Tab Enter Ctrl+S\ndump report\nkey Enter\ndump back\nkey Esc\n";
    ScriptHost host(script, dir.path("screens.txt"));
    EXPECT_EQ(conv::kExitDone, Run(host));
    EXPECT_EQ("", host.errors);
    EXPECT_TRUE(host.handlers);
    EXPECT_TRUE(convtest::Exists(dir.path("DATA") + sep + "SALES.CVN"));
    const auto screens = convtest::ReadScreens(dir.path("screens.txt"));
    // After the batch, what became of its database.
    EXPECT_TRUE(screens.at("report").shows("SALES converted to SALES"));
    EXPECT_TRUE(screens.at("report").shows("3 records"));
    EXPECT_TRUE(screens.at("back").shows("DATABASE SELECTION"));
    // Built untidied, as the settings give it, and in capitals where the system ignores case, to
    // match what the screen shows.
    std::string dest = program + ".." + sep + "DATA" + sep;
    if (system->ignoresCase())
        for (char& ch : dest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Tidied ("PROGRAM\..\" goes) and, when too long for the 80 columns,
    // shown with its end.
    const std::string shown = conv::PathForDisplay(dest, 80 - 1 - 31);
    EXPECT_EQ(shown.find(".." + std::string(1, sep) + "DATA"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 5), "DATA" + std::string(1, sep));
    // The opening blank and the 31 characters after it leave 48 of the 80 columns for the path,
    // the same limit as given to PathForDisplay above.
    std::string status = " Converted databases placed in: " + shown;
    ASSERT_LE(status.size(), 80u);
    status.resize(80, ' ');
    EXPECT_EQ(status, screens.at("back").row(24));
}

TEST_F(StartUp, RunsThatCannotStartEndWithAMessageAndANonzeroCode) {
    struct Case {
        const char* what;
        size_t setSize;
        std::string key;
        std::string box;
    } cases[] = {
        {"a short CORVANE.SET", 1451, "", "Can't read configuration, I don't know where to put databases"},
        {"a refused store key", installset::Layout::kSize, "0123456789ABCDEF",
         "The store key sStoreKey is longer than 15 characters"},
    };
    // Each round rewrites the settings, so the second case has a file of full length and fails on
    // its 16-character key alone.
    for (const Case& k : cases) {
        Settings(std::string("+..") + sep + "DATA" + sep, k.setSize);
        ScriptHost host("key Enter\ndump box\nkey Enter\n", dir.path("screens.txt"));
        host.key = k.key;
        EXPECT_EQ(conv::kExitNotStarted, Run(host)) << k.what;
        EXPECT_TRUE(convtest::ReadScreens(dir.path("screens.txt")).at("box").shows(k.box)) << k.what;
        EXPECT_FALSE(convtest::Exists(dir.path("DATA") + sep + "SALES.CVN")) << k.what;
    }

    {
        // The script is empty because help is written as plain text and must end the run before
        // any screen opens.
        ScriptHost help("", dir.path("screens.txt"));
        EXPECT_EQ(conv::kExitDone, Run(help, {"ZCONVERT", "/?"}));
        EXPECT_EQ(conv::kOptionHelp, help.errors);
        EXPECT_FALSE(help.opened);
    }
    // Comes last, since no run can find the program folder after it.
    fs::remove(program + conv::kInstallationProgram);
    ScriptHost nowhere("", dir.path("screens.txt"));
    EXPECT_EQ(conv::kExitNotStarted, Run(nowhere, {dir.path("elsewhere") + sep + "ZCONVERT"}));
    EXPECT_EQ("Can't find corvane directory\n", nowhere.errors);
    EXPECT_FALSE(nowhere.opened);
}
