// ZTIME.EXE as a new user meets its calendar files: File > New in a folder
// whose name holds a full stop writes the header (signature, version 512,
// the description), and File > Open of a calendar of the older version
// asks "Incorrect Version"; Cancel opens nothing and leaves its files.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "platform/cvnappdb.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

// Drives a running ZTIME.EXE from outside, as a user would: a presence broadcast finds the frame,
// menu commands are posted to it, dialogs are found by caption and filled in by control number.
// Results are read back from two places, the captions of the calendar windows and the bytes on
// disk. The fixture has to create the default diary and its profile entries before the process
// starts. The frame has to answer as ready, and show its one calendar, before the first command is
// posted.
constexpr UINT kNew = 100, kOpen = 101;

struct Process : testsupport::ProgramProcess {
    bool Start() { return ProgramProcess::Start("ZTIME.EXE", "/P"); }
};

// Accepts an answer only when its result is 1, its reply has the size of the query and the Ready
// field in it is 1; the frame's handle comes out of that reply. Null means not ready yet, so the
// caller polls.
HWND ReadyFrame() {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramTimeManager);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, kProgramTimeManager)) {
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        if (codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()) != 1) continue;
        return suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
    }
    return nullptr;
}

// Polls up to 20 seconds for a top-level window of the system's dialog class with this caption.
// `found` is set only once the window is visible, so a dialog still being built is passed over; a
// timeout gives null.
HWND WaitDialog(const char* caption) {
    HWND found = nullptr;
    testsupport::WaitFor(
        [&] {
            HWND w = FindWindowExA(nullptr, nullptr, "#32770", caption);
            return w && IsWindowVisible(w) && (found = w) != nullptr;
        },
        20000);
    return found;
}

