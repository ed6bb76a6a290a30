// The word-processor and mail hand-off in this process: stand-in ZWP and
// ZMAIL services registered here take the texts of a running receiver.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "common/talk.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/handoff.h"
#include "platform/cvndde.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using namespace cardfixture;

// Drives the hand-off against two DDE services living in the test process and records in g_got the
// service name and raw bytes of each execute they receive. A test opens a card, calls Serve if a
// receiver should answer, then compares g_got, the replies and the message boxes. The callback
// shares g_got and g_refuse with the tests, so SetUp resets both and TearDown unregisters the
// services.
struct Received {
    std::string service;
    std::string text;  // with its terminating NUL
    bool operator==(const Received& o) const { return service == o.service && text == o.text; }
};
std::vector<Received> g_got;
// When set, StandIn still records the text but returns 0, so a refused execute shows up in g_got
// too.
bool g_refuse = false;

// The service name is a template argument, so one body gives two separate callbacks, each tagging
// its records with its own name.
template <const char* Service>
LONG WINAPI StandIn(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR, UINT16*, void* data, DWORD length,
                    DWORD, DWORD) {
    if (code == CVNDDE_CONNECT) return lstrcmpiA(topic, "COMMAND") == 0;
    if (code != CVNDDE_EXECUTE) return 0;
    // The length comes from the call, not from strlen, so the terminating NUL stays in the record
    // and a missing one fails the comparison.
    g_got.push_back({Service, std::string(static_cast<const char*>(data), length)});
    return g_refuse ? 0 : 1;
}
constexpr char kZwp[] = "ZWP", kZmail[] = "ZMAIL";

// The + 1 takes in the NUL: the 26 characters of "[MailMerge()][FileClose()]" become a string of
// size 27.
std::string WithNul(const char* text) { return std::string(text, std::strlen(text) + 1); }

class Handoff : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        g_got.clear();
        g_refuse = false;
    }
    void TearDown() override {
        for (CVNDDESERVICE s : services_) DDEUNREGISTERSERVICE(s);
        if (mailFrame_) DestroyWindow(mailFrame_);
        // The window has to go first, because Windows won't unregister a class that still has one.
        // In tests that registered no class this call merely fails, and its result is ignored.
        UnregisterClassA(MailClass(), GetModuleHandleA(nullptr));
        CardsFixture::TearDown();
    }
    void Serve() {
        const LPCSTR topics[] = {"COMMAND"};
        services_.push_back(DDEREGISTERSERVICE(GetModuleHandleA(nullptr), kZwp, topics, 1, StandIn<kZwp>, nullptr, nullptr));
        services_.push_back(
            DDEREGISTERSERVICE(GetModuleHandleA(nullptr), kZmail, topics, 1, StandIn<kZmail>, nullptr, nullptr));
        for (CVNDDESERVICE s : services_) ASSERT_NE(s, 0u);
    }
    // A frame of the mail program's class, so that the launch starts none.
    static const char* MailClass() { return suitemsg::FrameClassOf(kProgramMail)->className; }
    void MailFrameStandIn() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = MailClass();
        RegisterClassA(&wc);
        mailFrame_ = CreateWindowA(MailClass(), "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    }
    std::vector<CVNDDESERVICE> services_;
    HWND mailFrame_ = nullptr;
};

struct Case {
    UINT menu;
    const char* command;
    uint32_t function;
    const char* service;
    const char* text;
};
// Each row ties three routes, menu id, command name and function number, to the one text they must
// all produce.
const Case kCommands[] = {
    {CMD_PRINT_REPORT, "PrintReport", 1250, kZwp, "[SelectReport()][FileMergePrint()][FileClose()]"},
    {CMD_PRINT_LETTER, "PrintLetter", 1251, kZwp, "[SelectLetter()][FileMergePrint()][FileClose()]"},
    {CMD_PRINT_LABELS, "PrintLabels", 1252, kZwp, "[SelectLabel()][FileMergePrint()][FileClose()]"},
    {CMD_PRINT_FAX, "PrintFax", 1253, kZwp, "[SelectFax()][FileMergeFax()][FileClose()]"},
    {CMD_MAIL_MERGE, "PrintEmail", 1254, kZmail, "[MailMerge()][FileClose()]"},
};

