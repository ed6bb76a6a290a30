// ZCONTACT.EXE on a sample installation, driven over DDE by DDECLIENT.EXE
// from another process as the time manager and the mail program drive it:
// a linked record found by its identities, its fields read back byte for
// byte, a field set and stored once the client has gone, the service
// status while a string runs, an advise link on the contact name, and the
// close poke. Then as the macro manager drives it: macro calls, variables
// and a conversion in CVNTALK blocks, and the events of a recording.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/resource.h"
#include "contact/notes/logic/notestore.h"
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

using testsupport::ProgramDir;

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

using testsupport::TopWindowOf;

// The sample installation with its database open in a card at start-up.
class SampleInstallation {
public:
    SampleInstallation() {
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
        base_ = inst_.sharedDir() + "\\DATA\\SAMPLE";
        CreateDirectoryA((inst_.sharedDir() + "\\DATA").c_str(), nullptr);
        made_ = testsupport::RunCaptured(
                    "\"" + ProgramDir() + "\\MKSAMPLE.EXE\" --default --workspace \"" + base_ + "\"", "", &log_) == 0;
    }
    bool made() const { return made_; }
    const std::string& log() const { return log_; }
    const std::string& base() const { return base_; }

private:
    testsupport::Installation inst_;
    std::string base_, log_;
    bool made_ = false;
};

// ZCONTACT.EXE started, ended at the latest when the object goes.
class RunningProgram {
public:
    RunningProgram() {
        std::string command = "\"" + ProgramDir() + "\\ZCONTACT.EXE\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
    }
    ~RunningProgram() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 3);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    bool started() const { return started_ != FALSE; }
    const PROCESS_INFORMATION& process() const { return pi_; }
    // The frame once the workspace's card stands, or null.
    HWND WaitForCard() const {
        HWND frame = nullptr;
        testsupport::WaitFor(
            [&] {
                frame = FindWindowA("CvnCardFrame", nullptr);
                HWND client = frame ? FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr) : nullptr;
                return client && FindWindowExA(client, nullptr, "CvnCard", nullptr);
            },
            30000);
        return frame;
    }
    // Waits for the program's end; its exit code, or -1.
    int WaitExit() const {
        if (WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) return -1;
        DWORD exit = 99;
        GetExitCodeProcess(pi_.hProcess, &exit);
        return static_cast<int>(exit);
    }

private:
    BOOL started_ = FALSE;
    PROCESS_INFORMATION pi_ = {};
};


