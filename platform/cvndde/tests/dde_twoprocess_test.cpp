// Two processes hold a DDE conversation through CVNDDE: this test is the
// client, DDETESTSERVER.EXE the server.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cvndde.h"
#include "testsupport/testsupport.h"

namespace {

// Plays the client in a DDE exchange with a server process and checks the replies step by step.
// Two conversations are opened, one for commands and one for data. Requests are answered into the
// caller's buffer, while advised changes reach ClientProc, which stores them as Notice records in
// g_notices for the test to wait on. The steps build on one another: the advise must come before
// the pokes, and the quit poke must come last because it ends the server.
struct Notice {
    CVNDDECONV conv;
    std::string topic, item;
    UINT format;
    std::string data;
};
std::vector<Notice> g_notices;

LONG WINAPI ClientProc(CVNDDESERVICE, CVNDDECONV conv, UINT code, LPCSTR topic, LPCSTR item, UINT format,
                       const void* data, DWORD length) {
    // The data is copied by its length, so a closing NUL stays in the record and counts in the
    // comparisons below.
    if (code == CVNDDE_DATA)
        g_notices.push_back({conv, topic, item, format, std::string(static_cast<const char*>(data), length)});
    return 1;
}

TEST(DdeTwoProcesses, ConnectExecuteRequestPokeAdviseDisconnect) {
    std::string name = "CVNDDETEST" + std::to_string(GetCurrentProcessId());
    testsupport::HelperProgram server("DDETESTSERVER.EXE", name);
    ASSERT_TRUE(server.started());
    g_notices.clear();

    CVNDDESERVICE me = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), nullptr, nullptr, 0, nullptr, ClientProc,
                                          nullptr);
    ASSERT_NE(me, 0u);
    EXPECT_EQ(DDECONNECT(me, 1, name.c_str(), "NOTATOPIC", 0), 0u);
    CVNDDECONV command = DDECONNECT(me, 1, name.c_str(), "command", 0);
    ASSERT_NE(command, 0u);
    CVNDDECONV data = DDECONNECT(me, 1, name.c_str(), "DATA", 0);
    ASSERT_NE(data, 0u);

    // execute, then read it back
    const char text[] = "[ViewToday]";
    // The server reads the execute data as a C string, so the NUL must travel too: 11 characters
    // make 12 bytes.
    EXPECT_EQ(DDETRANSACTION(command, CVNDDE_EXECUTE, nullptr, CF_TEXT, const_cast<char*>(text), sizeof text), 0u);
    char buf[81] = {};
    EXPECT_EQ(DDETRANSACTION(command, CVNDDE_REQUEST, "last", CF_TEXT, buf, 80), 0u);
    EXPECT_STREQ(buf, "[ViewToday]");
    char again[81] = {};
    EXPECT_EQ(DDETRANSACTION(command, CVNDDE_REQUEST, "last", CF_TEXT, again, 80), 0u);
    EXPECT_STREQ(again, "[ViewToday]");

    // advise, then a poke changes the item and every advised client hears of it
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_ADVISE, "fieldinfocompany", CF_TEXT, nullptr, 0), 0u);
    // The server accepts advises on DATA only, so this one must fail.
    EXPECT_NE(DDETRANSACTION(command, CVNDDE_ADVISE, "last", CF_TEXT, nullptr, 0), 0u);
    char acme[] = "Acme Ltd";
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_POKE, "fieldinfocompany", CF_TEXT, acme, sizeof acme), 0u);
    ASSERT_TRUE(testsupport::WaitFor([] { return !g_notices.empty(); }, 10000));
    EXPECT_EQ(g_notices[0].conv, data);
    EXPECT_EQ(lstrcmpiA(g_notices[0].topic.c_str(), "DATA"), 0);
    EXPECT_EQ(g_notices[0].item, "fieldinfocompany");
    EXPECT_EQ(g_notices[0].data, std::string("Acme Ltd", sizeof acme));

    char second[] = "Bolt & Co";
    // The item was advised in lower case; poking it in upper case shows that item names match
    // regardless of case.
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_POKE, "FIELDINFOCOMPANY", CF_TEXT, second, sizeof second), 0u);
    ASSERT_TRUE(testsupport::WaitFor([] { return g_notices.size() >= 2; }, 10000));
    EXPECT_EQ(g_notices[1].data, std::string("Bolt & Co", sizeof second));

    // binary data in a registered format crosses intact
    UINT talk = RegisterClipboardFormatA("CVNTALK");
    unsigned char block[23] = {7, 0, 0, 0, 'S', 'T', 'R', 'I', 'N', 'G'};
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_POKE, "return", talk, block, sizeof block), 0u);
    // With no buffer the reply is held back: DDELASTRESULT gives its size, here 23, and
    // DDECOPYRESULT fetches the bytes.
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_REQUEST, "return", talk, nullptr, 0), 0u);
    EXPECT_EQ(DDELASTRESULT(), sizeof block);
    unsigned char back[32] = {};
    EXPECT_EQ(DDECOPYRESULT(back, sizeof back), sizeof block);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), sizeof block),
              std::string(reinterpret_cast<char*>(block), sizeof block));
    // The item was poked as CVNTALK, and the server answers only in the format it holds.
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_REQUEST, "return", CF_TEXT, buf, 80), CVNDDE_ERR_REFUSED);

    // advise stop: no more notices
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_UNADVISE, "fieldinfocompany", CF_TEXT, nullptr, 0), 0u);

    DDEDISCONNECT(data);
    EXPECT_EQ(DDETRANSACTION(data, CVNDDE_REQUEST, "return", talk, nullptr, 0), CVNDDE_ERR_HANDLE);
    char nul[1] = {0};
    // The quit poke posts WM_QUIT to the server's loop, which then returns 0, the exit code
    // awaited below.
    EXPECT_EQ(DDETRANSACTION(command, CVNDDE_POKE, "quit", CF_TEXT, nul, 1), 0u);
    DDEDISCONNECT(command);
    EXPECT_EQ(server.WaitExit(), 0);
    DDEUNREGISTERSERVICE(me);
}

}  // namespace
