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
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/resource.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/mergepurgedef.h"
#include "contact/records/recordsres.h"
#include "contact/notes/logic/notestore.h"
#include "platform/cvndb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/ddeclient.h"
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

// DDECLIENT on the contact program's service.
std::string Client(const std::string& topic, const std::string& lines, int* code = nullptr) {
    return testsupport::DdeClient("ZCONTACT", topic, lines, code);
}

std::optional<Bytes> Shown(const std::string& out, const std::string& head, int n = 0) {
    return testsupport::DdeShown(out, head, n);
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

// Talk blocks worked out byte by byte.
using Block = testsupport::TalkBlock;
using testsupport::Hex;
// 1.0, 2.0 and 3.0 as NUMBER values.
constexpr std::initializer_list<uint8_t> kOne = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
constexpr std::initializer_list<uint8_t> kTwo = {0, 0, 0, 0, 0, 0, 0x00, 0x40};
constexpr std::initializer_list<uint8_t> kThree = {0, 0, 0, 0, 0, 0, 0x08, 0x40};

Bytes Reply(uint16_t id, uint16_t code, const std::string& type = "", const Bytes& value = {}) {
    return testsupport::TalkReply(id, code, type, value);
}

// DDECLIENT kept running on a conversation of the contact program's service.
struct LiveClient : testsupport::LiveDdeClient {
    explicit LiveClient(const std::string& topic) : LiveDdeClient("ZCONTACT", topic) {}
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

// The spelling check from the menu on the real program: it stops at the
// unknown word, Change puts the replacement in, and the check ends with
// the frame enabled and the caret where it was. Macro function 1170 is
// answered when its check ends; a word added with Add is known after a
// restart; 1171 counts the words.
TEST(ContactService, TheSpellingCheckStopsAtUnknownWordsAndKeepsAddedOnes) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    const Found first = FindSample(sample.base(), "Adelaide Hills Bakery", "");
    ASSERT_NE(0u, first.record);
    const std::string talk = "format CVNTALK\nadvise return\n";
    auto call = [](uint16_t id, uint32_t function) { return Hex(Block().U16(id).U32(function).U16(0).b); };
    {
        RunningProgram program;
        HWND frame = nullptr;
        HWND note = OpenNotepadOf(program, &frame);
        ASSERT_NE(nullptr, note);
        const DWORD pid = program.process().dwProcessId;
        std::string out = Client("COMMAND", "execute [NoteText(The quick brwn fox)]\n");
        EXPECT_NE(std::string::npos, out.find(": ok\n")) << out;
        auto speller = [pid](const char* word) {
            HWND found = nullptr;
            testsupport::WaitFor(
                [&] {
                    found = TopWindowOf(pid, "Spelling");
                    char text[82] = "";
                    if (found) GetDlgItemTextA(found, 101, text, sizeof text);
                    return found && IsWindowVisible(found) && std::strcmp(text, word) == 0;
                },
                30000);
            return found;
        };
        PostMessageA(frame, WM_COMMAND, CMD_NOTE_SPELL, 0);
        HWND scope = nullptr;
        ASSERT_TRUE(testsupport::WaitFor([&] { return (scope = TopWindowOf(pid, "Spell check")) != nullptr; }, 30000));
        PostMessageA(scope, WM_COMMAND, IDOK, 0);
        HWND dialog = speller("brwn");
        ASSERT_NE(nullptr, dialog);
        EXPECT_FALSE(IsWindowEnabled(frame));
        SendMessageA(GetDlgItem(dialog, 102), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("brown"));
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(2200, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2200)));
        EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog) && IsWindowEnabled(frame); }, 30000));
        // The caret went back to the end: what is typed next lands there.
        out = Client("COMMAND", "execute [NoteText(!)][NoteNewLine][NoteText(zorble)]\n");
        EXPECT_NE(std::string::npos, out.find(": ok\n")) << out;

        // 1170 waits at "zorble" and is answered once Add ended the check
        // (the live client ends before other clients start: while it reads
        // its input it answers no DDE broadcast).
        {
            LiveClient fn("FUNCTION");
            ASSERT_TRUE(fn.started());
            fn.Send("format CVNTALK");
            fn.Send("advise return");
            fn.Send("pokehex perform " + call(0x41, 1170));
            dialog = speller("zorble");
            ASSERT_NE(nullptr, dialog);
            EXPECT_FALSE(fn.Until("data FUNCTION.return", 2000)) << fn.out();  // no answer while it waits
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(2204, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2204)));
            EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog) && IsWindowEnabled(frame); }, 30000));
            fn.Send("wait 1");
            ASSERT_TRUE(fn.Until("wait 1: ok\n")) << fn.out();
            EXPECT_EQ(Reply(0x41, 0), Shown(fn.out(), "data FUNCTION.return")) << fn.out();
        }

        // Typed by keys: an execute string's arguments end at a comma.
        out = Client("COMMAND", "execute [GotoNotepad(2)]\n");
        EXPECT_NE(std::string::npos, out.find(": ok\n")) << out;
        HWND second = NoteWindow(frame);
        ASSERT_NE(nullptr, second);
        for (char c : std::string("one, two  three 42")) PostMessageA(second, WM_CHAR, static_cast<unsigned char>(c), 1);
        out = Client("FUNCTION", talk + "pokehex perform " + call(0x42, 1171) + "\nwait 1\n");
        EXPECT_EQ(Reply(0x42, 0, "NUMBER", kThree), Shown(out, "data FUNCTION.return", 0)) << out;
        PostMessageA(frame, WM_COMMAND, CMD_EDIT_ACCEPT, 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(note); }, 30000));
        out = Client("COMMAND", "poke close\n");
        EXPECT_EQ(0, program.WaitExit());
        EXPECT_NE(std::string::npos, StoredNotepad(sample.base(), first.record, 0).find("The quick brown fox!\nzorble"));
    }
    // After a restart "zorble" is known: nothing stops the check, and 1170
    // answers 2 at once.
    RunningProgram again;
    ASSERT_TRUE(again.started());
    ASSERT_NE(nullptr, again.WaitForCard());
    std::string out = Client("COMMAND", "execute [OpenNotepad][NoteText(zorble)]\n");
    EXPECT_NE(std::string::npos, out.find(": ok\n")) << out;
    out = Client("FUNCTION", talk + "pokehex perform " + call(0x43, 1170) + "\nwait 1\n");
    EXPECT_EQ(Reply(0x43, 2), Shown(out, "data FUNCTION.return", 0)) << out;
    out = Client("COMMAND", "execute [CloseNotepad]\npoke close\n");
    EXPECT_EQ(0, again.WaitExit());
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
    // The rest may come between the two waits.
    ASSERT_TRUE(events.Until("wait 1: ok\n") && events.Until("wait 1: ok\n")) << events.out();
    std::optional<Bytes> rest = Shown(events.out(), "data CVNEVENT.function", 1);
    ASSERT_TRUE(rest) << events.out();
    EXPECT_EQ(1153u, codec::get_u32(rest->data(), 0));
    EXPECT_TRUE(holds(rest, typed.substr(64) + std::string(1, '\0'))) << events.out();
    std::optional<Bytes> key = Shown(events.out(), "data CVNEVENT.function", 2);
    ASSERT_TRUE(key) << events.out();
    EXPECT_EQ(1182u, codec::get_u32(key->data(), 0));
}