// Talk blocks worked out byte by byte: little-endian words, type names in
// their 17 bytes, doubles as their 8 bytes.
struct Block {
    Bytes b;
    Block& Raw(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
    Block& U16(uint16_t v) { return Raw({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
    Block& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    Block& Name(const std::string& name) {
        b.insert(b.end(), name.begin(), name.end());
        b.resize(b.size() + 17 - name.size(), 0);
        return *this;
    }
    Block& Zeros(size_t n) {
        b.resize(b.size() + n, 0);
        return *this;
    }
    Block& Text(const std::string& t) {
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
        return *this;
    }
};
// 1.0, 2.0 and 3.0 as NUMBER values.
constexpr std::initializer_list<uint8_t> kOne = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
constexpr std::initializer_list<uint8_t> kTwo = {0, 0, 0, 0, 0, 0, 0x00, 0x40};
constexpr std::initializer_list<uint8_t> kThree = {0, 0, 0, 0, 0, 0, 0x08, 0x40};

std::string Hex(const Bytes& b) {
    std::string s;
    char two[3];
    for (uint8_t x : b) {
        std::snprintf(two, sizeof two, "%02X", x);
        s += two;
    }
    return s;
}

// A reply: call id, code, type name, length, value.
Bytes Reply(uint16_t id, uint16_t code, const std::string& type = "", const Bytes& value = {}) {
    Block r;
    r.U16(id).U16(code).Name(type).U16(static_cast<uint16_t>(value.size()));
    r.b.insert(r.b.end(), value.begin(), value.end());
    return r.b;
}

// DDECLIENT kept running with a conversation of its own: commands are
// written to it one at a time and its output read until a text shows, so
// that the test acts while the conversation stands. Ends with its input.
class LiveClient {
public:
    explicit LiveClient(const std::string& topic) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        HANDLE inRead = nullptr, outWrite = nullptr;
        if (!CreatePipe(&inRead, &in_, &sa, 0) || !CreatePipe(&out_, &outWrite, &sa, 0)) return;
        SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inRead;
        si.hStdOutput = si.hStdError = outWrite;
        std::string command = "\"" + ProgramDir() + "\\DDECLIENT.EXE\" ZCONTACT " + topic;
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi_);
        CloseHandle(inRead);
        CloseHandle(outWrite);
    }
    ~LiveClient() {
        if (in_) CloseHandle(in_);
        if (started_) {
            if (WaitForSingleObject(pi_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 3);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
        if (out_) CloseHandle(out_);
    }
    LiveClient(const LiveClient&) = delete;
    LiveClient& operator=(const LiveClient&) = delete;

    bool started() const { return started_ != FALSE; }
    void Send(const std::string& line) {
        std::string l = line + "\n";
        DWORD n = 0;
        WriteFile(in_, l.data(), static_cast<DWORD>(l.size()), &n, nullptr);
    }
    // Reads until `text` shows after what earlier calls found.
    bool Until(const std::string& text, DWORD bound_ms = 20000) {
        DWORD start = GetTickCount();
        for (;;) {
            size_t at = out_text_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            if (GetTickCount() - start > bound_ms) return false;
            DWORD avail = 0;
            if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &avail, nullptr)) return false;
            if (!avail) {
                Sleep(20);
                continue;
            }
            std::string chunk(avail, '\0');
            DWORD n = 0;
            ReadFile(out_, chunk.data(), avail, &n, nullptr);
            for (size_t i = 0; i < n; ++i)
                if (chunk[i] != '\r') out_text_ += chunk[i];
        }
    }
    const std::string& out() const { return out_text_; }

private:
    HANDLE in_ = nullptr, out_ = nullptr;
    BOOL started_ = FALSE;
    PROCESS_INFORMATION pi_ = {};
    std::string out_text_;
    size_t seen_ = 0;
};

TEST(ContactService, AnotherProgramFindsAReadsAndSetsARecord) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    const std::string& base = sample.base();
    const int32_t today = TODAY();
    // Harbour Print & Copy is not the workspace's first record (Adelaide
    // Hills Bakery); Lisa Nguyen is its second contact.
    const Found harbour = FindSample(base, "Harbour Print & Copy", "Lisa Nguyen");
    ASSERT_NE(0u, harbour.record);
    ASSERT_NE(0u, harbour.contact);
    const std::string id = std::to_string(harbour.record), cid = std::to_string(harbour.contact);

    RunningProgram program;
    ASSERT_TRUE(program.started());
    const PROCESS_INFORMATION& pi = program.process();
    // The service stands before the workspace's card opens.
    ASSERT_NE(nullptr, program.WaitForCard());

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
    ASSERT_TRUE(testsupport::WaitFor([&] { return (picker = TopWindowOf(pi.dwProcessId, "Pick a database")) != nullptr; },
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
    EXPECT_EQ(0, program.WaitExit());
    EXPECT_EQ("Harbour Print and Copy", StoredCompany(base, harbour.record));
}

TEST(ContactService, MacroCallsVariablesAndConversionsInTalkBlocks) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    const Found bakery = FindSample(sample.base(), "Adelaide Hills Bakery", "");
    ASSERT_NE(0u, bakery.record);
    RunningProgram program;
    ASSERT_TRUE(program.started());
    ASSERT_NE(nullptr, program.WaitForCard());
    const std::string talk = "format CVNTALK\nadvise return\n";

    // VARIABLE: one card open; the active card is the first card value
    // given out (1); 65,636 is no variable.
    std::string out = Client("VARIABLE", talk +
                                             "pokehex value " + Hex(Block().U16(0x11).U32(100).Zeros(17).b) + "\nwait 1\n"
                                             "pokehex value " + Hex(Block().U16(0x12).U32(101).Zeros(17).b) + "\nwait 1\n"
                                             "pokehex value " + Hex(Block().U16(0x13).U32(65636).Zeros(17).b) + "\nwait 1\n");
    EXPECT_EQ(Reply(0x11, 0, "NUMBER", kOne), Shown(out, "data VARIABLE.return", 0)) << out;
    EXPECT_EQ(Reply(0x12, 0, "DBCARD", {1, 0}), Shown(out, "data VARIABLE.return", 1)) << out;
    EXPECT_EQ(Reply(0x13, 1), Shown(out, "data VARIABLE.return", 2)) << out;
    EXPECT_EQ(23u, Reply(0x13, 1).size());

    // FUNCTION: the card of tab 1, its company as field 1, the company set
    // (the edit stays pending), then read again by another number, which
    // accepts the edit; 1115 and 66,658 are no functions.
    auto number = [](uint16_t id, uint32_t function, std::initializer_list<uint8_t> value) {
        return Block().U16(id).U32(function).U16(1).Name("NUMBER").U16(8).Raw(value).b;
    };
    auto onCard = [](uint16_t id, uint32_t function, uint16_t count) {
        Block b;
        b.U16(id).U32(function).U16(count).Name("DBCARD").U16(2).U16(1).Name("NUMBER").U16(8).Raw(kOne);
        return b;
    };
    const std::string renamed = "Adelaide Hills Bakery Pty Ltd";
    Bytes set = onCard(0x23, 1122, 3).Name("STRING").U16(static_cast<uint16_t>(renamed.size() + 1)).Text(renamed).b;
    out = Client("FUNCTION", talk +
                                 "pokehex perform " + Hex(number(0x21, 1901, kOne)) + "\nwait 1\n"
                                 "pokehex perform " + Hex(onCard(0x22, 1121, 2).b) + "\nwait 1\n"
                                 "pokehex perform " + Hex(set) + "\nwait 1\n"
                                 "pokehex perform " + Hex(onCard(0x24, 1121, 2).b) + "\nwait 1\n"
                                 "pokehex perform " + Hex(Block().U16(0x25).U32(1115).U16(0).b) + "\nwait 1\n"
                                 "pokehex perform " + Hex(Block().U16(0x26).U32(66658).U16(0).b) + "\nwait 1\n");
    EXPECT_EQ(Reply(0x21, 0, "DBCARD", {1, 0}), Shown(out, "data FUNCTION.return", 0)) << out;
    EXPECT_EQ(Reply(0x22, 0, "STRING", Block().Text("Adelaide Hills Bakery").b), Shown(out, "data FUNCTION.return", 1))
        << out;
    EXPECT_EQ(Reply(0x23, 0), Shown(out, "data FUNCTION.return", 2)) << out;
    EXPECT_EQ(Reply(0x24, 0, "STRING", Block().Text(renamed).b), Shown(out, "data FUNCTION.return", 3)) << out;
    EXPECT_EQ(Reply(0x25, 1), Shown(out, "data FUNCTION.return", 4)) << out;
    EXPECT_EQ(Reply(0x26, 1), Shown(out, "data FUNCTION.return", 5)) << out;

    // OBJECT: the card into its database's description; a text into a card
    // is no conversion.
    out = Client("OBJECT", talk +
                               "pokehex convert " + Hex(Block().U16(0x31).Name("DBCARD").Name("STRING").U16(2).U16(1).b) +
                               "\nwait 1\n"
                               "pokehex convert " +
                               Hex(Block().U16(0x32).Name("STRING").Name("DBCARD").U16(7).Text("Sample").b) +
                               "\nwait 1\n");
    EXPECT_EQ(Reply(0x31, 0, "STRING", Block().Text("Sample customers and suppliers").b),
              Shown(out, "data OBJECT.return", 0))
        << out;
    EXPECT_EQ(Reply(0x32, 1), Shown(out, "data OBJECT.return", 1)) << out;

    // The accepted edit is in the database once the program has closed.
    out = Client("COMMAND", "poke close\n");
    EXPECT_NE(std::string::npos, out.find("poke close: ok\n")) << out;
    EXPECT_EQ(0, program.WaitExit());
    EXPECT_EQ(renamed, StoredCompany(sample.base(), bakery.record));
}

TEST(ContactService, ARecordingGetsTheEventsOfTheUsersCommands) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    RunningProgram program;
    ASSERT_TRUE(program.started());
    HWND frame = program.WaitForCard();
    ASSERT_NE(nullptr, frame);

    // The macro manager's conversation announces the recording and stays,
    // dispatching its messages for at most 30 seconds so that other
    // conversations can start meanwhile.
    LiveClient recorder("COMMAND");
    ASSERT_TRUE(recorder.started());
    recorder.Send("poke record");
    recorder.Send("wait 1");
    ASSERT_TRUE(recorder.Until("poke record: ok\n")) << recorder.out();
    // The second side shown: event 1210 with the card left out and side 2,
    // fetched through the advise link at once.
    auto side = [](std::initializer_list<uint8_t> value) {
        return Block().U32(1210).U16(2).Zeros(23).U16(2).U16(0).Name("NUMBER").U16(8).Raw(value).b;
    };
    {
        LiveClient events("CVNEVENT");
        ASSERT_TRUE(events.started());
        events.Send("format CVNTALK");
        events.Send("advise function");
        ASSERT_TRUE(events.Until("advise function: ok\n")) << events.out();
        PostMessageA(frame, WM_COMMAND, CMD_SIDE2, 0);
        events.Send("wait 1");
        ASSERT_TRUE(events.Until("wait 1: ok\n")) << events.out();
        EXPECT_EQ(side(kTwo), Shown(events.out(), "data CVNEVENT.function", 0)) << events.out();
        EXPECT_TRUE(testsupport::WaitFor([&] { return IsWindowEnabled(frame) != FALSE; }, 30000));
        // The card's bookmark placed: event 1140 with the card left out.
        PostMessageA(frame, WM_COMMAND, CMD_BOOKMARK_PLACE, 0);
        events.Send("wait 1");
        ASSERT_TRUE(events.Until("wait 1: ok\n")) << events.out();
        EXPECT_EQ(Block().U32(1140).U16(1).Zeros(23).b, Shown(events.out(), "data CVNEVENT.function", 1))
            << events.out();
        EXPECT_TRUE(testsupport::WaitFor([&] { return IsWindowEnabled(frame) != FALSE; }, 30000));
    }
    {
        // Without the link the frame stays disabled until the block is fetched.
        LiveClient events("CVNEVENT");
        ASSERT_TRUE(events.started());
        events.Send("format CVNTALK");
        ASSERT_TRUE(events.Until("format CVNTALK: ")) << events.out();
        PostMessageA(frame, WM_COMMAND, CMD_SIDE3, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowEnabled(frame); }, 30000));
        Sleep(500);
        EXPECT_FALSE(IsWindowEnabled(frame));
        events.Send("request function");
        ASSERT_TRUE(events.Until("request function: ")) << events.out();
        EXPECT_TRUE(testsupport::WaitFor([&] { return IsWindowEnabled(frame) != FALSE; }, 30000));
        EXPECT_EQ(side(kThree), Shown(events.out(), "request function")) << events.out();

