// The macro manager with the real contact program, ZCONTACT.EXE, on the
// sample installation: a recording of what a user does in the contact
// program saved as a macro file worked out by hand, and that macro played
// by ZMACRO.EXE from its command line, which starts the contact program
// itself and leaves the same change in the database.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/tests/test_util.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/resource.h"
#include "macro/frame/tests/test_frame.h"
#include "macro/run/run.h"
#include "macro/run/tests/macro_file.h"
#include "macro/run/tests/recording.h"
#include "platform/cvndb.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using namespace zmacro;
using namespace zmacro::frametest;
using mtest::Bytes;
using mtest::cat;
using mtest::ReadAll;
using mtest::u16;
using testsupport::ProgramDir;

// The contact program's commands and controls the test works with.
constexpr WPARAM kContactOpenDatabase = 1100, kContactNextRecord = 1416, kContactModify = 1202,
                 kContactAccept = 900, kContactExit = 991;
constexpr int kSelName = 1100;   // the database selection's name

// The captions and texts of another process's top-level windows and their
// controls, for a failure's message.
std::string TextsOf(DWORD process) {
    struct Search {
        DWORD process;
        std::string out;
    } s{process, ""};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid != s->process || !IsWindowVisible(w)) return TRUE;
            char text[256] = "";
            GetWindowTextA(w, text, sizeof text);
            s->out += std::string("[") + text + "]";
            EnumChildWindows(
                w,
                [](HWND c, LPARAM p) -> BOOL {
                    char t[256] = "";
                    GetWindowTextA(c, t, sizeof t);
                    if (*t) *reinterpret_cast<std::string*>(p) += std::string(" ") + t;
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&s->out));
            s->out += "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.out;
}

// The contact program's frame and its card, once the card stands.
struct ContactWindows {
    HWND frame = nullptr, card = nullptr;
};
ContactWindows WaitForContact(DWORD bound_ms = 60000) {
    ContactWindows w;
    testsupport::WaitFor(
        [&] {
            w.frame = FindWindowA("CvnCardFrame", nullptr);
            HWND client = w.frame ? FindWindowExA(w.frame, nullptr, "CvnCardMDI", nullptr) : nullptr;
            w.card = client ? FindWindowExA(client, nullptr, "CvnCard", nullptr) : nullptr;
            return w.card != nullptr;
        },
        bound_ms);
    return w;
}

// Every record's slots, for finding what a macro changed.
std::vector<std::vector<std::string>> StoredRecords(const std::string& base) {
    std::vector<std::vector<std::string>> out;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return out;
    auto rec = std::make_unique<cvndb::RecordImage>();
    for (uint32_t r = FIRST_RECORD(db, rec.get()); r && out.size() < 1000; r = NEXT_RECORD(db, rec.get(), r, 1)) {
        std::vector<std::string> slots;
        for (const auto& slot : rec->slot) slots.emplace_back(slot);
        out.push_back(std::move(slots));
    }
    CLOSE_DB(db);
    return out;
}

// The files of the database `base` (its name with any extension).
std::vector<std::string> DatabaseFiles(const std::string& base) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + ".*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