// The walk order of the working cards' default selection: every record of
// the sample once, by company, each with its primary contact.
struct Walked {
    uint32_t record = 0, contact = 0;
};
std::vector<Walked> CompanyOrder(const std::string& base) {
    std::vector<Walked> out;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return out;
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    for (uint32_t r = FIRST_RECORD(db, rec.get()); r; r = NEXT_RECORD(db, rec.get(), r, 1)) {
        Walked w{r, 0};
        for (uint32_t c = FIRST_RECORDCONTACT(db, con.get(), r); c && !w.contact;
             c = NEXT_RECORDCONTACT(db, con.get(), r, 1))
            if (con->secondary == 0) w.contact = c;
        out.push_back(w);
    }
    CLOSE_DB(db);
    return out;
}

Bytes WalkReplyOf(uint16_t card, std::initializer_list<uint16_t> flags, uint32_t record, uint32_t contact) {
    Block b;
    b.U16(card).U16(0);
    for (uint16_t f : flags) b.U16(f);
    return b.U32(record).U32(contact).b;
}

Bytes Word(uint16_t w) { return Block().U16(w).b; }

// The lines sent, then "wait 1"; true once the client has run them.
bool Ran(LiveClient& c, std::initializer_list<const char*> lines) {
    for (const char* line : lines) c.Send(line);
    c.Send("wait 1");
    return c.Until("wait 1: ok\n");
}

