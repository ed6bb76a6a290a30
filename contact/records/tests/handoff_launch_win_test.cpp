// The hand-off when its receiver is not running: the launch starts the
// stand-in ZWP.EXE or ZMAIL.EXE of this test's program folder, which logs
// how it was shown and what it received, and ends on [FileExit()].
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/talk.h"
#include "contact/automation/service.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/handoff.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using namespace cardfixture;

class HandoffLaunch : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        log_ = inst_.root() + "\\received.log";
        SetEnvironmentVariableA("RECEIVER_LOG", log_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("RECEIVER_LOG", nullptr);
        CardsFixture::TearDown();
    }
    std::string Log() const {
        std::ifstream in(log_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The log once the receiver has ended, and a fresh one for the next.
    std::string TakeLogAtEnd() {
        testsupport::WaitFor([&] { return Log().find("end\n") != std::string::npos; }, 20000);
        std::string got = Log();
        DeleteFileA(log_.c_str());
        return got;
    }
    std::string log_;
};

// The word processor starts minimised without activation (7), the mail
// program shown normally (1); each gets the text that ends with "Exit".
struct Case {
    const char* command;
    uint32_t function;
    const char* log;
};
const Case kStarted[] = {
    {"PrintReport", 1250, "show 7\nexecute [SelectReport()][FileMergePrint()][FileExit()]\\0\nend\n"},
    {"PrintLetter", 1251, "show 7\nexecute [SelectLetter()][FileMergePrint()][FileExit()]\\0\nend\n"},
    {"PrintLabels", 1252, "show 7\nexecute [SelectLabel()][FileMergePrint()][FileExit()]\\0\nend\n"},
    {"PrintFax", 1253, "show 7\nexecute [SelectFax()][FileMergeFax()][FileExit()]\\0\nend\n"},
    {"PrintEmail", 1254, "show 1\nexecute [MailMerge()][FileExit()]\\0\nend\n"},
};

TEST_F(HandoffLaunch, AReceiverNotRunningIsStartedAndGetsTheTextEndingInExit) {
    Start();
    ASSERT_NE(OpenAt(base_, 0, 0), nullptr);
    uint16_t id = 1;
    for (const Case& c : kStarted) {
        EXPECT_TRUE(DdeExecuteCommand(frame_, nullptr, c.command)) << c.command;
        EXPECT_EQ(TakeLogAtEnd(), c.log) << c.command;
        EXPECT_EQ(CallFunction(id, c.function), talk::WriteReply(id, 0)) << c.function;
        ++id;
        EXPECT_EQ(TakeLogAtEnd(), c.log) << c.function;
    }
    EXPECT_TRUE(g_shown.empty());
}

}  // namespace
}  // namespace contact
