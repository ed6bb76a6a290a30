// ZCONTACT.EXE on a sample installation, driven over DDE by DDECLIENT.EXE
// from another process as the time manager and the mail program drive it:
// a linked record found by its identities, its fields read back byte for
// byte, a field set and stored once the client has gone, the service
// status while a string runs, an advise link on the contact name, and the
// close poke.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cvndb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes T(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

std::string ProgramDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\'));
}

// DDECLIENT with one command a line; its output without carriage returns.
std::string Client(const std::string& topic, const std::string& lines, int* code = nullptr) {
    std::string out;
    int c = testsupport::RunCaptured("\"" + ProgramDir() + "\\DDECLIENT.EXE\" ZCONTACT " + topic, lines, &out);
    if (code) *code = c;
    std::string t;
    for (char ch : out)
        if (ch != '\r') t += ch;
    return t;
}

// The bytes DDECLIENT showed for what `head` introduces ("request ITEM" or
// "data TOPIC.ITEM"), the n-th time; nothing when it did not show them.
std::optional<Bytes> Shown(const std::string& out, const std::string& head, int n = 0) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = out.find(head + ": ", i ? at + 1 : 0);
        if (at == std::string::npos) return std::nullopt;
    }
    size_t count = 0;
    if (std::sscanf(out.c_str() + at + head.size() + 2, "%zu bytes", &count) != 1) return std::nullopt;
    Bytes b;
    size_t line = out.find('\n', at);
    while (b.size() < count && line != std::string::npos) {
        size_t next = out.find('\n', line + 1);
        std::string l = out.substr(line + 1, next - line - 1);
        line = next;
        if (l.rfind("  hex:  ", 0) != 0) continue;
        for (size_t p = 8 + 6; p + 1 < l.size() && b.size() < count; p += 3)
            b.push_back(static_cast<uint8_t>(std::stoi(l.substr(p, 2), nullptr, 16)));
    }
    return b.size() == count ? std::optional(b) : std::nullopt;
}