HWND WorkingCardOf(HWND frame) {
    HWND client = FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr);
    return client ? FindWindowExA(client, nullptr, "CvnCardSpecial", nullptr) : nullptr;
}

TEST(ContactService, RecSelWalksTheSelectionOfAHiddenWorkingCard) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    const std::vector<Walked> order = CompanyOrder(sample.base());
    ASSERT_EQ(25u, order.size());
    RunningProgram program;
    ASSERT_TRUE(program.started());
    HWND frame = program.WaitForCard();
    ASSERT_NE(nullptr, frame);

    LiveClient c("RECSEL");
    ASSERT_TRUE(c.started());
    ASSERT_TRUE(Ran(c, {"format CVNTALK", "advise return", "poke create x"})) << c.out();
    // The first card value given out in this program is the working card's.
    EXPECT_EQ(Word(1), Shown(c.out(), "data RECSEL.return", 0)) << c.out();
    HWND card = WorkingCardOf(frame);
    ASSERT_NE(nullptr, card);
    EXPECT_FALSE(IsWindowVisible(card) && !IsIconic(card));

    c.Send("pokehex first 0100");
    c.Send("wait 1");
    ASSERT_TRUE(c.Until("wait 1: ok\n")) << c.out();
    EXPECT_EQ(WalkReplyOf(1, {0, 0, 1, 1, 1, 1}, order[0].record, order[0].contact),
              Shown(c.out(), "data RECSEL.return", 1))
        << c.out();
    // next runs through the other 24 records, then answers the end with
    // every other flag and both addresses 0.
    for (size_t i = 1; i <= order.size(); ++i) {
        c.Send("pokehex next 0100");
        c.Send("wait 1");
        ASSERT_TRUE(c.Until("wait 1: ok\n")) << c.out();
        const Bytes want = i < order.size()
                               ? WalkReplyOf(1, {0, 0, 1, order[i].contact != order[i - 1].contact, 1,
                                                 order[i].contact != 0},
                                             order[i].record, order[i].contact)
                               : WalkReplyOf(1, {0, 1, 0, 0, 0, 0}, 0, 0);
        EXPECT_EQ(want, Shown(c.out(), "data RECSEL.return", static_cast<int>(i + 1))) << i << c.out();
        // Record items asked on RECSEL answer for the working card's
        // current record, not for the card the user has active.
        if (i == 2) {
            for (const char* line : {"format text", "request proid", "format CVNTALK"}) c.Send(line);
            ASSERT_TRUE(c.Until("format CVNTALK: ")) << c.out();
            const std::optional<Bytes> proid = Shown(c.out(), "request proid");
            ASSERT_TRUE(proid) << c.out();
            EXPECT_EQ(order[i].record,
                      std::strtoul(reinterpret_cast<const char*>(proid->data()), nullptr, 10)) << c.out();
        }
    }
    // select: the dialog cancelled by the user answers the cancel flag and
    // nothing else.
    c.Send("pokehex select 0100");
    HWND dialog = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return (dialog = TopWindowOf(program.process().dwProcessId, "Select records")) != nullptr; }, 10000));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    c.Send("wait 1");
    ASSERT_TRUE(c.Until("wait 1: ok\n")) << c.out();
    const int selected = static_cast<int>(order.size()) + 2;
    EXPECT_EQ(WalkReplyOf(1, {1, 0, 0, 0, 0, 0}, 0, 0), Shown(c.out(), "data RECSEL.return", selected)) << c.out();

    // Closing the frame while the card stands hides it; the program ends
    // once the client has gone without "destroy", which takes the card.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // (hidden first, then disabled)
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(frame) && !IsWindowEnabled(frame); }, 10000));
    c.Send("quit");
    ASSERT_TRUE(c.Until("disconnect: ok\n")) << c.out();
    EXPECT_EQ(0, program.WaitExit());
}