        // Without a fetch Esc ends the wait; the block of the next record
        // (event 1111, the card left out) stays to be fetched.
        PostMessageA(frame, WM_COMMAND, CMD_NEXT_RECORD, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowEnabled(frame); }, 30000));
        PostMessageA(frame, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return IsWindowEnabled(frame) != FALSE; }, 30000));
        events.Send("request function");
        ASSERT_TRUE(events.Until("request function: ")) << events.out();
        EXPECT_EQ(Block().U32(1111).U16(1).Zeros(23).b, Shown(events.out(), "request function", 1)) << events.out();
    }
    ASSERT_TRUE(recorder.Until("wait 1: timed out\n", 40000)) << recorder.out();
    recorder.Send("poke stop");
    ASSERT_TRUE(recorder.Until("poke stop: ok\n")) << recorder.out();
    recorder.Send("quit");
    ASSERT_TRUE(recorder.Until("disconnect: ok\n")) << recorder.out();
    std::string out = Client("COMMAND", "poke close\n");
    EXPECT_NE(std::string::npos, out.find("poke close: ok\n")) << out;
    EXPECT_EQ(0, program.WaitExit());
}


// The text of a record's notepad as stored, read through the engine.
std::string StoredNotepad(const std::string& base, uint32_t record, int pad) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return "<no database>";
    auto rec = std::make_unique<cvndb::RecordImage>();
    std::string text = "<no record>";
    if (READ_RECORD(db, rec.get(), record, -1) == cvndb::kDbOk) {
        char page[MAX_PATH] = "";
        GetTempFileNameA(".", "npg", 0, page);
        auto b = notes::NoteBufferOpen(db, record, *rec, pad, false, nullptr, 0xFFFF, page);
        text = b ? std::string() : "<no buffer>";
        if (b) {
            notes::NoteBufferGotoStart(*b);
            for (int moved; (moved = notes::NoteBufferStepForward(*b)) > 0;)
                text.append(reinterpret_cast<const char*>(b->text.data()) + b->caret - moved, moved);
            notes::NoteBufferClose(std::move(b), false);
        }
    }
    CLOSE_DB(db);
    return text;
}

