// ZTIME.EXE with a calendar open, driven over DDE by DDECLIENT.EXE from
// another process as the macro manager and the other programs drive it:
// the COMMAND verbs, SYSTEM "status", execute strings that switch the view,
// move the date and insert items, FUNCTION and VARIABLE blocks in CVNTALK
// (malformed ones included) with their replies worked out by hand, the
// inserted items read back from the calendar after the end, and the event
// of a user action delivered to a recorder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "platform/cvnappdb.h"
#include "platform/cvndock.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/ddeclient.h"
#include "testsupport/installation.h"
#include "testsupport/programframe.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::Bytes;
using testsupport::DdeShown;
using testsupport::Hex;
using testsupport::TalkReply;
using Block = testsupport::TalkBlock;

std::string Client(const std::string& topic, const std::string& lines) {
    return testsupport::DdeClient("ZTIME", topic, lines);
}

struct Process : testsupport::ProgramProcess {
    bool Start() { return ProgramProcess::Start("ZTIME.EXE", ""); }
};

bool HasCalendarWindow(HWND frame) {
    HWND mdi = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    return mdi && FindWindowExA(mdi, nullptr, "AppChildWClass", nullptr);
}

Bytes U32Bytes(uint32_t v) { return Block().U32(v).b; }
Bytes Double(double v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

const std::string kTalk = "format CVNTALK\nadvise return\n";

// VARIABLE 102 (the current date) as the service answers it.
uint32_t CurrentDate() {
    const std::string out = Client("VARIABLE", kTalk + "pokehex value " +
                                                   Hex(Block().U16(0x70).U32(102).Zeros(17).b) + "\nwait 1\n");
    const auto r = DdeShown(out, "data VARIABLE.return");
    return r && r->size() == 27 ? codec::get_u32(r->data(), 23) : 0;
}

class TimeService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(suitemsg::RegisterMessages());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        diary_ = inst_.sharedDir() + "\\WORK";
        HAPPDB h = CREATE_APPOINT(diary_.c_str(), "Work", "", "");
        ASSERT_NE(h, 0u);
        CLOSE_APPOINT(h);
        inst_.SetProfile("Time Manager", "DefaultDiary", diary_);
        inst_.SetProfile("Time Manager", "Toolbar", "0");
        inst_.SetProfile("Time Manager", "WindowMaximised", "0");
        inst_.SetProfile("Time Manager", "WorkDayStart", "540");
        inst_.SetProfile("Time Manager", "DayInterval", "30");
        inst_.SetProfile("Time Manager", "AlarmNew", "0");
        inst_.SetProfile("Time Manager", "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
        // Docking between the diary here and one on the network.
        network_ = inst_.sharedDir() + "\\NETWORK";
        h = CREATE_APPOINT(network_.c_str(), "Network", "", "");
        ASSERT_NE(h, 0u);
        CLOSE_APPOINT(h);
        inst_.SetProfile("Time Manager", "Docking", "1");
        inst_.SetProfile("Time Manager", "LocalDiary", diary_);
        inst_.SetProfile("Time Manager", "NetworkDiary", network_);
        inst_.SetProfile("Time Manager", "DockMergeLocal", "0");
        inst_.SetProfile("Time Manager", "DockMergeNetwork", "0");
        ASSERT_TRUE(SETCVNDOCKSTATUS(-1));
        ASSERT_TRUE(program_->Start());
        ASSERT_TRUE(testsupport::WaitFor([&] { return (frame_ = testsupport::ReadyProgramFrame(kProgramTimeManager)) != nullptr; }, 30000));
        ASSERT_TRUE(testsupport::WaitFor([&] { return HasCalendarWindow(frame_); }, 10000));
    }
    // Ends the program with WM_CLOSE, for while this process holds a window
    // that a DDE connect would wait for.
    void CloseFrame() {
        PostMessageA(frame_, WM_CLOSE, 0, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return program_->Ended(0); }, 30000));
        EXPECT_EQ(program_->ExitCode(), 0u);
    }
    // Closes the program over COMMAND and waits for its end.
    void Close() {
        const std::string out = Client("COMMAND", "poke close\n");
        EXPECT_NE(out.find("poke close: ok\n"), std::string::npos) << out;
        ASSERT_TRUE(program_->Ended(30000));
        EXPECT_EQ(program_->ExitCode(), 0u);
    }
    testsupport::Installation inst_;
    std::string diary_, network_;
    std::unique_ptr<Process> program_ = std::make_unique<Process>();
    HWND frame_ = nullptr;
};