// select with "Current" chosen in the dialog walks the current record only;
// database opens the file typed into the picker on the card (1), a
// cancelled picker answers 0, and without a card it makes a working card.
TEST(ContactService, RecSelSelectAndDatabaseRunTheirDialogs) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    RunningProgram program;
    ASSERT_TRUE(program.started());
    HWND frame = program.WaitForCard();
    ASSERT_NE(nullptr, frame);
    const DWORD pid = program.process().dwProcessId;
    // The record and contact the workspace's card shows, which the working
    // card takes over.
    const std::string shown = Client("CVNINFO", "request proid\nrequest conid\n");
    const std::optional<Bytes> proid = Shown(shown, "request proid"), conid = Shown(shown, "request conid");
    ASSERT_TRUE(proid && conid) << shown;
    const auto number = [](const Bytes& b) {
        return static_cast<uint32_t>(std::strtoul(reinterpret_cast<const char*>(b.data()), nullptr, 10));
    };
    const uint32_t record = number(*proid), contact = number(*conid);
    ASSERT_NE(0u, record);
    auto waitDialog = [&](const char* caption) {
        HWND d = nullptr;
        testsupport::WaitFor([&] { return (d = TopWindowOf(pid, caption)) != nullptr; }, 10000);
        return d;
    };

    LiveClient c("RECSEL");
    ASSERT_TRUE(c.started());
    ASSERT_TRUE(Ran(c, {"format CVNTALK", "advise return", "poke create x"})) << c.out();
    ASSERT_EQ(Word(1), Shown(c.out(), "data RECSEL.return", 0)) << c.out();
    int n = 1;
    auto next = [&](const char* line) {
        EXPECT_TRUE(Ran(c, {line})) << c.out();
        return Shown(c.out(), "data RECSEL.return", n++);
    };

    c.Send("pokehex select 0100");
    HWND dialog = waitDialog("Select records");
    ASSERT_NE(nullptr, dialog);
    HWND current = GetDlgItem(dialog, IDC_RS_CURRENT);
    ASSERT_NE(nullptr, current);
    EXPECT_TRUE(IsWindowEnabled(current));
    SendMessageA(current, BM_CLICK, 0, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Ran(c, {})) << c.out();
    EXPECT_EQ(WalkReplyOf(1, {0, 0, 0, 0, 0, 0}, 0, 0), Shown(c.out(), "data RECSEL.return", n++)) << c.out();
    EXPECT_EQ(WalkReplyOf(1, {0, 0, 1, 1, 1, contact != 0}, record, contact), next("pokehex first 0100")) << c.out();
    EXPECT_EQ(WalkReplyOf(1, {0, 1, 0, 0, 0, 0}, 0, 0), next("pokehex next 0100")) << c.out();

    struct Pick {
        const char* request;
        bool typed;  // the sample typed and OK, else Cancel
        uint16_t reply;
        int workingCards;
    } picks[] = {
        {"pokehex database 0100", true, 1, 1},
        {"pokehex database 0100", false, 0, 1},
        {"pokehex database 0000", true, 1, 2},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.request);
        c.Send(p.request);
        HWND picker = waitDialog("Select database to open");
        ASSERT_NE(nullptr, picker);
        if (p.typed) {
            constexpr int kFileName = 1100;  // the file dialog's name field
            SetDlgItemTextA(picker, kFileName, (sample.base() + ".CVN").c_str());
            PostMessageA(picker, WM_COMMAND, IDOK, 0);
        } else {
            PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
        }
        ASSERT_TRUE(Ran(c, {})) << c.out();
        EXPECT_EQ(Word(p.reply), Shown(c.out(), "data RECSEL.return", n++)) << c.out();
        int cards = 0;
        HWND client = FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr);
        for (HWND w = FindWindowExA(client, nullptr, "CvnCardSpecial", nullptr); w;
             w = FindWindowExA(client, w, "CvnCardSpecial", nullptr))
            ++cards;
        EXPECT_EQ(p.workingCards, cards);
    }

    // The client goes without "destroy": both working cards go with it, the
    // one database made included, and the program closes.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(frame); }, 10000));
    c.Send("quit");
    ASSERT_TRUE(c.Until("disconnect: ok\n")) << c.out();
    EXPECT_EQ(0, program.WaitExit());
}

