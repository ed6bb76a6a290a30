// The modeless find and replace dialogs: texts into the caller's buffers,
// the commands to the owner, the options word and the ending.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cvndlg.h"
#include "platform/cvndlg/resource.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;
using testsupport::RecordingParent;

// Exercises the find and replace dialogs, which stay open while their owner keeps running. The
// opening call returns a window handle, and the button clicks reach the RecordingParent as
// commands, whose ids are collected here in order of arrival. Texts and options travel through a
// FindBlock and the caller's buffers, which must last as long as the dialog does. Tests that
// depend on driven clicks therefore wait for their effect before they check anything, and a dialog
// ends through ENDFINDDIALOG or its own Cancel button.
std::vector<int> CommandIds(const RecordingParent& parent)
{
    std::vector<int> ids;
    for (const auto& c : parent.Commands())
        ids.push_back(c.id);
    return ids;
}

TEST(FindDialog, SendsFindNextWithTheTypedTextAndOptions)
{
    RecordingParent owner;
    // Room for the 80 characters of maxLength and a closing NUL.
    char find[82] = "old";
    FindBlock block{};
    block.findText = find;
    block.maxLength = 80;
    // The option is the reverse of the check box: with the bit set the box starts unchecked, and
    // checking it clears the bit.
    block.options = CVNFIND_IGNORECASE;

    DialogDriver driver;
    std::string shownText;
    bool matchCaseShown = true;
    driver.Expect("Find", [&](DialogControl& d) {
        shownText = d.Text(IDC_FINDTEXT);
        matchCaseShown = d.IsChecked(IDC_MATCHCASE);
        d.SetText(IDC_FINDTEXT, "needle");
        d.SetCheck(IDC_MATCHCASE, true);
        d.Click(IDOK);
    });
    HWND dialog = FINDDIALOG(owner.hwnd(), &block);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(block.dialog, dialog);
    // The clicks may come after FINDDIALOG has returned, so the test waits for the first command.
    // The variables the actions write to must stay alive until then.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !owner.Commands().empty(); }));

    EXPECT_EQ(shownText, "old");
    EXPECT_FALSE(matchCaseShown);
    EXPECT_STREQ(find, "needle");
    EXPECT_EQ(block.options & CVNFIND_IGNORECASE, 0);
    auto last = owner.LastCommand();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->id, CVNFIND_NEXT);
    EXPECT_EQ(last->code, 0);
    // The command carries the dialog's handle, so an owner can tell which dialog sent it.
    EXPECT_EQ(last->lParam, reinterpret_cast<LPARAM>(dialog));

    // Ending destroys the window and also clears the handle in the block.
    ENDFINDDIALOG(&block);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(block.dialog, nullptr);
}

TEST(FindDialog, MatchCaseOptionSurvivesTheOpening)
{
    RecordingParent owner;
    char find[82] = "x";
    FindBlock block{};
    block.findText = find;
    block.options = 0;   // match case
    HWND dialog = FINDDIALOG(owner.hwnd(), &block);
    ASSERT_NE(dialog, nullptr);
    // Filling the controls while the dialog opens must not write a changed option back to the
    // block.
    EXPECT_EQ(block.options, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MATCHCASE), (UINT)BST_CHECKED);
    ENDFINDDIALOG(&block);
}