struct Stored {
    int16_t start, end;
    uint16_t flags;
    uint32_t date, due;
    std::string text;
    std::string owner;
};
std::vector<Stored> Appointments(const std::string& diary, bool tasks) {
    std::vector<Stored> all;
    HAPPDB h = OPEN_APPOINT(diary.c_str(), "", "", 0);
    if (!h) return all;
    uint8_t rec[cvnappdb::AppRecord::kSize] = {}, key[15] = {};
    std::vector<char> text(30000);
    for (uint32_t n = tasks ? FIRST_TODO(h, rec, key, 0) : FIRST_APP(h, rec, key); n;
         n = tasks ? NEXT_TODO(h, rec, key, 0, 1) : NEXT_APP(h, rec, key, 1)) {
        text[0] = 0;
        if (tasks) READ_TODONOTES(h, rec, text.data());
        else READ_APPNOTES(h, rec, text.data());
        using R = cvnappdb::AppRecord;
        all.push_back({codec::get_i16(rec, R::Start::offset), codec::get_i16(rec, R::End::offset),
                       codec::get<R::Flags>(rec), codec::get<R::Date>(rec),
                       codec::get<cvnappdb::TaskRecord::Due>(rec), text.data(), codec::get_text<R::Owner>(rec)});
        if (all.size() > 20) break;
    }
    CLOSE_APPOINT(h);
    return all;
}

// A FUNCTION call block: id, number and its arguments (type name and value).
struct Arg {
    std::string type;
    Bytes value;
};
Arg DateArg(uint32_t day) { return {"DATE", U32Bytes(day)}; }
Arg TimeArg(uint16_t minutes) { return {"TIME", Block().U16(minutes).b}; }
Arg NumberArg(double v) { return {"NUMBER", Double(v)}; }
Arg TextArg(const std::string& t) { return {"STRING", Block().Text(t).b}; }
Bytes Call(uint16_t id, uint32_t function, const std::vector<Arg>& args) {
    Block b;
    b.U16(id).U32(function).U16(static_cast<uint16_t>(args.size()));
    for (const Arg& a : args) {
        b.Name(a.type).U16(static_cast<uint16_t>(a.value.size()));
        b.b.insert(b.b.end(), a.value.begin(), a.value.end());
    }
    return b.b;
}

// The last history event the contact stand-in's frame received (its code-5
// record), after which the stand-in ends; *out the client's output.
Bytes StandInHistory(std::string* out) {
    *out = testsupport::DdeClient("ZCONTACT", "COMMAND", "request history\npoke quit\n");
    const auto hex = DdeShown(*out, "request history");
    Bytes record;
    for (size_t i = 0; hex && i + 1 < hex->size() && (*hex)[i]; i += 2)
        record.push_back(static_cast<uint8_t>(std::stoi(std::string(hex->begin() + i, hex->begin() + i + 2), nullptr, 16)));
    return record;
}

}  // namespace