class WithContact : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = MacTestBegin(inst_);
        ASSERT_FALSE(dir_.empty());
        inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
        data_ = inst_.sharedDir() + "\\DATA";
        base_ = data_ + "\\SAMPLE";
        CreateDirectoryA(data_.c_str(), nullptr);
        std::string log;
        ASSERT_EQ(testsupport::RunCaptured("\"" + ProgramDir() + "\\MKSAMPLE.EXE\" --default --workspace \"" +
                                               base_ + "\"",
                                           "", &log),
                  0)
            << log;
        // The database as made, to be put back after the recording.
        keep_ = inst_.root() + "\\KEEP";
        CreateDirectoryA(keep_.c_str(), nullptr);
        for (const std::string& f : DatabaseFiles(base_))
            ASSERT_TRUE(CopyFileA((data_ + "\\" + f).c_str(), (keep_ + "\\" + f).c_str(), FALSE)) << f;
        // The profile too: the workspace keeps the card's last record.
        ASSERT_TRUE(CopyFileA(inst_.profilePath().c_str(), (keep_ + "\\PROFILE").c_str(), FALSE));
    }
    void TearDown() override {
        if (frame_) MacTestEnd(frame_);
    }
    void PutDatabaseBack() {
        for (const std::string& f : DatabaseFiles(keep_ + "\\SAMPLE"))
            ASSERT_TRUE(CopyFileA((keep_ + "\\" + f).c_str(), (data_ + "\\" + f).c_str(), FALSE)) << f;
        ASSERT_TRUE(CopyFileA((keep_ + "\\PROFILE").c_str(), inst_.profilePath().c_str(), FALSE));
    }
    bool Lines(size_t n) { return recordingtest::RecordedLines(frame_, n); }

    testsupport::Installation inst_;
    std::string dir_, data_, base_, keep_;
    HWND frame_ = nullptr;
};

// The macro file of the recording, byte by byte: one module reference
// (ZCONTACT), no variables or labels, and one function line per recorded
// command, the card always left out: the database as the selection named
// it, the field entered (counted from 1) and the text typed into it.
Bytes RecordedFile(const std::string& database, const std::string& typed) {
    using namespace mtest;
    const int16_t contact = 1;
    auto omitted = [] { return empty(); };
    auto textArg = [](const std::string& s) { return expr(0, {text(':', s)}); };
    const std::vector<Bytes> lines = {
        line('@', expr(0, {call(':', 1003, contact, {omitted(), textArg(database)})})),   // OpenDatabase
        line('@', expr(0, {call(':', 1111, contact, {omitted()})})),                      // NextRecord
        line('@', expr(0, {call(':', 1400, contact, {omitted()})})),                      // ModifyRecord
        line('@', expr(0, {call(':', 1405, contact, {omitted(), expr(0, {number(':', 1)})})})),  // GotoField
        line('@', expr(0, {call(':', 1406, contact, {omitted(), textArg(typed)})})),      // FieldText
        line('@', expr(0, {call(':', 1401, contact, {omitted()})})),                      // EndEdit
    };
    return MacroFileOf("Recorded", "ZCONTACT", lines);
}

