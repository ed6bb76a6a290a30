// ZCONTACT.EXE on the sample installation, with actions going into the
// fourth notepad: another process calls macro function 1920 over DDE for an
// immediate "Incoming call" on the card's record. The stored Action event
// equals the bytes worked out here, and the notepad gains the stamp and
// the text line. A recording gets the events of a timed action started
// and stopped through the dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/talk.h"
#include "contact/card/resource.h"
#include "contact/notes/logic/notestore.h"
#include "platform/cvndb.h"
#include "platform/cvntools.h"
#include "testsupport/ddeclient.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Block = testsupport::TalkBlock;
using testsupport::Hex;
using testsupport::ProgramDir;

constexpr int kPad = 3;

// The action options of the database: into notepad kPad, which stamps an
// entry when it opens and opens at its end.
bool ActionsIntoNotepad(const std::string& base) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return false;
    cvndb::DbHeader* h = LOCK_DBHEADER(db);
    bool ok = h != nullptr;
    if (h) {
        codec::put_u16(h->config.fields[37].extra, 6, 1);
        codec::put_u16(h->config.fields[37].extra, 10, kPad);
        codec::put_u16(h->config.fields[37].extra, 12, 1);
        h->config.notepads[kPad].flags = 0x000F;
        UNLOCK_DBHEADER(db);
        ok = WRITE_DBHEADER(db, 0) == cvndb::kDbOk;
    }
    CLOSE_DB(db);
    return ok;
}

struct Stored {
    uint32_t record = 0, contact = 0;
    std::vector<Bytes> events;
    std::string notepad;
};