TEST_F(TimeService, AnswersCommandsStatusExecutesAndMacroCalls) {
    // COMMAND verbs ignore case; an unknown verb is refused.
    std::string out = Client("COMMAND", "poke ACTIVATE\npoke frobnicate\npoke play\npoke record\npoke stop\n");
    EXPECT_NE(out.find("poke ACTIVATE: ok\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("poke frobnicate: ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("poke play: ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("poke stop: ok\n"), std::string::npos) << out;
    out = Client("SYSTEM", "request status\n");
    EXPECT_EQ(DdeShown(out, "request status"), Bytes{0}) << out;

    // Executes: the daily view, two days forward, unknown names skipped.
    const uint32_t first = CurrentDate();
    ASSERT_NE(first, 0u);
    out = Client("COMMAND", "execute [ViewDaily][Foo][nextday][NEXTDAY]\n");
    EXPECT_NE(out.find("]\": ok\n"), std::string::npos) << out;
    EXPECT_EQ(CurrentDate(), first + 2);
    // Over 255 characters: refused, nothing of it runs.
    out = Client("COMMAND", "execute [NextDay]" + std::string(250, 'x') + "\n");
    EXPECT_EQ(out.find("x\": ok\n"), std::string::npos) << out;
    EXPECT_EQ(CurrentDate(), first + 2);
    // An appointment of type 2 at the working day's start, and a task.
    out = Client("COMMAND", "execute [InsertAppointment(,,,\"Lunch\",2)][InsertTask(,,Report,9,1)]\n");
    EXPECT_NE(out.find("]\": ok\n"), std::string::npos) << out;

    // VARIABLE: the view kind (daily 5), an unknown variable, a short block.
    out = Client("VARIABLE", kTalk + "pokehex value " + Hex(Block().U16(0x11).U32(103).Zeros(17).b) +
                                 "\nwait 1\npokehex value " + Hex(Block().U16(0x12).U32(104).Zeros(17).b) +
                                 "\nwait 1\npokehex value 1300\nwait 1\n");
    EXPECT_EQ(DdeShown(out, "data VARIABLE.return", 0), TalkReply(0x11, 0, "NUMBER", Double(5.0))) << out;
    EXPECT_EQ(DdeShown(out, "data VARIABLE.return", 1), TalkReply(0x12, 1)) << out;
    EXPECT_EQ(DdeShown(out, "data VARIABLE.return", 2), TalkReply(0x13, 1)) << out;

    // FUNCTION: one day back; an appointment at 10:00 for 45 minutes with
    // its text; an unknown number; a header cut short.
    const uint32_t day = first + 1;
    const Bytes insert = Block()
                             .U16(0x22).U32(1101).U16(5)
                             .Name("DATE").U16(4).U32(day)
                             .Name("TIME").U16(2).U16(600)
                             .Name("NUMBER").U16(8).Raw({0, 0, 0, 0, 0, 0x80, 0x46, 0x40})  // 45.0
                             .Name("STRING").U16(8).Text("Meeting")
                             .Name("NUMBER").U16(0)
                             .b;
    out = Client("FUNCTION", kTalk + "pokehex perform " + Hex(Block().U16(0x21).U32(1001).U16(0).b) +
                                 "\nwait 1\npokehex perform " + Hex(insert) +
                                 "\nwait 1\npokehex perform " + Hex(Block().U16(0x23).U32(2000).U16(0).b) +
                                 "\nwait 1\npokehex perform 24004D0400\nwait 1\n");
    EXPECT_EQ(DdeShown(out, "data FUNCTION.return", 0), TalkReply(0x21, 0)) << out;
    EXPECT_EQ(DdeShown(out, "data FUNCTION.return", 1), TalkReply(0x22, 0)) << out;
    EXPECT_EQ(DdeShown(out, "data FUNCTION.return", 2), TalkReply(0x23, 1)) << out;
    EXPECT_EQ(DdeShown(out, "data FUNCTION.return", 3), TalkReply(0x24, 1)) << out;
    EXPECT_EQ(CurrentDate(), first + 1);

    Close();
    const std::vector<Stored> apps = Appointments(diary_, false);
    ASSERT_EQ(apps.size(), 2u);
    bool lunch = false, meeting = false;
    for (const Stored& a : apps) {
        if (a.text == "Lunch") {
            lunch = true;
            EXPECT_EQ(a.date, first + 2);
            EXPECT_EQ(a.start, 540);
            EXPECT_EQ(a.end, 570);
            EXPECT_EQ(a.flags, 0x0200);
        } else if (a.text == "Meeting") {
            meeting = true;
            EXPECT_EQ(a.date, day);
            EXPECT_EQ(a.start, 600);
            EXPECT_EQ(a.end, 645);
            EXPECT_EQ(a.flags, 0);
        }
    }
    EXPECT_TRUE(lunch && meeting);
    const std::vector<Stored> tasks = Appointments(diary_, true);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].text, "Report");
    EXPECT_EQ(tasks[0].flags, 0x0103);  // type 1, priority 4
    EXPECT_EQ(tasks[0].due, first + 2);
}

TEST_F(TimeService, ARecorderGetsTheEventOfAUserAction) {
    std::string out = Client("COMMAND", "execute [ViewDaily]\n");
    ASSERT_NE(out.find("]\": ok\n"), std::string::npos) << out;
    // A client that waits for its input dispatches no messages and would
    // hold up every other connect: each live client ends before the next
    // conversation starts, unless it is in a wait.
    auto recorder = std::make_unique<testsupport::LiveDdeClient>("ZTIME", "COMMAND");
    ASSERT_TRUE(recorder->started());
    // It dispatches its messages for at most 30 seconds, so that other
    // conversations can start meanwhile.
    recorder->Send("poke record");
    recorder->Send("wait 1");
    ASSERT_TRUE(recorder->Until("poke record: ok\n")) << recorder->out();
    {
        testsupport::LiveDdeClient events("ZTIME", "CVNEVENT");
        ASSERT_TRUE(events.started());
        events.Send("format CVNTALK");
        events.Send("advise function");
        ASSERT_TRUE(events.Until("advise function: ok\n")) << events.out();
        // The daily view's step forward: event 1000 without arguments.
        PostMessageA(frame_, WM_COMMAND, 1145, 0);
        events.Send("wait 1");
        ASSERT_TRUE(events.Until("wait 1: ok\n")) << events.out();
        EXPECT_EQ(DdeShown(events.out(), "data CVNEVENT.function"), Block().U32(1000).U16(0).b) << events.out();
    }
    // Nobody advised: the action does not wait for a fetch.
    const uint32_t before = CurrentDate();
    PostMessageA(frame_, WM_COMMAND, 1145, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return CurrentDate() == before + 1; }, 10000));
    recorder->Send("poke stop");
    ASSERT_TRUE(recorder->Until("poke stop: ok\n", 45000)) << recorder->out();
    recorder.reset();
    Close();
}

