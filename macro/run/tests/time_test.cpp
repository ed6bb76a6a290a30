// The macro manager with the real time manager, ZTIME.EXE: a macro file
// worked out by hand, played by ZMACRO.EXE from its command line, starts
// the time manager itself, moves its date and inserts an appointment that
// the calendar holds once both programs have ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "macro/engine/tests/test_util.h"
#include "macro/frame/tests/test_frame.h"
#include "macro/run/tests/macro_file.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using mtest::Bytes;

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

TEST(WithTimeManager, APlayedMacroStartsTheTimeManagerAndInsertsAnAppointment) {
    testsupport::Installation inst;
    const std::string dir = zmacro::frametest::MacTestBegin(inst);
    ASSERT_FALSE(dir.empty());
    const std::string diary = inst.sharedDir() + "\\WORK";
    HAPPDB h = CREATE_APPOINT(diary.c_str(), "Work", "", "");
    ASSERT_NE(h, 0u);
    CLOSE_APPOINT(h);
    inst.SetProfile("Time Manager", "DefaultDiary", diary);
    inst.SetProfile("Time Manager", "Toolbar", "0");
    inst.SetProfile("Time Manager", "WindowMaximised", "0");
    inst.SetProfile("Time Manager", "AlarmNew", "0");
    inst.SetProfile("Time Manager", "AnniversaryPath", inst.root() + "\\CORVANE.ANN");

    const int32_t date = TODAY() + 10;
    const std::string path = dir + "\\PLAYED.MAC";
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
    ASSERT_TRUE(player.Start("ZMACRO.EXE", "\"" + path + "\" /play", dir));
    HWND time = nullptr;
    const bool started = testsupport::WaitFor([&] { return (time = FindWindowA("ZTIMEMainClass", nullptr)) != nullptr; }, 60000);
    const bool inserted = started && testsupport::WaitFor([&] { return !Appointments(diary).empty(); }, 60000);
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
    EXPECT_EQ(Appointments(diary), expected);
}

}  // namespace
