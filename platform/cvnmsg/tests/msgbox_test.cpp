// Message boxes of CVNMSG: the style words, the scripted answers and the
// real boxes driven by the dialog driver.
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/testsupport.h"

namespace {

// Tests the message boxes at three levels: the pure functions for style words and formatting, the
// boxes answered by a script, and real dialogs clicked by a driver. In the scripted tests the
// fixture installs Script::Answer, which copies each box into a Seen and returns the next queued
// answer; the test then checks both the return values and the records. The tests with real boxes
// run without a script, so they queue the driver's clicks before making the calls that block. Help
// requests are caught by a replacement help procedure that notes the contexts.
struct Seen {
    int kind;
    HWND owner;
    std::string caption;
    std::string text;
    DWORD style;
    UINT mb;
    DWORD help;
};

// Queue of answers and record of boxes for one test. The fixture passes its address as the script
// data, so it must outlive the installation.
struct Script {
    std::vector<Seen> seen;
    std::vector<int> answers;
    size_t next = 0;

    // Static because the script is a plain function pointer; the object arrives through data.
    static int CALLBACK Answer(const CvnMsgShown* shown, void* data)
    {
        auto* self = static_cast<Script*>(data);
        // The pointers in shown are good only during this call, so caption and text are copied
        // into strings.
        self->seen.push_back({shown->kind, shown->owner, shown->caption, shown->text,
                              shown->style, shown->mbStyle, shown->helpContext});
        // Once the answers run out every further box gets IDOK, so a test need not queue answers
        // it does not care about.
        return self->next < self->answers.size() ? self->answers[self->next++] : IDOK;
    }
};

// Googletest builds a new fixture for each test, so the record starts empty. TearDown removes the
// script before the member it points to is destroyed.
class ScriptedBoxes : public ::testing::Test {
protected:
    void SetUp() override { CvnMsgSetScript(&Script::Answer, &script); }
    void TearDown() override { CvnMsgSetScript(nullptr, nullptr); }
    Script script;
};

TEST(CvnMsgStyle, StyleWordsOfTheCallersGiveTheirButtonsAndIcons)
{
    struct Case {
        DWORD style;
        UINT mb;
    };
    // The 0x0040 bit changes the result only beside Yes/No: 0x0841 stays OK and 0x0242 stays OK
    // and Cancel, while 0x0248 gains Cancel. The last row sets the help flag too (0x000A is 0x0008
    // plus 0x0002) and expects no MB_HELP from it.
    const Case cases[] = {
        {0x0801, MB_OK | MB_ICONASTERISK},                 // notice with OK
        {0x0841, MB_OK | MB_ICONASTERISK},
        {0x0101, MB_OK},                                   // plain notice
        {0x0141, MB_OK},
        {0x0808, MB_YESNO | MB_ICONASTERISK},
        {0x0810, MB_YESNOCANCEL | MB_ICONASTERISK},
        {0x0208, MB_YESNO | MB_ICONQUESTION},
        {0x0210, MB_YESNOCANCEL | MB_ICONQUESTION},
        {0x0248, MB_YESNOCANCEL | MB_ICONQUESTION},        // Yes/No with Cancel added
        {0x0202, MB_OKCANCEL | MB_ICONQUESTION},
        {0x0242, MB_OKCANCEL | MB_ICONQUESTION},
        {0x0802, MB_OKCANCEL | MB_ICONASTERISK},
        {0x0000, MB_OK},
        {0x0400, MB_OK | MB_ICONEXCLAMATION},
        {0x1001, MB_OK | MB_ICONHAND},
        {CVNMB_STYLE(0x0801, 0x0008), MB_OK | MB_ICONASTERISK | MB_TASKMODAL},
        {CVNMB_STYLE(0x0202, 0x000A), MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CvnMsgStyleToMb(c.style), c.mb) << "style 0x" << std::hex << c.style;
}

TEST(CvnMsgFormat, FormatsAndCutsLongTextsSafely)
{
    char out[16];
    EXPECT_EQ(CVNFORMATTEXT(out, sizeof out, "%ld words", 42L), 8);
    EXPECT_STREQ(out, "42 words");
    // 26 letters meet a 16-byte buffer: 15 are kept, the last byte holds the terminator, and the
    // length returned is that of the cut text.
    EXPECT_EQ(CVNFORMATTEXT(out, sizeof out, "%s", "abcdefghijklmnopqrstuvwxyz"), 15);
    EXPECT_STREQ(out, "abcdefghijklmno");
    // The buffer still holds the previous text, so this also shows that a null format empties it.
    EXPECT_EQ(CVNFORMATTEXT(out, sizeof out, nullptr), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(ScriptedBoxes, ErrorBoxesFormatTheirTextAndRecordIt)
{
    script.answers = {IDOK, IDOK};
    EXPECT_EQ(_OOPS("Can't open %s dialog window.", "KEYWORDS"), IDOK);
    EXPECT_EQ(_OOPSOK("CvnDDEAdvise error: CVNCARD.FUNCTION.return (%d)", 16394), IDOK);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].kind, CVNMSG_ERROR);
    EXPECT_EQ(script.seen[0].caption, "Error");
    EXPECT_EQ(script.seen[0].text, "Can't open KEYWORDS dialog window.");
    // Compared through masks because the flags may also carry MB_TASKMODAL, depending on whether
    // the test thread has an active window.
    EXPECT_EQ(script.seen[0].mb & MB_TYPEMASK, (UINT)MB_OK);
    EXPECT_EQ(script.seen[0].mb & MB_ICONMASK, (UINT)MB_ICONHAND);
    EXPECT_EQ(script.seen[1].kind, CVNMSG_ERROROK);
    EXPECT_EQ(script.seen[1].text, "CvnDDEAdvise error: CVNCARD.FUNCTION.return (16394)");
}

TEST_F(ScriptedBoxes, MessageBoxesReturnTheAnswerAndRecordHelpAndStyle)
{
    script.answers = {IDYES, IDNO, IDCANCEL};
    EXPECT_EQ(_MESSAGEBOXHELP(nullptr, nullptr, 0, 0x0248, "Copy field", "%s", "Confirm copy?"),
              IDYES);
    // Any non-null value will do, as Show returns the script's answer before it uses the handle.
    HANDLE stack = reinterpret_cast<HANDLE>(1);   // the script never shows help
    // The high word 0x000A holds the help flag; with the stack and context 8133 all conditions for
    // MB_HELP are met, which is checked below.
    EXPECT_EQ(_MESSAGEBOXHELP(nullptr, stack, 8133, CVNMB_STYLE(0x0808, 0x000A),
                              "Wipe clipfile", "Clipfile '%s' has %ld record(s).", "x", 3L),
              IDNO);
    // 2050 is 0x0802: the notice icon with OK and Cancel.
    EXPECT_EQ(_CVNMESSAGEBOXSIMPLE(nullptr, 2050, "Link appointment or task", "%s", "Relink?"),
              IDCANCEL);
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[0].mb & MB_TYPEMASK, (UINT)MB_YESNOCANCEL);
    EXPECT_EQ(script.seen[0].help, 0u);
    EXPECT_EQ(script.seen[1].kind, CVNMSG_HELPBOX);
    EXPECT_EQ(script.seen[1].help, 8133u);
    EXPECT_EQ(script.seen[1].text, "Clipfile 'x' has 3 record(s).");
    EXPECT_NE(script.seen[1].mb & MB_HELP, 0u);
    EXPECT_EQ(script.seen[2].kind, CVNMSG_SIMPLE);
    EXPECT_EQ(script.seen[2].caption, "Link appointment or task");
    EXPECT_EQ(script.seen[2].mb & MB_TYPEMASK, (UINT)MB_OKCANCEL);
}

// The format is scanned once only, so percent signs that arrive as an argument are copied and not
// interpreted, even %n.
TEST_F(ScriptedBoxes, PercentSignsInArgumentsStayText)
{
    _OOPS("%s", "100% done %s %n");
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, "100% done %s %n");
}