TEST_F(WithContact, ARecordingOfTheContactProgramIsSavedAndPlaysBack) {
    frame_ = MacStartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
    ASSERT_NE(frame_, nullptr);
    testsupport::PumpMessages();
    ASSERT_NE(MacFrameActiveWindow(frame_), nullptr);
    const uint16_t module = Program().catalogue.module_by_service("ZCONTACT");
    ASSERT_NE(module, 0) << "zmi_contact.dll not in the catalogue";

    // Recording starts before the contact program: it joins when it starts.
    SendMessageA(frame_, WM_COMMAND, CMD_RUN_RECORD, 0);
    ASSERT_EQ(GetFrameState(frame_)->runMode, kRunRecording);
    testsupport::ProgramProcess contact;
    ASSERT_TRUE(contact.Start("ZCONTACT.EXE")) << GetLastError();
    const ContactWindows cw = WaitForContact();
    ASSERT_NE(cw.card, nullptr);
    ASSERT_TRUE(recordingtest::Joined(module));
    const DWORD pid = GetProcessId(contact.handle());

    // The sample opened in the card through the database selection.
    PostMessageA(cw.frame, WM_COMMAND, kContactOpenDatabase, 0);
    HWND select = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (select = testsupport::TopWindowOf(pid, "Select database to open")) != nullptr; },
                                     30000));
    SetDlgItemTextA(select, kSelName, base_.c_str());
    PostMessageA(select, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(select, IDOK)));
    ASSERT_TRUE(Lines(1));
    // Another record; an edit typing at the end of its first field, ended.
    PostMessageA(cw.frame, WM_COMMAND, kContactNextRecord, 0);
    ASSERT_TRUE(Lines(2));
    PostMessageA(cw.frame, WM_COMMAND, kContactModify, 0);
    ASSERT_TRUE(Lines(3));
    HWND card = WaitForContact().card;
    for (char c : std::string("ACME")) PostMessageA(card, WM_CHAR, static_cast<WPARAM>(c), 1);
    PostMessageA(cw.frame, WM_COMMAND, kContactAccept, 0);
    ASSERT_TRUE(Lines(6));
    testsupport::WaitFor([&] { return IsWindowEnabled(cw.frame) != FALSE; }, 30000);
    testsupport::WaitFor([] { return false; }, 1000);   // anything else the commands report
    SendMessageA(frame_, WM_COMMAND, CMD_RUN_STOP, 0);
    EXPECT_EQ(GetFrameState(frame_)->runMode, kRunIdle);

    // Saved through the dialogs.
    const std::string path = dir_ + "\\RECORDED";
    EXPECT_TRUE(recordingtest::SaveRecording(frame_, path, "Recorded"));
    EXPECT_EQ(mtest::hex(ReadAll(path + ".MAC")), mtest::hex(RecordedFile(base_ + ".CVN", "ACME")));
    EXPECT_TRUE(Shown().empty()) << Shown()[0].text;

    // What the recording changed: one slot of one record.
    PostMessageA(cw.frame, WM_COMMAND, kContactExit, 0);
    ASSERT_TRUE(contact.Ended(30000));
    MacTestEnd(frame_);
    frame_ = nullptr;
    const auto before = StoredRecords(keep_ + "\\SAMPLE");
    const auto recorded = StoredRecords(base_);
    ASSERT_EQ(before.size(), recorded.size());
    size_t changedRecord = 0, changedSlot = 0, changes = 0;
    for (size_t r = 0; r < before.size(); ++r)
        for (size_t s = 0; s < before[r].size(); ++s)
            if (before[r][s] != recorded[r][s]) {
                changedRecord = r;
                changedSlot = s;
                ++changes;
            }
    ASSERT_EQ(changes, 1u);
    EXPECT_NE(changedRecord, 0u);   // not the first record: the recording stepped on
    EXPECT_EQ(changedSlot, 0u);
    EXPECT_EQ(recorded[changedRecord][changedSlot], before[changedRecord][changedSlot] + "ACME");

    // Put back, the macro alone starts the contact program and does it
    // again; the program comes up at the place its settings give.
    PutDatabaseBack();
    inst_.SetProfile("Contact Manager", "iXpos", "40");
    inst_.SetProfile("Contact Manager", "iYpos", "30");
    inst_.SetProfile("Contact Manager", "iWidth", "520");
    inst_.SetProfile("Contact Manager", "iHeight", "410");
    ASSERT_EQ(StoredRecords(base_), before);
    testsupport::ProgramProcess player;
    ASSERT_TRUE(player.Start("ZMACRO.EXE", "\"" + path + ".MAC\" /play", dir_));
    const bool changed = testsupport::WaitFor(
        [&] {
            const auto now = StoredRecords(base_);
            return now.size() > changedRecord && now[changedRecord] == recorded[changedRecord];
        },
        90000);
    const std::string shown = TextsOf(GetProcessId(player.handle()));
    const ContactWindows launched = WaitForContact(1000);
    // Started minimised: restored, it stands at its saved place.
    RECT r = {};
    if (launched.frame) {
        testsupport::WaitFor([&] { return IsWindowEnabled(launched.frame) != FALSE; }, 30000);
        ShowWindow(launched.frame, SW_RESTORE);
        testsupport::WaitFor([&] { return !IsIconic(launched.frame); }, 10000);
        GetWindowRect(launched.frame, &r);
        PostMessageA(launched.frame, WM_COMMAND, kContactExit, 0);
    }
    if (HWND macro = FindWindowA("CvnMacroFrame", nullptr)) PostMessageA(macro, WM_CLOSE, 0, 0);
    EXPECT_TRUE(changed) << shown;
    ASSERT_NE(launched.frame, nullptr);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<LONG>{40, 30, 520, 410}));
    const auto played = StoredRecords(base_);
    EXPECT_EQ(played, recorded);
}

}  // namespace
