// The module catalogue from the libraries of the program directory, under
// Wine: zmi_macro.dll by its name and ordinals, never a library of the
// current folder, never one without CvnNoModules; and a macro file written
// here that the native tests read back byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"
#include "macro/loader/moduleloader.h"
#include "platform/cvnmsg.h"

using namespace mtest;

namespace {

// Loads real module libraries into a catalogue and checks what it then holds, and uses that
// catalogue to read and write macro files. Loaded ties a catalogue to an environment and frees the
// libraries at the end of each scope. fixture_document looks its modules up by service name, so
// both the program's libraries and the stray one must be loaded before it is called. The same
// stored macro file serves two tests: one decodes it with a module missing, the other writes it
// anew and compares the bytes.
std::string testmods(const char* variant) { return std::string(MACRO_TESTMODS) + "/" + variant; }

Bytes read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // The empty braces stand for the end-of-stream iterator. A file that cannot be opened gives no
    // bytes, so a comparison with real content fails.
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

int CALLBACK record_box(const CvnMsgShown* shown, void* data) {
    // The data pointer is the vector given to CvnMsgSetScript, which therefore has to live as long
    // as the script is installed.
    static_cast<std::vector<std::string>*>(data)->push_back(shown->text);
    return IDOK;
}

struct Loaded {
    MacroCatalogue cat;
    MacroEnv env;
    Loaded() {
        env.catalogue = &cat;
        // The text goes through a format of its own, so a percent sign in it is not taken for a
        // format directive.
        env.report = [](const std::string& t) { _OOPS("%s", t.c_str()); };
    }
    ~Loaded() { MacroFreeModules(cat); }
};

// A macro with entries in every table: [Today] and [Card], the object type
// STRAYCARD through a variable, labels, and lines of every kind.
void fixture_document(MacroDocument& doc, const MacroCatalogue& cat) {
    doc.description = "Written under Wine";
    doc.help_line = "Every table and line kind";
    doc.password = "open";
    const uint16_t own = cat.module_by_service("CVNMACRO"), stray = cat.module_by_service("STRAY");
    // The tables are filled before the lines, because the lines refer to variables, modules and
    // labels by the indices answered here.
    int16_t text_var = MacVarAdd(doc, {mtype::kString, "Name"});
    int16_t num = MacVarAdd(doc, {mtype::kNumber, "Count"});
    MacVarAdd(doc, {cat.type_code("STRAYCARD"), "Card"});
    int16_t today = MacRefAddSysVar(doc, cat.variable_by_number(own, 900), 0);
    int16_t card = MacRefAddSysVar(doc, cat.variable_by_number(stray, 101), 0);
    int16_t mo = MacRefAddModule(doc, own, 0), ms = MacRefAddModule(doc, stray, 0);
    int16_t top = MacLabelAdd(doc, {1, "Top"});
    MacLabelAdd(doc, {6, "Done"});
    const Bytes lines[] = {
        line('!', {'s', 't', 'a', 'r', 't', 0}),
        line('@', expr(text_var, {call(':', 9012, mo, {expr(0, {text(':', "abcdef")}), expr(0, {number(':', 3)}),
                                                      expr(0, {number(':', 2)})})})),
        line('@', expr(num, {call(':', 2, ms, {}), number('+', 1.5), var('*', num)})),
        line('?', condition(0, '>', expr(0, {var(':', today)}), expr(0, {day(':', 726467)}))),
        line('>', branch('!', '#', 0, expr(0, {number(':', 3)}))),
        line('@', expr(0, {call(':', 1, ms, {expr(0, {var(':', card)}), empty()})})),
        line('.'),
        line('>', branch('>', '?', top, condition(0, '<', expr(0, {var(':', num)}), expr(0, {number(':', 10)})))),
        line(' '),
        line('*'),
    };
    for (const Bytes& l : lines) ASSERT_GE(add_line(doc, l), 0);
}

}  // namespace