TEST_F(ScriptedBoxes, RefusedKeyBeepIsSeenByTheScript)
{
    CVNREFUSEDKEY();
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].kind, CVNMSG_BEEP);
}

TEST(CvnMsgReal, DriverAnswersEachBoxAndSeesItsText)
{
    testsupport::RecordingParent owner;
    HANDLE help = CREATEHELPSTACK(owner.hwnd(), "ZMACRO.HLP");
    // Each box blocks its caller until it is closed, so the clicks must be queued first, in the
    // order of the calls below.
    testsupport::DialogDriver driver;
    driver.ExpectClick("Error", IDOK);
    driver.ExpectClick("Error", IDOK);
    driver.ExpectClick("Copy field", IDYES);
    driver.ExpectClick("Move field", IDNO);
    driver.ExpectClick("Save macro file", IDCANCEL);
    driver.ExpectClick("Link appointment or task", IDOK);
    driver.ExpectClick("Word count", IDOK);

    EXPECT_EQ(_OOPS("Can't create file %s.", "notes.txt"), IDOK);
    EXPECT_EQ(_OOPSOK("error (%d)", 7), IDOK);
    // The high word 10 asks for Help, but there is no help stack, so the box comes up by the plain
    // path. Cancel comes from the 0x0040 bit.
    EXPECT_EQ(_MESSAGEBOXHELP(owner.hwnd(), nullptr, 0, CVNMB_STYLE(0x0248, 10), "Copy field",
                              "%s", "Confirm copy?"),
              IDYES);
    EXPECT_EQ(_MESSAGEBOXHELP(owner.hwnd(), nullptr, 0, 0x0208, "Move field", "%s",
                              "Confirm move?"),
              IDNO);
    // Stack, context and flag are all given here, so this box takes the hooked path and shows a
    // Help button, checked as shown[4].
    EXPECT_EQ(_MESSAGEBOXHELP(owner.hwnd(), help, 8015, CVNMB_STYLE(0x0210, 10),
                              "Save macro file",
                              "Macro '%s' has not been saved.\nDo you wish to save it?", "a.mac"),
              IDCANCEL);
    EXPECT_EQ(_CVNMESSAGEBOXSIMPLE(owner.hwnd(), 2050, "Link appointment or task", "%s", "Clear?"),
              IDOK);
    // A stack and a context are passed but the high word is zero, so no Help button may appear.
    EXPECT_EQ(_MESSAGEBOXHELP(owner.hwnd(), help, 8132, 0x0101, "Word count",
                              "%ld words in notepad", 12L),
              IDOK);

    const auto& shown = driver.shown();
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_TRUE(shown[0].StaticContains("Can't create file notes.txt."));
    EXPECT_TRUE(shown[0].HasButton(IDOK));
    EXPECT_FALSE(shown[0].HasButton(IDCANCEL));
    EXPECT_TRUE(shown[2].HasButton(IDYES));
    EXPECT_TRUE(shown[2].HasButton(IDNO));
    EXPECT_TRUE(shown[2].HasButton(IDCANCEL));
    EXPECT_TRUE(shown[3].HasButton(IDYES));
    EXPECT_FALSE(shown[3].HasButton(IDCANCEL));
    EXPECT_TRUE(shown[4].StaticContains("Macro 'a.mac' has not been saved."));
    EXPECT_TRUE(shown[4].HasButton(IDHELP));
    EXPECT_TRUE(shown[5].HasButton(IDCANCEL));
    EXPECT_TRUE(shown[6].StaticContains("12 words in notepad"));
    EXPECT_FALSE(shown[6].HasButton(IDHELP));   // no help flag in the style's high word
    DESTROYHELPSTACK(help);
}

