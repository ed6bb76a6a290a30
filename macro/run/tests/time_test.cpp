// The macro manager with the real time manager, ZTIME.EXE: a macro file
// worked out by hand, played by ZMACRO.EXE from its command line, starts
// the time manager itself, moves its date and inserts an appointment that
// the calendar holds once both programs have ended; and a recording of the
// time manager's actions saved as its function lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/programs.h"
#include "macro/engine/catalogue.h"
#include "macro/engine/tests/test_util.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/resource.h"
#include "macro/frame/tests/test_frame.h"
#include "macro/run/run.h"
#include "macro/run/tests/macro_file.h"
#include "macro/run/tests/recording.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "testsupport/installation.h"
#include "testsupport/programframe.h"
#include "testsupport/testsupport.h"

namespace {

using namespace zmacro;
using namespace zmacro::frametest;
using mtest::Bytes;

// The time manager's commands the test works with.
constexpr WPARAM kTimeDaily = 300, kTimeDayForward = 1145, kTimeExit = 108;

struct Stored {
    uint32_t date;
    int16_t start, end;
    std::string text;
    bool operator==(const Stored&) const = default;
};

std::vector<Stored> Appointments(const std::string& diary) {
    std::vector<Stored> all;
    HAPPDB h = OPEN_APPOINT(diary.c_str(), "", "", 0);
    if (!h) return all;
    uint8_t rec[cvnappdb::AppRecord::kSize] = {}, key[15] = {};
    std::vector<char> text(30000);
    for (uint32_t n = FIRST_APP(h, rec, key); n && all.size() < 20; n = NEXT_APP(h, rec, key, 1)) {
        text[0] = 0;
        READ_APPNOTES(h, rec, text.data());
        using R = cvnappdb::AppRecord;
        all.push_back({codec::get<R::Date>(rec), codec::get_i16(rec, R::Start::offset),
                       codec::get_i16(rec, R::End::offset), text.data()});
    }
    CLOSE_APPOINT(h);
    return all;
}

// Waits at most bound_ms for the end of the process that owns `window`.
bool OwnerEnded(HWND window, DWORD bound_ms) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!p) return true;
    const bool ended = WaitForSingleObject(p, bound_ms) == WAIT_OBJECT_0;
    CloseHandle(p);
    return ended;
}

// Goes to a date, one day forward, and inserts an appointment there from
// 10:00 for 45 minutes, its date and type left out.
Bytes PlayedFile(int32_t date, const std::string& text) {
    using namespace mtest;
    const int16_t time = 1;
    const std::vector<Bytes> lines = {
        line('@', expr(0, {call(':', 1207, time, {expr(0, {day(':', date)})})})),   // GotoDate
        line('@', expr(0, {call(':', 1000, time, {})})),                            // NextDay
        line('@', expr(0, {call(':', 1101, time,
                                {empty(), expr(0, {minutes(':', 600)}), expr(0, {number(':', 45)}),
                                 expr(0, {mtest::text(':', text)}), empty()})})),   // InsertAppointment
    };
    return MacroFileOf("Played", "ZTIME", lines);
}

class WithTimeManager : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = MacTestBegin(inst_);
        ASSERT_FALSE(dir_.empty());
        diary_ = inst_.sharedDir() + "\\WORK";
        HAPPDB h = CREATE_APPOINT(diary_.c_str(), "Work", "", "");
        ASSERT_NE(h, 0u);
        CLOSE_APPOINT(h);
        inst_.SetProfile("Time Manager", "DefaultDiary", diary_);
        inst_.SetProfile("Time Manager", "Toolbar", "0");
        inst_.SetProfile("Time Manager", "WindowMaximised", "0");
        inst_.SetProfile("Time Manager", "AlarmNew", "0");
        inst_.SetProfile("Time Manager", "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
    }
    void TearDown() override {
        if (frame_) MacTestEnd(frame_);
    }
    bool Lines(size_t n) { return recordingtest::RecordedLines(frame_, n); }

    testsupport::Installation inst_;
    std::string dir_, diary_;
    HWND frame_ = nullptr;
};