// The note window of the program's notepad frame, once it stands.
HWND NoteWindow(HWND frame) {
    HWND note = nullptr;
    testsupport::WaitFor(
        [&] {
            HWND client = FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr);
            HWND card = client ? FindWindowExA(client, nullptr, "CvnCard", nullptr) : nullptr;
            HWND notes = card ? FindWindowExA(card, nullptr, "CvnNoteFrame", nullptr) : nullptr;
            HWND mdi = notes ? FindWindowExA(notes, nullptr, "MDICLIENT", nullptr) : nullptr;
            note = mdi ? FindWindowExA(mdi, nullptr, "CvnNote", nullptr) : nullptr;
            return note != nullptr;
        },
        30000);
    return note;
}

// The note window of the workspace's card once `OpenNotepad` ran; null
// when the program, its card or the notepad did not come up.
HWND OpenNotepadOf(const RunningProgram& program, HWND* frameOut = nullptr) {
    HWND frame = program.started() ? program.WaitForCard() : nullptr;
    if (frameOut) *frameOut = frame;
    if (!frame) return nullptr;
    std::string out = Client("COMMAND", "execute [OpenNotepad]\n");
    EXPECT_NE(std::string::npos, out.find("execute \"[OpenNotepad]\": ok\n")) << out;
    return NoteWindow(frame);
}