TEST_F(TimeService, TheDockingWindowDocksAndUndocksIt) {
    // It takes part: code 11 is answered with its frame.
    uint8_t query[suitemsg::DockQuery::kSize] = {};
    codec::put<suitemsg::DockQuery::Program>(query, kProgramTimeManager);
    suitemsg::Answer a;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockQuery, query, sizeof query, &a));
    ASSERT_TRUE(a.replied);
    ASSERT_EQ(a.reply.size(), sizeof query);
    EXPECT_EQ(codec::get<suitemsg::DockQuery::Frame>(a.reply.data()), suitemsg::WireWindow(frame_));

    HWND dock = CREATEDOCKWINDOW(nullptr, 0);
    ASSERT_NE(dock, nullptr);
    auto status = [&] {
        char text[256] = "";
        GetDlgItemTextA(dock, CVNDOCK_ID_STATUS, text, sizeof text);
        return std::string(text);
    };
    auto press = [&](int id) { SendMessageA(dock, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    // The program writes its settings at its end: a setting changes between
    // its end and the next start.
    auto restart = [&](const char* mergeLocal) {
        CloseFrame();
        inst_.SetProfile("Time Manager", "DockMergeLocal", mergeLocal);
        program_ = std::make_unique<Process>();
        ASSERT_TRUE(program_->Start());
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return (frame_ = testsupport::ReadyProgramFrame(kProgramTimeManager)) != nullptr; }, 30000));
    };
    auto diaryInForce = [] {
        char path[128] = "";
        GETCVNPROFILESTRING("Time Manager", "DefaultDiary", "", path, sizeof path);
        return std::string(path);
    };
    press(CVNDOCK_ID_DOCK);
    ASSERT_TRUE(testsupport::WaitFor([&] { return status() == "Docking complete."; }, 20000)) << status();
    EXPECT_EQ(CVNDOCKSTATUS(), 1);
    restart("0");
    EXPECT_EQ(diaryInForce(), network_);
    press(CVNDOCK_ID_UNDOCK);
    ASSERT_TRUE(testsupport::WaitFor([&] { return status() == "Undocking complete."; }, 20000)) << status();
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    // Docked with a merge asked for: the local diary's appointment comes
    // into the network diary once, however often it is docked.
    {
        HAPPDB h = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(h, 0u);
        uint8_t rec[cvnappdb::AppRecord::kSize] = {};
        codec::put<cvnappdb::AppRecord::Date>(rec, 740000);
        codec::put_i16(rec, cvnappdb::AppRecord::Start::offset, 600);
        codec::put_i16(rec, cvnappdb::AppRecord::End::offset, 630);
        codec::put_text<cvnappdb::AppRecord::Owner>(rec, "ANNA");
        codec::put<cvnappdb::AppRecord::Id>(rec, 0x1234);
        ASSERT_TRUE(WRITE_APPNOTES(h, rec, "Carried"));
        ASSERT_NE(ADD_APP(h, rec, 1), 0u);
        CLOSE_APPOINT(h);
    }
    for (int run = 0; run < 2; ++run) {
        restart("1");
        EXPECT_EQ(diaryInForce(), diary_);
        press(CVNDOCK_ID_DOCK);
        ASSERT_TRUE(testsupport::WaitFor([&] { return status() == "Docking complete."; }, 20000)) << status();
        EXPECT_EQ(CVNDOCKSTATUS(), 1);
        restart("1");
        EXPECT_EQ(diaryInForce(), network_);
        press(CVNDOCK_ID_UNDOCK);
        ASSERT_TRUE(testsupport::WaitFor([&] { return status() == "Undocking complete."; }, 20000)) << status();
    }
    DestroyWindow(dock);
    CloseFrame();
    EXPECT_EQ(diaryInForce(), diary_);
    const std::vector<Stored> merged = Appointments(network_, false);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].text, "Carried");
}

