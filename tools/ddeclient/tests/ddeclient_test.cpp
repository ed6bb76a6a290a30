// DDECLIENT.EXE against DDETESTSERVER.EXE: every kind of transaction and an
// advised change, shown as text and hex.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "testsupport/testsupport.h"

namespace {

// Runs a command line with standard input `input`; its exit code and output.
int RunCaptured(const std::string& command_line, const std::string& input, std::string* output) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE out_read, out_write, in_read, in_write;
    if (!CreatePipe(&out_read, &out_write, &sa, 0) || !CreatePipe(&in_read, &in_write, &sa, 0)) return -1;
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_read;
    si.hStdOutput = out_write;
    si.hStdError = out_write;
    PROCESS_INFORMATION pi = {};
    std::string cmd = command_line;
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(out_write);
    CloseHandle(in_read);
    DWORD written = 0;
    if (!input.empty()) WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(in_write);
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(out_read, buf, sizeof buf, &got, nullptr) && got) output->append(buf, got);
    CloseHandle(out_read);
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

std::string Normalised(std::string s) {
    std::string t;
    for (char c : s)
        if (c != '\r') t += c;
    return t;
}

TEST(DdeClient, ShowsEveryTransactionAndAdvisedData) {
    std::string name = "DDECLIENTTEST" + std::to_string(GetCurrentProcessId());
    testsupport::HelperProgram server("DDETESTSERVER.EXE", name);
    ASSERT_TRUE(server.started());

    std::string out;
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
    size_t at = 0;
    for (const char* e : expected) {
        size_t found = out.find(e, at);
        ASSERT_NE(found, std::string::npos) << "missing: " << e << "\nin:\n" << out;
        at = found + 1;
    }

    // Commands from standard input; a failing command sets the exit code.
    std::string out2;
    code = RunCaptured("DDECLIENT.EXE " + name + " COMMAND", "request nothing\npoke quit\n", &out2);
    out2 = Normalised(out2);
    EXPECT_EQ(code, 1) << out2;
    EXPECT_NE(out2.find("request nothing: error 3\n"), std::string::npos) << out2;
    EXPECT_NE(out2.find("poke quit: ok\n"), std::string::npos) << out2;
    EXPECT_EQ(server.WaitExit(), 0);

    // No server: no conversation.
    std::string out3;
    EXPECT_EQ(RunCaptured("DDECLIENT.EXE " + name + " COMMAND \"request last\"", "", &out3), 2);
    EXPECT_NE(Normalised(out3).find(": no answer\n"), std::string::npos) << out3;
}

}  // namespace