TEST(ContactService, RecSelDestroyAnnouncesNothingAndDamagedRequestsAreRefused) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    RunningProgram program;
    ASSERT_TRUE(program.started());
    HWND frame = program.WaitForCard();
    ASSERT_NE(nullptr, frame);
    const std::string clipFile = sample.base() + "OUT.CLP";
    ASSERT_LT(clipFile.size(), 145u);
    const Bytes clip =
        Block().U16(1).Text(clipFile).Zeros(144 - clipFile.size()).Text("VIP").Zeros(17 - 4).Zeros(147).b;
    ASSERT_EQ(311u, clip.size());
    std::string out = Client("RECSEL", "format CVNTALK\nadvise return\npoke create x\nwait 1\n"
                                       "pokehex first 01\nwait 1\n"           // too short for a card
                                       "pokehex next 0900\nwait 1\n"          // no such card
                                       "pokehex upload 0100\nwait 1\n"        // short clip request
                                       "pokehex upload " + Hex(clip) + "\nwait 1\n"
                                       "pokehex download " + Hex(clip) + "\nwait 1\n"
                                       "poke bogus x\n"
                                       "pokehex destroy 0100\n"
                                       "pokehex first 0100\nwait 1\n");
    EXPECT_EQ(Word(1), Shown(out, "data RECSEL.return", 0)) << out;
    EXPECT_EQ(WalkReplyOf(0, {0, 0, 0, 0, 0, 0}, 0, 0), Shown(out, "data RECSEL.return", 1)) << out;
    EXPECT_EQ(WalkReplyOf(9, {0, 0, 0, 0, 0, 0}, 0, 0), Shown(out, "data RECSEL.return", 2)) << out;
    // A short upload runs nothing and fails; a whole one appends the
    // card's selection, every record of the sample, to the clip file and
    // echoes its request.
    Bytes shortReply = Block().U16(1).Zeros(309).U16(1).b;
    EXPECT_EQ(shortReply, Shown(out, "data RECSEL.return", 3)) << out;
    Bytes echoed = clip;
    Block tail;
    tail.U16(0);
    echoed.insert(echoed.end(), tail.b.begin(), tail.b.end());
    EXPECT_EQ(echoed, Shown(out, "data RECSEL.return", 4)) << out;
    // The clip file's 82-byte head counts its records at offset 78.
    uint8_t head[82] = {};
    FILE* f = std::fopen(clipFile.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    ASSERT_EQ(sizeof head, got);
    EXPECT_EQ(25u, codec::get_u32(head, 78));
    // The download takes the file's records back into the card's database
    // and echoes its request.
    EXPECT_EQ(echoed, Shown(out, "data RECSEL.return", 5)) << out;
    EXPECT_NE(std::string::npos, out.find("poke bogus: error")) << out;
    // destroy sends nothing: the next reply is that of first on the card
    // that has gone, which names it and nothing else.
    EXPECT_NE(std::string::npos, out.find("poke destroy: ok\n")) << out;
    EXPECT_EQ(WalkReplyOf(1, {0, 0, 0, 0, 0, 0}, 0, 0), Shown(out, "data RECSEL.return", 6)) << out;
    EXPECT_FALSE(Shown(out, "data RECSEL.return", 7)) << out;
    EXPECT_EQ(nullptr, WorkingCardOf(frame));
    // Without a working card the frame closes at once.
    out = Client("COMMAND", "poke close\n");
    EXPECT_EQ(0, program.WaitExit());
}

