// ZMACRO.EXE as a process of its own, on a throw-away installation: its
// start without a command line, with "nowin" and with a macro to load and
// play; a second start that hands its macro to the first; the settings it
// writes at exit, the recent files of several opens, and the next start
// that uses them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/env.h"
#include "macro/engine/macfile.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

// Runs the program as a real process and checks it from outside, through window classes, titles,
// posted messages and profile values. The fixture makes an installation, signs a user in and
// creates the folder for macro files; Process then starts the program and finds its frame, and the
// helpers read the windows below it. Frames are looked up by class on the whole desktop, so one
// process must have ended before the next block looks for its own. Close also has to come before
// any profile value is checked, because the settings are written at exit.
constexpr char kSection[] = "Macro Manager";
constexpr int kSelName = 1100;   // the name field of CVNFILE's file selection dialog

using testsupport::ProgramDir;

struct Process : testsupport::ProgramProcess {
    bool Start(const std::string& arguments, const std::string& folder) {
        return ProgramProcess::Start("ZMACRO.EXE", arguments, folder);
    }
    // The frame once the program waits for input.
    HWND Frame() {
        HWND frame = nullptr;
        // The predicate assigns as it tests, so the handle of the successful poll is kept. After
        // 30 seconds without a frame the handle is still null, which callers check before they use
        // it.
        testsupport::WaitFor([&] { return (frame = FindWindowA("CvnMacroFrame", nullptr)) != nullptr; }, 30000);
        // The frame can be found while start-up is still going on. Waiting for input idle lets the
        // program finish its first work before a test looks at its windows.
        if (frame) WaitForInputIdle(handle(), 30000);
        return frame;
    }
};

std::string Text(HWND w) {
    // Starts empty so that a null or vanished window gives an empty string, as can happen while a
    // test polls for the active macro window. Titles longer than 255 characters are cut.
    char text[256] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

// The macro manager's frames on the desktop.
int Frames() {
    int n = 0;
    EnumWindows(
        [](HWND w, LPARAM count) -> BOOL {
            char name[64] = "";
            GetClassNameA(w, name, sizeof name);
            if (lstrcmpA(name, "CvnMacroFrame") == 0) ++*reinterpret_cast<int*>(count);
            // TRUE keeps the enumeration going. Stopping at the first match would hide a second
            // frame, which is what the count is there to find.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

HWND MdiClient(HWND frame) { return FindWindowExA(frame, nullptr, "MDICLIENT", nullptr); }

// The titles of the macro windows, in the MDI client's order.
std::vector<std::string> MacroWindows(HWND frame) {
    std::vector<std::string> titles;
    // Each found window is passed back as the one to search after, so the loop walks the siblings
    // in z-order, topmost first, until none is left.
    for (HWND w = FindWindowExA(MdiClient(frame), nullptr, "CvnMacro", nullptr); w;
         w = FindWindowExA(MdiClient(frame), w, "CvnMacro", nullptr))
        titles.push_back(Text(w));
    return titles;
}

HWND ActiveMacroWindow(HWND frame) {
    return reinterpret_cast<HWND>(SendMessageA(MdiClient(frame), WM_MDIGETACTIVE, 0, 0));
}

// Left, top, right and bottom of a window on the screen.
std::vector<LONG> Place(HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    return {r.left, r.top, r.right, r.bottom};
}

std::string Upper(std::string s) {
    CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

std::string Profile(const char* key) {
    char value[256] = "";
    // The default is empty, so a key that was never written reads as an empty string and differs
    // from any expected name.
    GETCVNPROFILESTRING(kSection, key, "", value, sizeof value);
    return value;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        dir_ = inst_.root() + "\\M";
        CreateDirectoryA(dir_.c_str(), nullptr);
    }
    void WriteMacro(const std::string& name, int lines) {
        // Declared before the environment that points to it, so that it is destroyed after both
        // the environment and the document.
        MacroCatalogue catalogue;   // no modules: the lines name none
        MacroEnv env;
        env.catalogue = &catalogue;
        MacroDocument doc(env);
        // Inserting at index i of a document with i lines appends, and the answer must be that
        // same index.
        for (int i = 0; i < lines; ++i) ASSERT_EQ(MacDocInsertLine(doc, i, ' ', 0, nullptr), i);
        ASSERT_TRUE(MacDocWriteFile(doc, dir_ + "\\" + name));
    }
    // Chooses a file in the Open dialog of the other process.
    void OpenThroughTheDialog(HWND frame, const std::string& path) {
        // Posted, not sent: a sent command would hold the test until its handler returned, while
        // the test itself has to fill in the dialog.
        PostMessageA(frame, WM_COMMAND, 101, 0);
        HWND dialog = nullptr;
        ASSERT_TRUE(testsupport::WaitFor([&] { return (dialog = FindWindowA("#32770", "Open macro file")) != nullptr; },
                                         30000));
        // The dialog can be found by its title before its controls exist, so the name field is
        // awaited separately.
        ASSERT_TRUE(testsupport::WaitFor([&] { return GetDlgItem(dialog, kSelName) != nullptr; }, 5000));
        SetDlgItemTextA(dialog, kSelName, path.c_str());
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        // Both conditions are needed before the next open: the dialog has gone, and the new macro
        // window is active under the full path. Without them a following call could find the old
        // dialog or change the order of the recent files.
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog) && Text(ActiveMacroWindow(frame)) == path; },
                                         30000))
            << path;
    }
    void Close(Process& p, HWND frame) {
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p.Ended(30000));
        EXPECT_EQ(p.ExitCode(), 0u);
    }

    testsupport::Installation inst_;
    std::string dir_;
};