TEST_F(TimeService, FileMergeAndFunction1061BringItemsIn) {
    // A clip file worked by hand: the header and one appointment of BEN's.
    Bytes file(130, 0);
    const char sig[] = "Corvane for Windows Time Manager Clipfile\x1A";
    std::memcpy(file.data(), sig, sizeof sig);
    codec::put_u16(file.data(), 43, 256);
    codec::put_u32(file.data(), 45, 1);
    Bytes item(6 + 112 + 2 + 6 + 2, 0);  // head, record, n, "Coach" and its NUL, m
    codec::put_u16(item.data(), 0, 0);
    codec::put_u32(item.data(), 2, 116 + 6);
    codec::put_u32(item.data(), 6, 740001);
    codec::put_i16(item.data(), 6 + 4, 660);
    codec::put_i16(item.data(), 6 + 10, 690);
    std::memcpy(item.data() + 6 + 24, "BEN", 3);
    codec::put_u16(item.data(), 118, 6);
    std::memcpy(item.data() + 120, "Coach", 6);
    file.insert(file.end(), item.begin(), item.end());
    const std::string path = inst_.sharedDir() + "\\DROP.ACL";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(f, file.data(), static_cast<DWORD>(file.size()), &wrote, nullptr);
    CloseHandle(f);
    const std::string out = Client("COMMAND", "execute [FileMerge(" + path + ")]\n");
    EXPECT_NE(out.find("]\": ok\n"), std::string::npos) << out;

    // Function 1061 merges a calendar named in its call.
    const std::string other = inst_.sharedDir() + "\\OTHER";
    HAPPDB h = CREATE_APPOINT(other.c_str(), "Other", "", "");
    ASSERT_NE(h, 0u);
    uint8_t rec[cvnappdb::AppRecord::kSize] = {};
    codec::put<cvnappdb::AppRecord::Date>(rec, 740002);
    codec::put_i16(rec, cvnappdb::AppRecord::Start::offset, 540);
    codec::put_i16(rec, cvnappdb::AppRecord::End::offset, 570);
    codec::put_text<cvnappdb::AppRecord::Owner>(rec, "ANNA");
    codec::put<cvnappdb::AppRecord::Id>(rec, 0x4242);
    ASSERT_TRUE(WRITE_APPNOTES(h, rec, "Merged"));
    ASSERT_NE(ADD_APP(h, rec, 1), 0u);
    CLOSE_APPOINT(h);
    const Bytes merge = Block()
                            .U16(0x31).U32(1061).U16(1)
                            .Name("STRING").U16(static_cast<uint16_t>(other.size() + 1)).Text(other)
                            .b;
    const std::string reply = Client("FUNCTION", kTalk + "pokehex perform " + Hex(merge) + "\nwait 1\n");
    EXPECT_EQ(DdeShown(reply, "data FUNCTION.return", 0), TalkReply(0x31, 0)) << reply;
    Close();
    const std::vector<Stored> apps = Appointments(diary_, false);
    ASSERT_EQ(apps.size(), 2u);  // ANNA's merged one, then BEN's from the clip file
    EXPECT_EQ(apps[0].text, "Merged");
    EXPECT_EQ(apps[1].text, "Coach");
    EXPECT_EQ(apps[1].date, 740001u);
    EXPECT_EQ(apps[1].start, 660);
}

