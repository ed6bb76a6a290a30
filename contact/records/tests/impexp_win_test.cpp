// The import and export drivers' host in this process over stand-in
// drivers copied into the program folder for each test (and removed after):
//   zie_tst1  "Test import one"   imports          takes over
//   zie_tst2  "A test both ways"  imports, exports declines
//   zie_tst3  "Export test"       exports          takes over
//   zie_noin  no CvnImpExpInfo
// plus zie_tst1 copied as zie_toolong.dll (a name no driver has) and as
// x.dll in the program folder's parent. A driver records each block it gets.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "common/talk.h"
#include "contact/automation/logic/impexp.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/impexphost.h"
#include "contact/records/impexpres.h"
#include "platform/cvntools.h"
#include "platform/zie.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using namespace cardfixture;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ImpExpWin : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        char folder[MAX_PATH] = "";
        ASSERT_TRUE(GETCVNPROGRAMPATH(folder, sizeof folder));
        prog_ = std::string(folder) + "\\";
        Clean();
        for (const char* d : {"zie_tst1", "zie_tst2", "zie_tst3", "zie_noin"})
            ASSERT_TRUE(CopyFileA(Built(d).c_str(), (Prog() + d + ".dll").c_str(), FALSE)) << d;
        ASSERT_TRUE(CopyFileA(Built("zie_tst1").c_str(), (Prog() + "zie_toolong.dll").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(Built("zie_tst1").c_str(), (Prog() + "..\\x.dll").c_str(), FALSE));
    }
    void TearDown() override {
        CardsFixture::TearDown();
        Clean();
    }
    // Every file the tests leave in and beside the program folder.
    void Clean() {
        for (const char* pattern : {"zie_*.dll", "zie_*.imp", "zie_*.exp", "zie_*.ld", "zie_*.new"}) {
            WIN32_FIND_DATAA f;
            HANDLE h = FindFirstFileA((Prog() + pattern).c_str(), &f);
            if (h == INVALID_HANDLE_VALUE) continue;
            do DeleteFileA((Prog() + f.cFileName).c_str());
            while (FindNextFileA(h, &f));
            FindClose(h);
        }
        for (const char* f : {"..\\x.dll", "..\\x.ld", "..\\x.imp"}) DeleteFileA((Prog() + f).c_str());
    }
    static std::string Built(const std::string& d) { return std::string(TEST_DRIVER_DIR) + "/" + d + ".dll"; }
    std::string Prog() const { return prog_; }
    std::string prog_;
    // The block a driver got (.imp or .exp), without the owner after it.
    std::vector<uint8_t> Got(const std::string& d, const char* ext, HWND* owner = nullptr) {
        std::vector<uint8_t> b = ReadAll(Prog() + d + ext);
        if (b.size() != 3166 + 8) return {};
        if (owner) {
            uint64_t wire = 0;
            std::memcpy(&wire, b.data() + 3166, 8);
            *owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(wire));
        }
        b.resize(3166);
        return b;
    }
    bool Called(const std::string& d) { return Exists(Prog() + d + ".imp") || Exists(Prog() + d + ".exp"); }
    HMODULE Loaded(const std::string& d) { return GetModuleHandleA((Prog() + d + ".dll").c_str()); }

    // The block from the card's header at the offsets drivers read, by hand.
    std::vector<uint8_t> Expected(HWND card) {
        std::vector<uint8_t> b(3166, 0);
        const cvndb::DbHeader* h = CardLockHeader(card);
        auto text = [&](size_t at, const char* s, size_t width) {
            std::memcpy(b.data() + at, s, std::min(strnlen(s, width), width - 1));
        };
        text(0, h->path, 145);
        text(145, h->description, 41);
        b[186] = h->config.level;
        const int dates[] = {17, 18, 19, 20, 54, 55, 56, 57, 72, 73, 74, 75};
        for (int f = 0; f < 76; ++f) {
            b[188 + 23 * f] = std::count(std::begin(dates), std::end(dates), f) ? 1 : 0;
            text(190 + 23 * f, h->config.fields[f].name, 21);
        }
        for (int i = 0; i < 22; ++i) text(1936 + 31 * i, h->config.composed[i], 31);
        for (int n = 0; n < 10; ++n) text(2618 + 21 * n, h->config.notepads[n].name, 21);
        const uint16_t contexts[] = {8200, 8201, 8202, 8205, 8203, 8204};
        for (int i = 0; i < 6; ++i) b[3154 + 2 * i] = contexts[i] & 0xFF, b[3155 + 2 * i] = contexts[i] >> 8;
        CardUnlockHeader(card);
        EXPECT_NE(b[0], 0);
        return b;
    }
    static void Put(std::vector<uint8_t>& b, size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }

    // What a driver does when it is done: suite message code 4 with its module.
    void AskToFree(HMODULE driver) {
        const uint64_t v = reinterpret_cast<uintptr_t>(driver);
        uint8_t rec[suitemsg::FreeLibraryRecord::kSize];
        codec::put<suitemsg::FreeLibraryRecord::ModuleLow>(rec, static_cast<uint32_t>(v));
        codec::put<suitemsg::FreeLibraryRecord::ModuleHigh>(rec, static_cast<uint32_t>(v >> 32));
        suitemsg::Send(frame_, suitemsg::kFreeLibrary, rec, sizeof rec);
    }
};