// The text is sent, so it is in place before OK is handled. OK is posted, because its handler may
// open the next dialog and would hold up a sender until that one closed.
void Answer(HWND dialog, int control, const std::string& text) {
    SendMessageA(GetDlgItem(dialog, control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    testsupport::WaitFor([&] { return !IsWindow(dialog); }, 10000);
}

std::vector<std::string> CalendarCaptions(HWND frame) {
    std::vector<std::string> out;
    HWND mdi = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    // Passing the last window found as the starting point gives its next sibling. Without an MDI
    // client the loop must not start, as a null parent would search the desktop's windows instead.
    for (HWND w = mdi ? FindWindowExA(mdi, nullptr, "AppChildWClass", nullptr) : nullptr; w;
         w = FindWindowExA(mdi, w, "AppChildWClass", nullptr)) {
        char t[256] = "";
        GetWindowTextA(w, t, sizeof t);
        out.push_back(t);
    }
    return out;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CalendarFilesProgram : public ::testing::Test {
protected:
    // The diary is called DIARY so that the test's folder DIARY.OLD, cut at its full stop, would
    // name exactly this calendar.
    void SetUp() override {
        ASSERT_TRUE(suitemsg::RegisterMessages());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        const std::string diary = inst_.sharedDir() + "\\DIARY";
        HAPPDB h = CREATE_APPOINT(diary.c_str(), "Diary", "", "");
        ASSERT_NE(h, 0u);
        CLOSE_APPOINT(h);
        inst_.SetProfile("Time Manager", "DefaultDiary", diary);
        inst_.SetProfile("Time Manager", "Toolbar", "0");
        inst_.SetProfile("Time Manager", "WindowMaximised", "0");
        inst_.SetProfile("Time Manager", "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
    }
    testsupport::Installation inst_;
};

}  // namespace

TEST_F(CalendarFilesProgram, NewWritesTheHeaderAndAnOldCalendarIsNotOpenedWithoutConversion) {
    Process p;
    ASSERT_TRUE(p.Start());
    HWND frame = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (frame = ReadyFrame()) != nullptr; }, 30000));
    // The one window is the default diary's; the later counts of 2 build on it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return CalendarCaptions(frame).size() == 1; }, 10000));

    const std::string folder = inst_.sharedDir() + "\\DIARY.OLD";
    CreateDirectoryA(folder.c_str(), nullptr);
    // Posted, not sent: the command runs dialogs that this thread has to answer.
    PostMessageA(frame, WM_COMMAND, kNew, 0);
    HWND files = WaitDialog("New Appointments Calendar");
    ASSERT_NE(files, nullptr);
    Answer(files, 1100, folder + "\\WORK.APP");
    HWND description = WaitDialog("Appointments Calendar description");
    ASSERT_NE(description, nullptr);
    Answer(description, 153, "Sales");
    auto shown = [&](const std::string& caption) {
        for (const std::string& c : CalendarCaptions(frame))
            if (c == caption) return true;
        return false;
    };
    EXPECT_TRUE(testsupport::WaitFor([&] { return shown("ANNA: WORK"); }, 10000));
    EXPECT_EQ(CalendarCaptions(frame).size(), 2u);
    const std::vector<uint8_t> h = Bytes(folder + "\\WORK.APP");
    ASSERT_GE(h.size(), 59u);
    // The length is given because the literal ends in a null byte that must be compared too.
    EXPECT_EQ(std::string(h.begin(), h.begin() + 16), std::string("Z6APP Vers 1.0\x1A\0", 16));
    EXPECT_EQ(codec::get_u16(h.data(), 16), 512u);
    EXPECT_EQ(std::string(h.begin() + 18, h.begin() + 24), std::string("Sales\0", 6));
    // The set is the folder's own, not one cut at the folder's full stop.
    for (const char* ext : {".ADT", ".ADM", ".AIX", ".TDT", ".TDM", ".TIX", ".ATP"})
        EXPECT_NE(GetFileAttributesA((folder + "\\WORK" + ext).c_str()), INVALID_FILE_ATTRIBUTES) << ext;
    // The default diary beside the folder (what a cut at the first full stop
    // would name) keeps its own header.
    const std::vector<uint8_t> diary = Bytes(inst_.sharedDir() + "\\DIARY.APP");
    ASSERT_GE(diary.size(), 59u);
    EXPECT_EQ(std::string(diary.begin() + 18, diary.begin() + 24), std::string("Diary\0", 6));

    // The same calendar marked as of the older version.
    const std::string oldPath = inst_.sharedDir() + "\\OLDCAL";
    HAPPDB made = CREATE_APPOINT(oldPath.c_str(), "Sales", "", "");
    ASSERT_NE(made, 0u);
    CLOSE_APPOINT(made);
    {
        std::fstream f(oldPath + ".APP", std::ios::in | std::ios::out | std::ios::binary);
        // Bytes 16 and 17 hold the version, low byte first: 00 01 is 256, where a new calendar has
        // 00 02, 512.
        f.seekp(16);
        f.put(0).put(1);
    }
    const std::vector<uint8_t> before = Bytes(oldPath + ".ADT");
    PostMessageA(frame, WM_COMMAND, kOpen, 0);
    files = WaitDialog("Open Appointments Calendar");
    ASSERT_NE(files, nullptr);
    Answer(files, 1100, oldPath + ".APP");
    HWND question = WaitDialog("Incorrect Version");
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(question); }, 10000));
    // The window made for it closes again; nothing of the old calendar is open.
    EXPECT_TRUE(testsupport::WaitFor([&] { return CalendarCaptions(frame).size() == 2; }, 10000));
    EXPECT_FALSE(shown("ANNA: OLDCAL"));
    EXPECT_TRUE(shown("ANNA: WORK"));
    // The high byte of the version is still 1, so the header was not brought up to 512 behind the
    // user's back.
    EXPECT_EQ(Bytes(oldPath + ".APP")[17], 0x01);
    EXPECT_EQ(Bytes(oldPath + ".ADT"), before);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.Ended(30000));
    EXPECT_EQ(p.ExitCode(), 0u);
}