TEST_F(TimeService, ALinkedInsertTellsTheContactProgram) {
    testsupport::HelperProgram standIn("CONTACTSTANDIN.EXE", "");
    ASSERT_TRUE(standIn.started());
    // The contact program announces its start: the conversations open.
    const std::vector<uint8_t> started = suitemsg::BuildProgramIdentity(kProgramContact, "ZCONTACT");
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kStarted, started.data(), started.size()));

    const uint32_t day = CurrentDate();
    const Bytes call = Block()
                           .U16(0x51).U32(1129).U16(4)
                           .Name("DATE").U16(4).U32(day)
                           .Name("TIME").U16(2).U16(600)
                           .Name("NUMBER").U16(8).Raw({0, 0, 0, 0, 0, 0, 0x3E, 0x40})  // 30.0
                           .Name("STRING").U16(10).Text("Call back")
                           .b;
    std::string out = Client("FUNCTION", kTalk + "pokehex perform " + Hex(call) + "\nwait 1\n");
    EXPECT_EQ(DdeShown(out, "data FUNCTION.return"), TalkReply(0x51, 0)) << out;

    // The stand-in's frame got the whole event, for its first card.
    out.clear();
    const Bytes record = StandInHistory(&out);
    using H = suitemsg::HistoryEventHeader;
    ASSERT_GE(record.size(), 6 + H::kSize) << out;
    EXPECT_EQ(codec::get_u16(record.data(), 0), 8u);  // for the active card
    const uint8_t* e = record.data() + 6;
    EXPECT_EQ(codec::get<H::Record>(e), 7u);  // the stand-in's prorecno
    EXPECT_EQ(codec::get<H::Contact>(e), 9u);
    EXPECT_EQ(codec::get<H::Date>(e), day);
    EXPECT_EQ(codec::get<H::Time>(e), 600u);
    EXPECT_EQ(codec::get_text<H::User>(e), "ANNA");
    EXPECT_EQ(codec::get<H::Kind>(e), 21u);
    EXPECT_EQ(codec::get<H::Program>(e), 3u);
    const size_t length = codec::get<H::DataLength>(e);
    ASSERT_EQ(record.size(), 6 + H::kSize + length);
    const std::string text(reinterpret_cast<const char*>(e + H::kSize));
    EXPECT_EQ(text.size() + 1, length);
    EXPECT_EQ(text.rfind("Call back", 0), 0u) << text;
    EXPECT_NE(text.find("Acme Ltd"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(standIn.WaitExit(), 0);

    Close();
    const std::vector<Stored> apps = Appointments(diary_, false);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].flags, 0x0080);
    EXPECT_EQ(apps[0].start, 600);
    EXPECT_EQ(apps[0].end, 630);
}