std::vector<std::string> ListOf(HWND list) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = "";
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

// The list holds the drivers of the direction in description order, the
// name given stays selected, and OK waits for a selection.
TEST_F(ImpExpWin, TheListFollowsTheCapabilityBits) {
    Start();
    struct Case {
        uint16_t direction;
        std::string name;
        std::vector<std::string> listed;
        std::string selected;
    } cases[] = {
        {zie::kImports, "zie_tst1", {"A test both ways (zie_tst2)", "Test import one (zie_tst1)"}, "Test import one (zie_tst1)"},
        {zie::kExports, "", {"A test both ways (zie_tst2)", "Export test (zie_tst3)"}, ""},
        {zie::kExports, "zie_tst2", {"A test both ways (zie_tst2)", "Export test (zie_tst3)"}, "A test both ways (zie_tst2)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> listed;
        std::string selected;
        bool okEnabled = false;
        testsupport::DialogDriver dd;
        dd.Expect("Pick", [&](testsupport::DialogControl& d) {
            HWND list = d.Item(IDC_IE_LIST);
            listed = ListOf(list);
            const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (at != LB_ERR) selected = listed[static_cast<size_t>(at)];
            okEnabled = IsWindowEnabled(d.Item(IDOK)) != FALSE;
            d.Click(IDCANCEL);
        });
        std::string name = c.name;
        EXPECT_FALSE(ImpExpChooseDriver(frame_, "Pick", &name, c.direction));
        EXPECT_EQ(listed, c.listed) << c.direction;
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(okEnabled, !c.selected.empty());
        EXPECT_EQ(name, c.name);  // Cancel keeps it
    }
    EXPECT_FALSE(Called("zie_tst1"));  // listing asks for descriptions only
    EXPECT_FALSE(Exists(Prog() + "zie_toolong.ld"));
}

// File > Import data with zie_tst1: the block with both ask marks and the
// frame as owner; the driver stays loaded until it asks to be freed.
// File > Export data with zie_tst2: no marks, and a driver that declines is
// freed at once.
TEST_F(ImpExpWin, TheMenuCommandsHandTheCardsBlockToTheChosenDriver) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    {
        testsupport::DialogDriver dd;
        dd.Expect("Select import type", [](testsupport::DialogControl& d) {
            d.SelectString(IDC_IE_LIST, "Test import one (zie_tst1)");
            d.Click(IDOK);
        });
        SendMessageA(frame_, WM_COMMAND, CMD_IMPORT, 0);
        EXPECT_EQ(dd.PendingScripts(), 0u);
    }
    std::vector<uint8_t> want = Expected(card);
    want[2990] = 0xFF;
    want[3007] = 0xFF;
    HWND owner = nullptr;
    EXPECT_EQ(Got("zie_tst1", ".imp", &owner), want);
    EXPECT_EQ(owner, frame_);
    HMODULE kept = Loaded("zie_tst1");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(FreeOwnLibrary(kept));
    EXPECT_EQ(Loaded("zie_tst1"), nullptr);

    {
        testsupport::DialogDriver dd;
        dd.Expect("Select export type", [](testsupport::DialogControl& d) {
            d.SelectString(IDC_IE_LIST, "A test both ways (zie_tst2)");
            d.Click(IDOK);
        });
        SendMessageA(frame_, WM_COMMAND, CMD_EXPORT, 0);
    }
    EXPECT_EQ(Got("zie_tst2", ".exp"), Expected(card));
    EXPECT_EQ(Loaded("zie_tst2"), nullptr);

    // Without the import right nothing is asked and nothing called.
    DeleteFileA((Prog() + "zie_tst1.imp").c_str());
    Program().rights[0] &= static_cast<uint16_t>(~(1u << 6));
    testsupport::DialogDriver dd;
    ImpExpImportMenu(frame_, card);
    EXPECT_TRUE(dd.shown().empty());
    EXPECT_EQ(CallFunction(9, 1204, {"zie_tst1", "", "", "", ""}), talk::WriteReply(9, 2));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "Import(zie_tst1,a,b,c,d)"));
    EXPECT_FALSE(Called("zie_tst1"));
}