TEST(ContactService, ANotepadTypedByKeysAndExecuteStringsIsKeptOverARestart) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    const Found first = FindSample(sample.base(), "Adelaide Hills Bakery", "");
    ASSERT_NE(0u, first.record);
    std::string stored;
    {
        RunningProgram program;
        HWND frame = nullptr;
        HWND note = OpenNotepadOf(program, &frame);
        ASSERT_NE(nullptr, note);
        std::string out;
        // Two lines by keys, the third by execute strings.
        for (const char* line : {"First line", "Second line"}) {
            for (const char* c = line; *c; ++c) PostMessageA(note, WM_CHAR, static_cast<unsigned char>(*c), 1);
            PostMessageA(note, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageA(note, WM_KEYUP, VK_RETURN, 0xC0000001);
        }
        out = Client("COMMAND", "execute [NoteText(Third line)][NoteNewLine]\n");
        EXPECT_NE(std::string::npos, out.find(": ok\n")) << out;
        // Ctrl+Enter's command saves and closes the notepads.
        PostMessageA(frame, WM_COMMAND, CMD_EDIT_ACCEPT, 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(note); }, 30000));
        out = Client("COMMAND", "poke close\n");
        EXPECT_NE(std::string::npos, out.find("poke close: ok\n")) << out;
        EXPECT_EQ(0, program.WaitExit());
        stored = StoredNotepad(sample.base(), first.record, 0);
        ASSERT_GE(stored.size(), 40u) << stored;
        EXPECT_EQ(12, stored[0]);
        EXPECT_EQ(13, stored[39]);
        EXPECT_EQ("ANNA", std::string(stored.c_str() + 7));
        EXPECT_EQ("\nFirst line\nSecond line\nThird line\n", stored.substr(40));
    }
    // After a new start the notepad opens on the same text; quitting
    // without a change keeps it as it was.
    RunningProgram again;
    ASSERT_TRUE(again.started());
    HWND frame = again.WaitForCard();
    ASSERT_NE(nullptr, frame);
    std::string out = Client("COMMAND", "execute [OpenNotepad][CloseNotepad]\npoke close\n");
    EXPECT_NE(std::string::npos, out.find("execute \"[OpenNotepad][CloseNotepad]\": ok\n")) << out;
    EXPECT_EQ(0, again.WaitExit());
    EXPECT_EQ(stored, StoredNotepad(sample.base(), first.record, 0));
}

