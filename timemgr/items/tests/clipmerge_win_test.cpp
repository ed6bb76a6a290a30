// Clip files and merge through the frame's File commands as a user meets
// them: Upload writes a new clip file with its description and appends
// to it after the "already exists" choice without asking again; Download
// adds only what its choice asks; a clip file handed to the calendar
// window is read silently; Merge adds a calendar's items once when the
// existing items win and refuses the calendar itself; an incoming item
// that replaces a linked one takes its link along; docking's merge and
// copy show their steps and name the diary that could not be opened; the
// file dialog's description of a clip file stays bounded.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"
#include "platform/cvndock.h"
#include "platform/cvnlink.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/calmerge_win.h"
#include "timemgr/items/clipfile_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"

using namespace timemgr;
using namespace ztimetest;
using testsupport::DialogControl;

namespace {

using ClipCommands = FrameTest;

// The raw bytes let the tests look at header fields by offset: the version at 43, the count at 45,
// the description at 49. A file that was never made comes back empty.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two appointments of the shown user on the shown day.
void AddTwo(HAPPDB cal, uint32_t day) {
    // Each lasts half an hour, 540 to 570 and 600 to 630, so the two do not touch.
    for (int16_t start : {540, 600}) {
        AppImage a = AppNewRecord(day, start, static_cast<int16_t>(start + 30), 0, "ANNA", "ANNA");
        AppNewId(a.data());
        ASSERT_TRUE(WRITE_APPNOTES(cal, a.data(), "Visit"));
        ASSERT_NE(ADD_APP(cal, a.data(), 1), 0u);
    }
}

// The buffer starts as zeros and has room for the longest text, so a record whose text cannot be
// read gives an empty string.
std::string ReadText(HAPPDB cal, const AppImage& r) {
    std::vector<char> text(cvnappdb::kTextMax, 0);
    READ_APPNOTES(cal, r.data(), text.data());
    return text.data();
}

// Only queues the answer; the dialog comes up later, during the command. That is why the path is
// captured by value.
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
    // The name is typed in small letters without an extension, and the file is looked for under
    // the completed name in capitals.
    const std::string typed = inst_.sharedDir() + "\\diary";
    const std::string made = inst_.sharedDir() + "\\DIARY.ACL";

    testsupport::DialogDriver driver;
    // The answers have to be queued before the command is sent, in the order the dialogs appear,
    // since the dialogs run while SendMessageA is still waiting.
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
    // No script left over means each of the three dialogs did appear.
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
    // Three more dialogs are the upload options, the file and the choice. A question for the
    // description would have made it four.
    ASSERT_EQ(driver.shown().size(), shownBefore + 3);
    EXPECT_EQ(driver.shown().back().caption, "Clipfile already exists");
    b = Bytes(made);
    EXPECT_EQ(codec::get_u32(b.data(), 45), 4u);