// Macro function 1204 and the Import command put their texts into the
// block, cut to their slots; a driver that took over answers the call
// later, with 2 once it is freed without having answered.
TEST_F(ImpExpWin, MacroFunctionsAndCommandsPassTheirTexts) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    const std::string longText(90, 't'), def(144, 'd');
    EXPECT_TRUE(CallFunction(3, 1204, {"zie_tst1", "first", longText, "KEYWORDTOOLONG1234", def}).empty());
    std::vector<uint8_t> want = Expected(card);
    Put(want, 2828, "first");
    Put(want, 2909, std::string(80, 't'));
    Put(want, 2990, "KEYWORDTOOLONG12");
    Put(want, 3007, def);
    EXPECT_EQ(Got("zie_tst1", ".imp"), want);
    ASSERT_NE(Loaded("zie_tst1"), nullptr);
    AskToFree(Loaded("zie_tst1"));
    EXPECT_EQ(Loaded("zie_tst1"), nullptr);
    EXPECT_EQ(Program().dde->functionReply.reply(), talk::WriteReply(3, 2));

    // A driver's topic answers first: freeing it later adds nothing.
    EXPECT_TRUE(CallFunction(4, 1205, {"zie_tst3", "", "x"}).empty());
    HMODULE tst3 = Loaded("zie_tst3");
    ASSERT_NE(tst3, nullptr);
    EXPECT_TRUE(ImpExpAnswerDriverCall(tst3, 0));
    EXPECT_EQ(Program().dde->functionReply.reply(), talk::WriteReply(4, 0));
    EXPECT_FALSE(ImpExpAnswerDriverCall(tst3, 0));
    CallFunction(5, 2000, {});  // an unrelated call's reply
    const std::vector<uint8_t> before = Program().dde->functionReply.reply();
    EXPECT_TRUE(FreeOwnLibrary(tst3));
    EXPECT_EQ(Program().dde->functionReply.reply(), before);
    want = Expected(card);
    Put(want, 2909, "x");
    EXPECT_EQ(Got("zie_tst3", ".exp"), want);

    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "Import(zie_tst1,one,two,KW,C:\\MP\\DUPS.MPD)"));
    want = Expected(card);
    Put(want, 2828, "one");
    Put(want, 2909, "two");
    Put(want, 2990, "KW");
    Put(want, 3007, "C:\\MP\\DUPS.MPD");
    EXPECT_EQ(Got("zie_tst1", ".imp"), want);
    EXPECT_TRUE(FreeOwnLibrary(Loaded("zie_tst1")));

    // zie_tst2 declines: code 4, or false from the command, and it is freed.
    EXPECT_EQ(CallFunction(6, 1204, {"zie_tst2", "", "", "", ""}), talk::WriteReply(6, 4));
    EXPECT_EQ(Loaded("zie_tst2"), nullptr);
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "Export(zie_tst2,a,b)"));
    EXPECT_EQ(Loaded("zie_tst2"), nullptr);
}

