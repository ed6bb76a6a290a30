// DDECLIENT.EXE against DDETESTSERVER.EXE: every kind of transaction and an
// advised change, shown as text and hex.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "testsupport/testsupport.h"

namespace {

using testsupport::RunCaptured;

std::string Normalised(std::string s) {
    std::string t;
    for (char c : s)
        if (c != '\r') t += c;
    return t;
}

TEST(DdeClient, ShowsEveryTransactionAndAdvisedData) {
    // The process id in the name keeps test runs that go on at the same time from reaching each
    // other's server.
    std::string name = "DDECLIENTTEST" + std::to_string(GetCurrentProcessId());
    testsupport::HelperProgram server("DDETESTSERVER.EXE", name);
    ASSERT_TRUE(server.started());

    std::string out;
    // The poke comes after the advise because the change it makes is what the data line reports.
    // The text Acme comes back as 5 bytes with its NUL, while pokehex sends just the three bytes
    // given, so the zero in the middle has to survive the round trip.
    int code = RunCaptured("DDECLIENT.EXE " + name +
                               " COMMAND \"execute [ViewToday]\" \"request last\" \"topic DATA\""
                               " \"advise fieldinfocompany\" \"poke fieldinfocompany Acme\" \"wait 1\""
                               " \"format CVNTALK\" \"pokehex return 07 00 2A\" \"request return\"",
                           "", &out);
    out = Normalised(out);
    EXPECT_EQ(code, 0) << out;
    const char* expected[] = {
        "connect " /* name */,
        "execute \"[ViewToday]\": ok\n",
        "request last: 12 bytes\n  text: \"[ViewToday]\\0\"\n  hex:  0000  5B 56 69 65 77 54 6F 64 61 79 5D 00\n",
        "advise fieldinfocompany: ok\n",
        "poke fieldinfocompany: ok\n",
        "data DATA.fieldinfocompany: 5 bytes\n  text: \"Acme\\0\"\n  hex:  0000  41 63 6D 65 00\n",
        "wait 1: ok\n",
        "poke return: ok\n",
        "request return: 3 bytes\n  text: \"\\x07\\0*\"\n  hex:  0000  07 00 2A\n",
        "disconnect: ok\n",
    };
    // Each search starts one character past the start of the last match, so the texts must appear
    // in this order, though other output may stand between them.
    size_t at = 0;
    for (const char* e : expected) {
        size_t found = out.find(e, at);
        ASSERT_NE(found, std::string::npos) << "missing: " << e << "\nin:\n" << out;
        at = found + 1;
    }

    // Commands from standard input; a failing command sets the exit code.
    std::string out2;
    // WaitExit below expects the server to end after poke quit, so this run has to follow every
    // transaction that needs the server.
    code = RunCaptured("DDECLIENT.EXE " + name + " COMMAND", "request nothing\npoke quit\n", &out2);
    out2 = Normalised(out2);
    EXPECT_EQ(code, 1) << out2;
    EXPECT_NE(out2.find("request nothing: error 3\n"), std::string::npos) << out2;
    EXPECT_NE(out2.find("poke quit: ok\n"), std::string::npos) << out2;
    EXPECT_EQ(server.WaitExit(), 0);

    // No server: no conversation.
    std::string out3;
    // Code 2 stands for a conversation that never began, apart from code 1 for a command that
    // failed within one.
    EXPECT_EQ(RunCaptured("DDECLIENT.EXE " + name + " COMMAND \"request last\"", "", &out3), 2);
    EXPECT_NE(Normalised(out3).find(": no answer\n"), std::string::npos) << out3;
}

}  // namespace