// The record with Action events, its primary contact, the events and the
// notepad's text (stamps as their raw bytes).
Stored FindActions(const std::string& base) {
    Stored s;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return s;
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    Bytes buf(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
    int walked = 0;
    for (uint32_t r = FIRST_RECORD(db, rec.get()); r && s.events.empty() && ++walked < 1000;
         r = NEXT_RECORD(db, rec.get(), r, 1)) {
        for (uint32_t a = FIRST_HISTORY(db, buf.data(), r, buf.size()); a && s.events.size() < 10;
             a = NEXT_HISTORY(db, buf.data(), r, buf.size(), 1))
            if (codec::get_u16(buf.data(), 23) == 24)
                s.events.emplace_back(buf.begin(), buf.begin() + 63 + codec::get_u16(buf.data(), 61));
        if (s.events.empty()) continue;
        s.record = r;
        s.contact = FIRST_RECORDCONTACT(db, con.get(), r);
        char page[MAX_PATH] = "";
        GetTempFileNameA(".", "npg", 0, page);
        auto b = notes::NoteBufferOpen(db, r, *rec, kPad, false, nullptr, 0xFFFF, page);
        if (b) {
            notes::NoteBufferGotoStart(*b);
            for (int moved; (moved = notes::NoteBufferStepForward(*b)) > 0;)
                s.notepad.append(reinterpret_cast<const char*>(b->text.data()) + b->caret - moved, moved);
            notes::NoteBufferClose(std::move(b), false);
        }
    }
    CLOSE_DB(db);
    return s;
}

TEST(ContactActionsProgram, AnImmediateActionOverDdeStoresItsEventAndItsNoteLine) {
    testsupport::Installation inst;
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    inst.SetProfile("Contact Manager", "iIsZoomed", "0");
    const std::string base = inst.sharedDir() + "\\DATA\\SAMPLE";
    CreateDirectoryA((inst.sharedDir() + "\\DATA").c_str(), nullptr);
    std::string log;
    ASSERT_EQ(0, testsupport::RunCaptured(
                     "\"" + ProgramDir() + "\\MKSAMPLE.EXE\" --default --workspace \"" + base + "\"", "", &log))
        << log;
    ASSERT_TRUE(ActionsIntoNotepad(base));

    testsupport::ProgramProcess program;
    ASSERT_TRUE(program.Start("ZCONTACT.EXE"));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            HWND frame = FindWindowA("CvnCardFrame", nullptr);
            HWND client = frame ? FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr) : nullptr;
            HWND card = client ? FindWindowExA(client, nullptr, "CvnCard", nullptr) : nullptr;
            return card && GetDlgItem(card, 113);
        },
        30000));

    // The card of tab 1 (DBCARD 1), then 1920 on it: immediate, no notes.
    const std::string text = "Incoming call";
    Bytes card = Block().U16(0x31).U32(1901).U16(1).Name("NUMBER").U16(8).Raw({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}).b;
    Bytes call = Block()
                     .U16(0x32).U32(1920).U16(4)
                     .Name("DBCARD").U16(2).U16(1)
                     .Name("FLAG").U16(2).U16(0)
                     .Name("STRING").U16(static_cast<uint16_t>(text.size() + 1)).Text(text)
                     .Name("STRING").U16(1).Text("")
                     .b;
    const int32_t today = TODAY();
    const int16_t before = NOW();
    const std::string out = testsupport::DdeClient(
        "ZCONTACT", "FUNCTION",
        "format CVNTALK\nadvise return\npokehex perform " + Hex(card) + "\nwait 1\npokehex perform " + Hex(call) +
            "\nwait 1\n");
    const int16_t after = NOW();
    EXPECT_EQ(testsupport::TalkReply(0x32, 0), testsupport::DdeShown(out, "data FUNCTION.return", 1)) << out;

    // Recorded: a timed start and its stop through the dialog give events
    // 1920 "*?sS" and 1921 "*sS", the card and the notes left out.
    {
        testsupport::LiveDdeClient recorder("ZCONTACT", "COMMAND");
        ASSERT_TRUE(recorder.started());
        recorder.Send("poke record");
        recorder.Send("wait 1");
        ASSERT_TRUE(recorder.Until("poke record: ok\n")) << recorder.out();
        testsupport::LiveDdeClient events("ZCONTACT", "CVNEVENT");
        ASSERT_TRUE(events.started());
        events.Send("format CVNTALK");
        events.Send("advise function");
        ASSERT_TRUE(events.Until("advise function: ok\n")) << events.out();
        const DWORD process = GetProcessId(program.handle());
        HWND frame = FindWindowA("CvnCardFrame", nullptr);
        const struct {
            UINT command;
            const char* caption;
        } steps[] = {{CMD_ACTION_START, "Start Action"}, {CMD_ACTION_STOP, "Stop Action"}};
        for (const auto& step : steps) {
            PostMessageA(frame, WM_COMMAND, step.command, 0);
            HWND dialog = nullptr;
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return (dialog = testsupport::TopWindowOf(process, step.caption)) != nullptr; }, 15000))
                << step.caption;
            SetWindowTextA(GetDlgItem(dialog, 704), "Outgoing call");
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(706, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 706)));
            events.Send("wait 1");
            ASSERT_TRUE(events.Until("wait 1: ok\n")) << events.out();
            ASSERT_TRUE(testsupport::WaitFor([&] { return IsWindowEnabled(frame) != FALSE; }, 30000));
        }
        using talk::EventValue;
        EXPECT_EQ(talk::BuildEvent(1920, "*?sS", {EventValue::Number(1), EventValue::Text("Outgoing call"),
                                                   EventValue::NoText()}),
                  testsupport::DdeShown(events.out(), "data CVNEVENT.function", 0))
            << events.out();
        EXPECT_EQ(talk::BuildEvent(1921, "*sS", {EventValue::Text("Outgoing call"), EventValue::NoText()}),
                  testsupport::DdeShown(events.out(), "data CVNEVENT.function", 1))
            << events.out();
    }
    testsupport::DdeClient("ZCONTACT", "COMMAND", "poke close\n");
    ASSERT_TRUE(program.Ended(30000));

    const Stored s = FindActions(base);
    ASSERT_EQ(2u, s.events.size());
    ASSERT_NE(0u, s.record);
    // The event, byte by byte: head (63) and the 272 bytes of its data.
    Bytes want(63 + 272, 0);
    codec::put_u32(want.data(), 0, s.record);
    codec::put_u32(want.data(), 4, s.contact);
    codec::put_u32(want.data(), 8, static_cast<uint32_t>(today));
    const int16_t minute = static_cast<int16_t>(codec::get_u16(s.events[0].data(), 12));
    EXPECT_TRUE(minute == before || minute == after) << minute;
    codec::put_u16(want.data(), 12, static_cast<uint16_t>(minute));
    std::memcpy(want.data() + 14, "ANNA", 4);
    want[23] = 24;                                  // kind 24, subkind 0
    want[57] = 1;                                   // the contact program shows it
    codec::put_u16(want.data(), 61, 272);
    std::memcpy(want.data() + 63, text.data(), text.size());
    want[63 + 256] = 1;                             // then notes length 0 and three times of 0
    EXPECT_EQ(want, s.events[0]);

    // The notepad: the stamp (40 bytes from 12 to 13), then the line.
    ASSERT_GE(s.notepad.size(), 40u) << s.notepad;
    EXPECT_EQ(12, s.notepad[0]);
    EXPECT_EQ(13, s.notepad[39]);
    ASSERT_GE(s.notepad.size(), 55u) << s.notepad;
    EXPECT_EQ("\nIncoming call\n", s.notepad.substr(40, 15)) << s.notepad;
    // The stopped action: its text and its three times follow.
    EXPECT_NE(std::string::npos, s.notepad.find("\nOutgoing call\n000:00:0", 55)) << s.notepad;
}

}  // namespace