// The macro call a driver took gets one answer: its topic's destroy answers
// 0 (a failed create 2) and freeing the driver adds nothing; a driver freed
// before any answer gives 2 and a destroy after that adds nothing.
TEST_F(ImpExpWin, TheCallADriverTookIsAnsweredOnce) {
    Start();
    ASSERT_NE(OpenAt(base_, 0, 0), nullptr);
    DdeServiceState* s = Program().dde;
    ASSERT_NE(s, nullptr);
    struct Case {
        uint32_t function;
        const char* driver;
        automation::Topic topic;
        const char* mergePurge;  // a missing definition fails the import create
        bool destroyFirst;
        uint16_t answer;
    } cases[] = {
        {1204, "zie_tst1", automation::Topic::kImport, "", true, 0},
        {1205, "zie_tst3", automation::Topic::kExport, "", true, 0},
        {1204, "zie_tst1", automation::Topic::kImport, "C:\\NONE\\X.MPD", true, 2},
        {1204, "zie_tst1", automation::Topic::kImport, "", false, 2},
        {1205, "zie_tst3", automation::Topic::kExport, "", false, 2},
    };
    struct Playing {
        explicit Playing(HWND frame) : frame(frame) { Program().playing = true; }
        ~Playing() {
            Program().playing = false;
            EnableWindow(frame, TRUE);  // call 2000 disables it while a macro plays
        }
        HWND frame;
    } playing(frame_);
    uint16_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.mergePurge + (c.destroyFirst ? " destroy" : " free"));
        const std::vector<std::string> texts =
            c.function == 1204 ? std::vector<std::string>{c.driver, "", "", "", ""}
                               : std::vector<std::string>{c.driver, "", ""};
        const uint16_t call = ++id;
        EXPECT_TRUE(CallFunction(call, c.function, texts).empty());
        HMODULE driver = Loaded(c.driver);
        ASSERT_NE(driver, nullptr);

        automation::ImpExpDefinition def;
        def.mergePurge = c.mergePurge;
        def.codes = {0};
        const std::vector<uint8_t> create = automation::EncodeImpExpDefinition(def);
        ASSERT_EQ(DdeWorkPoke(*s, c.topic, 0, "create", create.data(), static_cast<DWORD>(create.size())), 1);
        testsupport::PumpMessages();
        const std::vector<uint8_t>& made = c.topic == automation::Topic::kImport ? s->importReply : s->exportReply;
        ASSERT_EQ(made.size(), 2u);
        const std::vector<uint8_t> wire = made;
        const bool created = wire[0] || wire[1];
        EXPECT_EQ(created, *c.mergePurge == 0);
        auto destroy = [&] {
            if (!created) return;
            ASSERT_EQ(DdeWorkPoke(*s, c.topic, 0, "destroy", wire.data(), 2), 1);
            testsupport::PumpMessages();
        };

        if (c.destroyFirst) destroy();
        else AskToFree(driver);
        EXPECT_EQ(s->functionReply.reply(), talk::WriteReply(call, c.answer));
        CallFunction(++id, 2000, {});  // an unrelated call's reply
        const std::vector<uint8_t> before = s->functionReply.reply();
        if (c.destroyFirst) AskToFree(driver);
        else destroy();
        EXPECT_EQ(Loaded(c.driver), nullptr);
        EXPECT_EQ(s->functionReply.reply(), before);
    }
}

// Names outside the pattern, libraries without the entry or the bit, and a
// definition longer than its slot: refused, and no driver is called.
TEST_F(ImpExpWin, BadNamesAndLibrariesAreRefusedAndNothingIsCalled) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    struct Case {
        uint32_t function;
        std::vector<std::string> args;
        uint16_t code;
    } cases[] = {
        {1204, {"..\\x", "", "", "", ""}, 2},
        {1204, {"zie_toolong", "", "", "", ""}, 2},
        {1204, {"zie_none", "", "", "", ""}, 2},
        {1204, {"zie_noin", "", "", "", ""}, 2},
        {1204, {"zie_tst3", "", "", "", ""}, 2},  // exports only
        {1205, {"zie_tst1", "", ""}, 2},           // imports only
        {1204, {"zie_tst1", "", "", "", std::string(145, 'd')}, 1},
        {1204, {"zie_tst1", "", ""}, 1},  // arguments missing
    };
    uint16_t id = 20;
    for (const Case& c : cases) {
        ++id;
        EXPECT_EQ(CallFunction(id, c.function, c.args), talk::WriteReply(id, c.code)) << c.args[0];
    }
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "Import(..\\x,a,b,c,d)"));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "Import(zie_tst1,a,b,c," + std::string(145, 'd') + ")"));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "Export(zie_noin,a,b)"));
    for (const char* d : {"zie_tst1", "zie_tst3", "zie_noin", "zie_toolong"}) EXPECT_FALSE(Called(d)) << d;
    EXPECT_FALSE(Exists(Prog() + "..\\x.ld"));
    EXPECT_FALSE(Exists(Prog() + "..\\x.imp"));
    EXPECT_FALSE(Exists(Prog() + "zie_toolong.ld"));
    EXPECT_TRUE(Program().loaded.size() <= 1u);  // the controls library at most
}

// The answers the install's questions get, by the file they name.
struct InstallAnswers {
    std::vector<std::string> asked;
};
int CALLBACK AnswerInstall(const CvnMsgShown* shown, void* data) {
    auto* a = static_cast<InstallAnswers*>(data);
    const std::string text = shown->text ? shown->text : "";
    a->asked.push_back(text);
    if (text.find("zie_tst3") != std::string::npos) return IDNO;
    if (text.find("installed already") != std::string::npos) return IDNO;
    return IDYES;
}

