// The settings through the world library on a throw-away installation:
// what PrefLoad reads and PrefSave writes is the profile file's section
// "Time Manager", and the tool bar default names the signed-in user.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "timemgr/settings/world.h"

using namespace timemgr;

namespace {

std::string ProfileText(const testsupport::Installation& inst) {
    auto b = testsupport::Installation::ReadFileBytes(inst.profilePath());
    return std::string(b.begin(), b.end());
}

PrefStartup At(const char* dir) {
    PrefStartup s = PrefStartupOfSystem();
    s.current_directory = dir;
    return s;
}

}  // namespace

TEST(WorldPrefs, LoadAndSaveGoThroughTheProfileFile) {
    testsupport::Installation inst;
    inst.SetProfile(kPrefSection, "DayInterval", "45");
    inst.SetProfile(kPrefSection, "DefaultDiary", "S:\\DIARY\\OFFICE");
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    HWND frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(CREATEWORLD(frame, "", 1), 0u);

    WorldPrefs world;
    auto rec = PrefLoad(world, At("C:\\WORK"));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->DayInterval, 45);
    EXPECT_STREQ(rec->DefaultLegend, "S:\\DIARY\\OFFICE");
    EXPECT_STREQ(rec->ToolbarName, "C:\\WORK\\ANNA.ATB");

    rec->WeekStart = -1;
    FramePlace place{10, 20, 810, 620, false};
    PrefSave(*rec, world, &place);
    std::string text = ProfileText(inst);
    EXPECT_NE(text.find("WeekStart=-1"), std::string::npos);
    EXPECT_NE(text.find("WindowWidth=800"), std::string::npos);
    EXPECT_NE(text.find("ToolbarName=C:\\WORK\\ANNA.ATB"), std::string::npos);

    // Without SaveOnExit nothing but that key changes.
    rec->SaveOnExit = 0;
    rec->WeekStart = 3;
    PrefSave(*rec, world, &place);
    text = ProfileText(inst);
    EXPECT_NE(text.find("SaveOnExit=0"), std::string::npos);
    EXPECT_NE(text.find("WeekStart=-1"), std::string::npos);

    DESTROYWORLD(frame);
    DestroyWindow(frame);

    // Nobody signed in: the tool bar file is ZTIME.ATB.
    inst.SetProfile(kPrefSection, "ToolbarName", "");
    auto again = PrefLoad(world, At("C:\\"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->WeekStart, -1);
    EXPECT_STREQ(again->ToolbarName, "");
    EXPECT_STREQ(again->LocalToolbar, "C:\\WORK\\ANNA.ATB");
}