// Macro functions and execute commands on the items: a search selects the
// appointment the resize and the reschedule then act on, a type and a
// holiday are written, a range deletion removes what lies in it, and the
// refused calls answer 2; everything read back after the end.
TEST_F(TimeService, ItemOperationsOfMacrosAndExecutes) {
    std::string out = Client("COMMAND", "execute [ViewDaily][InsertAppointment(,9:00,60,\"Call Bob\")]"
                                        "[InsertAppointment(,2:00p,30,\"Lunch\")][EditType(3,7,\"Board\")]"
                                        "[EditType(16,1,\"Never\")][EditHoliday(12,25,\"Christmas\")]"
                                        "[EditHoliday(13,1,\"Never\")]\n");
    EXPECT_NE(out.find("]\": ok\n"), std::string::npos) << out;
    const uint32_t first = CurrentDate();
    ASSERT_NE(first, 0u);

    struct Case {
        Bytes call;
        Bytes reply;
    } cases[] = {
        // Found and selected, then lengthened to 90 minutes, its alarm set
        // and moved to the next day at 13:00 without a reminder.
        {Call(0x31, 1151, {DateArg(first), DateArg(first + 1), TextArg("lunch")}), TalkReply(0x31, 0)},
        {Call(0x32, 1128, {NumberArg(90)}), TalkReply(0x32, 0)},
        {Call(0x3D, 1114, {NumberArg(1), NumberArg(10)}), TalkReply(0x3D, 0)},
        {Call(0x33, 1110, {DateArg(first + 1), TimeArg(780), NumberArg(0)}), TalkReply(0x33, 0)},
        {Call(0x34, 1151, {DateArg(first), DateArg(first + 3), TextArg("Nothing like it")}), TalkReply(0x34, 2)},
        // Free time within working hours on any weekday (the day may be a Sunday).
        {Call(0x35, 1153, {DateArg(first), DateArg(first), NumberArg(60), NumberArg(1), NumberArg(0)}),
         TalkReply(0x35, 0, "NUMBER", Double(1))},
        {Call(0x36, 1153, {DateArg(first), DateArg(first), NumberArg(1440), NumberArg(0), NumberArg(0)}),
         TalkReply(0x36, 0, "NUMBER", Double(0))},
        {Call(0x37, 1120, {NumberArg(16), NumberArg(1), TextArg("x")}), TalkReply(0x37, 2)},
        {Call(0x38, 1120, {NumberArg(4), NumberArg(36), TextArg("x")}), TalkReply(0x38, 2)},
        {Call(0x39, 1122, {NumberArg(2), NumberArg(32), TextArg("x")}), TalkReply(0x39, 2)},
        {Call(0x3A, 1112, {}), TalkReply(0x3A, 2)},
        {Call(0x3B, 1112, {TextArg("NOBODY")}), TalkReply(0x3B, 2)},
        {Call(0x3C, 1205, {TextArg("NOBODY")}), TalkReply(0x3C, 2)},
        // Equal dates delete nothing; the day before up to the first day
        // takes Call Bob and leaves the moved Lunch.
        {Call(0x3E, 1108, {}), TalkReply(0x3E, 0)},
        {Call(0x3F, 1108, {DateArg(first - 1), DateArg(first)}), TalkReply(0x3F, 0)},
    };
    std::string script = kTalk;
    for (const Case& c : cases) script += "pokehex perform " + Hex(c.call) + "\nwait 1\n";
    out = Client("FUNCTION", script);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(DdeShown(out, "data FUNCTION.return", static_cast<int>(i)), cases[i].reply) << i << "\n" << out;

    Close();
    const std::vector<Stored> apps = Appointments(diary_, false);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].text, "Lunch");
    EXPECT_EQ(apps[0].date, first + 1);
    EXPECT_EQ(apps[0].start, 780);
    EXPECT_EQ(apps[0].end, 870);
    EXPECT_EQ(apps[0].flags, cvnappdb::kFlagAlarm);

    HAPPDB h = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(h, 0u);
    uint8_t type[cvnappdb::AppTypeRecord::kSize] = {};
    ASSERT_TRUE(GET_APPTYPE(h, 3, type));
    CLOSE_APPOINT(h);
    EXPECT_EQ(codec::get_text<cvnappdb::AppTypeRecord::Description>(type), "Board");
    EXPECT_EQ(codec::get<cvnappdb::AppTypeRecord::Switches>(type) >> 8, 7u);

    // The holidays file: 25 December written, nothing for month 13.
    std::string ann;
    {
        FILE* f = std::fopen((inst_.root() + "\\CORVANE.ANN").c_str(), "rb");
        ASSERT_TRUE(f);
        char buf[20000];
        ann.assign(buf, std::fread(buf, 1, sizeof buf, f));
        std::fclose(f);
    }
    ASSERT_EQ(ann.size(), 17502u);
    EXPECT_STREQ(ann.c_str() + 18 + 11 * 1457 + 24 * 47 + 6, "Christmas");
}