// Stands in for the procedure that starts Windows Help. It takes no user data, so the contexts are
// kept in a static member that the test clears first.
struct HelpSeen {
    static inline std::vector<ULONG_PTR> contexts;
    static BOOL CVNAPI Record(HWND, const char*, UINT command, ULONG_PTR data)
    {
        // Other help commands are accepted but not recorded, so the checks concern context
        // requests alone.
        if (command == HELP_CONTEXT)
            contexts.push_back(data);
        return TRUE;
    }
};

TEST(CvnMsgReal, HelpButtonShowsTheContextThroughTheHelpStack)
{
    testsupport::RecordingParent owner;
    HANDLE help = CREATEHELPSTACK(owner.hwnd(), "ZMACRO.HLP");
    ASSERT_NE(help, nullptr);
    CVNWINHELPPROC before = SETWINHELPPROC(&HelpSeen::Record);
    HelpSeen::contexts.clear();

    testsupport::DialogDriver driver;
    // The second click proves that Help left the box up: had the first one closed it, the call
    // could not return IDYES.
    driver.Expect("Save macro file", [](testsupport::DialogControl& d) {
        d.Click(IDHELP);
        d.Click(IDYES);
    });
    EXPECT_EQ(_MESSAGEBOXHELP(owner.hwnd(), help, 8015, CVNMB_STYLE(0x0210, 10),
                              "Save macro file", "%s", "Save?"),
              IDYES);
    // At least one request must arrive, and each must carry the box's own context; the exact
    // number is left open.
    ASSERT_FALSE(HelpSeen::contexts.empty());
    for (ULONG_PTR c : HelpSeen::contexts)
        EXPECT_EQ(c, 8015u);

    // The help procedure was replaced through a global setting, so the former one is put back for
    // whatever runs next.
    SETWINHELPPROC(before);
    DESTROYHELPSTACK(help);
}

}  // namespace