TEST_F(WithTimeManager, APlayedMacroStartsTheTimeManagerAndInsertsAnAppointment) {
    const int32_t date = TODAY() + 10;
    const std::string path = dir_ + "\\PLAYED.MAC";
    {
        const Bytes file = PlayedFile(date, "Lunch with Anna");
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
        CloseHandle(f);
        ASSERT_EQ(written, file.size());
    }

    testsupport::ProgramProcess player;
    ASSERT_TRUE(player.Start("ZMACRO.EXE", "\"" + path + "\" /play", dir_));
    HWND time = nullptr;
    const bool started = testsupport::WaitFor([&] { return (time = FindWindowA("ZTIMEMainClass", nullptr)) != nullptr; }, 60000);
    const bool inserted = started && testsupport::WaitFor([&] { return !Appointments(diary_).empty(); }, 60000);
    if (time) PostMessageA(time, WM_CLOSE, 0, 0);
    // A playing frame refuses Close: asked again until the run has ended.
    const bool macroEnded = testsupport::WaitFor(
        [&] {
            if (HWND macro = FindWindowA("CvnMacroFrame", nullptr)) PostMessageA(macro, WM_CLOSE, 0, 0);
            return player.Ended(500);
        },
        30000);
    ASSERT_TRUE(started) << "ZMACRO did not start the time manager";
    EXPECT_TRUE(inserted);
    EXPECT_TRUE(OwnerEnded(time, 30000));
    EXPECT_TRUE(macroEnded);
    EXPECT_EQ(player.ExitCode(), 0u);

    // Read through the store after both programs ended.
    const std::vector<Stored> expected = {{static_cast<uint32_t>(date + 1), 600, 645, "Lunch with Anna"}};
    EXPECT_EQ(Appointments(diary_), expected);
}

// Recording joins the running time manager; its day step and its Exit are
// saved as the function lines NextDay() and Exit().
TEST_F(WithTimeManager, ARecordedDayStepAndExitAreSavedAsTheirFunctionLines) {
    testsupport::ProgramProcess time;
    ASSERT_TRUE(time.Start("ZTIME.EXE"));
    HWND tf = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (tf = testsupport::ReadyProgramFrame(kProgramTimeManager)) != nullptr; }, 30000));
    PostMessageA(tf, WM_COMMAND, kTimeDaily, 0);
    testsupport::WaitFor([] { return false; }, 1000);   // the daily view stands

    frame_ = MacStartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
    ASSERT_NE(frame_, nullptr);
    testsupport::PumpMessages();
    ASSERT_NE(MacFrameActiveWindow(frame_), nullptr);
    const uint16_t module = Program().catalogue.module_by_service("ZTIME");
    ASSERT_NE(module, 0) << "zmi_time.dll not in the catalogue";
    SendMessageA(frame_, WM_COMMAND, CMD_RUN_RECORD, 0);
    ASSERT_EQ(GetFrameState(frame_)->runMode, kRunRecording);
    ASSERT_TRUE(recordingtest::Joined(module));

    PostMessageA(tf, WM_COMMAND, kTimeDayForward, 0);
    ASSERT_TRUE(Lines(1));
    PostMessageA(tf, WM_COMMAND, kTimeExit, 0);
    ASSERT_TRUE(Lines(2));
    EXPECT_TRUE(testsupport::WaitFor([&] { return time.Ended(0); }, 30000));
    SendMessageA(frame_, WM_COMMAND, CMD_RUN_STOP, 0);
    EXPECT_EQ(GetFrameState(frame_)->runMode, kRunIdle);

    const std::string path = dir_ + "\\RECORDED";
    EXPECT_TRUE(recordingtest::SaveRecording(frame_, path, "Recorded"));
    using namespace mtest;
    const Bytes expected = MacroFileOf("Recorded", "ZTIME",
                                       {line('@', expr(0, {call(':', 1000, 1, {})})),     // NextDay
                                        line('@', expr(0, {call(':', 1059, 1, {})}))});   // Exit
    EXPECT_EQ(hex(ReadAll(path + ".MAC")), hex(expected));
    EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
}

}  // namespace