// The texts of a record's history events of a kind and subkind.
std::vector<std::string> HistoryTexts(const std::string& base, uint32_t record, uint16_t kind, uint16_t subkind) {
    std::vector<std::string> out;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return out;
    std::vector<uint8_t> buf(cvndb::kHistoryHead + cvndb::kHistoryMaxData + 1, 0);
    using H = cvndb::HistoryHead;
    for (uint32_t at = FIRST_HISTORY(db, buf.data(), record, buf.size() - 1); at && out.size() < 100;
         at = NEXT_HISTORY(db, buf.data(), record, buf.size() - 1, 1)) {
        if (codec::get_u16(buf.data(), H::kKind) != kind || codec::get_u16(buf.data(), H::kSubkind) != subkind)
            continue;
        const size_t length = std::min<size_t>(codec::get_u16(buf.data(), H::kLength), cvndb::kHistoryMaxData);
        out.emplace_back(reinterpret_cast<const char*>(buf.data() + cvndb::kHistoryHead),
                         strnlen(reinterpret_cast<const char*>(buf.data() + cvndb::kHistoryHead), length));
    }
    CLOSE_DB(db);
    return out;
}

// An export definition: driver, its two texts, no keyword or merge file,
// and the field codes; n may be given larger than the codes sent.
Bytes Definition(std::initializer_list<int16_t> codes, int n = -1, const std::string& merge = "") {
    Block b;
    b.Text("TESTDRV").Zeros(1).Text("Alpha").Zeros(81 - 6).Text("Beta").Zeros(81 - 5).Zeros(17);
    b.Text(merge).Zeros(144 - merge.size());
    b.U16(static_cast<uint16_t>(n < 0 ? static_cast<int>(codes.size()) : n));
    for (int16_t c : codes) b.U16(static_cast<uint16_t>(c));
    return b.b;
}

TEST(ContactService, ExportHandsOutTheFieldsOfTheSelectedRecords) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    ASSERT_EQ(335u + 6u, Definition({-1, 0, 200}).size());
    RunningProgram program;
    ASSERT_TRUE(program.started());
    HWND frame = program.WaitForCard();
    ASSERT_NE(nullptr, frame);

    LiveClient c("EXPORT");
    ASSERT_TRUE(c.started());
    c.Send("advise status");
    c.Send("format CVNTALK");
    c.Send("advise return");
    // Damaged definitions are refused: too short, and n past the poke.
    c.Send("pokehex create " + Hex(Bytes(334, 0)));
    c.Send("wait 1");
    c.Send("pokehex create " + Hex(Definition({-1, 0}, 3)));
    c.Send("wait 1");
    c.Send("pokehex create " + Hex(Definition({-1, 0, 200})));
    c.Send("wait 2");
    ASSERT_TRUE(c.Until("wait 2: ok\n")) << c.out();
    EXPECT_EQ(Word(0), Shown(c.out(), "data EXPORT.return", 0)) << c.out();
    EXPECT_EQ(Word(0), Shown(c.out(), "data EXPORT.return", 1)) << c.out();
    EXPECT_EQ(Word(1), Shown(c.out(), "data EXPORT.return", 2)) << c.out();
    EXPECT_EQ(T("busy"), Shown(c.out(), "data EXPORT.status", 0)) << c.out();
    c.Send("format text");
    c.Send("request status");
    c.Send("format CVNTALK");
    ASSERT_TRUE(c.Until("format CVNTALK: ")) << c.out();
    EXPECT_EQ(T("busy"), Shown(c.out(), "request status")) << c.out();

    // select: cancelled by the user, then the first record's address, company
    // and an empty text for the unknown code.
    c.Send("pokehex select 0100");
    HWND dialog = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return (dialog = TopWindowOf(program.process().dwProcessId, "Select records")) != nullptr; }, 10000));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    c.Send("wait 1");
    ASSERT_TRUE(c.Until("wait 1: ok\n")) << c.out();
    c.Send("pokehex first 0100");
    c.Send("wait 1");
    ASSERT_TRUE(c.Until("poke first: ok\n")) << c.out();
    ASSERT_TRUE(c.Until("wait 1: ok\n")) << c.out();
    EXPECT_EQ(Block().U16(1).U16(0).U16(1).Zeros(12).b, Shown(c.out(), "data EXPORT.return", 3)) << c.out();
    // The record the walk reached: its address as text, its company as the
    // database holds it, and one NUL for code 200.
    const std::optional<Bytes> got = Shown(c.out(), "data EXPORT.return", 4);
    ASSERT_TRUE(got && got->size() > 18) << c.out();
    const uint32_t head = static_cast<uint32_t>(std::atol(reinterpret_cast<const char*>(got->data()) + 18));
    ASSERT_NE(0u, head);
    Block first;
    first.U16(1).U16(0).U16(0).U16(0).U16(1).U16(1).U16(1).U16(1).U16(0);
    first.Text(std::to_string(head)).Text(StoredCompany(sample.base(), head)).Zeros(1);
    EXPECT_EQ(first.b, Shown(c.out(), "data EXPORT.return", 4)) << c.out();

    c.Send("pokehex destroy 0100");
    c.Send("wait 1");
    ASSERT_TRUE(c.Until("wait 1: ok\n")) << c.out();
    EXPECT_EQ(T(""), Shown(c.out(), "data EXPORT.status", 1)) << c.out();
    EXPECT_EQ(nullptr, WorkingCardOf(frame));
    c.Send("quit");
    ASSERT_TRUE(c.Until("disconnect: ok\n")) << c.out();
    Client("COMMAND", "poke close\n");
    EXPECT_EQ(0, program.WaitExit());
    // The exported record got its Copy event (kind 4, subkind 2).
    EXPECT_EQ((std::vector<std::string>{"Exported [Alpha][Beta]"}), HistoryTexts(sample.base(), head, 4, 2));
}

