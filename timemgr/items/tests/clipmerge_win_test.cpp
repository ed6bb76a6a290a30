// Clip files and merge through the frame's File commands as a user meets
// them: Upload writes a new clip file with its description and appends
// to it after the "already exists" choice without asking again; Download
// adds only what its choice asks; a clip file handed to the calendar
// window is read silently; Merge adds a calendar's items once when the
// existing items win and refuses the calendar itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/records.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"

using namespace timemgr;
using namespace ztimetest;
using testsupport::DialogControl;

namespace {

using ClipCommands = FrameTest;

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two appointments of the shown user on the shown day.
void AddTwo(HAPPDB cal, uint32_t day) {
    for (int16_t start : {540, 600}) {
        AppImage a = AppNewRecord(day, start, static_cast<int16_t>(start + 30), 0, "ANNA", "ANNA");
        AppNewId(a.data());
        ASSERT_TRUE(WRITE_APPNOTES(cal, a.data(), "Visit"));
        ASSERT_NE(ADD_APP(cal, a.data(), 1), 0u);
    }
}

void ChooseFile(testsupport::DialogDriver& driver, const char* caption, const std::string& path) {
    driver.Expect(caption, [path](DialogControl& d) {
        d.SetText(1100, path);
        d.Click(IDOK);
    });
}

}  // namespace

TEST_F(ClipCommands, UploadMakesThenAppendsAndDownloadAddsByChoice) {
    Start(testsupport::AllRights());
    HWND cal = Active();
    ASSERT_NE(cal, nullptr);
    const HAPPDB h = CalCalendar(cal);
    const uint32_t day = static_cast<uint32_t>(CalBlock(cal)->shownDate);
    AddTwo(h, day);
    const std::string typed = inst_.sharedDir() + "\\diary";
    const std::string made = inst_.sharedDir() + "\\DIARY.ACL";

    testsupport::DialogDriver driver;
    driver.Expect("Upload appointments", [](DialogControl& d) {
        EXPECT_FALSE(IsWindowEnabled(d.Item(120)));  // nothing selected
        EXPECT_TRUE(d.IsChecked(121));
        d.Click(IDOK);
    });
    ChooseFile(driver, "Select clipfile", typed);
    driver.Expect("Clipfile description", [](DialogControl& d) {
        d.SetText(153, "Sales");
        d.Click(IDOK);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_UPLOAD, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    std::vector<uint8_t> b = Bytes(made);
    ASSERT_GE(b.size(), 130u);
    EXPECT_EQ(b[43], 0x00);
    EXPECT_EQ(b[44], 0x01);
    EXPECT_EQ(codec::get_u32(b.data(), 45), 2u);
    EXPECT_EQ(codec::get_text(b.data(), 49, 81), "Sales");

    // The second upload appends after the choice and asks no description.
    const size_t shownBefore = driver.shown().size();
    driver.ExpectClick("Upload appointments", IDOK);
    ChooseFile(driver, "Select clipfile", typed);
    driver.ExpectClick("Clipfile already exists", IDOK);
    SendMessageA(frame(), WM_COMMAND, CMD_UPLOAD, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    ASSERT_EQ(driver.shown().size(), shownBefore + 3);
    EXPECT_EQ(driver.shown().back().caption, "Clipfile already exists");
    b = Bytes(made);
    EXPECT_EQ(codec::get_u32(b.data(), 45), 4u);

    // Tasks only adds nothing from a file of appointments; both kinds add
    // the four.
    const uint32_t before = COUNT_APPOINTMENTS(h);
    ChooseFile(driver, "Select clipfile", made);
    driver.Expect("Download appointments and tasks", [](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(100));
        EXPECT_TRUE(d.IsChecked(123));
        d.SetCheck(100, false);
        d.Click(102);
        d.Click(IDOK);
    });
    SendMessageA(frame(), WM_COMMAND, CMD_DOWNLOAD, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_APPOINTMENTS(h), before);
    ChooseFile(driver, "Select clipfile", made);
    driver.ExpectClick("Download appointments and tasks", IDOK);
    SendMessageA(frame(), WM_COMMAND, CMD_DOWNLOAD, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(COUNT_APPOINTMENTS(h), before + 4);
    EXPECT_TRUE(boxes_.empty());

    // Handed to the calendar window, the file is read without a word.
    SendMessageA(frame(), FRM_MERGECLIPFILE, 0, reinterpret_cast<LPARAM>(made.c_str()));
    EXPECT_EQ(COUNT_APPOINTMENTS(h), before + 8);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ClipCommands, DownloadOfAForeignFileSaysSo) {
    Start(testsupport::AllRights());
    const std::string foreign = inst_.sharedDir() + "\\OTHER.ACL";
    std::ofstream(foreign, std::ios::binary) << std::string(300, 'z');
    testsupport::DialogDriver driver;
    ChooseFile(driver, "Select clipfile", foreign);
    SendMessageA(frame(), WM_COMMAND, CMD_DOWNLOAD, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(boxes_, std::vector<std::string>{"File is not a valid appointments clipfile"});
}

TEST_F(ClipCommands, MergeAddsOnceWhenExistingItemsWinAndRefusesItself) {
    Start(testsupport::AllRights());
    HWND cal = Active();
    const HAPPDB h = CalCalendar(cal);
    const uint32_t day = static_cast<uint32_t>(CalBlock(cal)->shownDate);
    const std::string other = inst_.sharedDir() + "\\OTHER";
    ASSERT_TRUE(MakeCalendar(other));
    {
        HAPPDB o = OPEN_APPOINT(other.c_str(), "", "", 0);
        ASSERT_NE(o, 0u);
        AddTwo(o, day);
        CLOSE_APPOINT(o);
    }
    const uint32_t before = COUNT_APPOINTMENTS(h);
    testsupport::DialogDriver driver;
    for (int run = 0; run < 2; ++run) {
        ChooseFile(driver, "Select Calendar to merge from", other + ".APP");
        driver.Expect("Merge options", [](DialogControl& d) {
            EXPECT_TRUE(d.IsChecked(150));
            EXPECT_TRUE(d.IsChecked(161));
            d.Click(162);
            d.Click(IDOK);
        });
        SendMessageA(frame(), WM_COMMAND, CMD_MERGE, 0);
        testsupport::PumpMessages();
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(COUNT_APPOINTMENTS(h), before + 2) << run;
    }
    ChooseFile(driver, "Select Calendar to merge from", diary_ + ".app");
    SendMessageA(frame(), WM_COMMAND, CMD_MERGE, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(boxes_, std::vector<std::string>{"You can't merge from the same diary"});
}