// The execute forms on the selected appointment, one after another on it:
// found by its text, its alarm set, copied by dragging; then found by
// macro, shortened and delegated to a user made while the program runs,
// the old one kept as a reminder; then the window shows that user, whose
// is a new appointment. A delegation to an unknown user changes nothing.
TEST_F(TimeService, OperationsFollowOneAnotherOnTheSelectedAppointment) {
    std::string out = Client("COMMAND", "execute [ViewDaily][InsertAppointment(,9:00,60,\"Call Bob\")]"
                                        "[SearchAppointmentDescription(,,\"call\")][SetAlarm(1,5)]"
                                        "[DragCopyAppointment(,11:00,15)][Delegate(NOBODY)]\n");
    EXPECT_NE(out.find("]\": ok\n"), std::string::npos) << out;
    const uint32_t first = CurrentDate();
    inst_.AddUser("BOB", "Bob Hill", testsupport::AllRights());
    out = Client("FUNCTION", kTalk + "pokehex perform " +
                                 Hex(Call(0x41, 1151, {DateArg(first), DateArg(first), TextArg("Call")})) +
                                 "\nwait 1\npokehex perform " + Hex(Call(0x42, 1128, {NumberArg(45)})) +
                                 "\nwait 1\npokehex perform " +
                                 Hex(Call(0x43, 1112, {TextArg("bob"), NumberArg(0), NumberArg(1)})) +
                                 // The window then shows Bob's calendar: a new appointment is his.
                                 "\nwait 1\npokehex perform " + Hex(Call(0x44, 1205, {TextArg("Bob")})) +
                                 "\nwait 1\npokehex perform " +
                                 Hex(Call(0x45, 1101, {DateArg(first), TimeArg(720), NumberArg(30), TextArg("His own")})) +
                                 "\nwait 1\n");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DdeShown(out, "data FUNCTION.return", i), TalkReply(static_cast<uint16_t>(0x41 + i), 0)) << i << out;

    Close();
    const std::vector<Stored> apps = Appointments(diary_, false);
    ASSERT_EQ(apps.size(), 4u);
    int seen = 0;
    for (const Stored& a : apps) {
        if (a.text == "His own") {
            seen |= 8;
            EXPECT_EQ(a.owner, "BOB");
            EXPECT_EQ(a.start, 720);
            continue;
        }
        EXPECT_EQ(a.text, "Call Bob");
        EXPECT_EQ(a.date, first);
        if (a.owner == "BOB") {
            seen |= 1;
            EXPECT_EQ(a.start, 540);
            EXPECT_EQ(a.end, 585);
            EXPECT_EQ(a.flags, cvnappdb::kFlagAlarm);
        } else if (a.start == 540) {
            seen |= 2;  // the reminder
            EXPECT_EQ(a.owner, "ANNA");
            EXPECT_EQ(a.end, 585);
            EXPECT_EQ(a.flags, cvnappdb::kFlagAlarm | cvnappdb::kFlagDelegated);
        } else {
            seen |= 4;  // the dragged copy, its alarm with it
            EXPECT_EQ(a.owner, "ANNA");
            EXPECT_EQ(a.start, 660);
            EXPECT_EQ(a.end, 675);
            EXPECT_EQ(a.flags, cvnappdb::kFlagAlarm);
        }
    }
    EXPECT_EQ(seen, 15);
}

// The execute form of a linked task: the contact's texts appended to the
// task and the history event (kind 22, no time) sent to the contact program.
TEST_F(TimeService, ALinkedTaskByExecuteTellsTheContactProgram) {
    testsupport::HelperProgram standIn("CONTACTSTANDIN.EXE", "");
    ASSERT_TRUE(standIn.started());
    const std::vector<uint8_t> started = suitemsg::BuildProgramIdentity(kProgramContact, "ZCONTACT");
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kStarted, started.data(), started.size()));

    const uint32_t day = CurrentDate();
    std::string out = Client("COMMAND", "execute [InsertLinkedTask(,,\"Send quote\",2)]\n");
    EXPECT_NE(out.find("]\": ok\n"), std::string::npos) << out;
    const Bytes record = StandInHistory(&out);
    using H = suitemsg::HistoryEventHeader;
    ASSERT_GE(record.size(), 6 + H::kSize) << out;
    const uint8_t* e = record.data() + 6;
    EXPECT_EQ(codec::get<H::Record>(e), 7u);
    EXPECT_EQ(codec::get<H::Date>(e), day);
    EXPECT_EQ(codec::get<H::Time>(e), 0u);
    EXPECT_EQ(codec::get<H::Kind>(e), 22u);
    const std::string text(reinterpret_cast<const char*>(e + H::kSize));
    EXPECT_EQ(text.rfind("Send quote", 0), 0u) << text;
    EXPECT_NE(text.find("Acme Ltd"), std::string::npos) << text;
    EXPECT_EQ(standIn.WaitExit(), 0);

    Close();
    const std::vector<Stored> tasks = Appointments(diary_, true);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].flags, 0x0081);  // linked, priority 2
    EXPECT_EQ(tasks[0].text.rfind("Send quote", 0), 0u) << tasks[0].text;
    EXPECT_NE(tasks[0].text.find("Acme Ltd"), std::string::npos) << tasks[0].text;
}