TEST(ContactService, TypingInANotepadIsRecordedInPiecesOfSixtyFour) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    RunningProgram program;
    HWND note = OpenNotepadOf(program);
    ASSERT_NE(nullptr, note);

    LiveClient recorder("COMMAND");
    ASSERT_TRUE(recorder.started());
    recorder.Send("poke record");
    recorder.Send("wait 1");
    ASSERT_TRUE(recorder.Until("poke record: ok\n")) << recorder.out();
    LiveClient events("CVNEVENT");
    ASSERT_TRUE(events.started());
    events.Send("format CVNTALK");
    events.Send("advise function");
    ASSERT_TRUE(events.Until("advise function: ok\n")) << events.out();
    std::string typed;
    for (int i = 0; i < 70; ++i) typed.push_back(static_cast<char>('a' + i % 26));
    for (char c : typed) PostMessageA(note, WM_CHAR, static_cast<unsigned char>(c), 1);
    events.Send("wait 1");
    ASSERT_TRUE(events.Until("wait 1: ok\n")) << events.out();
    auto holds = [](const std::optional<Bytes>& b, const std::string& text) {
        return b && std::search(b->begin(), b->end(), text.begin(), text.end()) != b->end();
    };
    // The first 64 characters as one event 1153, nothing more yet.
    std::optional<Bytes> first = Shown(events.out(), "data CVNEVENT.function", 0);
    ASSERT_TRUE(first) << events.out();
    EXPECT_EQ(1153u, codec::get_u32(first->data(), 0));
    EXPECT_TRUE(holds(first, typed.substr(0, 64) + std::string(1, '\0'))) << events.out();
    EXPECT_FALSE(Shown(events.out(), "data CVNEVENT.function", 1)) << events.out();
    // The next key records the other 6 first, then itself.
    PostMessageA(note, WM_KEYDOWN, VK_LEFT, 1);
    PostMessageA(note, WM_KEYUP, VK_LEFT, 0xC0000001);
    events.Send("wait 1");
    events.Send("wait 1");
    ASSERT_TRUE(events.Until("wait 1: ok\nwait 1: ok\n")) << events.out();
    std::optional<Bytes> rest = Shown(events.out(), "data CVNEVENT.function", 1);
    ASSERT_TRUE(rest) << events.out();
    EXPECT_EQ(1153u, codec::get_u32(rest->data(), 0));
    EXPECT_TRUE(holds(rest, typed.substr(64) + std::string(1, '\0'))) << events.out();
    std::optional<Bytes> key = Shown(events.out(), "data CVNEVENT.function", 2);
    ASSERT_TRUE(key) << events.out();
    EXPECT_EQ(1182u, codec::get_u32(key->data(), 0));
}

}  // namespace
