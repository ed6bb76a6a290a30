// The sample macro as the code view reads it, and its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/env.h"
#include "macro/engine/macfile.h"
#include "macro/frame/logic/linetext.h"
#include "platform/zmi.h"
#include "tools/mksample/samplemacro.h"

namespace {

// A macro environment whose catalogue holds just the macro manager's own module, served by
// functions linked into the test. env points at the catalogue beside it, so the object must stay
// where it was built; a copy would still point at the first one's catalogue.
struct OwnModule {
    MacroCatalogue catalogue;
    MacroEnv env;
    OwnModule() {
        catalogue.add_library("zmi_macro.dll", nullptr,
                              std::make_unique<ZmiProcLibrary>(ZmiEntryPoints{
                                  CvnNoModules, CvnModuleInfo, CvnObjectInfo, CvnVariableInfo, CvnFunctionDesc,
                                  CvnFunctionId, CvnFunctionParams}));
        env.catalogue = &catalogue;
    }
};

// Renders each line through a buffer of its own. The text is copied into the string before the
// buffer is destroyed.
std::vector<std::string> Texts(MacroDocument& doc) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < doc.line_count(); ++i) {
        HMEMBUF buf = CREATEMEMBUF();
        zmacro::MacPutLine(buf, doc, static_cast<int>(i));
        texts.push_back(MEMBUFTEXT(buf));
        DESTROYMEMBUF(buf);
    }
    return texts;
}

// The same table is checked twice, on the macro as built and as read back from its file, so a loss
// in saving or loading shows up.
TEST(SampleMacro, ReadsAsStatementsAndSurvivesItsFile) {
    OwnModule own;
    MacroDocument doc(own.env);
    ASSERT_TRUE(mksample::BuildSampleMacro(doc));
    const std::vector<std::string> want = {
        "* Greets the user and counts to three",
        "Name := Upper([User])",
        "Count := 0",
        "Count := Count + 1",
        "If (Count < 3) Goto {Again}",
        "",
        "Shout ?= Length(Name) > 8",
        "If (Shout) Begin ",
        "MessageBox(\"Sample\", \"Hello, \" + Name)",
        "End",
        "Repeat (2) Gosub {Ring}",
        "Stop",
        "Beep()",
        "Pause",
        "Return",
    };
    EXPECT_EQ(Texts(doc), want);

    // A fixed name can be left over from a broken run, and the writer refuses existing files, so
    // it is removed first.
    const std::string path = (std::filesystem::temp_directory_path() / "mksample_macro_test.MAC").string();
    std::remove(path.c_str());
    std::string message;
    ASSERT_TRUE(mksample::WriteSampleMacro(own.env, path, &message)) << message;
    MacroDocument read(own.env);
    ASSERT_TRUE(MacDocReadFile(read, path));
    EXPECT_EQ(Texts(read), want);
    EXPECT_EQ(read.description, "Sample macro");
    EXPECT_FALSE(mksample::WriteSampleMacro(own.env, path, &message));   // never over a file
    std::remove(path.c_str());

    // An empty catalogue has none of the functions the sample calls, so building must fail.
    MacroCatalogue none;
    MacroEnv bare;
    bare.catalogue = &none;
    MacroDocument empty(bare);
    EXPECT_FALSE(mksample::BuildSampleMacro(empty));
}

}  // namespace