// "&New" copies drivers by name from the typed folder, asking first, loads
// nothing there, keeps only real drivers and replaces one only when told.
TEST_F(ImpExpWin, InstallingCopiesDriversWithoutLoadingThemWhereTheyLie) {
    const std::string from = inst_.root() + "\\FLOPPY";
    ASSERT_TRUE(CreateDirectoryA(from.c_str(), nullptr));
    ASSERT_TRUE(DeleteFileA((Prog() + "zie_tst3.dll").c_str()));
    const std::vector<uint8_t> installedTst1 = ReadAll(Prog() + "zie_tst1.dll");
    ASSERT_TRUE(CopyFileA(Built("zie_tst2").c_str(), (from + "\\zie_tst1.dll").c_str(), FALSE));  // a replacement
    ASSERT_TRUE(CopyFileA(Built("zie_tst3").c_str(), (from + "\\zie_tst3.dll").c_str(), FALSE));  // declined
    ASSERT_TRUE(CopyFileA(Built("zie_tst3").c_str(), (from + "\\zie_new1.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(Built("zie_noin").c_str(), (from + "\\zie_nin2.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(Built("zie_tst3").c_str(), (from + "\\zie_toolong.dll").c_str(), FALSE));
    {
        std::ofstream fake(from + "\\zie_fake.dll");
        fake << "not a library";
    }
    Start();
    InstallAnswers answers;
    CvnMsgSetScript(AnswerInstall, &answers);
    std::vector<std::string> after;
    std::string name;
    {
    testsupport::DialogDriver dd;
    dd.Expect("Select export type", [&](testsupport::DialogControl& d) {
        d.Click(IDC_IE_NEW);
        after = ListOf(d.Item(IDC_IE_LIST));
        d.Click(IDCANCEL);
    });
    dd.Expect("[drive:][path]", [&](testsupport::DialogControl& d) {
        d.SetText(CVNINPUT_EDIT, from);
        d.Click(IDOK);
    });
    EXPECT_FALSE(ImpExpChooseDriver(frame_, "Select export type", &name, zie::kExports));
    EXPECT_EQ(dd.PendingScripts(), 0u);
    }
    EXPECT_EQ(after, (std::vector<std::string>{"A test both ways (zie_tst2)"}));  // not refilled

    // Each valid name asked once before copying; the replacement asked again.
    std::vector<std::string> copies;
    for (const std::string& q : answers.asked)
        if (q.rfind("Copy ", 0) == 0) copies.push_back(q);
    std::sort(copies.begin(), copies.end());
    std::string lowFrom = from;
    for (char& ch : lowFrom) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto ask = [&](const char* f) { return "Copy " + lowFrom + "\\" + f + " into the program directory?"; };
    EXPECT_EQ(copies, (std::vector<std::string>{ask("zie_fake.dll"), ask("zie_new1.dll"), ask("zie_nin2.dll"),
                                                ask("zie_tst1.dll"), ask("zie_tst3.dll")}));
    EXPECT_EQ(std::count(answers.asked.begin(), answers.asked.end(),
                         std::string("The zie_tst1 filter is installed already. Replace it?")),
              1);
    EXPECT_TRUE(Exists(Prog() + "zie_new1.dll"));
    EXPECT_EQ(ReadAll(Prog() + "zie_tst1.dll"), installedTst1);
    for (const char* f : {"zie_tst3.dll", "zie_fake.dll", "zie_nin2.dll", "zie_fake.new",
                          "zie_nin2.new", "zie_new1.new"})
        EXPECT_FALSE(Exists(Prog() + f)) << f;
    for (const char* f : {"zie_tst1.ld", "zie_tst3.ld", "zie_new1.ld", "zie_nin2.ld", "zie_toolong.ld"})
        EXPECT_FALSE(Exists(from + "\\" + f)) << f;

    // The new driver is listed from its copy next time.
    testsupport::DialogDriver again;
    again.Expect("Select export type", [&](testsupport::DialogControl& d) {
        after = ListOf(d.Item(IDC_IE_LIST));
        d.Click(IDCANCEL);
    });
    ImpExpChooseDriver(frame_, "Select export type", &name, zie::kExports);
    EXPECT_EQ(after, (std::vector<std::string>{"A test both ways (zie_tst2)", "Export test (zie_new1)"}));
}

}  // namespace
}  // namespace contact