TEST(ReplaceDialog, EachButtonReachesTheOwnerAndCloseEndsTheDialog)
{
    RecordingParent owner;
    char find[82] = "", replace[82] = "";
    FindBlock block{};
    block.title = "Replace";
    block.findText = find;
    block.replaceText = replace;
    block.maxLength = 80;
    block.options = CVNFIND_IGNORECASE;

    DialogDriver driver;
    // The buttons are clicked in the same order as the ids expected below; OK stands for Find
    // Next.
    driver.Expect("Replace", [&](DialogControl& d) {
        d.SetText(IDC_FINDTEXT, "cat");
        d.SetText(IDC_REPLACETEXT, "dog");
        d.Click(IDC_REPLACE);
        d.Click(IDC_REPLACEALL);
        d.Click(IDOK);
        d.Click(IDC_HELPBUTTON);
        d.Click(IDCANCEL);
    });
    HWND dialog = REPLACEDIALOG(owner.hwnd(), &block);
    ASSERT_NE(dialog, nullptr);
    // Cancel is the last click, so once the window is gone the earlier commands have been sent as
    // well.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(dialog); }));

    EXPECT_EQ(CommandIds(owner),
              (std::vector<int>{CVNFIND_REPLACE, CVNFIND_REPLACEALL, CVNFIND_NEXT, CVNFIND_HELP,
                                CVNFIND_CLOSE}));
    EXPECT_STREQ(find, "cat");
    EXPECT_STREQ(replace, "dog");
    // The check box was not touched, so the option keeps its starting value through all the
    // commands.
    EXPECT_NE(block.options & CVNFIND_IGNORECASE, 0);
    EXPECT_EQ(block.dialog, nullptr);
}

TEST(ReplaceDialog, ReadBringsTheBlockUpToDateWithinItsLength)
{
    RecordingParent owner;
    // Guard bytes after the 6-byte buffers catch a write past maxLength.
    char find[10], replace[10];
    std::memset(find, '#', sizeof find);
    std::memset(replace, '#', sizeof replace);
    // Both texts start as empty strings, with the '#' filling left in place behind the NUL.
    find[0] = replace[0] = '\0';
    FindBlock block{};
    block.findText = find;
    block.replaceText = replace;
    // The length leaves out the NUL: "abcdefgh" is cut to "abcde" in bytes 0 to 4, the NUL goes
    // into byte 5, and bytes 6 to 9 must still be '#'.
    block.maxLength = 5;
    HWND dialog = REPLACEDIALOG(owner.hwnd(), &block);
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, IDC_FINDTEXT, "abcdefgh");
    SetDlgItemTextA(dialog, IDC_REPLACETEXT, "xy");
    ASSERT_TRUE(READFINDDIALOG(&block));
    EXPECT_STREQ(find, "abcde");
    EXPECT_STREQ(replace, "xy");
    for (size_t i = 6; i < sizeof find; ++i)
        EXPECT_EQ(find[i], '#') << i;
    ENDFINDDIALOG(&block);
    // Once the dialog has ended there is nothing to read, and the call says so with FALSE.
    EXPECT_FALSE(READFINDDIALOG(&block));
}

TEST(ReplaceDialog, TextsGivenBeforeOpeningAreShownAndKeptBoth)
{
    RecordingParent owner;
    char find[82] = "abc", replace[82] = "xyz";
    FindBlock block{};
    block.findText = find;
    block.replaceText = replace;
    HWND dialog = REPLACEDIALOG(owner.hwnd(), &block);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(replace, "xyz");  // showing the find text read the dialog back
    char shown[82] = "";
    GetDlgItemTextA(dialog, IDC_REPLACETEXT, shown, sizeof shown);
    EXPECT_STREQ(shown, "xyz");
    // An explicit read brings both texts back unchanged.
    ASSERT_TRUE(READFINDDIALOG(&block));
    EXPECT_STREQ(find, "abc");
    EXPECT_STREQ(replace, "xyz");
    ENDFINDDIALOG(&block);
}

TEST(FindDialog, TheFindDialogLeavesAReplaceBufferAlone)
{
    RecordingParent owner;
    char find[82] = "", replace[82] = "keep";
    FindBlock block{};
    block.findText = find;
    // The block names a replace buffer although the find dialog is opened; reading that dialog
    // must not write to it.
    block.replaceText = replace;
    HWND dialog = FINDDIALOG(owner.hwnd(), &block);
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, IDC_FINDTEXT, "q");
    READFINDDIALOG(&block);
    EXPECT_STREQ(replace, "keep");
    ENDFINDDIALOG(&block);
}

}  // namespace