std::string DateText(int32_t day) {
    struct tm t = {};
    DATETOTM(day, &t);
    char s[16];
    std::snprintf(s, sizeof s, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return s;
}

// A record of the sample by company, and a contact of it by name.
struct Found {
    uint32_t record = 0, contact = 0;
};
Found FindSample(const std::string& base, const char* company, const char* name) {
    Found f;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return f;
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    for (uint32_t r = FIRST_RECORD(db, rec.get()); r && !f.record; r = NEXT_RECORD(db, rec.get(), r, 1))
        if (std::strcmp(rec->slot[0], company) == 0) f.record = r;
    for (uint32_t c = f.record ? FIRST_RECORDCONTACT(db, con.get(), f.record) : 0; c && !f.contact;
         c = NEXT_RECORDCONTACT(db, con.get(), f.record, 1))
        if (std::strcmp(con->slot[1], name) == 0) f.contact = c;
    CLOSE_DB(db);
    return f;
}

std::string StoredCompany(const std::string& base, uint32_t record) {
    HDB db = OPEN_DB(base.c_str());
    auto rec = std::make_unique<cvndb::RecordImage>();
    std::string company = db && READ_RECORD(db, rec.get(), record, -1) == cvndb::kDbOk ? rec->slot[0] : "<none>";
    if (db) CLOSE_DB(db);
    return company;
}

// A top-level window of the process with this title.
HWND WindowOf(DWORD process, const char* title) {
    struct Search {
        DWORD process;
        const char* title;
        HWND found;
    } s{process, title, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            char text[128] = "";
            GetWindowTextA(w, text, sizeof text);
            if (pid == s->process && std::strcmp(text, s->title) == 0) s->found = w;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

TEST(ContactService, AnotherProgramFindsAReadsAndSetsARecord) {
    testsupport::Installation inst;
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    inst.SetProfile("Contact Manager", "iIsZoomed", "0");
    const std::string base = inst.sharedDir() + "\\DATA\\SAMPLE";
    CreateDirectoryA((inst.sharedDir() + "\\DATA").c_str(), nullptr);
    std::string made;
    ASSERT_EQ(0, testsupport::RunCaptured("\"" + ProgramDir() + "\\MKSAMPLE.EXE\" --default --workspace \"" + base + "\"",
                                          "", &made))
        << made;
    const int32_t today = TODAY();
    // Harbour Print & Copy is not the workspace's first record (Adelaide
    // Hills Bakery); Lisa Nguyen is its second contact.
    const Found harbour = FindSample(base, "Harbour Print & Copy", "Lisa Nguyen");
    ASSERT_NE(0u, harbour.record);
    ASSERT_NE(0u, harbour.contact);
    const std::string id = std::to_string(harbour.record), cid = std::to_string(harbour.contact);

    std::string command = "\"" + ProgramDir() + "\\ZCONTACT.EXE\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    struct Ender {
        PROCESS_INFORMATION& pi;
        ~Ender() {
            if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 3);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    } ender{pi};
    // The service stands before the workspace's card opens.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            HWND frame = FindWindowA("CvnCardFrame", nullptr);
            HWND client = frame ? FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr) : nullptr;
            return client && FindWindowExA(client, nullptr, "CvnCard", nullptr);
        },
        30000));

    // The linked record found by its identities, then read.
    std::string out = Client("COMMAND", "execute [RecordFind(sample," + id + "," + cid + ")]\n"
                                        "topic CVNINFO\n"
                                        "request proid\n"
                                        "request conid\n"
                                        "request fieldinfo1\n"
                                        "request fieldinfo\n"
                                        "request norecs\n"
                                        "request address(<1/<2/<C_<S_<P/<K)\n"
                                        "request bogus\n"
                                        "format CVNTALK\n"
                                        "request fieldinfo1\n");
    EXPECT_NE(std::string::npos, out.find("execute \"[RecordFind(sample," + id + "," + cid + ")]\": ok\n")) << out;
    EXPECT_EQ(T(id), Shown(out, "request proid")) << out;
    EXPECT_EQ(T(cid), Shown(out, "request conid")) << out;
    EXPECT_EQ(T("Harbour Print & Copy"), Shown(out, "request fieldinfo1")) << out;
    // The 76 fields of Harbour Print & Copy with Lisa Nguyen, each with its
    // NUL, then one more: dates as year, month and day.
    const int32_t known = today - 812;
    const std::map<int, std::string> values = {
        {0, "Harbour Print & Copy"}, {1, "Ms"}, {2, "Lisa Nguyen"}, {3, "14 Kent Street"}, {5, "Sydney"},
        {6, "NSW"}, {7, "2000"}, {8, "(02) 5550 4412"}, {12, "Account manager"}, {13, "Accounts"},
        {14, "Customer - printing"}, {15, "Small"}, {16, "Helen Marsh"}, {17, DateText(known + 7)},
        {18, DateText(today - 5)}, {26, "C1001"}, {27, "30 days"}, {37, "Nguyen"}, {38, "Australia"},
        {40, "lisa@harbourprint.example"}, {58, "(02) 5550 4410"}, {60, "www.harbourprint.example"},
        {72, DateText(known)},
    };
    Bytes all;
    for (int f = 0; f < 76; ++f) {
        Bytes t = T(values.count(f) ? values.at(f) : "");
        all.insert(all.end(), t.begin(), t.end());
    }
    all.push_back(0);
    EXPECT_EQ(all, Shown(out, "request fieldinfo")) << out;
    EXPECT_EQ(T("25,42"), Shown(out, "request norecs")) << out;
    EXPECT_EQ(T("14 Kent Street\r\nSydney NSW 2000\r\nAustralia"), Shown(out, "request address(<1/<2/<C_<S_<P/<K)"))
        << out;
    // An unknown item and another format than text get no data.
    EXPECT_NE(std::string::npos, out.find("request bogus: error")) << out;
    EXPECT_FALSE(Shown(out, "request fieldinfo1", 1)) << out;
    EXPECT_NE(std::string::npos, out.find("request fieldinfo1: error")) << out;

    // A field set through the card's field set, then the client leaves; in
    // a new conversation the field has the new text.
    out = Client("COMMAND", "execute [SetField(1,Harbour Print and Copy)]\n");
    EXPECT_NE(std::string::npos, out.find("\": ok\n")) << out;
    out = Client("CVNINFO", "request fieldinfo1\nrequest status\n");
    EXPECT_EQ(T("Harbour Print and Copy"), Shown(out, "request fieldinfo1")) << out;
    EXPECT_EQ(T(""), Shown(out, "request status")) << out;

    // "Busy" while a string runs: the database picker stays open until the
    // test closes it.
    out = Client("CVNINFO", "execute [SelectDB(Pick a database)][NextRecord]\nrequest status\n");
    EXPECT_EQ(T("Busy"), Shown(out, "request status")) << out;
    HWND picker = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (picker = WindowOf(pi.dwProcessId, "Pick a database")) != nullptr; },
                                     10000));
    PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(picker); }, 10000));
    out = Client("CVNINFO", "request status\nrequest fieldinfo1\n");
    EXPECT_EQ(T(""), Shown(out, "request status")) << out;
    EXPECT_EQ(T("Harbour Print and Copy"), Shown(out, "request fieldinfo1")) << out;  // NextRecord did not run

    // An advise link on the contact name gets the name of the next record's
    // contact when an execute string moves the card.
    out = Client("CVNINFO", "advise fieldinfoname\nexecute [NextRecord]\nwait 1\n");
    EXPECT_EQ(T("Craig Mitchell"), Shown(out, "data CVNINFO.fieldinfoname")) << out;

    // "close" is answered, then the program ends; the database holds the text.
    out = Client("COMMAND", "poke close\n");
    EXPECT_NE(std::string::npos, out.find("poke close: ok\n")) << out;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    DWORD exit = 99;
    GetExitCodeProcess(pi.hProcess, &exit);
    EXPECT_EQ(0u, exit);
    EXPECT_EQ("Harbour Print and Copy", StoredCompany(base, harbour.record));
}

}  // namespace