// The lengths of the blocks of a record's notepad chain, and whether the
// record carries the keyword.
struct StoredImport {
    uint32_t record = 0;
    bool keyword = false;
    std::vector<uint16_t> blocks;
};
StoredImport FindImported(const std::string& base, const char* company, const char* keyword, int pad) {
    StoredImport out;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return out;
    auto rec = std::make_unique<cvndb::RecordImage>();
    for (uint32_t r = FIRST_RECORD(db, rec.get()); r && !out.record; r = NEXT_RECORD(db, rec.get(), r, 1))
        if (std::strcmp(rec->slot[0], company) == 0) out.record = r;
    if (out.record && READ_RECORD(db, rec.get(), out.record, -1) == cvndb::kDbOk) {
        out.keyword = FIND_RECORDKEYWORD(db, out.record, keyword) != 0;
        uint8_t block[notes::NoteBlock::kSize] = {};
        for (int32_t at = rec->notepad[pad]; at > 0 && out.blocks.size() < 10;
             at = static_cast<int32_t>(codec::get<notes::NoteBlock::Next>(block))) {
            if (READ_NOTEBLOCK(db, block, static_cast<uint32_t>(at)) != cvndb::kDbOk) break;
            out.blocks.push_back(static_cast<uint16_t>(codec::get<notes::NoteBlock::Used>(block)));
        }
    }
    CLOSE_DB(db);
    return out;
}