TEST_F(Program, StartsWithAWindowWithoutOneOrWithTheMacroToPlay) {
    WriteMacro("SAMPLE.MAC", 4);
    {
        Process p;
        ASSERT_TRUE(p.Start("", dir_));
        HWND frame = p.Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Text(frame), "Corvane Macro Manager - [<Untitled>]");   // the maximised window's name
        EXPECT_EQ(MacroWindows(frame), std::vector<std::string>{"<Untitled>"});
        EXPECT_TRUE(IsZoomed(ActiveMacroWindow(frame)));
        EXPECT_TRUE(IsZoomed(frame));   // iIsZoomed defaults to 1
        Close(p, frame);
    }
    {
        Process p;
        // A macro is named here too, so this shows that nowin leaves the frame without any macro
        // window.
        ASSERT_TRUE(p.Start("SAMPLE /nowin", dir_));
        HWND frame = p.Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(MacroWindows(frame).empty());
        Close(p, frame);
    }
    {
        Process p;
        ASSERT_TRUE(p.Start("SAMPLE /play", dir_));
        HWND frame = p.Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(MacroWindows(frame), std::vector<std::string>{"SAMPLE"});
        EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);   // no box: the macro loaded
        Close(p, frame);
    }
}

TEST_F(Program, ASecondStartHandsItsMacroToTheFirstAndEnds) {
    WriteMacro("OTHER.MAC", 2);
    Process first;
    ASSERT_TRUE(first.Start("", dir_));
    HWND frame = first.Frame();
    ASSERT_NE(frame, nullptr);
    // Minimised first so that the check further down can tell that the second start restored the
    // frame.
    ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsIconic(frame) != 0; }, 5000));
    {
        Process second;
        ASSERT_TRUE(second.Start("OTHER", dir_));
        ASSERT_TRUE(second.Ended(30000));
        EXPECT_EQ(second.ExitCode(), 0u);
    }
    // Two windows are the untitled one from the first start and OTHER from the second.
    EXPECT_TRUE(testsupport::WaitFor([&] { return MacroWindows(frame).size() == 2; }, 10000));
    EXPECT_EQ(Text(ActiveMacroWindow(frame)), "OTHER");
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_EQ(Frames(), 1);
    Close(first, frame);
}

TEST_F(Program, WritesItsSettingsAtExitAndTheNextStartUsesThem) {
    for (const char* name : {"A.MAC", "B.MAC", "C.MAC"}) WriteMacro(name, 1);
    inst_.SetProfile(kSection, "iIsZoomed", "0");
    inst_.SetProfile(kSection, "iXpos", "40");
    inst_.SetProfile(kSection, "iYpos", "30");
    inst_.SetProfile(kSection, "iWidth", "500");
    inst_.SetProfile(kSection, "iHeight", "400");
    // Slots 2 and 4 stay unset, so the old list has a gap between its two names.
    inst_.SetProfile(kSection, "sLastOpen1", "first.mac");
    inst_.SetProfile(kSection, "sLastOpen3", "third.mac");
    const std::string a = dir_ + "\\A.MAC", b = dir_ + "\\B.MAC", c = dir_ + "\\C.MAC";
    {
        Process p;
        ASSERT_TRUE(p.Start("", dir_));
        HWND frame = p.Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Place(frame), (std::vector<LONG>{40, 30, 540, 430}));
        for (const std::string& path : {a, b, c, a}) OpenThroughTheDialog(frame, path);
        MoveWindow(frame, 60, 50, 520, 410, TRUE);
        Close(p, frame);
    }
    // Opening A, B, C and A again puts the newest first. After C the list is C, B, A, first.mac;
    // the second A moves to the front instead of taking another slot, which gives A, C, B,
    // first.mac. third.mac has been pushed out, and names are stored in upper case.
    const std::vector<std::string> recent = {Upper(a), Upper(c), Upper(b), "FIRST.MAC"};
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(Profile(("sLastOpen" + std::to_string(slot + 1)).c_str()), recent[slot]) << slot;
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iIsZoomed", -1), 0);
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iXpos", -1), 60);
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iYpos", -1), 50);
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iWidth", -1), 520);
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iHeight", -1), 410);
    // The floating tool window stood flush in the bottom right corner; its
    // inside holds the three buttons of 32 x 28 pixels, 31 apart.
    RECT outer = {0, 0, 2 * 31 + 32, 28};
    // The rectangle grows outwards from the client area of 94 by 28 pixels, so left and top can
    // become negative and the size has to be taken as a difference. The style must match the one
    // the tool window is created with.
    AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION, FALSE, 0);
    const int floatWidth = outer.right - outer.left;
    const int floatHeight = outer.bottom - outer.top;
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iXposRemote", -1), GetSystemMetrics(SM_CXSCREEN) - floatWidth);
    EXPECT_EQ(GETCVNPROFILEINT(kSection, "iYposRemote", -1), GetSystemMetrics(SM_CYSCREEN) - floatHeight);

    // Set only after the first process has ended, since its exit writes these same keys.
    inst_.SetProfile(kSection, "iXposRemote", "100");
    inst_.SetProfile(kSection, "iYposRemote", "120");
    {
        Process p;
        ASSERT_TRUE(p.Start("", dir_));
        HWND frame = p.Frame();
        ASSERT_NE(frame, nullptr);
        // The edges follow from the saved position and size: 60 + 520 = 580 and 50 + 410 = 460.
        EXPECT_EQ(Place(frame), (std::vector<LONG>{60, 50, 580, 460}));
        HWND floating = FindWindowA("CvnMacroTool", "CvnMacro");
        ASSERT_NE(floating, nullptr);
        EXPECT_EQ(Place(floating)[0], 100);
        EXPECT_EQ(Place(floating)[1], 120);
        Close(p, frame);
    }
}

}  // namespace