    // Tasks only adds nothing from a file of appointments; both kinds add
    // the four.
    const uint32_t before = COUNT_APPOINTMENTS(h);
    ChooseFile(driver, "Select clipfile", made);
    driver.Expect("Download appointments and tasks", [](DialogControl& d) {
        // Both boxes come up checked, which the second download relies on when it just presses OK
        // to take both kinds.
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
    // The file holds two uploads of the same two appointments, and all four items are added.
    // Downloading does not look for items that are already there, so handing the file over once
    // more adds another four.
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
    // At 300 bytes the file is long enough for a header, so the refusal rests on its contents. The
    // temporary stream closes at the end of the statement, before the command reads the file.
    std::ofstream(foreign, std::ios::binary) << std::string(300, 'z');
    testsupport::DialogDriver driver;
    ChooseFile(driver, "Select clipfile", foreign);
    SendMessageA(frame(), WM_COMMAND, CMD_DOWNLOAD, 0);
    testsupport::PumpMessages();
    // No script waits for the download options, because the file is refused before that dialog
    // would come up.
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
        // Filled and closed before the merge opens the calendar by itself.
        HAPPDB o = OPEN_APPOINT(other.c_str(), "", "", 0);
        ASSERT_NE(o, 0u);
        AddTwo(o, day);
        CLOSE_APPOINT(o);
    }
    const uint32_t before = COUNT_APPOINTMENTS(h);
    testsupport::DialogDriver driver;
    // The first run adds the two items and the second finds them there, so both must end at before
    // + 2.
    for (int run = 0; run < 2; ++run) {
        ChooseFile(driver, "Select Calendar to merge from", other + ".APP");
        driver.Expect("Merge options", [](DialogControl& d) {
            EXPECT_TRUE(d.IsChecked(150));
            // 161 comes up checked, the choice by which incoming items win, and 162 lets the
            // existing ones win. The second run expects 161 again, so the click holds for one
            // merge only.
            EXPECT_TRUE(d.IsChecked(161));
            d.Click(162);
            d.Click(IDOK);
        });
        SendMessageA(frame(), WM_COMMAND, CMD_MERGE, 0);
        testsupport::PumpMessages();
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(COUNT_APPOINTMENTS(h), before + 2) << run;
    }
    // The open diary is given with a small-letter extension and has to be recognised all the same.
    // It is refused before the merge options appear, and as the list of boxes is compared whole,
    // the two runs above must have raised none.
    ChooseFile(driver, "Select Calendar to merge from", diary_ + ".app");
    SendMessageA(frame(), WM_COMMAND, CMD_MERGE, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(boxes_, std::vector<std::string>{"You can't merge from the same diary"});
}

TEST_F(ClipCommands, AReplacedLinkedItemTakesItsLinkAlong) {
    CreateDirectoryA((inst_.sharedDir() + "\\POSTOFF").c_str(), nullptr);  // where the link store lives
    Start(testsupport::AllRights());
    HWND cal = Active();
    const HAPPDB h = CalCalendar(cal);
    ASSERT_NE(Items().linkStore, 0u);
    const uint32_t day = static_cast<uint32_t>(CalBlock(cal)->shownDate);
    AppImage linked = AppNewRecord(day, 600, 630, cvnappdb::kFlagLinked, "ANNA", "ANNA");
    // The same image goes into both calendars, so the two items share this identifier and the
    // merge takes the incoming one as the new state of the old.
    codec::put<AppRecord::Id>(linked.data(), 0x5151);
    const uint32_t old = ADD_APP(h, linked.data(), 1);
    ASSERT_NE(old, 0u);
    uint8_t link[ContactLinkBlock::kSize] = {};
    codec::put_text<ContactLinkBlock::Database>(link, "SALES");
    codec::put<ContactLinkBlock::RecordId>(link, 77);
    codec::put<ContactLinkBlock::ItemKind>(link, 1);
    // A link finds its item by kind and record number. When a merge stores the item under another
    // number, the link has to be rewritten or it would lead nowhere.
    codec::put<ContactLinkBlock::ItemNumber>(link, old);
    codec::put_text<ContactLinkBlock::ItemOwner>(link, "ANNA");
    codec::put<ContactLinkBlock::ItemDate>(link, day);
    codec::put_i16(link, ContactLinkBlock::ItemStart::offset, 600);
    ASSERT_TRUE(CVNADDLINK(Items().linkStore, link));

    const std::string other = inst_.sharedDir() + "\\OTHER";
    ASSERT_TRUE(MakeCalendar(other));
    HAPPDB o = OPEN_APPOINT(other.c_str(), "", "", 0);
    ASSERT_NE(o, 0u);
    ASSERT_TRUE(WRITE_APPNOTES(o, linked.data(), "Newer"));
    ASSERT_NE(ADD_APP(o, linked.data(), 1), 0u);
    CLOSE_APPOINT(o);
    // Incoming items win (the stored default).
    ASSERT_EQ(CalMergeByName(frame(), h, other, "ANNA"), 1);
    // One appointment is left, so the incoming item took the place of the old one and was not
    // added beside it.
    EXPECT_EQ(COUNT_APPOINTMENTS(h), 1u);
    AppImage now{};
    // Apart from the user the key is zero, so the search starts before ANNA's first dated
    // appointment. The zeros also end the name.
    uint8_t key[cvnappdb::AppIndexKey::kSize] = {};
    std::memcpy(key, "ANNA", 4);
    const uint32_t fresh = FIRST_APP(h, now.data(), key);
    ASSERT_NE(fresh, 0u);
    EXPECT_EQ(ReadText(h, now), "Newer");
    // Only kind and number are filled in to search with. The call completes the block from the
    // stored link, which is how 77 can be read back.
    uint8_t found[ContactLinkBlock::kSize] = {};
    codec::put<ContactLinkBlock::ItemKind>(found, 1);
    codec::put<ContactLinkBlock::ItemNumber>(found, fresh);
    ASSERT_TRUE(CVNFIRSTLINK(Items().linkStore, found, 1));
    EXPECT_EQ(codec::get<ContactLinkBlock::RecordId>(found), 77u);
    // The copy was stored before the old record went: a number of its own.
    EXPECT_NE(fresh, old);
    uint8_t gone[ContactLinkBlock::kSize] = {};
    codec::put<ContactLinkBlock::ItemKind>(gone, 1);
    codec::put<ContactLinkBlock::ItemNumber>(gone, old);
    EXPECT_FALSE(CVNFIRSTLINK(Items().linkStore, gone, 1));
}

TEST_F(ClipCommands, DockingMergeAndCopyShowTheirStepsAndSayWhatFailed) {
    Start(testsupport::AllRights());
    HWND dock = CREATEDOCKWINDOW(nullptr, 0);
    ASSERT_NE(dock, nullptr);
    // The label keeps the text of the latest step, so after a call returns only its last step can
    // be checked.
    auto status = [&] {
        char text[256] = "";
        GetDlgItemTextA(dock, CVNDOCK_ID_STATUS, text, sizeof text);
        return std::string(text);
    };
    const PrefRecord& prefs = *Items().prefs;
    const std::string local = inst_.sharedDir() + "\\LOCAL", network = inst_.sharedDir() + "\\NET";
    // One calendar named twice is done without opening anything.
    EXPECT_EQ(CalMergeForDocking(frame(), dock, prefs, network + ".APP", network, 1, "ANNA"), 1);
    EXPECT_TRUE(boxes_.empty());
    // The network diary is not there.
    ASSERT_TRUE(MakeCalendar(local));
    // With 1 the first path is the network calendar and with 0 it is the local one. The missing
    // NET is therefore named in this call and in the next, although it changes places.
    EXPECT_EQ(CalMergeForDocking(frame(), dock, prefs, network, local, 1, "ANNA"), 0);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to open network calendar files"});
    boxes_.clear();
    EXPECT_EQ(CalMergeForDocking(frame(), dock, prefs, local, network, 0, "ANNA"), 0);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to open network calendar files"});
    boxes_.clear();
    // Neither calendar exists here, and the message names the local one, the first of the two
    // paths.
    EXPECT_EQ(CalMergeForDocking(frame(), dock, prefs, local + "X", network, 0, "ANNA"), 0);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to open local calendar files"});
    ASSERT_TRUE(MakeCalendar(network));
    // Now that both calendars exist the same call as above succeeds, and tasks are the last thing
    // merged.
    EXPECT_EQ(CalMergeForDocking(frame(), dock, prefs, network, local, 1, "ANNA"), 1);
    EXPECT_EQ(status(), "Merging tasks");
    EXPECT_EQ(CalCopyFiles(dock, local, network), 1);
    EXPECT_EQ(status(), "Copying " + local + ".ATP");
    DestroyWindow(dock);
}

TEST(ClipDescription, IsBoundedWhateverTheFileHolds) {
    char dir[MAX_PATH] = "";
    GetTempPathA(sizeof dir, dir);
    const std::string path = std::string(dir) + "CLIPDESC.ACL";
    // Nothing but x, so there is no signature and no NUL. The description is still read, up to 80
    // characters.
    std::string header(130, 'x');
    std::ofstream(path, std::ios::binary) << header;
    char text[200];
    // The fill would show up in the compared string if the call left out the closing NUL.
    std::memset(text, '#', sizeof text);
    ASSERT_TRUE(CLIPDESCRIPTION(path.c_str(), text));
    EXPECT_EQ(std::string(text), std::string(80, 'x'));
    // The description starts at byte 49, so 52 bytes leave three characters of it. The end of the
    // file has to end the text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(52, 'y');  // cut inside the description
    ASSERT_TRUE(CLIPDESCRIPTION(path.c_str(), text));
    EXPECT_EQ(std::string(text), "yyy");
    DeleteFileA(path.c_str());
    EXPECT_FALSE(CLIPDESCRIPTION(path.c_str(), text));
}