TEST_F(Handoff, RunningReceiversGetTheTextFromMenuCommandAndMacroFunction) {
    Start();
    ASSERT_NE(OpenAt(base_, 0, 0), nullptr);
    Serve();
    uint16_t id = 1;
    for (const Case& c : kCommands) {
        g_got.clear();
        Command(c.menu);
        EXPECT_TRUE(DdeExecuteCommand(frame_, nullptr, c.command)) << c.command;
        EXPECT_EQ(CallFunction(id, c.function), talk::WriteReply(id, 0)) << c.function;
        ++id;
        const Received want{c.service, WithNul(c.text)};
        // One record for each route: the menu, the command and the function call.
        EXPECT_EQ(g_got, (std::vector<Received>{want, want, want})) << c.command;
    }
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(Handoff, ARefusedExecuteFailsWithABox) {
    Start();
    ASSERT_NE(OpenAt(base_, 0, 0), nullptr);
    Serve();
    g_refuse = true;
    uint16_t id = 1;
    for (const Case& c : kCommands) {
        // Emptied for each row so that the box count below covers this row's two calls only.
        g_shown.clear();
        EXPECT_FALSE(DdeExecuteCommand(frame_, nullptr, c.command)) << c.command;
        EXPECT_EQ(CallFunction(id, c.function), talk::WriteReply(id, 2)) << c.function;
        ++id;
        const std::string box = std::string(c.service) + " did not carry out the command " + c.text;
        EXPECT_EQ(Boxes(box), 2) << c.command;
    }
    // g_got isn't cleared in this loop, so five rows with two calls each leave ten records: a
    // refused text is sent once and not retried.
    EXPECT_EQ(g_got.size(), 2 * std::size(kCommands));
}

// In a command string a failed hand-off stops the commands after it.
TEST_F(Handoff, ACommandStringStopsAtAFailedHandoff) {
    Start();
    ASSERT_NE(OpenAt(base_, 0, 0), nullptr);
    Serve();
    const Received fax{kZwp, WithNul("[SelectFax()][FileMergeFax()][FileClose()]")};
    const Received mail{kZmail, WithNul("[MailMerge()][FileClose()]")};
    // When accepted, both texts arrive in order; when refused, the fax is recorded, the run
    // returns false and the mail text is never sent.
    const struct {
        bool refuse;
        bool result;
        std::vector<Received> got;
    } cases[] = {{false, true, {fax, mail}}, {true, false, {fax}}};
    for (const auto& c : cases) {
        g_got.clear();
        g_refuse = c.refuse;
        // DdeRunCommandString takes no text argument, so the string is stored as pending anew for
        // each case.
        ASSERT_TRUE(Program().dde->pending.Store("[PrintFax][PrintEmail]"));
        EXPECT_EQ(DdeRunCommandString(frame_, nullptr), c.result) << c.refuse;
        EXPECT_EQ(g_got, c.got) << c.refuse;
    }
}

// Serve isn't called here, so connecting fails and g_got stays empty. ZWP is tried once and ZMAIL
// twice, which gives the box counts 1 and 2.
TEST_F(Handoff, AnUnreachableReceiverFailsWithItsBox) {
    Start();
    ASSERT_NE(OpenAt(base_, 0, 0), nullptr);
    MailFrameStandIn();  // the mail launch finds it and starts nothing
    EXPECT_EQ(CallFunction(1, 1250), talk::WriteReply(1, 2));
    EXPECT_FALSE(DdeExecuteCommand(frame_, nullptr, "PrintEmail"));
    EXPECT_EQ(CallFunction(2, 1254), talk::WriteReply(2, 2));
    EXPECT_EQ(Boxes("Unable to connect to ZWP.COMMAND"), 1);
    EXPECT_EQ(Boxes("Unable to connect to ZMAIL.COMMAND"), 2);
    EXPECT_TRUE(g_got.empty());
}

}  // namespace
}  // namespace contact