TEST(ContactService, ImportInsertsRecordsWithKeywordsAndNoteChains) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    RunningProgram program;
    ASSERT_TRUE(program.started());
    HWND frame = program.WaitForCard();
    ASSERT_NE(nullptr, frame);

    std::string note;
    for (int i = 0; i < 600; ++i) note.push_back(static_cast<char>('a' + i % 26));
    const Bytes record = Block().U16(1).U16(0).Text("Smith").Text("Jones").Text(" customer ").Text(note).b;
    // Damaged records: a value that runs past the poke, a poke shorter than
    // its head.
    const Bytes pastEnd = Block().U16(1).U16(0).Text("Brown").Raw({'G', 'r', 'e', 'y'}).b;
    LiveClient c("IMPORT");
    ASSERT_TRUE(c.started());
    c.Send("advise status");
    c.Send("format CVNTALK");
    c.Send("advise return");
    c.Send("pokehex create " + Hex(Definition({0, 0, -2, -10}, 5)));  // n past the poke
    c.Send("wait 1");
    c.Send("pokehex create " + Hex(Definition({0, 0, -2, -10})));
    c.Send("wait 2");
    c.Send("pokehex record " + Hex(record));
    c.Send("wait 1");
    c.Send("pokehex record " + Hex(pastEnd));
    c.Send("wait 1");
    c.Send("pokehex record 0100");
    c.Send("wait 1");
    c.Send("pokehex destroy 0100");
    c.Send("wait 1");
    for (const char* item : {"create", "create", "record", "record", "record", "destroy"}) {
        ASSERT_TRUE(c.Until(std::string("poke ") + item + ": ok\n")) << c.out();
        ASSERT_TRUE(c.Until("wait ")) << c.out();
    }
    ASSERT_TRUE(c.Until("ok\n")) << c.out();
    EXPECT_EQ(Word(0), Shown(c.out(), "data IMPORT.return", 0)) << c.out();
    EXPECT_EQ(Word(1), Shown(c.out(), "data IMPORT.return", 1)) << c.out();
    EXPECT_EQ(Block().U16(1).U16(0).U16(0).b, Shown(c.out(), "data IMPORT.return", 2)) << c.out();
    EXPECT_EQ(Block().U16(1).U16(1).U16(0).b, Shown(c.out(), "data IMPORT.return", 3)) << c.out();
    EXPECT_EQ(Block().U16(1).U16(1).U16(0).b, Shown(c.out(), "data IMPORT.return", 4)) << c.out();
    EXPECT_FALSE(Shown(c.out(), "data IMPORT.return", 5)) << c.out();
    EXPECT_EQ(T("busy"), Shown(c.out(), "data IMPORT.status", 0)) << c.out();
    EXPECT_EQ(T(""), Shown(c.out(), "data IMPORT.status", 1)) << c.out();
    c.Send("quit");
    ASSERT_TRUE(c.Until("disconnect: ok\n")) << c.out();
    Client("COMMAND", "poke close\n");
    EXPECT_EQ(0, program.WaitExit());

    // The record: both texts in the company, the keyword trimmed in
    // capitals, the note in blocks of 256, 256 and 88 bytes.
    const StoredImport stored = FindImported(sample.base(), "Smith Jones", "CUSTOMER", 0);
    ASSERT_NE(0u, stored.record);
    EXPECT_TRUE(stored.keyword);
    EXPECT_EQ((std::vector<uint16_t>{256, 256, 88}), stored.blocks);
    EXPECT_EQ(note, StoredNotepad(sample.base(), stored.record, 0));
    EXPECT_EQ(0u, FindImported(sample.base(), "Brown", "", 0).record);
}

TEST(ContactService, ImportWithMergeReachesTheDatabaseAtDestroy) {
    SampleInstallation sample;
    ASSERT_TRUE(sample.made()) << sample.log();
    // A merge on the company name (field 0, indexed) that adds what it does
    // not find.
    const std::string mpd = sample.base() + "IMP.MPD";
    contact::MergePurgeDefinition d;
    contact::MergePurgeDefaultDefinition(&d);
    d.sortField = 0;
    ASSERT_TRUE(contact::MergePurgeSaveDefinition(d, mpd, "Import test", nullptr));
    RunningProgram program;
    ASSERT_TRUE(program.started());
    ASSERT_NE(nullptr, program.WaitForCard());

    LiveClient c("IMPORT");
    ASSERT_TRUE(c.started());
    c.Send("format CVNTALK");
    c.Send("advise return");
    c.Send("pokehex create " + Hex(Definition({0}, -1, mpd)));
    c.Send("wait 1");
    c.Send("pokehex record " + Hex(Block().U16(1).U16(0).Text("Merged Company Ltd").b));
    c.Send("wait 1");
    for (const char* item : {"create", "record"}) {
        ASSERT_TRUE(c.Until(std::string("poke ") + item + ": ok\n")) << c.out();
        ASSERT_TRUE(c.Until("wait 1: ok\n")) << c.out();
    }
    EXPECT_EQ(Word(1), Shown(c.out(), "data IMPORT.return", 0)) << c.out();
    EXPECT_EQ(Block().U16(1).U16(0).U16(0).b, Shown(c.out(), "data IMPORT.return", 1)) << c.out();
    // Taken by the temporary database: the real one does not have it yet.
    EXPECT_EQ(0u, FindImported(sample.base(), "Merged Company Ltd", "", 0).record);
    c.Send("pokehex destroy 0100");
    c.Send("quit");
    ASSERT_TRUE(c.Until("disconnect: ok\n")) << c.out();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return FindImported(sample.base(), "Merged Company Ltd", "", 0).record != 0; }, 20000));
    Client("COMMAND", "poke close\n");
    EXPECT_EQ(0, program.WaitExit());
}

}  // namespace