TEST(ModuleLoader, ZmiMacroComesFromTheProgramDirectoryByNameAndOrdinals) {
    Loaded l;
    ASSERT_EQ(1, MacroLoadModules(l.cat));
    ASSERT_GE(l.cat.library_count(), 1u);
    const uint16_t own = l.cat.own_module();
    ASSERT_NE(0, own);
    CatModule m;
    ASSERT_EQ(1, l.cat.module(own, &m));
    EXPECT_EQ("CVNMACRO", m.service);
    EXPECT_EQ("ZMACRO.EXE", m.program_file);
    EXPECT_EQ(0u, m.program);
    const CatLibrary* lib;
    ASSERT_EQ(1, l.cat.library(m.library, &lib));
    EXPECT_NE(std::string::npos, lib->file.find("zmi_macro.dll"));
    // The nine built-in types are declared, so their names resolve.
    for (int s = 0; s < mtype::kBuiltinCount; ++s) EXPECT_TRUE(l.cat.builtin(s).declared) << s;
    EXPECT_EQ(mtype::kCurrency, l.cat.type_code("Currency"));
    CatVariable v;
    ASSERT_EQ(1, l.cat.variable(l.cat.stack_variable(), &v));
    EXPECT_EQ(990u, v.number);
    ASSERT_EQ(1, l.cat.variable(l.cat.scratch_variable(), &v));
    EXPECT_EQ(991u, v.number);
    CatFunction f;
    std::vector<CatParameter> params;
    // Function 9012 is the one fixture_document calls with a text and two numbers, which agrees
    // with the three parameters checked below.
    ASSERT_EQ(1, MacCatFunctionParams(l.cat, own, 9012, &f, &params));
    EXPECT_EQ("Mid", f.name);
    ASSERT_EQ(3u, params.size());
    EXPECT_EQ(mtype::kString, params[0].code);
    EXPECT_EQ(mtype::kNumber, params[2].code);
    ASSERT_EQ(1, MacCatFunctionAt(l.cat, own, 0, &f));
    EXPECT_EQ(9000u, f.key);
}

TEST(ModuleLoader, ALibraryOnlyInTheCurrentFolderIsNotLoaded) {
    char was[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, was);
    ASSERT_TRUE(SetCurrentDirectoryA(testmods("stray").c_str()));
    // A control for the test: loading by bare name does find the library here, so its absence from
    // the catalogue below comes from how the catalogue loads and not from a wrong folder.
    HMODULE by_name = LoadLibraryA("zmi_stray.dll");
    EXPECT_NE(nullptr, by_name);   // the search path would find it here
    if (by_name) FreeLibrary(by_name);
    {
        // The inner scope frees this catalogue before the second one is filled.
        Loaded l;
        MacroLoadModules(l.cat);
        EXPECT_NE(0, l.cat.own_module());
        EXPECT_EQ(0, l.cat.module_by_service("STRAY"));
    }
    SetCurrentDirectoryA(was);
    Loaded l;
    // The same library is accepted when its folder is named, so nothing in the library itself kept
    // it out before.
    EXPECT_EQ(1, MacroLoadModulesFrom(l.cat, testmods("stray")));
    EXPECT_NE(0, l.cat.module_by_service("STRAY"));
}

TEST(ModuleLoader, ALibraryWithoutCvnNoModulesIsSkipped) {
    Loaded l;
    EXPECT_EQ(0, MacroLoadModulesFrom(l.cat, testmods("nocount")));
    // The answer alone would not show leftovers, so the tables are checked to be empty as well.
    EXPECT_EQ(0u, l.cat.library_count());
    EXPECT_EQ(0u, l.cat.module_count());
}

TEST(ModuleLoader, AMissingModuleIsNamedThroughTheMessageBox) {
    // Declared before Loaded, so it outlives the environment whose reports end up in it.
    std::vector<std::string> shown;
    CvnMsgSetScript(record_box, &shown);
    Loaded l;
    MacroLoadModules(l.cat);   // no STRAY
    MacroDocument doc(l.env);
    const Bytes file = read_all(std::string(MACRO_FIXTURES) + "/wine_written.MAC");
    EXPECT_EQ(0, MacFileDecode(doc, file.data(), file.size()));
    // Removed before the assertions, since a failing ASSERT leaves the test and would keep a
    // script that points to a destroyed vector.
    CvnMsgSetScript(nullptr, nullptr);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Missing macro module 'STRAY'", shown[0]);
}

TEST(ModuleLoader, AFileWrittenHereIsTheCommittedFixture) {
    Loaded l;
    MacroLoadModules(l.cat);
    // Added to the catalogue that already holds the program's libraries, because the document uses
    // modules from both.
    ASSERT_EQ(1, MacroLoadModulesFrom(l.cat, testmods("stray")));
    MacroDocument doc(l.env);
    fixture_document(doc, l.cat);
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    const std::string path = std::string(temp) + "wine_written.MAC";
    ASSERT_EQ(1, MacDocWriteFile(doc, path));
    const Bytes written = read_all(path);
    const Bytes fixture = read_all(std::string(MACRO_FIXTURES) + "/wine_written.MAC");
    // Compared as hex text so that a failure shows readable bytes.
    EXPECT_EQ(hex(fixture), hex(written)) << "written to " << path;
    MacroDocument read(l.env);
    // Reading the file into a fresh document and encoding it again must give the same bytes, which
    // shows that nothing is lost or reordered on the way in.
    ASSERT_EQ(1, MacDocReadFile(read, path));
    Bytes again;
    ASSERT_EQ(1, MacFileEncode(read, &again));
    EXPECT_EQ(written, again);
    // Deleted only when it matches; otherwise the file stays at the path named in the failure
    // message for comparison.
    if (written == fixture) DeleteFileA(path.c_str());
}
